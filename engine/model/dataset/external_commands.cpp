// The data set's answers to the external programming interface's queries and numbered commands on the
// loaded data (the engine interface passes each query text or command on, on the user-interface thread).
//
// Coordinates cross the interface as decimal degrees in the reference datum, longitude first; they are
// kept in the configured datum. A coordinate word must be a whole finite number within range, or the
// query answers "Error:Wrong Parameters" and the command does nothing: a waypoint is never made at a
// place that does not exist. Other numbers that do not parse read as 0.
#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/symbol_cache.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/exchange_points.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/waypoint_access.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace {

// Field numbers asked by the queries and commands.
constexpr double kMsAKmh = 3.6;
// The reference datum of the interface's coordinates.
constexpr int kDatumReferencia = 0;

// Numbered commands of the external interface that reach the data set.
constexpr int kComandoNuevaBaliza = 12;
constexpr int kComandoBorraBaliza = 13;
constexpr int kComandoMueveBaliza = 16;
constexpr int kComandoMensaje = 18;
constexpr int kComandoCierra = 25;
constexpr int kComandoIconoMovil = 31;

constexpr const char* kErrorParametros = "Error:Wrong Parameters";
constexpr const char* kErrorRango = "Error:Out of Range";
constexpr const char* kErrorComando = "Error:Wrong command";

// The words of a text split at every separator (an empty text is one empty word).
std::vector<std::string> Palabras(const std::string& texto, char separador) {
    std::vector<std::string> palabras(1);
    for (char c : texto) {
        if (c == separador)
            palabras.emplace_back();
        else
            palabras.back() += c;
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

// A decimal number that is the whole word (spaces around allowed) and finite.
bool Decimal(const std::string& palabra, double& valor) {
    errno = 0;
    char* fin = nullptr;
    valor = std::strtod(palabra.c_str(), &fin);
    if (fin == palabra.c_str() || errno == ERANGE || !std::isfinite(valor)) return false;
    while (*fin == ' ')
        ++fin;
    return *fin == '\0';
}

// The place of the longitude and latitude words, in the configured datum, with its altitude word (a
// word that does not parse reads as 0). False for a coordinate that is no number or out of range.
bool Lugar(const std::string& lon, const std::string& lat, const std::string& alt, TPuntoCoord& punto, float& altitud) {
    TPuntoReal r;
    if (!Decimal(lon, r.x) || !Decimal(lat, r.y) || std::fabs(r.x) > 180.0 || std::fabs(r.y) > 90.0) return false;
    double a = 0.0;
    if (!Decimal(alt, a)) a = 0.0;
    altitud = float(std::clamp(a, -1.0e6, 1.0e6));
    r.altitude = altitud;
    punto.De_PuntoReal(r);
    punto.Cambia_Sistema(kDatumReferencia, -1);
    return punto.Rellenado();
}

} // namespace

const char* TDatos_Orvandal::EjecutaComandoApi(const char* consulta, DString& respuesta) {
    respuesta = "";
    const std::string texto = consulta ? consulta : "";
    const size_t coma = texto.find(',');
    const std::string palabra = texto.substr(0, coma);
    const std::string argumento = coma == std::string::npos ? std::string() : texto.substr(coma + 1);
    auto* lista = palabra == "5" || palabra == "6" || palabra == "7" ? dynamic_cast<TAccesoBalizas*>(GetBalizasActual())
                                                                     : nullptr;

    if (palabra == "0") {
        respuesta = "hello world!";
    } else if (palabra == "2" || palabra == "3" || palabra == "8") {
        // A fleet without an answer gets the same error as an unknown word rather than an empty reply.
        if (!Flota().ApiQuery(texto.c_str(), respuesta)) respuesta = kErrorComando;
    } else if (palabra == "4") {
        TElementoGPS* actual = GetBalizasActual();
        respuesta.Dsprintf("%d", actual ? actual->TieneHijos() : 0);
    } else if (palabra == "5") {
        const long long indice = Numero(argumento);
        TDatosBaliza b;
        if (lista == nullptr || indice < 0 || indice >= lista->NumBalizas() || !lista->LeeBaliza(int(indice), b)) {
            respuesta = kErrorRango;
        } else {
            TPuntoCoord p = b.punto;
            p.Cambia_Sistema(-1, kDatumReferencia);
            respuesta.Dsprintf("%.8f,%.8f,%.1f,%s,%s,%s", GradosCentroCelda(p.lon), GradosCentroCelda(p.lat),
                               double(b.altitud), b.nombre.c_str(), b.descripcion.c_str(), b.simbolo.c_str());
        }
    } else if (palabra == "6") {
        std::vector<std::string> w = Palabras(argumento, ',');
        TDatosBaliza b;
        if (w.size() < 4 || lista == nullptr || !Lugar(w[0], w[1], w[2], b.punto, b.altitud)) {
            respuesta = kErrorParametros;
        } else {
            w.resize(std::max<size_t>(w.size(), 6));
            b.nombre = w[3].c_str();
            b.descripcion = w[4].c_str();
            b.simbolo = w[5].c_str();
            lista->AnyadeBaliza(b);
            Actu_Rect_Datos(0, 0);
            respuesta = "ok";
        }
    } else if (palabra == "7") {
        if (lista != nullptr) {
            const int indice = lista->BuscaBaliza(argumento.c_str());
            if (indice >= 0) {
                Aparca(lista->SueltaBaliza(indice));
                Actu_Rect_Datos(0, 0);
            }
        }
        respuesta = "ok";
    } else if (palabra == "a") {
        TValCampo valor;
        Retorna_Val_Campo(CAMPO_SIN_FUENTE, valor, TParamsRetValCampo());
        respuesta.Dsprintf("%d", int(valor.AsDouble()));
    } else if (palabra == "b") {
        TValCampo valor;
        double velocidad = 0.0;
        if (Flota().Retorna_Val_Campo_Global2(CAMPO_VELOCIDAD, valor, TParamsRetValCampo()))
            velocidad = valor.AsDouble() * kMsAKmh;
        // A speed the fleet cannot state (NaN, or beyond what an int holds) reads as 0.
        if (!std::isfinite(velocidad) || std::fabs(velocidad) > 2.0e9) velocidad = 0.0;
        respuesta.Dsprintf("%d", int(velocidad));
    } else if (!EjecutaComandoApiExtra(texto.c_str(), respuesta)) {
        respuesta = kErrorComando;
    }
    return respuesta.c_str();
}

void TDatos_Orvandal::Ejecuta_Comando_Externo(int numero, const char* argumento) {
    const std::string texto = argumento ? argumento : "";
    switch (numero) {
    case kComandoNuevaBaliza: {
        // name, description, longitude, latitude, altitude [, symbol [, alarm radius]]
        std::vector<std::string> w = Palabras(texto, ',');
        auto* lista = dynamic_cast<TAccesoBalizas*>(GetBalizasActual());
        TDatosBaliza b;
        if (w.size() < 5 || lista == nullptr || !Lugar(w[2], w[3], w[4], b.punto, b.altitud)) break;
        w.resize(std::max<size_t>(w.size(), 7));
        b.nombre = w[0].c_str();
        b.descripcion = w[1].c_str();
        b.simbolo = w[5].c_str();
        b.radio_alarma = uint16_t(std::clamp<long long>(Numero(w[6]), 0, UINT16_MAX));
        lista->AnyadeBaliza(b);
        Actu_Rect_Datos(0, 0);
        break;
    }
    case kComandoBorraBaliza: {
        auto* lista = dynamic_cast<TAccesoBalizas*>(GetBalizasActual());
        const int indice = lista ? lista->BuscaBaliza(texto.c_str()) : -1;
        if (indice < 0) break;
        Aparca(lista->SueltaBaliza(indice));
        Actu_Rect_Datos(0, 0);
        break;
    }
    case kComandoMueveBaliza: {
        // name, longitude, latitude, altitude
        const std::vector<std::string> w = Palabras(texto, ',');
        auto* lista = dynamic_cast<TAccesoBalizas*>(GetBalizasActual());
        TPuntoCoord punto;
        float altitud = 0.0f;
        if (w.size() != 4 || lista == nullptr || !Lugar(w[1], w[2], w[3], punto, altitud)) break;
        if (lista->MueveBaliza(lista->BuscaBaliza(w[0].c_str()), punto, altitud)) Actu_Rect_Datos(0, 0);
        break;
    }
    case kComandoMensaje: {
        // ignored | text | caption | style | value; missing words are empty texts and 0.
        std::vector<std::string> w = Palabras(texto, '|');
        w.resize(std::max<size_t>(w.size(), 5));
        MessageBox(w[1].c_str(), w[2].c_str(), uint32_t(Numero(w[3])), int(Numero(w[4])), nullptr);
        break;
    }
    case kComandoCierra:
        if (funcion_cierra_ != nullptr) funcion_cierra_(contexto_cierra_);
        break;
    case kComandoIconoMovil: {
        // mobile name, icon file: a file of that name, else a symbol of the moving-map icon pack.
        const std::vector<std::string> w = Palabras(texto, ',');
        if (w.size() < 2 || w[1].empty()) break;
        TElementoGPS* movil = Flota().MovilPorNombre(w[0].c_str());
        if (movil == nullptr) break;
        const bool existe =
            orvan_platform::IsRegularFile(w[1].c_str()) ||
            CacheBMP::GetPackSymbol(Config().dir_icons_movingmap_3.d_str().c_str(), w[1].c_str()) != nullptr;
        if (!existe) break;
        TValCampo icono;
        icono.SetString(w[1].c_str());
        DString error;
        movil->Modifica_Campo_Global2(CAMPO_ICONO_MOVIL, icono, error);
        break;
    }
    default:
        break;
    }
}
