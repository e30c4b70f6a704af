// Feeds the two texts a mobile of the moving map reads from outside: the property list a position source
// sends with its records ("X<field>=<value>*" items), and the saved trip counters ("value,ms,ms;" items).
// Neither may crash; every counter read must be a number the intake can add to.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "gps/gps_state.h"
#include "gps/live/mobile.h"
#include "settings/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    if (texto.find('\0') != std::string::npos) return 0;
    TDatosMovilMovingMap movil(nullptr, nullptr);
    TDatosGPSActual registro;
    registro.propiedades = texto.c_str();
    movil.Copia_Datos_GPS(registro);

    DString antes;
    Config().Append_Odometros.GetValorStr(antes);
    Config().Append_Odometros = texto.c_str();
    {
        TDatosMovilMovingMap leido(nullptr, nullptr);
        for (int i = 0; i < TContadorViaje::kNumContadores; ++i) {
            leido.Actualiza_Contador(leido.contadores[i], 10.0f, 1.0f, 2.0f, 0.0f);
            FUZZ_CHECK(std::isfinite(leido.contadores[i].valor), texto.c_str());
        }
    }
    Config().Append_Odometros.SetValorStr(antes.c_str(), true);
    return 0;
}
