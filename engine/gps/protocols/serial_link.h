// The link through which every GPS protocol talks to its device: TRscombase, one serial port ("COM" n+1,
// the device the serial-port table gives that number) or the shared virtual port of the position
// simulator, and TPuertoCom, the link of a device slot with the slot's settings and up to two auxiliary
// ports. Failures surface as TXErrorRScom. A link is owned by the real-time reader or transfer job that
// made it and used by one thread at a time; the protocols borrow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/dstring.h"
#include "settings/com_ports.h"

// The device under a link: the serial port of engine/platform in the program. Its functions behave as
// orvan_platform::SerialPort's of the same names; a device closes with the object.
class TDispositivoSerie {
public:
    virtual ~TDispositivoSerie() = default;
    virtual long Read(void* datos, size_t tamanyo, int timeout_ms) = 0;
    virtual bool Write(const void* datos, size_t tamanyo) = 0;
    // Drops what waits in both directions.
    virtual bool Purge() = 0;
    virtual bool ModemLine(int linea, bool bajar) = 0;
    virtual bool Replaced() const = 0;
    virtual std::string Device() const = 0;
    virtual int LastErrorNumber() const = 0;
};

// Opens the links' devices and keeps their time (the read time-outs, the waits of the protocols on the
// line, the tries to open a lost device again). One provider serves the whole process.
class TProveedorDispositivos {
public:
    virtual ~TProveedorDispositivos() = default;
    // The device of port n ("COM" n+1) at the rate; null with the errno in error_sistema.
    virtual std::unique_ptr<TDispositivoSerie> Abre(int puerto, int velocidad, uint32_t& error_sistema) = 0;
    virtual int64_t AhoraMs() = 0; // a steady clock
    virtual void Espera(int ms) = 0;
};

// A failed link operation.
class TXErrorRScom {
public:
    enum : int32_t {
        kYaConectado = 0,
        kErrorAbrir = 1,
        kErrorSistema = 2,
        kErrorRecepcion = 3,
        kPuertoCerrado = 4,
        kErrorTransmision = 5,
    };
    TXErrorRScom(int32_t codigo, const char* detalle = nullptr, uint32_t error_sistema = 0)
        : codigo(codigo), detalle(detalle != nullptr ? detalle : ""), errorSistema(error_sistema) {}
    // The code's text, " detail" when there is one, " lasterror= n" when the system gave a number.
    void GetText(DString& texto) const;

    int32_t codigo;
    DString detalle;
    uint32_t errorSistema; // errno, 0 none
};

class TRscombase {
public:
    // Port numbers that are not serial ports.
    static constexpr int kSinPuerto = -100;
    static constexpr int kPuertoVirtual = -104;
    static constexpr int kTamanyoBuffer = 25500;
    static constexpr int kIntervaloLecturaMs = 40;
    // The pause before a port is opened again (Reabre), and between two tries to open a lost device.
    static constexpr int kEsperaReabreMs = 3000;
    // Windows extended functions passed by the protocols (EscapeFunction).
    static constexpr int kSubeRTS = 3;
    static constexpr int kBajaRTS = 4;
    static constexpr int kSubeDTR = 5;
    static constexpr int kBajaDTR = 6;

    TRscombase();
    virtual ~TRscombase();
    TRscombase(const TRscombase&) = delete;
    TRscombase& operator=(const TRscombase&) = delete;

    // Opens and configures the port. Port -100 answers false, -104 true without opening anything. A
    // failure to open answers false, or throws code 1 with lanzar; an open link throws code 0.
    bool Abre(int puerto, int velocidad, bool lanzar);
    void Cierra();
    // Closes, waits 3 s, opens again (throwing on failure), waits 1 s and purges.
    void Reabre();
    // Reads what comes within the time-out (ms), at most `bytes` (negative: the buffer size), into texto:
    // the count, 0 when nothing came, -1 after a failed read (or code 3 thrown with lanzar). The shared
    // virtual port answers its whole text at the first look that finds it not empty. With a line end
    // (fin_linea not 0) the read ends as soon as a system read brought that byte: a complete line is
    // handed over at once instead of after the whole time-out.
    int Read(int timeout_ms, DString& texto, int bytes, bool lanzar, char fin_linea = 0);
    // Writes the bytes (longitud negative: up to the terminating zero); 0 bytes answer true at once.
    bool Write(const char* datos, int longitud, bool lanzar);
    void Purge(bool registrar);
    // The read interval: the longest pause between two bytes of one read, ms.
    void SetTimeOuts(int ms);
    // Passes an extended function (kSubeDTR ...) to the open port; false when it failed.
    bool EscapeFunction(int codigo);
    bool Abierto() const;
    // A device that went away while open (a read failed, or its path now names another device, as a
    // receiver plugged in again does): the port is closed and every read tries to open it again once
    // kEsperaReabreMs has passed since the last try, answering as a silent port (0 bytes after its
    // time-out) until the device is back. Abre and Cierra end this state.
    bool Perdido() const { return perdido_; }
    int Puerto() const { return puerto_; }
    int Velocidad() const { return velocidad_; }

    // Waits ms on the line, as the protocols do between their messages: the provider's time.
    static void Pausa(int ms);

    // The provider of every link's device and time. Filled by tests and fuzz targets with a stand-in that
    // replays bytes on its own clock, while no link is open; until then, and after SetProveedor(nullptr),
    // the serial ports of the serial-port table and the steady clock.
    static void SetProveedor(TProveedorDispositivos* proveedor);
    static TProveedorDispositivos& Proveedor();

    // The shared text of the virtual port (the position simulator's): replaced under its process-wide lock;
    // BorraTextoPuertoVirtual drops it (engine shutdown).
    static void SetTextoPuertoVirtual(const char* texto);
    static void BorraTextoPuertoVirtual();

    int32_t llamadasLectura = 0; // system reads made by the last Read
    DString bufferRx;            // bytes received but not consumed: kept here by the protocols' readers
    int32_t bytesRx = 0;
    int32_t tamanyoBuffer = kTamanyoBuffer;
    bool silencioso = false; // while set nothing is thrown: failures show in the answers only

protected:
    virtual void Prepara_Buffers() {}
    // The bytes a write sends (a copy here).
    virtual void Prepara_Escritura(const char* datos, int longitud, DString& salida);
    // Opens the device and sets the line at velocidad_; false with the errno in error_sistema.
    bool Abre_Dispositivo(uint32_t& error_sistema);
    // A failed system call: closes the port and throws code 2 with the number and texto, unless quiet.
    void Falla_Sistema(uint32_t error_sistema, const char* texto);

    // Closes a port whose device went away and logs why; Recupera opens it again when the time has come.
    void Pierde(const char* motivo);
    bool Recupera();

    std::unique_ptr<TDispositivoSerie> puerto_serie_;
    bool perdido_ = false;
    int64_t proximoIntentoMs_ = 0; // steady clock
    int puerto_ = kSinPuerto;
    int velocidad_ = 0;
    int intervaloLectura_ = kIntervaloLecturaMs;
};

// The link of a device slot. Owns its auxiliary links.
class TPuertoCom : public TRscombase {
public:
    TPuertoCom();
    ~TPuertoCom() override;
    using TRscombase::Abre;

    // Opens the slot's port (USB -102: nothing is opened, true; open already: true). The link's errors
    // become TErrorPr (retry 1); a configured auxiliary input that does not open throws "Error opening
    // auxiliar IN COM port", an auxiliary output that does not open is left out.
    bool Abre(int velocidad, int codigo_puerto, int velocidad_configurada, const TConfigPuerto& ajustes);
    // Opens the port again at another rate; false when it does not open.
    bool Cambia_Velocidad(int velocidad, bool registrar);
    // Closes the port and drops both auxiliary links.
    void Cierra();

    DString textoReceptor;
    int32_t protocoloDetectado = 0;
    int32_t codigoPuerto = 0;
    int32_t velocidadConfigurada = 0;
    TConfigPuerto ajustes{nullptr};
    std::unique_ptr<TRscombase> auxEntrada;
    std::unique_ptr<TRscombase> auxSalida;
    int32_t* estadoConexion = nullptr; // the connecting real-time reader's word, null otherwise
    bool sinAcuse = false;
    // The connection record of a source behind a plug-in, from its connection to its disconnection.
    std::shared_ptr<void> conexionExterna;
};
