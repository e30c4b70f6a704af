// Loading and scanning the map index (map_index.h): Carga reads "indexmap.dat" and scans the map folders
// when the file is missing, stale or the settings ask for it; the scan works on a copy of the entry
// lists and swaps them in at the end, so the user-interface thread may look entries up meanwhile.
// Linked folders are followed once: a folder already visited in this scan is not entered again.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "base/file_utils.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "maps/map_index.h"
#include "maps/map_plugins.h"
#include "platform/dir_listing.h"
#include "settings/config.h"

namespace {

// The longest scan interval (seconds) below which a failed read of the index file forces a scan.
constexpr double kIntervaloMaximo = 22895000.0;
// Map file extensions the scan takes (besides those of map format plug-ins).
constexpr const char* kExtensionesMapa[] = {"IMP", "MAP", "TIF",  "ECW",  "MPV",  "MPR",
                                            "KAP", "DBX", "RMAP", "MPVF", "HMAP", "VMAP"};
// Folders of tiled raster sets are not entered when this follows their first character.
constexpr const char* kMarcaTiles = "_RTMAP";
// The folder a "mainfile.imp" stands for.
constexpr const char* kFicheroPrincipal = "mainfile.imp";

// Shared by the whole process: held from the start to the end of a Carga, so that a second call
// returns at once instead of waiting or loading twice.
std::atomic<bool> g_cargando{false};
std::atomic<int> g_listados{0};

// When ok comes back false the returned date has no meaning; callers that compare dates must test
// it first.
TTempsUTC FechaDe(const TStringNomFitx& f, bool& ok) {
    TTempsUTC t;
    ok = TFitxUtils::Fecha_Fichero(f, t);
    return t;
}

bool MismaExtension(const TStringNomFitx& a, const TStringNomFitx& b) {
    return Dstrcmpi(a.extension(), b.extension()) == 0;
}

TLectorCabeceraDem LectorDem() {
    return LectorCabeceraDem();
}

} // namespace

// The built-in extensions are compared without regard to letter case before the plug-ins are
// asked. A file without an extension is refused before either.
bool TIndiceMapas::EsFicheroMapa(const TStringNomFitx& fichero) {
    const char* ext = fichero.extension();
    if (ext == nullptr || *ext == 0) return false;
    for (const char* e : kExtensionesMapa)
        if (Dstrcmpi(ext, e) == 0) return true;
    const TListaMapasPlugIn& plugins = TListaMapasPlugIn::Inst();
    return plugins.AceptaFicheroCalibracion(fichero) || plugins.AceptaFicheroVectorial(fichero);
}

// A plug-in may accept a file both here and in EsFicheroMapa, so the scan asks both questions of
// each file.
bool TIndiceMapas::EsFicheroDem(const TStringNomFitx& fichero) {
    if (Dstrcmpi(fichero.extension(), "QDEM") == 0) return true;
    const TListaMapasPlugIn& plugins = TListaMapasPlugIn::Inst();
    return plugins.AceptaFicheroDEM(fichero) || plugins.AceptaFicheroDEMImagen(fichero);
}

// The folders come in the order of the settings, with their macros expanded; Carga names the index
// after the first one.
std::vector<DString> TIndiceMapas::CarpetasMapas() {
    std::vector<DString> carpetas;
    TFolderListConfig& maps = Config().Maps2;
    maps.Parse(false);
    for (int i = 0; i < maps.Numero(); ++i) {
        TStringNomFitx c(maps.Carpeta(i).c_str());
        Config().Decodifica_MacrosOrvandal(c);
        carpetas.emplace_back(c.c_str());
    }
    return carpetas;
}

// One scan over copies of the index's lists.
class TEscaneoIndice {
public:
    // The scan keeps references to the index and to the lists, so both must outlive it;
    // EscaneaDesde holds it in an inner block and moves the lists away afterwards.
    TEscaneoIndice(TIndiceMapas& indice, TIndiceMapas::TListas& listas, TMonitorProc* monitor)
        : indice_(indice), l_(listas), monitor_(monitor) {}

    void Carpeta(const TStringNomFitx& carpeta, bool& cambiado);

private:
    // Mapa and Dem return true when the file is represented in the lists afterwards, which decides
    // whether it is counted. They set cambiado to true on a change and leave it alone otherwise,
    // so one flag serves the whole scan.
    bool Mapa(const TStringNomFitx& fichero, bool& cambiado);
    bool Dem(const TStringNomFitx& fichero, bool& cambiado);
    void Cuenta(const TStringNomFitx& fichero);

    TIndiceMapas& indice_;
    TIndiceMapas::TListas& l_;
    TMonitorProc* monitor_;
    std::set<std::string> visitadas_;
    int64_t cuenta_ = 0;
};

void TEscaneoIndice::Carpeta(const TStringNomFitx& carpeta, bool& cambiado) {
    if (carpeta.strlen() == 0 || carpeta.c_str()[0] == '0' || TMonitorProc::HayStop(monitor_)) return;
    std::error_code ec;
    // A folder that does not exist has no canonical path and is passed over; entries found nowhere
    // else stay unmarked and leave the index at the end. Links resolve to their target here, so
    // two names of one folder compare equal in the visited set.
    const std::filesystem::path canonica = std::filesystem::canonical(carpeta.c_str(), ec);
    if (ec || !visitadas_.insert(canonica.string()).second) return;

    // The listing is gathered whole and its search object destroyed before any subfolder is
    // entered, so the recursion does not keep one search open per level.
    std::vector<orvan_platform::DirEntry> entradas;
    {
        orvan_platform::DirSearch busqueda;
        TStringNomFitx patron(carpeta);
        patron.Set_Final_Slash();
        patron << "*.*";
        orvan_platform::DirEntry e;
        for (bool hay = busqueda.First(patron.c_str(), e); hay; hay = busqueda.Next(e))
            if (e.name != "." && e.name != "..") entradas.push_back(e);
    }
    // Sorting makes the result independent of the order the file system lists in. That matters
    // because Mapa settles duplicates by which file came first.
    std::sort(entradas.begin(), entradas.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    ++g_listados;
    for (const auto& e : entradas) {
        if (TMonitorProc::HayStop(monitor_)) return;
        TStringNomFitx ruta(carpeta);
        ruta.Set_Final_Slash();
        ruta << e.name.c_str();
        // A link to a folder is a folder too (a loop is stopped by the visited set).
        const bool es_carpeta = e.is_dir || std::filesystem::is_directory(ruta.c_str(), ec);
        if (es_carpeta) {
            if (e.name[0] == '.') continue;
            // The name is put in capitals so that the marker is found in either letter case.
            DString mayus(e.name.c_str());
            mayus.A_Mayusculas();
            const int at = mayus.strstr(kMarcaTiles);
            if (at > 0) continue;
            Carpeta(ruta, cambiado);
            continue;
        }
        bool contado = false;
        if (TIndiceMapas::EsFicheroMapa(ruta)) contado = Mapa(ruta, cambiado);
        // A file taken both as a map and as a DEM gets an entry in each list but is counted once.
        if (TIndiceMapas::EsFicheroDem(ruta) && Dem(ruta, cambiado)) contado = true;
        if (contado) Cuenta(ruta);
    }
}

// An indexed file with an unchanged date is just marked. Otherwise the file is read into a new
// entry, checked against entries with the same name or picture, has its countries copied out, and
// is inserted.
bool TEscaneoIndice::Mapa(const TStringNomFitx& fichero, bool& cambiado) {
    const int existente = TIndiceMapas::BuscaMapaEn(l_, fichero);
    if (existente >= 0) {
        TChartIndex& e = *l_.mapas[size_t(existente)];
        bool ok = false;
        const TTempsUTC t = FechaDe(fichero, ok);
        // Within the tolerance the file counts as unchanged and its entry is kept without opening
        // the file, which is what makes a repeated scan cheap.
        if (ok && std::fabs((t - e.tiempo_fichero).Segundos()) <= TIndiceMapas::kToleranciaFecha) {
            e.visto = 1;
            return true;
        }
        // The date differs or cannot be read: the old entry goes and the file is treated as new.
        // If the reading below then fails, the map stays out of the index and the removal still
        // counts as a change.
        l_.mapas.erase(l_.mapas.begin() + existente);
        cambiado = true;
    } else {
        // The image of an indexed calibration is no map of its own.
        for (const auto& e : l_.mapas) {
            // The picture is recognised by its resolved path or by its bare file name, letter case
            // ignored. A file in another folder with the same name as an indexed calibration's
            // picture is therefore left out as well.
            const TStringNomFitx imagen(e->fichero_bitmap);
            if (imagen.strlen() == 0) continue;
            TStringNomFitx ruta_imagen;
            if ((e->Ruta_Bitmap(ruta_imagen) && ruta_imagen == fichero) ||
                Dstrcmpi(imagen.nom_fitx_ext(), fichero.nom_fitx_ext()) == 0)
                return false;
        }
    }
    auto nueva = std::make_shared<TChartIndex>(&indice_);
    DString error;
    bool ok = true;
    // Without header reading the entry knows just its file name; with it, the header alone is
    // read, not the map's contents.
    if (indice_.leer_cabeceras) {
        ok = nueva->LeeEx(fichero, error, nullptr, true, "/nocache");
    } else {
        nueva->SetNombre(fichero);
    }
    // The reader may have set a name of its own; when it left none, the file's path is used,
    // because the lookups go by Nombre().
    nueva->PonFichero(nueva->Nombre().strlen() > 0 ? nueva->Nombre() : fichero);
    if (ok) {
        // The name can differ from the path looked up at the start, so it is looked up again.
        // Clearing the error turns the refusal into a silent one: no warning is shown below.
        if (TIndiceMapas::BuscaMapaEn(l_, nueva->Nombre()) >= 0) {
            ok = false;
            error = "";
        }
    }
    if (ok) {
        TStringNomFitx imagen;
        if (nueva->fichero_bitmap.strlen() > 0 && nueva->Ruta_Bitmap(imagen)) {
            // Two entries must not show the same picture. If "a.ecw" was indexed first and "a.imp"
            // names it as its picture, the entry of "a.ecw" is erased and "a.imp" comes in. A
            // second ".imp" for that picture is dropped instead, because the entry already there
            // does not have the picture's extension.
            for (size_t i = 0; i < l_.mapas.size(); ++i) {
                TStringNomFitx otra;
                if (!(l_.mapas[i]->Ruta_Bitmap(otra) && otra == imagen) && l_.mapas[i]->Nombre() != imagen) continue;
                if (MismaExtension(l_.mapas[i]->Nombre(), imagen) && fichero.es_extension("imp")) {
                    l_.mapas.erase(l_.mapas.begin() + long(i));
                    cambiado = true;
                } else {
                    ok = false;
                    error = "";
                }
                // Leaving at the first match also matters for the erase above, which shifts the
                // positions of the entries after it.
                break;
            }
        }
    }
    if (!ok) {
        // An empty text marks a duplicate, which is no failure worth telling the user.
        if (!error.IsEmpty()) {
            DString aviso(error);
            aviso << " " << fichero.c_str();
            Warning_Orvandal(24003, aviso.c_str(), 0);
        }
        return false;
    }
    if (nueva->vectorial) {
        bool existe = false;
        // Countries are listed by file: if this file already has some in the list, none are added
        // again.
        for (const TPaisIndice& p : l_.paises)
            if (p.fichero == nueva->Nombre()) existe = true;
        std::vector<DString> nombres, nombres2;
        int32_t claves[2] = {0, 0};
        if (!existe && nueva->vectorial->ListaPaises(nombres, nombres2, claves)) {
            for (size_t j = 0; j < nombres.size(); ++j) {
                TPaisIndice p;
                p.nombre = nombres[j];
                p.fichero = nueva->Nombre();
                p.clave1 = claves[0];
                p.clave2 = claves[1];
                // A second name that is missing is replaced by the first, so a search by either
                // name finds the country.
                p.nombre2 = j < nombres2.size() && !nombres2.empty() ? nombres2[j] : nombres[j];
                l_.paises.push_back(p);
            }
        }
        // The vector map was needed for its countries alone; releasing it keeps the index from
        // holding every scanned vector map open.
        nueva->vectorial.reset();
    }
    // The entry takes the name of the folder: "/maps/city.hmap/mainfile.imp" is listed as
    // "/maps/city.hmap". This follows the country step, which recorded the file's own name.
    if (Dstrcmpi(nueva->Nombre().nom_fitx_ext(), kFicheroPrincipal) == 0) {
        TStringNomFitx carpeta = nueva->Nombre().Obten_Carpeta();
        carpeta.Quita_Final_Slash();
        nueva->PonFichero(carpeta);
    }
    // Without this mark the sweep in EscaneaDesde would remove the entry again.
    nueva->visto = 1;
    bool ok_fecha = false;
    // The date comes from the scanned file itself, even when the entry now bears the name of its
    // folder.
    nueva->tiempo_fichero = FechaDe(fichero, ok_fecha);
    TIndiceMapas::InsertaMapa(l_, std::move(nueva));
    cambiado = true;
    return true;
}

// An indexed DEM is kept without a date test, unlike a map. A new one whose header cannot be read
// is left out without a warning.
bool TEscaneoIndice::Dem(const TStringNomFitx& fichero, bool& cambiado) {
    const int existente = TIndiceMapas::BuscaDemEn(l_, fichero);
    if (existente >= 0) {
        l_.dems[size_t(existente)]->visto = 1;
        return true;
    }
    auto nueva = std::make_shared<TDemIndex>(&indice_);
    nueva->SetNombre(fichero);
    if (indice_.leer_cabeceras) {
        // With no reader registered the entry is still made, with its name and date alone.
        if (TLectorCabeceraDem lector = LectorDem()) {
            DString error;
            if (!lector(*nueva, fichero, error)) return false;
        }
    }
    nueva->visto = 1;
    bool ok = false;
    nueva->tiempo_fichero = FechaDe(fichero, ok);
    TIndiceMapas::InsertaDem(l_, std::move(nueva));
    cambiado = true;
    return true;
}

void TEscaneoIndice::Cuenta(const TStringNomFitx& fichero) {
    ++cuenta_;
    if (monitor_ == nullptr) return;
    const int64_t n = std::max<int64_t>(1, cuenta_);
    // The total is an estimate that starts from the entries read from the index file and grows
    // when the count reaches it: at the tenth file of 10 it becomes 13, so the progress does not
    // show as finished while files keep coming.
    if (monitor_->total.load() == 0 || n >= monitor_->total.load()) monitor_->total.store(n + 3);
    monitor_->done.store(n);
    DString t(IdiomaGPS().mapas[54]);
    t << n << "/" << int64_t(monitor_->total.load()) << " " << fichero.nom_fitx_ext();
    monitor_->texto = t;
}

// The scan starts from a copy of the present entries, so unchanged maps need no new reading. The
// result is true even after a stop; the caller has to ask the monitor.
bool TIndiceMapas::Escanea(TMonitorProc* monitor, const std::vector<DString>& carpetas, bool& cambiado) {
    EscaneaDesde(Copia(), monitor, carpetas, cambiado);
    return true;
}

// This is a mark and sweep: the marks are cleared, the folders' walk sets them on the files it
// meets, and unmarked entries are dropped before the lists replace those of the index.
void TIndiceMapas::EscaneaDesde(TListas l, TMonitorProc* monitor, const std::vector<DString>& carpetas,
                                bool& cambiado) {
    for (auto& e : l.mapas)
        e->visto = 0;
    for (auto& e : l.dems)
        e->visto = 0;
    {
        TEscaneoIndice escaneo(*this, l, monitor);
        // Folder names of a single character, "/" among them, are not scanned.
        for (const DString& c : carpetas)
            if (c.strlen() > 1) escaneo.Carpeta(TStringNomFitx(c.c_str()), cambiado);
    }
    if (monitor) monitor->texto = "End Scan Files 1";
    const auto antes_m = l.mapas.size(), antes_d = l.dems.size();
    // What the walk did not meet goes: deleted files, and those in folders no longer in the
    // settings.
    l.mapas.erase(std::remove_if(l.mapas.begin(), l.mapas.end(), [](const auto& e) { return e->visto == 0; }),
                  l.mapas.end());
    l.dems.erase(std::remove_if(l.dems.begin(), l.dems.end(), [](const auto& e) { return e->visto == 0; }),
                 l.dems.end());
    // The erasing itself sets no flag, so a removal shows as a change in size; without this test
    // the index file would keep the lost entries.
    if (l.mapas.size() != antes_m || l.dems.size() != antes_d) cambiado = true;
    // Countries go with their map, so this must follow the sweep of the maps it looks them up in.
    // The lookup works on a copy of the name, and its result has to equal the original.
    l.paises.erase(std::remove_if(l.paises.begin(), l.paises.end(),
                                  [&l](const TPaisIndice& p) {
                                      TStringNomFitx f(p.fichero);
                                      return !(BuscaFicheroMapaEn(l, f) && f == p.fichero);
                                  }),
                   l.paises.end());
    if (monitor) monitor->texto = "End Scan Files 2";
    if (monitor) monitor->texto = "End Scan Files 3";
    // Until this call other threads see the old index, whole.
    Cambia(std::move(l));
}

// Reads the index file into separate lists, decides whether a scan is due, puts the lists in
// place, scans, and saves when something changed. With explicit folders it just scans those.
void TIndiceMapas::Carga(TMonitorProc* monitor, bool forzar) {
    bool libre = false;
    if (!g_cargando.compare_exchange_strong(libre, true)) return;
    // While this is set, PintaMarcosIndice paints nothing and AnyadeFichero refuses, so each way
    // out of here has to clear it.
    ocupado = 1;
    // What the index holds stays in view until the file read or the scan replaces it whole: the address
    // search's country list and the "DefaultCountry" setting settled against it must not see an empty index
    // while a scan runs.
    if (carpetas_explicitas.strlen() > 0) {
        // Explicit folders, separated by commas or semicolons, leave the index file unread and
        // unwritten and the scan settings untouched.
        VectorS<DString> partes;
        carpetas_explicitas.Separa_En_Palabras_SinEspacios(",;", partes, -1);
        std::vector<DString> carpetas;
        for (int i = 0; i < partes.Count(); ++i)
            carpetas.push_back(*partes[i]);
        bool cambiado = false;
        Escanea(monitor, carpetas, cambiado);
        escaneo_lista = 1;
        ocupado = 0;
        g_cargando = false;
        return;
    }
    const std::vector<DString> carpetas = CarpetasMapas();
    if (!carpetas.empty()) SetNombre(TStringNomFitx(carpetas[0].c_str()));
    DString error;
    TListas leidas;
    int mapeadas = 0;
    const bool leido = LeeIndiceEn(leidas, error, mapeadas);
    // AnyadeFichero writes the index file after adding a map when this is set.
    fichero_valido = leido ? 1 : 0;
    DString linea(FicheroIndice().c_str());
    if (leido) {
        linea << " ok";
        RegistraComun(linea.c_str(), true);
    } else {
        linea << " FAILS: " << error;
        RegistraComun(linea.c_str(), true);
        // No index yet (a first start, a new data root) or one of another language (no error text) is not
        // the user's concern: the scan below makes it. A file that is there and cannot be read is told.
        const bool falta = !std::filesystem::exists(FicheroIndice().c_str()) || error.IsEmpty();
        Warning_Orvandal(24001, linea.c_str(), falta ? 1 : 0);
    }
    if (monitor) {
        monitor->done.store(0);
        // The number of known entries is the first guess at how many files a scan will count.
        monitor->total.store(int64_t(leidas.mapas.size() + leidas.dems.size()));
    }
    TConfig& config = Config();
    const double intervalo = TDifTemps(config.Scan_forMaps_Interval).Segundos();
    bool escanea = forzar;
    if (!escanea && !leido && intervalo < kIntervaloMaximo) escanea = true;
    // An interval below one second means a scan at every load.
    if (!escanea && intervalo < 1.0) escanea = true;
    if (!escanea && bool(config.Scan_forMaps_NextTime)) escanea = true;
    if (!escanea) {
        TTempsUTC ahora;
        ahora.Set_Ahora();
        const TTemps ultimo = config.LastTime_Scan_forMaps;
        // With an interval of 86400 seconds, a last scan 90000 seconds ago brings a new one and
        // one 3600 seconds ago does not.
        if ((ahora - ultimo).Segundos() > intervalo) escanea = true;
    }
    // A file that could not be read gives the scan nothing to start from: it starts from no entries, while the
    // index keeps showing what it held until the scan's lists replace it.
    if (leido || !escanea) PonLeidas(std::move(leidas), leido, mapeadas);
    if (escanea) {
        RegistraComun("Scaning Maps -> full", true);
        bool cambiado = false;
        if (leido) {
            // PonLeidas has already put the entries just read in place, so the copy this scan
            // starts from is theirs.
            Escanea(monitor, carpetas, cambiado);
        } else {
            escaneo_lista = 0;
            EscaneaDesde(TListas(), monitor, carpetas, cambiado);
        }
        // A stopped scan is not saved and leaves the request flag and the last scan time as they
        // were, so the reason for scanning still holds at the next load.
        if (!TMonitorProc::HayStop(monitor)) {
            if (cambiado) {
                if (monitor) monitor->texto = "Saving Index map file";
                DString error_grabar;
                if (!GrabaIndice(error_grabar, monitor)) Warning_Orvandal(24002, error_grabar.c_str(), 0);
            }
            config.Scan_forMaps_NextTime = false;
            TTempsUTC ahora;
            ahora.Set_Ahora();
            config.LastTime_Scan_forMaps = ahora;
        }
    }
    {
        // Other threads may use the lists, hence the lock. The flag is worked out again whether or
        // not a scan ran.
        std::lock_guard<std::mutex> g(cerrojo_);
        hay_routing = 0;
        for (const auto& e : listas_.mapas)
            if (e->tipo & 0x1) hay_routing = 1;
    }
    // The order matters: if g_cargando were released first, another thread could enter Carga and
    // set ocupado, and this line would then clear it in the middle of that load.
    ocupado = 0;
    g_cargando = false;
}

bool TIndiceMapas::Refresh() {
    TMonitorProc monitor;
    // EsFicheroMapa and EsFicheroDem ask the plug-ins; a scan begun before they are loaded would
    // not recognise their files and would drop their entries.
    TListaMapasPlugIn::Inst().WaintUntillAllLoaded(&monitor);
    Carga(&monitor, false);
    return true;
}

bool TIndiceMapas::AnyadeFichero(const TStringNomFitx& fichero, bool forzar, TMonitorProc* /*monitor*/) {
    // A running scan replaces the lists when it ends, and an entry added meanwhile would be lost.
    if (ocupado) return false;
    TListas l = Copia();
    if (EsFicheroDem(fichero)) {
        auto e = std::make_shared<TDemIndex>(this);
        e->SetNombre(fichero);
        if (TLectorCabeceraDem lector = LectorDem()) {
            DString error;
            if (!lector(*e, fichero, error)) return false;
        }
        // An older entry of the same file is replaced, so the file is not listed twice.
        if (const int i = BuscaDemEn(l, fichero); i >= 0) l.dems.erase(l.dems.begin() + i);
        InsertaDem(l, std::move(e));
        Cambia(std::move(l));
        return true;
    }
    auto e = std::make_shared<TChartIndex>(this);
    DString error;
    const bool ok = e->LeeEx(fichero, error, nullptr, true, "");
    // With forzar a file that cannot be read is still added, under its path.
    if (!ok && !forzar) return false;
    e->PonFichero(ok && e->Nombre().strlen() > 0 ? e->Nombre() : fichero);
    e->vectorial.reset();
    const int i = BuscaMapaEn(l, e->Nombre());
    // With forzar an entry that is already there is left as it was; the working copy is thrown
    // away and the call counts as done.
    if (forzar && i >= 0) return true;
    if (i >= 0) l.mapas.erase(l.mapas.begin() + i);
    for (const DString& c : CarpetasMapas()) {
        int len = 0;
        // A file inside one of the map folders asks for a scan at the next load, where files that
        // came with it are found too.
        if (c.strlen() > 0 && fichero.Es_Archivo_Hijo(TStringNomFitx(c.c_str()), len))
            Config().Scan_forMaps_NextTime = true;
    }
    bool ok_fecha = false;
    e->tiempo_fichero = FechaDe(fichero, ok_fecha);
    InsertaMapa(l, std::move(e));
    // The working copy is written before it replaces the index; a failed write does not keep the
    // entry from being added.
    if (fichero_valido) {
        DString error_grabar;
        GrabaIndiceDe(l, error_grabar);
    }
    Cambia(std::move(l));
    return true;
}
