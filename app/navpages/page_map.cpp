// The moving-map page: construction, load, data-field strips, tool bars, banner and timer (see page_map.h).
#include "app/navpages/page_map.h"

#include <cstdlib>

#include "app/application/data_page_list.h"
#include "app/application/sarvik_app.h"
#include "app/elements/auto_fit_label.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/button.h"
#include "app/elements/image_box.h"
#include "app/elements/label.h"
#include "app/elements/map_scale.h"
#include "app/elements/menu.h"
#include "app/elements/slider_box.h"
#include "app/elements/toolbar.h"
#include "app/navpages/gadget_visor2d.h"
#include "app/navpages/map_gadgets.h"
#include "app/navpages/page_main.h"
#include "app/navpages/profile_chart.h"
#include "app/uiengine/core/engine.h"
#include "facade/command_lists.h"
#include "model/commands/commands.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"

namespace {

// The next-manoeuvre gadget's field and the distance gadget's field.
// How long the short message box stays over the page.
constexpr int kSegundosMensajeCorto = 2;
// The banner's wide look and its layouts.
constexpr const char* kFondoBannerAncho = "pageMainMaxVelocity2";
constexpr int kFondoBitmap = 9;
// The mini command list of the second tool bar: command, text argument, key of its title.
struct MiniComanda {
    int command;
    const char* argument;
    const char* key;
};
// clang-format off
constexpr MiniComanda kMiniComandas[] = {
    {COMANDA_MENU_PRINCIPAL, "", "miniMenuCommand3007"},
    {COMANDA_NAVEGAR_OBJETIVO, "/start", "miniMenuCommand2480"},
    {COMANDA_PAGINA_DATOS, "", "miniMenuCommand193"},
    {COMANDA_REGISTRO_TRACK, "", "miniMenuCommand202"},
    {COMANDA_NUEVA_BALIZA_AQUI, "", "miniMenuCommand12"},
};
// clang-format on

TVectorComandas& ListaMini() {
    // Built on the first call and kept for the rest of the run, so the reference returned stays
    // valid. The items come in the order of kMiniComandas.
    static TVectorComandas* lista = [] {
        auto* l = new TVectorComandas();
        for (const MiniComanda& m : kMiniComandas)
            l->Anyade_Comanda(m.command, false, m.key, m.argument);
        return l;
    }();
    return *lista;
}

// The element of that id in the box's subtree, none else.
TPDAUIEngineElement* Hijo(TPDAUIEngineElement* box, const char* id) {
    // A null box, or one that is not a box element, gives null, so callers can pass the result of
    // another lookup unchecked.
    auto* b = dynamic_cast<TPDAUIEngineElementBox*>(box);
    return b ? b->FindElementById(id, false) : nullptr;
}

} // namespace

// The tool bar state lives in the application, not in the page, so a new map page has to reset it.
// The interval set here is the one Load later starts the timer with, unless it is changed in
// between.
TPageMap::TPageMap(TSarvikApp& app) : TPDAUIEngineElementPage("pageMap"), app(app) {
    timerInterval = kIntervaloTimerMs;
    app.toolBarsShown = false;
}

TPageMap::~TPageMap() = default;

// A forced variant wins over the skin, and landscape is asked first. With neither flag set and no
// engine the page counts as portrait.
bool TPageMap::IsLandscape() const {
    if (forceLandscape) return true;
    if (forcePortrait) return false;
    return engine && engine->skin.landscape;
}

bool TPageMap::NewStyleSkin() const {
    return app.newStyleSkin;
}

int64_t TPageMap::Now() const {
    return engine ? engine->GetTime() : 0;
}

// Index 0 is the root page, which hosts this one in a frame, so the search stops at 1. Popups,
// closing pages and pages that do not fill the screen leave the map uncovered.
bool TPageMap::Covered() const {
    // A page above the root page that covers the whole screen hides the map.
    if (!engine) return false;
    for (int i = engine->pages.Count() - 1; i >= 1; --i) {
        TPDAUIEngineElementPage* p = engine->pages[i];
        if (p && p != this && p->fullScreen && !p->IsPopup() && !p->closing) return true;
    }
    return false;
}

void TPageMap::Visible(TPDAUIEngineElement* e, bool on) {
    if (e) e->visible = on ? 1 : 0;
}

// The cast gives null for a null element and for one that is not a button, so both are ignored.
void TPageMap::SetChecked(TPDAUIEngineElement* e, bool on) {
    if (auto* b = dynamic_cast<TPDAUIEngineElementButton*>(e)) b->held = on ? 1 : 0;
}

// Runs OnCommand directly, so the work is done when Raise returns. A null argument leaves the
// command's own argument as it was made.
void TPageMap::Raise(const char* name, const char* argument) {
    TPDAUIEngineCommand command(this, name);
    if (argument) command.argument = argument;
    OnCommand(command);
}

// Passes its arguments on in a different order: v3 goes last, after a null that this wrapper does
// not let its callers set.
bool TPageMap::Run(int n, TPDAUIEngineCommand* reply, double number, const char* text, intptr_t v1, intptr_t v2,
                   intptr_t v3) {
    return app.ExecuteCommandById(n, reply, number, text, v1, v2, nullptr, v3);
}

// Takes a text id and translates it, whereas ShowShortMessage expects finished text and translates
// just the caption. Without an engine the id itself is shown.
void TPageMap::Message(const char* textId) {
    ShowShortMessage(engine ? engine->TranslateText(DString(textId)).c_str() : textId);
}

void TPageMap::ShowShortMessage(const char* text) {
    const DString caption = engine ? engine->TranslateText(DString("{E1}")) : DString("{E1}");
    app.ShowMessageBox(text, caption.c_str(), CAJA_EMPUJADA, kSegundosMensajeCorto, nullptr);
}

// Null is read as an empty list, and an empty list gives no fields. A longer list is cut to its
// first kMaxCampos fields.
std::vector<int> TPageMap::CamposDeLista(const char* lista) {
    // The data bar is the list's first item.
    const std::vector<TItemPaginaDatos> items = LeeListaPaginasDatos(lista ? lista : "");
    std::vector<int> campos = items.empty() ? std::vector<int>() : items[0].Campos();
    if (campos.size() > size_t(kMaxCampos)) campos.resize(size_t(kMaxCampos));
    return campos;
}

// Binds the layout's elements to the members first, then builds what the layout cannot hold: the
// viewer, the two gadgets, the tool bars and the field strips. A false return means that the
// layout did not load or that an element checked below is missing or of the wrong kind; the timer
// has not been started by this method then.
bool TPageMap::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                    const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    // Kept across LoadPage and put back just before StartTimer, so the timer starts with the
    // interval the page had before loading.
    const uint32_t intervalo = timerInterval;
    ownerPage = newPage;
    const bool loaded = LoadPage(newEngine, newParent, "pageMap");
    if (!loaded) return false;
    // Needed before the banner step, which finds the root page through the parent.
    parent = newParent;
    auto need = [&](const char* id) { return FindElementById(id, true); };
    // Elements fetched this way may be absent from a layout, so their members can stay null after
    // a successful load and must be tested before use.
    auto may = [&](const char* id) { return FindElementById(id, false); };
    // The cast also turns an element of another kind into null, which the check after the bindings
    // catches.
    auto slider = [&](const char* id) { return dynamic_cast<TPDAUIEngineElementSliderBox*>(need(id)); };
    auto bar = [&](const char* id) { return dynamic_cast<TPDAUIEngineElementToolBar*>(need(id)); };
    btnZoomIn = need("btnZoomIn");
    btnZoomOut = need("btnZoomOut");
    btnShowPageRadars = need("btnShowPageRadars");
    btn3D = need("btn3D");
    btn3DPlus = need("btn3DPlus");
    btn2D = need("btn2D");
    btnTMCEventsOn = need("btnTMCEventsOn");
    btnTMCEventsOff = need("btnTMCEventsOff");
    btnAutoCenter = may("btnAutoCenter");
    btnMute = need("btnMute");
    btnChangeView = need("btnChangeView");
    ctmContextMenu = need("ctmContextMenu");
    boxGadgetVisor2D = need("boxGadgetVisor2D");
    boxPolivalentDataTemplate = need("boxPolivalentDataTemplate");
    boxPolivalentDataTemplateContainer = need("boxPolivalentDataTemplateContainer");
    boxPolivalentDataContainer = need("boxPolivalentDataContainer");
    boxPolivalentDataTemplateSuperior = need("boxPolivalentDataTemplateSuperior");
    boxPolivalentDataContainerSuperior = need("boxPolivalentDataContainerSuperior");
    usercontrolMapInfoNext = need("usercontrolMapInfoNext");
    usercontrolMapInfoCurrent = need("usercontrolMapInfoCurrent");
    boxAutoHideMessage = need("boxAutoHideMessage");
    lblAutoHideMessage = need("lblAutoHideMessage");
    boxToolbarContainer = need("boxToolbarContainer");
    tlbMainToolBar = bar("tlbMainToolBar");
    tlbInferiorToolBar = bar("tlbInferiorToolBar");
    mniToolbarItemTemplate = need("mniToolbarItemTemplate");
    mniToolbarInferiorItemTemplate = need("mniToolbarInferiorItemTemplate");
    btnChangeViewButtons = need("btnChangeViewButtons");
    boxNavigationNextDistanceGadget = need("boxNavigationNextDistanceGadget");
    boxNavigationNextDistance = need("boxNavigationNextDistance");
    boxMainFotoView = need("boxMainFotoView");
    boxNavigation = need("boxNavigation");
    boxNextManuobreContainerHead = need("boxNextManuobreContainerHead");
    boxNextManuobre = need("boxNextManuobre");
    boxNextManuobreContainer = need("boxNextManuobreContainer");
    boxMenu = need("boxMenu");
    boxIOS7 = need("boxIOS7");
    boxDatabar = need("boxDatabar");
    boxScalebar = need("boxScalebar");
    usercontrolMapScaleOrStatus = need("usercontrolMapScaleOrStatus");
    boxInfoNext = need("boxInfoNext");
    boxNextEvent = need("boxNextEvent");
    boxInfocurrent = need("boxInfocurrent");
    boxChangeView = need("boxChangeView");
    boxContainerZooms = need("boxContainerZooms");
    boxStatusContainer = need("boxStatusContainer");
    sliderBox = slider("sliderBox");
    sliderBoxButtons = slider("sliderBoxButtons");
    sliderTop = slider("sliderTop");
    sliderBottom = slider("sliderBottom");
    btnTrackStop = need("btnTrackStop");
    btnTrackActivate = need("btnTrackActivate");
    btnTrackPause = need("btnTrackPause");
    btnNavigationMenu = need("btnNavigationMenu");
    btnPage = need("btnPage");
    boxSarvikAds = need("boxSarvikAds");
    usercontrolGraficas_2011B = need("usercontrolGraficas_2011B");
    imlFriends = may("imlFriends");
    usercontrolBottomBar = need("usercontrolBottomBar");
    lblStatusTriplog = may("lblStatusTriplog");
    lblStatusHour = may("lblStatusHour");
    lblTime = may("lblTime");
    // A layout without a required element has stopped the engine (FindElementById reported it); the sliders
    // and bars must also be of their kind.
    if (!boxGadgetVisor2D || !sliderBox || !sliderBoxButtons || !sliderTop || !sliderBottom || !tlbMainToolBar ||
        !tlbInferiorToolBar)
        return false;
    Visible(ctmContextMenu, false);
    // The bottom bar's tools.
    if (auto* bottom = dynamic_cast<TUserControlBottomBar*>(usercontrolBottomBar)) {
        bottom->AddTool(nullptr, "showMenu", "pageMainButtonMenuIcon2");
        bottom->AddTool(nullptr, "showToolsMenu", "commonOptions");
        bottom->AddTool(nullptr, "showZoomTo", "MainMenu/pageMenuIcon3014");
    }
    // The banner the root page keeps.
    TPageMain* root = parent ? dynamic_cast<TPageMain*>(parent->GetPage()) : nullptr;
    // The banner's contents are held by the root page because the map page is replaced when the
    // root reloads; a banner that was showing is built again here.
    if (root && root->bannerShown)
        ShowMessageBanner(root->bannerIcon.c_str(), root->bannerText.c_str(), root->bannerLength, root->bannerWide);
    else
        Visible(boxMainFotoView, false);
    Visible(boxNextManuobreContainer, false);
    Visible(usercontrolMapInfoNext, false);
    lastLandscape = IsLandscape() ? 1 : 0;
    // The viewer gadget replaces the placeholder's content.
    auto* sitio = static_cast<TPDAUIEngineElementBox*>(boxGadgetVisor2D);
    // The placeholder box itself stays in the layout and keeps its place; just its content gives
    // way to the viewer.
    sitio->RemoveAllChildren();
    visor = new TGadgetVisor2D(app);
    for (int s = 0; s < kStateCount; ++s)
        visor->foreground[s] = sitio->foreground[s];
    // The margin moves from the placeholder to the viewer. Left on both, it would be applied twice
    // around the map.
    visor->margin = sitio->margin;
    visor->elementScale = sitio->elementScale;
    sitio->margin = TPDAUIEngineMargin();
    visor->flex = 1;
    visor->allowMouseDownAfterPopupClose = 0;
    visor->onContextMenuCommand = "showGadgetVisor2DContextMenu";
    visor->onCommandSound = "soundButton";
    // Activating the map raises this command, and the context menu command is set in the same way;
    // both are names that the page receives through its commands.
    visor->onCommand = "switchMapView";
    visor->id = "gadgetVisor2D";
    sitio->AddChild(visor);
    // The next-manoeuvre gadget and the distance to it.
    if (auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(boxNextManuobre)) {
        // The gadget is added to the box as a child and takes the box's normal foreground,
        // alignment and packing, so the layout still decides how it looks.
        auto* g = new TGadgetNextManuobre(app, CAMPO_IMAGEN_BALIZA);
        g->flex = 1;
        g->foreground[kStateNormal] = caja->foreground[kStateNormal];
        g->align = caja->align;
        g->pack = caja->pack;
        caja->AddChild(g);
    }
    if (auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(boxNavigationNextDistanceGadget)) {
        auto* g = new TGadgetPolivalentDataItem(app, CAMPO_DISTANCIA_SIGUIENTE, false, 0);
        g->flex = 1;
        g->foreground[kStateNormal] = caja->foreground[kStateNormal];
        g->pack = caja->pack;
        g->align = caja->align;
        g->font = caja->font;
        // No frame of its own: the box's background and paddings frame the distance, so that the fitted
        // text keeps clear of the box's edges.
        g->background[kStateNormal].kind = kBackgroundNone;
        g->border[kStateNormal].width = 0;
        g->border[kStateNormal].style = kBorderNone;
        g->padding.Clear();
        caja->AddChild(g);
    }
    SetChecked(btnMute, bool(Config().Volumen_Mute));
    Visible(boxToolbarContainer, true);
    Raise("loadToolbarButtons");
    Raise("loadPolivalentDataFields");
    Raise("loadPolivalentDataFieldsSuperior");
    RestoreDataBarView();
    // Must come before StartTimer, as LoadPage ran in between.
    timerInterval = intervalo;
    StartTimer();
    fullScreenMode = bool(Config().UIPageMapFullScreen) ? 1 : 0;
    Visible(btnPage, false);
    Visible(boxSarvikAds, false);
    Visible(boxIOS7, showIOS7 != 0);
    return true;
}

// Counts visible cards, so hidden ones do not shift the position. With cards visible, hidden,
// visible, visible and layoutCardIndex 3, it returns 2 and sets total to 3. A null slider gives 0
// for both.
int TPageMap::VisibleCardsBefore(TPDAUIEngineElementSliderBox* slider, int& total) const {
    total = 0;
    int before = 0;
    if (!slider) return 0;
    for (int i = 0; i < slider->GetChildCount(); ++i) {
        if (!slider->ChildAt(i)->visible) continue;
        if (i < slider->layoutCardIndex) ++before;
        ++total;
    }
    return before;
}

// The saved text is read with atoi, so text that is not a number means card 0. The value is then
// limited separately for each slider: a saved 5 with three data cards and two button cards gives
// card 2 in the first and card 1 in the second.
void TPageMap::RestoreDataBarView() {
    if (!sliderBox || !sliderBoxButtons) return;
    int card = std::atoi(Config().UIDatabarGraphView.c_str());
    if (card < 0) card = 0;
    // A slider with no children gives -1 here and so a card index of -1, which is why the index is
    // tested for being at least 0 before ChildAt is called below.
    const int last = sliderBox->GetChildCount() - 1;
    if (card > last) card = last;
    sliderBox->layoutCardIndex = card;
    const int lastButtons = sliderBoxButtons->GetChildCount() - 1;
    sliderBoxButtons->layoutCardIndex = card > lastButtons ? lastButtons : card;
    // One skin, recognised by its title, overrides the saved card of the data slider with card 1,
    // or with the last card when there are fewer than two. The button slider keeps the saved
    // choice.
    if (engine && std::string(engine->skin.title.c_str()).find("Forlin") != std::string::npos)
        sliderBox->layoutCardIndex = 1 <= last ? 1 : last;
    // The template shows unless the page is landscape and the selected card is the one whose id
    // stands for hiding it.
    showTemplate = 1;
    if (IsLandscape() && sliderBox->layoutCardIndex >= 0 && sliderBox->layoutCardIndex < sliderBox->GetChildCount() &&
        sliderBox->ChildAt(sliderBox->layoutCardIndex)->id == "boxHidePolivalentDataTemplateContainer")
        showTemplate = 0;
}

// Stores the index as text, the form RestoreDataBarView reads back.
void TPageMap::SaveDataBarView() {
    if (!sliderBox) return;
    DString texto;
    texto << sliderBox->layoutCardIndex;
    Config().UIDatabarGraphView = texto;
}

// Fills the upper or the lower strip from the same list of fields. The layout's container is never
// filled itself: a clone is filled and shown, and the original is hidden and kept as the pattern
// for the next run.
void TPageMap::LoadDataFieldStrip(bool upper) {
    upper ? ++upperStripLoads : ++stripLoads;
    TConfig& c = Config();
    const bool antPlus = false;
    const DString lista =
        antPlus ? c.Campos_Status_MovingMap_OnOffRoadANTPlus11.d_str() : c.Campos_Status_MovingMap_OnOffRoad11.d_str();
    const std::vector<int> campos = CamposDeLista(lista.c_str());
    auto* plantilla =
        dynamic_cast<TPDAUIEngineElementBox*>(upper ? boxPolivalentDataTemplateSuperior : boxPolivalentDataTemplate);
    if (!campos.empty() && plantilla && plantilla->GetChildCount() > 0) {
        // Child 0 holds the pattern; whatever follows it comes from an earlier run. Without this
        // step each reload would add another strip beside the old one.
        while (plantilla->GetChildCount() > 1)
            plantilla->RemoveChild(plantilla->ChildAt(plantilla->GetChildCount() - 1));
        // The upper strip's elements carry the same ids as the lower strip's with this ending, so
        // one piece of code serves both.
        const char* sufijo = upper ? "Superior" : "";
        auto nombre = [&](const char* base) { return std::string(base) + sufijo; };
        TPDAUIEngineElement* c0 = Hijo(plantilla->ChildAt(0), nombre("boxPolivalentDataContainer").c_str());
        auto* contenedor = c0 ? dynamic_cast<TPDAUIEngineElementBox*>(c0->Clone()) : nullptr;
        if (contenedor) {
            // The clone gets an id of its own, so that a search for the container's id does not
            // find it in place of the original.
            contenedor->id = nombre("boxPolivalentDataContainerClone").c_str();
            plantilla->AddChild(contenedor);
            // Hidden, not removed: the next run clones it again.
            c0->visible = 0;
            contenedor->visible = 1;
            contenedor->layout = kLayoutTable;
            const int n = int(campos.size());
            // In landscape the upper strip is a column, and so is the lower one unless the skin is
            // of the new style; in other cases the fields lie in one row. Four fields give 1
            // column by 4 rows, or 4 columns by 1 row.
            const bool columna = IsLandscape() && (upper || !NewStyleSkin());
            contenedor->layoutColumns = columna ? 1 : n;
            contenedor->layoutRows = columna ? n : 1;
            // Looked up in the clone, so that the pattern can be taken out after the loop while
            // the original container keeps its own item.
            TPDAUIEngineElement* item =
                contenedor->FindElementById(nombre("boxPolivalentDataItemTemplate").c_str(), false);
            for (int f : campos) {
                if (!item) break;
                auto* r = dynamic_cast<TPDAUIEngineElementBox*>(item->Clone());
                if (!r) break;
                TPDAUIEngineElement* titulo = r->FindElementById(nombre("lblPolivalentDataItemTitle").c_str(), false);
                TPDAUIEngineElement* unidades = r->FindElementById(nombre("lblUnits").c_str(), false);
                TPDAUIEngineElement* v = r->FindElementById(nombre("boxPolivalentDataItemValue").c_str(), false);
                if (titulo) {
                    DString t;
                    // The name variant depends on the number of fields: one or two fields ask for
                    // variant 1, three or more for variant 2.
                    Nombre_Campo(TEnumCampo(f), t, n < 3 ? 1 : 2);
                    if (!upper) t << ":";
                    titulo->label = t;
                }
                auto* g = new TGadgetPolivalentDataItem(app, f, false, 0);
                g->onContextMenuCommand = "showGadgetPolivalentDataFieldContextMenu";
                if (v) {
                    // The gadget takes over the look of the value box, which has to be copied
                    // before that box is removed below.
                    for (int s = 0; s < kStateCount; ++s) {
                        g->border[s] = v->border[s];
                        g->background[s] = v->background[s];
                        g->foreground[s] = v->foreground[s];
                    }
                    g->flex = v->flex;
                    g->font = v->font;
                }
                if (f == CAMPO_RUMBO_GPS_2) { // the compass field: no title, no units, margins of its own
                    Visible(titulo, false);
                    Visible(unidades, false);
                    g->margin = TPDAUIEngineMargin();
                    g->margin.leftPixels = g->margin.leftWritten = 2;
                    g->margin.topPixels = g->margin.topWritten = 3;
                } else if (v) {
                    g->margin = v->margin;
                }
                auto* vparent = v ? dynamic_cast<TPDAUIEngineElementBox*>(v->parent) : nullptr;
                if (vparent) {
                    // Inserted at the value box's index before that box goes, so the gadget ends
                    // up exactly in its place among the siblings.
                    vparent->InsertChild(g, vparent->IndexOfChild(v));
                    vparent->RemoveChild(v);
                } else {
                    // An item without a value box still shows its field: the gadget is simply
                    // added at the end.
                    r->AddChild(g);
                }
                r->onContextMenuCommand = "showGadgetPolivalentDataFieldContextMenu";
                contenedor->AddChild(r);
            }
            // The pattern item leaves the clone after the loop, because each pass clones from it.
            // Left in, it would take up a table cell without a field.
            if (item && item->parent) {
                if (auto* ip = dynamic_cast<TPDAUIEngineElementBox*>(item->parent)) ip->RemoveChild(item);
            }
        }
    }
    RequestRelayout();
    RequestRepaint();
}

// Empties the main bar and fills it again from the application's command list, so it can be
// repeated after the commands change. A null list leaves the bar empty and hides the view-change
// buttons.
void TPageMap::LoadToolbarButtons() {
    if (!tlbMainToolBar || !tlbInferiorToolBar) return;
    // Read before ClearItems, so that a user who had the overflow menu open gets it back after the
    // rebuild.
    const bool abierto = tlbMainToolBar->IsOverflowOpen();
    tlbMainToolBar->ClearItems();
    const TVectorComandas* lista = ComandasToolBar();
    auto* plantilla = dynamic_cast<TPDAUIEngineElementMenuItem*>(mniToolbarItemTemplate);
    if (lista) app.FillCommandMenu(tlbMainToolBar, plantilla, *lista, 0, "menuItemClicked", 0, 0, 0, true, false);
    Visible(btnChangeViewButtons, lista && lista->Count() > 0);
    if (abierto) tlbMainToolBar->reopenOverflow = 1;
    // The second bar is optional. When it is on, it is filled from the fixed mini list, and the
    // navigation box, the lower field strip and the view button are hidden.
    if (bool(Config().UIPageToolbarInferior)) {
        Visible(tlbInferiorToolBar, true);
        tlbInferiorToolBar->ClearItems();
        app.FillCommandMenu(tlbInferiorToolBar,
                            dynamic_cast<TPDAUIEngineElementMenuItem*>(mniToolbarInferiorItemTemplate), ListaMini(), 0,
                            "menuItemClicked", 0, 0, 0, true, true);
        Visible(boxNavigation, false);
        Visible(boxPolivalentDataTemplate, false);
        Visible(btnChangeView, false);
    } else {
        Visible(tlbInferiorToolBar, false);
    }
    Relayout();
    // The request to reopen is meant for the Relayout just above; cleared here, it does not open
    // the menu again on later layouts.
    if (abierto) tlbMainToolBar->reopenOverflow = 0;
}

// Without force this is a toggle: both sliders move on one card and the shared flag flips with
// them. With force both go to card 1 and the flag is set, whatever the state was before, so
// repeated calls leave the bars shown.
void TPageMap::SwitchMapView(bool forceToolMode) {
    if (!sliderTop || !sliderBottom) return;
    if (!forceToolMode) {
        sliderTop->sliderKind = TPDAUIEngineElementSliderBox::kVerticalShowHideInverted;
        sliderTop->ShowNext();
        sliderBottom->sliderKind = TPDAUIEngineElementSliderBox::kVerticalShowHide;
        sliderBottom->ShowNext();
        app.toolBarsShown = !app.toolBarsShown;
    } else {
        sliderTop->SetSelectedIndex(1);
        sliderBottom->sliderKind = TPDAUIEngineElementSliderBox::kVerticalShowHide;
        sliderBottom->SetSelectedIndex(1);
        app.toolBarsShown = true;
    }
    // Restarts the wait after which OnTimer hides the bars.
    toolBarTime = Now();
    RefreshPage();
    RequestRelayout();
}

// Moves each slider on by one card instead of choosing a card, so it must be called just when the
// bars are shown; called while they are hidden it would bring them out. OnTimer tests the flag
// first. The sliders are used unchecked because Load fails without them.
void TPageMap::HideToolBars() {
    sliderTop->sliderKind = TPDAUIEngineElementSliderBox::kVerticalShowHideInverted;
    sliderTop->ShowNext();
    sliderBottom->sliderKind = TPDAUIEngineElementSliderBox::kVerticalShowHide;
    sliderBottom->ShowNext();
    app.toolBarsShown = false;
    toolBarTime = Now();
    RequestRelayout();
}

void TPageMap::Paint(IDC& dc, int x, int y) {
    // A status message that comes while the tool bars are hidden brings the scale bar's box back at once (the
    // timer hides it again once its control shows the scale).
    if (!app.toolBarsShown && boxScalebar && !boxScalebar->visible && bool(Config().UIPageMapShowScalebar) &&
        HasStatusMessage()) {
        Visible(boxScalebar, true);
        RequestRelayout();
    }
    TPDAUIEngineElementPage::Paint(dc, x, y);
    auto* grafico = dynamic_cast<TUserControlGraficas_2011B*>(usercontrolGraficas_2011B);
    if (!grafico) return;
    // Outside the visible area: the paint only follows the engine's track and notes whether there is work.
    constexpr int kFueraDePantalla = -500;
    // Remembered so that a new layout is requested only when the chart appears or disappears. An
    // unconditional request would ask for a layout on each paint.
    const uint8_t antes = grafico->visible;
    grafico->Paint(dc, kFueraDePantalla, kFueraDePantalla);
    grafico->visible = grafico->IsIdle() ? 0 : 1;
    if (grafico->visible != antes) RequestRelayout();
}

// The bars are hidden when they are shown, the overflow menu is closed, no points are being
// edited, and the wait has passed both since the bars last changed and since the last input. The
// page is refreshed on each tick, hidden bars or not.
void TPageMap::OnTimer(uint32_t, uint32_t) {
    if (!engine || !tlbMainToolBar) return;
    const int64_t ahora = Now();
    if (app.toolBarsShown && !tlbMainToolBar->IsOverflowOpen() && ahora - toolBarTime > kEsperaOcultarBarrasMs &&
        ahora - engine->lastInputTime > kEsperaOcultarBarrasMs && !app.EditingPoints())
        HideToolBars();
    // The scale bar's box shows only with the tool bars, unless its control shows a status message.
    auto* escala = dynamic_cast<TUserControlMapScaleOrStatus*>(usercontrolMapScaleOrStatus);
    if (!app.toolBarsShown && escala && escala->IsShowingScale()) Visible(boxScalebar, false);
    RefreshPage();
}

// While a popup is open the wheel is refused with 0 and the map does not move. Otherwise the
// answer is 1, even when there is no viewer to take it.
int TPageMap::OnMouseWheel(int x, int y, int amount) {
    if (popups.Count() > 0) return 0;
    if (visor) visor->OnMouseWheel(x, y, amount);
    RefreshPage();
    return 1;
}

// Holding down a zoom button must not open the map's menu, so the event is left unhandled in that
// case. Otherwise it is marked as handled before the menu command runs.
void TPageMap::OnContextMenu(int, int, bool& handled) {
    if ((btnZoomIn && btnZoomIn->pressed) || (btnZoomOut && btnZoomOut->pressed)) return;
    handled = true;
    TPDAUIEngineCommand command(nullptr, "showGadgetVisor2DContextMenu");
    OnCommand(command);
}

void TPageMap::OnKeyDown(int, bool&, bool&) {}

int TPageMap::RequiresOpenGL() {
    return app.MapNeedsOpenGL();
}

// The full-processor mode counts as an animation even when no element moves. The root page passes
// this answer on as its own.
bool TPageMap::IsAnimating() {
    return TPDAUIEngineElementPage::IsAnimating() || fullCpu != 0;
}

void TPageMap::SetFullCpuMode(bool on) {
    // Setting the same state again does nothing, so the engine's timer is woken just on the change
    // from off to on.
    if (uint8_t(on) == fullCpu) return;
    fullCpu = on ? 1 : 0;
    if (fullCpu && engine) engine->WakeTimer();
}

// Shows, replaces or removes the banner and records it in the root page, so that Load can restore
// it. The return value is 1 on each path, also when the banner box does not exist, so it says
// nothing about success.
int TPageMap::ShowMessageBanner(const char* iconFile, const char* text, int length, bool wide) {
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(boxMainFotoView);
    if (!caja) return 1;
    TPageMain* root = parent ? dynamic_cast<TPageMain*>(parent->GetPage()) : nullptr;
    // A length below 1 means removal. The root page keeps the old icon and text, but with
    // bannerShown at 0 Load does not use them.
    if (length < 1) {
        caja->visible = 0;
        caja->RemoveAllChildren();
        if (root) root->bannerShown = 0;
        RequestRelayout();
        RequestRepaint();
        return 1;
    }
    // In full-screen mode the banner is still built but stays hidden, and the root page records it
    // as not shown, so a later Load does not bring it up.
    caja->visible = fullScreenMode ? 0 : 1;
    if (root) {
        root->bannerShown = caja->visible;
        root->bannerIcon = iconFile ? iconFile : "";
        root->bannerText = text ? text : "";
        root->bannerLength = length;
        root->bannerWide = wide ? 1 : 0;
    }
    // The new content is built from nothing, so a banner that follows another does not add to the
    // earlier one's children.
    caja->RemoveAllChildren();
    const float s = engine ? engine->skin.scale : 1.0f;
    TPDAUIEngineElement* etiqueta = nullptr;
    if (text && *text) {
        std::string t(text);
        // The banner holds one line, so each line-break character becomes a space; a carriage
        // return with a line feed leaves two.
        for (char& ch : t)
            if (ch == '\n' || ch == '\r') ch = ' ';
        if (wide) {
            auto* l = new TPDAUIEngineElementAutoFitLabel();
            l->label = t.c_str();
            l->font = caja->font;
            l->foreground[kStateNormal] = caja->foreground[kStateNormal];
            // The paddings grow with the skin's scale, except for a fixed 20 pixels on the left.
            // At scale 1.5 the top, right and bottom get 12 and the left gets 15 + 20 = 35.
            l->padding.topPixels = l->padding.topWritten = int(8 * s);
            l->padding.leftPixels = l->padding.leftWritten = int(10 * s + 20);
            l->padding.rightPixels = l->padding.rightWritten = int(8 * s);
            l->padding.bottomPixels = l->padding.bottomWritten = int(8 * s);
            l->image = kFondoBannerAncho;
            (void)kFondoBitmap;
            etiqueta = l;
        } else {
            auto* l = new TPDAUIEngineElementLabel();
            l->label = t.c_str();
            // The narrow banner cuts text that is too long with an ellipsis instead of wrapping
            // it; the wide one uses a label that fits its text.
            l->wordBreak = 0;
            l->wordEllipsis = 1;
            l->font = caja->font;
            l->foreground[kStateNormal] = caja->foreground[kStateNormal];
            l->flex = 1;
            etiqueta = l;
        }
        caja->AddChild(etiqueta);
    }
    // The image element is added even without an icon file, with an empty name, so the children
    // keep the same order. A banner without text has no label before it.
    auto* imagen = new TPDAUIEngineElementImageBox();
    imagen->image = iconFile ? iconFile : "";
    imagen->align = kAlignCenter;
    imagen->pack = kAlignCenter;
    imagen->imageScale = s;
    caja->AddChild(imagen);
    if (wide) {
        if (etiqueta) etiqueta->flex = 1;
        caja->layout = kLayoutHorizontalInvertedSpaced;
        // Two empty labels close off the ends: the children become empty, text, image, empty. The
        // second one is inserted at index 0 for that reason.
        caja->AddChild(new TPDAUIEngineElementLabel());
        caja->InsertChild(new TPDAUIEngineElementLabel(), 0);
    } else {
        // Set on each narrow banner, since the same box may still have the layout of an earlier
        // wide one.
        caja->pack = kAlignStart;
        caja->layout = kLayoutHorizontalInverted;
    }
    RequestRelayout();
    RequestRepaint();
    return 1;
}
