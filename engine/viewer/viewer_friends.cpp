// The viewer's friends commands on appointments and shared expenses, and the image picker (viewer.h).
//
// An appointment or expense is composed on the form TManagerCita: the command prepares it for the
// friend, the application shows its property page, and acceptance (at once, or later through
// Respuesta_Propiedades while the viewer awaits answer 61) composes the message and sends it through
// the friends service. After an expense is sent the friend's list of expenses is shown.

#include <atomic>

#include "base/file_name.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "model/forms/appointments.h"
#include "model/elements/attachment_manager.h"
#include "model/elements/element.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/friends_access.h"
#include "model/interfaces/shell_services.h"
#include "settings/config.h"
#include "viewer/viewer.h"
#include "viewer/viewer_services.h"

namespace {

// How the application shows a friend's expense list.
constexpr int kModoListaGastos = 2184;
// The names of the commands, which title their pages.
constexpr const char* kTituloCita = "Click_Command_Friends_Send_Cita X";
constexpr const char* kTituloNuevoGasto = "Anyadir Gasto";
constexpr const char* kTituloModificarGasto = "Modificar_Gasto";
constexpr const char* kTituloListaGastos = "Lista de Gastos";
// The pattern of the camera's pictures in the first data folder.
constexpr const char* kPatronFotoCamara = "foto%d.jpg";

// The friend a command on the element is about: the element or its nearest ancestor that is a friend,
// else the friend of the message the element is.
TElementoGPS* AmigoDe(TElementoGPS* elemento) {
    if (!elemento) return nullptr;
    if (TElementoGPS* amigo = elemento->GetPadreTipo(TTipoObjetoGPS(TVisor_Orvandal_Comun::kTipoAmigo))) return amigo;
    auto* mensaje = dynamic_cast<TMensajeAmigoBase*>(elemento);
    return mensaje ? mensaje->AmigoMensaje() : nullptr;
}

std::atomic<TServicioAmigosVisor*> g_servicio_amigos{nullptr};

} // namespace

TServicioAmigosVisor* ServicioAmigosRegistrado() {
    return g_servicio_amigos.load();
}

void SetServicioAmigosRegistrado(TServicioAmigosVisor* servicio) {
    g_servicio_amigos = servicio;
}

TStringNomFitx& TVisorEnLinea::FicheroImagen() {
    static TStringNomFitx fichero;
    return fichero;
}

TElementoGPS* TVisorEnLinea::Friends_SendMessage(TElementoGPS* amigo, const char* texto, int tipo, const char* fichero,
                                                 TElementoGPS* existente, const char* parametros) {
    if (amigo && (!texto || !*texto)) return nullptr;
    DString error;
    TElementoGPS* mensaje = nullptr;
    if (visor_.ServicioAmigos())
        mensaje = visor_.ServicioAmigos()->EnviaMensaje(amigo, texto ? texto : "", tipo, fichero, existente, parametros,
                                                        error);
    else
        error = "The friends service is not running";
    if (!mensaje) {
        visor_.ShowError(error.c_str());
        return nullptr;
    }
    TVisor_Orvandal_Comun::Notifica(nullptr);
    visor_.SetObjetoSeleccionado(mensaje, -1);
    return mensaje;
}

void TVisorEnLinea::Abre_Cita(TElementoGPS* amigo, TElementoGPS* mensaje, int tipo, const char* titulo) {
    TManagerCita* cita = TManagerCita::getI();
    cita->Prepara(visor_.Amigos(), amigo, dynamic_cast<TMensajeAmigoBase*>(mensaje));
    cita->PonFlag(TElementoGPS::kFlagModificado, false);
    // A new appointment or expense is the user's to fill in.
    if (!mensaje) cita->PonFlag(TElementoGPS::kFlagSoloLectura, false);
    cita->tipo = tipo;
    respuesta_esperada_ = TVisor_Orvandal_Comun::kSinRespuesta;
    if (!visor_.FrontEnd()) return;
    switch (visor_.FrontEnd()->ShowProperties(cita, titulo)) {
    case TFrontEndVisor::kAceptada:
        Click_Command_Friends_Send_Cita_paso2();
        break;
    case TFrontEndVisor::kPendiente:
        respuesta_esperada_ = TVisor_Orvandal_Comun::kRespuestaCita;
        break;
    default:
        break;
    }
}

void TVisorEnLinea::Click_Command_Friends_Send_Cita(TElementoGPS* elemento, int tipo) {
    Abre_Cita(AmigoDe(elemento), nullptr, tipo,
              tipo == TVisor_Orvandal_Comun::kMensajeGasto ? kTituloNuevoGasto : kTituloCita);
}

void TVisorEnLinea::Click_Command_Friends_ModifyGasto(TElementoGPS* elemento) {
    auto* mensaje = dynamic_cast<TMensajeAmigoBase*>(elemento);
    TElementoGPS* amigo = AmigoDe(elemento);
    if (!mensaje || !amigo) return;
    Abre_Cita(amigo, elemento, TVisor_Orvandal_Comun::kMensajeGasto, kTituloModificarGasto);
}

bool TVisorEnLinea::Click_Command_Friends_Send_Cita_paso2() {
    const TManagerCita* cita = TManagerCita::getI();
    DString cuerpo, parametros, error;
    const bool compuesto = cita->Genera_Mensaje(cuerpo, parametros, error);
    TElementoGPS* destino = cita->Get_Destinatario();
    if (!compuesto || !destino) {
        // A form of the user alone composes, but has nobody to go to.
        if (error.IsEmpty()) error = "no friends selected";
        visor_.ShowError(error.c_str());
        return false;
    }
    const int tipo = cita->tipo;
    if (!Friends_SendMessage(destino, cuerpo.c_str(), tipo, cita->Get_Fichero_Foto(), nullptr,
                             parametros.IsEmpty() ? nullptr : parametros.c_str()))
        RegistraComun("::Click_Command_Friends_Send_Cita_paso2 error1", true);
    else if (tipo == TVisor_Orvandal_Comun::kMensajeGasto)
        Click_Command_Friends_Gastos(destino);
    return true;
}

bool TVisorEnLinea::Respuesta_Propiedades(bool aceptada) {
    if (respuesta_esperada_ != TVisor_Orvandal_Comun::kRespuestaCita) return true;
    if (aceptada && !Click_Command_Friends_Send_Cita_paso2()) return false;
    respuesta_esperada_ = TVisor_Orvandal_Comun::kSinRespuesta;
    return true;
}

void TVisorEnLinea::Click_Command_Friends_Gastos(TElementoGPS* elemento) {
    TElementoGPS* amigo = AmigoDe(elemento);
    if (!amigo) return;
    DString error;
    TElementoGPS* lista = visor_.ServicioAmigos() ? visor_.ServicioAmigos()->ListaGastos(amigo, error) : nullptr;
    if (!lista) {
        if (!visor_.ServicioAmigos()) error = "The friends service is not running";
        visor_.ShowError(error.c_str());
        return;
    }
    DString titulo(kTituloListaGastos), nombre;
    amigo->Nom__Elemento(nombre);
    titulo << " " << nombre;
    if (visor_.FrontEnd()) visor_.FrontEnd()->MuestraLista(lista, kModoListaGastos, MENU_EN_LISTA, titulo.c_str());
}

void TVisorEnLinea::PideFoto(int tipo, TElementoGPS* elemento) {
    TStringNomFitx& fichero = FicheroImagen();
    if (tipo == TVisor_Orvandal_Comun::kFotoFichero) {
        int subtipo = 0;
        if (ServiciosFachada().PideNombreFichero(
                TVisor_Orvandal_Comun::kTipoFicheroImagen, fichero, TVisor_Orvandal_Comun::kModoDialogoImagen,
                IdiomaGPS().menu[TVisor_Orvandal_Comun::kTextoTituloImagen].c_str(), subtipo))
            EndImagePicker(fichero.c_str(), elemento);
        return;
    }
    // The camera saves under the next free numbered name of the first data folder.
    TStringNomFitx patron;
    patron.Set_Path_y_Fitx(Config().ListEntryText(false).c_str(), kPatronFotoCamara);
    TElementoGPS nombre(OBJ_SINGLETON, nullptr);
    if (nombre.SetNewNameAutoNumeric(patron.c_str())) fichero = nombre.Nombre();
}

void TVisorEnLinea::EndImagePicker(const char* fichero, TElementoGPS* elemento) {
    if (!elemento) elemento = visor_.ObjetoSeleccionado();
    if (!elemento || !fichero || !*fichero) return;
    if (auto* adjuntos = dynamic_cast<TContenedorManager*>(elemento)) {
        adjuntos->Anyade_Imagen(fichero, true);
        adjuntos->TeModifique(static_cast<TeModifiqueParam>(0));
        TVisor_Orvandal_Comun::Notifica(adjuntos);
        return;
    }
    const TValCampo valor(0, fichero, nullptr);
    DString error;
    auto* amigos = dynamic_cast<TAccesoAmigos*>(visor_.Amigos());
    if (amigos && amigos->AmigoPropio() == elemento) {
        if (elemento->Modifica_Campo_Global2(CAMPO_FOTO_PROPIA, valor, error))
            TVisor_Orvandal_Comun::Notifica(elemento);
        else
            visor_.ShowError(error.c_str());
        return;
    }
    if (auto* cita = dynamic_cast<TManagerCita*>(elemento)) {
        if (cita->Modifica_Campo_Global2(TManagerCita::Campo_Foto(), valor, error))
            TVisor_Orvandal_Comun::Notifica(nullptr);
        else
            visor_.ShowError(error.c_str());
    }
}
