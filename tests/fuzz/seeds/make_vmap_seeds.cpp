// Writes the seeds of the vector map targets (vmap_cell, vmap_header) with the map writer of
// tools/vectormap. Built and run by hand from the checkout:
// clang-format off
//   g++ -std=c++20 -Itools/vectormap -Itools/series tests/fuzz/seeds/make_vmap_seeds.cpp -lz -o /tmp/s && /tmp/s tests/fuzz/seeds
// clang-format on
#include <fstream>
#include <string>

#include "vmap_container.h"

using namespace orvan_vmap;

static void Escribe(const std::string& ruta, const std::string& bytes) {
    std::ofstream(ruta, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Builds one cell with a line, a point and a four-cornered outline, plus two names. The version
// switches on the fields that depend on it: carretera from 12, tiene3d from 13, entradas from 14.
static Celda Ejemplo(int version, bool series, bool area) {
    Celda c;
    c.version = version;
    c.series = series;
    c.max_x = 1000;
    c.max_y = 1000;
    if (area) {
        c.area_celda = true;
        c.tipo_area = 0x600;
        // This object goes in ahead of the others and has only its geometry set; its type and
        // points stay at their defaults.
        c.objetos.push_back(Objeto{});
        c.objetos.back().geometria = 3;
    }
    Objeto r;
    r.tipo = 0x103;
    // The last point lies beyond the cell's max_x and max_y of 1000, unlike the points of the
    // other objects.
    r.puntos = {{10, 10}, {300, 30}, {4000, 4000}};
    r.carretera = version >= 12;
    r.link = 77;
    r.velocidad = 10;
    r.entradas = version >= 14 ? 1 : 0;
    r.atributos = {0x2005};
    r.modo_nombre = 2;
    c.objetos.push_back(r);
    Objeto p;
    p.tipo = 0x2F00;
    p.geometria = 2;
    p.puntos = {{50, 60}};
    p.modo_nombre = 2;
    c.objetos.push_back(p);
    Objeto casa;
    casa.tipo = 0x700;
    casa.geometria = 3;
    casa.puntos = {{100, 100}, {100, 200}, {200, 200}, {200, 100}};
    casa.tiene3d = version >= 13;
    casa.altura = 10;
    // One height for each of the four corners, filled in for every version even though tiene3d is
    // set only from 13.
    casa.alturas = {1, 2, 3, 4};
    c.objetos.push_back(casa);
    AnyadeNombre(c.nombres, "Rue|12");
    AnyadeNombre(c.nombres, "Cafe");
    return c;
}

int main(int argc, char** argv) {
    const std::string base = argc > 1 ? argv[1] : ".";
    int n = 0;
    for (int version = 9; version <= 15; ++version)
        for (int coding = 0; coding <= 2; ++coding) {
            // From version 14 the coding also picks the variant: 0 plain, 1 series, 2 area. Below
            // 14 all three codings carry the plain cell.
            const Celda c = Ejemplo(version, version >= 14 && coding == 1, version >= 14 && coding == 2);
            const std::string celda = CeldaCodificada(c, coding);
            // Low two bits hold the coding, the bits above them the version less 9: version 15
            // with coding 2 gives 6 << 2 | 2 = 26. This byte goes in front of the cell, so a
            // change of layout here must match what the vmap_cell target takes off.
            const uint8_t sel = uint8_t(coding | (version - 9) << 2);
            Escribe(base + "/vmap_cell/v" + std::to_string(version) + "_c" + std::to_string(coding) + ".bin",
                    std::string(1, char(sel)) + celda);
            ++n;
        }
    for (int version : {4, 9, 13, 20, 23, 25, 26}) {
        Mapa m;
        m.version = version;
        m.lon1 = 7.40;
        m.lat1 = 43.72;
        m.lon2 = 7.44;
        m.lat2 = 43.75;
        // An empty layer block of version 18: version, length, reference, selector, set.
        Bytes capas;
        capas.I32(18);
        capas.I32(0);
        m.capas = capas.b;
        m.regiones = {Region{{{"Monaco", 0}, {"Monaco", 1}}}};
        m.borde = {{7.40, 43.72}, {7.44, 43.72}, {7.44, 43.75}};
        Nivel nv;
        nv.columnas = 2;
        nv.filas = 1;
        // Tested from the newest down, so the first match wins: map 23 gets cell version 13, map
        // 20 gets 11, and 4, 9 and 13 all get 9.
        const int cv = version >= 26 ? 15 : version == 25 ? 14 : version >= 23 ? 13 : version >= 20 ? 11 : 9;
        // Two columns by one row need two entries, the second an empty cell. The first is coded
        // with the map's own codificacion, so the cell and its map agree.
        nv.celdas = {CeldaCodificada(Ejemplo(cv, false, false), m.codificacion), ""};
        m.niveles = {nv};
        Escribe(base + "/vmap_header/v" + std::to_string(version) + ".mpvf", Fichero(m));
    }
    return n > 0 ? 0 : 1;
}
