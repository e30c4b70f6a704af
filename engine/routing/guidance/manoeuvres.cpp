// Manoeuvre codes: the junction analysis of one route point (pre-classification, link analysis, angles,
// turn classification), roundabout directions, and the merging steps of a detailed stretch (connector
// chains, roundabout exit numbers, decision points and removals).
//
// Angles: bearings become unit vectors (cos, sin) so that a positive cross product means to the right;
// angles between them are taken from the cross and dot products in single precision, as asin of the
// cross product folded by the sign of the dot product (exact to float rounding, no limits).
#include "routing/guidance/manoeuvres.h"

#include <algorithm>
#include <cmath>

#include "model/elements/polyline.h"
#include "routing/network/node_copy.h"
#include "routing/network/node_records.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "waypoints/waypoint.h"

namespace {

constexpr float kGradosPorRadian = 57.29578f;
constexpr int32_t kClaseRotonda = 3;
constexpr int32_t kBitTodosEnlaces = 1 << 3; // routing option: every link counts
// Metres passed to Rumbo_Extremo for the bearings at a decision point.
constexpr float kMetrosRumboDecision = 20.0f;
// A marked decision point nearer than this to the roundabout exit after it is dropped by
// Routing_FusionaPuntos.
constexpr float kMetrosSalidaCercana = 30.0f;

// One row ties a code to its icon and voice word. The numbered roundabout exits, 505 to 512 and
// 551 to 558, have no row: NumeroSalida recognises them and their names are built from the number.
struct TEntradaManiobra {
    int codigo;
    const char* icono;
    const char* sonido;
};

// The shared vocabulary of icons and voice words; "" none.
constexpr TEntradaManiobra kTabla[] = {
    {1, "strait", ""},
    {100, "strait", "straight"},
    {200, "right_light", "bearright"},
    {201, "right", "turnright"},
    {202, "right_strong", "turnright"},
    {203, "right_lane", "lnright"},
    {301, "left_light", "bearleft"},
    {302, "left", "turnleft"},
    {303, "left_strong", "turnleft"},
    {304, "left_lane", "lnright"},
    {401, "start", ""},
    {402, "end", "arrive"},
    {559, "Roundpoint_straight", ""},
    {560, "Roundpoint_right", ""},
    {561, "Roundpoint_left", ""},
    {562, "Roundpoint_Uturn", ""},
    {563, "Roundpoint_straight_L", ""},
    {564, "Roundpoint_right_L", ""},
    {565, "Roundpoint_left_L", ""},
    {566, "Roundpoint_Uturn_L", ""},
    {600, "", "then"},
    {700, "enter_hw_right", "mwenter"},
    {701, "right_hw_exit", "mwexitright"},
    {702, "left_hw_exit", "mwexitleft"},
    {704, "follow_hw_right", "bearright"},
    {705, "follow_hw_left", "bearleft"},
    {801, "now_onroad", "onroad"},
    {802, "now_offroad", "offroad"},
    {1000, "continue_derecha", ""},
    {1001, "continue_izquierda", ""},
    {1100, "permanezca_carril_izquierdo", ""},
    {1101, "permanezca_carril_derecho", ""},
    {1200, "tome_primera_derecha", ""},
    {1201, "tome_segunda_derecha", ""},
    {1202, "tome_tercera_derecha", ""},
    {1303, "tome_primera_izquierda", ""},
    {1304, "tome_segunda_izquierda", ""},
    {1305, "tome_tercera_izquierda", ""},
    {1400, "tome_salida_izquierda", ""},
    {1401, "tome_salida_derecha", ""},
    {1500, "tome_coja_ferry", ""},
    {1700, "waypoint_default", "arrivalwpt"},
    {2001, "Roundpoint2_L", ""},
};

// Null for a code without a row, so callers test the result before use.
const TEntradaManiobra* Busca(int codigo) {
    for (const TEntradaManiobra& e : kTabla)
        if (e.codigo == codigo) return &e;
    return nullptr;
}

// The exit number 1 to 8 held in a roundabout code, 0 for other codes: 507 and 553 both give 3,
// the second for a clockwise roundabout.
int NumeroSalida(int codigo) {
    if (codigo >= 505 && codigo <= 512) return codigo - 504;
    if (codigo >= 551 && codigo <= 558) return codigo - 550;
    return 0;
}

void Unitario(double rumbo, double v[2]) {
    v[0] = std::cos(rumbo);
    v[1] = std::sin(rumbo);
}

// Positive when v lies to the right of u: bearings 0 and a quarter turn give (1, 0) and (0, 1),
// and 1 * 1 - 0 * 0 = 1.
double Cruz(const double u[2], const double v[2]) {
    return u[0] * v[1] - u[1] * v[0];
}

float Angulo(const double u[2], const double v[2]) {
    return Routing_AnguloEntre(u[0], u[1], v[0], v[1]);
}

// Whether road type a outranks b; a lower rank is the more important road. Types of equal rank,
// such as 3 and 4, do not outrank each other.
bool Supera(int a, int b) {
    return RangoClaseVia(a) < RangoClaseVia(b);
}

// The turn value from link a to link b. The analysis reads 0 as no alternative and 2 as the road's
// continuation; a link index above 7 gets 3, an alternative that is not the continuation.
int32_t Giro(const TVistaNodo& v, int32_t a, int32_t b) {
    if (a > 7 || b > 7) return 3;
    return red::ValorGiro(v.nodo, a, b);
}

// The link of a node towards a far node; the edge id picks among parallel links.
int32_t EnlaceHacia(TRouterRedes& r, const TVistaNodo& v, int32_t lejano, int32_t id_tramo) {
    int32_t hallado = -1;
    for (int32_t l = 0; l < v.num_enlaces; ++l) {
        if (r.Routing_VecinoEnlace(v, l) != lejano) continue;
        const int32_t id = red::IdTramo(red::Tramo(v.tramos, red::IndiceTramo(v.nodo, l)));
        // The first link towards the node stands unless a later parallel one carries the wanted
        // edge id. With id_tramo -1, or an id that is not found, the first remains.
        if (hallado < 0 || (id_tramo >= 0 && id == id_tramo)) hallado = l;
    }
    return hallado;
}

// Answers from the roundabout and connector flags of the stretches before and after the point.
// Roundabouts are tested first, so they win where both kinds of flag are set; kSinEvaluar sends
// the point on to the full junction analysis.
int PreClasifica(TRouterRedes& r, const TVistaNodo& v, int32_t nodo, int32_t siguiente, bool rot_prev, bool rot,
                 bool con_prev, bool con) {
    using namespace maniobra;
    if (rot && !rot_prev) {
        for (int32_t l = 0; l < v.num_enlaces; ++l) {
            const int32_t lejano = r.Routing_VecinoEnlace(v, l);
            // Looks for the other roundabout link at the entry, the part of the ring that the
            // route does not take.
            if (lejano == siguiente) continue;
            if (red::Clase(red::Tramo(v.tramos, red::IndiceTramo(v.nodo, l))) != kClaseRotonda) continue;
            const TPuntoCoord p = r.Routing_PuntoNodo(nodo);
            double a[2], b[2];
            Unitario(p.Rumbo(r.Routing_PuntoNodo(siguiente), false), a);
            Unitario(p.Rumbo(r.Routing_PuntoNodo(lejano), false), b);
            // The ring's other arm lying to the right of the way on means clockwise travel: with
            // the next node at 315 degrees and the other arm at 45, the cross product is sin(90) =
            // 1.
            return Cruz(a, b) > 0 ? kEntradaRotondaHoraria : kEntradaRotonda;
        }
        return kEntradaRotonda;
    }
    if (rot && rot_prev) {
        int transitables = 0;
        for (int32_t l = 0; l < v.num_enlaces; ++l)
            if (red::VelocidadEfectiva(v.nodo, l, v.tramos, v.sobre) != 0) ++transitables;
        // One passable link is taken as the way on round the ring; a second one makes it an exit
        // that the route passes.
        return transitables > 1 ? kSalidaPasada : kRotondaSinSalida;
    }
    if (rot_prev) return kSalidaTomada;
    if (con && !con_prev) return kInicioConector;
    if (con_prev && !con) return kFinConector;
    if (con && con_prev) return kDentroConector;
    return kSinEvaluar;
}

// Branch flag of link i (see the junction analysis).
bool Rama(const TAnalisisCruce& a, size_t i) {
    // Both indices must be valid here; AnalizaCruce returns before the first call when either link
    // was not found.
    const auto& lleg = a.enlaces[size_t(a.llegada)];
    const auto& sa = a.enlaces[size_t(a.salida)];
    if (lleg.tipo == 0 && lleg.clase == 0) return true;
    return (sa.tipo == 0 && sa.clase == 0) || (a.enlaces[i].tipo <= 1 && sa.tipo <= 1 && a.enlaces[i].clase != 0);
}

// Fills the link table and counts the competing links. 1 asks for the angle steps; 0 means there
// is nothing to classify, though links counted in a.otros can still make the caller answer
// kDecision.
int AnalizaCruce(TRouterRedes& r, const TVistaNodo& v, int32_t previo, int32_t siguiente, int32_t tramo_llegada,
                 int32_t tramo_salida, TAnalisisCruce& a) {
    const int32_t n = v.num_enlaces;
    a.enlaces.assign(size_t(n), {});
    a.llegada = EnlaceHacia(r, v, previo, tramo_llegada);
    a.salida = EnlaceHacia(r, v, siguiente, tramo_salida);
    a.continuacion = -1;
    if (a.llegada < 0 || a.salida < 0) return 0;
    const int32_t cl = red::Clase(red::Tramo(v.tramos, red::IndiceTramo(v.nodo, a.llegada)));
    const int32_t cs = red::Clase(red::Tramo(v.tramos, red::IndiceTramo(v.nodo, a.salida)));
    // Road classes 2 and 6 are the ones treated as motorway.
    const auto autopista = [](int32_t c) { return c == 2 || c == 6; };
    a.entra_autopista = !autopista(cl) && autopista(cs);
    a.sale_autopista = autopista(cl) && !autopista(cs);
    a.giro = Giro(v, a.llegada, a.salida);
    a.salida_clase0 = cs == 0;
    // Returns before the link table is filled, so the angle steps, which read bearings from it,
    // must not run after this.
    if ((a.giro == 2 && cs != 0) || a.entra_autopista) return 0;

    int32_t con_previo = -1, con_siguiente = -1;
    for (int32_t l = 0; l < n; ++l) {
        auto& e = a.enlaces[size_t(l)];
        const uint8_t* t = red::Tramo(v.tramos, red::IndiceTramo(v.nodo, l));
        e.lejano = r.Routing_VecinoEnlace(v, l);
        e.id_tramo = red::IdTramo(t);
        e.clase = red::Clase(t);
        e.transitable = red::VelocidadEfectiva(v.nodo, l, v.tramos, v.sobre) != 0;
        e.giro = Giro(v, a.llegada, l);
        if (e.lejano != 0) r.Routing_InfoEnlace(v, l, e.rumbo, e.nombre, e.tipo);
        // These keep the last link towards each neighbour, while a.llegada and a.salida hold the
        // first or the one with the edge id; with parallel links they can differ.
        if (e.lejano == previo) con_previo = l;
        if (e.lejano == siguiente) con_siguiente = l;
    }
    for (int32_t l = 0; l < n; ++l) {
        if (l == a.llegada || l == a.salida) continue;
        const auto& e = a.enlaces[size_t(l)];
        // A usable link with turn value 0 is neither an alternative nor counted in otros, unless
        // the option to count every link is on.
        if (e.transitable || a.todos) {
            if (e.giro == 2) a.continuacion = l;
            if (e.giro != 0 || a.todos) {
                ++a.alternativas;
                a.rama = a.rama || Rama(a, size_t(l));
            }
        } else {
            ++a.otros;
        }
    }
    if (a.alternativas == 0 || con_previo < 0 || con_siguiente < 0) return 0;

    const DString& via = a.enlaces[size_t(con_previo)].nombre;
    // Without a link of turn value 2, the continuation is sought by street name, among links that
    // the arrival road does not outrank.
    if (a.continuacion < 0 && via.strlen() > 0 && !a.rama && a.giro > 1) {
        const int tipo_via = a.enlaces[size_t(con_previo)].tipo;
        int candidatas = 0;
        bool sola = false;
        for (int32_t l = 0; l < n && !sola; ++l) {
            const auto& e = a.enlaces[size_t(l)];
            if (l == con_previo || !(e.nombre == via) || Supera(tipo_via, e.tipo)) continue;
            // On the joined junction node the exit link settles the search as soon as it carries
            // the name, however many others do.
            if (a.nodo_cruce && l == con_siguiente) {
                a.continuacion = l;
                candidatas = 1;
                sola = true;
                break;
            }
            a.continuacion = l;
            ++candidatas;
        }
        // Two or more links with the same name leave the continuation undecided.
        if (!sola && candidatas > 1) a.continuacion = -1;
        const double d = std::fabs(double(a.enlaces[size_t(a.llegada)].rumbo) - a.enlaces[size_t(a.salida)].rumbo);
        // Both bearings point away from the node, so going straight on makes them differ by pi.
        // More than 45 degrees off that is no continuation: bearings 3.14 and 1.0 differ by 2.14,
        // which is 1.0 from pi and above 0.785.
        if (std::fabs(d - kPi) > kPi / 4) a.continuacion = -1;
        const auto& ep = a.enlaces[size_t(con_previo)];
        const auto& es = a.enlaces[size_t(con_siguiente)];
        // a.rama was false on entering this block; between roads of type 0 or 1, a change of name
        // now sets it.
        if (ep.nombre.strlen() > 0 && es.nombre.strlen() > 0 && a.enlaces[size_t(a.llegada)].tipo <= 1 &&
            a.enlaces[size_t(a.salida)].tipo <= 1)
            a.rama = !(ep.nombre == es.nombre);
    }
    // Following the continuation needs no advice, unless the exit road is of class 0.
    return (a.salida_clase0 || con_siguiente != a.continuacion) ? 1 : 0;
}

} // namespace

// Null when the code is unknown or has no icon. The text is static and must not be freed.
const char* IconoManiobra(int codigo) {
    const int n = NumeroSalida(codigo);
    if (n > 0) {
        static const char* const kRotondas[] = {"Roundpoint_1", "Roundpoint_2", "Roundpoint_3", "Roundpoint_4",
                                                "Roundpoint_5", "Roundpoint_6", "Roundpoint_7", "Roundpoint_8"};
        return kRotondas[n - 1];
    }
    const TEntradaManiobra* e = Busca(codigo);
    return e && e->icono[0] ? e->icono : nullptr;
}

// Both roundabout directions share their words: 507 and 553 give "rbexit3". Unknown codes give an
// empty string.
DString PalabraManiobra(int codigo) {
    const int n = NumeroSalida(codigo);
    if (n > 0) {
        DString s;
        s.Dsprintf("rbexit%d", n);
        return s;
    }
    const TEntradaManiobra* e = Busca(codigo);
    return DString(e ? e->sonido : "");
}

bool EsSalidaRotonda(int codigo, bool solo_horaria) {
    if (codigo >= 551 && codigo <= 558) return true;
    return !solo_horaria && codigo >= 505 && codigo <= 512;
}

// Folds road types into ranks, 0 the highest: 0 and 1 share rank 0, 3 and 4 rank 3, and 5, 6 and 7
// rank 6.
int RangoClaseVia(int tipo) {
    if (tipo == 5 || tipo == 7) return 6;
    if (tipo == 4) return 3;
    if (tipo == 1) return 0;
    return tipo;
}

// Signed degrees from u to v, positive to the right. The vectors need not be unit length; a zero
// vector gives 0, which Routing_FusionaPuntos meets when a leg has no shape.
float Routing_AnguloEntre(double ux, double uy, double vx, double vy) {
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu <= 0 || lv <= 0) return 0.0f;
    ux /= lu;
    uy /= lu;
    vx /= lv;
    vy /= lv;
    const float s = float(ux * vy - uy * vx);
    const float c = float(ux * vx + uy * vy);
    if (s < -1.0f || s > 1.0f) return 0.0f;
    float a = std::asin(std::fabs(s)) * kGradosPorRadian;
    // asin reaches only 90 degrees, so a negative dot product folds the angle over: for 135
    // degrees the sine 0.707 gives 45, and 180 - 45 = 135.
    if (c < 0) a = 180.0f - a;
    return s < 0 ? -a : a;
}

// Works out how far each link deviates from the direction of travel and from the mean direction of
// the usable links, then counts the real rivals of the exit. Needs valid arrival and exit links,
// and answers 1 when a turn is worth classifying.
int Routing_AngulosCruce(TAnalisisCruce& a) {
    auto& lleg = a.enlaces[size_t(a.llegada)];
    auto& sa = a.enlaces[size_t(a.salida)];
    a.rumbo_llegada = lleg.rumbo;
    a.rumbo_salida = sa.rumbo;
    a.rumbo_continuacion = a.continuacion >= 0 ? double(a.enlaces[size_t(a.continuacion)].rumbo) : -1.0;
    // The stored bearing points back along the arrival road; adding pi makes it the direction of
    // travel. This overwrites the link, so a second run on the same analysis would turn it round
    // again.
    lleg.rumbo = static_cast<float>(double(lleg.rumbo) + kPi);
    Unitario(lleg.rumbo, a.v_llegada);
    Unitario(sa.rumbo, a.v_salida);
    double suma[2] = {0, 0};
    for (size_t l = 0; l < a.enlaces.size(); ++l) {
        const auto& e = a.enlaces[l];
        if (int32_t(l) == a.llegada || !(e.transitable || a.todos) || !(e.giro != 0 || a.todos)) continue;
        double u[2];
        Unitario(e.rumbo, u);
        suma[0] += u[0];
        suma[1] += u[1];
    }
    // A mean that points backwards is flipped to face the direction of travel.
    if (std::fabs(Angulo(suma, a.v_llegada)) > 90.0f) {
        suma[0] = -suma[0];
        suma[1] = -suma[1];
    }
    const double largo = std::hypot(suma[0], suma[1]);
    // Opposite arms nearly cancel out; such a tiny sum is left as it is rather than divided by
    // almost zero.
    if (largo >= 1e-7) {
        suma[0] /= largo;
        suma[1] /= largo;
    }
    a.v_media[0] = suma[0];
    a.v_media[1] = suma[1];
    for (auto& e : a.enlaces) {
        double u[2];
        Unitario(e.rumbo, u);
        e.desvio_medio = Angulo(a.v_media, u);
        // The arrival link now reads 0 here, as its bearing was turned round, so loops over these
        // deviations must skip it.
        e.desvio_llegada = Angulo(a.v_llegada, u);
    }
    const float o = sa.desvio_llegada;
    int ramas = 0;
    for (size_t l = 0; l < a.enlaces.size(); ++l) {
        const auto& e = a.enlaces[l];
        if (int32_t(l) == a.llegada || int32_t(l) == a.salida) continue;
        if (!(e.giro != 0 || a.todos) || !(e.transitable || a.todos)) continue;
        const float d = e.desvio_llegada;
        // An exit within 30 degrees of straight on competes only with links less than 90 degrees
        // off; an exit that turns more competes with all usable links.
        if ((std::fabs(d) < 90.0f && std::fabs(o) < 30.0f) || std::fabs(o) >= 30.0f) ++ramas;
    }
    if (ramas >= 1 && o != 0.0f) {
        // Adding to otros makes a sharp exit end as kDecision if Routing_ClasificaGiro finds no
        // turn for it.
        if (std::fabs(o) >= 75.0f) a.otros += ramas;
        return 1;
    }
    return 0;
}

// Chooses the turn code from the deviations, so Routing_AngulosCruce must have run on the same
// analysis. 0 means no advice; the sign of the cross product s gives the side.
int Routing_ClasificaGiro(TAnalisisCruce& a) {
    using namespace maniobra;
    if (a.alternativas == 0) return 0;
    const auto& lleg = a.enlaces[size_t(a.llegada)];
    const auto& sa = a.enlaces[size_t(a.salida)];
    const float u = std::fabs(sa.desvio_llegada), w = std::fabs(sa.desvio_medio);
    // The route stays on the main road, without advice, when the exit outranks the other passable
    // links and does not outrank the arrival road: type 2 into type 2 past a side road of type 5
    // compares ranks 2 and 6.
    if (!a.rama && a.llegada != a.salida && !Supera(sa.tipo, lleg.tipo)) {
        bool principal = true;
        for (size_t l = 0; l < a.enlaces.size() && principal; ++l) {
            const auto& e = a.enlaces[l];
            if (int32_t(l) == a.llegada || int32_t(l) == a.salida || !e.transitable) continue;
            if (!Supera(sa.tipo, e.tipo) || (a.salida_clase0 && e.tipo <= 6)) principal = false;
        }
        if (principal && !a.todos) return 0;
    }
    // With a single alternative the side is judged against the mean of the arms, so it tells which
    // branch of a fork is taken rather than which way the road bends.
    double s = Cruz(a.alternativas == 1 ? a.v_media : a.v_llegada, a.v_salida);
    if (a.sale_autopista || a.rama) {
        if (a.sale_autopista && sa.tipo != 0) return s > 0 ? kSalidaAutopistaDerecha : kSalidaAutopistaIzquierda;
        if (sa.tipo == 0 && u < 40.0f) return s > 0 ? kSigueAutopistaDerecha : kSigueAutopistaIzquierda;
        // The near-straight cases must come before the codes below, which would otherwise announce
        // a turn for them.
        if (u < 8.0f && a.nodo_cruce) return 0;
        if (u < 2.0f && w > 20.0f) return 0;
        if (!a.sale_autopista && u >= 40.0f) return s > 0 ? kDerecha : kIzquierda;
        return s > 0 ? kDerechaSuave : kIzquierdaSuave;
    }
    if (a.alternativas > 1) {
        // Below 20 degrees the exit is announced only if another link lies within 45 degrees of
        // straight ahead and could be mistaken for it.
        if (u < 20.0f) {
            bool cerca = false;
            for (size_t l = 0; l < a.enlaces.size(); ++l)
                if (int32_t(l) != a.llegada && int32_t(l) != a.salida && std::fabs(a.enlaces[l].desvio_llegada) < 45.0f)
                    cerca = true;
            if (!cerca) return 0;
        }
        if (s > 0) return u < 40.0f ? kDerechaSuave : u < 120.0f ? kDerecha : kDerechaFuerte;
        return u < 40.0f ? kIzquierdaSuave : u < 120.0f ? kIzquierda : kIzquierdaFuerte;
    }
    // A narrow fork: arms at 5 and 20 degrees right average 12.5, so the exit at 5 lies 7.5 left
    // of the mean and is announced as left.
    if (w < 10.0f) {
        if (s > 0) return sa.tipo == 0 ? kSigueAutopistaDerecha : kDerechaSuave;
        return sa.tipo == 0 ? kSigueAutopistaIzquierda : kIzquierdaSuave;
    }
    // Arms this far apart make the mean a poor reference, so the side comes from the direction of
    // travel. At a T-junction with arms at 95 right and 75 left, the right arm is 85 from the mean
    // and becomes kDerecha.
    if (w > 75.0f) {
        if (u < 20.0f) return 0;
        s = Cruz(a.v_llegada, a.v_salida);
    }
    if (u < 10.0f) return 0;
    if (u >= 120.0f) return s > 0 ? kDerechaFuerte : kIzquierdaFuerte;
    if (u >= 40.0f) return s > 0 ? kDerecha : kIzquierda;
    return s > 0 ? kDerechaSuave : kIzquierdaSuave;
}

// Runs the steps in order, each only if the one before asks for it: flags, link table, angles,
// classification. An unreadable node gives 0.
int Routing_EvaluaManiobra(TContextoRouting& c, int32_t nodo, int32_t previo, int32_t siguiente, int32_t tramo_llegada,
                           int32_t tramo_salida, bool rotonda_previa, bool rotonda, bool conector_previo,
                           bool conector) {
    TRouterRedes& r = *c.router;
    TVistaNodo original;
    if (!r.Routing_LeeNodo(nodo, original)) return 0;
    // Reading the far nodes below may release this node's cell.
    const TCopiaNodo copia(original);
    const TVistaNodo& v = copia.vista;
    const int pre = PreClasifica(r, v, nodo, siguiente, rotonda_previa, rotonda, conector_previo, conector);
    if (pre != maniobra::kSinEvaluar) return pre;
    // With two links or fewer there is no choice to announce.
    if (v.num_enlaces <= 2) return 0;
    TAnalisisCruce a;
    a.todos = (c.opciones & kBitTodosEnlaces) != 0;
    a.nodo_cruce = nodo == TRouterRedes::kNodoCruce;
    int resultado = AnalizaCruce(r, v, previo, siguiente, tramo_llegada, tramo_salida, a);
    if (resultado == 1) resultado = Routing_AngulosCruce(a);
    if (resultado == 1) resultado = Routing_ClasificaGiro(a);
    // A point without a turn but with other links nearby becomes kDecision, which
    // Routing_FusionaPuntos later resolves from the shape of the route.
    if (resultado == 0) return a.otros > 0 ? maniobra::kDecision : 0;
    return resultado;
}

// Turns a numbered exit into a direction code, 0 if the code is no such exit. Code 553 with
// bearings 0 and a quarter turn is clockwise and 90 degrees to the right, giving 563 + 1 = 564.
int Routing_DireccionRotonda(TContextoRouting&, float rumbo_entrada, float rumbo_salida, int codigo_salida) {
    const int n = NumeroSalida(codigo_salida);
    if (n == 0) return 0;
    const bool horaria = codigo_salida >= 551;
    double e[2], x[2];
    Unitario(rumbo_entrada, e);
    Unitario(rumbo_salida, x);
    const double s = Cruz(e, x);
    const float ang = Angulo(e, x);
    const int base = horaria ? 563 : 559;
    // The first exit is not shown as a U-turn, however sharp; it falls through to right or left.
    if (std::fabs(ang) > 150.0f && n > 1) return base + 3;
    if (std::fabs(ang) < 45.0f) return base;
    if (s > 0) return base + 1;
    if (s < 0) return base + 2;
    return 0;
}

// Replaces a chain of connector links by one manoeuvre at its start, evaluated as if the start and
// end nodes were a single junction.
void Routing_UneConectores(TContextoRouting& c, TRuta& ruta, int primero, int ultimo) {
    TTramosOnRoad* tramos = ruta.Get_Tramos_OnRoad();
    if (!tramos) return;
    const auto nodo = [&](int p) { return tramos->Existe(p) ? (*tramos)[p]->nodo : -1; };
    const auto previo = [&](int p) { return tramos->Existe(p) ? (*tramos)[p]->enlace : -1; };
    for (int a = std::max(primero, 0); a <= ultimo && a < ruta.Count(); ++a) {
        if (ruta.At(a)->codigo_icono != maniobra::kInicioConector) continue;
        int i = a + 1;
        while (i <= ultimo && i < ruta.Count() && ruta.At(i)->codigo_icono != maniobra::kFinConector)
            ++i;
        // No chain end lies ahead in the stretch, so later starts could not find one either.
        if (i > ultimo || i >= ruta.Count()) break;
        const int32_t excluido = i == ultimo ? -1 : nodo(i + 1);
        const int32_t cruce = c.router->Routing_CreaNodoCruce(nodo(a), excluido, nodo(i));
        // With the four flags false, the pre-classification passes the joined node on to the
        // junction analysis.
        int codigo = Routing_EvaluaManiobra(c, cruce, previo(a), nodo(i + 1), -1, -1, false, false, false, false);
        ruta.At(a)->codigo_icono = int16_t(codigo);
        if (Config().DrawOnRoadRouteArrows && codigo != 0) {
            ruta.At(a)->codigo_icono = int16_t(codigo + maniobra::kMarcaFlecha);
            // The marked code no longer equals kFinConector, so Routing_FusionaPuntos does not
            // remove this point as a plain chain end.
            ruta.At(i)->codigo_icono = int16_t(ruta.At(i)->codigo_icono + maniobra::kMarcaFlecha);
        }
        a = i + 1; // the loop's step makes it two points after i
    }
}

// Gives roundabout entries the number of the exit to take. It must run before
// Routing_FusionaPuntos, which removes the passed exits counted here.
void Routing_NumeraSalidas(TContextoRouting&, TRuta& ruta, int primero, int ultimo) {
    using namespace maniobra;
    for (int p = std::max(primero, 0); p <= ultimo && p < ruta.Count(); ++p) {
        TBaliza* b = ruta.At(p);
        if (b->codigo_icono != kEntradaRotonda && b->codigo_icono != kEntradaRotondaHoraria) continue;
        int n = 0;
        // The count may run past ultimo, as the exit can lie beyond the stretch. Two exits passed
        // and the one taken give n = 3.
        for (int q = p + 1; q < ruta.Count(); ++q) {
            const int k = ruta.At(q)->codigo_icono;
            if (k == kRotondaSinSalida) continue;
            if (k != kSalidaPasada && k != kSalidaTomada) break;
            ++n;
        }
        // Beyond eight exits there is no numbered code, so the entry keeps its plain one.
        if (n >= 1 && n <= 8)
            b->codigo_icono =
                int16_t((b->codigo_icono == kEntradaRotonda ? kSalidaTomada : kEntradaRotondaHoraria) + n);
    }
}

// Settles the decision points and removes those that carry no advice, lowering ultimo for each
// point taken out. Going backwards keeps the indices still to be visited valid; the route's first
// and last points are not visited.
void Routing_FusionaPuntos(TContextoRouting&, TRuta& ruta, int primero, int& ultimo) {
    using namespace maniobra;
    const int inicio = std::max(primero, 1);
    for (int i = std::min(ultimo - 1, ruta.Count() - 2); i >= inicio; --i) {
        TBaliza* b = ruta.At(i);
        // The tests below need the code as it was, since a decision point may be rewritten as a
        // turn.
        const int antes = b->codigo_icono;
        bool sin_giro = false;
        if ((antes == kDecision || antes == kDecision + kMarcaFlecha) && i + 1 < ruta.Count()) {
            TPolilineaCoords* llega = ruta.Forma_Tramo(i - 1);
            TPolilineaCoords* sale = ruta.Forma_Tramo(i);
            // A leg without shape leaves a zero vector, hence angle 0, and the point counts as no
            // turn and is removed.
            double e[2] = {0, 0}, s[2] = {0, 0};
            if (llega) Unitario(llega->Rumbo_Extremo(true, kMetrosRumboDecision), e);
            if (sale) Unitario(sale->Rumbo_Extremo(false, kMetrosRumboDecision), s);
            const float ang = Angulo(e, s);
            sin_giro = std::fabs(ang) < 40.0f;
            if (!sin_giro && antes == kDecision + kMarcaFlecha && EsSalidaRotonda(ruta.At(i + 1)->codigo_icono) &&
                ruta.Distancia_Entre_Puntos(i, i + 1) < kMetrosSalidaCercana)
                sin_giro = true;
            // A bend of 40 degrees or more becomes a plain turn, and an arrow mark on the point is
            // lost with it.
            if (!sin_giro) b->codigo_icono = Cruz(e, s) > 0 ? kDerecha : kIzquierda;
        }
        const bool quita = antes == kNinguna || antes == kRotondaSinSalida || antes == kSalidaPasada ||
                           antes == kInicioConector || antes == kFinConector || antes == kDentroConector || sin_giro;
        if (!quita) continue;
        const bool sigue_fin_conector = antes == kDecision + kMarcaFlecha && i + 1 < ruta.Count() - 1 &&
                                        ruta.At(i + 1)->codigo_icono == kFinConector + kMarcaFlecha;
        // The marked end of a connector chain goes with its start. Removing i + 1 first keeps i
        // valid, and the count drops only for removals that succeed: with ultimo 10, losing both
        // leaves 8.
        if (sigue_fin_conector && ruta.Quita_Punto_Ruta(i + 1)) --ultimo;
        if (ruta.Quita_Punto_Ruta(i)) --ultimo;
    }
}
