// OziExplorer map files (".MAP", read only) as calibrations of a map (map.h).
//
// Layout (text, fields separated by commas, numbered from 1):
//   line 1  contains "OziExplorer"          line 2  title (ignored)
//   line 3  image path                      line 4  ignored
//   line 5  datum name (field 1)            line 6  "MSF,<s>": pixel scale factor (below 0.01: 1)
//   "Map Projection,<name>,..."             the last such line: the projection
//   "Projection Setup,..."                  the last such line: its parameters
//   "Point..."                              one control point: 3 px, 4 py, 7-9 latitude degrees, minutes,
//                                           N|S, 10-12 longitude degrees, minutes, E|W, 13 "grid",
//                                           14 zone, 15 easting, 16 northing, 17 N|S of the grid point
//   "IWH,..,w,h"                            image size; "MMPXY,..,x,y" pixel border vertex;
//   "MMPLL,..,lon,lat"                      border corner in degrees
// Pixel positions are divided by the scale factor. Empty point slots (no pixel) are skipped, as are
// points off the earth (latitude beyond 90, longitude beyond 360).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/file_utils.h"
#include "base/program_language.h"
#include "geodesy/datums.h"
#include "maps/map.h"

namespace {

constexpr int kTextoDatumDesconocidoMapOzi = 56; // section "DezorOZI" (E)
// Percent of the map's larger side above which a latitude/longitude map is fitted again in UTM.
constexpr double kErrorMaximoLatLon = 5.0;
constexpr int kPuntosMinimos = 16;
// A line longer than this is no line of a calibration file; it is cut.
constexpr int kLineaMaxima = 4096;

std::vector<DString> CamposMapOzi(const DString& linea) {
    VectorS<DString> v;
    linea.Separa_En_Palabras(",", v, -1, true);
    std::vector<DString> r;
    for (int i = 0; i < v.Count(); ++i)
        r.push_back(*v[i]);
    return r;
}

DString Limpio(const DString& c) {
    DString r = c;
    r.Saca_EspaciosTabs_AntesDespues();
    return r;
}

// Reads every line of the file from its start through the skipping line reader.
template <class F> void Cada_Linea(TFicheroZVK& f, F&& f_linea) {
    f.Posicionate64(0);
    f.Lee_BOM();
    for (;;) {
        DString l;
        f.get_linea(l, kLineaMaxima);
        if (l.IsEmpty()) break;
        f_linea(l);
    }
}

bool Empieza(const DString& l, const char* prefijo) {
    return std::strncmp(l.c_str(), prefijo, std::strlen(prefijo)) == 0;
}

// The map's image named on its third line: another drive's or a missing absolute path is looked for beside the map
// file, a relative one beside it too.
TStringNomFitx ImagenOziMap(const TStringNomFitx& fichero, const DString& linea) {
    TStringNomFitx imagen_ruta(Limpio(linea).c_str());
    TStringNomFitx junto = fichero;
    junto.Set_nom_fitx_ext(imagen_ruta.nom_fitx_ext());
    const char* r = imagen_ruta.c_str();
    const bool absoluta = TStringNomFitx::EsSeparador(r[0]) || (r[0] && r[1] == ':');
    if (absoluta) {
        const bool otra_unidad = r[0] != fichero.c_str()[0];
        if ((otra_unidad || !TFitxUtils::Verifica_Existencia_Archivo(imagen_ruta)) &&
            TFitxUtils::Verifica_Existencia_Archivo(junto))
            imagen_ruta = junto;
    } else {
        TStringNomFitx rel = fichero;
        rel.Set_nom_fitx_ext(imagen_ruta.c_str());
        imagen_ruta = rel;
    }
    return imagen_ruta;
}

// One "Point" line's calibration point (pixels divided by the scale s): degrees and minutes, a grid position of
// the projection's zone, or UTM; false for another line or one whose values are missing or out of range.
bool PuntoOziMap(const DString& l, double s, const TProyeccion& proyeccion, int datum, TPuntoCalibracion& p) {
    if (!Empieza(l, "Point")) return false;
    const std::vector<DString> c = CamposMapOzi(l);
    if (c.size() < kPuntosMinimos) return false;
    const DString px = Limpio(c[2]), py = Limpio(c[3]);
    if (px.IsEmpty() || py.IsEmpty()) return false;
    const double x = px.atof() / s, y = py.atof() / s;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    p.pixel_x = float(x);
    p.pixel_y = float(y);
    const int t = proyeccion.GetTipo();
    const bool rejilla = t == 3 || t == 6 || t == 7 || t == 8 || t == 9 || t == 10 || t == 11 || t == 14;
    const DString grados_lat = Limpio(c[6]);
    if (!grados_lat.IsEmpty()) {
        double lat = grados_lat.atof() + c[7].atof() / 60.0;
        double lon = Limpio(c[9]).atof() + c[10].atof() / 60.0;
        if (std::strchr(Limpio(c[8]).c_str(), 'S')) lat = -lat;
        if (std::strchr(Limpio(c[11]).c_str(), 'W')) lon = -lon;
        if (!(std::fabs(lat) <= 90.0) || !(std::fabs(lon) <= 360.0)) return false;
        p.coord.kind = kTipoGrados;
        p.coord.x = lon;
        p.coord.y = lat;
    } else if (rejilla) {
        const double e = c[14].atof(), n = c[15].atof();
        TPuntoProyZona z;
        z.x = e;
        z.y = n;
        z.zona = Limpio(c[13]);
        z.norte = !(c.size() > 16 && Empieza(Limpio(c[16]), "S"));
        TPuntoCoord g;
        if (!proyeccion.Desproyecta_Zona(z, g, datum)) return false;
        p.coord = TPuntoCoordE(g);
    } else if (c.size() < 18) {
        const int zona = Limpio(c[13]).atoi();
        const double e = c[14].atof(), n = c[15].atof();
        if (zona <= 0 || zona > 60 || !(std::fabs(e) >= 0.5) || !std::isfinite(n)) return false;
        const DString h = c.size() > 16 ? Limpio(c[16]) : DString("N");
        p.coord.kind = kTipoUTM;
        p.coord.x = e;
        p.coord.y = n;
        p.coord.zone = uint8_t(zona);
        p.coord.band = (h[0] == 'N' || h[0] == 'n') ? 'T' : 'C';
        if (p.coord.band == 'C' && n >= 10000000.0) return false;
    } else {
        return false;
    }
    return true;
}

} // namespace

bool TMapa::Lee_OziMap(const TStringNomFitx& fichero, DString& error) {
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kTexto, nullptr)) {
        fichero_bitmap.Vacia();
        error = "Map file not found.";
        return false;
    }
    f.Lee_BOM();
    SetNombre(fichero);
    DString linea[7];
    for (int i = 1; i <= 6; ++i)
        if (!f.get_linea_CR(linea[i])) break;
    if (std::strstr(linea[1].c_str(), "OziExplorer") == nullptr) {
        error = "This .MAP seems not to be an OziExplorer map file";
        return false;
    }
    fichero_bitmap = ImagenOziMap(fichero, linea[3]);
    const std::vector<DString> c5 = CamposMapOzi(linea[5]);
    const DString nombre_datum = c5.empty() ? DString() : Limpio(c5[0]);
    const int d = DatumIndicePorNombre(nombre_datum.c_str());
    if (d < 0) {
        error = IdiomaGPS().gps[kTextoDatumDesconocidoMapOzi];
        error << nombre_datum;
        return false;
    }
    double s = 1.0;
    if (Empieza(linea[6], "MSF,")) {
        s = DString(linea[6].c_str() + 4).atof();
        if (!std::isfinite(s) || s < 0.01) s = 1.0;
    }
    // Projection pass.
    DString linea_proyeccion, linea_setup;
    Cada_Linea(f, [&](const DString& l) {
        if (Empieza(l, "Map Projection,"))
            linea_proyeccion = l;
        else if (Empieza(l, "Projection Setup,"))
            linea_setup = l;
    });
    if (!proyeccion.Lee_MAP(linea_proyeccion, linea_setup, error)) return false;
    datum = d;
    // Point pass.
    std::vector<TPuntoCalibracion> leidos;
    Cada_Linea(f, [&](const DString& l) {
        TPuntoCalibracion p;
        if (PuntoOziMap(l, s, proyeccion, datum, p)) leidos.push_back(p);
    });
    if (leidos.size() < 2) {
        error = "Error: Could not read 2 calibration points.";
        return false;
    }
    puntos = leidos;
    // Extra pass: image size and borders.
    borde_pixels.clear();
    ancho = alto = -1;
    std::vector<TPuntoCoord> esquinas;
    Cada_Linea(f, [&](const DString& l) {
        const std::vector<DString> c = CamposMapOzi(l);
        if (c.size() < 4) return;
        const DString clave = Limpio(c[0]);
        const double a = c[2].atof(), b = c[3].atof();
        if (!std::isfinite(a) || !std::isfinite(b)) return;
        if (clave == "IWH" || clave == "MMPXY") {
            const double x = std::clamp(a / s, -1e9, 1e9), y = std::clamp(b / s, -1e9, 1e9);
            ancho = std::max(ancho, int32_t(x));
            alto = std::max(alto, int32_t(y));
            if (clave == "MMPXY") {
                borde_pixels.emplace_back(double(int32_t(x)), double(int32_t(y)));
                if ((x > 1 && x < ancho - 1) || (y > 1 && y < alto - 1)) borde_dentro = 1;
            }
        } else if (clave == "MMPLL") {
            TPuntoReal r;
            r.x = a;
            r.y = b;
            DString e;
            if (!r.Valido() || !Transforma_Grados_Datum(r, datum, -1, e)) return;
            TPuntoCoord pc;
            pc.De_Doubles(r.x, r.y);
            if (pc.Rellenado()) esquinas.push_back(pc);
        }
    });
    if (esquinas.size() > 3) {
        borde_coords.puntos = esquinas;
        borde_coords.Calcula_Rect();
    }
    if (ancho < 0) {
        for (const TPuntoCalibracion& p : puntos) {
            ancho = std::max(ancho, int32_t(std::clamp(double(p.pixel_x), -1e9, 1e9)));
            alto = std::max(alto, int32_t(std::clamp(double(p.pixel_y), -1e9, 1e9)));
        }
    }
    const int t = proyeccion.GetTipo();
    tipo_transformacion = (t == kProyLatLon || t == kProyMercator) ? 1 : 0;
    if (!Verifica_Calibracion(error)) return false;
    Calcula_Matriz();
    Es_Mundo();
    if (!Error_Medio(error)) return false;
    if (error_medio * 100.0 > kErrorMaximoLatLon && t == kProyLatLon) {
        proyeccion.Crea_Por_Id(kProyUTM);
        if (!Verifica_Calibracion(error)) return false;
        Calcula_Matriz();
        Es_Mundo();
        return Error_Medio(error);
    }
    return true;
}
