// Feeds the polyline stream reader (TPolilineaCoords::Lee_Stream: map borders, useful zones of binary
// calibrations). The first byte chooses the point form (bit 0: geographic), the source kind (bit 1:
// kind 2, one extra word per point) and the version (bit 2: 21, else 20). A stream that reads is
// written back and read again to the same kind and points, then projected, divided into rings and
// searched; a stream that fails leaves the element as it was.
#include <cmath>
#include <cstring>

#include "base/memory_file.h"
#include "fuzz_support.h"
#include "geodesy/projection.h"
#include "model/elements/polyline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::LoadDatums();
    const uint8_t modo = data[0];
    const bool geografico = (modo & 1) != 0;
    const uint8_t origen = (modo & 2) ? 2 : 0;
    const int version = (modo & 4) ? 21 : 20;

    TPolilineaCoords l;
    l.tipo_origen = origen;
    TPuntoCoord previo;
    previo.De_Doubles(1.0, 2.0);
    l.puntos.push_back(previo);
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, data + 1, int32_t(size - 1));
    f.version = version;
    if (!l.Lee_Stream(f, geografico)) {
        FUZZ_CHECK(l.puntos.size() == 1 && l.puntos[0] == previo, "a failed read changed the element");
        return 0;
    }
    FUZZ_CHECK(l.puntos.size() <= (size - 1) / 22, "more points than the bytes can hold");

    TFicheroZVKdatos w(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 1000);
    w.version = version;
    FUZZ_CHECK(l.Graba_Stream(w, geografico), "writing to memory failed");
    int32_t n = 0;
    const uint8_t* bytes = w.Vacia_Retornando_Ptr(n);
    TPolilineaCoords r;
    r.tipo_origen = origen;
    TFicheroZVKdatos rf(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes, n);
    rf.version = version;
    FUZZ_CHECK(r.Lee_Stream(rf, geografico), "a written stream did not read back");
    FUZZ_CHECK(r.tipo == l.tipo && r.puntos.size() == l.puntos.size(), "kind or count changed on the round trip");
    if (geografico)
        for (size_t i = 0; i < r.puntos.size(); ++i)
            FUZZ_CHECK(std::fabs(r.puntos[i].Latitud() - l.puntos[i].Latitud()) < 1e-6,
                       "a latitude changed on the round trip");

    TProyeccion tm;
    tm.Crea_TM(0.0);
    l.Proyecta(tm.GetCodigo(), false);
    l.Calcula_Partes();
    TBusquedaPosicion b;
    b.proyeccion = tm.GetCodigo();
    b.flags = 0x1F;
    b.radio = 1000.0f;
    if (!l.puntos.empty()) {
        l.Localiza_Punto(l.puntos[0], b);
        l.Contiene_Punto(l.puntos[0]);
    }
    return 0;
}
