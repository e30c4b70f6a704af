// The map pages' makers (see navpages_registration.h).
#include "app/navpages/navpages_registration.h"

#include "app/application/sarvik_app.h"
#include "app/navpages/page_main.h"

namespace {

TPDAUIEngineElementPage* MakeRootPage(TSarvikApp& app) {
    return new TPageMain(app);
}

} // namespace

void RegisterNavPages() {
    SetCreadorPaginaRaiz(&MakeRootPage);
}
