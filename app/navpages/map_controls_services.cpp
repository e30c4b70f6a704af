// The default answers of the map controls' services (see map_controls_services.h).
#include "app/navpages/map_controls_services.h"

#include "app/application/sarvik_app.h"
#include "model/dataset/data_set.h"
#include "model/elements/element.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"
#include "routing/guidance/signposts.h"
#include "viewer/device_viewer.h"

namespace {

// Answers the controls' questions from the application where it can, and with false or null where
// it has nothing to give. ServiciosControlesMapa looks up the installed object at each call, so a
// replacement takes effect at the next question of any control that does not keep the reference.
// TieneAdjuntos asks the element directly, so installed services do not change its answer.
constexpr char kArgumentoAdjuntos[] = "-2";

TServiciosControlesMapa* instaladosMapControlsServices = nullptr;

} // namespace

bool TServiciosControlesMapa::Campo(TSarvikApp& app, int field, TValCampo& value, bool first) {
    return app.ReadGlobalFieldFormatted(field, value, first, false);
}

TDibIG* TServiciosControlesMapa::IconoCarril(TSarvikApp&, char letra) {
    return TSignPostPaint::GetDibLaneInfoChar(letra);
}

bool TServiciosControlesMapa::NombreFicheroActual(TSarvikApp&, DString&) {
    return false;
}

bool TServiciosControlesMapa::GeocodeActual(TSarvikApp&, int, TGeoCode&) {
    return false;
}

// Both outputs are set before the early return, so the caller can read them even when the result
// is null. A track whose animation speed is 0 is returned with animando false, and tiempo stays
// -1.
TElementoGPS* TServiciosControlesMapa::PistaAnimacion(TSarvikApp& app, bool& animando, double& tiempo) {
    animando = false;
    tiempo = -1.0;
    TDatos_Orvandal_Duvari* datos = app.engineInterface.Datos();
    if (!datos) return nullptr;
    TElementoGPS* pista = datos->GetAnimationTrack();
    animando = pista && datos->VelocidadAnimacion() != 0.0f;
    return pista;
}

void TServiciosControlesMapa::AbreAdjuntos(TSarvikApp& app, TElementoGPS* objeto) {
    if (!objeto) return;
    // The object is selected before the command that acts on it runs.
    app.SelectObject(objeto);
    TCommandOrvandaladv command(COMANDA_ABRIR_ADJUNTO, kArgumentoAdjuntos, objeto, 0, 0);
    app.RunViewerCommand(command);
}

bool TServiciosControlesMapa::DescargaAdjuntoMensaje(TSarvikApp&, TFrMessage*) {
    return false;
}

bool TServiciosControlesMapa::PuedeMenuContexto(TSarvikApp& app) {
    return app.engineInterface.CanShowContextMenu();
}

void TServiciosControlesMapa::EstadoMapa(TSarvikApp& app, int estado) {
    if (TVisor_OrvandalDuvari* visor = app.engineInterface.Visor()) visor->SetEstado(estado);
}

TServiciosControlesMapa& ServiciosControlesMapa() {
    static TServiciosControlesMapa porDefecto;
    return instaladosMapControlsServices ? *instaladosMapControlsServices : porDefecto;
}

// The pointer is kept as given, so the caller must install null or other services before
// destroying these.
void SetServiciosControlesMapa(TServiciosControlesMapa* servicios) {
    instaladosMapControlsServices = servicios;
}

// A null object answers false, which lets callers pass a field's object on without checking it.
bool TieneAdjuntos(TElementoGPS* objeto) {
    if (!objeto) return false;
    TValCampo v;
    return objeto->Retorna_Val_Campo_Global2(TEnumCampo(CAMPO_OTROS_ADJUNTOS), v, TParamsRetValCampo()) &&
           v.objeto != nullptr;
}
