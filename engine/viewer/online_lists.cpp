// The online features' texts (online_lists.h): every count, part and number of a reply is checked before
// it is used, and names from the server never leave the folder they are meant for.
#include "viewer/online_lists.h"

#include <cerrno>
#include <cstdlib>

#include "base/time_values.h"

namespace {

// The channel reply is cut on this two-character mark as a whole, so a lone line feed does not end
// a line there. The demo lists cut on either character instead.
constexpr const char* kSeparadorCanales = "\r\n";
constexpr const char* kFecha = "fecha=";
constexpr int kPartesFichero = 4;
// The two limits meet at the same count although they are tested differently: up to 16384 bytes
// inclusive, then below 16385 Kb.
constexpr int64_t kLimiteBytes = 16384;
constexpr int64_t kLimiteKb = 16385;
constexpr const char* kProductoDemo = "Sarvik_iphone";

struct TPrefijoDemo {
    const char* prefijo;
    TCarpetaDemo carpeta;
};
// Each prefix ends in a slash, so "/documents/MapsOld/x" matches none of them.
constexpr TPrefijoDemo kPrefijosDemo[] = {
    {"/documents/Maps/", TCarpetaDemo::kMapas},
    {"/documents/Radars/", TCarpetaDemo::kRadares},
    {"/documents/Data/", TCarpetaDemo::kDatos},
};

// With una_sola_marca the whole of separadores is one mark and must not be empty, or the search
// would never advance; without it each of its characters cuts. Empty parts are kept, so "a||b" cut
// on "|" gives "a", "" and "b". The result holds at least one part even for an empty text, which
// is why callers may take element 0 unchecked.
std::vector<std::string> Parte(const std::string& texto, const std::string& separadores, bool una_sola_marca) {
    std::vector<std::string> partes;
    size_t desde = 0;
    for (;;) {
        const size_t en = una_sola_marca ? texto.find(separadores, desde) : texto.find_first_of(separadores, desde);
        if (en == std::string::npos) {
            partes.push_back(texto.substr(desde));
            return partes;
        }
        partes.push_back(texto.substr(desde, en - desde));
        desde = en + (una_sola_marca ? separadores.size() : 1);
    }
}

// A whole decimal number (optional sign, digits only); false for anything else or out of range.
bool Numero(const std::string& texto, int64_t& valor) {
    // Nineteen characters, sign included, still let through values too large for 64 bits; strtoll
    // reports those through errno.
    if (texto.empty() || texto.size() > 19) return false;
    size_t i = texto[0] == '-' || texto[0] == '+' ? 1 : 0;
    if (i == texto.size()) return false;
    for (size_t j = i; j < texto.size(); ++j)
        if (texto[j] < '0' || texto[j] > '9') return false;
    // strtoll sets errno only on failure, so an old value must be cleared first. On overflow valor
    // has already been overwritten when false is returned.
    errno = 0;
    valor = std::strtoll(texto.c_str(), nullptr, 10);
    return errno == 0;
}

} // namespace

// Percent-encodes byte by byte: "a b" becomes "a%20b", and each byte of a multi-byte character
// gets its own escape. Null gives an empty text.
std::string Codifica_Valor_Url(const char* texto) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char* p = texto ? texto : ""; *p; ++p) {
        // As a signed char, a byte above 0x7F would be negative and index outside kHex.
        const auto c = static_cast<unsigned char>(*p);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Header, line count, date and clock are checked in that order before any channel is stored, so a
// false return leaves canales empty and the reason in error. On success error is not touched.
bool Lee_Lista_Canales(const std::string& respuesta, int64_t ahora, std::vector<TCanalBroadcast>& canales,
                       std::string& error) {
    canales.clear();
    const std::vector<std::string> lineas = Parte(respuesta, kSeparadorCanales, true);
    if (lineas[0] != kCabeceraCanales) {
        error = std::string(kErrorListaCanales) + " wrong version";
        return false;
    }
    if (lineas.size() < 2) {
        error = kErrorListaCanales;
        return false;
    }
    int64_t servidor = 0;
    if (lineas[1].rfind(kFecha, 0) != 0 ||
        !Numero(lineas[1].substr(std::char_traits<char>::length(kFecha)), servidor)) {
        error = std::string(kErrorListaCanales) + " wrong date";
        return false;
    }
    // Subtracting the smaller from the larger makes the limit work for a clock that is ahead as
    // well as behind; a difference equal to the limit passes.
    const int64_t diferencia = servidor > ahora ? servidor - ahora : ahora - servidor;
    if (diferencia > kDiferenciaHoraCanalesSegs) {
        TTempsUTC hora;
        hora.SetSegs1970(double(servidor));
        DString texto;
        hora.A_str_dd_mmm_aaaa_Hora(texto);
        error = std::string(kErrorHoraCanales) + texto.c_str();
        return false;
    }
    for (size_t i = 2; i < lineas.size(); ++i) {
        const std::vector<std::string> partes = Parte(lineas[i], "|", true);
        // This also drops the empty part left after a final line break. Fields past the second are
        // ignored.
        if (partes.size() < 2) continue;
        canales.push_back({partes[0], partes[1]});
    }
    return true;
}

// Two channels with ids 7 and 9 and privado 1 give "2,1,7,9,"; the trailing comma stays.
std::string Texto_Peticion_Canales(const std::vector<TCanalBroadcast>& canales, int privado) {
    std::string t = std::to_string(canales.size()) + "," + std::to_string(privado) + ",";
    for (const TCanalBroadcast& c : canales)
        t += c.id + ",";
    return t;
}

// Cutting on either character makes an empty line inside every "\r\n"; dropping the empty ones
// lets both line endings work and keeps positions equal to entry numbers.
std::vector<std::string> Lineas_Demo(const std::string& respuesta) {
    std::vector<std::string> lineas;
    for (std::string& l : Parte(respuesta, "\r\n", false))
        if (!l.empty()) lineas.push_back(std::move(l));
    return lineas;
}

int Comprueba_Lista_Demo(const std::vector<std::string>& lineas) {
    // The start mark, one entry and the end mark are the least a list can have.
    if (lineas.size() < 3) return kErrorDemoListaVacia;
    if (lineas.front() != kInicioDatosDemo || lineas.back() != kFinDatosDemo) return kErrorDemoListaMarcas;
    return 0;
}

// Divisions round down: 16385 bytes show as "16 Kb", and 16385 Kb as "16 Mb".
std::string Texto_Tamanyo_Demo(int64_t bytes) {
    if (bytes < 0) bytes = 0;
    if (bytes <= kLimiteBytes) return std::to_string(bytes) + " bytes";
    const int64_t kb = bytes / 1024;
    if (kb < kLimiteKb) return std::to_string(kb) + " Kb";
    return std::to_string(bytes / 1048576) + " Mb";
}

std::string Texto_Entrada_Demo(const std::string& linea) {
    const std::vector<std::string> partes = Parte(linea, "|", true);
    const std::string nombre = partes.size() > 1 ? partes[1] : partes[0];
    int64_t bytes = 0;
    // An overflowing number leaves a clamped value in bytes, hence the reset to 0.
    if (partes.size() > 2 && !Numero(partes[2], bytes)) bytes = 0;
    return nombre + " (" + Texto_Tamanyo_Demo(bytes) + ")";
}

int Tipo_Elegido_Demo(const std::string& respuesta, int indice, std::string& tipo) {
    const std::vector<std::string> lineas = Lineas_Demo(respuesta);
    if (indice < 0 || size_t(indice) + 1 >= lineas.size()) return kErrorDemoEleccion;
    const std::string primera = Parte(lineas[size_t(indice) + 1], "|", true)[0];
    const std::vector<std::string> partes = Parte(primera, "=", true);
    int64_t numero = 0;
    if (partes.size() != 2 || !Numero(partes[0], numero) || numero != indice + 1 || partes[1].empty())
        return kErrorDemoEleccion;
    tipo = partes[1];
    return 0;
}

// Returns -1 with the server's own text in error_servidor, which is written only in that case. A
// line with the wrong number of parts does not stop the reading: it is stored with what it has,
// its count in partes, and linea_mala is set.
int Lee_Ficheros_Demo(const std::string& respuesta, std::vector<TFicheroDemo>& ficheros, std::string& error_servidor,
                      bool& linea_mala) {
    ficheros.clear();
    linea_mala = false;
    if (respuesta.rfind(kErrorServidorDemo, 0) == 0) {
        error_servidor = respuesta.substr(std::char_traits<char>::length(kErrorServidorDemo));
        return -1;
    }
    const std::vector<std::string> lineas = Lineas_Demo(respuesta);
    if (lineas.size() < 3) return kErrorDemoFicherosCorto;
    if (lineas.front() != kInicioDatosDemo || lineas.back() != kFinDatosDemo) return kErrorDemoFicherosMarcas;
    for (size_t i = 1; i + 1 < lineas.size(); ++i) {
        const std::vector<std::string> partes = Parte(lineas[i], "=|", false);
        TFicheroDemo f;
        f.partes = int(partes.size());
        if (f.partes != kPartesFichero) linea_mala = true;
        if (partes.size() > 1) f.ruta = partes[1];
        if (partes.size() > 2) f.direccion = partes[2];
        if (partes.size() > 3) f.nombre = partes[3];
        ficheros.push_back(std::move(f));
    }
    return 0;
}

// "/documents/Maps/Spain\North/" gives kMapas with "Spain/North"; a bare prefix gives the folder
// itself with an empty subcarpeta. On a refusal subcarpeta stays empty, since it is filled only
// after every part has passed.
TCarpetaDemo Carpeta_Demo(const std::string& ruta, std::string& subcarpeta) {
    subcarpeta.clear();
    for (const TPrefijoDemo& p : kPrefijosDemo) {
        if (ruta.rfind(p.prefijo, 0) != 0) continue;
        const std::string resto = ruta.substr(std::char_traits<char>::length(p.prefijo));
        if (!resto.empty() && (resto[0] == '/' || resto[0] == '\\')) return TCarpetaDemo::kNinguna;
        const std::vector<std::string> partes = Parte(resto, "/\\", false);
        for (size_t i = 0; i < partes.size(); ++i) {
            const std::string& parte = partes[i];
            const bool ultima = i + 1 == partes.size();
            if (parte.empty()) {
                if (ultima) continue; // a trailing separator
                return TCarpetaDemo::kNinguna;
            }
            // ".." would climb out of the folder, and a colon could name a drive.
            if (parte == "." || parte == ".." || parte.find(':') != std::string::npos) return TCarpetaDemo::kNinguna;
            // Unsigned, so that bytes of accented letters do not count as negative and get refused
            // as control characters.
            for (unsigned char c : parte)
                if (c < 0x20) return TCarpetaDemo::kNinguna;
        }
        subcarpeta = resto;
        for (char& c : subcarpeta)
            if (c == '\\') c = '/';
        while (!subcarpeta.empty() && subcarpeta.back() == '/')
            subcarpeta.pop_back();
        return p.carpeta;
    }
    return TCarpetaDemo::kNinguna;
}

bool Nombre_Fichero_Demo_Valido(const std::string& nombre) {
    if (nombre.empty() || nombre == "." || nombre == "..") return false;
    for (unsigned char c : nombre)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20) return false;
    return true;
}

// The three text values are encoded, so an "&" or "=" inside one cannot start another parameter.
// The last value goes without a key.
std::string Parametros_Demo(int version, int idioma, const char* tipo, const char* dispositivo, const char* aleatorio) {
    std::string t = "/?version=" + std::to_string(version) + "&Device_product=" + kProductoDemo +
                    "&lang=" + std::to_string(idioma) + "&tipo=" + Codifica_Valor_Url(tipo) +
                    "&devid=" + Codifica_Valor_Url(dispositivo) + "&iphoneproduct=&" + Codifica_Valor_Url(aleatorio);
    return t;
}

// "M12,hola|3" gives letra M, id 12, mensaje "hola" and opcion "3". The bar is cut first, so a
// comma after it belongs to opcion, which may be filled even when false is returned.
bool Lee_Notificacion_Amigo(const std::string& texto, TNotificacionAmigo& n) {
    n = TNotificacionAmigo();
    const size_t barra = texto.find('|');
    const std::string principal = texto.substr(0, barra);
    if (barra != std::string::npos) n.opcion = texto.substr(barra + 1);
    if (principal.size() <= 1) return false;
    const size_t coma = principal.find(',');
    const std::string cabeza = principal.substr(0, coma);
    if (cabeza.empty()) return false; // no letter before the message
    if (coma != std::string::npos) n.mensaje = principal.substr(coma + 1);
    n.letra = cabeza[0];
    // strtol stops at the first non-digit and gives 0 when there is none to read, so "M,hola" has
    // id 0.
    n.id = int32_t(std::strtol(cabeza.c_str() + 1, nullptr, 10));
    return true;
}

// "<12ab 34cd>" becomes "12ab34cd".
std::string Limpia_Token_Push(const std::string& token) {
    std::string t;
    for (char c : token)
        if (c != '<' && c != '>' && c != ' ') t += c;
    return t;
}

std::string Parametros_Actualizacion(const char* dispositivo, const char* version, int idioma, const char* programa,
                                     const char* plataforma, const std::string& token) {
    std::string t = "devid=";
    // Appending a null pointer to a std::string is undefined, so null texts become empty values
    // and their keys stay in place.
    t += dispositivo ? dispositivo : "";
    t += "&ver=";
    t += version ? version : "";
    t += "&lang=" + std::to_string(idioma) + "&soft=";
    t += programa ? programa : "";
    t += "&ptf=";
    t += plataforma ? plataforma : "";
    t += "&bdn=&tkpush=" + Limpia_Token_Push(token);
    return t;
}
