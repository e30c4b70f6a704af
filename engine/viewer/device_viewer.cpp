// The device viewer's object (device_viewer.h).
#include "viewer/device_viewer.h"

#include "base/known_folders.h"
#include "base/program_language.h"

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

int TVisor_OrvandalDuvari::Actu_Rect_Datos(int /*a*/, int /*b*/, int /*c*/) {
    return 0;
}

// The map view's drawing context is not built yet: the request is counted.
void TVisor_OrvandalDuvari::Repinta(int /*a*/, int /*b*/) {
    ++peticiones_repintado_;
}
