// Tests of the polyline layer's current style: the night style while night vision is on.
#include "waypoints/polyline_layer.h"

#include <gtest/gtest.h>

#include "settings/config.h"

namespace {

TEST(PolylineLayer, CurrentStyleFollowsNightVision) {
    TCapaPolilineas capa;
    capa.estilo_dia.ancho_pixels = 2;
    capa.estilo_noche.ancho_pixels = 5;
    const int antes = Config().Vision_Nocturna;
    Config().Vision_Nocturna = 0;
    EXPECT_EQ(capa.Estilo_Actual()->ancho_pixels, 2);
    Config().Vision_Nocturna = 1;
    EXPECT_EQ(capa.Estilo_Actual()->ancho_pixels, 5);
    Config().Vision_Nocturna = antes;
    EXPECT_EQ(capa.MostrarNombres(), 1);
}

} // namespace
