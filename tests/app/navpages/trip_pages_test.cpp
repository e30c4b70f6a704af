// The recording-control, destination, trip computer and radars pages: their field boxes built from the skin's
// templates, the recording buttons by state, and their commands.
#include "app/navpages/trip_pages.h"

#include <set>

#include "app/navpages/data_field_boxes.h"
#include "app/navpages/radars_page.h"
#include "app/navpages/status_common.h"
#include "model/elements/element.h"
#include "model/fields/field_catalogue.h"
#include "tests/app/navpages/status_fixture.h"

namespace {

using statustest::Label;

// Checks four pages that show data fields in boxes built from skin templates, where a box's
// tagValue is its field number, or -1 when it has none. Tests set field values, settings or the
// skin style first, open the page, then find labels inside the boxes by element id and compare
// them with the field catalogue or fixed texts. The box builder and the radars page's fill step
// are also run again after the number of containers or slots is changed. Commands are checked
// through the application's list of run commands or through the pages left open.
TPDAUIEngineElement* In(TPDAUIEngineElement* box, const char* id) {
    auto* b = dynamic_cast<TPDAUIEngineElementBox*>(box);
    return b ? b->FindElementById(id, false) : nullptr;
}

// The title a field's box shows: the abbreviation, with the unit in parentheses when asked.
std::string Titulo(int field, bool withUnit) {
    // The expected title is built from the catalogue, so the tests don't depend on its wording. An
    // abbreviation "X" with unit "km" gives "X (km)"; a null or empty unit adds no parentheses.
    DString t;
    Abreviacion_Campo(TEnumCampo(field), t);
    const char* unit = Str_Unidad_Campo(TEnumCampo(field));
    std::string s = t.c_str();
    if (withUnit && unit && *unit) s += std::string(" (") + unit + ")";
    return s;
}

class ControlPage : public statustest::StatusPages {
protected:
    TPageControl3* Open() { return Show(new TPageControl3(maptest::App())); }
    // The row must be a box that has a child i. If that child has no lblLabel, In gives null and
    // Label turns it into "(none)".
    static const char* RowLabel(TPDAUIEngineElement* row, int i) {
        auto* b = dynamic_cast<TPDAUIEngineElementBox*>(row);
        return Label(In(b->ChildAt(i), "lblLabel"));
    }
};

TEST_F(ControlPage, StoppedShowsOnlyTheRecordButton) {
    TPageControl3* page = Open();
    // The fixture's SetUp leaves the recording state at 0, which is why nothing is set here before
    // opening.
    EXPECT_TRUE(page->btnTrackRecord->visible);
    EXPECT_FALSE(page->btnTrackPause->visible);
    EXPECT_STREQ(Label(page->lblTrackStatus), "{H1110}");
}

TEST_F(ControlPage, PausedShowsResumeOnYellow) {
    Config().GravarTrack_MovingMap = -1;
    TPageControl3* page = Open();
    EXPECT_FALSE(page->btnTrackRecord->visible);
    EXPECT_TRUE(page->btnTrackPause->visible);
    EXPECT_STREQ(Label(page->btnTrackPause), "{H1218}");
    EXPECT_STREQ(page->btnTrackPause->background[kStateNormal].image.c_str(), "commonButtonYellow");
    // Focus and hover share the Focused image; pressed and disabled have their own. All five must
    // change together, or the button would turn back to another colour when touched.
    EXPECT_STREQ(page->btnTrackPause->background[kStateFocus].image.c_str(), "commonButtonYellowFocused");
    EXPECT_STREQ(page->btnTrackPause->background[kStateHover].image.c_str(), "commonButtonYellowFocused");
    EXPECT_STREQ(page->btnTrackPause->background[kStatePressed].image.c_str(), "commonButtonYellowPressed");
    EXPECT_STREQ(page->btnTrackPause->background[kStateDisabled].image.c_str(), "commonButtonYellowDisabled");
    EXPECT_STREQ(Label(page->lblTrackStatus), "{H1109}");
}

TEST_F(ControlPage, IntervalModeThreeAndHiddenTrackBox) {
    Config().Modo_Intervalo_Grabacion = 3;
    TPageControl3* page = Open();
    EXPECT_FALSE(page->btnTrackRecord->enabled);
    EXPECT_FALSE(page->btnTrackPause->enabled);
    Config().UIPageStatusHideTrackLogButtons = true;
    // Refresh is called directly here; the page must apply the setting without being reopened.
    page->Refresh();
    EXPECT_FALSE(page->boxTrack->visible);
    Config().UIPageStatusHideTrackLogButtons = false;
}

TEST_F(ControlPage, FieldBoxesShowValuesOrNotAvailable) {
    // The text wins over the number, so 12 with "12.5" shows "12.5". A text of "--" means not
    // available. An empty text falls back to the number, so 3 shows as "3.0".
    Field(301, 12, "12.5");
    Field(303, 0, "--");
    Field(112, 3, "");
    TPageControl3* page = Open();
    // The layout's title stays; no placeholder text shows at any time.
    EXPECT_STRNE(Label(page->lblTitleTriplog), "titulin Triplog");
    auto* upper = dynamic_cast<TPDAUIEngineElementBox*>(page->boxField);
    ASSERT_EQ(upper->GetChildCount(), 2);
    EXPECT_EQ(upper->ChildAt(0)->tagValue, 301);
    EXPECT_STREQ(RowLabel(page->boxField, 0), "12.5");
    EXPECT_STREQ(RowLabel(page->boxField, 1), "N/A");
    EXPECT_STREQ(RowLabel(page->boxFieldTrack, 0), "3.0");
    EXPECT_STREQ(RowLabel(page->boxFieldTrack, 1), "N/A");
}

TEST_F(ControlPage, RecordOrStopAlreadyOnIsNotSentAgain) {
    TPageControl3* page = Open();
    // 290 is the record command and 291 stop. Both states being on at once is artificial, but lets
    // one page check both guards.
    maptest::App().states[290] = {1, 1, true, true};
    maptest::App().states[291] = {1, 1, true, true};
    Command(page, "trackRecord");
    Command(page, "trackStop");
    EXPECT_TRUE(maptest::App().Ran().empty());
    // With no states set, the same commands must go through, which shows that the empty list above
    // came from the states.
    maptest::App().states.clear();
    Command(page, "trackRecord");
    Command(page, "trackPause");
    Command(page, "trackStop");
    EXPECT_EQ(maptest::App().Ran(), (std::vector<int>{290, 292, 291}));
    // Record is the first command run, and it carries the text "0".
    EXPECT_EQ(maptest::App().ran[0].text, "0");
}

TEST_F(ControlPage, DestinationShowsWhenValid) {
    Field(329, 0, "Monaco");
    Field(346, 0, "12.3 km");
    TPageControl3* page = Open();
    EXPECT_STREQ(Label(page->lblDestination), "Monaco");
    EXPECT_STREQ(Label(page->lblMainField), "12.3 km");
}

class TripPages : public statustest::StatusPages {
protected:
    void TearDown() override {
        // The style flag is set on the application by some tests, so it is put back here, also
        // when a test stops early on a failed assertion.
        maptest::App().newStyleSkin = false;
        StatusPages::TearDown();
    }
    // The template with its containers made n (the skin's have 6).
    static void Containers(TPDAUIEngineElement* pageTemplate, int n) {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // the template unchanged.
        auto* t = dynamic_cast<TPDAUIEngineElementBox*>(pageTemplate);
        ASSERT_NE(t, nullptr);
        ASSERT_GT(t->GetChildCount(), 0);
        // Containers are removed from the end, so those that stay keep their order and position.
        while (t->GetChildCount() > n)
            t->RemoveChild(t->ChildAt(t->GetChildCount() - 1));
        // New containers are copies of the first one, hence the check above that there is at least
        // one.
        while (t->GetChildCount() < n)
            t->AddChild(t->ChildAt(0)->Clone());
    }
};

TEST_F(TripPages, TripComputerFillsTheTemplatesContainers) {
    TPageTriplog3* page = Show(new TPageTriplog3(maptest::App()));
    ASSERT_EQ(page->boxes.size(), 6u);
    const int expected[] = {65, 346, 124, 83, 306, 326};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(page->boxes[i]->tagValue, expected[i]) << i;
    // Four containers: the first four fields.
    Containers(page->boxPageTemplate9, 4);
    std::vector<TPDAUIEngineElement*> boxes, empty;
    data_field_boxes::TEstiloCaja style;
    // The 8 caps the boxes built. With four containers, four boxes are made and no container is
    // left over, so the list of empty ones stays empty.
    data_field_boxes::ConstruyeCarta(maptest::App(), page->boxPageTemplate9, page->boxSlider, page->boxFieldTemplate,
                                     TPageTriplog3::kCampos, 8, style, boxes, &empty);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[3]->tagValue, 83);
    EXPECT_TRUE(empty.empty());
    // Ten: six fields, two empty boxes (field -1, no title, no units) and two empty containers.
    Containers(page->boxPageTemplate9, 10);
    // Cleared so that the count below covers only the second build.
    boxes.clear();
    data_field_boxes::ConstruyeCarta(maptest::App(), page->boxPageTemplate9, page->boxSlider, page->boxFieldTemplate,
                                     TPageTriplog3::kCampos, 8, style, boxes, &empty);
    // Ten containers hit the cap: six fields, then two boxes with field -1 to reach 8, and the
    // remaining 2 containers go to the empty list.
    ASSERT_EQ(boxes.size(), 8u);
    EXPECT_EQ(boxes[6]->tagValue, -1);
    EXPECT_EQ(boxes[7]->tagValue, -1);
    EXPECT_FALSE(In(boxes[7], "lblTitle")->visible);
    EXPECT_FALSE(In(boxes[7], "lblUnits")->visible);
    EXPECT_EQ(empty.size(), 2u);
}

TEST_F(TripPages, UnitsByTheSkinsStyle) {
    TPageTriplog3* classic = Show(new TPageTriplog3(maptest::App()));
    for (TPDAUIEngineElement* box : classic->boxes) {
        const int f = box->tagValue;
        const char* unit = Str_Unidad_Campo(TEnumCampo(f));
        EXPECT_EQ(std::string(Label(In(box, "lblTitle"))), Titulo(f, false)) << f;
        // The unit label is hidden for a field without a unit, and for field 346 even when the
        // catalogue has one.
        const bool unitShown = unit && *unit && f != 346;
        EXPECT_EQ(In(box, "lblUnits")->visible != 0, unitShown) << f;
        if (unitShown) {
            EXPECT_STREQ(Label(In(box, "lblUnits")), unit) << f;
        }
    }
    // The flag is set before the second page is created, since the boxes are built while the page
    // is opened.
    maptest::App().newStyleSkin = true;
    TPageTriplog3* newStyle = Show(new TPageTriplog3(maptest::App()));
    bool someUnit = false;
    for (TPDAUIEngineElement* box : newStyle->boxes) {
        const int f = box->tagValue;
        const char* unit = Str_Unidad_Campo(TEnumCampo(f));
        someUnit = someUnit || (unit && *unit);
        EXPECT_EQ(std::string(Label(In(box, "lblTitle"))), Titulo(f, true)) << f;
    }
    // If no field had a unit, the titles with and without units would be equal and the loop would
    // prove nothing.
    EXPECT_TRUE(someUnit);
}

TEST_F(TripPages, ReturnToMapClosesEveryPageAtOnce) {
    Show(new executor_test::PaginaEco());
    Show(new TPageDestination3(maptest::App()));
    TPageTriplog3* page = Show(new TPageTriplog3(maptest::App()));
    // The main page at the root, the echo page, the destination page and the trip computer.
    ASSERT_EQ(engine->pages.Count(), 4);
    Command(page, "returnToMap");
    // The command only marks pages for closing; they leave the list here, and the one left is the
    // root.
    engine->CloseMarkedPages(false);
    EXPECT_EQ(engine->pages.Count(), 1);
}

TEST_F(TripPages, DestinationAlwaysShowsItsFourFields) {
    TPageDestination3* page = Show(new TPageDestination3(maptest::App()));
    ASSERT_EQ(page->boxes.size(), 4u);
    const int expected[] = {301, 303, 305, 338};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(page->boxes[i]->tagValue, expected[i]);
        EXPECT_EQ(std::string(Label(In(page->boxes[i], "lblTitle"))), Titulo(expected[i], false));
    }
    // The classic page stays open below; the second page is built in the new style, so only its
    // titles carry units.
    maptest::App().newStyleSkin = true;
    TPageDestination3* newStyle = Show(new TPageDestination3(maptest::App()));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(Label(In(newStyle->boxes[i], "lblTitle"))), Titulo(expected[i], true));
    // The command must be reported as handled and also close the page it was sent to.
    EXPECT_EQ(Command(newStyle, "goToDestinationPage"), 1);
    EXPECT_TRUE(newStyle->closing);
}

class RadarsPage : public statustest::StatusPages {};

TEST_F(RadarsPage, ExtraSlotsGetEmptyFieldsAndFewerSlotsTheFirstFields) {
    TPageRadars* page = Show(new TPageRadars(maptest::App()));
    // The skin has eleven slots for ten fields.
    ASSERT_EQ(page->boxes.size(), 11u);
    // Ten fields in slot order, then -1 for the eleventh slot, which has no field left.
    const int expected[] = {47, 352, 351, 319, 21, 98, 379, 306, 41, 86, -1};
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(page->boxes[i]->tagValue, expected[i]) << i;
    // Keep three slots: the first three fields.
    std::vector<TPDAUIEngineElement*> slots;
    // Slots are found by class name, any of the four template classes.
    data_field_boxes::ElementosDeClase(
        page, {"boxFieldTemplate1", "boxFieldTemplate2", "boxFieldTemplate3", "boxFieldTemplate4"}, slots);
    // Without a template class, a slot is no longer found by the next fill, so blanking from index
    // 3 on leaves three.
    for (size_t i = 3; i < slots.size(); ++i)
        slots[i]->className = "";
    // Emptied first so that the size checked below counts only the new fill.
    page->boxes.clear();
    page->FillDataFields();
    ASSERT_EQ(page->boxes.size(), 3u);
    EXPECT_EQ(page->boxes[0]->tagValue, 47);
    EXPECT_EQ(page->boxes[2]->tagValue, 351);
}

TEST_F(RadarsPage, BistableBoxesFollowTheManoeuvreObject) {
    TPageRadars* page = Show(new TPageRadars(maptest::App()));
    // The first call settles the initial state, so the relayout count taken next is a steady
    // baseline.
    page->UpdateBistables();
    const int before = page->relayouts;
    EXPECT_TRUE(page->boxBiestable1->visible);
    EXPECT_FALSE(page->boxBiestable2->visible);
    // The result tells whether anything changed; an unchanged state must not cause another
    // relayout.
    EXPECT_FALSE(page->UpdateBistables());
    EXPECT_EQ(page->relayouts, before);
    // The object lives on the stack and the application keeps its address, so the entry has to be
    // removed before the test ends.
    TElementoGPS objeto(TTipoObjetoGPS(1), nullptr);
    Field(319, 1);
    maptest::App().fieldObjects[319] = &objeto;
    // Field 319 now has an object, so the two boxes swap and exactly one relayout follows. The
    // repeated call below must add none.
    EXPECT_TRUE(page->UpdateBistables());
    EXPECT_FALSE(page->boxBiestable1->visible);
    EXPECT_TRUE(page->boxBiestable2->visible);
    EXPECT_EQ(page->relayouts, before + 1);
    EXPECT_FALSE(page->UpdateBistables());
    EXPECT_EQ(page->relayouts, before + 1);
    maptest::App().fieldObjects.clear();
}

TEST_F(RadarsPage, StatusPageOpensWithItsReply) {
    TPageRadars* page = Show(new TPageRadars(maptest::App()));
    Command(page, "showStatusPage");
    Command(page, "quit");
    // showStatusPage runs 600 and quit runs 506, the same command that showPagePower runs on the
    // new-style status page.
    EXPECT_EQ(maptest::App().Ran(), (std::vector<int>{600, 506}));
}

} // namespace
