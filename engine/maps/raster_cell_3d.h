// The altitude record of a 3D raster draw: what a map painting in the 3D view hands its raster source
// (TParamsSubTDib::AltServer) so that the cells it draws as meshes can ask for their elevation grids.
// It answers as the view's altitude service it wraps, and adds the time budget of the draw (each grid
// asked is one step of it), the layer the cached reader is drawing (coarse preloading layers count
// down to 0, the level chosen for the view) and a counter of grids asked in that layer.
//
// The cells' own 3D part (elevation grid, shading, the textured mesh) is TCeldaRaster_BASE's
// "3D cell" block (raster_cache.h, raster_cell_3d.cpp).
#pragma once

#include <cstdint>

#include "model/elements/time_budget.h"
#include "model/interfaces/alt_server.h"

class IDCcoord;
struct TParamsSubTDib;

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

// The 3D part of the zone-read record of a map image drawn in the 3D view on OpenGL (mode 2 with an
// active OpenGL renderer): the 3D mode, the zoom factor (the map's pixels per metre over the view's
// pixels per metre, at least 1e-8), the 3D footprint (the camera and the far-left, far-right,
// near-right and near-left corners of the visible ground, in map pixels), the quarter of the compass the
// view is turned to (0 north up, 1 when the view turns west up, 2 south, 3 east), the view's 4 x 4
// matrix, the projection transform and the altitude record (null without a service). pixel_proyeccion
// (map pixels to the view's projection units) and registro must outlive the read. False, params
// untouched, in any other view or when the transform cannot be inverted.
bool Registro3D_Mapa(IDCcoord& dc, const TMatriz3& pixel_proyeccion, double pixeles_por_metro,
                     TAltServerRaster3D* registro, TParamsSubTDib& params);
