// What the engine's start-up and shutdown do in the folders above the facade (downloads, GPS protocols,
// online services): the facade calls these stages and engine/online fills them when the engine library
// loads (RegistraEtapasOnline, from the online folder's registration). Until then each stage writes "<stage>: not
// registered" to the program log and does nothing, so the engine still starts without those services.
#pragma once

class TDatos_Orvandal;

struct TEtapasCapasSuperiores {
    // Inicializa1: start the background download thread.
    void (*inicia_descargas)() = nullptr;
    // Inicializa2: fill the list of GPS protocols when it is still empty.
    void (*llena_protocolos)() = nullptr;
    // Inicializa2, with "General" / "Use_Internet_At_Start" set: the start-up requests of the online
    // services (track upload providers, remote data providers) for the data set.
    void (*internet_al_inicio)(TDatos_Orvandal* datos) = nullptr;
    // Shutdown, first of all: stop and delete the download thread and its globals.
    void (*borra_descargas)() = nullptr;
};

// Registers the stages (copied; a null entry is the "not registered" answer again).
void SetEtapasCapasSuperiores(const TEtapasCapasSuperiores& etapas);
const TEtapasCapasSuperiores& EtapasCapasSuperiores();
