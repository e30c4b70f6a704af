// make_vmap: a fast vector map of any OpenStreetMap XML extract (plain or gzip), with its style file and
// its road network, address and POI index (the work is osm_vector_map.cpp's).
//   make_vmap [--version V] [--index-version I] [--coding C] [--borders FILE] [--icons FILE] [--data FOLDER]
//             [--name NAME] [--bbox WEST,SOUTH,EAST,NORTH] layers.txt in.osm.gz out.mpvf
// --data: the folder of the datum table (by default the build's data folder); --index-version: the
// address index's format, 4 to 8, 0 for none (8 by default); --icons: the symbol pack embedded in the map
// (by default the build's symbols/poi_icons.zip when it is there); --name: the map's name (else the file
// name's); --bbox: the extent when the extract carries no box of its own (else the box of its nodes).
// Beside out.mpvf: "<out>.qlay", the style file, and "out.mpvf.ways", "link way-id" of every road line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "osm_vector_map.h"

int main(int argc, char** argv) {
    orvan_osm::OpcionesMapa op;
    std::vector<std::string> args;
    bool mal = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool valor = i + 1 < argc;
        if (a == "--version" && valor)
            op.version = std::atoi(argv[++i]);
        else if (a == "--index-version" && valor)
            op.version_indice = std::atoi(argv[++i]);
        else if (a == "--coding" && valor)
            op.codificacion = std::atoi(argv[++i]);
        else if (a == "--borders" && valor)
            op.bordes = argv[++i];
        else if (a == "--data" && valor)
            op.datos = argv[++i];
        else if (a == "--icons" && valor)
            op.iconos = argv[++i];
        else if (a == "--name" && valor)
            op.nombre = argv[++i];
        else if (a == "--bbox" && valor) {
            op.con_caja =
                std::sscanf(argv[++i], "%lf,%lf,%lf,%lf", &op.caja[0], &op.caja[1], &op.caja[2], &op.caja[3]) == 4;
            mal = mal || !op.con_caja;
        } else
            args.push_back(a);
    }
    if (args.size() != 3 || mal) {
        std::fprintf(stderr, "usage: make_vmap [--version V] [--index-version I] [--coding C] [--borders F] "
                             "[--icons F] [--data FOLDER] [--name NAME] [--bbox W,S,E,N] layers.txt in.osm.gz "
                             "out.mpvf\n");
        return 2;
    }
#ifdef ORVAN_VMAP_DATOS
    // The build's data folder: its datum table and the POI symbols the build drew.
    if (op.datos.empty()) op.datos = ORVAN_VMAP_DATOS;
    if (op.iconos.empty() && std::ifstream(op.datos + "/symbols/poi_icons.zip"))
        op.iconos = op.datos + "/symbols/poi_icons.zip";
#endif
    op.capas = args[0];
    op.osm = args[1];
    op.salida = args[2];
    const auto t0 = std::chrono::steady_clock::now();
    orvan_osm::InformeMapa inf;
    std::string error;
    if (!orvan_osm::EscribeMapaOsm(op, inf, error)) {
        std::fprintf(stderr, "make_vmap: %s\n", error.c_str());
        return 1;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::string regiones;
    for (const std::string& r : inf.regiones)
        regiones += (regiones.empty() ? "" : ", ") + r;
    std::printf("make_vmap: \"%s\", regions %s, projection %s\n", inf.nombre.c_str(),
                regiones.empty() ? "none" : regiones.c_str(), inf.proyeccion.c_str());
    std::printf("make_vmap: road network of %zu nodes, %zu edges; %zu road lines cut at a house the address "
                "index could not place otherwise\n",
                inf.nodos_red, inf.tramos_red, inf.cortes_casas);
    std::printf("make_vmap: %zu multipolygons drawn, %zu with no closed ring, %zu unclosed member chains left "
                "out, %zu objects left out of full cells\n",
                inf.multipoligonos, inf.multipoligonos_sin_area, inf.cadenas_abiertas, inf.objetos_descartados);
    if (inf.costas == 0)
        std::printf("make_vmap: no coastline, no sea (a box wholly at sea holds no coastline either: it stays land)\n");
    else
        std::printf("make_vmap: %zu sea areas from %zu coastline chains, %zu gaps closed, %zu islands, %zu chain "
                    "ends broken inside the box (taken straight to its edge)\n",
                    inf.mares, inf.costas, inf.huecos_costa, inf.islas, inf.costas_rotas);
    for (size_t k = 0; k < inf.columnas.size(); ++k)
        std::printf("make_vmap: level %zu: %d x %d cells, up to %g m a pixel\n", k, inf.columnas[k], inf.filas[k],
                    inf.escalas[k]);
    std::printf("make_vmap: %zu elements, %zu road lines, %zu streets, %zu POIs, %zu bytes in %.2f s\n", inf.elementos,
                inf.lineas_carretera, inf.calles, inf.pois, inf.bytes, s);
    return 0;
}
