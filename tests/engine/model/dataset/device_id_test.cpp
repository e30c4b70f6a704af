// The device identifier: 11 hex characters from the machine's identity, the cached text on later calls,
// the fallback form for a missing or damaged identity, one value for callers on several threads; and the
// system version record.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/dataset/device_id.h"
#include "test_support/regex.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Spit;
using test_support::TempFolderTest;

class DeviceId : public TempFolderTest {
protected:
    // The identity path is global, so it is reset here for whichever test comes next.
    ~DeviceId() override { SetFicheroIdentidadMaquina(nullptr); }
    std::string Id() {
        DString t;
        GetDeviceId(t);
        return t.c_str();
    }
};

TEST_F(DeviceId, ElevenUpperCaseHexCharactersFromTheMachineIdentity) {
    // Characters 0-1 and 5-13 of "0A1B2C3D4E5F60718293A4B5C6D7E8F9" (2-4 skipped).
    Spit(P("machine-id"), "0a1b2c3d4e5f60718293a4b5c6d7e8f9\n");
    // The file holds lower-case digits and a closing newline; the identifier comes out in upper
    // case and the newline does not count as damage.
    SetFicheroIdentidadMaquina(P("machine-id").c_str());
    EXPECT_EQ(Id(), "0A"
                    "C3D4E5F60");
}

TEST_F(DeviceId, TheSecondCallAnswersFromTheCacheWithoutReadingAgain) {
    Spit(P("machine-id"), "ffeeddccbbaa99887766554433221100");
    SetFicheroIdentidadMaquina(P("machine-id").c_str());
    const std::string primero = Id();
    // The file changes but the path is not set again, so an unchanged answer can come just from
    // the cache.
    Spit(P("machine-id"), "00112233445566778899aabbccddeeff");
    EXPECT_EQ(Id(), primero);
    VaciaDeviceId(); // engine shutdown: the next run reads again
    EXPECT_EQ(Id(), "00"
                    "233445566");
}

TEST_F(DeviceId, AMissingOrDamagedIdentityGivesTheFallbackForm) {
    // The fallback has 9 characters with a dash, against 11 hex characters for a real identifier,
    // so the two forms cannot be confused.
    const test_support::Regex forma("[A-Z]{2}[0-9]{3}-[0-9]{3}");
    EXPECT_TRUE(test_support::RegexMatches(std::string(kDeviceIdFallback), forma));
    const char* malos[] = {
        "",                                   // empty
        "0a1b2c3d4e5f60718293a4b5c6d7e8",     // short
        "0a1b2c3d4e5f60718293a4b5c6d7e8f9aa", // long
        "0a1b2c3d4e5f6071829xa4b5c6d7e8f9",   // not hex
    };
    // A valid identity has exactly 32 hex digits: these have 0, 30, 34, and 32 with an "x" among
    // them.
    for (const char* m : malos) {
        SCOPED_TRACE(m);
        Spit(P("machine-id"), m);
        SetFicheroIdentidadMaquina(P("machine-id").c_str());
        EXPECT_EQ(Id(), kDeviceIdFallback);
    }
    SetFicheroIdentidadMaquina(P("none").c_str());
    EXPECT_EQ(Id(), kDeviceIdFallback);
}

TEST_F(DeviceId, ThreadsAskingAtOnceAllGetTheSameText) {
    Spit(P("machine-id"), "0123456789abcdef0123456789abcdef");
    SetFicheroIdentidadMaquina(P("machine-id").c_str());
    // Sized before the threads start and not resized afterwards, so each thread can write its own
    // element without a lock.
    std::vector<std::string> vistos(8);
    std::vector<std::thread> hilos;
    for (size_t i = 0; i < vistos.size(); ++i)
        hilos.emplace_back([&vistos, i] {
            for (int k = 0; k < 200; ++k) {
                DString t;
                GetDeviceId(t);
                vistos[i] = t.c_str();
                // Emptying the cache at rounds 0, 50, 100 and 150 forces new reads while other
                // threads are asking, so filling and clearing overlap.
                if (k % 50 == 0) VaciaDeviceId();
            }
        });
    for (std::thread& h : hilos)
        h.join();
    // The set merges equal texts, so one element means that all eight threads ended with the same
    // identifier.
    EXPECT_EQ(std::set<std::string>(vistos.begin(), vistos.end()), std::set<std::string>{"01"
                                                                                         "56789ABCD"});
}

TEST(SystemVersion, IsFilledOnceAndIsNeverTheHandheldsFivePointOne) {
    GetVersionSistema();
    const TVersionSistema v = VersionSistema();
    EXPECT_EQ(v.tamano, TVersionSistema::kTamano);
    EXPECT_GT(v.mayor, 0);
    // A second call must leave the record as it was, which the copy taken above makes visible.
    GetVersionSistema();
    EXPECT_EQ(VersionSistema().mayor, v.mayor);
    EXPECT_FALSE(EsWindowsCE51());
}

} // namespace
