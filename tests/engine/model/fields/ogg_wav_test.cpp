// Tests of the Ogg Vorbis to WAV conversion against oggdec's output of the same files
// (tests/data/voice/make_fixtures.sh), and of its failures; its decoder library comes with the first
// conversion, and a missing one is an error text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/file_name.h"
#include "model/fields/ogg_wav.h"
#include "platform/on_demand_library.h"
#include "test_support/temp_folder.h"
#include "test_support/wrong_library_child.h"

namespace {

using test_support::Slurp;

const std::string kVoz = std::string(ORVAN_TEST_DATA) + "/voice/";

class OggWav : public test_support::TempFolderTest {};

TEST_F(OggWav, DecodesLikeOggdecByteForByte) {
    for (const char* nombre : {"tone_stereo", "tone_mono"}) {
        const std::string salida = P(std::string(nombre) + ".wav");
        ASSERT_TRUE(OggAWav((kVoz + nombre + ".ogg").c_str(), salida.c_str())) << nombre;
        const std::string esperado = Slurp(kVoz + nombre + ".oggdec.wav");
        const std::string hecho = Slurp(salida);
        ASSERT_FALSE(esperado.empty());
        EXPECT_EQ(hecho.size(), esperado.size()) << nombre;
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
        const std::string salida = P("out.wav");
        EXPECT_FALSE(OggAWav(c.origen.c_str(), salida.c_str())) << c.que;
        EXPECT_FALSE(test_support::Exists(salida)) << c.que;
        EXPECT_TRUE(test_support::TempCopiesBeside(salida).empty()) << c.que;
    }
}

TEST_F(OggWav, ADestinationInAMissingFolderFails) {
    EXPECT_FALSE(OggAWav((kVoz + "tone_mono.ogg").c_str(), P("no/such/folder/x.wav").c_str()));
}

// Set in the child process of TheDecoderMissingIsAnErrorText, whose loader finds a library of another kind
// under the decoder's name.
constexpr const char* kHijoSinDecodificador = "ORVAN_TEST_VORBIS_WRONG_LIBRARY";

// Each case runs in a process of its own (OWN_PROCESS in CMakeLists.txt): what the engine maps at load is
// what the program's loader maps before main.
class VorbisLibrary : public test_support::TempFolderTest {};

TEST_F(VorbisLibrary, ComesWithTheFirstConversion) {
    if (std::getenv(kHijoSinDecodificador)) GTEST_SKIP() << "the child's case runs in TheDecoderMissingIsAnErrorText";
    EXPECT_FALSE(orvan_platform::LibraryMapped("libvorbisfile")) << "libvorbisfile was mapped with the engine";
    std::string error;
    ASSERT_TRUE(OggAWav((kVoz + "tone_mono.ogg").c_str(), P("x.wav").c_str(), &error)) << error;
    EXPECT_TRUE(orvan_platform::LibraryMapped("libvorbisfile"));
    EXPECT_TRUE(error.empty()) << error;
}

// The child's side: the decoder's name leads to zlib, which has none of its functions.
TEST_F(VorbisLibrary, ChildWithoutTheDecoder) {
    if (!std::getenv(kHijoSinDecodificador)) GTEST_SKIP() << "runs as the child of TheDecoderMissingIsAnErrorText";
    std::string error;
    EXPECT_FALSE(OggAWav((kVoz + "tone_mono.ogg").c_str(), P("x.wav").c_str(), &error));
    EXPECT_EQ(error.rfind("Ogg Vorbis decoder not available: ", 0), 0u) << error;
    EXPECT_NE(error.find("ov_open_callbacks"), std::string::npos) << error;
    EXPECT_FALSE(test_support::Exists(P("x.wav")));
}

TEST_F(VorbisLibrary, TheDecoderMissingIsAnErrorText) {
    if (std::getenv(kHijoSinDecodificador)) GTEST_SKIP() << "the child's case runs in this one's parent";
    EXPECT_EQ(test_support::RunChildWithWrongLibrary(P("libs"), "libvorbisfile.so.3", kHijoSinDecodificador,
                                                     "VorbisLibrary.ChildWithoutTheDecoder"),
              0)
        << "the child's checks failed: see its output above";
}

} // namespace
