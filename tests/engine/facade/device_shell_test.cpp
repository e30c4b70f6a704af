// The engine's shell fallbacks on a device without the shell library: storage cards from the platform's
// mounts (a card that cannot be opened is passed over), the power status and the free disk space from
// the platform's readers.
#include "facade/device_shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/temp_folder.h"

namespace {

TEST(DeviceShell, StorageCardsThatCannotBeOpenedAreSkipped) {
    test_support::TempFolder tmp;
    const std::string raiz = tmp.MakeFolder("media");
    const std::string a = tmp.MakeFolder("media/CARD_A");
    const std::string c = tmp.MakeFolder("media/CARD_C");
    // CARD_B is listed as mounted, but its folder is never created, so it cannot be opened. It
    // stands between two good cards, so the search has to continue past it instead of ending
    // there.
    test_support::Spit(tmp.Path("mounts"), "/dev/sdb1 " + a + " vfat rw 0 0\n/dev/sdc1 " + raiz +
                                               "/CARD_B vfat rw 0 0\n/dev/sdd1 " + c + " vfat rw 0 0\n");
    orvan_platform::SetStorageCardSource(tmp.Path("mounts"), {raiz});
    TDatosTarjeta datos;
    std::unique_ptr<TBusquedaTarjetas> busqueda = DuvariSH_FindFirstFlashCard(datos);
    ASSERT_NE(busqueda, nullptr);
    // The first call already fills in a card, so it is stored before the loop asks for the rest.
    std::vector<std::string> vistas = {datos.ruta};
    while (DuvariSH_FindNextFlashCard(busqueda.get(), datos))
        vistas.push_back(datos.ruta);
    EXPECT_EQ(vistas, (std::vector<std::string>{a, c}));
    EXPECT_EQ(DuvariSH_FindNextFlashCard(busqueda.get(), datos), 0) << "the end stays the end";
    EXPECT_EQ(DuvariSH_FindNextFlashCard(nullptr, datos), 0);

    // With no card that opens, the search itself is null, so callers must test it before asking
    // for the next card.
    test_support::Spit(tmp.Path("mounts"), "/dev/sdc1 " + raiz + "/CARD_B vfat rw 0 0\n");
    EXPECT_EQ(DuvariSH_FindFirstFlashCard(datos), nullptr);
    // The card source outlives the test, whose folder is about to be removed, so it is cleared.
    orvan_platform::SetStorageCardSource("", {});
}

orvan_platform::PowerStatus g_basico, g_extendido;
// The readers are installed as plain functions that carry no state, so the test passes its values
// through globals.
bool Basico(orvan_platform::PowerStatus& s) {
    s = g_basico;
    return true;
}
bool Extendido(orvan_platform::PowerStatus& s) {
    s = g_extendido;
    return true;
}
bool Ninguno(orvan_platform::PowerStatus&) {
    return false;
}

TEST(DeviceShell, PowerStatusAndFreeSpaceComeFromThePlatformReaders) {
    g_basico.acLineStatus = 1;
    g_basico.batteryLifePercent = 64;
    // Each reader fills different fields, so the checks below show which of the two answered.
    g_extendido.batteryFlag = orvan_platform::kBatteryCharging | orvan_platform::kBatteryHigh;
    orvan_platform::SetPowerStatusReaders(&Basico, &Extendido);
    orvan_platform::PowerStatus s;
    ASSERT_TRUE(DuvariSH_GetSystemPowerStatusEx(s, true));
    EXPECT_EQ(s.acLineStatus, 1);
    EXPECT_EQ(s.batteryLifePercent, 64);
    ASSERT_TRUE(DuvariSH_GetSystemPowerStatusEx2(s, true));
    EXPECT_EQ(s.batteryFlag, orvan_platform::kBatteryCharging | orvan_platform::kBatteryHigh);
    // A reader that fails must make the shell call fail too.
    orvan_platform::SetPowerStatusReaders(&Ninguno, &Ninguno);
    EXPECT_FALSE(DuvariSH_GetSystemPowerStatusEx(s, true));
    EXPECT_FALSE(DuvariSH_GetSystemPowerStatusEx2(s, true));
    orvan_platform::SetPowerStatusReaders(nullptr, nullptr);

    test_support::TempFolder tmp;
    uint64_t disponible = 0, total = 0, libre = 0;
    ASSERT_TRUE(DuvariSH_GetDiskFreeSpaceEx(tmp.Root().c_str(), disponible, total, libre));
    EXPECT_GT(total, 0u);
    // The space available to the caller can be smaller than the free space, because file systems
    // may reserve blocks, so only the order of the three numbers is checked.
    EXPECT_LE(disponible, libre);
    EXPECT_LE(libre, total);
    EXPECT_FALSE(DuvariSH_GetDiskFreeSpaceEx(tmp.Path("missing/folder").c_str(), disponible, total, libre));
    EXPECT_FALSE(DuvariSH_CompruebaAygshell());
}

} // namespace
