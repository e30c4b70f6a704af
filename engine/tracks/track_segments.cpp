// The statistics and name of one segment element (TTramoTrack, track_segments.h), computed from the
// track's points over its range. The track's segment table (track_laps.cpp) makes and recomputes them.
#include "tracks/track_segments.h"

#include <cmath>
#include <cstring>

#include "base/program_language.h"
#include "base/time_values.h"
#include "model/field_values.h"
#include "model/element_types.h"
#include "tracks/tracks.h"

namespace {

// The track texts' word for a segment.
constexpr int kTextoTramo = 302;
// Altitude changes up to this give no glide ratio.
constexpr double kDesnivelMinimo = 0.01;
// Durations up to this give no speeds.
constexpr double kDuracionMinima = 0.1;
// The longest part of the segment data's name a segment's name shows.
constexpr int kLargoNombre = 50;
constexpr int kIconoTramo = 20;

} // namespace

TTramoTrack::TTramoTrack(TTrack* t) : TElementoGPS(OBJ_TRAMO_TRACK, t), track(t) {}

TDatosTramoTrack* TTramoTrack::Datos() const {
    if (track == nullptr) return nullptr;
    const TPuntVol* p = track->Punto(primero);
    return p != nullptr ? p->tramo.get() : nullptr;
}

void TTramoTrack::Calcula_Tramo(int a, int b, int n) {
    PonFlag(kFlagSoloLectura, false);
    primero = a;
    ultimo = b;
    numero = n;
    velocidad_vertical = velocidad_vertical_maxima = velocidad_vertical_minima = 0.0;
    planeo = duracion = distancia = distancia_recta = velocidad_media = desnivel = rumbo = 0.0;
    ascenso = descenso = 0.0;
    posicion_inicio = posicion_fin = TPuntoCoord();
    const TPuntVol* pa = track != nullptr ? track->Punto(a) : nullptr;
    const TPuntVol* pb = track != nullptr ? track->Punto(b) : nullptr;
    if (pa == nullptr || pb == nullptr) return;
    duracion = pb->tiempo - pa->tiempo;
    desnivel = double(pb->punto.altitude) - pa->punto.altitude;
    distancia = double(pb->distancia) - pa->distancia;
    distancia_recta = pa->punto.Distancia(pb->punto, 1);
    if (duracion > kDuracionMinima) {
        velocidad_media = distancia / duracion;
        velocidad_vertical = desnivel / duracion;
    }
    planeo = std::fabs(desnivel) > kDesnivelMinimo ? std::fabs(distancia_recta / desnivel) : 0.0;
    double maxima = -1000.0, minima = 1000.0;
    for (int i = a; i <= b; ++i) {
        const double vz = track->Velocidad_Vertical_Punto(i);
        maxima = std::max(maxima, vz);
        minima = std::min(minima, vz);
    }
    velocidad_vertical_maxima = maxima <= -999.0 || b < a ? 0.0 : maxima;
    velocidad_vertical_minima = minima >= 1000.0 ? 0.0 : minima;
    if (b > a) {
        ascenso = track->Acumulado_Altura(a, b, true);
        descenso = track->Acumulado_Altura(a, b, false);
    }
    posicion_inicio = pa->punto;
    posicion_fin = pb->punto;
    rumbo = pa->punto.Rumbo(pb->punto, false);
}

void TTramoTrack::Nom__Elemento(DString& texto) const {
    if (Nombre().c_str()[0] != 0) {
        TElementoGPS::Nom__Elemento(texto);
        return;
    }
    texto = IdiomaGPS().vuelos[kTextoTramo];
    texto << " " << int(numero);
    const TDatosTramoTrack* datos = Datos();
    if (datos == nullptr) return;
    if (datos->visible == 0) texto << " (disabled)";
    const char* nombre = datos->nombre.c_str();
    if (nombre[0] == 0) return;
    size_t largo = std::strcspn(nombre, "\r\n");
    if (largo > size_t(kLargoNombre)) largo = kLargoNombre;
    texto << "  " << std::string(nombre, largo).c_str();
}

bool TTramoTrack::Incre_Extremos(TRectCoord& rect) {
    return track != nullptr && track->Extension_Rango(rect, primero, ultimo);
}

bool TTramoTrack::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    valor.SetString("");
    valor.SetDouble(0.0);
    auto numero_campo = [&](double v) {
        valor.SetDouble(v);
        Prepara_String_Campo(campo, valor, params);
        return true;
    };
    auto texto_entero = [&](int v) {
        DString t;
        t << v;
        valor.SetString(t.c_str());
        valor.SetDouble(v);
        return true;
    };
    const TDatosTramoTrack* datos = Datos();
    switch (int(campo)) {
    case 14: {
        const TPuntVol* p = track != nullptr ? track->Punto(primero) : nullptr;
        return numero_campo(p != nullptr ? p->distancia : 0.0);
    }
    case 107:
        return numero_campo(distancia_recta);
    case 108:
    case 242:
    case 250: {
        DString t;
        TDifTemps(duracion).A_str_Hora(t);
        valor.SetString(t.c_str());
        valor.SetDouble(duracion);
        return true;
    }
    case 112:
    case 153:
    case 241:
    case 249:
        return numero_campo(distancia);
    case 122:
    case 123:
        return numero_campo(desnivel);
    case 124:
    case 245:
        return numero_campo(ascenso);
    case 127:
    case 227:
    case 243:
        return numero_campo(velocidad_media);
    case 186:
    case 246:
        return numero_campo(descenso);
    case 200:
        return numero_campo(velocidad_vertical);
    case 212:
        return numero_campo(posicion_inicio.Rumbo(posicion_fin, false));
    case 215:
        return numero_campo(velocidad_vertical_maxima);
    case 216:
        return numero_campo(velocidad_vertical_minima);
    case 225:
        return texto_entero(primero);
    case 226:
        return texto_entero(ultimo);
    case 230:
        return texto_entero(numero);
    case 113:
        valor.SetString(datos != nullptr ? datos->nombre.c_str() : "");
        return datos != nullptr;
    case 251:
        if (datos == nullptr) return false;
        return texto_entero(datos->visible != 0 ? 1 : 0);
    case 2700: {
        DString t;
        Nom__Elemento(t);
        valor.SetString(t.c_str());
        return true;
    }
    default:
        return false;
    }
}

TTramoTrackLand::TTramoTrackLand(TTrack* t, int a, int b, int n) : TTramoTrack(t) {
    tipo = kTramo;
    Calcula_Tramo(a, b, n);
}

TDibIG* TTramoTrackLand::GetIcon(int& indice, TStringNomFitx& /*fichero*/) {
    indice = kIconoTramo;
    return nullptr;
}
