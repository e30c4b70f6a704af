// TDatosCommLentos, the GPS transfer jobs of the data set (model/interfaces/gps_transfers.h). Each job
// runs as a slow process (progress window, stop button): a TThreadComm (comm_thread.h) opens the device
// slot's port, connects the slot's protocol of the protocol list, performs the one operation and closes
// the port, whatever the outcome. A failed job shows its error text in a message box titled with text
// 39 of "Menu". NMEA slots are the exception for waypoints and routes, which are written to the port
// directly as WPL and RTE sentences (the NMEA protocol has no route sentence of its own), and for
// downloads, which NMEA has no request for (kErrorNoSoportado). Jobs are started on the user-interface
// thread one at a time.
#pragma once

#include <string>

#include "base/dstring.h"
#include "base/vectors.h"
#include "model/interfaces/gps_transfers.h"

class TDatos_Orvandal;
class TPuertoTransferencia;
class TTrack;

class TDatosCommLentos : public TTrabajosGPS {
public:
    static constexpr const char* kErrorNoSoportado = "The GPS protocol cannot do this transfer: ";
    static constexpr const char* kErrorSinPuerto = "No receiver port: ";
    // The speed of an NMEA slot that names none.
    static constexpr int kVelocidadDefecto = 4800;
    // The answer a question to the user gets: nothing chosen.
    static constexpr int kSinEleccion = -1;

    explicit TDatosCommLentos(TDatos_Orvandal* datos) : datos_(datos) {}

    int EnviaWaypoints(TElementoGPS* lista, int slot) override;
    int EnviaTracks(const TVectorElementosGPS& tracks) override;
    int EnviaRutas(TElementoGPS* ruta, bool con_puntos) override;
    // Identifies the receiver of slot 0 into the record (its protocol name too).
    int Identifica(TDatosReceptor& datos) override;
    // The link check: asks the receiver once after the connection; only a failed connection fails it.
    int CompruebaGPS(int slot) override;
    // Reads the receiver of slot 0: its waypoints into one new list named by text 11 of "Balizas" and a
    // running number, its routes, its track log (every track). What was read is appended to the vector.
    int RecibeWaypoints(TVectorElementosGPS& listas) override;
    int RecibeRutas(TVectorElementosGPS& rutas) override;
    int RecibeTracks(TVectorElementosGPS& tracks) override;
    // The track download: an empty list first gets one new track; a negative number is resolved first
    // (-2: one track per track of the receiver, otherwise the user's choice, -1 when nothing is chosen).
    // numero receives the number the run used.
    int RecibeTracks(VectorP<TTrack>& tracks, bool cabeceras, int& numero);
    // Sets the clock from the fix of the receiver of slot 0: the result text is text 48 of
    // "Comunicaciones"; without a valid fix the job fails with text 49 and no clock changes.
    int PonHoraGPS() override;
    // The spare transfer operation: no protocol of this system carries it out, so it fails with
    // kErrorNoSoportado rather than counting as done.
    int Operacion12();
    // Searches the ports for a receiver without connecting a protocol. Found: the slot's record takes the
    // port, the speed and the protocol name, the port records are saved, the message is text 61 of
    // "Comunicaciones" and the port's device, and the answer 1. Otherwise the search's text and 0.
    int DetectaPuerto(int slot, DString& mensaje) override;
    // The last line the main protocol received and the last one it did not understand (data fields 604
    // and 603); empty without a main protocol.
    DString TextoRecibido() const;
    DString TextoNoReconocido() const;
    // Routes are sent with their points.
    bool RutaConPuntos() const override { return true; }

    // The error text of the last failed job, empty after a successful one.
    const DString& UltimoError() const { return error_; }
    // What the last successful job reported (the clock set), empty otherwise.
    const DString& UltimoResultado() const { return resultado_; }

private:
    // Runs one operation through a TThreadComm as a slow process; 1 on success, else 0 with the error
    // shown.
    int Ejecuta(int operacion, void* datos, int slot);
    // Writes the text to the NMEA receiver of the slot; false (told to the user) when that fails.
    bool Envia(int slot, const std::string& texto);
    // Opens the slot's port when it is a serial port; false, told, otherwise.
    bool Conecta(int slot, TPuertoTransferencia& puerto);
    // Keeps and shows the error text; answers 0.
    int Falla(const DString& error);

    TDatos_Orvandal* datos_; // not owned
    DString error_;
    DString resultado_;
};
