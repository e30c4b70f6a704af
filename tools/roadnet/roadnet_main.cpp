// roadnet: writes the routing block of the drivable roads of an OpenStreetMap XML file (plain or gzip).
//   roadnet [--version 55..59] [--zlib] [--cell degrees] [--coarse] [--no-names] [--plain-names]
//           [--ways ways.txt] [--split lon east.bin] input.osm[.gz] output.bin
// --ways writes the way id of every edge, one a line, in the block's edge order. --split writes two
// networks joined by external nodes: the west of lon (network id 2) to output.bin, the east (id 3) to
// east.bin.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "osm_road_network.h"

// Turns the command line into layout options, reads the map into one DatosOsm, builds one network
// or a west and east pair from it, and stores each network as a block in its own file. Reading
// reports failure by its return value, while a failed write or an oversized names block throws and
// is caught at the end. The exit code is 2 for bad usage, 1 for a failure and 0 when the output is
// written.
int main(int argc, char** argv) {
    orvan_roadnet::OpcionesRed o;
    std::string ways, entrada, salida, salida_este;
    double division = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances i past the value it returns. With no argument left it gives an empty text,
        // which atoi and atof read as 0: a trailing "--version" becomes version 0 and fails the
        // range check below.
        auto valor = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--version")
            o.version = std::atoi(valor());
        else if (a == "--zlib")
            o.compresion = orvan_roadnet::kCompresionZlib;
        else if (a == "--cell")
            o.celda_grados = std::atof(valor());
        else if (a == "--coarse")
            o.precision = false;
        else if (a == "--no-names")
            o.nombres = false;
        else if (a == "--plain-names")
            o.tipo_nombres = 0;
        else if (a == "--ways")
            ways = valor();
        else if (a == "--split") {
            // Two separate statements, because each call takes the next argument: longitude first,
            // then the east file.
            division = std::atof(valor());
            salida_este = valor();
        } else if (entrada.empty())
            entrada = a;
        else
            salida = a;
    }
    // Written as !(x > 0) so that a NaN, which atof can return, is refused along with zero and
    // negative sizes.
    if (entrada.empty() || salida.empty() || o.version < 55 || o.version > 59 || !(o.celda_grados > 0)) {
        std::fprintf(stderr, "usage: roadnet [--version 55..59] [--zlib] [--cell degrees] [--coarse] [--no-names] "
                             "[--plain-names] [--ways ways.txt] [--split lon east.bin] input.osm[.gz] output.bin\n");
        return 2;
    }
    orvan_roadnet::DatosOsm datos;
    std::string error;
    if (!orvan_roadnet::LeeOsm(entrada, datos, error)) {
        std::fprintf(stderr, "roadnet: %s\n", error.c_str());
        return 1;
    }
    auto escribe = [](const std::string& salida, const orvan_roadnet::Red& red) {
        // The block starts its file, so the default base of 0 makes the directory's absolute cell
        // positions right.
        const std::vector<uint8_t> bloque = orvan_roadnet::EscribeBloque({red});
        const std::string temporal = salida + ".tmp";
        {
            // The inner scope closes the stream before the rename; until then a file already at
            // salida keeps its old contents.
            std::ofstream f(temporal, std::ios::binary);
            f.write(reinterpret_cast<const char*>(bloque.data()), std::streamsize(bloque.size()));
            // Flushing brings out errors still hidden by buffering; a failed open also ends here.
            if (!f.flush()) throw std::runtime_error("cannot write " + temporal);
        }
        if (std::rename(temporal.c_str(), salida.c_str()) != 0) throw std::runtime_error("cannot write " + salida);
        return bloque.size();
    };
    try {
        if (!salida_este.empty()) {
            auto [oeste, este] = orvan_roadnet::ConstruyeRedesDivididas(datos, o, division, 2, 3);
            escribe(salida, oeste.red);
            escribe(salida_este, este.red);
            std::printf("%zu + %zu nodes, %zu border nodes, %d crossings left out\n", oeste.nodo_osm.size(),
                        este.nodo_osm.size(), oeste.frontera.size() + este.frontera.size(),
                        oeste.enlaces_perdidos + este.enlaces_perdidos);
            return 0;
        }
        const orvan_roadnet::RedOsm red = orvan_roadnet::ConstruyeRed(datos, o);
        const size_t bytes = escribe(salida, red.red);
        if (!ways.empty()) {
            std::ofstream f(ways);
            for (int64_t id : red.via_de_tramo)
                f << id << "\n";
            if (!f.flush()) throw std::runtime_error("cannot write " + ways);
        }
        std::printf("%zu ways, %zu nodes, %zu cells, %zu edges, %zu bytes\n", datos.vias.size(), red.nodo_osm.size(),
                    red.red.celdas.size(), red.via_de_tramo.size(), bytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "roadnet: %s\n", e.what());
        return 1;
    }
    return 0;
}
