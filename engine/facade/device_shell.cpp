// The engine's shell fallbacks (device_shell.h).
#include "facade/device_shell.h"

#include "platform/file_ops.h"
#include "platform/file_system.h"

// The cursor moves on before the card is tested, so a card passed over is not tried again. With
// three cards and the second unmounted, the calls give the first, the third, then false. At the
// end datos is left as it was.
bool TBusquedaTarjetas::Siguiente(TDatosTarjeta& datos) {
    while (siguiente_ < tarjetas_.size()) {
        const orvan_platform::StorageCard& t = tarjetas_[siguiente_++];
        // A card listed but not mounted any more (or never readable) is passed over.
        if (!orvan_platform::IsDirectory(t.path.c_str())) continue;
        // The callback ignores the entries: the listing is made only for its result, which tells
        // whether the folder opens.
        if (!orvan_platform::ListFolder(t.path.c_str(), [](const char*, bool, int64_t) {})) continue;
        datos.nombre = t.name;
        datos.ruta = t.path;
        return true;
    }
    return false;
}

// The card list is taken once here, so a card inserted during the search does not appear in it.
std::unique_ptr<TBusquedaTarjetas> DuvariSH_FindFirstFlashCard(TDatosTarjeta& datos) {
    auto busqueda = std::make_unique<TBusquedaTarjetas>(orvan_platform::FindStorageCards());
    if (!busqueda->Siguiente(datos)) return nullptr;
    return busqueda;
}

// A null search answers 0, so the null that DuvariSH_FindFirstFlashCard returns can be passed
// straight in.
int DuvariSH_FindNextFlashCard(TBusquedaTarjetas* busqueda, TDatosTarjeta& datos) {
    return busqueda != nullptr && busqueda->Siguiente(datos) ? 1 : 0;
}

bool DuvariSH_GetSystemPowerStatusEx(orvan_platform::PowerStatus& estado, bool /*actualiza*/) {
    return orvan_platform::GetPowerStatus(estado);
}

bool DuvariSH_GetSystemPowerStatusEx2(orvan_platform::PowerStatus& estado, bool /*actualiza*/) {
    return orvan_platform::GetPowerStatusEx(estado);
}

bool DuvariSH_GetDiskFreeSpaceEx(const char* carpeta, uint64_t& disponible, uint64_t& total, uint64_t& libre) {
    return orvan_platform::DiskSpaceBytes(carpeta, disponible, total, libre);
}

bool DuvariSH_CompruebaAygshell() {
    return false;
}
