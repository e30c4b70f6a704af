// TRedMapaMPVF: the road network of a fast vector map. The network block holds nodes and links only;
// the drawable geometry of a link is gathered from the map's cells (TLevelVectorialFast::Recoge_Tramo),
// for the router to draw routes and to place points on roads.
//
// Made (two of them, the detailed and the long-distance network) by the network block reader that the
// routing subsystem registers with the vector maps (routing_hooks.cpp); owned by the map's TRedesMapa.
// Used under the router's lock; cells come from the shared cell cache under the map file's lock.
#pragma once

#include <cstdint>

#include "routing/network/road_network.h"

class TFicheroZVK;
class TMapaVectorialFast;
class TLevelVectorialFast;
class TMonitorProc;

class TRedMapaMPVF : public TRedMapa {
public:
    // A link id whose geometry is not known yet: the road nearest to the start point gives it.
    static constexpr int32_t kLinkDesconocido = 0xFFFFFF;
    // Link ids from here on name objects of the map's second level.
    static constexpr int32_t kLinkSegundoNivel = 0x10000000;
    // Kinds of Geometria_Tramo: 0 the link between the two points, 1 the whole link from the start
    // point's cell, 2 the link over the cells between the two points.
    static constexpr int kTramoEntrePuntos = 0;
    static constexpr int kTramoCompleto = 1;
    static constexpr int kTramoRectangulo = 2;

    TRedMapaMPVF(TRedesMapa* redes, int32_t principal, TMapaVectorialFast* mapa)
        : TRedMapa(redes, principal), mapa(mapa) {}
    ~TRedMapaMPVF() override;

    // The link's polyline of the kind; the link id is written back when it was unknown. False when the
    // link is in no cell it looks at.
    bool Geometria_Tramo(int32_t& link, double valor, const TPuntoCoord& inicio, const TPuntoCoord& fin,
                         TPolilineaCoords& resultado, int tipo);
    // Where a point lies along the link between two points: the fractional point index, the distance
    // (squared degrees, lowered when closer than it came in) and the nearest point.
    bool Posicion_En_Tramo(int32_t& link, const TPuntoCoord& inicio, const TPuntoCoord& fin, const TPuntoCoord& punto,
                           float& posicion, double& distancia, TPuntoCoord& cercano);

    // The router's two geometry questions.
    bool GeometriaTramo(int32_t& id_tramo, double tolerancia, const TPuntoCoord& desde, const TPuntoCoord& hasta,
                        TPolilineaCoords& polilinea) override;
    bool DistanciaATramo(int32_t id_tramo, const TPuntoCoord& a, const TPuntoCoord& b, const TPuntoCoord& p,
                         double& mejor, float& posicion, TPuntoCoord& cercano) override;

    TMapaVectorialFast* mapa; // not owned: the map owns this network

private:
    TLevelVectorialFast* Nivel(int32_t link) const;
    // The nearest road's link at a point of the level; false when there is none.
    bool LinkCercano(TLevelVectorialFast& nivel, const TPuntoCoord& punto, int32_t& link) const;
};

// The network block reader the vector maps call (SetLectorRedesMapa, registered by routing_hooks.cpp):
// reads the block at the file's position into the map's routing data, two TRedMapaMPVF (the detailed
// network, then the long-distance one) whose cells are loaded later from the map's file under its lock.
// False with the error text when the block cannot be read.
bool LeeRedesMapaVectorial(TMapaVectorialFast& mapa, TFicheroZVK& fichero, int64_t tamanyo, TMonitorProc* monitor,
                           DString& error);
