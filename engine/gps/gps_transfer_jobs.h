// TDatosCommLentos, the GPS transfer jobs of the data set (model/dataset/gps_transfers.h): each job opens the
// serial port of a device slot of the settings ("Com" records, the COM numbers of the serial port table)
// and talks to the receiver with the slot's protocol. NMEA slots are written to directly: waypoints (WPL)
// and routes (WPL and RTE); NMEA has no way to send tracks or to ask a receiver who it is, and those jobs
// fail with kErrorNoSoportado. Garmin slots run the protocol object of the protocol list as a slow
// process (progress window, stop button): the slot's port is opened, the protocol connected, the one
// operation performed and the port closed again. Other protocols answer kErrorNoSoportado. Jobs are
// started on the user-interface thread one at a time; a failed job shows its error text through the
// data set's message box.
#pragma once

#include <string>

#include "base/dstring.h"
#include "model/dataset/gps_transfers.h"

class TDatos_Orvandal;
class TPuertoTransferencia;

class TDatosCommLentos : public TTrabajosGPS {
public:
    static constexpr const char* kErrorNoSoportado = "The GPS protocol cannot do this transfer: ";
    static constexpr const char* kErrorSinPuerto = "No receiver port: ";
    // The speed of a slot that names none.
    static constexpr int kVelocidadDefecto = 4800;

    explicit TDatosCommLentos(TDatos_Orvandal* datos) : datos_(datos) {}

    int EnviaWaypoints(TElementoGPS* lista, int slot) override;
    int EnviaTracks(const TVectorElementosGPS& tracks) override;
    int EnviaRutas(TElementoGPS* ruta, bool con_puntos) override;
    int Identifica(TDatosReceptor& datos) override;
    // The link check is the connection: the job fails only when the slot's port cannot be opened.
    int CompruebaGPS(int slot) override;
    // Garmin receivers are read through the protocol object; NMEA has no request for its stored waypoints,
    // routes or tracks, and those jobs fail with kErrorNoSoportado.
    int RecibeWaypoints(TVectorElementosGPS& listas) override;
    int RecibeRutas(TVectorElementosGPS& rutas) override;
    int RecibeTracks(TVectorElementosGPS& tracks) override;
    // The spare transfer operation: no protocol of this system carries it out, so it fails with
    // kErrorNoSoportado rather than counting as done.
    int Operacion12();
    // NMEA routes are sent with their points.
    bool RutaConPuntos() const override { return true; }

    // The error text of the last failed job, empty after a successful one.
    const DString& UltimoError() const { return error_; }

    // The operation codes of the jobs run through a protocol object.
    enum : int {
        kOpEnviaBalizas = 1,
        kOpRecibeTracks = 2,
        kOpEnviaTracks = 3,
        kOpIdentifica = 4,
        kOpRecibeBalizas = 5,
        kOpEnviaRutas = 6,
        kOpRecibeRutas = 7,
        kOpCompruebaGPS = 14,
    };

private:
    // Runs one operation of the slot's protocol object as a slow process; 1 on success, else 0 with the
    // error shown.
    int Ejecuta(int operacion, void* datos, int slot);
    // Writes the text to the receiver of the slot; false (told to the user) when that fails.
    bool Envia(int slot, const std::string& texto);
    // Opens the slot's port when its protocol is NMEA and it is a serial port; false, told, otherwise.
    bool Conecta(int slot, TPuertoTransferencia& puerto);
    // Keeps and shows the error text; answers 0.
    int Falla(const DString& error);

    TDatos_Orvandal* datos_; // not owned
    DString error_;
};
