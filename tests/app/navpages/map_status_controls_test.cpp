// The status controls of the map pages made by the application's factory in the map page of the program's
// own skin: the speed's warning colours and unit, the signpost's height and kept text, the radar bar's scale,
// the reception level and track-log images, the banner's hour, and the show-in-map control's viewer state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/elements/auto_fit_label.h"
#include "app/elements/image_box.h"
#include "app/elements/label.h"
#include "app/navpages/info_bars.h"
#include "app/navpages/map_status_controls.h"
#include "app/navpages/page_map.h"
#include "app/navpages/show_in_map_control.h"
#include "app/pages/dialogs/page_text_viewer.h"
#include "geodesy/units.h"
#include "tests/app/navpages/element_map_fixture.h"

namespace {

using elemmap::ElementMap;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST_F(ElementMap, SpeedIsRedOnlyAboveAPositiveLimit) {
    const struct {
        double speed;
        int alert;
        double limit;
        int highlight;
    } casos[] = {{60, 0, 50, 1},   {50, 0, 50, 0},   {60, 0, 0, 0},    {60, 0, -5, 0},
                 {40, 2, 50, 2},   {60, 2, 50, 1},   {kNan, 0, 50, 0}, {60, 0, kNan, 0},
                 {kInf, 0, 50, 0}, {60, 0, kInf, 0}, {-kInf, 3, 0, 3}};
    for (const auto& c : casos)
        EXPECT_EQ(TUserControlVelocity::Highlight(c.speed, c.alert, c.limit), c.highlight)
            << c.speed << " " << c.alert << " " << c.limit;
}

TEST_F(ElementMap, SmallSpeedPaintsRedOrBlueAndRestoresItsColour) {
    auto* v = Place<TUserControlVelocity>("usercontrolVelocity");
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->lblValue, nullptr);
    const TColorIG propio = v->lblValue->foreground[kStateNormal];
    const struct {
        double speed;
        int alert;
        int highlight;
    } casos[] = {{30, 0, 0}, {80, 0, 1}, {30, 4, 4}};
    for (const auto& c : casos) {
        mapa.Numero(21, c.speed, "88", c.alert);
        mapa.Numero(352, 50);
        Paint(v);
        EXPECT_EQ(v->lastHighlight, c.highlight) << c.speed;
        EXPECT_EQ(v->lblValue->foreground[kStateNormal].col, propio.col) << c.speed;
    }
    EXPECT_EQ(TColorIG(TUserControlVelocity::kRojoAviso).col, TColorIG(253, 3, 20).col);
}

TEST_F(ElementMap, SmallSpeedAppendsTheUnitOnlyWithoutAUnitsLabel) {
    // Two boxes without units labels around the control.
    auto* fuera = new TPDAUIEngineElementBox;
    Map()->AddChild(fuera);
    auto* dentro = new TPDAUIEngineElementBox;
    fuera->AddChild(dentro);
    auto* v = static_cast<TUserControlVelocity*>(App().CreateUserControlByName("usercontrol/usercontrolVelocity"));
    dentro->AddChild(v);
    v->SetBounds(0, 0, 100, 40);
    mapa.Numero(21, 52, "52", 0, UNI_KM_H);
    Paint(v);
    const std::string unidad = Unidades().Nombre_Unidad(UNI_KM_H);
    ASSERT_FALSE(unidad.empty());
    EXPECT_EQ(std::string(v->lblValue->label.c_str()), "52 " + unidad);
    mapa.Numero(21, 52, "52", 0, UNI_NULA);
    Paint(v);
    EXPECT_STREQ(v->lblValue->label.c_str(), "52");

    // With a units label beside it in its box the unit goes there.
    auto* caja = new TPDAUIEngineElementBox;
    Map()->AddChild(caja);
    auto* unidades = new TPDAUIEngineElementLabel;
    unidades->id = "lblUnits";
    caja->AddChild(unidades);
    auto* w = static_cast<TUserControlVelocity*>(App().CreateUserControlByName("usercontrol/usercontrolVelocity"));
    caja->AddChild(w);
    w->SetBounds(0, 0, 100, 40);
    mapa.Numero(21, 52, "52", 0, UNI_KM_H);
    Paint(w);
    EXPECT_STREQ(w->lblValue->label.c_str(), "52");
    EXPECT_EQ(std::string(unidades->label.c_str()), unidad);
}

TEST_F(ElementMap, SmallSpeedOnTheMapPageIsBoldOneFittedLine) {
    auto* v = Place<TUserControlVelocity>("usercontrolVelocity");
    ASSERT_NE(v, nullptr);
    auto* fit = dynamic_cast<TPDAUIEngineElementAutoFitLabel*>(v->lblValue);
    ASSERT_NE(fit, nullptr);
    EXPECT_TRUE(fit->font.bold);
    EXPECT_EQ(fit->maxLines, 1);
}

TEST_F(ElementMap, BigSpeedIsRedAndBorderedForAnyAlertAndNeverShowsTheUnit) {
    auto* v = Place<TUserControlVelocityBig>("usercontrolVelocityBig");
    ASSERT_NE(v, nullptr);
    mapa.Numero(21, 30, "30", 3, UNI_KM_H);
    mapa.Numero(352, 0);
    Paint(v);
    EXPECT_EQ(v->lastHighlight, 1);
    EXPECT_STREQ(v->lblValue->label.c_str(), "30");
    EXPECT_FALSE(v->lblValue->font.bordered);
    mapa.Numero(21, 30, "30", 0, UNI_KM_H);
    Paint(v);
    EXPECT_EQ(v->lastHighlight, 0);
}

TEST_F(ElementMap, SignpostHeightFitsFiveLinesAboveItsMinimum) {
    auto* s = Place<TUserControlSignpost>("usercontrolSignpost", 300, 100);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->padding.innerPixels, 2);
    const int cinco = s->GetPreferredHeight(300);
    s->lineCount = 1;
    const int una = s->GetPreferredHeight(300);
    EXPECT_GT(cinco, una);
    s->minimumHeight = 5000;
    EXPECT_EQ(s->GetPreferredHeight(300), 5000);
    s->label = "";
    EXPECT_EQ(s->GetPreferredHeight(0), 5000);
}

TEST_F(ElementMap, SignpostKeepsThePreviousTextWhenTheLabelEmpties) {
    auto* s = Place<TUserControlSignpost>("usercontrolSignpost", 300, 100);
    ASSERT_NE(s, nullptr);
    s->label = "B12~Main St@Nice";
    Paint(s);
    const size_t partes = s->painter.Partes().size();
    EXPECT_GE(partes, 2u);
    s->label = "";
    Paint(s);
    EXPECT_EQ(s->painter.Partes().size(), partes);
    // A very long text and a control of no size draw without harm.
    s->label = DString(std::string(10000, 'x').c_str());
    Paint(s);
    s->SetBounds(0, 0, 0, 0);
    Paint(s);
}

// The sign's white box is drawn only when the control's background is not transparent; the text is drawn
// either way. Painted over grey, so that the box shows.
TEST_F(ElementMap, SignpostDrawsItsBoxOnlyWithAVisibleBackground) {
    auto* s = Place<TUserControlSignpost>("usercontrolSignpost", 300, 100);
    ASSERT_NE(s, nullptr);
    s->label = "B12~Main St@Nice";
    int blancos[2] = {}, tinta[2] = {};
    for (int alfa : {0, 255}) {
        s->background[kStateNormal].alpha = uint8_t(alfa);
        widgettest::Canvas lienzo(300, 100);
        lienzo.device.dc.SetBrush(TColorIG(128, 128, 128));
        lienzo.device.dc.Rectangle(TRectIG(0, 0, 300, 100));
        const uint16_t gris = lienzo.at(0, 0);
        s->Paint(lienzo.device.dc, 0, 0);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 300; ++x) {
                blancos[alfa ? 1 : 0] += lienzo.at(x, y) == widgettest::kWhite565;
                tinta[alfa ? 1 : 0] += lienzo.at(x, y) != gris;
            }
    }
    EXPECT_GT(tinta[0], 0) << "the text without the box";
    // The road number's plate has white of its own; the box adds a whole field of it.
    EXPECT_GT(blancos[1], blancos[0] + 300) << "the box";
}

TEST_F(ElementMap, RadarBarPlacesValuesOnAHundredUnitSpan) {
    auto* r = Place<TUserControlRadarBar>("usercontrolRadarBar", 80, 200);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->ready);
    mapa.radar = {60, 50, 50, "120"};
    Paint(r);
    const int top = r->topLimit, bottom = r->bottomLimit;
    ASSERT_GT(bottom, top);
    EXPECT_FLOAT_EQ(r->pixelsPerUnit, float(bottom - top) * 0.01f);
    const int centro = (top + bottom) / 2;
    EXPECT_EQ(r->centre, centro);
    const struct {
        int64_t value;
        int position;
    } casos[] = {{50, centro},
                 {60, centro + int(10 * r->pixelsPerUnit)},
                 {101, bottom},
                 {-1, top},
                 {int64_t(INT32_MAX), bottom},
                 {int64_t(INT32_MIN), top}};
    for (const auto& c : casos)
        EXPECT_EQ(r->Position(c.value), c.position) << c.value;
    // The second pointer only above the reference; the text box is 40 x 40 at the marker's top-right corner.
    EXPECT_TRUE(r->drewPointer2);
    EXPECT_EQ(r->textRect.left, r->markerRect.right);
    EXPECT_EQ(r->textRect.top, r->markerRect.top);
    EXPECT_EQ(r->textRect.right - r->textRect.left, 40);
    EXPECT_EQ(r->textRect.bottom - r->textRect.top, 40);
    EXPECT_EQ(canvas.at(r->textRect.right - 2, r->textRect.bottom - 2), 0xFFE0); // yellow
    mapa.radar = {50, 50, 50, ""};
    Paint(r);
    EXPECT_FALSE(r->drewPointer2);
    mapa.radar = {INT32_MAX, INT32_MIN, INT32_MIN, "x"};
    Paint(r);
    mapa.radar = {INT32_MIN, INT32_MAX, INT32_MAX, "x"};
    Paint(r);
}

TEST_F(ElementMap, RadarBarIsBlankWhenHiddenOrAnImageIsMissing) {
    auto* r = Place<TUserControlRadarBar>("usercontrolRadarBar", 80, 200);
    ASSERT_NE(r, nullptr);
    mapa.radar = {60, 50, 50, "x"};
    mapa.barraVisible = false;
    Paint(r);
    EXPECT_EQ(canvas.InkOutside(TRectIG(0, 0, 0, 0)), 0);
    mapa.barraVisible = true;
    r->ready = false;
    Paint(r);
    EXPECT_EQ(canvas.InkOutside(TRectIG(0, 0, 0, 0)), 0);
    EXPECT_EQ(r->markerRect.right, 0);
}

TEST_F(ElementMap, SatellitesShowTheLevelImageAndTheRecordingCell) {
    auto* s = Place<TUserControlSatellites>("usercontrolSatellites", 40, 40);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->imlSatellite3, nullptr);
    EXPECT_EQ(s->timerInterval, 1000u);
    EXPECT_TRUE(s->timerRunning);
    // Every GPS state has its picture, the replay's (6) too.
    for (int nivel = 0; nivel <= 6; ++nivel) {
        mapa.Numero(330, nivel);
        Paint(s);
        EXPECT_EQ(s->level, nivel);
        EXPECT_EQ(std::string(s->imlSatellite3->image.c_str()),
                  "GPS_Status/pagemainSatelliteLevel" + std::to_string(nivel));
        EXPECT_NE(s->imlSatellite3->imageBitmap, nullptr) << nivel;
        EXPECT_TRUE(s->imlSatellite3->visible);
        EXPECT_FALSE(s->overlayDrawn) << nivel;
    }
    for (int nivel : {999, -5}) {
        mapa.Numero(330, nivel);
        Paint(s);
        EXPECT_TRUE(s->imlSatellite3->visible) << nivel;
        EXPECT_EQ(s->imlSatellite3->imageBitmap, nullptr) << nivel;
    }
    const struct {
        int level, recording;
        bool svg, overlay;
    } casos[] = {
        {5, 1, false, true}, {4, 1, false, false}, {5, 0, false, false}, {5, -1, false, false}, {5, 1, true, false}};
    for (const auto& c : casos) {
        mapa.Numero(330, c.level);
        Config().GravarTrack_MovingMap = c.recording;
        engine->skin.svgImages = c.svg ? 1 : 0;
        Paint(s);
        EXPECT_EQ(s->overlayDrawn, c.overlay) << c.level << " " << c.recording << " " << c.svg;
    }
    engine->skin.svgImages = 0;
}

TEST_F(ElementMap, TrackLogImageFollowsTheRecordingMode) {
    auto* t = Place<TUserControlTriplog>("usercontrolTriplog", 40, 40);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->imgTriplog, nullptr);
    const struct {
        int mode;
        const char* image;
    } casos[] = {{0, "Triplog_Status/stop"},
                 {1, "Triplog_Status/rec"},
                 {7, "Triplog_Status/rec"},
                 {-1, "Triplog_Status/pause"},
                 {-9, "Triplog_Status/pause"}};
    for (const auto& c : casos) {
        Config().GravarTrack_MovingMap = c.mode;
        Paint(t);
        EXPECT_STREQ(t->imgTriplog->image.c_str(), c.image) << c.mode;
    }
}

TEST_F(ElementMap, BannerHidesAfterAnHourAndARemovedOneStopsItsTimer) {
    auto* b = Place<TUserControlSarvikAds>("usercontrolSarvikAds", 400, 48);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->defaultBanner);
    EXPECT_EQ(b->bannerIndex, -1);
    EXPECT_TRUE(b->timerRunning);
    auto* slider = dynamic_cast<TPDAUIEngineElementBox*>(b->sliderBoxContainer);
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->children.Count(), 1);
    EXPECT_NE(slider->children[0]->imageBitmap, nullptr);
    engine->now += TUserControlSarvikAds::kDuracion - 1;
    engine->OnTimer();
    EXPECT_TRUE(b->visible);
    engine->now += 20;
    engine->OnTimer();
    EXPECT_FALSE(b->visible);
    EXPECT_FALSE(b->timerRunning);

    auto* otro = Place<TUserControlSarvikAds>("usercontrolSarvikAds", 400, 48);
    ASSERT_NE(otro, nullptr);
    EXPECT_TRUE(otro->timerRunning);
    otro->Detach();
    EXPECT_FALSE(otro->timerRunning);
    otro->visible = 1;
    engine->now += 2 * TUserControlSarvikAds::kDuracion;
    engine->OnTimer();
    EXPECT_TRUE(otro->visible);
}

TEST_F(ElementMap, ShowInMapControlHasNoElementAndLeavesTheStateItSet) {
    auto* c = Place<TUserControlShowInMap>("usercontrolShowInMap", 300, 200);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->element, nullptr);
    EXPECT_NE(c->map, nullptr);
    EXPECT_EQ(mapa.estado, 20);
    ASSERT_EQ(mapa.De(123).size(), 1u);
    EXPECT_EQ(mapa.De(123)[0].elemento, nullptr);
    Paint(c);
    EXPECT_EQ(mapa.De(123).size(), 2u);
    EXPECT_FALSE(c->centringPending);
    Paint(c);
    EXPECT_EQ(mapa.De(123).size(), 2u);

    const int paginas = engine->pages.Count();
    TPDAUIEngineCommand ok(nullptr, "ok");
    c->OnCommand(ok);
    EXPECT_EQ(mapa.estado, 0);
    EXPECT_EQ(engine->pages.Count(), paginas);
    EXPECT_FALSE(Map()->closing);

    TPDAUIEngineCommand refresh(nullptr, "refresh");
    c->OnCommand(refresh);
    EXPECT_TRUE(c->centringPending);
    Paint(c);
    EXPECT_EQ(mapa.De(123).size(), 3u);
    EXPECT_EQ(mapa.De(123)[2].argumento, "");
}

TEST_F(ElementMap, ShowInMapControlPutsTheViewerBackWhenItsPageDropsIt) {
    auto* c = Place<TUserControlShowInMap>("usercontrolShowInMap", 300, 200);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(mapa.estado, 20);
    c->Detach();
    EXPECT_EQ(mapa.estado, 0);
    mapa.estados.clear();
    c->Detach();
    EXPECT_TRUE(mapa.estados.empty());
}

TEST_F(ElementMap, ShowInMapControlCancelAndGotoMap) {
    auto* c = Place<TUserControlShowInMap>("usercontrolShowInMap", 300, 200);
    ASSERT_NE(c, nullptr);
    mapa.cursor = true;
    TPDAUIEngineCommand cancel(nullptr, "cancel");
    c->OnCommand(cancel);
    EXPECT_FALSE(mapa.cursor);
    EXPECT_EQ(mapa.estado, 20);
    c->OnCommand(cancel);
    EXPECT_EQ(mapa.estado, 0);
    EXPECT_TRUE(mapa.fines.empty());
    TPDAUIEngineCommand gotoMap(nullptr, "gotoMap");
    c->OnCommand(gotoMap);
    ASSERT_EQ(mapa.fines.size(), 1u);
    EXPECT_EQ(mapa.fines[0].first, nullptr);
    EXPECT_EQ(mapa.fines[0].second, 2);
    // The wheel goes to the map.
    App().wheels.clear();
    c->OnMouseWheel(10, 10, 120);
    EXPECT_FALSE(App().wheels.empty());
}

} // namespace

// ---- On the map page and in the text viewer

// The map page of the program's skin places the status controls, each made as its own class with room in the
// layout, in both variants of the page: the speed with its own units label (not a data strip's), the
// speed-camera bar with all its images, the reception level and the track log on the status line, the banner
// strip, and the signpost control inside the next-street bar.
TEST_F(ElementMap, MapPagePlacesTheStatusControlsInBothVariants) {
    TConfig& c = Config();
    const bool estado = bool(c.UIPageMapShowStatusbar);
    c.UIPageMapShowStatusbar = true;
    struct Caso {
        int w, h;
    } tamanyos[] = {{800, 480}, {480, 800}};
    for (const Caso& t : tamanyos) {
        Restart(t.w, t.h);
        ASSERT_NE(Map(), nullptr);
        const std::string tam = std::to_string(t.w) + "x" + std::to_string(t.h);

        // The data strip's speed field has a speed control of its own: the page's is the one in its box.
        auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(Map()->FindElementById("boxVelocity", false));
        ASSERT_NE(caja, nullptr) << tam;
        auto* speed = dynamic_cast<TUserControlVelocity*>(caja->FindElementById("usercontrolVelocity", false));
        auto* radar = Control<TUserControlRadarBar>("usercontrolRadarBar");
        auto* levels = Control<TUserControlSatellites>("usercontrolSatellites");
        auto* log = Control<TUserControlTriplog>("usercontrolTriplog");
        auto* banner = Control<TUserControlSarvikAds>("usercontrolSarvikAds");
        auto* next = Control<TUserControlMapInfoNext>("usercontrolMapInfoNext");
        ASSERT_TRUE(speed && radar && levels && log && banner && next) << tam;
        EXPECT_EQ(dynamic_cast<TUserControlVelocityBig*>(speed), nullptr) << tam;
        ASSERT_NE(speed->lblValue, nullptr) << tam;
        EXPECT_TRUE(speed->lblValue->font.bold) << tam << ": the map page's small speed is bold";
        TPDAUIEngineElement* units = speed->UnitsLabel();
        ASSERT_NE(units, nullptr) << tam;
        EXPECT_EQ(units->parent, speed->parent) << tam;
        EXPECT_TRUE(radar->ready) << tam << ": a speed-camera bar image is missing from the skin";
        EXPECT_NE(levels->imlSatellite3, nullptr) << tam;
        EXPECT_NE(log->imgTriplog, nullptr) << tam;
        EXPECT_TRUE(banner->defaultBanner) << tam;
        EXPECT_NE(dynamic_cast<TUserControlSignpost*>(next->signpost), nullptr) << tam;
        for (TPDAUIEngineElement* e : std::initializer_list<TPDAUIEngineElement*>{speed, radar, levels, log, banner}) {
            EXPECT_TRUE(e->visible) << tam << " " << e->id.c_str();
            EXPECT_GT(e->width, 0) << tam << " " << e->id.c_str();
            EXPECT_GT(e->height, 0) << tam << " " << e->id.c_str();
        }
    }
    c.UIPageMapShowStatusbar = estado;
}

// The controls a user sees on a page, with their screen rectangles: every visible element that is not a plain
// box (a box only frames others; a user control counts as one control), leaving out the cards a slider or card
// box does not show.
void ControlesVistos(TPDAUIEngineElement& e, std::vector<std::pair<std::string, TRectIG>>& controles) {
    // The map view lies under everything: it is the ground the controls stand on, not one of them.
    if (!e.visible || e.width <= 0 || e.height <= 0 || e.id == "gadgetVisor2D") return;
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(&e);
    if (!caja || (e.typeName != "box" && e.typeName != "sliderbox" && e.typeName != "page")) {
        controles.push_back({std::string(e.typeName.c_str()) + " #" + e.id.c_str(), e.GetScreenRect()});
        return;
    }
    const bool tarjetas =
        e.typeName == "sliderbox" || caja->layout == kLayoutCardHorizontal || caja->layout == kLayoutCardVertical;
    for (int i = 0; i < caja->GetChildCount(); ++i)
        if (!tarjetas || i == caja->layoutCardIndex) ControlesVistos(*caja->ChildAt(i), controles);
}

// On a 480 x 272 screen as on an 800 x 480 one, the map page's controls (the speed, the clock, the status icons,
// the compass, the zoom and view buttons, the bars) each keep a place of their own: no two overlap.
TEST_F(ElementMap, MapPageControlsOverlapNothingOnASmallScreen) {
    TConfig& c = Config();
    const bool estado = bool(c.UIPageMapShowStatusbar);
    c.UIPageMapShowStatusbar = true;
    struct Caso {
        int w, h;
    } tamanyos[] = {{480, 272}, {800, 480}};
    for (const Caso& t : tamanyos) {
        Restart(t.w, t.h);
        ASSERT_NE(Map(), nullptr);
        const std::string tam = std::to_string(t.w) + "x" + std::to_string(t.h);
        std::vector<std::pair<std::string, TRectIG>> v;
        ControlesVistos(*Map(), v);
        EXPECT_GT(v.size(), 8u) << tam;
        for (size_t i = 0; i < v.size(); ++i)
            for (size_t j = i + 1; j < v.size(); ++j) {
                const TRectIG& a = v[i].second;
                const TRectIG& b = v[j].second;
                EXPECT_FALSE(std::max(a.left, b.left) < std::min(a.right, b.right) &&
                             std::max(a.top, b.top) < std::min(a.bottom, b.bottom))
                    << tam << ": " << v[i].first << " (" << a.left << "," << a.top << "-" << a.right << "," << a.bottom
                    << ") overlaps " << v[j].first << " (" << b.left << "," << b.top << "-" << b.right << ","
                    << b.bottom << ")";
            }
    }
    c.UIPageMapShowStatusbar = estado;
}

// The text viewer shows a signpost with the signpost control (its box drawn on the page) and plain text in
// its label.
TEST_F(ElementMap, TextViewerDrawsASignpostWithTheSignpostControl) {
    const char* codigo = "B7~Nice@E80~Genova";
    for (bool senyal : {true, false}) {
        auto* visor = new TPageTextViewer(App(), DString("Next"), DString(codigo), senyal);
        engine->ShowPage(visor, nullptr, false);
        visor->Relayout();
        auto* control = dynamic_cast<TUserControlSignpost*>(visor->usercontrolSignpost);
        ASSERT_NE(control, nullptr);
        ASSERT_NE(visor->lblText, nullptr);
        EXPECT_EQ(control->visible != 0, senyal);
        EXPECT_EQ(visor->lblText->visible != 0, !senyal);
        if (senyal) {
            EXPECT_STREQ(control->label.c_str(), codigo);
            const TRectIG r = control->GetScreenRect();
            ASSERT_GT(r.right - r.left, 0);
            ASSERT_GT(r.bottom - r.top, 0);
            control->Paint(canvas.device.dc, 0, 0);
            EXPECT_GE(control->painter.Partes().size(), 2u);
            EXPECT_GT(canvas.InkOutside(TRectIG(0, 0, 0, 0)), 0) << "nothing drawn";
        }
        CloseAbove();
    }
}
