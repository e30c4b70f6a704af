// The program's wiring list (see program_hooks.h).
#include "app/startup/program_hooks.h"

#include "app/elements/elements_registration.h"
#include "app/navpages/navpages_registration.h"
#include "app/pages/pages_registration.h"
#include "app/platform/ui_services.h"
#include "app/uiengine/core/element_factory.h"

// Makes five registration calls in a fixed sequence, without arguments or result checks, so the
// caller learns nothing about whether one of them failed.
void RegistraHooksPrograma() {
    orvan_app_platform::RegistraHooksPlataforma();
    RegistraHooksUiEngine();
    RegisterElementMakers();
    RegisterNavPages();
    RegisterDialogPages();
}
