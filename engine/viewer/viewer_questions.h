// TPreguntasVisor: the viewer's questions and answers, the part of TVisor_Orvandal_Comun that owns the request
// whose answer is awaited (its kind, its elements and its text) and the dialog chain (the stack of steps the
// ask-to-save questions, the saves, the close-all and the opening after them run from), and sends the text
// input requests of the common viewer.
//
// Files: text_input.cpp (the pending request, the text input requests), ask_to_save.cpp (the dialog chain, the
// quit that asks about unsaved files).
//
// Owned by its viewer (one each). The engine never waits for an answer: a request records its pending kind
// and element, and the program's pages answer later through the viewer (Fin_Pide_Texto, Respuesta_Fichero,
// Respuesta_MessageBox_Comun, which a viewer overrides and which stay the viewer's). The viewer keeps the
// callers' names as forwarding methods (the command tables, the pages' answers, the device viewer, the tests);
// an element that dies is forgotten by the pending request and the chain's steps (Olvida, from the viewer's
// Destroying). What the chain's steps ask of the viewer (saving, the save question, closing everything, the
// quit callback, opening a file) they ask through the viewer, so the device viewer's overrides stand.
// User-interface thread.
#pragma once

#include <vector>

#include "base/dstring.h"

class TElementoGPS;
class TFuncEvent;
class TVisor_Orvandal_Comun;

class TPreguntasVisor {
public:
    explicit TPreguntasVisor(TVisor_Orvandal_Comun& visor) : visor_(visor) {}
    TPreguntasVisor(const TPreguntasVisor&) = delete;
    TPreguntasVisor& operator=(const TPreguntasVisor&) = delete;

    // ---- The pending request and the text input requests (text_input.cpp) ----
    // The request to the user interface whose answer is awaited: its kind (0 none) and elements.
    void SetPeticionPendiente(int tipo, TElementoGPS* elemento, TElementoGPS* elemento2 = nullptr);
    int PeticionPendiente() const { return tipo_; }
    TElementoGPS* ElementoPeticion() const { return elemento_; }
    TElementoGPS* ElementoPeticion2() const { return elemento2_; }
    // The pending request's text (the save chain's filters, the friends' message).
    const DString& TextoPeticion() const { return texto_; }
    void SetTextoPeticion(const char* texto) { texto_ = texto ? texto : ""; }
    // A text input page for the pending request kind on the element: false (no call, nothing pending)
    // without the program's callback.
    bool PideTexto(int tipo_peticion, TElementoGPS* elemento, const char* titulo, const char* texto,
                   const char* inicial, TFuncEvent* continuacion);
    // The text input request with its mode and unit text; false, nothing pending, without the program's
    // callback.
    bool PideTextoModo(int tipo_peticion, TElementoGPS* elemento, const char* titulo, const char* texto,
                       const char* inicial, const char* unidad, int modo);
    // Asks the program for a time through the input-time callback (caption, prompt, initial text); false
    // when no callback is registered. It records no pending kind.
    bool PideHora(const char* titulo, const char* texto, const char* inicial);
    // The requests of the common viewer: each records its pending kind when the request was sent. The
    // number of points a track keeps, a route's points from a track, a constant speed for a track's times
    // (asked after a yes to overwrite times it has), the name of a new waypoint file.
    bool Pide_Reduccion_Puntos(TElementoGPS* elemento);
    bool Pide_Ruta_Desde_Track(TElementoGPS* elemento);
    bool Pide_Velocidad_Track(TElementoGPS* elemento);
    bool Pide_Nombre_Fichero_Balizas();

    // ---- The dialog chain (ask_to_save.cpp) ----
    // One step {kind, element, text}; the steps run one after another from the top of the stack.
    struct TElemPilaDlgStats {
        int tipo = 0;
        TElementoGPS* elemento = nullptr; // cleared when the element dies
        DString texto;
    };
    void Empuja_Paso_Dialogo(int tipo, TElementoGPS* elemento, const char* texto);
    int PasosDialogo() const { return int(pila_.size()); }
    void Vacia_Pila_Dialogos() { pila_.clear(); }
    // Pops the top step and runs it; with none left the pending kind becomes 0. The step's element.
    TElementoGPS* Continua_Pila_Dialogos();
    // A save failed: the chain's close-all and opening steps are dropped, so nothing is closed or replaced
    // over unsaved data.
    void Quita_Pasos_Cierre();
    // Quits as the program's exit path does, never over unsaved data: the files marked for the automatic
    // save are saved, every other modified file is asked about in turn (yes saves and closes it, no closes
    // it, cancel stops and nothing quits), and once all are answered everything closes for the shutdown and
    // the quit callback runs (step 20). A failed save drops that step. Asked while a save question of
    // another chain waits, the steps queue behind that chain.
    void Sale_Preguntando_Guardar();

    // An element dies: the pending request and the chain's steps no longer refer to it.
    void Olvida(const TElementoGPS* elemento);

private:
    TVisor_Orvandal_Comun& visor_;
    int tipo_ = 0;
    TElementoGPS* elemento_ = nullptr;  // not owned
    TElementoGPS* elemento2_ = nullptr; // not owned
    DString texto_;
    std::vector<TElemPilaDlgStats> pila_;
};
