// The device viewer's side of the external programming interface: the numbered messages another
// program of the same user sends the running navigator (the program's window hands them to
// Ejec_Orvandal_API on the user-interface thread) and the packets of code 15, answered through the
// transport (external_api.h).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/program_log.h"
#include "model/dataset/simulated_port.h"
#include "model/fields/field_values.h"
#include "viewer/device_viewer.h"
#include "viewer/external_api.h"
#include "waypoints/waypoint.h"

namespace {

// Refusal numbers of the replies.
constexpr int kRechazoSinNMEA = 13;  // NMEA input is not accepted now
constexpr int kRechazoEjecutor = 14; // the command executor refused
constexpr int kRechazoEstadoGPS = 5; // the GPS state is not "fix"
// The data set's GPS state field and the state that means a usable fix.
constexpr TEnumCampo kCampoEstadoGPS = TEnumCampo(330);
constexpr double kEstadoGPSFix = 5.0;
// The viewer's fields that the queries "a", "b" and "c" read.
constexpr TEnumCampo kCampoConsultaA = TEnumCampo(218);
constexpr TEnumCampo kCampoVelocidad = TEnumCampo(99); // metres per second
constexpr TEnumCampo kCampoBalizaActual = TEnumCampo(374);
constexpr double kMsAKmh = 3.6;
// The sub-text of a waypoint that holds its symbol name.
constexpr int kSubTextoSimbolo = 2;

constexpr const char* kRespuestaHola = "hello world!";
constexpr const char* kRespuestaNoImplementada = "Comanda NO Implementada!";
constexpr const char* kRespuestaDesconocida = "Error: command unknown:";

// The letters of code 15 that only run an executor number and acknowledge.
struct TLetraEjecutor {
    const char* letra;
    int numero;
};
constexpr TLetraEjecutor kLetrasEjecutor[] = {{"h", 30}, {"M", 12}, {"N", 13}, {"O", 14}, {"P", 16},
                                              {"S", 17}, {"T", 18}, {"f", 28}, {"c", 26}, {"x", 29}};

bool EsCodigoEjecutor(uint32_t codigo) {
    switch (codigo) {
    case 6:
    case 8:
    case 12:
    case 13:
    case 14:
    case 17:
    case 18:
    case 25:
    case 26:
    case 28:
    case 29:
    case 30:
        return true;
    default:
        return false;
    }
}

} // namespace

void TVisor_OrvandalDuvari::Clear_All(bool sin_repintar) {
    // Closing everything stops outside NMEA input until the other program asks for it again (code 2).
    nmea_aceptado = false;
    TVisor_Orvandal_Comun::Clear_All(sin_repintar);
}

void TVisor_OrvandalDuvari::LeeNuevoPunto_NMEA(const char* texto, bool /*externo*/) {
    // Another program's sentences enter as a receiver's would: through the simulated serial input that
    // the position reader of that port reads.
    if (texto != nullptr && *texto != '\0') TPuertoSimulado::Entrega(texto);
    ++sentencias_api_;
}

void TVisor_OrvandalDuvari::Tras_NMEA_Api() {
    Repinta(1, 0);
    bool cambiado = false;
    PasoVivo(cambiado);
}

bool TVisor_OrvandalDuvari::Campo_Api(TEnumCampo campo, TValCampo& valor) {
    return Retorna_Val_Campo_Global2(campo, valor, TParamsRetValCampo(true, false, 0, 0, 0));
}

void TVisor_OrvandalDuvari::Ejec_Orvandal_API(uint32_t codigo, uint32_t parametro, const char* texto) {
    DString linea;
    linea.Dsprintf("TVisor_OrvandalDuvari::Ejec_Orvandal_API %d", int(codigo));
    RegistraComun(linea.c_str(), true);
    const char* argumento = texto ? texto : "";
    TTransporteApi& t = TTransporteApi::Inst();
    if (codigo == kApiAceptaNMEA) {
        nmea_aceptado = true;
    } else if (codigo == kApiNMEA) {
        // A sentence sent by number is read whatever the flag says.
        LeeNuevoPunto_NMEA(argumento, true);
        t.Confirma(parametro);
        Tras_NMEA_Api();
    } else if (EsCodigoEjecutor(codigo)) {
        Ejecuta_Comanda_API(int(codigo), argumento);
        t.Confirma(parametro);
    } else if (codigo == kApiPaquete) {
        Ejec_Paquete_Api(parametro);
    }
}

void TVisor_OrvandalDuvari::Ejec_Paquete_Api(uint32_t canal) {
    TTransporteApi& t = TTransporteApi::Inst();
    DString letra, argumento, error;
    if (!t.Lee_Paquete(canal, letra, argumento, error)) return;
    DString linea;
    linea.Dsprintf("\t>> APIORVANDAL_SENDDATAFILE %s", letra.c_str());
    RegistraComun(linea.c_str(), true);
    const std::string l = letra.c_str();
    const char* arg = argumento.c_str();
    if (l == "F") {
        DString respuesta;
        Consulta_Api(arg, respuesta);
        t.Responde(respuesta.c_str(), canal);
    } else if (l == "D") {
        Abre_Archivo(arg, nullptr, "", 0, -1);
        Actu_Checks();
        t.Confirma(canal);
    } else if (l == "E") {
        if (!nmea_aceptado) {
            t.Rechaza(kRechazoSinNMEA, canal);
            return;
        }
        LeeNuevoPunto_NMEA(arg, true);
        t.Confirma(canal);
        Tras_NMEA_Api();
    } else if (l == "I") {
        const char* coma = std::strchr(arg, ',');
        const std::string numero = coma ? std::string(arg, size_t(coma - arg)) : std::string(arg);
        TCommandOrvandaladv c(int32_t(std::atoi(numero.c_str())), coma ? coma + 1 : "");
        Ejecuta_Comanda(c);
        t.Confirma(canal);
    } else if (l == "R") {
        // The reply goes first: the program's exit path (which asks to save unsaved data) follows.
        t.Confirma(canal);
        Sale_Preguntando_Guardar();
    } else if (l == "V" || l == "W") {
        if (Ejecuta_Comanda_API(l == "V" ? 19 : 20, arg) != 0)
            t.Confirma(canal);
        else
            t.Rechaza(kRechazoEjecutor, canal);
    } else if (l == "a") {
        TValCampo valor;
        const bool hay = Datos() && Datos()->Retorna_Val_Campo(kCampoEstadoGPS, valor, TParamsRetValCampo());
        if (hay && valor.AsDouble() == kEstadoGPSFix)
            t.Confirma(canal);
        else
            t.Rechaza(kRechazoEstadoGPS, canal);
    } else {
        for (const TLetraEjecutor& e : kLetrasEjecutor)
            if (l == e.letra) {
                Ejecuta_Comanda_API(e.numero, arg);
                t.Confirma(canal);
                return;
            }
        // "H", "X", "Y" and unknown letters: nothing, no reply.
    }
}

void TVisor_OrvandalDuvari::Consulta_Api(const char* argumento, DString& respuesta) {
    respuesta = "";
    const char* coma = std::strchr(argumento, ',');
    const std::string sub = coma ? std::string(argumento, size_t(coma - argumento)) : std::string(argumento);
    if (sub == "0") {
        respuesta = kRespuestaHola;
    } else if (sub == "1") {
        respuesta = kRespuestaNoImplementada;
    } else if (sub == "2" || sub == "3") {
        if (Datos()) Datos()->Flota().ApiQuery(argumento, respuesta);
    } else if (sub == "4" || sub == "5" || sub == "6" || sub == "7") {
        if (Datos()) Datos()->EjecutaComandoApi(argumento, respuesta);
        if (sub == "6" || sub == "7") Repinta(1, 0);
    } else if (sub == "a") {
        TValCampo valor;
        if (Campo_Api(kCampoConsultaA, valor)) respuesta << int(valor.AsInteger());
    } else if (sub == "b") {
        TValCampo valor;
        if (Campo_Api(kCampoVelocidad, valor)) {
            const double kmh = valor.AsDouble() * kMsAKmh;
            // Fraction dropped; a value no integer can hold answers 0.
            respuesta << (std::isfinite(kmh) && std::fabs(kmh) < 2.0e9 ? int(kmh) : 0);
        }
    } else if (sub == "c") {
        TValCampo valor;
        if (Campo_Api(kCampoBalizaActual, valor) && valor.objeto != nullptr) {
            auto* e = static_cast<TElementoGPS*>(valor.objeto);
            if (auto* b = dynamic_cast<TBaliza*>(e)) respuesta = b->GetSubString(kSubTextoSimbolo).c_str();
        }
    } else {
        respuesta = kRespuestaDesconocida;
        respuesta << argumento;
    }
}
