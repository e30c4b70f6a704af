// Where geographic points fall on the screen of a saved map view.
//
// Usage: orvan_view_probe WORKSPACE LEFT TOP RIGHT BOTTOM < POINTS
//
// WORKSPACE is a workspace the program saved at its end (the application-data folder's "default.cjt"):
// it holds the corners of the map view's drawing rectangle then and the open maps. LEFT TOP RIGHT BOTTOM
// is that rectangle in the window's pixels (the map page's frame: the program's map is drawn below its
// title bar). The view is rebuilt on a map view context drawing into that rectangle, in the projection of
// the workspace's first vector map, as the program draws it (saved_view.h). Each line of POINTS is
// "LABEL LONGITUDE LATITUDE" (decimal degrees, WGS 84) and is answered by "LABEL X Y", the pixel the
// context's GeoToScreen gives. Blank lines and lines starting with "#" are skipped.
//
// Errors go to standard error with exit status 1 (2 for bad usage). ORVAN_DATA_DIR and ORVAN_HOME
// resolve the workspace's file names as they do for the program.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "geodesy/datums.h"
#include "platform/program_dir.h"
#include "saved_view.h"

namespace {

int Error(const std::string& texto) {
    std::cerr << "orvan_view_probe: " << texto << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: orvan_view_probe WORKSPACE LEFT TOP RIGHT BOTTOM < POINTS (lines: LABEL LONGITUDE "
                     "LATITUDE)\n";
        return 2;
    }
    int lados[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        char* fin = nullptr;
        const long v = std::strtol(argv[2 + i], &fin, 10);
        if (fin == argv[2 + i] || *fin != '\0' || v < 0 || v > 100000) {
            std::cerr << "orvan_view_probe: the rectangle's sides must be pixel positions from 0 to 100000\n";
            return 2;
        }
        lados[i] = int(v);
    }
    const TRectIG rect(lados[0], lados[1], lados[2], lados[3]);
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        std::cerr << "orvan_view_probe: the rectangle is empty\n";
        return 2;
    }
    DString error;
    if (!ListaDatums().Lee(error, orvan_platform::Program_Data_Dir().c_str()))
        return Error(std::string("the datum table: ") + error.c_str());

    TEspacioTrabajo w;
    if (!w.Lee(TStringNomFitx(argv[1]), error)) return Error(std::string(argv[1]) + ": " + error.c_str());
    TProyeccion proyeccion;
    std::string e;
    if (!view_probe::ProyeccionDelMapa(w, proyeccion, e)) return Error(std::string(argv[1]) + ": " + e);

    IDC_RazudiRAZ dc;
    view_probe::PreparaContexto(dc, rect, proyeccion);
    if (!view_probe::AjustaVista(dc, w, e)) return Error(std::string(argv[1]) + ": " + e);

    std::string linea;
    int numero = 0;
    while (std::getline(std::cin, linea)) {
        ++numero;
        const size_t inicio = linea.find_first_not_of(" \t\r");
        if (inicio == std::string::npos || linea[inicio] == '#') continue;
        std::istringstream campos(linea);
        std::string etiqueta;
        double lon = 0, lat = 0;
        if (!(campos >> etiqueta >> lon >> lat) || !std::isfinite(lon) || !std::isfinite(lat) || std::fabs(lat) > 90 ||
            std::fabs(lon) > 180)
            return Error("line " + std::to_string(numero) +
                         " of the points is not \"LABEL LONGITUDE LATITUDE\": " + linea);
        TPuntoCoord p;
        p.De_Doubles(lon, lat);
        TPointIG s;
        if (!dc.GeoToScreen(p, s))
            return Error("line " + std::to_string(numero) + ": " + etiqueta + " does not project");
        std::cout << etiqueta << " " << s.x << " " << s.y << "\n";
    }
    return 0;
}
