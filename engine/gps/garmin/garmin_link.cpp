// The Garmin link layer (garmin_protocol.h): packets over the serial link, DLE stuffing, resynchronising
// on a line that carries garbage, acknowledgements with retries.
#include <string>

#include "gps/garmin/garmin_protocol.h"
#include "gps/protocols/serial_link.h"
#include "settings/config.h"

namespace {

constexpr int kLecturaInicial = 8; // first read of Recibe: an acknowledgement is exactly this long
constexpr int kLecturaInicialTrans = 7;
constexpr int kMaxLecturasBasura = 20; // reads without any DLE before the line counts as wrong
constexpr int kPausaOrdenMs = 200;
constexpr int kPausaTransMs = 5;
constexpr const char* kSinRespuesta = "No contesta - TErrorPrNoResponde";

// A setting of zero or less counts as unset and gives 500 ms, so the receive methods here never
// start with a zero time-out.
int Timeout_Config() {
    const int t = int(Config().Comm_Timeout_Garmin);
    return t > 0 ? t : 500;
}

// sinRespuesta is what tells silence from a damaged or refused packet; Saluda and Identifica
// branch on it. An empty detail is replaced by kSinRespuesta.
TErrorPr Error_No_Responde(const std::string& detalle) {
    TErrorPr e(1, garmin::TextoComm(garmin::kTextoErrorComm), detalle.empty() ? kSinRespuesta : detalle.c_str());
    e.sinRespuesta = 1;
    return e;
}

TErrorPr Error_Enlace(const TXErrorRScom& x) {
    DString texto;
    x.GetText(texto);
    return TErrorPr(1, garmin::TextoComm(garmin::kTextoErrorComm), texto.c_str());
}

// Reads up to n bytes within the time-out; link failures become protocol errors.
int Lee(TRscombase* puerto, int timeout_ms, int n, std::string& bytes) {
    DString leido;
    int r = 0;
    try {
        r = puerto->Read(timeout_ms, leido, n, true);
    } catch (const TXErrorRScom& x) {
        throw Error_Enlace(x);
    }
    // The length comes from the read count, so zero bytes inside a frame survive; a plain C string
    // copy would stop at the first one. A count of zero or less leaves `bytes` empty.
    bytes.assign(leido.c_str(), size_t(r > 0 ? r : 0));
    return r;
}

// Reads the rest of a frame whose start is in `bytes` (shared by Recibe and RecibeTrans); a missing
// piece throws.
void Completa(TRscombase* puerto, std::string& bytes, int timeout_ms) {
    const uint8_t tamanyo = bytes.size() > 2 ? uint8_t(bytes[2]) : 0;
    int faltan = 0;
    // Each doubled 0x10 makes the stuffed frame longer than its size field tells, and more of them
    // can turn up in every piece read. The missing count is therefore worked out again after each
    // read.
    while (!garmin::Trama_Completa(tamanyo, bytes, faltan)) {
        std::string mas;
        if (Lee(puerto, timeout_ms, faltan, mas) <= 0)
            Lanza_ErrorPr(1, "Mensaje RX corto, en bucle Transrec", garmin::Volcado_Bytes(bytes).c_str());
        bytes += mas;
    }
}

void Lee_Y_Comprueba(const std::string& bytes, TPaqueteRx& paquete) {
    garmin::Lee_Trama(paquete, garmin::Quita_DLE(bytes));
}

} // namespace

void TProtocoloGarmin::Envia_Paquete(TRscombase* puerto, const TPaqueteRx& paquete, bool purga) {
    const std::string bytes = garmin::Rellena_DLE(garmin::Construye_Trama(paquete));
    try {
        if (purga) puerto->Purge(true);
        puerto->Write(bytes.data(), int(bytes.size()), true);
    } catch (const TXErrorRScom& x) {
        throw Error_Enlace(x);
    }
}

// A false result with `error` filled covers silence, a dead link, garbage, a broken byte sequence
// and a NAK. A frame of the right length that fails the checks of Lee_Trama is thrown instead,
// since that call stands outside the try; callers have to be ready for both.
bool TProtocoloGarmin::Recibe(TRscombase* puerto, TPaqueteRx& paquete, TErrorPr& error, int timeout_ms) {
    const int espera = timeout_ms > 0 ? timeout_ms : Timeout_Config();
    std::string bytes;
    try {
        int lecturas_basura = 0;
        size_t bytes_basura = 0;
        for (;;) {
            const int n = Lee(puerto, espera, kLecturaInicial, bytes);
            if (n <= 0) {
                error = Error_No_Responde("No response TProtocoloGarmin::Recibe 1 " + std::to_string(lecturas_basura) +
                                          " " + std::to_string(bytes_basura) + " " + std::to_string(espera));
                return false;
            }
            if (n < 3) {
                error = TErrorPr(1, "Mensaje RX corto", garmin::Volcado_Bytes(bytes).c_str());
                return false;
            }
            size_t inicio = bytes.find(char(kGarminDLE));
            if (inicio == std::string::npos) {
                bytes_basura += bytes.size();
                // The 21st read without a DLE gives up. Each read overwrites `bytes`, so garbage
                // does not pile up and the error shows just the last piece.
                if (++lecturas_basura > kMaxLecturasBasura) {
                    error = TErrorPr(1, kErrorBasura, garmin::Volcado_Bytes(bytes).c_str());
                    return false;
                }
                continue;
            }
            // The tail (DLE ETX) of a frame we came into late: the next frame starts after it.
            if (inicio + 1 < bytes.size() && uint8_t(bytes[inicio + 1]) == kGarminETX) inicio += 2;
            // Moves the frame to the front and reads as many bytes as were dropped, so `bytes` has
            // its first length again. With 8 bytes read and an old tail at positions 3 and 4,
            // inicio becomes 5: three bytes stay and five more are read.
            if (inicio > 0) {
                std::string mas;
                const int m = Lee(puerto, espera, int(inicio), mas);
                if (m < int(inicio)) {
                    error = Error_No_Responde("No response TProtocoloGarmin::Recibe 2");
                    return false;
                }
                bytes = bytes.substr(inicio) + mas;
            }
            break;
        }
        Completa(puerto, bytes, espera);
    } catch (const TErrorPr& e) {
        error = e;
        return false;
    }
    Lee_Y_Comprueba(bytes, paquete);
    if (paquete.id == kPidNak) {
        error = TErrorPr(1, garmin::TextoComm(garmin::kTextoNak), garmin::Descripcion_Paquete(paquete).c_str());
        return false;
    }
    return true;
}

void TProtocoloGarmin::Recibe_Paquete(TRscombase* puerto, TPaqueteRx& paquete, int timeout_ms) {
    TErrorPr error;
    if (!Recibe(puerto, paquete, error, timeout_ms == -1 ? 0 : timeout_ms)) throw error;
}

// Sends the answer to the packet before and reads the next one in a single step. It neither purges
// the port nor searches for a frame start, so the first byte has to be the DLE; every failure is
// thrown.
void TProtocoloGarmin::RecibeTrans(TRscombase* puerto, const TPaqueteRx& enviado, TPaqueteRx& recibido) {
    TRscombase::Pausa(kPausaTransMs);
    Envia_Paquete(puerto, enviado, false);
    const int espera = Timeout_Config();
    std::string bytes;
    const int n = Lee(puerto, espera, kLecturaInicialTrans, bytes);
    if (n <= 0) throw Error_No_Responde("No response TProtocoloGarmin::RecibeTrans");
    if (n < 3) Lanza_ErrorPr(1, "Mensaje RX corto", garmin::Volcado_Bytes(bytes).c_str());
    if (uint8_t(bytes[0]) != kGarminDLE)
        Lanza_ErrorPr(1, "Comunication error: A Garmin serial packet does not starts with DLE",
                      garmin::Volcado_Bytes(bytes).c_str());
    Completa(puerto, bytes, espera);
    Lee_Y_Comprueba(bytes, recibido);
    if (recibido.id == kPidNak)
        Lanza_ErrorPr(1, garmin::TextoComm(garmin::kTextoNak), garmin::Descripcion_Paquete(recibido).c_str());
}

void TProtocoloGarmin::Envia_y_Recibe(TRscombase* puerto, const TPaqueteRx& enviado, TPaqueteRx& recibido) {
    Envia_Paquete(puerto, enviado, true);
    Recibe_Paquete(puerto, recibido, -1);
}

// Sends the packet up to `intentos` times until the answer is the acknowledgement of exactly its
// id; for id 10 that is packet 6 with data 10, 0. A protocol error within a try, thrown or
// returned, only costs that try.
void TProtocoloGarmin::Envia_Orden(TRscombase* puerto, const TPaqueteRx& paquete, bool leer_dos, int intentos) {
    const TPaqueteRx acuse = TPaqueteRx::Dos_Bytes(kPidAck, paquete.id);
    TErrorPr ultimo(1, garmin::TextoComm(garmin::kTextoErrorComm), "No hay respuesta ACK al enviar Orden");
    for (int i = 0; i < intentos; ++i) {
        if (i > 0) TRscombase::Pausa(kPausaOrdenMs);
        TPaqueteRx recibido;
        TErrorPr error;
        bool ok = false;
        try {
            Envia_Paquete(puerto, paquete, true);
            ok = Recibe(puerto, recibido, error, 0);
            // A packet already under way when the order went out may arrive first; with leer_dos
            // the acknowledgement is then looked for in one more read.
            if (!(ok && recibido == acuse) && leer_dos) ok = Recibe(puerto, recibido, error, 0);
        } catch (const TErrorPr&) {
            ok = false;
        }
        if (ok && recibido == acuse) return;
        // If nothing was read, the default packet is described: Pid=0 datos.len=0.
        const std::string detalle = "No hay respuesta ACK al enviar Orden " + garmin::Descripcion_Paquete(recibido);
        ultimo = TErrorPr(1, garmin::TextoComm(garmin::kTextoErrorComm), detalle.c_str());
    }
    throw ultimo;
}
