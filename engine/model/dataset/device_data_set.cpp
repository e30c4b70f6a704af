// The device data set: the view-bound operations, the external command "c" and the event window.
#include "model/dataset/device_data_set.h"

#include <cstring>
#include <new>

#include "model/fields/field_values.h"

TDatos_Orvandal_Duvari::~TDatos_Orvandal_Duvari() {
    // No reader thread may call the sink once it is gone.
    Flota().ParaTiempoReal(-1, 1);
    // This comes after the stop request above, because a reader still running would post to a sink
    // already destroyed.
    BorraEventoGPS();
}

int TDatos_Orvandal_Duvari::Actu_Rect_Datos(int a, int b) {
    // Without a viewer the answer is 0, so the external waypoint commands can edit the data before
    // SetVisor has been called.
    return visor_ ? visor_->Actu_Rect_Datos(a, b, 0) : 0;
}

void TDatos_Orvandal_Duvari::Repinta(int a, int b) {
    if (visor_) visor_->Repinta(a, b);
}

double TDatos_Orvandal_Duvari::GetEscala() {
    if (visor_ == nullptr || visor_->SinPosicionViva()) return 0.0;
    return double(visor_->FactorZoom()) / Mapas().ResolucionMapaActual();
}

double TDatos_Orvandal_Duvari::GetMetrosPixel() {
    if (visor_ == nullptr || visor_->SinPosicionViva()) return 0.0;
    const double p = double(visor_->EscalaMetros()) * Mapas().ResolucionMapaActual();
    // A product of 2 gives 0.5. A product of 0 comes back as 0, which avoids a division by zero.
    return p > kMinMetrosPixel ? 1.0 / p : p;
}

bool TDatos_Orvandal_Duvari::EjecutaComandoApiExtra(const char* comando, DString& respuesta) {
    // The whole query text is compared, so "c,1" is refused as well; false makes EjecutaComandoApi
    // answer its wrong-command error.
    if (comando == nullptr || std::strcmp(comando, "c") != 0) return false;
    TElementoGPS* visor = visor_ ? visor_->ElementoVisor() : nullptr;
    // The command is recognised from here on, so a missing viewer or waypoint still gives true and
    // leaves the reply as the caller set it.
    if (visor == nullptr) return true;
    TValCampo valor;
    const TParamsRetValCampo params(false, false, 0, 1, 0);
    if (visor->Retorna_Val_Campo_Global2(CAMPO_BALIZA_ACTUAL, valor, params) && valor.objeto != nullptr) {
        const auto* baliza = static_cast<const TElementoGPS*>(valor.objeto);
        if (baliza->Tipo_Obj() == OBJ_BALIZA) baliza->Nom__Elemento(respuesta);
    }
    return true;
}

void TDatos_Orvandal_Duvari::SetEventWindow(orvan_platform::ColaMensajesUI* ventana) {
    ventana_ = ventana;
    SetEventoGPS(std::unique_ptr<TEventoGPSb>(new (std::nothrow) TEventoGPShWin(ventana)));
}
