// Feeds the external interface's query texts to the data set: whatever the text, it answers with a
// reply that is not empty (an answer or an error text) and without a fault. A text that begins with "#"
// and a digit is a numbered command instead (the digit picks 12, 13, 16, 18 or 31), which must not fault.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_root.h"

namespace {

class TDatosFuzz : public TDatos_Orvandal {
public:
    explicit TDatosFuzz(TElementoGPS* padre) : TDatos_Orvandal(padre) {}
    int Actu_Rect_Datos(int, int) override { return 0; }
    void Repinta(int, int) override {}
    void Repinta2(int, int) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The program always has its datum table: waypoints added by the queries grow extents with it.
    fuzz::LoadDatums();
    static TElementoRaiz raiz;
    static TDatosFuzz datos(&raiz);
    const std::string texto(reinterpret_cast<const char*>(data), size);
    if (size >= 2 && texto[0] == '#') {
        static const int kComandos[] = {12, 13, 16, 18, 31};
        const int numero = kComandos[uint8_t(texto[1]) % 5];
        datos.Ejecuta_Comando_Externo(numero, texto.c_str() + 2);
    }
    // Waypoints added by one input must not pile up over a long run.
    if (TElementoGPS* lista = datos.GetBalizasActual(); lista && lista->TieneHijos() > 1000) lista->Vacia();
    DString respuesta;
    datos.EjecutaComandoApi(texto.c_str(), respuesta);
    FUZZ_CHECK(respuesta.c_str()[0] != '\0', texto.c_str());
    return 0;
}
