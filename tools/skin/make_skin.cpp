// Writes the program's default skin, its splash pictures and its licence text.
//
// Usage: orvan_make_skin PROGRAM_FOLDER [DEBIAN_PACKAGE...]
//
// Writes PROGRAM_FOLDER/symbols/skins/default/ (skin.xml of the skin version the program requires,
// styles.css, the page descriptions pageHelpAbout.xml, pageMain.xml, pageMainLandscape.xml,
// pageProperties3.xml and pageMapToolbar.xml, the command icons commonCommandN[Pressed|Disabled].png and
// their strip toolbar_orvan_sv.png, commonCheckBoxSmall.png and commonSeparatorBackground.png),
// PROGRAM_FOLDER/symbols/internal/pageSplashNormal[Square|Landscape].qbmp (each drawn as SVG, rendered by
// the engine's SVG plug-in over librsvg, saved with its QBMP writer), the icon strips buttonsCampos24.png and
// elements32_zq.png (Adwaita symbolic icons on tiles) and PROGRAM_FOLDER/licenses.txt
// (the copyright file of every package named, from /usr/share/doc); the check box images are PNG files of
// the skin, drawn as SVG too, as are the combo box, list, keyboard, scroll bar, text box error, radio button
// and track bar thumb images.
// Every output is the same on every run.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/buffered_file.h"
#include "graphics/dib.h"
#include "maps/image_plugins.h"
#include "model/commands/command_catalogue.h"
#include "model/fields/field_catalogue.h"
#include "base/vectors.h"
#include "adwaita_symbolic.h"
#include "command_icons.h"

namespace {

// The skin version the program requires (its skin settings carry the same number).
constexpr int kVersionSkin = 440;

// Writes text byte for byte: binary mode keeps the line ends as given and truncation drops what an
// older, longer file held. The result feeds the && chains of the page writers, so a failure prints
// the path and stops the calls that follow in the same chain. No folder is created here, so the
// parent must exist before the call; otherwise the stream does not open and the function returns
// false.
bool Escribe(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    // Closing comes before the test because the stream buffers its output: a full disk may show no
    // earlier than the final flush, and close sets the fail state when that flush fails. A stream
    // that did not open is caught by the same test.
    f.close();
    if (!f) {
        std::fprintf(stderr, "orvan_make_skin: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// ---- Themes: the day palette the pages are written in, and what each theme makes of it. A colour rule
// replaces one colour of an element (text, border or plain background) on every page; an image rule
// recolours the command and menu icons (hsl: the theme's hue and saturation, each pixel's own lightness
// moved by the last figure), so that light icons stay light and dark ones dark in every theme.

// The day palette: page, tiles and rows, buttons, hover and focus, pressed, bars, text, accent, light
// highlight, secondary text, borders, disabled text, links, errors.
constexpr const char* kPaleta[] = {"#1E2A24", "#26352D", "#2E4A3C", "#3A5C4A", "#3F6B55", "#16201B", "#F0F0F0",
                                   "#F2C14E", "#B8D8C0", "#C4DCCB", "#5F7F6B", "#9AA89F", "#9FD4F5", "#F28B82"};
// Derived from the list above, 14 at present, and used as the length of the colour row in a theme.
// A colour appended to the list gives the existing rows a null at their end, which keeps the day
// colour. A colour inserted in the middle shifts the pairing, so the rows need an entry at the
// same place.
constexpr size_t kColoresPaleta = std::size(kPaleta);

// A colour's position is its link to the day palette: colores[i] stands in for kPaleta[i]. A row
// with fewer values than the palette is filled up with nulls, which is how the green theme,
// written with empty braces, ends up without a colour rule. The pointers refer to string literals,
// so a theme owns no memory.
struct TTema {
    // Written unescaped into the name attribute by TemasXml, as the title is into its own, so
    // neither may hold a quote, an ampersand or an angle bracket.
    const char* name;
    const char* title;
    const char* colores[kColoresPaleta]; // the palette's colours in this theme (null: the day colour stays)
    // Copied as it stands into one image rule for each entry of kFamiliasIconos. With null no
    // image rule is written, so the theme leaves the icons as they were drawn.
    const char* filtroIconos;            // the icons' image filter, null for none
};

// Night themes darken every surface and dim the text to a warm grey that still reads at 4.5:1 or more.
constexpr TTema kTemas[] = {
    {"green", "Green", {}, nullptr},
    {"greendark",
     "Green (night)",
     {"#0E1411", "#141D18", "#1B2B23", "#24392E", "#2B4A3B", "#0A0F0C", "#CFC8B6", "#D9A441", "#7E9C86", "#A8B4A4",
      "#3C5244", "#7E897D", "#86AFC9", "#E07A70"},
     "hsl(40,30,-30)"},
    {"blue",
     "Blue",
     {"#1B2430", "#222E3C", "#2A3F57", "#34506E", "#3B5A80", "#141B24", nullptr, nullptr, "#B8CCE4", "#C4D2E4",
      "#5C7591", nullptr, nullptr, nullptr},
     "hsl(210,20,0)"},
    {"bluedark",
     "Blue (night)",
     {"#0D1118", "#131A23", "#1A2635", "#223247", "#283B55", "#090C11", "#CFC8B6", "#D9A441", "#7E92AC", "#A8B0BC",
      "#3A4A5E", "#7E8590", "#86AFC9", "#E07A70"},
     "hsl(40,30,-30)"},
};

// The icon families the themes recolour (bitmap names hold these words).
constexpr const char* kFamiliasIconos[] = {"*commoncommand*", "*pagemenuicon*"};

// Turns kTemas into the themes element that SkinXml places inside skin.xml. Each theme gets its
// colour rules first, in palette order, and then its image rules. The green theme has neither, so
// it comes out as an element with a name and title and nothing inside.
std::string TemasXml() {
    std::ostringstream s;
    s << "  <themes inheritsFromDefaultSkin=\"false\">\n";
    for (const TTema& t : kTemas) {
        s << "    <theme name=\"" << t.name << "\" title=\"" << t.title << "\">\n";
        // One rule is written for a colour that differs and none for a null. The blue theme leaves
        // five entries null (both light text and accent, disabled text, links and errors), so it
        // writes nine colour rules; the two night themes fill the row and write fourteen. The day
        // colour is the search key, so a colour spelled differently in a page or style would not
        // be named by a rule.
        for (size_t i = 0; i < kColoresPaleta; ++i)
            if (t.colores[i])
                s << "      <themerule type=\"color\" color=\"" << kPaleta[i] << "\" replaceby=\"" << t.colores[i]
                  << "\" break=\"true\"/>\n";
        // The filter is repeated once per icon family because a rule carries a single name
        // pattern: a theme with a filter gets two image rules, one for the command icons and one
        // for the menu icons.
        if (t.filtroIconos)
            for (const char* familia : kFamiliasIconos)
                s << "      <themerule type=\"image\" image=\"" << familia << "\" filters=\"" << t.filtroIconos
                  << "\" break=\"true\"/>\n";
        s << "    </theme>\n";
    }
    // The two leading spaces match the indentation of the other settings, since this text is
    // inserted into the skin element without further formatting.
    s << "  </themes>\n";
    return s.str();
}

// The settings rely on other steps of the run: the png extension is the one SkinImage gives its
// files, and the skinPreview picture named in the first element is written by SettingsPages. The
// themes come last, as finished text from TemasXml. SkinNocheXml writes the same version constant,
// so both skins move together when it changes.
std::string SkinXml() {
    std::ostringstream s;
    s << "<skin version=\"" << kVersionSkin << "\" author=\"OrvanDuvari\" title=\"Default\" "
      << "description=\"The skin every other skin falls back on\" image=\"skinPreview\">\n"
      << "  <fontName value=\"arial\"/>\n"
      << "  <bitmapExtension value=\"png\"/>\n"
      << "  <soundClick value=\"soundClick\"/>\n"
      << "  <carMapPosition value=\"50;70\"/>\n"
      << "  <carMapPosition3D value=\"50;80\"/>\n"
      << "  <carMapPositionFullScreen value=\"50;70\"/>\n"
      << "  <carMapPosition3DFullScreen value=\"50;80\"/>\n"
      << "  <screenPageTransitionsEnabled value=\"true\"/>\n"
      << TemasXml() << "</skin>\n";
    return s.str();
}

// The default skin's look: dark green-grey pages with light text. Every text is at least 14 pixels high
// (the sizes below are font pixel heights) and every text colour has a contrast of at least 4.5:1 with the
// background it is drawn on, in each state (the skin's test measures both over every page). Scroll bars are
// the classic kind (square arrow buttons over a track with a thumb), so their arrows keep their shape: every
// element that scrolls says so (lists, menus, repeaters, boxes), since the auto mode would stretch the arrows
// over half the bar wherever a mouse is.
std::string StylesCss() {
    // The colours are spelled as in kPaleta because the theme rules find them by that value. Four
    // are not in the palette, #10160F, #1E3A2C, #8A9A90 and #FFFFFF, so no theme rule replaces
    // them and text in those colours must suit the backgrounds of the other themes as well.
    // SettingsPages appends more rules to this text, so it has to end with a closed rule and a
    // line break.
    return "/* The default skin's look: dark pages, light text. */\n"
           "page {background:#1E2A24;foreground:#F0F0F0;fontName:arial;fontSize:16;}\n"
           "label {foreground:#F0F0F0;fontSize:15;}\n"
           "anchor {fontSize:15;foreground:#9FD4F5;}\n"
           "button {fontSize:16;foreground:#F0F0F0;foregroundPressed:#10160F;foregroundDisabled:#9AA89F;"
           "foregroundFocus:#F0F0F0;foregroundHover:#F0F0F0;"
           "background:#2E4A3C;backgroundPressed:#B8D8C0;backgroundHover:#3A5C4A;backgroundFocus:#3A5C4A;"
           "backgroundDisabled:#26352D;border:Solid 1 #5F7F6B;borderFocus:Solid 2 #F2C14E;minimumHeight:36;"
           "minimumWidth:44;}\n"
           "checkbox {fontSize:15;foreground:#F0F0F0;foregroundDisabled:#9AA89F;minimumHeight:32;}\n"
           "listbox {fontSize:16;background:#1E2A24;foregroundItem:#F0F0F0;foregroundItemFocus:#10160F;"
           "foregroundItemHover:#F0F0F0;foregroundItemPressed:#10160F;foregroundItemDisabled:#9AA89F;"
           "foregroundItemDescription:#C4DCCB;foregroundItemFocusDescription:#1E3A2C;"
           "foregroundItemPressedDescription:#1E3A2C;backgroundItem:#26352D;backgroundItemFocus:#B8D8C0;"
           "backgroundItemHover:#3A5C4A;backgroundItemPressed:#F2C14E;backgroundItemDisabled:#1E2A24;"
           "backgroundItemH:#26352D;backgroundItemFocusH:#B8D8C0;backgroundItemHoverH:#3A5C4A;"
           "backgroundItemPressedH:#F2C14E;backgroundItemDisabledH:#1E2A24;paddingItem:6;marginItemBottom:1;"
           "minimumItemHeight:44;scrollmode:default;}\n"
           "box {scrollmode:default;}\n"
           "repeater {scrollmode:default;}\n"
           "combobox {fontSize:16;foreground:#F0F0F0;foregroundDisabled:#9AA89F;background:#2E4A3C;"
           "backgroundFocus:#3A5C4A;border:Solid 1 #5F7F6B;borderFocus:Solid 2 #F2C14E;padding:6;minimumHeight:36;}\n"
           "keyboardbox {fontSize:18;foreground:#F0F0F0;foregroundPressed:#10160F;foregroundDisabled:#8A9A90;"
           "background:#2E4A3C;backgroundPressed:#B8D8C0;backgroundFocus:#3A5C4A;backgroundDisabled:#26352D;"
           "border:Solid 1 #5F7F6B;borderFocus:Solid 2 #F2C14E;padding:2;}\n"
           "menu {background:#26352D;border:Solid 1 #5F7F6B;scrollmode:default;}\n"
           "menuitem {fontSize:16;foreground:#F0F0F0;foregroundPressed:#10160F;foregroundDisabled:#9AA89F;"
           "background:#26352D;backgroundPressed:#B8D8C0;backgroundHover:#3A5C4A;backgroundFocus:#3A5C4A;"
           "backgroundDisabled:#26352D;minimumHeight:40;padding:4;paddingInner:6;}\n"
           "toolbar {background:#1E2A24;backgroundSubMenu:#26352D;paddingSubMenu:2;}\n"
           "separator {border:Solid 1 #5F7F6B;}\n"
           "textbox {fontSize:16;foreground:#F0F0F0;foregroundFocus:#FFFFFF;foregroundHover:#F0F0F0;"
           "foregroundDisabled:#9AA89F;background:#26352D;backgroundFocus:#2E4A3C;backgroundHover:#2E4A3C;"
           "backgroundDisabled:#1E2A24;border:Solid 1 #5F7F6B;borderFocus:Solid 2 #F2C14E;"
           "borderHover:Solid 1 #B8D8C0;padding:6;minimumHeight:36;}\n"
           "radiobutton {fontSize:15;foreground:#F0F0F0;foregroundDisabled:#9AA89F;minimumHeight:32;}\n"
           "progressbar {foreground:#F2C14E;background:#26352D;border:Solid 1 #5F7F6B;minimumHeight:12;}\n"
           "trackbar {image:trackBarThumb;background:#26352D;backgroundFocus:#2E4A3C;minimumHeight:32;}\n"
           "tabboxbutton {fontSize:15;foreground:#F0F0F0;foregroundPressed:#10160F;background:#26352D;"
           "backgroundPressed:#B8D8C0;backgroundHover:#3A5C4A;border:Solid 1 #5F7F6B;minimumHeight:36;}\n"
           "sliderlabel {foreground:#F0F0F0;fontSize:15;}\n"
           "splitter {background:#5F7F6B;backgroundPressed:#F2C14E;}\n"
           ".version {fontSize:18;fontBold:true;}\n"
           ".status {fontSize:15;foreground:#C4DCCB;}\n"
           ".popup {background:#26352D;border:Solid 2 #5F7F6B;padding:8;}\n"
           ".dialog {background:#1E2A24;}\n"
           ".dialogTitle {fontSize:18;fontBold:true;foreground:#F2C14E;}\n"
           ".dialogText {fontSize:16;foreground:#F0F0F0;}\n"
           ".dialogSeconds {fontSize:15;foreground:#C4DCCB;}\n"
           ".dialogBar {background:#16201B;padding:4;}\n"
           ".menuLabel {fontSize:20;foreground:#F0F0F0;foregroundDisabled:#9AA89F;}\n"
           ".menuRowLabel {fontSize:17;foreground:#F0F0F0;foregroundDisabled:#9AA89F;}\n"
           "button.segment {background:#26352D;backgroundPressed:#3F6B55;foregroundPressed:#F0F0F0;"
           "minimumHeight:44;}\n";
}

// The about page; the splash page shows the same layout.
std::string PageHelpAbout() {
    // The outer Stack puts two boxes on the same area: the picture centred, and the text lines
    // packed to the bottom over it. The parts that do not apply here are present but hidden, so a
    // lookup by id still finds them. Adjacent string literals join into one, which is why a
    // comment can stand in the middle of the markup.
    return "<page id=\"pageHelpAbout\" background=\"#1E2A24\" layout=\"Stack\">\n"
           "  <box layout=\"Vertical\" pack=\"Center\" align=\"Center\">\n"
           "    <imagebox id=\"boxImage\"/>\n"
           "  </box>\n"
           "  <box layout=\"Vertical\" pack=\"End\" padding=\"6\">\n"
           "    <label id=\"lblVersion\" class=\"version\" label=\"\"/>\n"
           "    <label id=\"lblBuildNumber\" label=\"\"/>\n"
           "    <label id=\"lblIBoot\" label=\"\" visible=\"false\"/>\n"
           "    <label id=\"lblExtraData\" label=\"\" visible=\"false\"/>\n"
           "    <label id=\"lblStatus\" class=\"status\" label=\"\"/>\n"
           "    <box layout=\"Horizontal\">\n"
           // The detail images are not in this skin: their buttons stay hidden.
           "      <button id=\"btnDetail1\" label=\"1\" onCommand=\"showDetail1\" visible=\"false\"/>\n"
           "      <button id=\"btnDetail2\" label=\"2\" onCommand=\"showDetail2\" visible=\"false\"/>\n"
           "      <anchor id=\"ancCredits\" label=\"{H595}\" onCommand=\"showCredits\" visible=\"false\"/>\n"
           "      <button id=\"btnClose\" label=\"OK\" onCommand=\"cancel\"/>\n"
           "    </box>\n"
           "  </box>\n"
           "</page>\n";
}

// The properties page: a title bar (the back button, which goes back as the grid's Back does, shows the back
// arrow and, once the page is deeper, the name of the level it goes back to; then the title, in the titles'
// style of the other pages) over the property grid, which the page appends as its last child.
std::string PageProperties3() {
    // The back button names commonGoBack, a picture written by later steps of the run; writing a
    // page does not check that its pictures exist. The title takes the free width with flex and is
    // cut with an ellipsis, so a long level name cannot push the button away. The two tab boxes
    // are empty containers.
    return "<page id=\"pageProperties3\" background=\"#1E2A24\" layout=\"Vertical\">\n"
           "  <box layout=\"Horizontal\" padding=\"4\" paddingInner=\"8\" align=\"Center\">\n"
           "    <button id=\"btnTitleOk\" image=\"commonGoBack\" label=\"\" onCommand=\"cancel\"/>\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{H1459}\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "  </box>\n"
           "  <label id=\"lblCurrentElement\" label=\"\"/>\n"
           "  <box id=\"boxTabButtons\" layout=\"Horizontal\"/>\n"
           "  <box id=\"sliderTabs\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The map tool bar page: a title over the tool bar's commands as a menu.
std::string PageMapToolbar() {
    // The menu takes the height that the title row leaves and scrolls inside it, so a long list of
    // commands does not grow the popup. The cancel button sits in the title row, outside the
    // scrolling part, and stays in reach at any scroll position.
    return "<page id=\"pageMapToolbar\" class=\"popup\" background=\"#1E2A24\" layout=\"Vertical\" padding=\"4\">\n"
           "  <box layout=\"Horizontal\" padding=\"4\">\n"
           "    <label id=\"lblTitle\" label=\"{H1459}\" flex=\"1\"/>\n"
           "    <button id=\"btnCancel\" label=\"X\" onCommand=\"cancel\"/>\n"
           "  </box>\n"
           "  <menu id=\"mnuMenu\" layout=\"VerticalScroll\" flex=\"1\"/>\n"
           "</page>\n";
}

// The root page: the map frame fills it (the data tree's frame joins it with the data tree page).
std::string PageMain(bool landscape) {
    // The two forms differ in the layout direction alone: main writes the vertical one as
    // pageMain.xml and the horizontal one as pageMainLandscape.xml. With flex 1 the map frame
    // fills the page while it is the sole child, and shares the space along that direction once
    // another frame joins.
    std::string s = "<page id=\"pageMain\" background=\"#1E2A24\" layout=\"";
    s += landscape ? "Horizontal" : "Vertical";
    s += "\">\n  <iframe id=\"pageMap\" flex=\"1\"/>\n</page>\n";
    return s;
}

// The splash picture: a dusk sky over two ridges, a track winding up to a flag, and the name.
std::string SplashSvg(int w, int h) {
    // Positions are fractions of w and h, so one drawing serves the portrait, square and landscape
    // pictures that main asks for. Sizes of lines follow the width alone, so they stay in
    // proportion to each other but not to the height.
    std::ostringstream s;
    // The height where the far ridge starts at the left edge; the valley between its two peaks
    // uses 0.95 of it and so lies slightly higher. At a height of 640 that is about 397 and 377.
    const double ridge = h * 0.62;
    // Later shapes cover earlier ones: sky, far ridge, near ridge, track, pole, flag, name. The
    // track ends at 0.35 w and 0.4 h, the foot of the pole, and the flag hangs from the pole's top
    // at 0.3 h. Both ridges pass through the bottom corners so their fill reaches the lower edge.
    // At 480 x 640 the track is 6 wide with dashes of 12 and gaps of 6, and the name is 53 high,
    // the shorter side divided by 9 in whole numbers.
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 " << w
      << " " << h << "\">\n"
      << "<defs><linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
      << "<stop offset=\"0\" stop-color=\"#0E2A47\"/><stop offset=\"1\" "
         "stop-color=\"#3F8F6B\"/></linearGradient></defs>\n"
      << "<rect width=\"" << w << "\" height=\"" << h << "\" fill=\"url(#sky)\"/>\n"
      << "<polygon fill=\"#24553F\" points=\"0," << h << " 0," << ridge << " " << w * 0.35 << "," << h * 0.38 << " "
      << w * 0.6 << "," << ridge * 0.95 << " " << w << "," << h * 0.45 << " " << w << "," << h << "\"/>\n"
      << "<polygon fill=\"#17392A\" points=\"0," << h << " 0," << h * 0.8 << " " << w * 0.45 << "," << h * 0.6 << " "
      << w << "," << h * 0.78 << " " << w << "," << h << "\"/>\n"
      << "<path d=\"M " << w * 0.2 << " " << h * 0.95 << " C " << w * 0.5 << " " << h * 0.85 << " " << w * 0.1 << " "
      << h * 0.65 << " " << w * 0.35 << " " << h * 0.4 << "\" stroke=\"#F2C14E\" stroke-width=\"" << w / 80.0
      << "\" fill=\"none\" stroke-dasharray=\"" << w / 40.0 << "," << w / 80.0 << "\"/>\n"
      << "<line x1=\"" << w * 0.35 << "\" y1=\"" << h * 0.4 << "\" x2=\"" << w * 0.35 << "\" y2=\"" << h * 0.3
      << "\" stroke=\"#F0F0F0\" stroke-width=\"" << w / 160.0 << "\"/>\n"
      << "<polygon fill=\"#E4572E\" points=\"" << w * 0.35 << "," << h * 0.3 << " " << w * 0.42 << "," << h * 0.325
      << " " << w * 0.35 << "," << h * 0.35 << "\"/>\n"
      << "<text x=\"" << w / 2 << "\" y=\"" << h * 0.17 << "\" text-anchor=\"middle\" font-family=\"Liberation Sans\" "
      << "font-weight=\"bold\" font-size=\"" << (w < h ? w : h) / 9 << "\" fill=\"#F0F0F0\">OrvanDuvari</text>\n"
      << "</svg>\n";
    return s.str();
}

// Draws the picture as SVG, reads it into an image with the SVG plug-in and stores that image as
// name.qbmp in the internal folder, which must exist by then. Width and height go into the SVG
// text itself, so the picture's size is settled there and not in the reader call.
bool Splash(const std::string& internal, const char* name, int w, int h) {
    const std::string svg = SplashSvg(w, h);
    std::unique_ptr<TPlugInImagen> reader = NuevoPlugInSvg();
    TDibIG image;
    DString error;
    // The reader takes the bytes with their length, so the text's terminating zero plays no part.
    // When it refuses the drawing, error holds its reason and no file has been opened yet, so an
    // older splash picture is left as it was.
    if (!reader->Lee(reinterpret_cast<const uint8_t*>(svg.data()), svg.size(), nullptr, image, error, nullptr)) {
        std::fprintf(stderr, "orvan_make_skin: the SVG reader refused %s: %s\n", name, error.c_str());
        return false;
    }
    const std::string qbmp = internal + "/" + name + ".qbmp";
    TFicheroZVK file;
    // Opening, encoding and closing share one condition so that a failure in any of the three ends
    // in the same message, with error filled by the step that failed. The order matters: the
    // encoder does not run on a file that was not opened, and the close comes after the last byte.
    // Closing counts as a step because it can fail too.
    if (!file.Abre(TStringNomFitx(qbmp.c_str()), TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal,
                   &error) ||
        !image.Guarda_QBMP(file, error, nullptr) || !file.CierraEx(true, &error)) {
        std::fprintf(stderr, "orvan_make_skin: cannot write %s: %s\n", qbmp.c_str(), error.c_str());
        return false;
    }
    return true;
}

// The check box images, 20x20: a white box in a rounded frame (dark grey, orange when focused, filled light
// blue when hovered); the checked image is the whole box with a green tick, since it is drawn over the box.
std::string CheckBoxSvg(const char* frame, const char* fill, bool tick) {
    // The frame is a rectangle inset by 1 with a stroke of 2. SVG centres a stroke on the outline,
    // so it covers 0 to 2 on the left and 18 to 20 on the right, and the frame reaches the
    // picture's edge without being cut.
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" viewBox=\"0 0 20 20\">"
                    "<rect x=\"1\" y=\"1\" width=\"18\" height=\"18\" rx=\"3\" fill=\"";
    s += fill;
    s += "\" stroke=\"";
    s += frame;
    s += "\" stroke-width=\"2\"/>";
    // The tick is added to the same box rather than returned alone, and it is painted last so that
    // it lies over the fill. Its points run from 4.5 to 15.5 across, which with the rounded ends
    // of a 3 wide line stays inside the frame.
    if (tick)
        s += "<path d=\"M 4.5 10.5 L 8.5 14.5 L 15.5 5.5\" fill=\"none\" stroke=\"#208020\" stroke-width=\"3\" "
             "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
    return s + "</svg>\n";
}

// The common way of the skin's pictures: one SVG text goes in, one PNG file comes out, and the
// result joins the && chains of the callers. Fresh plug-ins are made for each call, so nothing
// carries over from one picture to the next. A file of the same name from an earlier step is
// written again, so the later call in main decides what the skin shows.
bool SkinImage(const std::string& skin, const char* name, const std::string& svg) {
    std::unique_ptr<TPlugInImagen> reader = NuevoPlugInSvg();
    std::unique_ptr<TPlugInImagen> writer = NuevoPlugInPng();
    TDibIG image;
    DString error;
    // The name may carry a folder, as in Other_Status/pagemainANTStatus1. The callers that use
    // such names create the folder first, because this function does not.
    const std::string png = skin + "/" + name + ".png";
    // The writer runs only when the reader accepted the SVG, and both report through the same
    // error text. The message therefore names the file but not which of the two steps refused it.
    if (!reader->Lee(reinterpret_cast<const uint8_t*>(svg.data()), svg.size(), nullptr, image, error, nullptr) ||
        !writer->Guarda(image, TStringNomFitx(png.c_str()), error, nullptr)) {
        std::fprintf(stderr, "orvan_make_skin: cannot make %s: %s\n", png.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Focus changes the frame colour and hover the fill, while the geometry stays the same in the four
// pictures. That matters because they take each other's place or lie over one another: a box of
// another size would jump or leave an edge showing.
bool CheckBoxImages(const std::string& skin) {
    return SkinImage(skin, "commonCheckBox", CheckBoxSvg("#404040", "#FFFFFF", false)) &&
           SkinImage(skin, "commonCheckBoxFocus", CheckBoxSvg("#C08000", "#FFFFFF", false)) &&
           SkinImage(skin, "commonCheckBoxHover", CheckBoxSvg("#404040", "#E0F0FF", false)) &&
           SkinImage(skin, "commonCheck", CheckBoxSvg("#404040", "#FFFFFF", true));
}

// An SVG of w x h holding body.
std::string Svg(int w, int h, const std::string& body) {
    // Wraps body unchanged, so it has to be well-formed SVG already. The viewBox equals the pixel
    // size, which makes one unit of the drawing one pixel; strips rely on this when they place a
    // cell at its index times the cell side. An empty body is allowed and gives a fully clear
    // picture, which SvgIcono uses.
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 " << w
      << " " << h << "\">" << body << "</svg>\n";
    return s.str();
}

// A stroked open path.
std::string Stroke(const char* d, const char* colour, int width) {
    // The path is not filled, so a shape closed with Z shows as an outline. Half of the width lies
    // on each side of the path and the rounded ends add as much again: a path that starts at 3
    // with width 2 covers from 2 on. Drawings must keep that distance from the edge.
    std::ostringstream s;
    s << "<path d=\"" << d << "\" fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"" << width
      << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
    return s.str();
}

// A filled path.
std::string Fill(const char* d, const char* colour) {
    // The first literal is made a std::string because two character pointers cannot be added; the
    // rest of the chain then appends to it. Fills have no stroke, so unlike Stroke the painted
    // area ends exactly at the path.
    return std::string("<path d=\"") + d + "\" fill=\"" + colour + "\"/>";
}

// The list, combo box and keyboard images: the combo box's drop-down arrow (16x16), the list's more-items
// chevrons (12x16: right, down when expanded, left for right-to-left lists), the tree expander (two 9x9
// frames side by side: closed, open), the keyboard's capital arrow and back key (24x24), each with
// its pressed variant in the highlight colour.
bool ListAndKeyboardImages(const std::string& skin) {
    // The pressed pictures reuse the path of the normal one in the highlight colour, so a change
    // of shape is made once. Names with the Pressed ending stand beside their plain form; the
    // three chevrons and the tree expander have no pressed form here.
    const char* light = "#F0F0F0";
    const char* highlight = "#F2C14E";
    // The tree's expander is drawn over the bottom-left corner of a row's icon: two 9-pixel frames (closed,
    // open), each a small corner mark in the accent colour that leaves the icon readable, not a box over it.
    auto marca = [&](const char* d) {
        // The thin dark outline separates the mark from whatever icon lies beneath it, since the
        // mark itself is a light amber.
        return std::string("<path d=\"") + d + "\" fill=\"" + highlight + "\" stroke=\"#1E2A24\" stroke-width=\"1\"/>";
    };
    // Both frames are one picture, 18 wide and 9 high. The second triangle is placed 9 units
    // further right by its own coordinates: 1 to 8 in the first frame becomes 10 to 17 in the
    // second, and the middle 4.5 becomes 13.5.
    const std::string expander = marca("M 1 1 L 8 4.5 L 1 8 Z") + marca("M 10 1 L 17 1 L 13.5 8 Z");
    const char* capital = "M 12 3 L 21 12 L 16 12 L 16 20 L 8 20 L 8 12 L 3 12 Z";
    const char* back = "M 8 5 L 21 5 L 21 19 L 8 19 L 2 12 Z";
    const char* cross = "M 11 9 L 17 15 M 17 9 L 11 15";
    // The chain stops at the first picture that cannot be made, and SkinImage has printed its name
    // by then. The pictures before it stay on disk.
    return SkinImage(skin, "commonComboBoxDown", Svg(16, 16, Fill("M 3 5 L 13 5 L 8 11 Z", light))) &&
           SkinImage(skin, "commonComboBoxDownPressed", Svg(16, 16, Fill("M 3 5 L 13 5 L 8 11 Z", highlight))) &&
           SkinImage(skin, "commonMoreItems", Svg(12, 16, Stroke("M 4 3 L 9 8 L 4 13", light, 2))) &&
           SkinImage(skin, "commonMoreItemsExpanded", Svg(12, 16, Stroke("M 2 5 L 6 10 L 10 5", light, 2))) &&
           SkinImage(skin, "commonMoreItemsInverse", Svg(12, 16, Stroke("M 8 3 L 3 8 L 8 13", light, 2))) &&
           SkinImage(skin, "tree_Expander_zq", Svg(18, 9, expander)) &&
           SkinImage(skin, "commonCapital", Svg(24, 24, Stroke(capital, light, 2))) &&
           SkinImage(skin, "commonCapitalPressed", Svg(24, 24, Fill(capital, highlight))) &&
           SkinImage(skin, "commonBackspace", Svg(24, 24, Stroke(back, light, 2) + Stroke(cross, light, 2))) &&
           SkinImage(skin, "commonBackspacePressed", Svg(24, 24, Fill(back, highlight) + Stroke(cross, "#1E2A24", 2)));
}

// The vertical scroll bar's images, 16 pixels wide: a dark tiled background and inner track, square arrow
// buttons with their pressed variants, the thumb's header, middle, footer and grip, the slim track of the
// simple mode, the big round arrows of the touch modes (32x32) and the soft edge shadow of the kinetic mode.
bool ScrollImages(const std::string& skin) {
    // The button face, the pressed face and the round face are each drawn once and combined with
    // an arrow, so the up and down buttons cannot differ in anything but the arrow.
    const char* light = "#F0F0F0";
    const char* button = "<rect x=\"0.5\" y=\"0.5\" width=\"15\" height=\"15\" rx=\"2\" fill=\"#2E4A3C\" "
                         "stroke=\"#5F7F6B\" stroke-width=\"1\"/>";
    const char* buttonPressed = "<rect x=\"0.5\" y=\"0.5\" width=\"15\" height=\"15\" rx=\"2\" "
                                "fill=\"#B8D8C0\" stroke=\"#5F7F6B\" stroke-width=\"1\"/>";
    // The small arrows are filled triangles on the 16 pixel face, the big ones further down are
    // open strokes on the 32 pixel disc. The pressed forms swap a light arrow for a dark one
    // because the pressed faces are light.
    const char* upArrow = "M 4 10 L 8 5 L 12 10 Z";
    const char* downArrow = "M 4 6 L 8 11 L 12 6 Z";
    const char* round = "<circle cx=\"16\" cy=\"16\" r=\"15\" fill=\"#1E2A24\" fill-opacity=\"0.75\" "
                        "stroke=\"#B8D8C0\" stroke-width=\"1\"/>";
    const char* roundPressed = "<circle cx=\"16\" cy=\"16\" r=\"15\" fill=\"#F2C14E\" "
                               "stroke=\"#B8D8C0\" stroke-width=\"1\"/>";
    const char* bigUp = "M 8 20 L 16 10 L 24 20";
    const char* bigDown = "M 8 12 L 16 22 L 24 12";
    // The gradient id s is looked up within the same SVG text, and each picture is read as a
    // document of its own, so the short name cannot meet another one. The shadow fades from half
    // black at the left to nothing at the right.
    const std::string shadow = "<defs><linearGradient id=\"s\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">"
                               "<stop offset=\"0\" stop-color=\"#000000\" stop-opacity=\"0.5\"/>"
                               "<stop offset=\"1\" stop-color=\"#000000\" stop-opacity=\"0\"/></linearGradient>"
                               "</defs><rect width=\"8\" height=\"16\" fill=\"url(#s)\"/>";
    // The thumb is built from three pictures that must join without a seam: header, middle and
    // footer each span 2 to 14 of the 16 pixels and share one colour. The header is round at its
    // top and straight at its bottom, the footer the other way round. The grip picture repeats the
    // middle's rectangle beneath its lines for the same reason.
    return SkinImage(skin, "commonScrollBackground",
                     Svg(16, 16, "<rect width=\"16\" height=\"16\" fill=\"#26352D\"/>")) &&
           SkinImage(skin, "commonScrollInner",
                     Svg(16, 16, "<rect x=\"6\" width=\"4\" height=\"16\" fill=\"#1E2A24\"/>")) &&
           SkinImage(skin, "commonScrollUp", Svg(16, 16, std::string(button) + Fill(upArrow, light))) &&
           SkinImage(skin, "commonScrollUpPressed",
                     Svg(16, 16, std::string(buttonPressed) + Fill(upArrow, "#1E2A24"))) &&
           SkinImage(skin, "commonScrollDown", Svg(16, 16, std::string(button) + Fill(downArrow, light))) &&
           SkinImage(skin, "commonScrollDownPressed",
                     Svg(16, 16, std::string(buttonPressed) + Fill(downArrow, "#1E2A24"))) &&
           SkinImage(skin, "commonScrollUpLarge", Svg(32, 32, std::string(round) + Stroke(bigUp, light, 3))) &&
           SkinImage(skin, "commonScrollUpLargePressed",
                     Svg(32, 32, std::string(roundPressed) + Stroke(bigUp, "#1E2A24", 3))) &&
           SkinImage(skin, "commonScrollDownLarge", Svg(32, 32, std::string(round) + Stroke(bigDown, light, 3))) &&
           SkinImage(skin, "commonScrollDownLargePressed",
                     Svg(32, 32, std::string(roundPressed) + Stroke(bigDown, "#1E2A24", 3))) &&
           SkinImage(skin, "commonScrollTrackHeader",
                     Svg(16, 4, Fill("M 2 4 L 2 3 Q 2 0 5 0 L 11 0 Q 14 0 14 3 L 14 4 Z", "#B8D8C0"))) &&
           SkinImage(skin, "commonScrollTrack",
                     Svg(16, 8, "<rect x=\"2\" width=\"12\" height=\"8\" fill=\"#B8D8C0\"/>")) &&
           SkinImage(skin, "commonScrollTrackFooter",
                     Svg(16, 4, Fill("M 2 0 L 2 1 Q 2 4 5 4 L 11 4 Q 14 4 14 1 L 14 0 Z", "#B8D8C0"))) &&
           SkinImage(skin, "commonScrollTrackBack",
                     Svg(16, 8,
                         "<rect x=\"2\" width=\"12\" height=\"8\" fill=\"#B8D8C0\"/>" +
                             Stroke("M 5 2 L 11 2 M 5 4 L 11 4 M 5 6 L 11 6", "#5F7F6B", 1))) &&
           SkinImage(skin, "commonScrollTrackSimple",
                     Svg(4, 16, "<rect x=\"1\" width=\"2\" height=\"16\" fill=\"#5F7F6B\"/>")) &&
           SkinImage(skin, "commonScrollTransparentVerticalBorder", Svg(8, 16, shadow));
}

// The radio button marks (16x16: open ring, ring with a dot, the highlight ring drawn under the mark while
// focused) and the track bar's thumb (12x24).
bool ChoiceImages(const std::string& skin) {
    // The ring's outer edge lies at 6.5 plus half the stroke, 7.25, inside the 8 available from
    // the centre. The checked picture starts with this same ring, so checking adds a dot without
    // moving the mark.
    const char* ring = "<circle cx=\"8\" cy=\"8\" r=\"6.5\" fill=\"#FFFFFF\" stroke=\"#404040\" stroke-width=\"1.5\"/>";
    // The focus picture is a filled disc of radius 7.5. Drawn beneath the opaque mark, what
    // remains in sight of it is the rim outside 7.25.
    return SkinImage(skin, "commonRadioButton", Svg(16, 16, ring)) &&
           SkinImage(skin, "commonRadioButtonChecked",
                     Svg(16, 16, std::string(ring) + "<circle cx=\"8\" cy=\"8\" r=\"3.5\" fill=\"#2E4A3C\"/>")) &&
           SkinImage(skin, "commonRadioButtonFocus",
                     Svg(16, 16, "<circle cx=\"8\" cy=\"8\" r=\"7.5\" fill=\"#F2C14E\"/>")) &&
           SkinImage(skin, "trackBarThumb",
                     Svg(12, 24,
                         "<rect x=\"1\" y=\"1\" width=\"10\" height=\"22\" rx=\"3\" fill=\"#B8D8C0\" "
                         "stroke=\"#2E4A3C\" stroke-width=\"1\"/>" +
                             Stroke("M 4 9 L 8 9 M 4 12 L 8 12 M 4 15 L 8 15", "#2E4A3C", 1)));
}

// The text box's error background, a nine-slice (16-pixel corners): a red field in a rounded frame.
bool TextBoxImages(const std::string& skin) {
    // With corners of 16 pixels a 40 pixel side leaves 8 in the middle to stretch. The frame's
    // rounding of 4 lies wholly inside the corners, so it keeps its shape at any text box size,
    // and the inset of 0.5 puts the 1 pixel frame on whole pixels.
    return SkinImage(skin, "commonTextBoxBackgroundError",
                     Svg(40, 40,
                         "<rect x=\"0.5\" y=\"0.5\" width=\"39\" height=\"39\" rx=\"4\" "
                         "fill=\"#B03A2E\" stroke=\"#F2C14E\" stroke-width=\"1\"/>"));
}

std::string Licencias(int argc, char** argv) {
    // Builds the text in memory and leaves the writing to Escribe. With no package named on the
    // command line the result is the introduction alone.
    std::string text = "OrvanDuvari uses the following libraries and fonts. Their copyright notices and licences "
                       "follow, as their Debian packages give them.\n";
    // The first two arguments are the program's name and the target folder, so the packages start
    // at index 2. They are written in the order given and without removing duplicates, which makes
    // the output depend on the command line and on the installed files.
    for (int i = 2; i < argc; ++i) {
        std::ifstream f(std::string("/usr/share/doc/") + argv[i] + "/copyright", std::ios::binary);
        if (!f) continue;
        std::ostringstream body;
        // The whole file is read before its heading is added, and it is inserted unchanged,
        // whatever its length or line ends.
        body << f.rdbuf();
        text += "\n==== ";
        text += argv[i];
        text += " ====\n\n";
        text += body.str();
    }
    return text;
}

// The status controls of the moving-map page: where each goes ("izquierda" the column under the speed-limit
// sign: the speed with its units label beside the speed-camera bar; "estado" the status line: the reception
// level and the track log's state; "banner" the banner strip above the map, which gives its height back to the
// map when it leaves the layout).
std::string MapPageStatusControls(const std::string& sitio) {
    // The returned text is inserted between other rows of PageMap, so its indentation is that of
    // the place it goes to and it ends with a line break. The box and the label in it carry ids
    // that also have to stay unique within the page.
    if (sitio == "izquierda")
        return "          <box layout=\"Horizontal\" align=\"Start\">\n"
               "            <box id=\"boxVelocity\" layout=\"Vertical\" background=\"#26352D\" padding=\"2\" "
               "minimumWidth=\"72\">\n"
               "              <usercontrol type=\"usercontrolVelocity\" id=\"usercontrolVelocity\" fontSize=\"26\" "
               "fontBold=\"true\" "
               "foreground=\"#F2C14E\" minimumHeight=\"28\"/>\n"
               "              <label id=\"lblPolivalentDataItemUnits\" label=\"\" fontSize=\"14\" "
               "foreground=\"#F0F0F0\" align=\"Center\"/>\n"
               "            </box>\n"
               "            <usercontrol type=\"usercontrolRadarBar\" id=\"usercontrolRadarBar\"/>\n"
               "          </box>\n";
    // Two controls side by side with the same minimum size, so the chip around them in PageMap
    // keeps its height whichever of them has something to show.
    if (sitio == "estado")
        return "        <usercontrol type=\"usercontrolSatellites\" id=\"usercontrolSatellites\" minimumWidth=\"32\" "
               "minimumHeight=\"32\"/>\n"
               "        <usercontrol type=\"usercontrolTriplog\" id=\"usercontrolTriplog\" minimumWidth=\"32\" "
               "minimumHeight=\"32\"/>\n";
    // The banner's height is a share of the screen's mean side: 48 pixels at 800 x 480, 28 at 480 x 272.
    if (sitio == "banner")
        return "  <usercontrol type=\"usercontrolSarvikAds\" id=\"usercontrolSarvikAds\" maximumHeight=\"7.5%\" "
               "background=\"#1E2A24\"/>\n";
    // Another place name gives no text, so a misspelled one leaves the page well formed but
    // without the controls and without a message.
    return std::string();
}

// The map page's data strip template: its container, the template box and one item (title, value, units),
// indent spaces in; the boxes run along layout (the strip under the map, or the column at its right).
std::string PlantillaDatos(int indent, const char* layout, const char* containerExtra) {
    // Holding the layout as a std::string is what lets the lines below be joined with plus; two
    // character pointers could not be added.
    const std::string l = layout;
    // Each line is paired with its nesting level, so the indentation follows from the level and
    // the pairs of opening and closing tags can be checked by number: levels 0 to 4 open a box and
    // close it again in reverse order. containerExtra follows a closing quote directly, so a
    // non-empty one has to start with a space, as the landscape call's minimum width does.
    const std::pair<int, std::string> lineas[] = {
        {0, "<box id=\"boxPolivalentDataTemplateContainer\" layout=\"" + l + "\"" + containerExtra + ">"},
        {1, "<box id=\"boxPolivalentDataTemplate\" layout=\"" + l + "\" flex=\"1\">"},
        {2, "<box layout=\"" + l + "\" flex=\"1\">"},
        {3, "<box id=\"boxPolivalentDataContainer\" layout=\"" + l + "\" flex=\"1\">"},
        {4, "<box id=\"boxPolivalentDataItemTemplate\" layout=\"Vertical\" background=\"#26352D\" padding=\"2\" "
            "flex=\"1\">"},
        {5, "<label id=\"lblPolivalentDataItemTitle\" label=\"\" fontSize=\"14\"/>"},
        {5, "<box id=\"boxPolivalentDataItemValue\" fontSize=\"24\" fontBold=\"true\" foreground=\"#F2C14E\" "
            "flex=\"1\"/>"},
        {5, "<label id=\"lblUnits\" label=\"\" fontSize=\"14\"/>"},
        {4, "</box>"},
        {3, "</box>"},
        {2, "</box>"},
        {1, "</box>"},
        {0, "</box>"},
    };
    std::string s;
    // A level is worth two spaces. With an indent of 12, as the portrait page uses, the title
    // label at level 5 starts after 22 spaces; with the landscape page's indent of 2 it starts
    // after 12.
    for (const auto& [nivel, linea] : lineas)
        s += std::string(size_t(indent + 2 * nivel), ' ') + linea + "\n";
    return s;
}

// What is left of the navigation, in the box that the page shows only while navigating (beside the distance
// to the next manoeuvre): the distance to go, the time to go and the arrival time, each a data-field value
// control, in the yellow of the data strips so that they read apart from the distance to the next manoeuvre.
std::string NavigationToGo() {
    // The text goes into the middle of PageMap, inside the box boxNavigationNextDistance, which
    // starts hidden. These values therefore appear and vanish together with the distance to the
    // next manoeuvre.
    std::ostringstream s;
    // Each value on a darker chip of its own, so that the three never run together.
    s << "          <box id=\"boxNavigationToGo\" layout=\"Horizontal\" padding=\"2\" paddingInner=\"4\">\n";
    // The field number is used twice, as the campo attribute and as the tail of the id, so the
    // three controls get different ids: usercontrolNavigationToGo301, then 303 and 305. The
    // minimum width keeps the chips from changing size as their digits change.
    for (const char* campo : {"301", "303", "305"})
        s << "            <usercontrol type=\"usercontrolPolivalentDataItem\" id=\"usercontrolNavigationToGo" << campo
          << "\" campo=\"" << campo
          << "\" fontSize=\"16\" fontBold=\"true\" foreground=\"#F2C14E\" "
             "background=\"#1E2A24\" padding=\"4\" minimumWidth=\"72\"/>\n";
    // This closes the box opened before the loop; the text has to be balanced because the caller
    // adds its own closing tag right after it.
    s << "          </box>\n";
    return s.str();
}

// The moving-map page: the map fills it; over the map the top tool bar (slid in on a tap), the navigation row,
// the upper data strip, the buttons and the bottom slider (the data bar while the bars are hidden, the
// bottom bar while they show). The landscape variant puts the lower data strip in a column at the right.
std::string PageMap(bool landscape) {
    // One function writes both orientations so that the ids and commands cannot drift apart;
    // landscape changes the direction of the outer box and the place of the lower data strip.
    // Helpers supply whole fragments: the status controls, the values still to go and the data
    // strip template.
    std::ostringstream s;
    // The page starts with bars and a hidden box of templates, then the banner, then a box that
    // holds the map stack. Within the stack the 2D view comes first and the column of bars and
    // buttons second, so the controls lie over the map. In that column the box with flex 1 between
    // the upper strip and the status line takes the free height and pushes the bottom slider to
    // the foot.
    s << "<page id=\"pageMap\" background=\"#1E2A24\" layout=\"Vertical\">\n"
      << "  <box id=\"boxMainFotoView\" layout=\"HorizontalInverted\" background=\"#26352D\" padding=\"2\" "
         "fontSize=\"14\" foreground=\"#F0F0F0\" maximumHeight=\"48\" visible=\"false\"/>\n"
      << "  <box id=\"boxIOS7\" visible=\"false\"/>\n"
      << "  <box id=\"boxSarvikAds\" visible=\"false\"/>\n"
      << "  <box id=\"boxTemplates\" visible=\"false\">\n"
      << "    <menuitem id=\"mniToolbarItemTemplate\"/>\n"
      << "    <menuitem id=\"mniToolbarInferiorItemTemplate\"/>\n"
      << "    <box id=\"ctmContextMenu\"/>\n"
      << "    <box id=\"boxAutoHideMessage\"><label id=\"lblAutoHideMessage\" label=\"\"/></box>\n"
      << "    <box id=\"boxInfoNext\"/>\n"
      << "    <box id=\"boxNextEvent\"/>\n"
      << "    <button id=\"btnPage\" label=\"\"/>\n"
      << "    <button id=\"btnShowPageRadars\" label=\"\" onCommand=\"showPageRadars\"/>\n"
      << "    <button id=\"btnTMCEventsOn\" label=\"\" onCommand=\"showEventsTMCPage\"/>\n"
      << "    <button id=\"btnTMCEventsOff\" label=\"\" onCommand=\"showEventsTMCPage\"/>\n"
      << "  </box>\n"
      // clang-format off
      << MapPageStatusControls("banner")
      << "  <box layout=\"" << (landscape ? "Horizontal" : "Vertical") << "\" flex=\"1\">\n"
      // clang-format on
      << "  <box layout=\"Stack\" flex=\"1\">\n"
      << "    <box id=\"boxGadgetVisor2D\" layout=\"Vertical\" foreground=\"#F0F0F0\"/>\n"
      << "    <box layout=\"Vertical\">\n"
      << "      <sliderbox id=\"sliderTop\" sliderKind=\"VerticalShowHideInverted\" sliderVelocity=\"500\">\n"
      << "        <box id=\"boxTopHidden\" layout=\"Horizontal\"/>\n"
      << "        <box id=\"boxToolbarContainer\" layout=\"Horizontal\" background=\"#1E2A24\" padding=\"2\">\n"
      << "          <toolbar id=\"tlbMainToolBar\" layout=\"Horizontal\" flex=\"1\"/>\n"
      << "          <button id=\"btnChangeViewButtons\" image=\"pageMapChangeView\" onCommand=\"chageViewButtons\"/>\n"
      << "        </box>\n"
      << "      </sliderbox>\n"
      << "      <toolbar id=\"tlbInferiorToolBar\" layout=\"Horizontal\" visible=\"false\"/>\n"
      // The navigation row: the menu button first, at the top left, in sight whether or not a route is
      // followed (the page hides "boxMenu" while navigating, never this button); then the next manoeuvre,
      // which opens the menu too when tapped, its distance and the next street.
      << "      <box id=\"boxNavigation\" layout=\"Horizontal\" padding=\"2\">\n"
      << "        <button id=\"btnNavigationMenu\" image=\"pageMainButtonMenuIcon2\" onCommand=\"showMenu\"/>\n"
      << "        <box id=\"boxNextManuobreContainer\" layout=\"Vertical\" background=\"#26352D\" "
         "onCommand=\"nextManuobreAction\">\n"
      << "          <box id=\"boxNextManuobreContainerHead\" layout=\"Horizontal\"/>\n"
      << "          <box id=\"boxNextManuobre\" layout=\"Horizontal\" minimumHeight=\"40\" minimumWidth=\"60\"/>\n"
      << "        </box>\n"
      << "        <box id=\"boxNavigationNextDistance\" layout=\"Horizontal\" background=\"#26352D\" "
         "visible=\"false\">\n"
      << "          <box id=\"boxNavigationNextDistanceGadget\" layout=\"Horizontal\" fontSize=\"16\" "
         "foreground=\"#F0F0F0\" minimumWidth=\"88\" padding=\"4\"/>\n"
      // clang-format off
      << NavigationToGo()
      << "        </box>\n"
      // clang-format on
      << "        <usercontrol type=\"usercontrolMapInfoNext\" id=\"usercontrolMapInfoNext\" flex=\"1\"/>\n"
      << "        <box id=\"boxMenu\" layout=\"Horizontal\"/>\n"
      << "      </box>\n"
      << "      <box id=\"boxPolivalentDataTemplateSuperior\" layout=\"Horizontal\">\n"
      << "        <box layout=\"Horizontal\" flex=\"1\">\n"
      << "          <box id=\"boxPolivalentDataContainerSuperior\" layout=\"Horizontal\" flex=\"1\">\n"
      << "            <box id=\"boxPolivalentDataItemTemplateSuperior\" layout=\"Vertical\" background=\"#26352D\" "
         "padding=\"2\" flex=\"1\">\n"
      << "              <label id=\"lblPolivalentDataItemTitleSuperior\" label=\"\" fontSize=\"14\"/>\n"
      << "              <box id=\"boxPolivalentDataItemValueSuperior\" fontSize=\"22\" fontBold=\"true\" "
         "foreground=\"#F2C14E\" flex=\"1\"/>\n"
      << "              <label id=\"lblUnitsSuperior\" label=\"\" fontSize=\"14\"/>\n"
      << "            </box>\n"
      << "          </box>\n"
      << "        </box>\n"
      << "      </box>\n"
      // The map's controls between the bars: at the left the speed first, then the speed-limit sign beside the
      // lanes; at the right the view and track buttons beside a column of the compass over the zoom buttons
      // (side by side), so that the whole fits the height a 480 x 272 screen leaves between the bars.
      << "      <box layout=\"Horizontal\" flex=\"1\">\n"
      << "        <box layout=\"Vertical\" flex=\"1\" padding=\"4\">\n"
      << MapPageStatusControls("izquierda")
      << "          <box layout=\"Horizontal\" align=\"Start\" paddingInner=\"4\">\n"
      << "            <usercontrol type=\"usercontrolMaxVelocity\" id=\"usercontrolMaxVelocity\"/>\n"
      << "            <usercontrol type=\"usercontrolLanes\" id=\"usercontrolLanes\" flex=\"1\"/>\n"
      << "          </box>\n"
      << "        </box>\n"
      << "        <box layout=\"Horizontal\" padding=\"4\" paddingInner=\"4\" align=\"Start\">\n"
      << "          <sliderbox id=\"sliderBoxButtons\" sliderKind=\"Vertical\">\n"
      << "            <box layout=\"Vertical\">\n"
      << "              <button id=\"btn2D\" label=\"2D\" onCommand=\"change3Dmode\"/>\n"
      << "              <button id=\"btn3D\" label=\"3D\" onCommand=\"change3Dmode\" visible=\"false\"/>\n"
      << "              <button id=\"btn3DPlus\" label=\"3D+\" onCommand=\"change3Dmode\" visible=\"false\"/>\n"
      << "              <button id=\"btnAutoCenter\" image=\"pageMapAutoCenter\" onCommand=\"changeAutoCenter\"/>\n"
      << "              <button id=\"btnMute\" image=\"pageMapMute\" onCommand=\"muteOnOff\"/>\n"
      << "            </box>\n"
      << "            <box layout=\"Vertical\">\n"
      << "              <button id=\"btnTrackActivate\" image=\"commonCommand453\" onCommand=\"trackActivate\"/>\n"
      << "              <button id=\"btnTrackPause\" image=\"pageStatusTrackPause\" onCommand=\"trackPause\"/>\n"
      << "              <button id=\"btnTrackStop\" image=\"pageStatusTrackStop\" onCommand=\"trackStop\"/>\n"
      << "            </box>\n"
      << "          </sliderbox>\n"
      << "          <box layout=\"Vertical\" align=\"End\">\n"
      << "            <usercontrol type=\"usercontrolCompass\" id=\"usercontrolCompassMap\"/>\n"
      << "            <box id=\"boxContainerZooms\" layout=\"Horizontal\">\n"
      << "              <button id=\"btnZoomOut\" image=\"commonCommand102\" onCommand=\"zoomOut\"/>\n"
      << "              <button id=\"btnZoomIn\" image=\"commonCommand101\" onCommand=\"zoomIn\"/>\n"
      << "            </box>\n"
      << "            <usercontrol type=\"usercontrolFriends\" id=\"usercontrolFriends\"/>\n"
      << "          </box>\n"
      << "        </box>\n"
      << "      </box>\n"
      << "      <box id=\"boxInfocurrent\" layout=\"Horizontal\" padding=\"2\">\n"
      << "        <usercontrol type=\"usercontrolMapInfoCurrent\" id=\"usercontrolMapInfoCurrent\" flex=\"1\"/>\n"
      << "      </box>\n"
      << "      <box id=\"boxScalebar\" layout=\"Horizontal\">\n"
      << "        <usercontrol type=\"usercontrolMapScaleOrStatus\" id=\"usercontrolMapScaleOrStatus\" flex=\"1\"/>\n"
      << "      </box>\n"
      // The status line over the map's foot: the clock and the status icons each on a dark chip of their
      // own (readable over any map), with the map showing between them.
      << "      <box id=\"boxStatusContainer\" layout=\"Horizontal\" padding=\"4\" align=\"Center\">\n"
      << "        <label id=\"lblTime\" label=\"\" background=\"#1E2A24\" foreground=\"#F0F0F0\" padding=\"4\" "
         "fontBold=\"true\"/>\n"
      << "        <box layout=\"Horizontal\" flex=\"1\"/>\n"
      << "        <box layout=\"Horizontal\" background=\"#1E2A24\" padding=\"2\" paddingInner=\"4\">\n"
      << MapPageStatusControls("estado") << "        </box>\n"
      << "      </box>\n"
      << "      <sliderbox id=\"sliderBottom\" sliderKind=\"VerticalShowHide\" sliderVelocity=\"500\">\n"
      << "        <box id=\"boxDatabar\" layout=\"Horizontal\" background=\"#1E2A24\">\n"
      << "          <box id=\"boxChangeView\" layout=\"Vertical\">\n"
      << "            <button id=\"btnChangeView\" label=\"1/1\" onCommand=\"changeView\"/>\n"
      << "          </box>\n"
      << "          <sliderbox id=\"sliderBox\" sliderKind=\"Horizontal\" flex=\"1\">\n";
    // The data strip template must appear once in a page because its boxes carry ids. Portrait
    // writes it here, as a card of the slider; landscape puts an empty card in its place and
    // writes the template further down. This test and the later one on the same flag belong
    // together.
    if (!landscape) {
        s << PlantillaDatos(12, "Horizontal", "");
    } else {
        // The empty box keeps the number of cards in the slider the same in both orientations, so
        // a card has the same position in either.
        s << "            <box id=\"boxDataBarCard\" layout=\"Horizontal\"/>\n";
    }
    s << "            <box id=\"boxHidePolivalentDataTemplateContainer\" layout=\"Horizontal\"/>\n"
      << "            <usercontrol type=\"usercontrolGraficas_2011B\" id=\"usercontrolGraficas_2011B\" "
         "visible=\"false\"/>\n"
      << "          </sliderbox>\n"
      << "        </box>\n"
      << "        <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" background=\"#1E2A24\" "
         "padding=\"2\"/>\n"
      << "      </sliderbox>\n"
      << "    </box>\n"
      << "  </box>\n";
    // In landscape the outer box is horizontal, so the template written after the map stack
    // becomes a column at its right. Its text starts with the attribute's leading space, and its
    // own layout is vertical so that the values run down the column.
    if (landscape) {
        s << PlantillaDatos(2, "Vertical", " minimumWidth=\"150\"");
    }
    // This closes the box opened right after the banner, which had to stay open until the
    // landscape column was written into it.
    s << "  </box>\n"
      << "</page>\n";
    return s.str();
}

// The images the moving-map page names: its menu, options and zoom-to buttons, the track pause, play and
// stop marks, the view-buttons, centring and sound buttons, the banner's wide background.
bool MapPageImages(const std::string& skin) {
    namespace fs = std::filesystem;
    // The form of create_directories that takes an error code does not throw. The code is not
    // read: the save of the picture below that goes into the folder reports its own failure.
    std::error_code ec;
    fs::create_directories(skin + "/MainMenu", ec);
    // The tile is 30 by 30 at an offset of 1, which leaves a clear pixel around it in the 32 pixel
    // picture. Dark drawings lie on it, so they are readable whatever page colour is behind.
    const std::string tile = "<rect x=\"1\" y=\"1\" width=\"30\" height=\"30\" rx=\"4\" fill=\"#DDE8E0\"/>";
    // Captures the tile by reference and is used within this function alone, so the reference
    // stays valid.
    auto icono = [&](const char* body) { return Svg(32, 32, tile + body); };
    // MainMenu/pageMenuIcon3014 depends on the folder made above. The name commonCommand453
    // follows the pattern that CommandImages writes later in main, so when 453 is among the
    // commands it draws, its picture takes the place of the red disc made here.
    return SkinImage(skin, "pageMainButtonMenuIcon2",
                     icono("<rect x=\"7\" y=\"9\" width=\"18\" height=\"3\" fill=\"#26352D\"/>"
                           "<rect x=\"7\" y=\"15\" width=\"18\" height=\"3\" fill=\"#26352D\"/>"
                           "<rect x=\"7\" y=\"21\" width=\"18\" height=\"3\" fill=\"#26352D\"/>")) &&
           SkinImage(
               skin, "commonOptions",
               icono("<circle cx=\"16\" cy=\"16\" r=\"8\" fill=\"none\" stroke=\"#26352D\" stroke-width=\"4\"/>")) &&
           SkinImage(skin, "MainMenu/pageMenuIcon3014",
                     icono("<circle cx=\"14\" cy=\"14\" r=\"7\" fill=\"none\" stroke=\"#26352D\" stroke-width=\"3\"/>"
                           "<path d=\"M19 19 L26 26\" stroke=\"#26352D\" stroke-width=\"4\"/>")) &&
           SkinImage(skin, "pageStatusTrackPause",
                     icono("<rect x=\"10\" y=\"8\" width=\"4\" height=\"16\" fill=\"#26352D\"/>"
                           "<rect x=\"18\" y=\"8\" width=\"4\" height=\"16\" fill=\"#26352D\"/>")) &&
           SkinImage(skin, "pageStatusTrackPlay", icono("<path d=\"M11 8 L24 16 L11 24 Z\" fill=\"#26352D\"/>")) &&
           SkinImage(skin, "pageStatusTrackStop",
                     icono("<rect x=\"9\" y=\"9\" width=\"14\" height=\"14\" fill=\"#26352D\"/>")) &&
           SkinImage(skin, "pageMapAutoCenter",
                     icono("<circle cx=\"16\" cy=\"16\" r=\"8\" fill=\"none\" stroke=\"#26352D\" stroke-width=\"3\"/>"
                           "<path d=\"M16 4 V28 M4 16 H28\" stroke=\"#26352D\" stroke-width=\"2\"/>")) &&
           SkinImage(skin, "pageMapChangeView",
                     icono("<path d=\"M6 11 H24 L20 7 M26 21 H8 L12 25\" fill=\"none\" stroke=\"#26352D\" "
                           "stroke-width=\"3\"/>")) &&
           SkinImage(skin, "pageMapMute",
                     icono("<path d=\"M7 13 H12 L19 7 V25 L12 19 H7 Z\" fill=\"#26352D\"/>"
                           "<path d=\"M22 12 Q26 16 22 20\" fill=\"none\" stroke=\"#26352D\" stroke-width=\"2\"/>")) &&
           SkinImage(skin, "commonCommand453", icono("<circle cx=\"16\" cy=\"16\" r=\"7\" fill=\"#C0392B\"/>")) &&
           SkinImage(skin, "pageMainMaxVelocity2",
                     Svg(64, 64,
                         "<circle cx=\"32\" cy=\"32\" r=\"30\" fill=\"#FFFFFF\"/>"
                         "<circle cx=\"32\" cy=\"32\" r=\"26\" fill=\"none\" stroke=\"#C0392B\" "
                         "stroke-width=\"6\"/>"));
}

} // namespace

// ---- Icon strips: the data-field icons ("buttonsCampos24", 24x24 cells by the field's icon cell) and the
// object-type icons ("elements32_zq", 32x32 cells by type). Each cell holds an Adwaita symbolic icon
// (adwaita-icon-theme, its copyright file beside the skin) on a light tile, or a generated glyph where no
// icon fits or the theme is not installed.

constexpr const char* kAdwaitaCopyright = adwaita::kCopyright;
// Divisor of the scale factors below: an icon drawn on 16 units fills a side of 32 with a scale of
// 2 and one of 24 with 1.5.
constexpr int kLadoSimbolico = adwaita::kLado;
// Fields are numbered below this; the field strip has as many cells as the largest icon cell asks.
constexpr int kCamposMaximos = 4096;
// Object types are numbered below this.
constexpr int kTiposMaximos = 80;

// Returns the icon with the colours it has in the theme; the strips use it because their tiles are
// light. An empty string means that none of the icon folders gave a drawing.
std::string IconoAdwaita(const char* name) {
    return adwaita::Icono(name);
}

// Unlike IconoAdwaita this replaces the hexadecimal fill and stroke colours by the one given,
// which is what the state colours of the command icons need. The name must not be null, because it
// is joined to a path; SvgIcono tests for that before calling.
std::string SimboloAdwaita(const char* name, const std::string& colour) {
    return adwaita::Simbolo(name, colour);
}

// Drawings of our own on the 16 x 16 grid of the symbolic icons, for what the theme has no icon of: a track
// (a winding line from its start), a route (legs between its points), a map (a folded sheet) and a relief
// (a mountain). Empty for any other name.
std::string GlifoPropio(const std::string& name) {
    // CeldaIcono asks this function first and the theme second, so the names starting with orvan-
    // work in the icon strips. SvgIcono and IconoTintado go to the theme directly and would find
    // no drawing for them.
    constexpr char kTinta[] = "#26352D";
    if (name == "orvan-track")
        return Stroke("M 2.5 13 C 5 8 7 12.5 9 8.5 S 11.5 3.5 13.5 3", kTinta, 2) +
               "<circle cx=\"2.5\" cy=\"13\" r=\"1.8\" fill=\"#26352D\"/>";
    // The legs are one unit wide and the points have a radius of 2, so the points stay visible
    // where two legs meet. Both lists hold the same four places, and moving a point means changing
    // it in the path and in its circle.
    if (name == "orvan-route")
        return Stroke("M 2.5 13 L 6.5 8 L 10 10 L 13.5 3", kTinta, 1) +
               "<g fill=\"#26352D\"><circle cx=\"2.5\" cy=\"13\" r=\"2\"/><circle cx=\"6.5\" cy=\"8\" r=\"2\"/>"
               "<circle cx=\"10\" cy=\"10\" r=\"2\"/><circle cx=\"13.5\" cy=\"3\" r=\"2\"/></g>";
    if (name == "orvan-map")
        return Stroke("M 1.5 3.5 L 5.5 2 L 10.5 3.5 L 14.5 2 L 14.5 12.5 L 10.5 14 L 5.5 12.5 L 1.5 14 Z", kTinta, 1) +
               Stroke("M 5.5 2 L 5.5 12.5 M 10.5 3.5 L 10.5 14", kTinta, 1);
    // A single closed outline with two peaks, 11 units of height filling the 16 wide grid; as a
    // fill it needs no room for a stroke, so it may come within half a unit of the edges.
    if (name == "orvan-relief") return Fill("M 0.5 14 L 6 4.5 L 8.5 8.5 L 10.5 6 L 15.5 14 Z", kTinta);
    return {};
}

// One cell at x: a light tile (none without fondo) with the icon, or with a generated glyph (a ring, numbered
// by its kind).
std::string CeldaIcono(int x, int side, const char* icon, int kind, bool fondo = true) {
    // Draws in cell coordinates from 0 to side and moves the whole group by x, so the drawing code
    // does not need to know which cell it fills. The closing tag is added at the return.
    std::ostringstream s;
    s << "<g transform=\"translate(" << x << " 0)\">";
    if (fondo)
        s << "<rect x=\"1\" y=\"1\" width=\"" << side - 2 << "\" height=\"" << side - 2
          << "\" rx=\"3\" fill=\"#DDE8E0\"/>";
    // A null icon skips both lookups and leaves the drawing empty, which leads to the generated
    // glyph. A name that neither source knows ends there too, so a missing theme changes the look
    // of the strip but does not fail the run.
    std::string drawing = icon ? GlifoPropio(icon) : std::string();
    if (icon && drawing.empty()) drawing = IconoAdwaita(icon);
    // The icon keeps 3 pixels of distance on each side. For a side of 32 the scale is 26 / 16 =
    // 1.625, so the icon covers 3 to 29; for 24 it is 1.125 and for 16 it is 0.625.
    const double scale = double(side - 6) / kLadoSimbolico;
    if (!drawing.empty()) {
        // The fill on the group is inherited by shapes that name no colour; a shape with its own
        // fill keeps it. The translation is written before the scale, so the offset of 3 is in
        // pixels and is not scaled.
        s << "<g transform=\"translate(3 3) scale(" << scale << ")\" fill=\"#26352D\">" << drawing << "</g>";
    } else {
        // The ring's radius is the side over 3.5, about 9.1 for 32, and the spoke goes from the
        // centre for a quarter of the side, 8, so it ends just inside the ring.
        const double c = side / 2.0;
        s << "<circle cx=\"" << c << "\" cy=\"" << c << "\" r=\"" << side / 3.5
          << "\" fill=\"none\" stroke=\"#26352D\" "
          << "stroke-width=\"2\"/>";
        // Kinds differ by the spoke's angle, so that neighbouring cells never look alike.
        s << "<path d=\"M " << c << " " << c << " l " << side / 4.0 << " 0\" stroke=\"#26352D\" stroke-width=\"2\" "
          << "transform=\"rotate(" << (kind * 37) % 360 << " " << c << " " << c << ")\"/>";
    }
    return s.str() + "</g>";
}

// A strip of cells; without a background (fondo false) for a strip the painters tint by its alpha, where an
// opaque cell would come out a plain square.
bool Tira(const std::string& skin, const char* name, int side, int cells, const char* (*icono)(int),
          bool fondo = true) {
    // The cell's index serves three purposes: its place, the argument of the icon lookup and the
    // kind that turns a generated glyph's spoke. The picture's width is the number of cells times
    // the side, so cell i starts at i times side and a reader of the strip can cut it out by that
    // rule.
    std::string body;
    for (int i = 0; i < cells; ++i)
        body += CeldaIcono(i * side, side, icono(i), i, fondo);
    // The strip is rendered as one SVG, so one cell that makes the text malformed would cost the
    // whole strip.
    return SkinImage(skin, name, Svg(side * cells, side, body));
}

// The icon of each cell of the object strip that the data elements name (their GetIcon index): the Adwaita
// icon, or one of our own drawings ("orvan-"); null for a cell no element names (a generated glyph).
struct TCeldaObjeto {
    // Index of the cell in the strip, counted from 0. Numbers from kTiposMaximos up would lie
    // outside the strip and never be asked for.
    int celda;
    const char* icono;
};
// The rows may leave gaps: IconoTipo answers null for a number that is not here and the cell gets
// a generated glyph. If a number stood here twice, the first row would win. The same icon may
// serve several cells, as with the waypoint and track entries.
constexpr TCeldaObjeto kCeldasObjetos[] = {
    {2, "view-grid"},          // a map's tile list
    {3, "orvan-track"},        // a track
    {4, "mark-location"},      // a waypoint file in a folder
    {5, "orvan-route"},        // a route, a file of another kind in a folder
    {6, "view-list-bullet"},   // a layer set, a polyline layer
    {8, "image-x-generic"},    // an attached picture
    {9, "folder"},             // a closed folder or group
    {10, "folder-pictures"},   // the photo set
    {12, "object-select"},     // the current polyline layer
    {13, "orvan-map"},         // a map on a server
    {19, "mark-location"},     // a waypoint without an icon of its own
    {20, "orvan-track"},       // a track segment
    {21, "package-x-generic"}, // an attached 3D model
    {22, "audio-x-generic"},   // an attached sound, a field alarm
    {26, "media-record"},      // the track being recorded
    {28, "orvan-track"},       // the tracks
    {29, "mark-location"},     // the waypoints
    {30, "orvan-route"},       // the routes
    {32, "view-list"},         // the loaded elements
    {35, "system-users"},      // a friend, another list item
    {44, "folder"},            // an element set's root
    {45, "view-list"},         // an element set
    {53, "video-x-generic"},   // an attached video
    {54, "text-x-generic"},    // an attached file of another kind, a list item
    {55, "text-x-generic"},    // a file on a server
    {56, "orvan-track"},       // a track on a server
    {57, "mark-location"},     // waypoints on a server
    {58, "orvan-route"},       // a route on a server
    {59, "folder-documents"},  // a workspace on a server
    {60, "folder-remote"},     // the data on a server
    {61, "orvan-relief"},      // a relief on a server
    {62, "system-users"},      // the friends
    {63, "folder-open"},       // an open folder or group
    {64, "content-loading"},   // an element still loading
};

// A linear search over a short table, called once for each of the strip's 80 cells. Tira takes
// this function by address, so its signature has to stay the same as that of IconoCampo.
const char* IconoTipo(int celda) {
    for (const TCeldaObjeto& c : kCeldasObjetos)
        if (c.celda == celda) return c.icono;
    return nullptr;
}

// The Adwaita icon of a field icon cell, null for a generated glyph.
const char* IconoCampo(int celda) {
    // The strip is indexed by icon cell, not by field, so the field's cell is looked up in the
    // catalogue and compared. If the catalogue moves the field to another cell, the picture moves
    // with it. Other fields that share that cell show the same picture.
    if (celda == IDicon_Campo(TEnumCampo(98))) return "battery-level-50";
    // Tested second: should both fields have the same cell, the picture above is the one used.
    if (celda == IDicon_Campo(TEnumCampo(348))) return "weather-clear-night";
    return nullptr;
}

bool IconStrips(const std::string& skin) {
    // The count is the largest cell index plus one. Starting from 1 keeps the strip from having no
    // width when the catalogue gives no field a cell, and a cell of -1 adds nothing because -1 + 1
    // is below the start.
    int celdas = 1;
    for (int campo = 0; campo < kCamposMaximos; ++campo)
        celdas = std::max(celdas, IDicon_Campo(TEnumCampo(campo)) + 1);
    // Elements that name no icon of their own (the data tree's root, its maps and its reliefs) take the type
    // icon -1, which no strip cell holds: the skin's own bitmap of that type is a group's folder.
    std::filesystem::create_directories(skin + "/elements_zq");
    // The folder elements_zq has to exist before its picture is saved, which is why it is created
    // first; that call reports failure by throwing, unlike the ones with an error code elsewhere.
    // The strips take the lookup functions by address, and the lone group picture uses cell 0 of
    // its own 32 pixel image.
    bool ok = Tira(skin, "buttonsCampos24", 24, celdas, &IconoCampo) &&
              Tira(skin, "elements32_zq", 32, kTiposMaximos, &IconoTipo) &&
              SkinImage(skin, "elements_zq/elements_-01", Svg(32, 32, CeldaIcono(0, 32, "folder", 0)));
    // The theme's licence goes with the icons drawn from it.
    std::ifstream copyright(kAdwaitaCopyright, std::ios::binary);
    if (ok && copyright) {
        std::stringstream text;
        text << copyright.rdbuf();
        ok = Escribe(skin + "/adwaita-icon-theme.copyright", text.str());
    }
    return ok;
}

// ---- Command icons: "commonCommand" and the number, with "Pressed" and "Disabled", for every command of the
// default command lists and of the two tool-bar editors; the 16 x 16 strip "toolbar_orvan_sv" by the
// catalogue's icon cell; "commonCheckBoxSmall" and "commonSeparatorBackground". Each is the command's
// Adwaita symbolic icon from the one table of command_icons.h, drawn flat in the colour of its state on a
// clear ground (the item's own background shows around it); a command the table lacks gets no picture,
// never a stand-in.

// The default command lists of the source's data folder, read for their command numbers.
constexpr const char* kListasDefecto[] = {"SvMenuMAIN_D.qxml", "SvMenuTOOLBAR_D.qxml", "SvTools_D.qxml"};
// Side of the single command pictures; 32 is twice the icons' grid, so their lines stay on whole
// pixels.
constexpr int kLadoComanda = 32;
// Side of a cell in the strip. It equals the icons' grid, so the scale in CommandImages comes out
// as 1 and the icons are drawn at their own size.
constexpr int kLadoTira = 16;
// Icon cells of the strip are numbered below this.
constexpr int kCeldasMaximas = 1024;
// Command numbers are looked up below this for their strip cells.
constexpr int kComandasMaximas = 10000;

// The icon colours of the command states: light on the dark pages, dark on the light pressed background,
// grey when disabled, amber when checked (and red for the second checked state of the 3D view).
constexpr char kTintaIcono[] = "#E8F0EA";
// The pressed colour is the page background of the day palette, and it is readable because pressed
// items are filled with the light highlight #B8D8C0 in StylesCss.
constexpr char kTintaPulsado[] = "#1E2A24";
// The same grey as the disabled text of the keyboard box. It is drawn into the picture, so a theme
// changes it through the image filter and not through a colour rule.
constexpr char kTintaDesactivado[] = "#8A9A90";
// Used by IconosMenu for the checked form and for the off-road form, which therefore look the
// same.
constexpr char kTintaMarcado[] = "#F2C14E";
// Its one use is the Checked2 form in IconosMenu, where it has to be told apart from the amber of
// the first checked state.
constexpr char kTintaMarcado2[] = "#F08A5D";

// A named Adwaita symbolic icon drawn in colour, filling side x side but for a margin on each edge; an
// empty, clear picture when the theme lacks the icon.
std::string SvgIcono(const char* icon, int side, const char* colour, int margin = 0) {
    // Both a null name and a name the theme lacks end in an empty drawing. Null must be caught
    // here, because the lookup joins the name to a path.
    const std::string drawing = icon ? SimboloAdwaita(icon, colour) : std::string();
    // A clear picture of the right size is written instead of failing, so each file a page names
    // exists. CommandImages tests for a missing table row itself, because from here such a gap
    // would go unnoticed.
    if (drawing.empty()) return Svg(side, side, "");
    std::ostringstream s;
    // The margin is taken from both sides: side 32 with margin 4 would give a scale of 24 / 16 =
    // 1.5 and an icon from 4 to 28. With the default margin of 0 the menu tile's 56 pixels give a
    // scale of 3.5.
    s << "<g transform=\"translate(" << margin << " " << margin << ") scale("
      << double(side - 2 * margin) / kLadoSimbolico << ")\">" << drawing << "</g>";
    return Svg(side, side, s.str());
}

// One command icon of side x side in the colour.
std::string SvgComanda(int comanda, int side, const char* colour) {
    // A command without a row in the table gives null, which SvgIcono turns into a clear picture.
    return SvgIcono(skin_icons::IconoDeComanda(comanda), side, colour);
}

// The command numbers of one default list (the submenu entries' -1 included).
std::set<int> ComandasDeLista(const char* lista) {
    // The set removes duplicates and puts the numbers in ascending order, so the files are made in
    // the same order on each run whatever the order in the list. A list that cannot be opened
    // gives an empty set without a message.
    std::set<int> comandas;
    // Matches the attribute with an optional minus sign and digits only, so a command written in
    // another form is passed over. The parentheses capture the number without the quotes.
    const std::regex numero("command=\"(-?[0-9]+)\"");
    std::ifstream f(std::string(ORVAN_SOURCE_DATA) + "/" + lista, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    // The iterator refers to this string and to the expression rather than copying them, so both
    // must outlive the loop; iterating over a temporary text.str() would leave it dangling.
    const std::string xml = text.str();
    for (std::sregex_iterator it(xml.begin(), xml.end(), numero), end; it != end; ++it)
        comandas.insert(std::atoi((*it)[1].str().c_str()));
    return comandas;
}

// Joins the commands of the three default lists with those of the two tool bar editors into one
// sorted set, which CommandImages walks. The lists can hold -1 for a submenu entry, which is
// dropped here; MenuImages draws the submenus from a table of their own.
std::set<int> ComandasConIcono() {
    std::set<int> comandas;
    for (const char* lista : kListasDefecto)
        for (int comanda : ComandasDeLista(lista))
            if (comanda >= 0) comandas.insert(comanda);
    // The command catalogue fills this vector in both calls, so the editors' offer is taken from
    // the program's own code and not from a copy of the list here.
    VectorS<int> editor(64, 64);
    Set_Comandas_Disponibles_ToolBar_Sarvik_1(editor);
    Set_Comandas_Disponibles_ToolBar_Sarvik_2(editor);
    // The element access gives a pointer, hence the dereference. Entries of 0 and below are not
    // commands to draw, whereas a list entry of 0 above would be kept.
    for (int i = 0; i < editor.Count(); ++i)
        if (*editor[i] > 0) comandas.insert(*editor[i]);
    // Removing it at the end covers both sources at once. Without this the separator would reach
    // CommandImages, which stops with an error for a command that has no icon.
    comandas.erase(10); // the separator
    return comandas;
}

// Works in three parts: three pictures per command, then the strip of small icons by catalogue
// cell, then two small shared pictures. After a failed picture ok stays false and the
// short-circuit skips further rendering, though the loops run on to their end.
bool CommandImages(const std::string& skin) {
    bool ok = true;
    for (int comanda : ComandasConIcono()) {
        // Here a missing icon is a hard error, unlike in SvgIcono: a command added to a list or an
        // editor without a row in the icon table ends the run with its number, so the gap shows
        // when the skin is made and not on the screen.
        if (!skin_icons::IconoDeComanda(comanda)) {
            std::fprintf(stderr, "orvan_make_skin: command %d has no icon in command_icons.h\n", comanda);
            return false;
        }
        // The plain name is the normal state and the two endings are added to it, so command 101
        // gives commonCommand101, commonCommand101Pressed and commonCommand101Disabled.
        const std::string name = "commonCommand" + std::to_string(comanda);
        ok = ok && SkinImage(skin, name.c_str(), SvgComanda(comanda, kLadoComanda, kTintaIcono)) &&
             SkinImage(skin, (name + "Pressed").c_str(), SvgComanda(comanda, kLadoComanda, kTintaPulsado)) &&
             SkinImage(skin, (name + "Disabled").c_str(), SvgComanda(comanda, kLadoComanda, kTintaDesactivado));
    }
    // The strip: each cell shows the first command that names it and has an icon; other cells stay clear.
    int celdas = 1;
    // One slot per possible cell, holding the command drawn there or -1 for none. Its fixed size
    // is what makes the range test on the cell below necessary.
    std::vector<int> comandaDeCelda(kCeldasMaximas, -1);
    for (int comanda = 0; comanda < kComandasMaximas; ++comanda) {
        // The catalogue is asked for each number up to the limit, not just for the commands that
        // got pictures above, since the strip also serves commands outside the default lists.
        const int celda = IDiconComanda(comanda, false, false);
        if (celda < 0 || celda >= kCeldasMaximas) continue;
        // The count grows for a cell even when its command has no icon, so the strip is wide
        // enough for the largest cell in use and the cell itself stays clear.
        celdas = std::max(celdas, celda + 1);
        // Numbers rise in the loop, so the lowest command with an icon gets the cell. If commands
        // 205 and 207 shared a cell, 205 would be kept. A command without an icon does not occupy
        // the cell, which leaves it open for a later one that has a picture.
        if (comandaDeCelda[size_t(celda)] < 0 && skin_icons::IconoDeComanda(comanda))
            comandaDeCelda[size_t(celda)] = comanda;
    }
    std::string body;
    // Clear cells write nothing, because the position is computed from the index and does not
    // depend on the cells before: cell 5 starts at x = 80 whether or not cells 0 to 4 are drawn.
    for (int i = 0; i < celdas; ++i) {
        const int comanda = comandaDeCelda[size_t(i)];
        if (comanda < 0) continue;
        body += "<g transform=\"translate(" + std::to_string(i * kLadoTira) + " 0) scale(" +
                std::to_string(double(kLadoTira) / kLadoSimbolico) + ")\">" +
                SimboloAdwaita(skin_icons::IconoDeComanda(comanda), kTintaIcono) + "</g>";
    }
    // The height is one cell and the width the number of cells times 16; the strip is drawn in the
    // normal colour alone and has no pressed or disabled form.
    ok = ok && SkinImage(skin, "toolbar_orvan_sv", Svg(celdas * kLadoTira, kLadoTira, body));
    ok = ok && SkinImage(skin, "commonCheckBoxSmall", CheckBoxSvg("#404040", "#FFFFFF", true)) &&
         SkinImage(skin, "commonSeparatorBackground",
                   Svg(8, 2, "<rect x=\"0\" y=\"0\" width=\"8\" height=\"2\" fill=\"#5F7F6B\"/>"));
    return ok;
}

// ---- User controls: the fragments of the small controls, the bottom bar, the compass and the map's scale and
// status controls, and their images: battery levels, status icons, activity icons, the back button, the
// compass rose, dial, needle and tape, the go-to arrow, the sky plot's background and satellite marker.

// The fragments, by file name.
struct Fragmento {
    // Becomes the file name when .xml is added, and is also the type under which pages refer to
    // the control, so the two have to be spelled alike.
    const char* nombre;
    // Written to the file unchanged, so the text has to be a complete usercontrol element.
    const char* xml;
};
// UserControls writes one file per row. Pages written elsewhere refer to these controls by type,
// for instance usercontrolBottomBar from the dialog pages and usercontrolCompass from PageMap. Two
// rows nest others of this table: usercontrolMapScaleOrStatus holds the scale and the status, and
// usercontrolProperties holds the bottom bar.
constexpr Fragmento kFragmentos[] = {
    {"usercontrolANT", "<usercontrol layout=\"Horizontal\" minimumWidth=\"24\">\n"
                       "  <imagebox id=\"imgANT\" visible=\"false\"/>\n</usercontrol>\n"},
    {"usercontrolAudio", "<usercontrol layout=\"Horizontal\" minimumWidth=\"24\">\n"
                         "  <imagebox id=\"imgAudio\" visible=\"false\"/>\n</usercontrol>\n"},
    {"usercontrolBattery",
     "<usercontrol layout=\"Horizontal\" padding=\"2\" minimumWidth=\"48\" minimumHeight=\"20\">\n"
     "  <imagebox id=\"imgBatteryAC\" image=\"pageMainBatteryLevelCharging\" visible=\"false\"/>\n"
     "  <progressbar id=\"pgbLevelBattery\" flex=\"1\" foreground=\"#7BC67B\" "
     "background=\"#26352D\" border=\"Solid 1 #B8D8C0\"/>\n</usercontrol>\n"},
    {"usercontrolBattery3", "<usercontrol layout=\"Horizontal\" minimumWidth=\"24\">\n"
                            "  <imagebox id=\"imgBattery3\" image=\"pageMainBatteryLevel100percent\"/>\n"
                            "  <progressbar id=\"pgbLevelBattery\" visible=\"false\"/>\n</usercontrol>\n"},
    {"usercontrolBluetooth", "<usercontrol layout=\"Horizontal\" minimumWidth=\"24\">\n"
                             "  <imagebox id=\"imgBluetooth\" visible=\"false\"/>\n</usercontrol>\n"},
    {"usercontrolDistNextRadar", "<usercontrol layout=\"Vertical\" padding=\"2\">\n"
                                 "  <label id=\"lblTitle\" label=\"\" align=\"Center\" fontSize=\"14\"/>\n"
                                 "  <progressbar id=\"pgbProgressbar\" maximumValue=\"1000\" flex=\"1\"/>\n"
                                 "</usercontrol>\n"},
    {"usercontrolPageIndicator", "<usercontrol minimumHeight=\"16\"/>\n"},
    {"usercontrolProfile", "<usercontrol layout=\"Horizontal\" minimumWidth=\"24\">\n"
                           "  <imagebox id=\"imgProfile\"/>\n</usercontrol>\n"},
    {"usercontrolProfileMain",
     "<usercontrol layout=\"Horizontal\" padding=\"2\">\n"
     "  <box id=\"usercontrolProfileMainBox\" layout=\"Horizontal\" flex=\"1\">\n"
     "    <box id=\"boxImageMenuItemTemplateHorizontal\" layout=\"Horizontal\"><imagebox id=\"imgProfile\"/></box>\n"
     "    <box id=\"boxLabelHorizontal\" layout=\"Horizontal\" flex=\"1\" pack=\"Center\">\n"
     "      <label id=\"lblLabel\" label=\"\" fontSize=\"14\"/>\n"
     "    </box>\n"
     "    <button id=\"btnProfile\" label=\"&#8250;\" onCommand=\"goToProfilePage\"/>\n"
     "  </box>\n</usercontrol>\n"},
    {"usercontrolBottomBar",
     "<usercontrol layout=\"Horizontal\">\n"
     "  <box id=\"boxContainer\" layout=\"Horizontal\" flex=\"1\" paddingInner=\"2\"/>\n"
     "  <box id=\"boxToolTemplate\" layout=\"Vertical\" flex=\"1\" visible=\"false\" minimumHeight=\"40\" "
     "background=\"#2E4A3C\" backgroundPressed=\"#3F6B55\" backgroundFocus=\"#3A5C4A\" "
     "backgroundDisabled=\"#26352D\" border=\"Solid 1 #5F7F6B\" padding=\"2\">\n"
     "    <box id=\"boxImage\" layout=\"Horizontal\" pack=\"Center\" align=\"Center\" flex=\"1\">\n"
     "      <imagebox id=\"imgTool\"/>\n"
     "    </box>\n"
     "    <box id=\"boxLabel\" layout=\"Horizontal\" pack=\"Center\" align=\"Center\" flex=\"1\">\n"
     "      <label id=\"lblTool\" label=\"\" fontSize=\"14\" align=\"Center\"/>\n"
     "    </box>\n"
     "  </box>\n</usercontrol>\n"},
    {"usercontrolCompass", "<usercontrol minimumWidth=\"72\" minimumHeight=\"72\" foreground=\"#26352D\" "
                           "fontSize=\"14\" fontBold=\"true\"/>\n"},
    // The scale bar on a light box of its own: its distance text, drawn in the negative of the light
    // foreground, stays readable over a dark map.
    {"usercontrolMapScale", "<usercontrol fontSize=\"14\" foreground=\"#F0F0F0\" background=\"#DDE8E0\" "
                            "padding=\"2\" minimumWidth=\"140\" maximumWidth=\"140\" minimumHeight=\"30\"/>\n"},
    {"usercontrolMapStatus", "<usercontrol layout=\"Vertical\" padding=\"2\" minimumHeight=\"30\">\n"
                             "  <label id=\"lblValue\" label=\"\" fontSize=\"14\"/>\n"
                             "  <progressbar id=\"pgbProgressBar\" minimumHeight=\"6\"/>\n</usercontrol>\n"},
    {"usercontrolMapScaleOrStatus", "<usercontrol layout=\"Horizontal\">\n"
                                    "  <sliderbox id=\"boxSliderBox\" sliderKind=\"Vertical\" flex=\"1\">\n"
                                    "    <usercontrol type=\"usercontrolMapScale\" id=\"usercontrolMapScale\"/>\n"
                                    "    <usercontrol type=\"usercontrolMapStatus\" id=\"usercontrolMapStatus\"/>\n"
                                    "  </sliderbox>\n</usercontrol>\n"},
    // The property grid: title, header, the rows' scrolling box (a finger dragged on the rows scrolls them, as
    // on a touch screen, and a slim indicator shows where they are: a light thumb on a dark track) beside the
    // command column, the bottom bar, and the hidden templates the grid clones.
    {"usercontrolProperties",
     "<usercontrol layout=\"Vertical\" flex=\"1\">\n"
     "  <label id=\"lblTitle\" label=\"\" fontSize=\"14\" fontBold=\"true\" padding=\"3\" foreground=\"#F0F0F0\"/>\n"
     "  <box id=\"boxHead\" layout=\"Horizontal\" visible=\"false\">\n"
     "    <button id=\"btnElementPrevious\" label=\"&lt;\" onCommand=\"showElementPrevious\"/>\n"
     "    <label id=\"lblElementTitle\" label=\"\" flex=\"1\" align=\"Center\"/>\n"
     "    <button id=\"btnElementNext\" label=\"&gt;\" onCommand=\"showElementNext\"/>\n"
     "  </box>\n"
     "  <box layout=\"Horizontal\" flex=\"1\">\n"
     "    <sliderbox id=\"sliderProperties\" sliderKind=\"Horizontal\" flex=\"1\">\n"
     "      <box id=\"boxFields\" layout=\"VerticalScroll\" scrollmode=\"iscroll3\" scrollForeground=\"#B8D8C0\"\n"
     "           scrollBackground=\"#2E4A3C\" flex=\"1\" paddingInner=\"2\" padding=\"2\"/>\n"
     "    </sliderbox>\n"
     "    <box id=\"boxButtons3\" layout=\"Vertical\" paddingInner=\"2\" padding=\"2\">\n"
     "      <box id=\"boxButtons3First\" minimumHeight=\"1\"/>\n"
     "      <box id=\"boxButtons3Second\" minimumHeight=\"1\"/>\n"
     "      <box id=\"boxButtons3Third\" minimumHeight=\"1\"/>\n"
     "      <box id=\"boxButtons3Fourth\" minimumHeight=\"1\"/>\n"
     "      <box id=\"boxButtons3Fifth\" minimumHeight=\"1\" flex=\"1\"/>\n"
     "    </box>\n"
     "  </box>\n"
     "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" background=\"#1E2A24\"/>\n"
     "  <box id=\"boxTemplates\" visible=\"false\">\n"
     "    <box id=\"boxFieldTemplate\" layout=\"Horizontal\" padding=\"2\" background=\"#26352D\" "
     "backgroundFocus=\"#3A5C4A\" border=\"Solid 1 #5F7F6B\" minimumHeight=\"40\">\n"
     "      <box id=\"boxFieldBody\" layout=\"Horizontal\" flex=\"1\">\n"
     "        <box id=\"boxTitleDesc\" layout=\"Vertical\" pack=\"Center\" minimumWidth=\"150\" "
     "maximumWidth=\"150\">\n"
     "          <label id=\"lblFieldTitle\" label=\"\" fontSize=\"15\" foreground=\"#F0F0F0\" "
     "wordBreak=\"true\"/>\n"
     "          <label id=\"lblDescription\" label=\"\" fontSize=\"14\" foreground=\"#B8D8C0\"/>\n"
     "        </box>\n"
     "        <box id=\"boxFieldValue\" layout=\"Horizontal\" flex=\"1\"/>\n"
     "        <label id=\"lblFieldUnits\" label=\"\" fontSize=\"14\" foreground=\"#B8D8C0\"/>\n"
     "      </box>\n"
     "      <button id=\"btnButton\" label=\"\" flex=\"1\" visible=\"false\" align=\"Start\" "
     "foreground=\"#F0F0F0\" fontSize=\"16\" border=\"None\"/>\n"
     "      <button id=\"btnButtonNoEdit\" label=\"\" flex=\"1\" visible=\"false\" align=\"Start\" "
     "foreground=\"#F0F0F0\" fontSize=\"16\" border=\"None\"/>\n"
     "      <button id=\"btnFieldRemove\" label=\"X\" visible=\"false\"/>\n"
     "    </box>\n"
     "    <button id=\"btnItemButtonTemplate\" label=\"\" minimumHeight=\"32\" background=\"#2E4A3C\" "
     "backgroundPressed=\"#B8D8C0\" foreground=\"#F0F0F0\" fontSize=\"15\"/>\n"
     "    <button id=\"btnTemplate\" label=\"\" align=\"Start\" foreground=\"#F0F0F0\" fontSize=\"15\"/>\n"
     "    <button id=\"btnGrey\" label=\"\" align=\"Start\" background=\"#3A4A42\" foreground=\"#F0F0F0\" "
     "fontSize=\"15\"/>\n"
     "    <combobox id=\"cbbTemplate\" mode=\"Window\"/>\n"
     "    <combobox id=\"cbbTemplateAutoPintable\" mode=\"Window\"/>\n"
     "    <combobox id=\"cbbTemplateIconized\" mode=\"Window\"/>\n"
     "    <label id=\"lblTemplate\" label=\"\" fontSize=\"15\" foreground=\"#F0F0F0\"/>\n"
     "    <textbox id=\"txtTemplate\" flex=\"1\" fontSize=\"15\"/>\n"
     "    <checkbox id=\"chkTemplate\"/>\n"
     "    <button id=\"btnStringEncryptTemplate\" label=\"\" align=\"Start\" foreground=\"#F0F0F0\"/>\n"
     "    <imagebox id=\"imgTemplate\"/>\n"
     "    <trackbar id=\"tkbTrackBar\"/>\n"
     "    <trackbar id=\"tkbTrackBarVolume\"/>\n"
     "    <box id=\"boxContainer\"/>\n"
     "    <box id=\"boxButtonsToolsTemplate\" layout=\"Horizontal\" flex=\"1\" paddingInner=\"4\"/>\n"
     "    <box id=\"boxToolTemplate\" layout=\"Vertical\" minimumWidth=\"40\" minimumHeight=\"40\" "
     "background=\"#2E4A3C\" backgroundPressed=\"#B8D8C0\" backgroundFocus=\"#3A5C4A\">\n"
     "      <imagebox id=\"imgTool\"/>\n"
     "      <label id=\"lblTool\" label=\"\" fontSize=\"14\"/>\n"
     "    </box>\n"
     "    <box id=\"boxImgLabelTemplate\" layout=\"Horizontal\" padding=\"2\">\n"
     "      <imagebox id=\"image\"/>\n"
     "    </box>\n"
     "  </box>\n"
     "</usercontrol>\n"},
};

// A battery of a level from 0 to 1 (negative: on external power, with a plug), 32 x 16.
std::string BateriaSvg(double nivel, const char* color) {
    // The body covers 1 to 28 and the terminal 28 to 31, drawn before the charge so that the
    // charge lies on the dark inside. The colour is unused when the level is negative, which is
    // why the charging picture passes an empty one.
    std::ostringstream s;
    s << "<rect x=\"1\" y=\"2\" width=\"27\" height=\"12\" rx=\"2\" fill=\"#1E2A24\" stroke=\"#F0F0F0\" "
         "stroke-width=\"1.5\"/><rect x=\"28\" y=\"5\" width=\"3\" height=\"6\" fill=\"#F0F0F0\"/>";
    // A full charge is 23 wide and covers 3 to 26, leaving a dark gap to the outline. A level of
    // 0.5 gives 11.5 and 0.05 gives 1.15, just enough to be seen. Levels above 1 would run over
    // the outline, so the callers stay within 1.
    if (nivel > 0)
        s << "<rect x=\"3\" y=\"4\" width=\"" << 23.0 * nivel << "\" height=\"8\" fill=\"" << color << "\"/>";
    // A negative level replaces the charge by the lightning mark; a level of exactly 0 shows
    // neither and leaves an empty body.
    if (nivel < 0) s << Fill("M 15 3 L 9 9 L 14 9 L 12 14 L 19 7 L 14 7 Z", "#F2C14E");
    return Svg(32, 16, s.str());
}

// A round status icon of 24 x 24 with a drawing in its middle.
std::string IconoEstado(const char* fondo, const std::string& dibujo) {
    // The disc has a radius of 11 in a 24 pixel picture, so a clear pixel remains around it. The
    // drawing is added after the disc and uses the picture's own coordinates with the middle at
    // 12, 12.
    return Svg(24, 24, std::string("<circle cx=\"12\" cy=\"12\" r=\"11\" fill=\"") + fondo + "\"/>" + dibujo);
}

bool UserControlImages(const std::string& skin) {
    namespace fs = std::filesystem;
    // One error code serves the three calls and is not read. Folders that exist already are no
    // error, so the tool can run again over its own output.
    std::error_code ec;
    for (const char* carpeta : {"Other_Status", "buttons_campos", "sports-activity"})
        fs::create_directories(skin + "/" + carpeta, ec);
    const char* blanco = "#F0F0F0";
    // The six levels and the charging form share one drawing, so the outline does not move when
    // one picture replaces another. 100 percent and charged differ in nothing but the green.
    bool ok = SkinImage(skin, "pageMainBatteryLevelCharging", BateriaSvg(-1, "")) &&
              SkinImage(skin, "pageMainBatteryLevelEmpty", BateriaSvg(0.05, "#C0392B")) &&
              SkinImage(skin, "pageMainBatteryLevel25percent", BateriaSvg(0.25, "#E67E22")) &&
              SkinImage(skin, "pageMainBatteryLevel50percent", BateriaSvg(0.5, "#F2C14E")) &&
              SkinImage(skin, "pageMainBatteryLevel75percent", BateriaSvg(0.75, "#7BC67B")) &&
              SkinImage(skin, "pageMainBatteryLevel100percent", BateriaSvg(1.0, "#7BC67B")) &&
              SkinImage(skin, "pageMainBatteryLevelCharged", BateriaSvg(1.0, "#2ECC71"));
    ok = ok && SkinImage(skin, "Other_Status/pagemainANTStatus1",
                         IconoEstado("#2E4A3C", Stroke("M 6 16 L 12 6 L 18 16 M 8 13 L 16 13", blanco, 2)));
    ok = ok && SkinImage(skin, "Other_Status/pagemainAudioStatus1",
                         IconoEstado("#2E4A3C", Fill("M 5 10 L 8 10 L 12 6 L 12 18 L 8 14 L 5 14 Z", blanco) +
                                                    Stroke("M 15 9 L 20 15 M 20 9 L 15 15", "#E4572E", 2)));
    ok = ok && SkinImage(skin, "Other_Status/pagemainBluetoothStatus1",
                         IconoEstado("#1F5FAF", Stroke("M 8 8 L 16 16 L 12 20 L 12 4 L 16 8 L 8 16", blanco, 2)));
    ok = ok && SkinImage(skin, "buttons_campos/buttonsCampo553",
                         IconoEstado("#2E4A3C", Fill("M 5 10 L 8 10 L 12 6 L 12 18 L 8 14 L 5 14 Z", blanco) +
                                                    Stroke("M 15 9 Q 18 12 15 15 M 17 7 Q 22 12 17 17", blanco, 1)));
    // Activities: walking, cycling, driving, flying, running, then rings.
    const std::string actividades[] = {
        Stroke("M 12 5 L 12 13 L 8 19 M 12 13 L 16 19 M 8 9 L 16 9", blanco, 2),
        Stroke("M 7 16 m -4 0 a 4 4 0 1 0 8 0 a 4 4 0 1 0 -8 0 M 17 16 m -4 0 a 4 4 0 1 0 8 0 a 4 4 0 1 0 -8 0 "
               "M 7 16 L 11 9 L 17 16 M 11 9 L 15 9",
               blanco, 1),
        Fill("M 4 14 L 6 9 L 18 9 L 20 14 L 20 17 L 4 17 Z", blanco),
        Fill("M 12 3 L 13 10 L 21 13 L 13 13 L 13 18 L 15 20 L 9 20 L 11 18 L 11 13 L 3 13 L 11 10 Z", blanco),
        Stroke("M 13 5 L 11 12 L 6 14 M 11 12 L 15 15 L 13 20 M 8 9 L 15 8 L 18 11", blanco, 2),
    };
    // The test of ok in the loop's condition ends it at the first picture that fails. StatusPages
    // writes sports-activity/activity0 to 26 later in main, so where both run the pictures made
    // there replace these ten.
    for (int i = 0; i < 10 && ok; ++i) {
        const std::string name = "sports-activity/activity" + std::to_string(i);
        // The index test guards the array, which has five drawings. From 5 on a ring is drawn
        // whose radius is 3 plus the remainder by 5: activity 5 gets 3, activity 9 gets 7, so the
        // five rings differ in size.
        const std::string dibujo = i < 5 ? actividades[i]
                                         : "<circle cx=\"12\" cy=\"12\" r=\"" + std::to_string(3 + i % 5) +
                                               "\" fill=\"none\" stroke=\"" + blanco + "\" stroke-width=\"2\"/>";
        ok = SkinImage(skin, name.c_str(), IconoEstado("#3A5C4A", dibujo));
    }
    // DialogImages writes a picture of the same name later in main, a tinted arrow without a tile,
    // and that is the one the finished skin holds.
    ok = ok && SkinImage(skin, "commonGoBack",
                         Svg(32, 32,
                             "<rect x=\"1\" y=\"1\" width=\"30\" height=\"30\" rx=\"4\" fill=\"#DDE8E0\"/>" +
                                 Stroke("M 19 8 L 11 16 L 19 24", "#26352D", 4)));
    // The compass rose (96 x 96): a dial with ticks and a north needle; the letters are drawn by the control.
    std::ostringstream rosa;
    rosa << "<circle cx=\"48\" cy=\"48\" r=\"46\" fill=\"#DDE8E0\" stroke=\"#26352D\" stroke-width=\"2\"/>";
    // A tick is drawn at the top and turned about the centre 48, 48, so one line gives the twelve
    // of them. The four at multiples of 90 are 8 long, from 4 to 12, the other eight are 5 long.
    for (int g = 0; g < 360; g += 30)
        rosa << "<line x1=\"48\" y1=\"4\" x2=\"48\" y2=\"" << (g % 90 == 0 ? 12 : 9)
             << "\" stroke=\"#26352D\" stroke-width=\"2\" transform=\"rotate(" << g << " 48 48)\"/>";
    // The needle's two halves meet at the widest points, 43 and 53 at height 48, and each is
    // notched toward its tip. The red half points up, to north; the picture is turned as a whole
    // for other headings.
    rosa << Fill("M 48 22 L 53 48 L 48 44 L 43 48 Z", "#C0392B")
         << Fill("M 48 74 L 53 48 L 48 52 L 43 48 Z", "#5F7F6B");
    // 96 on each side with the centre at 48, the point that the ticks are turned about; a control
    // that turns the picture needs the same centre.
    ok = ok && SkinImage(skin, "commonCompas", Svg(96, 96, rosa.str()));
    // Symmetric about x = 12, the middle of the 24 pixels, so that turning it about the centre
    // does not make the tip wander.
    ok = ok && SkinImage(skin, "commonCompasArrow1",
                         Svg(24, 24, Fill("M 12 1 L 18 12 L 13 10 L 13 23 L 11 23 L 11 10 L 6 12 Z", "#1F5FAF")));
    ok = ok && SkinImage(skin, "commonArrowGoto",
                         Svg(48, 48,
                             Fill("M 24 3 L 40 42 L 24 33 L 8 42 Z", "#2E7D32") +
                                 Stroke("M 24 3 L 40 42 L 24 33 L 8 42 Z", "#1E2A24", 2)));
    // The dial (48 x 48) and its needle, drawn turned by the control.
    ok = ok && SkinImage(skin, "commonCompas3Background",
                         Svg(48, 48,
                             "<circle cx=\"24\" cy=\"24\" r=\"22\" fill=\"#DDE8E0\" stroke=\"#26352D\" "
                             "stroke-width=\"2\"/>" +
                                 Stroke("M 24 3 L 24 8 M 45 24 L 40 24 M 24 45 L 24 40 M 3 24 L 8 24", "#26352D", 2)));
    // Same size as the dial above and centred on the same 24, 24, so the needle can be laid over
    // it without an offset. Its tips stop at 8 and 40, where the dial's marks end.
    ok = ok &&
         SkinImage(
             skin, "commonCompas3Foreground",
             Svg(48, 48, Fill("M 24 8 L 28 24 L 20 24 Z", "#C0392B") + Fill("M 24 40 L 28 24 L 20 24 Z", "#5F7F6B")));
    // The tape: 360 x 32, one column per degree from -180 (south) through north at 180, with the letters.
    std::ostringstream tira;
    tira << "<rect width=\"360\" height=\"32\" fill=\"#26352D\"/>";
    // A mark every ten degrees, at the middle of its pixel column so that a line of width 1 fills
    // one column and is not spread over two. The test for 90 comes before the one for 30 because
    // multiples of 90 meet both: 270 gets 12, 240 gets 9 and 250 gets 5.
    for (int g = 0; g < 360; g += 10)
        tira << "<line x1=\"" << g << ".5\" y1=\"0\" x2=\"" << g << ".5\" y2=\""
             << (g % 90 == 0   ? 12
                 : g % 30 == 0 ? 9
                               : 5)
             << "\" stroke=\"#F0F0F0\" stroke-width=\"1\"/>";
    // The order follows the columns, 90 apart: S at 0, W at 90, N at 180 and E at 270. A heading
    // therefore lies at its value plus 180, with west counted as negative: east, 90, is at 270.
    const char* letras[] = {"S", "W", "N", "E"};
    for (int i = 0; i < 4; ++i)
        tira << "<text x=\"" << i * 90 << "\" y=\"27\" font-family=\"DejaVu Sans\" font-size=\"13\" "
             << "font-weight=\"bold\" text-anchor=\"middle\" fill=\"" << (i == 2 ? "#E4572E" : "#F0F0F0") << "\">"
             << letras[i] << "</text>";
    ok = ok && SkinImage(skin, "commonCompas2Background", Svg(360, 32, tira.str()));
    // The fixed mark has the tape's size and points at column 180, the middle, so tape and mark
    // can share one rectangle while the tape is shifted beneath it.
    ok = ok && SkinImage(skin, "commonCompas2Foreground",
                         Svg(360, 32,
                             Fill("M 174 0 L 186 0 L 180 9 Z", "#F2C14E") +
                                 "<rect x=\"179\" y=\"0\" width=\"2\" height=\"32\" fill=\"#F2C14E\"/>"));
    // The sky plot: horizon, 45 degrees and the cardinal lines (200 x 200); the satellite marker (16 x 16).
    ok = ok && SkinImage(skin, "pageSatellitesSky",
                         Svg(200, 200,
                             "<circle cx=\"100\" cy=\"100\" r=\"98\" fill=\"#1E3A5F\" stroke=\"#B8D8C0\" "
                             "stroke-width=\"2\"/><circle cx=\"100\" cy=\"100\" r=\"49\" fill=\"none\" "
                             "stroke=\"#5F7F6B\" stroke-width=\"1\"/>" +
                                 Stroke("M 100 2 L 100 198 M 2 100 L 198 100", "#5F7F6B", 1)));
    // The marker's centre is its picture's centre, 8, 8, so placing it at a sky position means
    // subtracting 8 from each coordinate.
    ok = ok && SkinImage(skin, "pageSatellitesSkySatellite",
                         Svg(16, 16,
                             "<circle cx=\"8\" cy=\"8\" r=\"6\" fill=\"#F2C14E\" stroke=\"#1E2A24\" "
                             "stroke-width=\"1\"/>"));
    return ok;
}

// The fragments are written before the pictures they name. Nothing reads them during the run, so
// the order matters for nothing but which error is reported first.
bool UserControls(const std::string& skin) {
    bool ok = true;
    // The loop goes through the whole table even after a failure, but the short-circuit keeps
    // Escribe from being called again, so a single message appears.
    for (const Fragmento& f : kFragmentos)
        ok = ok && Escribe(skin + "/" + f.nombre + ".xml", f.xml);
    return ok && UserControlImages(skin);
}

// ---- The dialog pages: the message box, the save-files page, the text input page and the text viewer, with
// their icons (Adwaita symbolic icons, tinted) and the bottom bar as a plain box the bar control fills.

std::string PageMessageBox() {
    // The body scrolls and has the flexible height, while title, countdown and bottom bar keep
    // their own, so a long message cannot push the buttons off the screen. The second text, the
    // picture and the countdown start hidden and take part only when they are needed.
    return "<page id=\"pageMessageBox\" class=\"popup\" layout=\"Vertical\" margin=\"24\">\n"
           "  <box layout=\"Horizontal\" padding=\"4\">\n"
           "    <imagebox id=\"imgIcon\" width=\"32\" height=\"32\"/>\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "  </box>\n"
           "  <box id=\"boxBody\" layout=\"VerticalScroll\" flex=\"1\">\n"
           "    <box id=\"boxMessage\" layout=\"Vertical\" padding=\"4\">\n"
           "      <label id=\"lblText\" class=\"dialogText\" label=\"\" wordBreak=\"true\"/>\n"
           "      <label id=\"lblSubText\" class=\"dialogText\" label=\"\" wordBreak=\"true\" visible=\"false\"/>\n"
           "    </box>\n"
           "    <box id=\"boxImage\" layout=\"Vertical\" visible=\"false\"/>\n"
           "  </box>\n"
           "  <label id=\"lblSeconds\" class=\"dialogSeconds\" label=\"\" align=\"Center\" visible=\"false\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The hidden check box chkTemplate is a pattern and boxOptions, empty here, is where entries go,
// so the number of files is not fixed by the page. Both lie in the scrolling body. The icon
// commonQuestion is written by DialogImages.
std::string PageInputSaveFiles() {
    return "<page id=\"pageInputSaveFiles\" class=\"popup\" layout=\"Vertical\" margin=\"24\">\n"
           "  <box layout=\"Horizontal\" padding=\"4\">\n"
           "    <imagebox id=\"imgIcon\" image=\"commonQuestion\" width=\"32\" height=\"32\"/>\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{E1}\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "  </box>\n"
           "  <box id=\"boxBody\" layout=\"VerticalScroll\" flex=\"1\">\n"
           "    <label id=\"lblMessage\" class=\"dialogText\" label=\"{E319}\" wordBreak=\"true\"/>\n"
           "    <checkbox id=\"chkTemplate\" label=\"\" visible=\"false\"/>\n"
           "    <box id=\"boxOptions\" layout=\"Vertical\" padding=\"4\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The keyboard takes 55 percent and the bar below it its own height; the rest scrolls, so title,
// message and field stay reachable on a low screen. The units label is hidden until there is a
// unit to show. The icon is drawn at 32 pixels and shown here at 24.
std::string PageInputBox() {
    return "<page id=\"pageInputBox\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box id=\"boxContainer\" layout=\"VerticalScroll\" flex=\"1\">\n"
           "    <box layout=\"Horizontal\" padding=\"4\">\n"
           "      <imagebox id=\"imgIcon\" image=\"commonInformation\" width=\"24\" height=\"24\"/>\n"
           "      <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "    </box>\n"
           "    <label id=\"lblMessage\" class=\"dialogText\" label=\"\" wordBreak=\"true\"/>\n"
           "    <box layout=\"Horizontal\" padding=\"4\" align=\"Center\">\n"
           "      <textbox id=\"txtValue\" flex=\"1\" fontSize=\"20\" minimumHeight=\"40\"/>\n"
           "      <label id=\"lblUnits\" class=\"dialogText\" label=\"\" visible=\"false\"/>\n"
           "    </box>\n"
           "  </box>\n"
           "  <keyboardbox id=\"kbbKeyboardBox\" height=\"55%\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The signpost control in the scrolling box is hidden by default; its fragment comes from
// MapElementControls, which main runs after this page is written. The page is complete once both
// steps have run.
std::string PageTextViewer() {
    return "<page id=\"pageTextViewer\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{E1}\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxContainer\" layout=\"VerticalScroll\" flex=\"1\" padding=\"4\">\n"
           "    <label id=\"lblText\" class=\"dialogText\" label=\"\" wordBreak=\"true\"/>\n"
           "    <usercontrol type=\"usercontrolSignpost\" id=\"usercontrolSignpost\" visible=\"false\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// An Adwaita symbolic icon tinted colour on side x side pixels (a glyph ring when the theme lacks it).
std::string IconoTintado(const char* name, int side, const char* colour) {
    // The name must not be null, since it is joined to a path; the callers pass literals from
    // their tables. An empty result means that the theme lacks the icon.
    const std::string drawing = SimboloAdwaita(name, colour);
    std::ostringstream s;
    // No margin is taken, so the icon's 16 units cover the full side: 24 gives a scale of 1.5, 28
    // gives 1.75 and 32 gives 2.
    const double scale = double(side) / kLadoSimbolico;
    if (drawing.empty()) {
        s << "<circle cx=\"" << side / 2.0 << "\" cy=\"" << side / 2.0 << "\" r=\"" << side / 3.0
          << "\" fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\"/>";
    } else {
        s << "<g transform=\"scale(" << scale << ")\">" << drawing << "</g>";
    }
    return Svg(side, side, s.str());
}

// The files are written in a chain that stops at the first failure. The four pages share the name
// usercontrolBottomBar for a plain box, whereas other pages include the control of that type.
bool DialogPages(const std::string& skin) {
    return Escribe(skin + "/pageMessageBox.xml", PageMessageBox()) &&
           Escribe(skin + "/pageInputSaveFiles.xml", PageInputSaveFiles()) &&
           Escribe(skin + "/pageInputBox.xml", PageInputBox()) &&
           Escribe(skin + "/pageTextViewer.xml", PageTextViewer());
}

// Separate from DialogPages so that main can write the pages first; the pictures made here also
// serve pages of other groups, such as the file dialog's OK and cancel buttons.
bool DialogImages(const std::string& skin) {
    struct Imagen {
        const char* name;
        const char* icon;
        int side;
        const char* colour;
    };
    // A row gives the file name, the theme's icon, the side in pixels and the tint. commonGoBack
    // is also drawn by UserControlImages; main runs that earlier, so the arrow from this table is
    // the one that remains.
    const Imagen imagenes[] = {
        {"commonInformation", "dialog-information", 32, "#6FA8DC"},
        {"commonWarning", "dialog-warning", 32, "#F2C14E"},
        {"commonError", "dialog-error", 32, "#E06666"},
        {"commonQuestion", "dialog-question", 32, "#6FA8DC"},
        {"commonOKgreen", "object-select", 24, "#7CCF7C"},
        {"commonCancel", "process-stop", 24, "#E06666"},
        {"commonGoBack", "go-previous", 24, "#F0F0F0"},
        {"commonCopy", "edit-copy", 24, "#F0F0F0"},
        {"commonPaste", "edit-paste", 24, "#F0F0F0"},
    };
    bool ok = true;
    // The pointers in the rows go straight to SkinImage and IconoTintado, so a row with a null
    // icon is not allowed here.
    for (const Imagen& i : imagenes)
        ok = ok && SkinImage(skin, i.name, IconoTintado(i.icon, i.side, i.colour));
    return ok;
}

// The file dialog, the folder chooser and the coordinate keypad: their pages and the row images of the
// file lists (folder, file, volume, parent folder), tinted Adwaita symbolic icons.
std::string PageFileOpen() {
    // The list has the flexible height between the folder row and the file name row. The two text
    // boxes report differently: the folder has one command, while the file name has a command of
    // its own for each change of the text and another for leaving it. The cancel button is hidden,
    // and the bottom bar is present for the same purpose.
    return "<page id=\"pageFileOpen\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box layout=\"Horizontal\" padding=\"4\">\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "  </box>\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <button id=\"btnOpenFolderParent\" image=\"commonOpenFolderParent\" onCommand=\"openFolderParent\"/>\n"
           "    <textbox id=\"txtFolder\" flex=\"1\" onCommand=\"folderNameChanged\"/>\n"
           "  </box>\n"
           "  <box id=\"boxContainer\" layout=\"Vertical\" flex=\"1\">\n"
           "    <listbox id=\"lstElements\" flex=\"1\" onCommand=\"ok\" "
           "onSelectedIndexChangedCommand=\"listBoxElementSelectedChanged\"/>\n"
           "  </box>\n"
           "  <box id=\"boxFile\" layout=\"Horizontal\" padding=\"2\">\n"
           "    <textbox id=\"txtFile\" flex=\"1\" onCommand=\"fileNameChangedAndLeaved\" "
           "onCommandValueChanged=\"fileNameChanged\"/>\n"
           "    <button id=\"btnOk\" image=\"commonOKgreen\" onCommand=\"ok\"/>\n"
           "  </box>\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <combobox id=\"cbbFileType\" flex=\"1\" onCommand=\"fileTypeChanged\"/>\n"
           "    <button id=\"btnCancel\" image=\"commonCancel\" onCommand=\"cancel\" visible=\"false\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The simpler sister of PageFileOpen: the folder is a label and not a text box, so it cannot be
// typed, and there is no row for a file name or type. The parent folder button uses the same
// picture and command in both.
std::string PageFolderOpen() {
    return "<page id=\"pageFolderOpen\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <button id=\"btnOpenFolderParent\" image=\"commonOpenFolderParent\" onCommand=\"openFolderParent\"/>\n"
           "    <label id=\"lblFolder\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "  </box>\n"
           "  <box id=\"boxContainer\" layout=\"Vertical\" flex=\"1\">\n"
           "    <listbox id=\"lstItems\" flex=\"1\" onCommand=\"listBoxElementSelected\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// Two kinds of row are prepared: boxValue0, hidden, holds one long value with its unit, and the
// visible row holds up to four parts with their units and a direction.
std::string PageCoordinatesInputBox() {
    // The shared tail of the two fields with two digits, txtValue1 and txtValue3. It starts with a
    // space because it follows the id's closing quote and it closes the tag, so a field using it
    // cannot add further attributes.
    const char* campo = " overwrite=\"true\" maxLength=\"2\" minimumWidth=\"30\"/>\n";
    std::ostringstream s;
    // The maximum lengths bound what can be typed in a part: 2, 7, 2 and 1 characters. The units
    // stand as labels between the fields, so the same row can show other notations by changing or
    // hiding them. The error label is hidden and sits inside the scrolling box, above the
    // keyboard's half of the page.
    s << "<page id=\"pageCoordinatesInputBox\" class=\"dialog\" layout=\"Vertical\">\n"
      << "  <box id=\"boxContainer\" layout=\"VerticalScroll\" flex=\"1\">\n"
      << "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" wordEllipsis=\"true\"/>\n"
      << "    <box id=\"boxValue0\" layout=\"Horizontal\" padding=\"4\" visible=\"false\">\n"
      << "      <textbox id=\"txtValue0\" overwrite=\"true\" maxLength=\"7\" minimumWidth=\"90\"/>\n"
      << "      <label id=\"lblUnit0\" class=\"dialogText\" label=\"\"/>\n"
      << "    </box>\n"
      << "    <box layout=\"Horizontal\" padding=\"4\">\n"
      << "      <textbox id=\"txtValue1\"" << campo
      << "      <label id=\"lblUnit1\" class=\"dialogText\" label=\"\"/>\n"
      << "      <textbox id=\"txtValue2\" overwrite=\"true\" maxLength=\"7\" minimumWidth=\"30\"/>\n"
      << "      <label id=\"lblUnit2\" class=\"dialogText\" label=\"\"/>\n"
      << "      <label id=\"lblUnit2gr\" class=\"dialogText\" label=\"gr\" visible=\"false\"/>\n"
      << "      <textbox id=\"txtValue3\"" << campo
      << "      <label id=\"lblUnit3\" class=\"dialogText\" label=\"\"/>\n"
      << "      <textbox id=\"txtValue4\" overwrite=\"true\" maxLength=\"1\" minimumWidth=\"25\"/>\n"
      << "      <label id=\"lblUnit4\" class=\"dialogText\" label=\"\"/>\n"
      << "      <combobox id=\"cbbDirection\" minimumWidth=\"50\" onCommand=\"directionChanged\"/>\n"
      << "    </box>\n"
      << "    <label id=\"lblError\" class=\"dialogText\" label=\"\" foreground=\"#F28B82\" visible=\"false\"/>\n"
      << "  </box>\n"
      << "  <keyboardbox id=\"kbbKeyboardBox\" height=\"50%\"/>\n"
      << "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
      << "</page>\n";
    return s.str();
}

// Writes the three pages and then the pictures for their rows. The loop still runs when a page
// failed, but no picture is rendered then because ok is tested first.
bool FileDialogPages(const std::string& skin) {
    struct Imagen {
        const char* name;
        const char* icon;
        const char* colour;
    };
    // The tints follow the day look: amber for folders and light grey for files, so the two are
    // told apart in a list even at a glance. The side is fixed at 24 in the loop, so the rows
    // carry no size.
    const Imagen imagenes[] = {
        {"commonFolder", "folder", "#F2C14E"},
        {"commonFile", "text-x-generic", "#F0F0F0"},
        {"commonDrive", "drive-harddisk", "#B8D8C0"},
        {"commonOpenFolderParent", "go-up", "#F0F0F0"},
    };
    bool ok = Escribe(skin + "/pageFileOpen.xml", PageFileOpen()) &&
              Escribe(skin + "/pageFolderOpen.xml", PageFolderOpen()) &&
              Escribe(skin + "/pageCoordinatesInputBox.xml", PageCoordinatesInputBox());
    for (const Imagen& i : imagenes)
        ok = ok && SkinImage(skin, i.name, IconoTintado(i.icon, 24, i.colour));
    return ok;
}

// ---- The menu pages: the main menu (pages of icons, and the third layout's scrolling page), the context and
// tools menus, the bottom-button menu and the plain list menu; their icons "pageMenuIcon" and the command
// number (with the "Checked", "Checked2", "Disabled", "Small", "SmallPressed" and "OffRoad" variants), the third
// layout's "MainMenu/pageMenuIcon" and the number, the submenus' own images, the next-page icon "pageMenuIcon-2" and
// the tools' icons "tools/commonCommand" and the number, drawn from the command icon table (command_icons.h).

// The main menu's icon table: four columns of two rows across a landscape screen, two columns of four rows
// up a portrait one; eight tiles a page either way, so the page cut is the same.
constexpr int kColumnasMenuApaisado = 4, kFilasMenuApaisado = 2;
// The product has to stay the same as that of the landscape pair, 4 x 2 = 2 x 4 = 8, since both
// pages cut the entries into tables of this size.
constexpr int kColumnasMenuVertical = 2, kFilasMenuVertical = 4;
// Icon sides: the main menu's tiles, its list rows and small icons, the third layout's big icons.
constexpr int kLadoMenu = 56, kLadoPequeno = 24, kLadoGrande = 64;
// The tiles' label size, a share of the mean of the screen's sides: 20 pixels at 800 x 480 and 480 x 800, 12 at
// 480 x 272, where four tiles share 480 pixels.
constexpr const char* kLetraMenu = "3.2%";

// An item box of the icon tables: the icon over its label, with the two check marks; the page clones it.
// The tile lightens while pressed or focused; its label is the menu label class (see StylesCss). The tile
// fits any screen: its label spans the tile and is cut with an ellipsis rather than run into the next
// tile, its font follows the screen's size (kLetraMenu), and the icon takes the height the label leaves, at
// most its drawn side (a 480 x 272 screen shows it smaller).
std::string PlantillaMenu(const char* id, int side, const char* extra) {
    // The extra text goes after the last attribute and so has to start with a space when it is not
    // empty. The outer box handles the press: its children are marked as not clickable, so a tap
    // on the icon or the label counts for the whole tile. The maximum sides hold the icon at the
    // size it was drawn for, and maximizeImageSize lets it use the room up to there.
    std::ostringstream s;
    s << "  <box id=\"" << id << "\" layout=\"Vertical\" align=\"Stretch\" pack=\"Center\" padding=\"6\" "
      << "paddingInner=\"4\" margin=\"3\" background=\"#26352D\" backgroundPressed=\"#3F6B55\" "
      << "backgroundFocus=\"#3A5C4A\" backgroundHover=\"#2E4A3C\" backgroundDisabled=\"#1E2A24\" "
         "visible=\"false\""
      << extra << ">\n"
      << "    <box layout=\"Horizontal\" pack=\"Center\" align=\"Stretch\" flex=\"1\" isClickable=\"false\">\n"
      << "      <imagebox id=\"imgImage\" maximumWidth=\"" << side << "\" maximumHeight=\"" << side
      << "\" maximizeImageSize=\"true\" pack=\"Center\" isClickable=\"false\"/>\n"
      << "      <imagebox id=\"imgImageCheck\" image=\"commonCheck\" width=\"20\" height=\"20\" visible=\"false\" "
         "isClickable=\"false\"/>\n"
      << "      <imagebox id=\"imgImageUncheck\" image=\"commonCheckBox\" width=\"20\" height=\"20\" "
         "visible=\"false\" isClickable=\"false\"/>\n"
      << "    </box>\n"
      << "    <label id=\"lblLabel\" class=\"menuLabel\" label=\"\" align=\"Center\" wordEllipsis=\"true\" "
         "fontSize=\""
      << kLetraMenu << "\" isClickable=\"false\"/>\n"
      << "  </box>\n";
    // The template is a whole element with two spaces of indentation, ready to be placed as a
    // direct child of the page.
    return s.str();
}

// A list row template: the icon, the label and the check marks side by side.
std::string PlantillaFilaMenu(const char* id) {
    // Shares the child ids imgImage, lblLabel, imgImageCheck and imgImageUncheck with
    // PlantillaMenu, so code that fills a clone can treat tiles and rows alike. The row is 44 high
    // at least, which leaves a finger enough to hit, and its icon is held at 24 pixels.
    std::ostringstream s;
    s << "  <box id=\"" << id << "\" layout=\"Horizontal\" align=\"Center\" padding=\"6\" paddingInner=\"10\" "
      << "marginBottom=\"1\" minimumHeight=\"44\" background=\"#26352D\" backgroundPressed=\"#3F6B55\" "
      << "backgroundFocus=\"#3A5C4A\" backgroundHover=\"#2E4A3C\" backgroundDisabled=\"#1E2A24\" "
         "visible=\"false\">\n"
      // The row shows the tile's icon at a small size: the box is held to that size and fits the image in it.
      << "    <imagebox id=\"imgImage\" minimumWidth=\"" << kLadoPequeno << "\" minimumHeight=\"" << kLadoPequeno
      << "\" maximumWidth=\"" << kLadoPequeno << "\" maximumHeight=\"" << kLadoPequeno
      << "\" maximizeImageSize=\"true\" avoidAutoCalculateMinimumSize=\"true\" isClickable=\"false\"/>\n"
      << "    <label id=\"lblLabel\" class=\"menuRowLabel\" label=\"\" flex=\"1\" wordEllipsis=\"true\" "
         "isClickable=\"false\"/>\n"
      << "    <imagebox id=\"imgImageCheck\" image=\"commonCheck\" width=\"20\" height=\"20\" visible=\"false\" "
         "isClickable=\"false\"/>\n"
      << "    <imagebox id=\"imgImageUncheck\" image=\"commonCheckBox\" width=\"20\" height=\"20\" visible=\"false\" "
         "isClickable=\"false\"/>\n"
      << "  </box>\n";
    return s.str();
}

// The main menu. At its root the header holds the road-mode switch (on-road and off-road as two halves of one
// control, the chosen one lit) and the exit; deeper, the back button with the level's title. The two header
// backgrounds that the page moves to mark the road mode are kept as thin as nothing: the pressed half of the
// switch shows the mode. The map button closes the menu from any level.
std::string PageMenu(int columns, int rows) {
    // The tile area and the list area share one card of the slider, and the list starts hidden: a
    // level shows either tiles or rows. The header and the caption are likewise two bars of which
    // the caption starts hidden. The templates stand at the end, outside the slider, hidden by
    // their own attribute.
    std::ostringstream s;
    // Rows and columns reach the page through the table's attributes alone, so portrait and
    // landscape differ nowhere else. The tile templates for ordinary and main entries are the same
    // drawing under two ids, so each can be changed without the other.
    s << "<page id=\"pageMenu\" class=\"dialog\" layout=\"Vertical\">\n"
      << "  <box id=\"boxHeader\" layout=\"Horizontal\" class=\"dialogBar\" padding=\"4\" align=\"Center\">\n"
      << "    <box id=\"boxHeaderBackgroundOn\" layout=\"Horizontal\" minimumWidth=\"0\"/>\n"
      << "    <box id=\"boxHeaderBackground\" layout=\"Horizontal\" flex=\"1\" paddingInner=\"4\">\n"
      << "      <button id=\"btnOnRoad\" class=\"segment\" image=\"pageMenuOnRoad\" onCommand=\"OrvanEngCommand:2530\" "
         "flex=\"1\"/>\n"
      << "      <button id=\"btnOffRoad\" class=\"segment\" image=\"pageMenuOffRoad\" "
         "onCommand=\"OrvanEngCommand:2533\" flex=\"1\"/>\n"
      << "      <button id=\"btnQuit\" class=\"segment\" image=\"pageMenuQuit\" onCommand=\"quit\" "
         "minimumWidth=\"64\"/>\n"
      << "    </box>\n"
      << "    <box id=\"boxHeaderBackgroundOff\" layout=\"Horizontal\" minimumWidth=\"0\"/>\n"
      << "  </box>\n"
      << "  <box id=\"boxCaption\" layout=\"Horizontal\" class=\"dialogBar\" padding=\"4\" paddingInner=\"8\" "
         "align=\"Center\" visible=\"false\">\n"
      << "    <button id=\"btnCancel\" image=\"commonGoBack\" onCommand=\"cancel\" minimumWidth=\"56\"/>\n"
      << "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
      << "  </box>\n"
      << "  <sliderbox id=\"sliderMenu\" sliderKind=\"Horizontal\" flex=\"1\">\n"
      << "    <box layout=\"Vertical\" flex=\"1\">\n"
      << "      <box id=\"boxMenuItems\" layout=\"Table\" layoutRows=\"" << rows << "\" layoutColumns=\"" << columns
      << "\" padding=\"4\" flex=\"1\"/>\n"
      << "      <box id=\"boxSubMenuItems\" layout=\"VerticalScroll\" padding=\"4\" flex=\"1\" visible=\"false\"/>\n"
      << "    </box>\n"
      << "  </sliderbox>\n"
      << "  <box id=\"boxButtons\" layout=\"Horizontal\" class=\"dialogBar\" padding=\"4\">\n"
      << "    <button id=\"btnMap\" image=\"pageMenuMap\" onCommand=\"returnToMap\" flex=\"1\"/>\n"
      << "  </box>\n"
      << PlantillaMenu("boxMenuItemTemplate", kLadoMenu, "") << PlantillaMenu("boxMenuItemMainTemplate", kLadoMenu, "")
      << PlantillaFilaMenu("boxSubMenuItemTemplate") << "</page>\n";
    return s.str();
}

// Three templates serve the page: a tile with an icon of 32, one with the 64 pixel icon and a list
// row. The two big scroll arrows of the bottom bar reuse the pictures of ScrollImages. Joining
// with plus works because PlantillaMenu returns a std::string, which the long literal is added to.
std::string PageMenu3() {
    return "<page id=\"pageMenu3\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box id=\"boxCaption\" layout=\"Horizontal\" class=\"dialogBar\" padding=\"4\">\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "  </box>\n"
           "  <box id=\"boxContainer\" layout=\"VerticalScroll\" flex=\"1\">\n"
           "    <box id=\"boxMenuItems\" layout=\"Table\" layoutRows=\"1\" layoutColumns=\"2\" padding=\"4\"/>\n"
           "    <box id=\"boxMenuItemsSmall\" layout=\"Table\" layoutRows=\"5\" layoutColumns=\"2\" padding=\"4\"/>\n"
           "  </box>\n"
           "  <box id=\"boxBottomBarMain\" layout=\"Horizontal\" class=\"dialogBar\" padding=\"4\">\n"
           "    <button image=\"pageMenuMap\" onCommand=\"returnToMap\" flex=\"1\"/>\n"
           "    <button image=\"tools/commonCommand106\" onCommand=\"showToolsMenu\" flex=\"1\"/>\n"
           "    <button image=\"commonScrollUpLarge\" onCommand=\"scrollUp\" flex=\"1\"/>\n"
           "    <button image=\"commonScrollDownLarge\" onCommand=\"scrollDown\" flex=\"1\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\" visible=\"false\"/>\n" +
           PlantillaMenu("boxMenuItemTemplate", 32, "") + PlantillaMenu("boxMenuItemTemplateBig", kLadoGrande, "") +
           PlantillaFilaMenu("boxMenuItemTemplateHorizontal") + "</page>\n";
}

// The context menu and the tools menu share one layout: a title, the two cards and the bottom bar.
std::string PageListaComandas(const char* id) {
    // The id is the one difference between the two pages made from this text, and MenuPages uses
    // the same word for the file name. The slider holds two cards: the entries, and the
    // sub-entries with a title row that shows which entry they belong to. Both lists raise the
    // same command, so its receiver has to tell which list it came from.
    return std::string("<page id=\"") + id +
           "\" class=\"popup\" layout=\"Vertical\" margin=\"24\">\n"
           "  <box id=\"boxHead\" layout=\"Horizontal\" padding=\"4\">\n"
           "    <label id=\"lblElementTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "  </box>\n"
           "  <sliderbox id=\"slbSliderBox\" sliderKind=\"Horizontal\" flex=\"1\">\n"
           "    <box id=\"boxItems\" layout=\"Vertical\" flex=\"1\">\n"
           "      <listbox id=\"lstItems\" onCommand=\"menuItemClicked\" flex=\"1\"/>\n"
           "    </box>\n"
           "    <box id=\"boxSubItems\" layout=\"Vertical\" flex=\"1\">\n"
           "      <box id=\"boxSubItemsTitle\" layout=\"Horizontal\" padding=\"2\">\n"
           "        <imagebox id=\"imgSubItemsTitle\" width=\"24\" height=\"24\"/>\n"
           "        <label id=\"lblSubItemsTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" "
           "wordEllipsis=\"true\"/>\n"
           "      </box>\n"
           "      <listbox id=\"lstSubItems\" onCommand=\"menuItemClicked\" flex=\"1\"/>\n"
           "    </box>\n"
           "  </sliderbox>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// A fixed table of three by three tiles with an icon of 48. The templates for the next-page button
// and for a bottom button are hidden; the bottom box starts empty and is their place. boxBack
// wraps the back button so that it can be hidden with its space.
std::string PageMenuTalvex() {
    return "<page id=\"pageMenuTalvex\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box layout=\"Horizontal\" class=\"dialogBar\" padding=\"4\" align=\"Center\">\n"
           "    <box id=\"boxBack\" layout=\"Horizontal\" visible=\"false\">\n"
           "      <button image=\"commonGoBack\" onCommand=\"cancel\"/>\n"
           "    </box>\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "    <button image=\"pageMenuMap\" onCommand=\"returnToMap\"/>\n"
           "  </box>\n"
           "  <box id=\"boxMenuItems\" layout=\"Table\" layoutRows=\"3\" layoutColumns=\"3\" padding=\"4\" "
           "flex=\"1\"/>\n"
           "  <box id=\"boxButtons\" layout=\"Horizontal\" class=\"dialogBar\"/>\n" +
           PlantillaMenu("boxMenuItemTemplate", 48, "") +
           "  <button id=\"btnMenuItemNextTemplate\" image=\"pageMenuIcon-2\" label=\"\" mix=\"true\" "
           "visible=\"false\"/>\n"
           "  <button id=\"btnMenuItemBottomTemplate\" label=\"\" flex=\"1\" visible=\"false\"/>\n"
           "</page>\n";
}

// The plainest form: one list without templates, tables or cards. The back and map buttons stand
// in the title bar, so the list has the rest of the height.
std::string PageMenuRaw() {
    return "<page id=\"pageMenuRaw\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box id=\"boxCaption\" layout=\"Horizontal\" class=\"dialogBar\" padding=\"4\" align=\"Center\">\n"
           "    <button image=\"commonGoBack\" onCommand=\"cancel\"/>\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "    <button image=\"pageMenuMap\" onCommand=\"returnToMap\"/>\n"
           "  </box>\n"
           "  <listbox id=\"lstItems\" onCommand=\"ok\" flex=\"1\"/>\n"
           "</page>\n";
}

// PageMenu takes the columns first and the rows second, while the constants for both orientations
// are declared in that same order; swapping them would still give eight tiles but in the wrong
// shape for the screen. The portrait form has the plain file name and the other one the Landscape
// ending, as with the map page.
bool MenuPages(const std::string& skin) {
    return Escribe(skin + "/pageMenu.xml", PageMenu(kColumnasMenuVertical, kFilasMenuVertical)) &&
           Escribe(skin + "/pageMenuLandscape.xml", PageMenu(kColumnasMenuApaisado, kFilasMenuApaisado)) &&
           Escribe(skin + "/pageMenu3.xml", PageMenu3()) &&
           Escribe(skin + "/pageContextMenu.xml", PageListaComandas("pageContextMenu")) &&
           Escribe(skin + "/pageToolsMenu.xml", PageListaComandas("pageToolsMenu")) &&
           Escribe(skin + "/pageMenuTalvex.xml", PageMenuTalvex()) && Escribe(skin + "/pageMenuRaw.xml", PageMenuRaw());
}

// The icons of one main-menu entry (by the image name it asks for) from an Adwaita icon.
bool IconosMenu(const std::string& skin, const std::string& n, const char* icon) {
    // Eight pictures come from one icon, differing in side, tint and name. The first seven lie in
    // the skin folder and the last in MainMenu, which the caller must have created. The icon may
    // be null: SvgIcono then gives clear pictures, so an entry without an icon has files but
    // nothing to see.
    return SkinImage(skin, n.c_str(), SvgIcono(icon, kLadoMenu, kTintaIcono)) &&
           SkinImage(skin, (n + "Checked").c_str(), SvgIcono(icon, kLadoMenu, kTintaMarcado)) &&
           SkinImage(skin, (n + "Checked2").c_str(), SvgIcono(icon, kLadoMenu, kTintaMarcado2)) &&
           SkinImage(skin, (n + "Disabled").c_str(), SvgIcono(icon, kLadoMenu, kTintaDesactivado)) &&
           SkinImage(skin, (n + "Small").c_str(), SvgIcono(icon, kLadoPequeno, kTintaIcono)) &&
           SkinImage(skin, (n + "SmallPressed").c_str(), SvgIcono(icon, kLadoPequeno, kTintaPulsado)) &&
           SkinImage(skin, (n + "OffRoad").c_str(), SvgIcono(icon, kLadoMenu, kTintaMarcado)) &&
           SkinImage(skin, ("MainMenu/" + n).c_str(), SvgIcono(icon, kLadoGrande, kTintaIcono));
}

bool MenuImages(const std::string& skin) {
    // Both folders are needed further on: MainMenu by IconosMenu and tools by the loop over the
    // tools list. OnlineImages also saves into tools and does not create it, so this function has
    // to run before it, as main has it. These calls throw when a folder cannot be made.
    std::filesystem::create_directories(skin + "/MainMenu");
    std::filesystem::create_directories(skin + "/tools");
    bool ok = true;
    // The main menu's entries, the tools menu's, which a main menu of the tools shows as tiles too, and the
    // toolbar's, whose commands a user may put in a menu of theirs (the track log's record switch among them).
    for (const char* lista : kListasDefecto)
        for (int comanda : ComandasDeLista(lista)) {
            // The lists are read here in full and filtered on the spot, unlike in
            // ComandasConIcono, so the same two exclusions are repeated.
            if (comanda < 0 || comanda == 10) continue; // submenus name their images; separators have none
            // A command that stands in more than one list is drawn again with the same content,
            // which costs time but changes nothing.
            ok = ok && IconosMenu(skin, "pageMenuIcon" + std::to_string(comanda), skin_icons::IconoDeComanda(comanda));
        }
    // The submenus' pictures carry names instead of numbers but go through the same function, so
    // they have the same eight forms as a command.
    for (const skin_icons::TIconoSubmenu& s : skin_icons::kIconosSubmenus)
        ok = ok && IconosMenu(skin, s.imagen, s.icono);
    // The rows of the list menus the program fills in code (the map's context menu, the tools menu) show the
    // small icon of every command of the table.
    for (const skin_icons::TIconoComanda& fila : skin_icons::kIconosComandas) {
        // Some of these files were written above already, from the same icon, side and tint. The
        // loop adds the commands of the table that no default list holds, for which the other
        // seven forms are not made.
        const std::string n = "pageMenuIcon" + std::to_string(fila.comanda) + "Small";
        ok = ok && SkinImage(skin, n.c_str(), SvgIcono(fila.icono, kLadoPequeno, kTintaIcono));
    }
    for (int comanda : ComandasDeLista("SvTools_D.qxml")) {
        // The tools menu has its own folder and its pictures are 32 pixels wide, the size of the
        // plain command pictures, in two states and without a disabled one.
        const std::string n = "tools/commonCommand" + std::to_string(comanda);
        ok = ok && SkinImage(skin, n.c_str(), SvgComanda(comanda, kLadoComanda, kTintaIcono)) &&
             SkinImage(skin, (n + "Pressed").c_str(), SvgComanda(comanda, kLadoComanda, kTintaPulsado));
    }
    // The next-page icon is named like a command with the number -2, which no list entry can claim
    // since negative numbers are skipped above. Its pressed form is amber and not dark like the
    // commands'. The header and bottom bar pictures are 28 pixels and go through IconoTintado, so
    // without the theme they show a ring.
    ok = ok && SkinImage(skin, "pageMenuIcon-2", IconoTintado("go-next", kLadoMenu, kTintaIcono)) &&
         SkinImage(skin, "pageMenuIcon-2Pressed", IconoTintado("go-next", kLadoMenu, kTintaMarcado)) &&
         SkinImage(skin, "pageMenuMap", IconoTintado("mark-location", 28, kTintaIcono)) &&
         SkinImage(skin, "pageMenuQuit", IconoTintado("application-exit", 28, "#F08A80")) &&
         SkinImage(skin, "pageMenuOnRoad", IconoTintado("emoji-travel", 28, kTintaIcono)) &&
         SkinImage(skin, "pageMenuOffRoad", IconoTintado("mark-location", 28, kTintaIcono));
    return ok;
}

// ---- The choice, time, loading, notice and device pages: option questions, combo lists, duration entry,
// progress with cancel, alerts, the start-up advice (with its text files), low battery, key lock,
// brightness and weather, with their images.

std::string PageInputOptionsBox() {
    // The hidden radio button is the pattern for one answer and boxOptions the place for the
    // copies. Message and answers scroll together, so a long question does not hide the answers
    // for good. The width is limited to 320 and the page has no margin of its own.
    return "<page id=\"pageInputOptionsBox\" class=\"popup\" layout=\"Vertical\" maximumWidth=\"320\">\n"
           "  <box layout=\"Horizontal\" padding=\"4\">\n"
           "    <imagebox id=\"imgIcon\" image=\"commonQuestion\" width=\"32\" height=\"32\"/>\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "  </box>\n"
           "  <box id=\"boxBody\" layout=\"VerticalScroll\" flex=\"1\">\n"
           "    <label id=\"lblMessage\" class=\"dialogText\" label=\"\" wordBreak=\"true\"/>\n"
           "    <radiobutton id=\"rbtTemplate\" label=\"\" wordBreak=\"true\" visible=\"false\"/>\n"
           "    <box id=\"boxOptions\" layout=\"Vertical\" padding=\"4\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The list reports twice: choosing an entry and merely moving the selection are different
// commands, and the second serves the buttons of the bottom bar. There are no buttons in the page
// itself.
std::string PageInputComboBox() {
    return "<page id=\"pageInputComboBox\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{E1}\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxContainer\" layout=\"Vertical\" flex=\"1\">\n"
           "    <listbox id=\"lstItems\" flex=\"1\" onCommand=\"itemSelected\" "
           "onSelectedIndexChangedCommand=\"refreshbuttons\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// Three fields of two characters with their units between them, starting at 0, 00 and 00 so that
// the page shows a valid duration before anything is typed. The keyboard has no fixed share here
// and takes the height that the few rows above leave.
std::string PageTimeInputBox() {
    return "<page id=\"pageTimeInputBox\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" wordEllipsis=\"true\"/>\n"
           "  <box layout=\"Horizontal\" padding=\"4\" pack=\"Center\">\n"
           "    <textbox id=\"txtValue1\" minimumWidth=\"48\" maxLength=\"2\" value=\"0\"/>\n"
           "    <label id=\"lblUnit1\" class=\"dialogText\" label=\"{R612}\"/>\n"
           "    <textbox id=\"txtValue2\" minimumWidth=\"48\" maxLength=\"2\" value=\"00\"/>\n"
           "    <label id=\"lblUnit2\" class=\"dialogText\" label=\"{R613}\"/>\n"
           "    <textbox id=\"txtValue3\" minimumWidth=\"48\" maxLength=\"2\" value=\"00\"/>\n"
           "    <label id=\"lblUnit3\" class=\"dialogText\" label=\"{R614}\"/>\n"
           "  </box>\n"
           "  <label id=\"lblMessage\" class=\"dialogText\" label=\"\"/>\n"
           "  <keyboardbox id=\"kbbKeyboardBox\" flex=\"1\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The eight frames of the animated picture must match the strip that NoticeImages draws, which is
// eight cells of 32 pixels. The fixed message and the changing one have separate labels, so
// updating the second leaves the first as it is.
std::string PageLoading() {
    return "<page id=\"pageLoading\" class=\"popup\" layout=\"Vertical\" margin=\"24\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxBody\" layout=\"VerticalScroll\" flex=\"1\" padding=\"4\">\n"
           "    <box layout=\"Horizontal\">\n"
           "      <imageanimatedbox id=\"imgLoading\" image=\"pageLoadingAnimation\" frames=\"8\" width=\"32\" "
           "height=\"32\"/>\n"
           "      <label id=\"lblMessage\" class=\"dialogText\" label=\"\" wordBreak=\"true\" flex=\"1\"/>\n"
           "    </box>\n"
           "    <box id=\"boxMessageVariable\" layout=\"Vertical\">\n"
           "      <label id=\"lblMessageVariable\" class=\"dialogText\" label=\"\" wordBreak=\"true\"/>\n"
           "    </box>\n"
           "    <progressbar id=\"pgbProgressBar\" height=\"14\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The popup has no button and no bottom bar, so nothing in the markup closes it. Title and value
// break into several lines inside the limit of 300 pixels.
std::string PageAlertPopup() {
    return "<page id=\"pageAlertPopup\" class=\"popup\" layout=\"Vertical\" maximumWidth=\"300\">\n"
           "  <label id=\"lblWarning\" class=\"dialogTitle\" label=\"{R600}\" align=\"Center\"/>\n"
           "  <label id=\"lblTitulo\" class=\"dialogText\" label=\"\" align=\"Center\" wordBreak=\"true\"/>\n"
           "  <label id=\"lblValor\" class=\"dialogTitle\" label=\"\" align=\"Center\" wordBreak=\"true\"/>\n"
           "</page>\n";
}

// The size's caption and its value are two labels in a row; the value takes the free width and
// keeps 4 pixels of distance from the caption. The name may break into lines, as a file name can
// be longer than the popup is wide.
std::string PageAlertDownload() {
    return "<page id=\"pageAlertDownload\" class=\"popup\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{R601}\" wordEllipsis=\"true\"/>\n"
           "  <box layout=\"Vertical\" flex=\"1\" padding=\"4\">\n"
           "    <label id=\"lblName\" class=\"dialogText\" label=\"\" wordBreak=\"true\"/>\n"
           "    <box layout=\"Horizontal\">\n"
           "      <label id=\"lblSizeTitle\" class=\"dialogText\" label=\"{R603}\"/>\n"
           "      <label id=\"lblSize\" class=\"dialogText\" label=\"\" flex=\"1\" paddingLeft=\"4\"/>\n"
           "    </box>\n"
           "    <label id=\"lblMessage\" class=\"dialogText\" label=\"{R602}\" wordBreak=\"true\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The advice itself is not in the page: NoticePages writes it as text files beside it, and the
// label here is the place for it. Box and check box are separate, so the check box stays in sight
// while the text scrolls.
std::string PageAdvice() {
    return "<page id=\"pageAdvice\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{R604}\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxContainer\" layout=\"VerticalScroll\" flex=\"1\" padding=\"4\">\n"
           "    <label id=\"lblAdvice\" class=\"dialogText\" label=\"\" wordBreak=\"true\"/>\n"
           "  </box>\n"
           "  <checkbox id=\"chkCheckBox\" label=\"{R605}\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// Two pictures and two messages are prepared for the low and the critical case, and the critical
// ones start hidden. Picture and message have to be switched together. The pictures are drawn at
// 32 x 16 by BateriaSvg and shown at twice that, 64 x 32.
std::string PageBatteryLow() {
    return "<page id=\"pageBatteryLow\" class=\"popup\" layout=\"Vertical\" maximumWidth=\"300\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" wordEllipsis=\"true\"/>\n"
           "  <box layout=\"Horizontal\" padding=\"4\">\n"
           "    <imagebox id=\"imgImageLow\" image=\"pageBatteryLowLow\" width=\"64\" height=\"32\"/>\n"
           "    <imagebox id=\"imgImageCritical\" image=\"pageBatteryLowCritical\" width=\"64\" height=\"32\" "
           "visible=\"false\"/>\n"
           "    <box layout=\"Vertical\" flex=\"1\">\n"
           "      <label id=\"lblMessage\" class=\"dialogText\" label=\"{R606}\" wordBreak=\"true\"/>\n"
           "      <label id=\"lblSubMessageLow\" class=\"dialogText\" label=\"{R607}\" wordBreak=\"true\"/>\n"
           "      <label id=\"lblSubMessageCritical\" class=\"dialogText\" label=\"{R608}\" wordBreak=\"true\" "
           "visible=\"false\"/>\n"
           "    </box>\n"
           "  </box>\n"
           "  <button id=\"btnOk\" label=\"{B0}\" onCommand=\"ok\" visible=\"false\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// Has neither buttons nor a bottom bar; the second label carries a fixed text while the title and
// the first label are filled in. The lock picture is made by NoticeImages.
std::string PageBlocker() {
    return "<page id=\"pageBlocker\" class=\"popup\" layout=\"Vertical\" maximumWidth=\"280\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" align=\"Center\" wordEllipsis=\"true\"/>\n"
           "  <box layout=\"Horizontal\" padding=\"4\">\n"
           "    <imagebox id=\"imgLock\" image=\"pageBlockerLock\" width=\"32\" height=\"32\"/>\n"
           "    <box layout=\"Vertical\" flex=\"1\">\n"
           "      <label id=\"lblText\" class=\"dialogText\" label=\"\" wordBreak=\"true\"/>\n"
           "      <label id=\"lblSubtext\" class=\"dialogSeconds\" label=\"{R618}\" wordBreak=\"true\"/>\n"
           "    </box>\n"
           "  </box>\n"
           "</page>\n";
}

// Track bar and progress bar share one place and the progress bar starts hidden, so one of them
// shows the value. The track bar runs from 0 to 100 in steps of 10. The two buttons have a fixed
// width so that texts of different length do not shift the bar.
std::string PageBrightness() {
    return "<page id=\"pageBrightness\" class=\"popup\" layout=\"Vertical\" maximumWidth=\"320\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{R609}\" wordEllipsis=\"true\"/>\n"
           "  <label id=\"BrightnessPercent\" class=\"dialogText\" label=\"\" align=\"Center\"/>\n"
           "  <box layout=\"Horizontal\" padding=\"4\">\n"
           "    <button id=\"btnLess\" label=\"{R615}\" onCommand=\"less\" width=\"64\"/>\n"
           "    <box layout=\"Vertical\" flex=\"1\" padding=\"4\">\n"
           "      <progressbar id=\"pgbProgressBar\" height=\"14\" visible=\"false\"/>\n"
           "      <trackbar id=\"tkbTrackBar\" minimumValue=\"0\" maximumValue=\"100\" smallStep=\"10\"/>\n"
           "    </box>\n"
           "    <button id=\"btnMore\" label=\"{R616}\" onCommand=\"more\" width=\"64\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// Limited in height as well as in width, unlike the other popups of this group. Its two buttons
// stand in the page itself, so it needs no bottom bar control.
std::string PageWeather() {
    return "<page id=\"pageWeather\" class=\"popup\" layout=\"Vertical\" maximumWidth=\"300\" "
           "maximumHeight=\"120\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{R610}\" wordEllipsis=\"true\"/>\n"
           "  <label class=\"dialogText\" label=\"{R611}\" wordBreak=\"true\"/>\n"
           "  <box layout=\"Horizontal\" class=\"dialogBar\">\n"
           "    <button id=\"btnCancel\" image=\"commonCancel\" onCommand=\"cancel\" flex=\"1\"/>\n"
           "    <button id=\"btnOk\" image=\"commonOKgreen\" onCommand=\"ok\" flex=\"1\"/>\n"
           "  </box>\n"
           "</page>\n";
}

// The mark that makes a skin text file read as UTF-8 (without it the system's code page is assumed).
constexpr char kBomUtf8[] = "\xEF\xBB\xBF";
// The start-up advice in English and Spanish: paragraphs the page shows as they stand.
constexpr char kConsejoEn[] =
    "Welcome. A few things help you get the most out of the program outdoors.\n\n"
    "Keep the map and the data folders on the storage card, and save your tracks often: the program saves "
    "the track log by itself, but waypoints and routes you edit are only written when you save them.\n\n"
    "Wait for a good fix before you start recording: the satellite page shows how many satellites are used "
    "and how precise the position is.\n\n"
    "Lock the keys before you put the device in a pocket, so that nothing is pressed by mistake.\n\n"
    "The battery lasts longer with a lower screen brightness and with the screen turned off while you walk.\n\n"
    "Never follow the guidance blindly: look at the road, the trail and the signs around you. Routes and maps "
    "may be out of date.\n";
// Holds accented letters, which take two bytes in UTF-8, so here the mark that NoticePages puts in
// front decides whether the text is read correctly. Paragraphs are separated by an empty line and
// end with a line break, as in the English text, and both have to be kept in step by hand.
constexpr char kConsejoEs[] =
    "Bienvenido. Algunos consejos le ayudan a sacar el máximo partido al programa en el exterior.\n\n"
    "Guarde los mapas y las carpetas de datos en la tarjeta de memoria y guarde sus tracks a menudo: el "
    "programa guarda solo el registro del track, pero los waypoints y las rutas que edite solo se escriben "
    "cuando los guarda.\n\n"
    "Espere a tener una buena posición antes de empezar a grabar: la página de satélites muestra cuántos "
    "satélites se usan y la precisión de la posición.\n\n"
    "Bloquee las teclas antes de guardar el dispositivo en un bolsillo, para que nada se pulse por error.\n\n"
    "La batería dura más con menos brillo de pantalla y con la pantalla apagada mientras camina.\n\n"
    "No siga nunca las indicaciones a ciegas: mire la carretera, el camino y las señales a su alrededor. Las "
    "rutas y los mapas pueden no estar al día.\n";

// The advice files get the UTF-8 mark when they are written, not in the constants, so the texts
// can be changed without thinking of it. The first operand is made a std::string because two
// character arrays cannot be added. The language code in the file name tells the two apart.
bool NoticePages(const std::string& skin) {
    return Escribe(skin + "/pageInputOptionsBox.xml", PageInputOptionsBox()) &&
           Escribe(skin + "/pageInputComboBox.xml", PageInputComboBox()) &&
           Escribe(skin + "/pageTimeInputBox.xml", PageTimeInputBox()) &&
           Escribe(skin + "/pageLoading.xml", PageLoading()) &&
           Escribe(skin + "/pageAlertPopup.xml", PageAlertPopup()) &&
           Escribe(skin + "/pageAlertDownload.xml", PageAlertDownload()) &&
           Escribe(skin + "/pageAdvice.xml", PageAdvice()) && Escribe(skin + "/pageBatteryLow.xml", PageBatteryLow()) &&
           Escribe(skin + "/pageBlocker.xml", PageBlocker()) &&
           Escribe(skin + "/pageBrightness.xml", PageBrightness()) &&
           Escribe(skin + "/pageWeather.xml", PageWeather()) &&
           Escribe(skin + "/advice_en.txt", std::string(kBomUtf8) + kConsejoEn) &&
           Escribe(skin + "/advice_es.txt", std::string(kBomUtf8) + kConsejoEs);
}

bool NoticeImages(const std::string& skin) {
    // The loading animation: eight frames of 32 x 32 side by side, a ring of dots whose bright dot turns.
    std::ostringstream tira;
    // The outer loop places a frame every 32 pixels and the inner one its eight dots, so the strip
    // holds 64 circles and the playing order is from left to right.
    for (int f = 0; f < 8; ++f) {
        for (int d = 0; d < 8; ++d) {
            // The angle of dot d in steps of 45 degrees. With the sine across and the cosine
            // subtracted from the middle, dot 0 is at the top and the numbers go clockwise,
            // because SVG counts heights downward.
            const double a = d * 3.14159265358979 / 4;
            // How far dot d lies ahead of the bright one in frame f, from 0 to 7. Adding 8 keeps
            // the value positive before the remainder, as d - f goes down to -7. In frame 1, dot 1
            // gives 0 and is amber, and dot 0 gives 7 and is the lighter trailing dot; the rest
            // stay dim.
            const int lit = (d - f + 8) % 8;
            const char* colour = lit == 0 ? "#F2C14E" : lit == 7 ? "#B8D8C0" : "#5F7F6B";
            tira << "<circle cx=\"" << f * 32 + 16 + 11 * std::sin(a) << "\" cy=\"" << 16 - 11 * std::cos(a)
                 << "\" r=\"3\" fill=\"" << colour << "\"/>";
        }
    }
    // The shackle is drawn after the body as an open arc whose legs end at the body's top edge,
    // 14, and the keyhole comes last so that it lies on the amber.
    const std::string candado = "<rect x=\"6\" y=\"14\" width=\"20\" height=\"15\" rx=\"2\" fill=\"#F2C14E\"/>" +
                                Stroke("M 10 14 L 10 9 A 6 6 0 0 1 22 9 L 22 14", "#F0F0F0", 3) +
                                "<circle cx=\"16\" cy=\"21\" r=\"2.5\" fill=\"#1E2A24\"/>";
    // The strip's 256 pixels are 8 frames of 32; changing the number of frames needs the loops,
    // this width and the frames attribute in PageLoading to change together. The two battery
    // pictures use levels just above empty in the colours of the battery set.
    return SkinImage(skin, "pageLoadingAnimation", Svg(256, 32, tira.str())) &&
           SkinImage(skin, "pageBlockerLock", Svg(32, 32, candado)) &&
           SkinImage(skin, "pageBatteryLowLow", BateriaSvg(0.2, "#E67E22")) &&
           SkinImage(skin, "pageBatteryLowCritical", BateriaSvg(0.05, "#C0392B"));
}

// ---- The data tree and object list pages: the tree with its command buttons and finder box, the list of an
// object's children, and the images the engine's element painters take from the tree page by name.

std::string PageArbolDeDatos() {
    // The list raises three commands, for choosing, for moving the selection and for ticking an
    // entry. The filter row is hidden until a search is wanted. The button row has narrow and
    // flexible boxes as spacers, and btnItemButtonTemplate is the hidden pattern for further
    // buttons.
    return "<page id=\"pageArbolDeDatos\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{B30}\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "    <label id=\"lblInfo\" class=\"dialogText\" label=\"\"/>\n"
           "  </box>\n"
           "  <box id=\"boxFilter\" layout=\"Horizontal\" padding=\"2\" visible=\"false\">\n"
           "    <textbox id=\"txtFind\" flex=\"1\" onCommand=\"textFinderChanged\"/>\n"
           "  </box>\n"
           "  <box id=\"boxContainer\" layout=\"Vertical\" flex=\"1\">\n"
           "    <listbox id=\"lstItems\" flex=\"1\" onCommand=\"listBoxElementSelected\" "
           "onSelectedIndexChangedCommand=\"listboxSelectedIndexChanged\" "
           "onSelectedCheckedUncheckedCommand=\"listBoxElementCheckedUnchecked\"/>\n"
           "  </box>\n"
           "  <box id=\"boxButtons\" layout=\"Horizontal\" padding=\"2\">\n"
           "    <box width=\"2\"/>\n"
           "    <button id=\"btnToolsMenu\" image=\"commonOptions\" onCommand=\"showToolsMenu\" visible=\"false\"/>\n"
           "    <box flex=\"1\"/>\n"
           "    <box width=\"2\"/>\n"
           "  </box>\n"
           "  <button id=\"btnItemButtonTemplate\" label=\"\" visible=\"false\"/>\n"
           "  <menu id=\"ctmContextMenu\" visible=\"false\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// Like the tree page without its filter, buttons and check commands: the list shows a description
// under each entry. The cancel button is hidden but keeps its command, so the command remains
// attached to the page.
std::string PageListas() {
    return "<page id=\"pageListas\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxBody\" layout=\"Vertical\" flex=\"1\">\n"
           "    <listbox id=\"lstItems\" flex=\"1\" showDescription=\"true\" onCommand=\"listBoxElementSelected\"/>\n"
           "  </box>\n"
           "  <menu id=\"ctmContextMenu\" visible=\"false\"/>\n"
           "  <button id=\"btnCancel\" visible=\"false\" onCommand=\"cancel\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// These pages name commonOptions, which MapPageImages has drawn at the start of the run, so
// DataTreeImages does not make it again.
bool DataTreePages(const std::string& skin) {
    return Escribe(skin + "/pageArbolDeDatos.xml", PageArbolDeDatos()) &&
           Escribe(skin + "/pageListas.xml", PageListas());
}

bool DataTreeImages(const std::string& skin) {
    // The same count as in IconStrips, from the same catalogue, so the strips of 16 and of 24
    // pixels have the same number of cells and a field's cell is valid in both.
    int celdas = 1;
    for (int campo = 0; campo < kCamposMaximos; ++campo)
        celdas = std::max(celdas, IDicon_Campo(TEnumCampo(campo)) + 1);
    // A small arrow pointing up (the painters rotate it to a bearing), the field icons at 16 pixels (glyphs
    // alone: the rows of fields tint them by their alpha), the category filter, the chat message states
    // (read, unread) and the loading mark.
    const char* flecha = "<path d=\"M8 1 L14 14 L8 10 L2 14 Z\" fill=\"#F2C14E\"/>";
    // Two cells of 16 pixels, the read state first; the circles' centres are 16 apart. The cells
    // have no background, so the row's colour shows around the dot.
    const char* estados = "<circle cx=\"8\" cy=\"8\" r=\"5\" fill=\"#7CCF7C\"/>"
                          "<circle cx=\"24\" cy=\"8\" r=\"5\" fill=\"#E06666\"/>";
    // The dash pattern adds up to 30 while the circle's length is about 37.7, so the pattern
    // starts a second time and leaves an uneven ring, which makes a turn of the picture visible.
    const char* carga = "<circle cx=\"8\" cy=\"8\" r=\"6\" fill=\"none\" stroke=\"#F0F0F0\" stroke-width=\"2\" "
                        "stroke-dasharray=\"20 10\"/>";
    // The strip is drawn without tiles, as the last argument says, because an opaque tile would
    // fill the cell once the painter tints by alpha. The filter icon goes through IconoTintado and
    // so shows a ring when the theme lacks it.
    return SkinImage(skin, "commonMiniArrowDirection", Svg(16, 16, flecha)) &&
           Tira(skin, "buttonsCampos16", 16, celdas, &IconoCampo, false) &&
           SkinImage(skin, "commonFilterTrackCategories", IconoTintado("view-filter", 24, "#F0F0F0")) &&
           SkinImage(skin, "chat_messages_status", Svg(32, 16, estados)) &&
           SkinImage(skin, "loadingImg", Svg(16, 16, carga));
}

// ---- The map screen's information controls: the road information bars, the lane row, the speed-limit sign, the
// friends status icon and chat list, the profile chart; the speed-alert, where-am-I and track graph pages; their
// images (more and less arrows, the sign and its exceeded form, the friends status icons, the alert image of the
// program's internal symbols).

constexpr Fragmento kFragmentosMapa[] = {
    {"usercontrolMapInfoCurrent",
     "<usercontrol layout=\"Horizontal\" background=\"#26352D\" padding=\"4\" align=\"Center\">\n"
     "  <label id=\"lblValue\" label=\"\" fontSize=\"14\" fontBold=\"true\" foreground=\"#F0F0F0\" flex=\"1\" "
     "wordEllipsis=\"true\" visible=\"false\"/>\n"
     "  <box id=\"usercontrolCompass\" visible=\"false\"/>\n"
     "  <button id=\"btnMore\" image=\"commonMore\" onCommand=\"showMore\" visible=\"false\"/>\n"
     "</usercontrol>\n"},
    {"usercontrolMapInfoNext",
     "<usercontrol layout=\"Horizontal\" background=\"#26352D\" padding=\"4\" align=\"Center\">\n"
     "  <box layout=\"Vertical\" flex=\"1\">\n"
     "    <label id=\"lblText\" label=\"\" fontSize=\"16\" fontBold=\"true\" foreground=\"#F0F0F0\" "
     "wordBreak=\"true\" wordEllipsis=\"true\"/>\n"
     "    <usercontrol type=\"usercontrolSignpost\" id=\"usercontrolSignpost\" minimumHeight=\"24\" "
     "paddingInner=\"2\" visible=\"false\"/>\n"
     "  </box>\n"
     "  <box id=\"boxbtnShowAttachments\" layout=\"Horizontal\" visible=\"false\">\n"
     "    <button id=\"btnShowAttachments\" image=\"commonMore\" onCommand=\"showAttachments\"/>\n"
     "  </box>\n"
     "  <box id=\"boxMoreLess\" layout=\"Vertical\" pack=\"End\" visible=\"false\">\n"
     "    <imagebox id=\"imbMore\" image=\"imbMore\" visible=\"false\"/>\n"
     "    <imagebox id=\"imbLess\" image=\"imbLess\" visible=\"false\"/>\n"
     "  </box>\n"
     "</usercontrol>\n"},
    {"usercontrolLanes", "<usercontrol background=\"#1E2A24\" border=\"Solid 1 #5F7F6B\" padding=\"2\" "
                         "minimumHeight=\"40\"/>\n"},
    {"usercontrolMaxVelocity",
     "<usercontrol layout=\"Stack\" minimumWidth=\"48\" minimumHeight=\"48\">\n"
     "  <label id=\"lblMaxVelocityValue\" label=\"\" fontSize=\"16\" fontBold=\"true\" foreground=\"#1E1E1E\" "
     "foregroundDisabled=\"#FFFFFF\" align=\"Center\" pack=\"Center\" background=\"$pageMainMaxVelocity\" "
     "backgroundDisabled=\"$pageMainMaxVelocityExceeded\"/>\n"
     "  <label id=\"lblMaxVelocityBigValue\" label=\"\" fontSize=\"24\" fontBold=\"true\" foreground=\"#1E1E1E\" "
     "foregroundDisabled=\"#FFFFFF\" align=\"Center\" pack=\"Center\" minimumWidth=\"72\" minimumHeight=\"72\" "
     "background=\"$pageMainMaxVelocity\" backgroundDisabled=\"$pageMainMaxVelocityExceeded\" visible=\"false\"/>\n"
     "</usercontrol>\n"},
    {"usercontrolFriends", "<usercontrol layout=\"Stack\" minimumWidth=\"30\" minimumHeight=\"30\">\n"
                           "  <imagebox id=\"imlFriends\" visible=\"false\"/>\n</usercontrol>\n"},
    {"usercontrolFriendChat", "<usercontrol layout=\"Vertical\" fontSize=\"14\" foreground=\"#1E1E1E\">\n"
                              "  <repeater id=\"rptRepeater\" layout=\"VerticalScroll\" flex=\"1\"/>\n"
                              "  <box layout=\"Vertical\" visible=\"false\">\n"
                              "    <repeateritem id=\"rpiRepeaterItem\" layout=\"Vertical\"/>\n"
                              "  </box>\n"
                              "</usercontrol>\n"},
    {"usercontrolGraficas_2011B",
     "<usercontrol layout=\"Horizontal\" background=\"#FFFFFF\" foreground=\"#26352D\" minimumHeight=\"120\" "
     "padding=\"2\">\n"
     "  <box flex=\"1\"/>\n"
     "  <box layout=\"Vertical\" padding=\"2\">\n"
     "    <button id=\"btnGraficasZoomIn\" image=\"commonCommand101\" onCommand=\"zoomIn\"/>\n"
     "    <button id=\"btnGraficasZoomOut\" image=\"commonCommand102\" onCommand=\"zoomOut\"/>\n"
     "    <button id=\"btnGraficasZoomReset\" label=\"1:1\" onCommand=\"zoomReset\"/>\n"
     "  </box>\n"
     "</usercontrol>\n"},
};

// The sign in the page is the picture made by MapScreenControls under the same name that the
// speed-limit control uses for its exceeded state, so both look alike.
std::string PageSpeedAlert() {
    return "<page id=\"pageSpeedAlert\" class=\"popup\" layout=\"Vertical\" background=\"#26352D\" padding=\"8\">\n"
           "  <box layout=\"Horizontal\" pack=\"Center\">\n"
           "    <imagebox id=\"imbImage\" image=\"pageMainMaxVelocityExceeded\"/>\n"
           "  </box>\n"
           "  <button id=\"btnCancel\" image=\"commonGoBack\" onCommand=\"cancel\"/>\n"
           "</page>\n";
}

// The map's box is empty and takes the flexible height; the address and the coordinates above it
// may break into lines and then take height from the map. The page includes no zoom buttons,
// unlike those built with MapaConZoom.
std::string PageWhereIAm() {
    return "<page id=\"pageWhereIAm\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblCurrentAddress\" class=\"dialogTitle\" label=\"\" wordBreak=\"true\"/>\n"
           "  <label id=\"lblCoordinates\" class=\"dialogText\" label=\"\" wordBreak=\"true\"/>\n"
           "  <box id=\"boxVisor2D\" layout=\"Vertical\" flex=\"1\"/>\n"
           "  <box layout=\"Horizontal\" class=\"dialogBar\">\n"
           "    <button id=\"btnCancel\" image=\"commonGoBack\" onCommand=\"cancel\"/>\n"
           "  </box>\n"
           "</page>\n";
}

// The chart's container is empty and flexible and the context menu's box is hidden, so the page as
// written shows a title and a bottom bar.
std::string PageTrackGraph() {
    return "<page id=\"pageTrackGraph\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxContainer\" layout=\"Vertical\" flex=\"1\"/>\n"
           "  <box id=\"ctmContextMenu\" visible=\"false\"/>\n"
           "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" class=\"dialogBar\"/>\n"
           "</page>\n";
}

// The speed-limit sign: a red ring on white, and its exceeded form filled red, 48 x 48.
std::string SenyalVelocidad(bool excedida) {
    // The ring is 5 wide on a radius of 21, so it reaches 23.5 of the 24 available. The exceeded
    // form has the same geometry with the fill in the ring's colour, which gives a plain red disc;
    // the digits are drawn over it by a label that changes to white.
    return Svg(48, 48,
               std::string("<circle cx=\"24\" cy=\"24\" r=\"21\" fill=\"") + (excedida ? "#C0392B" : "#FFFFFF") +
                   "\" stroke=\"#C0392B\" stroke-width=\"5\"/>");
}

// Makes the fragments, the pages and the pictures of one group, and is the one step besides the
// splash pictures that writes into the internal symbols folder, which is why it takes that folder
// as a second argument.
bool MapScreenControls(const std::string& skin, const std::string& internal) {
    namespace fs = std::filesystem;
    // The folder for the friends' states is created without throwing and its result is not read;
    // the pictures saved into it report a failure themselves.
    std::error_code ec;
    fs::create_directories(skin + "/Amigos_Status", ec);
    bool ok = true;
    for (const Fragmento& f : kFragmentosMapa)
        ok = ok && Escribe(skin + "/" + f.nombre + ".xml", f.xml);
    // pageSpeedAlert names a picture that is drawn further down in this same function, so both
    // files appear together when the function succeeds.
    ok = ok && Escribe(skin + "/pageSpeedAlert.xml", PageSpeedAlert()) &&
         Escribe(skin + "/pageWhereIAm.xml", PageWhereIAm()) && Escribe(skin + "/pageTrackGraph.xml", PageTrackGraph());
    const char* claro = "#F0F0F0";
    ok = ok && SkinImage(skin, "imbMore", Svg(16, 16, Stroke("M 3 5 L 8 11 L 13 5", claro, 3))) &&
         SkinImage(skin, "imbLess", Svg(16, 16, Stroke("M 3 11 L 8 5 L 13 11", claro, 3))) &&
         SkinImage(skin, "commonMore",
                   Svg(24, 24,
                       "<circle cx=\"6\" cy=\"12\" r=\"2.5\" fill=\"#F0F0F0\"/><circle cx=\"12\" cy=\"12\" "
                       "r=\"2.5\" fill=\"#F0F0F0\"/><circle cx=\"18\" cy=\"12\" r=\"2.5\" fill=\"#F0F0F0\"/>")) &&
         SkinImage(skin, "pageMainMaxVelocity", SenyalVelocidad(false)) &&
         SkinImage(skin, "pageMainMaxVelocityExceeded", SenyalVelocidad(true));
    // The friends service's states: 1 connecting (grey), 2 online (green), 3 with trouble (orange).
    const char* estados[] = {"#9AA5A0", "#4CAF50", "#E67E22"};
    // The file numbers start at 1 while the array starts at 0, so state 2, online, takes the
    // second colour. There is no picture for a state 0.
    for (int i = 0; i < 3 && ok; ++i) {
        const std::string nombre = "Amigos_Status/pagemainFriendsStatus" + std::to_string(i + 1);
        // Two figures, a larger one at the left and a smaller one at the right: the heads are
        // circles and the shoulders half ellipses closed along the bottom. The right one is
        // painted last and so covers a little of the left one where they meet.
        const std::string dibujo = std::string("<circle cx=\"9\" cy=\"10\" r=\"4\" fill=\"#FFFFFF\"/>") +
                                   "<circle cx=\"16\" cy=\"10\" r=\"3.5\" fill=\"#FFFFFF\"/>" +
                                   Fill("M 3 20 A 6 5 0 0 1 15 20 Z", "#FFFFFF") +
                                   Fill("M 12 19 A 5 4 0 0 1 21 19 Z", "#FFFFFF");
        // The figures are the same in the three states and the disc alone changes colour, so the
        // state is read from the colour.
        ok = SkinImage(skin, nombre.c_str(), IconoEstado(estados[i], dibujo));
    }
    // The alert page's own image (the program's internal symbols): the exceeded sign with an exclamation mark.
    ok = ok && SkinImage(internal, "pageSpeedAlertImage",
                         Svg(96, 96,
                             "<circle cx=\"48\" cy=\"48\" r=\"42\" fill=\"#C0392B\" stroke=\"#FFFFFF\" "
                             "stroke-width=\"6\"/><rect x=\"43\" y=\"20\" width=\"10\" height=\"38\" rx=\"4\" "
                             "fill=\"#FFFFFF\"/><circle cx=\"48\" cy=\"72\" r=\"6\" fill=\"#FFFFFF\"/>"));
    return ok;
}

// ---- The data-field pages: the data pages with their thirteen layouts and field item, the data page editor,
// the layout and field choosers, the language chooser; the data-field value control's fragment and the
// fragments of the speed controls (their value label) and of the satellites control (the level strip and
// the level image); the progress bar of the level fields, the layout thumbnails
// "pagePolivalentDataTemplate"N, the main-field mark, the page arrows and the language badges "languageFlags".

constexpr Fragmento kFragmentosDatos[] = {
    {"usercontrolPolivalentDataItem", "<usercontrol layout=\"Vertical\"/>\n"},
    {"usercontrolVelocity", "<usercontrol layout=\"Vertical\">\n"
                            "  <autofitlabel id=\"lblValue\" label=\"\" flex=\"1\" align=\"Center\" pack=\"Center\" "
                            "foreground=\"#F2C14E\"/>\n"
                            "</usercontrol>\n"},
    {"usercontrolVelocityBig", "<usercontrol layout=\"Vertical\">\n"
                               "  <autofitlabel id=\"lblValue\" label=\"\" flex=\"1\" align=\"Center\" pack=\"Center\" "
                               "fontSize=\"40\" foreground=\"#F2C14E\"/>\n"
                               "</usercontrol>\n"},
    {"usercontrolSatellites", "<usercontrol layout=\"Stack\">\n"
                              "  <imagelist id=\"imlSatellite\" image=\"GPS_Status/pagemainSatelliteLevels\" "
                              "visible=\"false\"/>\n"
                              "  <imagebox id=\"imlSatellite3\" align=\"Center\" maintainAspect=\"true\"/>\n"
                              "</usercontrol>\n"},
};

// A slot of a layout: one item goes in it.
std::string Ranura(int flex = 1) {
    // The class fieldContainer marks a slot; PaginaCampos gives its slots the same class. The flex
    // value weighs the slot against its neighbours in the same row or column.
    return "<box class=\"fieldContainer\" layout=\"Vertical\" flex=\"" + std::to_string(flex) + "\" padding=\"2\"/>";
}

// A row (or column) of n slots.
std::string FilaRanuras(int n, bool horizontal = true, int flex = 1) {
    // The row's own flex weighs it against the other rows, and within it the slots share the
    // length evenly with the default flex of 1. FilaRanuras(1, true, 2) is thus one slot across
    // the full width and twice as high as a plain row.
    std::string t = std::string("<box layout=\"") + (horizontal ? "Horizontal" : "Vertical") + "\" flex=\"" +
                    std::to_string(flex) + "\">";
    for (int i = 0; i < n; ++i)
        t += Ranura();
    return t + "</box>";
}

// The slots of each layout, in the order the fields fill them (the main field, where a layout has one, in a
// larger slot).
std::string CuerpoLayout(int n) {
    // The order of the tags is the order in which fields are filled in, so moving a row changes
    // which field lands where. The numbers of slots are 4 for layouts 0 and 6, 8 for 1 and 11, 1
    // for 2, 2 for 3, 3 for 4, 5 and 12, 4 for 7, 5 for 8, 6 for 9 and 7 for 10. MiniaturaLayout
    // draws the same shapes and must follow a change made here.
    switch (n) {
    case 0:
    case 6:
        return FilaRanuras(2) + FilaRanuras(2);
    case 1:
    case 11:
        return FilaRanuras(4) + FilaRanuras(4);
    case 2:
        return FilaRanuras(1);
    case 3:
        return FilaRanuras(1) + FilaRanuras(1);
    case 4:
        return FilaRanuras(1) + FilaRanuras(1) + FilaRanuras(1);
    case 5:
        return FilaRanuras(2) + FilaRanuras(1, true, 2);
    case 7:
        return FilaRanuras(3) + FilaRanuras(1, true, 2);
    case 8:
        return FilaRanuras(2) + FilaRanuras(1, true, 2) + FilaRanuras(2);
    case 9:
        return FilaRanuras(3) + FilaRanuras(3);
    case 10:
        // Rows of 3, 2, 1 and 1 slots with weights 1, 1, 2 and 1. The sum is 5, so the main field
        // gets two fifths of the height and the others one fifth, the shares used for this
        // layout's thumbnail.
        return FilaRanuras(3) + FilaRanuras(2) + FilaRanuras(1, true, 2) + FilaRanuras(1);
    default: // 12: two slots in a column at the left, the main one at the right
        // The left column weighs 1 and the main slot 2, which gives a third and two thirds of the
        // width. Being the default branch, this also answers for a number outside the range; the
        // callers count from 0 to 12.
        return "<box layout=\"Horizontal\" flex=\"1\">" + FilaRanuras(2, false) + Ranura(2) + "</box>";
    }
}

std::string PagePolivalentData() {
    // The slider is empty and the layouts stand beside it as hidden templates, so the page can
    // hold as many data pages as wanted without the number being written here.
    std::string t = "<page id=\"pagePolivalentData\" class=\"dialog\" layout=\"Vertical\">\n"
                    "  <box layout=\"Horizontal\" padding=\"4\">\n"
                    "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
                    "  </box>\n"
                    "  <sliderbox id=\"boxSlider\" sliderKind=\"Horizontal\" flex=\"1\"/>\n"
                    "  <box id=\"ctmContextMenu\" visible=\"false\"/>\n"
                    "  <usercontrol type=\"usercontrolPageIndicator\" id=\"usercontrolPageIndicator\"/>\n"
                    "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" class=\"dialogBar\"/>\n";
    // Thirteen templates named boxPageTemplate0 to boxPageTemplate12. The upper bound has to agree
    // with the thumbnail loop in DataFieldPages and with the cases of CuerpoLayout.
    for (int n = 0; n <= 12; ++n)
        t += "  <box id=\"boxPageTemplate" + std::to_string(n) +
             "\" layout=\"Vertical\" flex=\"1\" visible=\"false\">" + CuerpoLayout(n) + "</box>\n";
    // The pattern for the content of one slot: title and units in a row and the value beneath, in
    // a box and not a label because the value can be another control. It has an id and not a
    // class, as the page needs one copy to clone from.
    t += "  <box id=\"boxFieldTemplate\" layout=\"Vertical\" background=\"#26352D\" border=\"Solid 1 #5F7F6B\" "
         "padding=\"3\" visible=\"false\">\n"
         "    <box layout=\"Horizontal\">\n"
         "      <label id=\"lblTitle\" label=\"\" fontSize=\"14\" foreground=\"#B8D8C0\" flex=\"1\" "
         "wordEllipsis=\"true\"/>\n"
         "      <label id=\"lblUnits\" label=\"\" fontSize=\"14\" foreground=\"#B8D8C0\"/>\n"
         "    </box>\n"
         "    <box id=\"boxValue\" fontSize=\"24\" fontBold=\"true\" foreground=\"#F2C14E\" flex=\"1\" "
         "minimumHeight=\"20\"/>\n"
         "  </box>\n"
         "</page>\n";
    return t;
}

// The row template's arrows are boxes with a command around a picture, reusing the scroll bar's
// small arrow buttons. The star that marks the main field is hidden in the template and belongs to
// the layouts with a larger slot.
std::string PagePolivalentDataSelector() {
    return "<page id=\"pagePolivalentDataSelector\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box id=\"boxType\" layout=\"Horizontal\" padding=\"4\" align=\"Center\">\n"
           "    <combobox id=\"cbbPanels\" flex=\"1\" onCommand=\"panelChanged\"/>\n"
           "    <button id=\"btnAddPage\" label=\"+\" onCommand=\"addPage\" minimumWidth=\"36\"/>\n"
           "    <button id=\"btnRemovePage\" label=\"-\" onCommand=\"removePage\" minimumWidth=\"36\"/>\n"
           "  </box>\n"
           "  <box id=\"boxContainer\" layout=\"VerticalScroll\" flex=\"1\">\n"
           "    <box id=\"boxElements\" layout=\"Vertical\"/>\n"
           "  </box>\n"
           "  <box id=\"boxElementTemplate\" layout=\"Horizontal\" padding=\"2\" align=\"Center\" visible=\"false\">\n"
           "    <checkbox id=\"chkElement\" label=\"\" flex=\"1\" isFocusable=\"true\"/>\n"
           "    <imagebox id=\"imgImportant\" image=\"pagePolivalentDataImportant\" visible=\"false\"/>\n"
           "    <box id=\"boxMoveUp\" onCommand=\"moveUp\" padding=\"2\"><imagebox image=\"commonScrollUp\"/></box>\n"
           "    <box id=\"boxMoveDown\" onCommand=\"moveDown\" padding=\"2\"><imagebox "
           "image=\"commonScrollDown\"/></box>\n"
           "  </box>\n"
           "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" class=\"dialogBar\"/>\n"
           "</page>\n";
}

// The layout and field choosers: a title, the list, the page's OK and cancel buttons and, for new-style skins,
// the bottom bar in a container.
std::string PaginaListaDatos(const char* id, const char* titulo, const char* comandoLista) {
    // clang-format off
    return std::string("<page id=\"") + id +
           "\" class=\"popup\" layout=\"Vertical\" margin=\"24\">\n"
           "  <label class=\"dialogTitle\" label=\"" + titulo + "\" padding=\"4\"/>\n"
           "  <box id=\"boxContainer\" layout=\"Vertical\" flex=\"1\">\n"
           "    <listbox id=\"lstItems\" flex=\"1\" itemHeight=\"36\" onCommand=\"" + comandoLista +
           "\" onSelectedIndexChangedCommand=\"listboxSelectedIndexChanged\"/>\n"
           "  </box>\n"
           "  <box layout=\"Horizontal\" class=\"dialogBar\" pack=\"End\">\n"
           "    <button id=\"btnCancel\" image=\"commonCancel\" onCommand=\"cancel\"/>\n"
           "    <button id=\"btnOk\" image=\"commonOKgreen\" onCommand=\"ok\"/>\n"
           "  </box>\n"
           "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" class=\"dialogBar\"/>\n"
           "</page>\n";
    // clang-format on
}

// Rows are 40 high, which leaves room for the 32 pixel badges of languageFlags that DataFieldPages
// draws. Choosing and moving the selection raise different commands.
std::string PageChooseLanguage() {
    return "<page id=\"pageChooseLanguage\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box id=\"boxBody\" layout=\"Vertical\" flex=\"1\" padding=\"4\">\n"
           "    <listbox id=\"lstItems\" flex=\"1\" itemHeight=\"40\" onCommand=\"oksingleclick\" "
           "onSelectedIndexChangedCommand=\"listBoxElementSelectedIndexChanged\"/>\n"
           "  </box>\n"
           "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" class=\"dialogBar\"/>\n"
           "</page>\n";
}

// A layout's thumbnail, 48 x 32: its slots as light cells (the main one amber) on a dark card.
std::string MiniaturaLayout(int n) {
    // Sizes are fractions of the card from 0 to 1, converted to pixels in one place at the end, so
    // the layouts can be written as plain shares.
    struct Celda {
        double x, y, w, h;
        bool principal;
    };
    // Filled by the switch in the order of the slots. The order has no effect on the picture,
    // since the cells do not overlap.
    std::vector<Celda> c;
    // Adds a row of k equal cells at height y. The lambda holds c by reference, so it may be used
    // only while c exists, which is within this function. The main flag applies to the whole row,
    // so it is passed for rows with a single cell.
    auto fila = [&](double y, double h, int k, bool principal = false) {
        for (int i = 0; i < k; ++i)
            c.push_back({i * 1.0 / k, y, 1.0 / k, h, principal});
    };
    // clang-format off
    switch (n) {
    // Each case lists its rows with their top and height, and the heights in a case add up to 1.
    // They are the shares that result from the weights in CuerpoLayout: weights 1 and 2 there are
    // 1/3 and 2/3 here.
    case 0:
    case 6: fila(0, .5, 2); fila(.5, .5, 2); break;
    case 1:
    case 11: fila(0, .5, 4); fila(.5, .5, 4); break;
    case 2: fila(0, 1, 1); break;
    case 3: fila(0, .5, 1); fila(.5, .5, 1); break;
    case 4: fila(0, 1 / 3.0, 1); fila(1 / 3.0, 1 / 3.0, 1); fila(2 / 3.0, 1 / 3.0, 1); break;
    case 5: fila(0, 1 / 3.0, 2); fila(1 / 3.0, 2 / 3.0, 1, true); break;
    case 7: fila(0, 1 / 3.0, 3); fila(1 / 3.0, 2 / 3.0, 1, true); break;
    case 8: fila(0, .25, 2); fila(.25, .5, 1, true); fila(.75, .25, 2); break;
    case 9: fila(0, .5, 3); fila(.5, .5, 3); break;
    case 10: fila(0, .2, 3); fila(.2, .2, 2); fila(.4, .4, 1, true); fila(.8, .2, 1); break;
    default:
        // Written out cell by cell because the left cells stand one above the other, which fila
        // cannot express. It is the default branch in both functions, so they agree for numbers
        // out of range as well.
        c = {{0, 0, 1 / 3.0, .5, false}, {0, .5, 1 / 3.0, .5, false}, {1 / 3.0, 0, 2 / 3.0, 1, true}};
        break;
    }
    // clang-format on
    std::ostringstream s;
    s << "<rect x=\"0\" y=\"0\" width=\"48\" height=\"32\" rx=\"3\" fill=\"#1E2A24\"/>";
    // The card leaves 2 pixels at its border, so the cells share 44 x 28, and each cell is drawn 1
    // pixel smaller on its four sides to leave a gap of 2 between neighbours. Layout 2, a single
    // cell, is at 3, 3 with 42 x 26; the second cell of layout 0 starts at 2 + 22 + 1 = 25 and is
    // 20 wide.
    for (const Celda& k : c)
        s << "<rect x=\"" << 2 + k.x * 44 + 1 << "\" y=\"" << 2 + k.y * 28 + 1 << "\" width=\"" << k.w * 44 - 2
          << "\" height=\"" << k.h * 28 - 2 << "\" fill=\"" << (k.principal ? "#F2C14E" : "#B8D8C0") << "\"/>";
    return Svg(48, 32, s.str());
}

// The languages of the language texts (their short names, in file order) for the badges of "languageFlags".
std::vector<std::string> IdiomasTextos(const std::string& fuente) {
    // Reads one section of a text file line by line and keeps the second field of its lines. The
    // order of the file is kept because a language's position becomes its cell in the badge strip.
    // A file that cannot be opened gives an empty list without a message.
    std::vector<std::string> cortos;
    std::ifstream f(fuente);
    std::string linea;
    bool dentro = false;
    while (std::getline(f, linea)) {
        // A line starting with a bracket is a section heading. The comparison is exact, so
        // trailing blanks would keep the section from being recognised.
        if (!linea.empty() && linea[0] == '[') {
            // The next heading after the wanted section ends the reading, so the remainder of the
            // file is not looked at.
            if (dentro) break;
            dentro = linea == "[Idiomas]";
            continue;
        }
        // Lines before the section, empty ones and comments are skipped. The emptiness test comes
        // before the first character is read.
        if (!dentro || linea.empty() || linea[0] == '#') continue;
        // For a line such as 7|es|name the bars are at 1 and 4, and the text between them is taken
        // from 2 with length 4 - 1 - 1 = 2, which gives es.
        const size_t a = linea.find('|');
        // Without a first bar the second search is not made: npos + 1 wraps to 0 and would begin
        // again at the start of the line.
        const size_t b = a == std::string::npos ? a : linea.find('|', a + 1);
        // A line with fewer than two bars adds nothing, so the languages after it move one cell
        // forward in the strip.
        if (b != std::string::npos) cortos.push_back(linea.substr(a + 1, b - a - 1));
    }
    return cortos;
}

// The second argument is the path of the language texts, read for the badges alone. The pages and
// their pictures come first, then the thumbnails, then the badge strip.
bool DataFieldPages(const std::string& skin, const std::string& textos) {
    bool ok = true;
    for (const Fragmento& f : kFragmentosDatos)
        ok = ok && Escribe(skin + "/" + f.nombre + ".xml", f.xml);
    // Two of the choosers come from one function and differ in id, title and the list's command:
    // choosing a layout raises ok at once, choosing a field raises a command of its own.
    ok = ok && Escribe(skin + "/pagePolivalentData.xml", PagePolivalentData()) &&
         Escribe(skin + "/pagePolivalentDataSelector.xml", PagePolivalentDataSelector()) &&
         Escribe(skin + "/pagePolivalentDataSelectorTemplate.xml",
                 PaginaListaDatos("pagePolivalentDataSelectorTemplate", "{H166}", "ok")) &&
         Escribe(skin + "/pagePolivalentDataSelectorField.xml",
                 PaginaListaDatos("pagePolivalentDataSelectorField", "{H166}", "listBoxElementImageSelected")) &&
         Escribe(skin + "/pageChooseLanguage.xml", PageChooseLanguage());
    // The bar and its filled form have the same size and rounding, and the filled one is inset by
    // 1, so it lies within the frame when drawn over it. commonLeft and commonRight mirror each
    // other and serve the attachment viewer as well.
    ok = ok &&
         SkinImage(skin, "commonProgressBar",
                   Svg(100, 16,
                       "<rect x=\"0.5\" y=\"0.5\" width=\"99\" height=\"15\" rx=\"4\" fill=\"#1E2A24\" "
                       "stroke=\"#5F7F6B\"/>")) &&
         SkinImage(skin, "commonProgressBarFull",
                   Svg(100, 16, "<rect x=\"1\" y=\"1\" width=\"98\" height=\"14\" rx=\"4\" fill=\"#4CAF50\"/>")) &&
         SkinImage(
             skin, "pagePolivalentDataImportant",
             Svg(16, 16,
                 Fill("M 8 1 L 10 6 L 15 6 L 11 9.5 L 12.5 15 L 8 11.5 L 3.5 15 L 5 9.5 L 1 6 L 6 6 Z", "#F2C14E"))) &&
         SkinImage(skin, "commonLeft", Svg(24, 24, Stroke("M 15 5 L 8 12 L 15 19", "#F0F0F0", 3))) &&
         SkinImage(skin, "commonRight", Svg(24, 24, Stroke("M 9 5 L 16 12 L 9 19", "#F0F0F0", 3)));
    // Ends at the first thumbnail that fails. The bound must match the templates that
    // PagePolivalentData writes, because a layout is shown in the chooser by the picture with its
    // number.
    for (int n = 0; n <= 12 && ok; ++n)
        ok = SkinImage(skin, ("pagePolivalentDataTemplate" + std::to_string(n)).c_str(), MiniaturaLayout(n));
    // The badges: one 32 x 32 cell per language, its short name upper-cased on a plain round badge.
    const std::vector<std::string> idiomas = IdiomasTextos(textos);
    // At least one cell, so that the strip has a width even when no language was read; that cell
    // then shows a question mark.
    const int celdas = std::max<int>(1, int(idiomas.size()));
    std::ostringstream s;
    for (int i = 0; i < celdas; ++i) {
        // The index is tested against the list because the forced single cell exists without a
        // language. The name is copied, so upper-casing it does not touch the list.
        std::string corto = i < int(idiomas.size()) ? idiomas[size_t(i)] : "?";
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes above 127 are where char is signed.
        for (char& ch : corto)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        // Cell i has its centre at i x 32 + 16, so the third language is centred at 80. The name
        // goes into the SVG text unescaped, so it must not hold an ampersand or an angle bracket.
        s << "<circle cx=\"" << i * 32 + 16 << "\" cy=\"16\" r=\"14\" fill=\"#26352D\" stroke=\"#B8D8C0\" "
          << "stroke-width=\"2\"/><text x=\"" << i * 32 + 16 << "\" y=\"21\" font-family=\"DejaVu Sans\" "
          << "font-size=\"12\" font-weight=\"bold\" fill=\"#F2C14E\" text-anchor=\"middle\">" << corto << "</text>";
    }
    ok = ok && SkinImage(skin, "languageFlags", Svg(32 * celdas, 32, s.str()));
    return ok;
}

// ---- The status family: the status pages (both forms), the satellites, radars, recording-control, destination
// and trip computer pages, the power-key and volume pages; their images (the green and yellow button
// backgrounds, the recording state icons, the status field icons, the GPS state strips).

// A row of the classic status page: a title, a bar with its percentage and the button that opens its page.
std::string FilaEstado(const char* box, const char* title, const char* bar, const char* label, const char* command,
                       const char* extra = "") {
    // The extra text is placed after the label inside the row, with its own indentation and line
    // break; the default adds nothing.
    std::ostringstream s;
    // The button's id is derived from the box's: box + 3 skips the first three characters of the
    // text, so boxBattery gives btnBattery. The name passed must therefore start with box, and one
    // shorter than three characters would read past its end.
    s << "    <box id=\"" << box << "\" layout=\"Horizontal\" align=\"Center\" paddingInner=\"6\" padding=\"2\">\n"
      << "      <button id=\"btn" << box + 3 << "\" label=\"" << title << "\" minimumWidth=\"150\" onCommand=\""
      << command << "\"/>\n"
      << "      <progressbar id=\"" << bar << "\" flex=\"1\" minimumHeight=\"18\" timerInterval=\"200\"/>\n"
      << "      <label id=\"" << label << "\" label=\"\" minimumWidth=\"56\" fontSize=\"14\"/>\n"
      << extra << "    </box>\n";
    return s.str();
}

// Four rows come from FilaEstado: battery, volume, brightness and satellites. The volume row alone
// passes extra markup, the hidden picture for muted sound. The track's box below has three buttons
// of equal width whose pictures are made by MapPageImages.
std::string PageStatus() {
    return "<page id=\"pageStatus\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box layout=\"Horizontal\" class=\"dialogBar\" align=\"Center\">\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{E217}\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "    <button id=\"btnMap\" image=\"MainMenu/pageMenuIcon342\" onCommand=\"gotoMap\"/>\n"
           "    <button id=\"btnCancel\" image=\"commonGoBack\" onCommand=\"cancel\"/>\n"
           "  </box>\n"
           "  <box layout=\"Vertical\" flex=\"1\" padding=\"4\" paddingInner=\"2\">\n" +
           FilaEstado("boxBattery", "Battery", "pgbBattery", "lblBattery", "showPageBattery") +
           FilaEstado("boxVolume", "Volume", "pgbVolume", "lblVolume", "showPageVolume",
                      "      <imagebox id=\"imgVolumeMuted\" image=\"Other_Status/pagemainAudioStatus1\" "
                      "visible=\"false\"/>\n") +
           FilaEstado("boxBrightness", "Brightness", "pgbBrightness", "lblBrightness", "showPageBrightness") +
           FilaEstado("boxSatellite", "{H1404}", "pgbSatellite", "lblSatellite", "showPageSatellites") +
           "    <box id=\"boxTrack\" layout=\"Vertical\" padding=\"4\" border=\"Solid 1 #5F7F6B\">\n"
           "      <label id=\"lblTrackStatus\" label=\"\" class=\"dialogText\"/>\n"
           "      <box layout=\"Horizontal\" paddingInner=\"4\">\n"
           "        <button id=\"btnTrackRecord\" label=\"{H1014}\" image=\"pageStatusTrackPlay\" flex=\"1\" "
           "onCommand=\"trackRecord\"/>\n"
           "        <button id=\"btnTrackPause\" label=\"{H9}\" flex=\"1\" onCommand=\"trackPause\"/>\n"
           "        <button id=\"btnTrackStop\" label=\"Stop\" image=\"pageStatusTrackStop\" flex=\"1\" "
           "onCommand=\"trackStop\"/>\n"
           "      </box>\n"
           "    </box>\n"
           "  </box>\n"
           "</page>\n";
}

// One hidden template holds several forms of a row, so the page needs no template per kind: an
// ordinary bar, an on and off bar with a maximum of 1, and a form for three sensors.
// propagateState passes the pressed look on to the children, and the rows are 44 high for a
// finger.
std::string PageStatus3() {
    return "<page id=\"pageStatus3\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{E217}\" padding=\"4\"/>\n"
           "  <box id=\"boxContainer\" layout=\"VerticalScroll\" flex=\"1\">\n"
           "    <box id=\"boxStatusItems\" layout=\"Vertical\" paddingInner=\"2\" padding=\"2\"/>\n"
           "  </box>\n"
           "  <box layout=\"Vertical\" visible=\"false\">\n"
           "    <box id=\"boxStatusItemTemplate\" layout=\"Horizontal\" align=\"Center\" paddingInner=\"6\" "
           "padding=\"4\" minimumHeight=\"44\" background=\"#26352D\" backgroundPressed=\"#2E4A3C\" "
           "border=\"Solid 1 #5F7F6B\" propagateState=\"true\">\n"
           "      <imagebox id=\"imgStatusItemIcon\" minimumWidth=\"24\" minimumHeight=\"24\"/>\n"
           "      <box id=\"boxStat\" layout=\"Vertical\" flex=\"1\">\n"
           "        <box id=\"boxStatusItemUp\" layout=\"Horizontal\">\n"
           "          <label id=\"lblStatusItemTitle\" label=\"\" flex=\"1\" fontSize=\"14\" wordEllipsis=\"true\"/>\n"
           "          <label id=\"lblStatusItemValue\" label=\"\" fontSize=\"14\" foreground=\"#F2C14E\"/>\n"
           "          <label id=\"lblStatusItemValueProfile\" label=\"\" fontSize=\"14\" foreground=\"#F2C14E\" "
           "visible=\"false\"/>\n"
           "        </box>\n"
           "        <box id=\"boxStatus\" layout=\"Horizontal\">\n"
           "          <progressbar id=\"pgbStatus\" flex=\"1\" minimumHeight=\"8\"/>\n"
           "          <progressbar id=\"pgbStatusOnOff\" minimumWidth=\"40\" minimumHeight=\"8\" visible=\"false\" "
           "maximumValue=\"1\"/>\n"
           "        </box>\n"
           "      </box>\n"
           "      <box id=\"boxStatusThreeSensors\" layout=\"Horizontal\" flex=\"1\" align=\"Center\" "
           "paddingInner=\"4\" visible=\"false\">\n"
           "        <label id=\"lblStatusThreeSensorsTitle\" label=\"\" flex=\"1\" fontSize=\"14\"/>\n"
           "        <imagebox id=\"imgStatusItemHeart\"/>\n"
           "        <progressbar id=\"pgbStatusOnOffHeart\" minimumWidth=\"24\" maximumValue=\"1\"/>\n"
           "        <imagebox id=\"imgStatusItemCad\"/>\n"
           "        <progressbar id=\"pgbStatusOnOffCadence\" minimumWidth=\"24\" maximumValue=\"1\"/>\n"
           "        <imagebox id=\"imgStatusItemSpeed\"/>\n"
           "        <progressbar id=\"pgbStatusOnOffSpeed\" minimumWidth=\"24\" maximumValue=\"1\"/>\n"
           "      </box>\n"
           "    </box>\n"
           "  </box>\n"
           "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" class=\"dialogBar\"/>\n"
           "</page>\n";
}

// The satellites page: the sky plot beside the signal bars, the state, precision, position and time below.
std::string PageSatellites() {
    // The picture of the sky is the box's background at 200 pixels of minimum width; markers are
    // placed over it. Many labels are empty here because they show live values, but each has its
    // id and size.
    std::ostringstream s;
    s << "<page id=\"pageSatellites\" class=\"dialog\" layout=\"Vertical\">\n"
      << "  <box layout=\"Horizontal\" class=\"dialogBar\" align=\"Center\" paddingInner=\"6\">\n"
      << "    <imagebox id=\"imgStatusSatellite\" minimumWidth=\"32\" minimumHeight=\"32\" maximumWidth=\"32\" "
         "maximumHeight=\"32\"/>\n"
      << "    <imagelist id=\"imlSatelliteStatus1\" image=\"pageSatellitesStatus\"/>\n"
      << "    <imagelist id=\"imlSatelliteStatus2\" image=\"pageSatellitesStatus\"/>\n"
      << "    <label id=\"lblStatusConnected\" class=\"dialogTitle\" label=\"\" flex=\"1\"/>\n"
      << "    <label id=\"lblSatellitePercentage\" label=\"\" fontSize=\"14\"/>\n"
      << "    <box id=\"boxBattery\" layout=\"Horizontal\" align=\"Center\" paddingInner=\"2\">\n"
      << "      <imagebox id=\"imgBatteryAC\" image=\"pageMainBatteryLevelCharging\" visible=\"false\"/>\n"
      << "      <progressbar id=\"pgbBatteryProgressBar\" minimumWidth=\"40\" minimumHeight=\"14\"/>\n"
      << "      <label id=\"lblBattery\" label=\"\" fontSize=\"14\"/>\n"
      << "    </box>\n"
      << "    <box id=\"boxRds\" visible=\"false\"><label id=\"lblRdsStatus\" label=\"\"/></box>\n"
      << "    <button id=\"btnConnectGPS\" label=\"GPS\" onCommand=\"connectGPS\"/>\n"
      << "    <button id=\"btnSettingsGPS\" image=\"commonOptions\" onCommand=\"settingsGPS\"/>\n"
      << "    <button id=\"btnCancel\" image=\"commonGoBack\" onCommand=\"cancel\"/>\n"
      << "  </box>\n"
      << "  <box layout=\"Horizontal\" flex=\"1\" padding=\"4\" paddingInner=\"6\">\n"
      << "    <box id=\"boxSkyContainer\" layout=\"Vertical\" minimumWidth=\"200\">\n"
      << "      <box id=\"boxSky\" layout=\"Vertical\" flex=\"1\" image=\"pageSatellitesSky\" fontSize=\"14\" "
         "foreground=\"#1E1E1E\"/>\n"
      << "    </box>\n"
      << "    <box layout=\"Vertical\" flex=\"1\" paddingInner=\"4\">\n"
      << "      <box layout=\"Horizontal\" flex=\"1\" paddingInner=\"1\">\n";
    // Twenty-four signal bars with numbered ids, pgbLevel0 to pgbLevel23 and their labels. The
    // last four, 20 to 23, are inside boxes that start hidden, so a screen shows twenty until they
    // are wanted. The bars fill from the bottom and are at least 8 pixels wide.
    for (int i = 0; i < 24; ++i)
        s << "        <box layout=\"Vertical\" flex=\"1\"" << (i >= 20 ? " visible=\"false\"" : "") << ">\n"
          << "          <progressbar id=\"pgbLevel" << i << "\" direction=\"BottomToTop\" flex=\"1\" "
          << "minimumWidth=\"8\" foreground=\"#0EBD96\"/>\n"
          << "          <label id=\"lblLevel" << i << "\" label=\"\" fontSize=\"14\" align=\"Center\"/>\n"
          << "        </box>\n";
    s << "      </box>\n"
      << "      <box layout=\"Horizontal\" paddingInner=\"6\">\n"
      << "        <label id=\"lblStatusPrecision\" label=\"Precision\" fontSize=\"14\"/>\n"
      << "        <label id=\"lblStatusPrecisionValue\" label=\"\" fontSize=\"14\" foreground=\"#F2C14E\"/>\n"
      << "        <label id=\"lblAltitudeValue\" label=\"\" fontSize=\"14\"/>\n"
      << "        <label id=\"lblAltitudeUnits\" label=\"\" fontSize=\"14\"/>\n"
      << "      </box>\n"
      << "      <box layout=\"Horizontal\" paddingInner=\"6\">\n"
      << "        <label id=\"lblPositionVariable1Name\" label=\"\" fontSize=\"14\"/>\n"
      << "        <label id=\"lblPositionVariable1Value\" label=\"\" fontSize=\"14\"/>\n"
      << "        <label id=\"lblPositionVariable2Name\" label=\"\" fontSize=\"14\"/>\n"
      << "        <label id=\"lblPositionVariable2Value\" label=\"\" fontSize=\"14\"/>\n"
      << "      </box>\n"
      << "      <box layout=\"Horizontal\" paddingInner=\"6\">\n"
      << "        <label id=\"lblDateDay\" label=\"\" fontSize=\"14\"/>\n"
      << "        <label id=\"lblDateHour\" label=\"\" fontSize=\"14\"/>\n"
      << "      </box>\n"
      << "    </box>\n"
      << "  </box>\n"
      << "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" class=\"dialogBar\" "
         "visible=\"false\"/>\n"
      << "</page>\n";
    return s.str();
}

// A field template of the radars, trip computer and destination pages: title and units above the value.
std::string PlantillaCampo(const char* id, int fontSize) {
    // The child ids lblTitle, lblUnits and boxValue are the same in each template made here, which
    // works because they are found within their own box. The value's minimum height follows the
    // font: 28 gives 36, 22 gives 30 and 18 gives 26.
    std::ostringstream s;
    s << "    <box id=\"" << id << "\" layout=\"Vertical\" padding=\"3\" background=\"#26352D\" "
      << "border=\"Solid 1 #5F7F6B\">\n"
      << "      <box layout=\"Horizontal\">\n"
      << "        <label id=\"lblTitle\" label=\"\" fontSize=\"14\" flex=\"1\" wordEllipsis=\"true\"/>\n"
      << "        <label id=\"lblUnits\" label=\"\" fontSize=\"14\" foreground=\"#B8D8C0\"/>\n"
      << "      </box>\n"
      << "      <box id=\"boxValue\" flex=\"1\" fontSize=\"" << fontSize << "\" fontBold=\"true\" "
      << "foreground=\"#F2C14E\" minimumHeight=\"" << fontSize + 8 << "\"/>\n"
      << "    </box>\n";
    return s.str();
}

// The class of a slot is the id of the template that fills it: slots of class boxFieldTemplate1
// belong to the hidden box of that id below. Two places, boxBiestable1 and boxBiestable2, use the
// first template and the second of them starts hidden, so they can take turns. The table has four
// columns with templates 3 and 4 in one row each.
std::string PageRadars() {
    return "<page id=\"pageRadars\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box layout=\"Horizontal\" class=\"dialogBar\" align=\"Center\">\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"Radars\" flex=\"1\"/>\n"
           "    <button id=\"btnMap\" image=\"MainMenu/pageMenuIcon342\" onCommand=\"showStatusPage\"/>\n"
           "    <button id=\"btnOptions\" image=\"commonOptions\" onCommand=\"options\"/>\n"
           "    <button id=\"btnQuit\" image=\"commonGoBack\" onCommand=\"quit\"/>\n"
           "  </box>\n"
           "  <box layout=\"Horizontal\" flex=\"1\" paddingInner=\"2\" padding=\"2\">\n"
           "    <box class=\"boxFieldTemplate2\" layout=\"Vertical\" flex=\"1\"/>\n"
           "    <box id=\"boxBiestable1\" layout=\"Vertical\" flex=\"1\">\n"
           "      <box class=\"boxFieldTemplate1\" layout=\"Vertical\" flex=\"1\"/>\n"
           "    </box>\n"
           "    <box id=\"boxBiestable2\" layout=\"Vertical\" flex=\"1\" visible=\"false\">\n"
           "      <box class=\"boxFieldTemplate1\" layout=\"Vertical\" flex=\"1\"/>\n"
           "    </box>\n"
           "  </box>\n"
           "  <box layout=\"Table\" layoutColumns=\"4\" layoutRows=\"2\" flex=\"1\" paddingInner=\"2\" padding=\"2\">\n"
           "    <box class=\"boxFieldTemplate3\" layout=\"Vertical\"/>\n"
           "    <box class=\"boxFieldTemplate3\" layout=\"Vertical\"/>\n"
           "    <box class=\"boxFieldTemplate3\" layout=\"Vertical\"/>\n"
           "    <box class=\"boxFieldTemplate3\" layout=\"Vertical\"/>\n"
           "    <box class=\"boxFieldTemplate4\" layout=\"Vertical\"/>\n"
           "    <box class=\"boxFieldTemplate4\" layout=\"Vertical\"/>\n"
           "    <box class=\"boxFieldTemplate4\" layout=\"Vertical\"/>\n"
           "    <box class=\"boxFieldTemplate4\" layout=\"Vertical\"/>\n"
           "  </box>\n"
           "  <box layout=\"Vertical\" visible=\"false\">\n" +
           PlantillaCampo("boxFieldTemplate1", 28) + PlantillaCampo("boxFieldTemplate2", 28) +
           PlantillaCampo("boxFieldTemplate3", 18) + PlantillaCampo("boxFieldTemplate4", 18) +
           "  </box>\n"
           "</page>\n";
}

// boxField and boxFieldTrack are empty rows for copies of the hidden boxCampoTemplate. The pause
// button starts hidden, while record and stop are visible from the beginning.
std::string PageControl3() {
    return "<page id=\"pageControl3\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitleTriplog\" class=\"dialogTitle\" label=\"{E217}\" padding=\"4\"/>\n"
           "  <box layout=\"Vertical\" flex=\"1\" padding=\"6\" paddingInner=\"6\">\n"
           "    <label id=\"lblMainField\" label=\"\" fontSize=\"28\" fontBold=\"true\" align=\"Center\" "
           "foreground=\"#F2C14E\"/>\n"
           "    <label id=\"lblDestination\" label=\"\" fontSize=\"14\" align=\"Center\" wordEllipsis=\"true\"/>\n"
           "    <box id=\"boxField\" layout=\"Horizontal\" paddingInner=\"6\" pack=\"Center\"/>\n"
           "    <box id=\"boxTrack\" layout=\"Vertical\" paddingInner=\"4\">\n"
           "      <label id=\"lblTrackStatus\" label=\"\" class=\"dialogText\" align=\"Center\"/>\n"
           "      <box layout=\"Horizontal\" paddingInner=\"6\">\n"
           "        <button id=\"btnTrackRecord\" label=\"{H1014}\" image=\"pageStatusTrackPlay\" flex=\"1\" "
           "onCommand=\"trackRecord\"/>\n"
           "        <button id=\"btnTrackPause\" label=\"{H9}\" flex=\"1\" onCommand=\"trackPause\" "
           "visible=\"false\"/>\n"
           "        <button id=\"btnTrackStop\" label=\"Stop\" image=\"pageStatusTrackStop\" flex=\"1\" "
           "onCommand=\"trackStop\"/>\n"
           "      </box>\n"
           "    </box>\n"
           "    <box id=\"boxFieldTrack\" layout=\"Horizontal\" paddingInner=\"6\" pack=\"Center\"/>\n"
           "  </box>\n"
           "  <box layout=\"Vertical\" visible=\"false\">\n"
           "    <box id=\"boxCampoTemplate\" layout=\"Horizontal\" align=\"Center\" paddingInner=\"4\" padding=\"4\" "
           "background=\"#26352D\" border=\"Solid 1 #5F7F6B\" minimumWidth=\"120\">\n"
           "      <imagebox id=\"imgImage\" minimumWidth=\"24\" minimumHeight=\"24\"/>\n"
           "      <label id=\"lblLabel\" label=\"\" fontSize=\"14\" flex=\"1\"/>\n"
           "    </box>\n"
           "  </box>\n"
           "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" class=\"dialogBar\"/>\n"
           "</page>\n";
}

// A page of data fields: the card template with its containers, the field template, the slider it goes in.
std::string PaginaCampos(const char* page, const char* title, const char* cardTemplate, int rows, int columns) {
    // Rows come before columns here, the other way round than in PageMenu. The table's minimum
    // height counts 64 per row, the slot's 60 and the gap of 4, plus 8 for the padding above and
    // below: 136 for two rows and 200 for three.
    std::ostringstream s;
    s << "<page id=\"" << page << "\" class=\"dialog\" layout=\"Vertical\">\n"
      << "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"" << title << "\" padding=\"4\"/>\n"
      << "  <box id=\"boxContainer\" layout=\"VerticalScroll\" flex=\"1\">\n"
      << "    <box id=\"boxSlider\" layout=\"Vertical\" flex=\"1\"/>\n"
      << "  </box>\n"
      << "  <box layout=\"Vertical\" visible=\"false\">\n"
      << "    <box id=\"" << cardTemplate << "\" layout=\"Table\" layoutColumns=\"" << columns << "\" layoutRows=\""
      << rows << "\" minimumHeight=\"" << rows * 64 + 8 << "\" padding=\"4\" paddingInner=\"4\">\n";
    // The number of slots is the product: 4 for the destination page and 6 for the trip computer.
    // These agree with layouts 6 and 9 of CuerpoLayout, whose numbers the card templates carry in
    // their ids.
    for (int i = 0; i < rows * columns; ++i)
        s << "      <box class=\"fieldContainer\" layout=\"Vertical\" minimumHeight=\"60\"/>\n";
    s << "    </box>\n"
      << PlantillaCampo("boxFieldTemplate", 22) << "  </box>\n"
      << "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" class=\"dialogBar\"/>\n"
      << "</page>\n";
    return s.str();
}

// The two brightness buttons raise the same command, so its receiver has to tell them apart by
// their id. The progress bar is the hidden alternative to the track bar in the same row.
std::string PageShutdown() {
    return "<page id=\"pageShutdown\" class=\"popup\" layout=\"Vertical\" margin=\"24\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"Power\" padding=\"4\"/>\n"
           "  <box id=\"boxBody\" layout=\"VerticalScroll\" flex=\"1\" paddingInner=\"6\" padding=\"4\">\n"
           "    <button id=\"btnBlock\" label=\"Lock\" onCommand=\"block\"/>\n"
           "    <button id=\"btnShutdown\" label=\"Exit\" image=\"pageMenuQuit\" onCommand=\"shutdown\"/>\n"
           "    <box layout=\"Horizontal\" align=\"Center\" paddingInner=\"6\">\n"
           "      <button id=\"btnBrightnessDown\" label=\"-\" minimumWidth=\"40\" onCommand=\"brightnessChanged\"/>\n"
           "      <trackbar id=\"tkbTrackBar\" flex=\"1\" minimumWidth=\"200\" value=\"60\"/>\n"
           "      <progressbar id=\"pgbBrightness\" flex=\"1\" visible=\"false\"/>\n"
           "      <button id=\"btnBrightnessUp\" label=\"+\" minimumWidth=\"40\" onCommand=\"brightnessChanged\"/>\n"
           "      <label id=\"lblBrightness\" label=\"\" minimumWidth=\"56\" fontSize=\"14\"/>\n"
           "    </box>\n"
           "  </box>\n"
           "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" class=\"dialogBar\"/>\n"
           "</page>\n";
}

// Here the two buttons have commands of their own, unlike in PageShutdown. The button at the left
// mutes; it has a minimum width of 96 so that a change of its text does not shift the bar.
std::string PageVolume() {
    return "<page id=\"pageVolume\" class=\"popup\" layout=\"Vertical\" margin=\"24\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"Volume\" padding=\"4\"/>\n"
           "  <box layout=\"Horizontal\" align=\"Center\" paddingInner=\"6\" padding=\"6\">\n"
           "    <button id=\"btnVolumeIcon\" label=\"\" minimumWidth=\"96\" onCommand=\"mute\"/>\n"
           "    <button id=\"btnVolumeDown\" label=\"-\" minimumWidth=\"40\" onCommand=\"volumeDown\"/>\n"
           "    <trackbar id=\"tkbTrackBarVolume\" flex=\"1\" minimumWidth=\"200\"/>\n"
           "    <progressbar id=\"pgbVolumne\" flex=\"1\" visible=\"false\"/>\n"
           "    <button id=\"btnVolumeUp\" label=\"+\" minimumWidth=\"40\" onCommand=\"volumeUp\"/>\n"
           "  </box>\n"
           "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" class=\"dialogBar\"/>\n"
           "</page>\n";
}

// A button background of 48 x 32 in the colour, lighter when focused, darker when pressed, grey when disabled.
std::string FondoBoton(const char* fill, const char* edge) {
    // The rectangle is inset by half a pixel, so its border of 1 covers whole pixels from 0 to 48
    // across and 0 to 32 down. The four states of a button share this geometry and differ in the
    // two colours that the caller passes.
    return Svg(48, 32,
               std::string("<rect x=\"0.5\" y=\"0.5\" width=\"47\" height=\"31\" rx=\"5\" fill=\"") + fill +
                   "\" stroke=\"" + edge + "\" stroke-width=\"1\"/>");
}

// A GPS state cell: a satellite glyph on a disc of the state's colour.
std::string CeldaSatelite(int x, int side, const char* colour) {
    // The circle takes x directly while the glyph is moved by its group, so both have to use the
    // same x. The glyph is drawn on a grid of 24 and scaled by side / 24: 1 for a side of 24 and
    // about 1.33 for 32, where the disc's radius is 15.
    std::ostringstream s;
    const double c = side / 2.0, r = side / 2.0 - 1;
    s << "<circle cx=\"" << x + c << "\" cy=\"" << c << "\" r=\"" << r << "\" fill=\"" << colour << "\"/>"
      << "<g transform=\"translate(" << x << " 0) scale(" << side / 24.0 << ")\" fill=\"#FFFFFF\">"
      << "<rect x=\"9\" y=\"9\" width=\"6\" height=\"6\" transform=\"rotate(45 12 12)\"/>"
      << "<rect x=\"3\" y=\"10\" width=\"5\" height=\"4\"/><rect x=\"16\" y=\"10\" width=\"5\" height=\"4\"/></g>";
    return s.str();
}

bool StatusPages(const std::string& skin) {
    namespace fs = std::filesystem;
    // The folders are created here even though some exist from earlier steps; creating them again
    // is no error, and the function does not depend on those steps for them.
    std::error_code ec;
    for (const char* carpeta : {"Triplog_Status", "buttons_campos", "MainMenu", "sports-activity"})
        fs::create_directories(skin + "/" + carpeta, ec);
    // pageDestination3 and pageTriplog3 are two uses of PaginaCampos, which takes the template's
    // name and the table's size. The pages name pictures that are drawn further down here, such as
    // MainMenu/pageMenuIcon342.
    bool ok =
        Escribe(skin + "/pageStatus.xml", PageStatus()) && Escribe(skin + "/pageStatus3.xml", PageStatus3()) &&
        Escribe(skin + "/pageSatellites.xml", PageSatellites()) && Escribe(skin + "/pageRadars.xml", PageRadars()) &&
        Escribe(skin + "/pageControl3.xml", PageControl3()) &&
        Escribe(skin + "/pageDestination3.xml",
                PaginaCampos("pageDestination3", "Destination", "boxPageTemplate6", 2, 2)) &&
        Escribe(skin + "/pageTriplog3.xml", PaginaCampos("pageTriplog3", "Trip computer", "boxPageTemplate9", 3, 2)) &&
        Escribe(skin + "/pageShutdown.xml", PageShutdown()) && Escribe(skin + "/pageVolume.xml", PageVolume());
    // The pause button's backgrounds: green while stopped, yellow while recording or paused.
    const struct {
        // The picture's file name; the endings Focused, Pressed and Disabled belong to the plain
        // name, in both colours.
        const char* nombre;
        const char* relleno;
        const char* borde;
    } fondos[] = {
        {"commonButtonGreen", "#2E7D4F", "#5FBF7F"},         {"commonButtonGreenFocused", "#3A9A62", "#F2C14E"},
        {"commonButtonGreenPressed", "#1F5A38", "#5FBF7F"},  {"commonButtonGreenDisabled", "#3A4A40", "#5F7F6B"},
        {"commonButtonYellow", "#B8902A", "#F2C14E"},        {"commonButtonYellowFocused", "#D0A636", "#FFFFFF"},
        {"commonButtonYellowPressed", "#8A6A1C", "#F2C14E"}, {"commonButtonYellowDisabled", "#4A4530", "#5F7F6B"},
    };
    // The array has an unnamed type, so the loop takes its rows by auto reference. Each row
    // becomes one 48 x 32 picture of the same shape.
    for (const auto& f : fondos)
        ok = ok && SkinImage(skin, f.nombre, FondoBoton(f.relleno, f.borde));
    const char* claro = "#F0F0F0";
    // MainMenu/pageMenuIcon342 has the name pattern that IconosMenu uses for its 64 pixel forms.
    // This step runs later in main, so the folded map drawn here is the one kept even if 342 is
    // among the menu's commands.
    ok = ok &&
         SkinImage(skin, "Triplog_Status/stop",
                   IconoEstado("#5F7F6B", "<rect x=\"7\" y=\"7\" width=\"10\" height=\"10\" fill=\"#FFFFFF\"/>")) &&
         SkinImage(skin, "Triplog_Status/pause",
                   IconoEstado("#B8902A", "<rect x=\"7\" y=\"6\" width=\"3.5\" height=\"12\" fill=\"#FFFFFF\"/>"
                                          "<rect x=\"13.5\" y=\"6\" width=\"3.5\" height=\"12\" fill=\"#FFFFFF\"/>")) &&
         SkinImage(skin, "Triplog_Status/rec",
                   IconoEstado("#C0392B", "<circle cx=\"12\" cy=\"12\" r=\"5\" fill=\"#FFFFFF\"/>")) &&
         SkinImage(skin, "buttons_campos/buttonsCampo98",
                   Svg(24, 24,
                       "<rect x=\"3\" y=\"7\" width=\"16\" height=\"10\" rx=\"2\" fill=\"none\" "
                       "stroke=\"#F0F0F0\" stroke-width=\"2\"/><rect x=\"19\" y=\"10\" width=\"2.5\" "
                       "height=\"4\" fill=\"#F0F0F0\"/><rect x=\"5\" y=\"9\" width=\"9\" height=\"6\" "
                       "fill=\"#7BC67B\"/>")) &&
         SkinImage(skin, "buttons_campos/buttonsCampo363",
                   Svg(24, 24,
                       "<g fill=\"#F0F0F0\"><rect x=\"3\" y=\"15\" width=\"3\" height=\"6\"/>"
                       "<rect x=\"8\" y=\"11\" width=\"3\" height=\"10\"/><rect x=\"13\" y=\"7\" "
                       "width=\"3\" height=\"14\"/><rect x=\"18\" y=\"3\" width=\"3\" height=\"18\"/></g>")) &&
         SkinImage(skin, "buttons_campos/buttonsCampo551",
                   Svg(24, 24, Stroke("M 8 6 A 8 8 0 1 0 16 6", claro, 2) + Stroke("M 12 3 L 12 12", claro, 2))) &&
         SkinImage(skin, "buttons_campos/buttonsCampo552",
                   Svg(24, 24,
                       "<circle cx=\"12\" cy=\"12\" r=\"5\" fill=\"#F2C14E\"/>" +
                           Stroke("M 12 2 L 12 4 M 12 20 L 12 22 M 2 12 L 4 12 M 20 12 L 22 12 M 5 5 L 6.5 "
                                  "6.5 M 17.5 17.5 L 19 19 M 5 19 L 6.5 17.5 M 17.5 6.5 L 19 5",
                                  "#F2C14E", 2))) &&
         SkinImage(skin, "MainMenu/pageMenuIcon342",
                   Svg(24, 24,
                       Fill("M 3 6 L 9 3 L 15 6 L 21 3 L 21 18 L 15 21 L 9 18 L 3 21 Z", "#B8D8C0") +
                           Stroke("M 9 3 L 9 18 M 15 6 L 15 21", "#1E2A24", 1)));
    // The activities of the profiles, one icon per activity code 0 to 26 in the colour of its family: on
    // foot (4-9, 24, 25), cycling (1-3), driving (10-12, 18-20, 22), flying (16, 17), any other.
    const char* familias[] = {"#7BC67B", "#4A90D9", "#E67E22", "#9B59B6", "#9AA5A0"};
    // Gives the index into the colours above. The codes are not in one block per family, so the
    // ranges are tested one by one; 0, 13, 14, 15, 21, 23 and 26 meet none of them and get the
    // last colour.
    const auto familia = [](int a) {
        if ((a >= 4 && a <= 9) || a == 24 || a == 25) return 0;
        if (a >= 1 && a <= 3) return 1;
        if ((a >= 10 && a <= 12) || (a >= 18 && a <= 20) || a == 22) return 2;
        if (a == 16 || a == 17) return 3;
        return 4;
    };
    // Code 26 is included, so there are 27 pictures. Codes 0 to 9 overwrite those that
    // UserControlImages made earlier in the run, which is why the order of the two steps in main
    // decides the look.
    for (int i = 0; i <= 26 && ok; ++i) {
        const std::string nombre = "sports-activity/activity" + std::to_string(i);
        ok = SkinImage(skin, nombre.c_str(),
                       IconoEstado(familias[familia(i)], "<circle cx=\"12\" cy=\"12\" r=\"4\" fill=\"#FFFFFF\"/>"));
    }
    // The GPS state strips, one cell per state 0 to 7: none, none, connecting, not connected, no fix, fix,
    // replay, and the page's "no fix" cell; 24 pixels for the image lists, 32 for the state image.
    const char* colores[] = {"#7A8A80", "#7A8A80", "#E67E22", "#C0392B", "#D4AC0D", "#27AE60", "#4A90D9", "#7A8A80"};
    // The same eight cells in two sizes. The names are chosen by the side: 24 goes to the page's
    // image lists and 32 to the single state picture.
    for (int lado : {24, 32}) {
        std::string cuerpo;
        // The loop's eight cells match the eight colours; a further state needs a colour, this
        // bound and the width of the picture below.
        for (int i = 0; i < 8; ++i)
            cuerpo += CeldaSatelite(i * lado, lado, colores[i]);
        ok = ok && SkinImage(skin, lado == 24 ? "pageSatellitesStatus" : "pageMainSatelliteImageList",
                             Svg(8 * lado, lado, cuerpo));
    }
    return ok;
}

// ---- The address and POI search pages: the address search with its country chooser, the POI list around a
// point, the POI name searches and the POI detail page; the row images of cities and streets and the details
// button (tinted Adwaita symbolic icons).

std::string PageMenuAddress() {
    // The result list takes the height between the input row and the keyboard, which holds 45
    // percent. The rows for the street and for an intersection start hidden, so the same page
    // serves a search for a town, a street and a crossing. The two title labels share the width
    // evenly.
    return "<page id=\"pageMenuAddress\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{E279}\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "    <label id=\"lblSubTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "    <button id=\"btnChooseCountry\" label=\"\" onCommand=\"chooseCountry\"/>\n"
           "  </box>\n"
           "  <box id=\"boxContainer\" layout=\"Vertical\" flex=\"1\">\n"
           "    <label id=\"lblStreet\" class=\"dialogText\" label=\"\" wordEllipsis=\"true\"/>\n"
           "    <box id=\"boxStreet\" layout=\"Horizontal\" visible=\"false\"/>\n"
           "    <box layout=\"Horizontal\" padding=\"2\">\n"
           "      <textbox id=\"txtValue\" flex=\"1\"/>\n"
           "      <label id=\"lblValueDomain\" class=\"dialogText\" label=\"\" visible=\"false\"/>\n"
           "      <label id=\"lblResultCount\" class=\"dialogText\" label=\"\"/>\n"
           "      <button id=\"btnOk\" image=\"commonOKgreen\" onCommand=\"ok\"/>\n"
           "    </box>\n"
           "    <box id=\"boxChooseIntersection\" layout=\"Horizontal\" padding=\"2\" visible=\"false\">\n"
           "      <button label=\"{U65} +\" onCommand=\"chooseIntersection\" flex=\"1\"/>\n"
           "    </box>\n"
           "    <listbox id=\"ltbResult\" flex=\"1\" onCommand=\"resultListElementSelected\"/>\n"
           "  </box>\n"
           "  <keyboardbox id=\"kbdKeyboardBox\" height=\"45%\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The list has check boxes, and its choice raises ok as the OK button does, so a tap on a row can
// finish the page. The buttons stand in the page in addition to the bottom bar's box.
std::string PageChooseCountry() {
    return "<page id=\"pageChooseCountry\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxContainer\" layout=\"Vertical\" flex=\"1\">\n"
           "    <listbox id=\"lstItems\" flex=\"1\" showCheckBox=\"true\" onCommand=\"ok\" "
           "onSelectedIndexChangedCommand=\"listBoxElementSelectedIndexChanged\"/>\n"
           "  </box>\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <button id=\"btnCancel\" label=\"{B1}\" onCommand=\"cancel\" flex=\"1\"/>\n"
           "    <button id=\"btnOk\" label=\"{B0}\" onCommand=\"ok\" flex=\"1\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The row of buttons to change the reference point and the category starts hidden. The footer is a
// label of its own below the list, so it stays in sight while the list scrolls.
std::string PageMenuPOIS() {
    return "<page id=\"pageMenuPOIS\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{E223}\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxBodyHeader\" layout=\"Horizontal\" padding=\"2\" visible=\"false\">\n"
           "    <button id=\"btnReference\" label=\"{J41}\" onCommand=\"changeReference\" flex=\"1\"/>\n"
           "    <button id=\"btnCategory\" label=\"{Y9}\" onCommand=\"changeCategory\" flex=\"1\"/>\n"
           "  </box>\n"
           "  <box id=\"boxBody\" layout=\"Vertical\" flex=\"1\">\n"
           "    <listbox id=\"lstItems\" flex=\"1\" showDescription=\"true\" onCommand=\"ok\" "
           "onSelectedIndexChangedCommand=\"listboxSelectedIndexChanged\"/>\n"
           "  </box>\n"
           "  <label id=\"lblFooter\" class=\"dialogText\" label=\"\" align=\"Center\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// Two pages from one text: the flag picks the id, and with it the header row, the id of the list's
// box and the foot of the page. MenuPages-style file names are given by SearchPages, which must
// pair each flag with the matching name.
std::string PageMenuPOISByName(bool lugares) {
    std::string s = std::string("<page id=\"") + (lugares ? "pageMenuPOISBdTulv" : "pageMenuPOISByName") +
                    "\" class=\"dialog\" layout=\"Vertical\">\n"
                    "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{E223} / {Y10}\" wordEllipsis=\"true\"/>\n";
    // The places form has neither country nor category to choose, so the whole row is left out and
    // not hidden; code shared by the two forms cannot count on finding these ids.
    if (!lugares)
        s += "  <box layout=\"Horizontal\" padding=\"2\">\n"
             "    <box id=\"boxCountry\" layout=\"Horizontal\" flex=\"1\">\n"
             "      <button id=\"btnCountry\" label=\"\" onCommand=\"changeCountry\" flex=\"1\"/>\n"
             "    </box>\n"
             "    <button id=\"btnCategory\" label=\"{Y9}\" onCommand=\"changeCategory\" flex=\"1\"/>\n"
             "  </box>\n";
    s += "  <box layout=\"Horizontal\" padding=\"2\">\n"
         "    <textbox id=\"txtName\" flex=\"1\" onCommandValueChanged=\"searchElements\"/>\n"
         "    <label id=\"lblFooter\" class=\"dialogText\" label=\"\"/>\n"
         "  </box>\n";
    // The list's box has an id in the name search alone. Both alternatives open one box, which the
    // common text below closes.
    s += lugares ? "  <box layout=\"Vertical\" flex=\"1\">\n"
                 : "  <box id=\"boxContainer\" layout=\"Vertical\" flex=\"1\">\n";
    s += "    <listbox id=\"lstItems\" flex=\"1\" showDescription=\"true\" onCommand=\"ok\" "
         "onSelectedIndexChangedCommand=\"listboxSelectedIndexChanged\"/>\n"
         "  </box>\n"
         "  <keyboardbox id=\"kbbKeyboardBox\" height=\"45%\"/>\n";
    // The places form has its three buttons in the page, the other the box for the bottom bar's
    // tools. commonDetails comes from SearchImages and the other two pictures from DialogImages.
    if (lugares) {
        s += "  <box layout=\"Horizontal\" padding=\"2\">\n"
             "    <button id=\"btnCancel\" image=\"commonCancel\" onCommand=\"cancel\" flex=\"1\"/>\n"
             "    <button id=\"btnDetails\" image=\"commonDetails\" onCommand=\"showDetails\" flex=\"1\"/>\n"
             "    <button id=\"btnOk\" image=\"commonOKgreen\" onCommand=\"ok\" flex=\"1\"/>\n"
             "  </box>\n";
    } else {
        s += "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n";
    }
    return s + "</page>\n";
}

// Title, list and footer without input, so there is no keyboard and the list has nearly the whole
// page. The list raises the same commands as the one in the name search.
std::string PageMenuPOISByNameDetails() {
    return "<page id=\"pageMenuPOISByNameDetails\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{E223}\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxContainer\" layout=\"Vertical\" flex=\"1\">\n"
           "    <listbox id=\"lstItems\" flex=\"1\" showDescription=\"true\" onCommand=\"ok\" "
           "onSelectedIndexChangedCommand=\"listboxSelectedIndexChanged\"/>\n"
           "  </box>\n"
           "  <label id=\"lblFooter\" class=\"dialogText\" label=\"\" align=\"Center\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// Results are pairs of caption and value: the hidden boxResultTemplate is the pattern and
// boxResult, empty here, the place for the copies. The caption has 35 percent of the width so that
// the values line up, and a long value breaks into lines.
std::string PageMenuPOIDetail() {
    return "<page id=\"pageMenuPOIDetail\" class=\"popup\" layout=\"Vertical\" margin=\"8\">\n"
           "  <box layout=\"Horizontal\" pack=\"Center\" padding=\"4\">\n"
           "    <imagebox id=\"imgDetail\" width=\"32\" height=\"32\"/>\n"
           "  </box>\n"
           "  <box id=\"boxBody\" layout=\"VerticalScroll\" flex=\"1\">\n"
           "    <box id=\"boxResult\" layout=\"Vertical\" padding=\"4\"/>\n"
           "  </box>\n"
           "  <box id=\"boxResultTemplate\" layout=\"Horizontal\" padding=\"2\" visible=\"false\">\n"
           "    <label id=\"lblResultTemplateTitle\" class=\"dialogText\" label=\"\" width=\"35%\" "
           "fontBold=\"true\"/>\n"
           "    <label id=\"lblResultTemplateValue\" class=\"dialogText\" label=\"\" flex=\"1\" wordBreak=\"true\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The two calls of PageMenuPOISByName must keep their flag and file name together: false writes
// the page with country and category, true the one for places.
bool SearchPages(const std::string& skin) {
    return Escribe(skin + "/pageMenuAddress.xml", PageMenuAddress()) &&
           Escribe(skin + "/pageChooseCountry.xml", PageChooseCountry()) &&
           Escribe(skin + "/pageMenuPOIS.xml", PageMenuPOIS()) &&
           Escribe(skin + "/pageMenuPOISByName.xml", PageMenuPOISByName(false)) &&
           Escribe(skin + "/pageMenuPOISBdTulv.xml", PageMenuPOISByName(true)) &&
           Escribe(skin + "/pageMenuPOISByNameDetails.xml", PageMenuPOISByNameDetails()) &&
           Escribe(skin + "/pageMenuPOIDetail.xml", PageMenuPOIDetail());
}

bool SearchImages(const std::string& skin) {
    return SkinImage(skin, "commonCity", IconoTintado("mark-location", 24, "#F2C14E")) &&
           SkinImage(skin, "commonStreet", IconoTintado("find-location", 24, "#F0F0F0")) &&
           SkinImage(skin, "commonDetails", IconoTintado("dialog-information", 24, "#F0F0F0"));
}

// ---- The favourite destinations: the list with its filter, the manager and the new-favourite page. The bottom
// bars' tools are the pages' own; their images are the shared "common" ones.

std::string PageMenuMyDestinations(bool gestor) {
    // One text for the list and for its manager; the flag changes the id and one attribute. The
    // filter reports each change of its text, so the list can follow the typing.
    std::string s =
        std::string("<page id=\"") + (gestor ? "pageMenuMyDestinationsManager" : "pageMenuMyDestinations") +
        "\" class=\"dialog\" layout=\"Vertical\">\n"
        "  <box layout=\"Horizontal\" padding=\"2\">\n"
        "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{R4651}\" flex=\"1\" wordEllipsis=\"true\"/>\n"
        "    <label id=\"lblInfo\" class=\"dialogText\" label=\"\"/>\n"
        "  </box>\n"
        "  <box layout=\"Horizontal\" padding=\"2\">\n"
        "    <textbox id=\"txtFilter\" flex=\"1\" onCommandValueChanged=\"refresh\"/>\n"
        "  </box>\n"
        "  <box id=\"boxContainer\" layout=\"Vertical\" flex=\"1\">\n"
        "    <listbox id=\"lstItems\" flex=\"1\" showDescription=\"true\" ";
    // In the manager the list has no command for choosing, so a tap selects an entry and does not
    // finish the page. The trailing space in the other case separates the attribute from the one
    // that follows.
    s += gestor ? "" : "onCommand=\"ok\" ";
    s += "onSelectedIndexChangedCommand=\"listBoxElementSelectedIndexChanged\"/>\n"
         "  </box>\n"
         "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
         "</page>\n";
    return s;
}

// The two radio buttons raise the same command, and the name's box has an id so that it can be
// shown or hidden as a whole with its caption. The text box reports each change, which lets the
// buttons follow whether a name is present.
std::string PageMenuMyDestinationsManagerNew() {
    return "<page id=\"pageMenuMyDestinationsManagerNew\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label class=\"dialogTitle\" label=\"{R4651}\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxContainer\" layout=\"VerticalScroll\" flex=\"1\">\n"
           "    <box layout=\"Vertical\" padding=\"4\">\n"
           "      <radiobutton id=\"rdbIsHome\" label=\"{R109}\" onCommand=\"radioButtonChanged\"/>\n"
           "      <radiobutton id=\"rdbIsOther\" label=\"{R4652}\" onCommand=\"radioButtonChanged\"/>\n"
           "    </box>\n"
           "    <box id=\"boxName\" layout=\"Vertical\" padding=\"4\">\n"
           "      <label class=\"dialogText\" label=\"{R4653}\"/>\n"
           "      <textbox id=\"txtName\" onCommandValueChanged=\"refreshButtons\"/>\n"
           "    </box>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// False gives the plain list and true the manager; the file names must follow the ids that the
// function writes for each.
bool FavouritesPages(const std::string& skin) {
    return Escribe(skin + "/pageMenuMyDestinations.xml", PageMenuMyDestinations(false)) &&
           Escribe(skin + "/pageMenuMyDestinationsManager.xml", PageMenuMyDestinations(true)) &&
           Escribe(skin + "/pageMenuMyDestinationsManagerNew.xml", PageMenuMyDestinationsManagerNew());
}

// ---- The show-in-map page and the status controls of the map pages: the page "pageShowInMap" and the
// fragments of the show-in-map, signpost, radar bar, track-log and banner controls; the radar bar's five
// images, the GPS states "GPS_Status/pagemainSatelliteLevel"0 to 6 with their strip of 32-pixel cells (the
// tenth cell is the recording mark) and the banner "defaultBanner".

// The live map of a page with its zoom buttons over it, and the auto-centre button the page shows while the
// user pans.
std::string MapaConZoom() {
    // Shared by PageShowInMap and PageMenuChooseWithMap, so a page that includes it has to answer
    // zoomIn, zoomOut and changeAutoCenter. The Stack lays the button column over the map. Ids are
    // fixed, so a page can hold this fragment once.
    return "  <box layout=\"Stack\" flex=\"1\">\n"
           "    <box id=\"boxGadgetVisor2D\" layout=\"Vertical\" flex=\"1\"/>\n"
           "    <box layout=\"Horizontal\" pack=\"End\" padding=\"4\">\n"
           "      <box layout=\"Vertical\">\n"
           "        <button id=\"btnZoomIn\" image=\"commonCommand101\" onCommand=\"zoomIn\"/>\n"
           "        <button id=\"btnZoomOut\" image=\"commonCommand102\" onCommand=\"zoomOut\"/>\n"
           "        <button id=\"btnAutoCenter\" image=\"pageMapAutoCenter\" onCommand=\"changeAutoCenter\" "
           "visible=\"false\"/>\n"
           "      </box>\n"
           "    </box>\n"
           "  </box>\n";
}

// The fragment from MapaConZoom goes between the caption bar and the hidden context menu and takes
// the free height.
std::string PageShowInMap() {
    return "<page id=\"pageShowInMap\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box id=\"boxCaption\" layout=\"Horizontal\" class=\"dialogBar\" align=\"Center\">\n"
           "    <button id=\"btnCancel\" image=\"commonGoBack\" onCommand=\"cancel\"/>\n"
           "    <label id=\"lblTitle\" label=\"\" class=\"dialogTitle\" flex=\"1\"/>\n"
           "    <button id=\"btnGotoMap\" image=\"MainMenu/pageMenuIcon342\" onCommand=\"gotoMap\"/>\n"
           "    <button id=\"btnOk\" image=\"commonOKgreen\" onCommand=\"ok\"/>\n"
           "  </box>\n" +
           MapaConZoom() +
           "  <box id=\"ctmContextMenu\" layout=\"Vertical\" visible=\"false\"/>\n"
           "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\"/>\n"
           "</page>\n";
}

// These controls are named by pages and fragments written before this step, for instance
// usercontrolSignpost in the text viewer and usercontrolRadarBar in the map page. At 480 x 272 the
// radar bar's 18.75 percent of the mean side, 376, come to about 70 pixels.
constexpr Fragmento kFragmentosMapaElemento[] = {
    {"usercontrolShowInMap", "<usercontrol layout=\"Stack\">\n"
                             "  <box id=\"boxGadgetVisor2D\" layout=\"Vertical\" flex=\"1\"/>\n"
                             "  <box layout=\"Horizontal\" pack=\"End\" padding=\"4\">\n"
                             "    <box layout=\"Vertical\">\n"
                             "      <button id=\"btnZoomIn\" image=\"commonCommand101\" onCommand=\"zoomIn\"/>\n"
                             "      <button id=\"btnZoomOut\" image=\"commonCommand102\" onCommand=\"zoomOut\"/>\n"
                             "      <button id=\"btnCancel\" image=\"commonGoBack\" onCommand=\"cancel\" "
                             "visible=\"false\"/>\n"
                             "    </box>\n"
                             "  </box>\n"
                             "  <box id=\"ctmContextMenu\" layout=\"Vertical\" visible=\"false\"/>\n"
                             "</usercontrol>\n"},
    {"usercontrolSignpost", "<usercontrol layout=\"Vertical\" minimumHeight=\"24\" fontSize=\"14\" fontBold=\"true\" "
                            "foreground=\"#1E2A24\" background=\"#FFFFFF\"/>\n"},
    // The speed-camera bar and the banner are as tall as a share of the screen's mean side (120 and 48 pixels
    // at 800 x 480), so that a 480 x 272 screen keeps room for the map's controls beside and below them.
    {"usercontrolRadarBar", "<usercontrol layout=\"Vertical\" minimumWidth=\"72\" minimumHeight=\"18.75%\" "
                            "fontSize=\"14\" foreground=\"#000000\"/>\n"},
    {"usercontrolTriplog", "<usercontrol layout=\"Vertical\">\n"
                           "  <imagebox id=\"imgTriplog\" align=\"Center\" maintainAspect=\"true\"/>\n"
                           "</usercontrol>\n"},
    {"usercontrolSarvikAds", "<usercontrol layout=\"Vertical\" minimumHeight=\"7.5%\">\n"
                             "  <imagebox id=\"imgbTemplate\" visible=\"false\"/>\n"
                             "  <sliderbox id=\"sliderBoxContainer\" flex=\"1\"/>\n"
                             "</usercontrol>\n"},
};

// One reception level: five bars, the first level ones lit.
// The GPS state (data field 330: 0 and 1 no receiver, 2 connecting, 3 not connected, 4 no fix, 5 fix, 6
// replay) as the satellites icon: five signal bars, all lit with a fix (blue while a track is replayed), the
// first lit while the receiver answers without a fix, none while it connects, and a red cross over the unlit
// bars while there is no receiver or it was lost.
std::string EstadoSatelites(int x, int estado) {
    // The number of lit bars: five with a fix or a replay, one without a fix, none in the other
    // states. States 0 to 3 therefore have five grey bars, and the cross below tells the
    // connecting state apart from the rest.
    const int lucen = estado == 5 || estado == 6 ? 5 : estado == 4 ? 1 : 0;
    // The green is the answer for states without a colour of their own; where no bar is lit it is
    // not seen.
    const char* color = estado == 6 ? "#4A90D9" : estado == 4 ? "#D4AC0D" : "#27AE60";
    std::ostringstream s;
    for (int i = 0; i < 5; ++i) {
        // Heights 6, 11, 16, 21 and 26, standing on the line at 30. The bars are 4 wide at steps
        // of 6, from 3 to 31, so they fill a cell of 32 with 1 pixel left at the right.
        const int alto = 6 + i * 5;
        s << "<rect x=\"" << x + 3 + i * 6 << "\" y=\"" << 30 - alto << "\" width=\"4\" height=\"" << alto
          << "\" fill=\"" << (i < lucen ? color : "#5F7F6B") << "\"/>";
    }
    // States 0, 1 and 3 get the cross. State 2 does not, so five grey bars without a cross mean
    // connecting. The cross is painted after the bars so that it lies over them.
    if (estado <= 1 || estado == 3)
        s << "<path d=\"M " << x + 6 << " 6 L " << x + 26 << " 26 M " << x + 26 << " 6 L " << x + 6
          << " 26\" stroke=\"#E4572E\" stroke-width=\"4\" stroke-linecap=\"round\" fill=\"none\"/>";
    return s.str();
}

bool MapElementControls(const std::string& skin) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(skin + "/GPS_Status", ec);
    // The page comes first and the fragments follow; both name pictures from other steps, such as
    // commonCommand101 and commonGoBack, which have been drawn by the time main gets here.
    bool ok = Escribe(skin + "/pageShowInMap.xml", PageShowInMap());
    for (const Fragmento& f : kFragmentosMapaElemento)
        ok = ok && Escribe(skin + "/" + f.nombre + ".xml", f.xml);
    ok = ok &&
         SkinImage(skin, "userControlRadaBarBase",
                   Svg(24, 100,
                       "<rect x=\"4\" y=\"0\" width=\"16\" height=\"50\" rx=\"3\" fill=\"#27AE60\"/>"
                       "<rect x=\"4\" y=\"50\" width=\"16\" height=\"50\" rx=\"3\" fill=\"#C0392B\"/>"
                       "<rect x=\"2\" y=\"49\" width=\"20\" height=\"2\" fill=\"#FFFFFF\"/>")) &&
         SkinImage(skin, "userControlRadaBarDist",
                   Svg(24, 8,
                       "<rect x=\"0\" y=\"3\" width=\"24\" height=\"2\" "
                       "fill=\"#F0F0F0\"/>")) &&
         SkinImage(skin, "userControlRadaBarPointer1", Svg(30, 12, Fill("M 0 0 L 30 6 L 0 12 Z", "#F0F0F0"))) &&
         SkinImage(skin, "userControlRadaBarPointer2", Svg(30, 12, Fill("M 0 0 L 30 6 L 0 12 Z", "#E74C3C"))) &&
         SkinImage(skin, "userControlRadaBarRadar",
                   Svg(16, 16,
                       "<rect x=\"1\" y=\"4\" width=\"14\" height=\"9\" rx=\"2\" fill=\"#2C3E50\"/>"
                       "<circle cx=\"8\" cy=\"8.5\" r=\"3\" fill=\"#F2C14E\"/>"));
    // Collects the ten cells of the strip in one SVG text, with the position of a cell given by
    // its index.
    std::string tira;
    // Cells 0 to 6 show the states, 7 and 8 stay clear and 9 holds the red recording mark centred
    // at 304. The clear cells must keep their place, or the mark would no longer be the tenth
    // cell.
    for (int i = 0; i < 10; ++i)
        tira +=
            i < 7 ? EstadoSatelites(i * 32, i)
                  : (i == 9 ? "<circle cx=\"" + std::to_string(i * 32 + 16) + "\" cy=\"16\" r=\"7\" fill=\"#C0392B\"/>"
                            : std::string());
    ok = ok && SkinImage(skin, "GPS_Status/pagemainSatelliteLevels", Svg(320, 32, tira));
    // The same drawings as single pictures, with x = 0 because each has a picture to itself. A
    // change in EstadoSatelites therefore reaches the strip and the single pictures alike.
    for (int estado = 0; estado <= 6 && ok; ++estado) {
        const std::string nombre = "GPS_Status/pagemainSatelliteLevel" + std::to_string(estado);
        ok = SkinImage(skin, nombre.c_str(), Svg(32, 32, EstadoSatelites(0, estado)));
    }
    ok = ok && SkinImage(skin, "defaultBanner",
                         Svg(400, 48,
                             "<rect width=\"400\" height=\"48\" rx=\"6\" fill=\"#26352D\"/>"
                             "<text x=\"200\" y=\"32\" text-anchor=\"middle\" font-family=\"DejaVu Sans\" "
                             "font-size=\"24\" font-weight=\"bold\" fill=\"#F2C14E\">OrvanDuvari</text>"));
    return ok;
}

// ---- The property grid's images: the more-items arrow of its link rows, the four backgrounds of its
// button-look rows (normal, focused, pressed, disabled; FondoBoton above) and the ticked check of its check-box
// rows.

bool PropertyGridImages(const std::string& skin) {
    // The four button states are FondoBoton with different colours, so they have the 48 x 32 shape
    // of the green and yellow buttons of StatusPages. commonCheckFull is drawn by the same call as
    // commonCheck, so a ticked box looks the same in the grid and elsewhere.
    return SkinImage(skin, "commonMoreItems3",
                     Svg(16, 16,
                         "<path d=\"M 5 2 L 11 8 L 5 14\" fill=\"none\" stroke=\"#F0F0F0\" "
                         "stroke-width=\"2.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>")) &&
           SkinImage(skin, "commonButton", FondoBoton("#2E4A3C", "#5F7F6B")) &&
           SkinImage(skin, "commonButtonFocused", FondoBoton("#3A5C4A", "#F2A33A")) &&
           SkinImage(skin, "commonButtonPressed", FondoBoton("#B8D8C0", "#5F7F6B")) &&
           SkinImage(skin, "commonButtonDisabled", FondoBoton("#26352D", "#3A4A42")) &&
           SkinImage(skin, "commonCheckFull", CheckBoxSvg("#404040", "#FFFFFF", true));
}

// ---- The attachment and photo viewers and the online pages: login and registration, stored credentials,
// friends chat and the friends-service notice; their images (fit and actual size, the mark point, play, send,
// the expenses tool, the chat bubble and the loading mark of a picture on its way).

std::string PageAttachmentViewer() {
    // The body is a Stack of four boxes for text, picture, sound and other attachments, each
    // hidden at first, so that one of them can be shown for the kind at hand. The loading mark
    // lies centred over the picture's box. The previous and next buttons start hidden for the case
    // of a single attachment.
    return "<page id=\"pageAttachmentViewer\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <button id=\"btnPrevious\" image=\"commonLeft\" onCommand=\"previous\" visible=\"false\"/>\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "    <label id=\"lblZoom\" class=\"dialogText\" label=\"\"/>\n"
           "    <button id=\"btnNext\" image=\"commonRight\" onCommand=\"next\" visible=\"false\"/>\n"
           "  </box>\n"
           "  <box id=\"boxBody\" layout=\"Stack\" flex=\"1\">\n"
           "    <box id=\"boxText\" layout=\"VerticalScroll\" padding=\"4\" visible=\"false\">\n"
           "      <label id=\"lblText\" class=\"dialogText\" label=\"\" wordBreak=\"true\"/>\n"
           "    </box>\n"
           "    <box id=\"boxImage\" layout=\"Stack\" visible=\"false\">\n"
           "      <imagezoomeablebox id=\"imgImage\" onCommand=\"refreshControls\"/>\n"
           "      <box layout=\"Vertical\" align=\"Center\" pack=\"Center\">\n"
           "        <imagebox id=\"imgLoading\" image=\"commonLoading\" visible=\"false\"/>\n"
           "      </box>\n"
           "    </box>\n"
           "    <box id=\"boxAudio\" layout=\"Vertical\" align=\"Center\" pack=\"Center\" visible=\"false\">\n"
           "      <imagebox image=\"tools/commonCommand2000\"/>\n"
           "    </box>\n"
           "    <box id=\"boxAttachment\" layout=\"Vertical\" align=\"Center\" pack=\"Center\" visible=\"false\">\n"
           "      <imagebox image=\"commonDetails\"/>\n"
           "    </box>\n"
           "  </box>\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <button id=\"btnZoomOut\" image=\"commonCommand102\" onCommand=\"zoomOut\" visible=\"false\"/>\n"
           "    <button id=\"btnZoomIn\" image=\"commonCommand101\" onCommand=\"zoomIn\" visible=\"false\"/>\n"
           "    <button id=\"btnPlay\" image=\"tools/commonCommand2000\" onCommand=\"play\" flex=\"1\"/>\n"
           "    <button id=\"btnFull\" image=\"commonImageFullSize\" onCommand=\"viewFull\" flex=\"1\"/>\n"
           "    <button id=\"btnOriginal\" image=\"commonImageOriginalSize\" onCommand=\"viewOriginal\" flex=\"1\"/>\n"
           "    <button id=\"btnMarker\" image=\"markPoint\" onCommand=\"markPoint\" flex=\"1\"/>\n"
           "    <button id=\"btnDelMark\" label=\"x\" onCommand=\"deletePoint\" visible=\"false\"/>\n"
           "  </box>\n"
           "  <box id=\"ctmContextMenu\" visible=\"false\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// Two ways to show a picture lie in one Stack: the box that can be zoomed and a plain centred one
// that starts hidden. The zoom buttons start hidden as well and refreshControls, raised by the
// zoomable box, is the moment to update them.
std::string PageImageViewer() {
    return "<page id=\"pageImageViewer\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "    <label id=\"lblZoom\" class=\"dialogText\" label=\"\"/>\n"
           "  </box>\n"
           "  <box id=\"boxBody\" layout=\"Stack\" flex=\"1\">\n"
           "    <imagezoomeablebox id=\"imgImageZoomable\" onCommand=\"refreshControls\"/>\n"
           "    <box layout=\"Vertical\" align=\"Center\" pack=\"Center\">\n"
           "      <imagebox id=\"imgImageBox\" visible=\"false\"/>\n"
           "    </box>\n"
           "  </box>\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <button id=\"btnZoomOut\" image=\"commonCommand102\" onCommand=\"zoomOut\" visible=\"false\"/>\n"
           "    <button id=\"btnZoomIn\" image=\"commonCommand101\" onCommand=\"zoomIn\" visible=\"false\"/>\n"
           "  </box>\n"
           "  <box id=\"ctmContextMenu\" visible=\"false\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The slider holds two cards: a welcome card with the choice between signing in and registering,
// and the form. The form serves both, so the parts for registering start hidden. Each error label
// follows the field it belongs to and is hidden, with the rule it states already in its text.
std::string PageLoginPasswordInputBox() {
    return "<page id=\"pageLoginPasswordInputBox\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{H852}\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "    <label id=\"lblService\" class=\"dialogText\" label=\"\"/>\n"
           "  </box>\n"
           "  <label id=\"lblExplanation\" class=\"dialogText\" label=\"\" wordBreak=\"true\"/>\n"
           "  <label id=\"lblMessage\" class=\"dialogText\" label=\"\" wordBreak=\"true\" foreground=\"#F2C14E\" "
           "visible=\"false\"/>\n"
           "  <sliderbox id=\"sliderMain\" sliderKind=\"Horizontal\" flex=\"1\">\n"
           "    <box layout=\"Vertical\" padding=\"4\">\n"
           "      <label id=\"lblWelcome\" class=\"dialogText\" label=\"{H1399}\" wordBreak=\"true\"/>\n"
           "      <button id=\"btnUserAlready\" label=\"{H1230}\" onCommand=\"userAlready\"/>\n"
           "      <button id=\"btnNewRegister\" label=\"{H978}\" onCommand=\"newRegister\"/>\n"
           "      <box id=\"boxFBLogin\" layout=\"Horizontal\" visible=\"false\">\n"
           "        <button label=\"f\" onCommand=\"facebookLogin\" flex=\"1\"/>\n"
           "      </box>\n"
           "    </box>\n"
           "    <box layout=\"VerticalScroll\" padding=\"2\">\n"
           "      <box layout=\"Horizontal\">\n"
           "        <label class=\"dialogText\" label=\"E-mail\" width=\"30%\"/>\n"
           "        <textbox id=\"txtLogin\" flex=\"1\" onCommandValueChanged=\"refreshButtons\"/>\n"
           "      </box>\n"
           "      <label id=\"lblLoginError\" class=\"dialogText\" label=\"a@b.cc\" foreground=\"#F28B82\" "
           "visible=\"false\"/>\n"
           "      <box id=\"boxPassword\" layout=\"Vertical\">\n"
           "        <box layout=\"Horizontal\">\n"
           "          <label class=\"dialogText\" label=\"****\" width=\"30%\"/>\n"
           "          <textbox id=\"txtPassword\" flex=\"1\" showAsteriscs=\"true\" "
           "onCommandValueChanged=\"refreshButtons\"/>\n"
           "        </box>\n"
           "        <label id=\"lblPasswordError\" class=\"dialogText\" label=\"&gt;= 6\" foreground=\"#F28B82\" "
           "visible=\"false\"/>\n"
           "      </box>\n"
           "      <box id=\"boxNewRegister\" layout=\"Vertical\" visible=\"false\">\n"
           "        <box layout=\"Horizontal\">\n"
           "          <label class=\"dialogText\" label=\"{B19}\" width=\"30%\"/>\n"
           "          <textbox id=\"txtName\" flex=\"1\" onCommandValueChanged=\"refreshButtons\"/>\n"
           "        </box>\n"
           "        <label id=\"lblNameError\" class=\"dialogText\" label=\"&gt;= 2\" foreground=\"#F28B82\" "
           "visible=\"false\"/>\n"
           "        <box layout=\"Horizontal\">\n"
           "          <label class=\"dialogText\" label=\"+\" width=\"30%\"/>\n"
           "          <textbox id=\"txtSurname\" flex=\"1\" onCommandValueChanged=\"refreshButtons\"/>\n"
           "        </box>\n"
           "        <label id=\"lblSurnameError\" class=\"dialogText\" label=\"&gt;= 2\" foreground=\"#F28B82\" "
           "visible=\"false\"/>\n"
           "        <checkbox id=\"chkNewsletter\" label=\"News\"/>\n"
           "      </box>\n"
           "      <box id=\"boxRemember\" layout=\"Horizontal\">\n"
           "        <checkbox id=\"chkRemember\" label=\"{H1230}\" flex=\"1\"/>\n"
           "      </box>\n"
           "      <box id=\"boxRememberRegister\" layout=\"Horizontal\" visible=\"false\">\n"
           "        <checkbox id=\"chkRememberRegister\" label=\"{H1230}\" flex=\"1\"/>\n"
           "      </box>\n"
           "      <box id=\"boxConditions\" layout=\"Horizontal\" visible=\"false\">\n"
           "        <checkbox id=\"chkAccepted\" label=\"\"/>\n"
           "        <button label=\"?\" onCommand=\"openConditions\" flex=\"1\"/>\n"
           "      </box>\n"
           "      <box id=\"boxForgotPassword\" layout=\"Horizontal\">\n"
           "        <button label=\"{H1095}\" onCommand=\"forgotPassword\" flex=\"1\"/>\n"
           "      </box>\n"
           "      <box id=\"boxFBRegister\" layout=\"Horizontal\" visible=\"false\">\n"
           "        <button label=\"f\" onCommand=\"facebookRegister\" flex=\"1\"/>\n"
           "      </box>\n"
           "      <box layout=\"Horizontal\">\n"
           "        <button id=\"btnCancel\" label=\"{H1345}\" onCommand=\"cancel\" flex=\"1\"/>\n"
           "        <button id=\"btnOk\" label=\"{H1230}\" onCommand=\"ok\" flex=\"1\"/>\n"
           "      </box>\n"
           "    </box>\n"
           "  </sliderbox>\n"
           "  <keyboardbox id=\"kbbKeyboardBox\" height=\"45%\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// boxListCredentials is empty and the hidden row beside it is the pattern for one service with its
// login. The sign-out button inside the pattern is hidden too, so a copy shows it only when it is
// switched on.
std::string PageCredentials() {
    return "<page id=\"pageCredentials\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{H1412}\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxListCredentials\" layout=\"VerticalScroll\" flex=\"1\" padding=\"4\"/>\n"
           "  <box id=\"boxCredentialTemplate\" layout=\"Horizontal\" padding=\"4\" visible=\"false\">\n"
           "    <box layout=\"Vertical\" flex=\"1\">\n"
           "      <label id=\"lblService\" class=\"dialogTitle\" label=\"\"/>\n"
           "      <label id=\"lblLogin\" class=\"dialogText\" label=\"\" wordEllipsis=\"true\"/>\n"
           "    </box>\n"
           "    <button id=\"btnLogout\" label=\"{H1413}\" onCommand=\"\" visible=\"false\"/>\n"
           "  </box>\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <button id=\"btnOk\" label=\"{B0}\" onCommand=\"ok\" flex=\"1\"/>\n"
           "  </box>\n"
           "</page>\n";
}

// The conversation has a light background of its own because the chat control's fragment sets dark
// text. Neither #E8F0EA nor that text colour is in kPaleta, so the theme rules leave the pair
// together and the text stays readable.
std::string PageChat() {
    return "<page id=\"pageChat\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\" flex=\"1\" wordEllipsis=\"true\"/>\n"
           "    <label id=\"lblInfo\" class=\"dialogText\" label=\"\"/>\n"
           "  </box>\n"
           "  <usercontrol type=\"usercontrolFriendChat\" id=\"usercontrolFriendChat\" flex=\"1\" "
           "background=\"#E8F0EA\"/>\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <textbox id=\"textBox\" flex=\"1\"/>\n"
           "  </box>\n"
           "  <box id=\"ctmContextMenu\" visible=\"false\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// Built like PageAdvice: a scrolling box with an empty label and a check box below that stays in
// sight. The ids lblAdvice and chkCheckBox are the same in both pages.
std::string PageAdviceFriends() {
    return "<page id=\"pageAdviceFriends\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{R89}\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxContainer\" layout=\"VerticalScroll\" flex=\"1\" padding=\"4\">\n"
           "    <label id=\"lblAdvice\" class=\"dialogText\" label=\"\" wordBreak=\"true\"/>\n"
           "  </box>\n"
           "  <checkbox id=\"chkCheckBox\" label=\"{B0}\"/>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

bool OnlinePages(const std::string& skin) {
    return Escribe(skin + "/pageAttachmentViewer.xml", PageAttachmentViewer()) &&
           Escribe(skin + "/pageImageViewer.xml", PageImageViewer()) &&
           Escribe(skin + "/pageLoginPasswordInputBox.xml", PageLoginPasswordInputBox()) &&
           Escribe(skin + "/pageCredentials.xml", PageCredentials()) && Escribe(skin + "/pageChat.xml", PageChat()) &&
           Escribe(skin + "/pageAdviceFriends.xml", PageAdviceFriends());
}

// Two pictures go into the tools folder, which MenuImages creates; main calls that step earlier,
// and this function does not create the folder itself.
bool OnlineImages(const std::string& skin) {
    const char* claro = "#F0F0F0";
    // The chat bubble: a rounded body with its tail at the bottom left.
    const std::string burbuja =
        Fill(
            "M 8 2 L 40 2 Q 46 2 46 8 L 46 28 Q 46 34 40 34 L 16 34 L 6 39 L 9 34 L 8 34 Q 2 34 2 28 L 2 8 Q 2 2 8 2 Z",
            "#FFFFFF") +
        Stroke("M 8 2 L 40 2 Q 46 2 46 8 L 46 28 Q 46 34 40 34 L 16 34 L 6 39 L 9 34 L 8 34 Q 2 34 2 28 L 2 8 Q 2 2 8 "
               "2 Z",
               "#9AA5A0", 1);
    // The bubble is painted as a white fill with the same path stroked in grey on top, so the
    // outline follows the tail as well. The pictures through IconoTintado show a ring when the
    // theme lacks the icon. The loading ring's dashes add up to 42 on a length of about 75.4,
    // which leaves two gaps of different size.
    return SkinImage(skin, "commonImageFullSize",
                     Svg(24, 24,
                         Stroke("M 3 9 L 3 3 L 9 3 M 15 3 L 21 3 L 21 9 M 21 15 L 21 21 L 15 21 M 9 21 L 3 "
                                "21 L 3 15",
                                claro, 2))) &&
           SkinImage(skin, "commonImageOriginalSize",
                     Svg(24, 24,
                         Stroke("M 3 3 L 21 3 L 21 21 L 3 21 Z", claro, 2) +
                             "<text x=\"12\" y=\"16\" font-family=\"DejaVu Sans\" font-size=\"9\" "
                             "text-anchor=\"middle\" fill=\"#F0F0F0\">1:1</text>")) &&
           SkinImage(skin, "markPoint",
                     Svg(24, 24,
                         Stroke("M 12 2 L 12 8 M 12 16 L 12 22 M 2 12 L 8 12 M 16 12 L 22 12", claro, 2) +
                             "<circle cx=\"12\" cy=\"12\" r=\"3\" fill=\"#E06666\"/>")) &&
           SkinImage(skin, "tools/commonCommand2000", IconoTintado("media-playback-start", 24, claro)) &&
           SkinImage(skin, "tools/commonCommand3226", IconoTintado("accessories-calculator", 24, claro)) &&
           SkinImage(skin, "commonSend", IconoTintado("mail-send", 24, claro)) &&
           SkinImage(skin, "commonLoading",
                     Svg(32, 32,
                         "<circle cx=\"16\" cy=\"16\" r=\"12\" fill=\"none\" stroke=\"#F0F0F0\" "
                         "stroke-width=\"3\" stroke-dasharray=\"30 12\"/>")) &&
           SkinImage(skin, "chat_bubble", Svg(48, 40, burbuja));
}

// ---- The application's settings pages: start-up steps, transparency, UI engine status, key assignment,
// tool bar buttons and the skin chooser; the skins' previews and the second skin the chooser offers.

std::string PageInitialSteps() {
    // A page that is hidden as a whole and holds an empty title: it has an id and a page element
    // and shows nothing by itself.
    return "<page id=\"pageInitialSteps\" class=\"dialog\" layout=\"Vertical\" visible=\"false\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"\"/>\n"
           "</page>\n";
}

// Follows the pattern of the volume page: a button on each side of the bar, and a hidden progress
// bar as the other way of showing the value. The percentage has a centred label above.
std::string PageTranspOpacity() {
    return "<page id=\"pageTranspOpacity\" class=\"popup\" layout=\"Vertical\" margin=\"24\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{R5234}\" padding=\"4\"/>\n"
           "  <label id=\"TransparencyPercent\" class=\"dialogText\" label=\"\" align=\"Center\" padding=\"4\"/>\n"
           "  <box layout=\"Horizontal\" align=\"Center\" paddingInner=\"6\" padding=\"6\">\n"
           "    <button id=\"btnLess\" label=\"-\" minimumWidth=\"40\" onCommand=\"less\"/>\n"
           "    <trackbar id=\"tkbTrackBar\" flex=\"1\" minimumWidth=\"200\"/>\n"
           "    <progressbar id=\"pgbProgressBar\" flex=\"1\" visible=\"false\"/>\n"
           "    <button id=\"btnMore\" label=\"+\" minimumWidth=\"40\" onCommand=\"more\"/>\n"
           "  </box>\n"
           "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" class=\"dialogBar\"/>\n"
           "</page>\n";
}

// The whole report goes into one label that breaks into lines inside a scrolling box, so its
// length is open. The font is 14, the smallest height the skin uses.
std::string PageUIEngineStatus() {
    return "<page id=\"pageUIEngineStatus\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <label class=\"dialogTitle\" label=\"{R5235}\" flex=\"1\" padding=\"4\"/>\n"
           "    <button id=\"btnCancel\" image=\"commonGoBack\" onCommand=\"cancel\"/>\n"
           "  </box>\n"
           "  <box id=\"boxBody\" layout=\"VerticalScroll\" flex=\"1\" padding=\"4\">\n"
           "    <label id=\"lblMessage\" class=\"dialogText\" label=\"\" wordBreak=\"true\" fontSize=\"14\"/>\n"
           "  </box>\n"
           "</page>\n";
}

// One hidden repeater item is the pattern for a row with a key's name and a combo box for its
// command. The name has 45 percent of the width and is cut with an ellipsis, which keeps the combo
// boxes in one column.
std::string PageKeysSelector() {
    return "<page id=\"pageKeysSelector\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{R5236}\" padding=\"4\"/>\n"
           "  <box id=\"boxContainer\" layout=\"VerticalScroll\" flex=\"1\">\n"
           "    <repeater id=\"rptRepeater\" layout=\"Vertical\"/>\n"
           "  </box>\n"
           "  <repeateritem id=\"rpiRepeaterItem\" layout=\"Horizontal\" padding=\"2\" align=\"Center\" "
           "background=\"#1E2A24\" visible=\"false\">\n"
           "    <label id=\"lblElementTitle\" class=\"dialogText\" label=\"\" width=\"45%\" wordEllipsis=\"true\"/>\n"
           "    <combobox id=\"cbbElementCommand\" flex=\"1\"/>\n"
           "  </repeateritem>\n"
           "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" class=\"dialogBar\"/>\n"
           "</page>\n";
}

// The row pattern is that of PagePolivalentDataSelector without the mark for a main field: a check
// box, and two boxes with a command that move the row. The ids are the same, so the two pages can
// be handled alike.
std::string PageToolbarButtonsSelector() {
    return "<page id=\"pageToolbarButtonsSelector\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box layout=\"Horizontal\" padding=\"2\" align=\"Center\">\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{R5237}\" flex=\"1\" padding=\"4\"/>\n"
           "    <button id=\"btnReset\" label=\"{R5238}\" onCommand=\"reset\"/>\n"
           "  </box>\n"
           "  <box id=\"boxBody\" layout=\"VerticalScroll\" flex=\"1\">\n"
           "    <box id=\"boxElements\" layout=\"Vertical\"/>\n"
           "  </box>\n"
           "  <box id=\"boxElementTemplate\" layout=\"Horizontal\" padding=\"2\" align=\"Center\" visible=\"false\">\n"
           "    <checkbox id=\"chkElement\" label=\"\" flex=\"1\" isFocusable=\"true\"/>\n"
           "    <box id=\"boxMoveUp\" onCommand=\"moveUp\" padding=\"2\"><imagebox image=\"commonScrollUp\"/></box>\n"
           "    <box id=\"boxMoveDown\" onCommand=\"moveDown\" padding=\"2\"><imagebox "
           "image=\"commonScrollDown\"/></box>\n"
           "  </box>\n"
           "  <usercontrol type=\"usercontrolBottomBar\" id=\"usercontrolBottomBar\" class=\"dialogBar\"/>\n"
           "</page>\n";
}

// Rows are 56 high to hold the 40 pixel previews that VistaSkin draws, with a description and a
// check box beside them.
std::string PageMenuSkinManager() {
    return "<page id=\"pageMenuSkinManager\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{R5239}\" padding=\"4\"/>\n"
           "  <box id=\"boxBody\" layout=\"Vertical\" flex=\"1\">\n"
           "    <listbox id=\"lstItems\" flex=\"1\" itemHeight=\"56\" showDescription=\"true\" showCheckBox=\"true\" "
           "onCommand=\"listBoxElementSelected\"/>\n"
           "  </box>\n"
           "  <box layout=\"Horizontal\" class=\"dialogBar\" pack=\"End\">\n"
           "    <button id=\"btnCancel\" image=\"commonGoBack\" onCommand=\"cancel\" isFocusable=\"true\"/>\n"
           "  </box>\n"
           "</page>\n";
}

// A skin's preview, 64 x 40: a page of the skin's colours with a title bar and two buttons.
std::string VistaSkin(const char* page, const char* bar, const char* button) {
    // Three colours make the picture: page, title bar and the buttons, whose colour also serves
    // the two text lines at an opacity of 0.6. The last shapes are painted over the first, so the
    // page's rounded corners show at the bottom and the bar's at the top.
    std::ostringstream s;
    s << "<rect width=\"64\" height=\"40\" rx=\"3\" fill=\"" << page << "\"/>"
      << "<rect width=\"64\" height=\"9\" rx=\"3\" fill=\"" << bar << "\"/>"
      << "<rect x=\"6\" y=\"15\" width=\"52\" height=\"3\" fill=\"" << button << "\" opacity=\"0.6\"/>"
      << "<rect x=\"6\" y=\"21\" width=\"38\" height=\"3\" fill=\"" << button << "\" opacity=\"0.6\"/>"
      << "<rect x=\"6\" y=\"29\" width=\"24\" height=\"8\" rx=\"2\" fill=\"" << button << "\"/>"
      << "<rect x=\"34\" y=\"29\" width=\"24\" height=\"8\" rx=\"2\" fill=\"" << button << "\"/>";
    return Svg(64, 40, s.str());
}

// The second skin: the default skin's pages in darker colours, its own title, description and preview.
std::string SkinNocheXml() {
    // Names default as its base skin, so the night folder needs no pages or pictures of its own
    // beyond the three files SettingsPages writes. It has no themes element. The folder name
    // default has to stay the one main uses for the first skin.
    std::ostringstream s;
    s << "<skin version=\"" << kVersionSkin << "\" author=\"OrvanDuvari\" title=\"Night\" "
      << "description=\"Dark pages for driving at night\" image=\"skinPreview\">\n"
      << "  <fontName value=\"arial\"/>\n"
      << "  <bitmapExtension value=\"png\"/>\n"
      << "  <defaultSkinName value=\"default\"/>\n"
      << "</skin>\n";
    return s.str();
}

// Takes the folder above the skins, unlike the other steps, because it writes into two of them.
// The default skin's pages and preview go to default and the second skin's three files to night.
bool SettingsPages(const std::string& skinsFolder) {
    namespace fs = std::filesystem;
    const std::string skin = skinsFolder + "/default";
    const std::string noche = skinsFolder + "/night";
    std::error_code ec;
    // The night folder is made here, as no other step uses it. The default folder is not created:
    // it must exist, and main has written into it long before.
    fs::create_directories(noche, ec);
    // Starts from the complete default styles and adds to them, so a change in StylesCss reaches
    // the night skin as well. The added rules repeat the selectors page, .dialog and .dialogTitle
    // and have to come after the first ones, following the usual rule of style sheets that the
    // later of two equal selectors wins.
    std::string estilos = StylesCss();
    // The night skin darkens the pages and dialogs; everything else is the default skin's.
    estilos += "page {background:#0B0F0D;foreground:#C8C8C8;}\n"
               ".dialog {background:#0B0F0D;}\n"
               ".dialogTitle {foreground:#D08A3A;}\n";
    // The two skinPreview pictures have the same name in different folders, since both skin.xml
    // files refer to it by that name. Their colours are given by hand and should follow the skins'
    // own when those change.
    return Escribe(skin + "/pageInitialSteps.xml", PageInitialSteps()) &&
           Escribe(skin + "/pageTranspOpacity.xml", PageTranspOpacity()) &&
           Escribe(skin + "/pageUIEngineStatus.xml", PageUIEngineStatus()) &&
           Escribe(skin + "/pageKeysSelector.xml", PageKeysSelector()) &&
           Escribe(skin + "/pageToolbarButtonsSelector.xml", PageToolbarButtonsSelector()) &&
           Escribe(skin + "/pageMenuSkinManager.xml", PageMenuSkinManager()) &&
           SkinImage(skin, "skinPreview", VistaSkin("#1E2A24", "#2E4A3C", "#B8D8C0")) &&
           Escribe(noche + "/skin.xml", SkinNocheXml()) && Escribe(noche + "/styles.css", estilos) &&
           SkinImage(noche, "skinPreview", VistaSkin("#0B0F0D", "#3A2A14", "#D08A3A"));
}

// ---- The pages that pick a place: the map point chooser "pageMenuChooseWithMap" (a live map under a caption
// with the tapped point's street), the course and distance page "pageMenuGotoByCourseAndDistance" (two
// number fields that raise "refresh" as they are edited, and the two bearing buttons) and the recent
// destinations page "pageMenuHistoric".

std::string PageMenuChooseWithMap() {
    // The caption has two lines, the title and the tapped place, and the second is hidden until
    // there is something to show. The map with its buttons comes from MapaConZoom, joined in with
    // plus because it returns a std::string.
    return "<page id=\"pageMenuChooseWithMap\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <box id=\"boxCaption\" layout=\"Horizontal\" class=\"dialogBar\" align=\"Center\">\n"
           "    <button id=\"btnCancel\" image=\"commonCancel\" onCommand=\"cancel\"/>\n"
           "    <box layout=\"Vertical\" flex=\"1\">\n"
           "      <label id=\"lblTitle\" label=\"{R5304}\" class=\"dialogTitle\" wordEllipsis=\"true\"/>\n"
           "      <label id=\"lblPosition\" label=\"\" class=\"dialogText\" wordEllipsis=\"true\" "
           "visible=\"false\"/>\n"
           "    </box>\n"
           "    <button id=\"btnOk\" image=\"commonOKgreen\" onCommand=\"ok\"/>\n"
           "  </box>\n" +
           MapaConZoom() +
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// Both text boxes raise the same command on each change of their text, up to 12 characters. The
// two buttons beside the bearing fill it from the current heading or from the map; their pictures
// are made by PlaceImages.
std::string PageMenuGotoByCourseAndDistance() {
    return "<page id=\"pageMenuGotoByCourseAndDistance\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{E62}\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxContainer\" layout=\"VerticalScroll\" flex=\"1\" padding=\"4\">\n"
           "    <label class=\"dialogText\" label=\"{R5301}\"/>\n"
           "    <box layout=\"Horizontal\" padding=\"2\">\n"
           "      <textbox id=\"txtBearing\" flex=\"1\" maxLength=\"12\" onCommandValueChanged=\"refresh\"/>\n"
           "      <button id=\"btnSetCurrentBearing\" image=\"commonCurrentPosition\" "
           "onCommand=\"setCurrentBearing\"/>\n"
           "      <button id=\"btnSetBearingByMap\" image=\"commonMap\" onCommand=\"setBearingByMap\"/>\n"
           "    </box>\n"
           "    <label class=\"dialogText\" label=\"{R5302}\"/>\n"
           "    <box layout=\"Horizontal\" padding=\"2\">\n"
           "      <textbox id=\"txtDistance\" flex=\"1\" maxLength=\"12\" onCommandValueChanged=\"refresh\"/>\n"
           "    </box>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The focus goes to the first visible element when the page loads, so the list can be used with
// keys at once. Choosing an entry raises ok, and moving the selection a command of its own.
std::string PageMenuHistoric() {
    return "<page id=\"pageMenuHistoric\" class=\"dialog\" layout=\"Vertical\" "
           "focusToFirstVisibleElementOnLoad=\"true\">\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{R5303}\" wordEllipsis=\"true\" flex=\"1\"/>\n"
           "    <label id=\"lblInfo\" class=\"dialogText\" label=\"\"/>\n"
           "  </box>\n"
           "  <box id=\"boxContainer\" layout=\"Vertical\" flex=\"1\">\n"
           "    <listbox id=\"lstItems\" flex=\"1\" onCommand=\"ok\" "
           "onSelectedIndexChangedCommand=\"listBoxElementSelected\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// The pages name commonMap, commonCurrentPosition and others that PlaceImages draws; main calls
// that just before, though the order of the two makes no difference to the files.
bool PlacePickPages(const std::string& skin) {
    return Escribe(skin + "/pageMenuChooseWithMap.xml", PageMenuChooseWithMap()) &&
           Escribe(skin + "/pageMenuGotoByCourseAndDistance.xml", PageMenuGotoByCourseAndDistance()) &&
           Escribe(skin + "/pageMenuHistoric.xml", PageMenuHistoric());
}

// ---- The places' images that the destination pages share (the location chooser's sources, recent and
// favourite destinations, the itinerary and route planning): tinted Adwaita symbolic icons, and a folded map
// drawn here (the theme has none).

std::string MapaPlegado(int side, const char* colour) {
    // The map is drawn on a grid of 24 and scaled, and the line width is scaled with it: 2 at a
    // side of 24, 4 at 48. The division is in floating point so that sides which are no multiple
    // of 24 keep their proportion.
    const double k = side / 24.0;
    std::ostringstream s;
    s << "<g transform=\"scale(" << k << ")\" fill=\"none\" stroke=\"" << colour
      << "\" stroke-width=\"2\" stroke-linejoin=\"round\">"
      << "<path d=\"M 3 6 L 9 3 L 15 6 L 21 3 L 21 18 L 15 21 L 9 18 L 3 21 Z\"/>"
      << "<path d=\"M 9 3 L 9 18 M 15 6 L 15 21\"/></g>";
    return Svg(side, side, s.str());
}

// Draws the folded map first and then the table of tinted icons. Several pages share these
// pictures, so a changed tint here shows in the choosers, the favourites and the itinerary.
bool PlaceImages(const std::string& skin) {
    struct Imagen {
        const char* name;
        const char* icon;
        const char* colour;
    };
    // The green of the add and go pictures is the tint of commonOKgreen, and the red of delete
    // that of commonCancel, so an action's colour means the same on each page. The side is fixed
    // at 24 in the loop.
    const Imagen imagenes[] = {
        {"commonHistoric", "document-open-recent", "#F0F0F0"},
        {"commonCurrentPosition", "find-location", "#6FA8DC"},
        {"commonAddress", "x-office-address-book", "#F0F0F0"},
        {"commonPOI", "mark-location", "#E69138"},
        {"commonHome", "go-home", "#F2C14E"},
        {"commonMyDestination", "starred", "#F2C14E"},
        {"commonWaypoint", "view-pin", "#E06666"},
        {"commonEdit", "document-edit", "#F0F0F0"},
        {"commonMyDestinationsAdd", "list-add", "#7CCF7C"},
        {"commonMyDestinationsDelete", "edit-delete", "#E06666"},
        {"commonMyDestinationsRename", "insert-text", "#F0F0F0"},
        {"commonMyDestinationsGo", "go-next", "#7CCF7C"},
    };
    // The picture for commonMap needs no theme, so it is there even when the icons below fall back
    // to rings.
    bool ok = SkinImage(skin, "commonMap", MapaPlegado(24, "#7CCF7C"));
    for (const Imagen& i : imagenes)
        ok = ok && SkinImage(skin, i.name, IconoTintado(i.icon, 24, i.colour));
    return ok;
}

// ---- The location source chooser, route planning and itinerary pages

std::string PageChooseLocation() {
    // A title, a list and the bottom bar's box: choosing an entry raises ok at once, so a source
    // can be picked with a single tap.
    return "<page id=\"pageChooseLocation\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{R144}\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxContainer\" layout=\"Vertical\" flex=\"1\">\n"
           "    <listbox id=\"lstItems\" flex=\"1\" onCommand=\"ok\" "
           "onSelectedIndexChangedCommand=\"selectedIndexChanged\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\"/>\n"
           "</page>\n";
}

// One end of the route: its source combo and, under it, the chosen place (a tap opens the list again).
std::string ExtremoRuta(const char* end, const char* caption) {
    // Copied into a std::string so that it can be compared by content and joined with plus;
    // comparing the pointers would not compare the texts.
    const std::string e = end;
    // The commands are in lower case while the ids keep the capital. Anything but From is treated
    // as the other end, so the argument has to be From or To.
    const std::string orden = e == "From" ? "from" : "to";
    std::string s =
        "    <label class=\"dialogText\" label=\"" + std::string(caption) + "\" fontBold=\"true\" padding=\"2\"/>\n";
    // For From this gives the ids cbbFrom and lblFrom and two commands that differ by one letter:
    // fromChanged for a new choice in the combo box and fromChange for a tap on the place beneath
    // it.
    s += "    <combobox id=\"cbb" + e + "\" mode=\"Window\" onCommand=\"" + orden + "Changed\"/>\n";
    s += "    <box layout=\"Vertical\" padding=\"2\" onCommand=\"" + orden + "Change\">\n";
    s += "      <label id=\"lbl" + e + "\" class=\"dialogText\" label=\"\" wordBreak=\"true\"/>\n";
    return s + "    </box>\n";
}

// The two ends come from ExtremoRuta, so they have the same structure and differ in ids, commands
// and caption. The OK and cancel buttons stand in the page and the bottom bar's box is hidden.
std::string PageRouteSimulator() {
    return "<page id=\"pageRouteSimulator\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{R4661}\" wordEllipsis=\"true\"/>\n"
           "  <box id=\"boxContainer\" layout=\"VerticalScroll\" flex=\"1\" padding=\"4\">\n" +
           ExtremoRuta("From", "{J39}") + ExtremoRuta("To", "{J40}") +
           "  </box>\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <button id=\"btnCancel\" image=\"commonCancel\" onCommand=\"cancel\" flex=\"1\"/>\n"
           "    <button id=\"btnOk\" image=\"commonOKgreen\" onCommand=\"ok\" flex=\"1\"/>\n"
           "  </box>\n"
           "  <box id=\"usercontrolBottomBar\" class=\"dialogBar\" layout=\"Horizontal\" visible=\"false\"/>\n"
           "</page>\n";
}

// The pattern for a stop has three lines of text and two buttons to move it, and it lies in a
// hidden box since the repeater clones it. The five buttons at the foot use pictures from
// PlaceImages, apart from the back arrow.
std::string PageMenuItinerary() {
    return "<page id=\"pageMenuItinerary\" class=\"dialog\" layout=\"Vertical\">\n"
           "  <label id=\"lblTitle\" class=\"dialogTitle\" label=\"{R148}\" wordEllipsis=\"true\"/>\n"
           "  <repeater id=\"rptRepeater\" layout=\"VerticalScroll\" flex=\"1\" background=\"#1E2A24\"/>\n"
           "  <box layout=\"Vertical\" visible=\"false\">\n"
           "    <repeateritem id=\"rpiRepeaterItem\" layout=\"Horizontal\" padding=\"2\" align=\"Center\" "
           "background=\"#26352D\">\n"
           "      <box layout=\"Vertical\" flex=\"1\">\n"
           "        <label id=\"lblElementTitle\" class=\"dialogText\" label=\"\" fontBold=\"true\" "
           "wordEllipsis=\"true\"/>\n"
           "        <label id=\"lblElementDescription\" class=\"dialogText\" label=\"\" wordEllipsis=\"true\"/>\n"
           "        <label id=\"lblElementDistance\" class=\"dialogText\" label=\"\" wordEllipsis=\"true\"/>\n"
           "      </box>\n"
           "      <button id=\"btnMoveUp\" image=\"commonScrollUp\" onCommand=\"moveUp\"/>\n"
           "      <button id=\"btnMoveDown\" image=\"commonScrollDown\" onCommand=\"moveDown\"/>\n"
           "    </repeateritem>\n"
           "  </box>\n"
           "  <box layout=\"Horizontal\" padding=\"2\">\n"
           "    <button id=\"btnCancel\" image=\"commonGoBack\" onCommand=\"cancel\" flex=\"1\"/>\n"
           "    <button id=\"btnAdd\" image=\"commonMyDestinationsAdd\" onCommand=\"add\" flex=\"1\"/>\n"
           "    <button id=\"btnRemove\" image=\"commonMyDestinationsDelete\" onCommand=\"delete\" flex=\"1\"/>\n"
           "    <button id=\"btnZoom\" image=\"commonMap\" onCommand=\"zoom\" flex=\"1\"/>\n"
           "    <button id=\"btnGo\" image=\"commonMyDestinationsGo\" onCommand=\"go\" flex=\"1\"/>\n"
           "  </box>\n"
           "</page>\n";
}

// The last of the page writers that main calls. The pictures for these pages were made by
// PlaceImages and DialogImages before.
bool PlanningPages(const std::string& skin) {
    return Escribe(skin + "/pageChooseLocation.xml", PageChooseLocation()) &&
           Escribe(skin + "/pageRouteSimulator.xml", PageRouteSimulator()) &&
           Escribe(skin + "/pageMenuItinerary.xml", PageMenuItinerary());
}

// Runs the steps in a fixed order and joins their results with &&, so the first failure skips
// everything after it. Files written up to then stay, and no step removes old ones. The order
// matters where steps share a folder or a file name: the folder tools comes from MenuImages and is
// used by OnlineImages, and for pictures drawn twice the later step counts.
int main(int argc, char** argv) {
    // The target folder is required and the packages are optional. The exit code 2 tells a wrong
    // call apart from a failed run, which ends with 1.
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvan_make_skin PROGRAM_FOLDER [DEBIAN_PACKAGE...]\n");
        return 2;
    }
    // The folder must hold symbols/skins/default and symbols/internal already, because the first
    // writes go there and do not create them; without the first, the run ends at skin.xml.
    const std::string program = argv[1];
    const std::string skin = program + "/symbols/skins/default";
    const std::string internal = program + "/symbols/internal";
    // The text files of the basic skin come first, and MapPageImages, the first step that draws
    // pictures, last. A missing target folder therefore shows before any rendering is done.
    bool ok =
        Escribe(skin + "/skin.xml", SkinXml()) && Escribe(skin + "/styles.css", StylesCss()) &&
        Escribe(skin + "/pageHelpAbout.xml", PageHelpAbout()) && Escribe(skin + "/pageMain.xml", PageMain(false)) &&
        Escribe(skin + "/pageMainLandscape.xml", PageMain(true)) &&
        Escribe(skin + "/pageProperties3.xml", PageProperties3()) &&
        Escribe(skin + "/pageMapToolbar.xml", PageMapToolbar()) && Escribe(skin + "/pageMap.xml", PageMap(false)) &&
        Escribe(skin + "/pageMapLandscape.xml", PageMap(true)) && MapPageImages(skin);
    // Three shapes of one drawing. The name's font follows the shorter side, which is 480 in each
    // of them, so the name has the same size on the three pictures.
    ok = ok && Splash(internal, "pageSplashNormal", 480, 640) && Splash(internal, "pageSplashNormalSquare", 480, 480) &&
         Splash(internal, "pageSplashNormalLandscape", 800, 480);
    // CommandImages ends the run when a command has no icon, so a gap in the icon table also keeps
    // the later pages from being written.
    ok = ok && CheckBoxImages(skin) && ListAndKeyboardImages(skin) && IconStrips(skin) && CommandImages(skin);
    ok = ok && ScrollImages(skin) && TextBoxImages(skin) && ChoiceImages(skin);
    // This draws commonGoBack and ten activity pictures that DialogImages and StatusPages draw
    // again further down; moving it behind them would change how the skin looks.
    ok = ok && UserControls(skin);
    // The argument list is passed on whole, since Licencias skips the first two entries itself.
    ok = ok && Escribe(program + "/licenses.txt", Licencias(argc, argv));
    ok = ok && DialogPages(skin) && DialogImages(skin);
    ok = ok && FileDialogPages(skin);
    // The pages of this step name pictures that it draws itself and others from ScrollImages and
    // DialogImages, which have run by now. It also creates the tools folder for the online
    // pictures.
    ok = ok && MenuPages(skin) && MenuImages(skin);
    ok = ok && NoticePages(skin) && NoticeImages(skin);
    ok = ok && DataTreePages(skin) && DataTreeImages(skin);
    ok = ok && MapScreenControls(skin, internal);
    // The path of the language texts is a macro set by the build, like the one for the command
    // lists, so the tool reads the source's texts and not those in the target folder.
    ok = ok && DataFieldPages(skin, ORVAN_TEXTS_FILE);
    // Has to stay after UserControls and MenuPages with their pictures, because it replaces the
    // activity icons and may replace the menu picture with the number 342.
    ok = ok && StatusPages(skin);
    ok = ok && SearchPages(skin) && SearchImages(skin);
    ok = ok && MapElementControls(skin);
    ok = ok && PropertyGridImages(skin);
    // Relies on the tools folder made by MenuImages above.
    ok = ok && OnlinePages(skin) && OnlineImages(skin);
    // Gets the folder that holds the skins rather than one skin, as it adds the second skin beside
    // the default one.
    ok = ok && SettingsPages(program + "/symbols/skins");
    ok = ok && PlaceImages(skin);
    ok = ok && PlacePickPages(skin);
    ok = ok && FavouritesPages(skin);
    ok = ok && PlanningPages(skin);
    // Success is 0 and any failed step gives 1; its message is on the error output by then, so a
    // build that calls the tool can stop on the code alone.
    return ok ? 0 : 1;
}
