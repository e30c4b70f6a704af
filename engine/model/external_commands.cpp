// The data set's answers to the external programming interface's queries on the loaded data (the
// engine interface passes each query text on, on the user-interface thread).
#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/data_set.h"
#include "model/field_values.h"

namespace {

// Field numbers asked by the queries.
constexpr int kCampoVelocidad = 99; // the fleet's speed in metres per second
constexpr int kCampoSinFuente = 218;
constexpr double kMsAKmh = 3.6;

// Numbered commands of the external interface that reach the data set.
constexpr int kComandoMensaje = 18;
constexpr int kComandoCierra = 25;

// The words of a text split at every separator (an empty text is one empty word).
std::vector<std::string> Palabras(const char* texto, char separador) {
    std::vector<std::string> palabras(1);
    for (const char* c = texto ? texto : ""; *c; ++c) {
        if (*c == separador)
            palabras.emplace_back();
        else
            palabras.back() += *c;
    }
    return palabras;
}

// A whole number of a command word; a word that does not parse (or overflows) reads as 0.
long long Numero(const std::string& palabra) {
    errno = 0;
    char* fin = nullptr;
    const long long n = std::strtoll(palabra.c_str(), &fin, 0);
    return errno == 0 && fin != palabra.c_str() ? n : 0;
}

} // namespace

const char* TDatos_Orvandal::EjecutaComandoApi(const char* consulta, DString& respuesta) {
    respuesta = "";
    const std::string texto = consulta ? consulta : "";
    const std::string palabra = texto.substr(0, texto.find(','));

    if (palabra == "0") {
        respuesta = "hello world!";
    } else if (palabra == "2" || palabra == "3" || palabra == "8") {
        // A fleet without an answer gets the same error as an unknown word rather than an empty reply.
        if (!Flota().ApiQuery(texto.c_str(), respuesta)) respuesta = "Error:Wrong command";
    } else if (palabra == "4") {
        TElementoGPS* lista = GetBalizasActual();
        respuesta.Dsprintf("%d", lista ? lista->TieneHijos() : 0);
    } else if (palabra == "a") {
        TValCampo valor;
        Retorna_Val_Campo(TEnumCampo(kCampoSinFuente), valor, TParamsRetValCampo());
        respuesta.Dsprintf("%d", int(valor.AsDouble()));
    } else if (palabra == "b") {
        TValCampo valor;
        double velocidad = 0.0;
        if (Flota().Retorna_Val_Campo_Global2(TEnumCampo(kCampoVelocidad), valor, TParamsRetValCampo()))
            velocidad = valor.AsDouble() * kMsAKmh;
        // A speed the fleet cannot state (NaN, or beyond what an int holds) reads as 0.
        if (!std::isfinite(velocidad) || std::fabs(velocidad) > 2.0e9) velocidad = 0.0;
        respuesta.Dsprintf("%d", int(velocidad));
    } else if (!EjecutaComandoApiExtra(texto.c_str(), respuesta)) {
        respuesta = "Error:Wrong command";
    }
    return respuesta.c_str();
}

void TDatos_Orvandal::Ejecuta_Comando_Externo(int numero, const char* argumento) {
    switch (numero) {
    case kComandoMensaje: {
        // ignored | text | caption | style | value; missing words are empty texts and 0.
        std::vector<std::string> w = Palabras(argumento, '|');
        w.resize(std::max<size_t>(w.size(), 5));
        MessageBox(w[1].c_str(), w[2].c_str(), uint32_t(Numero(w[3])), int(Numero(w[4])), nullptr);
        break;
    }
    case kComandoCierra:
        if (funcion_cierra_ != nullptr) funcion_cierra_(contexto_cierra_);
        break;
    default:
        break;
    }
}
