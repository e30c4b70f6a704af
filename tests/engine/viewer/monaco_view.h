// Monaco's relief loaded into a viewer's data set and a plain view over it: what the tests that pick or place
// points on the map need (a view with nothing loaded has no position to pick from).
#pragma once

#include <utility>

#include "engine/maps/terrain_fixture.h"
#include "geodesy/projection.h"
#include "maps/relief.h"
#include "model/dataset/device_data_set.h"
#include "viewer/device_viewer.h"

namespace viewer_test {

// Adds Monaco's relief to the data set, then sets a transverse Mercator view through Monaco at 1 pixel per
// metre centred on (7.42, 43.74). False when the data set refuses the relief.
inline bool VistaMonaco(TVisor_OrvandalDuvari& visor, TDatos_Orvandal_Duvari& datos) {
    terrain_test::TMonaco monaco;
    auto* relieve = new TRelieve;
    relieve->PonModelo(std::move(monaco.modelo));
    if (!datos.Relieves().AnyadeRelieve(relieve, -1)) return false;
    TProyeccion tm;
    tm.Crea_TM(7.42);
    visor.Contexto().SetProyeccion(tm);
    visor.Actu_Rect_Datos(true, nullptr, 0);
    visor.Contexto().SetProyeccion(tm);
    visor.Contexto().CenterOn(terrain_test::Grados(7.42, 43.74), 1.0f);
    return true;
}

} // namespace viewer_test
