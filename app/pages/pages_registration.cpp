// The dialog pages' makers (see pages_registration.h). Each reads the arguments its openers pass
// (page_makers.h, the executor and the engine request bridge); a missing or mistyped argument takes the
// page's initial value.
#include "app/pages/pages_registration.h"

#include <string>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/combo_box.h"
#include "app/pages/menus/page_bottom_menu.h"
#include "app/pages/dialogs/page_choice.h"
#include "app/pages/menus/page_context_menu.h"
#include "app/pages/dialogs/page_coordinates_input.h"
#include "app/pages/files/page_file_dialog.h"
#include "app/pages/files/page_folder_chooser.h"
#include "app/pages/start/page_initial_steps.h"
#include "app/pages/dialogs/page_input_box.h"
#include "app/pages/dialogs/page_input_save_files.h"
#include "app/pages/dialogs/page_key_lock.h"
#include "app/pages/menus/page_list_menu.h"
#include "app/pages/dialogs/page_loading.h"
#include "app/pages/menus/page_main_menu.h"
#include "app/pages/dialogs/page_message_box.h"
#include "app/pages/dialogs/page_notices.h"
#include "app/pages/dialogs/page_text_viewer.h"
#include "app/pages/dialogs/page_time_input.h"
#include "app/pages/menus/page_tools_menu.h"
#include "app/pages/online/page_weather.h"
#include "base/vectors.h"
#include "facade/slow_processes.h"
#include "app/pages/data/page_data_tree.h"
#include "app/pages/data/page_object_list.h"
#include "app/pages/data/page_polivalent_data.h"
#include "app/pages/search/page_choose_country.h"
#include "app/pages/search/page_menu_address.h"
#include "app/pages/search/page_menu_poi_detail.h"
#include "app/pages/search/page_menu_pois.h"
#include "app/pages/search/page_menu_pois_by_name.h"
#include "app/pages/places/page_show_in_map.h"
#include "app/pages/search/page_menu_my_destinations.h"

namespace {

int64_t IntPagesRegistration(const TArgsPagina& a, size_t i, int64_t def = 0) {
    return i < a.size() && std::holds_alternative<int64_t>(a[i]) ? std::get<int64_t>(a[i]) : def;
}

DString TxtPagesRegistration(const TArgsPagina& a, size_t i) {
    return i < a.size() && std::holds_alternative<std::string>(a[i]) ? DString(std::get<std::string>(a[i]).c_str())
                                                                     : DString();
}

const void* PtrPagesRegistration(const TArgsPagina& a, size_t i) {
    return i < a.size() && std::holds_alternative<const void*>(a[i]) ? std::get<const void*>(a[i]) : nullptr;
}

// Clamps a number to the 32 bits the pages keep.
int32_t Int32PagesRegistration(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

// Arguments: kind (-1: information), text, yes command number (0: none), title, seconds, modal, yes command,
// yes argument, cancel command, cancel argument; from ShowMessageBox also closes-when-charging, the
// continuation and whether the box answers the engine (an engine request shown without waiting).
TPDAUIEngineElementPage* CreaCajaMensaje(TSarvikApp& app, const TArgsPagina& a) {
    auto* p = new TPageMessageBox(app, Int32PagesRegistration(IntPagesRegistration(a, 4)));
    const int64_t kind = IntPagesRegistration(a, 0, TPageMessageBox::kInformacion);
    p->kind = kind >= 0 && kind <= TPageMessageBox::kAceptarCancelar ? int32_t(kind) : TPageMessageBox::kInformacion;
    p->message = TxtPagesRegistration(a, 1);
    const int64_t yes = IntPagesRegistration(a, 2);
    p->yesCommandId = yes > 0 && yes <= INT32_MAX ? int32_t(yes) : -1;
    p->title = TxtPagesRegistration(a, 3);
    const bool modal = IntPagesRegistration(a, 5) != 0;
    p->yesCommand = TxtPagesRegistration(a, 6);
    p->yesArgument = TxtPagesRegistration(a, 7);
    p->cancelCommand = TxtPagesRegistration(a, 8);
    p->cancelArgument = TxtPagesRegistration(a, 9);
    p->closesWhenCharging = IntPagesRegistration(a, 10) != 0;
    if (const auto* cb = static_cast<const TCallbackOrvan*>(PtrPagesRegistration(a, 11))) p->continuation = *cb;
    p->answersEngine = IntPagesRegistration(a, 12) != 0 && !modal;
    return p;
}

// Arguments: mode, then title and message (texts; anything else: none).
TPDAUIEngineElementPage* CreaGuardarFicheros(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageInputSaveFiles(app, Int32PagesRegistration(IntPagesRegistration(a, 0)), TxtPagesRegistration(a, 1),
                                   TxtPagesRegistration(a, 2));
}

// Arguments: title, message, initial text, units, source text box, flags, select, close all, the engine's
// event, and an options record (copied; none: no record).
TPDAUIEngineElementPage* CreaEntradaTexto(TSarvikApp& app, const TArgsPagina& a) {
    auto* source = static_cast<TPDAUIEngineElement*>(const_cast<void*>(PtrPagesRegistration(a, 4)));
    auto* page =
        new TPageInputBox(app, TxtPagesRegistration(a, 0), TxtPagesRegistration(a, 1), TxtPagesRegistration(a, 2),
                          TxtPagesRegistration(a, 3), source, Int32PagesRegistration(IntPagesRegistration(a, 5)),
                          IntPagesRegistration(a, 6) != 0, IntPagesRegistration(a, 7) != 0,
                          static_cast<const TFuncEvent*>(PtrPagesRegistration(a, 8)));
    if (const auto* options = static_cast<const TOpcionesEntradaTexto*>(PtrPagesRegistration(a, 9))) {
        page->options = *options;
        page->hasOptions = true;
    }
    return page;
}

// Arguments: title, text, signpost.
TPDAUIEngineElementPage* CreaVisorTexto(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageTextViewer(app, TxtPagesRegistration(a, 0), TxtPagesRegistration(a, 1),
                               IntPagesRegistration(a, 2) != 0);
}

// Arguments: the engine's file request (TOpenFileNameOrvan, read only: the page answers in its own copy).
TPDAUIEngineElementPage* CreaDialogoFichero(TSarvikApp& app, const TArgsPagina& a) {
    const auto* request = static_cast<const TOpenFileNameOrvan*>(PtrPagesRegistration(a, 0));
    return new TPageFileOpen(app, request ? TOpcionesFileOpen(*request) : TOpcionesFileOpen());
}

// Arguments: start folder, visible folders (";" list).
TPDAUIEngineElementPage* CreaSelectorCarpeta(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageFolderOpen(app, TxtPagesRegistration(a, 0), TxtPagesRegistration(a, 1));
}

// Arguments: title, value text.
TPDAUIEngineElementPage* CreaEntradaCoordenadas(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageCoordinatesInputBox(app, TxtPagesRegistration(a, 0), TxtPagesRegistration(a, 1));
}

// Arguments of the main menus: the menu kind (-1: the whole main menu).
TPDAUIEngineElementPage* CreaMenu(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageMenu(app, Int32PagesRegistration(IntPagesRegistration(a, 0, -1)));
}

TPDAUIEngineElementPage* CreaMenu3(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageMenu3(app, Int32PagesRegistration(IntPagesRegistration(a, 0, -1)));
}

TPDAUIEngineElementPage* CreaMenuTalvex(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageMenuTalvex(app, Int32PagesRegistration(IntPagesRegistration(a, 0, -1)));
}

// Argument: the entry whose submenu the page shows (anything else: the main list).
TPDAUIEngineElementPage* CreaMenuRaw(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageMenuRaw(app, static_cast<const TItemComanda*>(PtrPagesRegistration(a, 0)));
}

// Arguments: an element (its own menu), or flags, field (-1: the map) and number.
TPDAUIEngineElementPage* CreaMenuContexto(TSarvikApp& app, const TArgsPagina& a) {
    if (const void* e = PtrPagesRegistration(a, 0))
        return new TPageContextMenu(app, static_cast<TPDAUIEngineElement*>(const_cast<void*>(e)));
    return new TPageContextMenu(app, uint32_t(Int32PagesRegistration(IntPagesRegistration(a, 0))),
                                Int32PagesRegistration(IntPagesRegistration(a, 1, -1)),
                                Int32PagesRegistration(IntPagesRegistration(a, 2)));
}

// Arguments: the object (or a number for none) and the tool flags; a single number gives the flags alone.
TPDAUIEngineElementPage* CreaMenuTools(TSarvikApp& app, const TArgsPagina& a) {
    auto* object = static_cast<TElementoGPS*>(const_cast<void*>(PtrPagesRegistration(a, 0)));
    const bool soloFlags = a.size() == 1 && std::holds_alternative<int64_t>(a[0]);
    return new TPageToolsMenu(
        app, object,
        uint32_t(Int32PagesRegistration(soloFlags ? IntPagesRegistration(a, 0) : IntPagesRegistration(a, 1))));
}

// Arguments: title, message, the options (a VectorS<DString>, copied), the ticked index, large, no icon,
// the engine's event.
TPDAUIEngineElementPage* CreaOpciones(TSarvikApp& app, const TArgsPagina& a) {
    std::vector<std::string> opciones;
    if (const auto* v = static_cast<const VectorS<DString>*>(PtrPagesRegistration(a, 2)))
        for (int i = 0; i < v->Count(); ++i)
            if ((*v)[i]) opciones.push_back((*v)[i]->c_str());
    return new TPageInputOptionsBox(app, TxtPagesRegistration(a, 0), TxtPagesRegistration(a, 1), std::move(opciones),
                                    Int32PagesRegistration(IntPagesRegistration(a, 3, -1)),
                                    IntPagesRegistration(a, 4) != 0, IntPagesRegistration(a, 5) != 0,
                                    static_cast<const TFuncEvent*>(PtrPagesRegistration(a, 6)));
}

// Arguments: title, the combo box.
TPDAUIEngineElementPage* CreaListaCombo(TSarvikApp& app, const TArgsPagina& a) {
    auto* combo = static_cast<TPDAUIEngineElementComboBox*>(const_cast<void*>(PtrPagesRegistration(a, 1)));
    return new TPageInputComboBox(app, TxtPagesRegistration(a, 0), combo);
}

// Arguments: caption, question, starting value.
TPDAUIEngineElementPage* CreaEntradaTiempo(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageTimeInputBox(app, TxtPagesRegistration(a, 0), TxtPagesRegistration(a, 1),
                                 TxtPagesRegistration(a, 2));
}

// Arguments: close when done, full screen, the monitor, message, title (empty: the skin's name).
TPDAUIEngineElementPage* CreaCargando(TSarvikApp& app, const TArgsPagina& a) {
    auto* p = new TPageLoading(app, IntPagesRegistration(a, 0) != 0, IntPagesRegistration(a, 1) != 0);
    p->SetMonitor(static_cast<TMonitorProc*>(const_cast<void*>(PtrPagesRegistration(a, 2))));
    p->message = TxtPagesRegistration(a, 3);
    p->title = TxtPagesRegistration(a, 4);
    p->hasTitle = !p->title.IsEmpty();
    return p;
}

// Arguments: title, value, extra text, kind.
TPDAUIEngineElementPage* CreaAlerta(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageAlertPopup(app, TxtPagesRegistration(a, 0), TxtPagesRegistration(a, 1), TxtPagesRegistration(a, 2),
                               Int32PagesRegistration(IntPagesRegistration(a, 3)));
}

// Arguments: name, size.
TPDAUIEngineElementPage* CreaAlertaDescarga(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageAlertDownload(app, TxtPagesRegistration(a, 0), TxtPagesRegistration(a, 1));
}

TPDAUIEngineElementPage* CreaConsejo(TSarvikApp& app, const TArgsPagina&) {
    return new TPageAdvice(app);
}

TPDAUIEngineElementPage* CreaBateriaBaja(TSarvikApp& app, const TArgsPagina&) {
    return new TPageBatteryLow(app);
}

// Arguments: kind, the command's own text (the lock text), the text the executor hands over (the reminder
// for kind 2, the unlock text for kinds 3 and 4).
TPDAUIEngineElementPage* CreaBloqueo(TSarvikApp& app, const TArgsPagina& a) {
    const DString otro = TxtPagesRegistration(a, 2);
    return new TPageBlocker(app, Int32PagesRegistration(IntPagesRegistration(a, 0)), TxtPagesRegistration(a, 1), otro,
                            otro);
}

// Arguments: the brightness field's number (carried as the command's data word), the settings group.
TPDAUIEngineElementPage* CreaBrillo(TSarvikApp& app, const TArgsPagina& a) {
    const auto campo = reinterpret_cast<intptr_t>(PtrPagesRegistration(a, 0));
    auto* grupo = static_cast<TElementoGPS*>(const_cast<void*>(PtrPagesRegistration(a, 1)));
    return new TPageBrightness(app, grupo, Int32PagesRegistration(int64_t(campo)));
}

TPDAUIEngineElementPage* CreaTiempo(TSarvikApp& app, const TArgsPagina&) {
    return new TPageWeather(app);
}

// Arguments: the step list.
TPDAUIEngineElementPage* CreaPasosIniciales(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageInitialSteps(app, TxtPagesRegistration(a, 0).c_str());
}

// Arguments: root (null: the viewer's), mode, accepted types (a list ended by -1, or null), chooser, title,
// root row; from the lists callback also the list flags, the engine's event and the callback's flags.
TPDAUIEngineElementPage* CreaArbolDeDatos(TSarvikApp& app, const TArgsPagina& a) {
    auto* raiz = static_cast<TElementoGPS*>(const_cast<void*>(PtrPagesRegistration(a, 0)));
    const int64_t modo = IntPagesRegistration(a, 1);
    auto* p = new TPageArbolDeDatos(
        app, raiz, modo >= 0 && modo <= 2 ? int(modo) : 0, static_cast<const int32_t*>(PtrPagesRegistration(a, 2)),
        IntPagesRegistration(a, 3) != 0, TxtPagesRegistration(a, 4), IntPagesRegistration(a, 5) != 0);
    if (a.size() > 6) p->listFlags = uint32_t(Int32PagesRegistration(IntPagesRegistration(a, 6, 2)));
    if (const auto* e = static_cast<const TFuncEvent*>(PtrPagesRegistration(a, 7)))
        p->replyEvent = std::make_unique<TFuncEvent>(*e);
    const int64_t flags = IntPagesRegistration(a, 8);
    p->engineFilter = (flags & 0x04) != 0;
    if (flags & 0x100) p->icons = false;
    p->singleTapConfirms = (flags & 0x1000) != 0;
    p->filterBox = (flags & 0x200) != 0;
    p->keepScroll = (flags & 0x800) != 0;
    return p;
}

// Arguments: owner, menu kind, list mode.
TPDAUIEngineElementPage* CreaListas(TSarvikApp& app, const TArgsPagina& a) {
    auto* owner = static_cast<TElementoGPS*>(const_cast<void*>(PtrPagesRegistration(a, 0)));
    return new TPageListas(app, owner, Int32PagesRegistration(IntPagesRegistration(a, 1)),
                           Int32PagesRegistration(IntPagesRegistration(a, 2)));
}

// Arguments of the address search: title, mode.
TPDAUIEngineElementPage* CreaBusquedaDireccion(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageMenuAddress(app, TxtPagesRegistration(a, 0), Int32PagesRegistration(IntPagesRegistration(a, 1)));
}

TPDAUIEngineElementPage* CreaEligePais(TSarvikApp& app, const TArgsPagina&) {
    return new TPageChooseCountry(app);
}

// Arguments of the POI category page: title, mode, map name, category numbers.
TPDAUIEngineElementPage* CreaPOIs(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageMenuPOIS(app, TxtPagesRegistration(a, 0), Int32PagesRegistration(IntPagesRegistration(a, 1)),
                             TxtPagesRegistration(a, 2), TxtPagesRegistration(a, 3));
}

// Arguments of the POI name pages: title, mode, map name.
TPDAUIEngineElementPage* CreaPOIsPorNombre(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageMenuPOISByName(app, TxtPagesRegistration(a, 0), Int32PagesRegistration(IntPagesRegistration(a, 1)),
                                   TxtPagesRegistration(a, 2));
}

TPDAUIEngineElementPage* CreaPOIsLugares(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageMenuPOISBdTulv(app, TxtPagesRegistration(a, 0), Int32PagesRegistration(IntPagesRegistration(a, 1)),
                                   TxtPagesRegistration(a, 2));
}

// Argument: the place standing for several (a TGeoCode, copied).
TPDAUIEngineElementPage* CreaLugaresDeNombre(TSarvikApp& app, const TArgsPagina& a) {
    const auto* g = static_cast<const TGeoCode*>(PtrPagesRegistration(a, 0));
    return new TPageMenuPOISByNameDetails(app, g ? *g : TGeoCode());
}

// Arguments: the POI and the reference (TGeoCode, copied), the near-reference flag.
TPDAUIEngineElementPage* CreaDetallePOI(TSarvikApp& app, const TArgsPagina& a) {
    const auto* poi = static_cast<const TGeoCode*>(PtrPagesRegistration(a, 0));
    const auto* ref = static_cast<const TGeoCode*>(PtrPagesRegistration(a, 1));
    return new TPageMenuPOIDetail(app, poi ? *poi : TGeoCode(), ref ? *ref : TGeoCode(),
                                  IntPagesRegistration(a, 2) != 0);
}

// Argument: the element shown (not owned).
TPDAUIEngineElementPage* CreaMostrarEnMapa(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageShowInMap(app, static_cast<TElementoGPS*>(const_cast<void*>(PtrPagesRegistration(a, 0))));
}

} // namespace

void RegisterDialogPages() {
    RegistraCreadorPagina("TPageMessageBox", &CreaCajaMensaje);
    RegistraCreadorPagina("TPageInputSaveFiles", &CreaGuardarFicheros);
    RegistraCreadorPagina("TPageInputBox", &CreaEntradaTexto);
    RegistraCreadorPagina("TPageTextViewer", &CreaVisorTexto);
    RegistraCreadorPagina("TPageFileOpen", &CreaDialogoFichero);
    RegistraCreadorPagina("TPageFolderOpen", &CreaSelectorCarpeta);
    RegistraCreadorPagina("TPageCoordinatesInputBox", &CreaEntradaCoordenadas);
    RegistraCreadorPagina("TPageMenu", &CreaMenu);
    RegistraCreadorPagina("TPageMenu3", &CreaMenu3);
    RegistraCreadorPagina("TPageMenuTalvex", &CreaMenuTalvex);
    RegistraCreadorPagina("TPageMenuRaw", &CreaMenuRaw);
    RegistraCreadorPagina("TPageContextMenu", &CreaMenuContexto);
    RegistraCreadorPagina("TPageToolsMenu", &CreaMenuTools);
    RegistraCreadorPagina("TPageInputOptionsBox", &CreaOpciones);
    RegistraCreadorPagina("TPageInputComboBox", &CreaListaCombo);
    RegistraCreadorPagina("TPageTimeInputBox", &CreaEntradaTiempo);
    RegistraCreadorPagina("TPageLoading", &CreaCargando);
    RegistraCreadorPagina("TPageAlertPopup", &CreaAlerta);
    RegistraCreadorPagina("TPageAlertDownload", &CreaAlertaDescarga);
    RegistraCreadorPagina("TPageAdvice", &CreaConsejo);
    RegistraCreadorPagina("TPageBatteryLow", &CreaBateriaBaja);
    RegistraCreadorPagina("TPageBlocker", &CreaBloqueo);
    RegistraCreadorPagina("TPageBrightness", &CreaBrillo);
    RegistraCreadorPagina("TPageWeather", &CreaTiempo);
    RegistraCreadorPagina("TPageInitialSteps", &CreaPasosIniciales);
    RegistraCreadorPagina("TPageArbolDeDatos", &CreaArbolDeDatos);
    RegistraCreadorPagina("TPageListas", &CreaListas);
    RegistraPaginasDatos();
    RegistraCreadorPagina("TPageMenuAddress", &CreaBusquedaDireccion);
    RegistraCreadorPagina("TPageChooseCountry", &CreaEligePais);
    RegistraCreadorPagina("TPageMenuPOIS", &CreaPOIs);
    RegistraCreadorPagina("TPageMenuPOISByName", &CreaPOIsPorNombre);
    RegistraCreadorPagina("TPageMenuPOISBdTulv", &CreaPOIsLugares);
    RegistraCreadorPagina("TPageMenuPOISByNameDetails", &CreaLugaresDeNombre);
    RegistraCreadorPagina("TPageMenuPOIDetail", &CreaDetallePOI);
    RegistraCreadorPagina("TPageShowInMap", &CreaMostrarEnMapa);
    RegistraPaginasEnLinea();
    RegistraPaginasLugar();
    RegistraPaginasFavoritos();
    RegistraPaginasPlanificacion();
}
