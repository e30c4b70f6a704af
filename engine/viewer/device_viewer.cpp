// The device viewer's object (device_viewer.h).
#include "viewer/device_viewer.h"

#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/threads.h"

TVisor_OrvandalDuvari::TVisor_OrvandalDuvari() : TVisor_Orvandal_Comun(nullptr), workspace_(kFicheroWorkspace) {
    SetNombre(TStringNomFitx(IdiomaGPS().gps[kTextoNombre].c_str()));
    TCarpetasConocidas::Set_Path_AppData(workspace_);
    SetVisorRaiz(this);
}

TVisor_OrvandalDuvari::~TVisor_OrvandalDuvari() {
    if (GetVisorRaiz() == this) SetVisorRaiz(nullptr);
}

void TVisor_OrvandalDuvari::SetDatos(TDatos_Orvandal* datos) {
    TVisor_Orvandal_Comun::SetDatos(datos);
    datos_device_ = dynamic_cast<TDatos_Orvandal_Duvari*>(datos);
    if (datos_device_) datos_device_->SetVisor(this);
}

void TVisor_OrvandalDuvari::CambiaTemaUI(const char* tema) {
    auto& cb = callbacks_device_.tema_ui;
    if (cb) cb.funcion(cb.app, tema && *tema ? tema : kTemaPorDefecto);
}

int TVisor_OrvandalDuvari::MemoriaUIEngine() {
    auto& cb = callbacks_device_.memoria_ui;
    return cb ? cb.funcion(cb.app) : 0;
}

bool TVisor_OrvandalDuvari::Ejecuta_Comanda_UI(TCommandOrvandaladv& comanda, bool inmediato) {
    auto& cb = callbacks_device_.ejecuta_comanda;
    if (!cb) return false;
    cb.funcion(cb.app, comanda, inmediato && TThreadZVK::InMainThreadNow());
    return true;
}

void TVisor_OrvandalDuvari::Post_DatosModificados(TElementoGPS* elemento, EFlgaDatosModificados tipo) {
    auto& cb = callbacks_device_.datos_modif;
    if (cb) cb.funcion(cb.app, elemento, tipo);
}

int TVisor_OrvandalDuvari::Actu_Rect_Datos(int /*a*/, int /*b*/, int /*c*/) {
    return 0;
}

// The map view's drawing context is not built yet: the request is counted.
void TVisor_OrvandalDuvari::Repinta(int /*a*/, int /*b*/) {
    ++peticiones_repintado_;
}
