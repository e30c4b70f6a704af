// Tests of the program's sound output on SDL2's disk audio driver, which writes what the device plays to a
// file: WAV files and the default beep reach the output, the volume word scales them, bad files are
// refused, and the engine's sound and wave-out calls reach the output only while it is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/platform/sound_output.h"
#include "platform/system_services.h"

using namespace orvan_app_platform;

namespace {

namespace fs = std::filesystem;

void PutLE(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A mono 8-bit WAV of a square wave, short enough to play quickly.
std::string SquareWav(int samples = 800, int rate = 8000) {
    std::string data;
    for (int i = 0; i < samples; ++i)
        data += static_cast<char>((i / 10) % 2 ? 200 : 56);
    std::string w = "RIFF";
    PutLE(w, 36 + static_cast<uint32_t>(data.size()), 4);
    w += "WAVEfmt ";
    PutLE(w, 16, 4);
    PutLE(w, 1, 2);    // PCM
    PutLE(w, 1, 2);    // mono
    PutLE(w, rate, 4); // sample rate
    PutLE(w, rate, 4); // bytes per second
    PutLE(w, 1, 2);    // block align
    PutLE(w, 8, 2);    // bits per sample
    w += "data";
    PutLE(w, static_cast<uint32_t>(data.size()), 4);
    return w + data;
}

class SoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orvan_sound_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        output = (dir / "played.raw").string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        InstallSoundOutput();
    }
    void TearDown() override {
        RemoveSoundOutput();
        SetSoundVolume(0xFFFFFFFFu);
        fs::remove_all(dir);
    }

    std::u16string Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        const std::string s = p.string();
        return std::u16string(s.begin(), s.end());
    }

    // Closes the device (its thread writes the last buffer) and answers the 16-bit samples it played.
    std::vector<int16_t> Played() {
        RemoveSoundOutput();
        std::ifstream f(output, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::vector<int16_t> samples(bytes.size() / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
        return samples;
    }

    static int Loudest(const std::vector<int16_t>& s) {
        int m = 0;
        for (int16_t v : s)
            m = std::max(m, std::abs(int(v)));
        return m;
    }

    fs::path dir;
    std::string output;
};

TEST_F(SoundOutputTest, AWavFileIsPlayedToTheEnd) {
    const std::u16string wav = Write("square.wav", SquareWav());
    ASSERT_TRUE(orvan_platform::PlaySoundFile(wav, kSoundFilename));
    const std::vector<int16_t> s = Played();
    // 800 samples at 8 kHz are 0.1 s: at 44.1 kHz stereo at least 8,820 values, loud ones among them.
    EXPECT_GE(s.size(), 8820u);
    EXPECT_GT(Loudest(s), 10000);
}

TEST_F(SoundOutputTest, TheDefaultAliasBeeps) {
    ASSERT_TRUE(PlaySound(kSoundAliasDefault, kSoundAlias));
    EXPECT_GT(Loudest(Played()), 5000);
}

TEST_F(SoundOutputTest, VolumeZeroPlaysSilence) {
    const std::u16string wav = Write("square.wav", SquareWav());
    ASSERT_TRUE(orvan_platform::WaveOutSetVolume(nullptr, 0));
    ASSERT_TRUE(PlaySound(wav, kSoundFilename));
    const std::vector<int16_t> s = Played();
    EXPECT_FALSE(s.empty());
    EXPECT_EQ(Loudest(s), 0);
}

TEST_F(SoundOutputTest, TheLeftAndRightHalvesOfTheVolumeWordScaleTheirChannels) {
    const std::u16string wav = Write("square.wav", SquareWav());
    SetSoundVolume(0x0000FFFFu); // left full, right silent
    ASSERT_TRUE(PlaySound(wav, kSoundFilename));
    const std::vector<int16_t> s = Played();
    std::vector<int16_t> left, right;
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        left.push_back(s[i]);
        right.push_back(s[i + 1]);
    }
    EXPECT_GT(Loudest(left), 10000);
    EXPECT_EQ(Loudest(right), 0);
}

TEST_F(SoundOutputTest, FilesThatAreNotSoundsAreRefused) {
    const std::string good = SquareWav();
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.wav", ""},
        {"text.wav", "this is not a sound"},
        {"header_only.wav", good.substr(0, 20)},
        {"no_data.wav", good.substr(0, 36)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(PlaySound(Write(c.name, c.bytes), kSoundFilename)) << c.name;
    EXPECT_FALSE(PlaySound(u"/no/such/folder/sound.wav", kSoundFilename));
}

TEST_F(SoundOutputTest, BackslashesInTheNameAreFolderSeparators) {
    const std::u16string wav = Write("square.wav", SquareWav());
    std::u16string backslashed = wav;
    for (char16_t& c : backslashed)
        if (c == u'/') c = u'\\';
    EXPECT_TRUE(PlaySound(backslashed, kSoundFilename | kSoundAsync));
}

TEST_F(SoundOutputTest, TheEngineReachesTheOutputOnlyWhileItIsInstalled) {
    uint32_t word = 0;
    ASSERT_TRUE(orvan_platform::WaveOutSetVolume(nullptr, 0x12345678u));
    ASSERT_TRUE(orvan_platform::WaveOutGetVolume(nullptr, word));
    EXPECT_EQ(word, 0x12345678u);
    EXPECT_TRUE(orvan_platform::WaveOutReset(nullptr));
    RemoveSoundOutput();
    EXPECT_FALSE(orvan_platform::WaveOutGetVolume(nullptr, word));
    EXPECT_FALSE(orvan_platform::PlaySoundFile(kSoundAliasDefault, kSoundAlias));
}

} // namespace
