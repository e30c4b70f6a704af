// TVisorEnLinea: the viewer's online services and friends, the part of TVisor_Orvandal_Comun that talks to
// the friends service and the web hosts: appointments, expenses and the image picker, the friends position
// server and the broadcast, the web account login, messages to friends, the wait for remote data, broadcast
// channels, demonstration data, friend notifications, and the services that reach outside the map view
// (where a path is, tiles along a track, the weather at a point, the extra font of a language).
//
// Files: viewer_friends.cpp (appointments, expenses, the image picker), online_requests.cpp (the position
// server, the login, messages, the remote-data wait, the online commands), sharing_downloads.cpp (showing a
// path, tile caching, the weather, attachments to play, the language font), broadcast_channels.cpp,
// demo_data.cpp, friend_notifications.cpp.
//
// Owned by its viewer (one each), which keeps the callers' names as forwarding methods: the command tables,
// the answers of pages, the online folder and the program reach it through them (or EnLinea()). What it
// asks of the viewer (the data set, errors for the user, text requests, the pending request, repaints) it
// asks through the viewer, so the device viewer's overrides stand. User-interface thread, but for the
// static hooks of the tests, which are set before a viewer runs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"

class TCommandOrvandaladv;
class TElementoGPS;
class TMonitorProc;
class TVisor_Orvandal_Comun;

class TVisorEnLinea {
public:
    explicit TVisorEnLinea(TVisor_Orvandal_Comun& visor) : visor_(visor) {}
    TVisorEnLinea(const TVisorEnLinea&) = delete;
    TVisorEnLinea& operator=(const TVisorEnLinea&) = delete;

    // ---- Friends: appointments, expenses and pictures (viewer_friends.cpp) ----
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
    // any other kind names the next free "foto%d.jpg" of the first data folder for the camera. The
    // viewer's PideFoto (which a viewer may override) runs it.
    void PideFoto(int tipo, TElementoGPS* elemento);
    // The picked image goes to the target (the selected element when null): a new attachment of an
    // attachment manager, the user's own picture, or the expense photo.
    void EndImagePicker(const char* fichero, TElementoGPS* elemento);
    // The image picker's remembered file name (process-wide, empty at start).
    static TStringNomFitx& FicheroImagen();

    // ---- Sharing, attachments and downloads (sharing_downloads.cpp) ----
    // Command 2609: shows where a path is. An existing folder, an existing file (its folder) or an http
    // address is opened with the desktop's opener; any other path is told to the user with warning
    // 33001. False when nothing was opened.
    bool Show_File_Explorer(const char* ruta);
    // Command 153: caches the remote map tiles along a track, as a slow process, through the viewer's map
    // view (Mapas_En_Uso, Cachea_Tiles_Punto). False with the error text.
    bool Cache_Mapas_Track(TElementoGPS* elemento, DString& error);
    // Command 174: the weather observation at the point (downloaded as a slow process; the values are
    // read and dropped). False when nothing was read.
    bool Tiempo_Punto(const char* argumento, double latitud, double longitud);
    // The weather answer: false for one that names no place ("querynotfound") or is no JSON object
    // with "current_observation". The reader is the online services' (SetLectorTiempo).
    static bool Lee_Respuesta_Tiempo(const std::string& respuesta);
    // The weather request's address for the point (the key and host are settings).
    static DString Url_Tiempo_Punto(double latitud, double longitud);
    // Entries of an attachment container to play: a = -3 only the alarm sound, -4 all but it, -2 sounds only
    // when t is 5. Each entry is (kind, file name); the indexes of the entries that play, in order.
    static std::vector<int> Entradas_A_Reproducir(const std::vector<std::pair<int, std::string>>& entradas, int t,
                                                  int a);
    // Command 1517: the language to return to is the argument; asks (in that language) whether to download
    // the chosen language's extra font, downloads it into "dir_fonts_extended2" and switches to the chosen
    // language when it came (through the viewer's Cambia_Idioma_Visor).
    void Descarga_Fuente_Idioma(const char* argumento);

    // ---- Online requests (online_requests.cpp) ----
    // The commands of the transfers, sharing, downloads, broadcast channels and friend notifications; false
    // for any other number.
    bool Ejecuta_Comanda_Online(TCommandOrvandaladv& comanda);
    // Kind 1 the friends position server, 2 the position broadcast: started on source slot 2, or stopped
    // when that source runs. Any other kind sets "GPRS_Sending_Enabled". The viewer's
    // Conecta_Servidor_Amigos (which a viewer may override) runs it; this part asks for it through the viewer.
    void Conecta_Servidor_Amigos(int tipo);
    // The web account login: "/userCancelled" in the options sends nothing and answers false.
    bool Login_Cuenta_Web(const char* opciones);
    bool LoginCancelado() const { return login_cancelado_; }
    // Asks for a text to send to the friend of the element (or of its parents); nothing without one.
    void Mensaje_A_Amigo(TElementoGPS* elemento);
    // The wait for remote data still downloading, as a slow process: at most kPasosEsperaRemota steps of one
    // second. True when the download ended.
    bool WaitForRemoteDataDownloaded();
    bool Espera_Datos_Remotos(TMonitorProc* monitor);
    static constexpr int kPasosEsperaRemota = 600;
    // Tests: the pause between two checks of the wait (null: a real sleep of the step).
    using TPausaEspera = void (*)(int ms);
    static void SetPausaEspera(TPausaEspera pausa);

    // ---- Broadcast channels, demonstration data and friend notifications (broadcast_channels.cpp,
    // demo_data.cpp, friend_notifications.cpp) ----
    // Command 258: stops a running broadcast, else downloads the channel list and asks for a channel
    // (pending kind 48).
    void Canales_Broadcast();
    // The answers of the channel choice (kind 48) and the private channel's password (kind 27).
    void Respuesta_Canal(int resultado, int indice);
    void Respuesta_Clave_Canal(int resultado, const char* clave);
    // Starts broadcasting on the channel (an empty id clears the channel).
    void Inicia_Broadcast(const char* canal);
    // The device's UTC time for the channel list's clock check (tests replace it).
    using TRelojCanales = int64_t (*)();
    static void SetRelojCanales(TRelojCanales reloj);
    // Downloads the demonstration data list and asks for a kind (pending kind 49).
    void Lista_Datos_Demo();
    // The answer of the kind choice: downloads its files. False with the error shown.
    bool Respuesta_Datos_Demo(int resultado, int indice);
    // Downloads the files of a kind into the data folders; false with the error text (tests call it alone).
    bool Descarga_Datos_Demo(const std::string& tipo, DString& error);
    // A friend notification (command 3221 and the start-up's automatic opening); see friend_notifications.cpp.
    void Notificacion_Amigo(const char* texto);

private:
    // Prepares the form and opens its page (commands 3210, 3225, 3231).
    void Abre_Cita(TElementoGPS* amigo, TElementoGPS* mensaje, int tipo, const char* titulo);

    TVisor_Orvandal_Comun& visor_;
    // The answer awaited from a property page left open (TVisor_Orvandal_Comun::kSinRespuesta or
    // kRespuestaCita).
    int respuesta_esperada_ = 0;
    bool login_cancelado_ = false;
};
