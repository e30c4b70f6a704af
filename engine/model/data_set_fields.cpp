// The fields the data set answers itself, for the external interface's queries and the device viewer:
// free memory, the battery, the view's scale and metres per pixel, and the values nothing provides yet.
#include <cstdint>

#include "base/system_helpers.h"
#include "model/data_set.h"
#include "model/field_values.h"
#include "platform/file_ops.h"

namespace {

// Field numbers of the catalogue that the data set answers.
constexpr int kCampoSinValor = 56;
constexpr int kCampoMemoriaLibre = 80;
constexpr int kCampoBateria = 98;
constexpr int kCampoSinFuente = 218;
constexpr int kCampoEscala = 1502;
constexpr int kCampoMetrosPixel = 1503;

// Below this much free memory it is shown in KB rather than MB.
constexpr uint64_t kLimiteKb = 64ull << 20;

uint64_t MemoriaLibreSistema() {
    return platform::AvailablePhysicalMemory();
}

bool BateriaSistema(bool& ac, int& porcentaje) {
    static TCacheBateria cache;
    int estado = 0;
    return Estado_Bateria(cache, ac, porcentaje, estado);
}

} // namespace

bool TDatos_Orvandal::Retorna_Val_Campo(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& /*params*/) {
    DString texto;
    switch (int(campo)) {
    case kCampoSinValor:
        return true;
    case kCampoMemoriaLibre: {
        const uint64_t libre = (fuentes_.memoria_libre ? fuentes_.memoria_libre : MemoriaLibreSistema)();
        if (libre < kLimiteKb)
            texto.Dsprintf("%llu Kb", static_cast<unsigned long long>(libre >> 10));
        else
            texto.Dsprintf("%llu Mb", static_cast<unsigned long long>(libre >> 20));
        valor.SetString(texto.c_str());
        return true;
    }
    case kCampoBateria: {
        bool ac = false;
        int porcentaje = 0;
        if (!(fuentes_.bateria ? fuentes_.bateria : BateriaSistema)(ac, porcentaje)) {
            valor.SetString("--");
            valor.valor = 0.0;
            return true;
        }
        texto.Dsprintf("%s%d%%", ac ? "AC " : "", porcentaje);
        valor.SetString(texto.c_str());
        // On external power the number is negative, and 0 % there still has to read as "on power".
        valor.valor = ac ? (porcentaje == 0 ? -1.0 : -double(porcentaje)) : double(porcentaje);
        return true;
    }
    case kCampoSinFuente:
        valor.SetString("--");
        valor.valor = -1.0;
        return true;
    case kCampoEscala: {
        const double escala = GetEscala() * 100.0;
        texto.Dsprintf("%.0f%%", escala);
        valor.SetString(texto.c_str());
        valor.valor = escala;
        return true;
    }
    case kCampoMetrosPixel: {
        const double metros = GetMetrosPixel();
        texto.Dsprintf("%.2f", metros);
        valor.SetString(texto.c_str());
        valor.valor = metros;
        return true;
    }
    default:
        return false;
    }
}
