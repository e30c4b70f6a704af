// Zip members read as files: lookup without case, stored and deflated members, seeking, the
// directory cache and damaged archives. The archives are written by the tests with minizip.
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/buffered_file.h"
#include "base/vectors.h"
#include "base/zip_member.h"
#include "base/zip_utils.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Slurp;
using test_support::Spit;
using test_support::TempFolderTest;

// One entry for the archive writer below. With stored set the bytes go in uncompressed, otherwise
// deflated. The two kinds take different paths when seeking, so the tests choose between them on
// purpose.
struct Member {
    std::string name;
    std::string data;
    bool stored;
};

// Writes the members in the order given and replaces whatever archive was at the path. A failed
// ASSERT returns from this helper only, so the calling test carries on and fails again at its
// first use of the archive.
void MakeZip(const std::string& path, const std::vector<Member>& members) {
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    for (const Member& m : members) {
        zip_fileinfo zi{};
        // Method 0 stores, Z_DEFLATED compresses. The final 0 turns zip64 off, which keeps the
        // sizes in the 4-byte header fields that the damage tests patch at fixed offsets.
        ASSERT_EQ(zipOpenNewFileInZip64(z, m.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                        m.stored ? 0 : Z_DEFLATED, m.stored ? 0 : Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(z, m.data.data(), static_cast<unsigned>(m.data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(z), ZIP_OK);
    }
    // Closing writes the central directory at the archive's end. Without it the members' bytes are
    // on disk but no reader can list them.
    ASSERT_EQ(zipClose(z, nullptr), ZIP_OK);
}

// Repeatable filler: the same n and seed give the same letters 'a' to 'g', so a test can compare
// any slice read with the same slice of the original. The multiplication wraps at 32 bits, which
// is defined for unsigned values. Bits from 16 up are used because the low bits of such a
// generator repeat after short cycles.
std::string Pattern(size_t n, uint32_t seed) {
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = static_cast<char>('a' + (seed >> 16) % 7); // compressible but not trivial
    }
    return s;
}

// Collects the member in chunks of 777 bytes. A call that returns false but still delivered bytes
// counts as the last, partial chunk, hence the "|| n > 0". With 2000 bytes the chunks are 777, 777
// and 446, and the short one ends the loop.
std::string ReadAll(TFicheroZVK& f) {
    std::string out;
    char buf[777];
    int32_t n = 0;
    while (f.LeeTokenBin(buf, sizeof buf, nullptr, 0, &n) || n > 0) {
        out.append(buf, static_cast<size_t>(n));
        if (n < static_cast<int32_t>(sizeof buf)) break;
    }
    return out;
}

class ZipMember : public TempFolderTest {
protected:
    // The directory cache is shared by the whole process, so it is emptied before each test.
    // Otherwise directories read by an earlier test would still be there when the cache is
    // counted.
    void SetUp() override {
        TempFolderTest::SetUp();
        Zip_Borra_Cache();
    }
};

// Both members end in a.txt but hold different text, so a lookup that ignored the folder would
// return the wrong content and not just succeed. The paths also vary what follows the archive
// name: "!/", "!\" or a plain "/".
TEST_F(ZipMember, MembersAreFoundWithoutRegardToCaseAndSeparator) {
    std::string zip = P("a.zip");
    MakeZip(zip, {{"sub/a.txt", "in the folder", false}, {"a.txt", "at the top", true}});
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {zip + "!/Sub/A.txt", "in the folder"},
        {zip + "!\\SUB\\a.TXT", "in the folder"},
        {zip + "/A.txt", "at the top"},
        {zip + "!/a.txt", "at the top"},
    };
    for (const Case& c : cases) {
        TFicheroZVK f;
        DString error;
        ASSERT_TRUE(f.Abre(c.path.c_str(), TFicheroZVK::kLee | TFicheroZVK::kBinario, &error))
            << c.path << error.c_str();
        // The size reported is the unpacked one, for the deflated member too: 13 for "in the
        // folder", 10 for "at the top".
        EXPECT_EQ(f.FileSize64(), static_cast<int64_t>(c.expected.size()));
        EXPECT_EQ(ReadAll(f), c.expected) << c.path;
    }
    EXPECT_TRUE(Existe_En_Zip((zip + "!/SUB/A.TXT").c_str()));
    EXPECT_FALSE(Existe_En_Zip((zip + "!/sub/b.txt").c_str()));
    // No a.txt exists in the test folder, so the part before "!" cannot be opened as an archive.
    // The answer is a plain false.
    EXPECT_FALSE(Existe_En_Zip(P("a.txt!/x").c_str()));
}

TEST_F(ZipMember, MissingMemberAndWritingFailWithTheFileText) {
    std::string zip = P("a.zip");
    MakeZip(zip, {{"a.txt", "x", false}});
    TFicheroZVK f;
    DString error;
    EXPECT_FALSE(f.Abre((zip + "!/b.txt").c_str(), TFicheroZVK::kLee, &error));
    // The text carries the full path as it was asked for, archive and member, not only the
    // archive's name.
    EXPECT_STREQ(error.c_str(), ("Error: " + zip + "!/b.txt File not found").c_str());
    TFicheroZVK_zip back;
    // a.txt does exist in the archive, so these two refusals come from the mode alone: writing and
    // appending are turned down even when combined with reading.
    uint32_t modo = TFicheroZVK::kLee | TFicheroZVK::kEscribe;
    EXPECT_FALSE(back.Open((zip + "!/a.txt").c_str(), modo, nullptr, nullptr));
    modo = TFicheroZVK::kAnyade | TFicheroZVK::kLee;
    EXPECT_FALSE(back.Open((zip + "!/a.txt").c_str(), modo, nullptr, nullptr));
    EXPECT_FALSE(back.IsOpen());
}

// The steps cover each direction. 30000 skips forward; reading 100 bytes there leaves the position
// at 30100, so the second step moves nowhere. 1234 and 0 lie behind and need a restart. 49900 plus
// 100 ends exactly at 50000, and 5 comes back from the end.
TEST_F(ZipMember, DeflatedMembersSeekForwardAndRestartBackward) {
    std::string data = Pattern(50000, 7);
    std::string zip = P("d.zip");
    MakeZip(zip, {{"d.bin", data, false}});
    TFicheroZVK_zip back;
    uint32_t modo = TFicheroZVK::kLee;
    ASSERT_TRUE(back.Open((zip + "!/d.bin").c_str(), modo, nullptr, nullptr));
    EXPECT_EQ(back.Size64(), 50000);
    char buf[100];
    struct Step {
        int64_t pos;
    } steps[] = {{30000}, {30100}, {1234}, {0}, {49900}, {5}};
    for (const Step& s : steps) {
        ASSERT_TRUE(back.Seek64(s.pos)) << s.pos;
        EXPECT_EQ(back.Tell64(), s.pos);
        int32_t n = 0;
        ASSERT_TRUE(back.Read(buf, 100, &n)) << s.pos;
        EXPECT_EQ(std::string(buf, 100), data.substr(static_cast<size_t>(s.pos), 100)) << s.pos;
    }
    // Still false after all those seeks: a deflated member has no direct way to a position, unlike
    // the stored one in the next test.
    EXPECT_FALSE(back.AceptasRandomPos());
    EXPECT_FALSE(back.Seek64(60000)); // past the end: the skip comes short
}

TEST_F(ZipMember, StoredMembersSeekDirectlyInTheArchive) {
    std::string data = Pattern(70000, 3);
    std::string zip = P("s.zip");
    // The deflated member written first pushes s.bin away from the archive's start. A seek that
    // forgot to add the member's own offset would read other bytes.
    MakeZip(zip, {{"first.txt", "before", false}, {"s.bin", data, true}});
    TFicheroZVK_zip back;
    uint32_t modo = TFicheroZVK::kLee;
    ASSERT_TRUE(back.Open((zip + "!/s.bin").c_str(), modo, nullptr, nullptr));
    // Random access is reported only once a seek has been made: false right after opening, true
    // after the first Seek64.
    EXPECT_FALSE(back.AceptasRandomPos());
    ASSERT_TRUE(back.Seek64(65000));
    EXPECT_TRUE(back.AceptasRandomPos());
    char buf[5000];
    int32_t n = 0;
    // 65000 plus 5000 is exactly the member's 70000 bytes, so this read succeeds in full and
    // already leaves the file at its end.
    ASSERT_TRUE(back.Read(buf, 5000, &n));
    EXPECT_EQ(std::string(buf, 5000), data.substr(65000, 5000));
    EXPECT_TRUE(back.Eof());
    EXPECT_FALSE(back.Read(buf, 1, &n)); // never into the archive's next bytes
    EXPECT_EQ(n, 0);
    // Reaching the end, and the refused read after it, must not block a later seek back.
    ASSERT_TRUE(back.Seek64(10));
    ASSERT_TRUE(back.Read(buf, 4, &n));
    EXPECT_EQ(std::string(buf, 4), data.substr(10, 4));

    // Through the buffered file with its read window, from the end backwards.
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre((zip + "!/s.bin").c_str(), TFicheroZVK::kLee | TFicheroZVK::kSistema));
    // 69990 plus 10 touches the last byte, 100 lies far before that window and 40000 far after it,
    // so each read has to move the window.
    for (int64_t pos : {69990, 100, 40000}) {
        ASSERT_TRUE(f.LeeBytesPos(pos, buf, 10)) << pos;
        EXPECT_EQ(std::string(buf, 10), data.substr(static_cast<size_t>(pos), 10));
    }
}

TEST_F(ZipMember, CacheKeepsTheThreeLatestArchives) {
    std::vector<std::string> zips;
    for (int i = 0; i < 5; ++i) {
        zips.push_back(P("c" + std::to_string(i) + ".zip"));
        MakeZip(zips.back(), {{"m.txt", std::to_string(i), false}});
        // Asking for a member reads the archive's directory into the cache. After five archives
        // the first two, c0 and c1, have been pushed out.
        EXPECT_TRUE(Existe_En_Zip((zips.back() + "!/m.txt").c_str()));
    }
    VectorS<DString> cached;
    EXPECT_EQ(Zip_Directorios_En_Cache(&cached), 3);
    ASSERT_EQ(cached.Count(), 3);
    // The list runs from oldest to latest, so entry 0 is c2 and entry 2 is c4.
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(cached[i]->c_str(), zips[static_cast<size_t>(i + 2)].c_str());
    TFicheroZVK::DeleteGlobals(); // engine shutdown empties the cache
    EXPECT_EQ(Zip_Directorios_En_Cache(), 0);
}

// Five archives compete for three places, so directories are dropped and read again while other
// threads use them. Threads start one archive apart: in round 0 they take archives 0, 1, 2 and 3.
TEST_F(ZipMember, ThreadsShareTheCacheWhileItTurnsOver) {
    std::vector<std::string> zips;
    for (int i = 0; i < 5; ++i) {
        zips.push_back(P("t" + std::to_string(i) + ".zip"));
        MakeZip(zips.back(), {{"dir/m.txt", "member of " + std::to_string(i), false}, {"s.txt", "s", true}});
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while the threads run. The rest is captured by
        // reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            for (int k = 0; k < 40; ++k) {
                int i = (k + t) % 5;
                TFicheroZVK f;
                // Failures are counted and judged later on the main thread. The conditions stop at
                // the first one that fails, so a file that did not open is not read and a round
                // adds at most 1.
                if (!f.Abre((zips[static_cast<size_t>(i)] + "!/DIR/M.TXT").c_str(), TFicheroZVK::kLee) ||
                    ReadAll(f) != "member of " + std::to_string(i) ||
                    !Existe_En_Zip((zips[static_cast<size_t>(i)] + "!/s.txt").c_str()))
                    ++wrong;
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(Zip_Directorios_En_Cache(), 3);
}

TEST_F(ZipMember, ChangedArchiveGetsItsDirectoryReadAgain) {
    std::string zip = P("r.zip");
    MakeZip(zip, {{"one.txt", "1", false}, {"two.txt", "22", false}});
    EXPECT_TRUE(Existe_En_Zip((zip + "!/one.txt").c_str()));
    // This lookup fails against the directory already cached. The same name has to be found after
    // the rewrite, so the earlier answer must not stick.
    EXPECT_FALSE(Existe_En_Zip((zip + "!/three.txt").c_str()));
    // Rewritten with other members in other places: cached offsets would point at wrong entries.
    MakeZip(zip, {{"aaa.txt", "first", false}, {"three.txt", "333", false}, {"two.txt", "the new two", false}});
    // three.txt is new, while two.txt is in both versions with another place and length, 2 bytes
    // before and 11 now. A stale entry would show in the text read.
    for (auto [member, expected] :
         {std::pair<const char*, const char*>{"three.txt", "333"}, {"two.txt", "the new two"}}) {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre((zip + "!/" + member).c_str(), TFicheroZVK::kLee)) << member;
        EXPECT_EQ(ReadAll(f), expected);
    }
    EXPECT_FALSE(Existe_En_Zip((zip + "!/one.txt").c_str()));
}

// Files come sorted by name, not in the order written: b/x.png went in first and comes out third.
// Folders follow, without the closing slash. "b" has an entry of its own yet appears once, and
// "b/c" is derived from the path of y.png.
TEST_F(ZipMember, WalkGivesEntriesThenFolders) {
    std::string zip = P("w.zip");
    MakeZip(zip, {{"b/x.png", "1", false}, {"a.png", "2", false}, {"b/c/y.png", "3", false}, {"b/", "", true}});
    std::vector<std::pair<std::string, bool>> seen;
    int32_t i = 0;
    DString name;
    bool folder = false;
    // i is the walk's cursor. The test only sets it to 0 and each call moves it on, so it ends at
    // 5: three files and two folders.
    while (Siguiente_En_Zip(zip.c_str(), i, name, folder))
        seen.emplace_back(name.c_str(), folder);
    std::vector<std::pair<std::string, bool>> expected = {
        {"a.png", false}, {"b/c/y.png", false}, {"b/x.png", false}, {"b", true}, {"b/c", true}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(i, 5);
}

TEST_F(ZipMember, DamagedArchivesFailCleanly) {
    std::string good = P("good.zip");
    MakeZip(good, {{"m.txt", Pattern(3000, 1), false}, {"s.txt", Pattern(3000, 2), true}});
    std::string bytes = Slurp(good);
    // Half the file loses the central directory at the end. The noise holds only letters 'a' to
    // 'g', so no "PK" signature can turn up in it. Cutting 10 bytes leaves 12 of the 22-byte end
    // record, so the directory is there but can no longer be located.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated.zip", bytes.substr(0, bytes.size() / 2)},
        {"empty.zip", ""},
        {"noise.zip", Pattern(5000, 9)},
        {"tail_cut.zip", bytes.substr(0, bytes.size() - 10)},
    };
    for (const Case& c : cases) {
        Spit(P(c.name), c.bytes);
        TFicheroZVK f;
        DString error;
        EXPECT_FALSE(f.Abre((P(c.name) + "!/m.txt").c_str(), TFicheroZVK::kLee, &error)) << c.name;
        EXPECT_GT(error.strlen(), 0) << c.name;
        EXPECT_FALSE(Existe_En_Zip((P(c.name) + "!/m.txt").c_str())) << c.name;
    }
}

TEST_F(ZipMember, LyingSizesAreRefusedBeforeAnyBufferIsSized) {
    std::string zip = P("lie.zip");
    MakeZip(zip, {{"m.txt", Pattern(3000, 1), false}, {"s.txt", Pattern(3000, 2), true}});
    std::string bytes = Slurp(zip);
    // Claim 0x7FFF0000 uncompressed bytes in every local and central header.
    for (size_t p = 0; p + 4 <= bytes.size(); ++p) {
        // The unpacked size sits 22 bytes into a local header and 24 into a central one, lowest
        // byte first. The explicit length 4 is needed because the value starts with zero bytes,
        // which would end a C string. The packed size stays as it was, so the claim contradicts
        // it.
        if (bytes.compare(p, 4, "PK\x03\x04") == 0) bytes.replace(p + 22, 4, std::string("\x00\x00\xFF\x7F", 4));
        if (bytes.compare(p, 4, "PK\x01\x02") == 0) bytes.replace(p + 24, 4, std::string("\x00\x00\xFF\x7F", 4));
    }
    Spit(zip, bytes);
    for (const char* m : {"m.txt", "s.txt"}) {
        TFicheroZVK f;
        DString error;
        // The refusal must come from opening, before any read. Both members are tried because one
        // is deflated and the other stored.
        EXPECT_FALSE(f.Abre((zip + "!/" + m).c_str(), TFicheroZVK::kLee | TFicheroZVK::kSistema, &error)) << m;
        EXPECT_GT(error.strlen(), 0);
    }
}

TEST_F(ZipMember, AMemberReadThroughFailsWhenItsBytesDoNotMatchItsChecksum) {
    // Each member's checksum changed in the archive's headers after it was written: the sizes still hold, the
    // bytes no longer match. Read from the start to the end, the last read fails, as the extraction does.
    const std::string stored = Pattern(3000, 4), deflated = Pattern(5000, 5);
    struct Case {
        const char* name;
        bool stored;
        const std::string& data;
    } cases[] = {{"s.bin", true, stored}, {"d.txt", false, deflated}};
    for (const Case& c : cases) {
        const std::string good = P(std::string("good_") + c.name + ".zip"),
                          bad = P(std::string("bad_") + c.name + ".zip");
        MakeZip(good, {{c.name, c.data, c.stored}});
        std::string damaged = Slurp(good);
        for (size_t p = 0; p + 4 <= damaged.size(); ++p) {
            // The checksum starts at byte 14 of a local header and 16 of a central one. Both get
            // the same change, so the headers still agree with each other and only the data
            // contradicts them. XOR with a nonzero value is certain to alter the byte.
            if (damaged.compare(p, 4, "PK\x03\x04") == 0) damaged[p + 14] = static_cast<char>(damaged[p + 14] ^ 0x5A);
            if (damaged.compare(p, 4, "PK\x01\x02") == 0) damaged[p + 16] = static_cast<char>(damaged[p + 16] ^ 0x5A);
        }
        Spit(bad, damaged);
        for (const auto& [zip, ok] : {std::pair{good, true}, std::pair{bad, false}}) {
            TFicheroZVK_zip back;
            uint32_t modo = TFicheroZVK::kLee;
            ASSERT_TRUE(back.Open((zip + "!/" + c.name).c_str(), modo, nullptr, nullptr)) << zip;
            std::string leido(c.data.size(), 0);
            int32_t n = 0;
            bool todo = true;
            for (size_t p = 0; p < leido.size() && todo; p += 500) {
                const int32_t pide = static_cast<int32_t>(std::min<size_t>(500, leido.size() - p));
                todo = back.Read(&leido[p], pide, &n);
            }
            EXPECT_EQ(todo, ok) << zip;
            // A buffered reader asks for more than is left: the short last read is checked as well.
            TFicheroZVK_zip otra;
            ASSERT_TRUE(otra.Open((zip + "!/" + c.name).c_str(), modo, nullptr, nullptr)) << zip;
            std::string bloque(c.data.size() + 100, 0);
            // Asking for 100 bytes too many returns false for the good archive as well, so n tells
            // them apart: the full length when the checksum holds, 0 when it does not.
            EXPECT_FALSE(otra.Read(bloque.data(), static_cast<int32_t>(bloque.size()), &n)) << zip;
            EXPECT_EQ(n, ok ? static_cast<int32_t>(c.data.size()) : 0) << zip;
            EXPECT_EQ(
                Extrae_Fichero_Zip(TStringNomFitx(zip.c_str()), c.name, TStringNomFitx(P("out.bin").c_str()), false),
                ok)
                << zip;
        }
        // Read out of order (a seek to the end first), the member is not checked: its bytes are served.
        TFicheroZVK_zip back;
        uint32_t modo = TFicheroZVK::kLee;
        ASSERT_TRUE(back.Open((bad + "!/" + c.name).c_str(), modo, nullptr, nullptr));
        char b[8];
        int32_t n = 0;
        // Eight bytes before the end, so the read finishes at the very place where the sequential
        // one failed. It succeeds here because the bytes before it were not read in order.
        ASSERT_TRUE(back.Seek64(static_cast<int64_t>(c.data.size()) - 8));
        EXPECT_TRUE(back.Read(b, 8, &n)) << c.name;
    }
}

} // namespace
