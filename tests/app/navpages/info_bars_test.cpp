// The road information bars in the map page: what the current bar shows for the object, the current street
// and the navigated file; how the next-street bar counts its lines, grows and shrinks on taps and opens the
// text viewer.
#include <gtest/gtest.h>

#include <string>

#include "app/elements/label.h"
#include "app/navpages/info_bars.h"
#include "app/navpages/map_status_controls.h"
#include "tests/app/navpages/map_controls_fixture.h"

namespace {

using mapctl::MapControls;
using mapctl::ObjetoPrueba;

// Finds the two bars in the map page by id and taps them directly. The engine's answers come from
// servicios, by field number, and a bar takes them up when it is refreshed.
class InfoBars : public MapControls {
protected:
    TUserControlMapInfoCurrent* Current() { return Control<TUserControlMapInfoCurrent>("usercontrolMapInfoCurrent"); }
    // The label gets a fixed size of 300 x 40 because the number of lines a text needs depends on
    // its width, and the tests below count those lines.
    TUserControlMapInfoNext* Next() {
        auto* bar = Control<TUserControlMapInfoNext>("usercontrolMapInfoNext");
        if (bar && bar->lblText) bar->lblText->SetBounds(0, 0, 300, 40);
        return bar;
    }
    // A tap on the bar that no child takes.
    static void Tap(TPDAUIEngineElement* bar) {
        bool handled = false;
        bar->OnMouseUp(5, 5, 0, handled);
    }
};

TEST_F(InfoBars, CurrentBarShowsNothingWithoutObjectRoutingOrFile) {
    servicios.fichero = "drive.gpx"; // the setting is off, so the file name does not show
    TUserControlMapInfoCurrent* bar = Current();
    ASSERT_NE(bar, nullptr);
    bar->Refresh();
    EXPECT_FALSE(Shown(bar->lblValue));
    EXPECT_FALSE(Shown(bar->btnMore));
}

TEST_F(InfoBars, CurrentBarShowsWhatTheEngineAndSettingsGive) {
    // The five flags after the name are the inputs, the last three members the expected result.
    // Together the cases fix an order: the object wins over the street even while routing, and the
    // street wins over the file name even with the file setting on.
    struct Caso {
        const char* name;
        bool object, attachments, hideButtons, autoRouting, fileSetting;
        bool label;
        const char* text;
        bool button;
    } casos[] = {
        {"object with attachments", true, true, false, false, false, true, "Casino", true},
        {"attachment buttons hidden", true, true, true, false, false, true, "Casino", false},
        {"object without attachments", true, false, false, true, false, true, "Casino", false},
        {"street while routing", false, false, false, true, true, true, "Boulevard Albert 1er", false},
        {"navigated file", false, false, false, false, true, true, "drive.gpx", false},
    };
    for (const Caso& c : casos) {
        ObjetoPrueba objeto("Casino", c.attachments);
        servicios.campos.clear();
        if (c.object) servicios.Objeto(374, &objeto);
        // Street and file name are offered in every case, so what shows is decided by the object
        // and the settings, not by a missing answer.
        servicios.Texto(46, "Boulevard Albert 1er");
        servicios.fichero = "drive.gpx";
        Config().UIPageMapHideAttachmentButtons = c.hideButtons;
        Config().AutoRouting = c.autoRouting;
        Config().UIPageMapReplaceInfoCurrentCompassByCurrentFileName = c.fileSetting;
        TUserControlMapInfoCurrent* bar = Current();
        ASSERT_NE(bar, nullptr);
        // Hidden beforehand, so a button seen afterwards was shown by this Refresh and not left
        // over from the case before.
        bar->btnMore->visible = 0;
        bar->Refresh();
        EXPECT_EQ(Shown(bar->lblValue), c.label) << c.name;
        EXPECT_STREQ(bar->lblValue->label.c_str(), c.text) << c.name;
        EXPECT_EQ(Shown(bar->btnMore), c.button) << c.name;
        // The fields keep a bare pointer to objeto, which is destroyed at the end of this pass, so
        // they are emptied first.
        servicios.campos.clear();
    }
}

TEST_F(InfoBars, CurrentBarOpensAttachmentsOfTheObjectOnly) {
    // Declared before use in the fields, which hold only pointers to them.
    ObjetoPrueba con("Casino", true), sin("Port", false);
    TUserControlMapInfoCurrent* bar = Current();
    ASSERT_NE(bar, nullptr);
    servicios.Objeto(374, &con);
    // The command is handed straight to the bar, as if its button had raised it, so the button
    // need not be visible.
    TPDAUIEngineCommand more(bar->btnMore, "showMore");
    bar->OnCommand(more);
    ASSERT_EQ(servicios.adjuntosAbiertos.size(), 1u);
    EXPECT_EQ(servicios.adjuntosAbiertos[0], &con);
    // The object is exchanged without a Refresh, so the bar must look it up when the command runs.
    // This one has no attachments, and the count stays at 1.
    servicios.Objeto(374, &sin);
    bar->OnCommand(more);
    EXPECT_EQ(servicios.adjuntosAbiertos.size(), 1u);
}

TEST_F(InfoBars, NextBarTextOfOneLineShowsNoMoreOrLessIcon) {
    // A leading ":" marks plain text; it is taken off before the text goes into the label.
    servicios.Texto(318, ":Rue Grimaldi");
    TUserControlMapInfoNext* bar = Next();
    ASSERT_NE(bar, nullptr);
    bar->Refresh(nullptr);
    EXPECT_EQ(bar->mode, TUserControlMapInfoNext::kModoSiguiente);
    EXPECT_STREQ(bar->lblText->label.c_str(), "Rue Grimaldi");
    EXPECT_EQ(bar->neededLines, 1);
    EXPECT_FALSE(Shown(bar->imbMore));
    EXPECT_FALSE(Shown(bar->imbLess));
    EXPECT_FALSE(Shown(bar->boxMoreLess));
}

TEST_F(InfoBars, NextBarSignpostOfThreeLinesGrowsAndShrinksOnTaps) {
    // "@" separates the sign's lines and "~" parts within a line, so this code needs three lines:
    // B7 with Nice, E80 with Genova, and Monaco Ville.
    servicios.Texto(318, "B7~Nice@E80~Genova@Monaco Ville");
    TUserControlMapInfoNext* bar = Next();
    ASSERT_NE(bar, nullptr);
    widgettest::Canvas canvas(320, 120);
    bar->Refresh(&canvas.device.dc);
    ASSERT_EQ(bar->neededLines, 3);
    EXPECT_TRUE(Shown(bar->signpost));
    EXPECT_FALSE(Shown(bar->lblText));
    // One line shown of three.
    bar->lines = 1;
    bar->expanded = false;
    bar->Refresh(&canvas.device.dc);
    EXPECT_TRUE(Shown(bar->imbMore));
    EXPECT_FALSE(Shown(bar->imbLess));
    // The first tap goes from one line to the three needed and swaps the icons; the second goes
    // back to one. Three lines are within UIInfoNextMaxLines, which the fixture sets to 3, so the
    // text viewer stays closed.
    Tap(bar);
    EXPECT_EQ(bar->lines, 3);
    EXPECT_FALSE(Shown(bar->imbMore));
    EXPECT_TRUE(Shown(bar->imbLess));
    Tap(bar);
    EXPECT_EQ(bar->lines, 1);
    EXPECT_TRUE(Shown(bar->imbMore));
    EXPECT_TRUE(RegistroPaginasProvisionales().empty());
}

// The skin places the signpost control in the bar: it takes the code and the lines shown, and draws the sign
// (its white box) where the bar lays it out.
TEST_F(InfoBars, NextBarDrawsTheSignpostWithTheSignpostControl) {
    const char* codigo = "B7~Nice@E80~Genova@Monaco Ville";
    servicios.Texto(318, codigo);
    TUserControlMapInfoNext* bar = Next();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->signpostControl, nullptr);
    widgettest::Canvas canvas(800, 480);
    bar->Refresh(&canvas.device.dc);
    EXPECT_EQ(bar->signpostControl->lineCount, bar->lines);
    bar->lines = 1;
    bar->expanded = false;
    bar->Refresh(&canvas.device.dc);
    EXPECT_STREQ(bar->signpostControl->label.c_str(), codigo);
    EXPECT_EQ(bar->signpostControl->lineCount, 1);
    // The tap alone must pass the new line count on to the signpost control; no Refresh is called
    // here.
    Tap(bar);
    ASSERT_EQ(bar->lines, 3);
    EXPECT_EQ(bar->signpostControl->lineCount, 3);
    // The bar laid out at 360 x 80 and painted at the canvas' corner; the sign's place within it.
    bar->SetBounds(0, 0, 360, 80);
    const TRectIG s = bar->signpostControl->GetScreenRect(), b = bar->GetScreenRect();
    // The sign's rectangle relative to the bar's corner, which matches canvas coordinates because
    // both paints below shift the bar to (0, 0).
    const TRectIG r(s.left - b.left, s.top - b.top, s.right - b.left, s.bottom - b.top);
    ASSERT_GT(r.right - r.left, 0);
    ASSERT_GT(r.bottom - r.top, 0);
    // The bar paints over the white canvas there; only the sign leaves white in the signpost's place.
    widgettest::Canvas conSenyal(360, 80), sinSenyal(360, 80);
    bar->Paint(conSenyal.device.dc, -bar->left, -bar->top);
    // The second paint is the control sample: the same bar with its sign hidden, which must leave
    // no white in that place.
    bar->signpostControl->visible = 0;
    bar->Paint(sinSenyal.device.dc, -bar->left, -bar->top);
    // 0xFFFF is white in RGB565. BoundsOf gives the box around the pixels of that colour within r,
    // and its width is 0 when there are none.
    const TRectIG con = conSenyal.BoundsOf(0xFFFF, r), vacio = sinSenyal.BoundsOf(0xFFFF, r);
    EXPECT_GT(con.right - con.left, 0) << "no sign drawn in the bar";
    EXPECT_EQ(vacio.right - vacio.left, 0) << "the bar does not paint there";
}

TEST_F(InfoBars, NextBarPlainTextOfFiveLinesOpensTheViewer) {
    TUserControlMapInfoNext* bar = Next();
    ASSERT_NE(bar, nullptr);
    // Five words that each take a line of the label (two do not fit in its width).
    std::string text = ":";
    for (int i = 0; i < 5; ++i)
        text += "AvenuePrincesseGrace" + std::to_string(i) + " ";
    servicios.Texto(318, text.c_str());
    bar->Refresh(nullptr);
    ASSERT_EQ(bar->neededLines, 5);
    // Five lines are needed but the bar stops at the configured three, and the label is limited to
    // the same number.
    EXPECT_EQ(bar->lines, 3);
    EXPECT_EQ(bar->lblText->maxLines, 3);
    EXPECT_TRUE(Shown(bar->imbMore));
    // The bar is already at its largest and still cannot show everything, so this tap opens the
    // viewer instead of growing, and the bar drops back to one line.
    Tap(bar);
    ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
    const TRegistroPagina& r = RegistroPaginasProvisionales()[0];
    EXPECT_EQ(r.clase, "TPageTextViewer");
    EXPECT_TRUE(r.shown);
    EXPECT_FALSE(r.modal);
    ASSERT_EQ(r.args.size(), 3u);
    // The viewer receives the whole text, not the three lines shown, and without the leading ":".
    EXPECT_EQ(std::get<std::string>(r.args[1]), text.substr(1));
    EXPECT_EQ(std::get<int64_t>(r.args[2]), 0);
    EXPECT_EQ(bar->lines, 1);
}

TEST_F(InfoBars, NextBarFallsBackToTheNextStreetTextThenToEmpty) {
    TUserControlMapInfoNext* bar = Next();
    ASSERT_NE(bar, nullptr);
    // Field 318 has no answer here, so the bar turns to field 308, whose text is shown as it is,
    // with no ":" to remove.
    servicios.Texto(308, "Avenue de la Costa");
    bar->Refresh(nullptr);
    EXPECT_EQ(bar->mode, TUserControlMapInfoNext::kModoTexto);
    EXPECT_STREQ(bar->lblText->label.c_str(), "Avenue de la Costa");
    // With both fields gone the label must be emptied too, or the old street would stay on screen.
    servicios.campos.clear();
    bar->Refresh(nullptr);
    EXPECT_EQ(bar->mode, TUserControlMapInfoNext::kModoVacio);
    EXPECT_TRUE(bar->lblText->label.IsEmpty());
}

TEST_F(InfoBars, NextBarInDataFieldModeIgnoresTapsAndShowsNoIcons) {
    TUserControlMapInfoNext* bar = Next();
    ASSERT_NE(bar, nullptr);
    // Set before Refresh, which then gives the bar as many lines as the text needs instead of
    // stopping at UIInfoNextMaxLines.
    bar->dataFieldMode = true;
    std::string text = ":";
    for (int i = 0; i < 5; ++i)
        text += "AvenuePrincesseGrace" + std::to_string(i) + " ";
    servicios.Texto(318, text.c_str());
    bar->Refresh(nullptr);
    EXPECT_EQ(bar->lines, bar->neededLines);
    // The same kind of text opened the viewer in the normal mode; here a tap must change neither
    // the lines nor the opened pages.
    const int before = bar->lines;
    Tap(bar);
    EXPECT_EQ(bar->lines, before);
    EXPECT_FALSE(Shown(bar->imbMore));
    EXPECT_FALSE(Shown(bar->imbLess));
    EXPECT_TRUE(RegistroPaginasProvisionales().empty());
}

TEST_F(InfoBars, NextBarTakesHugeSignpostsAndTexts) {
    TUserControlMapInfoNext* bar = Next();
    ASSERT_NE(bar, nullptr);
    widgettest::Canvas canvas(320, 120);
    std::string signpost(10000, 'x');
    // Puts a separator every 13 characters. The step is odd, so the positions alternate between
    // odd and even and so do the signs: 7 gets "@", 20 gets "~", 33 gets "@".
    for (size_t i = 7; i < signpost.size(); i += 13)
        signpost[i] = i % 2 ? '@' : '~';
    servicios.Texto(318, signpost.c_str());
    bar->Refresh(&canvas.device.dc);
    EXPECT_GE(bar->neededLines, 1);
    bar->Paint(canvas.device.dc, 0, 0);
    // One word of 10000 letters, with no space at which a line could break. The exact count of
    // lines is left open; what must hold is at least one line needed and no more than three shown.
    servicios.Texto(318, (":" + std::string(10000, 'y')).c_str());
    bar->Refresh(&canvas.device.dc);
    EXPECT_GE(bar->neededLines, 1);
    EXPECT_LE(bar->lines, 3);
}

} // namespace
