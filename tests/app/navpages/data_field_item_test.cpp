// The data-field item gadget and the data-field value control: their content by field, the refresh of
// text, colour, units and level bars from the engine's values, and their long presses.
#include <functional>
#include <typeinfo>

#include "app/elements/auto_fit_label.h"
#include "app/elements/compass.h"
#include "app/elements/guidance_gadgets.h"
#include "app/elements/label.h"
#include "app/elements/map_scale.h"
#include "app/elements/progress_bar.h"
#include "app/elements/user_controls.h"
#include "app/navpages/data_field_control.h"
#include "app/navpages/data_field_item.h"
#include "app/navpages/info_bars.h"
#include "app/navpages/profile_chart.h"
#include "geodesy/units.h"
#include "graphics/color.h"
#include "tests/app/navpages/data_field_fixture.h"

namespace {

using datatest::App;

// These tests place a data-field gadget or value control in a box on the fixture's root page, feed
// it a field value and read back what it shows. The usual path is Host, then a table entry through
// App().Set, then Refresh, and last a look at the children, their labels, colours and rows. Long
// presses go in through OnContextMenu and are read from what the root page received. The fixture's
// SetUp empties the value table and puts the settings used here back, so a test may leave them
// changed.
class DataFieldItem : public datatest::DataFields {
protected:
    // A box on the root page holding a units label and the element, laid out at w x h.
    template <class T> T* Host(T* element, int w = 120, int h = 60, bool unitsLabel = false) {
        // A new box is made at each call and caja is overwritten, so in the loops the earlier
        // boxes stay on the root page and caja means the latest one.
        caja = new TPDAUIEngineElementBox();
        caja->layout = kLayoutVertical;
        root->AddChild(caja);
        // Without the flag units stays null, so a test that reads it must pass true.
        if (unitsLabel) {
            units = new TPDAUIEngineElementLabel();
            units->id = "lblUnits";
            caja->AddChild(units);
        }
        caja->AddChild(element);
        // The size comes after the element has joined the box. The tests where height matters
        // therefore call Refresh before they look at the bar.
        element->SetBounds(0, 0, w, h);
        return element;
    }
    TPDAUIEngineElementBox* caja = nullptr;
    TPDAUIEngineElement* units = nullptr;
};

// An empty box gives null, which Is turns into false, so a check on missing content fails instead
// of crashing.
TPDAUIEngineElement* First(TPDAUIEngineElementBox* b) {
    return b->GetChildCount() > 0 ? b->ChildAt(0) : nullptr;
}

// A class derived from T passes too, and a null element gives false.
template <class T> bool Is(TPDAUIEngineElement* e) {
    return dynamic_cast<T*>(e) != nullptr;
}

// No values are set here, so what each gadget builds follows from the field number and the large
// flag. The same check runs for each row after Host and one Refresh.
TEST_F(DataFieldItem, ContentFollowsTheField) {
    struct Caso {
        int field;
        bool large;
        std::function<bool(TGadgetPolivalentDataItem*)> check;
    };
    // Fields 21 and 98 appear twice because the large flag changes their content: 98 is a battery
    // control when large and a plain auto-fit label otherwise.
    const Caso casos[] = {
        {313, false, [](auto* g) { return Is<TGadgetArrowGoto>(First(g)); }},
        {314, false, [](auto* g) { return Is<TGadgetNextManuobre>(First(g)); }},
        {47, false, [](auto* g) { return Is<TUserControlCompass>(First(g)) && First(g)->minimumWidth == 0; }},
        {351, false, [](auto* g) { return Is<TUserControlDistNextRadar>(First(g)); }},
        {318, false,
         [](auto* g) {
             // The control sits one level deeper here, inside a scrolling box. The static_cast at
             // the end is reached only after Is has confirmed the type.
             auto* box = dynamic_cast<TPDAUIEngineElementBox*>(First(g));
             return box && box->layout == kLayoutVerticalScroll && Is<TUserControlMapInfoNext>(First(box)) &&
                    static_cast<TUserControlMapInfoNext*>(First(box))->dataFieldMode;
         }},
        {66, false, [](auto* g) { return Is<TUserControlGraficas_2011B>(First(g)); }},
        {339, false, [](auto* g) { return Is<TUserControlGraficas_2011B>(First(g)); }},
        // Without a shared chart holding a track there is nothing to draw.
        {373, false, [](auto* g) { return g->GetChildCount() == 0; }},
        // The speed and satellites controls: plain user controls of the factory until they have classes.
        {21, false, [](auto* g) { return First(g) && First(g)->typeName == "usercontrol/usercontrolVelocity"; }},
        {21, true, [](auto* g) { return First(g) && First(g)->typeName == "usercontrol/usercontrolVelocityBig"; }},
        {379, false, [](auto* g) { return First(g) && First(g)->id == "usercontrolSatellites"; }},
        {98, true, [](auto* g) { return Is<TUserControlBattery>(First(g)) && First(g)->id == "usercontrolBattery"; }},
        {98, false, [](auto* g) { return Is<TPDAUIEngineElementAutoFitLabel>(First(g)); }},
        {805, false, [](auto* g) { return Is<TUserControlMapScale>(First(g)) && First(g)->flex == 0; }},
        {2103, false,
         [](auto* g) {
             // The order matters to the later tests: label at 0, bar at 1. With one column, the
             // number of rows tells whether the bar has a place.
             return g->GetChildCount() == 2 && Is<TPDAUIEngineElementAutoFitLabel>(g->ChildAt(0)) &&
                    Is<TPDAUIEngineElementProgressBar>(g->ChildAt(1)) && g->layout == kLayoutTable &&
                    g->layoutColumns == 1;
         }},
        {19, false,
         [](auto* g) {
             auto* l = dynamic_cast<TPDAUIEngineElementAutoFitLabel*>(First(g));
             return l && l->maxLines == 2;
         }},
        {300, false,
         [](auto* g) {
             // Field 300 is the plain case that many later tests reuse: one line, with the minimum
             // font size equal to the gadget's own.
             auto* l = dynamic_cast<TPDAUIEngineElementAutoFitLabel*>(First(g));
             return l && l->maxLines == 1 && l->minimumFontSize == g->font.size;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.field << (c.large ? " large" : ""));
        auto* g = Host(new TGadgetPolivalentDataItem(App(), c.field, c.large, 0));
        g->Refresh();
        EXPECT_TRUE(c.check(g));
        // Built once: a second load adds nothing.
        const int hijos = g->GetChildCount();
        // Field 373 passes here as well, with no children before and none after.
        g->Load(engine, root, caja);
        EXPECT_EQ(g->GetChildCount(), hijos);
    }
}

// The bar needs both conditions, a height of at least 32 and a number above zero. Otherwise it
// stays a child but is hidden, and the table drops to one row.
TEST_F(DataFieldItem, ProgressBarShowsFromThirtyTwoPixelsWithAPositiveNumber) {
    struct Caso {
        int height;
        double number;
        bool bar;
        int rows;
    };
    // The first two rows fail one condition each. In the third, 0.5 is enough to show the bar
    // although its whole value, int(0.5), is 0.
    const Caso casos[] = {{31, 50, false, 1}, {32, 0, false, 1}, {32, 0.5, true, 2}, {60, 75, true, 2}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.height << " px, " << c.number);
        App().Set(2103, "load", c.number);
        auto* g = Host(new TGadgetPolivalentDataItem(App(), 2103, false, 0), 120, c.height);
        g->Refresh();
        auto* bar = static_cast<TPDAUIEngineElementProgressBar*>(g->ChildAt(1));
        EXPECT_EQ(bar->visible != 0, c.bar);
        EXPECT_EQ(g->layoutRows, c.rows);
        // The value is checked for a hidden bar too: at 31 pixels it still holds 50.
        EXPECT_EQ(bar->value, int(c.number));
        EXPECT_EQ(g->ChildAt(0)->label, "load");
    }
}

TEST_F(DataFieldItem, ValueTextColourAndUnitWithoutUnitsLabel) {
    App().Set(300, "12.5", 12.5, UNI_KM);
    auto* g = Host(new TGadgetPolivalentDataItem(App(), 300, false, 0));
    // With alarm state 0 the label takes this colour from the gadget, so a value unlike the alarm
    // colours proves where it came from.
    g->foreground[kStateNormal] = TColorIG(0x112233u);
    g->Refresh();
    DString esperado("12.5 ");
    esperado << Unidades().Nombre_Unidad(UNI_KM, false);
    EXPECT_EQ(First(g)->label, esperado);
    EXPECT_EQ(First(g)->foreground[kStateNormal].col, 0x112233u);
    // Alarm states: above the upper bound light red, below the lower bound light blue.
    App().Set(300, "12.5", 12.5, UNI_KM, 1);
    g->Refresh();
    EXPECT_EQ(First(g)->foreground[kStateNormal].col, TColoresIG::F_LtRed().col);
    // Set replaces the whole entry, so text, number and unit are repeated and the sign of the
    // alarm state alone differs from the step before.
    App().Set(300, "12.5", 12.5, UNI_KM, -1);
    g->Refresh();
    EXPECT_EQ(First(g)->foreground[kStateNormal].col, TColoresIG::F_LtBlue().col);
}

// A relayout is counted when the unit changes, not when the number does: metres to kilometres adds
// one, 1.2 to 1.3 kilometres adds none.
TEST_F(DataFieldItem, UnitChangeUpdatesTheUnitsLabelWithOneRelayout) {
    auto* g = Host(new TGadgetPolivalentDataItem(App(), 300, false, 0), 120, 60, true);
    App().Set(300, "900", 900, UNI_METROS);
    g->Refresh();
    EXPECT_EQ(units->label, Unidades().Nombre_Unidad(UNI_METROS, false));
    EXPECT_EQ(First(g)->label, "900"); // the unit is in its own label
    // The count is taken after the first Refresh, so whatever showing the first unit cost is left
    // out of the comparison.
    const int antes = g->unitRelayouts;
    App().Set(300, "1.2", 1.2, UNI_KM);
    g->Refresh();
    EXPECT_EQ(units->label, Unidades().Nombre_Unidad(UNI_KM, false));
    EXPECT_EQ(g->unitRelayouts, antes + 1);
    App().Set(300, "1.3", 1.3, UNI_KM);
    g->Refresh();
    EXPECT_EQ(g->unitRelayouts, antes + 1);
}

TEST_F(DataFieldItem, GridReferenceSystemSplitsAPositionIntoFourGroups) {
    App().Set(19, "31TCJ1234567890");
    auto* g = Host(new TGadgetPolivalentDataItem(App(), 19, false, 0));
    g->Refresh();
    EXPECT_EQ(First(g)->label, "31TCJ1234567890");
    // The setting is read at Refresh: the same gadget with the same value changes its text. The
    // groups are 31T, CJ, and the ten digits as two fives.
    Config().Sistema = TGadgetPolivalentDataItem::kSistemaRejilla;
    g->Refresh();
    EXPECT_EQ(First(g)->label, "31T CJ 12345 67890");
    // Shorter texts keep the groups they have.
    EXPECT_EQ(TGadgetPolivalentDataItem::GroupGridReference(DString("31TC")), "31T C");
    // Missing groups leave no trailing blank behind.
    EXPECT_EQ(TGadgetPolivalentDataItem::GroupGridReference(DString("")), "");
}

// handled starts false and must stay so, which leaves the press free for another element to take.
TEST_F(DataFieldItem, LongPressWithoutCommandIsPassedOn) {
    auto* g = Host(new TGadgetPolivalentDataItem(App(), 300, false, 0));
    bool handled = false;
    g->OnContextMenu(5, 5, handled);
    EXPECT_FALSE(handled);
    EXPECT_FALSE(g->contextMenuPending);
    EXPECT_TRUE(root->received.empty());
}

TEST_F(DataFieldItem, LongPressRaisesTheCommandWithThePendingFlag) {
    auto* g = Host(new TGadgetPolivalentDataItem(App(), 300, false, 0));
    g->onContextMenuCommand = "showContextMenu";
    bool handled = false;
    g->OnContextMenu(5, 5, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(g->contextMenuPending);
    // This must stop the test on failure, since the next lines index the first entry. senders runs
    // parallel to received.
    ASSERT_EQ(root->received.size(), 1u);
    EXPECT_EQ(root->received[0], "showContextMenu");
    EXPECT_EQ(root->senders[0], g);
}

// Field 373 leaves the gadget without children, so a hit can only be the gadget itself. At width
// 100, left + 100 is the first column outside.
TEST_F(DataFieldItem, HitTestTakesThePointsNoChildTakes) {
    auto* g = Host(new TGadgetPolivalentDataItem(App(), 373, false, 0), 100, 40);
    EXPECT_EQ(g->HitTest(g->left + 1, g->top + 1), g);
    EXPECT_EQ(g->HitTest(g->left + 100, g->top + 1), nullptr);
}

// ---- The value control

TEST_F(DataFieldItem, ControlHeadingFieldIsACompass) {
    auto* c = new TUserControlPolivalentDataItem(App());
    // The constructor takes no field, unlike the gadget's, so it is set before Host: the content
    // is already there right after hosting, without a Refresh.
    c->field = 47;
    Host(c);
    EXPECT_TRUE(Is<TUserControlCompass>(c->inner));
    EXPECT_EQ(c->inner, First(c));
}

// The height of 40 stays the same throughout, so the level alone switches the bar: 0 hides it and
// leaves one row, 55 shows it in a second row.
TEST_F(DataFieldItem, ControlBatteryBarNeedsHeightAndALevel) {
    auto* c = new TUserControlPolivalentDataItem(App());
    c->field = 98;
    Host(c, 100, 40);
    auto* bar = dynamic_cast<TPDAUIEngineElementProgressBar*>(c->ChildAt(1));
    ASSERT_NE(bar, nullptr);
    App().Set(98, "0%", 0);
    c->Refresh();
    EXPECT_FALSE(bar->visible);
    EXPECT_EQ(c->layoutRows, 1);
    App().Set(98, "55%", 55);
    c->Refresh();
    EXPECT_TRUE(bar->visible);
    EXPECT_EQ(bar->value, 55);
    EXPECT_EQ(c->layoutRows, 2);
    // The label takes the entry's text while the bar takes its number, so the two are set
    // separately.
    EXPECT_EQ(c->inner->label, "55%");
}

TEST_F(DataFieldItem, ControlSpeedWithoutUnitsLabelShowsTextBlankUnit) {
    auto* c = new TUserControlPolivalentDataItem(App());
    c->field = 21;
    Host(c);
    App().Set(21, "50", 50, UNI_KM);
    c->Refresh();
    DString esperado("50 ");
    esperado << Unidades().Nombre_Unidad(UNI_KM, false);
    EXPECT_EQ(c->inner->label, esperado);
    // An alarm-flagged value is red.
    App().Set(21, "50", 50, UNI_KM, 1);
    c->Refresh();
    // Red is the low byte of the colour value, so 0x0000FF is pure red.
    EXPECT_EQ(c->inner->foreground[kStateNormal].col, 0x0000FFu);
}

TEST_F(DataFieldItem, ControlWithoutContextMenuCommandIgnoresLongPress) {
    auto* c = new TUserControlPolivalentDataItem(App());
    c->field = 300;
    Host(c);
    bool handled = false;
    c->OnContextMenu(3, 3, handled);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(root->received.empty());
    // The command is set on a control already in the page, so it is looked up at the press and not
    // fixed when the content is built.
    c->onContextMenuCommand = "showMine";
    c->OnContextMenu(3, 3, handled);
    EXPECT_TRUE(handled);
    ASSERT_EQ(root->received.size(), 1u);
    EXPECT_EQ(root->received[0], "showMine");
}

// No value is set and Refresh is not called: the table, the label and the bar come from hosting
// alone.
TEST_F(DataFieldItem, ControlProgressFieldIsALabelOverABar) {
    auto* c = new TUserControlPolivalentDataItem(App());
    c->field = 2103;
    Host(c);
    EXPECT_EQ(c->layout, kLayoutTable);
    EXPECT_EQ(c->GetChildCount(), 2);
}

} // namespace
