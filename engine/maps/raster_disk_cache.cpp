// The disk tile cache of downloaded tiles: lookup, intake, the age and size limits and the clearing.
// Only the cache's own ".exti" and ".extt" files are ever deleted: the folder is the user's choice (by
// default the current folder) and may hold anything else.
#include "maps/raster_disk_cache.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <string>

#include "base/dstring.h"
#include "base/progress_monitor.h"
#include "graphics/image_format.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace {

// Largest type file read: the token and its ";" need a few bytes; anything longer is not ours.
constexpr int64_t kMaxBytesTipo = 256;
// Extension given to a tile path when the lookup fails, where a source may store the download.
constexpr const char* kExtDescarga = "xxxx";

// Only what follows the last dot counts, so "a.exti.tmp" does not match "exti", and a name without
// a dot matches nothing.
bool TieneExtension(const char* nombre, const char* ext) {
    const char* punto = std::strrchr(nombre, '.');
    return punto && Dstrcmpi(punto + 1, ext) == 0;
}

// The extension of a path's file name (after its last dot), empty when none.
std::string ExtensionDe(const char* ruta) {
    // The later separator of either kind ends the folder part, so a dot in a folder name is not
    // taken for an extension: "a.b/tile" gives an empty string.
    const char* barra = std::max(std::strrchr(ruta, '/'), std::strrchr(ruta, '\\'));
    const char* nombre = barra ? barra + 1 : ruta;
    const char* punto = std::strrchr(nombre, '.');
    return punto ? std::string(punto + 1) : std::string();
}

// Cuts at the last dot only when it lies in the file name; otherwise the extension is appended,
// "a.b/tile" becoming "a.b/tile.exti".
std::string CambiaExtension(const char* ruta, const char* ext) {
    std::string s(ruta);
    const size_t barra = s.find_last_of("/\\");
    const size_t punto = s.rfind('.');
    if (punto != std::string::npos && (barra == std::string::npos || punto > barra)) s.resize(punto);
    return s + "." + ext;
}

} // namespace

TDiscoCacheRaster& DiscoCacheRaster() {
    static TDiscoCacheRaster disco;
    return disco;
}

// Reads the setting on each call. The index holds bare names that are joined to this folder when
// deleting, so a change of folder calls for a new scan.
DString TDiscoCacheRaster::Carpeta() {
    DString carpeta = Config().CacheWebMaps.d_str();
    if (carpeta.strlen() == 0) carpeta = ".";
    const char ultimo = carpeta.c_str()[carpeta.strlen() - 1];
    if (!TStringNomFitx::EsSeparador(ultimo)) carpeta << TStringNomFitx::DirCarac();
    return carpeta;
}

// Level 3, column 5, row 2 of source "mapa" gives "mapa-3-5-2.extt" in the folder; the other files
// of a tile differ only in extension.
DString TDiscoCacheRaster::RutaTile(const TStringNomFitx& fuente, int nivel, int columna, int fila) {
    DString ruta = Carpeta();
    ruta << fuente.nom_fitx_sinext() << "-" << nivel << "-" << columna << "-" << fila << "." << kExtTipo;
    return ruta;
}

// For " png ;" the ";" is at 5, trimming leaves positions 1 to 3, and tipo is "png". Without a ";"
// the text is refused, and tipo stays empty on every failure.
bool TDiscoCacheRaster::LeeTipo(const char* texto, size_t largo, DString& tipo) {
    tipo = "";
    size_t fin = 0;
    while (fin < largo && texto[fin] != ';')
        fin++;
    if (fin == largo) return false;
    size_t ini = 0;
    while (ini < fin && std::isspace(static_cast<unsigned char>(texto[ini])))
        ini++;
    while (fin > ini && std::isspace(static_cast<unsigned char>(texto[fin - 1])))
        fin--;
    if (fin == ini || fin - ini > kMaxLargoTipo) return false;
    // Busca puts the token into an option string and a file name, so separators, dots and ";" must
    // not get through.
    for (size_t i = ini; i < fin; i++)
        if (!std::isalnum(static_cast<unsigned char>(texto[i]))) return false;
    tipo = std::string(texto + ini, fin - ini).c_str();
    return true;
}

bool TDiscoCacheRaster::EsFicheroCache(const char* nombre) {
    return nombre && (TieneExtension(nombre, kExtImagen) || TieneExtension(nombre, kExtTipo));
}

// Takes no lock because it uses none of the index's state. The type file is read first, as ".exti"
// says nothing about the image's format.
bool TDiscoCacheRaster::Busca(const TStringNomFitx& fuente, int nivel, int columna, int fila, TDibIGformat& dib,
                              DString& ruta, int32_t alto) {
    ruta = RutaTile(fuente, nivel, columna, fila);
    std::string texto;
    DString tipo;
    if (orvan_platform::IsRegularFile(ruta.c_str()) &&
        orvan_platform::ReadWholeFile(ruta.c_str(), texto, kMaxBytesTipo) &&
        LeeTipo(texto.data(), texto.size(), tipo)) {
        const std::string imagen = CambiaExtension(ruta.c_str(), kExtImagen);
        DString opciones("/ftype=");
        opciones << tipo << ";";
        DString error;
        bool ok = dib.Lee(TStringNomFitx(imagen.c_str()), error, nullptr, opciones.c_str());
        if (!ok) {
            // Second try: the same tile under its type as extension, such as "mapa-3-5-2.png",
            // read without options.
            const std::string otra = CambiaExtension(ruta.c_str(), tipo.c_str());
            ok = dib.Lee(TStringNomFitx(otra.c_str()), error, nullptr, nullptr);
        }
        if (ok) {
            dib.SetYDirection(alto > 0, dib.Height());
            return true;
        }
    }
    // A missing type file, a refused token and an image that does not decode all end here as a
    // plain miss.
    ruta = CambiaExtension(ruta.c_str(), kExtDescarga).c_str();
    return false;
}

// The type file is written before the image gets its ".exti" name, and removed again if a later
// step fails. The new tile adds to the total but enters the index only at the next scan.
bool TDiscoCacheRaster::Anade(const DString& fichero, TMonitorProc* monitor) {
    std::lock_guard<std::mutex> guard(lock);
    if (necesita_escaneo) EscaneaSinLock(monitor, 0);
    const int64_t bytes = orvan_platform::FileSizeOf(fichero.c_str());
    if (bytes <= 0) return false;
    const std::string ext = ExtensionDe(fichero.c_str());
    DString tipo;
    // The ";" lets LeeTipo check the extension by the same rule Busca applies when it reads this
    // token back.
    const std::string token = ext + ";";
    if (!LeeTipo(token.data(), token.size(), tipo)) return false;
    const std::string rutaTipo = CambiaExtension(fichero.c_str(), kExtTipo);
    FILE* f = orvan_platform::OpenStream(rutaTipo.c_str(), "wb");
    if (!f) return false;
    const bool escrito = std::fwrite(token.data(), 1, token.size(), f) == token.size();
    // The close comes first in the test so that the stream is closed even after a short write; a
    // failed close also counts as a failed write.
    if (!orvan_platform::CloseStream(f) || !escrito) {
        orvan_platform::RemoveFile(rutaTipo.c_str());
        return false;
    }
    const std::string rutaImagen = CambiaExtension(fichero.c_str(), kExtImagen);
    if (!orvan_platform::ReplaceFile(fichero.c_str(), rutaImagen.c_str())) {
        orvan_platform::RemoveFile(rutaTipo.c_str());
        return false;
    }
    // Sizes are rounded down per file, 1500 bytes counting as 1 KB, here as in the scan and the
    // deletions, so that sums and subtractions agree.
    total_kb += bytes / 1024;

    const int64_t maximo = Config().MaxCacheWebMaps.GetValor();
    // Whole megabytes are compared: with a limit of 100, deletion starts at 103424 KB (101 MB).
    if (maximo < total_kb / 1024) {
        // With too few entries for a batch, this call only rebuilds the index; the deletion for
        // size is left to a later intake.
        if (indice.size() < kBorradosPorExceso) {
            EscaneaSinLock(monitor, 0);
        } else {
            const DString carpeta = Carpeta();
            // The index runs from oldest to newest, so its front goes first. One batch is deleted
            // per intake, even if the folder is still over its limit.
            for (size_t i = 0; i < kBorradosPorExceso; i++) {
                DString ruta = carpeta;
                ruta << indice[i].nombre;
                orvan_platform::RemoveFile(ruta.c_str());
                total_kb -= indice[i].bytes / 1024;
            }
            indice.erase(indice.begin(), indice.begin() + kBorradosPorExceso);
        }
    }
    return true;
}

void TDiscoCacheRaster::Escanea(TMonitorProc* monitor, int64_t ahora) {
    std::lock_guard<std::mutex> guard(lock);
    EscaneaSinLock(monitor, ahora);
}

// The caller must hold the lock: the mutex is not recursive, so Anade calls this instead of
// Escanea. A zero ahora means the current time.
void TDiscoCacheRaster::EscaneaSinLock(TMonitorProc* monitor, int64_t ahora) {
    indice.clear();
    total_kb = 0;
    if (ahora == 0) ahora = int64_t(std::time(nullptr));
    const DString carpeta = Carpeta();
    DString patron = carpeta;
    patron << "*.*";
    orvan_platform::DirSearch busqueda;
    orvan_platform::DirEntry e;
    for (bool hay = busqueda.First(patron.c_str(), e); hay; hay = busqueda.Next(e)) {
        if (TMonitorProc::HayStop(monitor)) return; // still needs a scan
        if (e.is_dir || !EsFicheroCache(e.name.c_str())) continue;
        DString ruta = carpeta;
        ruta << e.name.c_str();
        // Tested before the age, so links are neither deleted nor counted.
        if (orvan_platform::IsSymbolicLink(ruta.c_str())) continue;
        if (ahora - e.mtime > kSegundosCaducidad) {
            orvan_platform::RemoveFile(ruta.c_str());
            continue;
        }
        // Counts each file kept in the folder, including those the full index has no room for.
        total_kb += e.size / 1024;
        TFileDateCacheRaster f;
        f.nombre = e.name.c_str();
        f.fecha = e.mtime;
        f.bytes = e.size;
        const auto mas_nuevo = [](const TFileDateCacheRaster& a, const TFileDateCacheRaster& b) {
            return a.fecha < b.fecha;
        };
        // Once full, the index keeps the oldest files: if its last date is 500, a file of 500 is
        // passed over and one of 499 pushes the last entry out.
        if (indice.size() >= kMaxIndice) {
            if (f.fecha >= indice.back().fecha) continue;
            indice.pop_back();
        }
        indice.insert(std::upper_bound(indice.begin(), indice.end(), f, mas_nuevo), f);
    }
    necesita_escaneo = false;
}

void TDiscoCacheRaster::Borra() {
    std::lock_guard<std::mutex> guard(lock);
    const DString carpeta = Carpeta();
    // Names are gathered first and deleted after the listing ends, so the folder does not change
    // while it is being walked.
    std::vector<std::string> borrar;
    orvan_platform::ListFolderFiles(carpeta.c_str(), [&](const char* nombre) {
        if (EsFicheroCache(nombre)) borrar.emplace_back(nombre);
    });
    for (const std::string& nombre : borrar) {
        DString ruta = carpeta;
        ruta << nombre.c_str();
        if (!orvan_platform::IsSymbolicLink(ruta.c_str())) orvan_platform::RemoveFile(ruta.c_str());
    }
    indice.clear();
    total_kb = 0;
    // The next intake recounts the folder, which picks up any file that could not be removed.
    necesita_escaneo = true;
}

// Only raises the flag; the scan itself runs in the next Anade or Escanea.
void TDiscoCacheRaster::MarcaEscaneo() {
    std::lock_guard<std::mutex> guard(lock);
    necesita_escaneo = true;
}

int64_t TDiscoCacheRaster::TotalKb() {
    std::lock_guard<std::mutex> guard(lock);
    return total_kb;
}

// Returns a copy made under the lock, which the caller can walk while other threads change the
// index.
std::vector<TFileDateCacheRaster> TDiscoCacheRaster::Indice() {
    std::lock_guard<std::mutex> guard(lock);
    return indice;
}

bool TDiscoCacheRaster::NecesitaEscaneo() {
    std::lock_guard<std::mutex> guard(lock);
    return necesita_escaneo;
}
