// Tests of the Ogg Vorbis to WAV conversion against oggdec's output of the same files
// (tests/data/voice/make_fixtures.sh), and of its failures.
#include <gtest/gtest.h>

#include <string>

#include "base/file_name.h"
#include "model/fields/ogg_wav.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Slurp;

// Each conversion writes to a path given by P() and is judged twice: by the result of OggAWav and
// by what is on disk afterwards. The recordings under the voice folder are only read, while the
// text file is written by the test itself. A success must reproduce the reference file whole, and
// a bad source must leave neither a destination nor a temporary copy beside it.
const std::string kVoz = std::string(ORVAN_TEST_DATA) + "/voice/";

class OggWav : public test_support::TempFolderTest {};

TEST_F(OggWav, DecodesLikeOggdecByteForByte) {
    for (const char* nombre : {"tone_stereo", "tone_mono"}) {
        const std::string salida = P(std::string(nombre) + ".wav");
        ASSERT_TRUE(OggAWav((kVoz + nombre + ".ogg").c_str(), salida.c_str())) << nombre;
        const std::string esperado = Slurp(kVoz + nombre + ".oggdec.wav");
        const std::string hecho = Slurp(salida);
        // Two empty strings compare equal, so an empty reference stops the test before the
        // comparison could pass on nothing.
        ASSERT_FALSE(esperado.empty());
        EXPECT_EQ(hecho.size(), esperado.size()) << nombre;
        // Compared inside EXPECT_TRUE so that a mismatch does not print both binary files; the
        // size check above gives the first hint.
        EXPECT_TRUE(hecho == esperado) << nombre << ": header or samples differ from oggdec's";
    }
}

TEST_F(OggWav, FailuresLeaveNoDestination) {
    test_support::Spit(P("text.ogg"), std::string("not an ogg stream at all"));
    const struct {
        std::string origen;
        const char* que;
    } casos[] = {
        {kVoz + "truncated.ogg", "a stream cut after its first page"},
        {P("text.ogg"), "a text file"},
        {P("missing.ogg"), "a missing file"},
    };
    for (const auto& c : casos) {
        // The cases share one destination, so a file left by one would also fail those after it.
        const std::string salida = P("out.wav");
        EXPECT_FALSE(OggAWav(c.origen.c_str(), salida.c_str())) << c.que;
        EXPECT_FALSE(test_support::Exists(salida)) << c.que;
        EXPECT_TRUE(test_support::TempCopiesBeside(salida).empty()) << c.que;
    }
}

TEST_F(OggWav, ADestinationInAMissingFolderFails) {
    EXPECT_FALSE(OggAWav((kVoz + "tone_mono.ogg").c_str(), P("no/such/folder/x.wav").c_str()));
}

} // namespace
