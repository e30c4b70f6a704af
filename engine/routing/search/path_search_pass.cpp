// One pass of the path search (TBuscadorCamino): labels from a pool, open entries ordered by cost,
// visit marks per arriving link on the main network and per node elsewhere, the class filter and cost
// function of the route options, a heading test at the start, and pruning by corridor, by an ellipse
// around both ends and by road level far from both. Then the rebuild of the path into the leg list.
//
// Costs are integers per edge (metres scaled by the class penalties, or metres over speed code plus
// a bonus in the fastest mode) added up as floats; the bonus favours slower, lower roads near the ends.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "base/byte_order.h"
#include "base/progress_monitor.h"
#include "geodesy/point.h"
#include "base/time_values.h"
#include "graphics/vector_math.h"
#include "routing/network/node_records.h"
#include "routing/network/routing_error.h"
#include "routing/search/path_search.h"
#include "routing/network/node_copy.h"
#include "settings/config.h"
#include "tracks/route_legs.h"

namespace {

constexpr double kGradosPorMetroPasada = 8.993215487862471e-06;
constexpr int32_t kIteracionesMaximas = 1000000;
constexpr int32_t kIteracionesCerca = 50000; // more once within 1 km of the destination
constexpr int32_t kPeriodoMonitor = 128;
constexpr float kVelocidadSinCodigo = 16.666667f; // m/s

struct TCaja {
    int64_t oeste = 0, sur = 0, este = 0, norte = 0;
    bool Contiene(int32_t x, int32_t y) const { return x >= oeste && x <= este && y >= sur && y <= norte; }
    static TCaja Alrededor(int32_t x, int32_t y, double grados) {
        const int64_t d = int64_t(grados * kUnidadesPorGrado);
        return {x - d, y - d, x + d, y + d};
    }
};

// Ids with the same network bits: a cell index found for one is a valid guess for the other.
bool MismaRedBusqueda(int32_t a, int32_t b) {
    return a > 0 && b > 0 && ((a >> 25) & 63) == ((b >> 25) & 63);
}

// Distancia_Busqueda, inlined into the search's per-link tests.
inline int32_t DistanciaBusquedaPaso(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int64_t dy = std::llabs(int64_t(y1) - y2);
    const int64_t d = int64_t(x1) - x2;
    const int64_t dx = d >= 0 ? 11 * (d >> 4) : -11 * (d >> 4);
    return int32_t(float(dy + dx) * 0.01864050142467022f);
}

// The least distance (as DistanciaBusquedaPaso measures it from x1, y1) to any point of a box; both terms
// grow with the distance along their axis, so the box point nearest on each axis gives it.
int64_t DistanciaCajaPaso(int64_t x1, int64_t y1, int64_t oeste, int64_t sur, int64_t este, int64_t norte) {
    const int64_t dy = std::max<int64_t>({sur - y1, y1 - norte, 0});
    const int64_t d = x1 - std::clamp(x1, oeste, este);
    const int64_t dx = d >= 0 ? 11 * (d >> 4) : -11 * (d >> 4);
    return int64_t(float(dy + dx) * 0.01864050142467022f);
}

// Whether the whole cell that holds node id lies farther than cota from both points, by the cell's box in
// the directory alone (no cell is loaded). The reader keeps the box on the network's 16-bit grid, rounded
// down: it is widened by two of its steps and by a thousandth of the cell for node grid values at or
// beyond the box's ends.
// Whether cell c of red lies wholly more than cota from both points (its directory box, widened as above).
bool CeldaLejosPaso(const TRedMapa& red, int32_t c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int64_t cota) {
    const TCeldaRed& ce = red.celdas[size_t(c)];
    auto eje = [](uint16_t bajo, uint16_t alto, double escala, double offset, int64_t& f0, int64_t& f1) {
        const double g0 = double(bajo) * escala + offset, g1 = (double(alto) + 1.0) * escala + offset;
        const double margen = 2.0 * std::fabs(escala) + std::fabs(g1 - g0) / 1000.0;
        f0 = int64_t(std::floor((std::min(g0, g1) - margen) * kUnidadesPorGrado));
        f1 = int64_t(std::ceil((std::max(g0, g1) + margen) * kUnidadesPorGrado));
    };
    int64_t oeste, este, sur, norte;
    eje(ce.oeste, ce.este, red.escala_x, red.offset_x, oeste, este);
    eje(ce.sur, ce.norte, red.escala_y, red.offset_y, sur, norte);
    return DistanciaCajaPaso(x1, y1, oeste, sur, este, norte) > cota &&
           DistanciaCajaPaso(x2, y2, oeste, sur, este, norte) > cota;
}

// Whether cell c of red holds node index n.
inline bool EnCeldaPaso(const TRedMapa& red, int32_t n, int32_t c) {
    return c >= 0 && c < red.NumCeldas() && n >= red.PrimerNodoCelda(c) && n <= red.celdas[size_t(c)].ultimo;
}

// The cell of index n in red: the guess when it holds n, else looked up; -1 when no cell holds it.
inline int32_t CeldaDeIndicePaso(TRedMapa& red, int32_t n, int32_t guess) {
    return EnCeldaPaso(red, n, guess) ? guess : red.BuscaCelda(n);
}

// TRedMapa::VistaNodo for node index n of the loaded cell c that holds it: the same view, the cell touched in
// the cache and left as the last cell read.
inline void VistaNodoCargadaPaso(TRedMapa& red, int32_t n, int32_t c, TVistaNodo& v) {
    TDataRedCelda& d = *red.celdas[size_t(c)].datos;
    TCacheCeldasRed& cache = TCacheCeldasRed::Global();
    if (d.sello != cache.reloj) d.sello = ++cache.reloj;
    red.ultima_celda = c;
    v = TVistaNodo{};
    v.nodo = d.nodos[size_t(n - red.PrimerNodoCelda(c))];
    v.id = n;
    v.tramos = d.tramos;
    v.sobre = d.sobre.get();
    v.red = &red;
    v.num_enlaces = red::NumEnlaces(v.nodo);
}

// TRedMapa::NodoCerrado for target n of link l of the node being expanded, in its network: salidas holds
// the links that node was already left through, celda is n's cell as CeldaDeIndicePaso found it.
inline bool NodoCerradoDesdeM(const TRedMapa& red, uint8_t salidas, int32_t l, int32_t n, int32_t celda) {
    if (l >= 0 && l < 8 && ((salidas >> l) & 1)) return true;
    if (celda < 0) return false;
    const TVisitasCelda* v = red.celdas[size_t(celda)].visitas.get();
    if (!v || !v->nodos) return false;
    const int32_t i = n - red.PrimerNodoCelda(celda);
    return (v->nodos[size_t(i / 8)] >> (i % 8)) & 1;
}

// Whether id names one of the virtual ends of the start or end edge, which the router reads itself.
inline bool ExtremoVirtualPaso(const TRouterRedes& router, int32_t id) {
    for (const TNodosVirtuales::TExtremo& e : router.Virtuales().extremos)
        if (e.id > 0 && e.id == id) return true;
    return false;
}

// Room for a node's copy, made only when needed (TCopiaNodo needs no destruction).
union TCopiaDiferidaPaso {
    TCopiaNodo copia;
    TCopiaDiferidaPaso() {}
};
static_assert(std::is_trivially_destructible_v<TCopiaNodo>);

// Routing_VecinoEnlace, its common case inlined: a link within the node's network gives its target's id
// tagged with that network (as TRouterRedes::Marca tags it); an external link asks the router.
inline int32_t VecinoPaso(TRouterRedes& router, const TVistaNodo& v, int32_t i) {
    const int32_t d = red::Destino(v.nodo, i, v.id);
    if (d == 0 && red::Externo(v.nodo, i)) return router.Routing_VecinoEnlace(v, i);
    if (d <= 0 || !v.red) return d;
    return (d & red::kMascaraIndice) | ((v.red->id_red & 63) << 25);
}

} // namespace

int32_t Distancia_Busqueda(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return DistanciaBusquedaPaso(x1, y1, x2, y2);
}

// ---- Label pool ----

TReservaEtiquetas::TReservaEtiquetas() {
    libres.reserve(kMaxLibres);
    Reinicia();
}

void TReservaEtiquetas::Reinicia() {
    if (bloques.empty()) {
        bloques.push_back(BloqueSinEscribir<TEtiquetaCamino>(kBloque));
        if (!bloques.back()) throw TXErrorRouting(TXErrorRouting::kSinMemoria);
    }
    bloques.resize(1);
    siguiente = 0;
    libres.clear();
}

TEtiquetaCamino* TReservaEtiquetas::Nueva() {
    int32_t i;
    if (!libres.empty()) {
        i = libres.back();
        libres.pop_back();
    } else {
        if (siguiente >= int32_t(bloques.size()) * kBloque) {
            if (int32_t(bloques.size()) >= kMaxBloques) throw TXErrorLimitesCaminoCorto();
            bloques.push_back(BloqueSinEscribir<TEtiquetaCamino>(kBloque));
            if (!bloques.back()) throw TXErrorRouting(TXErrorRouting::kSinMemoria);
        }
        i = siguiente++;
    }
    TEtiquetaCamino* e = At(i);
    *e = TEtiquetaCamino{};
    e->indice = i;
    return e;
}

int32_t TReservaEtiquetas::Indice(const TEtiquetaCamino* e) const {
    // A label handed out knows its slot; the search over the blocks stays for any other pointer.
    if (e && e->indice >= 0 && e->indice < siguiente &&
        bloques[size_t(e->indice / kBloque)].get() + e->indice % kBloque == e)
        return e->indice;
    for (size_t b = 0; b < bloques.size(); ++b) {
        const TEtiquetaCamino* p = bloques[b].get();
        if (e >= p && e < p + kBloque) return int32_t(b) * kBloque + int32_t(e - p);
    }
    return -1;
}

void TReservaEtiquetas::Libera(TEtiquetaCamino* e) {
    const int32_t i = e && e->indice >= 0 && e->indice < siguiente && At(e->indice) == e ? e->indice : Indice(e);
    if (i < 0) return;
    if (int32_t(libres.size()) >= kMaxLibres) throw TXErrorLimitesCaminoCorto();
    e->nodo = -1;
    libres.push_back(i);
}

// ---- One pass ----

namespace {

class TBuscadorCamino {
public:
    TBuscadorCamino(TBusquedaRuta& b, bool relajada, bool jerarquia)
        : router(*b.router), lista(TListaAbierta::Crea()), corredor(b.corredor.get()), zona(b.zona.get()),
          relajada(relajada), jerarquia(jerarquia), tope_velocidad(b.tope_velocidad), al_asentar(b.al_asentar) {
        opciones = Config().Params_Shortest_Route.GetValor();
        if (Config().Modo_Emergencia) opciones += 1;
        opciones |= b.opciones_extra;
        rapida = Config().Algorithm_Shortest_Route.GetValor() == 1;
        en_grupo = ProfileActivity_EnGrupo(Config().ProfileActivity.GetValor());
    }

    void Inicia(int32_t a, int32_t b, float rumbo, float factor);
    int32_t Paso();
    bool Reconstruye(int32_t b, TTramosOnRoad& tramos, float& coste, float velocidad_actividad, int8_t& penalizacion);

    TRouterRedes& router;
    std::unique_ptr<TListaAbierta> lista;
    TReservaEtiquetas reserva;
    TCorredorBusqueda* corredor;
    TZonaBusqueda* zona;
    bool relajada, jerarquia;
    int32_t tope_velocidad;
    const std::function<void(int32_t, float)>& al_asentar;
    int32_t opciones = 23;
    bool rapida = true, en_grupo = false;
    int32_t inicio = 0, destino = 0;
    int32_t xi = 0, yi = 0, xd = 0, yd = 0;
    int32_t recta = 0;
    int32_t elipse = 0;
    bool largo = false, estrecha = false, cota_cercana = false;
    float margen_inicio = 4000.0f, margen_destino = 4000.0f;
    TCaja caja_inicio, caja_destino, ancha_inicio, ancha_destino;
    int32_t mas_cercana = 0;
    int32_t cota = 0;
    int32_t ramas = 1;
    int32_t comprobaciones = 0;
    // CeldaLejosPaso's answers for the cells of one network (-1 not asked yet): they depend on the cell
    // and the two ends alone, so each cell's box is measured once a pass.
    TRedMapa* red_lejos = nullptr;
    std::vector<int8_t> celdas_lejos;
    // The router's network for the network bits of the last id asked (RedDeId): the networks a pass reaches
    // keep their place in the router's table while it runs.
    int32_t bits_red = -1;
    TRedMapa* red_bits = nullptr;
    int32_t celda_vecina = -1; // the cell of the last link target found outside its node's cell

private:
    // The network of a node id above 0 (Routing_RedDeNodo's answer); null when none holds it.
    TRedMapa* RedDeId(int32_t id) {
        const int32_t bits = (id >> 25) & 63;
        if (bits != bits_red || !red_bits) {
            int32_t indice = id;
            red_bits = router.Routing_RedDeNodo(indice);
            bits_red = bits;
        }
        return red_bits;
    }
    // Routing_NodoCerrado and Routing_CierraNodo for a node reached from parent p: both in one network (the
    // common case) are asked of it directly, else through the router.
    bool NodoCerradoPaso(int32_t n, int32_t p, int32_t enlace, int32_t celda_n, int32_t celda_p) {
        if (MismaRedBusqueda(n, p)) {
            TRedMapa* red = RedDeId(n);
            return red && red->NodoCerrado(n & red::kMascaraIndice, p & red::kMascaraIndice, enlace, celda_n, celda_p);
        }
        return router.Routing_NodoCerrado(n, p, enlace, celda_n, celda_p);
    }
    void CierraNodoPaso(int32_t n, int32_t p, int32_t enlace, int32_t celda_n, int32_t celda_p) {
        if (MismaRedBusqueda(n, p)) {
            if (TRedMapa* red = RedDeId(n))
                red->CierraNodo(n & red::kMascaraIndice, p & red::kMascaraIndice, enlace, celda_n, celda_p);
            return;
        }
        router.Routing_CierraNodo(n, p, enlace, celda_n, celda_p);
    }
    bool CeldaLejos(TRedMapa* red, int32_t celda);
    int32_t Expande(TEtiquetaCamino* l, float rumbo, int32_t en_uso);
    // Reads the record of label l's node m (its network red_m, null for a node outside the networks) as the
    // router would; false when it cannot be read.
    bool LeeNodo(const TEtiquetaCamino& l, TRedMapa* red_m, TVistaNodo& vista);
    // The links node m (index indice_m of the main network red_m, in cell celda_m) was already left through.
    uint8_t SalidasMarcadas(TRedMapa* red_m, int32_t indice_m, int32_t celda_m) const;
    // What the area rules found of a link's target.
    struct TAreaEnlace {
        bool cerca = false;          // near the destination
        bool principal = false;      // a main road or an external link
        bool admitido_ancho = false; // let in by the wide boxes around the ends
        int16_t valor_corredor = -1; // its distance inside the corridor's zone, -1 none
    };
    // The corridor's rules, else the long route's ellipse, for the link of road t (level nivel) to b, in cell
    // celda_b at (xb, yb): false when the link is dropped (b closed where a rule says so).
    bool AdmiteArea(int32_t b, int32_t celda_b, int32_t xb, int32_t yb, const uint8_t* t, int32_t nivel, bool externo,
                    bool poda_nivel, int32_t en_uso, TAreaEnlace& area);
    // The link of node record v that label l arrived by (from its parent padre_nodo, by its road first),
    // -1 when none leads back.
    int32_t EnlaceLlegada(const TVistaNodo& v, int32_t padre_nodo, int32_t tramo);
    // Whether link i of node record v leaves more than a right angle away from heading h (radians).
    bool FueraDeRumbo(const TVistaNodo& v, int32_t i, float h);
    int32_t Filtro(int32_t& s, int32_t clase, int32_t nivel, bool restringido) const;
    // The road-level rule far from both ends: whether a link of this level is dropped after a parent
    // label of nivel_padre.
    bool PodaNivelPaso(int32_t nivel, int32_t nivel_padre) const {
        const int32_t umbral = ((opciones & 1) && (opciones & 2)) ? 1 : 2;
        return nivel > umbral && !(nivel_padre <= umbral && nivel <= umbral + 1);
    }
    int32_t Coste(int64_t metros, int32_t s, int32_t c, bool cerca, int32_t clase) const;
    void LiberaCadena(TEtiquetaCamino* l);
    // The position of the node of label l, just taken, and the cell that holds it into l (as
    // Routing_CoordNodoFija finds them, read in place when the cell is loaded); false when unknown.
    bool PosicionTomada(TEtiquetaCamino& l, int32_t& x, int32_t& y) {
        if (l.nodo > 0) {
            if (TRedMapa* red = RedDeId(l.nodo)) {
                const int32_t n = l.nodo & red::kMascaraIndice;
                const int32_t c = CeldaDeIndicePaso(*red, n, l.celda);
                if (c >= 0 && red->celdas[size_t(c)].datos && red->celdas[size_t(c)].datos->datos) {
                    red->PosicionNodoCargada(n, c, x, y);
                    l.celda = c;
                    return true;
                }
            }
        }
        return router.Routing_CoordNodoFija(l.nodo, x, y, &l.celda);
    }
    // The label of the destination once a step took it: the pass ends there, so no other label holds it.
    TEtiquetaCamino* etiqueta_destino = nullptr;
};

void TBuscadorCamino::Inicia(int32_t a, int32_t b, float rumbo, float factor) {
    inicio = a;
    destino = b;
    router.Routing_CoordNodoFija(a, xi, yi);
    router.Routing_CoordNodoFija(b, xd, yd);
    recta = DistanciaBusquedaPaso(xi, yi, xd, yd);
    elipse = int32_t(float(recta) * factor + 10000.0f);
    largo = recta > 110000;
    estrecha = factor < 1.9f;
    cota = 2 * recta;
    mas_cercana = recta;
    if (corredor) {
        margen_inicio = margen_destino = estrecha ? 2000.0f : 4000.0f;
        if (corredor->puntos.size() >= 4) {
            TPuntoCoord pi = router.Routing_PuntoNodo(a), pd = router.Routing_PuntoNodo(b);
            margen_inicio += float(2.0 * std::max(0.0, pi.Distancia(corredor->puntos.front(), 1)));
            margen_destino += float(2.0 * std::max(0.0, pd.Distancia(corredor->puntos.back(), 1)));
        }
        caja_inicio = TCaja::Alrededor(xi, yi, margen_inicio * kGradosPorMetroPasada);
        caja_destino = TCaja::Alrededor(xd, yd, margen_destino * kGradosPorMetroPasada);
        if (estrecha) {
            ancha_inicio = caja_inicio;
            ancha_destino = caja_destino;
        } else {
            ancha_inicio = TCaja::Alrededor(xi, yi, 2.0 * margen_inicio * kGradosPorMetroPasada + 0.0899321585893631);
            ancha_destino = TCaja::Alrededor(xd, yd, 2.0 * margen_destino * kGradosPorMetroPasada + 0.0899321585893631);
        }
    }
    reserva.Reinicia();
    TEtiquetaCamino* l = reserva.Nueva();
    l->nodo = a;
    l->coste = 0.0f;
    l->corredor = 0;
    if (Expande(l, rumbo, 1) == 0 && rumbo > -0.1f) Expande(l, -1.0f, 1);
    ramas = 1;
}

bool TBuscadorCamino::CeldaLejos(TRedMapa* red, int32_t c) {
    if (!red || c < 0 || c >= red->NumCeldas()) return false;
    if (!red_lejos) {
        red_lejos = red;
        celdas_lejos.assign(size_t(red->NumCeldas()), int8_t(-1));
    }
    if (red != red_lejos || size_t(c) >= celdas_lejos.size()) return CeldaLejosPaso(*red, c, xi, yi, xd, yd, 50000);
    int8_t& r = celdas_lejos[size_t(c)];
    if (r < 0) r = int8_t(CeldaLejosPaso(*red, c, xi, yi, xd, yd, 50000));
    return r != 0;
}

int32_t TBuscadorCamino::Filtro(int32_t& s, int32_t clase, int32_t v, bool restringido) const {
    if (s < 0) {
        if (s == -7) {
            s = 0;
            return 0;
        }
        const int32_t c = s - 3;
        s = 1;
        return c;
    }
    if (s > tope_velocidad) s = tope_velocidad;
    if (s < 1) {
        if (opciones & 32)
            s = 1;
        else
            return 0;
    }
    if (relajada) return 4 - v;
    TRedMapa* defecto = router.RedDefecto();
    if (defecto && defecto->respeta_restricciones && restringido && !(opciones & 1)) return -2;
    int32_t bit = 0;
    switch (clase) {
    case 2:
        bit = 2;
        break;
    case 4:
        bit = 4;
        break;
    case 5:
        bit = 8;
        break;
    case 6:
        bit = 1;
        break;
    case 7:
        bit = 16;
        break;
    default:
        break;
    }
    if (bit && !(opciones & bit)) return -3;
    if (en_grupo) return 1;
    return 4 - v;
}

int32_t TBuscadorCamino::Coste(int64_t L, int32_t s, int32_t c, bool cerca, int32_t clase) const {
    if (!rapida) {
        switch (c) {
        case -3:
            return int32_t(L * 32);
        case -2:
            return int32_t(L * 8);
        case -1:
            return int32_t(L * 2);
        default:
            return int32_t(L);
        }
    }
    int32_t coste;
    if (c < 0) {
        switch (c) {
        case -9:
            coste = int32_t(float(L) * 10.0f);
            break;
        case -8:
            coste = int32_t(float(L) * 2.0f);
            break;
        case -7:
            coste = int32_t(L);
            break;
        case -6:
            coste = int32_t(float(L) * 0.6666667f);
            break;
        case -5:
            coste = int32_t(float(L) * 0.5f);
            break;
        case -4:
            coste = int32_t(float(L) * 0.4f);
            break;
        case -3:
            coste = int32_t(L * 4);
            break;
        case -2:
            coste = int32_t(L >> 1);
            break;
        case -1:
            coste = int32_t(L * 2);
            break;
        default:
            coste = int32_t(L);
            break;
        }
    } else {
        int32_t bonus;
        if (cerca)
            bonus = c == 1 ? 1 : c == 2 ? 6 : c == 3 ? 8 : 10;
        else
            bonus = c == 1 ? -1 : c == 2 ? 8 : c == 3 ? 10 : 18;
        const int32_t divisor = s + bonus;
        coste = divisor > 0 ? int32_t(float(L) / float(divisor)) : int32_t(L);
    }
    if (coste == 0 && clase != 3) coste = 2;
    return coste;
}

void TBuscadorCamino::LiberaCadena(TEtiquetaCamino* l) {
    for (TEtiquetaCamino* p = l->padre; p; p = p->padre) {
        if (p->hijos >= 2) --ramas;
        --p->hijos;
        if (p->hijos > 0 || p->abiertas > 0) break;
    }
    for (TEtiquetaCamino* p = l->padre; p && p->hijos <= 0 && p->abiertas <= 0;) {
        TEtiquetaCamino* arriba = p->padre;
        reserva.Libera(p);
        p = arriba;
    }
    reserva.Libera(l);
}

bool TBuscadorCamino::LeeNodo(const TEtiquetaCamino& l, TRedMapa* red_m, TVistaNodo& vista) {
    const int32_t m = l.nodo;
    // A node of a network is read from it as the router would; the router answers for the virtual nodes.
    if (red_m && !ExtremoVirtualPaso(router, m)) {
        const int32_t indice_m = m & red::kMascaraIndice;
        const int32_t c = l.celda;
        if (EnCeldaPaso(*red_m, indice_m, c) && red_m->celdas[size_t(c)].datos && red_m->celdas[size_t(c)].datos->datos)
            VistaNodoCargadaPaso(*red_m, indice_m, c, vista);
        else if (!red_m->VistaNodo(indice_m, vista, c))
            return false;
        vista.id = m;
        return true;
    }
    return router.Routing_LeeNodo(m, vista, l.celda);
}

uint8_t TBuscadorCamino::SalidasMarcadas(TRedMapa* red_m, int32_t indice_m, int32_t celda_m) const {
    if (!red_m || !red_m->principal) return 0;
    const int32_t c = CeldaDeIndicePaso(*red_m, indice_m, celda_m);
    const TVisitasCelda* vis = c >= 0 ? red_m->celdas[size_t(c)].visitas.get() : nullptr;
    return vis && vis->llegadas ? vis->llegadas[size_t(indice_m - red_m->PrimerNodoCelda(c))] : 0;
}

bool TBuscadorCamino::AdmiteArea(int32_t b, int32_t celda_b, int32_t xb, int32_t yb, const uint8_t* t, int32_t nivel,
                                 bool externo, bool poda_nivel, int32_t en_uso, TAreaEnlace& area) {
    if (corredor && zona) {
        const bool en_inicio = caja_inicio.Contiene(xb, yb), en_fin = caja_destino.Contiene(xb, yb);
        area.cerca = en_fin;
        bool ok = en_inicio || en_fin;
        if (!ok) {
            area.principal = externo || red::Principal(t);
            if (area.principal && !estrecha) {
                ok = ancha_inicio.Contiene(xb, yb) || ancha_destino.Contiene(xb, yb);
                area.admitido_ancho = ok;
            }
        }
        if (!ok && (reserva.Siguiente() < 100 || comprobaciones < 50)) {
            ok = true;
            area.admitido_ancho = area.principal;
        }
        if (ok) return true;
        if (!area.principal) return false;
        int32_t nivel_zona = 8, distancia = -1;
        const bool dentro = zona->Busca(xb, yb, nivel_zona, distancia);
        area.valor_corredor = int16_t(dentro ? std::min(distancia, 32767) : -1);
        if (area.valor_corredor == -1) {
            if (en_uso >= 100) {
                router.Routing_CierraNodo(b, -1, -1, celda_b);
                return false;
            }
            area.valor_corredor = 0;
        }
        if (jerarquia && estrecha) {
            const int32_t clase = red::Clase(t);
            return nivel_zona == 6 ? (nivel == 3 && clase == 4) : (nivel <= nivel_zona || clase == 4);
        }
        return true;
    }
    if (largo) {
        const float g = float(DistanciaBusquedaPaso(xi, yi, xb, yb));
        const float e = float(DistanciaBusquedaPaso(xd, yd, xb, yb));
        area.cerca = e < 4000.0f;
        if (g + e > float(elipse) || (cota_cercana && e > float(cota))) {
            router.Routing_CierraNodo(b, -1, -1, celda_b);
            return false;
        }
        if (poda_nivel && g > 50000.0f && e > 50000.0f) return false;
    }
    return true;
}

int32_t TBuscadorCamino::EnlaceLlegada(const TVistaNodo& v, int32_t padre_nodo, int32_t tramo) {
    for (int32_t a = 0; a < v.num_enlaces; ++a)
        if (VecinoPaso(router, v, a) == padre_nodo &&
            red::IdTramo(red::Tramo(v.tramos, red::IndiceTramo(v.nodo, a))) == tramo)
            return a;
    for (int32_t a = 0; a < v.num_enlaces; ++a)
        if (VecinoPaso(router, v, a) == padre_nodo) return a;
    return -1;
}

bool TBuscadorCamino::FueraDeRumbo(const TVistaNodo& v, int32_t i, float h) {
    float rumbo = 0;
    DString nombre;
    int32_t tipo = 0;
    router.Routing_InfoEnlace(v, i, rumbo, nombre, tipo);
    double d = double(h) - double(rumbo);
    while (d > kPi)
        d -= 2 * kPi;
    while (d < -kPi)
        d += 2 * kPi;
    return std::fabs(d) > kPi / 2;
}

int32_t TBuscadorCamino::Expande(TEtiquetaCamino* L, float h, int32_t en_uso) {
    TVistaNodo original;
    const int32_t M = L->nodo;
    // M's network and index in it, for the visit marks of the links that stay in that network.
    const int32_t indice_m = M & red::kMascaraIndice;
    TRedMapa* red_m = M > 0 ? RedDeId(M) : nullptr;
    if (!LeeNodo(*L, red_m, original)) return 0;
    const int32_t padre_nodo = L->padre ? L->padre->nodo : 0x7FFFFFFF;
    const int32_t celda_m = L->celda;
    // M's record is read in place in its cell while no cell can be loaded, since a load may release M's
    // cell from the cache. A copy is taken first when one may be: at once for a node with an external link
    // (its neighbour is asked of the router), the heading test and a node outside the networks; else just
    // before b's position is read from a cell that is not loaded.
    TCopiaDiferidaPaso diferida;
    bool copia = false;
    const TVistaNodo* pv = &original;
    auto copia_nodo = [&] {
        if (!copia) {
            pv = &(new (&diferida.copia) TCopiaNodo(original))->vista;
            copia = true;
        }
    };
    bool en_sitio = red_m && original.red == red_m && h <= -0.1f;
    for (int32_t i = 0; en_sitio && i < original.num_enlaces; ++i)
        en_sitio = !red::Externo(original.nodo, i);
    if (!en_sitio) copia_nodo();
    // The links M was already left through (the main network's arrival marks): they stay as they are
    // while M is expanded, so they are read once.
    const uint8_t salidas_m = SalidasMarcadas(red_m, indice_m, celda_m);
    int32_t llegada = -2; // not looked up yet
    int32_t anyadidas = 0;
    for (int32_t i = 0; i < pv->num_enlaces; ++i) {
        const TVistaNodo& v = *pv;
        const int32_t b = VecinoPaso(router, v, i);
        if (b == 0 || b == padre_nodo) continue;
        // Most links stay in the cell of M: its cell is the first guess for b's, looked up once otherwise
        // for the visit marks, the level rule and b's position alike.
        const bool misma_red = MismaRedBusqueda(b, M);
        int32_t celda_b = -1;
        if (misma_red && red_m) {
            // Links that leave M's cell mostly lead into the cell the last one did (the next road level's):
            // that cell is the second guess.
            const int32_t nb = b & red::kMascaraIndice;
            celda_b = EnCeldaPaso(*red_m, nb, celda_m)        ? celda_m
                      : EnCeldaPaso(*red_m, nb, celda_vecina) ? celda_vecina
                                                              : red_m->BuscaCelda(nb);
            if (celda_b != celda_m) celda_vecina = celda_b;
        }
        if (misma_red ? red_m && NodoCerradoDesdeM(*red_m, salidas_m, i, b & red::kMascaraIndice, celda_b)
                      : router.Routing_NodoCerrado(b, M, i, celda_b, celda_m))
            continue;
        const uint8_t* t = red::Tramo(v.tramos, red::IndiceTramo(v.nodo, i));
        const bool cruce = M > 0 && b > 0 && ((M >> 25) & 63) != ((b >> 25) & 63);
        const int32_t nivel = cruce ? 0 : red::Nivel(t);
        const bool externo = red::Externo(v.nodo, i);
        // The road-level rule far from both ends (below) drops a link by its edge alone: when b's whole cell
        // lies that far, b's position is not needed and its cell stays unread. b is left unmarked even
        // beyond the ellipse: any other link to b meets the same area test before it could open b.
        const bool poda_nivel = !(corredor && zona) && largo && jerarquia && estrecha && red::Clase(t) != 4 &&
                                PodaNivelPaso(nivel, L->padre ? L->padre->nivel : 0);
        if (poda_nivel && b > 0) {
            int32_t indice_b = b;
            TRedMapa* red_b = misma_red ? red_m : router.Routing_RedDeNodo(indice_b);
            const int32_t celda_lejos = misma_red ? celda_b : red_b ? red_b->BuscaCelda(indice_b) : -1;
            if (CeldaLejos(red_b, celda_lejos)) continue;
        }
        // The target's position (its cell loaded) only where the corridor or the long-route rules look at it.
        int32_t xb = 0, yb = 0;
        bool posicion_b = false;
        if ((corredor && zona) || largo) {
            if (misma_red && celda_b >= 0 && red_m->celdas[size_t(celda_b)].datos &&
                red_m->celdas[size_t(celda_b)].datos->datos) {
                red_m->PosicionNodoCargada(b & red::kMascaraIndice, celda_b, xb, yb);
                posicion_b = true;
            } else {
                if (!copia) {
                    copia_nodo();
                    t = red::Tramo(pv->tramos, red::IndiceTramo(pv->nodo, i));
                }
                posicion_b = router.Routing_CoordNodoFija(b, xb, yb, &celda_b);
            }
        }
        const TVistaNodo& vb = *pv; // M's record, valid after b's position was read

        TAreaEnlace area;
        if (!AdmiteArea(b, celda_b, xb, yb, t, nivel, externo, poda_nivel, en_uso, area)) continue;
        const bool cerca = area.cerca;

        int32_t s0 = cruce ? 1 : red::VelocidadEfectiva(vb.nodo, i, vb.tramos, vb.sobre);
        const int32_t clase = cruce ? 2 : red::Clase(t);
        const uint16_t giro = cruce ? red::kGiroTodos : red::PalabraGiro(vb.nodo, i);
        const bool restringido = cruce ? false : red::Restringido(t);
        int32_t s = s0;
        int32_t c = Filtro(s, clase, L->nivel, restringido);
        if (corredor && zona && area.admitido_ancho && c > 0) ++c;
        if (c == 0) continue;
        if (giro != 0 && L->padre) {
            if (llegada == -2) llegada = EnlaceLlegada(vb, padre_nodo, L->tramo);
            if (llegada >= 0 && llegada < 8 && vb.num_enlaces <= 8 && ((giro >> (2 * llegada)) & 3) == 0) continue;
        }
        if (c == -3 && !cerca && ramas > 50) continue;
        if (h > -0.1f && FueraDeRumbo(vb, i, h)) continue;
        const int64_t metros = red::Longitud(t);
        const int32_t coste = Coste(metros, s, c, cerca, clase);
        TEntradaAbierta* e = lista->Nueva(float(coste) + L->coste);
        e->padre = L;
        e->nodo = b;
        e->enlace = uint8_t(i);
        e->corredor = area.valor_corredor;
        e->tramo = red::IdTramo(t);
        e->longitud = float(metros);
        e->nivel = int8_t(nivel);
        e->velocidad = uint8_t(s0 >= 0 ? std::min(s0 * 5, 255) : 1);
        e->penalizacion = int8_t(cerca && c >= -3 && c <= 0 ? c - 1 : 0);
        if (posicion_b) { // b's position was read above: the pop takes it from here
            e->con_posicion = true;
            e->x = xb;
            e->y = yb;
            e->celda = celda_b;
        }
        if (corredor && zona && area.principal && !caja_inicio.Contiene(xb, yb) && !caja_destino.Contiene(xb, yb))
            ++comprobaciones;
        ++L->abiertas;
        ++anyadidas;
    }
    return anyadidas;
}

int32_t TBuscadorCamino::Paso() {
    TEntradaAbierta* e;
    for (;;) {
        e = lista->TomaMinima();
        if (!e) return -1;
        TEtiquetaCamino* p = e->padre;
        const int32_t celda_p = p ? p->celda : -1;
        const int32_t celda_e = e->con_posicion ? e->celda : p && MismaRedBusqueda(e->nodo, p->nodo) ? celda_p : -1;
        if (!NodoCerradoPaso(e->nodo, p ? p->nodo : -1, e->enlace, celda_e, celda_p)) break;
        lista->Libera(e);
        if (p) {
            --p->abiertas;
            if (p->hijos <= 0 && p->abiertas <= 0) LiberaCadena(p);
        }
    }
    TEtiquetaCamino* l = reserva.Nueva();
    l->padre = e->padre;
    l->nodo = e->nodo;
    l->coste = e->clave;
    l->tramo = e->tramo;
    l->longitud = e->longitud;
    l->corredor = e->corredor;
    l->nivel = e->nivel;
    l->velocidad = e->velocidad;
    l->penalizacion = e->penalizacion;
    if (al_asentar) al_asentar(l->nodo, l->coste);
    const uint8_t enlace = e->enlace;
    TEtiquetaCamino* p = l->padre;
    int32_t x = e->x, y = e->y;
    bool con_posicion = e->con_posicion;
    l->celda = con_posicion ? e->celda : p && MismaRedBusqueda(l->nodo, p->nodo) ? p->celda : -1;
    lista->Libera(e);

    if (!con_posicion) con_posicion = PosicionTomada(*l, x, y);
    if (con_posicion) {
        const int32_t d = DistanciaBusquedaPaso(xd, yd, x, y);
        if (d < mas_cercana) {
            mas_cercana = d;
            cota = d + 200000;
        }
    }
    const int32_t anyadidas = Expande(l, -1.0f, reserva.EnUso());
    CierraNodoPaso(l->nodo, p ? p->nodo : -1, enlace, l->celda, p ? p->celda : -1);
    if (p) --p->abiertas;
    const int32_t nodo = l->nodo;
    if (anyadidas > 0 || nodo == destino) {
        if (nodo == destino) etiqueta_destino = l;
        if (p && ++p->hijos >= 2) ++ramas;
    } else {
        reserva.Libera(l);
        if (p && p->hijos <= 0 && p->abiertas <= 0) LiberaCadena(p);
    }
    return nodo;
}

bool TBuscadorCamino::Reconstruye(int32_t b, TTramosOnRoad& tramos, float& coste, float velocidad_actividad,
                                  int8_t& penalizacion) {
    coste = 0;
    penalizacion = 0;
    // The first valid label of node b in index order: the one the step that reached b made, when it did (a
    // pass whose start is its destination takes no step, and its start label is found in the pool).
    TEtiquetaCamino* fin = etiqueta_destino && etiqueta_destino->nodo == b ? etiqueta_destino : nullptr;
    for (int32_t i = 0; i < reserva.Siguiente() && !fin; ++i)
        if (reserva.Valida(i) && reserva.At(i)->nodo == b) fin = reserva.At(i);
    if (!fin) return false;
    coste = fin->coste;
    TEtiquetaCamino* primera = reserva.At(0);
    for (TEtiquetaCamino* l = fin; l && l != primera; l = l->padre) {
        float v = float(l->velocidad) * (1.0f / 3.6f);
        if (v < 1.0f) v = kVelocidadSinCodigo;
        if (v > velocidad_actividad) v = velocidad_actividad;
        tramos.Anyade_Tramo(l->nodo, l->tramo, l->longitud, v, l->nivel, -1);
        penalizacion = std::min(penalizacion, l->penalizacion);
        if (!l->padre) { // the chain ends before the start label
            tramos.Vacia_Tramos();
            return false;
        }
    }
    tramos.Anyade_Tramo(inicio, -1, -1.0f, kVelocidadSinCodigo, 0, -1);
    tramos.Invierte_Desplaza();
    return true;
}

} // namespace

bool TBusquedaRuta::Busca(int32_t a, int32_t b, float rumbo, TTramosOnRoad& tramos, float& coste, TMonitorProc* monitor,
                          DString& mensaje, float factor, bool relajada, bool jerarquia, int32_t& iteraciones,
                          int8_t& penalizacion) {
    router->Routing_LimpiaMarcas();
    TBuscadorCamino s(*this, relajada, jerarquia);
    s.Inicia(a, b, rumbo, factor);
    s.cota_cercana = factor < 1.4f && !corredor;
    if (monitor) monitor->Start(s.recta);
    int32_t limite = kIteracionesMaximas;
    bool cerca_avisado = false, encontrado = false, cancelado = false;
    iteraciones = 0;
    if (a == b) {
        encontrado = true;
    } else {
        for (;;) {
            const int32_t n = s.Paso();
            ++iteraciones;
            if (monitor && iteraciones % kPeriodoMonitor == 0) {
                monitor->done = std::max(0, s.recta - s.mas_cercana);
                DString t;
                t.Dsprintf("%dKm ", s.mas_cercana / 1000);
                monitor->texto = t.c_str();
                if (monitor->HayStop()) {
                    cancelado = true;
                    break;
                }
                if (!cerca_avisado && s.mas_cercana < 1000) {
                    cerca_avisado = true;
                    limite = iteraciones + kIteracionesCerca;
                }
            }
            if (n == -1) break;
            if (n == b) {
                encontrado = true;
                break;
            }
            if (iteraciones >= limite) break;
        }
    }
    if (monitor) monitor->texto = "....";
    if (cancelado) return false;
    if (!encontrado) {
        mensaje = textos_ruta::Texto("MovingMap", 129);
        return false;
    }
    const uint32_t t0 = GetTickCountAdv();
    router->Routing_LimpiaMarcas();
    router->Routing_LiberaCeldas();
    LiberaCorredor();
    const bool ok = s.Reconstruye(b, tramos, coste, velocidad_actividad, penalizacion);
    tramos.nodos_visitados = iteraciones;
    tramos.tiempos_red0[2] = float(GetTickCountAdv() - t0);
    return ok && tramos.Count() > 0;
}
