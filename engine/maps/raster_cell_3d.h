// The altitude record of a 3D raster draw: what a map painting in the 3D view hands its raster source
// (TParamsSubTDib::AltServer) so that the cells it draws as meshes can ask for their elevation grids.
// It answers as the view's altitude service it wraps, and adds the time budget of the draw (each grid
// asked is one step of it), the layer the cached reader is drawing (coarse preloading layers count
// down to 0, the level chosen for the view) and a counter of grids asked in that layer.
//
// The cells' own 3D part (elevation grid, shading, the textured mesh) is TCeldaRaster_GENERAL's
// "3D cell" block (raster_cache.h, raster_cell_3d.cpp).
#pragma once

#include <cstdint>

#include "model/elements/time_budget.h"
#include "model/interfaces/alt_server.h"

// Made by the map painting for one draw, on the painting thread; does not own the service.
class TAltServerRaster3D : public TAltServer {
public:
    explicit TAltServerRaster3D(TAltServer* servicio);

    bool GetAltitude(TPuntoCoord& punto, int& pendiente) override;
    bool HasAltitudeData() override;
    bool FillAltitude(vector3D& punto, int ignorado, int* pendiente) override;
    bool GetAltitudeAtScreenPoint(const TPointIG& pantalla, TPuntoCoord& out) override;
    bool GetReliefImage(TDibIG& imagen, const TMatriz3& matriz, int ancho, int alto, int paso, int desplazamiento,
                        uint32_t& reintento, int& espaciado) override;
    bool FillMeshAltitudes(int cuantos, const uint8_t* vertices, int16_t* alturas, const TMatriz3& matriz,
                           uint16_t proyeccion, int inferior, int superior, int desplazamiento,
                           uint32_t& reintento) override;

    // Sets the layer being drawn; another layer than the current one starts its counter again.
    void PonCapa(int32_t nueva);

    TAltServer* const servicio; // may be null: nothing to answer
    TTimeBudget presupuesto;
    int32_t capa = 0;
    int32_t contador = 0; // relief images asked in this layer
};
