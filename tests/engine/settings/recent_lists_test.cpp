// Recent lists: the stored line, recording, moving, dropping and removing entries, clearing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/recent_lists.h"
#include "settings_home.h"

namespace {

using settings_test::Raw;

// Drives one list at a time through recording and removal, and compares its entries in memory with
// the single comma-separated line stored for it. A list reads its line when constructed, so a test
// that wants given content writes the line first. Later changes show at once in the table's raw
// text, without a save. The number of entries stays at ten throughout, with empty texts filling
// the unused places.
class RecentLists : public settings_test::SettingsHome {};

// Copies the entries, empty ones included, so that a whole list can be compared in one check.
std::vector<std::string> Entries(const TConfigRecent& r) {
    std::vector<std::string> out;
    for (int i = 0; i < r.Numero(); ++i)
        out.push_back(r.Item(i).c_str());
    return out;
}

TEST_F(RecentLists, AMissingKeyGivesTheDefaultAndNineEmptyEntries) {
    TConfiguracion c("gps.ini", 0);
    c.Init();
    TConfigRecent datums(true, "Recent_Datums", c, "WGS 84", 'D');
    EXPECT_EQ(Entries(datums), std::vector<std::string>({"WGS 84", "", "", "", "", "", "", "", "", ""}));
    EXPECT_TRUE(datums.ItemVisible(0));
    EXPECT_FALSE(datums.ItemVisible(1));
    // Index 10 is past the last entry; the answer is simply false, as for an empty one.
    EXPECT_FALSE(datums.ItemVisible(10));
    EXPECT_EQ(datums.GetLetra(), 'D');
}

TEST_F(RecentLists, RecordingMovesDropsAndStoresTenTexts) {
    TConfiguracion c("gps.ini", 0);
    c.Init();
    TConfigRecent files(true, "Recent", c, "", 'F');
    // Each new name goes to the front, so after ten the last recorded is at 0 and the first at 9.
    for (int i = 1; i <= 10; ++i)
        files.Nuevo_Archivo(DString(("/data/f" + std::to_string(i) + ".trk").c_str()));
    EXPECT_EQ(files.Item(0), "/data/f10.trk");
    EXPECT_EQ(files.Item(9), "/data/f1.trk");
    // Other case: the stored entry moves to the front unchanged.
    files.Nuevo_Archivo(DString("/DATA/F5.TRK"));
    // Names are matched without regard to case, and the spelling stored first is kept.
    EXPECT_EQ(files.Item(0), "/data/f5.trk");
    EXPECT_EQ(files.Item(1), "/data/f10.trk");
    // An eleventh name drops the oldest.
    files.Nuevo_Archivo(DString("/data/new.trk"));
    // The list was full with f1 in last place, so f1 is the one that goes.
    EXPECT_EQ(files.Item(0), "/data/new.trk");
    EXPECT_EQ(files.Numero(), 10);
    EXPECT_EQ(Raw(c, "Files", "Recent"), "/data/new.trk,/data/f5.trk,/data/f10.trk,/data/f9.trk,/data/f8.trk,"
                                         "/data/f7.trk,/data/f6.trk,/data/f4.trk,/data/f3.trk,/data/f2.trk");
    // Removing the third moves the rest up and leaves an empty tenth.
    files.Saca_Archivo(DString("/data/F10.trk"));
    // f10 stood at index 2; f9 takes its place and the later ones follow.
    EXPECT_EQ(files.Item(2), "/data/f9.trk");
    EXPECT_EQ(files.Item(9), "");
    EXPECT_EQ(Raw(c, "Files", "Recent"), "/data/new.trk,/data/f5.trk,/data/f9.trk,/data/f8.trk,/data/f7.trk,"
                                         "/data/f6.trk,/data/f4.trk,/data/f3.trk,/data/f2.trk,");
}

TEST_F(RecentLists, TheMenuCallbackHearsOfEveryRecordedName) {
    TConfiguracion c("gps.ini", 0);
    c.Init();
    // A lambda without captures cannot reach ordinary locals, so what it sees is kept in static
    // variables.
    static int calls = 0;
    static int seen_context = 0;
    TConfigRecent cities(true, "Recent_Cities", c, "", 'C');
    cities.SetCallback(
        [](int context, TConfigRecent* list) {
            ++calls;
            seen_context = context;
            EXPECT_EQ(list->GetLetra(), 'C');
        },
        77);
    cities.Nuevo_Archivo(DString("Girona"));
    // Differs from the entry before only in case, yet it is recorded again and counts as a second
    // call.
    cities.Nuevo_Archivo(DString("GIRONA"));
    cities.Saca_Archivo(DString("girona")); // removing does not call it
    EXPECT_EQ(calls, 2);
    // The 77 given with the callback is handed back to it on each call, so one function can tell
    // several lists apart.
    EXPECT_EQ(seen_context, 77);
}

TEST_F(RecentLists, ClearStoresNineCommas) {
    TConfiguracion c("gps.ini", 0);
    c.Init();
    // Stored before the list is constructed, because that is when the line is read; the list uses
    // the section Files.
    c.WritePrivateProfileString2("Files", "Recent", "a,b,c");
    TConfigRecent files(true, "Recent", c, "", 'F');
    EXPECT_EQ(files.Item(2), "c");
    files.Clear();
    // Nine commas separate ten empty texts, so the cleared line still holds all the places.
    EXPECT_EQ(Raw(c, "Files", "Recent"), ",,,,,,,,,");
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(files.ItemVisible(i)) << i;
    EXPECT_EQ(files.Numero(), 10);
}

TEST_F(RecentLists, StoredLinesOfOtherShapes) {
    // Only the first three entries are compared here; the tenth of the overlong line has its own
    // check at the end.
    struct Case {
        const char* line;
        std::vector<std::string> first;
    } cases[] = {
        {",,,,,,,,,", {"", "", ""}},
        {"a,,b", {"a", "", "b"}},                        // empty entries keep their places
        {"1,2,3,4,5,6,7,8,9,10,11,12", {"1", "2", "3"}}, // more than ten: the rest stays in the tenth
        {"\"x,y\",z", {"\"x,y\"", "z", ""}},             // a quoted comma does not split
    };
    // Each case has a table and a list of its own, so no entry is left over from the line before.
    for (const Case& k : cases) {
        TConfiguracion c("gps.ini", 0);
        c.WritePrivateProfileString2("Files", "L", k.line);
        TConfigRecent r(true, "L", c, "", 'L');
        EXPECT_EQ(r.Numero(), 10) << k.line;
        for (size_t i = 0; i < k.first.size(); ++i)
            EXPECT_EQ(std::string(r.Item(static_cast<int>(i)).c_str()), k.first[i]) << k.line;
    }
    TConfiguracion c("gps.ini", 0);
    c.WritePrivateProfileString2("Files", "L", "1,2,3,4,5,6,7,8,9,10,11,12");
    TConfigRecent r(true, "L", c, "", 'L');
    // Splitting stops after nine commas: 1 to 9 fill indices 0 to 8, and the rest of the line
    // stays whole in the last place.
    EXPECT_EQ(r.Item(9), "10,11,12");
}

} // namespace
