// The base services of the option pages (option_services.h) and their registration.
#include "model/interfaces/option_services.h"

#include <atomic>
#include <string>

#include "base/program_log.h"

#include "settings/com_ports.h"
#include "settings/config.h"

namespace {

// Speeds offered while the GPS input has not registered its protocol list.
constexpr int kVelocidades[] = {4800, 9600, 19200, 38400, 57600, 115200};
// Bound on the names counted from the protocol names of the settings.
constexpr int kMaxProtocolos = 256;

TServiciosOpciones g_base;
std::atomic<TServiciosOpciones*> g_servicios{nullptr};

// The line the base writes for an action it leaves to a viewer that is not there.
void SinServicio(const std::string& accion) {
    RegistraComun((accion + ": " + kSinServiciosOpciones + "\n").c_str(), true);
}

} // namespace

TServiciosOpciones& ServiciosOpciones() {
    TServiciosOpciones* s = g_servicios.load(std::memory_order_acquire);
    return s ? *s : g_base;
}

void SetServiciosOpciones(TServiciosOpciones* servicios) {
    g_servicios.store(servicios, std::memory_order_release);
}

void TServiciosOpciones::Reinicia_GPS(TElementoGPS* /*visor*/) {
    SinServicio("Reinicia_GPS");
}

void TServiciosOpciones::Aviso_Reinicio_Programa(TElementoGPS* /*visor*/) {
    SinServicio("Aviso_Reinicio_Programa");
}

void TServiciosOpciones::Ejecuta_Comanda(TElementoGPS* /*visor*/, int comanda, const char* /*argumento*/) {
    SinServicio("Ejecuta_Comanda " + std::to_string(comanda));
}

void TServiciosOpciones::Cambia_Opcion_Visor(TElementoGPS* /*visor*/, int tipo, const TValCampo& /*valor*/) {
    SinServicio("Cambia_Opcion_Visor " + std::to_string(tipo));
}

bool TServiciosOpciones::Modifica_Config(TElementoGPS* /*visor*/, const char* seccion, const char* clave,
                                         const char* texto) {
    return Config().SetValorStr(seccion, clave, texto);
}

int TServiciosOpciones::Numero_Protocolos() {
    int n = 0;
    while (n < kMaxProtocolos) {
        const char* nombre = ::NombreProtocolo(n);
        if (nombre == nullptr || *nombre == 0) break;
        ++n;
    }
    return n;
}

DString TServiciosOpciones::Nombre_Protocolo(int indice) {
    const char* nombre = ::NombreProtocolo(indice);
    return DString(nombre ? nombre : "");
}

bool TServiciosOpciones::Velocidades_Protocolo(int indice, VectorS<int>& velocidades, int& defecto) {
    if (indice < 0 || indice >= Numero_Protocolos()) return false;
    for (int v : kVelocidades)
        velocidades.Inserta(&v);
    defecto = -1;
    return true;
}
