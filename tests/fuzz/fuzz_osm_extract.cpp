// Feeds our map writer (tools/vectormap, osm_vector_map.h) an OpenStreetMap extract: nodes, ways and
// relations as the bytes give them, multipolygons cut or broken, coastlines cut or crossing, boxes out of
// range. The writer makes a map the reader opens, or fails with a text; it never crashes.
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "osm_vector_map.h"
#include "vectormaps/vector_map_fast.h"

namespace {

// A small layer table: a line, an area, a point, a border and a place of each kind the writer handles.
constexpr const char* kCapasFuzzOsm = "highway * 0x0101 line Road Route #FFFFFF #808080 2 solid 0\n"
                                      "building * 0x0500 area Building Batiment #D9D0C9 #504840 1 solid 5\n"
                                      "landuse * 0x0420 area Land Terrain #ADD19E #203820 1 solid 0\n"
                                      "admin_level 2 0x0601 line Border Frontiere #8040A0 #C080E0 2 dash 0\n"
                                      "natural sea 0x0319 area Sea Mer #AAD3DF #203040 1 solid 0\n"
                                      "natural peak 0x3C16 point Peak Sommet #000000 #FFFFFF 1 solid 80 peak\n"
                                      "place * 0x2CED point Place Lieu #000000 #FFFFFF 1 solid 0 - 0x2CEC\n"
                                      "place parent 0x2CEC point Places Lieux #000000 #FFFFFF 1 solid 0\n"
                                      "amenity * 0x2A00 point Amenity Service #000000 #FFFFFF 1 solid 5 restaurant\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool datums = (fuzz::LoadDatums(), true);
    (void)datums;
    static const std::string capas = fuzz::WriteFile("layers.txt", kCapasFuzzOsm);
    orvan_osm::OpcionesMapa op;
    op.capas = capas;
    op.osm = fuzz::WriteFile("extract.osm", std::string_view(reinterpret_cast<const char*>(data), size));
    op.salida = fuzz::Path("extract.mpvf");
    op.datos = fuzz::DataFolder();
    orvan_osm::InformeMapa informe;
    std::string error;
    if (!orvan_osm::EscribeMapaOsm(op, informe, error)) {
        FUZZ_CHECK(!error.empty(), "a failed map has no reason");
        return 0;
    }
    TMapaVectorialFast mapa;
    DString e;
    TPolilineaCoords borde;
    FUZZ_CHECK(mapa.Lee_Cabecera(TStringNomFitx(op.salida.c_str()), e, nullptr, borde, false), e.c_str());
    FUZZ_CHECK(!mapa.niveles.empty(), "a map without levels");
    const TLevelVectorialFast& ultimo = *mapa.niveles.back();
    FUZZ_CHECK(ultimo.columnas <= 3 && ultimo.filas <= 3, "the last level is more than 3 x 3 cells");
    for (int32_t f = 0; f < ultimo.filas; ++f)
        for (int32_t c = 0; c < ultimo.columnas; ++c) {
            TDibVect celda;
            FUZZ_CHECK(mapa.Lee_Celda_Bloqueando(celda, ultimo, f, c), "a written cell does not read");
        }
    return 0;
}
