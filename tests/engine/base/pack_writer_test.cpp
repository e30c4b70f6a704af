// The pack writer: its bytes are the layout the tests' own pack builder makes, its members read back
// through the pack reader, and a write that fails leaves the old pack as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/pack_file.h"
#include "base/pack_writer.h"
#include "test_support/pack_file_builder.h"
#include "test_support/temp_folder.h"

namespace {

using pack_test::MakePack;
using pack_test::PackMember;
using test_support::Slurp;
using test_support::Spit;
using test_support::TempFolderTest;

// Holds one pack reader for the length of each test. It is made after the base class has set up
// its folder and released before DeleteGlobals and the base class's own TearDown, so set-up is
// undone in reverse order.
class PackWriter : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        reader = std::make_unique<TArchivoMultipleReadR>();
    }
    void TearDown() override {
        reader.reset();
        TArchivoMultipleRead::DeleteGlobals();
        TempFolderTest::TearDown();
    }
    std::unique_ptr<TArchivoMultipleReadR> reader;
};

TEST_F(PackWriter, WritesTheLayoutTheReaderReads) {
    // The explicit length 8 keeps the zero bytes of main.qpage, which a plain C string would cut
    // after two characters. The other members add a size above 65535 and a member with no data.
    const std::vector<PackMember> members = {
        {"skin.xml", "<skin/>", ""},
        {"main.qpage", std::string("*\x04\x00page\x00", 8), ""},
        {"big.qbmp", std::string(70000, 'q'), ""},
        {"empty.txt", "", ""},
    };
    // Only this member comes from disk, the others from memory, so one pack covers both sources.
    Spit(P("big.qbmp"), members[2].data);
    TArchivoMultipleWrite pack;
    ASSERT_TRUE(pack.AnyadeDatos(members[0].name, members[0].data));
    ASSERT_TRUE(pack.AnyadeDatos(members[1].name, members[1].data));
    ASSERT_TRUE(pack.AnyadeFichero(members[2].name, P("big.qbmp")));
    ASSERT_TRUE(pack.AnyadeDatos(members[3].name, members[3].data));
    EXPECT_TRUE(pack.Contiene("main.qpage"));
    // A refused member must leave nothing behind, or the byte comparison with MakePack(members)
    // below would fail.
    EXPECT_FALSE(pack.AnyadeDatos("", "x"));
    EXPECT_FALSE(pack.AnyadeDatos(std::string(70000, 'n'), "x"));
    DString error;
    ASSERT_TRUE(pack.Escribe(P("out.qskin"), error)) << error.c_str();
    EXPECT_EQ(Slurp(P("out.qskin")), MakePack(members));
    for (const PackMember& m : members) {
        TFicheroZVK f;
        // A member is opened through the pack's path, "!/" and the member's name.
        const std::string path = P("out.qskin") + "!/" + m.name;
        ASSERT_TRUE(f.Abre(path.c_str(), TFicheroZVK::kLee | TFicheroZVK::kBinario, &error)) << error.c_str();
        std::string got(m.data.size(), '\0');
        // An empty member only has to open; no read of zero bytes is asked for.
        if (!got.empty()) {
            ASSERT_TRUE(f.LeeBytes(got.data(), int32_t(got.size())));
        }
        EXPECT_EQ(got, m.data) << m.name;
    }
}

TEST_F(PackWriter, FailedWriteKeepsTheOldPack) {
    Spit(P("out.qskin"), "the old pack");
    TArchivoMultipleWrite pack;
    ASSERT_TRUE(pack.AnyadeDatos("a.txt", "a"));
    // The missing file is accepted here, so the failure comes in Escribe, after a valid member has
    // already been added.
    ASSERT_TRUE(pack.AnyadeFichero("gone.png", P("gone.png")));
    DString error;
    EXPECT_FALSE(pack.Escribe(P("out.qskin"), error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(Slurp(P("out.qskin")), "the old pack");
}

} // namespace
