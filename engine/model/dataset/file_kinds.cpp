/*
 * Decides from a file's extension which kind of object it holds, answering an OBJ_ code or -1. The
 * extension is trimmed and put in upper case once, then compared with one list after another, and
 * the first match wins. Some extensions stand in several lists, so the order of the tests and the
 * caller's hint settle those cases. File contents are not read; only the folder test asks the file
 * system.
 */
#include "model/dataset/file_kinds.h"

#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>

#include "model/interfaces/element_types.h"
#include "platform/file_system.h"

namespace {

// The comparison is exact and case-sensitive, so ext must be non-null and already in upper case.
bool Una(const char* ext, std::initializer_list<std::string_view> lista) {
    for (std::string_view e : lista)
        if (e == ext) return true;
    return false;
}

std::string ExtensionNormalizada(const TStringNomFitx& fichero) {
    std::string e = fichero.extension() ? fichero.extension() : "";
    size_t ini = e.find_first_not_of(" \t");
    if (ini == std::string::npos) return {};
    e = e.substr(ini, e.find_last_not_of(" \t") - ini + 1);
    for (char& c : e)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return e;
}

} // namespace

bool EsFicheroTrack(const TStringNomFitx&, const char* ext) {
    return Una(ext, {"TRK", "IGC", "PLT", "CMP", "FLG", "TXT", "HRM", "NMEA", "LOG", "IGZ", "APRS", "TCX", "BTRK",
                     "CRS", "GPX"});
}

bool EsFicheroWaypoints(const TStringNomFitx&, const char* ext) {
    return Una(ext, {"WPT", "MRK", "UPT", "LOC", "BWPT", "TXT"});
}

bool EsFicheroMapa(const TStringNomFitx&, const char* ext) {
    return Una(
        ext, {"IMP", "MAP", "MPV", "MPR", "KAP", "GEO", "DBX", "MPVF", "RMAP", "HMAP", "GML", "VMAP", "RTMAP", "TXT"});
}

int FileKindByExtension(const TStringNomFitx& fichero, int kind_known, int hint, bool no_folder_test) {
    if (kind_known != -1) return kind_known;
    const std::string e = ExtensionNormalizada(fichero);
    const char* ext = e.c_str();
    // The hints must be tried before the general lists: TXT is a track with hint 0, a waypoint
    // list with hint 4 and plain text otherwise.
    if (hint == 0 && EsFicheroTrack(fichero, ext)) return OBJ_TRACK;
    if (hint == 4 && EsFicheroWaypoints(fichero, ext)) return OBJ_LISTA_BALIZAS;
    if (Una(ext, {"JPG", "BMP", "PNG", "SVG"})) return OBJ_FOTO;
    if (Una(ext, {"TXT", "HTM", "HTML", "XHTML"})) return OBJ_TEXTO;
    if (EsFicheroMapa(fichero, ext)) return OBJ_MAPA;
    if (EsFicheroWaypoints(fichero, ext)) return OBJ_LISTA_BALIZAS;
    if (Una(ext, {"RTE"})) return OBJ_RUTA;
    if (Una(ext, {"PRF", "CJT", "XCJT"})) return OBJ_ESPACIO_TRABAJO;
    if (Una(ext, {"GPX", "KMZ", "KML"})) return OBJ_FICHERO_GPX;
    if (EsFicheroTrack(fichero, ext)) return OBJ_TRACK;
    if (Una(ext, {"ZNA"})) return OBJ_ZONA;
    if (Una(ext, {"3DR", "HDR", "DAT", "QDEM"})) return OBJ_RELIEVE;
    // A folder called "a.jpg" has already been taken as a photo above, while "a.mp4" is still
    // recognised as a folder because the video list comes later.
    if (!no_folder_test && orvan_platform::IsDirectory(fichero.c_str())) return OBJ_CARPETA_FOTOS;
    if (Una(ext, {"AVI", "WMV", "MPG", "MPEG", "ASF", "VOB", "3GP", "MOV", "MP4", "OGV"})) return OBJ_VIDEO;
    if (Una(ext, {"WAV", "WMA", "MP3", "OGG"})) return OBJ_SONIDO;
    if (Una(ext, {"POL"})) return OBJ_POLAR;
    if (Una(ext, {"WRL"})) return OBJ_MODELO_3D;
    if (Una(ext, {"RDS"})) return OBJ_RADARES;
    if (Una(ext, {"OVS"})) return OBJ_VISTA_OVS;
    return -1;
}
