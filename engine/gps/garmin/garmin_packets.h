// Packets of the Garmin serial protocol: the packet (TPaqueteRx), the receiver's capability record
// (TCapacidadesGarmin, filled from its product data and protocol array) and the pure frame operations
// (building, DLE stuffing, completeness test, parsing). TProtocoloGarmin (garmin_protocol.h) carries them
// over the serial link; the record converters (garmin_records.h) fill their data.
//
// Frame on the wire, before stuffing (every 0x10 among id, size, data and checksum is sent twice):
//
//   offset    width  content
//   0         1      DLE 0x10
//   1         1      packet id (low 8 bits)
//   2         1      size: number of data bytes
//   3         size   data
//   3+size    1      checksum: bytes 1 .. 3+size add up to 0 modulo 256
//   4+size    1      DLE 0x10
//   5+size    1      ETX 0x03
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t kGarminDLE = 0x10;
constexpr uint8_t kGarminETX = 0x03;
// Bytes of a frame around its data: DLE, id, size, checksum, DLE, ETX.
constexpr int kGarminMarco = 6;

// Packet ids (L001 numbers; L002 differs only for the waypoint ids, see Pid_Wpt_Data).
enum TPidGarmin : int16_t {
    kPidAck = 6,
    kPidComando = 10,
    kPidFinTransferencia = 12,
    kPidFecha = 14,
    kPidPosicion = 17,
    kPidNak = 21,
    kPidRegistros = 27,
    kPidPreambuloUnidad = 28,
    kPidCabeceraRuta = 29,
    kPidBalizaRutaL001 = 30,
    kPidPuntoTrack = 34,
    kPidBalizaL001 = 35,
    kPidUnidad = 38,
    kPidBalizaRutaL002 = 39,
    kPidBalizaL002 = 43,
    kPidPVT = 51,
    kPidLinkRuta = 98,
    kPidCabeceraTrack = 99,
    kPidSatelites = 114,
    kPidVuelta = 149,
    kPidProductoExtendido = 248,
    kPidProtocolos = 253,
    kPidPideProducto = 254,
    kPidProducto = 255,
};

// Command numbers (first data byte of a command packet, repeated in a transfer-complete packet).
enum TComandoGarmin : int {
    kCmdAborta = 0,
    kCmdPosicion = 2,
    kCmdRutas = 4,
    kCmdFecha = 5,
    kCmdTracks = 6,
    kCmdBalizas = 7,
    kCmdUnidad = 14,
    kCmdIniciaPVT = 49,
    kCmdVueltas = 117,
};

// One packet, received or to send. Plain value; copies copy the data.
struct TPaqueteRx {
    TPaqueteRx() = default;
    TPaqueteRx(int16_t id, std::vector<uint8_t> datos) : id(id), datos(std::move(datos)) {}
    // A command-like packet: id with the two bytes (numero, 0).
    static TPaqueteRx Dos_Bytes(int16_t id, int numero) {
        return TPaqueteRx(id, {uint8_t(numero & 0xFF), uint8_t((numero >> 8) & 0xFF)});
    }
    int Longitud() const { return int(datos.size()); }
    bool operator==(const TPaqueteRx& o) const { return id == o.id && datos == o.datos; }
    bool operator!=(const TPaqueteRx& o) const { return !(*this == o); }

    int16_t id = 0;
    std::vector<uint8_t> datos;
};

// Which protocols and data records the receiver speaks; -1 none. One inside each TProtocoloGarmin,
// touched by the thread that drives it.
struct TCapacidadesGarmin {
    TCapacidadesGarmin() { Caps_Por_Defecto(); }
    // The values of a receiver that sent no protocol array.
    void Caps_Por_Defecto();
    // One entry of a protocol array: tag 'L', 'A' or 'D' and its number; other tags are ignored.
    void Aplica_Protocolo(char tag, int numero);
    // The waypoint and route waypoint packet ids of the link protocol; an unknown link throws TErrorPr.
    int16_t Pid_Wpt_Data() const;
    int16_t Pid_Rte_Wpt_Data() const;
    bool Track_No_302() const { return protocoloTracks != 302; }
    bool Con_Vueltas() const { return vueltas; }
    bool Con_Curso() const { return curso; }

    int32_t producto;
    int32_t tipoBaliza;
    int32_t tipoCabeceraRuta;
    int32_t tipoLinkRuta;
    int32_t tipoPuntoTrack;
    int32_t tipoCabeceraTrack;
    int32_t tipoAlmanaque;
    int32_t tipoFecha;
    int32_t tipoPosicion;
    int32_t tipoPVT;
    int32_t protocoloEnlace;
    int32_t protocoloComandos;
    int32_t protocoloBalizas;
    int32_t protocoloRutas;
    int32_t protocoloTracks;
    int32_t protocoloAlmanaque;
    int32_t protocoloFecha;
    int32_t protocoloPosicion;
    int32_t protocoloPVT;
    int32_t protocoloA9;
    bool vueltas; // A906 listed: the track download also reads laps
    bool curso;   // A1006 listed: tracks go up as courses
};

namespace garmin {

// Language text of section "Comunicaciones"; empty when the language has none.
const char* TextoComm(int numero);
constexpr int kTextoErrorComm = 1; // the message of every link and record error
constexpr int kTextoNak = 67;      // the receiver answered with a negative acknowledgement

// The unstuffed frame of a packet (size + 6 bytes); data beyond 255 bytes are cut.
std::string Construye_Trama(const TPaqueteRx& paquete);
// Doubles every 0x10 between the leading DLE and the closing DLE ETX.
std::string Rellena_DLE(const std::string& trama);
// Keeps one of every doubled 0x10 among positions 1 .. length-2.
std::string Quita_DLE(const std::string& bytes);
// Whether the stuffed bytes read so far hold a whole frame; faltan: bytes still missing. Throws
// TErrorPr (retry 1) on a 0x10 followed by another byte than 0x10 or 0x03, bytes after the end, or a
// negative count.
bool Trama_Completa(uint8_t tamanyo, const std::string& bytes, int& faltan);
// Parses an unstuffed frame; throws TErrorPr (retry 1) on any defect.
void Lee_Trama(TPaqueteRx& paquete, const std::string& bytes);
// "Pid=<id> datos.len=<n>".
std::string Descripcion_Paquete(const TPaqueteRx& paquete);
// "L=<n> " and every byte in decimal followed by ",".
std::string Volcado_Bytes(const std::string& bytes);
// The entries of a protocol array into the record (reset first) and the text ("%c%03d " each); a
// packet with another id throws TErrorPr.
void Lee_Protocol_Array(TCapacidadesGarmin& caps, const TPaqueteRx& paquete, std::string& texto);

} // namespace garmin
