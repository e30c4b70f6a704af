// The GPS transfer jobs over the settings' serial ports (gps_transfer_jobs.h); gps_hooks.cpp registers
// their maker with the data set.
#include "gps/gps_transfer_jobs.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "base/string_format.h"
#include "gps/gps_state.h"
#include "gps/nmea_output.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/protocol_list.h"
#include "gps/protocols/serial_link.h"
#include "model/dataset/data_set.h"
#include "model/dataset/shell_services.h"
#include "model/interfaces/exchange_points.h"
#include "model/interfaces/system_numbers.h"
#include "platform/serial_port.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "settings/serial_port_table.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint_list.h"

namespace {

constexpr const char* kNombreNMEA = "NMEA";
constexpr const char* kNombreGarmin = "Garmin";
constexpr int kTextoTituloTransferencia = 39; // "Menu": the title of a transfer's window
constexpr int kTextoCaption = 1;              // "DezorOZI" 1, the caption of errors

// A waypoint name for a point without one: "P" and its number from 1.
std::string NombrePunto(const DString& nombre, size_t indice) {
    return Campo_Nombre_NMEA(nombre.c_str(), "P" + std::to_string(indice + 1));
}

// One job run through a protocol object: what it works on and what came of it.
struct TTrabajoProtocolo {
    int operacion;
    void* datos;
    int slot;
};

// Hands what a read job made over to the caller's vector; a read that failed part way keeps (deletes)
// what it had read, so the caller gets all of a transfer or nothing.
template <class T> void Entrega(VectorP<T>& leidos, TVectorElementosGPS& destino) {
    for (int i = 0; i < leidos.Count(); ++i)
        if (leidos[i] != nullptr) destino.Inserta(leidos[i]);
    leidos.Vacia(false);
}

// The slow process of a job, on the slow process's worker: connects the slot's protocol on a link of its
// own, performs the operation and closes the link, whatever the outcome.
bool Ejecuta_Trabajo(void* argumento, DString& error, TMonitorProc* monitor) {
    const TTrabajoProtocolo& t = *static_cast<TTrabajoProtocolo*>(argumento);
    TListaProtocolos& lista = ListaProtocolos();
    TProgresoComm progreso(nullptr, monitor);
    TPuertoCom enlace;
    TErrorPr fallo;
    TDatosReceptor local;
    TDatosReceptor* receptor =
        t.operacion == TDatosCommLentos::kOpIdentifica ? static_cast<TDatosReceptor*>(t.datos) : &local;
    if (ConectaPuertoConfigurado(lista, &progreso, receptor, t.operacion, t.slot, &enlace, fallo, nullptr) != 1) {
        error = fallo.mensaje;
        if (error.IsEmpty()) error = fallo.detalle;
        enlace.Cierra();
        return false;
    }
    TProtocolo* protocolo = ProtocoloConfigurado(lista, t.slot);
    bool ok = true;
    try {
        switch (t.operacion) {
        case TDatosCommLentos::kOpEnviaBalizas:
            protocolo->Envia_Balizas(&progreso, *static_cast<TBalizas*>(t.datos), &enlace);
            break;
        case TDatosCommLentos::kOpEnviaTracks:
            protocolo->Envia_Tracks(&progreso, *static_cast<VectorP<TTrack>*>(t.datos), &enlace);
            break;
        case TDatosCommLentos::kOpEnviaRutas:
            protocolo->Envia_Rutas(&progreso, *static_cast<TRuta*>(t.datos), &enlace);
            break;
        case TDatosCommLentos::kOpRecibeBalizas: {
            VectorP<TBalizas> listas(1, 1, true);
            protocolo->Lee_Balizas_Nueva_Lista(&progreso, listas, &enlace);
            Entrega(listas, *static_cast<TVectorElementosGPS*>(t.datos));
            break;
        }
        case TDatosCommLentos::kOpRecibeRutas: {
            VectorP<TRuta> rutas(4, 4, true);
            protocolo->Lee_Rutas(&progreso, rutas, &enlace);
            Entrega(rutas, *static_cast<TVectorElementosGPS*>(t.datos));
            break;
        }
        case TDatosCommLentos::kOpRecibeTracks: {
            VectorP<TTrack> tracks(4, 4, true);
            protocolo->Lee_Tracks(&progreso, tracks, &enlace, true);
            Entrega(tracks, *static_cast<TVectorElementosGPS*>(t.datos));
            break;
        }
        case TDatosCommLentos::kOpCompruebaGPS: {
            // Its outcome does not count: the connection was the check.
            TListaDatosGPS datos;
            TErrorPr ignorado;
            try {
                protocolo->Pregunta_Datos_Actual(datos, &enlace, 0, ignorado, &progreso);
            } catch (const TErrorPr&) {
            }
            break;
        }
        default:
            break; // identification was the connection
        }
    } catch (const TErrorPr& e) {
        error = e.mensaje;
        if (!e.detalle.IsEmpty()) error << "\r\n" << e.detalle.c_str();
        ok = false;
    } catch (const TXErrorRScom& e) {
        e.GetText(error);
        ok = false;
    }
    protocolo->Desconecta(&enlace);
    enlace.Cierra();
    return ok;
}

DString Titulo_Transferencia() {
    std::string t = IdiomaGPS().menu[kTextoTituloTransferencia].c_str();
    t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
    return DString(t.c_str());
}

bool Es_Protocolo(const TConfigPuerto& registro, const char* nombre) {
    return Dstrcmpi(registro.nombre_protocolo.c_str(), nombre) == 0;
}

} // namespace

int TDatosCommLentos::Ejecuta(int operacion, void* datos, int slot) {
    CreaListaProtocolos(ListaProtocolos());
    const DString titulo = Titulo_Transferencia();
    DString mensaje;
    DescripcionPuertoProtocolo(ListaProtocolos(), slot, operacion, mensaje);
    TTrabajoProtocolo trabajo{operacion, datos, slot};
    DString error;
    if (ServiciosFachada().Ejecuta_Proceso_Lento(Ejecuta_Trabajo, &trabajo, error, mensaje.c_str(), titulo.c_str())) {
        error_ = "";
        return 1;
    }
    error_ = error;
    if (datos_ != nullptr && !error_.IsEmpty()) datos_->MessageBox(error_.c_str(), titulo.c_str(), MENSAJE_ERROR);
    return 0;
}

// The port of a slot, open for one job.
class TPuertoTransferencia {
public:
    orvan_platform::SerialPort puerto;
};

int TDatosCommLentos::Falla(const DString& error) {
    error_ = error;
    if (datos_ != nullptr) datos_->MessageBox(error_.c_str(), IdiomaGPS().gps[kTextoCaption].c_str(), MENSAJE_ERROR);
    return 0;
}

bool TDatosCommLentos::Conecta(int slot, TPuertoTransferencia& p) {
    const TConfigPuerto registro = *Config().GetComPort(slot);
    DString descripcion;
    registro.Description(descripcion);
    if (Dstrcmpi(registro.nombre_protocolo.c_str(), kNombreNMEA) != 0) {
        Falla(DString(kErrorNoSoportado) << registro.nombre_protocolo.c_str());
        return false;
    }
    if (registro.puerto < 0) { // the simulator, USB, Internet and search entries carry no serial receiver
        Falla(DString(kErrorSinPuerto) << descripcion.c_str());
        return false;
    }
    const std::string dispositivo = TTablaPuertosSerie::Dispositivo(registro.puerto);
    if (dispositivo.empty()) {
        Falla(DString(kErrorSinPuerto) << TTablaPuertosSerie::Texto_Puerto(registro.puerto).c_str());
        return false;
    }
    const int velocidad = registro.velocidad > 0 ? registro.velocidad : kVelocidadDefecto;
    if (!p.puerto.Open(dispositivo, velocidad)) {
        Falla(DString(kErrorSinPuerto) << p.puerto.LastError().c_str());
        return false;
    }
    return true;
}

bool TDatosCommLentos::Envia(int slot, const std::string& texto) {
    TPuertoTransferencia p;
    if (!Conecta(slot, p)) return false;
    if (!p.puerto.Write(texto.data(), texto.size())) {
        Falla(DString(kErrorSinPuerto) << p.puerto.LastError().c_str());
        return false;
    }
    error_ = "";
    return true;
}

int TDatosCommLentos::EnviaWaypoints(TElementoGPS* lista, int slot) {
    if (lista == nullptr) return 0;
    if (Es_Protocolo(*Config().GetComPort(slot), kNombreGarmin)) {
        auto* balizas = dynamic_cast<TBalizas*>(lista);
        if (balizas == nullptr) return 0;
        return Ejecuta(kOpEnviaBalizas, balizas, slot);
    }
    TVectorElementosGPS hijos(10, 10, false);
    lista->ObtenHijos_Adv(hijos, nullptr);
    std::string texto;
    for (int i = 0; i < hijos.Count(); ++i) {
        const TPuntoCoord* c = hijos[i]->CoordPtr(-1);
        if (c == nullptr || !c->Rellenado()) continue;
        DString nombre;
        hijos[i]->Nom__Elemento(nombre);
        texto += Sentencia_WPL(*c, NombrePunto(nombre, size_t(i)));
    }
    return Envia(slot, texto) ? 1 : 0;
}

int TDatosCommLentos::EnviaTracks(const TVectorElementosGPS& tracks) {
    if (Es_Protocolo(*Config().GetComPort(0), kNombreGarmin)) {
        VectorP<TTrack> lista(10, 10, false);
        for (int i = 0; i < tracks.Count(); ++i)
            if (auto* t = dynamic_cast<TTrack*>(tracks[i])) lista.Inserta(t);
        if (lista.Count() == 0) return 0;
        return Ejecuta(kOpEnviaTracks, &lista, 0);
    }
    return Falla(DString(kErrorNoSoportado) << Config().GetComPort(0)->nombre_protocolo.c_str());
}

int TDatosCommLentos::EnviaRutas(TElementoGPS* ruta, bool con_puntos) {
    if (Es_Protocolo(*Config().GetComPort(0), kNombreGarmin)) {
        auto* r = dynamic_cast<TRuta*>(ruta);
        if (r == nullptr) return 0;
        return Ejecuta(kOpEnviaRutas, r, 0);
    }
    const auto* puntos = dynamic_cast<const TPuntosIntercambio*>(ruta);
    if (puntos == nullptr) return 0;
    std::string texto;
    std::vector<std::string> nombres;
    TPuntoIntercambio p;
    for (int i = 0; puntos->PuntoIntercambio(i, p); ++i) {
        if (!p.punto.Rellenado()) continue;
        nombres.push_back(NombrePunto(p.nombre, size_t(i)));
        if (con_puntos) texto += Sentencia_WPL(p.punto, nombres.back());
    }
    DString nombre_ruta;
    ruta->Nom__Elemento(nombre_ruta);
    for (const std::string& s : Sentencias_RTE(Campo_Nombre_NMEA(nombre_ruta.c_str(), "1"), nombres))
        texto += s;
    return Envia(0, texto) ? 1 : 0;
}

int TDatosCommLentos::Identifica(TDatosReceptor& datos) {
    if (Es_Protocolo(*Config().GetComPort(0), kNombreGarmin)) return Ejecuta(kOpIdentifica, &datos, 0);
    return Falla(DString(kErrorNoSoportado) << Config().GetComPort(0)->nombre_protocolo.c_str());
}

int TDatosCommLentos::Operacion12() {
    return Falla(DString(kErrorNoSoportado) << Config().GetComPort(0)->nombre_protocolo.c_str());
}

int TDatosCommLentos::CompruebaGPS(int slot) {
    if (Es_Protocolo(*Config().GetComPort(slot), kNombreGarmin)) return Ejecuta(kOpCompruebaGPS, nullptr, slot);
    TPuertoTransferencia p;
    if (!Conecta(slot, p)) return 0;
    error_ = "";
    return 1;
}

int TDatosCommLentos::RecibeWaypoints(TVectorElementosGPS& listas) {
    if (Es_Protocolo(*Config().GetComPort(0), kNombreGarmin)) return Ejecuta(kOpRecibeBalizas, &listas, 0);
    return Falla(DString(kErrorNoSoportado) << Config().GetComPort(0)->nombre_protocolo.c_str());
}

int TDatosCommLentos::RecibeRutas(TVectorElementosGPS& rutas) {
    if (Es_Protocolo(*Config().GetComPort(0), kNombreGarmin)) return Ejecuta(kOpRecibeRutas, &rutas, 0);
    return Falla(DString(kErrorNoSoportado) << Config().GetComPort(0)->nombre_protocolo.c_str());
}

int TDatosCommLentos::RecibeTracks(TVectorElementosGPS& tracks) {
    if (Es_Protocolo(*Config().GetComPort(0), kNombreGarmin)) return Ejecuta(kOpRecibeTracks, &tracks, 0);
    return Falla(DString(kErrorNoSoportado) << Config().GetComPort(0)->nombre_protocolo.c_str());
}
