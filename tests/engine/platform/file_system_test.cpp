// Tests of the file-system door: the case-insensitive lookup (also with '\' separators), atomic
// replacement, the private temporary folder, folder listing and creation, whole-file reads and the
// stream opener. Each test works in a fresh folder of its own under the system's temporary folder.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include "test_support/temp_folder.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using test_support::Slurp;
using test_support::Spit;

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class FileSystem : public ::testing::Test {
protected:
    std::string P(const std::string& rel) const { return folder.Path(rel); }

    test_support::TempFolder folder;
    const fs::path dir = folder.Root();
};

// ---- Case-insensitive lookup ----

// A tree made on a case-insensitive system: the names on disk differ in case from the names the data asks for.
class CaseFallback : public FileSystem {
protected:
    void SetUp() override {
        FileSystem::SetUp();
        fs::create_directories(dir / "Maps" / "Sub");
        Spit(dir / "Maps" / "Sub" / "Track.GPX", "12345");
        Spit(dir / "Maps" / "dup.txt", "lower");
        Spit(dir / "Maps" / "DUP.txt", "upper");
    }
};

TEST_F(CaseFallback, PathsResolveToTheNamesOnDisk) {
    struct Case {
        const char* asked;    // below the test folder, as the data names it
        const char* resolved; // below the test folder, as found on disk
    };
    const Case cases[] = {
        {"Maps/Sub/Track.GPX", "Maps/Sub/Track.GPX"}, // exact
        {"maps/SUB/track.gpx", "Maps/Sub/Track.GPX"},
        {"MAPS\\sub\\TRACK.gpx", "Maps/Sub/Track.GPX"}, // a handheld's separators
        {"maps\\Sub/track.GPX", "Maps/Sub/Track.GPX"},
        {"maps\\sub\\", "Maps/Sub/"},           // a folder keeps its final separator
        {"MAPS/new.txt", "Maps/new.txt"},       // still to be created, in an existing folder
        {"maps/none/x.TXT", "Maps/none/x.TXT"}, // below a missing folder the rest stays as written
        {"maps/dup.txt", "Maps/dup.txt"},       // an exact name wins over one in other case
        {"maps/DUP.txt", "Maps/DUP.txt"},
        {"Maps/./sub/../Sub/track.gpx", "Maps/./Sub/../Sub/Track.GPX"}, // dots are kept, not matched
        {"Maps/Sub/track.gpx", "Maps/Sub/Track.GPX"},                   // only the file's name in other case
        {"Maps/Sub/../Sub/TRACK.gpx", "Maps/Sub/../Sub/Track.GPX"},
        {"Maps/Sub/none.gpx", "Maps/Sub/none.gpx"},
        {"Maps//Sub/track.gpx", "Maps/Sub/Track.GPX"},    // a doubled separator goes
        {"Maps/Sub/Track.GPX/x", "Maps/Sub/Track.GPX/x"}, // below a file
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvan_platform::ResolvePath(P(c.asked).c_str()), P(c.resolved)) << c.asked;
}

TEST_F(CaseFallback, EveryCallFindsAFileWrittenInOtherCase) {
    const std::string asked = dir.string() + "\\maps\\sub\\TRACK.gpx";
    EXPECT_TRUE(orvan_platform::PathExists(asked.c_str()));
    EXPECT_TRUE(orvan_platform::IsRegularFile(asked.c_str()));
    EXPECT_FALSE(orvan_platform::IsDirectory(asked.c_str()));
    EXPECT_TRUE(orvan_platform::IsDirectory((dir.string() + "\\MAPS\\SUB").c_str()));
    EXPECT_EQ(orvan_platform::FileSizeOf(asked.c_str()), 5);

    FILE* f = orvan_platform::OpenStream(asked.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 5u);
    EXPECT_TRUE(orvan_platform::CloseStream(f));
    EXPECT_STREQ(buf, "12345");

    orvan_platform::SystemFile sf;
    ASSERT_TRUE(sf.Open(asked.c_str(), orvan_platform::SystemFile::kRead, orvan_platform::SystemFile::kOpenExisting));
    EXPECT_EQ(sf.Seek(0, SEEK_END), 5);

    std::string whole;
    EXPECT_TRUE(orvan_platform::ReadWholeFile(asked.c_str(), whole, 100));
    EXPECT_EQ(whole, "12345");

    // Writing through the other-case name changes the file on disk, not a twin beside it.
    FILE* w = orvan_platform::OpenStream(asked.c_str(), "ab");
    ASSERT_NE(w, nullptr);
    std::fputs("6", w);
    EXPECT_TRUE(orvan_platform::CloseStream(w));
    EXPECT_EQ(Slurp(dir / "Maps" / "Sub" / "Track.GPX"), "123456");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Maps" / "Sub"), fs::directory_iterator()), 1);

    EXPECT_FALSE(orvan_platform::PathExists((dir.string() + "\\maps\\sub\\missing.gpx").c_str()));
    EXPECT_EQ(orvan_platform::FileSizeOf((dir.string() + "/maps/missing").c_str()), -1);
}

// The lookup keeps the names of a folder last modified long ago: every change to the folder after that is
// still seen, also when a tool puts the folder's modification time back where it was.
void SetFolderTime(const fs::path& folder, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0) << folder;
}

TEST_F(CaseFallback, AKeptFolderListingSeesEveryLaterChange) {
    const fs::path maps = dir / "Maps";
    const time_t old = ::time(nullptr) - 3600;
    const std::string asked = P("maps/NOTES.txt");
    struct Change {
        const char* what;
        std::function<void()> make;
        const char* found; // the name the lookup must give below Maps, or "" for none
    };
    const Change changes[] = {
        {"nothing yet", [] {}, ""},
        {"a file added in other case", [&] { Spit(maps / "Notes.TXT", "n"); }, "Notes.TXT"},
        {"renamed to another case", [&] { fs::rename(maps / "Notes.TXT", maps / "notes.Txt"); }, "notes.Txt"},
        {"removed", [&] { fs::remove(maps / "notes.Txt"); }, ""},
        {"the folder made again",
         [&] {
             fs::rename(maps, dir / "Gone");
             fs::create_directories(maps);
             Spit(maps / "NOTES.TXT", "again");
         },
         "NOTES.TXT"},
    };
    for (const Change& c : changes) {
        c.make();
        SetFolderTime(maps, old); // the same modification time before and after each change
        const std::string expected = P(std::string("Maps/") + (*c.found ? c.found : "NOTES.txt"));
        // Twice: the second answer may come from the kept listing.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(orvan_platform::ResolvePath(asked.c_str()), expected) << c.what << ", round " << round;
            EXPECT_EQ(orvan_platform::PathExists(asked.c_str()), *c.found != 0) << c.what << ", round " << round;
        }
    }
    // Dozens of folders asked about in turn still give their own names.
    for (int i = 0; i < 100; ++i) {
        const fs::path sub = dir / ("Sub" + std::to_string(i));
        fs::create_directories(sub);
        Spit(sub / ("File" + std::to_string(i) + ".GPX"), "x");
        SetFolderTime(sub, old);
    }
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 100; ++i) {
            const std::string name = "sub" + std::to_string(i) + "/file" + std::to_string(i) + ".gpx";
            EXPECT_EQ(orvan_platform::ResolvePath(P(name).c_str()),
                      P("Sub" + std::to_string(i) + "/File" + std::to_string(i) + ".GPX"))
                << name;
        }
}

// ---- Atomic replacement ----

TEST_F(FileSystem, ReplaceFileKeepsTheOldFilesPermissions) {
    Spit(dir / "track.gpx", "old");
    fs::permissions(dir / "track.gpx", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Spit(dir / "track.tmp", "new contents");
    fs::permissions(dir / "track.tmp", fs::perms::all);

    ASSERT_TRUE(orvan_platform::ReplaceFile(P("track.tmp").c_str(), P("track.gpx").c_str()));
    EXPECT_EQ(Slurp(dir / "track.gpx"), "new contents");
    EXPECT_EQ(ModeOf(dir / "track.gpx"), 0640u);
    EXPECT_FALSE(fs::exists(dir / "track.tmp"));
}

TEST_F(FileSystem, ReplaceFileOntoNothingKeepsTheNewFilesPermissions) {
    Spit(dir / "fresh.tmp", "first");
    fs::permissions(dir / "fresh.tmp", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(orvan_platform::ReplaceFile(P("fresh.tmp").c_str(), P("fresh.dat").c_str()));
    EXPECT_EQ(Slurp(dir / "fresh.dat"), "first");
    EXPECT_EQ(ModeOf(dir / "fresh.dat"), 0600u);
}

TEST_F(FileSystem, ReplaceFileFindsTheTargetInOtherCase) {
    fs::create_directories(dir / "Data");
    Spit(dir / "Data" / "Waypoints.WPT", "old");
    Spit(dir / "Data" / "w.tmp", "new");
    ASSERT_TRUE(orvan_platform::ReplaceFile(P("DATA\\W.TMP").c_str(), P("data\\waypoints.wpt").c_str()));
    EXPECT_EQ(Slurp(dir / "Data" / "Waypoints.WPT"), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Data"), fs::directory_iterator()), 1);
}

TEST_F(FileSystem, FailedReplaceLeavesTheOldFileWhole) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& from, const fs::path& to);
        bool target_is_file;
    };
    const Case cases[] = {
        {"missing source", [](const fs::path&, const fs::path& to) { Spit(to, "old data"); }, true},
        {"source is a folder",
         [](const fs::path& from, const fs::path& to) {
             fs::create_directories(from / "inside");
             Spit(to, "old data");
         },
         true},
        {"target is a folder that is not empty",
         [](const fs::path& from, const fs::path& to) {
             Spit(from, "new data");
             fs::create_directories(to / "keep");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path from = dir / "from.tmp";
        fs::path to = dir / "to.dat";
        fs::remove_all(from);
        fs::remove_all(to);
        c.make(from, to);
        bool had_source = fs::exists(from);
        EXPECT_FALSE(orvan_platform::ReplaceFile(from.c_str(), to.c_str()));
        EXPECT_NE(orvan_platform::LastErrorNumber(), 0);
        if (c.target_is_file) {
            EXPECT_EQ(Slurp(to), "old data");
        } else {
            EXPECT_TRUE(fs::is_directory(to / "keep"));
        }
        EXPECT_EQ(fs::exists(from), had_source);
    }
}

// A writer replaces the file again and again while a reader reads it whole: every read must give one
// generation entire, never the start of one and the end of another, never a short file.
TEST_F(FileSystem, ReaderNeverSeesAHalfReplacedFile) {
    constexpr size_t kSize = 64 * 1024;
    constexpr int kGenerations = 150;
    const std::string target = P("live.dat");
    Spit(target, std::string(kSize, 'A'));

    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        // At least one read after the writer finishes, so that the test never passes without reading.
        for (bool last = false; !last;) {
            last = done.load();
            std::string bytes = Slurp(target);
            bool whole = bytes.size() == kSize && bytes.find_first_not_of(bytes[0]) == std::string::npos;
            if (!whole) ++bad;
            ++reads;
        }
    });
    for (int g = 1; g <= kGenerations; ++g) {
        std::string temp = P("live.tmp");
        Spit(temp, std::string(kSize, static_cast<char>('A' + g % 26)));
        ASSERT_TRUE(orvan_platform::ReplaceFile(temp.c_str(), target.c_str()));
    }
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(Slurp(target), std::string(kSize, static_cast<char>('A' + kGenerations % 26)));
}

// ---- The private temporary folder ----

fs::path FolderOf(const std::string& file) {
    return fs::path(file).parent_path();
}

TEST(TempFolder, IsMadeOncePrivateAndHoldsUniqueFiles) {
    std::string a, b;
    ASSERT_TRUE(orvan_platform::MakeTempFile(a));
    ASSERT_TRUE(orvan_platform::MakeTempFile(b, ".tmp"));
    EXPECT_NE(a, b);
    EXPECT_EQ(FolderOf(a), FolderOf(b));
    EXPECT_EQ(fs::path(a).extension(), ".dat");
    EXPECT_EQ(fs::path(b).extension(), ".tmp");
    EXPECT_TRUE(fs::is_regular_file(a));
    EXPECT_EQ(fs::file_size(a), 0u);
    EXPECT_EQ(FolderOf(a).filename().string().rfind("orvanduvari-", 0), 0u);
    EXPECT_FALSE(fs::is_symlink(FolderOf(a)));
    EXPECT_EQ(ModeOf(FolderOf(a)), 0700u);
    struct stat st {};
    ASSERT_EQ(::stat(FolderOf(a).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    fs::remove(a);
    fs::remove(b);
}

// Whatever happened to the folder since it was made (removed, opened to others, replaced by a link to
// somewhere else), no temporary file goes anywhere but into a fresh private folder.
TEST(TempFolder, AFolderTamperedWithIsLeftAloneForANewOne) {
    enum Tamper { kRemoved, kOpenedToOthers, kReplacedByLink };
    for (Tamper t : {kRemoved, kOpenedToOthers, kReplacedByLink}) {
        SCOPED_TRACE(t);
        std::string first;
        ASSERT_TRUE(orvan_platform::MakeTempFile(first));
        fs::path folder = FolderOf(first);
        fs::remove(first);
        fs::path decoy = folder.string() + "-decoy";
        fs::remove_all(decoy);
        fs::create_directory(decoy);
        fs::permissions(decoy, fs::perms::owner_all);
        fs::path aside = folder.string() + "-aside";
        switch (t) {
        case kRemoved:
            ASSERT_TRUE(fs::remove(folder));
            break;
        case kOpenedToOthers:
            fs::permissions(folder, fs::perms::all);
            break;
        case kReplacedByLink:
            fs::rename(folder, aside);
            fs::create_directory_symlink(decoy, folder);
            break;
        }

        std::string second;
        ASSERT_TRUE(orvan_platform::MakeTempFile(second));
        EXPECT_NE(FolderOf(second), folder);
        EXPECT_FALSE(fs::is_symlink(FolderOf(second)));
        EXPECT_EQ(ModeOf(FolderOf(second)), 0700u);
        EXPECT_TRUE(fs::is_empty(decoy));
        fs::remove(second);

        std::error_code ec;
        fs::remove(folder, ec); // the link, or the folder opened to others (empty)
        fs::remove(aside, ec);
        fs::remove_all(decoy, ec);
    }
}

// ---- Folders ----

TEST_F(FileSystem, ListFolderFilesGivesRegularFilesAndLinksToThem) {
    Spit(dir / "a.txt", "a");
    Spit(dir / "B.DAT", "");
    fs::create_directories(dir / "sub");
    Spit(dir / "sub" / "deep.txt", "d");
    fs::create_symlink(dir / "a.txt", dir / "link-to-file");
    fs::create_directory_symlink(dir / "sub", dir / "link-to-folder");
    fs::create_symlink(dir / "gone", dir / "dangling");
    ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0600), 0);

    std::set<std::string> seen;
    ASSERT_TRUE(orvan_platform::ListFolderFiles(dir.c_str(), [&](const char* name) { seen.insert(name); }));
    EXPECT_EQ(seen, (std::set<std::string>{"a.txt", "B.DAT", "link-to-file"}));

    // The folder is looked up like every path.
    std::set<std::string> below;
    ASSERT_TRUE(orvan_platform::ListFolderFiles(P("SUB\\").c_str(), [&](const char* name) { below.insert(name); }));
    EXPECT_EQ(below, (std::set<std::string>{"deep.txt"}));

    EXPECT_FALSE(orvan_platform::ListFolderFiles(P("missing").c_str(), [](const char*) { FAIL(); }));
    EXPECT_FALSE(orvan_platform::ListFolderFiles(P("a.txt").c_str(), [](const char*) { FAIL(); }));
}

TEST_F(FileSystem, MakeFoldersCreatesEveryMissingLevel) {
    fs::create_directories(dir / "Logs");
    Spit(dir / "file.txt", "x");
    struct Case {
        const char* path;
        bool ok;
        const char* made; // the folder that must exist afterwards (nullptr: nothing new)
    };
    const Case cases[] = {
        {"a/b/c", true, "a/b/c"},
        {"a/b/c", true, "a/b/c"}, // again: it exists
        {"x\\y\\", true, "x/y"},
        {"LOGS/2024/june", true, "Logs/2024/june"}, // existing levels are found in other case
        {"p//q///", true, "p/q"},
        {"file.txt", false, nullptr},
        {"file.txt/below", false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvan_platform::MakeFolders(P(c.path).c_str()), c.ok) << c.path;
        if (c.made) {
            EXPECT_TRUE(fs::is_directory(dir / c.made)) << c.path;
        }
    }
    EXPECT_TRUE(fs::is_regular_file(dir / "file.txt"));
    EXPECT_FALSE(fs::exists(dir / "logs"));
    EXPECT_FALSE(orvan_platform::MakeFolders(""));
    EXPECT_TRUE(orvan_platform::MakeFolders("/"));
}

// ---- Whole files and streams ----

TEST_F(FileSystem, ReadWholeFileHonoursItsBound) {
    Spit(dir / "ten.bin", std::string("0123456789"));
    Spit(dir / "empty.bin", "");
    std::string big(100000, 'z');
    Spit(dir / "big.bin", big);
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0600), 0);

    struct Case {
        const char* name;
        int64_t max;
        bool ok;
        std::string data;
    };
    const Case cases[] = {
        {"ten.bin", 100, true, "0123456789"},
        {"ten.bin", 10, true, "0123456789"}, // exactly the bound
        {"ten.bin", 9, false, ""},
        {"empty.bin", 0, true, ""},
        {"big.bin", 100000, true, big},
        {"big.bin", 99999, false, ""},
        {"missing.bin", 100, false, ""},
        {"folder", 100, false, ""},
        {"pipe", 100, false, ""}, // refused at once: nobody writes to it
    };
    for (const Case& c : cases) {
        std::string data = "stale";
        EXPECT_EQ(orvan_platform::ReadWholeFile(P(c.name).c_str(), data, c.max), c.ok) << c.name << " " << c.max;
        EXPECT_EQ(data, c.data) << c.name << " " << c.max;
    }
}

TEST_F(FileSystem, DfopenOpensStreamsAsOpenStreamDoes) {
    fs::create_directories(dir / "Out");
    FILE* w = Dfopen(P("out\\Note.TXT").c_str(), "wb");
    ASSERT_NE(w, nullptr);
    std::fputs("written", w);
    EXPECT_TRUE(orvan_platform::CloseStream(w));
    EXPECT_EQ(Slurp(dir / "Out" / "Note.TXT"), "written");

    FILE* r = Dfopen(P("OUT/note.txt").c_str(), "rb");
    ASSERT_NE(r, nullptr);
    char buf[16] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, r), 7u);
    EXPECT_TRUE(orvan_platform::CloseStream(r));

    EXPECT_EQ(Dfopen(P("out").c_str(), "rb"), nullptr); // a folder is not a stream
    EXPECT_EQ(Dfopen(P("missing/x.txt").c_str(), "wb"), nullptr);
}

} // namespace

// Writability is the effective user's right, not the mode bits: a folder that another user owns with every
// write bit of its owner set is not writable for us. As root (where the tests usually run) a child process
// becomes the unprivileged "nobody" to stand for the other user; otherwise the root folder is one.
TEST_F(FileSystem, CanWriteAsksTheEffectiveUserNotTheModeBits) {
    const std::string propia = P("propia");
    ASSERT_TRUE(fs::create_directory(propia));
    EXPECT_TRUE(orvan_platform::CanWrite(propia.c_str()));
    EXPECT_FALSE(orvan_platform::CanWrite(P("falta").c_str()));

    const std::string ajena = ::geteuid() == 0 ? propia : std::string("/");
    ASSERT_FALSE(orvan_platform::IsReadOnly(ajena.c_str())) << "its owner may write: the mode bits allow it";
    if (::geteuid() != 0) {
        EXPECT_FALSE(orvan_platform::CanWrite(ajena.c_str()));
        return;
    }
    constexpr uid_t kNobody = 65534;
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
        ::_exit(orvan_platform::CanWrite(ajena.c_str()) ? 1 : 0);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "1: a folder of root was taken as writable for nobody; 3: no setuid";
}
