// The serial link of the GPS protocols (serial_link.h) over engine/platform's termios port. What the
// handheld's serial interface did and what stands for it here:
//   opening "COM" n+1:        the device the serial-port table gives number n (settings/serial_port_table.h)
//   buffers, line settings:   raw 8N1 without flow control, set by the platform port when it opens
//   read time-outs:           poll(2): a read waits for the first byte up to what is left of the time-out,
//                             then takes bytes while they come closer together than the read interval
//   purge:                    tcflush of both queues
//   DTR/RTS escape functions: TIOCMBIS/TIOCMBIC; a device without modem lines answers without error
//   port -104:                the position simulator's text (model/dataset/simulated_port.h)
// The device and the clock come from the process's provider (TProveedorDispositivos): the serial port and
// the steady clock here, a stand-in in tests.
#include "gps/protocols/serial_link.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "base/program_log.h"
#include "gps/protocols/protocol.h"
#include "model/dataset/simulated_port.h"
#include "platform/serial_port.h"
#include "platform/thread_platform.h"
#include "settings/config.h"
#include "settings/serial_port_table.h"

namespace {

// Serves both as the pause inside Reabre and as the interval between attempts to recover a lost
// port.
constexpr int kEsperaReabreMs = TRscombase::kEsperaReabreMs;
constexpr int kEsperaTrasReabrirMs = 1000;
constexpr int kEsperaCambio4800Ms = 300;
constexpr int kVelocidad4800 = 4800;

const char* TextoCodigo(int32_t codigo) {
    switch (codigo) {
    case TXErrorRScom::kYaConectado:
        return "Ya conectado";
    // Left empty because Abre puts the port's name in the detail, which then carries the message.
    case TXErrorRScom::kErrorAbrir:
        return "";
    case TXErrorRScom::kErrorSistema:
        return "Error de Windows:";
    case TXErrorRScom::kErrorRecepcion:
        return "Error en la recepcion";
    case TXErrorRScom::kPuertoCerrado:
        return "Error, puerto cerrado!";
    case TXErrorRScom::kErrorTransmision:
        return "Error, en la transmision!";
    default:
        return "Error default";
    }
}

// Set while a failed system call closes its port, so that a failure inside that close does nothing.
thread_local bool t_cerrando = false;

// The serial port of engine/platform as a link's device.
class TPuertoSerieDispositivo final : public TDispositivoSerie {
public:
    long Read(void* datos, size_t tamanyo, int timeout_ms) override { return puerto.Read(datos, tamanyo, timeout_ms); }
    bool Write(const void* datos, size_t tamanyo) override { return puerto.Write(datos, tamanyo); }
    bool Purge() override { return puerto.Purge(true, true); }
    bool ModemLine(int linea, bool bajar) override { return puerto.ModemLine(linea, bajar); }
    bool Replaced() const override { return puerto.Replaced(); }
    std::string Device() const override { return puerto.Device(); }
    int LastErrorNumber() const override { return puerto.LastErrorNumber(); }

    orvan_platform::SerialPort puerto;
};

// The devices of the serial-port table and the steady clock.
class TProveedorSerie final : public TProveedorDispositivos {
public:
    // A failure always leaves a number other than zero in error_sistema: ENOENT when the table has
    // no device for the port, otherwise the port's own error, or EINVAL when the port reports
    // none.
    std::unique_ptr<TDispositivoSerie> Abre(int numero, int velocidad, uint32_t& error_sistema) override {
        const std::string dispositivo = TTablaPuertosSerie::Dispositivo(numero);
        if (dispositivo.empty()) {
            error_sistema = ENOENT;
            return nullptr;
        }
        auto d = std::make_unique<TPuertoSerieDispositivo>();
        if (!d->puerto.Open(dispositivo, velocidad)) {
            error_sistema = uint32_t(d->puerto.LastErrorNumber() != 0 ? d->puerto.LastErrorNumber() : EINVAL);
            return nullptr;
        }
        return d;
    }
    int64_t AhoraMs() override {
        using namespace std::chrono;
        // A steady clock keeps time-outs and retry intervals right when the system's time of day
        // is changed.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void Espera(int ms) override {
        // The test also keeps a negative wait from turning into a huge one in the unsigned
        // conversion.
        if (ms > 0) orvan_platform::SleepMs(uint32_t(ms));
    }
};

TProveedorSerie g_proveedor_serie;
// Null stands for g_proveedor_serie. The pointer is atomic because links on other threads may read
// it while it is being set.
std::atomic<TProveedorDispositivos*> g_proveedor{nullptr};

int64_t AhoraMs() {
    return TRscombase::Proveedor().AhoraMs();
}

} // namespace

// The provider is not owned: whoever sets it must keep it alive until it is replaced. Null brings
// back the serial ports.
void TRscombase::SetProveedor(TProveedorDispositivos* proveedor) {
    g_proveedor.store(proveedor);
}

TProveedorDispositivos& TRscombase::Proveedor() {
    TProveedorDispositivos* p = g_proveedor.load();
    return p != nullptr ? *p : g_proveedor_serie;
}

// Waits go through the same provider as the clock, so a substitute can let time pass without
// really sleeping.
void TRscombase::Pausa(int ms) {
    Proveedor().Espera(ms);
}

void TXErrorRScom::GetText(DString& texto) const {
    texto = TextoCodigo(codigo);
    // An opening error with detail "COM4:" and system error 2 reads " COM4: lasterror= 2", since
    // its own text is empty. The number is left out when it is 0.
    if (!detalle.IsEmpty()) texto << " " << detalle;
    if (errorSistema != 0) texto << " lasterror= " << int(errorSistema);
}

// ---- TRscombase ------------------------------------------------------------------------------------

TRscombase::TRscombase() = default;

TRscombase::~TRscombase() {
    Cierra();
}

// Tells whether a device is held, not whether the link is usable: it is false for the virtual
// port, and for a lost port until Recupera brings it back. Read and Write therefore deal with
// those cases before asking.
bool TRscombase::Abierto() const {
    return puerto_serie_ != nullptr;
}

// Shared by Abre and Recupera. It works from the stored port and rate, which must be set
// beforehand, and leaves puerto_serie_ untouched on failure.
bool TRscombase::Abre_Dispositivo(uint32_t& error_sistema) {
    auto puerto = Proveedor().Abre(puerto_, velocidad_, error_sistema);
    if (puerto == nullptr) return false;
    puerto_serie_ = std::move(puerto);
    Prepara_Buffers();
    return true;
}

bool TRscombase::Abre(int puerto, int velocidad, bool lanzar) {
    // Thrown whatever lanzar and silencioso say, so callers must close the link before opening it
    // again.
    if (Abierto()) throw TXErrorRScom(TXErrorRScom::kYaConectado);
    perdido_ = false;
    if (puerto == kSinPuerto) return false;
    // Stored before the attempt and kept after a failure or a close, because Recupera, Reabre and
    // Cambia_Velocidad open again from these values.
    puerto_ = puerto;
    velocidad_ = velocidad;
    // The virtual port has no device behind it; Read takes its text from the simulator.
    if (puerto == kPuertoVirtual) return true;
    uint32_t error_sistema = 0;
    if (!Abre_Dispositivo(error_sistema)) {
        if (lanzar && !silencioso) {
            DString detalle(TTablaPuertosSerie::Texto_Puerto(puerto));
            detalle << ":";
            throw TXErrorRScom(TXErrorRScom::kErrorAbrir, detalle.c_str(), error_sistema);
        }
        return false;
    }
    return true;
}

void TRscombase::Cierra() {
    // Cleared even when no device is held. A lost port that is closed on purpose is then no longer
    // reopened by Read.
    perdido_ = false;
    if (puerto_serie_ == nullptr) return;
    // Bytes still queued are dropped before the device goes.
    puerto_serie_->Purge();
    puerto_serie_.reset();
}

void TRscombase::Pierde(const char* motivo) {
    // The name is taken first, because the next line destroys the device that knows it.
    const std::string dispositivo = puerto_serie_ != nullptr ? puerto_serie_->Device() : std::string();
    puerto_serie_.reset();
    perdido_ = true;
    // The first attempt waits a full interval too, which gives an unplugged device time to come
    // back.
    proximoIntentoMs_ = AhoraMs() + kEsperaReabreMs;
    DString texto("Receiver lost on ");
    texto << dispositivo.c_str() << " (" << motivo << "): opening it again every " << (kEsperaReabreMs / 1000) << " s";
    RegistraComun(texto.c_str(), true);
}

bool TRscombase::Recupera() {
    const int64_t ahora = AhoraMs();
    if (ahora < proximoIntentoMs_) return false;
    // Set before trying, so a failed attempt also counts and a loop of quick reads does not hammer
    // the device. If an attempt is made at time t, reads before t + kEsperaReabreMs return false
    // from the test above.
    proximoIntentoMs_ = ahora + kEsperaReabreMs;
    uint32_t error_sistema = 0;
    if (!Abre_Dispositivo(error_sistema)) return false;
    perdido_ = false;
    DString texto("Receiver back on ");
    texto << puerto_serie_->Device().c_str();
    RegistraComun(texto.c_str(), true);
    return true;
}

// Closing comes first because Abre refuses an open link. If opening fails it throws, unless the
// link is silencioso, and the last two steps are skipped. The final purge drops whatever arrived
// while the receiver was settling.
void TRscombase::Reabre() {
    Cierra();
    Pausa(kEsperaReabreMs);
    Abre(puerto_, velocidad_, true);
    Pausa(kEsperaTrasReabrirMs);
    Purge(false);
}

// Closes the port, then raises the error unless the link is silencioso, in which case the closed
// port is the only sign. The error number comes by value, since the device it was read from is
// gone by the time of the throw.
void TRscombase::Falla_Sistema(uint32_t error_sistema, const char* texto) {
    if (t_cerrando) return;
    t_cerrando = true;
    try {
        // A failure while closing is swallowed so that the original system error is the one
        // reported.
        Cierra();
    } catch (...) {
    }
    t_cerrando = false;
    if (!silencioso) throw TXErrorRScom(TXErrorRScom::kErrorSistema, texto, error_sistema);
}

// This is the longest gap allowed between bytes that follow each other, not the total time of a
// read, which each call to Read receives.
void TRscombase::SetTimeOuts(int ms) {
    intervaloLectura_ = ms;
}

// Returns the number of bytes read, 0 for silence, or -1 for a failure or for a closed port on a
// silencioso link. A lost port reads as silence, so callers that poll keep working until Recupera
// succeeds.
int TRscombase::Read(int timeout_ms, DString& texto, int bytes, bool lanzar, char fin_linea) {
    llamadasLectura = 0;
    texto.Vacia();
    if (puerto_ == kPuertoVirtual) return TPuertoSimulado::Toma(texto, timeout_ms < 0 ? 0 : timeout_ms);
    if (puerto_ == kSinPuerto) return 0;
    if (perdido_ && !Recupera()) {
        // As a silent port would: nothing within the time-out.
        if (timeout_ms > 0) Pausa(timeout_ms);
        return 0;
    }
    if (!Abierto()) {
        if (silencioso) return -1;
        throw TXErrorRScom(TXErrorRScom::kPuertoCerrado);
    }
    // A negative count asks for as much as the buffer size; zero returns at once without touching
    // the device.
    const int buscados = bytes < 0 ? tamanyoBuffer : bytes;
    if (buscados <= 0) return 0;
    std::string leido;
    leido.reserve(size_t(buscados));
    char trozo[1024];
    const int64_t inicio = AhoraMs();
    bool fallo = false;
    bool linea = false;
    for (;;) {
        // One system read: the first byte within what is left of the time-out, then the bytes that follow
        // closer than the read interval.
        ++llamadasLectura;
        // What is left may be negative: with a time-out of 1000 ms and 1200 already gone it is
        // -200, which becomes 0, a read that takes what is waiting and does not block.
        int espera = int(timeout_ms - (AhoraMs() - inicio));
        if (espera < 0) espera = 0;
        bool algo = false;
        while (int(leido.size()) < buscados) {
            const size_t pide = std::min(sizeof trozo, size_t(buscados) - leido.size());
            // The first byte may take all the time left. Once something has come, only the short
            // interval is allowed, so a pause in the data ends this system read.
            const long n = puerto_serie_->Read(trozo, pide, algo ? intervaloLectura_ : espera);
            if (n < 0) {
                fallo = true;
                break;
            }
            if (n == 0) break;
            leido.append(trozo, size_t(n));
            algo = true;
            // The whole chunk is kept, so the text may hold bytes beyond the line end. The caller
            // must not expect it to be the last character.
            if (fin_linea != 0 && std::memchr(trozo, fin_linea, size_t(n)) != nullptr) {
                linea = true;
                break;
            }
        }
        if (fallo || linea || int(leido.size()) >= buscados) break;
        const int64_t pasado = AhoraMs() - inicio;
        if (pasado >= timeout_ms) break;
        // Some bytes came but not enough, so more are given time to gather. With a time-out of
        // 1000 ms and 300 gone the pause is min(500, 700) = 500; with 800 gone it is min(500, 200)
        // = 200, which never passes the deadline.
        const int64_t medio = std::min<int64_t>(timeout_ms / 2, timeout_ms - pasado);
        if (medio > 0) Pausa(int(medio));
    }
    // Done before the failure is handled, so bytes that arrived ahead of an error are in the text
    // even though the result is -1.
    if (!leido.empty()) texto.memcat(0, leido.data(), int(leido.size()));
    if (fallo) {
        // Read before Pierde, which destroys the device holding the number.
        const int numero = puerto_serie_->LastErrorNumber();
        Pierde(std::strerror(numero));
        if (lanzar && !silencioso) throw TXErrorRScom(TXErrorRScom::kErrorRecepcion, nullptr, uint32_t(numero));
        return -1;
    }
    // Silence may also be a device that went away and came back as another one under the same name.
    if (leido.empty() && puerto_serie_->Replaced()) Pierde("the device was replaced");
    return int(leido.size());
}

// Write sends longitud bytes from salida, so whatever is prepared here must be at least that long.
void TRscombase::Prepara_Escritura(const char* datos, int longitud, DString& salida) {
    salida.Vacia();
    salida.memcat(0, datos, longitud);
}

// Does not try to recover a lost port; that happens in Read. With lanzar false a failed
// transmission just returns false, but a closed port still throws unless the link is silencioso.
bool TRscombase::Write(const char* datos, int longitud, bool lanzar) {
    if (puerto_ == kPuertoVirtual || puerto_ == kSinPuerto) return true; // nothing listens there
    if (perdido_) {
        // The device is away: the bytes go nowhere, as a write to a device that fails.
        if (lanzar && !silencioso) throw TXErrorRScom(TXErrorRScom::kErrorTransmision);
        return false;
    }
    if (!Abierto()) {
        if (silencioso) return false;
        throw TXErrorRScom(TXErrorRScom::kPuertoCerrado);
    }
    // Null data is accepted only as an empty message.
    if (datos == nullptr) return longitud == 0;
    // A negative length means text that ends in a zero byte. Binary data must come with its
    // length, since it may contain zeros.
    if (longitud < 0) longitud = int(std::strlen(datos));
    if (longitud == 0) return true;
    DString salida;
    Prepara_Escritura(datos, longitud, salida);
    if (puerto_serie_->Write(salida.c_str(), size_t(longitud))) return true;
    if (lanzar && !silencioso)
        throw TXErrorRScom(TXErrorRScom::kErrorTransmision, nullptr, uint32_t(puerto_serie_->LastErrorNumber()));
    return false;
}

void TRscombase::Purge(bool registrar) {
    if (puerto_ == kSinPuerto || puerto_ == kPuertoVirtual || !Abierto()) return;
    // A failed purge matters only with registrar: the port is then closed and the error raised.
    // Without it the failure is ignored and the port stays open.
    if (!puerto_serie_->Purge() && registrar) Falla_Sistema(uint32_t(puerto_serie_->LastErrorNumber()), "PurgeComm 1");
}

bool TRscombase::EscapeFunction(int codigo) {
    if (!Abierto()) return false;
    switch (codigo) {
    case kSubeDTR:
        // The second argument of ModemLine asks to lower the line, so false raises it.
        return puerto_serie_->ModemLine(orvan_platform::SerialPort::kDTR, false);
    case kBajaDTR:
        return puerto_serie_->ModemLine(orvan_platform::SerialPort::kDTR, true);
    case kSubeRTS:
        return puerto_serie_->ModemLine(orvan_platform::SerialPort::kRTS, false);
    case kBajaRTS:
        return puerto_serie_->ModemLine(orvan_platform::SerialPort::kRTS, true);
    default:
        return false;
    }
}

void TRscombase::SetTextoPuertoVirtual(const char* texto) {
    // Emptied first so that the new text replaces what was pending instead of following it.
    TPuertoSimulado::Vacia();
    TPuertoSimulado::Entrega(texto);
}

void TRscombase::BorraTextoPuertoVirtual() {
    TPuertoSimulado::Vacia();
}

// ---- TPuertoCom ------------------------------------------------------------------------------------

TPuertoCom::TPuertoCom() = default;

TPuertoCom::~TPuertoCom() {
    Cierra();
}

void TPuertoCom::Cierra() {
    TRscombase::Cierra();
    // The auxiliary ports live and die with the main one.
    auxEntrada.reset();
    auxSalida.reset();
}

// The rate comes before the port here, the reverse of TRscombase::Abre. A main port that does not
// open gives false, while a missing auxiliary input raises a protocol error.
bool TPuertoCom::Abre(int velocidad, int codigo_puerto, int velocidad_configurada, const TConfigPuerto& ajustes_) {
    codigoPuerto = codigo_puerto;
    // No serial device is opened for USB; the link just keeps the code for the protocol to act on.
    if (codigo_puerto == TConfigPuerto::kPuertoUSB) return true;
    velocidadConfigurada = velocidad_configurada;
    // An open link is kept with its present port, rate and settings, whatever the arguments ask
    // for. To move to another port, call Cierra first.
    if (Abierto()) return true;
    tamanyoBuffer = kTamanyoBuffer;
    bool abierto;
    try {
        abierto = TRscombase::Abre(codigo_puerto, velocidad, false);
        SetTimeOuts(Config().Comm_Timeout_Chars2);
    } catch (const TXErrorRScom& e) {
        DString texto;
        e.GetText(texto);
        // Turned into a protocol error, the kind that AbrePuertoConError catches and completes
        // with the port's name.
        Lanza_ErrorPr(1, texto.c_str(), "");
    }
    if (!abierto) return false;
    ajustes = ajustes_;
    if (ajustes.puerto_aux_entrada >= 0) {
        auto aux = std::make_unique<TRscombase>();
        // The auxiliary input may have its own rate; below 1 it takes that of the main port, so 0
        // with a main port at 9600 gives 9600.
        const int v = ajustes.velocidad_aux_entrada >= 1 ? ajustes.velocidad_aux_entrada : velocidad;
        bool ok = false;
        try {
            ok = aux->Abre(ajustes.puerto_aux_entrada, v, false);
        } catch (const TXErrorRScom&) {
        }
        if (!ok) Lanza_ErrorPr(1, "Error opening auxiliar IN COM port", "");
        auxEntrada = std::move(aux);
    }
    if (ajustes.puerto_aux_salida >= 0) {
        auto aux = std::make_unique<TRscombase>();
        bool ok = false;
        try {
            ok = aux->Abre(ajustes.puerto_aux_salida, velocidad, false);
        } catch (const TXErrorRScom&) {
        }
        // The auxiliary output is optional: if it does not open, auxSalida is not set and the
        // connection goes on.
        if (ok) auxSalida = std::move(aux);
    }
    return true;
}

bool TPuertoCom::Cambia_Velocidad(int velocidad, bool registrar) {
    if (codigoPuerto == TConfigPuerto::kPuertoUSB) return true;
    Purge(registrar);
    // The device is released directly because Cierra would also close the auxiliary ports. It must
    // go before the call to Abre, which throws when the link is open.
    puerto_serie_.reset();
    if (velocidad == kVelocidad4800) Pausa(kEsperaCambio4800Ms);
    // The base version is named on purpose: it opens just the main port and leaves the auxiliary
    // ones and the settings as they are. Here registrar decides whether a failure throws.
    return TRscombase::Abre(puerto_, velocidad, registrar);
}
