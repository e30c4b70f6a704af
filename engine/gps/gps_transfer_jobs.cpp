// The GPS transfer jobs over the settings' serial ports (gps_transfer_jobs.h); gps_hooks.cpp registers
// their maker with the data set.
#include "gps/gps_transfer_jobs.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "base/string_format.h"
#include "gps/comm_thread.h"
#include "gps/gps_state.h"
#include "gps/nmea_output.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/protocol.h"
#include "gps/protocols/protocol_list.h"
#include "gps/protocols/serial_link.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/shell_services.h"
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

// Slots are compared with this name to choose between writing sentences here and running a
// protocol job; it is also the name shown when a download is refused.
constexpr const char* kNombreNMEA = "NMEA";
constexpr int kTextoTituloTransferencia = 39; // "Menu": the title of a transfer's window
constexpr int kTextoCaption = 1;              // "DezorOZI" 1, the caption of errors
// "Comunicaciones" texts: a transfer connecting, the port search found a receiver.
constexpr int kTextoConectando = 0;
constexpr int kTextoEncontrado = 61;

// The operation codes of the jobs.
constexpr int kOpEnviaBalizas = TThreadComm::kEnviaBalizas;
constexpr int kOpRecibeTracks = TThreadComm::kLeeTracks;
constexpr int kOpEnviaTracks = TThreadComm::kEnviaTracks;
constexpr int kOpIdentifica = TThreadComm::kIdentifica;
constexpr int kOpRecibeBalizas = TThreadComm::kLeeBalizas;
constexpr int kOpEnviaRutas = TThreadComm::kEnviaRutas;
constexpr int kOpRecibeRutas = TThreadComm::kLeeRutas;
constexpr int kOpHoraGPS = TThreadComm::kHoraDesdeGPS;
constexpr int kOpCompruebaGPS = TThreadComm::kCompruebaGPS;
constexpr int kOpBuscaGPS = TThreadComm::kBuscaGPS;

// A waypoint name for a point without one: "P" and its number from 1.
std::string NombrePunto(const DString& nombre, size_t indice) {
    // The number comes from the caller's index, not from a count of the points sent: index 2 gives
    // P3 even when the point before it was skipped.
    return Campo_Nombre_NMEA(nombre.c_str(), "P" + std::to_string(indice + 1));
}

// One job run through a TThreadComm: what it works on and what came of it.
struct TTrabajoProtocolo {
    int operacion;
    // The type behind the pointer follows the operation: a TBalizas, a TRuta, a vector of tracks,
    // a TDatosReceptor and so on, or null for the link check and the clock. It is not owned and
    // must outlive the job.
    void* datos;
    int slot;
    DString resultado; // what a successful operation reported
};

const char* TextoCommGpsTransferJobs(int numero) {
    // A missing text becomes an empty one, so callers can assign or append the answer without a
    // test.
    const char* t = Texto_Idioma_Seccion("Comunicaciones", numero);
    return t != nullptr ? t : "";
}

// Hands what a read job made over to the caller's vector; a read that failed part way keeps (deletes)
// what it had read, so the caller gets all of a transfer or nothing.
template <class T> void Entrega(VectorP<T>& leidos, TVectorElementosGPS& destino) {
    for (int i = 0; i < leidos.Count(); ++i)
        if (leidos[i] != nullptr) destino.Inserta(leidos[i]);
    // The vector is emptied without deleting: the elements now belong to the caller, and an owning
    // vector would otherwise delete them when it goes out of scope.
    leidos.Vacia(false);
}

// The question hook of a job: a protocol operation asking the user (which track to read) gets "nothing
// chosen". It never waits on the user-interface thread, which is pumping the progress window.
int PreguntaUI(void*, int) {
    return TDatosCommLentos::kSinEleccion;
}

// The slow process of a job, on the slow process's worker: a TThreadComm run on this thread connects the
// slot's protocol on a link of its own, performs the operation and closes the link.
bool Ejecuta_Trabajo(void* argumento, DString& error, TMonitorProc* monitor) {
    // The record stands on the stack of TDatosCommLentos::Ejecuta, so it is valid only while that
    // call waits for the slow process.
    TTrabajoProtocolo& t = *static_cast<TTrabajoProtocolo*>(argumento);
    if (monitor != nullptr) monitor->texto = TextoCommGpsTransferJobs(kTextoConectando);
    TMonitorProc::Start(monitor, 1);
    TProgresoComm progreso(nullptr, monitor);
    // The hook has to be in place before Run, because a question can come up during the operation.
    progreso.pregunta = PreguntaUI;
    auto hilo = std::make_unique<TThreadComm>(progreso, t.operacion, t.datos, t.slot);
    // Run is called directly rather than started as a thread, so the operation is over when it
    // returns and Exito and Resultado can be read at once.
    hilo->Run();
    if (!hilo->Exito()) {
        error = hilo->Resultado();
        // An operation that failed without a text of its own reports the last progress text
        // instead. If that is empty too, Ejecuta shows no box.
        if (error.IsEmpty()) error = progreso.ultimoTexto;
        return false;
    }
    t.resultado = hilo->Resultado();
    return true;
}

DString Titulo_Transferencia() {
    // Menu texts mark their shortcut letter with an ampersand, which a window title would show as
    // a character: "&Transfer" becomes "Transfer".
    std::string t = IdiomaGPS().menu[kTextoTituloTransferencia].c_str();
    t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
    return DString(t.c_str());
}

bool Es_Protocolo(const TConfigPuerto& registro, const char* nombre) {
    return Dstrcmpi(registro.nombre_protocolo.c_str(), nombre) == 0;
}

} // namespace

int TDatosCommLentos::Ejecuta(int operacion, void* datos, int slot) {
    // The list must exist before DescripcionPuertoProtocolo looks up the slot's protocol in it.
    CreaListaProtocolos(ListaProtocolos());
    const DString titulo = Titulo_Transferencia();
    DString mensaje;
    TituloOperacionComm(operacion, datos, mensaje);
    DString descripcion;
    DescripcionPuertoProtocolo(ListaProtocolos(), slot, operacion, descripcion);
    mensaje << "\r\n" << descripcion.c_str();
    // The job record is filled in the order of its fields; the worker writes only its result text,
    // which is read back after the slow process has ended.
    TTrabajoProtocolo trabajo{operacion, datos, slot, DString()};
    DString error;
    if (ServiciosFachada().Ejecuta_Proceso_Lento(Ejecuta_Trabajo, &trabajo, error, mensaje.c_str(), titulo.c_str())) {
        error_ = "";
        resultado_ = trabajo.resultado;
        return 1;
    }
    // A failure clears the old result just as a success clears the old error, so the two texts of
    // one run cannot be confused. A failure with an empty text still answers 0 but opens no box.
    error_ = error;
    resultado_ = "";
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
    // The slot must have a port record. It is copied, so the tests and the opening below all work
    // on the same values.
    const TConfigPuerto registro = *Config().GetComPort(slot);
    DString descripcion;
    registro.Description(descripcion);
    // The protocol is tested before the port, so a slot of another protocol is refused without its
    // device being touched. Each refusal goes through Falla, and the callers add no message of
    // their own.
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
    // A stored speed of 0 or less counts as not set and gives 4800.
    const int velocidad = registro.velocidad > 0 ? registro.velocidad : kVelocidadDefecto;
    if (!p.puerto.Open(dispositivo, velocidad)) {
        Falla(DString(kErrorSinPuerto) << p.puerto.LastError().c_str());
        return false;
    }
    return true;
}

bool TDatosCommLentos::Envia(int slot, const std::string& texto) {
    // The port object is local, so it lasts for one write and is destroyed on every way out.
    TPuertoTransferencia p;
    if (!Conecta(slot, p)) return false;
    if (!p.puerto.Write(texto.data(), texto.size())) {
        Falla(DString(kErrorSinPuerto) << p.puerto.LastError().c_str());
        return false;
    }
    error_ = "";
    return true;
}

// A slot of another protocol needs a real TBalizas and goes through Ejecuta. An NMEA slot takes
// any element with children and sends their positions as sentences. A null list or one of the
// wrong type answers 0 with no message and leaves the last error as it was.
int TDatosCommLentos::EnviaWaypoints(TElementoGPS* lista, int slot) {
    if (lista == nullptr) return 0;
    if (!Es_Protocolo(*Config().GetComPort(slot), kNombreNMEA)) {
        auto* balizas = dynamic_cast<TBalizas*>(lista);
        if (balizas == nullptr) return 0;
        return Ejecuta(kOpEnviaBalizas, balizas, slot);
    }
    // The vector does not own the children, which stay with the list.
    TVectorElementosGPS hijos(10, 10, false);
    lista->ObtenHijos_Adv(hijos, nullptr);
    std::string texto;
    for (int i = 0; i < hijos.Count(); ++i) {
        const TPuntoCoord* c = hijos[i]->CoordPtr(-1);
        // Children without coordinates, or with unset ones, are left out, but they still use up
        // their number in NombrePunto.
        if (c == nullptr || !c->Rellenado()) continue;
        DString nombre;
        hijos[i]->Nom__Elemento(nombre);
        texto += Sentencia_WPL(*c, NombrePunto(nombre, size_t(i)));
    }
    return Envia(slot, texto) ? 1 : 0;
}

int TDatosCommLentos::EnviaTracks(const TVectorElementosGPS& tracks) {
    // Only the elements that are tracks are gathered, without taking ownership. With none among
    // them no job is started.
    VectorP<TTrack> lista(10, 10, false);
    for (int i = 0; i < tracks.Count(); ++i)
        if (auto* t = dynamic_cast<TTrack*>(tracks[i])) lista.Inserta(t);
    if (lista.Count() == 0) return 0;
    return Ejecuta(kOpEnviaTracks, &lista, 0);
}

int TDatosCommLentos::EnviaRutas(TElementoGPS* ruta, bool con_puntos) {
    if (!Es_Protocolo(*Config().GetComPort(0), kNombreNMEA)) {
        auto* r = dynamic_cast<TRuta*>(ruta);
        if (r == nullptr) return 0;
        return Ejecuta(kOpEnviaRutas, r, 0);
    }
    // The points are reached through the exchange interface, so on an NMEA slot any element that
    // implements it can be sent, not only a TRuta.
    const auto* puntos = dynamic_cast<const TPuntosIntercambio*>(ruta);
    if (puntos == nullptr) return 0;
    std::string texto;
    std::vector<std::string> nombres;
    TPuntoIntercambio p;
    // The loop ends at the first index for which the element has no point.
    for (int i = 0; puntos->PuntoIntercambio(i, p); ++i) {
        if (!p.punto.Rellenado()) continue;
        // The same name goes into the waypoint sentence and into the route sentences, which is how
        // a receiver links a route to its points. Two separately made names could differ.
        nombres.push_back(NombrePunto(p.nombre, size_t(i)));
        if (con_puntos) texto += Sentencia_WPL(p.punto, nombres.back());
    }
    DString nombre_ruta;
    ruta->Nom__Elemento(nombre_ruta);
    // The route sentences follow all the waypoint sentences, so the points are known before the
    // route names them. A route without a name is sent as "1".
    for (const std::string& s : Sentencias_RTE(Campo_Nombre_NMEA(nombre_ruta.c_str(), "1"), nombres))
        texto += s;
    return Envia(0, texto) ? 1 : 0;
}

int TDatosCommLentos::Identifica(TDatosReceptor& datos) {
    return Ejecuta(kOpIdentifica, &datos, 0);
}

int TDatosCommLentos::Operacion12() {
    return Falla(DString(kErrorNoSoportado) << Config().GetComPort(0)->nombre_protocolo.c_str());
}

int TDatosCommLentos::CompruebaGPS(int slot) {
    return Ejecuta(kOpCompruebaGPS, nullptr, slot);
}

int TDatosCommLentos::RecibeWaypoints(TVectorElementosGPS& listas) {
    if (Es_Protocolo(*Config().GetComPort(0), kNombreNMEA)) return Falla(DString(kErrorNoSoportado) << kNombreNMEA);
    // The new list stays owned here until the job succeeds; on failure it is deleted and the
    // caller's vector is unchanged.
    auto lista = std::make_unique<TBalizas>();
    lista->SetNombre(TStringNomFitx(Nombre_Nueva_Lista_Balizas().c_str()));
    lista->PonFlag(TElementoGPS::kFlagNuevo, true);
    if (Ejecuta(kOpRecibeBalizas, lista.get(), 0) != 1) return 0;
    listas.Inserta(lista.release());
    return 1;
}

int TDatosCommLentos::RecibeRutas(TVectorElementosGPS& rutas) {
    if (Es_Protocolo(*Config().GetComPort(0), kNombreNMEA)) return Falla(DString(kErrorNoSoportado) << kNombreNMEA);
    // The vector owns what is read, so routes from a transfer that failed part way are deleted
    // with it.
    VectorP<TRuta> leidas(4, 4, true);
    if (Ejecuta(kOpRecibeRutas, &leidas, 0) != 1) return 0;
    Entrega(leidas, rutas);
    return 1;
}

int TDatosCommLentos::RecibeTracks(TVectorElementosGPS& tracks) {
    if (Es_Protocolo(*Config().GetComPort(0), kNombreNMEA)) return Falla(DString(kErrorNoSoportado) << kNombreNMEA);
    VectorP<TTrack> leidos(4, 4, true);
    int numero = kSinEleccion;
    if (RecibeTracks(leidos, true, numero) != 1) return 0;
    Entrega(leidos, tracks);
    return 1;
}

int TDatosCommLentos::RecibeTracks(VectorP<TTrack>& tracks, bool cabeceras, int& numero) {
    // The job works on the caller's vector directly, but on a copy of the number.
    TDatosLecturaTracks datos{&tracks, cabeceras, numero};
    const int respuesta = Ejecuta(kOpRecibeTracks, &datos, 0);
    // The number is copied back after a failure too, so the caller sees which track the run had
    // settled on.
    numero = datos.indice;
    return respuesta;
}

int TDatosCommLentos::PonHoraGPS() {
    return Ejecuta(kOpHoraGPS, nullptr, 0);
}

int TDatosCommLentos::DetectaPuerto(int slot, DString& mensaje) {
    TResultadoBusquedaGPS resultado;
    // The answer of the job is not used: the search record alone says whether a receiver was
    // found.
    Ejecuta(kOpBuscaGPS, &resultado, slot);
    if (!resultado.encontrado) {
        mensaje = resultado.mensaje;
        return 0;
    }
    TConfigPuerto* registro = Config().GetComPort(slot);
    // Without a port record the search still counts as a success, but nothing is stored.
    if (registro != nullptr) {
        registro->velocidad = resultado.velocidad;
        registro->puerto = resultado.puerto;
        registro->nombre_protocolo = resultado.protocolo.c_str();
        Config().SaveComPorts();
    }
    mensaje = TextoCommGpsTransferJobs(kTextoEncontrado);
    mensaje << " " << TTablaPuertosSerie::Texto_Puerto(resultado.puerto).c_str();
    return 1;
}

DString TDatosCommLentos::TextoRecibido() const {
    // This only looks at the text the protocol keeps, without opening a port or starting a job.
    const TProtocolo* p = ProtocoloConfiguradoPrincipal(ListaProtocolos());
    return p != nullptr ? p->UltimaLinea() : DString();
}

DString TDatosCommLentos::TextoNoReconocido() const {
    const TProtocolo* p = ProtocoloConfiguradoPrincipal(ListaProtocolos());
    return p != nullptr ? p->LineaDesconocida() : DString();
}
