// The viewer's online requests: the friends position server and the position broadcast as the fleet's
// third source, the web account login, messages to friends and the wait for remote data.
#include <string>
#include <thread>

#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "geodesy/point.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/shell_services.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "viewer/viewer.h"

namespace {

// The fleet's source slot of the friends server and the broadcast, and the record's port kind.
constexpr int kSlotServidor = 2;
// Both types share one fleet slot; the code below tells them apart by the protocol name written in
// the port record.
constexpr int kTipoServidorAmigos = 1;
constexpr int kTipoBroadcastOnlineRequests = 2;
constexpr const char* kNombreBroadcast = "Orvan-Broadcast";
constexpr const char* kNombreServidorAmigos = "Orvan-Friends-zPosServer";
// Appended to every option text, so the login function gets at least "!@" even for null or empty
// options.
constexpr const char* kMarcaFinOpciones = "!@";
constexpr const char* kUsuarioCancela = "/userCancelled";
constexpr const char* kPromptMensaje = "Mensaje a enviar a ";
// Language texts: {H800} a message to every friend; {H871} waiting for remote data; {E1} the caption.
constexpr int kTextoMensajeTodos = 800;
constexpr int kTextoEsperaRemota = 871;
constexpr int kTextoCaptionOnlineRequests = 1;
constexpr int kPasoEsperaMs = 1000;

// These three hooks are shared by the whole process and stay null until the setters below are
// called. Each use handles null: the pause falls back to sleeping the thread, the query counts as
// "not downloading", and the login shows an error.
TVisor_Orvandal_Comun::TPausaEspera g_pausa = nullptr;
TVisor_Orvandal_Comun::TConsultaDescarga g_consulta_descarga = nullptr;
TVisor_Orvandal_Comun::TLoginCuenta g_login = nullptr;

// A missing text becomes "", because callers assign the result to a std::string, which must not
// receive null.
const char* TextoHOnlineRequests(int n) {
    const char* t = Texto_Idioma_Seccion("Menu", n);
    return t ? t : "";
}

const char* TextoEOnlineRequests(int n) {
    const char* t = Texto_Idioma_Seccion("DezorOZI", n);
    return t ? t : "";
}

void Pausa(int ms) {
    if (g_pausa)
        g_pausa(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Without a registered query this is false, so both waits below end at once with true.
bool Descargando(TElementoGPS* remoto) {
    return g_consulta_descarga != nullptr && g_consulta_descarga(remoto);
}

} // namespace

void TVisorEnLinea::SetPausaEspera(TPausaEspera pausa) {
    g_pausa = pausa;
}

void TServiciosVisor::SetConsultaDescargaRemota(TConsultaDescarga consulta) {
    g_consulta_descarga = consulta;
}

void TServiciosVisor::SetLoginCuentaWeb(TLoginCuenta login) {
    g_login = login;
}

TServiciosVisor::TConsultaDescarga TServiciosVisor::ConsultaDescargaRemota() {
    return g_consulta_descarga;
}

TServiciosVisor::TLoginCuenta TServiciosVisor::LoginCuentaWeb() {
    return g_login;
}

// Works as a toggle for the two known types: an active slot is stopped, an idle one is started.
// Any other type leaves the slot alone and just switches position sending on.
void TVisorEnLinea::Conecta_Servidor_Amigos(int tipo) {
    if (tipo != kTipoServidorAmigos && tipo != kTipoBroadcastOnlineRequests) {
        Config().GPRS_Sending_Enabled = true;
        visor_.Repinta_Visor();
        visor_.Actu_Checks();
        return;
    }
    if (!visor_.Datos()) return;
    // The test asks whether the slot is in use, not by which service. Going from the friends
    // server to the broadcast therefore takes two calls: the first stops, the second starts.
    if (visor_.Datos()->Flota().FuenteActiva(kSlotServidor)) {
        visor_.Datos()->Conmuta_Movil(0, false, nullptr, true, kSlotServidor);
        Config().GPRS_Sending_Enabled = false;
        if (tipo == kTipoServidorAmigos) {
            if (TElementoGPS* amigos = visor_.Amigos()) {
                amigos->Refresh();
                visor_.Post_DatosModificados(amigos, EFlgaDatosModificados(2));
            }
        }
        visor_.Repinta_Visor();
        return;
    }
    TConfigPuerto* registro = Config().GetComPort(kSlotServidor);
    registro->nombre_protocolo = tipo == kTipoBroadcastOnlineRequests ? kNombreBroadcast : kNombreServidorAmigos;
    registro->puerto = TConfigPuerto::kPuertoInternet;
    Config().SaveComPorts();
    visor_.Datos()->Conmuta_Movil(0, true, nullptr, false, kSlotServidor);
    visor_.Repinta_Visor();
    visor_.Actu_Checks();
}

bool TVisorEnLinea::Login_Cuenta_Web(const char* opciones) {
    std::string o = opciones ? opciones : "";
    o += kMarcaFinOpciones;
    // A cancel is remembered and notified but shows no error, and the login function is not
    // called.
    if (o.find(kUsuarioCancela) != std::string::npos) {
        login_cancelado_ = true;
        TVisor_Orvandal_Comun::Notifica(nullptr);
        return false;
    }
    // Cleared before the hook is checked, so an attempt that fails for lack of a login function
    // also forgets an earlier cancel.
    login_cancelado_ = false;
    DString error;
    if (!g_login) {
        visor_.ShowError(TVisor_Orvandal_Comun::kErrorSinCuentaWeb);
        return false;
    }
    const bool ok = g_login(visor_, o.c_str(), error);
    if (ok)
        TVisor_Orvandal_Comun::Notifica(nullptr);
    else if (!error.IsEmpty())
        visor_.ShowError(error.c_str());
    return ok;
}

void TVisorEnLinea::Mensaje_A_Amigo(TElementoGPS* elemento) {
    TElementoGPS* amigo = elemento;
    // Climbs from the given element to the nearest one of the friend type, itself included. With
    // none up to the root, the pointer ends null and no prompt appears.
    while (amigo && int(amigo->Tipo_Obj()) != TVisor_Orvandal_Comun::kTipoAmigo)
        amigo = amigo->GetPadre();
    if (!amigo) return;
    std::string prompt;
    // Compares the element as passed, not the one the climb found: only the friends element itself
    // gets the text for everybody, while a child of a friend gets that friend's name.
    if (elemento == visor_.Amigos()) {
        prompt = TextoHOnlineRequests(kTextoMensajeTodos);
    } else {
        DString nombre;
        amigo->Nom__Elemento(nombre);
        prompt = std::string(kPromptMensaje) + nombre.c_str();
    }
    // Only asks for the text; the request number and the friend go with the question so that the
    // answer can be matched to them.
    visor_.PideTexto(TVisor_Orvandal_Comun::kPeticionMensajeAmigo, amigo,
                     TextoEOnlineRequests(kTextoCaptionOnlineRequests), prompt.c_str(), "");
}

// Polls once per step, so the wait lasts about kPasosEsperaRemota seconds with the default pause.
// False means stopped by the user or still downloading at the end.
bool TVisorEnLinea::Espera_Datos_Remotos(TMonitorProc* monitor) {
    TElementoGPS* remoto = visor_.Datos() ? visor_.Datos()->RemoteData() : nullptr;
    if (!remoto) return true;
    TMonitorProc::Start(monitor, kPasosEsperaRemota);
    for (int paso = 0; paso < kPasosEsperaRemota; ++paso) {
        // Asked before the stop check, so a download that has finished counts as success even if
        // stop was pressed meanwhile.
        if (!Descargando(remoto)) return true;
        if (TMonitorProc::HayStop(monitor)) return false;
        Pausa(kPasoEsperaMs);
        TMonitorProc::Incre(monitor, 1);
    }
    // The last pause may have seen the download finish, hence one more query.
    return !Descargando(remoto);
}

bool TVisorEnLinea::WaitForRemoteDataDownloaded() {
    TElementoGPS* remoto = visor_.Datos() ? visor_.Datos()->RemoteData() : nullptr;
    // Nothing to wait for: return before a progress process is started.
    if (!remoto || !Descargando(remoto)) return true;
    // The lambda captures nothing and receives this object through the void pointer, so the cast
    // must name the same class as the pointer passed below.
    auto paso = [](void* parte, DString&, TMonitorProc* monitor) {
        return static_cast<TVisorEnLinea*>(parte)->Espera_Datos_Remotos(monitor);
    };
    DString error;
    return ServiciosFachada().Ejecuta_Proceso_Lento(paso, this, error, TextoHOnlineRequests(kTextoEsperaRemota),
                                                    TextoEOnlineRequests(kTextoCaptionOnlineRequests));
}

// True means the command belongs here, not that it succeeded; a failed or skipped action still
// returns true.
bool TVisorEnLinea::Ejecuta_Comanda_Online(TCommandOrvandaladv& r) {
    TElementoGPS* e = r.elemento;
    switch (r.comanda) {
    case COMANDA_ENVIAR_BALIZAS_GPS:
        visor_.Envia_Balizas_GPS(e);
        return true;
    case COMANDA_ENVIAR_RUTA_GPS:
        visor_.Envia_Ruta_GPS(e);
        return true;
    case COMANDA_ENVIAR_TRACK_GPS:
        visor_.Envia_Track_GPS(e);
        return true;
    case COMANDA_CACHE_TESELAS_TRACK: {
        DString error;
        if (!Cache_Mapas_Track(e, error) && !error.IsEmpty()) visor_.ShowError(error.c_str());
        return true;
    }
    case COMANDA_TIEMPO_METEOROLOGICO: {
        TPuntoCoord centro;
        // The left call fills centro, so it must come before the Rellenado test. Without a
        // position the command ends quietly.
        if (visor_.GetCoordProximityCenter(centro) && centro.Rellenado())
            Tiempo_Punto(r.argumento.c_str(), centro.Latitud(), centro.Longitud());
        return true;
    }
    case COMANDA_MOSTRAR_EN_EXPLORADOR:
        visor_.Abre_Ruta_Fichero_Elemento(e, r.argumento.c_str());
        return true;
    case COMANDA_CANALES_BROADCAST:
        Canales_Broadcast();
        return true;
    case COMANDA_ENVIAR_CORREO:
        visor_.Envia_Fichero_Mail(e, r.argumento.c_str());
        return true;
    case COMANDA_CAMBIA_IDIOMA:
        Descarga_Fuente_Idioma(r.argumento.c_str());
        return true;
    case COMANDA_NOTIFICACION_AMIGO:
        Notificacion_Amigo(r.argumento.c_str());
        return true;
    default:
        return false;
    }
}
