// The GPS transfer jobs over the settings' serial ports (gps_transfer_jobs.h); gps_hooks.cpp registers
// their maker with the data set.
#include "gps/gps_transfer_jobs.h"

#include <memory>
#include <vector>

#include "base/program_language.h"
#include "base/string_format.h"
#include "gps/nmea_output.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/exchange_points.h"
#include "model/interfaces/system_numbers.h"
#include "platform/serial_port.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "settings/serial_port_table.h"

namespace {

constexpr const char* kProtocoloNMEA = "NMEA";
constexpr int kTextoCaption = 1; // "DezorOZI" 1, the caption of errors

// A waypoint name for a point without one: "P" and its number from 1.
std::string NombrePunto(const DString& nombre, size_t indice) {
    return Campo_Nombre_NMEA(nombre.c_str(), "P" + std::to_string(indice + 1));
}

} // namespace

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
    if (Dstrcmpi(registro.nombre_protocolo.c_str(), kProtocoloNMEA) != 0) {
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

int TDatosCommLentos::EnviaTracks(const TVectorElementosGPS& /*tracks*/) {
    return Falla(DString(kErrorNoSoportado) << kProtocoloNMEA);
}

int TDatosCommLentos::EnviaRutas(TElementoGPS* ruta, bool con_puntos) {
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

int TDatosCommLentos::Identifica(TDatosReceptor& /*datos*/) {
    return Falla(DString(kErrorNoSoportado) << kProtocoloNMEA);
}

int TDatosCommLentos::CompruebaGPS(int slot) {
    TPuertoTransferencia p;
    if (!Conecta(slot, p)) return 0;
    error_ = "";
    return 1;
}
