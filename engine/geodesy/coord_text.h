// Coordinate texts: points in the user's coordinate system and degree format, UTM zone texts,
// typed degree components, the IGC position text. Used wherever a position is shown or typed. The
// members of TPuntoCoord, TPuntoUTM and TPuntoReal that read and write texts are declared in
// point.h and defined in coord_text.cpp.
#pragma once

#include "base/dstring.h"
#include "geodesy/point.h"

// Coordinate systems of "Coordenadas"/"Sistema"; any other value is a projection-list id.
constexpr int kSistemaUTM = 0;
constexpr int kSistemaGrados = 1;
constexpr int kSistemaMGRS = 32;

// Degree formats of "Coordenadas"/"Modo_Grados_Min_Seg".
enum TModoGrados : int {
    kGradosDecimales = 0,
    kGradosMinutos = 1,
    kGradosMinutosSegundos = 2,
    kGradosGrads = 3,
    kGradosConSigno = 4,
};

// The degree sign: byte BA, or C2 BA when the program's texts are UTF-8. Fixed at first use.
const char* Signo_Grado();

// The point in a given system; empty when the point is unset.
void Coord_a_String_Sistema(const TPuntoCoord& p, int sistema, DString& texto, bool tab, int datum);
// Latitude, a separator (tab or blank), longitude; format -1 = configured.
void Grados_a_String(const TPuntoReal& p, DString& texto, bool tab, int formato = -1);
void Latitud_a_String(const TPuntoReal& p, DString& texto, int formato = -1);
void Longitud_a_String(const TPuntoReal& p, DString& texto, int formato = -1);
// Appends one component (absolute value and hemisphere letter).
void Componente_a_String(bool latitud, DString& texto, double valor, char letra, int formato);
// Appends "%02d" of the integer part, "." and w decimals; a rounding that reaches `limite` wraps to
// 0 and sets the carry.
void Formato_Fraccion(DString& texto, double valor, int decimales, int limite, int& acarreo);

void Este_a_String(const TPuntoUTM& u, DString& texto);
void Norte_a_String(const TPuntoUTM& u, DString& texto);
// "%02d" and the letter; empty when both are 0.
void Zona_UTM_a_String(const TZonaUTM& zona, DString& texto);
// Reads "31T" (number from the first two characters, letter upper-cased; two characters give "T");
// a text shorter than two characters leaves the zone as it was.
void Lee_Zona_UTM(TZonaUTM& zona, const char* texto);
// Band "T" for hemisphere letter "N"/"n", else "G".
void Zona_Por_Hemisferio(TZonaUTM& zona, char hemisferio);

// A number at the start of a text, negative when "S" or "W" follows its first character.
double Lee_Coordenada_Texto(const char* texto);
// One typed component with its hemisphere letter ("41º23'45.6\"N", "2.5E"); the latitude flag is
// set for N and S.
bool Lee_Grados_Texto(const char* texto, bool& latitud, double& valor, DString& error);
// A component from degree, minute and second texts in the configured degree format.
bool Lee_Componente_Grados(bool latitud, double& valor, const char* grados, const char* minutos, const char* segundos,
                           int signo, DString& error, bool coma = false);
