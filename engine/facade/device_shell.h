// The device shell's optional functions as the engine uses them: storage cards, power status and free
// disk space, and whether the shell library is there before plug-ins load. A device without the shell
// library (every Linux one) gets the fallbacks: the platform's cards under /media and /run/media, its
// power-supply readers and its volume sizes. The window-side wrappers (input panel, dialogs, full screen,
// application keys) are the program's, in app/platform/shell_helpers.h. Any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/system_services.h"

// One storage card as the enumeration gives it: the card's folder name and its path.
struct TDatosTarjeta {
    std::string nombre;
    std::string ruta;
};

// A running enumeration of storage cards; closed by deleting it.
class TBusquedaTarjetas {
public:
    explicit TBusquedaTarjetas(std::vector<orvan_platform::StorageCard> tarjetas) : tarjetas_(std::move(tarjetas)) {}
    // The next card whose folder can be opened now; false at the end.
    bool Siguiente(TDatosTarjeta& datos);

private:
    std::vector<orvan_platform::StorageCard> tarjetas_;
    size_t siguiente_ = 0;
};

// The first storage card that can be opened (its search goes on with DuvariSH_FindNextFlashCard); null
// when there is none.
std::unique_ptr<TBusquedaTarjetas> DuvariSH_FindFirstFlashCard(TDatosTarjeta& datos);
// The next storage card of the search; 0 at the end.
int DuvariSH_FindNextFlashCard(TBusquedaTarjetas* busqueda, TDatosTarjeta& datos);

// The system's power status, basic and extended (battery flags); false when it cannot be read.
bool DuvariSH_GetSystemPowerStatusEx(orvan_platform::PowerStatus& estado, bool actualiza);
bool DuvariSH_GetSystemPowerStatusEx2(orvan_platform::PowerStatus& estado, bool actualiza);
// The bytes free for the user, the size and the bytes free of the volume of a folder; false when they
// cannot be read.
bool DuvariSH_GetDiskFreeSpaceEx(const char* carpeta, uint64_t& disponible, uint64_t& total, uint64_t& libre);
// Whether the shell library is loaded: never on a device without it.
bool DuvariSH_CompruebaAygshell();
