// The services every track and route gives through the common interface: durations, point index at a
// time, the alert table, locating a position along the line, the line through a list point and the
// one-picture HTML page. The viewer, the live position and the guidance call them.
//
// Locating a position (Localiza_Posicion) works on list positions: leg i runs from list point i to i+1.
// Lines whose legs have a shape (tracks, routes with on-road legs) ask each leg of a window to locate
// the position and keep the nearest answer (index i + 0.5, or i - 0.5 while the position has barely
// left list point i, so that a leg change needs some real progress). Lines without leg shapes advance
// by closeness to the next list point under one of six rules (setting "Rutas"/"Algoritmo_Rutas").
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/time_values.h"
#include "geodesy/geodesy_settings.h"
#include "geodesy/projection.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "tracks/list_positions.h"
#include "tracks/tracks.h"

namespace {

// Set by a search with a list offset, cleared once the position has moved on along its first leg; shared
// by every line and read by the recording and drawing threads, hence atomic.
std::atomic<uint8_t> g_reanclaje{0};

// A negative maximum distance off the line.
constexpr float kDistanciaMaximaDefecto = 10000.0f;
// Look-ahead of the heading ahead; a given heading of -2.0 switches it off.
constexpr float kDistanciaDelante = 100.0f;
constexpr float kRumboSinDelante = -2.0f;
// Request flags of a mode-A leg search: points, links, nearest point, distance along, heading ahead.
constexpr uint32_t kFlagsBusquedaTramo = 31;
// Request flags and limit of a mode-B leg search.
constexpr uint32_t kFlagsBusquedaProximidad = 14;
constexpr float kDistanciaMaximaProximidad = 1000.0f;
// Window values.
constexpr int kVentanaLimitada = 2000;
// Distance under which the end fallback and the passing test always accept, metres.
constexpr double kDistanciaSegura = 20.0;
// Radius of a route point when neither the point nor the settings give one.
constexpr float kRadioUltimo = 400.0f;
// Extra radius when the index is already close to the next point.
constexpr float kRadioExtra = 10.0f;
// The Mercator entry of the stock projections.
constexpr uint16_t kProyeccionMercator = 2;

// Planar position of a point in the configured coordinate system.
bool Plano(const TPuntoCoord& p, double& x, double& y) {
    DString zona;
    return p.Componentes_Sistema(AjustesGeodesia().Sistema(), zona, x, y);
}

// The position of list point k (a track's mark, a route's point); null outside the list.
const TPuntoCoord* PuntoLista(const TTrackRutaBase& linea, int k) {
    const TBaliza* b = Baliza_Lista(linea, k);
    return b != nullptr ? &b->punto : nullptr;
}

} // namespace

TTrackRutaBase::~TTrackRutaBase() = default;

TDifTemps TTrackRutaBase::Duracion() const {
    TTempsUTC inicio, fin;
    Tiempo_Inicio(inicio);
    Tiempo_Fin(fin);
    return fin - inicio;
}

TDifTemps TTrackRutaBase::Duracion_Entre_Puntos(int a, int b) const {
    TTempsUTC ta, tb;
    Tiempo_Punto(ta, a);
    Tiempo_Punto(tb, b);
    return tb - ta;
}

int TTrackRutaBase::Indice_Por_Tiempo(double tiempo, bool extrapola) const {
    const float x = Indice_Fraccional_Por_Tiempo(tiempo, extrapola);
    if (!(x >= -0.5f)) return -1;
    return int(double(x) + 0.999999);
}

TEntradaTablaAux* TTrackRutaBase::GetTablaAux(bool crea) {
    if (!tabla_aux_ && crea) tabla_aux_ = std::make_unique<TEntradaTablaAux[]>(TEntradaTablaAux::kEntradas);
    return tabla_aux_.get();
}

void TTrackRutaBase::Limpia_Tabla_Aux() {
    if (!tabla_aux_) return;
    for (int i = 0; i < TEntradaTablaAux::kEntradas; ++i)
        tabla_aux_[i].estado = TEntradaTablaAux::kBuscar;
}

bool TTrackRutaBase::Localiza_Posicion(float& indice, float& progreso, uint32_t& tick, const TPuntoCoord& posicion,
                                       uint8_t& encontrado, TPuntoCoord& cercano, int proyeccion, bool recurso_final,
                                       float& rumbo, int ventana, float distancia_maxima, int desplazamiento) {
    encontrado = 0;
    const int n = Num_Posiciones_Lista(*this);
    if (n < 1 || !posicion.Rellenado()) return false;
    if (!Tiene_Forma_Inicio())
        return Localiza_Por_Puntos(indice, progreso, posicion, encontrado, cercano, proyeccion, desplazamiento);
    return Localiza_Por_Tramos(indice, progreso, tick, posicion, encontrado, cercano, proyeccion, recurso_final, rumbo,
                               ventana, distancia_maxima, desplazamiento);
}

// Mode B, closeness to the list points: the next list point is passed as "Algoritmo_Rutas" says (within
// its radius, or once the line through it is crossed), and the position along the leg follows the leg's
// shape or the distance to its end.
bool TTrackRutaBase::Localiza_Por_Puntos(float& indice, float& progreso, const TPuntoCoord& posicion,
                                         uint8_t& encontrado, TPuntoCoord& cercano, int proyeccion,
                                         int desplazamiento) {
    const int n = Num_Posiciones_Lista(*this);
    TConfig& config = Config();
    const float radio_defecto = config.Radio_Default_Balizas_Ruta;
    indice += float(desplazamiento);
    auto radio = [&](int k) {
        float r = Baliza_Lista(*this, k) != nullptr ? Baliza_Lista(*this, k)->Radio() : 0.0f;
        if (!(r >= 0.01f)) r = radio_defecto;
        if (!(r >= 0.01f)) r = kRadioUltimo;
        return r;
    };
    auto distancia = [&](int k) {
        const TPuntoCoord* p = PuntoLista(*this, k);
        return p != nullptr ? posicion.Distancia(*p, 1) : std::numeric_limits<double>::infinity();
    };
    if (!(indice >= 0.0f)) {
        if (distancia(0) < radio(0)) {
            indice = progreso = 0.001f;
            return true;
        }
        indice = progreso = -1.0f;
        return false;
    }
    const int algoritmo = config.Algoritmo_Rutas;
    if (algoritmo == 2 || algoritmo == 4 || algoritmo == 5) {
        int l = -1;
        double dl = std::numeric_limits<double>::infinity();
        for (int k = 0; k < n; ++k) {
            const double d = distancia(k);
            if (d < dl) {
                dl = d;
                l = k;
            }
        }
        const int actual = int(indice);
        const int siguiente = int(indice + 1.0f);
        const double limite = algoritmo == 2 ? radio_defecto * 0.1 : radio_defecto;
        if (l > 0 && l != actual && l != siguiente && dl < limite)
            indice = algoritmo == 2 ? float(l - 1) : std::max(float(l - 1), indice);
    }
    bool resultado = false;
    int j = int(indice);
    const int b = j + 1;
    if (j >= n - 1) return false;
    const double d = distancia(b);
    float r = radio(b);
    if (std::fabs(indice - float(b)) <= 0.1f) r += kRadioExtra;
    bool sigue = true;
    if (d < r) {
        switch (algoritmo) {
        case 0:
        case 4:
            indice = float(b) + 0.001f;
            resultado = true;
            sigue = false;
            break;
        case 5:
            indice = float(b) - 0.01f;
            break;
        case 1:
        case 2: {
            TLineaPlana linea;
            double px, py, jx, jy;
            const TPuntoCoord* pj = PuntoLista(*this, j);
            if (Bisectriz_Punto(b, linea) && pj != nullptr && Plano(*pj, jx, jy) && Plano(posicion, px, py)) {
                if (linea.Lado(jx, jy) != linea.Lado(px, py) || d < kDistanciaSegura) {
                    indice = float(b) + 0.001f;
                    progreso = Distancia_Desde_Inicio(b);
                    resultado = true;
                    j = b;
                }
            }
            break;
        }
        default:
            break;
        }
    } else if (algoritmo == 5 && std::fabs(indice - float(b)) < 0.1f) {
        indice = float(b) + 0.001f;
        resultado = true;
        sigue = false;
    }
    if (sigue) {
        bool hecho = false;
        if (j < n - 1 && Tiene_Forma_Tramo(j)) {
            TDatosPosicionTrack datos;
            datos.flags = kFlagsBusquedaProximidad;
            datos.distancia_maxima = kDistanciaMaximaProximidad;
            datos.proyeccion = uint16_t(proyeccion);
            if (Localiza_En_Tramo(j, posicion, datos)) {
                indice = float(j) + 0.5f;
                progreso = Distancia_Desde_Inicio(j) + datos.distancia_en_tramo;
                encontrado = 1;
                hecho = true;
            }
        }
        if (!hecho && algoritmo != 5) {
            const float largo = Distancia_Entre_Puntos(j, b);
            float s = largo - float(d);
            if (!(s >= 0.0f)) s = 0.0f;
            indice = float(j) + (largo > 0.001f ? s / largo : 0.0f) + 0.0001f;
            progreso = Distancia_Desde_Inicio(j) + s;
        }
    }
    // The nearest point: the foot of the perpendicular on the straight segment from list point j to the
    // next one; j has moved on when the passing line was crossed.
    Cercano_En_Recta(j, posicion, cercano);
    return resultado;
}

// The foot of the perpendicular from the position on the straight segment from list point j to the next one
// (Mercator plane) becomes the nearest point, with the altitude it had; unchanged at the position itself.
void TTrackRutaBase::Cercano_En_Recta(int j, const TPuntoCoord& posicion, TPuntoCoord& cercano) {
    const TPuntoCoord* pj = PuntoLista(*this, j);
    const TPuntoCoord* pb = PuntoLista(*this, j + 1);
    if (pj != nullptr && pb != nullptr) {
        TProyeccionStock mercator(kProyeccionMercator);
        double a[2], c[2], p[2];
        if (mercator.Proyecta_Punto(*pj, a) && mercator.Proyecta_Punto(*pb, c) &&
            mercator.Proyecta_Punto(posicion, p)) {
            const double vx = c[0] - a[0], vy = c[1] - a[1];
            const double l2 = vx * vx + vy * vy;
            double t = l2 > 0.0 ? ((p[0] - a[0]) * vx + (p[1] - a[1]) * vy) / l2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const double pie[2] = {a[0] + t * vx, a[1] + t * vy};
            const double dx = p[0] - pie[0], dy = p[1] - pie[1];
            TPuntoCoord q;
            if (std::sqrt(dx * dx + dy * dy) > 1e-6 && mercator.Desproyecta_XY(pie, q)) {
                q.altitude = cercano.altitude;
                cercano = q;
            }
        }
    }
}

// Mode A, evaluating legs: the nearest shaped leg in the window from indice on (first with the heading,
// then without it), or the last list point as a last resort.
bool TTrackRutaBase::Localiza_Por_Tramos(float& indice, float& progreso, uint32_t& tick, const TPuntoCoord& posicion,
                                         uint8_t& encontrado, TPuntoCoord& cercano, int proyeccion, bool recurso_final,
                                         float& rumbo, int ventana, float distancia_maxima, int desplazamiento) {
    const int n = Num_Posiciones_Lista(*this);
    if (distancia_maxima < 0.0f) distancia_maxima = kDistanciaMaximaDefecto;
    const int inicio = indice < 0.0f ? 0 : int(indice + float(desplazamiento));
    if (desplazamiento != 0) g_reanclaje = 1;
    if (inicio >= n) return false;
    int fin = n;
    if (ventana == 0) fin = std::min(n, inicio + 1);
    if (ventana == 1) fin = std::min(n, inicio + 3);
    if (ventana > kVentanaLimitada) fin = std::min(fin, ventana - kVentanaLimitada);
    const float delante = std::fabs(rumbo - kRumboSinDelante) < 0.05f ? 0.0f : kDistanciaDelante;
    const float umbral = !Tiene_Tramos_OnRoad() ? float(int(Config().MaximumAdvanceDistanceToChangeWPT2)) : 0.0f;

    bool hallado = false;
    double mejor = std::numeric_limits<double>::infinity();
    const int pasadas = rumbo >= 0.0f ? 2 : 1;
    for (int pasada = 0; pasada < pasadas && !hallado; ++pasada) {
        const bool con_rumbo = pasadas == 2 && pasada == 0;
        for (int i = inicio; i < fin; ++i) {
            if (!Tiene_Forma_Tramo(i)) {
                if (i == fin - 1 && recurso_final) {
                    const TPuntoCoord* p = PuntoLista(*this, i);
                    if (p == nullptr) continue;
                    const double d = posicion.Distancia(*p, 1);
                    if (d - 0.1 < mejor || d < kDistanciaSegura) {
                        mejor = d;
                        indice = float(i);
                        cercano = *p;
                        hallado = true;
                    }
                }
                continue;
            }
            TDatosPosicionTrack datos;
            datos.flags = kFlagsBusquedaTramo;
            datos.proyeccion = uint16_t(proyeccion);
            datos.distancia_maxima = distancia_maxima;
            datos.distancia_delante = delante;
            datos.progreso_en_tramo = progreso - Distancia_Desde_Inicio(i);
            datos.tick = tick;
            datos.rumbo = con_rumbo ? rumbo : -1.0f;
            if (!Localiza_En_Tramo(i, posicion, datos)) continue;
            if (con_rumbo && !datos.rumbo_coincide) continue;
            float candidato = float(i) + 0.5f;
            const float progreso_candidato = Distancia_Desde_Inicio(i) + datos.distancia_en_tramo;
            if (umbral > 0.0f && i + 1 < n) {
                const float cuarto = (Distancia_Desde_Inicio(i + 1) - Distancia_Desde_Inicio(i)) * 0.25f;
                const float limite = std::min(umbral, cuarto);
                if (g_reanclaje == 0 && datos.distancia_en_tramo < limite) candidato = float(i) - 0.5f;
                if (i == inicio && datos.distancia_en_tramo >= limite) g_reanclaje = 0;
            }
            const double d = posicion.Distancia(datos.cercano, 1);
            if (!hallado || d < mejor) {
                mejor = d;
                indice = candidato;
                progreso = progreso_candidato;
                cercano = datos.cercano;
                rumbo = datos.rumbo_delante;
                hallado = true;
                encontrado = 1;
            }
        }
    }
    if (hallado) tick = GetTickCountAdv();
    return int(indice) != inicio;
}

bool TTrackRutaBase::Bisectriz_Punto(int n, TLineaPlana& linea) const {
    const int m = Num_Posiciones_Lista(*this);
    if (m < 2 || n < 0 || n >= m) return false;
    const TPuntoCoord* p = PuntoLista(*this, n);
    double x, y;
    if (p == nullptr || !Plano(*p, x, y)) return false;
    bool con_previo = false, con_siguiente = false;
    double ax = 0, ay = 0, bx = 0, by = 0;
    double qx, qy;
    if (n > 0 && PuntoLista(*this, n - 1) != nullptr && Plano(*PuntoLista(*this, n - 1), qx, qy)) {
        ax = x - qx;
        ay = y - qy;
        con_previo = true;
    }
    if (n < m - 1 && PuntoLista(*this, n + 1) != nullptr && Plano(*PuntoLista(*this, n + 1), qx, qy)) {
        bx = x - qx;
        by = y - qy;
        con_siguiente = true;
    }
    linea.x = x;
    linea.y = y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (con_previo && con_siguiente && la > 0.0 && lb > 0.0) {
        const double sx = ax / la + bx / lb, sy = ay / la + by / lb;
        if (sx * sx + sy * sy >= 0.01) {
            linea.dx = sx;
            linea.dy = sy;
            return true;
        }
    }
    const double vx = con_previo ? ax : bx, vy = con_previo ? ay : by;
    linea.dx = vy;
    linea.dy = -vx;
    return true;
}

bool TTrackRutaBase::Genera_Html(TStringNomFitx& fichero, DString& error) {
    static constexpr const char* kImagen = "demoTarvosa.jpg";
    fichero = Nombre();
    fichero.Cambia_Ext("html");
    // The picture from the program's symbols, beside the page, unless a copy is there already.
    DString origen(DString(Config().Path_EXE).c_str());
    origen << "/symbols/internal/" << kImagen;
    DString carpeta, nombre;
    fichero.Separa_Path_Fitx(carpeta, nombre);
    DString destino(carpeta);
    if (destino.strlen() > 0) destino << "/";
    destino << kImagen;
    if (!orvan_platform::PathExists(destino.c_str())) orvan_platform::CopyFileNew(origen.c_str(), destino.c_str());

    FILE* f = orvan_platform::OpenStream(fichero.c_str(), "wb");
    if (f == nullptr) {
        error = "Cannot write the page: ";
        error << fichero.c_str();
        return false;
    }
    DString texto("<html>\r\n<body>\r\n<p><IMG SRC=\"");
    texto << kImagen << "\"/></p>\r\n</body>\r\n</html>\r\n";
    const size_t largo = size_t(texto.strlen());
    const bool escrito = std::fwrite(texto.c_str(), 1, largo, f) == largo;
    const bool cerrado = std::fclose(f) == 0;
    if (!escrito || !cerrado) {
        error = "Cannot write the page: ";
        error << fichero.c_str();
        return false;
    }
    return true;
}
