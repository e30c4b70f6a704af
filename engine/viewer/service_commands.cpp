// Commands of the common viewer that the command executors pass on (viewer.h): transfers with the GPS
// device, sharing and cloud uploads, the speed-camera download, the social network, the web account and
// the logout of the online services. The services themselves are reached through service_commands.h.
#include "viewer/service_commands.h"

#include <atomic>

#include "base/program_language.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/gps_transfers.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/gps_resume.h"
#include "viewer/viewer.h"
#include "waypoints/waypoint_list.h"

namespace {

// Language texts: {E1} the caption; {H1141} the speed-camera question, {H1142} / {H1143} its outcome.
constexpr int kTextoCaptionServicios = 1;
constexpr int kTextoPreguntaRadares = 1141;
constexpr int kTextoRadaresBien = 1142;
constexpr int kTextoRadaresMal = 1143;
// The receiver's device slot.
constexpr int kSlotReceptorServicios = 0;
// The argument's file parameter of command 2619.
constexpr const char* kParamFicheroServicios = "/fitx=";
constexpr const char* kFinParamServicios = "!@";

// Stands in whenever no services object has been set, so callers of ServiciosOnlineVisor() get a
// reference and need no null check.
TServiciosOnlineVisor g_servicios_defecto;
// Atomic, so a thread reading the pointer sees either the old or the new one whole. It does not
// keep the object alive for a caller already using it.
std::atomic<TServiciosOnlineVisor*> g_servicios{nullptr};

// The pointer belongs to the language table's entry; use it at once rather than keep it.
const char* CaptionServicios() {
    return IdiomaGPS().gps[kTextoCaptionServicios].c_str();
}

const char* TextoHServicios(int n) {
    return IdiomaGPS().menu[n].c_str();
}

// The friends commands: the friends service runs them (Ejecuta_Grupo_Comanda); without one they have
// nothing to act on.
bool EsComandaAmigosServicios(int32_t comanda) {
    // Ejecuta_Comanda_Servicios returns this answer as its own, so a command listed here counts as
    // handled although nothing runs for it in that method.
    switch (comanda) {
    case COMANDA_AMIGO_NUEVO:
    case COMANDA_AMIGOS_TELEFONO:
    case COMANDA_AMIGOS_BAJA:
    case COMANDA_AMIGOS_DESCONECTAR:
    case COMANDA_ACTIVIDAD_AMIGOS:
    case COMANDA_PAGINA_FACEBOOK:
    case COMANDA_LOGIN_FACEBOOK:
    case COMANDA_LOGIN_FACEBOOK_2:
    case COMANDA_AMIGOS_PROPIEDADES:
    case COMANDA_MENSAJE_SERVICIO:
        return true;
    default:
        return false;
    }
}

} // namespace

// Loads the pointer once, so the test and the dereference see the same value even if
// SetServiciosOnline runs in between.
TServiciosOnlineVisor& ServiciosOnlineVisor() {
    TServiciosOnlineVisor* s = g_servicios.load();
    return s ? *s : g_servicios_defecto;
}

// Only the pointer is stored: the caller keeps ownership and must pass null, which brings back the
// default object, before destroying its own.
void SetServiciosOnline(TServiciosOnlineVisor* servicios) {
    g_servicios = servicios;
}

// Runs one job with the receiver between the construction of the resume object and its Fin. The
// jobs return an int where 0 means failure; Fin takes that as a bool and its answer is the result.
bool TVisor_Orvandal_Comun::Transferencia_GPS(int comanda) {
    if (!Datos()) return false;
    TDatos_Orvandal& d = *Datos();
    // Built before the job because its argument, ParaGPS(true), is evaluated here, ahead of any
    // exchange with the device. Moving it below the switch would start the transfer first.
    TReanudaGPS reanuda(*this, ParaGPS(true));
    int r = 0;
    switch (comanda) {
    case COMANDA_ENVIAR_BALIZAS:
        r = d.Envia_Balizas_GPS();
        break;
    case COMANDA_ENVIAR_RUTAS:
        r = d.Envia_Rutas_GPS();
        break;
    case COMANDA_ENVIAR_TRACKS:
        r = d.Envia_Tracks_GPS();
        break;
    case COMANDA_IDENTIFICAR_GPS:
        r = d.Identifica_GPS();
        break;
    // The one job that needs the transfer object itself. Without it the user gets an error
    // message, r stays 0 and Fin is still called, with false.
    case COMANDA_HORA_DE_GPS:
        if (TTrabajosGPS* t = d.TrabajosGPS())
            r = t->PonHoraGPS();
        else
            d.MessageBox(kErrorSinTrabajosGPS, CaptionServicios(), MENSAJE_ERROR);
        break;
    default:
        break;
    }
    // Every path after the resume object exists, an unlisted command included, comes through here;
    // an early return would skip Fin.
    return reanuda.Fin(r != 0);
}

bool TVisor_Orvandal_Comun::Hora_Desde_GPS() {
    return Transferencia_GPS(COMANDA_HORA_DE_GPS);
}

// The message box appears on success and failure alike, with the text DetectaPuerto left in
// mensaje or the fixed error when there is no transfer object.
bool TVisor_Orvandal_Comun::Detecta_Puerto_GPS() {
    if (!Datos()) return false;
    TTrabajosGPS* t = Datos()->TrabajosGPS();
    DString mensaje;
    int r = 0;
    if (t)
        r = t->DetectaPuerto(kSlotReceptorServicios, mensaje);
    else
        mensaje = kErrorSinTrabajosGPS;
    Notifica(nullptr);
    Datos()->MessageBox(mensaje.c_str(), CaptionServicios(), MENSAJE_MODAL_SISTEMA);
    return r != 0;
}

bool TVisor_Orvandal_Comun::Guarda_Balizas_Como(TElementoGPS* elemento) {
    if (!Datos()) return false;
    // The element passed in is used only if the data set returns that same pointer for it. A null
    // or unrecognised element falls back to the current waypoint list, and with no such list
    // nothing is saved.
    TElementoGPS* lista = elemento ? Datos()->LoadedElement(elemento) : nullptr;
    if (lista != elemento) lista = nullptr;
    if (!lista) lista = Datos()->GetBalizasActual();
    if (!lista) return false;
    // The cast guards the call: an element that is not a waypoint list skips this step and is
    // still saved.
    if (auto* balizas = dynamic_cast<TBalizas*>(lista)) balizas->QuitaMarcaOzi();
    return Guarda_Como(lista, false);
}

// Succeeds when the element has a persistent element and Asegura_Guardado accepts it. The argument
// is ignored.
bool TVisor_Orvandal_Comun::Comparte_Fichero(TElementoGPS* elemento, const char* /*argumento*/) {
    auto* p = elemento ? const_cast<TElementoGPS*>(elemento->GetPersistentElem()) : nullptr;
    return p && Asegura_Guardado(p);
}

// Two sources for the file: with an element, its persistent element, saved first; without one, the
// file parameter of the argument. An empty name ends in false with no message, while a failed
// upload shows the service's error.
bool TVisor_Orvandal_Comun::Sube_Fichero_Nube(TElementoGPS* elemento, const char* argumento) {
    DString fichero;
    if (elemento) {
        auto* p = const_cast<TElementoGPS*>(elemento->GetPersistentElem());
        if (!p || !Asegura_Guardado(p)) return false;
        // Read after Asegura_Guardado, so a name given during saving is the one uploaded.
        fichero = p->Nombre().c_str();
    } else {
        fichero = DString(argumento ? argumento : "").GetParam(kParamFicheroServicios, kFinParamServicios);
    }
    if (fichero.IsEmpty()) return false;
    DString error;
    if (!ServiciosOnlineVisor().SubeNube(*this, fichero.c_str(), Config().DropBoxPath.d_str().c_str(), error)) {
        ShowError(error.c_str());
        return false;
    }
    // Reached only after a successful upload; a missing reporter does not change the result.
    if (Datos() && Datos()->ReportadorUso()) Datos()->ReportadorUso()->Reporta("DropBoxFileUploaded", "");
    return true;
}

void TVisor_Orvandal_Comun::Descarga_Radares() {
    if (!Datos()) return;
    // Only an explicit no stops here; any other answer goes on to the download.
    if (Datos()->MessageBox(TextoHServicios(kTextoPreguntaRadares), CaptionServicios(), MENSAJE_PREGUNTA_SI_NO) ==
        RESPUESTA_NO)
        return;
    TElementoGPS* remoto = Datos()->RemoteData();
    TServiciosOnlineVisor& s = ServiciosOnlineVisor();
    if (!remoto || !s.HayDescargaRadares(remoto)) return;
    DString error;
    if (s.DescargaRadares(remoto, error)) {
        Datos()->MessageBox(TextoHServicios(kTextoRadaresBien), CaptionServicios(), MENSAJE_ERROR);
        return;
    }
    DString texto(TextoHServicios(kTextoRadaresMal));
    // The service's own error, if there is one, goes on a second line under the general text.
    if (!error.IsEmpty()) texto << "\r\n" << error.c_str();
    Datos()->MessageBox(texto.c_str(), CaptionServicios(), MENSAJE_ERROR);
}

// The image may be null, as Ejecuta_Comanda_Servicios passes it, and goes to the service
// unchanged.
void TVisor_Orvandal_Comun::Click_Command_Facebook_ScreenshotWall(TDibIG* imagen) {
    TServiciosOnlineVisor& s = ServiciosOnlineVisor();
    if (!s.HayRedSocial(*this)) return;
    DString error;
    if (!s.PublicaImagen(*this, imagen, "", error)) ShowError(error.c_str());
}

void TVisor_Orvandal_Comun::Pagina_Red_Social() {
    TServiciosOnlineVisor& s = ServiciosOnlineVisor();
    if (!s.HayRedSocial(*this)) return;
    DString error;
    if (!s.PaginaRedSocial(*this, error)) ShowError(error.c_str());
}

bool TVisor_Orvandal_Comun::Cuenta_Peticion(const char* argumento) {
    return ServiciosOnlineVisor().PeticionCuenta(*this, argumento ? argumento : "");
}

bool TVisor_Orvandal_Comun::Cuenta_Peticion2(const char* argumento) {
    return ServiciosOnlineVisor().PeticionCuenta2(*this, argumento ? argumento : "");
}

// The session is closed first, then the provider is forgotten if an element was given. The remote
// data is notified only when OlvidaProveedor returns true; the general Notifica(nullptr) follows
// in all cases.
void TVisor_Orvandal_Comun::Cierra_Sesion_Servicio(TElementoGPS* elemento, const char* servicio) {
    TServiciosOnlineVisor& s = ServiciosOnlineVisor();
    const char* nombre = servicio ? servicio : "";
    s.CierraSesion(*this, nombre);
    if (elemento && s.OlvidaProveedor(elemento, nombre) && Datos()) Notifica(Datos()->RemoteData());
    Notifica(nullptr);
}

// True means the command belongs here, not that it succeeded: the results of the called methods
// are dropped, so a failed upload also answers true. False leaves the command to the caller.
bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Servicios(TCommandOrvandaladv& comanda) {
    TElementoGPS* e = comanda.elemento;
    const char* arg = comanda.argumento.c_str();
    switch (comanda.comanda) {
    case COMANDA_ENVIAR_BALIZAS:
    case COMANDA_ENVIAR_RUTAS:
    case COMANDA_ENVIAR_TRACKS:
    case COMANDA_IDENTIFICAR_GPS:
    case COMANDA_HORA_DE_GPS:
        Transferencia_GPS(comanda.comanda);
        return true;
    case COMANDA_INFO_PUERTO_GPS:
        Detecta_Puerto_GPS();
        return true;
    case COMANDA_GUARDAR_BALIZAS_COMO:
        Guarda_Balizas_Como(e);
        return true;
    case COMANDA_COMPARTIR_FICHERO:
        Comparte_Fichero(e, arg);
        return true;
    case COMANDA_SUBIR_A_NUBE:
        Sube_Fichero_Nube(e, arg);
        return true;
    case COMANDA_DESCARGAR_RADARES:
        Descarga_Radares();
        return true;
    case COMANDA_CAPTURA_AL_MURO:
        Click_Command_Facebook_ScreenshotWall(nullptr);
        return true;
    case COMANDA_LUGARES_SOCIAL:
        Pagina_Red_Social();
        return true;
    case COMANDA_SEGUIR_MOVIL_ACTUAL:
        Sigue_Flota();
        return true;
    case COMANDA_MOSTRAR_TEXTO:
        if (Datos()) Datos()->MessageBox(arg, CaptionServicios(), MENSAJE_SIMPLE);
        return true;
    case COMANDA_LOGIN_CUENTA_WEB:
        Login_Cuenta_Web(arg);
        return true;
    case COMANDA_CERRAR_SESION:
        Cierra_Sesion_Servicio(e, arg);
        return true;
    case COMANDA_CUENTA_PETICION:
        Cuenta_Peticion(arg);
        return true;
    case COMANDA_CUENTA_PETICION_2:
        Cuenta_Peticion2(arg);
        return true;
    case COMANDA_PROVEEDOR_REMOTO:
        // Without a data set or remote data the request is dropped, yet the command still counts
        // as handled.
        if (TElementoGPS* remoto = Datos() ? Datos()->RemoteData() : nullptr)
            ServiciosOnlineVisor().PeticionProveedor(remoto, arg);
        return true;
    default:
        return EsComandaAmigosServicios(comanda.comanda);
    }
}
