// The option pages in the whole program, driven through its window as a user would (e2e_program.h): the
// options opened as the Tools page opens them, then every page and every page inside one walked row by row:
// each row is named once on its page, each choice opens its list (or its chooser page), titled with the row's
// name, on the value shown (a list of colours draws every colour) and goes back, each check box ticks and
// unticks by a tap and by the Space key, each number field takes its digits from the on-screen keyboard. A
// table of (page, field, value) then changes the settings a user changes first; after a restart of the
// program on the same home the values are in the profile and in effect: the speed unit on the map's data
// bar, the distance unit on the routing page, the coordinate system in the coordinates of a waypoint, and
// automatic routing giving a road route to a place. A waypoint's properties read once each, and its icon row shows the
// icon and opens the icon chooser on it. The general keyboard types a Spanish name with an accented letter and a digit
// by taps alone. Golden frames (tests/data/e2e, ORVAN_REGEN_GOLDEN=1 rewrites them): an option page, a choice's list, a
// waypoint's properties and the keyboard page. The walk takes most of a minute under the sanitizers: it works about a
// hundred and fifty rows one tap at a time, each waited for on the program's 100 ms tick.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "app/application/page_properties.h"
#include "app/elements/button.h"
#include "app/elements/check_box.h"
#include "app/elements/combo_box.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/list_box.h"
#include "app/elements/text_box.h"
#include "app/elements/value_combo.h"
#include "app/navpages/properties_control.h"
#include "app/pages/dialogs/page_choice.h"
#include "app/pages/dialogs/page_input_box.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "base/dustring.h"
#include "e2e_program.h"
#include "facade/engine_interface.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "model/dataset/data_set.h"
#include "model/dataset/geocode_results.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"

namespace {

using e2e::Programa;

// A waypoint of the demonstration, whose properties show its coordinates.
constexpr char kBaliza[] = "Pharmacie Marsan";
// How long one step of the user may take to show (the sanitized program on a loaded machine).
constexpr int kPasoMs = 20000;
// A house of Avenue des Papalins, which the road network reaches (the address search's end to end ends there).
constexpr double kCasaLon = 7.4171877, kCasaLat = 43.7292829;
// The routing thread's road route on the sanitized program.
constexpr int kRutaMs = 60000;
// Settles between the taps of a walk: the engine's tick runs every 100 ms.
constexpr int kSondeoMs = 30;

// ---- What the driver reads, on the UI thread

TPageProperties3* OpcPaginaPropiedades(TSarvikApp& app) {
    return dynamic_cast<TPageProperties3*>(app.engine->TopPage());
}

TUserControlProperties* OpcRejilla(TSarvikApp& app) {
    TPageProperties3* p = OpcPaginaPropiedades(app);
    return p ? dynamic_cast<TUserControlProperties*>(p->grid) : nullptr;
}

std::string OpcTexto(const DString& d) {
    return d.c_str() ? d.c_str() : "";
}

// One row of the grid as a user sees it: its field, the name it shows, the editor it works, what it shows.
struct OpcFila {
    int campo = -1;
    std::string nombre;
    std::string editor;   // "checkbox", "combobox", "textbox", "button", "label" or "" (the separator)
    bool digitos = false; // a text box of digits only
    std::string valor;    // the choice shown, the text, or "1"/"0" for a check box
    std::string detalle;  // the second line of the row's face: the value as the face shows it
};

TPDAUIEngineElement* OpcEnFila(TPDAUIEngineElementBox* fila, const char* id) {
    return fila ? fila->FindElementById(id, false) : nullptr;
}

TPDAUIEngineElementBox* OpcCajaFila(TUserControlProperties* g, int campo) {
    if (!g || !g->boxFields) return nullptr;
    const std::string nombre = "row:" + std::to_string(campo);
    for (int i = 0; i < g->boxFields->GetChildCount(); ++i) {
        auto* fila = dynamic_cast<TPDAUIEngineElementBox*>(g->boxFields->ChildAt(i));
        if (fila && fila->visible && OpcTexto(fila->name) == nombre) return fila;
    }
    return nullptr;
}

TPDAUIEngineElement* OpcEditor(TSarvikApp& app, const std::string& prefijo, int campo) {
    TPageProperties3* p = OpcPaginaPropiedades(app);
    return p ? p->FindElementByName((prefijo + ":" + std::to_string(campo)).c_str()) : nullptr;
}

std::vector<OpcFila> OpcFilas(TSarvikApp& app) {
    std::vector<OpcFila> filas;
    TUserControlProperties* g = OpcRejilla(app);
    if (!g || !g->boxFields) return filas;
    for (int i = 0; i < g->boxFields->GetChildCount(); ++i) {
        auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(g->boxFields->ChildAt(i));
        const std::string n = caja ? OpcTexto(caja->name) : std::string();
        if (!caja || !caja->visible || n.rfind("row:", 0) != 0) continue;
        OpcFila f;
        f.campo = std::atoi(n.c_str() + 4);
        for (const char* e : {"checkbox", "combobox", "textbox", "button", "label"})
            if (TPDAUIEngineElement* ed = OpcEditor(app, e, f.campo)) {
                f.editor = e;
                if (auto* c = dynamic_cast<TPDAUIEngineElementCheckBox*>(ed)) f.valor = c->checked ? "1" : "0";
                if (auto* c = dynamic_cast<TPDAUIEngineElementComboBox*>(ed)) f.valor = OpcTexto(c->value);
                if (auto* t = dynamic_cast<TPDAUIEngineElementTextBox*>(ed)) {
                    f.valor = OpcTexto(t->value);
                    f.digitos = t->onlyAcceptKeyCharNumbers != 0;
                }
                if (f.editor == "button") {
                    f.nombre = OpcTexto(ed->label);
                    f.detalle = OpcTexto(ed->GetAttribute("descriptionLabel"));
                }
                if (f.editor == "label") f.valor = OpcTexto(ed->label);
                break;
            }
        TPDAUIEngineElement* cara = OpcEnFila(caja, "btnButton");
        TPDAUIEngineElement* titulo = OpcEnFila(caja, "lblFieldTitle");
        if (f.nombre.empty() && cara && cara->visible) f.nombre = OpcTexto(cara->label);
        if (f.detalle.empty() && cara && cara->visible) f.detalle = OpcTexto(cara->GetAttribute("descriptionLabel"));
        if (f.nombre.empty() && titulo) f.nombre = OpcTexto(titulo->label);
        filas.push_back(f);
    }
    return filas;
}

// The element a user taps to work a row: the face of a check box or a choice, the text box, the link or the
// action button. The row is scrolled into view first, as the user drags it into view.
TPDAUIEngineElement* OpcTocable(TSarvikApp& app, const OpcFila& f) {
    TUserControlProperties* g = OpcRejilla(app);
    TPDAUIEngineElementBox* caja = OpcCajaFila(g, f.campo);
    if (!caja) return nullptr;
    TPDAUIEngineElement* e = nullptr;
    if (f.editor == "checkbox" || f.editor == "combobox") e = OpcEnFila(caja, "btnButton");
    if (f.editor == "textbox" || f.editor == "button") e = OpcEditor(app, f.editor, f.campo);
    if (!e || !e->visible) return nullptr;
    e->EnsureVisible(0, 0);
    g->UpdateLayout();
    return e;
}

// ---- What the driver does

class Opciones {
public:
    explicit Opciones(Programa& p) : p(p) {}

    // The options as the Tools page's item opens them.
    void Abre() {
        p.EnUI([](TSarvikApp& app) { app.ExecuteCommandById(COMANDA_OPCIONES); });
        ASSERT_TRUE(p.EsperaUI([](TSarvikApp& app) { return OpcRejilla(app) != nullptr; }, kPasoMs))
            << "the options did not open";
    }
    // A tap on the first shown button of the page on top whose command is that one (a text box may carry the
    // same command: Enter accepts); false when there is none.
    bool TocaBoton(const char* comanda) {
        int x = -1, y = -1;
        p.EnUI([&](TSarvikApp& app) {
            auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(app.engine->TopPage());
            if (!caja) return;
            VectorP<TPDAUIEngineElement> todos(16, 16, false);
            caja->CollectDescendants(todos, true);
            for (int i = 0; i < todos.Count() && x < 0; ++i) {
                TPDAUIEngineElement* e = todos[i];
                if (!e || !e->enabled || OpcTexto(e->onCommand) != comanda ||
                    !dynamic_cast<TPDAUIEngineElementButton*>(e))
                    continue;
                const TRectIG r = e->GetScreenRect();
                x = (r.left + r.right) / 2;
                y = (r.top + r.bottom) / 2;
            }
        });
        if (x < 0) return false;
        p.Toca(x, y);
        return true;
    }
    // A waypoint's properties, as its context menu opens them: the waypoint selected, then the properties
    // command of the selection.
    void AbreBaliza(const char* nombre) {
        bool hallada = false;
        p.EnUI([&](TSarvikApp& app) {
            TBaliza* b = e2e::BalizaDeNombre(app, nombre);
            TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
            hallada = b && v;
            if (!hallada) return;
            v->SetObjetoSeleccionado(b, -1, true);
            app.ExecuteCommandById(COMANDA_PROPIEDADES);
        });
        ASSERT_TRUE(hallada) << "no waypoint " << nombre;
        ASSERT_TRUE(p.EsperaUI([&](TSarvikApp& app) { return Cargada(app) && TituloEs(app, nombre); }, kPasoMs))
            << "the properties of " << nombre << " did not open; on " << Titulo();
    }
    // The keyboard's layout and shift state, on the UI thread and from the driver.
    static std::pair<int, int> EstadoTecladoUI() {
        TPDAUIEngine* e = TPDAUIEngine::Current();
        auto* pagina = e ? dynamic_cast<TPageInputBox*>(e->TopPage()) : nullptr;
        TPDAUIEngineElementKeyboardBox* k = pagina ? pagina->kbbKeyboardBox : nullptr;
        return k ? std::pair<int, int>{k->layoutIndex, k->capitalKey ? int(k->capitalKey->pressed) : -1}
                 : std::pair<int, int>{-1, -1};
    }
    std::pair<int, int> EstadoTeclado() {
        std::pair<int, int> e;
        p.EnUI([&](TSarvikApp&) { e = EstadoTecladoUI(); });
        return e;
    }
    // The commands of the keys shown, for the failures' messages.
    std::string Teclas() {
        std::string t;
        p.EnUI([&](TSarvikApp& app) {
            auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(app.engine->TopPage());
            VectorP<TPDAUIEngineElement> todos(16, 16, false);
            if (caja) caja->CollectDescendants(todos, true);
            for (int i = 0; i < todos.Count(); ++i)
                if (todos[i] && dynamic_cast<TPDAUIEngineElementButton*>(todos[i]))
                    t += OpcTexto(todos[i]->onCommand) + " ";
        });
        return t;
    }
    // The rows as seen, for the failures' messages.
    std::string Resumen() {
        std::string t;
        for (const OpcFila& f : Filas())
            t += "\n  " + std::to_string(f.campo) + " [" + f.nombre + "] " + f.editor + " = [" + f.valor + "] [" +
                 f.detalle + "]";
        return t;
    }
    // What the row of that name shows on its face; "<none>" without one.
    std::string Detalle(const std::string& campo) {
        OpcFila f;
        return Fila(campo, f) ? f.detalle : std::string("<none>");
    }
    // The title the page shows.
    std::string Titulo() {
        std::string t;
        p.EnUI([&](TSarvikApp& app) {
            if (TPageProperties3* pp = OpcPaginaPropiedades(app))
                t = pp->lblTitle ? OpcTexto(pp->lblTitle->label) : std::string();
        });
        return t;
    }
    std::vector<OpcFila> Filas() {
        std::vector<OpcFila> v;
        p.EnUI([&](TSarvikApp& app) { v = OpcFilas(app); });
        return v;
    }
    bool FilaDeCampo(int campo, OpcFila& f) {
        for (const OpcFila& x : Filas())
            if (x.campo == campo) {
                f = x;
                return true;
            }
        return false;
    }
    bool Fila(const std::string& nombre, OpcFila& f) {
        for (const OpcFila& x : Filas())
            if (x.nombre == nombre) {
                f = x;
                return true;
            }
        return false;
    }
    // A tap in the middle of the row's tappable element; false when it has none. A page just come back to
    // still puts its rows back where they were (its scroll position is restored on a later tick): the tap waits
    // until the element stays where it is across an engine tick.
    bool TocaFila(const OpcFila& f) {
        int x = -1, y = -1;
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPasoMs);
        for (;;) {
            TRectIG antes, despues;
            bool hay = false;
            p.EnUI([&](TSarvikApp& app) {
                if (TPDAUIEngineElement* e = OpcTocable(app, f)) {
                    antes = e->GetScreenRect();
                    hay = true;
                }
            });
            if (!hay) return false;
            // Two turns of the UI thread: an engine tick has run between them.
            p.EnUI([](TSarvikApp&) {});
            p.EnUI([](TSarvikApp&) {});
            p.EnUI([&](TSarvikApp& app) {
                TUserControlProperties* g = OpcRejilla(app);
                TPDAUIEngineElementBox* caja = OpcCajaFila(g, f.campo);
                TPDAUIEngineElement* e = nullptr;
                if (caja && (f.editor == "checkbox" || f.editor == "combobox")) e = OpcEnFila(caja, "btnButton");
                if (caja && (f.editor == "textbox" || f.editor == "button")) e = OpcEditor(app, f.editor, f.campo);
                hay = e && e->visible;
                if (hay) despues = e->GetScreenRect();
            });
            if (!hay) return false;
            if (antes.top == despues.top && antes.left == despues.left) {
                x = (despues.left + despues.right) / 2;
                y = (despues.top + despues.bottom) / 2;
                break;
            }
            if (std::chrono::steady_clock::now() > fin) return false;
        }
        p.Toca(x, y);
        return true;
    }
    // Goes into the page (or group) of that name by its link row.
    void Entra(const std::string& nombre) {
        OpcFila f;
        ASSERT_TRUE(Fila(nombre, f)) << "no row " << nombre << " on " << Titulo();
        ASSERT_TRUE(TocaFila(f)) << nombre;
        ASSERT_TRUE(p.EsperaUI([&](TSarvikApp& app) { return Cargada(app) && TituloEs(app, nombre); }, kPasoMs))
            << "did not open " << nombre << "; on " << Titulo();
    }
    // Back one page, by the bottom bar's Back.
    void Vuelve() {
        const std::string antes = Titulo();
        ASSERT_TRUE(TocaBoton("cancel")) << "no Back on " << antes;
        ASSERT_TRUE(p.EsperaUI(
            [&](TSarvikApp& app) {
                TPageProperties3* pp = OpcPaginaPropiedades(app);
                return !pp || (Cargada(app) && OpcTexto(pp->lblTitle->label) != antes);
            },
            kPasoMs))
            << "Back did not leave " << antes;
    }

    // A check box: a tap ticks or unticks it, a second tap undoes it, then Space on its face does the same.
    void CasillaPorToqueYTecla(const OpcFila& f) {
        SCOPED_TRACE("check box " + f.nombre);
        const bool antes = f.valor == "1";
        for (bool esperado : {!antes, antes}) {
            ASSERT_TRUE(TocaFila(f));
            ASSERT_TRUE(EsperaMarcada(f.campo, esperado)) << "a tap did not " << (esperado ? "tick" : "untick");
        }
        for (bool esperado : {!antes, antes}) {
            // The face keeps the focus through the row's rebuild: Space works it again.
            p.Tecla(SDLK_SPACE);
            ASSERT_TRUE(EsperaMarcada(f.campo, esperado))
                << "Space did not " << (esperado ? "tick" : "untick") << "; the focus is on " << Foco();
        }
    }
    // A choice: a tap opens its list (or its chooser page) showing the value chosen, and Back closes it.
    void EleccionAbre(const OpcFila& f, std::string& pagina) {
        SCOPED_TRACE("choice " + f.nombre);
        // The values the field offers (a device list may offer none yet): the list shows as many.
        int valores = 0;
        p.EnUI([&](TSarvikApp& app) {
            TUserControlProperties* g = OpcRejilla(app);
            VectorP<TValCampo> v(10, 10, true);
            if (g && g->current && g->current->Hay_Lista_Campo(TEnumCampo(f.campo)) &&
                g->current->Get_Lista_Campo(nullptr, TEnumCampo(f.campo), v))
                valores = v.Count();
        });
        ASSERT_TRUE(TocaFila(f));
        std::string lista, titulo;
        int dibujados = -1; // the values a self-drawn list draws its entries from; -1 for a list of names
        ASSERT_TRUE(p.EsperaUI(
            [&](TSarvikApp& app) {
                TPDAUIEngineElementPage* arriba = app.engine->TopPage();
                if (OpcPaginaPropiedades(app) || arriba == app.rootPage) return false;
                pagina = typeid(*arriba).name();
                if (auto* c = dynamic_cast<TPageInputComboBox*>(arriba)) {
                    if (!c->lstItems || c->lstItems->items.Count() != valores) return false;
                    const TPDAUIEngineElementListBox::TListBoxItem* sel = c->lstItems->SelectedItem();
                    lista = sel ? OpcTexto(sel->label) : std::string("<none>");
                    titulo = c->lblTitle ? OpcTexto(c->lblTitle->label) : std::string("<none>");
                    if (auto* g = dynamic_cast<TGadgetElementoGPSAutoPintable*>(c->combo))
                        dibujados = g->DrawsSamples() ? g->values.Count() : -1;
                }
                return true;
            },
            kPasoMs))
            << "the choice opened nothing";
        // A list whose entries draw themselves (colours) draws every value it lists, not blank entries.
        if (dibujados >= 0) {
            EXPECT_EQ(dibujados, valores) << "entries without a value to draw";
        }
        // The list says what it chooses: the field's name, not the program's.
        if (!titulo.empty()) {
            EXPECT_EQ(titulo, f.nombre) << "the list's title";
        }
        if (!lista.empty() && lista != "<none>") {
            std::string valor = f.valor;
            valor.erase(0, valor.find_first_not_of(' '));
            EXPECT_EQ(lista, valor) << "the list does not select the value shown";
        }
        Cierra();
    }
    // A choice's list as the user sees it once its items are painted, as a golden frame; Back closes it.
    void ListaDorada(const OpcFila& f, const std::string& dorada) {
        SCOPED_TRACE("the list of " + f.nombre);
        ASSERT_TRUE(TocaFila(f));
        ASSERT_TRUE(p.EsperaUI(
            [&](TSarvikApp& app) {
                auto* c = dynamic_cast<TPageInputComboBox*>(app.engine->TopPage());
                if (!c || !c->lstItems || c->lstItems->items.Count() == 0) return false;
                const TRectIG& r = c->lstItems->items[0]->itemRect;
                return r.Width() > 0 && r.Height() > 0;
            },
            kPasoMs))
            << "the list did not open: " << Lista();
        ASSERT_NO_FATAL_FAILURE(p.Dorada(dorada));
        Cierra();
    }
    // A choice made: a tap on the row opens its list, a tap on the item whose label starts with the text
    // chooses it; the row then shows the item's label, which is returned.
    std::string Elige(const OpcFila& f, const std::string& inicio) {
        SCOPED_TRACE("choose " + inicio + " for " + f.nombre);
        std::string elegido;
        EXPECT_TRUE(TocaFila(f));
        int x = -1, y = -1;
        EXPECT_TRUE(p.EsperaUI(
            [&](TSarvikApp& app) {
                auto* c = dynamic_cast<TPageInputComboBox*>(app.engine->TopPage());
                if (!c || !c->lstItems) return false;
                for (int i = 0; i < c->lstItems->items.Count(); ++i) {
                    TPDAUIEngineElementListBox::TListBoxItem* it = c->lstItems->items[i];
                    if (OpcTexto(it->label).rfind(inicio, 0) != 0) continue;
                    c->lstItems->EnsureItemVisible(i);
                    // The cell where the last paint put the item, once it has been painted in view.
                    const TRectIG& r = it->itemRect;
                    if (r.Width() <= 0 || r.Height() <= 0) return false;
                    elegido = OpcTexto(it->label);
                    x = (r.left + r.right) / 2;
                    y = (r.top + r.bottom) / 2;
                    return true;
                }
                return false;
            },
            kPasoMs))
            << "no item " << inicio << " in the list: " << Lista();
        if (x < 0) return elegido;
        p.Toca(x, y);
        std::string visto;
        EXPECT_TRUE(p.EsperaUI(
            [&](TSarvikApp& app) {
                auto* c = dynamic_cast<TPDAUIEngineElementComboBox*>(OpcEditor(app, "combobox", f.campo));
                visto = c ? OpcTexto(c->value) : std::string("<none>");
                return Cargada(app) && visto == elegido;
            },
            kPasoMs))
            << "the row shows " << visto;
        return elegido;
    }
    // The items of the list on top, for the failures' messages.
    std::string Lista() {
        std::string t;
        p.EnUI([&](TSarvikApp& app) {
            if (auto* c = dynamic_cast<TPageInputComboBox*>(app.engine->TopPage()))
                for (int i = 0; c->lstItems && i < c->lstItems->items.Count(); ++i)
                    t += "[" + OpcTexto(c->lstItems->items[i]->label) + "]";
        });
        return t;
    }
    // Closes the page on top by its cancel or Back, else by Escape, back to the properties page.
    void Cierra() {
        if (!TocaBoton("cancel")) p.Tecla(SDLK_ESCAPE);
        ASSERT_TRUE(p.EsperaUI([&](TSarvikApp& app) { return Cargada(app); }, kPasoMs)) << "did not come back";
    }
    // A number field: a tap opens the keyboard page on its digits; the value typed back key by key is shown.
    void NumeroPorTeclado(const OpcFila& f, const std::string& tecleado, const std::string& esperado) {
        SCOPED_TRACE("number " + f.nombre);
        ASSERT_TRUE(TocaFila(f));
        ASSERT_TRUE(
            p.EsperaUI([](TSarvikApp& app) { return dynamic_cast<TPageInputBox*>(app.engine->TopPage()); }, kPasoMs))
            << "no keyboard page";
        ASSERT_NO_FATAL_FAILURE(Teclea(tecleado));
        ASSERT_TRUE(TocaBoton("ok"));
        std::string visto;
        ASSERT_TRUE(p.EsperaUI(
            [&](TSarvikApp& app) {
                auto* t = dynamic_cast<TPDAUIEngineElementTextBox*>(OpcEditor(app, "textbox", f.campo));
                visto = t ? OpcTexto(t->value) : std::string("<none>");
                return Cargada(app) && visto == esperado;
            },
            kPasoMs))
            << "shows " << visto << " after typing " << tecleado;
    }
    // Types the text on the keyboard page by taps: each character's key on the layout showing it (the
    // layout switch tapped until one does), the space bar, the shift key for a letter of the other case.
    void Teclea(const std::string& utf8) {
        DUString u(utf8.c_str(), -1, 65001);
        std::u16string escrito;
        for (const char16_t* c = u.c_str(); *c; ++c) {
            const char16_t ch = *c;
            const std::string comanda = ch == u' ' ? "space" : "key" + std::to_string(int(ch));
            bool tocada = false;
            for (int vuelta = 0; vuelta < 8 && !tocada; ++vuelta) {
                tocada = p.TocaComando(comanda.c_str());
                if (tocada) break;
                // The same letter in the other case: the shift key turns it; else the next layout. Each tap
                // is waited for until the keyboard shows its effect.
                const char16_t otra = char16_t(ch ^ 0x20);
                const std::pair<int, int> antes = EstadoTeclado();
                if (CaseCambiable(ch) && Visible("key" + std::to_string(int(otra)))) {
                    ASSERT_TRUE(p.TocaComando("capital"));
                } else {
                    ASSERT_TRUE(p.TocaComando("changeview")) << "no layout switch";
                }
                ASSERT_TRUE(p.EsperaUI([&](TSarvikApp&) { return EstadoTecladoUI() != antes; }, kPasoMs))
                    << "the keyboard did not change";
                ASSERT_TRUE(EsperaTeclado());
            }
            ASSERT_TRUE(tocada) << "no key for character " << int(ch) << "; keys shown: " << Teclas();
            escrito += ch;
            std::string visto;
            ASSERT_TRUE(p.EsperaUI(
                [&](TSarvikApp& app) {
                    auto* pagina = dynamic_cast<TPageInputBox*>(app.engine->TopPage());
                    if (!pagina || !pagina->txtValue) return false;
                    DUString v;
                    v << pagina->txtValue->value;
                    visto = OpcTexto(pagina->txtValue->value);
                    return std::u16string(v.c_str()) == escrito;
                },
                kPasoMs))
                << "the text reads " << visto;
            ASSERT_TRUE(EsperaTeclado());
        }
    }

    Programa& p;

    // What has the focus, for the failures' messages.
    std::string Foco() {
        std::string f = "nothing";
        p.EnUI([&](TSarvikApp& app) {
            TPDAUIEngineElementPage* arriba = app.engine->TopPage();
            if (TPDAUIEngineElement* e = arriba ? arriba->focused : nullptr)
                f = OpcTexto(e->typeName) + " id " + OpcTexto(e->id) + " name " + OpcTexto(e->name);
        });
        return f;
    }

private:
    static bool CaseCambiable(char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
               (c >= 0xC0 && c <= 0xFE && c != 0xD7 && c != 0xF7);
    }
    bool Visible(const std::string& comanda) {
        bool si = false;
        p.EnUI(
            [&](TSarvikApp& app) { si = Programa::BuscaComando(app.engine->TopPage(), comanda.c_str()) != nullptr; });
        return si;
    }
    // The keyboard has rebuilt its keys after the last one: it queues the rebuild as an engine command, which
    // the engine's tick runs before the driver's calls; two calls make sure a tick has passed.
    bool EsperaTeclado() {
        return p.EnUI([](TSarvikApp&) {}) && p.EnUI([](TSarvikApp&) {});
    }
    // The properties page is on top with its rows built.
    static bool Cargada(TSarvikApp& app) {
        TUserControlProperties* g = OpcRejilla(app);
        return g && g->boxFields && !g->closing && app.engine->TopPage() == g->GetPage();
    }
    static bool TituloEs(TSarvikApp& app, const std::string& t) {
        TPageProperties3* pp = OpcPaginaPropiedades(app);
        return pp && pp->lblTitle && OpcTexto(pp->lblTitle->label) == t;
    }
    bool EsperaMarcada(int campo, bool marcada) {
        return p.EsperaUI(
            [&](TSarvikApp& app) {
                auto* c = dynamic_cast<TPDAUIEngineElementCheckBox*>(OpcEditor(app, "checkbox", campo));
                return Cargada(app) && c && (c->checked != 0) == marcada;
            },
            kPasoMs);
    }
};

// ---- The walk

// What a walk worked, by kind.
struct OpcCuenta {
    int casillas = 0, elecciones = 0, numeros = 0;
    std::vector<std::string> paginas;
};

// Each row says what it is, once: a name of its own on its page, never a placeholder.
void OpcCadaFilaSeNombraUnaVez(const std::vector<OpcFila>& filas) {
    std::set<std::string> nombres;
    for (const OpcFila& f : filas) {
        if (f.editor.empty()) continue;
        EXPECT_FALSE(f.nombre.empty() || f.nombre == "-") << "row " << f.campo << " has no name";
        EXPECT_TRUE(nombres.insert(f.nombre).second) << "two rows read " << f.nombre;
    }
}

// Walks the rows of the page on top; pages inside it (link rows) are walked too, down to the given depth.
void OpcRecorre(Opciones& o, int profundidad, OpcCuenta& cuenta) {
    const std::string pagina = o.Titulo();
    SCOPED_TRACE("page " + pagina);
    cuenta.paginas.push_back(pagina);
    const std::vector<OpcFila> filas = o.Filas();
    OpcCadaFilaSeNombraUnaVez(filas);
    for (const OpcFila& f : filas) {
        if (f.editor == "checkbox") {
            ASSERT_NO_FATAL_FAILURE(o.CasillaPorToqueYTecla(f));
            ++cuenta.casillas;
        } else if (f.editor == "combobox") {
            std::string abierta;
            ASSERT_NO_FATAL_FAILURE(o.EleccionAbre(f, abierta));
            ++cuenta.elecciones;
        } else if (f.editor == "textbox" && f.digitos && !f.valor.empty()) {
            // The value typed back as it stands: the walk changes nothing.
            ASSERT_NO_FATAL_FAILURE(o.NumeroPorTeclado(f, f.valor, f.valor));
            ++cuenta.numeros;
        } else if (f.editor == "button" && profundidad > 0) {
            OpcFila enlace;
            bool esEnlace = false;
            o.p.EnUI([&](TSarvikApp& app) {
                TPDAUIEngineElement* b = OpcEditor(app, "button", f.campo);
                esEnlace = b && OpcTexto(b->onCommand) == "showElement" && b->enabled;
            });
            if (!esEnlace) continue;
            ASSERT_NO_FATAL_FAILURE(o.Entra(f.nombre));
            ASSERT_NO_FATAL_FAILURE(OpcRecorre(o, profundidad - 1, cuenta));
            ASSERT_NO_FATAL_FAILURE(o.Vuelve());
        }
    }
}

TEST(E2eOptions, EveryChoiceOpensEveryBoxTicksByTapAndKeyAndEveryNumberTakesTheKeyboardsDigits) {
    e2e::CasaDemo casa;
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea"));
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            Opciones o(p);
            ASSERT_NO_FATAL_FAILURE(o.Abre());
            OpcCuenta cuenta;
            ASSERT_NO_FATAL_FAILURE(OpcRecorre(o, 2, cuenta));
            const std::vector<std::string>& vistos = cuenta.paginas;
            for (const char* pagina :
                 {"Options", "Maps", "GPS", "Track recording", "Waypoints", "Units and coordinates", "Display",
                  "Routing", "Online accounts", "Folders", "Alarms", "Profiles"})
                EXPECT_NE(std::find(vistos.begin(), vistos.end(), pagina), vistos.end()) << pagina << " not walked";
            // A walk that stopped recognising rows would pass on nothing: the shipped pages hold this many.
            EXPECT_GE(cuenta.casillas, 30);
            EXPECT_GE(cuenta.elecciones, 30);
            EXPECT_GE(cuenta.numeros, 10);
            std::printf("Walked %zu option pages: %d check boxes, %d choices, %d number fields\n", vistos.size(),
                        cuenta.casillas, cuenta.elecciones, cuenta.numeros);
            p.Cierra();
        });
        EXPECT_TRUE(programa.Iniciado());
    });
}

// ---- The settings a user changes first, kept and in effect after a restart

enum class OpcTipo { kEleccion, kCasilla, kNumero };

struct OpcCambio {
    const char* pagina;
    const char* campo;
    OpcTipo tipo;
    const char* valor;    // the start of the item's label; "1" or "0"; the text typed
    const char* visto;    // what the row shows afterwards, and again after the restart
    const char* clave;    // the profile's key, "section/key"
    const char* guardado; // its stored value
};

// In the order a user goes: the distance unit first, so that the distance typed later is in miles.
const OpcCambio kOpcCambios[] = {
    {"Units and coordinates", "Speed", OpcTipo::kEleccion, "MPH", "MPH", "Units/Unidad_Velocidad", "2"},
    {"Units and coordinates", "Distance", OpcTipo::kEleccion, "Mi", "Mi", "Units/Unidad_Distancia", "2"},
    {"Units and coordinates", "Coordinate system", OpcTipo::kEleccion, "UTM", "UTM", "Coordenadas/Sistema", "0"},
    {"Routing", "Route algorithm", OpcTipo::kEleccion, "Fastest", "Fastest", "Rutas/Algorithm_Shortest_Route", "0"},
    {"Routing", "Automatic routing", OpcTipo::kCasilla, "1", "1", "TiempoReal/AutoRouting", "1"},
    // A quarter of a mile, kept in metres.
    {"Routing", "End of navigation distance", OpcTipo::kNumero, "0.25", "0.250", "Rutas/End_Navigation_Dist",
     "402.3427124023"},
};

// The value of key= in [section] of the profile's text; "<none>" when it has none.
std::string OpcAjuste(const std::string& ini, const std::string& seccionClave) {
    const std::string seccion = "[" + seccionClave.substr(0, seccionClave.find('/')) + "]";
    const std::string clave = seccionClave.substr(seccionClave.find('/') + 1) + "=";
    size_t s = ini.find(seccion);
    if (s == std::string::npos) return "<none>";
    const size_t fin = ini.find("\n[", s);
    for (size_t p = ini.find('\n', s); p != std::string::npos && p < fin; p = ini.find('\n', p + 1))
        if (ini.compare(p + 1, clave.size(), clave) == 0) {
            const size_t eol = ini.find_first_of("\r\n", p + 1 + clave.size());
            return ini.substr(p + 1 + clave.size(), eol - p - 1 - clave.size());
        }
    return "<none>";
}

// Coordinates written in degrees (the program writes the degree as the ordinal sign "º").
bool OpcEnGrados(const std::string& t) {
    return t.find("\xC2\xBA") != std::string::npos || t.find("\xC2\xB0") != std::string::npos;
}

TEST(E2eOptions, ChangedSettingsAreInTheProfileAndInEffectAfterARestart) {
    e2e::CasaDemo casa;
    const std::string nmea = std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea";
    // The first run: the user changes them.
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(nmea));
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            Opciones o(p);
            // The coordinates of a waypoint in degrees, as the demonstration starts.
            ASSERT_NO_FATAL_FAILURE(o.AbreBaliza(kBaliza));
            const std::string grados = o.Detalle("Coordinates");
            EXPECT_TRUE(OpcEnGrados(grados)) << "not in degrees: " << grados << o.Resumen();
            ASSERT_NO_FATAL_FAILURE(o.Vuelve());
            ASSERT_NO_FATAL_FAILURE(o.Abre());
            for (const OpcCambio& c : kOpcCambios) {
                SCOPED_TRACE(std::string(c.pagina) + " / " + c.campo);
                if (o.Titulo() != c.pagina) {
                    if (o.Titulo() != "Options") {
                        ASSERT_NO_FATAL_FAILURE(o.Vuelve());
                    }
                    ASSERT_NO_FATAL_FAILURE(o.Entra(c.pagina));
                }
                OpcFila f;
                ASSERT_TRUE(o.Fila(c.campo, f));
                if (c.tipo == OpcTipo::kEleccion) {
                    const std::string elegido = o.Elige(f, c.valor);
                    EXPECT_EQ(elegido.rfind(c.visto, 0), 0u) << elegido;
                } else if (c.tipo == OpcTipo::kCasilla) {
                    if (f.valor != c.valor) {
                        ASSERT_TRUE(o.TocaFila(f));
                    }
                    ASSERT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                        auto* b = dynamic_cast<TPDAUIEngineElementCheckBox*>(OpcEditor(app, "checkbox", f.campo));
                        return b && (b->checked ? "1" : "0") == std::string(c.visto);
                    }));
                } else {
                    ASSERT_NO_FATAL_FAILURE(o.NumeroPorTeclado(f, c.valor, c.visto));
                }
            }
            // Back to the map: the options end with the engine, which stores them.
            for (int i = 0; i < 3 && !o.Titulo().empty() && o.Titulo() != "Options"; ++i) {
                ASSERT_NO_FATAL_FAILURE(o.Vuelve());
            }
            ASSERT_NO_FATAL_FAILURE(o.Vuelve());
            ASSERT_TRUE(p.EsperaUI([](TSarvikApp& app) { return app.engine->TopPage() == app.rootPage; }));
            p.Cierra();
        });
        EXPECT_TRUE(programa.Iniciado());
    });
    // The user's profile file first (the settings kept per profile), then the settings file.
    const std::string principal = casa.Ini();
    const std::string perfil = OpcAjuste(principal, "TiempoReal/Profile");
    char nombre[32];
    std::snprintf(nombre, sizeof nombre, "gps%02d.ini", perfil == "<none>" ? 1 : std::atoi(perfil.c_str()));
    const std::string ini = test_support::Slurp(casa.inst.datos + "/" + nombre) + principal;
    for (const OpcCambio& c : kOpcCambios)
        EXPECT_EQ(OpcAjuste(ini, c.clave), c.guardado) << c.clave << " in the profile " << nombre;

    // The second run on the same home: the values are shown again and in effect.
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(nmea));
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            // The data bar's speed in miles per hour once the receiver gives fixes.
            ASSERT_TRUE(gps.EnviaHastaFix(3));
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                auto* raiz = dynamic_cast<TPDAUIEngineElementBox*>(app.rootPage);
                VectorP<TPDAUIEngineElement> todos(16, 16, false);
                if (raiz) raiz->CollectDescendants(todos, true);
                for (int i = 0; i < todos.Count(); ++i)
                    if (todos[i] && todos[i]->visible && OpcTexto(todos[i]->label) == "MPH") return true;
                return false;
            })) << "no speed in miles per hour on the map";

            // Automatic routing: going to a place gives a road route. The call returns once the navigation
            // start's preview is answered: it waits beside the driver, which answers it.
            std::thread ve([&] {
                p.EnUI(
                    [](TSarvikApp& app) {
                        TGeoCode lugar;
                        lugar.nombre = "Avenue des Papalins";
                        lugar.coord.De_Doubles(kCasaLon, kCasaLat);
                        app.engineInterface.Moving_Map_Goto_Geocode(lugar);
                    },
                    e2e::kArranqueMs);
            });
            const bool respondida = e2e::AceptaInicioNavegacion(p);
            ve.join();
            ASSERT_TRUE(respondida) << "the navigation start was not answered\n" << casa.Log();
            int puntos = -1;
            bool porCarretera = false;
            // The live navigation takes the routing thread's answer at a fix: the receiver goes on giving them.
            const auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRutaMs);
            while (!(porCarretera && puntos > 2) && std::chrono::steady_clock::now() < hasta) {
                gps.Envia(1);
                p.EnUI([&](TSarvikApp& app) {
                    TRuta* r = e2e::RutaSeguida(app);
                    puntos = r ? r->NumPuntos() : -1;
                    porCarretera = r && r->Get_Tramos_OnRoad() != nullptr;
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            EXPECT_TRUE(porCarretera && puntos > 2)
                << "no road route to the place: " << puntos << " points, on road " << porCarretera << "\n"
                << casa.Log();

            // The coordinates of a waypoint in the system chosen: UTM in place of degrees.
            Opciones o(p);
            ASSERT_NO_FATAL_FAILURE(o.AbreBaliza(kBaliza));
            const std::string coordenadas = o.Detalle("Coordinates");
            EXPECT_FALSE(OpcEnGrados(coordenadas)) << "still degrees: " << coordenadas;
            EXPECT_NE(coordenadas.find("32"), std::string::npos) << "not in Monaco's UTM zone 32: " << coordenadas;
            ASSERT_NO_FATAL_FAILURE(o.Vuelve());

            // The options show the values chosen.
            ASSERT_NO_FATAL_FAILURE(o.Abre());
            for (const OpcCambio& c : kOpcCambios) {
                SCOPED_TRACE(std::string(c.pagina) + " / " + c.campo);
                if (o.Titulo() != c.pagina) {
                    if (o.Titulo() != "Options") {
                        ASSERT_NO_FATAL_FAILURE(o.Vuelve());
                    }
                    ASSERT_NO_FATAL_FAILURE(o.Entra(c.pagina));
                }
                OpcFila f;
                ASSERT_TRUE(o.Fila(c.campo, f));
                EXPECT_EQ(f.valor.rfind(c.visto, 0), 0u) << f.valor;
                // The page of units as the user left it: its golden frame.
                if (c.campo == std::string("Speed")) {
                    ASSERT_NO_FATAL_FAILURE(p.Dorada("options_units_800x480"));
                    // The speed's list, titled with the field's name.
                    ASSERT_NO_FATAL_FAILURE(o.ListaDorada(f, "options_speed_list_800x480"));
                }
            }
            p.Cierra();
        });
        EXPECT_TRUE(programa.Iniciado());
    });
}

// ---- A long page dragged

// Where the rows of the page on top lie against its scrolling box, and how far the box is scrolled.
struct OpcVista {
    TRectIG caja;                                      // the view of the rows' box on the screen
    float posicion = -1.0f;                            // its scroll position
    bool quieta = false;                               // no finger on it, not scrolling on by itself
    std::string barra;                                 // the bar's state, for the failures' messages
    std::vector<std::pair<OpcFila, TRectIG>> casillas; // the check box rows and their faces on the screen
    TRectIG ultima;                                    // the last row on the screen
};

OpcVista OpcMira(TSarvikApp& app) {
    OpcVista v;
    TUserControlProperties* g = OpcRejilla(app);
    if (!g || !g->boxFields || !g->boxFields->scrollBar) return v;
    TPDAUIEngineScrollBarBase* barra = g->boxFields->scrollBar;
    // A scrolling box's rectangle moves with its content: the view is where it lies unscrolled.
    v.posicion = barra->position;
    v.caja = g->boxFields->GetScreenRect();
    v.caja.top += int(v.posicion);
    v.caja.bottom += int(v.posicion);
    v.quieta = !barra->IsScrolling() && !barra->pressed;
    v.barra = "dragging " + std::to_string(barra->dragging) + " scrolling " + std::to_string(barra->IsScrolling()) +
              " pressed " + std::to_string(barra->pressed) + " content " + std::to_string(barra->contentHeight) +
              " view " + std::to_string(barra->viewHeight);
    for (const OpcFila& f : OpcFilas(app)) {
        TPDAUIEngineElementBox* fila = OpcCajaFila(g, f.campo);
        if (!fila) continue;
        v.ultima = fila->GetScreenRect();
        TPDAUIEngineElement* cara = OpcEnFila(fila, "btnButton");
        if (f.editor == "checkbox" && cara && cara->visible) v.casillas.emplace_back(f, cara->GetScreenRect());
    }
    return v;
}

bool OpcDentro(const TRectIG& r, const TRectIG& caja) {
    return r.top >= caja.top && r.bottom <= caja.bottom;
}

// A long option page scrolls under a finger dragged up it, as the lists do: the last row comes into view, and a
// tap after the drag ticks the box under the finger, not the one the drag started on nor one that was there
// before the page moved.
TEST(E2eOptions, ALongPageScrollsByADragAndATapAfterItTicksTheBoxUnderTheFinger) {
    e2e::CasaDemo casa;
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea"));
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            Opciones o(p);
            ASSERT_NO_FATAL_FAILURE(o.Abre());
            // The first page whose last row and some check box lie below the view at the start.
            OpcVista v;
            std::string pagina;
            for (const char* nombre : {"Display", "GPS", "Track recording", "Routing", "Maps", "Waypoints"}) {
                ASSERT_NO_FATAL_FAILURE(o.Entra(nombre));
                p.EnUI([&](TSarvikApp& app) { v = OpcMira(app); });
                const bool larga = !OpcDentro(v.ultima, v.caja) &&
                                   std::any_of(v.casillas.begin(), v.casillas.end(),
                                               [&](const auto& c) { return c.second.top >= v.caja.bottom; });
                if (larga) {
                    pagina = nombre;
                    break;
                }
                ASSERT_NO_FATAL_FAILURE(o.Vuelve());
            }
            ASSERT_FALSE(pagina.empty()) << "no option page is longer than the screen";
            SCOPED_TRACE("page " + pagina);
            const std::vector<OpcFila> antes = o.Filas();
            const uint32_t id = p.Ventana();
            // Drags up the middle of the rows, each waited for until the page is at rest, until the last row
            // shows (a bounded number: each drag moves the page by more than half its height).
            const int x = (v.caja.left + v.caja.right) / 2;
            const int desde = v.caja.top + v.caja.Height() * 4 / 5, hasta = v.caja.top + v.caja.Height() / 5;
            for (int arrastre = 0; arrastre < 8 && !OpcDentro(v.ultima, v.caja); ++arrastre) {
                const float posicion = v.posicion;
                test_support::PushMouseMotion(id, 0, x, desde);
                test_support::PushMouseButton(id, true, SDL_BUTTON_LEFT, x, desde);
                constexpr int kPasos = 8;
                for (int k = 1; k <= kPasos; ++k)
                    test_support::PushMouseMotion(id, SDL_BUTTON_LMASK, x, desde + (hasta - desde) * k / kPasos);
                test_support::PushMouseButton(id, false, SDL_BUTTON_LEFT, x, hasta);
                ASSERT_TRUE(p.EsperaUI(
                    [&](TSarvikApp& app) {
                        v = OpcMira(app);
                        return v.quieta && v.posicion > posicion;
                    },
                    kPasoMs))
                    << "drag " << arrastre << " did not scroll the page: at " << v.posicion << " from " << posicion
                    << "; " << v.barra;
            }
            EXPECT_TRUE(OpcDentro(v.ultima, v.caja)) << "the last row is still out of view";
            // The drags worked nothing: every row shows what it showed before.
            std::vector<OpcFila> despues = o.Filas();
            ASSERT_EQ(despues.size(), antes.size());
            for (size_t i = 0; i < antes.size(); ++i)
                EXPECT_EQ(despues[i].valor, antes[i].valor) << "a drag changed " << antes[i].nombre;
            // A tap on the lowest check box in view, where the page now shows it.
            const auto casilla = std::find_if(v.casillas.rbegin(), v.casillas.rend(),
                                              [&](const auto& c) { return OpcDentro(c.second, v.caja); });
            ASSERT_NE(casilla, v.casillas.rend()) << "no check box in view after the drags";
            const OpcFila tocada = casilla->first;
            SCOPED_TRACE("check box " + tocada.nombre);
            p.Toca((casilla->second.left + casilla->second.right) / 2,
                   (casilla->second.top + casilla->second.bottom) / 2);
            const std::string esperado = tocada.valor == "1" ? "0" : "1";
            ASSERT_TRUE(p.EsperaUI(
                [&](TSarvikApp& app) {
                    auto* c = dynamic_cast<TPDAUIEngineElementCheckBox*>(OpcEditor(app, "checkbox", tocada.campo));
                    return c && (c->checked ? "1" : "0") == esperado;
                },
                kPasoMs))
                << "the tap did not work the box under it";
            despues = o.Filas();
            ASSERT_EQ(despues.size(), antes.size());
            for (size_t i = 0; i < antes.size(); ++i) {
                if (antes[i].campo == tocada.campo) continue;
                EXPECT_EQ(despues[i].valor, antes[i].valor) << "the tap changed " << antes[i].nombre;
            }
            p.Cierra();
        });
        EXPECT_TRUE(programa.Iniciado());
    });
}

// ---- The general keyboard

// The waypoint's name and icon fields (by number: the rows are named in the user's language).
constexpr int kCampoNombre = CAMPO_NOMBRE_BALIZA;
constexpr int kCampoIcono = CAMPO_ICONO_BALIZA;

TEST(E2eOptions, ASpanishNameWithAnAccentAndADigitIsTypedByTapsAlone) {
    e2e::CasaDemo casa;
    casa.Ajuste("General", "num_idioma", "1");
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea"));
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            Opciones o(p);
            ASSERT_NO_FATAL_FAILURE(o.AbreBaliza(kBaliza));
            ASSERT_NO_FATAL_FAILURE(p.Dorada("options_waypoint_es_800x480"));
            // The page reads well: each row named once, no line of the element's name under the title that
            // already says it.
            OpcCadaFilaSeNombraUnaVez(o.Filas());
            bool lineaElemento = true;
            p.EnUI([&](TSarvikApp& app) {
                TPageProperties3* pp = OpcPaginaPropiedades(app);
                lineaElemento = pp && pp->lblCurrentElement && pp->lblCurrentElement->visible;
            });
            EXPECT_FALSE(lineaElemento) << "a stray line names the waypoint again";
            // The icon row shows the waypoint's icon; a tap opens the icon chooser on it, in pictures.
            OpcFila icono;
            ASSERT_TRUE(o.FilaDeCampo(kCampoIcono, icono)) << o.Resumen();
            const TDibIG* cara = nullptr;
            p.EnUI([&](TSarvikApp& app) {
                TPDAUIEngineElement* b = OpcEnFila(OpcCajaFila(OpcRejilla(app), kCampoIcono), "btnButton");
                cara = b && b->visible ? b->imageBitmap : nullptr;
            });
            EXPECT_NE(cara, nullptr) << "the icon row shows no picture";
            ASSERT_TRUE(o.TocaFila(icono));
            int imagenes = 0;
            bool elegida = false;
            ASSERT_TRUE(p.EsperaUI(
                [&](TSarvikApp& app) {
                    auto* c = dynamic_cast<TPageInputComboBox*>(app.engine->TopPage());
                    if (!c || !c->lstItems || c->lstItems->items.Count() == 0) return false;
                    imagenes = 0;
                    for (int i = 0; i < c->lstItems->items.Count(); ++i)
                        imagenes += c->lstItems->items[i]->image ? 1 : 0;
                    const TPDAUIEngineElementListBox::TListBoxItem* sel = c->lstItems->SelectedItem();
                    elegida = sel && sel->image;
                    return true;
                },
                kPasoMs))
                << "the icon row opened no chooser";
            EXPECT_GT(imagenes, 10) << "the chooser shows no pictures";
            EXPECT_TRUE(elegida) << "the chooser does not select the waypoint's icon";
            ASSERT_NO_FATAL_FAILURE(o.Cierra());
            OpcFila nombre;
            ASSERT_TRUE(o.FilaDeCampo(kCampoNombre, nombre)) << o.Resumen();
            ASSERT_TRUE(o.TocaFila(nombre));
            ASSERT_TRUE(p.EsperaUI([](TSarvikApp& app) { return dynamic_cast<TPageInputBox*>(app.engine->TopPage()); },
                                   kPasoMs))
                << "no keyboard page";
            // The Spanish letters: the Ñ on the middle row, the shift and back keys among the letters.
            bool enye = false;
            p.EnUI([&](TSarvikApp& app) { enye = Programa::BuscaComando(app.engine->TopPage(), "key209") != nullptr; });
            EXPECT_TRUE(enye) << "no key for the capital N with tilde";
            // The caret blinks every half second, so a frame of the page settles only by chance on a loaded
            // machine: once the text box has the focus, its blink is held for the frame (typing restarts it).
            ASSERT_TRUE(p.EsperaUI(
                [](TSarvikApp& app) {
                    auto* pagina = dynamic_cast<TPageInputBox*>(app.engine->TopPage());
                    TPDAUIEngineElementTextBox* t = pagina ? pagina->txtValue : nullptr;
                    if (!t || !t->IsFocused()) return false;
                    t->StopTimer();
                    t->caretVisible = 1;
                    t->RequestRepaint();
                    return true;
                },
                kPasoMs))
                << "the name's text box never took the focus";
            ASSERT_NO_FATAL_FAILURE(p.Dorada("options_keyboard_es_800x480"));
            // The name typed over the one selected: a capital, the shift, small letters, the accented e of the
            // symbols page, the space bar and a digit.
            ASSERT_NO_FATAL_FAILURE(o.Teclea("Jos\xC3\xA9 7"));
            // OK tapped again while the keyboard page stays (a tap on a loaded machine may land too early).
            ASSERT_TRUE(e2e::TocaHasta([&] { return o.TocaBoton("ok"); },
                                       [&] {
                                           bool cerrada = false;
                                           p.EnUI([&](TSarvikApp& app) {
                                               cerrada = !dynamic_cast<TPageInputBox*>(app.engine->TopPage());
                                           });
                                           return cerrada;
                                       }))
                << "the keyboard page did not take OK";
            std::string visto;
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                auto* t = dynamic_cast<TPDAUIEngineElementTextBox*>(OpcEditor(app, "textbox", kCampoNombre));
                visto = t ? OpcTexto(t->value) : std::string("<none>");
                return e2e::BalizaDeNombre(app, "Jos\xC3\xA9 7") != nullptr && visto == "Jos\xC3\xA9 7";
            })) << "the waypoint's name reads "
                << visto;
            p.Cierra();
        });
        EXPECT_TRUE(programa.Iniciado());
    });
}

} // namespace
