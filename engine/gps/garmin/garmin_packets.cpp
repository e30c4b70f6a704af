// Packets, capability record and frame operations of the Garmin serial protocol (garmin_packets.h).
#include "gps/garmin/garmin_packets.h"

#include <cstdio>

#include "base/program_language.h"
#include "gps/protocols/protocol.h"

namespace garmin {

// Never returns null, so the result can go straight into a TErrorPr or a std::string.
const char* TextoComm(int numero) {
    const char* t = Texto_Idioma_Seccion("Comunicaciones", numero);
    return t != nullptr ? t : "";
}

namespace {

// Frame defects go out with retry 1, which Saluda takes as worth another try. Being [[noreturn]],
// it lets Trama_Completa end on a call to it without a return value.
[[noreturn]] void Falla(const std::string& mensaje, const std::string& detalle) {
    Lanza_ErrorPr(1, mensaje.c_str(), detalle.c_str());
}

} // namespace

std::string Construye_Trama(const TPaqueteRx& paquete) {
    // The size field is one byte wide, so no more than 255 data bytes can be announced.
    const size_t n = paquete.datos.size() > 255 ? 255 : paquete.datos.size();
    std::string t;
    t.reserve(n + kGarminMarco);
    t.push_back(char(kGarminDLE));
    t.push_back(char(uint8_t(paquete.id)));
    t.push_back(char(uint8_t(n)));
    unsigned suma = uint8_t(paquete.id) + unsigned(n);
    for (size_t i = 0; i < n; ++i) {
        t.push_back(char(paquete.datos[i]));
        suma += paquete.datos[i];
    }
    // The negated sum makes id, size, data and checksum add up to 0 modulo 256. The
    // acknowledgement of packet 254 has 6 + 2 + 254 + 0 = 262, so its checksum is 250 and the
    // total 512.
    t.push_back(char(uint8_t(0u - suma)));
    t.push_back(char(kGarminDLE));
    t.push_back(char(kGarminETX));
    return t;
}

// The first byte and the last two stay single, because a lone DLE before ETX is what tells the end
// from data. A packet 10 with data 16, 0 carries them as 16 16 0, and its frame grows from 8 to 9
// bytes.
std::string Rellena_DLE(const std::string& trama) {
    if (trama.size() < 3) return trama;
    std::string s;
    s.reserve(trama.size() * 2);
    s.push_back(trama[0]);
    for (size_t i = 1; i + 2 < trama.size(); ++i) {
        s.push_back(trama[i]);
        if (uint8_t(trama[i]) == kGarminDLE) s.push_back(trama[i]);
    }
    s.append(trama, trama.size() - 2, 2);
    return s;
}

std::string Quita_DLE(const std::string& bytes) {
    if (bytes.size() < 2) return bytes;
    std::string s;
    s.reserve(bytes.size());
    s.push_back(bytes[0]);
    size_t i = 1;
    // A pair gives one byte and i jumps over its second half, so 16 16 16 3 becomes 16 16 3: a
    // checksum of 16, then the closing DLE ETX. The last byte has no successor to compare and is
    // added after the loop.
    for (; i + 1 < bytes.size(); ++i) {
        s.push_back(bytes[i]);
        if (uint8_t(bytes[i]) == kGarminDLE && uint8_t(bytes[i + 1]) == kGarminDLE) ++i;
    }
    if (i < bytes.size()) s.push_back(bytes[i]);
    return s;
}

// Walks the bytes from position 1 and steps over 0x10 pairs whole, so a doubled 0x10 followed by
// 0x03 is not taken for the end. Until the end shows, the missing count is size + pairs found + 6
// - length: one data byte of 16 with 7 bytes read gives 1 + 1 + 6 - 7 = 1.
bool Trama_Completa(uint8_t tamanyo, const std::string& bytes, int& faltan) {
    faltan = 0;
    const int longitud = int(bytes.size());
    int dobles = 0;
    int j = 1;
    bool fin = false;
    while (j < longitud - 1) {
        if (uint8_t(bytes[size_t(j)]) == kGarminDLE) {
            const uint8_t siguiente = uint8_t(bytes[size_t(j + 1)]);
            if (siguiente == kGarminETX) {
                fin = true;
                break;
            }
            if (siguiente != kGarminDLE) Falla("Error: Caracter no correcto tras 0x10", Volcado_Bytes(bytes));
            ++dobles;
            ++j;
        }
        ++j;
    }
    if (fin) {
        if (longitud != j + 2) Falla("Error: Mensaje continua tras 0x10 0x03", Volcado_Bytes(bytes));
        return true;
    }
    const int esperado = int(tamanyo) + dobles + kGarminMarco;
    faltan = esperado - longitud;
    // Full length without a DLE ETX also counts as complete; Lee_Trama then rejects the ending.
    if (faltan == 0) return true;
    if (faltan > 0) return false;
    Falla("No Calculo bien los faltan " + std::to_string(faltan) + "," + std::to_string(esperado) + "," +
              std::to_string(dobles) + "," + std::to_string(longitud),
          Volcado_Bytes(bytes));
}

void Lee_Trama(TPaqueteRx& paquete, const std::string& bytes) {
    const int longitud = int(bytes.size());
    const std::string detalle = Volcado_Bytes(bytes);
    if (longitud < kGarminMarco) Falla("Paquete erroneo, demasiado corto", detalle);
    if (uint8_t(bytes[0]) != kGarminDLE) Falla("Paquete no empieza por DLE", detalle);
    const int tamanyo = uint8_t(bytes[2]);
    if (longitud != tamanyo + kGarminMarco)
        Falla("Paquete de longitud discordante " + std::to_string(longitud) + " " +
                  std::to_string(tamanyo + kGarminMarco),
              detalle);
    // Filled before the end marks and the checksum are tested, so after a throw `paquete` may hold
    // the id and data of a bad frame.
    paquete.id = int16_t(uint8_t(bytes[1]));
    paquete.datos.assign(bytes.begin() + 3, bytes.begin() + 3 + tamanyo);
    if (uint8_t(bytes[size_t(tamanyo + 4)]) != kGarminDLE) Falla("Paquete no acaba por DLE", detalle);
    if (uint8_t(bytes[size_t(tamanyo + 5)]) != kGarminETX) Falla("Paquete no acaba por EOF", detalle);
    uint8_t suma = 0;
    for (int i = 1; i <= tamanyo + 3; ++i)
        suma = uint8_t(suma + uint8_t(bytes[size_t(i)]));
    if (suma != 0) Falla("Error de Checksum", detalle);
}

std::string Descripcion_Paquete(const TPaqueteRx& paquete) {
    return "Pid=" + std::to_string(paquete.id) + " datos.len=" + std::to_string(paquete.Longitud());
}

std::string Volcado_Bytes(const std::string& bytes) {
    std::string s = "L=" + std::to_string(bytes.size()) + " ";
    // The cast keeps bytes from 128 up positive where char is signed. Bytes 16 and 6 give "L=2
    // 16,6,".
    for (const char c : bytes)
        s += std::to_string(unsigned(uint8_t(c))) + ",";
    return s;
}

void Lee_Protocol_Array(TCapacidadesGarmin& caps, const TPaqueteRx& paquete, std::string& texto) {
    if (paquete.id != kPidProtocolos)
        Falla(TextoComm(kTextoErrorComm), "Error en el Pid_Product_Array " + Descripcion_Paquete(paquete));
    caps.Caps_Por_Defecto();
    std::string lista;
    // Each entry has three bytes: the tag, then the number with its low byte first. 'A', 45, 1
    // gives 45 + 256 = 301 and the text "A301 ". One or two bytes left over at the end are
    // ignored.
    for (size_t i = 0; i + 3 <= paquete.datos.size(); i += 3) {
        const char tag = char(paquete.datos[i]);
        const int numero = paquete.datos[i + 1] | (paquete.datos[i + 2] << 8);
        caps.Aplica_Protocolo(tag, numero);
        char item[16];
        std::snprintf(item, sizeof item, "%c%03d ", tag, numero);
        lista += item;
    }
    // One item per line: the texts before may end in their own line end already.
    if (!texto.empty() && texto.compare(texto.size() < 2 ? 0 : texto.size() - 2, 2, "\r\n") != 0) texto += "\r\n";
    texto += lista;
}

} // namespace garmin

void TCapacidadesGarmin::Caps_Por_Defecto() {
    producto = -1;
    tipoBaliza = 100;
    tipoCabeceraRuta = 201;
    tipoLinkRuta = -1;
    tipoPuntoTrack = 300;
    tipoCabeceraTrack = -1;
    tipoAlmanaque = -1;
    tipoFecha = 600;
    tipoPosicion = -1;
    tipoPVT = -1;
    protocoloEnlace = 1;
    protocoloComandos = -1;
    protocoloBalizas = -1;
    protocoloRutas = 200;
    protocoloTracks = -1;
    protocoloAlmanaque = -1;
    protocoloFecha = -1;
    protocoloPosicion = -1;
    protocoloPVT = -1;
    protocoloA9 = -1;
    vueltas = false;
    curso = false;
}

void TCapacidadesGarmin::Aplica_Protocolo(char tag, int numero) {
    switch (tag) {
    case 'L':
        protocoloEnlace = numero;
        break;
    case 'A': {
        // By hundreds: A0xx commands, A1xx waypoints ... A9xx; A4xx and A10xx on store nothing.
        int32_t* const destino[] = {
            &protocoloComandos,  &protocoloBalizas, &protocoloRutas,    &protocoloTracks, nullptr,
            &protocoloAlmanaque, &protocoloFecha,   &protocoloPosicion, &protocoloPVT,    &protocoloA9};
        const int grupo = numero / 100;
        // A later entry of the same hundred replaces the earlier one. A1006 falls in group 10 and
        // leaves only curso behind, while A906 is stored and sets vueltas too.
        if (grupo >= 0 && grupo < 10 && destino[grupo] != nullptr) *destino[grupo] = numero;
        if (numero == 1006) curso = true;
        if (numero == 906) vueltas = true;
        break;
    }
    case 'D':
        // Types are told apart by their tens, except the waypoint types, which spread over
        // several: 108 and 110 give 10 and 11, and both reach the default branch with its test by
        // hundreds.
        switch (numero / 10) {
        case 20:
            tipoCabeceraRuta = numero;
            break;
        case 21:
            tipoLinkRuta = numero;
            break;
        case 30:
            tipoPuntoTrack = numero;
            break;
        case 31:
            tipoCabeceraTrack = numero;
            break;
        case 50:
            tipoAlmanaque = numero;
            break;
        case 60:
            tipoFecha = numero;
            break;
        case 70:
            tipoPosicion = numero;
            break;
        case 80:
            // Unlike the other types, the first D80x of the array is the one kept.
            if (tipoPVT == -1) tipoPVT = numero;
            break;
        default:
            if (numero / 100 == 1) tipoBaliza = numero;
            break;
        }
        break;
    default:
        break;
    }
}

int16_t TCapacidadesGarmin::Pid_Wpt_Data() const {
    if (protocoloEnlace == 1) return kPidBalizaL001;
    if (protocoloEnlace == 2) return kPidBalizaL002;
    Lanza_ErrorPr(1, "Error en L0XX en Pid_Wpt_Data()", "");
}

int16_t TCapacidadesGarmin::Pid_Rte_Wpt_Data() const {
    if (protocoloEnlace == 1) return kPidBalizaRutaL001;
    if (protocoloEnlace == 2) return kPidBalizaRutaL002;
    Lanza_ErrorPr(1, "Error en L0XX en Pid_Rte_Wpt_Data()", "");
}
