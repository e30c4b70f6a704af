// Point reduction (track_reduction.h): a first pass merges repeated fixes; then each pass rates the
// inner points twice, by how much the line turns there and by the length of the legs around them, and
// removes the lowest rated of each rating.
//
// Method: turns and leg lengths are measured on a local plane in metres (an equirectangular plane
// centred on the track's first point), accurate to a fraction of a percent over tracks a few hundred
// kilometres long, which is all a ranking needs. Each half-pass removes at most a quarter of the points
// and never two neighbours, so the shape degrades evenly; a pass that removes nothing ends the work.
#include "tracks/track_reduction.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/elements/element_block.h"
#include "tracks/tracks.h"

namespace {

// Points closer than this to their predecessor are the same fix.
constexpr float kDistanciaRepetido = 0.2f; // m
// Components smaller than this give no direction.
constexpr double kComponenteMinima = 0.001;
constexpr double kRadioTierra = 6371000.0;
constexpr double kGradosARadianes = M_PI / 180.0;

// One inner point with its ratings.
struct TPuntReduce {
    int32_t indice = 0;
    float giro = 0.0f; // radians, 0..pi
    float peso = 0.0f; // half the two legs, m
    bool quitar = false;
    bool fijo = false;
};

double Direccion(double dx, double dy) {
    return std::fabs(dx) > kComponenteMinima || std::fabs(dy) > kComponenteMinima ? std::atan2(dy, dx) : 0.0;
}

double DiferenciaAngulo(double a) {
    a = std::remainder(a, 2.0 * M_PI);
    return a;
}

} // namespace

bool TReduccionTrack::Reduce_Puntos(int n) {
    if (track == nullptr) return false;
    TTrack& t = *track;
    std::vector<TPuntVol>& puntos = t.puntos_;
    const size_t al_empezar = puntos.size();

    // Repeated fixes go first, whatever the target.
    int fijos = 0;
    {
        TThreadBlockElem bloqueo(&t, true, "TReduccionTrack::Reduce_Puntos");
        std::vector<char> borrar(puntos.size(), 0);
        bool alguno = false;
        for (size_t b = puntos.size(); b-- > 1;) {
            if (puntos[b].Datos_Extra()) {
                ++fijos;
                continue;
            }
            if (float(puntos[b].punto.Distancia(puntos[b - 1].punto, 1)) < kDistanciaRepetido) {
                borrar[b] = 1;
                alguno = true;
            }
        }
        if (alguno) {
            size_t w = 0;
            for (size_t i = 0; i < puntos.size(); ++i)
                if (!borrar[i]) {
                    if (w != i) puntos[w] = std::move(puntos[i]);
                    ++w;
                }
            puntos.resize(w);
        }
    }
    int c = int(puntos.size());
    if (c < n || c < 3 || n < 3) {
        if (puntos.size() < al_empezar) {
            t.TeModifique(static_cast<TeModifiqueParam>(0));
            t.Borra_Firma();
        }
        return false;
    }
    if (n < fijos) respeta_fijos = false;

    const bool visible = t.TieneFlag(TElementoGPS::kFlagVisible);
    t.PonFlag(TElementoGPS::kFlagVisible, false);
    {
        TThreadBlockElem bloqueo(&t, true, "TReduccionTrack::Reduce_Puntos");
        const double lat0 = puntos[0].punto.Latitud() * kGradosARadianes;
        const double lon0 = puntos[0].punto.Longitud();
        const double escala_x = kRadioTierra * kGradosARadianes * std::cos(lat0);
        const double escala_y = kRadioTierra * kGradosARadianes;
        // The plane positions follow the points as they go; the legs' directions and lengths are
        // measured once per half-pass, each shared by the two points at its ends.
        std::vector<double> xs(puntos.size()), ys(puntos.size()), direcciones, longitudes;
        for (size_t i = 0; i < puntos.size(); ++i) {
            double dl = puntos[i].punto.Longitud() - lon0;
            if (dl > 180.0) dl -= 360.0;
            if (dl < -180.0) dl += 360.0;
            xs[i] = dl * escala_x;
            ys[i] = puntos[i].punto.Latitud() * escala_y;
        }
        std::vector<TPuntReduce> candidatos;
        // The sort runs over the ratings held next to their candidates' places rather than through
        // pointers; its comparisons, and so its order among equal ratings, are the same.
        struct TClave {
            float valor;
            int32_t k;
        };
        std::vector<TClave> orden;

        auto construye = [&]() {
            const size_t m = puntos.size();
            const size_t tramos = m >= 1 ? m - 1 : 0;
            direcciones.resize(tramos);
            longitudes.resize(tramos);
            for (size_t i = 0; i < tramos; ++i) {
                const double dx = xs[i + 1] - xs[i], dy = ys[i + 1] - ys[i];
                direcciones[i] = Direccion(dx, dy);
                longitudes[i] = std::hypot(dx, dy);
            }
            candidatos.assign(m >= 2 ? m - 2 : 0, TPuntReduce());
            for (size_t i = 1; i + 1 < m; ++i) {
                TPuntReduce& r = candidatos[i - 1];
                r.indice = int32_t(i);
                r.giro = float(std::fabs(DiferenciaAngulo(direcciones[i] - direcciones[i - 1])));
                r.peso = float((longitudes[i - 1] + longitudes[i]) * 0.5);
                r.fijo = respeta_fijos && puntos[i].Datos_Extra();
            }
        };
        // Marks the lowest rated candidates (the sorted list's end) and removes their points.
        auto quita = [&](auto clave) {
            construye();
            orden.resize(candidatos.size());
            for (size_t k = 0; k < candidatos.size(); ++k)
                orden[k] = TClave{clave(candidatos[k]), int32_t(k)};
            std::sort(orden.begin(), orden.end(), [](const TClave& a, const TClave& b) { return a.valor > b.valor; });
            const int actual = int(puntos.size());
            const int maximo = std::min(actual / 4, actual - n);
            int marcados = 0;
            for (auto it = orden.rbegin(); it != orden.rend() && marcados < maximo; ++it) {
                const size_t k = size_t(it->k);
                TPuntReduce& r = candidatos[k];
                const bool vecino =
                    (k > 0 && candidatos[k - 1].quitar) || (k + 1 < candidatos.size() && candidatos[k + 1].quitar);
                if (r.fijo || vecino) continue;
                r.quitar = true;
                ++marcados;
            }
            if (marcados == 0) return;
            size_t w = 0;
            for (size_t i = 0; i < puntos.size(); ++i) {
                const bool fuera = i >= 1 && i + 1 < puntos.size() && candidatos[i - 1].quitar;
                if (fuera) continue;
                if (w != i) {
                    puntos[w] = std::move(puntos[i]);
                    xs[w] = xs[i];
                    ys[w] = ys[i];
                }
                ++w;
            }
            puntos.resize(w);
            xs.resize(w);
            ys.resize(w);
        };
        for (;;) {
            quita([](const TPuntReduce& r) { return r.giro; });
            quita([](const TPuntReduce& r) { return r.peso; });
            const int d = int(puntos.size());
            if (d >= c || d <= n) break;
            c = d;
        }
    }
    if (puntos.size() < al_empezar) {
        t.TeModifique(static_cast<TeModifiqueParam>(0));
        // A stored file text and its signature no longer match the points.
        t.Borra_Firma();
    }
    t.PonFlag(TElementoGPS::kFlagVisible, visible);
    return true;
}
