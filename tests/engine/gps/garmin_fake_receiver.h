// A scripted Garmin receiver for the tests of the Garmin protocol: it sits on the receiver side of a
// pseudo-terminal (PseudoTerminal::Atiende) and answers the program's packets from its script: product
// data, extended product data, protocol array, serial number, waypoints, routes, track log, laps, PVT,
// position and time, and acknowledges whatever it is sent. It can also echo, answer with one-byte
// acknowledgements, send garbage or stay silent. Its framing is written here on its own, so that the
// program's frame code is checked against an independent peer. One test owns it; it runs on the
// pseudo-terminal's thread and records under its own lock; a script changed once it answers goes
// through Guion.
#pragma once

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace test_support {

struct PaqueteGarmin {
    int id = 0;
    std::string datos;
    bool operator==(const PaqueteGarmin& o) const { return id == o.id && datos == o.datos; }
};

// Little-endian pieces for scripts.
inline std::string U16Garmin(unsigned v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}
inline std::string U32Garmin(uint32_t v) {
    return U16Garmin(v & 0xFFFF) + U16Garmin(v >> 16);
}
inline std::string F32Garmin(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return U32Garmin(u);
}
inline std::string F64Garmin(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return U32Garmin(uint32_t(u)) + U32Garmin(uint32_t(u >> 32));
}

// The stuffed frame of a packet.
inline std::string TramaGarmin(int id, const std::string& datos) {
    std::string cuerpo;
    cuerpo.push_back(char(id));
    cuerpo.push_back(char(datos.size()));
    cuerpo += datos;
    unsigned suma = 0;
    for (const char c : cuerpo)
        suma += uint8_t(c);
    cuerpo.push_back(char(uint8_t(0x100 - (suma & 0xFF))));
    std::string t(1, '\x10');
    for (const char c : cuerpo) {
        t.push_back(c);
        if (c == '\x10') t.push_back(c);
    }
    return t + "\x10\x03";
}

inline std::string AcuseGarmin(int id) {
    return TramaGarmin(6, std::string{char(id), '\0'});
}

class ReceptorGarminFalso {
public:
    enum class Modo { kNormal, kEco, kSilencio, kBasura, kAcuseCorto };

    // ---- The script; set before the program talks ----
    Modo modo = Modo::kNormal;
    int producto = 100;
    std::string descripcion = "eTrex Prueba Software Version 3.00";
    std::vector<std::string> textosProducto; // further strings of the product data
    std::string productoCrudo;               // not empty: the product data's bytes as they stand
    std::vector<std::string> extendidos;     // 248 packets
    bool conProtocolos = true;
    std::string protocolos; // the array's bytes
    bool conSerie = true;
    uint32_t serie = 12345678;
    std::vector<PaqueteGarmin> balizas; // answered to command 7, between the count and the end
    std::vector<PaqueteGarmin> rutas;   // command 4
    std::vector<PaqueteGarmin> tracks;  // command 6
    std::vector<PaqueteGarmin> vueltas; // command 117, sent at once without waiting
    std::vector<PaqueteGarmin> pvt;     // sent at once after the start-PVT command
    PaqueteGarmin posicion{17, ""};     // command 2
    PaqueteGarmin fecha{14, ""};        // command 5

    // A protocol array from entries such as "L001", "A100", "D108".
    static std::string Protocolos(const std::vector<std::string>& entradas) {
        std::string s;
        for (const std::string& e : entradas)
            s += std::string(1, e[0]) + U16Garmin(unsigned(std::stoi(e.substr(1))));
        return s;
    }

    // Changes the script once the receiver answers: under its lock, so that the pseudo-terminal's thread
    // reads the new script whole (and a thread checker sees the order the line already gives).
    template <typename F> void Guion(F cambia) {
        std::lock_guard<std::mutex> g(mutex_);
        cambia();
    }

    // The pseudo-terminal's answering function.
    std::string Responde(const std::string& bytes) {
        std::lock_guard<std::mutex> g(mutex_);
        crudo_ += bytes;
        if (modo == Modo::kEco) return bytes;
        if (modo == Modo::kSilencio) return "";
        if (modo == Modo::kBasura) return std::string(bytes.size() + 8, 'U');
        buffer_ += bytes;
        std::string salida;
        PaqueteGarmin p;
        while (Extrae(p)) {
            recibidos_.push_back(p);
            salida += Trata(p);
        }
        return salida;
    }

    // What the program sent, acknowledgements included.
    std::vector<PaqueteGarmin> Recibidos() {
        std::lock_guard<std::mutex> g(mutex_);
        return recibidos_;
    }
    // The packets of one id the program sent.
    std::vector<PaqueteGarmin> Recibidos(int id) {
        std::vector<PaqueteGarmin> r;
        for (const PaqueteGarmin& p : Recibidos())
            if (p.id == id) r.push_back(p);
        return r;
    }

private:
    // One whole frame from the buffer; garbage before a DLE is dropped.
    bool Extrae(PaqueteGarmin& p) {
        for (;;) {
            const size_t inicio = buffer_.find('\x10');
            if (inicio == std::string::npos) {
                buffer_.clear();
                return false;
            }
            buffer_.erase(0, inicio);
            std::string cuerpo;
            size_t i = 1;
            bool completo = false;
            while (i < buffer_.size()) {
                const char c = buffer_[i];
                if (c == '\x10') {
                    if (i + 1 >= buffer_.size()) break;
                    if (buffer_[i + 1] == '\x03') {
                        completo = true;
                        i += 2;
                        break;
                    }
                    if (buffer_[i + 1] != '\x10') break; // broken: resynchronise
                    ++i;
                }
                cuerpo.push_back(c);
                ++i;
            }
            if (!completo) {
                if (i < buffer_.size()) { // a broken frame: skip its DLE and look again
                    buffer_.erase(0, 1);
                    continue;
                }
                return false;
            }
            buffer_.erase(0, i);
            if (cuerpo.size() < 3 || size_t(uint8_t(cuerpo[1])) + 3 != cuerpo.size()) continue;
            p.id = uint8_t(cuerpo[0]);
            p.datos = cuerpo.substr(2, cuerpo.size() - 3);
            return true;
        }
    }

    std::string Acuse(int id) const {
        if (modo == Modo::kAcuseCorto) return TramaGarmin(6, std::string(1, char(id)));
        return AcuseGarmin(id);
    }

    std::string Envia(const PaqueteGarmin& p) {
        ultimo_ = p;
        return TramaGarmin(p.id, p.datos);
    }

    std::string Siguiente() {
        if (cola_.empty()) return "";
        const PaqueteGarmin p = cola_.front();
        cola_.erase(cola_.begin());
        return Envia(p);
    }

    // The count, the records and the end of a transfer.
    void Prepara(const std::vector<PaqueteGarmin>& registros, int comando) {
        cola_.clear();
        cola_.push_back({27, U16Garmin(unsigned(registros.size()))});
        cola_.insert(cola_.end(), registros.begin(), registros.end());
        cola_.push_back({12, U16Garmin(unsigned(comando))});
    }

    std::string Trata(const PaqueteGarmin& p) {
        switch (p.id) {
        case 6:
            return Siguiente();
        case 21:
            return TramaGarmin(ultimo_.id, ultimo_.datos);
        case 254: {
            cola_.clear();
            std::string datos = U16Garmin(unsigned(producto)) + U16Garmin(300) + descripcion + '\0';
            for (const std::string& t : textosProducto)
                datos += t + '\0';
            cola_.push_back({255, productoCrudo.empty() ? datos : productoCrudo});
            for (const std::string& e : extendidos)
                cola_.push_back({248, e + '\0'});
            if (conProtocolos) cola_.push_back({253, protocolos});
            return Acuse(254) + Siguiente();
        }
        case 10: {
            const int comando = p.datos.empty() ? -1 : uint8_t(p.datos[0]);
            std::string s = Acuse(10);
            switch (comando) {
            case 7:
                Prepara(balizas, 7);
                return s + Siguiente();
            case 4:
                Prepara(rutas, 4);
                return s + Siguiente();
            case 6:
                Prepara(tracks, 6);
                return s + Siguiente();
            case 117: {
                Prepara(vueltas, 117);
                while (!cola_.empty())
                    s += Siguiente();
                return s;
            }
            case 14:
                cola_.clear();
                return conSerie ? s + Envia({38, U32Garmin(serie) + std::string(4, '\0')}) : s;
            case 49:
                for (const PaqueteGarmin& q : pvt)
                    s += Envia(q);
                return s;
            case 2:
                return s + Envia(posicion);
            case 5:
                return s + Envia(fecha);
            default:
                return s;
            }
        }
        case 12:
        case 14:
        case 27:
        case 28:
        case 29:
        case 30:
        case 34:
        case 35:
        case 39:
        case 43:
        case 98:
        case 99:
            return Acuse(p.id);
        default:
            return "";
        }
    }

    std::mutex mutex_;
    std::string crudo_;
    std::string buffer_;
    std::vector<PaqueteGarmin> recibidos_;
    std::vector<PaqueteGarmin> cola_;
    PaqueteGarmin ultimo_;
};

} // namespace test_support
