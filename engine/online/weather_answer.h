// The weather observation answer the viewer's command 174 downloads, read with the online services'
// JSON reader, and the other services the viewer's online features reach through its hooks (the remote
// data's download state, the broadcast channel). Registered by online_hooks.cpp.
#pragma once

#include <string>

// The members of "current_observation" that are read.
struct TObservacionTiempo {
    std::string lugar; // "display_location" / "full"
    std::string tiempo;
    double temperatura = 0;
    double rocio = 0;
    std::string direccionViento;
    double gradosViento = 0;
    std::string humedad;
    std::string presion;
    double vientoMph = 0;
};

// False for an answer that is no JSON object with a "current_observation" object.
bool Lee_Observacion_Tiempo(const std::string& respuesta, TObservacionTiempo& o);

// Fills the viewer's hooks for the weather reader, the remote-data download state and the broadcast
// channel.
void RegistraServiciosOnlineVisor();
void QuitaServiciosOnlineVisor();

// The update and push-token request of the start-up: the parameter text (device, version, language,
// program, platform and the push token without blanks and angle brackets) enciphered ("TwoFish" under the
// web payload key, ClavePayloadWeb) as the "par=" of web address kind 20, handed to the download thread.
// The token is left out when the address is neither https nor loopback. Its answer is not used.
void Envia_Peticion_Actualizacion();
// The parameter text as it is enciphered (for the tests).
std::string Parametros_Peticion_Actualizacion(const char* direccion);
