// TRedMapaMPVF: link geometry from the vector map's cells (see vector_map_network.h).
//
// A road drawn as a closed line (a one-way loop, a roundabout mapped as one way) comes out of its cells
// as a ring joined from its pieces, starting wherever the first piece found starts. Between two of its
// vertices the index order may then run the long way round: on a closed line the stretch between two
// vertices is the shorter of its two ways round (an edge of the network joins neighbouring nodes of the
// ring; taking the other way would draw the route round the loop and count the loop into its length).
#include "routing/network/vector_map_network.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "geodesy/distances.h"
#include "model/elements/polyline.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"

namespace {

constexpr double kMetrosExtremo = 1.0; // an end point farther than this from the cut line is added

// The vertices nearest to the two points, in line order; invertido when the end comes first. Unlike
// the router's cut between node positions (TRedMapa::TramoPolilinea) there is no tolerance: the
// caller's points may lie off the line, and are added to it when they do.
bool IndicesCercanos(const TPolilineaCoords& poli, const TPuntoCoord& a, const TPuntoCoord& b, int32_t& primero,
                     int32_t& ultimo, bool& invertido) {
    primero = ultimo = -1;
    double mejor_a = 0, mejor_b = 0;
    for (int32_t i = 0; i < int32_t(poli.puntos.size()); ++i) {
        const double da = a.Distancia(poli.puntos[size_t(i)], kDistanciaCirculoMaximo);
        const double db = b.Distancia(poli.puntos[size_t(i)], kDistanciaCirculoMaximo);
        if (da >= 0 && (primero < 0 || da < mejor_a)) mejor_a = da, primero = i;
        if (db >= 0 && (ultimo < 0 || db < mejor_b)) mejor_b = db, ultimo = i;
    }
    if (primero < 0 || ultimo < 0) return false;
    invertido = ultimo < primero;
    if (invertido) std::swap(primero, ultimo);
    return true;
}

// Metres along the line from vertex i to vertex j (i <= j).
double MetrosEntre(const TPolilineaCoords& poli, int32_t i, int32_t j) {
    double m = 0;
    for (int32_t k = i; k < j; ++k) {
        const double d = poli.puntos[size_t(k)].Distancia(poli.puntos[size_t(k + 1)], kDistanciaCirculoMaximo);
        if (d > 0) m += d;
    }
    return m;
}

// The vertices from index primero to index ultimo (primero <= ultimo), from primero's end: along the line,
// or on a closed line the other way round past its ends when that is shorter (vuelta_dada then set).
std::vector<TPuntoCoord> TramoEntreIndices(const TPolilineaCoords& poli, int32_t primero, int32_t ultimo,
                                           bool* vuelta_dada = nullptr) {
    if (vuelta_dada) *vuelta_dada = false;
    const auto& p = poli.puntos;
    const int32_t n = int32_t(p.size());
    const bool cerrada = n >= 4 && p.front().Distancia(p.back(), kDistanciaCirculoMaximo) <= kMetrosExtremo;
    if (cerrada) {
        const double directo = MetrosEntre(poli, primero, ultimo);
        const double vuelta = MetrosEntre(poli, ultimo, n - 1) + MetrosEntre(poli, 0, primero);
        if (vuelta < directo) {
            if (vuelta_dada) *vuelta_dada = true;
            // Back from primero to the line's start, then on from its end (the same place) back to ultimo.
            std::vector<TPuntoCoord> r(p.rend() - primero - 1, p.rend());
            r.insert(r.end(), p.rbegin(), p.rend() - ultimo);
            r.erase(std::unique(r.begin(), r.end(),
                                [](const TPuntoCoord& a, const TPuntoCoord& b) {
                                    return a.Longitud() == b.Longitud() && a.Latitud() == b.Latitud();
                                }),
                    r.end());
            return r;
        }
    }
    return std::vector<TPuntoCoord>(p.begin() + primero, p.begin() + ultimo + 1);
}

} // namespace

TRedMapaMPVF::~TRedMapaMPVF() = default;

TLevelVectorialFast* TRedMapaMPVF::Nivel(int32_t link) const {
    if (!mapa) return nullptr;
    const size_t n = link >= kLinkSegundoNivel ? 1 : 0;
    return n < mapa->niveles.size() ? mapa->niveles[n].get() : nullptr;
}

bool TRedMapaMPVF::LinkCercano(TLevelVectorialFast& nivel, const TPuntoCoord& punto, int32_t& link) const {
    if (!nivel.cargado && !nivel.Lee_Cabecera()) return false;
    int32_t columna = 0, fila = 0;
    if (!punto.Rellenado() || !nivel.Celda_De_Punto(punto, columna, fila)) return false;
    TPuntoCoord q = punto;
    q.Cambia_Sistema(-1, mapa->datum);
    vector3D v;
    if (!mapa->proyeccion.Proyecta(q, v, mapa->datum)) return false;
    TBlockerCelda holder;
    TCeldaMPVF* celda = CacheCeldasMPVF::Busca_o_Lee(nivel, fila, columna, holder);
    if (!celda) return false;
    // A negative radius searches within the query's own minimum radius.
    const TDibVect::TResultadoBusqueda r = celda->dib.BuscaObjetoCerca(v.x, v.y, -1.0, -1.0f, true, 0.0, false);
    if (r.objeto < 0) return false;
    link = int32_t(celda->dib.Objeto(r.objeto).LinkId());
    return true;
}

bool TRedMapaMPVF::Geometria_Tramo(int32_t& link, double, const TPuntoCoord& inicio, const TPuntoCoord& fin,
                                   TPolilineaCoords& resultado, int tipo) {
    TLevelVectorialFast* nivel = Nivel(link);
    if (!nivel) return false;
    if (link == kLinkDesconocido) {
        nivel = Nivel(0);
        if (!nivel || !LinkCercano(*nivel, inicio, link)) return false;
    }
    const uint32_t id = uint32_t(link) & TObjetoCelda::kSinLink;
    if (tipo == kTramoCompleto || tipo == kTramoRectangulo)
        return nivel->Recoge_Tramo(inicio, fin, id, resultado, false, tipo);

    TPolilineaCoords todo;
    if (!nivel->Recoge_Tramo(inicio, fin, id, todo, false, kTramoEntrePuntos)) return false;
    resultado.puntos.clear();
    resultado.Copia_Atributos(todo);
    resultado.SetNombre(todo.Nombre());
    int32_t primero = -1, ultimo = -1;
    bool invertido = false;
    if (!IndicesCercanos(todo, inicio, fin, primero, ultimo, invertido)) return false;
    resultado.puntos = TramoEntreIndices(todo, primero, ultimo);
    if (invertido) resultado.Invierte();
    if (resultado.puntos.empty() ||
        inicio.Distancia(resultado.puntos.front(), kDistanciaCirculoMaximo) > kMetrosExtremo)
        resultado.puntos.insert(resultado.puntos.begin(), inicio);
    if (fin.Distancia(resultado.puntos.back(), kDistanciaCirculoMaximo) > kMetrosExtremo)
        resultado.puntos.push_back(fin);
    resultado.Calcula_Rect();
    resultado.Calcula_Longitud(false);
    return true;
}

bool TRedMapaMPVF::Posicion_En_Tramo(int32_t& link, const TPuntoCoord& inicio, const TPuntoCoord& fin,
                                     const TPuntoCoord& punto, float& posicion, double& distancia,
                                     TPuntoCoord& cercano) {
    TPolilineaCoords poli;
    int32_t primero = 0, ultimo = 0;
    if (link == kLinkDesconocido) {
        if (!Geometria_Tramo(link, -1.0, inicio, fin, poli, kTramoEntrePuntos)) return false;
        ultimo = int32_t(poli.puntos.size()) - 1;
    } else {
        TLevelVectorialFast* nivel = Nivel(link);
        if (!nivel ||
            !nivel->Recoge_Tramo(inicio, fin, uint32_t(link) & TObjetoCelda::kSinLink, poli, true, kTramoEntrePuntos))
            return false;
        bool invertido = false;
        if (!IndicesCercanos(poli, inicio, fin, primero, ultimo, invertido)) return false;
        bool vuelta = false;
        std::vector<TPuntoCoord> tramo = TramoEntreIndices(poli, primero, ultimo, &vuelta);
        if (vuelta) { // the way round a closed line: the point is placed on that stretch alone
            poli.puntos = std::move(tramo);
            primero = 0;
            ultimo = int32_t(poli.puntos.size()) - 1;
        }
    }
    // The distance stays the router's squared degrees: it is the bound the next link must beat.
    return ProyectaEnPolilinea(poli, primero, ultimo, punto, distancia, cercano, posicion);
}

bool TRedMapaMPVF::GeometriaTramo(int32_t& id_tramo, double tolerancia, const TPuntoCoord& desde,
                                  const TPuntoCoord& hasta, TPolilineaCoords& polilinea) {
    if (Geometria_Tramo(id_tramo, tolerancia, desde, hasta, polilinea, kTramoEntrePuntos)) return true;
    return TRedMapa::GeometriaTramo(id_tramo, tolerancia, desde, hasta, polilinea);
}

bool TRedMapaMPVF::DistanciaATramo(int32_t id_tramo, const TPuntoCoord& a, const TPuntoCoord& b, const TPuntoCoord& p,
                                   double& mejor, float& posicion, TPuntoCoord& cercano) {
    int32_t link = id_tramo;
    if (Posicion_En_Tramo(link, a, b, p, posicion, mejor, cercano)) return true;
    // An edge whose road no cell draws keeps the network's own straight line between its nodes.
    return link == kLinkDesconocido && TRedMapa::DistanciaATramo(id_tramo, a, b, p, mejor, posicion, cercano);
}

bool LeeRedesMapaVectorial(TMapaVectorialFast& mapa, TFicheroZVK& fichero, int64_t, TMonitorProc* monitor,
                           DString& error) {
    mapa.redes.reset();
    mapa.red_utilizable = false;
    auto redes = std::make_unique<TRedesMapa>(std::make_unique<TRedMapaMPVF>(nullptr, 1, &mapa),
                                              std::make_unique<TRedMapaMPVF>(nullptr, 0, &mapa));
    // Cells are read on demand from the map's own file.
    if (!redes->Lee_Redes(fichero, 1, mapa.datum, monitor, error)) return false;
    for (TRedMapa* r : {redes->principal.get(), redes->segunda.get()}) {
        r->SetPadre(redes.get());
        r->seccion_fichero = &mapa.fichero.seccion;
        r->codepage_nombres = mapa.codepage;
    }
    mapa.red_utilizable = redes->principal->EsUtilizable();
    mapa.redes = std::move(redes);
    return true;
}
