// The answers of the live tracking service (tracking_protocol.h): the login answer, the records of the
// state and positions answers, the fixed-column position record and property items.
//
// An answer is a text of pieces separated by "&", CR or LF. The first is a name=value pair ("STATUS=OK",
// "ERROR=<code>"); each further piece is a record whose first letter says what it is:
//
// | letter | record                                                                    |
// |--------|---------------------------------------------------------------------------|
// | A      | the rest is the identifier of the mobile the following records belong to  |
// | B      | a position in fixed columns (below)                                       |
// | C      | a text property: "PRMLP:X907=" and the rest                               |
// | D      | an alarm on the newest record: kind in 2 hex digits, then a hex value     |
// | F      | the server time, seconds since 2000-01-01 UTC (every answer carries one)   |
// | G      | the poll interval in seconds (never below the configured one)             |
// | M      | a message: the rest is the mobile's description                           |
// | X, Y   | a property item: "PRMLP:" and the whole piece                             |
//
// Position record, columns from 0 at the letter; at least 41 characters, only the first 43 read:
//
// | columns  | content                                                 |
// |----------|---------------------------------------------------------|
// | 1 - 10   | not used                                                |
// | 11 - 20  | fix time, seconds since 2000-01-01 00:00:00 UTC         |
// | 21       | "N" or "S"                                              |
// | 22 - 28  | latitude, units of 0.00001 degree                       |
// | 29       | "E" or "W"                                              |
// | 30 - 37  | longitude, units of 0.00001 degree                      |
// | 38 - 42  | altitude, metres (up to the end of the piece)           |
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/program_log.h"
#include "gps/gps_state.h"
#include "gps/protocols/tracking_protocol.h"

namespace {

constexpr size_t kLargoMinimoB = 41;
constexpr size_t kLargoMaximoB = 43;
// A D piece of this length or shorter carries no value.
constexpr size_t kLargoMinimoD = 6;
// The property prefix of the records the mobile applies to itself.
constexpr const char* kPrefijoPropiedad = "PRMLP:";
constexpr const char* kPropiedadTexto = "PRMLP:X907=";

std::string SinBlancos(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

// The decimal integer of columns [desde, hasta) of s (hasta clipped to the end); false when the field
// holds no digits or something other than blanks, a sign and digits.
bool Campo(const std::string& s, size_t desde, size_t hasta, int64_t& valor) {
    if (hasta > s.size()) hasta = s.size();
    if (desde >= hasta) return false;
    size_t i = desde;
    while (i < hasta && s[i] == ' ')
        ++i;
    bool negativo = false;
    if (i < hasta && (s[i] == '-' || s[i] == '+')) negativo = s[i++] == '-';
    int64_t v = 0;
    size_t digitos = 0;
    for (; i < hasta && s[i] >= '0' && s[i] <= '9'; ++i, ++digitos) {
        if (v > (INT64_MAX - (s[i] - '0')) / 10) return false; // past 64 bits
        v = v * 10 + (s[i] - '0');
    }
    while (i < hasta && s[i] == ' ')
        ++i;
    if (digitos == 0 || i != hasta) return false;
    valor = negativo ? -v : v;
    return true;
}

// The integer of a text, as the service writes its numbers; false for anything else or out of range.
bool Entero(const std::string& s, int64_t& valor) {
    const std::string t = SinBlancos(s);
    return Campo(t, 0, t.size(), valor) && valor >= INT32_MIN && valor <= int64_t(UINT32_MAX);
}

} // namespace

std::vector<std::string> TProtocolo_QWL::Separa(const std::string& texto, const char* separadores) {
    std::vector<std::string> piezas;
    size_t inicio = 0;
    for (size_t i = 0; i <= texto.size(); ++i)
        if (i == texto.size() || std::strchr(separadores, texto[i]) != nullptr) {
            if (i > inicio) piezas.push_back(texto.substr(inicio, i - inicio));
            inicio = i + 1;
        }
    return piezas;
}

DString TProtocolo_QWL::Texto_Error(int codigo) {
    switch (codigo) {
    case 404:
        return "404 NO SE HA PODIDO INTRODUCIR LA SESSION O ESTA REPETIDO";
    case 405:
        return "405 EL CLIENTE NO ESTA EN LA BASE DE DATOS";
    case 406:
        return "406 LA AUTENTICACION NO ES CORRECTA";
    case 407:
        return "407 ERROR NO SE PUDO ACTUALIZAR EL DESLOGUEO";
    case 408:
        return "408 ERROR no se entraron todos los datos de entrada para desloguear";
    case 409:
        return "409 NO SE PUSO SESSION_ID que este abierta";
    case 411:
        return "411 NO SE HA PODIDO ELIMINAR SESIONES ANTERIORES";
    case 420:
        return "420 SESION FINALIZADA POR FALTA DE PETICIONES";
    case 500:
        return "500 Internal server error";
    default:
        break;
    }
    DString t("Unknown error: ");
    t << codigo;
    return t;
}

bool TProtocolo_QWL::Lee_Item_Propiedad(const char* item, int& campo, DString& valor, bool prefijado) {
    if (item == nullptr) return false;
    const size_t salto = prefijado ? std::strlen(kPrefijoPropiedad) + 1 : 1;
    const size_t largo = std::strlen(item);
    if (largo < salto) return false;
    if (prefijado && std::strncmp(item, kPrefijoPropiedad, std::strlen(kPrefijoPropiedad)) != 0) return false;
    const std::string resto(item + salto);
    const size_t igual = resto.find('=');
    if (igual == std::string::npos) return false;
    int64_t n = 0;
    if (!Campo(resto, 0, igual, n) || n < INT32_MIN || n > INT32_MAX) return false;
    campo = int(n);
    valor = resto.substr(igual + 1).c_str();
    return true;
}

bool TProtocolo_QWL::Lee_Posicion(const std::string& entrada, TDatosGPSActual& datos) {
    if (entrada.size() < kLargoMinimoB) return false;
    const std::string pieza = entrada.substr(0, kLargoMaximoB);
    int64_t segundos = 0, lat = 0, lon = 0, alt = 0;
    if (!Campo(pieza, 11, 21, segundos) || !Campo(pieza, 22, 29, lat) || !Campo(pieza, 30, 38, lon) ||
        !Campo(pieza, 38, pieza.size(), alt))
        return false;
    if (pieza[21] == 'S')
        lat = -lat;
    else if (pieza[21] != 'N')
        return false;
    if (pieza[29] == 'W')
        lon = -lon;
    else if (pieza[29] != 'E')
        return false;
    if (segundos < 0) return false;
    const double lat_g = double(lat) * 1e-5, lon_g = double(lon) * 1e-5;
    if (std::fabs(lat_g) > 90.0 || std::fabs(lon_g) > 180.0) return false;
    TPuntoCoord punto;
    punto.De_Doubles(lon_g, lat_g);
    punto.altitude = float(alt);
    punto.Cambia_Sistema(0, -1);
    if (!punto.Rellenado()) return false;
    TTempsUTC hora;
    hora.SetSegs1970(double(segundos) + double(kEpoca2000));
    if (!hora.Es_Valido()) return false;
    datos.posicion = punto;
    datos.hora = hora;
    datos.horaValida = true;
    datos.fechaValida = true;
    datos.fixValido = true;
    datos.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
    return true;
}

bool TProtocolo_QWL::Lee_Login(const std::string& respuesta, const std::string& url, DString& error) {
    {
        std::lock_guard<std::mutex> l(cerrojo_);
        loginId_ = "";
    }
    servidorTiempo_ = 0;
    DString sesion;
    for (const std::string& p : Separa(respuesta, "&")) {
        const std::string pieza = SinBlancos(p);
        if (pieza.empty()) continue;
        const size_t igual = pieza.find('=');
        if (igual == std::string::npos) {
            error = kErrorParseLogin;
            return false;
        }
        const std::string nombre = pieza.substr(0, igual), valor = pieza.substr(igual + 1);
        if (nombre == "ERROR") {
            int64_t codigo = 0;
            error = Texto_Error(Entero(valor, codigo) ? int(codigo) : -1);
            Registra_Error(kErrorLoginRespuesta, url, respuesta, error.c_str());
            return false;
        }
        if (nombre == "SESSION_ID") sesion = valor.c_str();
    }
    if (sesion.IsEmpty()) {
        error = kErrorSinSession;
        return false;
    }
    std::lock_guard<std::mutex> l(cerrojo_);
    loginId_ = sesion;
    return true;
}

bool TProtocolo_QWL::Lee_Respuesta(const std::vector<std::string>& piezas, VectorP<TDatosGPSActual>& lista,
                                   DString& error) {
    DString identificador;
    bool hay_f = false;
    bool primero = true;
    const DString corto = GetNombreCorto();
    // Each added record: the single record the reader holds is replaced by the first one.
    auto anyade = [&](std::unique_ptr<TDatosGPSActual> r) {
        if (primero && lista.Count() == 1) lista.Vacia(true);
        primero = false;
        r->protocolo = corto;
        r->identificador = identificador;
        lista.Inserta(r.release());
    };
    auto registro_propiedad = [&]() {
        auto r = std::make_unique<TDatosGPSActual>();
        r->tomable = false;
        r->fixValido = true;
        r->estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
        return r;
    };
    for (size_t i = 1; i < piezas.size(); ++i) {
        const std::string& pieza = piezas[i];
        if (pieza.empty()) continue;
        const std::string resto = pieza.substr(1);
        switch (pieza[0]) {
        case 'A':
            identificador = resto.c_str();
            break;
        case 'B': {
            auto r = std::make_unique<TDatosGPSActual>();
            if (Lee_Posicion(pieza, *r)) anyade(std::move(r));
            break;
        }
        case 'C': {
            auto r = registro_propiedad();
            DString p(kPropiedadTexto);
            p << resto.c_str();
            r->propiedades = p;
            anyade(std::move(r));
            break;
        }
        case 'D': {
            if (pieza.size() <= kLargoMinimoD || lista.Count() == 0) break;
            char* fin = nullptr;
            const std::string tipo_txt = pieza.substr(1, 2);
            const long tipo = std::strtol(tipo_txt.c_str(), &fin, 16);
            if (fin != tipo_txt.c_str() + tipo_txt.size()) break;
            const std::string valor_txt = pieza.substr(3);
            const unsigned long long valor = std::strtoull(valor_txt.c_str(), &fin, 16);
            if (fin == valor_txt.c_str() || valor > UINT32_MAX) break;
            DString d(tipo == 0 ? "Panic" : tipo == 1 ? "Puerta" : "Other");
            d << " " << int64_t(valor);
            TDatosGPSActual* ultimo = lista.Ultimo();
            ultimo->descripcion = d;
            ultimo->estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
            break;
        }
        case 'F': {
            int64_t t = 0;
            if (Entero(resto, t) && t >= 0 && t <= int64_t(UINT32_MAX)) {
                servidorTiempo_ = uint32_t(t);
                hay_f = true;
            }
            break;
        }
        case 'G': {
            int64_t g = 0;
            if (Entero(resto, g) && g > 0) intervalo_ = std::max<uint32_t>(intervaloMin_, uint32_t(g));
            break;
        }
        case 'M': {
            auto r = registro_propiedad();
            r->descripcion = resto.c_str();
            anyade(std::move(r));
            break;
        }
        case 'X':
        case 'Y': {
            auto r = registro_propiedad();
            DString p(kPrefijoPropiedad);
            p << pieza.c_str();
            r->propiedades = p;
            anyade(std::move(r));
            break;
        }
        default:
            break;
        }
    }
    if (!hay_f) {
        error = kErrorSinF;
        return false;
    }
    return true;
}

void TProtocolo_QWL_Broadcast::Recorta(VectorP<TDatosGPSActual>& lista, double limite) {
    VectorP<TDatosGPSActual> apartados(5, 5, true);
    for (int i = lista.Count() - 1; i >= 0 && lista.Count() > 1; --i) {
        TDatosGPSActual* r = lista[i];
        if (r->hora.Segs1970() < limite) {
            lista.Extrae(i);
            apartados.Inserta(r, 0);
        }
    }
    while (apartados.Count() > 0) {
        TDatosGPSActual* r = apartados[0];
        apartados.Extrae(0);
        bool vuelve = false;
        if (!r->propiedades.IsEmpty() || !r->descripcion.IsEmpty())
            for (int j = 0; j < lista.Count() && !vuelve; ++j)
                vuelve = lista[j]->identificador == r->identificador;
        if (vuelve)
            lista.Inserta(r);
        else
            delete r;
    }
}
