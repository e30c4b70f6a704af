// Feeds the KML container walk a document read as a file, network links included (files of the scratch
// folder only: the HTTP client is switched off). A failure leaves the vector empty with an error text and
// the link chain unwound; what it reads, written as KML and read back, gives the same waypoints and points.
#include "base/file_backends.h"
#include "fuzz_support.h"
#include "tracks/kml_documents.h"
#include "tracks/tracks.h"

namespace {

struct Cuenta {
    int balizas = 0, tracks = 0, puntos = 0;
    bool operator==(const Cuenta& o) const { return balizas == o.balizas && tracks == o.tracks && puntos == o.puntos; }
};

// Tracks without points are not counted: they are written as an empty line, which reads back as nothing.
Cuenta Cuenta_Elementos(const TVectorElementosGPS& v) {
    Cuenta c;
    for (int i = 0; i < v.Count(); ++i) {
        if (auto* l = dynamic_cast<TBalizas*>(v[i])) c.balizas += l->Count();
        if (auto* t = dynamic_cast<TTrack*>(v[i]); t && t->NumPuntos() > 0) {
            ++c.tracks;
            c.puntos += t->NumPuntos();
        }
    }
    return c;
}

bool Lee(const std::string& ruta, TVectorElementosGPS& v, DString& error) {
    TDatosXMLGPS estado;
    const bool ok = Lee_Documento_KML(estado, TStringNomFitx(ruta.c_str()), "c", v, error, nullptr);
    FUZZ_CHECK(estado.kml_cadena.empty(), "the link chain was left wound");
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFicheroZVK_http::SetDownloader(nullptr);
    fuzz::LoadDatums();
    const std::string ruta = fuzz::WriteFile("in.kml", {reinterpret_cast<const char*>(data), size});
    TVectorElementosGPS v(4, 4, true);
    DString error;
    if (!Lee(ruta, v, error)) {
        FUZZ_CHECK(v.Count() == 0 && error.strlen() > 0, "a failed read left elements or said nothing");
        return 0;
    }
    const Cuenta antes = Cuenta_Elementos(v);
    const std::string salida = fuzz::Path("out.kml");
    TDatosXMLGPS estado;
    FUZZ_CHECK(Guarda_KML(estado, TStringNomFitx(salida.c_str()), v, error, nullptr), error.c_str());
    TVectorElementosGPS w(4, 4, true);
    FUZZ_CHECK(Lee(salida, w, error), error.c_str());
    FUZZ_CHECK(Cuenta_Elementos(w) == antes, "the KML written does not read back the same");
    return 0;
}
