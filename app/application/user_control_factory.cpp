// The user-control factory (see user_control_factory.h) and the application's answers to the controls.
#include "app/application/user_control_factory.h"

#include <cstring>
#include <new>

#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/compass.h"
#include "app/elements/map_scale.h"
#include "app/elements/user_controls.h"
#include "app/uiengine/core/engine.h"
#include "model/fields/field_values.h"
#include "viewer/device_viewer.h"
#include "model/dataset/data_set.h"
#include "model/elements/element.h"

namespace {

// Maps the names of user controls to functions that build them, and answers what the running
// controls ask of the engine. The UI engine reaches the table through HookCreaUserControl, which
// turns its context into the application and calls CreateUserControlByName. The table is shared
// mutable state: a maker registered later affects only controls created after it. The remaining
// methods forward field, scale, menu and selection requests to the engine's data and viewer
// objects.
constexpr char kPrefijo[] = "usercontrol/";

// Each instance has the same signature whatever the class, so its address fits the table. A failed
// allocation gives null instead of an exception.
template <class Control> TPDAUIEngineElementUserControl* Crea(TSarvikApp& app) {
    return new (std::nothrow) Control(app);
}

// One row of the table. The name stays fixed, while the maker can be replaced at run time, which
// is why the table is not const.
struct Entrada {
    const char* nombre;
    TCreadorUserControl creador; // null: a plain user control loading its fragment
};

// The table, in the order the names are compared.
Entrada tabla[] = {
    {"usercontrol/usercontrolMapScale", &Crea<TUserControlMapScale>},
    {"usercontrol/usercontrolMaxVelocity", nullptr},
    {"usercontrol/usercontrolMapInfoNext", nullptr},
    {"usercontrol/usercontrolCompass", &Crea<TUserControlCompass>},
    {"usercontrol/usercontrolFriends", nullptr},
    {"usercontrol/usercontrolMapInfoCurrent", nullptr},
    {"usercontrol/usercontrolPolivalentDataItem", nullptr},
    {"usercontrol/usercontrolSatellites", nullptr},
    {"usercontrol/usercontrolBattery", &Crea<TUserControlBattery>},
    {"usercontrol/usercontrolGraficas_2011B", nullptr},
    {"usercontrol/usercontrolDistNextRadar", &Crea<TUserControlDistNextRadar>},
    {"usercontrol/usercontrolFriendChat", nullptr},
    {"usercontrol/usercontrolVelocity", nullptr},
    {"usercontrol/usercontrolVelocityBig", nullptr},
    {"usercontrol/usercontrolMapStatus", &Crea<TUserControlMapStatus>},
    {"usercontrol/usercontrolMapScaleOrStatus", &Crea<TUserControlMapScaleOrStatus>},
    {"usercontrol/usercontrolLanes", nullptr},
    {"usercontrol/usercontrolRadarBar", nullptr},
    {"usercontrol/usercontrolSignpost", nullptr},
    {"usercontrol/usercontrolShowInMap", nullptr},
    {"usercontrol/usercontrolSarvikAds", nullptr},
    {"usercontrol/usercontrolProperties", nullptr},
    {"usercontrol/usercontrolPageIndicator", &Crea<TUserControlPageIndicator>},
    {"usercontrol/usercontrolProfile", &Crea<TUserControlProfile>},
    {"usercontrol/usercontrolProfileMain", &Crea<TUserControlProfileMain>},
    {"usercontrol/usercontrolBluetooth", &Crea<TUserControlBluetooth>},
    {"usercontrol/usercontrolANT", &Crea<TUserControlANT>},
    {"usercontrol/usercontrolAudio", &Crea<TUserControlAudio>},
    {"usercontrol/usercontrolTriplog", nullptr},
    {"usercontrol/usercontrolBattery3", &Crea<TUserControlBattery3>},
    {"usercontrol/usercontrolBottomBar", &Crea<TUserControlBottomBar>},
};
// Taken from the array itself, so a new row needs no second edit here.
constexpr int kEntradas = int(sizeof tabla / sizeof *tabla);

// A context that is not a TSarvikApp gives false, the same answer as sound not muted.
bool HookMute(TPDAUIEngineApplication* context) {
    auto* app = dynamic_cast<TSarvikApp*>(context);
    return app && app->engineInterface.GetSoundMute();
}

} // namespace

// Replaces whatever maker the row had. Passing a null maker is accepted and returns the name to
// the plain user control.
bool RegistraCreadorUserControl(const char* name, TCreadorUserControl creador) {
    if (!name) return false;
    for (Entrada& e : tabla)
        if (std::strcmp(e.nombre, name) == 0) {
            e.creador = creador;
            return true;
        }
    return false;
}

int NumeroUserControls() {
    return kEntradas;
}

// Valid indexes run from 0 to 30; anything else gives null, so a caller can also loop until null.
const char* NombreUserControl(int index) {
    return index >= 0 && index < kEntradas ? tabla[index].nombre : nullptr;
}

// An unknown name and a failed allocation both give null. The caller receives a newly allocated
// control.
TPDAUIEngineElementUserControl* TSarvikApp::CreateUserControlByName(const char* name) {
    if (!name) return nullptr;
    for (const Entrada& e : tabla) {
        if (std::strcmp(e.nombre, name) != 0) continue;
        if (e.creador) return e.creador(*this);
        auto* control = new (std::nothrow) TPDAUIEngineElementUserControl;
        // The plain control carries the full name, "usercontrol/" included, since no class of its
        // own sets one.
        if (control) control->typeName = name;
        return control;
    }
    return nullptr;
}

TPDAUIEngineElement* HookCreaUserControl(TPDAUIEngineApplication* context, const char* name) {
    auto* app = dynamic_cast<TSarvikApp*>(context);
    return app ? app->CreateUserControlByName(name) : nullptr;
}

void InstalaFactoriaUserControls(TSarvikApp&, TPDAUIEngine& engine) {
    // The creation hook is always overwritten, but a mute hook that is already set is kept.
    engine.createElementHook = &HookCreaUserControl;
    if (!engine.getMuteHook) engine.getMuteHook = &HookMute;
}

// ---- What the controls ask of the engine

bool TSarvikApp::ReadGlobalFieldFormatted(int field, TValCampo& value, bool first, bool second) {
    // The viewer is asked first and the data object only when there is no viewer or it cannot
    // answer; with neither, the result is false.
    TDatos_Orvandal_Duvari* datos = engineInterface.Datos();
    TVisor_OrvandalDuvari* visor = engineInterface.Visor();
    const TParamsRetValCampo params(first, second, 0, 0, 0);
    if (visor && visor->Retorna_Val_Campo_Global2(TEnumCampo(field), value, params)) return true;
    return datos && datos->Retorna_Val_Campo(TEnumCampo(field), value, params);
}

bool TSarvikApp::ScaleData(const TPointIG& p1, TPointIG& p2, DString& text) {
    double metres = 0.0;
    // The distance in metres is required by the call but dropped here; callers get only the text
    // and the second point.
    return engineInterface.DatosEscala(p1, p2, text, metres);
}

bool TSarvikApp::GetMapContextMenu(TVectorComandas& list, uint32_t flags, TElementoGPS* object) {
    if (!object) return false;
    // The list may already hold commands, so success means that it grew: 3 before and 5 after is
    // true, 3 and 3 is false.
    const int before = list.Count();
    object->SetMenuPopup(list, EFlagsContextMenuElemGPS(flags), 0);
    return list.Count() > before;
}

void TSarvikApp::SelectObject(TElementoGPS* object) {
    // Without a viewer the request has no effect. A null object is passed on as it is.
    if (TVisor_OrvandalDuvari* visor = engineInterface.Visor()) visor->SetObjetoSeleccionado(object, -1);
}
