// The field values of a track summary.
#include "tracks/track_summary.h"

#include <cmath>
#include <cstdio>

#include "base/time_values.h"
#include "model/field_values.h"

namespace {

// "YYYY-MM-DD hh:mm:ss" of seconds since 1970 UTC.
void TextoFecha(double segundos, DString& texto) {
    TTempsUTC t;
    t.SetSegs1970(segundos);
    t.A_str_aaaa_mm_dd_Hora(texto, true);
}

} // namespace

bool Val_Campo_Resumen(const TResumenTrack& r, TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) {
    switch (static_cast<int32_t>(campo)) {
    case int32_t(TResumenTrack::kCampoInicio):
    case int32_t(TResumenTrack::kCampoFin):
    case int32_t(TResumenTrack::kCampoFechaUltimo): {
        const double t = campo == TResumenTrack::kCampoInicio ? r.inicio : r.fin;
        valor.SetDouble(t);
        if (t <= 0.0) {
            valor.SetString("--");
            return true;
        }
        DString texto;
        TextoFecha(t, texto);
        valor.SetString(texto.c_str());
        valor.valor = t;
        return true;
    }
    case int32_t(TResumenTrack::kCampoDuracion): {
        const double d = r.Duracion();
        valor.SetDouble(d < 0.0 ? 0.0 : d);
        if (d < 0.0) {
            valor.SetString("--");
            return true;
        }
        const long long s = static_cast<long long>(std::llround(d));
        char buf[48];
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
        valor.SetString(buf);
        valor.valor = d;
        return true;
    }
    case int32_t(TResumenTrack::kCampoDistancia):
        valor.SetDouble(r.distancia);
        return true;
    case int32_t(TResumenTrack::kCampoPuntos):
        valor.SetInteger(r.puntos);
        return true;
    default:
        return false;
    }
}
