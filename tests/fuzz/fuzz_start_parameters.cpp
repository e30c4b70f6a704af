// Feeds the open path with arbitrary start parameters as the first start-up stage hands them over (a file
// name, maybe quoted with arguments), under one of the open path's option texts (the first byte picks it).
// Nothing may be run or loaded and nothing may crash; the user is answered "no" to every question.
#include <string>

#include "fuzz_support.h"
#include "model/dataset/device_data_set.h"
#include "model/interfaces/system_numbers.h"
#include "viewer/device_viewer.h"

namespace {

// clang-format off
const char* const kOpciones[] = {"",           "/nothread",     "/norecent /nothread", "/closeIfOpen",
                                 "/visible=0", "/forcetiles",   "/automaps /nothread", "/noShowError",
                                 "/OpenView",  "/noDatosModif", "|sel:"};
// clang-format on

int No(void*, const char*, const char*, uint32_t, int, TCallbackOrvan*) {
    return RESPUESTA_NO;
}

struct Visor {
    Visor() : datos(&visor) {
        visor.SetDatos(&datos);
        datos.SetCallbackMessageBox(&No, nullptr);
    }
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static Visor* v = new Visor;
    const char* opciones = kOpciones[data[0] % (sizeof kOpciones / sizeof kOpciones[0])];
    std::string parametros(reinterpret_cast<const char*>(data + 1), size - 1);
    parametros = parametros.substr(0, parametros.find('\0'));
    v->visor.Abre_Archivo(parametros.c_str(), nullptr, opciones, 0, -1);
    return 0;
}
