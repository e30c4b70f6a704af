// The makers of the pages that pick a place from the map, by course and distance or from the recent
// destinations (see pages_registration.h). A missing or mistyped argument takes the page's initial value.
#include <string>
#include <variant>

#include "app/application/page_makers.h"
#include "app/pages/places/page_menu_choose_with_map.h"
#include "app/pages/places/page_menu_goto_by_course.h"
#include "app/pages/search/page_menu_historic.h"
#include "app/pages/pages_registration.h"

namespace {

int32_t Modo(const TArgsPagina& a, size_t i) {
    if (i >= a.size() || !std::holds_alternative<int64_t>(a[i])) return 0;
    const int64_t v = std::get<int64_t>(a[i]);
    return v < INT32_MIN || v > INT32_MAX ? 0 : int32_t(v);
}

DString Texto(const TArgsPagina& a, size_t i) {
    return i < a.size() && std::holds_alternative<std::string>(a[i]) ? DString(std::get<std::string>(a[i]).c_str())
                                                                     : DString();
}

// Arguments: title, mode.
TPDAUIEngineElementPage* CreaElegirEnMapa(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageMenuChooseWithMap(app, Texto(a, 0), Modo(a, 1));
}

// Argument: mode.
TPDAUIEngineElementPage* CreaRumboDistancia(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageMenuGotoByCourseAndDistance(app, Modo(a, 0));
}

// Argument: mode.
TPDAUIEngineElementPage* CreaHistorico(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageMenuHistoric(app, Modo(a, 0));
}

} // namespace

void RegistraPaginasLugar() {
    RegistraCreadorPagina("TPageMenuChooseWithMap", &CreaElegirEnMapa);
    RegistraCreadorPagina("TPageMenuGotoByCourseAndDistance", &CreaRumboDistancia);
    RegistraCreadorPagina("TPageMenuHistoric", &CreaHistorico);
}
