// The fields the data set answers itself, for the external interface's queries and the device viewer:
// free memory, the battery, the view's scale and metres per pixel, the memory in use, the values of the
// map set and the fleet, and the coordinates and ground altitude of the data position.
#include <cstdint>
#include <limits>

#include "base/system_helpers.h"
#include "graphics/symbol_cache.h"
#include "model/dataset/data_set.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "platform/file_ops.h"

namespace {

// Field numbers of the catalogue that the data set answers.
constexpr int kCamposMapas[] = {CAMPO_MEMORIA_CACHE_MAPAS, CAMPO_MEMORIA_CACHE_MPVF, CAMPO_TIEMPO_ULTIMA_CELDA,
                                CAMPO_ESTADO_CACHE_MAPAS};
// Fields of the data position: its coordinates, its ground altitude.
constexpr int kCamposCoordenadas[] = {CAMPO_COORDENADAS_RATON, CAMPO_POSICION};
constexpr int kCamposAltitud[] = {CAMPO_ALTITUD_RELIEVE, CAMPO_ALTITUD_FIX};
// Relief altitudes at or below this are no altitude for a field.
constexpr float kSinAlturaCampo = -1000.0f;
constexpr float kAlturaDefectoCampo = -20000.0f;

// Below this much free memory it is shown in KB rather than MB.
constexpr uint64_t kLimiteKb = 64ull << 20;

uint64_t MemoriaLibreSistema() {
    return orvan_platform::AvailablePhysicalMemory();
}

bool BateriaSistema(bool& ac, int& porcentaje) {
    static TCacheBateria cache;
    int estado = 0;
    return Estado_Bateria(cache, ac, porcentaje, estado);
}

uint64_t MemoriaProcesoSistema() {
    return orvan_platform::ProcessMemoryInUse();
}

template <size_t N> bool Es(int campo, const int (&campos)[N]) {
    for (int c : campos)
        if (c == campo) return true;
    return false;
}

} // namespace

bool TDatos_Orvandal::Retorna_Val_Campo(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    DString texto;
    switch (int(campo)) {
    case CAMPO_SIN_VALOR:
        return true;
    case CAMPO_MEMORIA_LIBRE: {
        const uint64_t libre = (fuentes_.memoria_libre ? fuentes_.memoria_libre : MemoriaLibreSistema)();
        if (libre < kLimiteKb)
            texto.Dsprintf("%llu Kb", static_cast<unsigned long long>(libre >> 10));
        else
            texto.Dsprintf("%llu Mb", static_cast<unsigned long long>(libre >> 20));
        valor.SetString(texto.c_str());
        return true;
    }
    case CAMPO_BATERIA: {
        bool ac = false;
        int porcentaje = 0;
        if (!(fuentes_.bateria ? fuentes_.bateria : BateriaSistema)(ac, porcentaje)) {
            // No reading carries no number: 0 would read as an empty battery and a negative number as
            // external power.
            valor.SetString("--");
            valor.valor = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        texto.Dsprintf("%s%d%%", ac ? "AC " : "", porcentaje);
        valor.SetString(texto.c_str());
        // On external power the number is negative, and 0 % there still has to read as "on power".
        valor.valor = ac ? (porcentaje == 0 ? -1.0 : -double(porcentaje)) : double(porcentaje);
        return true;
    }
    case CAMPO_SIN_FUENTE:
        valor.SetString("--");
        valor.valor = -1.0;
        return true;
    case CAMPO_ESCALA: {
        const double escala = GetEscala() * 100.0;
        texto.Dsprintf("%.0f%%", escala);
        valor.SetString(texto.c_str());
        valor.valor = escala;
        return true;
    }
    case CAMPO_METROS_PIXEL: {
        const double metros = GetMetrosPixel();
        texto.Dsprintf("%.2f", metros);
        valor.SetString(texto.c_str());
        valor.valor = metros;
        return true;
    }
    case CAMPO_MENSAJES_AMIGOS: {
        // The friends list counts its unread messages; none without one.
        TValCampo mensajes;
        double n = 0.0;
        if (friends_ != nullptr && friends_->Retorna_Val_Campo_Global2(campo, mensajes, params)) n = mensajes.valor;
        valor.valor = n;
        return true;
    }
    case CAMPO_MENSAJES_NO_TRATADOS:
    case CAMPO_MENSAJES_ULTIMOS:
        // The texts of the configured protocol of the first device, which the fleet holds.
        if (!flota_->Retorna_Val_Campo_Global2(campo, valor, params)) valor.SetString("");
        return true;
    case CAMPO_MEMORIA_PROCESO: {
        const uint64_t usada = (fuentes_.memoria_proceso ? fuentes_.memoria_proceso : MemoriaProcesoSistema)();
        texto.Dsprintf("%llu Kb", static_cast<unsigned long long>(usada >> 10));
        valor.SetString(texto.c_str());
        valor.valor = double(usada >> 10);
        return true;
    }
    case CAMPO_MEMORIA_SIMBOLOS: {
        const int64_t bytes = CacheBMP::MemorySize();
        texto.Dsprintf("%lld Kb", static_cast<long long>(bytes / 1024));
        valor.SetString(texto.c_str());
        valor.valor = double(bytes / 1024);
        return true;
    }
    default:
        break;
    }
    if (Es(int(campo), kCamposMapas)) return mapas_->Retorna_Val_Campo_Global2(campo, valor, params);
    if (flota_->Retorna_Val_Campo_Global2(campo, valor, params)) return true;
    if (Es(int(campo), kCamposCoordenadas)) {
        if (posicion.Rellenado()) {
            posicion.Coord_a_String(texto);
            valor.SetString(texto.c_str());
        }
        return true;
    }
    if (Es(int(campo), kCamposAltitud)) {
        const float altura = Altura_DEM(posicion, false, kAlturaDefectoCampo, 0.0f);
        if (altura > kSinAlturaCampo) {
            valor.SetDouble(altura);
            TElementoGPS::Prepara_String_Campo_S(campo, valor, params, Magnitud_Campo(campo));
        }
        return true;
    }
    return false;
}
