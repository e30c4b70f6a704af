// The legs between a track's marks as the live navigation sees them: whether a position lies on a leg
// (Localiza_En_Tramo, called by Localiza_Posicion in track_route_base.cpp), the distance between two
// marks and the time still to go. The slopes ahead are in track_summary.cpp.
//
// Method: the leg's points are projected into the search record's stock projection (the track's own when
// the record names none; a transverse Mercator of the track's zone when nothing has projected the track
// yet) and the position is compared there, first with the points, then with the links between them
// (perpendicular foot inside the link). Squared planar distances are compared, so the metre limits below
// hold in metric projections; in a geographic one the maximum distance is converted to degrees of
// latitude.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "geodesy/projection.h"
#include "graphics/vector_math.h"
#include "settings/config.h"
#include "tracks/list_positions.h"
#include "tracks/tracks.h"

namespace {

// A negative maximum distance off the line becomes this (metres).
constexpr float kDistanciaMaximaDefecto = 10.0f;
// Metres per degree of latitude, for a maximum distance in a geographic projection.
constexpr double kMetrosPorGrado = 111320.0;
// A point or link nearer than these (squared metres, metres) is held to the caller's expected progress
// within kToleranciaProgreso metres.
constexpr float kCercaProgresoPunto2 = 2500.0f;
constexpr float kCercaProgresoEnlace = 50.0f;
constexpr float kToleranciaProgreso = 100.0f;
// With a heading, only points and links this near (squared metres, metres) may agree with it.
constexpr float kCercaRumboPunto2 = 900.0f;
constexpr float kCercaRumboEnlace = 30.0f;
// Legs longer than this many points are searched by points only.
constexpr int kPuntosMaximosEnlaces = 1000;
// A foot this little outside a link still counts as on it.
constexpr double kToleranciaPie = -0.0001;
// Width in degrees of longitude of the zones whose central meridians the locator's own projection uses.
constexpr double kAnchoZona = 6.0;

// The stock code of a transverse Mercator on the central meridian of the point's 6-degree zone (metres,
// true to scale near the track); 0 for a point without a position.
uint16_t Proyeccion_Localizacion(const TPuntoCoord& p) {
    if (!p.Rellenado()) return 0;
    const double lon = p.Longitud();
    if (!std::isfinite(lon)) return 0;
    const double zona = std::floor((std::clamp(lon, -180.0, 179.999999) + 180.0) / kAnchoZona);
    TProyeccion proy;
    proy.Crea_TM(zona * kAnchoZona - 180.0 + kAnchoZona / 2.0);
    return proy.GetCodigo();
}

bool Rumbo_Coincide(float direccion, float rumbo) {
    return direccion >= 0.0f && std::fabs(AngleDifference(direccion, rumbo)) < float(std::numbers::pi / 2.0);
}

} // namespace

bool TTrack::Localiza_En_Tramo(int posicion, const TPuntoCoord& punto, TDatosPosicionTrack& datos) {
    const int m = int(marcas.size());
    if (posicion < 0 || posicion >= m) return false;
    const int ultimo_activo = Ultimo_Activo();
    const int primero = marcas[size_t(posicion)].indice;
    const int ultimo = posicion + 1 < m ? marcas[size_t(posicion + 1)].indice : ultimo_activo;
    datos.primer_punto = primero;
    datos.ultimo_punto = ultimo;
    if (Punto(primero) == nullptr || Punto(ultimo) == nullptr) return false;
    if (datos.proyeccion == 0) datos.proyeccion = proyeccion_stock;
    // A track nothing has projected yet (not drawn) is projected here, so that it can be followed at once.
    if (datos.proyeccion == 0) datos.proyeccion = Proyeccion_Localizacion(puntos_[size_t(primero)].punto);
    if (datos.proyeccion == 0) return false;
    const float total = Distancia_En_Perfil(ultimo_activo);
    const float d0 = Distancia_En_Perfil(primero);

    TProyeccionStock proy(datos.proyeccion);
    double pxy[2];
    if (!proy.Proyecta_Punto(punto, pxy)) return false;
    const double px = pxy[0], py = pxy[1];
    if (datos.distancia_maxima < 0.0f) datos.distancia_maxima = kDistanciaMaximaDefecto;
    const bool metrica = proy.Es_Metrica();
    const double limite = metrica ? double(datos.distancia_maxima) : double(datos.distancia_maxima) / kMetrosPorGrado;
    datos.distancia_maxima_grados = float(double(datos.distancia_maxima) / kMetrosPorGrado);
    datos.distancia_maxima2 = float(limite * limite);
    Proyecta_Puntos(datos.proyeccion);

    const bool con_rumbo = datos.rumbo >= 0.0f;
    const bool con_progreso = datos.progreso_en_tramo != -1.0f;
    const float progreso = datos.progreso_en_tramo;
    const float radio = Config().Radio_Default_Balizas_Ruta;
    // Near the start of a closed loop the points at its end lie close too: they are not taken.
    auto guarda_bucle = [&](float rel) {
        return progreso <= 2.0f * radio && rel > radio && rel > total - 2.0f * radio;
    };
    if (con_rumbo) datos.rumbo_coincide = 0;
    datos.punto_encontrado = -1;
    bool resultado = false;
    float mejor = datos.distancia_maxima2;

    if (datos.flags & TDatosPosicionTrack::kBuscaPuntos) {
        for (int i = primero; i <= ultimo; ++i) {
            const TPuntVol& p = puntos_[size_t(i)];
            if (!p.Tiene_Flag(kPuntoVisible)) continue;
            const float q = float((double(p.x) - px) * (double(p.x) - px) + (double(p.y) - py) * (double(p.y) - py));
            if (!(q < mejor)) continue;
            const float rel = Distancia_En_Perfil(i) - d0;
            if (con_progreso && q < kCercaProgresoPunto2 && std::fabs(rel - progreso) > kToleranciaProgreso) continue;
            if (con_rumbo) {
                if (!(q < kCercaRumboPunto2) || !Rumbo_Coincide(Direccion_Punto(i), datos.rumbo)) continue;
                datos.rumbo_coincide = 1;
            }
            if (guarda_bucle(rel)) continue;
            datos.punto_encontrado = i - primero;
            mejor = q;
            resultado = true;
        }
    }

    double r = std::sqrt(double(mejor));
    uint32_t flags = datos.flags;
    if (ultimo - primero > kPuntosMaximosEnlaces) flags &= ~TDatosPosicionTrack::kBuscaEnlaces;
    int enlace = -1;
    vector2D pie_mejor;
    if ((flags & TDatosPosicionTrack::kBuscaEnlaces) ||
        ((flags & TDatosPosicionTrack::kDaRumboDelante) && !resultado)) {
        const vector2D pos(px, py);
        for (int j = primero + 1; j <= ultimo; ++j) {
            const TPuntVol& a = puntos_[size_t(j - 1)];
            const TPuntVol& b = puntos_[size_t(j)];
            if (!a.Tiene_Flag(kPuntoVisible) || !b.Tiene_Flag(kPuntoVisible)) continue;
            if (px < std::min(double(a.x), double(b.x)) - r || px > std::max(double(a.x), double(b.x)) + r ||
                py < std::min(double(a.y), double(b.y)) - r || py > std::max(double(a.y), double(b.y)) + r)
                continue;
            vector2D pie;
            const double v = PerpendicularDistanceToSegment(pos, vector2D(a.x, a.y), vector2D(b.x, b.y), &pie);
            if (!(v < r && v > kToleranciaPie)) continue;
            const float rel_a = Distancia_En_Perfil(j - 1) - d0;
            const float rel_b = Distancia_En_Perfil(j) - d0;
            if (con_progreso && v < kCercaProgresoEnlace) {
                const bool dentro = progreso >= rel_a && progreso <= rel_b;
                if (!dentro && std::fabs(progreso - rel_a) > kToleranciaProgreso &&
                    std::fabs(progreso - rel_b) > kToleranciaProgreso)
                    continue;
            }
            if (con_rumbo && (!(v < kCercaRumboEnlace) || !Rumbo_Coincide(Direccion_Punto(j), datos.rumbo))) continue;
            if (guarda_bucle(rel_a)) continue;
            r = v;
            enlace = j - 1;
            datos.punto_encontrado = -1;
            pie_mejor = pie;
            resultado = true;
        }
    }

    int k = -1;
    if (enlace >= 0) {
        datos.enlace_encontrado = enlace;
        k = enlace;
        if (datos.flags & (TDatosPosicionTrack::kDaCercano | TDatosPosicionTrack::kDaDistancia)) {
            const double xy[2] = {pie_mejor.x, pie_mejor.y};
            proy.Desproyecta_XY(xy, datos.cercano);
            if (datos.flags & TDatosPosicionTrack::kDaDistancia) {
                const double d = puntos_[size_t(enlace)].punto.Distancia(datos.cercano, 1);
                datos.distancia_en_tramo = Distancia_En_Perfil(enlace) - d0 + float(std::isfinite(d) ? d : 0.0);
            }
        }
    } else if (datos.punto_encontrado >= 0) {
        k = primero + datos.punto_encontrado;
        datos.cercano = puntos_[size_t(k)].punto;
        datos.distancia_en_tramo = Distancia_En_Perfil(k) - d0;
    }

    if ((datos.flags & TDatosPosicionTrack::kDaRumboDelante) && resultado && k >= 0) {
        const float g = Distancia_En_Perfil(k) + datos.distancia_delante;
        while (k < ultimo_activo && Distancia_En_Perfil(k + 1) < g)
            ++k;
        // On the track's first link there is no point before: the first point's heading is the link's.
        datos.rumbo_delante = Direccion_Punto(std::max(k - 1, 0));
    }
    return resultado;
}

int Num_Posiciones_Lista(const TTrackRutaBase& linea) {
    if (const auto* track = dynamic_cast<const TTrack*>(&linea)) return int(track->marcas.size());
    return linea.Count();
}

TBaliza* Baliza_Lista(const TTrackRutaBase& linea, int k) {
    if (const auto* track = dynamic_cast<const TTrack*>(&linea))
        return k >= 0 && k < int(track->marcas.size()) ? track->marcas[size_t(k)].baliza : nullptr;
    return linea.At(k);
}

float TTrack::Distancia_Entre_Puntos(int a, int b) const {
    const int m = int(marcas.size());
    if (a < 0 || b < 0 || a >= m || b >= m) return -1.0f;
    return Distancia_En_Perfil(marcas[size_t(b)].indice) - Distancia_En_Perfil(marcas[size_t(a)].indice);
}

bool TTrack::Tiempo_Restante(int posicion, double distancia, double& al_siguiente, double& al_final, float velocidad,
                             float progreso) const {
    const int m = int(marcas.size());
    const int n = NumPuntos();
    if (posicion < 0 || posicion + 1 >= m || n == 0) return false;
    const int e = marcas[size_t(posicion + 1)].indice;
    const int k = std::clamp(Indice_Perfil_Por_Distancia(double(progreso)), 0, n - 1);
    // The recorded times run from point k; the stretch between the progress and k is covered at the
    // speed there (added when k lies ahead of the progress, taken off when behind).
    const float s = Velocidad_Punto(k);
    const double u = s > 0.0f ? (double(Distancia_En_Perfil(k)) - double(progreso)) / double(s) : 0.0;
    if (velocidad > 0.0f) {
        al_final = (double(Distancia_En_Perfil(n - 1)) - double(Distancia_En_Perfil(k))) / double(velocidad);
        al_siguiente = distancia / double(velocidad);
    } else {
        al_final = Duracion_Entre_Puntos(k, n - 1).Segundos() + u;
        al_siguiente = Duracion_Entre_Puntos(k, e).Segundos() + u;
    }
    return true;
}
