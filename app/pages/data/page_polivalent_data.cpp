// The data-field pages (see page_polivalent_data.h).
#include "app/pages/data/page_polivalent_data.h"

#include <string>

#include "app/application/data_page_list.h"
#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/menu.h"
#include "app/elements/slider_box.h"
#include "app/elements/user_controls.h"
#include "app/navpages/data_field_item.h"
#include "app/pages/data/page_data_choosers.h"
#include "app/navpages/map_controls_services.h"
#include "app/navpages/profile_chart.h"
#include "app/uiengine/core/engine.h"
#include "model/commands/commands.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"

namespace {

// Turns the stored list of data-page items into a slider of cards cloned from hidden templates,
// and runs the commands that flip, edit and zoom those cards. Load finds the templates and the
// stored card number, BuildCards makes the cards, then RefreshButtons corrects the number and
// writes the title. Entry 0 of Items() is no card: the code pairs card i with entry i + 1. The
// slider's layoutCardIndex is the current card, copied to the configuration on a flip. Commands
// arrive in OnCommand, which hands the longer ones to private methods.
constexpr char kClaseRanura[] = "fieldContainer";
constexpr char kTagGrafica[] = "usercontrol/usercontrolGraficas_2011B";
constexpr char kTituloDefecto[] = "{H166}";
// Fields whose items show no units label; the compass field's item is drawn on yellow.
const TColorIG kAmarillo(255, 255, 0);

// Gives 0 for an argument that is absent or held as a type other than int64_t, so both flags of
// the maker are optional.
int64_t IntPagePolivalentData(const TArgsPagina& a, size_t i) {
    return i < a.size() && std::holds_alternative<int64_t>(a[i]) ? std::get<int64_t>(a[i]) : 0;
}

TPDAUIEngineElementPage* CreaPaginaDatos(TSarvikApp& app, const TArgsPagina& a) {
    auto* p = new TPagePolivalentData(app);
    p->showFirst = IntPagePolivalentData(a, 0) != 0;
    p->showLast = IntPagePolivalentData(a, 1) != 0;
    return p;
}

void Oculta(TPDAUIEngineElement* e) {
    if (e) e->visible = 0;
}

// The shown and enabled elements under e, in document order (a hidden or disabled box hides its subtree).
void Activos(TPDAUIEngineElement* e, std::vector<TPDAUIEngineElement*>& out) {
    if (!e || !e->visible || !e->enabled) return;
    out.push_back(e);
    if (auto* b = dynamic_cast<TPDAUIEngineElementBox*>(e))
        for (int i = 0; i < b->GetChildCount(); ++i)
            Activos(b->ChildAt(i), out);
}

// Every element of class kClaseRanura under e, in document order.
void Ranuras(TPDAUIEngineElement* e, std::vector<TPDAUIEngineElementBox*>& out) {
    auto* b = dynamic_cast<TPDAUIEngineElementBox*>(e);
    if (!b) return;
    if (b->className == kClaseRanura) out.push_back(b);
    // The walk goes on into a matching box too, so a slot nested in another slot is listed after
    // its container.
    for (int i = 0; i < b->GetChildCount(); ++i)
        Ranuras(b->ChildAt(i), out);
}

} // namespace

TPagePolivalentData::TPagePolivalentData(TSarvikApp& app) : TPDAUIEngineElementPage(kPagina), app(app) {}

TPagePolivalentData::~TPagePolivalentData() {
    StopTimer(); // while the page is whole: the engine forgets its timer
}

TstringConfig* TPagePolivalentData::TrainingSetting() {
    return app.engineInterface.GetTrainingConfig();
}

// The training text goes last: after 3 stored entries it is entry 3, hence card 2. An empty text
// adds nothing, so it never makes a blank card.
std::vector<std::string> TPagePolivalentData::Items() {
    std::vector<std::string> items = PartesListaDatos(AjusteListaPaginasDatos().c_str(), ';');
    if (TstringConfig* t = TrainingSetting()) {
        const std::string texto = t->c_str();
        if (!texto.empty()) items.push_back(texto);
    }
    return items;
}

bool TPagePolivalentData::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                               TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // With a node or a stream the base class does the whole load; the templates, cards and timer
    // below belong to the load by page name only.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPagina);
    lblTitle = FindElementById("lblTitle", true);
    boxSlider = dynamic_cast<TPDAUIEngineElementSliderBox*>(FindElementById("boxSlider", true));
    // The layouts stay in the page only as patterns to clone. They are hidden here, and BuildCards
    // makes each clone visible again.
    for (int n = 0; n < kLayouts; ++n) {
        layouts[n] = FindElementById(("boxPageTemplate" + std::to_string(n)).c_str(), true);
        Oculta(layouts[n]);
    }
    boxFieldTemplate = FindElementById("boxFieldTemplate", true);
    Oculta(boxFieldTemplate);
    ctmContextMenu = FindElementById("ctmContextMenu", true);
    pageIndicator = dynamic_cast<TUserControlPageIndicator*>(FindElementById("usercontrolPageIndicator", false));
    bottomBar = dynamic_cast<TUserControlBottomBar*>(FindElementById("usercontrolBottomBar", false));
    // Classic skins count the cards in the title; the dots are the new-style skins' own.
    if (pageIndicator && !app.newStyleSkin) pageIndicator->visible = 0;
    // Set before BuildCards, which puts back the index it finds. The stored number may no longer
    // fit the list; the refreshButtons command at the end corrects that.
    if (boxSlider) boxSlider->layoutCardIndex = int(Config().UIPagePolivalentDataIndex);
    BuildCards();
    // Must follow BuildCards, since the last index comes from the card count: 5 visible cards give
    // 4, none gives 0. With both flags set, showLast wins.
    if (boxSlider) {
        if (showFirst) boxSlider->layoutCardIndex = 0;
        if (showLast) boxSlider->layoutCardIndex = VisibleCards() > 0 ? VisibleCards() - 1 : 0;
    }
    // Remembered so that RefreshButtons leaves the indicator and the bottom bar alone unless it
    // has to change the index.
    indicatorIndex = Index();
    if (pageIndicator) pageIndicator->SetPages(indicatorIndex, VisibleCards());
    FillBottomBar();
    timerInterval = kIntervalo;
    showFirst = showLast = false;
    StartTimer();
    // Sent last, because the title needs the finished cards and the final index.
    TPDAUIEngineCommand refresco(nullptr, "refreshButtons");
    OnCommand(refresco);
    return loaded;
}

void TPagePolivalentData::FillBottomBar() {
    if (!bottomBar) return;
    // RefreshButtons runs this again when the card changes; without emptying the box first the
    // four tools would pile up.
    if (bottomBar->boxContainer) bottomBar->boxContainer->RemoveAllChildren();
    bottomBar->AddTool("", "showMenu", "pageMainButtonMenuIcon2");
    bottomBar->AddTool("", "showToolsMenu", "commonOptions");
    bottomBar->AddTool("", "previous", "commonLeft");
    bottomBar->AddTool("", "next", "commonRight");
    RequestRelayout();
}

// A missing slider also gives 0, so code that goes on to reach a card must test boxSlider itself.
int TPagePolivalentData::Index() const {
    return boxSlider ? boxSlider->layoutCardIndex : 0;
}

int TPagePolivalentData::VisibleCards() const {
    return boxSlider ? boxSlider->CountVisibleChildren() : 0;
}

// ShowContextMenu numbers the items by counting through this list, so a change to its filter or
// order changes the position codes.
std::vector<TGadgetPolivalentDataItem*> TPagePolivalentData::CurrentGadgets() const {
    std::vector<TGadgetPolivalentDataItem*> out;
    // The index can come straight from the configuration and lie outside the cards, hence the
    // range test before ChildAt.
    if (!boxSlider || Index() < 0 || Index() >= boxSlider->GetChildCount()) return out;
    std::vector<TPDAUIEngineElement*> activos;
    Activos(boxSlider->ChildAt(Index()), activos);
    for (TPDAUIEngineElement* e : activos)
        if (auto* g = dynamic_cast<TGadgetPolivalentDataItem*>(e)) out.push_back(g);
    return out;
}

// The result is a box whenever it is not null, which the static_cast in BuildCards relies on. The
// template was hidden by Load, so its clone has to be shown.
TPDAUIEngineElement* TPagePolivalentData::MakeItem() {
    auto* r = boxFieldTemplate ? dynamic_cast<TPDAUIEngineElementBox*>(boxFieldTemplate->Clone()) : nullptr;
    if (r) r->visible = 1;
    return r;
}

// Replaces the whole set of cards, so pointers to cards, items or gadgets taken before the call no
// longer lead to what is shown.
void TPagePolivalentData::BuildCards() {
    if (!boxSlider) return;
    const std::vector<std::string> items = Items();
    GraficasState estado{};
    bool guardado = false;
    if (auto* g = dynamic_cast<TUserControlGraficas_2011B*>(boxSlider->FindByTag(kTagGrafica))) {
        // RefreshButtons sets graphReset, so the first rebuild after it starts the graph afresh. A
        // rebuild clears the flag, and a further one with no RefreshButtons between them carries
        // the graph's state over.
        if (!graphReset) {
            estado = g->GetState();
            guardado = true;
        }
    }
    // Kept aside while the slider is emptied and refilled, and written back at the end, so the
    // user stays on the same card number.
    const int indice = boxSlider->layoutCardIndex;
    boxSlider->RemoveAllChildren();
    // Starts at 1 because entry 0 is not a card.
    for (size_t i = 1; i < items.size(); ++i) {
        const TItemPaginaDatos item = LeeItemPaginaDatos(items[i]);
        const int layout = item.Layout();
        TPDAUIEngineElement* plantilla = layouts[CajaDeLayout(layout)];
        auto* tarjeta = plantilla ? dynamic_cast<TPDAUIEngineElementBox*>(plantilla->Clone()) : nullptr;
        if (!tarjeta) continue;
        tarjeta->visible = 1;
        boxSlider->AddChild(tarjeta);
        std::vector<TPDAUIEngineElementBox*> ranuras;
        Ranuras(tarjeta, ranuras);
        std::vector<int> campos = item.Campos();
        // Pads a short item so the free slots are filled as well: a layout of 4 fields with 2
        // given gets two kCampoVacio entries.
        while (int(campos.size()) < CamposDeLayout(layout))
            campos.push_back(kCampoVacio);
        size_t ranura = 0;
        for (size_t c = 0; c < campos.size() && ranura < ranuras.size(); ++c) {
            const int f = campos[c];
            // Field 0 uses up no slot: fields 12, 0, 7 land in slots 0 and 1. Fields left over
            // once the slots are full are dropped by the loop condition.
            if (f == 0) continue;
            auto* r = static_cast<TPDAUIEngineElementBox*>(MakeItem());
            if (!r) break;
            ranuras[ranura++]->AddChild(r);
            TPDAUIEngineElement* titulo = r->FindElementById("lblTitle", false);
            TPDAUIEngineElement* unidades = r->FindElementById("lblUnits", false);
            TPDAUIEngineElement* v = r->FindElementById("boxValue", false);
            if (titulo) {
                DString t;
                Abreviacion_Campo(TEnumCampo(f), t);
                titulo->label = t;
            }
            // The gadget takes the place of the template's boxValue, so it copies that element's
            // look and size limits below. It gets its title as a number, 0 when the template has
            // none.
            auto* g = new TGadgetPolivalentDataItem(app, f, false, titulo ? titulo->uniqueNumber : 0);
            g->onContextMenuCommand = "showContextMenu";
            if (v) {
                g->font = v->font;
                for (int s = 0; s < kStateCount; ++s) {
                    g->border[s] = v->border[s];
                    // Every state takes the normal text colour, so the value keeps its colour
                    // whatever state the item is in; only the border differs by state.
                    g->foreground[s] = v->foreground[kStateNormal];
                }
                g->background[kStateNormal] = v->background[kStateNormal];
                g->minimumHeight = v->minimumHeight, g->minimumHeightWritten = v->minimumHeightWritten;
                g->minimumHeightUnit = v->minimumHeightUnit;
                g->minimumWidth = v->minimumWidth, g->minimumWidthWritten = v->minimumWidthWritten;
                g->minimumWidthUnit = v->minimumWidthUnit;
                g->padding = v->padding;
                g->propagateState = v->propagateState;
            }
            g->flex = 1;
            g->tagValue = f;
            auto* vp = v ? dynamic_cast<TPDAUIEngineElementBox*>(v->parent) : nullptr;
            if (vp) {
                // The gadget goes in first, while v still marks the place; after the removal v is
                // not used again.
                vp->InsertChild(g, vp->IndexOfChild(v));
                vp->RemoveChild(v);
            } else {
                r->AddChild(g);
            }
            if (!app.newStyleSkin && unidades) {
                const char* u = Str_Unidad_Campo(TEnumCampo(f));
                // A field without a unit keeps the label the template came with, and the label is
                // hidden only if that is empty too.
                if (u && *u) unidades->label = u;
                if (unidades->label.IsEmpty()) unidades->visible = 0;
            }
            // Only the texts of an empty field are hidden. Its gadget is left alone, so it can
            // still count in the position codes.
            if (f == kCampoVacio) {
                Oculta(titulo);
                Oculta(unidades);
            } else if (f == CAMPO_RUMBO_GPS_2) {
                Oculta(unidades);
                r->background[kStateNormal].kind = kBackgroundColour;
                r->background[kStateNormal].colour = kAmarillo;
                r->background[kStateNormal].alpha = 1;
            } else if (f == CAMPO_MENU_346) {
                Oculta(unidades);
            }
            // Gadget and surrounding box carry the same field number and command, because
            // ShowContextMenu reads the field from whichever of them sent it.
            r->tagValue = f;
            r->onContextMenuCommand = "showContextMenu";
            r->flex = 1;
        }
    }
    boxSlider->layoutCardIndex = indice;
    if (guardado) {
        // The graph is looked up again since the old one went with the old cards; if the new list
        // has none, the saved state is dropped.
        if (auto* g = dynamic_cast<TUserControlGraficas_2011B*>(boxSlider->FindByTag(kTagGrafica))) g->SetState(estado);
    }
    graphReset = false;
    ++builds;
    RequestRelayout();
}

void TPagePolivalentData::RefreshButtons() {
    // A focus left from the previous card would otherwise serve as the subject of a context menu
    // that comes without a sender.
    focused = nullptr;
    if (lblTitle) lblTitle->label = "";
    graphReset = true;
    const std::vector<std::string> items = Items();
    const int n = int(items.size());
    int indice = Index();
    // With 4 entries the cards are 0 to 2, so index 3 wraps to 0, while a negative index goes to 4
    // - 2 = 2, the last card. A corrected index is stored at once.
    if (indice + 1 >= n) {
        indice = 0;
        Config().UIPagePolivalentDataIndex = indice;
    } else if (indice < 0) {
        indice = n >= 2 ? n - 2 : 0;
        Config().UIPagePolivalentDataIndex = indice;
    }
    if (boxSlider) boxSlider->layoutCardIndex = indice;
    DString titulo;
    if (indice + 1 < n) {
        const std::string& item = items[size_t(indice) + 1];
        const size_t dos = item.find(':');
        if (dos != std::string::npos) {
            // The title is the text before the colon, cut at its first underscore: "Ride_2:" gives
            // "Ride". Without an underscore find returns npos and the whole text stays.
            std::string t = item.substr(0, dos);
            t = t.substr(0, t.find('_'));
            titulo = t.c_str();
            if (engine) engine->TranslateTextInPlace(titulo, 0);
            if (!titulo.IsEmpty()) titulo << " ";
        }
    }
    // Reached when the item has no colon, when its name is empty, or when there is no card at all.
    if (titulo.IsEmpty()) {
        titulo = engine ? engine->TranslateText(DString(kTituloDefecto)) : DString(kTituloDefecto);
        titulo << " ";
    }
    if (app.newStyleSkin) {
        if (indice != indicatorIndex) {
            if (pageIndicator) pageIndicator->SetPages(indice, VisibleCards());
            FillBottomBar();
            indicatorIndex = indice;
        }
    } else {
        // The title already ends in a space, so the second of three cards reads as the name
        // followed by 2/3.
        titulo << (indice + 1) << "/" << VisibleCards();
    }
    if (lblTitle) lblTitle->label = titulo;
    RequestRepaint();
}

void TPagePolivalentData::Step(bool forward) {
    if (!boxSlider) return;
    forward ? boxSlider->ShowNext() : boxSlider->ShowPrevious();
    // Stored before RefreshButtons, which overwrites the value if it has to correct the index.
    Config().UIPagePolivalentDataIndex = boxSlider->layoutCardIndex;
    RefreshButtons();
}

// Marks the press handled even when ShowContextMenu decides to open nothing.
void TPagePolivalentData::OnContextMenu(int, int, bool& handled) {
    TPDAUIEngineCommand c(nullptr, "showContextMenu");
    OnCommand(c);
    handled = true;
}

void TPagePolivalentData::OnTimer(uint32_t, uint32_t) {
    RequestRepaint();
}

void TPagePolivalentData::ShowContextMenu(TPDAUIEngineCommand& command) {
    // The last card is the training one while a training text exists. It does not come from the
    // stored list, so its fields get no menu.
    if (VisibleCards() == Index() + 1) {
        TstringConfig* t = TrainingSetting();
        if (t && *t->c_str()) return;
    }
    if (!ServiciosControlesMapa().PuedeMenuContexto(app)) return;
    TPDAUIEngineElement* sujeto = command.sender ? command.sender : focused;
    if (!sujeto) return;
    const int f = sujeto->tagValue;
    if (f == 0) return;
    int posicion = 0, cuenta = 0;
    // The pending flag tells which gadget was pressed, which the field number cannot when a card
    // shows the same field twice. It is cleared here so that the next menu does not find it again.
    for (TGadgetPolivalentDataItem* g : CurrentGadgets()) {
        ++cuenta;
        if (g->contextMenuPending) {
            g->contextMenuPending = false;
            posicion = cuenta;
            break;
        }
    }
    // The third item of card index 2 gives 3 + 256 * 3 = 771. With no gadget pending the position
    // part stays 0, giving 768.
    contextPosition = posicion + kFactorPosicion * (Index() + 1);
    TPDAUIEngineCommand reply(this, "showToolsMenuEnd");
    app.MuestraPagina(
        CreaPagina(app, "TPageContextMenu", {int64_t(kTipoMenuCampo), int64_t(f), int64_t(contextPosition)}), &reply,
        nullptr, false, false);
}

// Starts from the values the menu item carries, value1 as data and value2 as the field, and
// replaces them for the commands that need the card or the item. Profile zooms are carried out
// here and never reach the application.
void TPagePolivalentData::MenuItemClicked(TPDAUIEngineCommand& command) {
    auto* mi = dynamic_cast<TPDAUIEngineElementMenuItem*>(command.sender);
    const TItemComanda* e = mi ? mi->GetCommandItem() : nullptr;
    if (!e) return;
    const int campo = int(mi->value2);
    intptr_t dato = mi->value1;
    DString texto(e->param.c_str());
    if (e->command == COMANDA_EDITOR_PAGINAS_DATOS) {
        // The executor opens the editor on the panel its text names: the card's item travels there only.
        texto = DString(std::to_string(Index() + 1).c_str());
        dato = 0;
    } else if (e->command == COMANDA_CAMPO_CAMBIAR) {
        // The item the context menu was opened for (the pending flag is cleared by then).
        dato = contextPosition;
    } else if ((e->command >= COMANDA_ZOOM_PERFIL_XY && e->command <= COMANDA_ZOOM_PERFIL_Y) ||
               (e->command >= COMANDA_ZOOM_PERFIL_TOTAL && e->command <= COMANDA_ZOOM_PERFIL_5)) {
        for (TGadgetPolivalentDataItem* g : CurrentGadgets()) {
            if (g->tagValue != campo) continue;
            auto* grafica = g->GetChildCount() > 0 ? dynamic_cast<TUserControlGraficas_2011B*>(g->ChildAt(0)) : nullptr;
            if (!grafica) return;
            // Relies on the command numbers: the axis group must lie below the group that starts
            // at COMANDA_ZOOM_PERFIL_TOTAL, and its members must follow one another, as the axis
            // is the distance from COMANDA_ZOOM_PERFIL_XY.
            if (e->command <= COMANDA_ZOOM_PERFIL_Y) {
                const int eje = e->command - COMANDA_ZOOM_PERFIL_XY;
                Config().Graficas_Zooming_Axis = eje;
                grafica->SetZoomAxis(eje);
            } else if (e->command == COMANDA_ZOOM_PERFIL_TOTAL) {
                grafica->ZoomFull();
            } else {
                grafica->SetZoomAxis(e->command == COMANDA_ZOOM_PERFIL_4 ? 4 : 5);
            }
            return;
        }
        // No shown item has this field, so the zoom command is dropped.
        return;
    }
    TPDAUIEngineCommand reply(this, "menuItemClickedEnd");
    reply.target = mi;
    app.ExecuteCommandById(e->command, &reply, -1.0, texto.c_str(), dato, campo);
}

void TPagePolivalentData::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") return;
    if (n == "previous" || n == "next") {
        Step(n == "next");
        return;
    }
    if (n == "changeView") {
        // Command 193 again: the next card, and back to the map once the cards have wrapped round.
        Step(true);
        // A single card, or no slider, also leaves the index at 0, so the page then closes on the
        // first such command.
        if (Index() == 0) Close(0);
        return;
    }
    if (n == "previousPressed" || n == "nextPressed") {
        const uint32_t ahora = engine ? uint32_t(engine->GetTime()) : 0;
        // A repeat 1000 ms after the last flip is still ignored, one at 1001 ms flips. The
        // unsigned difference stays right when the clock wraps, and pressSeen lets the very first
        // press through whatever the time.
        if (pressSeen && ahora - lastPress <= kPausaPulsaciones) return;
        pressSeen = true;
        lastPress = ahora;
        Step(n == "nextPressed");
        return;
    }
    if (n == "showMenu") {
        // Closing the pages may destroy this one, so the application is taken into a local first
        // and no member is used after ClosePagesAbove.
        TSarvikApp& a = app;
        if (engine) engine->ClosePagesAbove(0, "");
        TPDAUIEngineCommand reply(nullptr, "refresh");
        a.MuestraPagina(CreaPagina(a, "TPageMenu3", {int64_t(-1)}), &reply, nullptr, false, false);
        return;
    }
    if (n == "returnToMap") {
        // Set before the closing call, as the page may be gone after it.
        closeCommand.name = "refresh";
        if (engine) engine->ClosePagesAbove(0, "");
        return;
    }
    if (n == "refreshButtons") {
        RefreshButtons();
        return;
    }
    if (n == "showContextMenu") {
        ShowContextMenu(command);
        return;
    }
    if (n == "menuItemClicked") {
        MenuItemClicked(command);
        return;
    }
    if (n == "menuItemClickedEnd") {
        // Without a result nothing is rebuilt; with one, the command may have changed the list, so
        // the cards are made again.
        if (command.result) {
            RequestRepaint();
            BuildCards();
        }
        return;
    }
    if (n == "zoomIn" || n == "zoomOut" || n == "orvanEngine_loadGraphData") {
        if (!boxSlider || Index() < 0 || Index() >= boxSlider->GetChildCount()) return;
        std::vector<TPDAUIEngineElement*> activos;
        Activos(boxSlider->ChildAt(Index()), activos);
        for (TPDAUIEngineElement* e : activos) {
            auto* g = dynamic_cast<TUserControlGraficas_2011B*>(e);
            if (!g) continue;
            if (n == "zoomIn") {
                g->ZoomIn(command.fromPress);
            } else if (n == "zoomOut") {
                g->ZoomOut(command.fromPress);
            } else {
                bool valido = false;
                double tiempo = 0, cursor = 0;
                g->SyncTrack(valido, tiempo, cursor);
            }
        }
        return;
    }
    if (n == "cancel") {
        Close(0);
        return;
    }
    if (n == "showToolsMenu") {
        app.MuestraPagina(CreaPagina(app, "TPageToolsMenu", {static_cast<const void*>(nullptr), int64_t(1024)}),
                          nullptr, nullptr, false, false);
        return;
    }
    if (n == "orvanEngine_datosModificados") {
        // The cards come first, because RefreshButtons counts them for the title and then corrects
        // an index that a shorter list has left out of range.
        BuildCards();
        RefreshButtons();
        return;
    }
    command.handled = 0;
}

void RegistraPaginasDatos() {
    RegistraCreadorPagina("TPagePolivalentData", &CreaPaginaDatos);
    RegistraEditoresDatos();
}
