// The on-road legs of a route and their list: appending, reversing with the shift the routing needs,
// merging, removing, totals, the calculation statistics as field values and the memory used.
#include "tracks/route_legs.h"

#include <utility>

#include "base/time_values.h"
#include "model/fields/field_ids.h"
#include "model/elements/polyline.h"

namespace {

// Words per leg counted by MemoriaUsada in pointer mode.
constexpr unsigned kPalabrasPorTramo = 11;

} // namespace

// ---- TPuntRutaOnRoad ----

TPuntRutaOnRoad::TPuntRutaOnRoad() = default;
// Defined here because the header only forward-declares TPolilineaCoords: destroying the
// unique_ptr members needs the complete type from polyline.h.
TPuntRutaOnRoad::~TPuntRutaOnRoad() = default;
TPuntRutaOnRoad::TPuntRutaOnRoad(TPuntRutaOnRoad&& otro) noexcept = default;
TPuntRutaOnRoad& TPuntRutaOnRoad::operator=(TPuntRutaOnRoad&& otro) noexcept = default;

TPuntRutaOnRoad::TPuntRutaOnRoad(const TPuntRutaOnRoad& otro) {
    *this = otro;
}

TPuntRutaOnRoad& TPuntRutaOnRoad::operator=(const TPuntRutaOnRoad& otro) {
    // On self-assignment the resets below would destroy the very polylines about to be copied.
    if (this == &otro) return *this;
    nodo = otro.nodo;
    enlace = otro.enlace;
    siguiente = otro.siguiente;
    distancia = otro.distancia;
    velocidad = otro.velocidad;
    tiempo = otro.tiempo;
    clase = otro.clase;
    valor = otro.valor;
    rapido = otro.rapido;
    pintar = otro.pintar;
    geometria.reset();
    if (otro.geometria) {
        geometria = std::make_unique<TPolilineaCoords>();
        geometria->Copia(*otro.geometria);
    }
    marca_flecha = otro.marca_flecha;
    flecha.reset();
    if (otro.flecha) {
        flecha = std::make_unique<TPolilineaCoords>();
        flecha->Copia(*otro.flecha);
    }
    return *this;
}

// ---- TTramosOnRoad ----

void TTramosOnRoad::Anyade_Tramo(int32_t nodo, int32_t siguiente, float distancia, float velocidad, int8_t clase,
                                 int32_t valor) {
    TPuntRutaOnRoad* t = AppendNew();
    // The negated comparison also catches NaN, besides small, zero and negative speeds, so the
    // division for tiempo below never meets a zero.
    if (!(velocidad >= TPuntRutaOnRoad::kVelocidadMinima)) velocidad = TPuntRutaOnRoad::kVelocidadMinima;
    t->nodo = nodo;
    t->enlace = -1;
    t->siguiente = siguiente;
    t->distancia = distancia;
    t->velocidad = velocidad;
    // For example, 500 m at 25 m/s take 20 s and make a fast leg; 500 m at 0.5 m/s are kept as 1
    // m/s and 500 s. Exactly 20 m/s is not fast.
    t->tiempo = distancia / velocidad;
    t->clase = clase;
    t->valor = valor;
    t->rapido = velocidad > TPuntRutaOnRoad::kVelocidadRapida;
    t->geometria.reset();
    t->pintar = true;
    distancia_total = -1.0;
}

void TTramosOnRoad::Punteros(std::vector<TPuntRutaOnRoad*>& tramos) {
    // Each record needs its own allocation before its address is taken, since Repone empties the
    // slots and puts the same records back. Empty slots are skipped, so a list rebuilt from these
    // pointers has no holes.
    A_Punteros();
    tramos.clear();
    for (int i = 0; i < Count(); ++i)
        if (Existe(i)) tramos.push_back((*this)[i]);
}

void TTramosOnRoad::Repone(const std::vector<TPuntRutaOnRoad*>& tramos) {
    while (Count() > 0)
        RemoveAt(Count() - 1);
    for (TPuntRutaOnRoad* t : tramos)
        Inserta(t, -1);
}

// Only the order changes, so the cached total distance stays valid; Invierte_Desplaza, which drops
// one leg's data, has to clear it.
void TTramosOnRoad::Invierte() {
    std::vector<TPuntRutaOnRoad*> tramos;
    Punteros(tramos);
    std::vector<TPuntRutaOnRoad*> invertidos(tramos.rbegin(), tramos.rend());
    Repone(invertidos);
}

// With distances 10, 20, 30 the reversal gives 30, 20, 10 and the shift 20, 10, 0: the data of the
// leg that comes first after the reversal is discarded, and the last one closes the route.
void TTramosOnRoad::Invierte_Desplaza() {
    Invierte();
    const int n = Count();
    // The loop must run upwards: each leg reads its successor before that one is overwritten.
    // Downwards, the last leg's data would spread to the whole list.
    for (int i = 0; i + 1 < n; ++i) {
        if (!Existe(i) || !Existe(i + 1)) continue;
        TPuntRutaOnRoad& a = *(*this)[i];
        const TPuntRutaOnRoad& b = *(*this)[i + 1];
        a.siguiente = b.siguiente;
        a.distancia = b.distancia;
        a.velocidad = b.velocidad;
        a.tiempo = b.tiempo;
        a.clase = b.clase;
        a.valor = b.valor;
        a.rapido = b.rapido;
    }
    if (n > 0 && Existe(n - 1)) {
        TPuntRutaOnRoad& ultimo = *(*this)[n - 1];
        // The last point has no leg after it: nothing left to drive, so no time either (its old time is
        // the leg before it now).
        ultimo.siguiente = -1;
        ultimo.distancia = 0.0f;
        ultimo.tiempo = 0.0f;
    }
    distancia_total = -1.0;
}

void TTramosOnRoad::Une_Tramos(int a, int b) {
    if (b != a + 1 || !Existe(a) || !Existe(b)) return;
    TPuntRutaOnRoad& x = *(*this)[a];
    const TPuntRutaOnRoad& y = *(*this)[b];
    x.distancia += y.distancia;
    x.tiempo += y.tiempo;
    // The speed comes from the sums, not from averaging the two speeds: 100 m in 10 s and 100 m in
    // 5 s give 200 / 15, about 13.3 m/s, not 15. A zero time gives speed 0 instead of a division
    // by zero.
    x.velocidad = x.tiempo > 0.0f ? x.distancia / x.tiempo : 0.0f;
    if (y.clase > x.clase) x.clase = y.clase;
    x.rapido = y.rapido;
    // This destroys the record y refers to, so everything needed from it has to be read before
    // this call.
    Elimina(b, true, true);
    distancia_total = -1.0;
}

void TTramosOnRoad::Intercambia(int i, int j) {
    // Both slots must hold a leg; a swap with a hole or an index with itself changes nothing.
    if (i == j || !Existe(i) || !Existe(j)) return;
    std::vector<TPuntRutaOnRoad*> tramos;
    A_Punteros();
    for (int k = 0; k < Count(); ++k)
        tramos.push_back(Existe(k) ? (*this)[k] : nullptr);
    std::swap(tramos[size_t(i)], tramos[size_t(j)]);
    // Holes stay holes: rebuild slot by slot.
    while (Count() > 0)
        RemoveAt(Count() - 1);
    for (size_t k = 0; k < tramos.size(); ++k)
        if (tramos[k] != nullptr) Inserta(tramos[k], int(k));
}

void TTramosOnRoad::Quita(int indice, bool desplaza, bool borra) {
    Elimina(indice, desplaza, borra);
    distancia_total = -1.0;
}

double TTramosOnRoad::Distancia_Total() {
    // Any code that changes a leg's distancia directly has to set distancia_total negative again,
    // or the old sum keeps being returned. An empty list caches 0, which counts as computed.
    if (distancia_total < 0.0) {
        double suma = 0.0;
        for (int i = 0; i < Count(); ++i)
            if (Existe(i)) suma += (*this)[i]->distancia;
        distancia_total = suma;
    }
    return distancia_total;
}

// Summed anew on each call, so changed leg times need no invalidation.
double TTramosOnRoad::Tiempo_Total() const {
    double suma = 0.0;
    for (int i = 0; i < Count(); ++i)
        if (Existe(i)) suma += (*this)[i]->tiempo;
    return suma;
}

bool TTramosOnRoad::Retorna_Val_Campo(TEnumCampo campo, TValCampo& valor) const {
    const int c = int(campo);
    auto segundos = [&](float s, bool minutos) {
        valor.SetDouble(s);
        DString texto;
        TDifTemps(s).A_str_Hora(texto, !minutos, true, true, minutos);
        valor.texto = texto;
        return true;
    };
    auto entero = [&](int32_t v) {
        valor.SetInteger(v);
        valor.texto << v;
        return true;
    };
    switch (c) {
    case CAMPO_TIEMPO_TOTAL:
        return segundos(float(Tiempo_Total()), false);
    case CAMPO_RUTA_CALCULO_TOTAL:
        return segundos(tiempos_calculo[2], true);
    case CAMPO_RUTA_CALCULO_RED1:
        return segundos(tiempos_calculo[1], true);
    case CAMPO_RUTA_CALCULO_RED0:
        return segundos(tiempos_calculo[0], true);
    case CAMPO_RUTA_REINTENTOS_TOTAL:
        return entero(reintentos[0]);
    case CAMPO_RUTA_REINTENTOS_PARCIAL:
        return entero(reintentos[1]);
    case CAMPO_RUTA_RAMAS:
        return entero(ramas_maximas);
    case CAMPO_RUTA_NODOS:
        return entero(nodos_visitados);
    case CAMPO_RUTA_RECARGAS:
        valor.SetDouble(recargas);
        valor.texto << double(recargas);
        return true;
    default:
        // Works because the five ids are consecutive and in the order of tiempos_red0: field 1216
        // reads entry 2.
        if (c >= CAMPO_RUTA_RED0_BUSQUEDA && c <= CAMPO_RUTA_RED0_POLIGONOS)
            return segundos(tiempos_red0[c - CAMPO_RUTA_RED0_BUSQUEDA], true);
        return false;
    }
}

unsigned TTramosOnRoad::MemoriaUsada() const {
    if (IsBlock()) return unsigned(Capacity()) * unsigned(sizeof(TPuntRutaOnRoad)) + unsigned(sizeof(*this));
    // Counts four bytes for each slot plus eleven words for each leg: capacity 16 with 10 legs
    // gives (16 + 110) * 4 = 504 bytes, plus the list object. The points of the geometries are not
    // included in either mode.
    return (unsigned(Capacity()) + unsigned(Count()) * kPalabrasPorTramo) * 4u + unsigned(sizeof(*this));
}
