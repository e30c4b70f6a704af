// The moving-map page's refresh: which elements show after an event, the screen lock at driving speed and
// the application's periodic work (see page_map.h).
#include <cmath>
#include <string>

#include "app/application/sarvik_app.h"
#include "app/elements/button.h"
#include "app/elements/map_scale.h"
#include "app/elements/slider_box.h"
#include "app/elements/toolbar.h"
#include "app/navpages/gadget_visor2d.h"
#include "app/navpages/page_map.h"
#include "app/navpages/profile_chart.h"
#include "app/uiengine/core/engine.h"
#include "model/commands/commands.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"

namespace {

// Global fields the refresh reads: speed, time of day, friends.
// The data bar's fixed cards by behaviour.
constexpr int kComportamientoUnoODos = 1, kComportamientoUno = 2;

} // namespace

// Locks the screen once the speed reaches the configured limit and releases it when the speed
// drops below it or can no longer be read. RefreshPage calls this on each full refresh, so both
// branches first check the engine's current lock state and send a command only on a change.
void TPageMap::RefreshScreenLock() {
    TConfig& c = Config();
    const float umbral = c.BlockingSpeed;
    // The negated comparison also rejects a limit that is not a number. With no positive limit the
    // method returns before either branch, so a lock already in place stays.
    if (!(umbral > 0.0f) || !engine) return;
    TValCampo velocidad;
    // An infinite or not-a-number speed must be dropped before the conversion to int below, which
    // is undefined for such values.
    const bool valida = app.ReadGlobalField(CAMPO_VELOCIDAD_MOVIL, velocidad) && std::isfinite(velocidad.valor);
    const DString texto = engine->TranslateText(DString("{H301}"));
    const int v = valida ? int(velocidad.valor) : 0;
    // Both sides are cut to whole numbers: a limit of 10.9 locks at 10.2, since 10 >= 10. A limit
    // of 0.5 passes the first check but becomes 0 here and never locks.
    if (valida && v > 0 && int(umbral) > 0 && v >= int(umbral)) {
        if (!engine->inputBlocked) {
            const DString arg = engine->TranslateText(DString("{R232}"));
            // The three texts are held in locals because their character pointers travel as plain
            // integers, which keep nothing alive; temporaries would be gone before Run is called.
            const DString t1 = texto, t2 = engine->TranslateText(DString("{R214}"));
            const DString t3 = engine->TranslateText(DString("{R204}"));
            Run(COMANDA_BLOQUEO_TECLAS_PANTALLA, nullptr, 0.0, arg.c_str(), intptr_t(t1.c_str()), intptr_t(t2.c_str()),
                intptr_t(t3.c_str()));
            // The stored text marks the lock as this method's own; the release branch compares it
            // before unlocking.
            engine->screenLockText = texto;
        }
    } else if (engine->inputBlocked && engine->screenLockText == texto.c_str()) {
        // Reached only when the lock carries this method's text, so a lock shown with another text
        // is not lifted by a low speed.
        Run(COMANDA_BLOQUEO);
    }
}

// The answer comes from calling Update() on the status control, so asking also does that control's
// update. A missing control, or one of another type, counts as no message.
bool TPageMap::HasStatusMessage() const {
    auto* control = dynamic_cast<TUserControlMapScaleOrStatus*>(usercontrolMapScaleOrStatus);
    return control != nullptr && control->usercontrolMapStatus != nullptr && control->usercontrolMapStatus->Update();
}

// Starts from everything hidden and then shows what the settings allow, so a setting switched off
// needs no branch of its own. None of these elements is in RefreshPage's watched list, so passing
// through the hidden state does not count there as a change.
void TPageMap::RefreshPanels() {
    TConfig& c = Config();
    for (TPDAUIEngineElement* e :
         {boxDatabar, boxChangeView, static_cast<TPDAUIEngineElement*>(sliderBox), boxInfocurrent, boxInfoNext,
          boxNextEvent, boxScalebar, btnZoomIn, btnZoomOut, usercontrolBottomBar, boxStatusContainer})
        Visible(e, false);
    if (bool(c.UIPageMapShowDatabar)) {
        Visible(boxDatabar, true);
        Visible(boxChangeView, true);
        Visible(sliderBox, true);
    }
    if (bool(c.UIPageMapShowInfoCurrent)) Visible(boxInfocurrent, true);
    if (bool(c.UIPageMapShowInfoNext)) Visible(boxInfoNext, true);
    if (bool(c.UIPageMapShowNextEvent)) Visible(boxNextEvent, true);
    if (bool(c.UIPageMapShowZoomButtons)) {
        Visible(btnZoomIn, true);
        Visible(btnZoomOut, true);
    }
    // The scale bar's box shows with the tool bars, and without them while its control has a status message:
    // hidden, the user would not see that the route is being calculated again.
    if (bool(c.UIPageMapShowScalebar) && (app.toolBarsShown || HasStatusMessage())) Visible(boxScalebar, true);
    if (bool(c.UIPageMapShowBottombar)) Visible(usercontrolBottomBar, true);
    if (bool(c.UIPageMapShowStatusbar)) Visible(boxStatusContainer, true);
    // Overrules the data bar branch above: the change-view box needs the data bar visible and the
    // tool bars away. It has to come after that branch, which shows the box without looking at the
    // tool bars.
    Visible(boxChangeView, IsVisible(boxDatabar) && !app.toolBarsShown);
    if (boxChangeView) {
        int abajo = 0;
        if (IsVisible(boxInfocurrent)) {
            // The skin is matched by a part of its name. Such a skin gets a fixed 37 pixels; the
            // others get 25 times the scale, so a scale of 2 gives 50 and a missing engine gives
            // 25.
            const bool lunetria =
                engine && std::string(engine->skin.name.c_str()).find("lunetria") != std::string::npos;
            abajo = lunetria ? 37 : int((engine ? engine->skin.scale : 1.0f) * 25);
        }
        // The margin is written on each refresh, also as 0, so the gap closes again when the
        // current-info box is hidden.
        boxChangeView->margin.bottomPixels = boxChangeView->margin.bottomWritten = abajo;
    }
}

// Brings the map's buttons in line with the state the application reports for their commands. A
// query that fails leaves its button as it was.
void TPageMap::RefreshCommandButtons() {
    TConfig& c = Config();
    // The cast is needed because the fields are plain elements, while repeating a command during a
    // press belongs to the button type.
    for (TPDAUIEngineElement* z : {btnZoomIn, btnZoomOut}) {
        auto* b = dynamic_cast<TPDAUIEngineElementButton*>(z);
        if (b) b->raiseMultipleCommandsWhenPressed = bool(c.Continuous_Zoom) ? 1 : 0;
    }
    // Visible and enabled are preset to true, so a query that does not touch them leaves the
    // button usable. Checked needs a successful query with both kind and value non-zero: kind 1
    // with value 0 reads as unchecked.
    auto estado = [&](int comanda, bool& visible, bool& enabled, bool& checked) {
        TCommandOrvandaladv q(comanda, "");
        int kind = 0, value = 0;
        visible = enabled = true;
        const bool ok = app.QueryCommandState(q, kind, value, visible, enabled);
        checked = ok && kind != 0 && value != 0;
        return ok;
    };
    {
        bool v, e, k;
        // Only the enabled state is used here; whether the zoom buttons show is decided by the
        // settings in RefreshPanels.
        if (estado(COMANDA_ACERCAR, v, e, k) && btnZoomIn) btnZoomIn->enabled = e;
        if (estado(COMANDA_ALEJAR, v, e, k) && btnZoomOut) btnZoomOut->enabled = e;
    }
    // Exactly one of the three buttons shows for modes 0 to 2. Any other mode keeps the buttons as
    // they were.
    switch (app.Get3DMode()) {
    case 0:
        Visible(btn2D, true), Visible(btn3D, false), Visible(btn3DPlus, false);
        break;
    case 1:
        Visible(btn2D, false), Visible(btn3D, true), Visible(btn3DPlus, false);
        break;
    case 2:
        Visible(btn2D, false), Visible(btn3D, false), Visible(btn3DPlus, true);
        break;
    default:
        break;
    }
    // The stop of the track buttons stops a replay (command 708): shown as its state says, while a replay
    // runs, so that a stop that would do nothing is not offered.
    if (btnTrackStop) {
        bool v, e, k;
        if (estado(COMANDA_PARAR_REPRODUCCION, v, e, k)) {
            Visible(btnTrackStop, v);
            btnTrackStop->enabled = e;
        }
    }
    if (btnAutoCenter) {
        bool v, e, k;
        if (estado(COMANDA_RECENTRAR_GPS, v, e, k)) {
            SetChecked(btnAutoCenter, k);
            // The visibility is written straight into the field; RefreshPage still notices a
            // change because it compares that same field before and after.
            btnAutoCenter->visible = v;
            btnAutoCenter->enabled = e;
        }
    }
}

// Switches between the guidance boxes and the menu box, adapts margins to the orientation, and
// returns true when margins or orientation changed. The engine must exist, as the landscape branch
// reads its skin; RefreshPage checks this before calling.
bool TPageMap::RefreshNavigationBoxes(bool navegando) {
    TConfig& c = Config();
    bool relayout = false;
    const bool siempre = bool(c.UIPageMapNextManuobreAndInfoNextAlwaysVisible);
    if (siempre || navegando) {
        Visible(boxNavigationNextDistance, true);
        // In full screen the next-info control goes while the distance box stays.
        Visible(usercontrolMapInfoNext, !fullScreenMode);
        Visible(boxMenu, false);
    } else {
        Visible(boxNavigationNextDistance, false);
        Visible(usercontrolMapInfoNext, false);
        Visible(boxMenu, true);
    }
    const bool apaisado = IsLandscape();
    if (apaisado && boxPolivalentDataContainer && boxPolivalentDataTemplate) {
        TPDAUIEngineMargin& m = boxPolivalentDataContainer->margin;
        if (IsVisible(boxNavigationNextDistance) && !app.toolBarsShown) {
            const int arriba = int(engine->skin.scale * kMargenSuperiorApaisado);
            // Comparing with the margin last written makes the reload happen once per change;
            // without it each refresh would reload the fields and ask for a new layout.
            if (m.topWritten != arriba) {
                m.topWritten = m.topPixels = arriba;
                Raise("loadPolivalentDataFields");
                relayout = true;
            }
        } else if (m.topWritten != 0) {
            m.topWritten = m.topPixels = 0;
            // The template's top margin is cleared together with the container's, so neither keeps
            // an offset once the distance box is gone or the tool bars are shown.
            boxPolivalentDataTemplate->margin.topWritten = boxPolivalentDataTemplate->margin.topPixels = 0;
            Raise("loadPolivalentDataFields");
            relayout = true;
        }
    }
    // A turn of the screen reloads both groups of data fields; remembering the orientation keeps
    // this to one time per turn.
    if (uint8_t(apaisado) != lastLandscape) {
        Raise("loadPolivalentDataFields");
        Raise("loadPolivalentDataFieldsSuperior");
        lastLandscape = apaisado ? 1 : 0;
        relayout = true;
    }
    const bool maniobra = !fullScreenMode && (navegando || siempre);
    Visible(boxNextManuobre, maniobra);
    Visible(boxNextManuobreContainer, maniobra);
    Visible(boxNextManuobreContainerHead, maniobra && showTemplate);
    return relayout;
}

// Moves the slider to a card the behaviour setting accepts, then derives from the card whether the
// data template shows. It uses sliderBox unchecked, relying on RefreshPage's test.
void TPageMap::RefreshDataBar() {
    const int comportamiento = Config().UIPageMapDataBarBehaviour;
    if (comportamiento == kComportamientoUnoODos || comportamiento == kComportamientoUno) {
        // The number of steps is capped at the number of cards, so the loop ends even if ShowNext
        // never reaches an accepted one. Card 2 stops it for behaviour 1, while behaviour 2 goes
        // on until card 1.
        for (int paso = 0; paso < sliderBox->GetChildCount(); ++paso) {
            const int actual = sliderBox->layoutCardIndex;
            if (actual == 1 || (comportamiento == kComportamientoUnoODos && actual == 2)) break;
            sliderBox->ShowNext();
        }
    }
    // The template flag is decided only in landscape; in portrait it keeps its last value. An
    // index outside the cards is caught before ChildAt and gives 1, template shown.
    if (IsLandscape()) {
        const int i = sliderBox->layoutCardIndex;
        showTemplate = i >= 0 && i < sliderBox->GetChildCount() &&
                               sliderBox->ChildAt(i)->id == "boxHidePolivalentDataTemplateContainer"
                           ? 0
                           : 1;
    }
    if (imlFriends) {
        TValCampo amigos;
        // Only the success of the read matters; the field's value is not looked at.
        imlFriends->visible = app.ReadGlobalField(CAMPO_ESTADO_AMIGOS, amigos) ? 1 : 0;
    }
    Visible(boxPolivalentDataTemplate, !fullScreenMode);
    Visible(boxPolivalentDataTemplateContainer, showTemplate);
    Visible(btnTMCEventsOn, false);
    Visible(btnTMCEventsOff, false);
    Visible(btnShowPageRadars, false);
}

// Must run after RefreshDataBar: it counts from the card chosen there, and its last setting hides
// elements shown there.
void TPageMap::RefreshNavigationBar(const DString& hora) {
    TConfig& c = Config();
    if (lblTime) lblTime->label = hora;
    Visible(btnMute, true);
    if (btnChangeView) {
        int total = 0;
        const int antesTarjeta = VisibleCardsBefore(sliderBox, total);
        DString texto;
        // The count of earlier cards starts at zero, so one card before the current one out of
        // four reads "2/4".
        texto << (antesTarjeta + 1) << "/" << total;
        btnChangeView->label = texto;
    }
    if (fullScreenMode) {
        Visible(boxNavigation, false);
        Visible(btnChangeView, false);
    } else {
        Visible(boxNavigation, true);
        Visible(btnChangeView, true);
        Visible(btnNavigationMenu, !bool(c.UIPageMapHideMenuButton));
    }
    // Comes last because it overrules the full-screen choice above as well as the template and
    // friends list set by RefreshDataBar.
    if (bool(c.UIPageToolbarInferior)) {
        Visible(boxNavigation, false);
        Visible(boxPolivalentDataTemplate, false);
        Visible(btnChangeView, false);
        Visible(imlFriends, false);
    }
    if (visor) visor->fullScreenFlag = fullScreenMode;
}

// Shows the chart only while it has a track and its last paint result was at most 1, which is what
// IsIdle tests.
void TPageMap::RefreshChartAndTrack(const DString& hora) {
    if (auto* grafico = dynamic_cast<TUserControlGraficas_2011B*>(usercontrolGraficas_2011B))
        Visible(usercontrolGraficas_2011B, !grafico->IsIdle());
    else
        Visible(usercontrolGraficas_2011B, false);
    if (btnTrackPause) {
        SetChecked(btnTrackPause, app.CommandChecked(COMANDA_TRACKLOG_PAUSAR, "0"));
        // The picture follows the recording setting, while the checked mark above follows the
        // pause command's state; the two can differ.
        btnTrackPause->image = int(Config().GravarTrack_MovingMap) != 0 ? "pageStatusTrackPause" : "commonCommand453";
    }
    if (NewStyleSkin() && lblStatusHour) lblStatusHour->label = hora;
}

// Each menu gets its own change flag, so the second call cannot overwrite the first one's answer.
// The result tells RefreshPage that a new layout is needed.
bool TPageMap::RefreshToolBars() {
    const bool ocultar = bool(Config().UIPageMapHideToolbar);
    Visible(tlbMainToolBar, !ocultar);
    Visible(btnChangeViewButtons, !ocultar);
    bool cambio = false;
    app.RefreshCommandMenu(tlbMainToolBar, cambio);
    bool cambio2 = false;
    app.RefreshCommandMenu(tlbInferiorToolBar, cambio2);
    return cambio || cambio2;
}

// Runs the partial refreshes in an order they depend on, then compares visibilities to decide
// whether a new layout is needed. Nothing is done without an engine or a slider.
void TPageMap::RefreshPage() {
    if (!engine || !sliderBox) return;
    // A covered page skips its elements but still drives the application's periodic work.
    if (Covered()) {
        app.OnAppTimer();
        return;
    }
    // Editing points needs the tool bars, so the view is switched first and the rest, periodic
    // work included, is left out of this call.
    if (app.EditingPoints() && !app.toolBarsShown) {
        Raise("switchMapView");
        return;
    }
    // The visibilities whose change asks for a new layout.
    TPDAUIEngineElement* vigilados[] = {btn2D,
                                        btn3D,
                                        btn3DPlus,
                                        btnAutoCenter,
                                        btnTrackStop,
                                        boxNavigationNextDistance,
                                        usercontrolMapInfoNext,
                                        boxMenu,
                                        boxNextManuobre,
                                        boxNextManuobreContainer,
                                        boxNextManuobreContainerHead,
                                        imlFriends,
                                        boxPolivalentDataTemplate,
                                        boxPolivalentDataTemplateContainer,
                                        btnTMCEventsOn,
                                        btnTMCEventsOff,
                                        btnShowPageRadars,
                                        boxNavigation,
                                        btnChangeView,
                                        btnNavigationMenu};
    // Snapshot taken before any step changes a visibility. A null element is stored as 0 and
    // skipped in the later comparison, so a layout may lack some of them.
    uint8_t antes[sizeof vigilados / sizeof vigilados[0]];
    for (size_t i = 0; i < sizeof vigilados / sizeof vigilados[0]; ++i)
        antes[i] = vigilados[i] ? vigilados[i]->visible : 0;

    const bool navegando = app.Navigating() && app.FleetControlActive();
    RefreshCommandButtons();
    RefreshScreenLock();
    bool relayout = RefreshNavigationBoxes(navegando);
    RefreshDataBar();
    TValCampo valorHora;
    // An unreadable clock gives an empty text, which clears the hour labels.
    const DString hora = app.ReadGlobalField(CAMPO_HORA_PC, valorHora) ? valorHora.AsString() : DString();
    RefreshNavigationBar(hora);
    RefreshPanels();
    RefreshChartAndTrack(hora);
    app.OnAppTimer();
    // The call stands in the condition itself, so the tool bars are refreshed even when a layout
    // is already due.
    if (RefreshToolBars()) relayout = true;
    // Only the start and the end state count: a friends list shown by RefreshDataBar and hidden
    // again by RefreshNavigationBar causes no layout if it was hidden before.
    for (size_t i = 0; i < sizeof vigilados / sizeof vigilados[0]; ++i)
        if (vigilados[i] && vigilados[i]->visible != antes[i]) relayout = true;
    if (relayout) RequestRelayout();
    // The repaint depends on the application's consent; the layout request above does not.
    if (app.OkToRepaint()) RequestRepaint();
}
