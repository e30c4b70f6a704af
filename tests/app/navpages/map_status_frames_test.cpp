// Golden frames of the status controls over the program's own skin at 800x480: the small speed normal, red
// and blue, the radar bar at five values, a three-line signpost, and the reception levels 0 to 5. The PNG is
// tests/data/raster/map_status_controls.png; ORVAN_REGEN_GOLDEN=1 rewrites it.
#include <gtest/gtest.h>

#include "app/navpages/map_status_controls.h"
#include "geodesy/units.h"
#include "test_support/golden_image.h"
#include "tests/app/navpages/element_map_fixture.h"

namespace {

using elemmap::ElementMap;

class StatusControlFrames : public ElementMap {
protected:
    // Paints the element with its top-left corner at (x, y) of the canvas.
    void At(TPDAUIEngineElement* e, int x, int y) { e->Paint(canvas.device.dc, x - e->left, y - e->top); }
};

TEST_F(StatusControlFrames, SpeedRadarSignpostAndLevels) {
    const struct {
        double speed;
        int alert;
        const char* text;
    } velocidades[] = {{42, 0, "42"}, {63, 0, "63"}, {42, 2, "42"}};
    for (int i = 0; i < 3; ++i) {
        auto* v = Place<TUserControlVelocity>("usercontrolVelocity", 150, 60);
        ASSERT_NE(v, nullptr);
        mapa.Numero(21, velocidades[i].speed, velocidades[i].text, velocidades[i].alert, UNI_KM_H);
        mapa.Numero(352, 50);
        At(v, 10 + i * 160, 10);
    }
    const int valores[] = {0, 40, 50, 60, 120};
    for (int i = 0; i < 5; ++i) {
        auto* r = Place<TUserControlRadarBar>("usercontrolRadarBar", 80, 200);
        ASSERT_NE(r, nullptr);
        mapa.radar = {valores[i], 50, 100 - valores[i], "50"};
        At(r, 20 + i * 90, 90);
    }
    auto* s = Place<TUserControlSignpost>("usercontrolSignpost", 300, 120);
    ASSERT_NE(s, nullptr);
    s->label = "B7~Nice@E80~Monaco Ville@Centre";
    At(s, 480, 90);
    for (int nivel = 0; nivel <= 5; ++nivel) {
        auto* sat = Place<TUserControlSatellites>("usercontrolSatellites", 48, 48);
        ASSERT_NE(sat, nullptr);
        mapa.Numero(330, nivel);
        At(sat, 20 + nivel * 60, 320);
    }
    goldenimage::CompruebaDorada("map_status_controls", canvas.device);
}

} // namespace
