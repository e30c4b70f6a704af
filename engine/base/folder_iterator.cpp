// The folder and archive walk of TIteradorFitx over the platform's folder search and the zip
// directory cache, and the tree delete and pattern copy built on it.
#include "base/folder_iterator.h"

#include <algorithm>
#include <cstring>

#include "base/file_utils.h"
#include "base/progress_monitor.h"
#include "base/vectors.h"
#include "base/zip_member.h"
#include "base/zip_utils.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"

// Walks a folder or a zip archive one entry at a time and builds listing, tree delete and pattern
// copy on that walk. The constructor picks the mode from the pattern, and Siguiente sends each
// call to PasoCarpeta or PasoZip, which overwrite actual, is_folder and size. Callers must
// therefore take what they need from an entry before the next call. The position lives in busqueda
// for folders and in pos_zip for archives.
TIteradorFitx::TIteradorFitx(const TStringNomFitx& path, TMonitorProc*) : patron(path) {
    if (Es_Fichero_En_Zip(patron)) {
        modo = kZip;
        contenedor = patron.MainFile().c_str();
        patron_miembro = patron.SubFile();
        // Member names get the same change in PasoZip, so pattern and name compare with one kind
        // of separator.
        patron_miembro.Sustituye('\\', '/');
        pos_zip = 0;
    } else {
        modo = kCarpeta;
        base = path;
    }
}

TIteradorFitx::~TIteradorFitx() = default;

bool TIteradorFitx::PasoCarpeta() {
    orvan_platform::DirEntry e;
    // Hidden entries are marked by the leading dot here, which "." and ".." also carry.
    do {
        bool ok;
        if (!busqueda || !busqueda->IsOpen()) {
            busqueda = std::make_shared<orvan_platform::DirSearch>();
            ok = busqueda->First(base.nom_total(), e);
        } else {
            ok = busqueda->Next(e);
        }
        if (!ok) {
            // Dropping the search is what makes the next call begin again with First.
            busqueda.reset();
            return false;
        }
    } while (!todas && e.hidden);
    DString carpeta = base.npath();
    // An empty folder part has two cases: a base that starts with a separator still gets one
    // before the name, while a bare relative pattern yields the name alone.
    if (carpeta.strlen() > 0 || (base.strlen() > 0 && TStringNomFitx::EsSeparador(base.nom_total()[0]))) {
        actual = carpeta.c_str();
        actual << TStringNomFitx::DirCarac() << e.name.c_str();
    } else {
        actual = e.name.c_str();
    }
    if (con_tiempos) time.SetSegs1970(static_cast<double>(e.mtime));
    is_folder = e.is_dir;
    // Only the low 32 bits are kept: a 5 GiB file gives 1073741824.
    size = e.is_dir ? 0 : static_cast<int32_t>(static_cast<uint32_t>(e.size));
    return true;
}

bool TIteradorFitx::PasoZip() {
    DString nombre;
    bool carpeta = false;
    while (Siguiente_En_Zip(contenedor, pos_zip, nombre, carpeta)) {
        nombre.Sustituye('\\', '/');
        if (!Verifica_Pertenencia_Windcards(patron_miembro, nombre)) continue;
        DString ruta(contenedor.nom_total());
        // Member img/x.png of /maps/a.zip becomes /maps/a.zip!/img/x.png where DirCarac gives '/'.
        ruta << "!" << TStringNomFitx::DirCarac() << nombre;
        actual = ruta.c_str();
        is_folder = carpeta;
        size = 0;
        return true;
    }
    modo = kAcabado;
    return false;
}

bool TIteradorFitx::Siguiente() {
    if (modo == kZip) return PasoZip();
    if (modo == kAcabado) return false;
    return PasoCarpeta();
}

bool TIteradorFitx::LeeTodos(VectorP<TStringNomFitxDS>& out, int sort) {
    // Entries already in out keep their places: with 3 there and 2 appended, only indexes 3 to 4
    // are sorted.
    int primero = out.Count();
    while (Siguiente()) {
        auto* r = new TStringNomFitxDS;
        r->path = actual.nom_total();
        r->size = size;
        r->is_folder = is_folder;
        out.Inserta(r);
    }
    if (sort != 0 && out.Count() - primero > 1) {
        out.QuickSort(primero, out.Count() - 1, [](TStringNomFitxDS* a, TStringNomFitxDS* b, void*) {
            return std::strcmp(a->path.c_str(), b->path.c_str());
        });
    }
    return true;
}

bool TIteradorFitx::Lista_Ficheros(const TStringNomFitx& folder, VectorS<DString>& names) {
    // The regular file test sends a folder that merely carries a zip extension to the folder walk.
    if (Es_Extension_Zip(folder) && orvan_platform::IsRegularFile(folder.nom_total())) {
        Lista_Zip(folder, names);
    } else {
        TStringNomFitx patron(folder);
        patron.Set_Final_Slash();
        patron << "*.*";
        TIteradorFitx it(patron);
        while (it.Siguiente()) {
            DString n(it.actual.nom_fitx_ext());
            names.Inserta(&n);
        }
    }
    return names.Count() > 0;
}

// Works depth first, emptying each sub-folder through a recursive call before removing the folder
// itself. The first failure ends the whole delete, and what was removed until then stays removed.
bool TIteradorFitx::Borra_Carpeta(TStringNomFitx& folder, DString& error, TMonitorProc* monitor) {
    if (monitor) {
        if (monitor->VersionFuncCancel()) {
            monitor->done = 0;
            if (monitor->total <= 0) monitor->total = 0;
            monitor->SetFuncCancel(nullptr, nullptr);
        }
        monitor->detalle = "";
    }
    TStringNomFitx patron(folder);
    patron.Set_Final_Slash();
    patron << "*.*";
    TIteradorFitx it(patron);
    // Hidden entries must be deleted too, but this also lets "." and ".." through, so the loop has
    // to skip them or it would recurse into itself and the parent.
    it.todas = true;
    // Counts the files directly in this folder; each recursive call keeps its own count.
    int64_t borrados = 0;
    DString ultimo;
    while (it.Siguiente()) {
        const char* nombre = it.actual.nom_fitx_ext();
        if (std::strcmp(nombre, ".") == 0 || std::strcmp(nombre, "..") == 0) continue;
        if (it.is_folder) {
            if (!Borra_Carpeta(it.actual, error, monitor)) return false;
        } else {
            if (!orvan_platform::RemoveFile(it.actual.nom_total())) return false;
            ++borrados;
            ultimo = it.actual.nom_total();
        }
    }
    if (monitor) {
        monitor->done = borrados;
        DString t;
        t.Dsprintf("Deleting file: %s", ultimo.c_str());
        monitor->texto = t;
        // A stop is looked at once per folder, after its entries are gone and before the folder is
        // removed; the false return then unwinds through the outer calls.
        if (monitor->HayStop()) {
            error = "Operation canceled";
            return false;
        }
    }
    return orvan_platform::RemoveFolder(folder.nom_total());
}

bool TIteradorFitx::CopiaArchivosHot(TStringNomFitx& pattern, TStringNomFitx& destination, DString&, TMonitorProc*) {
    TIteradorFitx it(pattern);
    bool ok = true;
    while (it.Siguiente()) {
        if (it.is_folder) {
            // A matching folder is not copied and turns the result false, yet the remaining files
            // are still copied, as they are after a failed copy.
            ok = false;
            continue;
        }
        TStringNomFitx destino(destination);
        destino.Set_Final_Slash();
        destino << it.actual.nom_fitx_ext();
        // Copied through a temporary file that then replaces the old one in one step.
        if (!TFitxUtils::Copy_FileEx(it.actual, destino, nullptr, true, nullptr, true)) ok = false;
    }
    return ok;
}
