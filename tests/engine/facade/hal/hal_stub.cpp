// A stand-in for the device maker's hardware abstraction library, built several ways for the binder's
// tests (tests/engine/facade/CMakeLists.txt): complete, for the model "QM-584", reporting the version
// that is accepted without checks (and lacking most entries), without the version entry, and without
// the backlight entry. It counts the calls the engine makes.
#include <cstdio>

#ifndef HAL_VERSION
// The build can override this per variant, and the value must be a string literal because it is
// printed through "%s". The default is the version the binder's tests expect, so a variant that
// leaves it alone passes the version check.
#define HAL_VERSION "DUVARIPC2003_9"
#endif
#ifndef HAL_MODELO
// Zero marks a library built for no particular model. The test for the QM-584 expects 584 back,
// which tells its library apart from the common one.
#define HAL_MODELO 0
#endif

namespace {
int g_inits = 0;
// Minus one means HAL_Init_MSThread was not called yet, which keeps that state apart from a
// received 0 or 1.
int g_ms_thread = -1;
} // namespace

// Defines an entry that takes nothing and returns 0. It is enough for looking a name up, and the
// visibility attribute keeps the name exported even when the build hides symbols by default.
#define HAL_ENTRADA(nombre)                                                                                            \
    __attribute__((visibility("default"))) int nombre() {                                                              \
        return 0;                                                                                                      \
    }

extern "C" {

__attribute__((visibility("default"))) int HAL_Stub_Inits() {
    return g_inits;
}
__attribute__((visibility("default"))) int HAL_Stub_MSThread() {
    return g_ms_thread;
}
__attribute__((visibility("default"))) int HAL_Stub_Modelo() {
    return HAL_MODELO;
}

#ifndef HAL_SIN_VERSION
// The capacity counts the terminating zero, so the default version of 14 characters needs 15
// bytes. A smaller buffer gets a cut but terminated text, and the result is 1 in both cases.
__attribute__((visibility("default"))) int HAL_OrvanHAL_Version(char* texto, int capacidad) {
    std::snprintf(texto, size_t(capacidad), "%s", HAL_VERSION);
    return 1;
}
#endif
// Stays outside the HAL_PARCIAL block, so a reduced library still exports it and a count of 0
// proves that the engine chose not to call it.
__attribute__((visibility("default"))) int HAL_INIT() {
    ++g_inits;
    return 1;
}
__attribute__((visibility("default"))) void HAL_Init_MSThread(int enlazado) {
    g_ms_thread = enlazado;
}

#ifndef HAL_PARCIAL
// HAL_PARCIAL drops the entries from here to the end of the list, while HAL_SIN_BACKLIGHT drops
// just one, which tests the required-entry check with a single name missing.
HAL_ENTRADA(HAL_CLOSE)
HAL_ENTRADA(HAL_Video_PowerOn)
HAL_ENTRADA(HAL_Video_PowerOff)
HAL_ENTRADA(HAL_Get_Video_Power)
HAL_ENTRADA(HAL_Video_PowerOnIfOff)
HAL_ENTRADA(HAL_GetBrightness)
HAL_ENTRADA(HAL_SetBrightness)
HAL_ENTRADA(HAL_GetAutoBrightness)
HAL_ENTRADA(HAL_SetAutoBrightness)
HAL_ENTRADA(HAL_GetVolume)
HAL_ENTRADA(HAL_SetVolume)
HAL_ENTRADA(HAL_BuzzerSound)
HAL_ENTRADA(HAL_GetMachineID)
HAL_ENTRADA(HAL_SleepNotifyRegister)
HAL_ENTRADA(HAL_SleepNotifyRespond)
HAL_ENTRADA(HAL_SetSysSleep)
#ifndef HAL_SIN_BACKLIGHT
HAL_ENTRADA(HAL_SetBacklight)
#endif
HAL_ENTRADA(HAL_GetPressure)
HAL_ENTRADA(HAL_GetInternalTemperature)
HAL_ENTRADA(HAL_GetExternalTemperature)
HAL_ENTRADA(HAL_GetBatteryTemperature)
HAL_ENTRADA(HAL_GetTemperature)
HAL_ENTRADA(HAL_GetBatteryType)
HAL_ENTRADA(HAL_SetBatteryPack)
HAL_ENTRADA(HAL_GetBatteryStatus)
HAL_ENTRADA(HAL_GetBatteryLevel)
HAL_ENTRADA(HAL_GetCompass)
HAL_ENTRADA(HAL_CompassStartCalibration)
HAL_ENTRADA(HAL_CompassStopCalibration)
HAL_ENTRADA(HAL_GetLightLevel)
HAL_ENTRADA(HAL_CheckGPSType)
HAL_ENTRADA(HAL_GetStaticNavigation)
HAL_ENTRADA(HAL_SetStaticNavigation)
HAL_ENTRADA(HAL_GetUSBStatus)
HAL_ENTRADA(HAL_GetUSBCablePC)
HAL_ENTRADA(HAL_GetUSBMode)
HAL_ENTRADA(HAL_SetUSBMode)
HAL_ENTRADA(HAL_DisableUSBFunction)
HAL_ENTRADA(HAL_ConnectWirelessClient)
HAL_ENTRADA(HAL_DisconnectWirelessClient)
HAL_ENTRADA(HAL_SetWheel)
HAL_ENTRADA(HAL_GetHRM)
HAL_ENTRADA(HAL_GetCadence)
HAL_ENTRADA(HAL_GetSpeed)
HAL_ENTRADA(HAL_PowerShutdown)
HAL_ENTRADA(HAL_PowerReboot)
HAL_ENTRADA(HAL_GetOSVersion)
#endif
}
