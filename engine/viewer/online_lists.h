// The texts the device viewer exchanges with the maker's web services for its online features: the
// broadcast channel list, the demonstration-data lists and their file lines, the friend notification
// text and the update request's parameters. Pure functions over the received or sent text, so that each
// rule is tested and fuzzed alone; the requests themselves are in broadcast_channels.cpp,
// demo_data.cpp and friend_notifications.cpp.
//
// Channel list (reply of web address kind 23), lines split at "\r\n":
//   1        "channel_list_version=2"
//   2        "fecha=" and the server time, seconds since 1970 UTC
//   3...     channel id "|" channel name; lines with fewer than two parts are skipped
// Demonstration lists (replies of kind 19), lines split at "\n" and "\r" (empty lines dropped):
//   first    "START=Orvandal SarvikData"
//   list     n "=" kind "|" display name "|" size in bytes        (n counts from 1)
//   files    number, remote path, address, file name: four parts separated by "=" or "|"
//   last     "END=Orvandal SarvikData"
//   A reply that starts with "ERROR=" carries an error text instead.
// Friend notification: letter B, C, D or E, the friend id, optionally "," and a message, optionally "|"
// and an option ("actv=1": ask first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/dstring.h"

// Percent-encodes everything but the unreserved characters of a query value: a value never adds a parameter.
std::string Codifica_Valor_Url(const char* texto);

// ---- Broadcast channels

struct TCanalBroadcast {
    std::string id;
    std::string nombre;
};

// The server time may differ from the device's by this much.
constexpr int64_t kDiferenciaHoraCanalesSegs = 600;
constexpr const char* kCabeceraCanales = "channel_list_version=2";
constexpr const char* kErrorListaCanales = "Error downloading index chanels from Internet.";
constexpr const char* kErrorHoraCanales = "This PDA seems to have an incorrect time/date. The server time is this: ";
constexpr const char* kIdCanalPrivado = "privatelogin";
constexpr const char* kNombreCanalPrivado = "Private Channels";

// Reads the channel list; false with the error text the user is shown. ahora: the device's UTC time.
bool Lee_Lista_Canales(const std::string& respuesta, int64_t ahora, std::vector<TCanalBroadcast>& canales,
                       std::string& error);
// The pending request text of the channel choice: count, private index, and every id followed by ",".
std::string Texto_Peticion_Canales(const std::vector<TCanalBroadcast>& canales, int privado);

// ---- Demonstration data

constexpr const char* kInicioDatosDemo = "START=Orvandal SarvikData";
constexpr const char* kFinDatosDemo = "END=Orvandal SarvikData";
constexpr const char* kErrorServidorDemo = "ERROR=";
// Error numbers of the damaged replies (language text H262 formatted with the number).
enum : int {
    kErrorDemoFicherosCorto = 1,
    kErrorDemoFicherosMarcas = 2,
    kErrorDemoLineaFichero = 3,
    kErrorDemoListaCorta = 4,
    kErrorDemoListaVacia = 5,
    kErrorDemoListaMarcas = 6,
    kErrorDemoEleccion = 7,
};
// Remote paths of the files that lie outside the three data folders are passed over.
enum class TCarpetaDemo { kNinguna, kMapas, kRadares, kDatos };

// The reply's lines (empty ones dropped).
std::vector<std::string> Lineas_Demo(const std::string& respuesta);
// 0 when the list has its start and end lines and something between; else the error number (5 or 6).
int Comprueba_Lista_Demo(const std::vector<std::string>& lineas);
// "16384 bytes", "17 Kb", "16 Mb".
std::string Texto_Tamanyo_Demo(int64_t bytes);
// A list line's display text: the name, " (", the size and its unit, ")".
std::string Texto_Entrada_Demo(const std::string& linea);
// The kind of entry i of a kept list reply; 0, or kErrorDemoEleccion.
int Tipo_Elegido_Demo(const std::string& respuesta, int indice, std::string& tipo);

struct TFicheroDemo {
    std::string ruta;      // remote path
    std::string direccion; // download address
    std::string nombre;    // file name
    int partes = 0;        // parts the line had (4 when whole)
};
// Reads a files reply: 0 with the file lines, -1 with the server's error text, or 1 / 2. A line that
// does not have four parts is kept as far as it goes and sets linea_mala.
int Lee_Ficheros_Demo(const std::string& respuesta, std::vector<TFicheroDemo>& ficheros, std::string& error_servidor,
                      bool& linea_mala);
// The folder of a remote path by its prefix, and the subfolder after it ("" none). kNinguna for other
// prefixes and for a subfolder that names "..", an absolute part or an empty part.
TCarpetaDemo Carpeta_Demo(const std::string& ruta, std::string& subcarpeta);
// A file name the server may give: not empty, no separators, not "." or "..", no control bytes.
bool Nombre_Fichero_Demo_Valido(const std::string& nombre);
// The request's parameters after the address: version, product, language, kind, device id, an empty
// product and 18 random characters.
std::string Parametros_Demo(int version, int idioma, const char* tipo, const char* dispositivo, const char* aleatorio);

// ---- Friend notifications

struct TNotificacionAmigo {
    char letra = 0;
    int32_t id = 0;
    std::string mensaje;
    std::string opcion;
};
// False for a main part of one character or less.
bool Lee_Notificacion_Amigo(const std::string& texto, TNotificacionAmigo& n);

// ---- The update request

// The push token without blanks and angle brackets.
std::string Limpia_Token_Push(const std::string& token);
// "devid=..&ver=..&lang=..&soft=..&ptf=..&bdn=&tkpush=.." (the token cleaned).
std::string Parametros_Actualizacion(const char* dispositivo, const char* version, int idioma, const char* programa,
                                     const char* plataforma, const std::string& token);
