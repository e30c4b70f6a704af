// Writes an elevation file ("qdem") from an SRTM tile (".hgt": a square of big-endian 16-bit heights,
// rows north first, -32768 where the radar saw nothing; the tile's name gives its south-west corner,
// "N43E007" for 43 N 7 E, and its samples lie on whole arc-second multiples from that corner to one
// degree north and east). The build makes the demonstration relief "maps/N43E007.qdem" with it.
//   make_qdem TILE.hgt OUTPUT.qdem [version 4-10, default 10; version 4 writes its heights positive, as
//   the old elevation files did]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qdem_writer.h"

namespace {

// Heights of a void sample in SRTM tiles.
constexpr int kVacioSrtm = -32768;

bool Esquina(const std::string& ruta, int& lat, int& lon) {
    const size_t barra = ruta.find_last_of('/');
    const std::string nombre = ruta.substr(barra == std::string::npos ? 0 : barra + 1);
    char ns = 0, ew = 0;
    int a = 0, b = 0;
    if (std::sscanf(nombre.c_str(), "%c%2d%c%3d", &ns, &a, &ew, &b) != 4) return false;
    ns = char(ns & ~0x20);
    ew = char(ew & ~0x20);
    if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W') || a > 90 || b > 180) return false;
    lat = ns == 'N' ? a : -a;
    lon = ew == 'E' ? b : -b;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    orvan_contenedor::TOpciones opciones;
    if (argc == 4) opciones.version = std::atoi(argv[3]);
    opciones.altos_positivos = opciones.version == 4;
    if (argc < 3 || argc > 4 || opciones.version < orvan_contenedor::kVersionMinima ||
        opciones.version > orvan_contenedor::kVersion) {
        std::fprintf(stderr, "usage: %s TILE.hgt OUTPUT.qdem [version 4-10]\n", argv[0]);
        return 2;
    }
    int lat = 0, lon = 0;
    if (!Esquina(argv[1], lat, lon)) {
        std::fprintf(stderr, "%s: the name does not give the tile's corner (N43E007.hgt)\n", argv[1]);
        return 1;
    }
    FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    const auto lado = int32_t(std::lround(std::sqrt(double(bytes.size() / 2))));
    if (lado < 2 || size_t(lado) * size_t(lado) * 2 != bytes.size()) {
        std::fprintf(stderr, "%s: %zu bytes are not a square of 16-bit samples\n", argv[1], bytes.size());
        return 1;
    }
    orvan_qdem::TRejilla g;
    g.ancho = g.alto = lado;
    g.muestras.resize(size_t(lado) * size_t(lado));
    for (size_t i = 0; i < g.muestras.size(); ++i)
        g.muestras[i] = int16_t(uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]));
    const double paso = 1.0 / double(lado - 1);
    const std::string metadatos = orvan_qdem::MetadatosGeograficos(g, lon, lat + 1, paso, kVacioSrtm);
    std::string error;
    if (!orvan_qdem::EscribeQdem(argv[2], g, metadatos, error, 256, opciones)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
