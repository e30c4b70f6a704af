// The online services that the viewer's transfer, sharing and account commands reach (service_commands.cpp).
// Their clients live above the viewer (engine/online), which registers an implementation when it loads;
// until then every entry answers as if no service were there. User-interface thread.
#pragma once

#include "base/dstring.h"

class TDibIG;
class TElementoGPS;
class TVisor_Orvandal_Comun;

class TServiciosOnlineVisor {
public:
    // The error text of an entry no service answers.
    static constexpr const char* kErrorSinServicio = "This online service is not available";

    virtual ~TServiciosOnlineVisor() = default;
    // The web account client's request (50003, the registration with the option text) and its second
    // request (50004, the password reminder); the client is made for the viewer on first use.
    virtual bool PeticionCuenta(TVisor_Orvandal_Comun& /*visor*/, const char* /*argumento*/) { return false; }
    virtual bool PeticionCuenta2(TVisor_Orvandal_Comun& /*visor*/, const char* /*argumento*/) { return false; }
    // Logs out of the named service (all services for an empty name), asking first where the service asks.
    virtual void CierraSesion(TVisor_Orvandal_Comun& /*visor*/, const char* /*servicio*/) {}
    // When the element is a remote-data provider, it forgets what it had read of the service; true then.
    virtual bool OlvidaProveedor(TElementoGPS* /*elemento*/, const char* /*servicio*/) { return false; }
    // Uploads the file into the cloud-storage folder; false with the error text.
    virtual bool SubeNube(TVisor_Orvandal_Comun& /*visor*/, const char* /*fichero*/, const char* /*carpeta*/,
                          DString& error) {
        error = kErrorSinServicio;
        return false;
    }
    // Whether the data set's remote-data element can download the speed-camera data, and the download
    // (the folder replaced as a whole); false with the error text.
    virtual bool HayDescargaRadares(TElementoGPS* /*remoto*/) { return false; }
    virtual bool DescargaRadares(TElementoGPS* /*remoto*/, DString& error) {
        error = kErrorSinServicio;
        return false;
    }
    // The remote-data element runs the provider request of the text; false when none answered it.
    virtual bool PeticionProveedor(TElementoGPS* /*remoto*/, const char* /*texto*/) { return false; }
    // The viewer's social-network element: whether it exists, a post of the bitmap with the text, and its
    // page operation; false with the error text.
    virtual bool HayRedSocial(TVisor_Orvandal_Comun& /*visor*/) { return false; }
    virtual bool PublicaImagen(TVisor_Orvandal_Comun& /*visor*/, TDibIG* /*imagen*/, const char* /*texto*/,
                               DString& error) {
        error = kErrorSinServicio;
        return false;
    }
    virtual bool PaginaRedSocial(TVisor_Orvandal_Comun& /*visor*/, DString& error) {
        error = kErrorSinServicio;
        return false;
    }
};

// The registered services (a do-nothing default until one is registered; null unregisters).
TServiciosOnlineVisor& ServiciosOnlineVisor();
void SetServiciosOnline(TServiciosOnlineVisor* servicios);
