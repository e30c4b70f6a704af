// TGuardaElementos: the engine-wide element saver, the machinery around an element's own GravateComo and
// LeeEx that every file-backed element shares: saving under the element's name or, for a new element,
// under a name the user chooses; running the save or read as a slow process with a progress text;
// marking the element saved or not; and telling the user the outcome. The data set hands it the
// application's message-box callback and calls it to open, save and autosave; the viewer calls it for
// its save commands. The numbered names of new elements (TElementoGPS::SetNewNameAutoNumeric) are here.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"

class TElementoGPS;
class TVectorElementosGPS;
class TMonitorProc;

// One object for the engine (GuardaElementos()), used on the user-interface thread.
class TGuardaElementos {
public:
    // The application's message box: (context, text, title, kind, 0, 0) -> the button pressed.
    using TFuncMensaje = int (*)(void* contexto, const char* texto, const char* titulo, uint32_t tipo, int, int);

    // The error of an element whose saving is forbidden.
    static constexpr const char* kErrorSaveProhibido = "datos.obj->bits.save_prohibido";
    // The error of a read or save that raised an exception (the file name follows).
    static constexpr const char* kErrorExcepcionLeyendo = "Undefined Exception reading ";
    static constexpr const char* kErrorExcepcionGuardando = "Undefined Exception saving ";
    // The progress text of saving a vector of elements.
    static constexpr const char* kTextoGuardandoFicheros = "Saving Files...";

    // Sets the callback and its context together (the data set, once).
    void SetCallback(TFuncMensaje funcion, void* contexto);
    // Through the callback; without one, the system message box (a nested call while that box is open
    // shows nothing and answers 1). Messages shown without the callback go to the program log.
    int Mensaje(const char* texto, const char* titulo, uint32_t tipo);
    // The text without a leading "@", as information.
    void Mensaje_Info(const char* texto, const char* titulo);
    // The outcome of a save: after a failure the text as an error; after a success only a text that
    // starts with "@", as information. An empty text reports nothing.
    void Informa_Resultado(bool exito, const char* texto);

    // Saves one element: an empty element counts as saved; a new or unnamed one asks for a name first.
    bool Guarda(TElementoGPS* elemento);
    // Asks for a name (file kind -1: the element's default) and saves under it; false when cancelled.
    // A failed save, or an element whose name is not natural, takes back its previous name.
    bool Guarda_Como(TElementoGPS* elemento, int tipo_fichero);
    // Saves under the given name as a slow process: success marks it saved; failure (or saving
    // forbidden) keeps it modified and leaves it out of the autosave. The outcome is shown.
    bool Guarda_Elemento(const TStringNomFitx& fichero, TElementoGPS* elemento, const char* opciones);
    // Saves every element under its own name in one slow process, going on after a failure; false when
    // any failed. Elements whose saving is forbidden fail.
    bool Guarda_Vector(TVectorElementosGPS& elementos, const char* opciones);
    // The data set's save and autosave: with asking, each element through Guarda until the first
    // failure; without, all through Guarda_Vector.
    bool Guarda_Elementos(TVectorElementosGPS& elementos, bool pregunta_nombres, const char* opciones);

    // The element's LeeEx.
    bool Lee_Directo(TElementoGPS* elemento, const TStringNomFitx& fichero, const char* opciones, DString& error,
                     TMonitorProc* monitor);
    // Reads an element from a file, with a progress text when asked (as a slow process unless a monitor
    // is given). A URL is not read here. An exception ends it with kErrorExcepcionLeyendo and the name.
    bool Lee_Elemento(TElementoGPS* elemento, const TStringNomFitx& fichero, DString& error, bool progreso,
                      const char* opciones, TMonitorProc* monitor);

    // The file kind proposed when an element is saved under a new name; -1 none.
    static int Tipo_Fichero_Defecto(const TElementoGPS* elemento);
    // The save dialog's title for the element's type; other types leave the title as it is.
    static void Titulo_Guardar_Como(const TElementoGPS* elemento, DString& titulo);
    // The save dialog: true when the user confirmed, with the new name and subtype; anterior receives
    // the element's current name.
    bool Pregunta_Nombre(TElementoGPS* elemento, TStringNomFitx& anterior, TStringNomFitx& nuevo, int tipo_fichero,
                         const char* titulo, int& subtipo);
    // The element's file name without folder.
    static DString Nom_Fitx_Ext(const TElementoGPS* elemento);

private:
    TFuncMensaje callback_ = nullptr;
    void* contexto_ = nullptr;
    std::atomic<bool> mensaje_abierto_{false};
};

// The engine's element saver.
TGuardaElementos& GuardaElementos();

// The engine-wide counter of numbered names (1 at start; it only grows while the program runs).
int Contador_Nombres_Auto();
void Pon_Contador_Nombres_Auto(int valor);
