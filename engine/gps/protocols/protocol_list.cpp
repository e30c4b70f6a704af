// The engine's protocol list, the choice and description of a device slot's protocol, the protocols'
// status reports and the connection of a slot (protocol_list.h).
#include "gps/protocols/protocol_list.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "gps/garmin/garmin_protocol.h"
#include "gps/protocols/aprs_protocol.h"
#include "gps/protocols/auto_detect_protocol.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/friends_server_protocol.h"
#include "gps/protocols/plugin_protocol.h"
#include "gps/protocols/tracking_protocol.h"
#include "gps/protocols/magellan_protocol.h"
#include "gps/protocols/mlr_protocol.h"
#include "gps/protocols/serial_link.h"
#include "gps/protocols/serial_port_list.h"
#include "gps/protocols/sirf_protocol.h"
#include "maps/map_plugins.h"
#include "model/dataset/gps_events.h"
#include "model/interfaces/gps_transfers.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "settings/serial_port_table.h"

namespace {

constexpr const char* kErrorUSB = "This protocol does not admit USB connections. Try a serial port connection.";
// "Comunicaciones" texts: the port (its device) does not open; searching a port (a text); the search
// found no receiver.
constexpr int kTextoPuertoNoAbre = 5;
constexpr int kTextoBuscandoPuerto = 12;
constexpr int kTextoBusquedaAgotada = 63;
// Last resort for the baud rate, used when neither the protocol nor the slot's record gives one.
constexpr int kVelocidadDefecto = 4800;
// Value of a record's port that asks ConectaPuertoConfigurado to try the ports one after another
// instead of opening a fixed one.
constexpr int kPuertoBusqueda = -101;

// A missing text becomes an empty one, so callers can build strings and errors from the result
// without testing for null.
const char* TextoCommProtocolList(int numero) {
    const char* t = Texto_Idioma_Seccion("Comunicaciones", numero);
    return t != nullptr ? t : "";
}

// A language format filled by hand: a text from the language file never drives printf.
std::string Rellena(const char* formato, const char* marca, const std::string& valor) {
    std::string t = formato != nullptr ? formato : "";
    const size_t lugar = t.find(marca);
    // The first mark alone is replaced. With the value "COM3", "Port %s" gives "Port COM3"; a text
    // without the mark, "Port", also gives "Port COM3", so the port is named even if a translation
    // lost its mark.
    if (lugar != std::string::npos)
        t.replace(lugar, std::strlen(marca), valor);
    else
        t += " " + valor;
    return t;
}

// The settings hold a record for the slot.
bool HayRegistro(int slot) {
    // The range is tested first, so the settings are never asked about a slot number outside their
    // table.
    return slot >= 0 && slot < TConfigPuertos::kMaxPuertos && Config().Puertos.Existe(slot);
}

// The result is not checked here: an unknown name gives -1 and a stored index may lie past the end
// of the list. ProtocoloConfigurado turns both into index 0.
int IndiceDeSlot(const TListaProtocolos& lista, int slot) {
    if (!HayRegistro(slot)) return 0;
    const TConfigPuerto registro = *Config().GetComPort(slot);
    // A name wins over the index because positions after the fixed protocols depend on how many
    // sources the plug-ins declare. A name that is not found does not fall back to the stored
    // index.
    if (!registro.nombre_protocolo.IsEmpty()) return BuscaProtocoloPorNombre(lista, registro.nombre_protocolo.c_str());
    return registro.indice_protocolo;
}

// Returns a copy, or a record with default values when the slot has none. Changes to the copy do
// not reach the settings; code that must store something goes through Config().GetComPort.
TConfigPuerto RegistroDeSlot(int slot) {
    return HayRegistro(slot) ? *Config().GetComPort(slot) : TConfigPuerto(&Config());
}

TListaProtocolos* g_lista = new TListaProtocolos; // lives until the process ends; emptied at shutdown

} // namespace

// ---- The protocols of the list -------------------------------------------------------------------

TProtocolo_Kenwood_Nmea::TProtocolo_Kenwood_Nmea() : TProtocoloNMEA("Kenwood nmea", "NMEA") {
    wplComoFix = true;
}

bool TProtocoloNoDisponible::Identifica(TProgresoComm*, TDatosReceptor*, TPuertoCom*, bool, int, TErrorPr& error) {
    error = TErrorPr(0, kErrorNoDisponible, nombre_.c_str());
    return false;
}

TListaProtocolos& ListaProtocolos() {
    return *g_lista;
}

void CreaListaProtocolos(TListaProtocolos& lista) {
    // A second fill would repeat every protocol and move the broadcast and servidorAmigos pointers
    // to the new copies.
    if (lista.Count() > 0) return;
    // The order of insertion gives the stored indices: TProtocoloNMEA goes in fifth and so gets
    // index 4, kProtocoloNMEA. Inserting or moving anything among these nine changes the protocol
    // that saved slots refer to.
    lista.Inserta(new TProtocoloGlobal());
    lista.Inserta(new TProtocoloGarmin());
    lista.Inserta(new TProtocoloMLR());
    lista.Inserta(new TProtocoloMagellan());
    lista.Inserta(new TProtocoloNMEA());
    lista.Inserta(new TProtocolo_Sirf());
    lista.Inserta(new TProtocolo_APRS());
    lista.Inserta(new TProtocolo_MLR_Nmea());
    lista.Inserta(new TProtocolo_Kenwood_Nmea());
    // Plug-in sources start at index 9 (kProtocolosFijos). With two of them, TProtocolo_QWL lands
    // at 11, its broadcast variant at 12 and the friends' server at 13; with none, at 9, 10 and
    // 11.
    std::vector<DString> fuentes;
    TListaMapasPlugIn::Inst().ListaProtocolos(fuentes);
    for (const DString& fuente : fuentes)
        lista.Inserta(new TProtocolo_Externo(fuente.c_str()));
    lista.Inserta(new TProtocolo_QWL());
    lista.broadcast = new TProtocolo_QWL_Broadcast();
    lista.Inserta(lista.broadcast);
    lista.servidorAmigos = new TProtocolo_zPosServer();
    lista.Inserta(lista.servidorAmigos);
    RegistraEmisorPosicionPropia(lista.servidorAmigos);
}

void BorraListaProtocolos(TListaProtocolos& lista) {
    // The sender must be withdrawn before the list deletes the object behind it. The comparison
    // leaves another sender, registered in the meantime, in place.
    if (lista.servidorAmigos != nullptr && EmisorPosicionPropia() == lista.servidorAmigos)
        RegistraEmisorPosicionPropia(nullptr);
    // Both pointers refer to items that the list owns, so they are cleared and not deleted here;
    // Vacia takes care of the objects.
    lista.broadcast = nullptr;
    lista.servidorAmigos = nullptr;
    lista.Vacia(true);
}

int BuscaProtocoloPorNombre(const TListaProtocolos& lista, const char* nombre) {
    if (nombre == nullptr) return -1;
    for (int i = 0; i < lista.Count(); ++i)
        if (lista[i] != nullptr && strcasecmp(lista[i]->GetNombre().c_str(), nombre) == 0) return i;
    return -1;
}

TProtocolo* ProtocoloConfigurado(const TListaProtocolos& lista, int slot) {
    if (lista.Count() == 0) return nullptr;
    int indice = IndiceDeSlot(lista, slot);
    // Covers a name that was not found (-1) and an index from a time when the list was longer:
    // with 12 protocols, a stored 20 gives protocol 0, the automatic one.
    if (indice < 0 || indice >= lista.Count()) indice = 0;
    return lista[indice];
}

TProtocolo* ProtocoloConfiguradoPrincipal(const TListaProtocolos& lista) {
    return ProtocoloConfigurado(lista, 0);
}

DString& DescripcionPuertoProtocolo(const TListaProtocolos& lista, int slot, int operacion, DString& texto) {
    const TConfigPuerto registro = RegistroDeSlot(slot);
    registro.Description(texto);
    TProtocolo* p = ProtocoloConfigurado(lista, slot);
    if (p == nullptr) return texto;
    VectorS<int> velocidades;
    int defecto = -1;
    p->Lista_Velocidades(velocidades, defecto);
    // With a single rate, or none, the number would tell the user nothing, so the description
    // stays as it is.
    if (velocidades.Count() <= 1) return texto;
    // A rate below 1 in the record means none was chosen, and the protocol's default is shown
    // instead. The protocol is asked without a link, so its Velocidad_Defecto has to accept null.
    const int velocidad = registro.velocidad >= 1 ? registro.velocidad : p->Velocidad_Defecto(nullptr, operacion);
    if (velocidad >= 1) texto << " " << velocidad;
    return texto;
}

void InformaEstadoComm(TProgresoComm* monitor, const char* texto) {
    if (monitor == nullptr || texto == nullptr) return;
    if (monitor->destino != nullptr) {
        // Each message carries its own copy: the sender's text may change or go before the window reads it.
        const size_t n = std::strlen(texto);
        auto copia = std::make_unique<char[]>(n + 1);
        std::memcpy(copia.get(), texto, n + 1);
        // The pointer travels as a number inside the message. Once Post accepts it, the receiver
        // owns the array and must free it with delete[]; if Post refuses, the unique_ptr still
        // holds the copy and frees it.
        if (monitor->destino->Post(WM_COMM_ESTADO, uint64_t(reinterpret_cast<uintptr_t>(copia.get())), 0))
            copia.release();
    }
    if (monitor->monitor != nullptr) monitor->monitor->texto = texto;
}

// ---- Connecting a slot ---------------------------------------------------------------------------

int AbrePuertoConError(int velocidad, int puerto, TPuertoCom* enlace, int velocidad_configurada, TErrorPr& error,
                       const TConfigPuerto* ajustes) {
    const TConfigPuerto registro = ajustes != nullptr ? *ajustes : TConfigPuerto(&Config());
    const std::string mensaje =
        Rellena(TextoCommProtocolList(kTextoPuertoNoAbre), "%s", TTablaPuertosSerie::Texto_Puerto(puerto).c_str());
    try {
        // A plain refusal is reported through the return value and error, while a protocol error
        // raised by the link leaves as an exception. Callers have to be ready for both.
        if (enlace->Abre(velocidad, puerto, velocidad_configurada, registro)) return 1;
        error = TErrorPr(1, mensaje.c_str(), "");
        return 0;
    } catch (const TErrorPr& e) {
        std::string texto = mensaje;
        if (!e.mensaje.IsEmpty()) texto += std::string(" (") + e.mensaje.c_str() + ")";
        // Nothing is returned after this call, so it has to throw.
        Lanza_ErrorPr(1, texto.c_str(), e.detalle.c_str());
    }
}

// Settles the rate and the first port, then opens and connects in a loop. A fixed port gets one
// pass; a search goes on until a receiver gives its name, the ports run out or the user cancels.
int ConectaPuertoConfigurado(TListaProtocolos& lista, TProgresoComm* monitor, TDatosReceptor* receptor, int operacion,
                             int slot, TPuertoCom* enlace, TErrorPr& error, const TConfigPuerto* ajustes) {
    if (enlace == nullptr) return 0;
    // Given settings replace the record for port and rate, but the protocol still comes from the
    // slot.
    const TConfigPuerto registro = ajustes != nullptr ? *ajustes : RegistroDeSlot(slot);
    TProtocolo* protocolo = ProtocoloConfigurado(lista, slot);
    if (protocolo == nullptr) {
        error = TErrorPr(0, TProtocoloNoDisponible::kErrorNoDisponible, "");
        return 0;
    }
    // The value -1 stands for no rate. The protocol's choice comes first, then the record's, then
    // 4800: with -1 from the protocol and 9600 in the record, the port opens at 9600.
    int velocidad = protocolo->Velocidad_Defecto(enlace, operacion);
    if (velocidad == -1) velocidad = registro.velocidad;
    if (velocidad == -1) velocidad = kVelocidadDefecto;

    const bool busqueda = registro.puerto == kPuertoBusqueda;
    int puerto = registro.puerto;
    if (busqueda) {
        // The list of ports is refreshed before it is used, and the search begins from the port
        // where an earlier one succeeded.
        serial_port_list::Refresca();
        puerto = serial_port_list::PuertoEnLista(registro.puerto_actual);
    }
    TDatosReceptor local;
    TDatosReceptor& resultado = receptor != nullptr ? *receptor : local;
    for (;;) {
        if (puerto == TConfigPuerto::kPuertoUSB && !protocolo->Acepta_USB()) {
            protocolo->Desconecta(enlace);
            error = TErrorPr(0, kErrorUSB, "");
            return 0;
        }
        bool abierto = true;
        // Only a protocol with a continuous stream has its port opened here. For the others the
        // link just learns the port number, and ConectaP has to do the rest.
        if (protocolo->Stream_Continuo())
            abierto = AbrePuertoConError(velocidad, puerto, enlace, registro.velocidad, error, &registro) == 1;
        else
            enlace->codigoPuerto = puerto;
        if (abierto) {
            // A search over real ports does not insist, so that a silent port is left sooner for
            // the next one.
            const bool insistir = !(busqueda && puerto >= 0);
            // Cleared on each pass, because a name left by a previous port would count as an
            // answer from this one.
            resultado.textos[TDatosReceptor::kNombre].Vacia();
            const bool ok = protocolo->ConectaP(monitor, enlace, &resultado, operacion, insistir, error);
            // During a search, success alone is not enough: the receiver must also have given its
            // name, otherwise the next port is tried.
            if (ok && (insistir || !resultado.textos[TDatosReceptor::kNombre].IsEmpty())) {
                enlace->textoReceptor = resultado.textos[TDatosReceptor::kNombre];
                if (busqueda && HayRegistro(slot)) {
                    // Written to the settings' own record, not to the local copy, and saved so
                    // that the next search starts at this port.
                    Config().GetComPort(slot)->puerto_actual = puerto;
                    Config().SaveComPorts();
                }
                resultado.textos[TDatosReceptor::kProtocolo] = protocolo->GetNombre();
                // This is the configured port, so after a search it holds the search code and not
                // the port found.
                resultado.puerto = registro.puerto;
                return 1;
            }
        }
        protocolo->Desconecta(enlace);
        if (!busqueda) return 0;
        const int siguiente = serial_port_list::PuertoSiguiente(puerto);
        if (siguiente < 0) {
            error = TErrorPr(0, TextoCommProtocolList(kTextoBusquedaAgotada), "");
            return 0;
        }
        // TPuertoCom::Abre returns true at once on an open link. Without closing it here, the next
        // pass would go on talking to the old port.
        enlace->Cierra();
        const std::string estado = Rellena(TextoCommProtocolList(kTextoBuscandoPuerto), "%s",
                                           TTablaPuertosSerie::Texto_Puerto(siguiente).c_str());
        InformaEstadoComm(monitor, estado.c_str());
        if (TProgresoComm::Cancelado(monitor)) {
            protocolo->Desconecta(enlace);
            error = TErrorPr(0, TextoCommProtocolList(kTextoParada), "");
            return 0;
        }
        puerto = siguiente;
    }
}
