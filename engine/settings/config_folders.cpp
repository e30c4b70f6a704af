// The data folders of the settings table: resolving the folder settings of section "Directorios" and
// creating the folders (Crea_Carpetas, run at start-up and after a factory reset), and the folder macros
// that stored file names begin with ("$(OrvandalTracks)/a.trk"), expanded before a file is opened and put
// back before a name is stored.
//
// Where the folders lie on this system (see config.h): the program folder is the installed tree and is
// never written; the writable "SarvikData" tree (Data, Maps, Radars, POI) lies in the data root. A folder
// is created only when its name is absolute, has no ".." part and fits in a path; anything else is
// refused with a log line, so a damaged settings file cannot make folders elsewhere.
#include "settings/config_folders.h"

#include <exception>
#include <initializer_list>
#include <memory>
#include <string>

#include "base/file_name.h"
#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/system_helpers.h"
#include "platform/dir_listing.h"
#include "settings/config.h"

namespace {

using Str = std::string;

// The longest path the system takes (PATH_MAX less its terminating zero).
constexpr size_t kMaxRuta = 4095;
// How much of a refused path a log line shows.
constexpr size_t kMaxRutaEnLog = 300;
// The handheld's built-in flash store, which the storage-card enumeration reports like a card.
constexpr const char* kAlmacenInterno = "iPAQ File Store";

constexpr const char* kCarpetaSimbolos = "symbols";
constexpr const char* kCarpetaMapas = "Maps";
constexpr const char* kCarpetaMapasPrograma = "maps"; // the maps shipped in the program folder
constexpr const char* kCarpetaDatos = "Data";
constexpr const char* kCarpetaRadares = "Radars";
constexpr const char* kCarpetaPOI = "POI";
constexpr const char* kCarpetaTracklog = "Tracklog/";
constexpr const char* kCarpetaPapelera = "trash";
constexpr const char* kCarpetaTemporal = "temp";
constexpr const char* kCarpetaCache = "temp/cache";
constexpr const char* kCarpetaIconosPlay = "IconsPlay";
constexpr const char* kCarpetaSimbolos3D = "3D";

// Indexes of the macro table whose folders are not plain known folders.
enum : int {
    kMacroSimbolos = 0,
    kMacroPrograma = 1,
    kMacroDatosApp = 2,
    kMacroTracks = 3,
    kMacroWpts = 4,
    kMacroRutas = 5,
    kMacroMapas = 6,
    kMacroDescargas = 7,
    kMacroRadares = 8,
    kMacroPOIs = 9,
    kMacroRadaresDescarga = 10,
    kMacroMisDocs = 11,
    kMacroAppMain = 12,
};

bool EsSep(char c) {
    return TStringNomFitx::EsSeparador(c);
}

Str SinSeparadorFinal(Str s) {
    while (s.size() > 1 && EsSep(s.back()))
        s.pop_back();
    return s;
}

// folder, one '/' and name; empty when the folder is unknown (a name must never land in "/").
Str Une(const Str& carpeta, const Str& nombre) {
    if (carpeta.empty()) return Str();
    Str s = carpeta;
    if (!EsSep(s.back())) s += '/';
    return s + nombre;
}

bool TienePuntosDobles(const Str& s) {
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = i;
        while (j < s.size() && !EsSep(s[j]))
            ++j;
        if (j - i == 2 && s[i] == '.' && s[i + 1] == '.') return true;
        i = j + 1;
    }
    return false;
}

// Why a folder may not be created; null when it may.
const char* MotivoNoCreable(const Str& s) {
    if (s.empty()) return "no folder";
    if (!EsSep(s[0])) return "not an absolute folder";
    if (s.size() > kMaxRuta) return "path too long";
    if (TienePuntosDobles(s)) return "'..' in the path";
    return nullptr;
}

void Registra(const char* que, const Str& ruta, const char* motivo) {
    DString t(que);
    t << " \"" << ruta.substr(0, kMaxRutaEnLog).c_str() << (ruta.size() > kMaxRutaEnLog ? "..." : "")
      << "\": " << motivo;
    RegistraComun(t.c_str(), true);
}

// Both texts equal over the length of b, '/' and '\' taken as one; letter case significant.
bool EmpiezaPor(const Str& s, const Str& b) {
    if (b.empty() || s.size() < b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (s[i] != b[i] && !(EsSep(s[i]) && EsSep(b[i]))) return false;
    return true;
}

int ReemplazaTodo(Str& s, const Str& de, const Str& a) {
    int n = 0;
    for (size_t at = s.find(de); at != Str::npos; at = s.find(de, at + a.size())) {
        s.replace(at, de.size(), a);
        ++n;
    }
    return n;
}

bool ExisteRuta(const Str& ruta) {
    TStringNomFitx f(ruta.c_str());
    return TFitxUtils::Existe_Carpeta(f) || TFitxUtils::Verifica_Existencia_Archivo(f);
}

bool ExisteCarpeta(const Str& ruta) {
    return !ruta.empty() && TFitxUtils::Existe_Carpeta(TStringNomFitx(ruta.c_str()));
}

Str CarpetaPrograma() {
    DString exe = TCarpetasConocidas::Ret_Path_Exe();
    if (exe.IsEmpty()) exe = TCarpetasConocidas::Busca_Path_Exe();
    return SinSeparadorFinal(exe.c_str());
}

Str RaizDatos() {
    return SinSeparadorFinal(TCarpetasConocidas::Ret_Path_AppData().c_str());
}

// The writable tree "SarvikData" of the data root, or its sub-folder.
Str ArbolDatos(const char* sub) {
    Str s = Une(RaizDatos(), TConfig::kCarpetaSarvikData);
    return sub && *sub && !s.empty() ? Une(s, sub) : s;
}

// A folder of our own tree in the data root, with every missing parent.
bool CreaEnArbolDatos(const Str& carpeta) {
    if (const char* motivo = MotivoNoCreable(carpeta)) {
        Registra("TConfig::Crea_Carpetas: folder not created", carpeta, motivo);
        return false;
    }
    if (TFitxUtils::Crea_Carpeta(TStringNomFitx(carpeta.c_str()))) return true;
    Registra("TConfig::Crea_Carpetas: folder not created", carpeta, "cannot be made");
    return false;
}

// Creates the folder of a text setting as CreateFolderWithParent does.
void CreaCarpetaDe(TstringConfig& ajuste) {
    TStringNomFitx f(ajuste.d_str().c_str());
    CreateFolderWithParent(f);
}

} // namespace

const char* const TConfig::kMacrosCarpeta[TConfig::kNumMacrosCarpeta] = {
    "$(OrvandalSymbols)",        "$(Orvandal)",       "$(OrvandalData)",      "$(OrvandalTracks)", "$(OrvandalWpts)",
    "$(OrvandalRoutes)",         "$(OrvandalMaps)",   "$(OrvandalDownloads)", "$(OrvandalRadars)", "$(OrvandalPOIs)",
    "$(OrvandalRadarsDownload)", "$(OrvandalMyDocs)", "$(OrvandalAppMain)"};

// ---- Creating folders ---------------------------------------------------------------------------

int CreateFolderWithParent(TStringNomFitx& carpeta) {
    const Str ruta = carpeta.nom_total();
    if (ExisteCarpeta(ruta)) return 1;
    if (const char* motivo = MotivoNoCreable(ruta)) {
        Registra("CreateFolderWithParent: folder not created", ruta, motivo);
        return 0;
    }
    const Str sin_final = SinSeparadorFinal(ruta);
    if (orvan_platform::MakeFolder(sin_final.c_str())) return 1;
    TStringNomFitx padre(sin_final.c_str());
    padre.cd("..", false);
    const Str ruta_padre = SinSeparadorFinal(padre.nom_total());
    if (ruta_padre.size() < sin_final.size() && !ruta_padre.empty() && orvan_platform::MakeFolder(ruta_padre.c_str()) &&
        orvan_platform::MakeFolder(sin_final.c_str()))
        return 1;
    Registra("CreateFolderWithParent: folder not created", ruta, "cannot be made");
    return 0;
}

bool AddStorageCardMapFolders(TFolderListConfig& mapas) {
    bool anyadida = false;
    TFindDataFlashCard fd;
    std::unique_ptr<TBusquedaFlashCard> busqueda = ShellFindFirstFlashCard(fd);
    if (!busqueda) return false;
    do {
        // A card is added by its mount point: there is no root folder that holds the cards by name.
        const DString ruta = fd.ruta;
        if (fd.cFileName.IsEmpty() || ruta.IsEmpty() || fd.cFileName == kAlmacenInterno) continue;
        bool ya_esta = false;
        for (int i = 0; i < mapas.Numero() && !ya_esta; ++i)
            ya_esta = mapas.Carpeta(i).strstr(ruta.c_str()) >= 0;
        if (ya_esta) continue;
        mapas.Anyade(ruta);
        anyadida = true;
    } while (ShellFindNextFlashCard(busqueda.get(), fd));
    return anyadida;
}

bool AddStorageCardMapFolders() {
    return AddStorageCardMapFolders(Config().Maps2);
}

// ---- The folder settings ------------------------------------------------------------------------

void TConfig::EnsureFolderSetting(TstringConfig& ajuste, const char* nombre, unsigned base) {
    const DString actual = ajuste.d_str();
    if (!actual.IsEmpty() && actual[0] != '.') return;
    const Str n = nombre ? nombre : "";
    Str carpeta;
    if (base == kBaseCarpetaPrograma)
        carpeta = Une(CarpetaPrograma(), n + "/");
    else if (base == kBaseCarpetaDatos || base == kBaseCarpetaDatosAlt)
        carpeta = Une(RaizDatos(), n + "/");
    else
        carpeta = n;
    TStringNomFitx f(carpeta.c_str());
    f.Arregla_dir_carac();
    bool ok;
    if (base == kBaseCarpetaPrograma) {
        ok = ExisteCarpeta(f.nom_total());
        if (!ok) Registra("TConfig::EnsureFolderSetting: no folder", f.nom_total(), "missing in the program folder");
    } else {
        ok = CreateFolderWithParent(f) != 0;
    }
    ajuste = ok ? f.nom_total() : "";
}

void TConfig::Crea_Carpetas(bool) {
    try {
        // Extra fonts: the setting always ends up expanded.
        {
            TStringNomFitx fuentes(dir_fonts_extended2.d_str().c_str());
            Decodifica_MacrosOrvandal(fuentes);
            dir_fonts_extended2 = fuentes.nom_total();
            CreateFolderWithParent(fuentes);
        }
        EnsureFolderSetting(IconosBalizas_Tot_2, kCarpetaSimbolos, kBaseCarpetaPrograma);

        Maps2.Parse(false);
        if (Maps2.Numero() == 0) {
            const Str mapas = ArbolDatos(kCarpetaMapas);
            if (!mapas.empty()) Maps2.Anyade(DString(mapas.c_str()));
            // The demonstration maps: those the data root was seeded with, and those shipped with the program.
            for (const Str& demo : {Une(RaizDatos(), kCarpetaMapas), Une(CarpetaPrograma(), kCarpetaMapasPrograma)})
                if (ExisteCarpeta(demo) && demo != mapas) Maps2.Anyade(DString(demo.c_str()));
            AddStorageCardMapFolders(Maps2);
            Maps2.Store();
        }

        Data.Parse(false);
        if (Data.Numero() == 0 || Data.Carpeta(0).IsEmpty() || Data.Carpeta(0) == ".") {
            const Str datos = ArbolDatos(kCarpetaDatos);
            if (!datos.empty()) {
                const Str carpeta = datos + "/";
                Data.texto = carpeta.c_str();
                // On the handheld the data tree is installed with the program; here it is made.
                CreaEnArbolDatos(carpeta);
            }
            Data.Parse(true);
        }

        if (Recorded_Tracks4 == ".") {
            Str tracks = Data.Carpeta(0).c_str();
            if (!tracks.empty()) {
                if (!EsSep(tracks.back())) tracks += '/';
                tracks += kCarpetaTracklog;
            }
            Recorded_Tracks4 = tracks.c_str();
            if (!tracks.empty()) CreaCarpetaDe(Recorded_Tracks4);
        }

        if (dir_vuelos_movingmap_backup == ".") {
            const Str papelera = Une(Recorded_Tracks4.d_str().c_str(), kCarpetaPapelera);
            if (const char* motivo = MotivoNoCreable(papelera)) {
                Registra("TConfig::Crea_Carpetas: no backup folder below", Recorded_Tracks4.d_str().c_str(), motivo);
            } else {
                dir_vuelos_movingmap_backup = papelera.c_str();
                CreaCarpetaDe(dir_vuelos_movingmap_backup);
            }
        }

        EnsureFolderSetting(Temporal, kCarpetaTemporal, kBaseCarpetaDatos);
        if (!ExisteCarpeta(Temporal.d_str().c_str())) {
            Temporal = ".";
            EnsureFolderSetting(Temporal, kCarpetaTemporal, kBaseCarpetaDatos);
        }
        EnsureFolderSetting(SpeedCams, kCarpetaRadares, kBaseCarpetaDatos);
        EnsureFolderSetting(CacheWebMaps, kCarpetaCache, kBaseCarpetaDatos);

        const Str simbolos = Une(CarpetaPrograma(), kCarpetaSimbolos);
        carpeta_iconos_play = Une(simbolos, kCarpetaIconosPlay).c_str();
        carpeta_simbolos_3d = Une(simbolos, kCarpetaSimbolos3D).c_str();

        for (TstringConfig* s : std::initializer_list<TstringConfig*>{&POIs, &SpeedCams, &Dir_Mapas_Marcos, &Temporal,
                                                                      &CacheWebMaps, &Recorded_Tracks4})
            s->Trim();
        Maps2.Parse(false);
        Data.Parse(false);
    } catch (const std::exception& e) {
        DString t("TConfig::Crea_Carpetas: stopped by ");
        t << e.what();
        RegistraComun(t.c_str(), true);
    } catch (...) {
        RegistraComun("TConfig::Crea_Carpetas: stopped by an exception", true);
    }
}

// ---- Known folders of the settings --------------------------------------------------------------

const char* TConfig::RadarsFolder(DString& out) {
    const DString s = SpeedCams.d_str();
    out = !s.IsEmpty() && ExisteCarpeta(s.c_str()) ? s : DString(ArbolDatos(kCarpetaRadares).c_str());
    return out.c_str();
}

const char* TConfig::POIsFolder(DString& out) {
    const DString s = POIs.d_str();
    out = !s.IsEmpty() && ExisteCarpeta(s.c_str()) ? s : DString(ArbolDatos(kCarpetaPOI).c_str());
    return out.c_str();
}

const char* TConfig::MyDocsDataFolder(DString& out) {
    DString docs, corto;
    if (TCarpetasConocidas::GetMyDocsPath(docs, corto) && !docs.IsEmpty())
        out = Une(SinSeparadorFinal(docs.c_str()), kCarpetaSarvikData).c_str();
    else
        out = ArbolDatos(nullptr).c_str();
    return out.c_str();
}

DString TConfig::ResolveDataRootFolder(const DString& ajuste) {
    Str s = ajuste.c_str();
    if (s.empty() || EsSep(s[0])) return ajuste;
    while (s.size() >= 2 && s[0] == '.' && EsSep(s[1]))
        s.erase(0, 2);
    if (s == ".") s.clear();
    const Str raiz = RaizDatos();
    if (raiz.empty()) return DString();
    return DString((s.empty() ? raiz + "/" : Une(raiz, s)).c_str());
}

const char* TConfig::TracksFolder(DString& out) {
    const DString s = Recorded_Tracks4.d_str();
    if (s.IsEmpty() || s == ".")
        out = Une(ArbolDatos(kCarpetaDatos), kCarpetaTracklog).c_str();
    else
        out = ResolveDataRootFolder(s);
    return out.c_str();
}

const char* TConfig::TracksBackupFolder(DString& out) {
    const DString s = dir_vuelos_movingmap_backup.d_str();
    if (s.IsEmpty() || s == ".") {
        DString tracks;
        out = Une(TracksFolder(tracks), kCarpetaPapelera).c_str();
    } else {
        out = ResolveDataRootFolder(s);
    }
    return out.c_str();
}

DString TConfig::ListEntryText(bool entero) {
    Data.Parse(false);
    if (!entero && Data.Numero() > 0) return Data.Carpeta(0);
    return Data.texto.d_str();
}

DString TConfig::MapsListEntryText(bool entero) {
    if (entero) return Maps2.texto.d_str();
    Maps2.Parse(false);
    return Maps2.Carpeta(0);
}

// ---- Folder macros ------------------------------------------------------------------------------

DString TConfig::MacroFolder(int indice) {
    Str carpeta;
    DString t;
    switch (indice) {
    case kMacroSimbolos:
        carpeta = Une(CarpetaPrograma(), kCarpetaSimbolos);
        break;
    case kMacroPrograma:
        carpeta = CarpetaPrograma();
        break;
    case kMacroDatosApp:
        carpeta = RaizDatos();
        break;
    case kMacroTracks:
    case kMacroWpts:
    case kMacroRutas:
    case kMacroDescargas:
        carpeta = ListEntryText(false).c_str();
        break;
    case kMacroMapas:
        carpeta = MapsListEntryText(false).c_str();
        break;
    case kMacroRadares:
    case kMacroRadaresDescarga:
        carpeta = RadarsFolder(t);
        break;
    case kMacroPOIs:
        carpeta = POIsFolder(t);
        break;
    case kMacroMisDocs:
        carpeta = MyDocsDataFolder(t);
        break;
    case kMacroAppMain:
        carpeta = TCarpetasConocidas::Ret_Path_AppMain().c_str();
        break;
    default:
        return DString();
    }
    // A folder setting not resolved yet (".") stands for no folder, and the root is no data folder.
    carpeta = SinSeparadorFinal(carpeta);
    if (carpeta.size() < 2 || !EsSep(carpeta[0])) return DString();
    return DString(carpeta.c_str());
}

bool TConfig::Decodifica_MacrosOrvandal(TStringNomFitx& ruta) {
    Str s = ruta.nom_total();
    int indice = -1;
    for (int i = 0; i < kNumMacrosCarpeta && indice < 0; ++i)
        if (s.rfind(kMacrosCarpeta[i], 0) == 0) indice = i;
    if (indice < 0) return false;
    const Str macro = kMacrosCarpeta[indice];
    if (s.size() > kMaxRuta) {
        Registra("TConfig::Decodifica_MacrosOrvandal: not expanded", s, "path too long");
        return false;
    }
    if (TienePuntosDobles(s)) {
        Registra("TConfig::Decodifica_MacrosOrvandal: not expanded", s, "'..' in the path");
        return false;
    }
    const Str carpeta = MacroFolder(indice).c_str();
    if (carpeta.empty()) return false;
    const Str resto = s.substr(macro.size());
    Str expandida = s;
    if (ReemplazaTodo(expandida, macro, carpeta) == 0) return false;
    // The writable tree of a handheld's program folder lives in the data root here.
    const Str arbol = Str("/") + kCarpetaSarvikData;
    if (indice == kMacroPrograma && EmpiezaPor(resto, arbol) &&
        (resto.size() == arbol.size() || EsSep(resto[arbol.size()])) && !ExisteRuta(expandida)) {
        const Str raiz = RaizDatos();
        if (!raiz.empty()) {
            expandida = s;
            ReemplazaTodo(expandida, macro, raiz);
        }
    }
    if (expandida.size() > kMaxRuta) {
        Registra("TConfig::Decodifica_MacrosOrvandal: not expanded", s, "path too long");
        return false;
    }
    ruta = expandida.c_str();
    ruta.Arregla_dir_carac();
    return true;
}

bool TConfig::EncodeFolderMacros(TStringNomFitx& ruta) {
    TStringNomFitx simple(ruta);
    simple.Simplifica_Path_DirsDoblePuntos();
    const Str s = simple.nom_total();
    if (s.size() > kMaxRuta) return false;
    for (int i = 0; i < kNumMacrosCarpeta; ++i) {
        const Str carpeta = MacroFolder(i).c_str();
        // The folder must end where a name part ends: "/data/Maps" is no folder of "/data/Maps2/x".
        if (!EmpiezaPor(s, carpeta)) continue;
        if (s.size() != carpeta.size() && !EsSep(s[carpeta.size()])) continue;
        ruta = (Str(kMacrosCarpeta[i]) + s.substr(carpeta.size())).c_str();
        return true;
    }
    return false;
}
