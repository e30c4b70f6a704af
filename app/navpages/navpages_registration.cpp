// The map pages' makers (see navpages_registration.h).
#include "app/navpages/navpages_registration.h"

#include <new>

#include "app/application/sarvik_app.h"
#include "app/application/user_control_factory.h"
#include "app/navpages/friends_controls.h"
#include "app/navpages/data_field_control.h"
#include "app/navpages/info_bars.h"
#include "app/navpages/lane_advice.h"
#include "app/navpages/map_pages.h"
#include "app/navpages/page_main.h"
#include "app/navpages/profile_chart.h"
#include "app/navpages/speed_limit.h"
#include "app/navpages/status_pages.h"
#include "app/navpages/map_status_controls.h"
#include "app/navpages/show_in_map_control.h"
#include "app/navpages/properties_control.h"

namespace {

// Plain new, unlike the other makers here: when memory runs out this one throws instead of
// returning null.
TPDAUIEngineElementPage* MakeRootPage(TSarvikApp& app) {
    return new TPageMain(app);
}

// Each instantiation is an ordinary function of one signature, so its address can go straight into
// the registration calls. Control must derive from TPDAUIEngineElementUserControl and have a
// constructor that takes just the application. Out of memory gives null, which the caller of the
// maker has to expect.
template <class Control> TPDAUIEngineElementUserControl* Make(TSarvikApp& app) {
    return new (std::nothrow) Control(app);
}

// The map page's chart: interactive, zoom buttons over the chart, its own chart object.
constexpr int kModoVistaMapa = 1;

// Written by hand because the chart's constructor takes more than the application, so Make cannot
// build it.
TPDAUIEngineElementUserControl* MakeChart(TSarvikApp& app) {
    return new (std::nothrow) TUserControlGraficas_2011B(app, nullptr, kModoVistaMapa, 0, nullptr);
}

// The property grid of the properties page, and the one the user-control factory makes (no object, mode -1).
TRejillaPropiedades* MakePropertyGrid(TSarvikApp& app, TElementoGPS* object, int mode) {
    return new (std::nothrow) TUserControlProperties(app, object, mode);
}

// Builds the same class as MakePropertyGrid, but as a plain user control: a maker registered by
// name receives only the application, so the object and the mode have to be fixed here.
TPDAUIEngineElementUserControl* MakePropertiesControl(TSarvikApp& app) {
    return new (std::nothrow) TUserControlProperties(app, nullptr, -1);
}

} // namespace

// What is passed on is function addresses, so this function itself builds no page or control. A
// new control whose constructor takes just the application needs one more line with Make; any
// other needs a maker of its own above.
void RegisterNavPages() {
    RegistraCreadorPaginaRaiz(&MakeRootPage);
    RegistraCreadorUserControl("usercontrol/usercontrolMapInfoCurrent", &Make<TUserControlMapInfoCurrent>);
    RegistraCreadorUserControl("usercontrol/usercontrolMapInfoNext", &Make<TUserControlMapInfoNext>);
    RegistraCreadorUserControl("usercontrol/usercontrolLanes", &Make<TUserControlLanes>);
    RegistraCreadorUserControl("usercontrol/usercontrolMaxVelocity", &Make<TUserControlMaxVelocity>);
    RegistraCreadorUserControl("usercontrol/usercontrolFriends", &Make<TUserControlFriends>);
    RegistraCreadorUserControl("usercontrol/usercontrolFriendChat", &Make<TUserControlFriendChat>);
    RegistraCreadorUserControl("usercontrol/usercontrolGraficas_2011B", &MakeChart);
    RegistraPaginasMapa();
    RegistraCreadorUserControl("usercontrol/usercontrolPolivalentDataItem", &Make<TUserControlPolivalentDataItem>);
    RegistraPaginasEstado();
    RegistraCreadorUserControl("usercontrol/usercontrolVelocity", &Make<TUserControlVelocity>);
    RegistraCreadorUserControl("usercontrol/usercontrolVelocityBig", &Make<TUserControlVelocityBig>);
    RegistraCreadorUserControl("usercontrol/usercontrolSignpost", &Make<TUserControlSignpost>);
    RegistraCreadorUserControl("usercontrol/usercontrolRadarBar", &Make<TUserControlRadarBar>);
    RegistraCreadorUserControl("usercontrol/usercontrolSatellites", &Make<TUserControlSatellites>);
    RegistraCreadorUserControl("usercontrol/usercontrolTriplog", &Make<TUserControlTriplog>);
    RegistraCreadorUserControl("usercontrol/usercontrolSarvikAds", &Make<TUserControlSarvikAds>);
    RegistraCreadorUserControl("usercontrol/usercontrolShowInMap", &Make<TUserControlShowInMap>);
    // The property grid is registered twice: here with a maker that takes the object and mode from
    // its caller, and below under a control name with both fixed.
    RegistraCreadorRejillaPropiedades(&MakePropertyGrid);
    RegistraCreadorUserControl("usercontrol/usercontrolProperties", &MakePropertiesControl);
}
