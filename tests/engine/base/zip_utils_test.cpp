// Whole-archive operations: writing archives that Info-ZIP's unzip accepts, extraction with progress,
// cancel and refused names, tar.gz unpacking, reads into memory and memory block compression.
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/progress_monitor.h"
#include "base/vectors.h"
#include "base/zip_utils.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Exists;
using test_support::Slurp;
using test_support::Spit;
using test_support::TempFolderTest;

// ORVAN_TEST_DATA has to be defined by the build as a string. The folder holds ready-made
// archives, among them ones with names that the writer used below is not asked to produce.
const std::string kData = std::string(ORVAN_TEST_DATA) + "/zip/";

// Builds the archive through Enzipa_Ficheros itself, so a fault in writing shows up in the reading
// tests too. Names and sources are parallel lists: entry i of one belongs to entry i of the other.
// The source files stay beside the archive, for example out.zip.src0.
void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
    VectorS<DString> names;
    VectorS<TStringNomFitx> sources;
    int i = 0;
    for (const auto& [name, data] : members) {
        // The running number gives each member a source file of its own, so member names with
        // folders or backslashes never reach the disk here.
        std::string src = path + ".src" + std::to_string(i++);
        Spit(src, data);
        DString n(name.c_str());
        TStringNomFitx s(src.c_str());
        names.Inserta(&n);
        sources.Inserta(&s);
    }
    ASSERT_TRUE(Enzipa_Ficheros(path.c_str(), names, sources));
}

// True only if the shell found the tool and it exited with 0. A missing command gives a nonzero
// status, so the caller can skip and not fail.
bool HaveUnzip() {
    return std::system("unzip -v > /dev/null 2>&1") == 0;
}

class ZipUtils : public TempFolderTest {};

TEST_F(ZipUtils, WrittenArchivesPassUnzipTest) {
    // The bytes repeat every 251 positions, a length that does not divide a power-of-two block. A
    // block written twice or left out would therefore shift the pattern and fail the comparison.
    std::string big(600000, 0); // more than two writing blocks
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 7919) % 251);
    std::string zip = P("out.zip");
    MakeZip(zip, {{"a.txt", "hello"}, {"sub\\b.bin", big}, {"empty", ""}});
    VectorS<DString> listed;
    ASSERT_TRUE(Lista_Zip(zip.c_str(), listed));
    ASSERT_EQ(listed.Count(), 3);
    // The backslash given in the name is written as a slash, the separator the zip format uses.
    // The list keeps the order in which the members were added.
    EXPECT_STREQ(listed[1]->c_str(), "sub/b.bin");
    int32_t n = 0;
    // The whole member comes back as one block, with its length in n. The caller owns it and
    // returns it with Libera_Memoria. The name is asked for in capitals to include the lookup
    // without case.
    uint8_t* block = Lee_Fichero_Zip_A_Memoria((zip + "!/SUB/B.BIN").c_str(), false, n);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), static_cast<size_t>(n)), big);
    Libera_Memoria(block);
    // Placed after the checks that need no outside tool, so those still run on a machine without
    // unzip.
    if (!HaveUnzip()) GTEST_SKIP() << "unzip is not installed";
    // The path is in single quotes for the shell. With -t unzip unpacks each member and compares
    // its checksum without writing files.
    EXPECT_EQ(std::system(("unzip -tq '" + zip + "' > /dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(std::system(("unzip -p '" + zip + "' a.txt > '" + P("a.out") + "'").c_str()), 0);
    EXPECT_EQ(Slurp(P("a.out")), "hello");
}

TEST_F(ZipUtils, FailedWritingLeavesNoArchiveAndKeepsAnOldOne) {
    VectorS<DString> names;
    VectorS<TStringNomFitx> sources;
    DString n("a.txt");
    names.Inserta(&n);
    // One name and no source yet: lists of different length are refused. Once the source is added
    // the lengths match, and the next failure comes from the source file that does not exist.
    EXPECT_FALSE(Enzipa_Ficheros(P("x.zip").c_str(), names, sources));
    TStringNomFitx s(P("missing.txt").c_str());
    sources.Inserta(&s);
    EXPECT_FALSE(Enzipa_Ficheros(P("x.zip").c_str(), names, sources));
    EXPECT_FALSE(Exists(P("x.zip")));
    Spit(P("old.zip"), "the old archive");
    // The same failing call over an existing file: the old content must survive byte for byte, and
    // no temporary copy may stay beside either target.
    EXPECT_FALSE(Enzipa_Ficheros(P("old.zip").c_str(), names, sources));
    EXPECT_EQ(Slurp(P("old.zip")), "the old archive");
    EXPECT_TRUE(test_support::TempCopiesBeside(P("old.zip")).empty());
    EXPECT_TRUE(test_support::TempCopiesBeside(P("x.zip")).empty());
}

TEST_F(ZipUtils, ExtractsTheWholeTreeWithItsEmptyFiles) {
    std::string zip = P("t.zip");
    MakeZip(zip, {{"top.txt", "top"}, {"a/b/c.txt", "deep"}, {"a/empty.txt", ""}});
    DString error;
    VectorS<TStringNomFitx> files;
    TMonitorProc monitor;
    // The target out/x does not exist beforehand, so the extraction has to create it as well as
    // the folders inside the archive.
    ASSERT_TRUE(Desenzipa_Todo(zip.c_str(), P("out/x").c_str(), error, &monitor, &files)) << error.c_str();
    EXPECT_EQ(Slurp(P("out/x/top.txt")), "top");
    EXPECT_EQ(Slurp(P("out/x/a/b/c.txt")), "deep");
    EXPECT_TRUE(std::filesystem::is_regular_file(P("out/x/a/empty.txt"))); // CRC 0, yet a file
    EXPECT_EQ(files.Count(), 3);
    // Progress counts unpacked bytes, not files: 3 for "top", 4 for "deep" and 0 for the empty
    // one. Done equals total at the end even though one member added nothing.
    EXPECT_EQ(monitor.done.load(), 7);
    EXPECT_EQ(monitor.total.load(), 7);
}

TEST_F(ZipUtils, NamesThatLeaveTheTargetFolderAreRefused) {
    for (const char* fixture : {"escape.zip", "absolute.zip"}) {
        // The extra "in" level keeps a name that climbs one folder within the test's own area: it
        // would land in t_escape.zip/escaped.txt, where the check below looks.
        std::string target = P(std::string("t_") + fixture + "/in");
        DString error;
        EXPECT_FALSE(Desenzipa_Todo((kData + fixture).c_str(), target.c_str(), error, nullptr)) << fixture;
        // strstr returns a position here, with -1 for not found, unlike the C function that
        // returns a pointer.
        EXPECT_NE(error.strstr("Unsafe name"), -1) << error.c_str();
        EXPECT_FALSE(Exists(P(std::string("t_") + fixture + "/escaped.txt")));
        EXPECT_FALSE(Exists(target + "/ok.txt")); // names are checked before anything is written
    }
    // This path is outside the temporary folder, so nothing in this test removes it. A file left
    // there by something else would fail the check too.
    EXPECT_FALSE(Exists("/tmp/orvan_absolute_escape.txt"));
}

TEST_F(ZipUtils, StoppedMonitorCancelsTheExtraction) {
    std::string zip = P("c.zip");
    MakeZip(zip, {{"1.txt", "1"}, {"2.txt", "2"}, {"3.txt", "3"}});
    TMonitorProc monitor;
    // Set before the call, so the cancel does not depend on timing between threads.
    monitor.stop = true;
    DString error;
    EXPECT_FALSE(Desenzipa_Todo(zip.c_str(), P("out").c_str(), error, &monitor));
    EXPECT_STREQ(error.c_str(), "Operation canceled");
    EXPECT_FALSE(Exists(P("out/2.txt")));
}

// Sets the bounds of the extraction while it lives.
struct Limites {
    // The old bounds are saved in the initializer, which runs before the body replaces them. The
    // bounds are global, so two of these must end in reverse order of their creation, as scopes
    // do.
    explicit Limites(const TLimitesDesenzipa& l) : antes(LimitesDesenzipa()) { SetLimitesDesenzipa(l); }
    // Also runs when an ASSERT leaves the test early, so changed bounds do not reach the next
    // test.
    ~Limites() { SetLimitesDesenzipa(antes); }
    // Held by value: a reference to the current bounds would change along with them and there
    // would be nothing to restore.
    TLimitesDesenzipa antes;
};

// An archive that unpacks beyond its bounds (a member that expands far more than data does, or more bytes in all
// than allowed) stops with a clear error and leaves none of its files, also those unpacked before.
TEST_F(ZipUtils, UnpackingStopsAtItsBoundsAndLeavesNothing) {
    std::string zip = P("bomb.zip");
    // a.txt comes first and is within the bounds by itself, so it can already be unpacked when the
    // zeros are refused. That is what makes its absence afterwards worth checking.
    MakeZip(zip, {{"a.txt", "first"}, {"sub/zeros.bin", std::string(3 << 20, '\0')}});
    struct Caso {
        // 0 sets no limit on the total, so the first case can only fail on the ratio, which keeps
        // its default here.
        int64_t total;
        const char* error;
    } casos[] = {
        {0, "The archive unpacks to more than it may: sub/zeros.bin"}, // 3 MB of zeros: a ratio of about 1000
        {1000, "The archive unpacks to more than it may: "},           // more than 1000 bytes in all
    };
    for (const Caso& c : casos) {
        TLimitesDesenzipa l;
        l.max_total = c.total;
        Limites limites(l);
        DString error;
        VectorS<TStringNomFitx> files(10, 10);
        EXPECT_FALSE(Desenzipa_Todo(zip.c_str(), P("out").c_str(), error, nullptr, &files)) << c.total;
        // rfind with position 0 tests for a prefix. The second case leaves the member's name open
        // and fixes only the start of the message.
        EXPECT_EQ(std::string(error.c_str()).rfind(c.error, 0), 0u) << error.c_str();
        EXPECT_FALSE(Exists(P("out/a.txt"))) << c.total;
        EXPECT_FALSE(Exists(P("out/sub/zeros.bin"))) << c.total;
        EXPECT_TRUE(test_support::TempCopiesBeside(P("out/sub/zeros.bin")).empty());
        // The list is emptied as well, so the caller is not handed paths of files that were
        // removed.
        EXPECT_EQ(files.Count(), 0);
    }
    // Within the bounds the same archive unpacks whole.
    TLimitesDesenzipa l;
    // Above the ratio of about 1000 that the zeros reach, so the archive refused before now
    // passes. The bounds set inside the loop have already been restored by then.
    l.max_ratio = 2000;
    Limites limites(l);
    DString error;
    ASSERT_TRUE(Desenzipa_Todo(zip.c_str(), P("out").c_str(), error, nullptr)) << error.c_str();
    EXPECT_EQ(Slurp(P("out/a.txt")), "first");
    EXPECT_EQ(std::filesystem::file_size(P("out/sub/zeros.bin")), uintmax_t(3 << 20));
}

// A member named like a file already in the folder never overwrites it: the same bytes are taken as they
// are, other bytes go to a free name beside it; a failure later removes only what the extraction made.
TEST_F(ZipUtils, ExistingFilesAreNeverOverwritten) {
    // The three members take the three ways: same.gpx matches the file on disk and is left alone,
    // mine.gpx differs and needs a free name, notes.txt has no rival and keeps its own.
    std::string zip = P("d.zip");
    MakeZip(zip, {{"same.gpx", "same bytes"}, {"mine.gpx", "the archive's"}, {"notes.txt", "new"}});
    Spit(P("out/same.gpx"), "same bytes");
    Spit(P("out/mine.gpx"), "the user's own");
    // With the first numbered name taken as well, the search has to go on to (2).
    Spit(P("out/mine (1).gpx"), "taken too");
    DString error;
    VectorS<TStringNomFitx> files(10, 10);
    ASSERT_TRUE(Desenzipa_Todo(zip.c_str(), P("out").c_str(), error, nullptr, &files)) << error.c_str();
    EXPECT_EQ(Slurp(P("out/mine.gpx")), "the user's own");
    EXPECT_EQ(Slurp(P("out/mine (1).gpx")), "taken too");
    EXPECT_EQ(Slurp(P("out/mine (2).gpx")), "the archive's");
    EXPECT_EQ(Slurp(P("out/same.gpx")), "same bytes");
    EXPECT_FALSE(Exists(P("out/same (1).gpx")));
    ASSERT_EQ(files.Count(), 3);
    // The list gives the path where the content really is: the existing file for same.gpx, which
    // was not written again, and the numbered name for mine.gpx.
    EXPECT_EQ(std::string(files[0]->c_str()), P("out/same.gpx"));
    EXPECT_EQ(std::string(files[1]->c_str()), P("out/mine (2).gpx"));

    // The same archive again with a bomb after them: the files that were there stay.
    std::string bomb = P("e.zip");
    // "other" differs from mine.gpx and from both numbered copies, so it would go to mine (3).gpx.
    // The default ratio then stops the zeros, and that new file has to disappear while the older
    // ones stay.
    MakeZip(bomb, {{"same.gpx", "same bytes"}, {"mine.gpx", "other"}, {"zeros.bin", std::string(3 << 20, '\0')}});
    EXPECT_FALSE(Desenzipa_Todo(bomb.c_str(), P("out").c_str(), error, nullptr));
    EXPECT_EQ(Slurp(P("out/same.gpx")), "same bytes");
    EXPECT_EQ(Slurp(P("out/mine.gpx")), "the user's own");
    EXPECT_FALSE(Exists(P("out/mine (3).gpx")));
    EXPECT_FALSE(Exists(P("out/zeros.bin")));
}

// A single member to read whole is held to the same bounds before anything is unpacked.
TEST_F(ZipUtils, AMemberIsCheckedAgainstTheBoundsBeforeReading) {
    std::string zip = P("k.zip");
    MakeZip(zip, {{"doc.kml", std::string(3 << 20, ' ')}, {"small.kml", "<kml/>"}});
    // Each row sets both bounds so that one reason decides. In the third, 3145728 bytes exceed the
    // total of 1048576, while the ratio of 2000 would have let them through.
    struct Caso {
        const char* member;
        int64_t total;
        int64_t ratio;
        bool ok;
    } casos[] = {
        {"doc.kml", 0, 200, false},        // 3 MB of blanks: a ratio of about 1000
        {"DOC.KML", 0, 2000, true},        // the name's case does not matter
        {"doc.kml", 1 << 20, 2000, false}, // more than the total allowed
        {"small.kml", 0, 200, true},       // below the size the ratio applies from
        {"missing.kml", 0, 200, false},
    };
    for (const Caso& c : casos) {
        TLimitesDesenzipa l;
        l.max_total = c.total;
        l.max_ratio = c.ratio;
        Limites limites(l);
        DString error;
        // A member that is not in the archive gives false like one beyond the bounds, and the text
        // in error is filled in both cases.
        EXPECT_EQ(Miembro_Zip_Dentro_Limites(zip.c_str(), c.member, error), c.ok) << c.member << " " << c.total;
        if (!c.ok) {
            EXPECT_FALSE(error.IsEmpty()) << c.member;
        }
    }
}

TEST_F(ZipUtils, TarGzKeepsTheLastOfEqualNamesAndSkipsEntryData) {
    ASSERT_TRUE(Desenzipa_TarGz((kData + "sample.tar.gz").c_str(), P("tar").c_str()));
    // A tar may hold the same name more than once. Entries are unpacked in order, so the later one
    // replaces the earlier.
    EXPECT_EQ(Slurp(P("tar/same.txt")), "second copy wins\n");
    // The long name's own entry is passed over; the header after it holds the name cut to 100 bytes.
    std::string longname = P("tar/" + std::string(95, 'x'));
    std::string expected;
    for (int i = 0; i < 100; ++i)
        expected += "long name ";
    EXPECT_EQ(Slurp(longname), expected);
    // 9 times 256 is 2304 bytes: four tar blocks of 512 and half of a fifth. Comparing the whole
    // content shows that the padding of the last block did not get into the file.
    std::string bin;
    for (int k = 0; k < 9; ++k)
        for (int i = 0; i < 256; ++i)
            bin.push_back(static_cast<char>(i));
    EXPECT_EQ(Slurp(P("tar/big.bin")), bin);
    EXPECT_FALSE(Exists(P("tar/one")));
    EXPECT_FALSE(Exists(P("tar/empty.txt")));
}

TEST_F(ZipUtils, DamagedTarGzFails) {
    std::string bytes = Slurp(kData + "sample.tar.gz");
    // The cut removes the end of the gzip stream, so the unpacking runs out of input before the
    // archive is complete.
    Spit(P("cut.tar.gz"), bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(Desenzipa_TarGz(P("cut.tar.gz").c_str(), P("out").c_str()));
    EXPECT_FALSE(Desenzipa_TarGz(P("none.tar.gz").c_str(), P("out").c_str()));
}

TEST_F(ZipUtils, SingleMembersToFilesAndMemory) {
    std::string zip = P("m.zip");
    MakeZip(zip, {{"first.txt", "1st"}, {"Dir/Name.TXT", "named"}});
    EXPECT_TRUE(Extrae_Fichero_Zip(zip.c_str(), "dir\\name.txt", P("x.txt").c_str(), false));
    EXPECT_EQ(Slurp(P("x.txt")), "named");
    // The last argument decides what a missing name does: with false the call fails, with true it
    // falls back to the archive's first member, here "1st".
    EXPECT_FALSE(Extrae_Fichero_Zip(zip.c_str(), "nothing", P("y.txt").c_str(), false));
    EXPECT_TRUE(Extrae_Fichero_Zip(zip.c_str(), "nothing", P("y.txt").c_str(), true));
    EXPECT_EQ(Slurp(P("y.txt")), "1st");

    std::string kept;
    {
        // The object owns the extracted file and deletes it when the block ends. The path is
        // copied to kept so that the deletion can be checked afterwards. With the third argument
        // true the file keeps the member's own name.
        TFicheroZipExtraido e((zip + "!/Dir/Name.TXT").c_str(), false, true, nullptr);
        ASSERT_TRUE(e.extraido);
        kept = e.fichero.nom_total();
        EXPECT_STREQ(e.fichero.nom_fitx_ext(), "Name.TXT");
        EXPECT_EQ(Slurp(kept), "named");
    }
    EXPECT_FALSE(Exists(kept));
    {
        // A folder path whose folder is an archive without its extension.
        TFicheroZipExtraido e(P("m/first.txt").c_str(), true, false, P("").c_str());
        ASSERT_TRUE(e.extraido);
        // With the third argument false the file is called temp and takes only the extension from
        // the member.
        EXPECT_STREQ(e.fichero.nom_fitx_ext(), "temp.txt");
        EXPECT_EQ(Slurp(e.fichero.nom_total()), "1st");
    }

    // Starts at -1 so that the 0 below proves the failed read set the length itself.
    int32_t n = -1;
    EXPECT_EQ(Lee_Fichero_Zip_A_Memoria((zip + "!/none").c_str(), false, n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Lee_Fichero_Zip_A_Memoria(P("m.txt!/first.txt").c_str(), false, n), nullptr);
}

TEST_F(ZipUtils, ClaimedSizesThatLieGiveNoBlock) {
    std::string zip = P("lie.zip");
    MakeZip(zip, {{"m.txt", std::string(4000, 'q')}});
    std::string bytes = Slurp(zip);
    for (size_t p = 0; p + 4 <= bytes.size(); ++p) {
        // Lowest byte first, 40 0F 00 00 is 0x0F40, or 3904. The explicit length 4 keeps the two
        // zero bytes. Local and central header get the same value, so only the unpacked data
        // disagrees.
        if (bytes.compare(p, 4, "PK\x03\x04") == 0) bytes.replace(p + 22, 4, std::string("\x40\x0F\x00\x00", 4));
        if (bytes.compare(p, 4, "PK\x01\x02") == 0) bytes.replace(p + 24, 4, std::string("\x40\x0F\x00\x00", 4));
    }
    Spit(zip, bytes); // claims 4000 - 96 bytes: more came than claimed
    int32_t n = -1;
    EXPECT_EQ(Lee_Fichero_Zip_A_Memoria((zip + "!/m.txt").c_str(), false, n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(ZipUtils, WalkSearchAndList) {
    std::string zip = P("w.zip");
    MakeZip(zip, {{"a.kml", "<kml>placemark</kml>"}, {"b.txt", "placemark"}, {"c.kml", "nothing"}});
    struct Seen {
        std::vector<std::string> names;
    } seen;
    // A lambda without captures converts to a plain function pointer, so the results travel
    // through the context pointer. The text is built from the size passed, not from a closing zero
    // byte.
    int32_t count = Recorre_Zip(
        zip.c_str(), &seen, [](void* ctx, const char*, const char* name, int32_t size, const uint8_t* bytes) {
            static_cast<Seen*>(ctx)->names.push_back(std::string(name) + "=" +
                                                     std::string(reinterpret_cast<const char*>(bytes), size));
        });
    EXPECT_EQ(count, 3);
    EXPECT_EQ(seen.names, (std::vector<std::string>{"a.kml=<kml>placemark</kml>", "b.txt=placemark", "c.kml=nothing"}));
    // The extension limits which members are searched: a.kml matches here, while "gpx" below finds
    // nothing although the text is in the archive.
    EXPECT_TRUE(Busca_Texto_En_Zip(zip.c_str(), "kml", "placemark"));
    EXPECT_FALSE(Busca_Texto_En_Zip(zip.c_str(), "kml", "absent"));
    EXPECT_FALSE(Busca_Texto_En_Zip(zip.c_str(), "gpx", "placemark"));
    // With no archive there is nothing to visit, so the missing callback is not called and the
    // count is 0.
    EXPECT_EQ(Recorre_Zip(P("none.zip").c_str(), nullptr, nullptr), 0);
    VectorS<DString> names;
    EXPECT_FALSE(Lista_Zip(P("none.zip").c_str(), names));
}

TEST_F(ZipUtils, MemoryBlocksRoundTrip) {
    std::string data;
    for (int i = 0; i < 1000; ++i)
        data.push_back(static_cast<char>(i % 13));
    int32_t packed = 0;
    uint8_t* block = Enzipa_MEM_MEM(data.data(), 1000, packed);
    ASSERT_NE(block, nullptr);
    EXPECT_GT(packed, 0);
    EXPECT_LT(packed, 1000);
    std::string out(1000, 0);
    // length works both ways: the room in the destination on entry, the bytes unpacked on return.
    // That is why it is set again before each call.
    int32_t length = 1000;
    ASSERT_TRUE(Desenzipa_MEM_MEM(block, packed, out.data(), length));
    EXPECT_EQ(length, 1000);
    EXPECT_EQ(out, data);
    length = 999;
    EXPECT_FALSE(Desenzipa_MEM_MEM(block, packed, out.data(), length)); // destination too small
    length = 1000;
    EXPECT_FALSE(Desenzipa_MEM_MEM(block, packed / 2, out.data(), length)); // cut short
    length = 1000;
    // Shows that both pairs of functions share one block format: this one unpacks what
    // Enzipa_MEM_MEM packed.
    EXPECT_TRUE(Desenzipa_Bloque(nullptr, block, packed, out.data(), length));
    Libera_Memoria(block);
    int32_t n = 0;
    // Empty input is valid and still gives a block to release. A negative length is refused with
    // null, so null means failure and not "nothing to pack".
    uint8_t* empty = Enzipa_Bloque(nullptr, "", 0, n);
    ASSERT_NE(empty, nullptr);
    Libera_Memoria(empty);
    EXPECT_EQ(Enzipa_MEM_MEM(nullptr, -1, n), nullptr);
    void* p = Reserva_Memoria(10);
    // Growing may move the block, so the old pointer is replaced by the one returned and only that
    // is released.
    p = Rereserva_Memoria(p, 20);
    EXPECT_NE(p, nullptr);
    Libera_Memoria(p);
}

} // namespace
