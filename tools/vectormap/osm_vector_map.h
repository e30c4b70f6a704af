// The map writer of make_vmap: a fast vector map ("mpvf") of any OpenStreetMap XML extract, with its style
// file ("qlay") and the list of its road lines ("<map>.ways"). make_vmap.cpp is its command line; the
// vector map tests call it on synthetic extracts. Runs on the calling thread, alone.
//
// What the map holds, in order of the work (osm_vector_map.cpp):
// - its identity from the data: the name (given, else the file name's), the countries whose boundary
//   relations the extract holds (ordered by how many of its roads lie inside them), the UTM zone of the
//   extract's centre; the extent is the extract's own box (its "bounds", else the box given, else the box
//   of its nodes);
// - elements classified by the layer table (osm_layers.txt): lines, areas (closed ways and multipolygon
//   relations with their holes), points (nodes, and the symbol of an area that the table also names as a
//   point), borders from the administrative boundary relations, peaks with their heights;
// - the sea from the coastline ways (osm_coastline.h: land on a way's left; small gaps closed; a coast the
//   extract cut goes to the box's edge on the side its land features leave dry), in the layer of
//   natural=sea; an extract without coastline has no sea;
// - levels of cells from 500 m up, each four times coarser, until the whole map fits in 3 x 3 cells, so
//   that the painter (which refuses a level needing more than nine cells) always has a level to paint;
//   a level holds the layers shown at its scales, simplified to its resolution, and the coarser levels a
//   label point with the name of each named street line (the painter writes a line's name only along pens
//   wider than 6 pixels, which a street's line no longer is there);
// - the road network (tools/roadnet) and the address index (osm_address_index.h), as before; a road line is
//   cut into two before a house whose number the index could not otherwise place near its foot (both parts
//   name the extract's way in the road line list).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvan_osm {

struct OpcionesMapa {
    std::string capas;  // the layer table
    std::string osm;    // the extract (XML, plain or gzip)
    std::string salida; // the map; the style file and the road line list go beside it
    int version = 26, version_indice = 8, codificacion = 1;
    std::string bordes; // when not empty, a "borders.dat" of the map's border is written there
    std::string iconos; // when not empty, the icon pack embedded in the map
    std::string datos;  // the folder of the datum table (empty: the program's)
    std::string nombre; // the map's name; empty: from the file name
    // The extent in degrees (west, south, east, north) when the extract gives none of its own.
    bool con_caja = false;
    double caja[4] = {0, 0, 0, 0};
};

// What was written, for the tool's summary and the tests.
struct InformeMapa {
    std::string nombre, proyeccion;
    std::vector<std::string> regiones;
    size_t elementos = 0, lineas_carretera = 0, calles = 0, pois = 0, bytes = 0;
    size_t nodos_red = 0, tramos_red = 0;
    size_t multipoligonos = 0;          // relations drawn as areas
    size_t multipoligonos_sin_area = 0; // relations whose member ways close no ring in the extract
    size_t cadenas_abiertas = 0;        // chains of member ways that do not close (left out)
    size_t objetos_descartados = 0;     // objects a full cell could not take
    size_t mares = 0;                   // sea areas made from the coastline
    size_t costas = 0;                  // chains of coastline ways
    size_t islas = 0;                   // islands inside the box, holes of the sea
    size_t costas_rotas = 0;            // coastline chain ends far inside the box, taken straight to its edge
    size_t huecos_costa = 0;            // gaps between coastline chain ends closed
    size_t cortes_casas = 0;            // road lines cut at a house the address index could not place
    std::vector<int> columnas, filas;   // per level
    std::vector<double> escalas;        // per level
};

// Writes the map; false with the reason in error.
bool EscribeMapaOsm(const OpcionesMapa& opciones, InformeMapa& informe, std::string& error);

// The map's name from an extract's file name: the name without folders and extensions ("-latest" and
// "-internal" dropped), "_" and "-" as spaces, each word starting in capitals: "monaco.osm.gz" is "Monaco".
std::string NombreDeFichero(const std::string& fichero);

// The UTM zone (1-60) of a point, with the zones of southern Norway and Svalbard.
int ZonaUtm(double lon, double lat);

} // namespace orvan_osm
