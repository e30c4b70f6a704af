// The property grid inside the properties page over the default skin: the rows an object's fields give, the
// values the editors write back, navigation into groups and back, closing by mode, the object's commands, and
// inputs that must not crash it. The object is a test element whose fields (registered under test keys, so that
// they have names of their own) answer set magnitudes and values; the engine's answers the grid asks for are the
// test's.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/application/page_makers.h"
#include "app/application/page_properties.h"
#include "app/application/user_control_factory.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/check_box.h"
#include "app/elements/combo_box.h"
#include "app/elements/elements_registration.h"
#include "app/elements/text_box.h"
#include "app/elements/value_combo.h"
#include "app/navpages/properties_control.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "base/time_values.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "geodesy/datums.h"
#include "graphics/image_format.h"
#include "test_support/datum_table.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "tests/app/elements/widget_fixture.h"
#include "tests/app/navpages/map_fixture.h"

namespace {

using executor_test::PaginaEco;
using maptest::App;

// One field of the test element.
struct Campo {
    // The magnitude picks the row's editor together with the other members: 49 gives a text box,
    // 22 a check box, 5 a text box that turns into a list once choices is filled.
    int mag = 0;
    double number = 0;
    std::string text;
    // False means the object has no value for the field; visible set to false hides a field that
    // may well have one. The rows test uses both to leave fields out.
    bool has = true;
    // A field such as a number that is not editable gets a label in place of its editor.
    bool editable = false;
    bool visible = true;
    bool deletable = false;
    std::vector<std::pair<double, std::string>> choices; // a list field's values
    int command = -1;                                    // the field's command (GetComandaCampo)
    std::string format;                                  // the entry's description format
    std::vector<int> group;                              // the fields of its sub-field group
};

// Fills the common members only. Choices, command, format and group keep their defaults, so a test
// must assign the result first and set those afterwards, or the assignment wipes them.
Campo C(int mag, double number, const std::string& text, bool has = true, bool editable = false, bool visible = true) {
    Campo c;
    c.mag = mag;
    c.number = number;
    c.text = text;
    c.has = has;
    c.editable = editable;
    c.visible = visible;
    return c;
}

// A test field registered under its own key, so that it has a name; the same key gives the same number.
int Registra(const std::string& key, int mag, int command = 0) {
    // The prefix keeps the test keys apart from other registered keys. The name, "Field " plus the
    // key, is the label the button face test looks for.
    return int(
        RegistraCampo(("PropTest:" + key).c_str(), ("Field " + key).c_str(), TEnumTipoMagnitudes(mag), -1, command, 1));
}

// Plays the object being edited. Answers come from campos by field number, and an accepted write
// goes both into writes, for the tests, and back into campos, so a rebuilt row shows the new
// value.
class Elemento : public TElementoGPS {
public:
    explicit Elemento(const char* n = "Object", TElementoGPS* padre = nullptr)
        : TElementoGPS(TTipoObjetoGPS(2), padre), nombre(n) {}
    void Obten_Campos_Props(TCampos& c) override {
        // Only the fields in order become rows of the first page. A field that is in campos alone
        // is reached through a group that names it.
        for (int f : order)
            Entrada(c, f);
    }
    // An entry with its sub-field group filled, at every depth.
    void Entrada(TCampos& c, int f) {
        // The entry is added first and its own sub-list filled after, one level per call. The
        // recursion ends where a group is empty, so a group must not contain itself, directly or
        // through others.
        TDatosCampo& d = c.Anyade(TEnumCampo(f));
        d.texto1 = campos[f].format.c_str();
        for (int s : campos[f].group)
            Entrada(d.GetCampos(), s);
    }
    TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo f) const override {
        // Looks up with find because the method is const; a field the test never set has magnitude
        // 0, is not editable and counts as visible.
        auto it = campos.find(int(f));
        return TEnumTipoMagnitudes(it == campos.end() ? 0 : it->second.mag);
    }
    bool Retorna_Val_Campo_Global2(TEnumCampo f, TValCampo& v, const TParamsRetValCampo&) override {
        auto it = campos.find(int(f));
        if (it == campos.end() || !it->second.has) return false;
        v.valor = it->second.number;
        v.texto = it->second.text.c_str();
        return true;
    }
    int Campo_Global_Editable(TEnumCampo f) const override {
        auto it = campos.find(int(f));
        return it != campos.end() && it->second.editable ? 1 : 0;
    }
    bool Campo_Global_Visible(TEnumCampo f) const override {
        auto it = campos.find(int(f));
        return it == campos.end() || it->second.visible;
    }
    // Indexing makes an empty entry for an unknown number, which then simply has no choices.
    bool Hay_Lista_Campo(TEnumCampo f) override { return !campos[int(f)].choices.empty(); }
    bool Get_Lista_Campo(IDCcoord*, TEnumCampo f, VectorP<TValCampo>& lista) override {
        // One new value per choice, in the order given. Only icon fields (magnitude 19) carry the
        // picture, and the choice called "none" goes without, which the icon test relies on.
        for (auto& [n, t] : campos[int(f)].choices)
            lista.Inserta(new TValCampo(n, t.c_str(), campos[int(f)].mag == 19 && t != "none" ? dibujo : nullptr));
        return !campos[int(f)].choices.empty();
    }
    bool Modifica_Campo_Global2(TEnumCampo f, const TValCampo& v, DString& error) override {
        // A refusal returns before anything is stored, so writes stays as it was and the row can
        // be rebuilt with the value the object kept.
        if (refuse) {
            error = refuseText.c_str();
            return false;
        }
        writes.push_back({int(f), v.valor, v.texto.c_str()});
        campos[int(f)].number = v.valor;
        campos[int(f)].text = v.texto.c_str();
        return true;
    }
    int GetComandaCampo(TEnumCampo f, DString& t) override {
        // One text for all fields: the command comes from the field, its text from the object.
        t = commandText.c_str();
        return campos[int(f)].command;
    }
    bool PropiedadDeleteable(TEnumCampo f) override { return campos[int(f)].deletable; }
    bool PropsGotoParentOk() override { return gotoParent; }
    void Nom__Elemento(DString& t) const override { t = nombre.c_str(); }
    TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo f) override {
        auto it = links.find(int(f));
        return it == links.end() ? nullptr : it->second;
    }

    struct Escritura {
        int field;
        double number;
        std::string text;
    };
    std::string nombre;
    std::vector<int> order;
    std::map<int, Campo> campos;
    std::map<int, TElementoGPS*> links;
    // In order of arrival. Tests that expect exactly one write on each pass of a loop empty it
    // first.
    std::vector<Escritura> writes;
    bool refuse = false;
    std::string refuseText;
    std::string commandText;
    bool gotoParent = false;
    TDibIG* dibujo = nullptr; // the picture of every icon choice but "none"
};

// What the grid asks of the engine, answered by the test.
struct Motor {
    // Set to false to play the object being deleted while its page is open.
    bool alive = true;
    bool menusChanged = false;
    bool clearCloseFlag = false;
    int answer = 1; // the modal question's answer
    int questions = 0;
    // The object and result of each call that ends the editing; an empty list shows that a command
    // stayed inside the page.
    std::vector<std::pair<TElementoGPS*, int>> ended;
    TVectorComandas tools; // the object's tools (and context menu)
};
// Global because the page makes its grid through a plain function that cannot carry test data.
// SetUp puts a fresh one in place, so nothing passes from one test to the next.
Motor g_motor;

// The program's own grid with the engine's answers replaced: row building, editing and navigation
// run as they are, and the overrides read g_motor when they are called, so a test can change an
// answer while the page is open.
class Rejilla : public TUserControlProperties {
public:
    using TUserControlProperties::TUserControlProperties;
    bool ObjetoVivo(TElementoGPS*) override { return g_motor.alive; }
    void TerminaPropiedades(TElementoGPS* object, int result) override {
        g_motor.ended.push_back({object, result});
        // The grid looks at this flag after the call; at 0 the editing has ended but the page
        // stays open.
        if (g_motor.clearCloseFlag && continuation) continuation->flag = 0;
    }
    bool MenusCambiados() override { return g_motor.menusChanged; }
    bool Herramientas(TVectorComandas* list, TElementoGPS*, uint32_t) override {
        // The list may be null, when only the question whether there are tools matters.
        if (list) list->Anyade(g_motor.tools);
        return g_motor.tools.Count() > 0;
    }
    bool MenuContexto(TVectorComandas& list, uint32_t, TElementoGPS*) override {
        list.Anyade(g_motor.tools);
        return true;
    }
    void MenuContextoMapa(TVectorComandas& list, uint32_t, TElementoGPS*) override { list.Anyade(g_motor.tools); }
    void Selecciona(TElementoGPS*) override {}
    int Pregunta(const char*) override {
        ++g_motor.questions;
        return g_motor.answer;
    }
};

// Registered in SetUp as the maker of property grids, so that a page created by its class name
// gets this grid and the g_motor answers with it.
TRejillaPropiedades* HazRejilla(TSarvikApp& app, TElementoGPS* object, int mode) {
    return new Rejilla(app, object, mode);
}

class PropertyGrid : public maptest::MapPages {
protected:
    void SetUp() override {
        MapPages::SetUp();
        g_motor = Motor();
        // A small window, set before any page is shown; the scroll test counts on its rows not
        // fitting in it, and the squeezed column test picks a larger one.
        engine->OnResize(0, 0, 480, 272);
        // The page that stays at the bottom for the whole test. The tests that close everything
        // above the first page count on exactly this one being left; TearDown deletes it.
        base = new PaginaEco("pageMain");
        base->keep = 1;
        App().rootPage = base;
        engine->ShowPage(base, nullptr, false);
        RegistraCreadorRejillaPropiedades(&HazRejilla);
        // Some tests change the language or the level, so both start from 0 each time.
        Config().num_idioma = 0;
        Config().Advanced_Level = 0;
    }
    void TearDown() override {
        RegistraCreadorRejillaPropiedades(nullptr);
        App().newStyleSkin = false;
        // The pages above go first. Then the bottom page leaves the engine's list before it is
        // deleted, so that the engine holds no pointer to it, and rootPage is cleared for the same
        // reason.
        CloseAbove();
        engine->pages.Elimina_Ptr(base);
        delete base;
        App().rootPage = nullptr;
        MapPages::TearDown();
    }
    // Settles the closing pages as the engine's tick does.
    void Tick() { engine->CloseMarkedPages(false); }
    PaginaEco* Empuja(const char* name) {
        auto* p = new PaginaEco(name);
        engine->ShowPage(p, nullptr, false);
        return p;
    }
    static const TRegistroPagina& Ultima() {
        // Handed out when nothing was recorded, so that callers can read its members and fail on
        // them instead of reading from an empty registry.
        static TRegistroPagina vacio;
        EXPECT_FALSE(RegistroPaginasProvisionales().empty());
        return RegistroPaginasProvisionales().empty() ? vacio : RegistroPaginasProvisionales().back();
    }
    static int64_t Int(const TRegistroPagina& r, size_t i) {
        // -999 stands for a missing argument or one of another type, so a test fails on the value
        // instead of on an exception from std::get.
        return i < r.args.size() && std::holds_alternative<int64_t>(r.args[i]) ? std::get<int64_t>(r.args[i]) : -999;
    }
    static std::string Txt(const TRegistroPagina& r, size_t i) {
        return i < r.args.size() && std::holds_alternative<std::string>(r.args[i]) ? std::get<std::string>(r.args[i])
                                                                                   : "<none>";
    }
    // The properties page on the object in a mode, shown without waiting.
    Rejilla* Abre(TElementoGPS* object, int mode = 0) {
        // Created by class name, with the object, the mode and a text as its arguments, in that
        // order.
        TPDAUIEngineElementPage* p =
            CreaPagina(App(), "TPageProperties3", {static_cast<const void*>(object), int64_t(mode), std::string()});
        App().MuestraPagina(p, nullptr, nullptr, false, false);
        // Asks the engine for its top page rather than using p, so the tests work on the page
        // really shown. The member is replaced on each call, and Editor searches the page it
        // names.
        page = dynamic_cast<TPageProperties3*>(engine->TopPage());
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        // The cast also proves that the page used the registered maker; a grid of the plain class
        // would give null.
        auto* grid = dynamic_cast<Rejilla*>(page->grid);
        EXPECT_NE(grid, nullptr);
        return grid;
    }
    // The names of the visible rows, in order (the tile grid left out).
    static std::vector<std::string> Filas(Rejilla* g) {
        std::vector<std::string> names;
        for (int i = 0; i < g->boxFields->GetChildCount(); ++i) {
            TPDAUIEngineElement* row = g->boxFields->ChildAt(i);
            // The tools row has a name too and is listed with the rest, so a count of rows is one
            // more than the fields shown.
            if (row != g->tileGrid && row->visible) names.push_back(row->name.c_str());
        }
        return names;
    }
    static std::string Fila(int field) { return "row:" + std::to_string(field); }
    // An element of a field's row, by id; a failure when there is none.
    static TPDAUIEngineElement* EnFila(Rejilla* g, int field, const char* id) {
        static TPDAUIEngineElement vacio;
        // Goes on after a row of the right name that lacks the id, as a field may have more than
        // one row. The empty element returned at the end lets the caller carry on after the
        // recorded failure.
        for (int i = 0; i < g->boxFields->GetChildCount(); ++i) {
            auto* row = dynamic_cast<TPDAUIEngineElementBox*>(g->boxFields->ChildAt(i));
            if (!row || row->name != Fila(field).c_str()) continue;
            if (TPDAUIEngineElement* e = row->FindElementById(id, false)) return e;
        }
        ADD_FAILURE() << "no " << id << " in row " << field;
        return &vacio;
    }
    TPDAUIEngineElement* Editor(const char* prefix, int field) {
        // Rebuilding the rows makes new editors, so a pointer from here is good only until a
        // command that writes or navigates; the tests ask again after one.
        return page ? page->FindElementByName((std::string(prefix) + ":" + std::to_string(field)).c_str()) : nullptr;
    }
    static void Envia(Rejilla* g, TPDAUIEngineElement* sender, const char* name) {
        // Goes straight to the grid, past the engine's queue and hit test. The command is local,
        // so a test that needs its result or handled flag has to build its own.
        TPDAUIEngineCommand c(sender, name);
        g->OnCommand(c);
    }
    // The descriptionLabel of a row's button face, or of its value button.
    static std::string Descripcion(TPDAUIEngineElement* e) {
        return e ? e->GetAttribute("descriptionLabel").c_str() : "<none>";
    }

    TPageProperties3* page = nullptr;
    PaginaEco* base = nullptr;
};

// ---- The description format

TEST(PropertyDescription, FormatTakesTheValueForEachPercentSAndNothingElse) {
    // A single value fills every %s, as "ab" in "%s%s" gives "abab", and %% becomes one percent
    // sign. Other pairs such as %n and %d come out unchanged, so a format can never ask for
    // arguments that are not there.
    struct Caso {
        const char* format;
        const char* value;
        const char* expected;
    } casos[] = {
        {"%s", "Monaco", "Monaco"},
        {"Name: %s.", "Monaco", "Name: Monaco."},
        {"%s%s", "ab", "abab"},
        {"100%%", "x", "100%"},
        {"%n%d%x %s", "v", "%n%d%x v"},
        {"%", "v", "%"},
        {"", "v", ""},
        {"no value", "v", "no value"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(std::string(FormatoDescripcionPropiedad(c.format, c.value).c_str()), c.expected) << c.format;
}

TEST(PropertyDescription, LongValuesAreCutAt990CharactersOnACharacterBoundary) {
    std::string ascii(1200, 'a');
    EXPECT_EQ(FormatoDescripcionPropiedad("%s", ascii.c_str()).strlen(), 990);
    // Two-byte characters: 990 of them, never half of one.
    std::string twoByte;
    for (int i = 0; i < 1000; ++i)
        twoByte += "\xC3\xA9";
    const std::string cut = FormatoDescripcionPropiedad("%s", twoByte.c_str()).c_str();
    // 990 characters of two bytes each make 1980 bytes: the limit counts characters, not bytes.
    EXPECT_EQ(cut.size(), 1980u);
    // A value cut in the middle of its last sequence keeps only whole ones.
    const std::string broken = std::string(5, 'a') + "\xE2\x82";
    // E2 announces a sequence of three bytes but only two are there, so both are dropped and the
    // five letters remain.
    EXPECT_EQ(std::string(FormatoDescripcionPropiedad("%s", broken.c_str()).c_str()), "aaaaa");
    // Stray bytes count as characters and pass through.
    EXPECT_EQ(std::string(FormatoDescripcionPropiedad("<%s>", "\xFF\xFE").c_str()), "<\xFF\xFE>");
}

// ---- Rows

TEST_F(PropertyGrid, EachMagnitudeGetsItsEditorAndHiddenFieldsAreLeftOut) {
    Elemento e;
    const int texto = Registra("text", 49), numero = Registra("number", 5), hora = Registra("time", 10),
              check = Registra("check", 22), lista = Registra("list", 5), fichero = Registra("file", 29),
              carpeta = Registra("folder", 28), coord = Registra("coord", 33), enlace = Registra("link", 27),
              grupo = Registra("group", 30), accion = Registra("action", 26, 3001),
              accionNo = Registra("actionOff", 26, 3002), oculto = Registra("hidden", 106),
              etiqueta = Registra("label", 104), etiqueta2 = Registra("label2", 105),
              vacio = Registra("labelEmpty", 104), noVisible = Registra("invisible", 49),
              lectura = Registra("readOnly", 5), cifrado = Registra("secret", 100), sub = Registra("sub", 49);
    e.campos[texto] = C(49, 0, "Monaco", true, true);
    e.campos[numero] = C(5, 12.5, "12.5", true, true);
    e.campos[hora] = C(10, 0, "10:00:00", true, true);
    e.campos[check] = C(22, 1, "", true, true);
    e.campos[lista] = C(5, 1, "Two", true, true);
    // Same magnitude as the number field above; the choices alone turn its text box into a combo
    // box.
    e.campos[lista].choices = {{0, "One"}, {1, "Two"}};
    e.campos[fichero] = C(29, 0, "/data/maps/monaco.png", true, true);
    e.campos[carpeta] = C(28, 0, "/data/maps", true, true);
    e.campos[coord] = C(33, 0, "43.7 7.4", true, true);
    e.campos[enlace] = C(27, 0, "", true, true);
    e.campos[grupo] = C(30, 0, "", true, true);
    // The inner field is left out of order, so it must not show up as a row here; only this group
    // names it.
    e.campos[grupo].group = {sub};
    e.campos[sub] = C(49, 0, "inner", true, true);
    e.campos[accion] = C(26, 0, "", true, true);
    e.campos[accionNo] = C(26, 0, "", true, true);
    e.campos[oculto] = C(106, 0, "x");
    e.campos[etiqueta] = C(104, 0, "Left");
    e.campos[etiqueta2] = C(105, 0, "Right");
    // A 104 without a value and without a 105 behind it gives no row.
    e.campos[vacio] = C(104, 0, "", false);
    e.campos[noVisible] = C(49, 0, "x", true, true, false);
    e.campos[lectura] = C(5, 3, "3");
    e.campos[cifrado] = C(100, 0, "s3cr3t-token", true, true);
    e.order = {texto,  numero,   hora,   check,    lista,     fichero, carpeta,   coord,   enlace, grupo,
               accion, accionNo, oculto, etiqueta, etiqueta2, vacio,   noVisible, lectura, cifrado};
    // Of the four values, the second ticks a command, the third shows it and the fourth enables
    // it, as the command column test checks. With the third false, the action bound to 3002 gets
    // no row.
    App().states[3002] = {1, 0, false, true};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(page->closing, 0) << "the fragment did not load";
    // Of the 19 fields in order, five have no row of their own: the hidden action, the 106, the
    // 105, the empty label and the invisible field. The other 14 and the tools row make 15.
    const std::vector<std::string> want = {Fila(2716),  Fila(texto),   Fila(numero),   Fila(hora),    Fila(check),
                                           Fila(lista), Fila(fichero), Fila(carpeta),  Fila(coord),   Fila(enlace),
                                           Fila(grupo), Fila(accion),  Fila(etiqueta), Fila(lectura), Fila(cifrado)};
    std::vector<std::string> got = Filas(g);
    // The tools row of a classic skin is a separator: present, first.
    EXPECT_EQ(got, want);
    struct Espera {
        const char* prefix;
        int field;
    } editores[] = {{"textbox", texto},  {"textbox", numero},   {"textbox", hora},     {"checkbox", check},
                    {"combobox", lista}, {"combobox", fichero}, {"combobox", carpeta}, {"combobox", coord},
                    {"button", enlace},  {"button", grupo},     {"button", accion},    {"label", etiqueta},
                    {"label", lectura},  {"button", cifrado}};
    for (const Espera& x : editores)
        EXPECT_NE(Editor(x.prefix, x.field), nullptr) << x.prefix << ":" << x.field;
    auto* chooser = dynamic_cast<TPDAUIEngineElementComboBox*>(Editor("combobox", fichero));
    ASSERT_NE(chooser, nullptr);
    // A file is not picked from a drop-down list: this command runs before the list would open and
    // shows a chooser instead. Coordinates work the same way.
    EXPECT_EQ(std::string(chooser->beforeShowListCommand.c_str()), "showFileOpen");
    // The box shows the last part of the path only.
    EXPECT_EQ(std::string(chooser->value.c_str()), "monaco.png");
    EXPECT_EQ(std::string(
                  dynamic_cast<TPDAUIEngineElementComboBox*>(Editor("combobox", coord))->beforeShowListCommand.c_str()),
              "showCoordinatesInputBox");
    // Only the text magnitudes take any key.
    EXPECT_EQ(dynamic_cast<TPDAUIEngineElementTextBox*>(Editor("textbox", texto))->onlyAcceptKeyCharNumbers, 0);
    EXPECT_EQ(dynamic_cast<TPDAUIEngineElementTextBox*>(Editor("textbox", numero))->onlyAcceptKeyCharNumbers, 1);
    // A time is typed with colons, so its box must not be limited to the characters of a number.
    EXPECT_EQ(dynamic_cast<TPDAUIEngineElementTextBox*>(Editor("textbox", hora))->onlyAcceptKeyCharNumbers, 0);
    // The 105 after a 104 is the label's text, with no row of its own.
    EXPECT_EQ(std::string(Editor("label", etiqueta)->label.c_str()), "Right");
    // The protected value is nowhere in its row.
    TPDAUIEngineElement* secret = Editor("button", cifrado);
    EXPECT_EQ(std::string(secret->label.c_str()).find("s3cr3t"), std::string::npos);
    for (int i = 0; i < g->boxFields->GetChildCount(); ++i) {
        auto* row = dynamic_cast<TPDAUIEngineElementBox*>(g->boxFields->ChildAt(i));
        if (!row || row->name != Fila(cifrado).c_str()) continue;
        VectorP<TPDAUIEngineElement> all(10, 10, false);
        // Hidden elements keep their texts too, so every element below the row is searched and not
        // only the button.
        row->CollectDescendants(all, false);
        for (int k = 0; k < all.Count(); ++k) {
            // The counter runs from 0, and Base() shifts it to the vector's own first index.
            TPDAUIEngineElement* el = all[k + all.Base()];
            EXPECT_EQ(std::string(el->label.c_str()).find("s3cr3t"), std::string::npos);
            EXPECT_EQ(std::string(el->GetAttribute("descriptionLabel").c_str()).find("s3cr3t"), std::string::npos);
        }
    }
}

TEST_F(PropertyGrid, AProtectedValueIsShownOnlyOnRequestAndNeverLogged) {
    test_support::TempFolder folder;
    // The capture starts before the page is built, so that the building, the request and the
    // viewer are all covered by the check at the end.
    test_support::CapturedProgramLog log(folder.Path("log.txt"));
    Elemento e;
    const int cifrado = Registra("secret", 100);
    e.campos[cifrado] = C(100, 0, "s3cr3t-token", true, true);
    e.order = {cifrado};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    // The registry may hold pages already, so the viewer is recognised by an increase of one.
    const size_t before = RegistroPaginasProvisionales().size();

    TPDAUIEngineElement* button = Editor("button", cifrado);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(std::string(button->onCommand.c_str()), "showStringEncriptValue");
    Envia(g, button, "showStringEncriptValue");
    ASSERT_EQ(RegistroPaginasProvisionales().size(), before + 1);
    const TRegistroPagina& viewer = Ultima();
    EXPECT_EQ(viewer.clase, "TPageTextViewer");
    // The clear text leaves the grid as an argument of the viewer page, after the button's command
    // was sent.
    EXPECT_EQ(Txt(viewer, 1), "s3cr3t-token");
    EXPECT_EQ(log.Text().find("s3cr3t"), std::string::npos) << log.Text();
}

TEST_F(PropertyGrid, PercentagesColoursAndBooleansDescribeTheirValues) {
    Elemento e;
    const int transp = Registra("transparency", 40), opac = Registra("opacity", 52), nivel = Registra("level", 40),
              color = Registra("colour", 14), booleano = Registra("bool", 22), largo = Registra("long", 5);
    // The two magnitudes count in opposite directions: 255 reads as 100% with 40 and as 0% with
    // 52. A value in between is rounded: 127 / 255 is 49.8%, shown as 50%.
    e.campos[transp] = C(40, 255, "255", true, true);
    e.campos[opac] = C(52, 255, "255", true, true);
    e.campos[nivel] = C(40, 127, "127", true, true);
    // Not editable, so its description is found in the row's lblDescription; the editable
    // percentages have theirs on their button.
    e.campos[color] = C(14, 0, "Red", true, false);
    e.campos[booleano] = C(22, 1, "Yes", true, true);
    e.campos[largo] = C(5, 0, std::string(2000, 'x'), true, false);
    e.order = {transp, opac, nivel, color, booleano, largo};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Descripcion(Editor("button", transp)), "100%");
    EXPECT_EQ(Descripcion(Editor("button", opac)), "0%");
    EXPECT_EQ(Descripcion(Editor("button", nivel)), "50%");
    EXPECT_EQ(std::string(Editor("button", transp)->onCommand.c_str()), "showPageTranspOpacity");
    // A colour without a format of its own is described with {H1464}; a boolean has no description.
    const std::string colourFormat = engine->TranslateText("{H1464}").c_str();
    EXPECT_EQ(std::string(EnFila(g, color, "lblDescription")->label.c_str()),
              std::string(FormatoDescripcionPropiedad(colourFormat.c_str(), "Red").c_str()));
    EXPECT_EQ(EnFila(g, booleano, "lblDescription")->visible, 0);
    EXPECT_TRUE(EnFila(g, booleano, "lblDescription")->label.IsEmpty());
    const std::string longDescription = EnFila(g, largo, "lblDescription")->label.c_str();
    // The 2000 characters are cut to the same 990 as in the format test, so the limit holds on the
    // way through a row as well.
    EXPECT_EQ(longDescription.size(), 990u);
}

// ---- Editing

TEST_F(PropertyGrid, TypedValuesAreConvertedByMagnitude) {
    Elemento e;
    const int hora = Registra("time", 10), fecha = Registra("date", 16), numero = Registra("number", 5),
              texto = Registra("text", 49);
    for (int f : {hora, fecha, numero, texto})
        e.campos[f] = C(int(e.Magnitud_Campo(TEnumCampo(f))), 0, "", true, true);
    // The loop above asked the object for magnitudes it did not have yet and got 0, so the real
    // ones are set here, before the page is opened.
    e.campos[hora].mag = 10;
    e.campos[fecha].mag = 16;
    e.campos[numero].mag = 5;
    e.campos[texto].mag = 49;
    e.order = {hora, fecha, numero, texto};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    struct Caso {
        int field;
        const char* typed;
        double number;
        const char* text;
    };
    TTemps midnight(2014, 3, 3, 0, 0, 0);
    // 12:30:15 is 12 * 3600 + 30 * 60 + 15 = 45015 seconds of the day. The date has the same day
    // and month, so their order makes no difference. Comma and point both work as the decimal
    // sign, and a text keeps its outer spaces.
    const Caso casos[] = {{hora, "12:30:15", 45015.0, ""},
                          {fecha, "3/3/2014", midnight.Segs1970(), ""},
                          {numero, "1,5", 1.5, ""},
                          {numero, "2.25", 2.25, ""},
                          {texto, "  Le Rocher ", 0.0, "  Le Rocher "}};
    for (const Caso& c : casos) {
        e.writes.clear();
        // Looked up for each case, because a write rebuilds the rows.
        auto* box = dynamic_cast<TPDAUIEngineElementTextBox*>(Editor("textbox", c.field));
        ASSERT_NE(box, nullptr) << c.typed;
        box->value = c.typed;
        Envia(g, box, "textBoxValueChanged");
        ASSERT_EQ(e.writes.size(), 1u) << c.typed;
        EXPECT_EQ(e.writes[0].field, c.field);
        EXPECT_DOUBLE_EQ(e.writes[0].number, c.number) << c.typed;
        EXPECT_EQ(e.writes[0].text, c.text);
    }
}

TEST_F(PropertyGrid, ACheckBoxWritesOneOrZeroAndRunsItsCommand) {
    Elemento e;
    const int check = Registra("check", 22);
    e.campos[check] = C(22, 0, "", true, true);
    e.campos[check].command = 9123;
    e.commandText = "arg";
    e.order = {check};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    for (int tick : {1, 0}) {
        auto* box = dynamic_cast<TPDAUIEngineElementCheckBox*>(Editor("checkbox", check));
        ASSERT_NE(box, nullptr);
        // The tick is set by hand as a click would leave it; the command that follows only tells
        // the grid to read it.
        box->checked = uint8_t(tick);
        App().ran.clear();
        Envia(g, box, "checkBoxValueChanged");
        ASSERT_FALSE(e.writes.empty());
        EXPECT_EQ(e.writes.back().number, tick);
        // The field's command runs once for each change, for unticking as well as for ticking.
        ASSERT_EQ(App().ran.size(), 1u);
        EXPECT_EQ(App().ran[0].number, 9123);
        EXPECT_EQ(App().ran[0].text, "arg");
        // The row is rebuilt from the object.
        EXPECT_EQ(dynamic_cast<TPDAUIEngineElementCheckBox*>(Editor("checkbox", check))->checked, tick);
    }
}

// A check box, a chooser and a list are worked through the row's button face, which shows the field's name
// and its description; the editor itself stays hidden in the row's body.
TEST_F(PropertyGrid, ButtonFaceRowsShowTheirFace) {
    Elemento e;
    const int check = Registra("faceCheck", 22), fichero = Registra("faceFile", 29), lista = Registra("faceList", 5);
    e.campos[check] = C(22, 1, "", true, true);
    e.campos[fichero] = C(29, 0, "/data/maps/monaco.png", true, true);
    e.campos[lista] = C(5, 1, "Two", true, true);
    e.campos[lista].choices = {{0, "One"}, {1, "Two"}};
    // Only the list gets a format, so it alone is checked for a description below.
    e.campos[lista].format = "%s";
    e.order = {check, fichero, lista};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    for (const auto& [field, key] : {std::pair{check, "faceCheck"}, {fichero, "faceFile"}, {lista, "faceList"}}) {
        SCOPED_TRACE(key);
        TPDAUIEngineElement* face = EnFila(g, field, "btnButton");
        EXPECT_TRUE(face->visible);
        EXPECT_EQ(std::string(face->label.c_str()), std::string("Field ") + key);
        EXPECT_FALSE(EnFila(g, field, "boxFieldBody")->visible);
    }
    // A description makes room for itself under the name.
    TPDAUIEngineElement* face = EnFila(g, lista, "btnButton");
    EXPECT_EQ(Descripcion(face), "Two");
    EXPECT_EQ(std::string(face->GetAttribute("description").c_str()), "true");
}

// What a person does: a tap on a row's face (the engine hit-tests it among the page's elements) or Enter and
// Space while the face has the focus. The face names its editor by the editor's "uniqueId" id, which a
// decimal "for" attribute would lose: the check box then never ticked and the list never opened.
TEST_F(PropertyGrid, TappingARowsFaceOrPressingItsKeysWorksTheEditor) {
    Elemento e;
    const int check = Registra("tapCheck", 22), lista = Registra("tapList", 5), icono = Registra("tapIcon", 19);
    e.campos[check] = C(22, 0, "", true, true);
    e.campos[lista] = C(5, 0, "One", true, true);
    e.campos[lista].choices = {{10, "One"}, {20, "Two"}};
    e.campos[icono] = C(19, 0, "flag", true, true);
    e.campos[icono].choices = {{0, "flag"}, {1, "tent"}};
    e.order = {check, lista, icono};
    // The application's hook, as the program installs it at start.
    engine->comboListHook = [](TPDAUIEngineApplication* c, intptr_t combo, intptr_t) {
        // The combo arrives as an integer and is cast back to its pointer. This call is what puts
        // the chooser page on the screen for the choice rows below.
        return static_cast<TSarvikApp*>(c)->ShowComboChooser("", reinterpret_cast<TPDAUIEngineElementComboBox*>(combo));
    };
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    // The rows need their places on the screen before a tap can be aimed at one.
    page->Relayout();
    auto Toca = [&](int field) {
        // The row is found again on every tap, since a write replaces it. The tap goes to the
        // engine at the middle of the face, so the hit test chooses who gets it, unlike with
        // Envia.
        const TRectIG r = EnFila(g, field, "btnButton")->GetScreenRect();
        ASSERT_GT(r.Width(), 0) << "row " << field << " laid out";
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        engine->OnMouseDown(x, y, 0, 0, 0);
        engine->OnMouseUp(x, y, 0);
    };
    auto Marcada = [&] { return dynamic_cast<TPDAUIEngineElementCheckBox*>(Editor("checkbox", check))->checked; };
    // The box starts unticked, so the first tap must write 1 and the second 0.
    for (int tick : {1, 0}) {
        SCOPED_TRACE(tick);
        e.writes.clear();
        Toca(check);
        ASSERT_EQ(e.writes.size(), 1u) << "a tap on the face writes the box's new state";
        EXPECT_EQ(e.writes[0].number, tick);
        EXPECT_EQ(Marcada(), tick);
    }
    // Return and Space, each as a press and a release. The written number is compared with the
    // rebuilt box and not with a fixed value, so the check does not depend on the state the taps
    // left.
    for (int key : {13, 32}) {
        SCOPED_TRACE(key);
        e.writes.clear();
        TPDAUIEngineElement* face = EnFila(g, check, "btnButton");
        bool handled = false, suppressed = false;
        face->OnKeyDown(key, handled, suppressed);
        face->OnKeyUp(key, handled, suppressed);
        ASSERT_EQ(e.writes.size(), 1u);
        EXPECT_EQ(Marcada(), e.writes[0].number);
    }
    // A choice opens its list by a tap on its face, and by Return on the face as a keyboard user opens it.
    for (int field : {lista, icono})
        for (bool tecla : {false, true}) {
            SCOPED_TRACE(std::to_string(field) + (tecla ? " by Return" : " by a tap"));
            // Emptied on each of the four passes, so that Ultima can only name a page this pass
            // opened.
            RegistroPaginasProvisionales().clear();
            if (tecla) {
                TPDAUIEngineElement* face = EnFila(g, field, "btnButton");
                bool handled = false, suppressed = false;
                face->OnKeyDown(13, handled, suppressed);
                face->OnKeyUp(13, handled, suppressed);
            } else {
                Toca(field);
            }
            ASSERT_FALSE(RegistroPaginasProvisionales().empty()) << "nothing opened";
            EXPECT_EQ(Ultima().clase, "TPageInputComboBox") << "the choice opens its list";
            auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(Editor("combobox", field));
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->list->items.Count(), 2) << "filled before it opened";
            // Takes the chooser away without an answer: each page is removed from the engine's
            // list and then deleted, until the grid's page is on top again to take the next tap.
            while (engine->TopPage() && engine->TopPage() != page) {
                TPDAUIEngineElementPage* top = engine->TopPage();
                engine->pages.Elimina_Ptr(top);
                delete top;
            }
        }
}

// A field whose values draw themselves (a colour) opens a list of those drawings: the gadget keeps a copy of
// every value to draw its entries from, once however often the list opens (without them every entry was
// blank). A field the object draws no sample of (a 3D model) lists the values' names.
TEST_F(PropertyGrid, ASelfDrawnListDrawsEachValueAndNamesTheValuesItCannotDraw) {
    Elemento e;
    const int colour = Registra("selfColour", 14), model = Registra("selfModel", 45);
    e.campos[colour] = C(14, 0x00FF00, "Green", true, true);
    // Red is in the lowest byte and blue in the highest, so 0xFF0000 is blue and 0x0000FF red.
    e.campos[colour].choices = {{0xFF0000, "Blue"}, {0x00FF00, "Green"}, {0x0000FF, "Red"}};
    e.campos[model] = C(45, 0, "arrow.3di", true, true);
    e.campos[model].choices = {{0, "arrow.3di"}, {1, "arrow_green.3di"}};
    e.order = {colour, model};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    auto* gadget = dynamic_cast<TGadgetElementoGPSAutoPintable*>(Editor("combobox", colour));
    ASSERT_NE(gadget, nullptr) << "a colour row is a self-drawn list";
    // The second opening must find three values again, not six.
    for (int opening : {1, 2}) {
        SCOPED_TRACE(opening);
        TPDAUIEngineCommand fill(gadget, "fillElementFieldOptionsComboAutoPintable");
        g->OnCommand(fill);
        // A result of 1 lets the list open; the coordinates command answers 0 to keep its list
        // shut.
        EXPECT_EQ(fill.result, 1) << "the list opens";
        ASSERT_EQ(gadget->values.Count(), 3);
        ASSERT_EQ(gadget->list->items.Count(), 3);
        EXPECT_EQ(gadget->list->selectedIndex, 1) << "the value shown is selected";
    }
    EXPECT_EQ(gadget->values[1]->valor, 0x00FF00);
    widgettest::Canvas canvas(200, 40);
    const TRectIG item(0, 0, 200, 40);
    // 1 says that the gadget drew the entry itself; 0, as for the model below, leaves the drawing
    // to the list.
    EXPECT_EQ(gadget->PaintItem(canvas.device.dc, item, 1, false, false), 1);
    EXPECT_EQ(canvas.BoundsOf(widgettest::kGreen565, item), gadget->EntryRect(item)) << "the entry is its colour";
    // A value shown in other words than its entry's (a colour by its components) is found by its number.
    e.campos[colour].text = "rgb=0,0,255";
    e.campos[colour].number = 0xFF0000;
    // The new text equals no entry, so the selection has to come from the number 0xFF0000, the
    // first choice. The rebuild makes a new gadget, which has to be looked up and filled again.
    g->BuildRows(-1);
    auto* rebuilt = dynamic_cast<TGadgetElementoGPSAutoPintable*>(Editor("combobox", colour));
    ASSERT_NE(rebuilt, nullptr);
    TPDAUIEngineCommand again(rebuilt, "fillElementFieldOptionsComboAutoPintable");
    g->OnCommand(again);
    EXPECT_EQ(rebuilt->list->selectedIndex, 0) << "the blue entry";

    auto* model3d = dynamic_cast<TGadgetElementoGPSAutoPintable*>(Editor("combobox", model));
    ASSERT_NE(model3d, nullptr);
    TPDAUIEngineCommand fill(model3d, "fillElementFieldOptionsComboAutoPintable");
    g->OnCommand(fill);
    ASSERT_EQ(model3d->list->items.Count(), 2);
    EXPECT_EQ(std::string(model3d->list->items[1]->label.c_str()), "arrow_green.3di");
    widgettest::Canvas blank(200, 40);
    EXPECT_EQ(model3d->PaintItem(blank.device.dc, item, 1, false, false), 0) << "the list writes the name";
    // An empty rectangle leaves nothing out, so any ink on the canvas would count.
    EXPECT_EQ(blank.InkOutside(TRectIG(0, 0, 0, 0)), 0) << "the gadget drew nothing over it";
}

// An icon of a pack is known by its picture: the row's face shows the picture of the choice its value names
// (the value is the pack member's path, the choices carry the pack's folder), not the file name, and the
// list shows only pictures unless a choice has none.
TEST_F(PropertyGrid, AnIconRowShowsItsPictureAndItsListPicturesOnly) {
    TDibIGformat dibujo;
    ASSERT_TRUE(dibujo.Crea(8, 8, 24));
    Elemento e;
    e.dibujo = &dibujo;
    const int icono = Registra("packIcon", 19);
    e.campos[icono] = C(19, 0, "/icons/pack.zip/arrow-01.bmp", true, true);
    e.campos[icono].choices = {{0, "pack\\arrow-01"}, {1, "pack\\arrow-02"}};
    e.order = {icono};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    TPDAUIEngineElement* cara = EnFila(g, icono, "btnButton");
    // The very same picture object is expected on the face, not a copy. The value ends in
    // arrow-01.bmp and the choice in arrow-01 behind another separator, so the match must not
    // depend on the extension or the kind of slash.
    EXPECT_EQ(cara->imageBitmap, &dibujo);
    EXPECT_EQ(Descripcion(cara), "") << "no file name beside the picture";
    auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(Editor("combobox", icono));
    ASSERT_NE(combo, nullptr);
    TPDAUIEngineCommand fill(combo, "fillElementFieldOptionsCombo");
    g->OnCommand(fill);
    // Both choices have a picture, so the names are switched off; one choice without a picture is
    // enough to bring them back for the whole list.
    EXPECT_EQ(combo->list->showLabel, 0);
    EXPECT_EQ(combo->GetSelectedIndex(), 0);
    // A choice without a picture (none) keeps the names in the list.
    e.campos[icono].choices.push_back({2, "none"});
    // The command is replaced by a new one before it is sent, so that no result or handled flag of
    // the first fill is carried over.
    g->OnCommand(fill = TPDAUIEngineCommand(combo, "fillElementFieldOptionsCombo"));
    EXPECT_EQ(combo->list->showLabel, 1);
}

TEST_F(PropertyGrid, AListComboWritesTheChosenNumberAndTextAndARefusalShowsTheObjectsText) {
    Elemento e;
    const int lista = Registra("list", 5);
    e.campos[lista] = C(5, 0, "One", true, true);
    e.campos[lista].choices = {{10, "One"}, {20, "Two"}, {30, "Three"}};
    e.order = {lista};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(Editor("combobox", lista));
    ASSERT_NE(combo, nullptr);
    TPDAUIEngineCommand fill(combo, "fillElementFieldOptionsCombo");
    g->OnCommand(fill);
    EXPECT_EQ(fill.result, 1);
    ASSERT_EQ(combo->list->items.Count(), 3);
    // The value's number, 0, is in none of the choices, so the first entry is found by its text,
    // "One".
    EXPECT_EQ(combo->GetSelectedIndex(), 0);
    combo->SetSelectedIndex(2);
    Envia(g, combo, "comboBoxValueChanged");
    ASSERT_EQ(e.writes.size(), 1u);
    EXPECT_EQ(e.writes[0].number, 30);
    EXPECT_EQ(e.writes[0].text, "Three");
    // A refusal: the object's text in a warning box, and the row shows the value the object kept.
    e.refuse = true;
    e.refuseText = "Not allowed";
    RegistroPaginasProvisionales().clear();
    // The write rebuilt the row, so the combo is looked up and filled again before an entry can be
    // selected by index.
    combo = dynamic_cast<TPDAUIEngineElementComboBox*>(Editor("combobox", lista));
    g->OnCommand(fill = TPDAUIEngineCommand(combo, "fillElementFieldOptionsCombo"));
    combo->SetSelectedIndex(0);
    Envia(g, combo, "comboBoxValueChanged");
    ASSERT_FALSE(RegistroPaginasProvisionales().empty());
    const TRegistroPagina& box = RegistroPaginasProvisionales().back();
    EXPECT_EQ(box.clase, "TPageMessageBox");
    // The first argument gives the kind of box, here a warning, and the second its text.
    EXPECT_EQ(Int(box, 0), 1);
    EXPECT_EQ(Txt(box, 1), "Not allowed");
    // The refusal left 30 and "Three" in the object; a rebuild reads them from there and drops the
    // refused choice.
    g->BuildRows(-1);
    EXPECT_EQ(std::string(dynamic_cast<TPDAUIEngineElementComboBox*>(Editor("combobox", lista))->value.c_str()),
              "Three");
}

TEST_F(PropertyGrid, TheThemeComboWritesTheThemesKeyAndAppliesItUnlessItIsInUse) {
    Elemento e;
    const int tema = Registra("theme", 101);
    e.campos[tema] = C(101, 0, "green", true, true);
    e.order = {tema};
    // Each item is key=name. The key is what gets written, such as "blue" for the entry Blue.
    engine->skin.themeList = "green=Green;blue=Blue;night=Night dark";
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    // From green, the second entry writes blue, the same entry again writes nothing because blue
    // is in use by then, and the first goes back to green.
    struct Caso {
        int index;
        bool writes;
    } const casos[] = {{1, true}, {1, false}, {0, true}};
    const char* const claves[] = {"green", "blue"};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.index);
        auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(Editor("combobox", tema));
        ASSERT_NE(combo, nullptr);
        // Selected directly in the list, without the fill command that the field lists need first.
        combo->list->selectedIndex = c.index;
        e.writes.clear();
        // Compared as a difference, since the count runs on over the cases.
        const int themes = App().themes;
        Envia(g, combo, "comboBoxValueUIThemeChanged");
        if (c.writes) {
            ASSERT_EQ(e.writes.size(), 1u);
            EXPECT_EQ(e.writes[0].text, claves[c.index]);
            EXPECT_EQ(e.writes[0].number, c.index);
            EXPECT_EQ(App().themes, themes + 1);
        } else {
            EXPECT_TRUE(e.writes.empty()) << "the theme in use";
            EXPECT_EQ(App().themes, themes);
        }
    }
}

TEST_F(PropertyGrid, ZoomToEndsTheEditingAndShowsTheObjectOnTheMap) {
    Elemento e;
    e.order = {Registra("zoomName", 49)};
    e.campos[e.order[0]] = C(49, 0, "x", true, true);
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    App().ran.clear();
    Envia(g, nullptr, "zoomto");
    ASSERT_EQ(g_motor.ended.size(), 1u);
    // The editing ends with 1, as it does for "ok", so showing the object on the map keeps the
    // changes rather than cancelling them.
    EXPECT_EQ(g_motor.ended[0], (std::pair<TElementoGPS*, int>{&e, 1}));
    ASSERT_FALSE(App().ran.empty());
    EXPECT_EQ(App().ran.back().number, 157);
}

TEST_F(PropertyGrid, ADataNoticeDuringAnOpenListWaitsForTheValueChange) {
    Elemento e;
    const int lista = Registra("list", 5);
    e.campos[lista] = C(5, 0, "One", true, true);
    e.campos[lista].choices = {{10, "One"}, {20, "Two"}};
    e.order = {lista};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    // Plays the page of an open list. A rebuild now would take away the combo that the list
    // answers to, so the notice is only remembered.
    page->inputPageOpen = 1;
    e.campos[lista].text = "Two"; // the engine changed the value meanwhile
    Envia(g, nullptr, "orvanEngine_datosModificados");
    EXPECT_TRUE(g->dataModifiedPending);
    auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(Editor("combobox", lista));
    EXPECT_EQ(std::string(combo->value.c_str()), "One") << "rebuilt while the list was open";
    Envia(g, combo, "comboBoxValueChanged"); // no valid selection: nothing written
    EXPECT_TRUE(e.writes.empty());
    // The end of the list is noticed even without a selection: the mark on the page is cleared and
    // the rebuild that was put off takes place.
    EXPECT_EQ(page->inputPageOpen, 0);
    EXPECT_FALSE(g->dataModifiedPending);
    EXPECT_EQ(std::string(dynamic_cast<TPDAUIEngineElementComboBox*>(Editor("combobox", lista))->value.c_str()), "Two");
}

TEST_F(PropertyGrid, ChoosersWriteTheirAnswerAndNothingOnceTheObjectIsGone) {
    Elemento e;
    const int coord = Registra("coord", 33), carpeta = Registra("folder", 28);
    e.campos[coord] = C(33, 0, "43.7 7.4", true, true);
    e.campos[carpeta] = C(28, 0, "/data", true, true);
    e.order = {coord, carpeta};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    TPDAUIEngineCommand open(Editor("combobox", coord), "showCoordinatesInputBox");
    g->OnCommand(open);
    EXPECT_EQ(open.result, 0) << "the drop-down list must not open";
    // The grid remembers the page it opened; the answers below count only when they come from this
    // page.
    ASSERT_NE(g->chooserPage, nullptr);
    EXPECT_EQ(Ultima().clase, "TPageCoordinatesInputBox");
    EXPECT_EQ(Ultima().reply, "showCoordinatesInputBoxEnd");
    // The placeholder gives no text: a close with a result but no text writes nothing.
    TPDAUIEngineCommand end(g->chooserPage, "showCoordinatesInputBoxEnd");
    // The closing of the chooser is played by hand: its reply command, with the remembered page as
    // the sender and a result that means accepted.
    end.result = 1;
    g->OnCommand(end);
    EXPECT_TRUE(e.writes.empty());
    // The object deleted while the folder chooser is open: its answer is dropped.
    TPDAUIEngineCommand folder(Editor("combobox", carpeta), "showFolderOpen");
    g->OnCommand(folder);
    ASSERT_NE(g->chooserPage, nullptr);
    EXPECT_EQ(Ultima().clase, "TPageFolderOpen");
    // Only the answer of ObjetoVivo changes; the element itself stays, so a write that got through
    // would be seen in writes.
    g_motor.alive = false;
    TPDAUIEngineCommand done(g->chooserPage, "showFolderOpenEnd");
    done.result = 1;
    g->OnCommand(done);
    EXPECT_TRUE(e.writes.empty());
    // An answer from a page the grid did not open is not taken.
    g_motor.alive = true;
    // The object is alive again and the result is 1, so the wrong sender is the reason left to
    // drop this answer.
    TPDAUIEngineCommand stray(base, "showFolderOpenEnd");
    stray.result = 1;
    g->OnCommand(stray);
    EXPECT_TRUE(e.writes.empty());
}

TEST_F(PropertyGrid, AnActionPostsItsEngineCommand) {
    Elemento e;
    const int accion = Registra("action", 26, 3011);
    e.campos[accion] = C(26, 0, "", true, true);
    e.campos[accion].command = 3011;
    e.commandText = "x,y";
    e.order = {accion};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    const int before = engine->QueuedCommandCount();
    Envia(g, Editor("button", accion), "ejecutaAccion");
    // The action is put in the engine's queue and not run inside the call. The queued name joins
    // the number and the object's text with a comma, and the text may hold commas of its own, as
    // "x,y" does here.
    ASSERT_EQ(engine->QueuedCommandCount(), before + 1);
    EXPECT_EQ(std::string(engine->commandQueue.back().name.c_str()), "OrvanEngCommand:3011,x,y");
}

// ---- Navigation and closing

TEST_F(PropertyGrid, OkAndCancelEachLeaveOneGroupBeforeEndingTheEditing) {
    Elemento e;
    const int g1 = Registra("group1", 27), g2 = Registra("group2", 27), leaf = Registra("leaf", 49);
    e.campos[g1] = C(27, 0, "", true, true);
    // Two levels: the first page shows group1, which holds group2, which holds the text field.
    e.campos[g1].group = {g2};
    e.campos[g2] = C(27, 0, "", true, true);
    e.campos[g2].group = {leaf};
    e.campos[leaf] = C(49, 0, "deep", true, true);
    e.order = {g1};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    Envia(g, Editor("button", g1), "showElement");
    ASSERT_EQ(g->history.size(), 1u);
    EXPECT_EQ(int(page->saved.record.campo), g1) << "the host keeps the place";
    Envia(g, Editor("button", g2), "showElement");
    ASSERT_EQ(g->history.size(), 2u);
    EXPECT_NE(Editor("textbox", leaf), nullptr);
    // Inside a group "ok" and "cancel" do the same, one step back, and neither ends the editing.
    // They differ on the first page, where "ok" ends it with 1.
    Envia(g, nullptr, "ok");
    EXPECT_EQ(g->history.size(), 1u);
    Envia(g, nullptr, "cancel");
    EXPECT_EQ(g->history.size(), 0u);
    EXPECT_TRUE(g_motor.ended.empty());
    EXPECT_EQ(page->closing, 0);
    Envia(g, nullptr, "ok");
    ASSERT_EQ(g_motor.ended.size(), 1u);
    EXPECT_EQ(g_motor.ended[0].second, 1);
    EXPECT_EQ(page->closing, 1);
    EXPECT_EQ(page->result, 1);
}

// Going into a group shows it from its top; going back shows the page left where the user had scrolled it, not
// where the group was scrolled (the rebuild kept the scroll position of the page being left, so a tap after
// Back landed on another row).
TEST_F(PropertyGrid, BackShowsThePageWhereTheUserLeftItAndAGroupStartsAtItsTop) {
    Elemento e;
    const int group = Registra("longGroup", 27);
    e.campos[group] = C(27, 0, "", true, true);
    // 14 rows on each side, so that both the page and the group are taller than the window and
    // have scroll positions to keep apart.
    for (int i = 0; i < 14; ++i) {
        const int outside = Registra("outside" + std::to_string(i), 22),
                  inside = Registra("inside" + std::to_string(i), 22);
        e.campos[outside] = C(22, 0, "", true, true);
        e.campos[inside] = C(22, 0, "", true, true);
        e.order.push_back(outside);
        e.campos[group].group.push_back(inside);
    }
    e.order.push_back(group);
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    page->Relayout();
    TPDAUIEngineScrollBarBase* bar = g->boxFields->scrollBar;
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->contentHeight, bar->viewHeight + 100) << "the page is long enough to scroll";
    // The user scrolls down to the group's row and goes in.
    Editor("button", group)->EnsureVisible(0, 0);
    g->UpdateLayout();
    // The position is a float; adding 0.5 before the cast rounds it to whole pixels, and the check
    // after the way back rounds in the same manner.
    const int left = int(bar->position + 0.5f);
    ASSERT_GT(left, 50);
    page->SetFocus(Editor("button", group), false);
    Envia(g, Editor("button", group), "showElement");
    ASSERT_EQ(g->history.size(), 1u);
    EXPECT_EQ(int(g->boxFields->scrollBar->position), 0) << "the group starts at its top";
    // Scrolled down inside the group, then Back by the bottom bar's button, which keeps the focus.
    bar = g->boxFields->scrollBar;
    // Set beyond the end on purpose: Clamp brings it back to the last position the group allows.
    bar->position = float(bar->contentHeight);
    bar->Clamp();
    // If both pages stood at the same position, the check at the end could not tell them apart.
    ASSERT_NE(int(bar->position + 0.5f), left);
    ASSERT_NE(g->btnBack, nullptr);
    page->SetFocus(g->btnBack, false);
    Envia(g, g->btnBack, "cancel");
    ASSERT_TRUE(g->history.empty());
    EXPECT_EQ(int(g->boxFields->scrollBar->position + 0.5f), left) << "the page left is back where it was";
}

TEST_F(PropertyGrid, ARebuiltPageReopensTheGridInsideTheGroup) {
    Elemento e;
    const int g1 = Registra("group1", 27), leaf = Registra("leaf", 49);
    e.campos[g1] = C(27, 0, "", true, true);
    e.campos[g1].group = {leaf};
    e.campos[leaf] = C(49, 0, "inside", true, true);
    e.order = {g1};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    Envia(g, Editor("button", g1), "showElement");
    ASSERT_NE(Editor("textbox", leaf), nullptr);
    // The page builds a new grid and the old pointer is no longer good, so it is read again. The
    // way into the group comes from the place saved in the page, which outlives its grid.
    page->Reload();
    g = dynamic_cast<Rejilla*>(page->grid);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->history.size(), 1u);
    EXPECT_NE(Editor("textbox", leaf), nullptr) << "the rebuilt grid is not inside the group";
    Envia(g, nullptr, "cancel");
    EXPECT_TRUE(g->history.empty());
    EXPECT_NE(Editor("button", g1), nullptr);
}

TEST_F(PropertyGrid, ALanguageChangeMakesTheNextOkEndAtOnce) {
    Elemento e;
    const int g1 = Registra("group1", 27), leaf = Registra("leaf", 49);
    e.campos[g1] = C(27, 0, "", true, true);
    e.campos[g1].group = {leaf};
    e.campos[leaf] = C(49, 0, "x", true, true);
    e.order = {g1};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    Envia(g, Editor("button", g1), "showElement");
    // The grid was opened with language 0. The change makes "cancel" end the editing with 0 from
    // inside the group, where it would otherwise only go back one step.
    Config().num_idioma = 1;
    Envia(g, nullptr, "cancel");
    // Put back before the assertions, which may leave the test early.
    Config().num_idioma = 0;
    ASSERT_EQ(g_motor.ended.size(), 1u);
    EXPECT_EQ(g_motor.ended[0].second, 0);
    EXPECT_EQ(page->closing, 1);
}

TEST_F(PropertyGrid, ClosingFollowsTheMode) {
    Elemento e;
    // Mode 5: "ok" closes with 1 and "cancel" with 0, neither ends the editing.
    for (const auto& [command, result] : std::vector<std::pair<const char*, int>>{{"ok", 1}, {"cancel", 0}}) {
        Rejilla* g = Abre(&e, 5);
        ASSERT_NE(g, nullptr);
        Envia(g, nullptr, command);
        EXPECT_EQ(page->closing, 1) << command;
        EXPECT_EQ(page->result, result) << command;
        EXPECT_TRUE(g_motor.ended.empty());
        // The closed page is settled before the next one is opened on the same object.
        Tick();
    }
    // Mode 9: "cancel" asks; "no" keeps the page; "ok" does not ask.
    Rejilla* g = Abre(&e, 9);
    ASSERT_NE(g, nullptr);
    // 7 is the answer "no"; the question is asked once and the count must not rise with the "ok"
    // that follows.
    g_motor.answer = 7;
    Envia(g, nullptr, "cancel");
    EXPECT_EQ(g_motor.questions, 1);
    EXPECT_EQ(page->closing, 0);
    Envia(g, nullptr, "ok");
    EXPECT_EQ(g_motor.questions, 1);
    EXPECT_EQ(page->closing, 1);
    Tick();
    // A continuation that clears the close flag keeps the page open.
    g_motor.clearCloseFlag = true;
    // The "ok" of mode 9 may have left an entry, and the check below wants exactly one.
    g_motor.ended.clear();
    g = Abre(&e, 0);
    Envia(g, nullptr, "ok");
    EXPECT_EQ(g_motor.ended.size(), 1u);
    EXPECT_EQ(page->closing, 0);
}

TEST_F(PropertyGrid, ChangedMenusCloseEveryPageAboveTheFirstOrAskFirst) {
    Elemento e;
    // A page between the first one and the grid. An ordinary "ok" closes only the grid's page, so
    // the closing of this one shows that the changed menus were taken into account.
    Empuja("pageBetween");
    g_motor.menusChanged = true;
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    Envia(g, nullptr, "ok");
    Tick();
    EXPECT_EQ(engine->pages.Count(), 1) << "every page above the first closes";
    // With an advanced level the user is told instead, and the box's close command does it.
    Config().Advanced_Level = 1;
    Empuja("pageBetween");
    g = Abre(&e);
    // Emptied just before the "ok", so that the last record can only be the message box it brings
    // up.
    RegistroPaginasProvisionales().clear();
    Envia(g, nullptr, "ok");
    ASSERT_FALSE(RegistroPaginasProvisionales().empty());
    EXPECT_EQ(RegistroPaginasProvisionales().back().clase, "TPageMessageBox");
    EXPECT_EQ(RegistroPaginasProvisionales().back().reply, "okEndAndClosePageUntilFirst");
}

TEST_F(PropertyGrid, BottomBarFollowsTheModeAndModeEightHasNoScrollButtons) {
    Elemento e;
    // Modes 0 and 2 offer Back alone; 1, 4, 6 and 8 offer OK and Cancel without Back.
    struct Caso {
        int mode;
        bool ok, back, cancel;
    } casos[] = {{0, false, true, false}, {1, true, false, true}, {2, false, true, false},
                 {4, true, false, true},  {6, true, false, true}, {8, true, false, true}};
    for (const Caso& c : casos) {
        Rejilla* g = Abre(&e, c.mode);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->btnOk->visible != 0, c.ok) << c.mode;
        EXPECT_EQ(g->btnBack->visible != 0, c.back) << c.mode;
        EXPECT_EQ(g->btnCancel->visible != 0, c.cancel) << c.mode;
        // Null, not merely hidden: in mode 8 the grid has no such button at all, so code that uses
        // it has to test the pointer.
        EXPECT_EQ(g->btnScrollUp == nullptr, c.mode == 8) << c.mode;
        page->Close(0);
        Tick();
    }
    // A "zunda" skin hides OK, Back and Cancel in mode 0, and the bar with them.
    engine->skin.name = "zunda_test";
    // Mode 0 showed Back in the table above, so its absence here comes from the skin's name alone.
    Rejilla* g = Abre(&e, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->btnBack->visible, 0);
    EXPECT_EQ(g->btnOk->visible, 0);
    EXPECT_EQ(g->bottomBar->visible, 0);
}

// ---- Commands

TEST_F(PropertyGrid, TheCommandColumnShowsTheObjectsCommandsByState) {
    Elemento e;
    g_motor.tools.Anyade_Comanda(4001, false, "Shown", "p1");
    // Command 10 is a separator and gets no button.
    g_motor.tools.Anyade_Comanda(10);
    g_motor.tools.Anyade_Comanda(4002, false, "Hidden", "");
    g_motor.tools.Anyade_Comanda(4003, false, "Checked", "");
    g_motor.tools.Anyade_Comanda(4004, false, "Disabled", "");
    // Ticked, shown and enabled. Command 4001 has no state set at all, and is shown by default.
    App().states[4002] = {1, 0, false, true};
    App().states[4003] = {1, 1, true, true};
    App().states[4004] = {1, 0, true, false};
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    // Button names are the number, a hyphen and the command's text, so a command without a text
    // ends in a bare hyphen.
    TPDAUIEngineElement* shown = page->FindElementByName("button:4001-p1");
    TPDAUIEngineElement* hidden = page->FindElementByName("button:4002-");
    TPDAUIEngineElement* checked = page->FindElementByName("button:4003-");
    TPDAUIEngineElement* disabled = page->FindElementByName("button:4004-");
    ASSERT_TRUE(shown && hidden && checked && disabled);
    EXPECT_EQ(shown->visible, 1);
    EXPECT_EQ(hidden->visible, 0);
    EXPECT_EQ(checked->pressed, 1);
    EXPECT_EQ(disabled->enabled, 0);
    // Five children belong to the column without any commands, as the new-style count below shows,
    // and four are the commands.
    EXPECT_EQ(g->boxButtons3->GetChildCount(), 5 + 4);
    // A rebuild replaces the buttons instead of adding more.
    g->BuildRows(-1);
    EXPECT_EQ(g->boxButtons3->GetChildCount(), 5 + 4);
    // The third-layout skin shows the tools row and no command buttons.
    page->Close(0);
    Tick();
    App().newStyleSkin = true;
    g = Abre(&e);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->boxButtons3->GetChildCount(), 5);
    int tools = 0;
    VectorP<TPDAUIEngineElement> all(10, 10, false);
    // The tools lie somewhere inside the rows, so all descendants are searched for the name
    // prefix.
    g->boxFields->CollectDescendants(all, false);
    for (int i = 0; i < all.Count(); ++i)
        if (all[i + all.Base()]->name.StartsWith("tool:")) ++tools;
    EXPECT_EQ(tools, 3) << "separators and unavailable commands get no tool";
}

TEST_F(PropertyGrid, InLandscapeATooTallCommandColumnIsSqueezedToEqualHeights) {
    // Wider than high, and 480 high: 30 buttons can have no more than 480 / 30 = 16 pixels each,
    // so the column has to be squeezed.
    engine->OnResize(0, 0, 800, 480);
    Elemento e;
    for (int i = 0; i < 30; ++i)
        g_motor.tools.Anyade_Comanda(4100 + i, false, "Command", "");
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    g->UpdateLayout();
    int first = -1, sum = 0;
    for (int i = 0; i < g->boxButtons3->GetChildCount(); ++i) {
        TPDAUIEngineElement* c = g->boxButtons3->ChildAt(i);
        if (!c->visible) continue;
        // The first visible child gives the height that the others are compared with; -1 marks
        // that none was seen yet.
        if (first < 0) first = c->minimumHeight;
        EXPECT_EQ(c->minimumHeight, first) << i;
        sum += c->height;
    }
    // The real heights have to fit as well, or the last buttons would fall out of the column.
    EXPECT_LE(sum, g->boxButtons3->height);
}

TEST_F(PropertyGrid, AfterACommandTheObjectsDeletionClosesThePageAnd758ClosesAllAboveTheFirst) {
    Elemento e;
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    g_motor.alive = false;
    TPDAUIEngineCommand end(nullptr, "menuItemClickedEnd");
    // The closing command brings the number of the command that ran, as text. Nothing depends on
    // 4001 itself: the object being gone is what closes the page, with 0.
    end.argument = "4001";
    end.result = 1;
    g->OnCommand(end);
    EXPECT_EQ(page->closing, 1);
    EXPECT_EQ(page->result, 0);
    Tick();
    g_motor.alive = true;
    Empuja("pageBetween");
    g = Abre(&e);
    TPDAUIEngineCommand all(nullptr, "menuItemClickedEnd");
    // The object is alive here; the number 758 is what makes the grid close the page between as
    // well, leaving only the first.
    all.argument = "758";
    all.result = 1;
    g->OnCommand(all);
    Tick();
    EXPECT_EQ(engine->pages.Count(), 1);
}

// ---- Bad input

TEST_F(PropertyGrid, HugeAndDeepFieldSetsDoNotCrash) {
    Elemento e;
    // This local number hides the fixture's page of the same name for the rest of the test.
    const int base = Registra("many", 49);
    // 1,000 fields of one registered kind, each with a value of 100,000 characters and a hostile format.
    const std::string big(100000, 'v');
    e.campos[base] = C(49, 0, big, true, false);
    // Two %s that would each take in the big value, conversions that must stay plain text, and the
    // first half of a two-byte character at the end.
    e.campos[base].format = "%n%s%s%x\xC3";
    for (int i = 0; i < 1000; ++i)
        e.order.push_back(base);
    Rejilla* g = Abre(&e);
    ASSERT_NE(g, nullptr);
    // 1,000 rows for the fields and one for the tools. The same field number in every row shows
    // that repeated fields are not merged.
    EXPECT_EQ(int(Filas(g).size()), 1001);
    page->Close(0);
    Tick();
    // Groups nested 100 deep, entered one by one and left again.
    Elemento d;
    std::vector<int> groups;
    for (int i = 0; i < 100; ++i)
        groups.push_back(Registra("nest" + std::to_string(i), 27));
    for (int i = 0; i < 100; ++i) {
        d.campos[groups[i]] = C(27, 0, "", true, true);
        // The last group stays empty and ends the chain, which the recursion in Entrada needs in
        // order to stop.
        if (i + 1 < 100) d.campos[groups[i]].group = {groups[i + 1]};
    }
    d.order = {groups[0]};
    g = Abre(&d);
    ASSERT_NE(g, nullptr);
    // Enters groups 0 to 98, which makes 99 steps; the last group, number 99, is seen as a row but
    // is not entered.
    for (int i = 0; i + 1 < 100; ++i) {
        TPDAUIEngineElement* link = Editor("button", groups[i]);
        ASSERT_NE(link, nullptr) << i;
        Envia(g, link, "showElement");
    }
    EXPECT_EQ(g->history.size(), 99u);
    // 99 steps back reach the first page. One more would end the editing and close the page, so
    // the count must match the history.
    for (int i = 0; i < 99; ++i)
        Envia(g, nullptr, "cancel");
    EXPECT_TRUE(g->history.empty());
    EXPECT_EQ(page->closing, 0);
}

// ---- A real object: a waypoint of a GPX file

TEST_F(PropertyGrid, AWaypointsNameTypedInIsOnTheWaypointAndInTheSavedFileAndNextStepsThroughTheFile) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    TBalizas lista;
    DString error;
    const std::string source = std::string(ORVAN_TEST_DATA) + "/waypoints/ozi-alt.gpx";
    ASSERT_TRUE(lista.LeeEx(TStringNomFitx(source.c_str()), error, nullptr, false, "")) << error.c_str();
    ASSERT_EQ(lista.Count(), 3);
    TBaliza* first = lista.At(0);
    Rejilla* g = Abre(first);
    ASSERT_NE(g, nullptr);
    EXPECT_GT(Filas(g).size(), 1u);
    // The name is a row of its own or sits in a group: enter the group that holds it.
    const int name = 701;
    if (!Editor("textbox", name)) {
        // Loops over a copy, because entering a group rebuilds the rows and with them rowEntries,
        // the list being walked.
        for (const TDatosCampo& entry : std::vector<TDatosCampo>(g->rowEntries))
            if (entry.SubCampos() && entry.SubCampos()->BuscaDatoCampo(TEnumCampo(name))) {
                Envia(g, Editor("button", int(entry.campo)), "showElement");
                break;
            }
    }
    auto* box = dynamic_cast<TPDAUIEngineElementTextBox*>(Editor("textbox", name));
    ASSERT_NE(box, nullptr) << "no name row";
    EXPECT_EQ(std::string(box->value.c_str()), "HIGH");
    box->value = "Le Rocher";
    Envia(g, box, "textBoxValueChanged");
    EXPECT_STREQ(first->GetSubString(TBaliza::kNombre).c_str(), "Le Rocher");
    test_support::TempFolder folder;
    const std::string saved = folder.Path("saved.gpx");
    ASSERT_TRUE(lista.GravateComo(TStringNomFitx(saved.c_str()), error, nullptr, "")) << error.c_str();
    // Read into a second list, so the name is proved to be in the file and not just in memory.
    TBalizas again;
    ASSERT_TRUE(again.LeeEx(TStringNomFitx(saved.c_str()), error, nullptr, false, "")) << error.c_str();
    ASSERT_EQ(again.Count(), 3);
    EXPECT_STREQ(again.At(0)->GetSubString(TBaliza::kNombre).c_str(), "Le Rocher");
    // Back out of any group, then step to the next waypoint.
    while (!g->history.empty())
        Envia(g, nullptr, "cancel");
    // Stepping changes the object inside the same grid, so the grid pointer stays good. The
    // waypoints are compared by address: the grid must work on the list's own objects.
    Envia(g, nullptr, "showElementNext");
    EXPECT_EQ(g->current, lista.At(1));
    Envia(g, nullptr, "showElementPrevious");
    EXPECT_EQ(g->current, first);
    // Closed and settled before the function ends, because the waypoint on show belongs to the
    // local list, which is destroyed on return.
    page->Close(0);
    Tick();
}

} // namespace
