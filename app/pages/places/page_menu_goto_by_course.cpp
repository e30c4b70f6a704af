// The course and distance page (see page_menu_goto_by_course.h). The point is the engine's (the
// place-picking services' point by course and distance); the current position, the navigation and the
// bearing field come through the search and element map services.
#include "app/pages/places/page_menu_goto_by_course.h"

#include "app/application/sarvik_app.h"
#include "app/elements/text_box.h"
#include "app/navpages/element_map_services.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/places/page_menu_choose_with_map.h"
#include "app/pages/places/place_pick_services.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/engine.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"
#include "tracks/route.h"

namespace {

// Turns a bearing and a distance into a place. The "refresh" command enables OK while both numbers
// are in range, and Ok takes a start, asks the engine for the point and either navigates there or
// leaves it in resultGeocode for the opener. The bearing can be typed, copied from the GPS field
// or picked on a map page, which answers with "setBearingByMapEnd". The last two go through
// SetBearingText, so they pass the same check as typed text.
constexpr char kPaginaMenuGotoByCourse[] = "pageMenuGotoByCourseAndDistance";
constexpr char kFinRumboMapa[] = "setBearingByMapEnd";
// Language text {E219}: no position to start from.
constexpr char kTextoSinPosicion[] = "{E219}";

// Gives null for a missing element or one of another kind; the callers test for it.
TPDAUIEngineElementTextBox* CajaMenuGotoByCourse(TPDAUIEngineElement* e) {
    return dynamic_cast<TPDAUIEngineElementTextBox*>(e);
}

int32_t NumeroMenuGotoByCourse(TPDAUIEngineElement* e) {
    const TPDAUIEngineElementTextBox* t = CajaMenuGotoByCourse(e);
    // A missing or empty box reads as -1, which fails both range checks, so an unfilled box keeps
    // OK disabled.
    if (!t || t->value.IsEmpty()) return -1;
    return t->value.atoi();
}

// The route the selected element is, or lies in; null for anything else.
TRuta* RutaDe(TElementoGPS* e) {
    // The selected element may be the route itself or one of its points, so the element is tried
    // first and then its parent.
    if (!e) return nullptr;
    if (auto* r = dynamic_cast<TRuta*>(e)) return r;
    return dynamic_cast<TRuta*>(e->GetPadre());
}

} // namespace

TPageMenuGotoByCourseAndDistance::TPageMenuGotoByCourseAndDistance(TSarvikApp& app, int mode)
    : TPaginaDialogo(kPaginaMenuGotoByCourse), app(app), mode(mode) {
    BotonesScroll(boxContainer, btnScrollUp, btnScrollDown);
}

TPageMenuGotoByCourseAndDistance::~TPageMenuGotoByCourseAndDistance() = default;

bool TPageMenuGotoByCourseAndDistance::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                            TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                            TFicheroZVK* stream) {
    // A page read from XML or a stream is left to the base loader, without the toolbar added
    // below.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaMenuGotoByCourse);
    Enlaza({
        {"txtBearing", txtBearing},
        {"txtDistance", txtDistance},
        {"btnSetCurrentBearing", btnSetCurrentBearing},
        {"btnSetBearingByMap", btnSetBearingByMap},
        {"usercontrolBottomBar", usercontrolBottomBar},
        {"boxContainer", boxContainer},
    });
    AnyadeHerramientas(
        {
            {nullptr, "", "cancel", "commonCancel"},
            {&barOk, "", "ok", "commonOKgreen"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    // Both numbers must be present and in range before a refresh enables it.
    if (barOk) barOk->enabled = 0;
    return loaded;
}

int32_t TPageMenuGotoByCourseAndDistance::Bearing() const {
    return NumeroMenuGotoByCourse(txtBearing);
}

int32_t TPageMenuGotoByCourseAndDistance::Distance() const {
    return NumeroMenuGotoByCourse(txtDistance);
}

// Bearings 0 to 359 pass, so north is entered as 0 and 360 is refused. The distance must be at
// least 1.
bool TPageMenuGotoByCourseAndDistance::InputsValid() const {
    const int32_t rumbo = Bearing();
    return Distance() >= 1 && rumbo >= 0 && rumbo <= 359;
}

// Goes through OnCommand so that the same branch serves this call and a "refresh" arriving as a
// command.
void TPageMenuGotoByCourseAndDistance::Refresh() {
    TPDAUIEngineCommand c(this, "refresh");
    OnCommand(c);
}

void TPageMenuGotoByCourseAndDistance::SetBearingText(const DString& text) {
    if (TPDAUIEngineElementTextBox* t = CajaMenuGotoByCourse(txtBearing)) t->SetValue(text, text.strlen(), false);
    Refresh();
}

void TPageMenuGotoByCourseAndDistance::Ok() {
    // The command may arrive whatever the button's state, so the inputs are checked again.
    if (!InputsValid()) return;
    // The start is the current position unless the selected element leads to a route, whose last
    // point then replaces it. If neither gives a start, the test on destino below catches it.
    TGeoCode inicio;
    ServiciosBusqueda().geocodeDeTipo(app, inicio, kGeoCodeMovil);
    // A new point continues the route being edited.
    if (TRuta* ruta = RutaDe(ServiciosElegirLugar().seleccionado(app)))
        if (TBaliza* ultimo = ruta->At(ruta->Count() - 1)) inicio.coord = ultimo->punto;
    // The engine takes the course in radians: 90 degrees becomes about 1.571.
    const double curso = double(float(Bearing()) * kGradoARadian);
    TGeoCode destino;
    ServiciosElegirLugar().puntoPorRumbo(app, inicio.coord, destino.coord, curso, double(Distance()));
    if (!destino.coord.Rellenado()) {
        // Without a start there is no point: say so and stay, rather than close as if one was found.
        app.ShowMessageBox(Traduce(*this, kTextoSinPosicion).c_str(), "", CAJA_EMPUJADA, 0, nullptr);
        return;
    }
    if (mode == kModoNavegar) {
        ServiciosBusqueda().navegaA(app, destino);
        Close(1);
    } else if (mode == kModoDevolver) {
        // Stored before closing, so the place is ready when the opener gets its answer.
        resultGeocode = destino;
        Close(1);
    }
}

void TPageMenuGotoByCourseAndDistance::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
    } else if (n == "cancel") {
        Close(0);
    } else if (n == "refresh") {
        if (barOk) barOk->enabled = InputsValid() ? 1 : 0;
        RequestRepaint();
    } else if (n == "setCurrentBearing") {
        TValCampo v;
        ServiciosMapaElemento().Campo(app, CAMPO_RUMBO_GPS_2, v);
        // The field's text is used, not its number; if it gives no valid bearing, the refresh
        // leaves OK disabled.
        SetBearingText(v.texto);
    } else if (n == "setBearingByMap") {
        auto* p = new TPageMenuChooseWithMap(app, DString(), TPageMenuChooseWithMap::kModoRumbo);
        // The map page sends this name back with itself as sender, which is how its bearing is
        // reached below.
        p->closeCommand = TPDAUIEngineCommand(nullptr, kFinRumboMapa);
        if (engine) {
            engine->ShowPage(p, nullptr, false);
        } else {
            // With no engine to show it, the page is still owned here. It was not loaded, so its
            // destructor leaves the viewer's state alone.
            delete p;
        }
    } else if (n == kFinRumboMapa) {
        auto* p = dynamic_cast<TPageMenuChooseWithMap*>(command.sender);
        // A cancelled map leaves the typed bearing as it was and only refreshes the page.
        if (p && command.result != 0) {
            DString texto;
            texto << int(p->bearing);
            SetBearingText(texto);
        } else {
            Refresh();
        }
    } else if (n == "ok") {
        Ok();
    } else {
        // The toolbar's scroll commands are among those that reach the shared dialog handling
        // here.
        OnCommandDialogo(*this, boxContainer, command);
    }
}
