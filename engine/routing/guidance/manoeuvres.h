// Manoeuvre codes of route points: what the driver is told at each junction of a computed route (turns,
// roundabout exits and directions, highway entries and exits), with their navigation icon and voice
// word, and the steps that merge the codes of a detailed stretch. Called by the route detailing
// (route_detail.h) under the router's lock.
#pragma once

#include <cstdint>
#include <vector>

#include "base/dstring.h"
#include "routing/search/route_building.h"

class TRuta;

// The 16-bit manoeuvre codes a route point carries (TBaliza::codigo_icono; the roundabout direction
// in codigo_overlay).
namespace maniobra {
constexpr int16_t kNinguna = 0;
constexpr int16_t kSinEvaluar = 1;
constexpr int16_t kRecto = 100;
constexpr int16_t kDerechaSuave = 200;
constexpr int16_t kDerecha = 201;
constexpr int16_t kDerechaFuerte = 202;
constexpr int16_t kCarrilDerecho = 203;
constexpr int16_t kIzquierdaSuave = 301;
constexpr int16_t kIzquierda = 302;
constexpr int16_t kIzquierdaFuerte = 303;
constexpr int16_t kCarrilIzquierdo = 304;
constexpr int16_t kInicio = 401;
constexpr int16_t kFin = 402;
constexpr int16_t kRotondaSinSalida = 403;
constexpr int16_t kEntradaRotonda = 501;        // counter-clockwise, before numbering
constexpr int16_t kSalidaPasada = 502;          // a roundabout node whose exit is passed
constexpr int16_t kSalidaTomada = 504;          // where the roundabout is left
constexpr int16_t kEntradaRotondaHoraria = 550; // clockwise, before numbering
constexpr int16_t kDireccionRecto = 559;        // roundabout directions 559-562, clockwise 563-566
constexpr int16_t kEntonces = 600;
constexpr int16_t kEntraAutopista = 700;
constexpr int16_t kSalidaAutopistaDerecha = 701;
constexpr int16_t kSalidaAutopistaIzquierda = 702;
constexpr int16_t kSigueAutopistaDerecha = 704;
constexpr int16_t kSigueAutopistaIzquierda = 705;
constexpr int16_t kEnRed = 801;
constexpr int16_t kFueraRed = 802;
constexpr int16_t kInicioConector = 1600;
constexpr int16_t kFinConector = 1601;
constexpr int16_t kDentroConector = 1602;
constexpr int16_t kPuntoIntermedio = 1700;
constexpr int16_t kDecision = 2000;
constexpr int16_t kMarcaFlecha = 10000; // added to the code of a connector chain that gets an arrow
} // namespace maniobra

// The evaluation of one junction (on the stack of Routing_EvaluaManiobra). Bearings are radians
// clockwise from north, deviations degrees positive to the right.
struct TAnalisisCruce {
    struct TEnlaceCruce {
        float rumbo = 0.0f;
        int32_t tipo = 0;  // road kind of the geometry
        int32_t clase = 0; // road class of the edge
        DString nombre;
        float desvio_llegada = 0.0f; // from the arriving direction
        float desvio_medio = 0.0f;   // from the mean exit direction
        bool transitable = false;
        int32_t giro = 0;   // turn value from the arriving link
        int32_t lejano = 0; // far node id
        int32_t id_tramo = -1;
    };
    std::vector<TEnlaceCruce> enlaces;
    int32_t llegada = -1, salida = -1, continuacion = -1;
    bool entra_autopista = false, sale_autopista = false, salida_clase0 = false, todos = false, rama = false;
    bool nodo_cruce = false; // the junction virtual node of a connector chain
    int32_t giro = 0;        // turn value from the arriving to the leaving link
    int32_t alternativas = 0, otros = 0;
    double rumbo_llegada = 0, rumbo_salida = 0, rumbo_continuacion = -1.0;
    double v_llegada[2] = {0, 0}, v_salida[2] = {0, 0}, v_media[2] = {0, 0};
};
// The kind's rank: a smaller rank outranks a larger one.
int RangoClaseVia(int tipo);
// The last two steps of the evaluation, on an analysis already filled (exposed for their tests).
int Routing_AngulosCruce(TAnalisisCruce& a);
int Routing_ClasificaGiro(TAnalisisCruce& a);

// The icon name of a code in the navigation packs; null without one (504 included).
const char* IconoManiobra(int codigo);
// The voice word of a code (the roundabout exits: "rbexit" and the digit); empty without one.
DString PalabraManiobra(int codigo);

// 505-512 and 551-558; only 551-558 with solo_horaria.
bool EsSalidaRotonda(int codigo, bool solo_horaria = false);

// Angle in degrees from u to v in (-180, 180], positive to the right (vectors of bearings as (cos,
// sin)); 0 for degenerate vectors.
float Routing_AnguloEntre(double ux, double uy, double vx, double vy);

// The code of the junction at nodo, arriving from previo and leaving to siguiente (edge ids pick
// among parallel links; -1 none), with where the previous and this leg lie.
int Routing_EvaluaManiobra(TContextoRouting& c, int32_t nodo, int32_t previo, int32_t siguiente, int32_t tramo_llegada,
                           int32_t tramo_salida, bool rotonda_previa, bool rotonda, bool conector_previo,
                           bool conector);
// The direction of a roundabout exit (559-566) from the entry and exit bearings (radians); 0 none.
int Routing_DireccionRotonda(TContextoRouting& c, float rumbo_entrada, float rumbo_salida, int codigo_salida);
// Each chain of connector edges from primero to ultimo evaluated again as one junction.
void Routing_UneConectores(TContextoRouting& c, TRuta& ruta, int primero, int ultimo);
// Roundabout entries get their exit number.
void Routing_NumeraSalidas(TContextoRouting& c, TRuta& ruta, int primero, int ultimo);
// Decision points become turns or go; points that need no instruction are removed (ultimo goes down
// by one per removed point).
void Routing_FusionaPuntos(TContextoRouting& c, TRuta& ruta, int primero, int& ultimo);
