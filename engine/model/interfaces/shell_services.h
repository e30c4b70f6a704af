// What the data elements ask of the engine facade and the application: slow processes with a progress
// window, questions to the user and the file chooser. The facade lies above this subsystem, so it
// registers its own services with SetServiciosFachada at start-up (engine/facade fills it); until then
// the built-in services answer: slow processes run at once on the calling thread, questions go to the
// system message box (base/system_helpers.h) and no file chooser exists (every request tells the user
// kErrorSinSelectorFicheros and is cancelled).
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "model/interfaces/system_numbers.h"

class TMonitorProc;
class TStringNomFitx;

// The work of a slow process: answers success, with a message in error.
using TFuncProcesoLento = bool (*)(void* argumento, DString& error, TMonitorProc* monitor);

class TServiciosFachada {
public:
    // Modes of PideNombreFichero: 0 and 1 open, 2 to 4 save.
    static constexpr int kPideGuardar = 3;

    virtual ~TServiciosFachada() = default;

    // Runs the work as a slow process (progress text and title shown while it runs) and answers what the
    // work answered; its message ends in error.
    virtual bool Ejecuta_Proceso_Lento(TFuncProcesoLento funcion, void* argumento, DString& error, const char* progreso,
                                       const char* titulo);
    // Asks the user through the application; answers the button pressed (RESPUESTA_NO for no).
    virtual int MensajeUsuario(const char* texto, const char* titulo, uint32_t botones);
    // The application's file chooser for a file kind: true when the user confirmed, with the chosen name
    // and subtype.
    virtual bool PideNombreFichero(int tipo_fichero, TStringNomFitx& nombre, int modo, const char* titulo,
                                   int& subtipo);
};

// The registered services, or the built-in ones.
TServiciosFachada& ServiciosFachada();
// Registers the facade's services (not owned; they must outlive every use); null: back to the built-in.
void SetServiciosFachada(TServiciosFachada* servicios);

// What a file request answers the user when no file chooser is registered.
constexpr const char* kErrorSinSelectorFicheros = "No file can be chosen: no file chooser is loaded";

// Language text {E1}, the product name: the title of the engine's messages.
constexpr int kTextoTituloMensajes = 1;
