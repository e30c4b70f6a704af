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
#include "model/interfaces/dispatch_numbers.h"
#include "viewer/device_viewer.h"
#include "viewer/external_api.h"
#include "waypoints/waypoint.h"

namespace {

// Refusal numbers of the replies.
constexpr int kRechazoSinNMEA = 13;  // NMEA input is not accepted now
constexpr int kRechazoEjecutor = 14; // the command executor refused
constexpr int kRechazoEstadoGPS = 5; // the GPS state is not "fix"
// The data set's GPS state (CAMPO_ESTADO_GPS) that means a usable fix.
constexpr double kEstadoGPSFix = 5.0;
// The viewer's fields that the queries "a", "b" and "c" read: CAMPO_SIN_FUENTE, CAMPO_VELOCIDAD (metres per
// second), CAMPO_BALIZA_ACTUAL.
constexpr double kMsAKmh = 3.6;
// The sub-text of a waypoint that holds its symbol name.
constexpr int kSubTextoSimbolo = 2;

constexpr const char* kRespuestaHola = "hello world!";
constexpr const char* kRespuestaNoImplementada = "Comanda NO Implementada!";
constexpr const char* kRespuestaDesconocida = "Error: command unknown:";

// The letters of code 15 that only run an executor number and acknowledge.
struct TLetraEjecutor {
    const char* letra;
    TCodigosApi numero;
};
constexpr TLetraEjecutor kLetrasEjecutor[] = {
    {"h", API_QUITAR_FICHERO}, {"M", API_CODIGO_12},       {"N", API_CODIGO_13}, {"O", API_CENTRAR_VISTA},
    {"P", API_CODIGO_16},      {"S", API_NAVEGAR_A_LUGAR}, {"T", API_CODIGO_18}, {"f", API_NAVEGAR_FICHERO},
    {"c", API_AJUSTE_RUTA},    {"x", API_CODIGO_29}};

bool EsCodigoEjecutor(uint32_t codigo) {
    switch (codigo) {
    case API_ABRIR_FICHERO:
    case API_COMANDA:
    case API_CODIGO_12:
    case API_CODIGO_13:
    case API_CENTRAR_VISTA:
    case API_NAVEGAR_A_LUGAR:
    case API_CODIGO_18:
    case API_SALIR:
    case API_AJUSTE_RUTA:
    case API_NAVEGAR_FICHERO:
    case API_CODIGO_29:
    case API_QUITAR_FICHERO:
        return true;
    default:
        return false;
    }
}

} // namespace

void TVisor_OrvandalDuvari::Clear_All(bool apagando) {
    // Closing everything stops outside NMEA input until the other program asks for it again (code 2).
    nmea_aceptado = false;
    TVisor_Orvandal_Comun::Clear_All(apagando);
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
    if (codigo == API_ACEPTA_NMEA) {
        nmea_aceptado = true;
    } else if (codigo == API_NMEA) {
        // A sentence sent by number is read whatever the flag says.
        LeeNuevoPunto_NMEA(argumento, true);
        t.Confirma(parametro);
        Tras_NMEA_Api();
    } else if (EsCodigoEjecutor(codigo)) {
        Ejecuta_Comanda_API(int(codigo), argumento);
        t.Confirma(parametro);
    } else if (codigo == API_PAQUETE) {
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
        if (Ejecuta_Comanda_API(l == "V" ? API_NAVEGAR_A_DIRECCION : API_CENTRAR_EN_DIRECCION, arg) != 0)
            t.Confirma(canal);
        else
            t.Rechaza(kRechazoEjecutor, canal);
    } else if (l == "a") {
        TValCampo valor;
        const bool hay = Datos() && Datos()->Retorna_Val_Campo(CAMPO_ESTADO_GPS, valor, TParamsRetValCampo());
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
        if (Campo_Api(CAMPO_SIN_FUENTE, valor)) respuesta << int(valor.AsInteger());
    } else if (sub == "b") {
        TValCampo valor;
        if (Campo_Api(CAMPO_VELOCIDAD, valor)) {
            const double kmh = valor.AsDouble() * kMsAKmh;
            // Fraction dropped; a value no integer can hold answers 0.
            respuesta << (std::isfinite(kmh) && std::fabs(kmh) < 2.0e9 ? int(kmh) : 0);
        }
    } else if (sub == "c") {
        TValCampo valor;
        if (Campo_Api(CAMPO_BALIZA_ACTUAL, valor) && valor.objeto != nullptr) {
            auto* e = static_cast<TElementoGPS*>(valor.objeto);
            if (auto* b = dynamic_cast<TBaliza*>(e)) respuesta = b->GetSubString(kSubTextoSimbolo).c_str();
        }
    } else {
        respuesta = kRespuestaDesconocida;
        respuesta << argumento;
    }
}
