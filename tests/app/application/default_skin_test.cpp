// The shipped default skin as a user meets it: every command that a shipped command list or a tool bar editor
// offers has a row in the skin's one icon table (tools/skin/command_icons.h) and its pictures in the built
// skin; and over every page description of the skin, loaded by the program's window engine with the
// element makers and user controls of the program, every text is at least 14 pixels high and has a contrast
// of at least 4.5:1 (WCAG 2's formula) with what it is drawn on, in the day and in the night theme, no
// element that shows reaches past the screen's edge and no scroll bar stretches its arrows, at 800 x 480 and
// at 480 x 800; and at 480 x 272 as at 800 x 480 no two controls of the main menu overlap and every menu
// tile's label fits its tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/application/user_control_factory.h"
#include "app/elements/elements_registration.h"
#include "app/elements/list_box.h"
#include "app/navpages/navpages_registration.h"
#include "app/pages/menus/menu_services.h"
#include "app/pages/menus/page_main_menu.h"
#include "app/pages/pages_registration.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "base/vectors.h"
#include "graphics/dib.h"
#include "model/commands/command_catalogue.h"
#include "model/commands/commands.h"
#include "model/interfaces/system_numbers.h"
#include "tests/app/application/program_fixture.h"
#include "tests/app/application/window_frames.h"
#include "tools/skin/adwaita_symbolic.h"
#include "tools/skin/command_icons.h"
#include "test_support/regex.h"

namespace {

namespace fs = std::filesystem;

// ---- The icon table against the shipped command lists

// The command numbers a command list names, its submenus' entries included.
std::set<int> ComandasListaSkin(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    const std::string xml = text.str();
    std::set<int> comandas;
    const test_support::Regex numero("command=\"(-?[0-9]+)\"");
    for (test_support::RegexIterator it(xml, numero), end; it != end; ++it)
        comandas.insert(std::stoi((*it)[1].str()));
    return comandas;
}

// The command lists the program ships, which its menus, tool bar and tools menu show.
constexpr const char* kListasMenusSkin[] = {"SvMenuMAIN_D.qxml", "SvMenuTOOLBAR_D.qxml", "SvTools_D.qxml"};

TEST(DefaultSkinIcons, EveryCommandAShippedMenuOrToolBarShowsHasAnIconInTheTable) {
    std::set<int> comandas;
    for (const char* lista : kListasMenusSkin) {
        const std::set<int> de = ComandasListaSkin(std::string(ORVAN_SOURCE_DIR) + "/data/" + lista);
        ASSERT_FALSE(de.empty()) << lista;
        comandas.insert(de.begin(), de.end());
    }
    // What the two tool bar editors offer can be put on the tool bar.
    VectorS<int> editor(64, 64);
    Set_Comandas_Disponibles_ToolBar_Sarvik_1(editor);
    Set_Comandas_Disponibles_ToolBar_Sarvik_2(editor);
    for (int i = 0; i < editor.Count(); ++i)
        comandas.insert(*editor[i]);
    comandas.erase(-1); // submenus and the editors' empty slot
    comandas.erase(COMANDA_SEPARADOR);
    const std::string skin = std::string(ORVAN_DATA_DIR) + "/symbols/skins/default/";
    for (int c : comandas) {
        const char* icono = skin_icons::IconoDeComanda(c);
        EXPECT_NE(icono, nullptr) << "command " << c << " has no row in tools/skin/command_icons.h";
        EXPECT_TRUE(fs::exists(skin + "commonCommand" + std::to_string(c) + ".png")) << c;
        EXPECT_TRUE(fs::exists(skin + "commonCommand" + std::to_string(c) + "Pressed.png")) << c;
    }
    // The main menu's own icons, its submenus' named images among them.
    for (int c : ComandasListaSkin(std::string(ORVAN_SOURCE_DIR) + "/data/SvMenuMAIN_D.qxml")) {
        if (c < 0 || c == COMANDA_SEPARADOR) continue;
        EXPECT_TRUE(fs::exists(skin + "pageMenuIcon" + std::to_string(c) + ".png")) << c;
    }
    for (const skin_icons::TIconoSubmenu& s : skin_icons::kIconosSubmenus)
        EXPECT_TRUE(fs::exists(skin + s.imagen + ".png")) << s.imagen;
}

// Every icon the table names is drawn from the installed theme: a name the theme lacks (or keeps in a folder
// the reader does not look in) would give its command a clear picture.
TEST(DefaultSkinIcons, EveryIconOfTheTableIsInTheTheme) {
    for (const skin_icons::TIconoComanda& fila : skin_icons::kIconosComandas)
        EXPECT_FALSE(adwaita::Icono(fila.icono).empty()) << "command " << fila.comanda << ": " << fila.icono;
}

TEST(DefaultSkinIcons, TheTableHasOneRowPerCommandInOrder) {
    for (size_t i = 1; i < std::size(skin_icons::kIconosComandas); ++i)
        EXPECT_LT(skin_icons::kIconosComandas[i - 1].comanda, skin_icons::kIconosComandas[i].comanda) << "row " << i;
}

// A command missing from the table is seen: the check above is not vacuous.
TEST(DefaultSkinIcons, ACommandOutsideTheTableHasNoIcon) {
    EXPECT_EQ(skin_icons::IconoDeComanda(COMANDA_SEPARADOR), nullptr);
    EXPECT_EQ(skin_icons::IconoDeComanda(987654), nullptr);
    EXPECT_STREQ(skin_icons::IconoDeComanda(101), "zoom-in");
}

// ---- Text sizes written in the skin's files

// Every font size the built skin writes, in its page and user control descriptions and its style sheet, the
// hidden templates that pages clone into rows included (the option rows, the tool labels): none is below
// 14 pixels, the smallest text that reads at arm's length at 800 x 480. A size given as a share of the screen
// ("%" of the mean of its sides, "%w" of its width, "%h" of its height) is taken at 800 x 480.
TEST(DefaultSkinText, NoFontSizeOfTheSkinsFilesIsBelow14Pixels) {
    const std::string skin = std::string(ORVAN_DATA_DIR) + "/symbols/skins/default";
    const test_support::Regex tamano(R"(fontSize(?:=\"|:)([0-9]+(?:\.[0-9]+)?)(%[wh]?)?)");
    auto pixeles = [](const std::string& valor, const std::string& unidad) {
        const double v = std::stod(valor);
        if (unidad == "%") return int(v * 0.01 * (800 + 480) / 2);
        if (unidad == "%w") return int(v * 0.01 * 800);
        if (unidad == "%h") return int(v * 0.01 * 480);
        return int(v);
    };
    int vistos = 0;
    for (const auto& e : fs::directory_iterator(skin)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".xml" && ext != ".css") continue;
        std::ifstream f(e.path(), std::ios::binary);
        std::stringstream text;
        text << f.rdbuf();
        const std::string contenido = text.str();
        for (test_support::RegexIterator it(contenido, tamano), end; it != end; ++it) {
            ++vistos;
            EXPECT_GE(pixeles((*it)[1].str(), (*it)[2].str()), 14)
                << e.path().filename().string() << ": " << (*it)[0].str();
        }
    }
    EXPECT_GT(vistos, 50) << "the skin's files name almost no font size: the pattern no longer matches";
}

// ---- Contrast: WCAG 2's relative luminance and contrast ratio

double CanalLinealSkin(int v8) {
    const double c = v8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LuminanciaSkin(TColorIG c) {
    return 0.2126 * CanalLinealSkin(c.Red()) + 0.7152 * CanalLinealSkin(c.Green()) + 0.0722 * CanalLinealSkin(c.Blue());
}

double ContrasteSkin(TColorIG a, TColorIG b) {
    const double la = LuminanciaSkin(a), lb = LuminanciaSkin(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(DefaultSkinContrast, TheFormulaGivesWcagsFigures) {
    EXPECT_NEAR(ContrasteSkin(TColorIG(0, 0, 0), TColorIG(255, 255, 255)), 21.0, 1e-9);
    EXPECT_NEAR(ContrasteSkin(TColorIG(0x77, 0x77, 0x77), TColorIG(255, 255, 255)), 4.48, 0.01);
    EXPECT_NEAR(ContrasteSkin(TColorIG(0x76, 0x76, 0x76), TColorIG(255, 255, 255)), 4.54, 0.01);
}

// ---- The pages of the skin, loaded and laid out

// A screen and theme the pages are checked at.
struct PantallaSkin {
    const char* nombre;
    int w, h;
    const char* tema;
    const char* fondoMenu; // the main menu page's background in that theme
};

std::string NombrePantallaSkin(const ::testing::TestParamInfo<PantallaSkin>& info) {
    return info.param.nombre;
}

// Every page description of the skin folder; landscape variants are read in place of their page.
std::vector<std::string> PaginasSkin(const std::string& skin) {
    std::vector<std::string> paginas;
    for (const auto& e : fs::directory_iterator(skin)) {
        const std::string n = e.path().filename().string();
        if (n.rfind("page", 0) != 0 || e.path().extension() != ".xml") continue;
        if (n.find("Landscape.") != std::string::npos) continue;
        paginas.push_back(e.path().stem().string());
    }
    std::sort(paginas.begin(), paginas.end());
    return paginas;
}

bool EsTextoSkin(const TPDAUIEngineElement& e) {
    static const std::set<std::string> kTexto = {"label",    "anchor",      "autofitlabel", "button",
                                                 "checkbox", "radiobutton", "textbox",      "combobox",
                                                 "menuitem", "sliderlabel", "tabboxbutton", "keyboardbox"};
    if (!kTexto.count(e.typeName.c_str())) return false;
    // A button that shows only its picture has no text to read.
    return !(e.typeName == "button" && e.label.IsEmpty() && !e.image.IsEmpty());
}

// Elements whose look follows the pointer: their pressed, focused and hovered colours show too.
bool EsInteractivoSkin(const TPDAUIEngineElement& e) {
    static const std::set<std::string> kEstados = {"button",      "menuitem", "tabboxbutton",
                                                   "keyboardbox", "textbox",  "combobox"};
    return kEstados.count(e.typeName.c_str()) > 0;
}

// The colour a background shows, when it shows one: a plain colour, or the middle of its picture.
bool ColorFondoSkin(const TPDAUIEngineBackground& b, TColorIG& c) {
    if (b.kind == kBackgroundColour && b.alpha > 0) {
        c = b.colour;
        return true;
    }
    if (b.kind != kBackgroundNone && b.kind != kBackgroundColour && b.bitmap) {
        TDibIG& d = *b.bitmap;
        const int w = std::abs(d.Width()), h = std::abs(d.AHeight());
        if (w <= 0 || h <= 0) return false;
        c = d.GetPixel(w / 2, h / 2);
        return true;
    }
    return false;
}

// What a text of the element is drawn on in each state it can show: its own backgrounds, else those of its
// nearest ancestor that paints one (with that ancestor's states when the ancestor is a clickable box).
std::vector<std::pair<int, TColorIG>> FondosSkin(TPDAUIEngineElement& e, bool interactivo) {
    std::vector<std::pair<int, TColorIG>> fondos;
    const int estados[] = {kStateNormal, kStatePressed, kStateFocus, kStateHover};
    TColorIG c;
    if (ColorFondoSkin(e.background[kStateNormal], c)) {
        for (int s : estados) {
            if (s != kStateNormal && !interactivo) continue;
            TColorIG cs = c;
            ColorFondoSkin(e.background[s], cs);
            fondos.push_back({s, cs});
        }
        return fondos;
    }
    for (TPDAUIEngineElement* a = e.parent; a; a = a->parent) {
        if (!ColorFondoSkin(a->background[kStateNormal], c)) continue;
        fondos.push_back({kStateNormal, c});
        const bool clicable = a->isClickable && (!a->onCommand.IsEmpty() || std::strstr(a->id.c_str(), "Template"));
        for (int s : {kStatePressed, kStateFocus, kStateHover}) {
            TColorIG cs;
            if (clicable && ColorFondoSkin(a->background[s], cs)) fondos.push_back({kStateNormal, cs});
        }
        return fondos;
    }
    return fondos;
}

// One finding: the page, the element and what is wrong.
struct HallazgoSkin {
    std::string texto;
};

std::string DescribeSkin(const std::string& pagina, const TPDAUIEngineElement& e) {
    std::string s = pagina + ": " + e.typeName.c_str();
    if (!e.id.IsEmpty()) s += " #" + std::string(e.id.c_str());
    if (!e.label.IsEmpty()) s += " \"" + std::string(e.label.c_str()) + "\"";
    return s;
}

std::string ColorTextoSkin(TColorIG c) {
    char b[8];
    std::snprintf(b, sizeof b, "#%02X%02X%02X", c.Red(), c.Green(), c.Blue());
    return b;
}

constexpr double kContrasteMinimoSkin = 4.5;
constexpr int kAlturaTextoMinimaSkin = 14;

void CompruebaContrasteSkin(const std::string& pagina, TPDAUIEngineElement& e, std::vector<std::string>& malos) {
    if (auto* lista = dynamic_cast<TPDAUIEngineElementListBox*>(&e)) {
        // Item text over item background: normal, focus, hover, pressed (the list's own field order).
        for (int s = 0; s < 4; ++s) {
            TColorIG fondo;
            if (!ColorFondoSkin(lista->itemBackground[s], fondo) && !ColorFondoSkin(lista->itemBackground[0], fondo) &&
                !ColorFondoSkin(e.background[0], fondo))
                continue;
            const double r = ContrasteSkin(lista->itemForeground[s], fondo);
            if (r < kContrasteMinimoSkin)
                malos.push_back(DescribeSkin(pagina, e) + " item state " + std::to_string(s) + " " +
                                ColorTextoSkin(lista->itemForeground[s]) + " on " + ColorTextoSkin(fondo) + ": " +
                                std::to_string(r));
        }
        return;
    }
    if (!EsTextoSkin(e)) return;
    const bool interactivo = EsInteractivoSkin(e);
    const std::vector<std::pair<int, TColorIG>> fondos = FondosSkin(e, interactivo);
    if (fondos.empty()) {
        malos.push_back(DescribeSkin(pagina, e) + ": drawn on nothing of its own (over the map?)");
        return;
    }
    for (const auto& [estado, fondo] : fondos) {
        const TColorIG texto = e.foreground[estado];
        const double r = ContrasteSkin(texto, fondo);
        if (r < kContrasteMinimoSkin)
            malos.push_back(DescribeSkin(pagina, e) + " state " + std::to_string(estado) + " " + ColorTextoSkin(texto) +
                            " on " + ColorTextoSkin(fondo) + ": " + std::to_string(r));
    }
}

// A scroll bar's arrows keep their shape in every mode but simpleupdown, which stretches each arrow over half
// the bar (a thin arrow picture becomes an ellipse as tall as the list), and which the auto mode takes
// wherever a mouse is. Answers whether e has a scroll bar.
bool CompruebaFlechasSkin(const std::string& pagina, TPDAUIEngineElement& e, std::vector<std::string>& malos) {
    const TPDAUIEngineScrollBarBase* barra = nullptr;
    if (auto* lista = dynamic_cast<TPDAUIEngineElementListBox*>(&e))
        barra = &lista->scrollBar;
    else if (auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(&e); caja && caja->layout == kLayoutVerticalScroll)
        barra = caja->scrollBar;
    if (!barra) return false;
    if (barra->effectiveMode == kScrollModeSimpleUpDown || barra->mode == kScrollModeSimpleUpDown)
        malos.push_back(DescribeSkin(pagina, e) + ": scroll mode simpleupdown");
    else if (barra->mode == kScrollModeAuto)
        malos.push_back(DescribeSkin(pagina, e) + ": scroll mode auto (simpleupdown where a mouse is)");
    return barra != nullptr;
}

// The element and those below it, with whether each lies off the screen by design: in a scrolling box's content
// or in a card that its slider or card box does not show.
void RecorreSkin(TPDAUIEngineElement& e, const std::function<void(TPDAUIEngineElement&, bool)>& f,
                 bool desplazado = false) {
    f(e, desplazado);
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(&e);
    if (!caja) return;
    const bool tarjetas =
        e.typeName == "sliderbox" || caja->layout == kLayoutCardHorizontal || caja->layout == kLayoutCardVertical;
    for (int i = 0; i < caja->GetChildCount(); ++i) {
        const bool oculto = caja->layout == kLayoutVerticalScroll || (tarjetas && i != caja->layoutCardIndex);
        RecorreSkin(*caja->ChildAt(i), f, desplazado || oculto);
    }
}

bool SeVeSkin(const TPDAUIEngineElement& e) {
    for (const TPDAUIEngineElement* a = &e; a; a = a->parent)
        if (!a->visible) return false;
    return true;
}

// A page that reads its description by its name, as the program's page classes do.
class PaginaDescritaSkin : public TPDAUIEngineElementPage {
public:
    explicit PaginaDescritaSkin(const std::string& n) : TPDAUIEngineElementPage(n.c_str()), archivo(n) {}
    bool Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override {
        if (node || stream) return TPDAUIEngineElementPage::Load(e, p, parent, node, stream);
        return LoadPage(e, parent, archivo.c_str());
    }
    std::string archivo;
};

class DefaultSkinPages : public ::testing::TestWithParam<PantallaSkin> {};

TEST_P(DefaultSkinPages, EveryTextIsLargeAndClearAndNothingPassesTheScreenEdge) {
    const PantallaSkin& p = GetParam();
    app_test::Instalacion inst;
    app_test::EnHijo([&] {
        inst.Usa();
        RegisterElementMakers();
        RegisterNavPages();
        RegisterDialogPages();
        TSarvikApp app;
        ASSERT_NO_FATAL_FAILURE(app_test::AbreMotorVentana(app, inst, p.w, p.h));
        DString error;
        ASSERT_TRUE(app.engine->LoadSkin("default", p.tema, p.tema, "green", error)) << error.c_str();
        InstalaFactoriaUserControls(app, *app.engine);
        auto* root = app_test::MuestraRaiz(app);
        std::vector<std::string> contraste, pequenos, fuera, flechas;
        int barras = 0;
        const std::vector<std::string> paginas = PaginasSkin(inst.programa + "/symbols/skins/default");
        ASSERT_GT(paginas.size(), 50u);
        for (const std::string& nombre : paginas) {
            if (nombre == "pageMain") continue; // the root page already shown
            auto* page = new PaginaDescritaSkin(nombre);
            app.engine->ShowPage(page, nullptr, false);
            page->Relayout();
            if (nombre == "pageMenu") {
                // The theme took: the menu's page has the theme's colour.
                TColorIG fondo;
                ASSERT_TRUE(ColorFondoSkin(page->background[kStateNormal], fondo));
                EXPECT_EQ(ColorTextoSkin(fondo), p.fondoMenu);
            }
            RecorreSkin(*page, [&](TPDAUIEngineElement& e, bool desplazado) {
                // A hidden template is never laid out: its sizes given as a share of the screen are converted
                // here as a clone's are when it is laid out.
                e.RecomputeMarginsPaddings();
                CompruebaContrasteSkin(nombre, e, contraste);
                barras += CompruebaFlechasSkin(nombre, e, flechas);
                if (EsTextoSkin(e) && e.font.size < kAlturaTextoMinimaSkin)
                    pequenos.push_back(DescribeSkin(nombre, e) + ": " + std::to_string(e.font.size) + " px");
                if (desplazado || !SeVeSkin(e) || e.width <= 0 || e.height <= 0) return;
                const TRectIG r = e.GetScreenRect();
                if (r.left < 0 || r.top < 0 || r.right > p.w || r.bottom > p.h)
                    fuera.push_back(DescribeSkin(nombre, e) + " at " + std::to_string(r.left) + "," +
                                    std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
                                    std::to_string(r.bottom));
            });
            app_test::CierraHastaRaiz(app);
        }
        auto lista = [](const std::vector<std::string>& v) {
            std::string s;
            for (const std::string& x : v)
                s += "\n  " + x;
            return s;
        };
        EXPECT_TRUE(contraste.empty()) << contraste.size() << " texts below 4.5:1:" << lista(contraste);
        EXPECT_TRUE(pequenos.empty()) << pequenos.size() << " texts below 14 px:" << lista(pequenos);
        EXPECT_TRUE(fuera.empty()) << fuera.size() << " elements past the screen's edge:" << lista(fuera);
        EXPECT_GT(barras, 10) << "the pages' lists and scrolling boxes";
        EXPECT_TRUE(flechas.empty()) << flechas.size() << " scroll bars stretching their arrows:" << lista(flechas);
        app_test::QuitaRaiz(app, root);
    });
}

const PantallaSkin kPantallasSkin[] = {
    {"Day800x480", 800, 480, "green", "#1E2A24"},
    {"Night800x480", 800, 480, "greendark", "#0E1411"},
    {"Day480x800", 480, 800, "green", "#1E2A24"},
    {"Night480x800", 480, 800, "greendark", "#0E1411"},
};

INSTANTIATE_TEST_SUITE_P(Screens, DefaultSkinPages, ::testing::ValuesIn(kPantallasSkin), NombrePantallaSkin);

} // namespace

namespace {

// ---- The main menu at 480 x 272 and at 800 x 480: nothing overlaps, every tile's label fits its tile (the map
// page's controls are checked the same way in tests/app/navpages/map_status_controls_test.cpp)

// The controls a user sees on a page, with their screen rectangles: every visible element that is not a plain
// box (a box only frames others; a user control counts as one control), leaving out the cards a slider or
// card box does not show.
void ControlesVistosSkin(TPDAUIEngineElement& e, std::vector<std::pair<std::string, TRectIG>>& controles) {
    if (!e.visible || e.width <= 0 || e.height <= 0) return;
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(&e);
    const bool control = !caja || e.typeName != "box";
    if (control && !(e.typeName == "sliderbox" || e.typeName == "page")) {
        controles.push_back({DescribeSkin("", e), e.GetScreenRect()});
        return;
    }
    if (!caja) return;
    const bool tarjetas =
        e.typeName == "sliderbox" || caja->layout == kLayoutCardHorizontal || caja->layout == kLayoutCardVertical;
    for (int i = 0; i < caja->GetChildCount(); ++i)
        if (!tarjetas || i == caja->layoutCardIndex) ControlesVistosSkin(*caja->ChildAt(i), controles);
}

// The pairs of controls whose rectangles share pixels.
std::vector<std::string> SolapesSkin(TPDAUIEngineElement& page) {
    std::vector<std::pair<std::string, TRectIG>> c;
    ControlesVistosSkin(page, c);
    std::vector<std::string> solapes;
    for (size_t i = 0; i < c.size(); ++i)
        for (size_t j = i + 1; j < c.size(); ++j) {
            const TRectIG& a = c[i].second;
            const TRectIG& b = c[j].second;
            if (std::max(a.left, b.left) < std::min(a.right, b.right) &&
                std::max(a.top, b.top) < std::min(a.bottom, b.bottom))
                solapes.push_back(c[i].first + " and " + c[j].first);
        }
    return solapes;
}

TVectorComandas* listaMenuSkin = nullptr;

struct PantallaPequena {
    const char* nombre;
    int w, h;
};

class DefaultSkinSmallScreen : public ::testing::TestWithParam<PantallaPequena> {};

TEST_P(DefaultSkinSmallScreen, TheMenuOverlapsNothingEveryTileLabelFitsItsTileAndAGreyedTileIsGreyedWhole) {
    const PantallaPequena& p = GetParam();
    app_test::Instalacion inst;
    app_test::EnHijo([&] {
        inst.Usa();
        RegisterElementMakers();
        RegisterNavPages();
        RegisterDialogPages();
        TSarvikApp app;
        ASSERT_NO_FATAL_FAILURE(app_test::AbreMotorVentana(app, inst, p.w, p.h));
        InstalaFactoriaUserControls(app, *app.engine);
        auto* root = app_test::MuestraRaiz(app);

        // The main menu holding every command the shipped menus and tools menu name, page after page: the
        // longest labels of the program are among them.
        TVectorComandas lista;
        for (const char* fichero : {"SvMenuMAIN_D.qxml", "SvTools_D.qxml"})
            for (int c : ComandasListaSkin(std::string(ORVAN_DATA_DIR) + "/" + fichero))
                if (c > 0 && c != 10) lista.Anyade_Comanda(c);
        ASSERT_GT(lista.Count(), 16);
        listaMenuSkin = &lista;
        // clang-format off
        static const TServiciosMenus servicios{
            [](TSarvikApp&) { return listaMenuSkin; },
            [](TSarvikApp&) { return true; },
            [](TSarvikApp&) -> TElementoGPS* { return nullptr; },
            [](TSarvikApp&) {},
            [](TSarvikApp&, TVectorComandas&, uint32_t, TElementoGPS*) {},
            [](TSarvikApp&, TVectorComandas&, int) {},
            [](TSarvikApp&, TVectorComandas&, TElementoGPS*, uint32_t) {}};
        // clang-format on
        SetServiciosMenus(&servicios);
        auto* menu = dynamic_cast<TPageMenu*>(CreaPagina(app, "TPageMenu", {int64_t(-1)}));
        ASSERT_NE(menu, nullptr);
        app.MuestraPagina(menu, nullptr, nullptr, false, false);
        int tiles = 0;
        for (int pagina = 0; pagina < menu->pageCount; ++pagina) {
            if (pagina > 0) {
                TPDAUIEngineCommand siguiente(nullptr, "showNextPage");
                menu->OnCommand(siguiente);
            }
            menu->Relayout();
            const std::vector<std::string> solapes = SolapesSkin(*menu);
            EXPECT_TRUE(solapes.empty()) << "menu page " << pagina << ": " << solapes.size() << " overlaps:\n  "
                                         << ::testing::PrintToString(solapes);
            auto* items = dynamic_cast<TPDAUIEngineElementBox*>(menu->boxMenuItems);
            ASSERT_NE(items, nullptr);
            for (int i = 0; i < items->GetChildCount(); ++i) {
                auto* tile = dynamic_cast<TPDAUIEngineElementBox*>(items->ChildAt(i));
                if (!tile || !tile->visible) continue;
                TPDAUIEngineElement* lbl = tile->FindElementById("lblLabel", false);
                TPDAUIEngineElement* img = tile->FindElementById("imgImage", false);
                if (!lbl || !img) continue; // not a tile
                ++tiles;
                const TRectIG t = tile->GetScreenRect(), l = lbl->GetScreenRect(), g = img->GetScreenRect();
                const std::string que = std::string(lbl->label.c_str()) + " on menu page " + std::to_string(pagina);
                EXPECT_TRUE(l.left >= t.left && l.right <= t.right && l.top >= t.top && l.bottom <= t.bottom) << que;
                EXPECT_TRUE(g.top >= t.top && g.bottom <= l.top) << que << ": the icon runs into its label";
                EXPECT_GE(g.bottom - g.top, 24) << que << ": the icon is too small to read";
                const int texto = app.engine->MeasureText(lbl->font, lbl->label, -1, 0).cx;
                EXPECT_LE(texto, l.right - l.left) << que << ": the label does not fit its tile";
            }
        }
        EXPECT_GT(tiles, 16);

        // A tile whose command cannot run now is greyed whole: its label takes the skin's disabled colour and its
        // icon the dimmed variant.
        auto* items = dynamic_cast<TPDAUIEngineElementBox*>(menu->boxMenuItems);
        ASSERT_NE(items, nullptr);
        TPDAUIEngineElementBox* tile = nullptr;
        for (int i = 0; i < items->GetChildCount() && !tile; ++i) {
            auto* t = dynamic_cast<TPDAUIEngineElementBox*>(items->ChildAt(i));
            if (t && t->visible && menu->EntryOf(t) && t->FindElementById("lblLabel", false)) tile = t;
        }
        ASSERT_NE(tile, nullptr);
        TPDAUIEngineElement* lbl = tile->FindElementById("lblLabel", false);
        TPDAUIEngineElement* img = tile->FindElementById("imgImage", false);
        ASSERT_TRUE(lbl && img);
        const DString icono(img->image);
        EXPECT_EQ(lbl->ChooseState(false), kStateNormal);
        tile->enabled = 0;
        menu->ShowItemEnabled(tile);
        EXPECT_EQ(lbl->ChooseState(false), kStateDisabled) << lbl->label.c_str();
        EXPECT_EQ(ColorTextoSkin(lbl->foreground[kStateDisabled]), "#9AA89F");
        EXPECT_LT(ContrasteSkin(lbl->foreground[kStateDisabled], TColorIG(0x1E, 0x2A, 0x24)),
                  ContrasteSkin(lbl->foreground[kStateNormal], TColorIG(0x1E, 0x2A, 0x24)));
        EXPECT_EQ(std::string(img->image.c_str()), std::string(icono.c_str()) + "Disabled");
        ASSERT_NE(img->imageBitmap, nullptr) << img->image.c_str();
        tile->enabled = 1;
        menu->ShowItemEnabled(tile);
        EXPECT_EQ(lbl->ChooseState(false), kStateNormal);
        app_test::CierraHastaRaiz(app);
        SetServiciosMenus(nullptr);
        listaMenuSkin = nullptr;
        app_test::QuitaRaiz(app, root);
    });
}

const PantallaPequena kPantallasPequenas[] = {{"Small480x272", 480, 272}, {"Usual800x480", 800, 480}};

INSTANTIATE_TEST_SUITE_P(Screens, DefaultSkinSmallScreen, ::testing::ValuesIn(kPantallasPequenas),
                         [](const ::testing::TestParamInfo<PantallaPequena>& i) {
                             return std::string(i.param.nombre);
                         });

} // namespace
