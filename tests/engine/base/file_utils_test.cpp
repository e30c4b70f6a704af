// Tests of TFitxUtils: check values, size texts, folder creation, copies, extraction leftovers.
#include "base/file_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/pack_file.h"
#include "base/progress_monitor.h"
#include "test_support/pack_file_builder.h"
#include "test_support/temp_folder.h"

namespace {

using pack_test::MakePack;
using test_support::Exists;
using test_support::Slurp;
using test_support::Spit;

class FileUtils : public test_support::TempFolderTest {};

TEST_F(FileUtils, Crc32OfTheStandardCheckText) {
    Spit(P("c.txt"), "123456789");
    uint32_t v = 0;
    ASSERT_TRUE(TFitxUtils::FileCrc32(TStringNomFitx(P("c.txt").c_str()), v, TFitxUtils::kGenera));
    // The well-known check value of the common CRC-32 for the nine digits, independent of this
    // program.
    EXPECT_EQ(v, 0xCBF43926u);
    // A range inside the file: bytes 2..5 ("3456") against a file that holds only them.
    Spit(P("d.txt"), "3456");
    uint32_t whole = 0, part = 0;
    ASSERT_TRUE(TFitxUtils::FileCrc32(TStringNomFitx(P("d.txt").c_str()), whole, 0));
    ASSERT_TRUE(TFitxUtils::FileCrc32(TStringNomFitx(P("c.txt").c_str()), part, 0, nullptr, 2, 6));
    EXPECT_EQ(whole, part);
}

// Files over several reading blocks, and ranges that start and end inside blocks, against the CRC worked
// out bit by bit.
TEST_F(FileUtils, Crc32OfManyBlocksAndRangesAgreesWithTheBitwiseRule) {
    // The reference works one bit at a time with the reflected polynomial, all ones as start value
    // and a final complement. It uses neither tables nor blocks, so it cannot share a blocking
    // mistake with the code under test.
    auto bitwise = [](const std::string& bytes) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
        return ~c;
    };
    // Three full blocks and a partial one, so both the loop over blocks and the short last read
    // are exercised.
    std::string bytes(3 * TFitxUtils::kBloqueCheck + 1234, '\0');
    uint32_t seed = 12345;
    for (char& b : bytes) {
        // A fixed seed gives the same bytes on each run, so a failure can be repeated. The top
        // byte is taken because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        b = char(seed >> 24);
    }
    Spit(P("big.bin"), bytes);
    const TStringNomFitx f(P("big.bin").c_str());
    const int64_t size = int64_t(bytes.size());
    // The end is exclusive. The ranges are the whole file, the file without its first and last
    // byte, two bytes on either side of offset 4096, a long stretch with uneven ends, and the last
    // byte alone.
    const int64_t ranges[][2] = {{0, size}, {1, size - 1}, {4095, 4097}, {100, 3 * 4096 + 7}, {size - 1, size}};
    for (const auto& r : ranges) {
        uint32_t v = 0;
        ASSERT_TRUE(TFitxUtils::FileCrc32(f, v, 0, nullptr, r[0], r[1])) << r[0] << ".." << r[1];
        EXPECT_EQ(v, bitwise(bytes.substr(size_t(r[0]), size_t(r[1] - r[0])))) << r[0] << ".." << r[1];
    }
}

TEST_F(FileUtils, Crc32AddedThenCheckedAndAFlippedByteFails) {
    Spit(P("a.bin"), "some data to protect");
    TStringNomFitx f(P("a.bin").c_str());
    TMonitorProc monitor;
    uint32_t added = 0, checked = 0;
    ASSERT_TRUE(TFitxUtils::FileCrc32(f, added, TFitxUtils::kAnyade, &monitor));
    std::string bytes = Slurp(P("a.bin"));
    // The text has 20 bytes and the check value adds 4 at the end.
    ASSERT_EQ(bytes.size(), 20u + 4u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[20]), added & 0xFF); // little-endian
    EXPECT_TRUE(TFitxUtils::FileCrc32(f, checked, TFitxUtils::kComprueba, &monitor));
    // Equal values show that the check leaves out the 4 stored bytes; including them would give a
    // different CRC.
    EXPECT_EQ(checked, added);
    EXPECT_TRUE(monitor.texto.IsEmpty());
    // Flips one bit of the data and leaves the stored value alone. A CRC detects every single-bit
    // change.
    bytes[3] ^= 1;
    Spit(P("a.bin"), bytes);
    EXPECT_FALSE(TFitxUtils::FileCrc32(f, checked, TFitxUtils::kComprueba));
}

TEST_F(FileUtils, Md5AddedThenCheckedAndChangesFail) {
    Spit(P("m.bin"), "the quick brown fox");
    TStringNomFitx f(P("m.bin").c_str());
    DString d;
    ASSERT_TRUE(TFitxUtils::FileMd5(f, d, "salt", TFitxUtils::kAnyade));
    // 19 bytes of text plus the digest as 16 raw bytes, not as 32 hexadecimal digits.
    EXPECT_EQ(Slurp(P("m.bin")).size(), 19u + 16u);
    EXPECT_TRUE(TFitxUtils::FileMd5(f, d, "salt", TFitxUtils::kComprueba));
    // Another prefix is another digest.
    EXPECT_FALSE(TFitxUtils::FileMd5(f, d, "pepper", TFitxUtils::kComprueba));
    std::string bytes = Slurp(P("m.bin"));
    bytes[0] ^= 0x20;
    Spit(P("m.bin"), bytes);
    EXPECT_FALSE(TFitxUtils::FileMd5(f, d, "salt", TFitxUtils::kComprueba));
}

TEST_F(FileUtils, Md5OfKnownText) {
    Spit(P("abc"), "abc");
    DString d;
    ASSERT_TRUE(TFitxUtils::FileMd5(TStringNomFitx(P("abc").c_str()), d, "", 0));
    const uint8_t expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                  0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    const char* raw = d.c_str();
    // The digest is binary, so it is compared byte by byte: a string comparison would stop at a
    // zero byte. The cast is needed because char may be signed, and 0x90 would then read as a
    // negative number.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<uint8_t>(raw[i]), expected[i]) << i;
}

TEST_F(FileUtils, CheckOfMissingOrTooShortFileFails) {
    uint32_t v = 0;
    DString d;
    EXPECT_FALSE(TFitxUtils::FileCrc32(TStringNomFitx(P("none").c_str()), v, TFitxUtils::kComprueba));
    // Two bytes are fewer than the 4 of a stored CRC or the 16 of an MD5 digest, so there is no
    // check value to read and both checks must fail.
    Spit(P("short"), "ab");
    EXPECT_FALSE(TFitxUtils::FileCrc32(TStringNomFitx(P("short").c_str()), v, TFitxUtils::kComprueba));
    EXPECT_FALSE(TFitxUtils::FileMd5(TStringNomFitx(P("short").c_str()), d, "", TFitxUtils::kComprueba));
}

TEST(FileUtilsText, SizeTexts) {
    struct Case {
        int64_t value;
        bool kb;
        const char* text;
    } cases[] = {
        {1536, false, "1.50Kb"},      {512, false, "512.00b"},           {1536, true, "1.50Mb"},
        {0, false, "0.00b"},          {1024, false, "1.00Kb"},           {3LL << 30, false, "3.00Gb"},
        {5LL << 40, false, "5.00Tb"}, {(1LL << 50), false, "1024.00Tb"},
    };
    // With kb set the value is already in kilobytes, so 1536 reads as 1.50Mb instead of 1.50Kb.
    // Exactly 1024 moves on to the next unit. Tb is the last one, so larger values just grow, as
    // in 1024.00Tb.
    for (const Case& c : cases) {
        DString t;
        TFitxUtils::Texto_Tamanyo(c.value, t, c.kb);
        EXPECT_STREQ(t.c_str(), c.text) << c.value;
    }
}

TEST(FileUtilsText, ProgressTextShowsDoneAndTotal) {
    TMonitorProc m;
    m.Start(2048);
    m.Incre(512);
    DString t;
    // The format has no blank before either size, so the blanks in the result come from the
    // arguments. A format must keep these four string conversions; one with others, as below,
    // comes back unchanged.
    TFitxUtils::Texto_Progreso(&m, "Copy%s%s of%s%s", t);
    EXPECT_STREQ(t.c_str(), "Copy 512.00b of 2.00Kb");
    // A format with other conversions is never handed to printf.
    TFitxUtils::Texto_Progreso(&m, "%d%s%n", t);
    EXPECT_STREQ(t.c_str(), "%d%s%n");
}

TEST(FileUtilsText, ExtensionFromDialogFilter) {
    struct Case {
        int index;
        const char* ext;
    } cases[] = {{0, "trk"}, {1, ""}, {2, ""}, {-1, ""}};
    for (const Case& c : cases) {
        // The old content shows that the output is emptied when there is no extension to give. The
        // index picks a pair of description and pattern: 1 is "*.*", which names no extension,
        // while 2 and -1 lie outside the list.
        DString e("junk");
        TFitxUtils::GetExtensionFromFilter("Tracks (*.trk)|*.trk|All|*.*", c.index, e);
        EXPECT_STREQ(e.c_str(), c.ext) << c.index;
    }
    DString e;
    TFitxUtils::GetExtensionFromFilter("Maps|*.rmap;*.ecw", 0, e);
    // Of several patterns joined by semicolons, the first one gives the extension.
    EXPECT_STREQ(e.c_str(), "rmap");
}

TEST_F(FileUtils, CreatesEveryMissingFolder) {
    TStringNomFitx deep((dir + "/a/b/c").c_str());
    EXPECT_TRUE(TFitxUtils::Crea_Carpeta(deep));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/a/b/c"));
    // The folder part of a file path.
    TStringNomFitx file((dir + "/x/y/f.txt").c_str());
    EXPECT_TRUE(TFitxUtils::Crea_Carpeta(file, true));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/x/y"));
    EXPECT_FALSE(Exists(dir + "/x/y/f.txt"));
    // A file in the way cannot become a folder.
    Spit(P("plain"), "x");
    EXPECT_FALSE(TFitxUtils::Crea_Carpeta(TStringNomFitx((dir + "/plain/sub").c_str())));
    // The root of a volume is not created.
    EXPECT_FALSE(TFitxUtils::Crea_Carpeta(TStringNomFitx("/no_such_volume_orvan")));
}

TEST_F(FileUtils, CopyOntoAnExistingFile) {
    Spit(P("from"), "new content");
    Spit(P("to"), "old");
    TStringNomFitx from(P("from").c_str()), to(P("to").c_str());
    // With true an existing target is kept, and the call still reports success. The return value
    // alone therefore does not tell whether anything was copied.
    EXPECT_TRUE(TFitxUtils::Copy_File(from, to, true));
    EXPECT_EQ(Slurp(P("to")), "old");
    EXPECT_TRUE(TFitxUtils::Copy_File(from, to, false));
    EXPECT_EQ(Slurp(P("to")), "new content");
    DString error;
    Spit(P("to"), "old");
    EXPECT_TRUE(TFitxUtils::Copy_FileEx(from, to, &error, true, nullptr, true));
    EXPECT_EQ(Slurp(P("to")), "new content");
    // No temporary copy may stay beside the target once the copy has succeeded.
    EXPECT_TRUE(test_support::TempCopiesBeside(P("to")).empty());
}

TEST_F(FileUtils, CopyOfMissingFileSaysSo) {
    DString error;
    TStringNomFitx from(P("none").c_str()), to(P("to").c_str());
    EXPECT_FALSE(TFitxUtils::Copy_FileEx(from, to, &error, true, nullptr, false));
    EXPECT_EQ(std::string(error.c_str()), "File not found " + P("none"));
    EXPECT_FALSE(Exists(P("to")));
}

TEST_F(FileUtils, CancelledCopyLeavesTheOldFile) {
    Spit(P("from"), std::string(300000, 'x'));
    Spit(P("to"), "old");
    TMonitorProc m;
    // Cancelled before the copy starts. The call must then report failure and leave the target
    // with its old content, neither emptied nor partly written.
    m.Cancelar();
    DString error;
    EXPECT_FALSE(TFitxUtils::Copy_FileEx(TStringNomFitx(P("from").c_str()), TStringNomFitx(P("to").c_str()), &error,
                                         true, &m, true));
    EXPECT_EQ(Slurp(P("to")), "old");
}

TEST_F(FileUtils, CopyIfChangedComparesSizes) {
    Spit(P("from"), "abc");
    Spit(P("to"), "xyz");
    TStringNomFitx from(P("from").c_str()), to(P("to").c_str());
    // Both files have 3 bytes, so they count as unchanged although their content differs, and the
    // call succeeds without copying. Only the 2-byte target below gets replaced.
    EXPECT_TRUE(TFitxUtils::Copy_File_Si_Cambia(from, to));
    EXPECT_EQ(Slurp(P("to")), "xyz");
    Spit(P("to"), "xy");
    EXPECT_TRUE(TFitxUtils::Copy_File_Si_Cambia(from, to));
    EXPECT_EQ(Slurp(P("to")), "abc");
}

TEST_F(FileUtils, ExistenceSizeMoveDelete) {
    Spit(P("f.txt"), "12345");
    TStringNomFitx f(P("f.txt").c_str());
    EXPECT_TRUE(TFitxUtils::Verifica_Existencia_Archivo(f));
    EXPECT_TRUE(TFitxUtils::Existe_Fichero(f));
    EXPECT_FALSE(TFitxUtils::Existe_Carpeta(f));
    // With true the folder part of the path is checked, so the path of a file passes.
    EXPECT_TRUE(TFitxUtils::Existe_Carpeta(f, true));
    EXPECT_EQ(TFitxUtils::Tamanyo_Fichero(f), 5);
    // Finds f.txt from "f" alone; a name that no file starts with, such as "g", fails.
    EXPECT_TRUE(TFitxUtils::Verifica_Existencia_Archivo_Sin_Extension(TStringNomFitx(P("f").c_str())));
    EXPECT_FALSE(TFitxUtils::Verifica_Existencia_Archivo_Sin_Extension(TStringNomFitx(P("g").c_str())));
    EXPECT_TRUE(TFitxUtils::Check_FileSize2(f, 5));
    EXPECT_FALSE(TFitxUtils::Check_FileSize2(f, 6));
    TStringNomFitx g(P("g.txt").c_str());
    EXPECT_TRUE(TFitxUtils::Move_File(f, g));
    EXPECT_FALSE(Exists(P("f.txt")));
    EXPECT_TRUE(TFitxUtils::Delete_File(g));
    EXPECT_FALSE(TFitxUtils::Verifica_Existencia_Archivo(g));
    // A missing file gives 0, the same as an empty one, so the size cannot serve as a test of
    // existence.
    EXPECT_EQ(TFitxUtils::Tamanyo_Fichero(g), 0);
    int64_t kb = -1;
    EXPECT_TRUE(TFitxUtils::Disk_Free(TStringNomFitx(dir.c_str()), kb));
    EXPECT_GT(kb, 0);
}

TEST_F(FileUtils, RemovingExtractedCopiesFollowsNoLink) {
    std::filesystem::create_directories(dir + "/keep");
    Spit(dir + "/keep/precious", "data");
    std::filesystem::create_directories(dir + "/_splitp.qskin/");
    Spit(dir + "/_splitp.qskin/m.txt", "member");
    Spit(dir + "/_splitfile", "x");
    // The link's own name has the prefix that marks extracted copies, so it must go, but its
    // target must not. Descending into it would delete keep/precious.
    std::filesystem::create_directory_symlink(dir + "/keep", dir + "/_splitlink");
    Spit(dir + "/other", "stay");
    EXPECT_TRUE(TFitxUtils::Borra_Extraidos(TStringNomFitx(dir.c_str())));
    EXPECT_FALSE(Exists(dir + "/_splitp.qskin"));
    EXPECT_FALSE(Exists(dir + "/_splitfile"));
    // Looks at the link itself, not at what it points to, since the folder behind it is meant to
    // survive.
    EXPECT_FALSE(std::filesystem::is_symlink(dir + "/_splitlink"));
    EXPECT_EQ(Slurp(dir + "/keep/precious"), "data");
    EXPECT_TRUE(Exists(dir + "/other"));
}

TEST_F(FileUtils, SplitOfAPlainFileIsRefused) {
    Spit(P("plain.bin"), "x");
    DString error;
    EXPECT_FALSE(TFitxUtils::SplitFile(TStringNomFitx(P("plain.bin").c_str()), TStringNomFitx(dir.c_str()), true,
                                       &error, nullptr));
    EXPECT_EQ(std::string(error.c_str()), "Source file must be multiple file " + P("plain.bin"));
}

class FileUtilsPack : public FileUtils {
protected:
    void SetUp() override {
        FileUtils::SetUp();
        // Held for the length of each test, though no test uses it by name. It is created after
        // the base SetUp and released before the base TearDown.
        reader = std::make_unique<TArchivoMultipleReadR>();
        Spit(P("p.qskin"), MakePack({{"skin.xml", "<skin/>", ""}, {"main.qpage", "main page", ""}}));
    }
    void TearDown() override {
        reader.reset();
        FileUtils::TearDown();
    }
    std::unique_ptr<TArchivoMultipleReadR> reader;
};

TEST_F(FileUtilsPack, MembersExistAndHaveTheirSize) {
    // A member is addressed as if the pack were a folder: pack path, slash, member name. The size
    // is that of the member's content, 7 for "<skin/>", not that of the pack.
    TStringNomFitx member((P("p.qskin") + "/skin.xml").c_str());
    EXPECT_TRUE(TFitxUtils::Verifica_Existencia_Archivo(member));
    EXPECT_TRUE(TFitxUtils::Existe_Contenedor(member));
    EXPECT_EQ(TFitxUtils::Tamanyo_Fichero(member), 7);
    EXPECT_FALSE(TFitxUtils::Verifica_Existencia_Archivo(TStringNomFitx((P("p.qskin") + "/none.xml").c_str())));
}

TEST_F(FileUtilsPack, SplitCopiesEveryMember) {
    DString error;
    // The folder "out" does not exist beforehand; the split has to create it.
    ASSERT_TRUE(TFitxUtils::SplitFile(TStringNomFitx(P("p.qskin").c_str()), TStringNomFitx((dir + "/out").c_str()),
                                      true, &error, nullptr))
        << error.c_str();
    EXPECT_EQ(Slurp(dir + "/out/skin.xml"), "<skin/>");
    EXPECT_EQ(Slurp(dir + "/out/main.qpage"), "main page");
}

TEST_F(FileUtilsPack, ExtractedMemberGoesToItsSplitFolder) {
    TStringNomFitx path((P("p.qskin") + "/skin.xml").c_str());
    std::filesystem::create_directories(dir + "/cache");
    // The path is changed in place and afterwards names the extracted copy. Its folder is "_split"
    // plus the pack's file name, and that prefix is how Borra_Extraidos finds it again below.
    ASSERT_TRUE(TFitxUtils::Extrae_Fichero_Pack(path, TStringNomFitx((dir + "/cache").c_str())));
    EXPECT_EQ(std::string(path.nom_total()), dir + "/cache/_splitp.qskin/skin.xml");
    EXPECT_EQ(Slurp(path.nom_total()), "<skin/>");
    // A plain file is left as it is.
    Spit(P("plain.txt"), "x");
    TStringNomFitx plain(P("plain.txt").c_str());
    // Success here only means that the path can be used: nothing is copied to the cache and the
    // path stays the same.
    EXPECT_TRUE(TFitxUtils::Extrae_Fichero_Pack(plain, TStringNomFitx((dir + "/cache").c_str())));
    EXPECT_EQ(std::string(plain.nom_total()), P("plain.txt"));
    EXPECT_TRUE(TFitxUtils::Borra_Extraidos(TStringNomFitx((dir + "/cache").c_str())));
    EXPECT_FALSE(Exists(dir + "/cache/_splitp.qskin"));
}

} // namespace
