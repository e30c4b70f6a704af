// TVisor_Orvandal_Comun: the map viewer core, for now the part of it that runs commands on elements
// without a map view: the friends commands on appointments and shared expenses, the image picker, and
// the switch of a map's tile display. The engine facade makes the one viewer and passes it the
// commands of menus and pages.
#pragma once

#include "base/dstring.h"
#include "base/file_name.h"

class TDatos_Orvandal;
class TElementoGPS;
class TFrontEndVisor;
class TServicioAmigosVisor;

// Owned by the engine facade; user-interface thread only. It does not own the data set, the front end
// or the friends service, which outlive it.
class TVisor_Orvandal_Comun {
public:
    // Message kinds of the friends service (ETypeMsgFr).
    static constexpr int kMensajeCita = 3;
    static constexpr int kMensajeGasto = 5;
    // Awaited answers: none, and the appointment or expense property page.
    static constexpr int kSinRespuesta = 0;
    static constexpr int kRespuestaCita = 61;
    // Kinds of PideFoto: 2 the file dialog; any other a numbered name for the camera.
    static constexpr int kFotoFichero = 2;
    // The file dialog's mode for images and the image file kind.
    static constexpr int kModoDialogoImagen = 50;
    static constexpr int kTipoFicheroImagen = 36;
    // Language text {H755}, the title of the image picker.
    static constexpr int kTextoTituloImagen = 755;
    // Object types the commands look for above an element.
    static constexpr int kTipoAmigo = 68;

    explicit TVisor_Orvandal_Comun(TDatos_Orvandal* datos);
    virtual ~TVisor_Orvandal_Comun() = default;
    TVisor_Orvandal_Comun(const TVisor_Orvandal_Comun&) = delete;
    TVisor_Orvandal_Comun& operator=(const TVisor_Orvandal_Comun&) = delete;

    void SetFrontEnd(TFrontEndVisor* front_end) { front_end_ = front_end; }
    void SetServicioAmigos(TServicioAmigosVisor* servicio) { servicio_amigos_ = servicio; }

    // Runs a command on an element (may be null); false when the command is not one of the viewer's.
    bool Ejecuta_Comanda(int comanda, TElementoGPS* elemento, const char* argumento);
    // The check mark of a command.
    bool Comanda_Marcada(int comanda) const;

    // The selected element: the default target of a picked image.
    void SetObjetoSeleccionado(TElementoGPS* elemento, int subindice);
    TElementoGPS* ObjetoSeleccionado() const { return seleccionado_; }

    // ---- Friends: appointments, expenses and pictures ----
    // Sends a message to the friend (to the service without one); an empty text with a friend sends
    // nothing. The new message, selected; null (the error shown) on failure.
    TElementoGPS* Friends_SendMessage(TElementoGPS* amigo, const char* texto, int tipo, const char* fichero,
                                      TElementoGPS* existente, const char* parametros);
    // Commands 3210 and 3225: the appointment or expense form for the element's friend.
    void Click_Command_Friends_Send_Cita(TElementoGPS* elemento, int tipo);
    // Command 3231: the expense form prefilled from a received expense message.
    void Click_Command_Friends_ModifyGasto(TElementoGPS* elemento);
    // The form was accepted: compose and send. False keeps the page open (the error was shown).
    bool Click_Command_Friends_Send_Cita_paso2();
    // Command 3226: the friend's list of expenses.
    void Click_Command_Friends_Gastos(TElementoGPS* elemento);
    // The end of a property page left open: accepted or not. False when the page must stay open.
    bool Respuesta_Propiedades(bool aceptada);
    int RespuestaEsperada() const { return respuesta_esperada_; }

    // The image picker: kind 2 asks the application's file dialog and hands the file to EndImagePicker;
    // any other kind names the next free "foto%d.jpg" of the first data folder for the camera.
    virtual void PideFoto(int tipo, TElementoGPS* elemento);
    // The picked image goes to the target (the selected element when null): a new attachment of an
    // attachment manager, the user's own picture, or the expense photo.
    void EndImagePicker(const char* fichero, TElementoGPS* elemento);
    // The image picker's remembered file name (process-wide, empty at start).
    static TStringNomFitx& FicheroImagen();

    // ---- Maps ----
    // The tile display of the map the element lies in: mode -1 switches the setting
    // [Mapa] Draw_Map_File_Tiles, 0 sets it off, any other on; while it is on the map's tile list reads
    // its entries. Nothing when the element lies in no map.
    void Dibuja_Tiles_Mapa(TElementoGPS* elemento, int modo);

protected:
    // Shows an error text to the user.
    virtual void ShowError(const char* texto);
    // A data-modified notice for the element (for no particular element when null).
    static void Notifica(TElementoGPS* elemento);
    // The friends list of the data set; null without one.
    TElementoGPS* Amigos() const;

private:
    // Prepares the form and opens its page (commands 3210, 3225, 3231).
    void Abre_Cita(TElementoGPS* amigo, TElementoGPS* mensaje, int tipo, const char* titulo);

    TDatos_Orvandal* datos_;                          // not owned; may be null
    TFrontEndVisor* front_end_ = nullptr;             // not owned
    TServicioAmigosVisor* servicio_amigos_ = nullptr; // not owned
    TElementoGPS* seleccionado_ = nullptr;            // not owned
    int respuesta_esperada_ = kSinRespuesta;
};
