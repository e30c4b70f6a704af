// The statistics and name of one segment element (TTramoTrack, track_segments.h), computed from the
// track's points over its range. The track's segment table (track_laps.cpp) makes and recomputes them.
#include "tracks/track_segments.h"

#include <cmath>
#include <cstring>

#include "base/program_language.h"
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

TTramoTrackLand::TTramoTrackLand(TTrack* t, int a, int b, int n) : TTramoTrack(t) {
    tipo = kTramo;
    Calcula_Tramo(a, b, n);
}

TDibIG* TTramoTrackLand::GetIcon(int& indice, TStringNomFitx& /*fichero*/) {
    indice = kIconoTramo;
    return nullptr;
}
