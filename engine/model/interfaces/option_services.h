// What the option pages (option_fields.h, options_model.h) ask of the subsystems above the model: the
// map viewer's settings changes, GPS-restart request, restart message and commands; the GPS input's
// protocol list; the online services' logins; the IGC naming of tracks; the value lists of list fields.
// The device viewer (engine/viewer/options_pages.h) registers its own services while it lives; until
// then the bases here answer: settings are changed straight in the settings table, nothing else acts.
// Called on the user-interface thread.
#pragma once

#include "base/dstring.h"
#include "base/vectors.h"
#include "model/interfaces/element_forward.h"

class TElementoGPS;

class TServiciosOpciones {
public:
    virtual ~TServiciosOpciones() = default;

    // ---- Map viewer ----
    // Stores a setting's text through the viewer, which then reacts to the key; false when no setting
    // of that section and key is bound. The base stores it in the settings table.
    virtual bool Modifica_Config(TElementoGPS* visor, const char* seccion, const char* clave, const char* texto);
    // The actions below belong to the viewer: the base does none of them and writes what it left undone,
    // with kSinServiciosOpciones, to the program log.
    // The GPS input must be restarted: the viewer sets its options root's GPS restart request.
    virtual void Reinicia_GPS(TElementoGPS* visor);
    // Tells the user that the program must be restarted for the change to take effect.
    virtual void Aviso_Reinicio_Programa(TElementoGPS* visor);
    // Runs a command without a target element (711 after the track colouring changes, 3067 logout).
    virtual void Ejecuta_Comanda(TElementoGPS* visor, int comanda, const char* argumento);
    // The viewer's text request and change request of options of kinds 104 and 106.
    virtual void Texto_Opcion_Visor(TElementoGPS* /*visor*/, int /*tipo*/, TValCampo& /*valor*/) {}
    virtual void Cambia_Opcion_Visor(TElementoGPS* visor, int tipo, const TValCampo& valor);

    // ---- GPS input: the protocol list ----
    // Entries of the protocol list; the base counts the names of NombreProtocolo (com_ports.h).
    virtual int Numero_Protocolos();
    virtual DString Nombre_Protocolo(int indice);
    // Whether the protocol is offered among the port choices.
    virtual bool Protocolo_Para_Puertos(int /*indice*/) { return true; }
    // The baud rates the protocol offers and its default speed (-1 none); false for an unknown entry.
    virtual bool Velocidades_Protocolo(int indice, VectorS<int>& velocidades, int& defecto);

    // ---- Online services ----
    // The login name of a service ("Dropbox", "MySarvik", "Zezave"); false when it has none.
    virtual bool Login_Servicio(TElementoGPS* /*visor*/, const char* /*servicio*/, DString& /*login*/) { return false; }

    // ---- Tracks ----
    // The file name (with extension) the IGC naming gives to a track whose only point is at the time;
    // false when no naming is known.
    virtual bool Nombre_IGC_Ejemplo(DString& /*nombre*/) { return false; }

    // ---- Waypoints: list fields ----
    // The name of a value of a list field (403 the activity of tracks); false when unknown.
    virtual bool Nombre_Valor_Campo(TEnumCampo /*campo*/, int /*valor*/, DString& /*texto*/) { return false; }
    // One choice per possible value of the list field; false when the field has no list.
    virtual bool Valores_Campo(TEnumCampo /*campo*/, VectorP<TValCampo>& /*lista*/) { return false; }
};

constexpr const char* kSinServiciosOpciones = "no viewer acts on the option pages";

// The registered services; the base object while none is registered. Registering null returns to it.
TServiciosOpciones& ServiciosOpciones();
void SetServiciosOpciones(TServiciosOpciones* servicios);
