// The catalogue of supported file types, the preparation of a file request by file kind, the remembered
// folder per kind, and the engine's file request through the application's chooser.
//
// The catalogue is one table read by one routine: each row gives a type code, its extensions (stored
// in the letter case written), its description (a language text by section letter and number, with
// the first letter made upper case for the track family, followed by a fixed text; or a fixed text
// alone) and its default folder. A language text missing from the loaded language file is shown as its
// letter and number ("I0"), so that a chooser never shows an empty description.
#include "model/dataset/file_types_table.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

#include "base/program_language.h"
#include "model/interfaces/shell_services.h"
#include "settings/config.h"

namespace {

// Where a row's default folder comes from. The table holds only this source, and Anyade_Subtipo
// reads the setting when the row is used, so a changed folder setting shows up at the next
// request.
enum TCarpetaTipo : uint8_t {
    kSinCarpeta,
    kCarpetasDatos,  // the whole "Directorios"/"Data" text
    kCarpetasMapas,  // the whole "Directorios"/"Maps2" text
    kCarpetaScripts, // the program folder's "scripts"
};

// One catalogue row. The extension list is cut at the commas without trimming, so it must hold no
// blanks. With letra 0, numero and mayuscula are ignored. fijo is appended to a std::string and
// must not be null.
struct TFilaCatalogo {
    int32_t tipo;
    const char* extensiones; // "," separated
    char letra;              // language section of the description's text; 0 for a fixed text alone
    int numero;
    bool mayuscula;   // first letter of the language text in upper case
    const char* fijo; // the fixed text after it (or alone)
    TCarpetaTipo carpeta;
};

// clang-format off
const TFilaCatalogo kCatalogoFileTypesTable[] = {
    {0, "trk", 'I', 0, true, " (*.trk)", kSinCarpeta},
    {1, "igc", 'I', 0, true, " (*.igc)", kSinCarpeta},
    {2, "igz", 'I', 0, true, " (*.igz)", kSinCarpeta},
    {3, "plt", 'I', 85, false, "", kSinCarpeta},
    {4, "csv", 0, 0, false, "CSV File (*.CSV)", kSinCarpeta},
    {5, "cmp", 'I', 92, false, "", kSinCarpeta},
    {6, "txt", 'E', 83, false, "", kSinCarpeta},
    {7, "aprs", 0, 0, false, "APRS logs (*.aprs)", kSinCarpeta},
    {8, "nmea", 0, 0, false, "NMEA logs (*.nmea)", kSinCarpeta},
    {9, "txt", 0, 0, false, "Text Format Tracks (*.txt)", kSinCarpeta},
    {10, "gpx", 'E', 178, false, "", kSinCarpeta},
    {11, "log", 0, 0, false, "Magellan Tracklogs (*.log)", kSinCarpeta},
    {12, "kmz,kml", 0, 0, false, "Google Earth Track Files (*.kmz, *.kml)", kCarpetasDatos},
    {13, "btrk", 'I', 0, true, " (*.btrk)", kSinCarpeta},
    {14, "tcx,crs", 'I', 0, true, " (*.tcx)", kSinCarpeta},
    {15, "border", 'I', 0, true, " (*.BORDER)", kSinCarpeta},
    {16, "json", 'I', 0, true, " (*.json)", kSinCarpeta},
    {17, "poly", 'I', 0, true, " (*.POLY)", kSinCarpeta},
    {100, "bmp", 'K', 3, false, " (*.bmp)", kSinCarpeta},
    {101, "jpg", 'K', 3, false, " (*.jpg)", kSinCarpeta},
    {103, "ecw", 'K', 3, false, " (*.ecw)", kSinCarpeta},
    {104, "tif", 'K', 3, false, " (*.tif)", kSinCarpeta},
    {105, "rmap", 0, 0, false, "Orvandal RASTER image(*.RMAP)", kSinCarpeta},
    {106, "sid", 'K', 3, false, " (*.sid)", kSinCarpeta},
    {107, "ras,rs", 'K', 3, false, " (*.ras)", kSinCarpeta},
    {110, "gif", 'K', 3, false, " (*.GIF)", kSinCarpeta},
    {112, "jp2", 'K', 3, false, "jpeg2000 (*.JP2)", kSinCarpeta},
    {190, "ico", 'I', 28, false, "", kSinCarpeta},
    {200, "mpv", 'K', 29, false, "", kSinCarpeta},
    {201, "mpvf,vmap", 0, 0, false, "Orvandal Fast Vector Maps (*.mpvf,*.vmap)", kSinCarpeta},
    {202, "imp", 'K', 2, false, " (*.imp)", kSinCarpeta},
    {203, "map", 0, 0, false, "Ozi-Exporer Maps (*.map)", kSinCarpeta},
    {204, "dbx", 0, 0, false, "Mapdekode (MapSource) Vector Maps (*.dbx)", kSinCarpeta},
    {205, "tfw", 'K', 2, false, " (*.tfw)", kSinCarpeta},
    {206, "jgw", 'K', 2, false, " (*.jgw)", kSinCarpeta},
    {207, "rmap,rtmap", 0, 0, false, "Orvandal RASTER maps (*.rmap,*.rtmap)", kSinCarpeta},
    {208, "txt", 0, 0, false, "OpenAir maps (*.txt)", kSinCarpeta},
    {210, "sid", 'K', 2, false, " MrSID (*.sid)", kSinCarpeta},
    {213, "img", 0, 0, false, "Garmin IMG Maps (*.img)", kSinCarpeta},
    {214, "hmap", 0, 0, false, "Orvandal HyperMaps (*.hmap)", kSinCarpeta},
    {215, "gml", 0, 0, false, "GML Vector Maps (*.dbx)", kSinCarpeta},
    {216, "mp", 0, 0, false, "MP Vector Maps (*.mp)", kSinCarpeta},
    {303, "dgn", 'K', 85, false, " (*.dgn)", kSinCarpeta},
    {304, "e00", 'K', 71, false, "(*.E00)", kSinCarpeta},
    {305, "shp", 'K', 71, false, "(*.shp)", kSinCarpeta},
    {306, "dwg", 'K', 70, false, " (*.dwg)", kSinCarpeta},
    {307, "dxf", 'K', 70, false, " (*.dxf)", kSinCarpeta},
    {500, "hdr", 'N', 85, false, " (*.hdr)", kSinCarpeta},
    {501, "3dr", 'E', 46, false, "(*.3DR)", kSinCarpeta},
    {502, "qdem", 0, 0, false, "Orvandal DEM (*.qdem)", kCarpetasMapas},
    {503, "dat", 0, 0, false, "RIMINI DEM Format (*.dat)", kSinCarpeta},
    {504, "txt", 'N', 134, false, "", kSinCarpeta},
    {600, "TRK,IGC,PLT,BTRK,TCX,GPX", 'I', 0, false, " (*.trk,*.igc,*.plt,*.gpx,*.tcx,*.btrk)", kCarpetasDatos},
    {601, "WPT,BWPT", 0, 0, false, "Waypoints (*.wpt,*.bwpt)", kSinCarpeta},
    {602, "IMP,MAP,RMAP,RTMAP,MPVF,VMAP", 'K', 2, false, " (*.imp,*.map,*.mpvf,*.vmap,*.rmap,*.rtmap)",
     kCarpetasMapas},
    {604, "HDR,QDEM", 'N', 85, false, " (*.hdr,*.qdem)", kCarpetasMapas},
    {700, "wpt", 'L', 0, false, "", kCarpetasDatos},
    {704, "txt", 0, 0, false, "Text Format Waypoints (*.txt)", kSinCarpeta},
    {705, "gpx", 'E', 178, false, "", kCarpetasDatos},
    {709, "loc", 0, 0, false, "Geocaching Waypoints (*.LOC)", kSinCarpeta},
    {710, "bwpt", 0, 0, false, "Waypoints BWPT (*.BWPT)", kCarpetasDatos},
    {800, "rte", 'J', 0, false, "", kCarpetasDatos},
    {801, "olc", 'I', 165, false, "", kSinCarpeta},
    {802, "txt", 'E', 83, false, "", kSinCarpeta},
    {803, "gpx", 'E', 178, false, "", kSinCarpeta},
    {804, "rte", 0, 0, false, "Magellan Routes  RTE (*.RTE)", kCarpetasDatos},
    {900, "3di", 0, 0, false, "3D Icon (*.3Di)", kSinCarpeta},
    {901, "3ds", 0, 0, false, "3D Studio Icon (*.3DS)", kSinCarpeta},
    {902, "wrl", 0, 0, false, "3D WRL (*.WRL)", kSinCarpeta},
    {1000, "*", 0, 0, false, "All files (*.*)", kSinCarpeta},
    {1100, "ovs", 0, 0, false, "Orvandal Script file (*.ovs)", kCarpetaScripts},
    {1200, "cjt", 'E', 0, false, " (*.cjt)", kCarpetasDatos},
    {1201, "gpx", 'E', 178, false, "", kCarpetasDatos},
    {1202, "kmz,kml", 0, 0, false, "Google Earth Files (*.kmz, *.kml)", kCarpetasDatos},
    {1203, "xcjt", 'E', 0, false, " (*.xcjt)", kCarpetasDatos},
    {1300, "jpg", 'W', 27, false, " (*.jpg)", kSinCarpeta},
    {1500, "hipcolrs", 0, 0, false, "Orvandal Hypsometric colors (*.hipcolrs)", kSinCarpeta},
    {1800, "JPG,PNG,BMP,SVG", 'H', 277, false, " (*.JPG,*.PNG,*.BMP,*.SVG)", kSinCarpeta},
    {1801, "WAV,WMA,MP3,OGG", 'H', 278, false, " (*.WAV,*.WMA,*.MP3,*.OGG)", kSinCarpeta},
    {1802, "AVI,3GP,MPEG,MPG,MOV,MP4,OGV", 'X', 0, false, " (*.AVI,*.3GP,*.MPEG,*.MPG,*.MOV,*.MP4,*.OGV)",
     kSinCarpeta},
    {1803, "TXT", 'G', 274, false, " (*.TXT)", kSinCarpeta},
    {1804, "HTM,HTML,XHTML", 'E', 15, false, " (*.HTM,*.HTML,*.XHTML)", kSinCarpeta},
};
// clang-format on

const TFilaCatalogo* Fila(int32_t tipo) {
    // Linear search by code. The first row with the code wins, so a second row with the same code
    // would never be reached.
    for (const TFilaCatalogo& f : kCatalogoFileTypesTable)
        if (f.tipo == tipo) return &f;
    // An unlisted code gives null, which Anyade_Subtipo takes as "add nothing".
    return nullptr;
}

// The result points into the object behind IdiomaGPS(), so the caller must not free it. A letter
// without a case gives null, and TextoIdioma then shows the code instead.
const TIdiomaSeccion* Seccion(char letra) {
    TIdiomaDefGPS& i = IdiomaGPS();
    switch (letra) {
    case 'E':
        return &i.gps;
    case 'G':
        return &i.opciones;
    case 'H':
        return &i.menu;
    case 'I':
        return &i.vuelos;
    case 'J':
        return &i.rutas;
    case 'K':
        return &i.mapas;
    case 'L':
        return &i.balizas;
    case 'N':
        return &i.relieves;
    case 'W':
        return &i.fotos;
    case 'X':
        return &i.video;
    default:
        return nullptr;
    }
}

// Language text {letter number}; its code when the loaded file lacks it.
std::string TextoIdioma(char letra, int numero) {
    const TIdiomaSeccion* s = Seccion(letra);
    const char* t = s ? s->Texto(numero) : nullptr;
    // A text that is present but empty counts as missing too.
    if (t != nullptr && t[0] != 0) return t;
    return std::string(1, letra) + std::to_string(numero);
}

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a plain char above 127 can have.
std::string Minusculas(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Shared by catalogue row 1100 and file kind 49, so that both name the same folder.
std::string CarpetaScripts() {
    TStringNomFitx f;
    f.Set_Path_ExeD("scripts");
    return f.c_str();
}

// Guards g_carpetas, which is indexed by file kind.
std::mutex g_cerrojo_carpetas;
DString g_carpetas[kNumCarpetasRecordadas];

// The chooser and its context form a pair. Both are written and read under g_mutex_puente, so a
// reader never gets the function of one registration with the context of another.
TFuncFileOpenBridge g_elegir = nullptr;
std::mutex g_mutex_puente;
void* g_contexto_elegir = nullptr;

// Builds the chooser's filter text: description and patterns alternate, split by "|" with no bar
// at the end. Row 4 alone gives "CSV File (*.CSV)|*.csv". The bar goes in front of a new pair only
// when the text already has content.
void AnyadePar(DString& filtro, const char* descripcion, const char* patrones) {
    if (filtro.strlen() > 0) filtro << "|";
    filtro << descripcion;
    filtro << "|";
    filtro << patrones;
}

} // namespace

// Adds one row to the table and one pair to the filter text, in the same order. That match lets
// the chooser's 1-based type number lead back to the row. An unknown code adds to neither, so the
// two stay in step.
void Anyade_Subtipo(TVecDatosSubtipo& tabla, int32_t tipo, DString& filtro) {
    const TFilaCatalogo* f = Fila(tipo);
    if (f == nullptr) return;
    auto* e = new TDatosSubtipo();
    e->tipo = tipo;
    std::string patrones;
    // Cuts the list at the commas. For "kmz,kml" the first pass takes "kmz" and steps past the
    // comma. The second finds no comma, takes "kml" and moves to the final zero, which ends the
    // loop. The patterns become "*.kmz;*.kml".
    for (const char* p = f->extensiones; *p;) {
        const char* fin = std::strchr(p, ',');
        const std::string ext = fin ? std::string(p, fin) : std::string(p);
        DString d(ext.c_str());
        e->extensiones.Inserta(&d);
        if (!patrones.empty()) patrones += ";";
        patrones += "*." + ext;
        p = fin ? fin + 1 : p + std::strlen(p);
    }
    std::string descripcion;
    if (f->letra != 0) {
        descripcion = TextoIdioma(f->letra, f->numero);
        // The empty test protects descripcion[0]. Only the first byte changes.
        if (f->mayuscula && !descripcion.empty())
            descripcion[0] = char(std::toupper(static_cast<unsigned char>(descripcion[0])));
    }
    // For a row with letra 0 the description is still empty here, so the fixed text becomes the
    // whole of it.
    descripcion += f->fijo;
    switch (f->carpeta) {
    case kCarpetasDatos:
        e->carpeta = Config().ListEntryText(true);
        break;
    case kCarpetasMapas:
        e->carpeta = Config().MapsListEntryText(true);
        break;
    case kCarpetaScripts:
        e->carpeta = CarpetaScripts().c_str();
        break;
    case kSinCarpeta:
        break;
    }
    // The table receives the pointer and nothing here frees it. Row and filter pair are added
    // together at the end, once both are complete.
    tabla.Inserta(e);
    AnyadePar(filtro, descripcion.c_str(), patrones.c_str());
}

// Puts an entry covering the extensions of the rows present so far at the front of both table and
// filter, so it must be called after those rows are added. Rows 700 and 705 under the title
// "Waypoints" give "Waypoints (*.wpt,*.gpx)|*.wpt;*.gpx|" followed by the old filter.
void Anyade_Combinado(TVecDatosSubtipo& tabla, const char* titulo, DString& filtro, const char* carpeta) {
    // With a single row the combined entry would only repeat it.
    if (tabla.Count() < 2) return;
    std::string lista, patrones;
    for (int i = 0; i < tabla.Count(); ++i) {
        const TDatosSubtipo& e = *tabla[i];
        for (int j = 0; j < e.extensiones.Count(); ++j) {
            // True for the last extension of the last row, so that neither list ends in a
            // separator.
            const bool ultimo = i == tabla.Count() - 1 && j == e.extensiones.Count() - 1;
            lista += "*." + std::string(e.extensiones[j]->c_str());
            patrones += "*." + std::string(e.extensiones[j]->c_str());
            if (!ultimo) {
                lista += ",";
                patrones += ";";
            }
        }
    }
    // Only the visible description is put in lower case. The patterns keep the letter case of the
    // catalogue.
    std::string descripcion = std::string(titulo ? titulo : "") + " (" + Minusculas(lista) + ")";
    // An overlong list is replaced by a general language text. The patterns stay complete, so the
    // entry still selects the same files.
    if (descripcion.size() > size_t(kMaxDescripcionCombinada)) descripcion = TextoIdioma('E', 299);
    // The new pair must come before the existing ones, so the text is built apart and then put in
    // place of the old one.
    DString nuevo(descripcion.c_str());
    nuevo << "|";
    nuevo << patrones.c_str();
    nuevo << "|";
    nuevo << filtro;
    filtro = nuevo;
    auto* e = new TDatosSubtipo();
    // The combined row carries one empty extension. Indice_Extension passes over it, so a file is
    // matched to a specific row, and PideNombreFichero does not take a default extension from it.
    DString vacia;
    e->extensiones.Inserta(&vacia);
    e->tipo = kTipoCombinado;
    e->carpeta = carpeta ? carpeta : "";
    // Inserting at 0 moves the other rows up by one, as the filter pairs were moved. Positions
    // taken before this call are no longer valid.
    tabla.Inserta(e, 0);
}

// Saving offers four formats: types 0, 1, 10 and 14. Opening offers twelve, plus the combined
// entry on request. When saving, con_combinado has no effect, because the function returns before
// it is looked at.
void Anyade_Tipos_Track(TVecDatosSubtipo& tabla, DString& filtro, bool guardar, bool con_combinado) {
    Anyade_Subtipo(tabla, 0, filtro);
    Anyade_Subtipo(tabla, 1, filtro);
    if (!guardar) Anyade_Subtipo(tabla, 13, filtro);
    Anyade_Subtipo(tabla, 10, filtro);
    Anyade_Subtipo(tabla, 14, filtro);
    if (guardar) return;
    for (int32_t t : {12, 3, 5, 6, 7, 11, 8})
        Anyade_Subtipo(tabla, t, filtro);
    // The track formats of the data plug-ins would follow here; no plug-in is loaded by this engine.
    if (con_combinado) Anyade_Combinado(tabla, TextoIdioma('I', 0).c_str(), filtro, "");
}

// Gives the 0-based row, or -1 when absent. TOpenFileNameOrvan::tipo counts from 1, so callers add
// one.
int Indice_Tipo(const TVecDatosSubtipo& tabla, int32_t tipo) {
    for (int i = 0; i < tabla.Count(); ++i)
        if (tabla[i]->tipo == tipo) return i;
    return -1;
}

// The first matching row wins, so the order in which a kind adds its rows decides shared
// extensions. Kind 54 adds routes before tracks, so a .gpx name finds route type 803 and not track
// type 10. A name without an extension gives -1.
int Indice_Extension(const TVecDatosSubtipo& tabla, const TStringNomFitx& fichero, int modo) {
    const char* ext = fichero.extension();
    if (ext == nullptr || ext[0] == 0) return -1;
    for (int i = 0; i < tabla.Count(); ++i) {
        const TDatosSubtipo& e = *tabla[i];
        // modo -1 accepts rows of any kind. Otherwise a row must belong to the kind or be still
        // unmarked (-1).
        if (modo != -1 && e.modo != modo && e.modo != -1) continue;
        for (int j = 0; j < e.extensiones.Count(); ++j) {
            const char* x = e.extensiones[j]->c_str();
            // The x[0] test skips an empty extension, such as the combined row's.
            if (x[0] != 0 && fichero.es_extension(x)) return i;
        }
    }
    return -1;
}

int32_t Tipo_Extension(const TVecDatosSubtipo& tabla, const TStringNomFitx& fichero, int modo) {
    const int i = Indice_Extension(tabla, fichero, modo);
    return i < 0 ? -1 : tabla[i]->tipo;
}

// Marks only rows that have no kind yet, so rows already marked in a table filled by several calls
// keep their first kind.
void Marca_Modo(TVecDatosSubtipo& tabla, int modo) {
    for (int i = 0; i < tabla.Count(); ++i)
        if (tabla[i]->modo == -1) tabla[i]->modo = modo;
}

// A kind out of range is ignored, and a null folder clears the entry.
void SetUltimaCarpeta(int modo, const char* carpeta) {
    if (modo < 0 || modo >= kNumCarpetasRecordadas) return;
    std::lock_guard<std::mutex> l(g_cerrojo_carpetas);
    g_carpetas[modo] = carpeta ? carpeta : "";
}

// The returned object is built before the lock is released, so a writer cannot change the entry
// meanwhile.
DString UltimaCarpeta(int modo) {
    if (modo < 0 || modo >= kNumCarpetasRecordadas) return DString();
    std::lock_guard<std::mutex> l(g_cerrojo_carpetas);
    return g_carpetas[modo];
}

void BorraUltimasCarpetas() {
    std::lock_guard<std::mutex> l(g_cerrojo_carpetas);
    for (int i = 0; i < kNumModosFichero; ++i)
        g_carpetas[i].Vacia();
}

// Fills the filter, type table, default extension and folders for one file kind. Many branches
// append to filtro, tabla and extension, so the caller must pass them empty. carpetas and nombre
// are set by some kinds only and otherwise keep what the caller gave. An unknown kind returns
// false and leaves carpeta and tabla alone.
bool Datos_Tipo_Fichero(int modo, DString& filtro, DString& extension, DString& carpeta, DString& carpetas,
                        DString& nombre, bool guardar, const TStringNomFitx& actual, TVecDatosSubtipo& tabla,
                        int& filtro_seleccionado) {
    filtro_seleccionado = 0;
    // The kind's own start folder, used only when no folder is remembered for it.
    std::string respaldo;
    const bool abrir = !guardar;
    // These read the settings when called, so a branch pays only for what it needs. They return
    // std::string so that branches can join folder lists with ";".
    auto datos = [] { return std::string(Config().ListEntryText(true).c_str()); };
    auto primer_dato = [] { return std::string(Config().ListEntryText(false).c_str()); };
    auto mapas = [] { return std::string(Config().MapsListEntryText(true).c_str()); };
    auto primer_mapa = [] { return std::string(Config().MapsListEntryText(false).c_str()); };
    // Folders shared by the waypoint, route and collection kinds. It captures by reference, so it
    // writes straight to respaldo and carpetas.
    auto como_balizas = [&] {
        respaldo = primer_dato();
        carpetas = datos().c_str();
    };
    switch (modo) {
    case 0: {
        Anyade_Tipos_Track(tabla, filtro, guardar, true);
        const char* ext = actual.extension();
        // The proposed name's own extension goes before "trk". It is put in lower case at the end,
        // so "a.GPX" gives "gpx".
        extension = ext && ext[0] ? ext : "trk";
        respaldo = primer_dato();
        carpetas = datos().c_str();
        nombre = DString(Config().RecentFiles.Last_Track);
        break;
    }
    case 1:
        Anyade_Subtipo(tabla, 9, filtro);
        Anyade_Subtipo(tabla, 1000, filtro);
        break;
    case 2:
        Anyade_Subtipo(tabla, 202, filtro);
        Anyade_Subtipo(tabla, 201, filtro);
        // These map formats are offered for opening only.
        if (abrir) {
            Anyade_Subtipo(tabla, 207, filtro);
            Anyade_Subtipo(tabla, 214, filtro);
        }
        Anyade_Subtipo(tabla, 502, filtro);
        Anyade_Combinado(tabla, TextoIdioma('K', 2).c_str(), filtro, "");
        respaldo = primer_mapa();
        carpetas = mapas().c_str();
        break;
    case 3:
    case 28:
        Anyade_Subtipo(tabla, 100, filtro);
        if (modo == 28 && abrir) Anyade_Subtipo(tabla, 110, filtro);
        // Kind 3, and kind 28 when saving, have a single row here, so no combined entry appears.
        Anyade_Combinado(tabla, TextoIdioma('K', 3).c_str(), filtro, "");
        break;
    case 4:
        Anyade_Subtipo(tabla, 700, filtro);
        Anyade_Subtipo(tabla, 705, filtro);
        Anyade_Combinado(tabla, "Waypoints", filtro, "");
        extension = "wpt";
        como_balizas();
        break;
    case 5:
    case 54:
        Anyade_Subtipo(tabla, 800, filtro);
        if (abrir) {
            Anyade_Subtipo(tabla, 801, filtro);
            Anyade_Subtipo(tabla, 802, filtro);
        }
        Anyade_Subtipo(tabla, 803, filtro);
        if (modo == 54) {
            // No combined entry is asked for here, because the next call makes one over routes and
            // tracks together. With two, the second would take in the empty extension of the first
            // as a bare "*.".
            Anyade_Tipos_Track(tabla, filtro, guardar, false);
            Anyade_Combinado(tabla, "Routes & Tracks", filtro, "");
        }
        extension = "rte";
        como_balizas();
        break;
    case 6:
        // A filter written by hand leaves the type table empty. No type can then be preselected,
        // and PideNombreFichero returns subtipo -1 for this kind.
        filtro = TextoIdioma('G', 33).c_str();
        filtro << "|*.txt";
        extension = "txt";
        break;
    case 9:
        filtro = TextoIdioma('E', 15).c_str();
        filtro << " (*.htm,*.html,*.xhtml)|*.htm;*.html";
        extension = "html";
        break;
    case 11:
        for (int32_t t : {1200, 1201, 1202})
            Anyade_Subtipo(tabla, t, filtro);
        Anyade_Combinado(tabla, TextoIdioma('H', 27).c_str(), filtro, "");
        extension = "cjt";
        como_balizas();
        break;
    case 12:
        Anyade_Subtipo(tabla, 502, filtro);
        Anyade_Combinado(tabla, TextoIdioma('N', 85).c_str(), filtro, "");
        extension << "qdem";
        respaldo = mapas();
        break;
    case 14:
    case 19:
        Anyade_Subtipo(tabla, 502, filtro);
        respaldo = mapas();
        break;
    case 22:
        filtro = TextoIdioma('K', 2).c_str();
        filtro << "(*.imp)|*.imp";
        extension = "imp";
        respaldo = primer_mapa();
        break;
    case 24:
        Anyade_Subtipo(tabla, 202, filtro);
        Anyade_Subtipo(tabla, 214, filtro);
        extension = "imp";
        respaldo = primer_mapa();
        break;
    case 29:
        for (int32_t t : {100, 112, 207})
            Anyade_Subtipo(tabla, t, filtro);
        extension = "bmp";
        respaldo = primer_mapa();
        break;
    case 30:
        respaldo = primer_mapa();
        break;
    case 31:
        Anyade_Subtipo(tabla, 207, filtro);
        break;
    case 38:
        filtro = TextoIdioma('E', 125).c_str();
        filtro << "|*.WAV|Executable files (*.exe)|*.EXE";
        extension << "wav";
        break;
    case 39:
        filtro = "Executable files (*.exe)|*.EXE";
        extension << "exe";
        break;
    case 41: {
        for (int32_t t : {602, 1200, 1201, 1202, 600, 601, 709, 800, 502, 1801, 1802, 1804})
            Anyade_Subtipo(tabla, t, filtro);
        // The same text serves as the kind's start folder and as the combined row's folder, since
        // Prepara_OpenFileName prefers a row's folder over the kind's.
        respaldo = datos() + ";" + mapas();
        // The combined entry comes even when saving; Anyade_Combinado itself skips a lone entry.
        Anyade_Combinado(tabla, "Orvandal Files", filtro, respaldo.c_str());
        filtro_seleccionado = Config().Last_Open_Format;
        break;
    }
    case 43:
        filtro << "All files (*.*)|*.*";
        respaldo = datos();
        break;
    case 44:
        filtro << "All files (*.*)|*.*";
        break;
    case 46: {
        filtro << TextoIdioma('H', 278).c_str();
        filtro << " (*.wav;*.wma;*.mp3;*.ogg)|*.WAV;*.WMA;*.MP3;*.OGG";
        TStringNomFitx sonidos;
        sonidos.Set_Path_ExeD("symbols");
        // The program's own sounds come first in the list, then the data folders.
        std::string s = std::string(sonidos.c_str()) + "/sounds";
        respaldo = s + ";" + datos();
        break;
    }
    case 48:
        Anyade_Subtipo(tabla, 704, filtro);
        Anyade_Subtipo(tabla, 1000, filtro);
        break;
    case 49:
        Anyade_Subtipo(tabla, 1100, filtro);
        respaldo = CarpetaScripts();
        break;
    case 50:
        Anyade_Subtipo(tabla, 101, filtro);
        extension = "photo";
        respaldo = primer_dato();
        carpetas = datos().c_str();
        break;
    case 56:
        for (int32_t t : {1800, 1801, 1802, 1803, 1804, 1000})
            Anyade_Subtipo(tabla, t, filtro);
        respaldo = datos();
        break;
    case 57:
        Anyade_Subtipo(tabla, 1201, filtro);
        Anyade_Subtipo(tabla, 1202, filtro);
        Anyade_Combinado(tabla, TextoIdioma('H', 27).c_str(), filtro, "");
        extension = "gpx";
        como_balizas();
        break;
    default:
        return false; // a kind outside the table fills nothing
    }
    // The folder last used for this kind goes first, then the kind's own, and otherwise none.
    const DString recordada = UltimaCarpeta(modo);
    if (recordada.strlen() > 0)
        carpeta = recordada;
    else if (!respaldo.empty())
        carpeta = respaldo.c_str();
    else
        carpeta.Vacia();
    extension = Minusculas(extension.c_str()).c_str();
    // Done after all rows are in, so the combined one is marked too.
    Marca_Modo(tabla, modo);
    return true;
}

// Passing a null function removes the chooser, and PideNombreFichero then reports an error instead
// of asking.
void SetCallbackFileOpen_Bridge(TFuncFileOpenBridge funcion, void* contexto) {
    std::lock_guard<std::mutex> g(g_mutex_puente);
    g_elegir = funcion;
    g_contexto_elegir = contexto;
}

bool HayCallbackFileOpen_Bridge() {
    std::lock_guard<std::mutex> g(g_mutex_puente);
    return g_elegir != nullptr;
}

// Turns a request into the chooser's data without showing anything. p.tipo is 1-based, with 0 for
// no preselected type. On false, p has already been partly cleared.
bool Prepara_OpenFileName(TOpenFileNameOrvan& p, int tipo_fichero, const char* nombre, int modo, const char* titulo,
                          int32_t tipo_id) {
    p.solo_carpeta = Config().never_show_other_folders;
    const bool guardar = modo >= 2 && modo <= 4;
    TStringNomFitx propuesto(nombre ? nombre : "");
    DString carpetas, nombre_defecto;
    int seleccionado = 0;
    // Datos_Tipo_Fichero appends, so leftovers of an earlier request in p would end up in the new
    // filter.
    p.tipos.Vacia();
    p.filtro.Vacia();
    p.extension.Vacia();
    DString carpeta;
    if (!Datos_Tipo_Fichero(tipo_fichero, p.filtro, p.extension, carpeta, carpetas, nombre_defecto, guardar, propuesto,
                            p.tipos, seleccionado))
        return false;
    const char* ext = propuesto.extension();
    const bool con_ext = ext != nullptr && ext[0] != 0;
    // When saving, the extension of the proposed name replaces the kind's default.
    if (guardar && con_ext) p.extension = Minusculas(ext).c_str();
    p.tipo = 0;
    // A type asked for by code goes before the name's extension. Type 10 in kind 0 gives 5 when
    // opening (combined, trk, igc, btrk, gpx) but 3 when saving, so the number has no meaning
    // without its table.
    const int por_id = tipo_id >= 0 ? Indice_Tipo(p.tipos, tipo_id) : -1;
    if (por_id >= 0) {
        p.tipo = por_id + 1;
    } else if (guardar && propuesto.strlen() > 0 && con_ext) {
        const int por_ext = Indice_Extension(p.tipos, propuesto, tipo_fichero);
        if (por_ext >= 0) {
            p.tipo = por_ext + 1;
            // The preselected type now stands for the extension, and PideNombreFichero puts it
            // back. Saving "home.gpx" as kind 4 gives p.tipo 3 and the name "home".
            propuesto.Elimina_Ultima_Extension();
        }
    }
    p.modo = modo;
    p.nombre = propuesto.c_str();
    p.titulo = titulo ? titulo : "";
    p.carpeta = carpeta;
    // In these two save modes folder and name travel apart. The name loses folder and extension,
    // and its folder becomes the start folder only when both parts are present.
    if (modo == 2 || modo == 4) {
        DString dir, fitx;
        propuesto.Separa_Path_Fitx(dir, fitx);
        TStringNomFitx solo(fitx.c_str());
        const DString sin_ext = solo.nom_fitx_sinext();
        if (!dir.IsEmpty() && !sin_ext.IsEmpty()) p.carpeta = dir;
        p.nombre = sin_ext;
    }
    p.carpetas_tipo.Vacia();
    // One field per row, each closed by "|", with empty folders kept so that the position still
    // matches the row. Saving kind 5 gives the data folders for row 800 and an empty field for row
    // 803.
    for (int i = 0; i < p.tipos.Count(); ++i)
        p.carpetas_tipo << p.tipos[i]->carpeta << "|";
    // The start folder is the preselected type's (the first type's without one).
    const int indice = p.tipo > 0 ? p.tipo - 1 : 0;
    // This comes last, so a row with a folder overrides both the remembered folder and the one
    // taken from the name. Rows without one leave the earlier choice.
    if (p.tipos.Existe(indice) && !p.tipos[indice]->carpeta.IsEmpty()) p.carpeta = p.tipos[indice]->carpeta;
    return true;
}

// Asks for a file name and waits for the answer. On false, nombre is unchanged and subtipo is -1.
// On success the folder is remembered for the kind and the file goes to the recent list.
bool PideNombreFichero(int modo, TStringNomFitx& nombre, int apertura, const char* titulo, int tipo_preferido,
                       int32_t& subtipo) {
    subtipo = -1;
    TFuncFileOpenBridge elegir = nullptr;
    void* contexto = nullptr;
    {
        // The pair is copied and the lock released before the chooser runs. std::mutex is not
        // recursive, so a chooser that registered or queried the bridge while it was held would
        // block itself.
        std::lock_guard<std::mutex> g(g_mutex_puente);
        elegir = g_elegir;
        contexto = g_contexto_elegir;
    }
    TOpenFileNameOrvan p;
    if (!Prepara_OpenFileName(p, modo, nombre.c_str(), apertura, titulo, tipo_preferido)) return false;
    if (elegir == nullptr) {
        ServiciosFachada().MensajeUsuario(kErrorSinSelectorFicheros, titulo, MENSAJE_ERROR);
        return false;
    }
    // The answer is read from p as soon as the call returns, so the chooser must finish before
    // returning.
    p.sincrono = true;
    elegir(contexto, p);
    if (!p.aceptado || p.nombre.IsEmpty()) return false;
    TStringNomFitx elegido(p.nombre.c_str());
    DString ext_defecto = p.extension;
    // Back from the 1-based number to the row. With 0 the index is -1.
    const int indice = p.tipo - 1;
    if (p.tipos.Existe(indice)) {
        const TDatosSubtipo& t = *p.tipos[indice];
        // The chosen row's first extension replaces the default, unless it is empty or "*", which
        // cannot end a file name. Row 600 gives "trk".
        if (t.extensiones.Count() > 0 && t.extensiones[0]->strlen() > 0 && std::strcmp(t.extensiones[0]->c_str(), "*"))
            ext_defecto = Minusculas(t.extensiones[0]->c_str()).c_str();
        subtipo = t.tipo;
        // Stored as the 1-based number, not as the type code.
        if (modo == kModoUltimoFormato) Config().Last_Open_Format = p.tipo;
    }
    const char* ext = elegido.extension();
    // An extension the user typed is kept, even if it differs from the chosen type's.
    if ((ext == nullptr || ext[0] == 0) && !ext_defecto.IsEmpty()) elegido.Cambia_Ext(ext_defecto.c_str());
    // Must follow the line above, which may have just added the extension. Opening kind 4 with "a"
    // and no type number gives "a.wpt" and so type 700.
    if (subtipo < 0) subtipo = Tipo_Extension(p.tipos, elegido, modo);
    DString carpeta, fitx;
    elegido.Separa_Path_Fitx(carpeta, fitx);
    SetUltimaCarpeta(modo, carpeta.c_str());
    nombre = elegido;
    Anyade_Reciente(nombre.c_str(), "");
    return true;
}

// Does nothing for an empty name or when the setting turns the recent list off.
void Anyade_Reciente(const char* fichero, const char* marca) {
    if (fichero == nullptr || fichero[0] == 0 || !Config().SaveRecents) return;
    // The mark "#" passes false as AddFile's second argument. Any other mark, or null, passes
    // true.
    const bool tal_cual = marca != nullptr && std::strcmp(marca, "#") == 0;
    Config().RecentFiles.AddFile(fichero, !tal_cual);
}
