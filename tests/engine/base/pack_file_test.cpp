// Pack files: the header and index checks with their texts, members opened through the buffered file
// as windows onto the pack, the list of open packs, and packs whose counts and offsets lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/pack_file.h"
#include "base/vectors.h"
#include "test_support/pack_file_builder.h"
#include "test_support/temp_folder.h"

namespace {

using pack_test::MakePack;
using pack_test::PackMember;
using pack_test::SetAt;
using test_support::Slurp;
using test_support::Spit;
using test_support::TempFolderTest;

// Checks how members of a pack are found, opened and read, using packs that MakePack builds in
// memory and Spit writes into a temporary folder. Damage tests overwrite single fields of a good
// pack with SetAt and expect a refusal at the right stage. The PackMembers tests keep several
// members of one pack open and mix their reads, comparing the bytes with the data the pack was
// built from. The number of open packs is static state shared by the readers, so tests that check
// it need a list without leftovers from earlier ones.
class PackFile : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        reader = std::make_unique<TArchivoMultipleReadR>();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the reader is destroyed while the base fixture is still in
        // place.
        reader.reset();
        TempFolderTest::TearDown();
    }
    std::unique_ptr<TArchivoMultipleReadR> reader;
};

// The names cover a stored backslash path and mixed case, and their order is deliberately not
// alphabetical: the member list is expected in another order than this one.
const std::vector<PackMember> kMembers = {
    {"skin.xml", "<skin/>", ""},
    {"pages\\main.qpage", "main page bytes", ""},
    {"Bitmap.bmp", std::string(3000, 'b'), ""},
};

TEST_F(PackFile, MembersOpenAsWindowsOntoThePack) {
    std::string pack = P("a.qskin");
    Spit(pack, MakePack(kMembers));
    // "!/", "/" and "!\" all separate the pack from the member, and a forward slash inside the
    // member name must match the backslash stored in the pack.
    struct Case {
        std::string path;
        std::string data;
    } cases[] = {
        {pack + "!/skin.xml", "<skin/>"},
        {pack + "/skin.xml", "<skin/>"},
        {pack + "!/pages/main.qpage", "main page bytes"},
        {pack + "!\\pages\\main.qpage", "main page bytes"},
    };
    for (const Case& c : cases) {
        TFicheroZVK f;
        DString error;
        ASSERT_TRUE(f.Abre(c.path.c_str(), TFicheroZVK::kLee | TFicheroZVK::kBinario, &error))
            << c.path << " " << error.c_str();
        EXPECT_EQ(f.FileSize64(), static_cast<int64_t>(c.data.size()));
        std::string got(c.data.size(), 0);
        ASSERT_TRUE(f.LeeBytes(got.data(), static_cast<int32_t>(got.size())));
        EXPECT_EQ(got, c.data);
        char extra;
        EXPECT_FALSE(f.LeeBytes(&extra, 1)); // never into the next record
    }
    // Four openings of the same pack leave one entry, and it stays listed although the files of
    // the loop are already gone.
    EXPECT_EQ(TArchivoMultipleRead::Paquetes_Abiertos(), 1);
}

TEST_F(PackFile, ThreeMembersOpenAtOnceReadTheirOwnBytes) {
    std::string pack = P("b.bwpt");
    Spit(pack, MakePack(kMembers));
    auto f = std::make_unique<TFicheroZVK[]>(3);
    for (size_t i = 0; i < 3; ++i)
        ASSERT_TRUE(f[i].Abre((pack + "!/" + kMembers[i].name).c_str(), TFicheroZVK::kLee | TFicheroZVK::kBinario));
    auto check = [&](size_t i) {
        const std::string& d = kMembers[i].data;
        std::string got(d.size(), 0);
        ASSERT_TRUE(f[i].LeeBytesPos(0, got.data(), static_cast<int32_t>(got.size()))) << i;
        EXPECT_EQ(got, d) << i;
        char c;
        ASSERT_TRUE(f[i].LeeBytesPos(static_cast<int64_t>(d.size()) - 1, &c, 1));
        EXPECT_EQ(c, d.back());
    };
    // Reads in another order than the opening, so a member that relied on the position left by the
    // previous one would return wrong bytes.
    for (size_t i : {2u, 0u, 1u})
        check(i);
    // Closing one member must not close the pack under the other two.
    f[1].Cierra();
    check(0);
    check(2);
    f[0].Cierra();
    f[2].Cierra();
    TFicheroZVK again;
    ASSERT_TRUE(again.Abre((pack + "!/skin.xml").c_str(), TFicheroZVK::kLee));
}

TEST_F(PackFile, IdlePacksAreClosedWhenAThirdIsOpened) {
    for (const char* n : {"1.btrk", "2.btrk", "3.btrk", "4.btrk"})
        Spit(P(n), MakePack(kMembers));
    auto open = [&](TFicheroZVK& f, const char* pack) {
        ASSERT_TRUE(f.Abre((P(pack) + "!/skin.xml").c_str(), TFicheroZVK::kLee)) << pack;
    };
    {
        TFicheroZVK a;
        TFicheroZVK b;
        open(a, "1.btrk");
        open(b, "2.btrk");
    }
    EXPECT_EQ(TArchivoMultipleRead::Paquetes_Abiertos(), 2); // idle, still listed
    {
        TFicheroZVK c;
        open(c, "3.btrk");
        // The count drops from 2 to 1 because 1.btrk and 2.btrk had no open members left when
        // 3.btrk was opened.
        EXPECT_EQ(TArchivoMultipleRead::Paquetes_Abiertos(), 1); // both idle packs closed first
        TFicheroZVK d;
        TFicheroZVK e;
        open(d, "1.btrk");
        open(e, "4.btrk");
        // c, d and e each hold a member of a different pack, so none of the three may be closed to
        // make room.
        EXPECT_EQ(TArchivoMultipleRead::Paquetes_Abiertos(), 3); // packs with open members stay
        std::string got(7, 0);
        ASSERT_TRUE(c.LeeBytesPos(0, got.data(), 7));
        EXPECT_EQ(got, "<skin/>");
    }
}

TEST_F(PackFile, DamagedHeadersAndRecordsGiveTheirTexts) {
    size_t index_at = 0;
    std::string good = MakePack(kMembers, &index_at);
    // The header fields patched here are the byte at 25, the 4-byte version at 26 and the 8-byte
    // index offset at 30. The header thus ends at 38, and an index offset of 9 would point back
    // into it.
    std::string no_zero = good;
    no_zero[25] = 'X';
    std::string v2 = good;
    SetAt(v2, 26, 2, 4);
    std::string low_index = good;
    SetAt(low_index, 30, 9, 8);
    std::string bad_mark = good;
    SetAt(bad_mark, index_at, 0x5234AABC, 4);
    std::string size_lie = MakePack(kMembers);
    SetAt(size_lie, 38, 8, 8); // the record of skin.xml claims 8 bytes, the index 7
    // opens tells at which stage the fault must show. When false, opening the pack itself fails
    // and its text is compared; when true, the pack opens and the text comes from opening the
    // member.
    struct Case {
        const char* name;
        std::string bytes;
        const char* member;
        bool opens;
        const char* error;
    } cases[] = {
        {"no_zero", no_zero, "skin.xml", false, "Header error in TArchivoMultipleRead::Open"},
        {"short", good.substr(0, 20), "skin.xml", false, "Header error in TArchivoMultipleRead::Open"},
        {"v2", v2, "skin.xml", false, "Version error in TArchivoMultipleRead::Open"},
        {"low_index", low_index, "skin.xml", false, ""},
        {"bad_mark", bad_mark, "skin.xml", false, ""},
        {"size_lie", size_lie, "skin.xml", true, "File size error 1 in MultipleFile"},
        {"missing", good, "other.xml", true, "File Not found in MultipleFile"},
        {"case", good, "SKIN.XML", true, "File name error in MultipleFile"},
    };
    for (const Case& c : cases) {
        std::string pack = P(std::string(c.name) + ".qskin");
        Spit(pack, c.bytes);
        TArchivoMultipleRead r;
        DString error;
        EXPECT_EQ(r.OpenMainCacheFile(pack.c_str(), error), c.opens) << c.name;
        if (!c.opens) {
            EXPECT_STREQ(error.c_str(), c.error) << c.name;
        }
        TFicheroZVK f;
        DString open_error;
        EXPECT_FALSE(f.Abre((pack + "!/" + c.member).c_str(), TFicheroZVK::kLee, &open_error)) << c.name;
        EXPECT_FALSE(f.Abierto());
        // SKIN.XML gives a name error rather than "not found": the lookup ignores case, but
        // opening the member insists on the stored spelling.
        if (c.opens) {
            EXPECT_STREQ(open_error.c_str(), c.error) << c.name;
        }
        TArchivoMultipleRead::DeleteGlobals();
    }
}

TEST_F(PackFile, LyingCountsAndOffsetsAreBoundedByTheFileSize) {
    size_t index_at = 0;
    std::string good = MakePack(kMembers, &index_at);
    std::string huge_count = good;
    SetAt(huge_count, index_at + 4, 0x7FFFFFFF, 4);
    std::string negative_count = good;
    // As a signed 32-bit number this is -1, so a check against an upper limit alone would let it
    // through.
    SetAt(negative_count, index_at + 4, 0xFFFFFFFF, 4);
    std::string index_past_end = good;
    SetAt(index_past_end, 30, 1ull << 40, 8);
    std::string record_past_end = good; // the index entries stand in writing order
    // The index starts with a 4-byte mark and a 4-byte count. An entry has a 2-byte name length,
    // the name, one more byte, an 8-byte offset and an 8-byte size. For skin.xml, with 8 letters,
    // the offset stands at first_entry + 11 and the size at first_entry + 19.
    size_t first_entry = index_at + 8;
    size_t name_len = kMembers[0].name.size();
    SetAt(record_past_end, first_entry + 2 + name_len + 1, 1ull << 50, 8);
    std::string size_past_end = good;
    SetAt(size_past_end, first_entry + 2 + name_len + 1 + 8, 0x7FFFFFFFFFFFull, 8);
    std::string long_name = good;
    // A name of 65535 bytes would run far past the end of this small pack.
    SetAt(long_name, first_entry, 0xFFFF, 2);
    for (auto [name, bytes] : {std::pair<const char*, std::string>{"huge_count", huge_count},
                               {"negative_count", negative_count},
                               {"index_past_end", index_past_end},
                               {"record_past_end", record_past_end},
                               {"size_past_end", size_past_end},
                               {"long_name", long_name}}) {
        std::string pack = P(std::string(name) + ".bwpt");
        Spit(pack, bytes);
        TArchivoMultipleRead r;
        DString error;
        EXPECT_FALSE(r.OpenMainCacheFile(pack.c_str(), error)) << name;
        EXPECT_GT(error.strlen(), 0) << name;
        TFicheroZVK f;
        EXPECT_FALSE(f.Abre((pack + "!/skin.xml").c_str(), TFicheroZVK::kLee)) << name;
        // The existence check is a third way in, besides the direct and the buffered opening, and
        // must refuse the same packs.
        EXPECT_FALSE(reader->Verifica_Existencia_Archivo_2((pack + "!/skin.xml").c_str())) << name;
    }
}

TEST_F(PackFile, SmellAcceptsPackExtensionsOnly) {
    Spit(P("there.hmap"), MakePack(kMembers));
    Spit(P("there.qskin"), MakePack(kMembers));
    // btrk and bwpt are accepted by extension alone, in either case, even though those files are
    // not written here. hmap and qskin also need the file to exist, which is why each appears once
    // present and once missing.
    struct Case {
        std::string path;
        bool pack;
    } cases[] = {
        {P("x.btrk"), true},      {P("x.BWPT"), true},         {P("there.hmap"), true}, {P("missing.hmap"), false},
        {P("there.qskin"), true}, {P("missing.qskin"), false}, {P("x.zip"), false},     {P("x.txt"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader->Smell(c.path.c_str()), c.pack) << c.path;
}

TEST_F(PackFile, HmapMembersAreFoundThroughTheBufferedFilesOwnOpening) {
    std::string pack = P("h.hmap");
    Spit(pack, MakePack(kMembers));
    TFicheroZVK f;
    DString error;
    ASSERT_TRUE(f.Abre((pack + "!/pages/main.qpage").c_str(), TFicheroZVK::kLee | TFicheroZVK::kBinario, &error))
        << error.c_str();
    std::string got(15, 0);
    ASSERT_TRUE(f.LeeBytes(got.data(), 15));
    EXPECT_EQ(got, "main page bytes");
    // An hmap member does not go through the list of open packs, so the count stays 0 while f is
    // still open.
    EXPECT_EQ(TArchivoMultipleRead::Paquetes_Abiertos(), 0);
}

TEST_F(PackFile, ExistenceAndMemberList) {
    std::string pack = P("l.qskin");
    Spit(pack, MakePack(kMembers));
    // Existence ignores case, so SKIN.xml is found here although opening a member with the wrong
    // case fails.
    EXPECT_TRUE(reader->Verifica_Existencia_Archivo_2((pack + "!/SKIN.xml").c_str()));
    EXPECT_TRUE(reader->Verifica_Existencia_Archivo_2((pack + "!/pages/main.qpage").c_str()));
    EXPECT_FALSE(reader->Verifica_Existencia_Archivo_2((pack + "!/nothing").c_str()));
    EXPECT_FALSE(reader->Verifica_Existencia_Archivo_2(P("l.zip!/skin.xml").c_str()));
    VectorS<TStringNomFitx> list;
    ASSERT_TRUE(TFicheroZVK::GetMultipleFileList(pack.c_str(), list));
    ASSERT_EQ(list.Count(), 3);
    // Index order: sorted by upper-case name.
    EXPECT_STREQ(list[0]->nom_total(), (pack + "/Bitmap.bmp").c_str());
    // The listed path keeps just the last part of the member name: the pages folder is dropped.
    EXPECT_STREQ(list[1]->nom_total(), (pack + "/main.qpage").c_str());
    EXPECT_STREQ(list[2]->nom_total(), (pack + "/skin.xml").c_str());
}

// Members opened from one pack share the pack's open file; each must still read its own bytes from its
// own position, whatever the others did in between. Run over the back ends a member can sit on: a
// "qskin" pack is read through the runtime stream, a "bwpt" pack through the system file, and an "hmap"
// member gets a file of its own.
class PackMembers : public PackFile, public ::testing::WithParamInterface<const char*> {
protected:
    // Members whose bytes differ at every position, so a read from the wrong place shows.
    static std::string Pattern(char tag, size_t n) {
        // Byte i is tag + 16 * (i % 7) + (i / 7) % 3, so with tag 1 position 8 holds 1 + 16 + 1 =
        // 18. Two tags differ at equal positions, and the largest value, 3 + 96 + 2 = 101, fits a
        // char. The pattern repeats after 21 bytes.
        std::string s(n, 0);
        for (size_t i = 0; i < n; ++i)
            s[i] = static_cast<char>(tag + static_cast<char>(i % 7) * 16 + static_cast<char>((i / 7) % 3));
        return s;
    }
    void SetUp() override {
        PackFile::SetUp();
        // Tests reach the first three through Data(0) to Data(2) and rely on their sizes, so a
        // change of order or length here must be carried into them.
        members = {{"a.bin", Pattern(1, 5000), ""},
                   {"b.bin", Pattern(2, 3001), ""},
                   {"c.bin", Pattern(3, 777), ""},
                   {"empty.bin", "", ""},
                   {"lines.txt", "alpha 1\nbeta 2\ngamma 3\n", ""},
                   {"words.txt", "one\ntwo\nthree\nfour\n", ""}};
        // The extension taken from the parameter is what selects the back end.
        pack = P(std::string("m.") + GetParam());
        Spit(pack, MakePack(members));
    }
    // A failed ASSERT leaves this helper, not the test that called it, so the test goes on with a
    // file that is not open.
    void Open(TFicheroZVK& f, const std::string& member, uint32_t modo = TFicheroZVK::kLee | TFicheroZVK::kBinario) {
        DString error;
        ASSERT_TRUE(f.Abre((pack + "!/" + member).c_str(), modo, &error)) << member << " " << error.c_str();
    }
    const std::string& Data(size_t i) const { return members[i].data; }
    // Reads the next n bytes of f and compares them with the member's bytes at the same place.
    static void ReadNext(TFicheroZVK& f, const std::string& data, int64_t n, const char* what) {
        // The expected bytes are taken from the position the file itself reports, so a member
        // moved by another one's read shows up as soon as its bytes and its position disagree. The
        // bounds are checked first because substr throws when it starts past the end.
        int64_t at = f.PosActual64();
        ASSERT_GE(at, 0) << what;
        ASSERT_LE(at + n, static_cast<int64_t>(data.size())) << what;
        std::string got(static_cast<size_t>(n), 0);
        ASSERT_TRUE(f.LeeBytes(got.data(), static_cast<int32_t>(n))) << what << " at " << at;
        ASSERT_EQ(got, data.substr(static_cast<size_t>(at), static_cast<size_t>(n))) << what << " at " << at;
        ASSERT_EQ(f.PosActual64(), at + n) << what;
    }

    std::vector<PackMember> members;
    std::string pack;
};

TEST_P(PackMembers, FirstMemberReadsOnAfterASecondIsOpened) {
    TFicheroZVK a;
    TFicheroZVK b;
    Open(a, "a.bin");
    Open(b, "b.bin");
    ReadNext(a, Data(0), 100, "a");
    // 100 + 4900 = 5000 uses up a.bin exactly, so the end must be reported without a failed read.
    ReadNext(a, Data(0), 4900, "a");
    EXPECT_TRUE(a.eof());
    ReadNext(b, Data(1), 3001, "b");
    EXPECT_TRUE(b.eof());
}

TEST_P(PackMembers, InterleavedReadsOfThreeMembersGiveEachItsOwnBytes) {
    TFicheroZVK f[3];
    Open(f[0], "a.bin");
    ReadNext(f[0], Data(0), 10, "a");
    Open(f[1], "b.bin");
    ReadNext(f[1], Data(1), 1, "b");
    Open(f[2], "c.bin");
    // Uneven pieces, so that every member is caught at positions that none of the others has.
    const int64_t pieces[] = {1, 13, 250, 7, 64};
    // The five pieces add up to 335 bytes. a.bin has 4990 left, so 70 rounds take 4690 and round
    // 74 takes the last 29; round 75 reads nothing and breaks. The limit of 200 merely stops a
    // position that does not advance from looping forever.
    for (int round = 0; round < 200; ++round) {
        bool more = false;
        for (size_t i = 0; i < 3; ++i) {
            int64_t left = static_cast<int64_t>(Data(i).size()) - f[i].PosActual64();
            // The offset i gives the three members different piece sizes within one round, and the
            // piece is cut to what is left.
            int64_t n = std::min(pieces[(round + i) % 5], left);
            if (n > 0) ReadNext(f[i], Data(i), n, members[i].name.c_str());
            more = more || n > 0;
        }
        if (!more) break;
    }
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f[i].PosActual64(), static_cast<int64_t>(Data(i).size())) << i;
        EXPECT_TRUE(f[i].eof()) << i;
        char c;
        EXPECT_FALSE(f[i].LeeBytes(&c, 1)) << i; // never into the next record
    }
}

TEST_P(PackMembers, ClosingOneMemberLeavesTheOthersWhereTheyWere) {
    TFicheroZVK a;
    TFicheroZVK c;
    Open(a, "a.bin");
    Open(c, "c.bin");
    {
        TFicheroZVK b;
        Open(b, "b.bin");
        ReadNext(a, Data(0), 300, "a");
        ReadNext(b, Data(1), 2000, "b");
        ReadNext(c, Data(2), 5, "c");
        ReadNext(b, Data(1), 1, "b");
    }
    ReadNext(a, Data(0), 11, "a");
    ReadNext(c, Data(2), 700, "c");
    TFicheroZVK b;
    Open(b, "b.bin"); // opened again: from its first byte
    ReadNext(a, Data(0), 2, "a");
    // Reading all 3001 bytes passes the bounds check in ReadNext from position 0 alone, so this
    // also proves that the reopened member starts afresh.
    ReadNext(b, Data(1), 3001, "b");
    // 5 + 700 + 72 = 777, the whole of c.bin, read across the closing and reopening of b.bin.
    ReadNext(c, Data(2), 72, "c");
}

TEST_P(PackMembers, TypedTextAndPositionedReadsInterleave) {
    TFicheroZVK lines;
    TFicheroZVK words;
    TFicheroZVK a;
    Open(lines, "lines.txt", TFicheroZVK::kLee | TFicheroZVK::kTexto);
    Open(words, "words.txt", TFicheroZVK::kLee | TFicheroZVK::kTexto);
    Open(a, "a.bin");
    DString l;
    DString w;
    const char* expect_lines[] = {"alpha 1", "beta 2", "gamma 3"};
    const char* expect_words[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) {
        lines.get_linea(l);
        EXPECT_STREQ(l.c_str(), expect_lines[i]);
        words >> w;
        EXPECT_STREQ(w.c_str(), expect_words[i]);
        uint8_t b[4];
        ASSERT_TRUE(a.LeeBytesPos(1000 * i, b, 4));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 4), Data(0).substr(1000 * static_cast<size_t>(i), 4));
    }
    ASSERT_TRUE(a.Posicionate64(4990));
    int32_t v = 0;
    a >> v;
    const std::string& d = Data(0);
    // The integer is expected in little-endian order. The pattern gives 0x62, 0x03, 0x13, 0x23 at
    // 4990 to 4993, hence 0x23130362. The top byte is widened to unsigned before the shift so that
    // it cannot overflow a signed int.
    int32_t want = static_cast<int32_t>(static_cast<uint8_t>(d[4990]) | (static_cast<uint8_t>(d[4991]) << 8) |
                                        (static_cast<uint8_t>(d[4992]) << 16) |
                                        (static_cast<uint32_t>(static_cast<uint8_t>(d[4993])) << 24));
    EXPECT_EQ(v, want);
    words >> w;
    EXPECT_STREQ(w.c_str(), "four");
    // Steps back over the integer from 4994 to 4990, so the next 10 bytes end exactly at the
    // member's end.
    ASSERT_TRUE(a.Skip(-4));
    ReadNext(a, Data(0), 10, "a");
}

TEST_P(PackMembers, PositionsStayInsideTheMember) {
    TFicheroZVK a;
    TFicheroZVK empty;
    Open(a, "a.bin");
    Open(empty, "empty.bin");
    // An empty member is a member all the same: no bytes, at its end at once.
    EXPECT_EQ(empty.FileSize64(), 0);
    EXPECT_TRUE(empty.eof());
    char c = 0;
    EXPECT_FALSE(empty.LeeBytes(&c, 1));
    // Before the first byte lies the member record, not data.
    ASSERT_TRUE(a.Posicionate64(5));
    // A refused move must leave the position as it was, so reading can go on from 5.
    EXPECT_FALSE(a.Posicionate64(-3));
    EXPECT_EQ(a.PosActual64(), 5);
    ReadNext(a, Data(0), 5, "a");
    // A read across the end fails and leaves the member at its end.
    ASSERT_TRUE(a.Posicionate64(4998));
    std::string got(10, 0);
    EXPECT_FALSE(a.LeeBytes(got.data(), 10));
    EXPECT_TRUE(a.eof());
    // The result of the call is left open; what counts is that the member is at its end afterwards
    // and gives no byte.
    a.Posicionate64(6000);
    EXPECT_TRUE(a.eof());
    EXPECT_FALSE(a.LeeBytes(&c, 1));
}

TEST_P(PackMembers, ReadWindowOnAMemberReadsItsOwnBytes) {
    TFicheroZVK a;
    TFicheroZVK b;
    Open(a, "a.bin");
    Open(b, "b.bin");
    ReadNext(a, Data(0), 100, "a");
    a.SetCache(true);
    ReadNext(b, Data(1), 50, "b");
    ReadNext(a, Data(0), 20, "a");
    // A read larger than the window goes to the pack file; it must not run past the member.
    std::string big(6000, 0);
    EXPECT_FALSE(a.LeeBytes(big.data(), 6000));
    // The member stands at 120, so 5000 - 120 = 4880 bytes are still its own and are delivered
    // although the read as a whole fails. The other 6000 - 4880 = 1120 bytes of the buffer must
    // keep their zeros.
    EXPECT_TRUE(big.substr(0, 4880) == Data(0).substr(120));
    EXPECT_TRUE(big.substr(4880) == std::string(1120, 0)) << "read into the next record";
    ASSERT_TRUE(a.Posicionate64(4000));
    ReadNext(b, Data(1), 50, "b");
    a.SetCache(false);
    // Without the window the caller positions the member before reading on.
    ASSERT_TRUE(a.Posicionate64(3000));
    ReadNext(a, Data(0), 2000, "a");
    // b has been read in three steps of 50 while a's window was on, then off, and its position
    // must have followed its own reads alone.
    ReadNext(b, Data(1), 50, "b");
}

// Each PackMembers test runs once per extension, so its expectations must hold for all three back
// ends.
INSTANTIATE_TEST_SUITE_P(BackEnds, PackMembers, ::testing::Values("qskin", "bwpt", "hmap"));

} // namespace
