// Tests of the satellite sky plot (positions, labels, box colours, the background's fit, bad satellites)
// and of the self-drawn value combo box (the "none" text and the narrower entries of magnitude 14).
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "app/elements/sky_plot.h"
#include "app/elements/value_combo.h"
#include "graphics/dib.h"
#include "model/elements/element.h"
#include "tests/app/elements/user_control_fixture.h"

namespace {

using controltest::ControlTest;

class SkyPlot : public ControlTest {
protected:
    // Padding and border are taken away, so the plot uses its whole bounds and the expected
    // positions follow from w and h alone.
    TGadgetMapaSatelites* Plot(int w, int h) {
        auto* g = new TGadgetMapaSatelites(host);
        g->padding = TPDAUIEnginePadding();
        g->border[kStateNormal].width = 0;
        page.AddChild(g);
        g->SetBounds(0, 0, w, h);
        // The plot gets a pointer to the fixture's list, so a test can change the list after this
        // call and the next paint shows it. All plots of one test share it.
        g->satelites = &list;
        return g;
    }
    std::vector<TSateliteCielo> list;
};

TEST_F(SkyPlot, SatellitesArePlacedByElevationAndAzimuth) {
    TGadgetMapaSatelites* g = Plot(200, 200);
    ASSERT_NE(g->marker, nullptr) << "the skin has the marker";
    // Without the marker image a satellite is drawn as a coloured box, which can be found by its
    // colour.
    g->marker = nullptr;
    const uint32_t gps = 0xC7992B;
    // The canvas is read as 16-bit pixels, so the colour is reduced the same way before searching.
    const uint16_t box = TColorIG(gps).Col16bits_565();
    for (const auto& k : {std::make_tuple(90.0f, 0.0f, 100, 100), std::make_tuple(0.0f, 90.0f, 193, 100),
                          std::make_tuple(0.0f, 0.0f, 100, 7), std::make_tuple(45.0f, 180.0f, 100, 146)}) {
        // The first number is the satellite's, then come elevation, azimuth and whether it is
        // used. Elevation 90 lies at the centre (100, 100) and 0 on a circle of radius 93, so
        // azimuth 90 gives x 193 and azimuth 0 gives y 7. Elevation 45 is halfway out: about 46
        // pixels below the centre for azimuth 180.
        list = {{5, std::get<0>(k), std::get<1>(k), true}};
        // Painted 20 pixels in, so that boxes at the horizon are not cut by the canvas.
        widgettest::Canvas canvas(240, 240);
        g->Paint(canvas.device.dc, 20, 20);
        TRectIG r = canvas.BoundsOf(box, TRectIG(0, 0, 240, 240));
        ASSERT_GT(r.right, r.left);
        // Takes the 20 pixels of the painting offset off again, so the box is compared in the
        // plot's own coordinates.
        r = TRectIG(r.left - 20, r.top - 20, r.right - 20, r.bottom - 20);
        // The box is centred on the position (its width is the label's plus 3).
        EXPECT_NEAR((r.left + r.right - 3) / 2.0, std::get<2>(k), 2) << std::get<0>(k) << "/" << std::get<1>(k);
        EXPECT_NEAR((r.top + r.bottom) / 2.0, std::get<3>(k), 2) << std::get<0>(k) << "/" << std::get<1>(k);
    }
}

TEST_F(SkyPlot, LabelsAndBoxColours) {
    // Numbers below ten get a leading zero; longer ones are left as they are.
    EXPECT_STREQ(TGadgetMapaSatelites::Label(7).c_str(), "07");
    EXPECT_STREQ(TGadgetMapaSatelites::Label(120).c_str(), "120");
    EXPECT_STREQ(TGadgetMapaSatelites::Label(10).c_str(), "10");
    // A used satellite takes its colour from its number. Unused, 7 and 120 turn white, but 40
    // keeps the same colour either way.
    const struct {
        int number;
        bool used;
        uint32_t colour;
    } cases[] = {{7, true, 0xC7992B},   {7, false, 0xFFFFFF},  {70, true, 0x54C72A},  {40, true, 0x2B66C7},
                 {40, false, 0x2B66C7}, {195, true, 0x6D2BC7}, {120, true, 0x787878}, {120, false, 0xFFFFFF}};
    for (const auto& k : cases)
        EXPECT_EQ(TGadgetMapaSatelites::BoxColour(k.number, k.used), k.colour) << k.number << " " << k.used;
}

TEST_F(SkyPlot, UnusedSbasSatelliteHasABlueBoxWithBlackText) {
    TGadgetMapaSatelites* g = Plot(200, 200);
    g->marker = nullptr;
    // Elevation 90 puts the box in the middle of the plot, where no edge cuts it.
    list = {{40, 90.0f, 0.0f, false}};
    widgettest::Canvas canvas(200, 200);
    g->Paint(canvas.device.dc, 0, 0);
    const TRectIG r = canvas.BoundsOf(TColorIG(0x2B66C7u).Col16bits_565(), TRectIG(0, 0, 200, 200));
    ASSERT_GT(r.right, r.left);
    // Counts the pixels of the text inside the box. More than 5 are asked for, so that a stray
    // dark pixel does not pass for a label.
    int black = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            black += canvas.at(x, y) == 0;
    EXPECT_GT(black, 5);
}

TEST_F(SkyPlot, TheBackgroundKeepsItsProportionCentred) {
    struct Case {
        int iw, ih, w, h;
        TRectIG expected;
    };
    // The smaller of the two ratios sets the size and the rest is split evenly. A 50 x 50 image in
    // 200 x 100 could grow 4 or 2 times, so it becomes 100 x 100 with 50 pixels free on each side.
    // The last case has the plot's own proportion and fills it.
    const Case cases[] = {{50, 50, 200, 100, TRectIG(50, 0, 150, 100)},
                          {100, 50, 100, 200, TRectIG(0, 75, 100, 125)},
                          {100, 50, 200, 100, TRectIG(0, 0, 200, 100)}};
    for (const Case& k : cases) {
        TDibIG image;
        image.Crea(k.iw, k.ih, 24);
        for (int y = 0; y < k.ih; ++y)
            for (int x = 0; x < k.iw; ++x)
                image.SetPixel(x, y, TColorIG(0, 255, 0), -1);
        TGadgetMapaSatelites* g = Plot(k.w, k.h);
        g->imageBitmap = &image;
        widgettest::Canvas canvas(k.w, k.h);
        g->Paint(canvas.device.dc, 0, 0);
        EXPECT_EQ(canvas.BoundsOf(widgettest::kGreen565, TRectIG(0, 0, k.w, k.h)), k.expected) << k.iw << "x" << k.ih;
        // The image lives only for this round while the plot stays in the page, so the pointer is
        // cleared before the image goes.
        g->imageBitmap = nullptr;
    }
}

TEST_F(SkyPlot, ManyAndBadSatellitesDrawWithoutHarm) {
    TGadgetMapaSatelites* g = Plot(200, 200);
    // Elevations run from 0 to 90 and azimuths up to 3493 degrees, many turns past 360.
    for (int i = 0; i < 500; ++i)
        list.push_back({i, float(i % 91), float(i * 7), i % 2 == 0});
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // An elevation above the zenith with a negative azimuth; after it come values that are not
    // numbers, infinite, or far too large for an int coordinate.
    list.push_back({3, 120.0f, -400.0f, true});
    list.push_back({4, nan, 10.0f, true});
    list.push_back({6, 10.0f, inf, true});
    list.push_back({-5, -1e30f, 1e30f, false});
    widgettest::Canvas canvas(200, 200);
    g->Paint(canvas.device.dc, 0, 0);
    // A plot without any size, painted with the same long list. The test has no expectations and
    // passes when both paints return.
    TGadgetMapaSatelites* none = Plot(0, 0);
    none->Paint(canvas.device.dc, 0, 0);
}

// An element whose field answers set values and records what it was asked to draw.
class Muestras : public TElementoGPS {
public:
    Muestras() : TElementoGPS(TTipoObjetoGPS(2), nullptr) {}
    TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo) const override { return TEnumTipoMagnitudes(magnitude); }
    bool Retorna_Val_Campo_Global1(TEnumCampo, TValCampo& v, bool, bool) override {
        v.valor = current;
        return true;
    }
    bool PintaPropiedad(IDC&, const TRectIG& rect, TColorIG, TColorIG, TEnumCampo, const TValCampo* v, bool) override {
        drawn.push_back(rect);
        // The number stands for a null pointer, which lets a test tell "draw your own value" from
        // a value handed in.
        values.push_back(v ? v->valor : -12345.0);
        return true;
    }
    // Each test can change this between calls, because Magnitud_Campo reads it anew every time.
    int magnitude = 14;
    double current = 0;
    std::vector<TRectIG> drawn;
    std::vector<double> values;
};

class ValueCombo : public ControlTest {
protected:
    TGadgetElementoGPSAutoPintable* Combo(Muestras& object) {
        auto* c = new TGadgetElementoGPSAutoPintable(host, &object, 700);
        page.AddChild(c);
        c->SetBounds(0, 0, 200, 30);
        return c;
    }
};

TEST_F(ValueCombo, NoneOfMagnitude14ShowsTheNoneText) {
    Muestras object;
    TGadgetElementoGPSAutoPintable* c = Combo(object);
    // With magnitude 14, which the object has by default, -1 means none: the combo writes a text
    // and does not ask the object to draw.
    object.current = -1;
    widgettest::Canvas canvas(200, 30);
    // Emptied first, so that only the texts of this paint are searched.
    engine.draws.clear();
    c->Paint(canvas.device.dc, 0, 0);
    EXPECT_TRUE(object.drawn.empty()) << "no drawn sample";
    bool shown = false;
    for (const auto& d : engine.draws)
        shown = shown || d.text == "{E54}";
    EXPECT_TRUE(shown);
    // Any real value goes back to the object, which draws it itself; the combo passes no value
    // along, hence the marker number below.
    object.current = 3;
    c->Paint(canvas.device.dc, 0, 0);
    ASSERT_EQ(object.drawn.size(), 1u);
    EXPECT_EQ(object.values[0], -12345.0) << "the object's current value";
    EXPECT_LE(object.drawn[0].right, 200 - 30) << "left of the drop-down button";
}

TEST_F(ValueCombo, EntriesOfMagnitude14AreDrawn40PixelsNarrowerOnEachSide) {
    Muestras object;
    TGadgetElementoGPSAutoPintable* c = Combo(object);
    auto* v = new TValCampo;
    v->valor = 8;
    // The list holds this one entry, so index 0 is valid and index 5 further down is not.
    c->values.Inserta(v);
    widgettest::Canvas canvas(200, 60);
    const TRectIG item(0, 0, 200, 40);
    EXPECT_EQ(c->PaintItem(canvas.device.dc, item, 0, false, false), 1);
    object.magnitude = 3;
    c->PaintItem(canvas.device.dc, item, 0, true, false);
    ASSERT_EQ(object.drawn.size(), 2u);
    // The 200 x 40 entry loses 40 pixels on each side and 5 above and below, giving 40 to 160 and
    // 5 to 35. With magnitude 3 only 1 pixel is lost all round.
    EXPECT_EQ(object.drawn[0], TRectIG(40, 5, 160, 35));
    EXPECT_EQ(object.drawn[1], TRectIG(1, 1, 199, 39));
    EXPECT_EQ(object.values[0], 8);
    // An index past the end still returns 1, the same answer as for a drawn entry, so only the
    // unchanged count shows that nothing was drawn.
    EXPECT_EQ(c->PaintItem(canvas.device.dc, item, 5, false, false), 1) << "an entry past the list draws nothing";
    EXPECT_EQ(object.drawn.size(), 2u);
}

} // namespace
