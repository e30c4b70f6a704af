// How fixes enter a track: appending, inserting in time order with the gap rule and the incremental
// distances, the speed-aberration cache that judges each fix, the filter of implausible points, and
// the point speeds, stops, power and energy the statistics use. The live position object, GPS downloads
// and the recalculation (track_recalculation.cpp) call them.
//
// Method: distances are great-circle distances (geodesy method 1); speeds of a point are taken over its
// two neighbours. The energy models are empirical rates in watts: the physical model (weight times
// climb rate plus air drag), and for the configured method a walking/running rate by speed and slope
// or a cycling rate by speed; they hold for ordinary outdoor speeds and are clamped at 0.
#include <algorithm>
#include <cmath>
#include <exception>

#include "base/program_log.h"
#include "geodesy/projection.h"
#include "model/elements/element_block.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// Time and place tolerances under which an inserted fix repeats the point at its slot.
constexpr double kTiempoDuplicado = 0.001;  // s
constexpr double kDistanciaDuplicado = 2.0; // m
// An inserted point's walk back stops at a cumulative distance of at least this.
constexpr float kAcumuladoMinimo = 0.5f;
// Altitudes at or below this do not count for the incremental 3D distance.
constexpr float kAltitudIncremental = -555.0f;
// 1990-01-01 00:00:00 UTC: earlier times are no measured time.
constexpr double kInicio1990Grabacion = 631152000.0;
// Links shorter than this in time add nothing to the stopped time when appended.
constexpr double kIntervaloParada = 0.1;
// Altitudes above this are faults the filter clears.
constexpr float kAltitudMaximaFiltro = 10000.0f;
constexpr float kAltitudFiltrada = -9999.0f;
// Fixes with fewer satellites than this are averaged by the protection filter.
constexpr int kSatelitesMinimos = 5;
constexpr int kNivelPromedio = 3;

constexpr double kGravedad = 9.8;
constexpr double kMsAMph = 2.2369362250332516;
constexpr double kMsAKmh = 3.5999999046325684;
constexpr double kPendienteNoDada = -10.0;

bool ActividadACaballo(int a) { // the cycling-like activities of the energy table
    return a == 1 || a == 2 || a == 3 || a == 12;
}

} // namespace

void TCacheAberracion::Reset() {
    for (int i = 0; i < kTamanyo; ++i) {
        velocidades[i] = -1.0f;
        tiempos[i] = -1.0;
        posiciones[i] = TPuntoCoord();
        aceleraciones[i] = -1.0f;
    }
    ultimo = -1;
    antiguo = -1;
    lleno = 0;
    velocidad_referencia = -1.0f;
    velocidad_maxima = 0.0f;
}

int TTrack::Anyade_Punt(std::unique_ptr<TPuntVol> punto, int /*ignorado*/, bool recalcula) {
    if (!punto) return 1;
    // A recalculation someone else asked for is done whole.
    const bool pedido = recalcular != 0;
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Anyade_Punt");
        puntos_.push_back(std::move(*punto));
        punto.reset();
        TPuntVol& p = puntos_.back();
        if (proyeccion_stock != 0) {
            TProyeccionStock proy(proyeccion_stock);
            double xy[2] = {-1.0, -1.0};
            if (!proy.Proyecta_Punto(p.punto, xy)) xy[0] = xy[1] = -1.0;
            p.x = float(xy[0]);
            p.y = float(xy[1]);
        }
        // A stored file text and its signature no longer match the points.
        Borra_Firma();
    }
    if (recalcula) {
        TeModifique(static_cast<TeModifiqueParam>(0));
        recalcular = 1;
        estadisticas_pendientes = 1;
        bool hecho = false;
        if (!pedido) {
            // A recording's newest point: recalculated from the settled points' sums.
            TThreadBlockElem bloqueo(this, true, "TTrack::Anyade_Punt recalcula");
            try {
                hecho = Recalcula_Anyadidos();
            } catch (...) {
                asentados_.puntos = -1;
                recalcular = 1;
            }
        }
        if (!hecho) Recalculate(true, false, true, nullptr);
    }
    return 1;
}

int TTrack::Anyade_Punto_Temps(const TPuntVol& nuevo, double hueco_maximo) {
    const int n = NumPuntos();
    // Whether the derived values were current before this point came (no edit asked for a recalculation).
    const bool al_dia = recalcular == 0;
    // The point may be one of this track's own: what is read of it after the insertion is kept first.
    const double tiempo_nuevo = nuevo.tiempo;
    int c = -1;
    if (n >= 1 && nuevo.Tiempo_Valido() && nuevo.tiempo < puntos_.back().tiempo) {
        // The first point at or after the new time (a plain search: the times may not be in order).
        auto it =
            std::find_if(puntos_.begin(), puntos_.end(), [&](const TPuntVol& p) { return !(p.tiempo < nuevo.tiempo); });
        c = int(it - puntos_.begin());
        if (c >= n) c = -1;
        if (c >= 0) {
            const TPuntVol& p = puntos_[size_t(c)];
            if (p.tiempo - nuevo.tiempo < kTiempoDuplicado && p.punto.Distancia(nuevo.punto, 1) < kDistanciaDuplicado)
                return -1;
        }
    }
    // What the links after the walk-back start measured before, so the 2D total changes by the difference.
    auto distancia_enlace = [](const TPuntVol& a, const TPuntVol& b) {
        try {
            const double d = a.punto.Distancia(b.punto, 1);
            return std::isfinite(d) ? d : 0.0;
        } catch (...) {
            RegistraComun("TTrack::Anyade_Punto_Temps DBG", true);
            return 0.0;
        }
    };
    auto inicio_recalculo = [&](int desde) {
        int g = desde;
        while (g >= 1 && !(puntos_[size_t(g)].distancia >= kAcumuladoMinimo))
            --g;
        return std::max(g, 0);
    };
    double antes = 0.0;
    {
        const int desde = c < 0 ? n - 1 : c - 1;
        if (desde >= 0) {
            const int g = inicio_recalculo(desde);
            for (int i = g + 1; i < n; ++i)
                if (puntos_[size_t(i - 1)].Tiene_Flag(kPuntoEnlazado))
                    antes += distancia_enlace(puntos_[size_t(i - 1)], puntos_[size_t(i)]);
        }
    }
    c = Anyade_Punto(nuevo, c, true);
    const int e = NumPuntos();
    if (hueco_maximo > 0.0) {
        if (c > 0 && puntos_[size_t(c - 1)].Tiene_Flag(kPuntoEnlazado))
            puntos_[size_t(c - 1)].Pon_Flag(kPuntoEnlazado,
                                            puntos_[size_t(c)].tiempo - puntos_[size_t(c - 1)].tiempo < hueco_maximo);
        if (c < e - 1 && puntos_[size_t(c)].Tiene_Flag(kPuntoEnlazado))
            puntos_[size_t(c)].Pon_Flag(kPuntoEnlazado,
                                        puntos_[size_t(c + 1)].tiempo - puntos_[size_t(c)].tiempo < hueco_maximo);
    }
    // Cumulative distances from the insertion on.
    const int g = c >= 1 ? inicio_recalculo(c - 1) : 0;
    if (g == 0) puntos_[0].distancia = 0.0f;
    double h = 0.0;
    for (int i = g + 1; i < e; ++i) {
        TPuntVol& p = puntos_[size_t(i)];
        const TPuntVol& q = puntos_[size_t(i - 1)];
        if (!q.Tiene_Flag(kPuntoEnlazado)) {
            p.distancia = q.distancia;
            continue;
        }
        const double d = distancia_enlace(q, p);
        const double dz = q.punto.altitude > kAltitudIncremental && p.punto.altitude > kAltitudIncremental
                              ? double(p.punto.altitude) - q.punto.altitude
                              : 0.0;
        p.distancia = float(double(q.distancia) + std::sqrt(dz * dz + d * d));
        h += d;
    }
    distancia_3d = puntos_.back().distancia;
    distancia_2d = float(std::max(0.0, double(std::max(distancia_2d, 0.0f)) + h - antes));
    if (e == c + 1 && c > 0) {
        const TPuntVol& q = puntos_[size_t(c - 1)];
        const TPuntVol& p = puntos_[size_t(c)];
        const double dt = p.tiempo - q.tiempo;
        if (dt > kIntervaloParada) {
            const double v = distancia_enlace(q, p) / dt;
            if (!q.Tiene_Flag(kPuntoEnlazado) || v < double(float(Config().MinSpeed_Moving2))) tiempo_parado += dt;
        }
    }
    if (tiempo_nuevo > kInicio1990Grabacion) sin_tiempos = 0;
    // A point appended to a recording whose values were current: recalculated from the settled points'
    // sums and the new point (a whole recalculation stays asked for when that cannot stand for it).
    if (al_dia && c == e - 1) {
        TThreadBlockElem bloqueo(this, true, "TTrack::Anyade_Punto_Temps");
        try {
            Recalcula_Anyadidos();
        } catch (...) {
            asentados_.puntos = -1;
            recalcular = 1;
        }
    }
    return c;
}

float TTrack::Velocidad_Punto(int indice) const {
    return Punto(indice) != nullptr ? Velocidad_Ventana(indice, 1) : 0.0f;
}

double TTrack::Velocidad_Vertical_Punto(int indice) const {
    return Punto(indice) != nullptr ? Velocidad_Vertical_Ventana(indice, 1) : 0.0;
}

bool TTrack::Punto_Con_Tiempo(int indice) const {
    const TPuntVol* p = Punto(indice);
    return p != nullptr && p->Tiene_Flag(kPuntoTiempoMedido) && p->Tiempo_Valido();
}

bool TTrack::Es_Parada(int j) const {
    if (j < 1 || j >= NumPuntos()) return false;
    return Velocidad_Punto(j) < float(Config().MinSpeed_Moving2) &&
           puntos_[size_t(j)].tiempo != puntos_[size_t(j - 1)].tiempo && sin_tiempos == 0 && Punto_Con_Tiempo(j) &&
           Punto_Con_Tiempo(j - 1);
}

double TTrack::Potencia(int j) const {
    if (Punto(j) == nullptr) return 0.0;
    const double v = Velocidad_Punto(j);
    const double w = masa * kGravedad * Velocidad_Vertical_Ventana(j, 4) + coeficiente_arrastre * v * v * v;
    return w > 0.0 ? w : 0.0;
}

double TTrack::Energia(int j, int metodo, double pendiente) const {
    if (Punto(j) == nullptr) return 0.0;
    if (metodo == -1) metodo = int(Config().Metodo_Energia_Estimada);
    int actividad = TCategoriaTrack::Valor_Defecto(kCategoriaActividad);
    for (const TCategoriaTrack& c : categorias)
        if (c.campo == kCategoriaActividad) actividad = c.valor;
    const double v = Velocidad_Punto(j);
    const double mph = v * kMsAMph;
    const double kmh = v * kMsAKmh;
    auto pendiente_punto = [&]() { return pendiente <= kPendienteNoDada ? double(Pendiente_Punto(j)) : pendiente; };
    double r = 0.0;
    switch (metodo) {
    case 0:
        r = Potencia(j);
        break;
    case 1:
        if (ActividadACaballo(actividad)) {
            const double f = std::clamp((double(float(mph)) - 20.0) * 0.0057133 + 0.4, 0.4, 0.4857) * 4.187;
            r = masa * f * v;
        } else if (actividad == 4 || actividad == 6) {
            r = masa * 3.4752099514007568 * v;
        } else {
            r = masa * 4.186999797821045 * v;
        }
        break;
    case 2:
    case 3:
        return Energia(j, 4, kPendienteNoDada);
    case 4: {
        const double s = pendiente_punto();
        if (ActividadACaballo(actividad))
            r = 7.2 * (0.0083 * mph * mph * mph + (s + 0.0053) * masa * mph);
        else
            r = (kmh * (1.0 + 0.045 * s) * 16.666666666666668 + 17.5) * masa * 0.06978332996368408;
        break;
    }
    default:
        r = 0.0;
    }
    return r > 0.0 ? r : 0.0;
}

float TTrack::Energia_Intervalo(int primero, int ultimo, double pendiente) const {
    float suma = 0.0f;
    const int n = NumPuntos();
    for (int j = std::max(primero + 1, 1); j <= ultimo && j < n; ++j)
        suma += float(Energia(j, -1, pendiente)) * float(puntos_[size_t(j)].tiempo - puntos_[size_t(j - 1)].tiempo);
    return suma;
}

void TTrack::Cache_Aberracion_Calcula_Velocidad(float& velocidad, int j, int& tipo, int modo) {
    const int n = NumPuntos();
    if (j < 1 || j >= n) return;
    TThreadBlockElem bloqueo(this, false, "TTrack::Cache_Aberracion_Calcula_Velocidad");
    TCacheAberracion& k = cache_aberracion;
    int etapa = 1;
    try {
        const TPuntVol& a = puntos_[size_t(j - 1)];
        const TPuntVol& b = puntos_[size_t(j)];
        const TPuntVol& ultimo = puntos_.back();
        const bool lleno = k.lleno != 0;
        bool aberrante = false;
        etapa = 3;
        if (lleno) {
            const double d = a.punto.Distancia(b.punto, 1);
            const double dt = b.tiempo - a.tiempo;
            if (d > TCacheAberracion::kSaltoMaximo) {
                tipo = TCacheAberracion::kSalto;
            } else if (modo != 3 && dt > 0.0) {
                const double v = d / dt;
                if (k.velocidad_referencia != -1.0f && k.ultimo >= 0 && k.velocidades[k.ultimo] != -1.0f) {
                    const double dt2 = ultimo.tiempo - k.tiempos[k.ultimo];
                    if (dt2 > 0.0 &&
                        std::fabs((v - k.velocidades[k.ultimo]) / dt2) > TCacheAberracion::kAceleracionMaxima)
                        tipo = TCacheAberracion::kAceleracion;
                }
                if (v > TCacheAberracion::kVelocidadMaxima) tipo = TCacheAberracion::kVelocidad;
            }
            aberrante = tipo != TCacheAberracion::kNinguna;
        }
        if (aberrante) {
            velocidad = k.velocidad_referencia;
            return;
        }
        etapa = 5;
        if (n >= 2) {
            const int pos = (k.ultimo + 1) % TCacheAberracion::kTamanyo;
            float acel = 0.0f;
            if (k.ultimo < 0) {
                const TPuntVol& p0 = puntos_[size_t(n - 2)];
                const double dt = ultimo.tiempo - p0.tiempo;
                if (dt > 0.0) {
                    const double w = p0.punto.Distancia(ultimo.punto, 1) / dt;
                    acel = float((velocidad - w) / dt);
                }
            } else {
                const double dt = ultimo.tiempo - k.tiempos[k.ultimo];
                if (dt > 0.0) acel = float((velocidad - k.velocidades[k.ultimo]) / dt);
            }
            k.velocidades[pos] = velocidad;
            k.tiempos[pos] = ultimo.tiempo;
            k.posiciones[pos] = ultimo.punto;
            k.aceleraciones[pos] = acel;
            k.ultimo = pos;
            if (!k.lleno) {
                // Fixes that accelerate implausibly do not fill the ring.
                int w = 0;
                for (int i = 0; i <= k.ultimo; ++i) {
                    if (std::fabs(k.aceleraciones[i]) > TCacheAberracion::kAceleracionMaxima) continue;
                    if (w != i) {
                        k.velocidades[w] = k.velocidades[i];
                        k.tiempos[w] = k.tiempos[i];
                        k.posiciones[w] = k.posiciones[i];
                        k.aceleraciones[w] = k.aceleraciones[i];
                    }
                    ++w;
                }
                k.ultimo = w - 1;
                if (k.ultimo >= TCacheAberracion::kTamanyo - 1) k.lleno = 1;
            } else {
                k.antiguo = (k.ultimo + 1) % TCacheAberracion::kTamanyo;
                if (velocidad > k.velocidad_maxima) k.velocidad_maxima = velocidad;
            }
        }
        if (!lleno) velocidad = 0.0f;
    } catch (...) {
        DString texto;
        texto.Dsprintf("catch TTrack::Cache_Aberracion_Calcula_Velocidad %d", etapa);
        RegistraComun(texto.c_str(), true);
    }
}

void TTrack::Filtra_Aberrantes() {
    asentados_.puntos = -1;
    std::vector<int> lista;
    Lista_Aberrantes(lista);
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Filtra_Aberrantes");
        for (auto it = lista.rbegin(); it != lista.rend(); ++it)
            if (*it >= 0 && *it < NumPuntos()) puntos_.erase(puntos_.begin() + *it);
        for (TPuntVol& p : puntos_)
            if (p.punto.altitude > kAltitudMaximaFiltro) p.punto.altitude = kAltitudFiltrada;
    }
    TeModifique(static_cast<TeModifiqueParam>(0));
    // A log this program signs starts a new signature; any other loses its file text and signature.
    Cancela_Firma(1);
    recalcular = 1;
    Recalculate(true, false, true, nullptr);
    if (!Config().Proteccion_Aberrantes) return;

    // Runs of aberrant or poorly received fixes are replaced by averages of their points.
    cache_aberracion.Reset();
    TPuntVolPromedio promedio;
    std::vector<int> quitar;
    const int n = NumPuntos();
    for (int j = 0; j < n; ++j) {
        cache_aberracion.velocidad_referencia = Velocidad_Punto(j);
        float v = Velocidad_Punto(j);
        int tipo = TCacheAberracion::kNinguna;
        Cache_Aberracion_Calcula_Velocidad(v, j, tipo, 0);
        const TPuntVol& p = puntos_[size_t(j)];
        if (tipo != TCacheAberracion::kNinguna || (p.satelites >= 0 && p.satelites < kSatelitesMinimos))
            promedio.Pon_Nivel(kNivelPromedio);
        if (!promedio.Activo()) continue;
        promedio.Anyade(p);
        if (promedio.Completo()) {
            // The point keeps its own segment data and mark.
            TPuntVol& destino = puntos_[size_t(j)];
            destino.punto = promedio.punto;
            destino.tiempo = promedio.tiempo;
            promedio.Reset();
        } else {
            quitar.push_back(j);
        }
    }
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Filtra_Aberrantes");
        for (auto it = quitar.rbegin(); it != quitar.rend(); ++it)
            puntos_.erase(puntos_.begin() + *it);
        puntos_.shrink_to_fit();
    }
    cache_aberracion.Reset();
    TeModifique(static_cast<TeModifiqueParam>(0));
    recalcular = 1;
    Recalculate(true, true, true, nullptr);
}
