// Detailing a computed route: per leg the road geometry from the vector map, the point's name and
// manoeuvre, then the merging steps, the lane advice, the turn arrows and the announcements of the stretch.
#include "routing/guidance/route_detail.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/progress_monitor.h"
#include "base/threads.h"
#include "graphics/color.h"
#include "model/elements/polyline.h"
#include "routing/guidance/lanes.h"
#include "routing/guidance/manoeuvres.h"
#include "routing/guidance/signposts.h"
#include "routing/guidance/spoken_instructions.h"
#include "routing/network/node_records.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "waypoints/waypoint.h"

namespace {

constexpr int kTramosPorPaso = 10;
constexpr int32_t kClaseRotondaRouteDetail = 3;
constexpr float kMetrosFlecha = 30.0f;       // arrow length before and after the manoeuvre
constexpr float kMetrosRumboRotonda = 60.0f; // over which the entry and exit bearings are taken
constexpr double kPuntaLado = 14.424;        // arrow head: side points at this distance...
constexpr double kPuntaAngulo = 2.4434609;   // ...140 degrees off the arrow's course
constexpr double kPuntaFrente = 8.0;         // tip and back points along the course
constexpr int kPuntosPunta = 5;
constexpr uint32_t kBitIconoFallido = 1u << 20;

// Codes of the inner handling of a roundabout: an entry still without its exit number, an exit
// passed by, or no exit found. Points with these codes get no signpost description in the
// detailing loop.
bool CodigoSinDescripcion(int k) {
    return k == maniobra::kEntradaRotonda || k == maniobra::kEntradaRotondaHoraria || k == maniobra::kSalidaPasada ||
           k == maniobra::kRotondaSinSalida;
}

bool Intersecan(const TRectCoordI& a, const TRectCoordI& b) {
    // Closed bounds: rectangles that share just an edge or a corner count as meeting.
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Joins the next arrow into the arrow when they meet; true when joined.
bool UneFlechas(TPuntRutaOnRoad& tramo, TPuntRutaOnRoad* siguiente) {
    // The next arrow must be complete, head included, because the joined line ends in that head.
    // The backward walk of Routing_AvisosRuta sees to this.
    if (!tramo.flecha || !siguiente || !siguiente->flecha) return false;
    TPolilineaCoords& a = *tramo.flecha;
    // Five points are the head, so an arrow of six or fewer would keep at most one shaft point
    // once the head is cut off. The rectangles are only a quick test; the lines themselves need
    // not cross.
    if (a.puntos.size() <= size_t(kPuntosPunta + 1) || !Intersecan(a.rect, siguiente->flecha->rect)) return false;
    a.puntos.resize(a.puntos.size() - kPuntosPunta);
    a.puntos.insert(a.puntos.end(), siguiente->flecha->puntos.begin(), siguiente->flecha->puntos.end());
    // Only neighbouring repeats go, as where one arrow ends on the point the next begins with.
    // Joining 12 points with 9 gives 7 + 9 = 16, or 15 with a shared seam point.
    a.puntos.erase(std::unique(a.puntos.begin(), a.puntos.end(),
                               [](const TPuntoCoord& p, const TPuntoCoord& q) {
                                   return p.Longitud() == q.Longitud() && p.Latitud() == q.Latitud();
                               }),
                   a.puntos.end());
    a.Calcula_Rect();
    siguiente->flecha.reset();
    // The mark outlives the arrow just released, so a later pass does not build a second one for a
    // leg already covered by the joined line.
    siguiente->marca_flecha = TPuntRutaOnRoad::kFlechaUnida;
    return true;
}

// Appends exactly kPuntosPunta points, which UneFlechas relies on when it cuts the head off again.
// At 140 degrees and 14.424 the side points lie about 11 behind the end and 9.3 to each side; the
// back point is only 8 behind, which gives the head its notch. The first side point is repeated to
// close the outline.
void PuntaFlecha(TPolilineaCoords& f) {
    if (f.puntos.size() < 2) return;
    const TPuntoCoord b = f.puntos.back();
    const double c = f.puntos[f.puntos.size() - 2].Rumbo(b, false);
    TPuntoCoord q, s, u, v;
    b.Punto_Por_Rumbo_Distancia(q, c + kPuntaAngulo, kPuntaLado);
    b.Punto_Por_Rumbo_Distancia(s, c, kPuntaFrente);
    b.Punto_Por_Rumbo_Distancia(u, c - kPuntaAngulo, kPuntaLado);
    b.Punto_Por_Rumbo_Distancia(v, c, -kPuntaFrente);
    f.puntos.insert(f.puntos.end(), {q, s, u, v, q});
}

} // namespace

void Routing_AvisosRuta(TContextoRouting& c, TRuta& ruta, int primero, int& ultimo) {
    TTramosOnRoad* tramos = ruta.Get_Tramos_OnRoad();
    if (tramos && Config().DrawOnRoadRouteArrows) {
        TBaliza* salida = nullptr; // the point where the roundabout met last is left (504)
        float rumbo_salida = -1.0f;
        // Walks backwards, so that a roundabout's exit is met before its entry, which needs the
        // exit bearing, and so that the following arrow exists when this one tries to join it. It
        // goes down to 0, not to primero, so older legs can join new arrows or get one they were
        // denied before.
        for (int n = std::min(ultimo, ruta.Count() - 1); n >= 0; --n) {
            if (!tramos->Existe(n)) continue;
            TPuntRutaOnRoad& tramo = *(*tramos)[n];
            TPuntRutaOnRoad* siguiente = tramos->Existe(n + 1) ? (*tramos)[n + 1] : nullptr;
            // After a join the end point of a connector has no arrow of its own and is dropped,
            // unless it is the last point of the route. ultimo follows the removal, since the
            // caller goes on using it as an index.
            const auto quita_fin_conector = [&]() {
                if (n + 1 < ruta.Count() - 1 && ruta.At(n + 1)->codigo_icono == maniobra::kFinConector &&
                    ruta.Quita_Punto_Ruta(n + 1))
                    --ultimo;
            };
            if (tramo.flecha) {
                if (UneFlechas(tramo, siguiente)) quita_fin_conector();
                continue;
            }
            // Point 0 has no arriving leg to draw from.
            if (n == 0 || tramo.marca_flecha == TPuntRutaOnRoad::kFlechaUnida) continue;
            TPolilineaCoords* e = ruta.Forma_Tramo(n - 1);
            TPolilineaCoords* f = ruta.Forma_Tramo(n);
            if (!e || !f) continue;
            TBaliza* punto = ruta.At(n);
            int h = punto->codigo_icono;
            if (h == 0 || e->puntos.size() < 2 || f->puntos.size() < 2) continue;
            // While the next point is unevaluated, the arrow waits for a later pass. Roundabout
            // exits and marked connector codes (above 9999) are drawn regardless.
            if (n + 1 < ruta.Count() && ruta.At(n + 1)->codigo_icono == maniobra::kSinEvaluar && h <= 9999 &&
                h != maniobra::kSalidaTomada)
                continue;
            const float largo_e = e->Calcula_Longitud(false);
            const float largo_f = f->Calcula_Longitud(false);
            float atras = kMetrosFlecha, adelante = kMetrosFlecha;
            if (EsSalidaRotonda(h)) {
                // The arrow of a roundabout entry follows its whole leaving leg, so that it can
                // reach the arrow that starts at the exit.
                adelante = largo_f;
                const float entrada = e->Rumbo_Extremo(true, kMetrosRumboRotonda);
                // rumbo_salida was stored by the exit point met earlier in this backward walk; -1
                // means none was met.
                punto->codigo_overlay = int16_t(Routing_DireccionRotonda(c, entrada, rumbo_salida, h));
                if (punto->codigo_overlay > 0) {
                    Routing_SimbolosPunto(*punto);
                    // Code 504 has no icon of its own, so the exit point shows the entry's symbol
                    // and direction. The old icon pointer and the failure bit belong to the former
                    // symbol and are cleared with it.
                    if (salida) {
                        salida->icono = nullptr;
                        salida->SetSubString(TBaliza::kSimbolo, punto->GetSubString(TBaliza::kSimbolo).c_str());
                        salida->codigo_overlay = punto->codigo_overlay;
                        salida->SetSubString(TBaliza::kOverlay, punto->GetSubString(TBaliza::kOverlay).c_str());
                        salida->PonBit(kBitIconoFallido, false);
                    }
                }
                // Reset after use, so that an earlier roundabout on the route cannot take this
                // one's exit.
                rumbo_salida = -1.0f;
                salida = nullptr;
            } else if (h == maniobra::kSalidaTomada) {
                // Nothing is drawn before the exit point: that leg belongs to the entry's arrow.
                atras = 0.0f;
                salida = punto;
                rumbo_salida = f->Rumbo_Extremo(false, kMetrosRumboRotonda);
            } else if (h > 9999) {
                // The mark is taken off for good, for instance 10201 becomes 201, a right turn.
                // The end of a connector (11601, then 1601) starts its arrow at the point itself;
                // other marked points draw the whole leg ahead, so that the two pieces can join.
                h -= maniobra::kMarcaFlecha;
                punto->codigo_icono = int16_t(h);
                if (h == maniobra::kFinConector)
                    atras = 0.0f;
                else
                    adelante = largo_f;
            }
            auto flecha = std::make_unique<TPolilineaCoords>();
            if (atras > 0.0f) e->Extrae_Tramo(*flecha, largo_e - atras, largo_e);
            TPolilineaCoords delante;
            f->Extrae_Tramo(delante, 0.0f, adelante);
            flecha->puntos.insert(flecha->puntos.end(), delante.puntos.begin(), delante.puntos.end());
            flecha->Crea_Estilo();
            flecha->Estilo()->color_linea = TColoresIG::F_LtGreen();
            // The head goes on before the rectangle is computed, because UneFlechas tests the
            // rectangle with the head included.
            if (flecha->puntos.size() >= 2) PuntaFlecha(*flecha);
            flecha->Calcula_Rect();
            tramo.flecha = std::move(flecha);
            tramo.marca_flecha = 1;
            // The next arrow may itself be the result of a join, so a run of close manoeuvres
            // collapses step by step into the arrow of its first point.
            if (siguiente && UneFlechas(tramo, siguiente)) quita_fin_conector();
        }
    }
    // Runs even when arrows are switched off, and after the loop, because removed points have
    // changed ultimo.
    Routing_AvisosTramo(c, ruta, primero, ultimo);
}

void Routing_CalculaRutaDetallada(TContextoRouting& c, TRuta& ruta, int& limite, TMonitorProc* monitor) {
    TRouterRedes& r = *c.router;
    TCriticalSectionZVKEntra bloqueo(&r.Bloqueo(), false);
    // If the router is busy the call returns at once and leaves limite and the route untouched;
    // the caller has to try again.
    if (!bloqueo.TryEntra()) return;
    r.Routing_RecogeRedes();
    TTramosOnRoad* tramos = ruta.Get_Tramos_OnRoad();
    if (!tramos) return;
    r.Routing_ActivaNombres(true);
    const int puntos = ruta.Count();
    const bool dado = limite != -1;
    // With -1 the stretch is the next ten legs: with detallados at 21 and 100 points, limite
    // becomes 31. It is also an output, raised or lowered below.
    if (limite == -1) limite = std::min(tramos->detallados + kTramosPorPaso, puntos - 1);
    const auto tramo = [&](int k) -> TPuntRutaOnRoad* { return tramos->Existe(k) ? (*tramos)[k] : nullptr; };
    bool saltado = false, rotonda = false, conector = false;
    int primero = -1;
    for (int i = 1; i < puntos; ++i) {
        if (TMonitorProc::HayStop(monitor)) return;
        // Past the limit the loop jumps once to the last leg, so the arrival is detailed too. With
        // limite 10 and 50 points, i goes from 11 straight to 49.
        if (limite < i && !saltado) {
            saltado = true;
            i = puntos - 1;
        }
        const int e = i - 1;
        TPuntRutaOnRoad* te = tramo(e);
        TPuntRutaOnRoad* ti = tramo(i);
        const int32_t f = te ? te->nodo : -1, g = ti ? ti->nodo : -1;
        // Legs that already have a shape are skipped, so repeated calls only add new ones. primero
        // keeps the first leg added here, where the merging steps begin.
        if (!ruta.Forma_Tramo(e) && f != -1 && g != -1) {
            if (primero < 0) primero = e;
            const bool rotonda_previa = rotonda, conector_previo = conector;
            const int32_t id_tramo = te->siguiente >= 0 ? te->siguiente : r.Routing_TramoEntreNodos(f, g);
            const TPuntoCoord pf = r.Routing_PuntoNodo(f), pg = r.Routing_PuntoNodo(g);
            TVistaNodo v;
            int32_t enlace = -1;
            if (r.Routing_LeeNodo(f, v)) {
                for (int32_t l = 0; l < v.num_enlaces; ++l) {
                    if (r.Routing_VecinoEnlace(v, l) != g) continue;
                    const uint8_t* t = red::Tramo(v.tramos, red::IndiceTramo(v.nodo, l));
                    // Parallel links can lead to the same neighbour: the first one found serves as
                    // a fallback and the one with the leg's edge id replaces it.
                    if (enlace < 0 || red::IdTramo(t) == id_tramo) enlace = l;
                }
            }
            if (enlace >= 0) {
                const uint8_t* t = red::Tramo(v.tramos, red::IndiceTramo(v.nodo, enlace));
                rotonda = red::Clase(t) == kClaseRotondaRouteDetail;
                conector = red::Conector(t) != 0;
            } else {
                rotonda = conector = false;
            }
            TRedMapa* red_f = v.red;
            auto poli = std::make_unique<TPolilineaCoords>();
            int32_t usado = id_tramo;
            const bool geometria =
                red_f && enlace >= 0 && red_f->GeometriaTramo(usado, -1.0, pf, pg, *poli) && poli->puntos.size() >= 2;
            if (!geometria) {
                // Without map geometry the leg becomes a straight line between its two points, so
                // it still has a shape and a length.
                poli->puntos = {ruta.At(e)->punto, ruta.At(i)->punto};
            } else if (te->siguiente < 0) {
                te->siguiente = usado;
            }
            DString nombre_via;
            // The name must be read here, as the next call takes the polyline away.
            poli->Nom__Elemento(nombre_via);
            ruta.SetTramoOnRoad(e, std::move(poli), false);
            if (const TPolilineaCoords* forma = ruta.Forma_Tramo(e)) {
                te->distancia = forma->longitud;
                // The lower bound on the speed keeps a leg with zero speed from getting an
                // infinite time.
                te->tiempo = te->distancia / std::max(te->velocidad, TPuntRutaOnRoad::kVelocidadMinima);
            }
            TBaliza* b = ruta.At(e);
            if (b->GetSubString(TBaliza::kNombre).strlen() == 0 && nombre_via.strlen() > 0)
                b->SetSubString(TBaliza::kNombre, nombre_via.c_str());
            if (b->codigo_icono == maniobra::kSinEvaluar) {
                // The first leg has nothing before it, so both the previous node and the arriving
                // edge are -1.
                const int32_t previo = i >= 2 ? te->enlace : -1;
                const int32_t llegada = i >= 2 && tramo(e - 1) ? tramo(e - 1)->siguiente : -1;
                b->codigo_icono = int16_t(Routing_EvaluaManiobra(c, f, previo, g, llegada, te->siguiente,
                                                                 rotonda_previa, rotonda, conector_previo, conector));
            }
            if (!CodigoSinDescripcion(b->codigo_icono) && enlace >= 0) {
                int32_t local = f;
                if (TRedMapa* red = r.Routing_RedDeNodo(local))
                    b->SetSubString(TBaliza::kDescripcion,
                                    TSignPostPaint::ParteLlana(red->NombreCalle(local, enlace).c_str()).c_str());
            }
        }
        // Keeps the stretch from ending inside a roundabout or connector, whose merging needs the
        // far end. With limite 10, a roundabout leg at i = 9 raises it to 11, and another at i =
        // 10 to 12, up to the last point.
        if (!saltado && (rotonda || conector) && i >= limite - 1 && limite < puntos - 1) ++limite;
    }
    // The order matters: connectors are evaluated again and exits numbered before points are
    // removed, and lanes and arrows then work on the final codes and indices. Arrows recognise a
    // roundabout entry only by its numbered code.
    if (primero >= 0) {
        Routing_UneConectores(c, ruta, primero, limite);
        Routing_NumeraSalidas(c, ruta, primero, limite);
        Routing_FusionaPuntos(c, ruta, primero, limite);
        Routing_CarrilesRuta(c, ruta, primero, limite);
        Routing_AvisosRuta(c, ruta, primero, limite);
    }
    // Set last, because the merging steps lower limite by one for each point they remove.
    tramos->detallados = limite + 1;
    if (dado) tramos->Compacta_Tramos(true);
}
