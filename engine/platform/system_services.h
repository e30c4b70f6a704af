// Small system services behind the helpers of base/system_helpers.h: the message box and sound calls (filled
// by the application program, which owns the windows and the audio), loading of shared libraries, storage
// cards (removable mounts), the power status (from /sys/class/power_supply until the hardware layer registers
// its own reader) and the wave-out device calls (filled by the sound layer). Any thread may call them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvan_platform {

// ---- Message box and sound: the application program registers these at start-up ----

// Shows a message box and answers the pressed button (1 OK, 2 Cancel, 6 Yes, 7 No ...), 0 when it failed.
using MessageBoxHandler = int (*)(void* window, const std::u16string& text, const std::u16string& caption,
                                  uint32_t flags);
void SetMessageBoxHandler(MessageBoxHandler handler);
// 0 while no handler is registered.
int ShowMessageBox(void* window, const std::u16string& text, const std::u16string& caption, uint32_t flags);

// Plays a sound file; false when it could not.
using PlaySoundHandler = bool (*)(const std::u16string& file, uint32_t flags);
void SetPlaySoundHandler(PlaySoundHandler handler);
// False while no handler is registered.
bool PlaySoundFile(const std::u16string& file, uint32_t flags);

// ---- Shared libraries ----

// Loads a shared library by file name (UTF-16; '\' taken as '/'); null on failure, with the reason kept for
// LibraryError.
void* LoadLibraryFile(const std::u16string& file);
void* LibrarySymbol(void* module, const char* name);
bool FreeLibraryModule(void* module);
// The reason of the last failed load on this thread.
std::string LibraryError();

// ---- Storage cards ----

struct StorageCard {
    std::string name; // last element of the mount point
    std::string path; // the mount point
};

// Removable media: the mount points of the mount table that lie below one of the roots and are readable
// folders, in table order.
std::vector<StorageCard> FindStorageCards(const std::string& mountTable, const std::vector<std::string>& roots);
// The same from the process's mount table under /media and /run/media (or the source a test gave).
std::vector<StorageCard> FindStorageCards();
// Replaces the mount table and roots of FindStorageCards(); empty table: back to the system's.
void SetStorageCardSource(const std::string& mountTable, const std::vector<std::string>& roots);

// ---- Power status ----

// The system's power record. Unknown values are 255.
struct PowerStatus {
    uint8_t acLineStatus = 255;       // 0 offline, 1 online
    uint8_t batteryFlag = 255;        // bits: 1 high, 2 low, 4 critical, 8 charging, 128 no battery
    uint8_t batteryLifePercent = 255; // 0-100
};
constexpr uint8_t kBatteryHigh = 1;
constexpr uint8_t kBatteryLow = 2;
constexpr uint8_t kBatteryCritical = 4;
constexpr uint8_t kBatteryCharging = 8;
constexpr uint8_t kBatteryNone = 128;

// The basic reading (AC line and percentage) and the extended one (battery flags); each false when the
// power status cannot be read.
bool GetPowerStatus(PowerStatus& status);
bool GetPowerStatusEx(PowerStatus& status);
// The hardware layer registers its readers here; null restores the power-supply folder.
using PowerStatusReader = bool (*)(PowerStatus& status);
void SetPowerStatusReaders(PowerStatusReader basic, PowerStatusReader extended);
// Reads a power-supply class folder ("/sys/class/power_supply"); false when it holds no battery and no
// external supply.
bool ReadPowerSupplyFolder(const std::string& folder, PowerStatus& status);

// ---- Wave output: the sound layer fills these ----

// The system's wave header (32 bytes on the handheld).
struct WaveHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;
    uint32_t bytesRecorded = 0;
    uintptr_t user = 0;
    uint32_t flags = 0;
    uint32_t loops = 0;
    WaveHeader* next = nullptr;
    uintptr_t reserved = 0;
};

struct WaveOutCalls {
    bool (*reset)(void* device) = nullptr;
    bool (*unprepareHeader)(void* device, WaveHeader* header) = nullptr;
    bool (*close)(void* device) = nullptr;
    // The output's volume word: left channel in the low 16 bits, right in the high 16 bits.
    bool (*getVolume)(void* device, uint32_t& volumen) = nullptr;
    bool (*setVolume)(void* device, uint32_t volumen) = nullptr;
};
void SetWaveOutCalls(const WaveOutCalls& calls);
// Each false while the sound layer has not registered its calls.
bool WaveOutReset(void* device);
bool WaveOutUnprepareHeader(void* device, WaveHeader* header);
bool WaveOutClose(void* device);
bool WaveOutGetVolume(void* device, uint32_t& volumen);
bool WaveOutSetVolume(void* device, uint32_t volumen);

} // namespace orvan_platform
