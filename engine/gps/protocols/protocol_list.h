// TListaProtocolos, the engine's one list of the GPS protocols it can speak, whose positions are the
// protocol indices the device-slot settings store; the choice of a slot's protocol, its description,
// the status reports of the protocols and the connection of a slot's port for the real-time reader,
// the transfer jobs and the port scan. Filled once at start-up (Inicializa2), emptied at shutdown.
#pragma once

#include "base/vectors.h"
#include "gps/protocols/protocol.h"
#include "gps/protocols/terminal_protocol.h"

class TConfigPuerto;
class TProtocolo_QWL_Broadcast;
class TProtocolo_zPosServer;

// A protocol's status text goes to a monitor's sink as WM_COMM_ESTADO (system_numbers.h).

// Protocol indices the settings store; the order of the list is fixed by them.
enum TIndiceProtocolo : int {
    kProtocoloAuto = 0,
    kProtocoloGarmin = 1,
    kProtocoloMLR = 2,
    kProtocoloMagellan = 3,
    kProtocoloNMEA = 4,
    kProtocoloSirf = 5,
    kProtocoloAPRS = 6,
    kProtocoloMLRNmea = 7,
    kProtocoloKenwood = 8,
    kProtocolosFijos = 9,
};

// The NMEA protocol of Kenwood radios: their "WPL" sentences are fixes named after the waypoint.
class TProtocolo_Kenwood_Nmea : public TProtocoloNMEA {
public:
    TProtocolo_Kenwood_Nmea();
};

// A protocol of the list whose device family this build does not speak yet: it keeps its name and
// index, and connecting to it fails (retry 0) with a text that says so.
class TProtocoloNoDisponible : public TProtocolo {
public:
    static constexpr const char* kErrorNoDisponible = "This GPS protocol is not available in this version";
    TProtocoloNoDisponible(const char* nombre, const char* nombre_corto) : TProtocolo(nombre, nombre_corto) {}
    bool Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom* enlace, bool insistir, int operacion,
                    TErrorPr& error) override;
    bool Consulta_Velocidades() override { return false; }
};

// Owns its protocols; they are shared by every user (real-time readers, transfer jobs, the viewer),
// which never delete them. Filled on the UI thread at start-up, read from any thread afterwards.
class TListaProtocolos : public VectorP<TProtocolo> {
public:
    TListaProtocolos() : VectorP<TProtocolo>(5, 5, true) {}

    // Also items of the list (which owns them): the tracking service's broadcast variant and the friends'
    // server; null until the list is filled.
    TProtocolo_QWL_Broadcast* broadcast = nullptr;
    TProtocolo_zPosServer* servidorAmigos = nullptr;
};

// The engine's list.
TListaProtocolos& ListaProtocolos();
// Fills the list in the order of the protocol indices: the fixed protocols, one source per GPS source the
// loaded plug-ins declare, the tracking service, its broadcast variant and the friends' server (which
// becomes the fleet's own-position sender). Nothing when the list already holds an item.
void CreaListaProtocolos(TListaProtocolos& lista);
// Deletes every protocol (engine shutdown); the friends' server stops being the own-position sender.
void BorraListaProtocolos(TListaProtocolos& lista);

// Index of the first protocol of that name, case ignored; -1 none.
int BuscaProtocoloPorNombre(const TListaProtocolos& lista, const char* nombre);
// The protocol of a device slot: the record's protocol name when not empty, else its index; index 0
// without a record or for an index that names none; null for an empty list.
TProtocolo* ProtocoloConfigurado(const TListaProtocolos& lista, int slot);
TProtocolo* ProtocoloConfiguradoPrincipal(const TListaProtocolos& lista);
// The slot's description, then a blank and the baud rate when its protocol offers more than one.
DString& DescripcionPuertoProtocolo(const TListaProtocolos& lista, int slot, int operacion, DString& texto);
// A protocol's status: posted to the monitor's sink (WM_COMM_ESTADO, an owned copy) and set as the
// step text of its progress monitor.
void InformaEstadoComm(TProgresoComm* monitor, const char* texto);

// Opens the link; 1, or 0 with error code 1 and text 5 of "Comunicaciones" for the port (and the
// link's own text in brackets). A protocol error raised while opening is raised again with that text.
int AbrePuertoConError(int velocidad, int puerto, TPuertoCom* enlace, int velocidad_configurada, TErrorPr& error,
                       const TConfigPuerto* ajustes);
// Opens the port of a device slot and connects its protocol (operation 14 the real-time reader, a
// transfer code, -1 the port scan). ajustes null: the slot's record. 1, or 0 with the error.
int ConectaPuertoConfigurado(TListaProtocolos& lista, TProgresoComm* monitor, TDatosReceptor* receptor, int operacion,
                             int slot, TPuertoCom* enlace, TErrorPr& error, const TConfigPuerto* ajustes);
