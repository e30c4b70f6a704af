// Coordinate texts: writing points in the user's system and degree format, reading typed and
// stored positions back, UTM zone texts and the IGC position text.
//
// Degree formats (setting "Coordenadas"/"Modo_Grados_Min_Seg"), latitude 41.383333 N:
//   0 "41.383333ºN"   1 "41º23.000'N"   2 "41º23'00.0\"N"   3 "45.9814811gr N"   4 "41.3833330"
// Grads count longitudes from the Paris meridian. Stored form of the program's text files:
//   degrees "A<sep>41.38333333ºN<sep>002.17000000ºE", UTM "31T<sep>430000.0<sep>4581000.0" with
//   southern northings stored 10,000,000 above their UTM value.
#include "geodesy/coord_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/base_settings.h"
#include "base/string_format.h"
#include "base/vectors.h"
#include "base/word_list.h"
#include "geodesy/geodesy_settings.h"
#include "geodesy/projection.h"
#include "geodesy/transverse_mercator.h"

namespace {
// Longitude of the Paris meridian east of Greenwich, degrees (origin of grad longitudes).
constexpr double kMeridianoParis = 2.33722917;
// A full turn is 400 grads or 360 degrees, so one degree is 10/9 of a grad; kGradsAGrados is the
// inverse, and the two must change together for written grads to read back as the same angle.
constexpr double kGradosAGrads = 1.1111111111111112;
constexpr double kGradsAGrados = 0.9;
// Componentes_Sistema adds this to southern northings and De_Zona_XY takes it off again, so a
// changed value would shift southern positions already stored in text files.
constexpr double kFalsoNorteSur = 10000000.0;
constexpr double kNorteMaximo = 9886785.0;
constexpr double kEsteMinimo = 100000.0;
constexpr double kEsteMaximo = 900000.0;
constexpr char kSignoGradoByte = '\xBA';
constexpr char kSignoGradoLatin = '\xB0';
// Seventeen characters: DDMMmmm and a letter for the latitude (8), then DDDMMmmm and a letter for
// the longitude (9).
constexpr int kLongitudIGC = 17;

// A negative format stands for the configured one, which lets callers pass -1 instead of reading
// the setting themselves.
int Modo_Grados(int formato) {
    return formato < 0 ? AjustesGeodesia().Modo_Grados_Min_Seg() : formato;
}

void Anyade_Formato(DString& texto, const char* formato, int valor) {
    char t[32];
    std::snprintf(t, sizeof t, formato, valor);
    texto << t;
}

// The decimal number at the very start of a text (blanks, sign, digits, "." and digits); what
// follows it, a second number included, is not read.
double Decimal_Inicial(const char* t) {
    if (!t) return 0.0;
    while (*t == ' ' || *t == '\t')
        ++t;
    bool negativo = *t == '-';
    if (negativo) ++t;
    double v = 0.0;
    for (; *t >= '0' && *t <= '9'; ++t)
        v = v * 10.0 + (*t - '0');
    if (*t == '.') {
        double escala = 0.1;
        for (++t; *t >= '0' && *t <= '9'; ++t, escala *= 0.1)
            v += (*t - '0') * escala;
    }
    return negativo ? -v : v;
}

// Nearest integer, a value exactly halfway going to the lower one.
long long Redondeo_Abajo(double v) {
    // 430000.5 gives ceil(430000.0) = 430000, while 430000.6 gives ceil(430000.1) = 430001. For a
    // negative half, -2.5 gives -3.
    return static_cast<long long>(std::ceil(v - 0.5));
}
} // namespace

const char* Signo_Grado() {
    // The static is initialised on the first call and kept from then on, so the text code page has
    // to be set before a degree text is written; a later change has no effect here.
    static const char* signo = AjustesBase().codepage_textos() == CP_UTF8_ORVAN ? "\xC2\xBA" : "\xBA";
    return signo;
}

// ---- Degrees ------------------------------------------------------------------------------------------

void Formato_Fraccion(DString& texto, double valor, int decimales, int limite, int& acarreo) {
    acarreo = 0;
    int n = static_cast<int>(valor);
    double escala = std::pow(10.0, decimales);
    double r = (valor - n) * escala + 0.5;
    int fraccion;
    // Adding 0.5 and cutting rounds the decimals, and a result that reaches the scale moves into
    // the integer part. With 3 decimals, 22.99998 gives 1000.48, so the text becomes "23.000";
    // with a limit of 60, 59.9997 wraps to "00.000" and sets the carry.
    if (r < escala) {
        fraccion = static_cast<int>(r);
    } else {
        fraccion = 0;
        ++n;
        if (n == limite) {
            acarreo = 1;
            n = 0;
        }
    }
    char t[48];
    // The star takes the width from the number of decimals, which keeps leading zeros: a fraction
    // of 5 with 3 decimals is written "005".
    std::snprintf(t, sizeof t, "%02d.%0*d", n, decimales, fraccion);
    texto << t;
}

// Appends to the text without clearing it. The value must be a magnitude, because the hemisphere
// letter alone carries the sign; a format outside the enumeration appends nothing.
void Componente_a_String(bool latitud, DString& texto, double v, char letra, int formato) {
    formato = Modo_Grados(formato);
    int d = static_cast<int>(v);
    double m = (v - d) * 60.0;
    double s = (m - static_cast<int>(m)) * 60.0;
    // Latitudes take two integer digits and longitudes three, in the minute and second formats.
    const char* campo = latitud ? "%02d" : "%03d";
    char t[64];
    switch (formato) {
    case kGradosDecimales:
        std::snprintf(t, sizeof t, "%0.6f", v);
        texto << t << Signo_Grado() << letra;
        break;
    case kGradosMinutos: {
        DString minutos;
        int acarreo;
        // The minutes are formatted before the degrees are written because their rounding can
        // raise the degrees: 41.999995 leaves 59.9997 minutes, which wrap to "00.000" and turn 41
        // into 42.
        Formato_Fraccion(minutos, m, 3, 60, acarreo);
        Anyade_Formato(texto, campo, d + acarreo);
        texto << Signo_Grado() << minutos << "'" << letra;
        break;
    }
    case kGradosMinutosSegundos: {
        DString segundos;
        int acarreo;
        Formato_Fraccion(segundos, s, 1, 60, acarreo);
        // The carry from the seconds goes into the unrounded minutes, which are then cut. For
        // 41.383333 the minutes are 22.99998 and the seconds 59.9988; the seconds wrap to "00.0",
        // the minutes become 23.99998, and the text reads 41, 23 and 00.0.
        double u = acarreo + m;
        int minutos = static_cast<int>(u);
        // Passing 60 takes a carry on top of 59 and a fraction, so the minutes restart at 0 and
        // the degree goes up: 41.99999 has 59.9994 minutes, becomes 60.9994 and is written as 42
        // degrees, 00 minutes.
        if (u > 60) {
            minutos = 0;
            ++d;
        }
        Anyade_Formato(texto, campo, d);
        texto << Signo_Grado();
        Anyade_Formato(texto, "%02d", minutos);
        texto << "'" << segundos << "\"" << letra;
        break;
    }
    case kGradosGrads: {
        double g = latitud ? v * kGradosAGrads : (v - kMeridianoParis) * kGradosAGrads;
        std::snprintf(t, sizeof t, "%0.7fgr ", g);
        texto << t << letra;
        break;
    }
    case kGradosConSigno:
        // This format writes no letter, so the sign has to come back from it.
        std::snprintf(t, sizeof t, "%.7f", (letra == 'S' || letra == 'W') ? -v : v);
        texto << t;
        break;
    default:
        break;
    }
}

// Splits the signed latitude into magnitude and letter for Componente_a_String; exactly 0 counts
// as north, as a longitude of 0 counts as east.
void Latitud_a_String(const TPuntoReal& p, DString& texto, int formato) {
    Componente_a_String(true, texto, std::fabs(p.y), p.y >= 0 ? 'N' : 'S', formato);
}

void Longitud_a_String(const TPuntoReal& p, DString& texto, int formato) {
    Componente_a_String(false, texto, std::fabs(p.x), p.x >= 0 ? 'E' : 'W', formato);
}

void Grados_a_String(const TPuntoReal& p, DString& texto, bool tab, int formato) {
    Latitud_a_String(p, texto, formato);
    texto << (tab ? '\t' : ' ');
    DString lon;
    Longitud_a_String(p, lon, formato);
    texto << lon;
}

// ---- UTM texts ------------------------------------------------------------------------------------------

void Este_a_String(const TPuntoUTM& u, DString& texto) {
    texto = "";
    // A display precision of 2 writes two decimals; other settings give whole metres, with halves
    // going down.
    if (AjustesGeodesia().Precision_Display() == 2) {
        texto.SetPrecision_Floats(2);
        texto << u.easting;
    } else {
        texto << Redondeo_Abajo(u.easting);
    }
}

void Norte_a_String(const TPuntoUTM& u, DString& texto) {
    texto = "";
    if (AjustesGeodesia().Precision_Display() == 2) {
        texto.SetPrecision_Floats(2);
        texto << u.northing;
    } else {
        texto << Redondeo_Abajo(u.northing);
    }
}

void Zona_UTM_a_String(const TZonaUTM& zona, DString& texto) {
    texto = "";
    // Number and band both 0 mark a zone that was not set. A number without a band is still
    // written, as its two digits.
    if (zona.numero == 0 && zona.banda == 0) return;
    Anyade_Formato(texto, "%02d", zona.numero);
    if (zona.banda) texto << zona.banda;
}

void Lee_Zona_UTM(TZonaUTM& zona, const char* texto) {
    if (!texto) return;
    size_t n = std::strlen(texto);
    if (n < 2) return;
    char numero[3] = {texto[0], texto[1], 0};
    zona.numero = static_cast<uint8_t>(std::atoi(numero));
    // Two digits alone carry no band, and "T" makes such a zone a northern one. The cast to
    // unsigned char is needed because toupper is undefined for negative char values.
    zona.banda = n == 2 ? 'T' : static_cast<char>(std::toupper(static_cast<unsigned char>(texto[2])));
}

void Zona_Por_Hemisferio(TZonaUTM& zona, char hemisferio) {
    // Without a latitude the band can tell no more than the hemisphere, so one northern and one
    // southern letter stand for all of them. The zone number is left alone.
    zona.banda = (hemisferio == 'N' || hemisferio == 'n') ? 'T' : 'G';
}

// Takes the values as they come, with no range checks; Verifica_Textos is the variant that checks
// them. Null texts are read as empty ones.
void TPuntoUTM::De_Textos(const char* este, const char* norte, int zona, char hemisferio) {
    easting = Datof(este ? este : "");
    northing = Datof(norte ? norte : "");
    zone = static_cast<uint8_t>(zona);
    TZonaUTM z;
    Zona_Por_Hemisferio(z, hemisferio);
    band = z.banda;
}

// The members are filled before the checks, so after a false return the point holds the refused
// values and must not be used. The checks stop at the first failure, and its message is the one
// returned.
bool TPuntoUTM::Verifica_Textos(const char* este, const char* norte, const char* zona, DString& error) {
    easting = Datof(este ? este : "");
    northing = Datof(norte ? norte : "");
    TZonaUTM z;
    Lee_Zona_UTM(z, zona);
    SetZona(z);
    if (zone < 1 || zone > 60 || band < 'A' || band > 'Z') {
        error = "Error in the UTM zome. It must be a value between 1 and 60";
        return false;
    }
    // The magnitude is tested because southern northings are held here without the 10,000,000
    // offset and are therefore negative.
    if (std::fabs(northing) > kNorteMaximo) {
        error = "Error in the Y Coordinate";
        error << "(" << northing << ")";
        return false;
    }
    if (easting < kEsteMinimo || easting > kEsteMaximo) {
        error = "Error in the X Coordinate: In UTM, the x value must be between 100 000 and 900 000";
        return false;
    }
    return true;
}

// ---- Points in a coordinate system ----------------------------------------------------------------------

void Coord_a_String_Sistema(const TPuntoCoord& p, int sistema, DString& texto, bool tab, int datum) {
    texto = "";
    if (!p.Rellenado()) return;
    if (sistema == kSistemaUTM) {
        TPuntoUTM u;
        if (!p.A_PuntoUTM(u, datum)) return;
        DString e, n;
        Zona_UTM_a_String(u.Zona(), texto);
        Este_a_String(u, e);
        Norte_a_String(u, n);
        texto << (tab ? "\t" : "  x=") << e << (tab ? "\t" : "  y=") << n;
    } else if (sistema == kSistemaGrados) {
        Grados_a_String(p.A_PuntoReal(), texto, tab, -1);
    } else if (sistema == kSistemaMGRS) {
        TPuntoUTM u;
        if (!p.A_PuntoUTM(u, datum)) return;
        TPuntoProyZona z;
        z.x = u.easting;
        z.y = u.northing;
        Zona_UTM_a_String(u.Zona(), z.zona);
        MGRS_a_Texto(z, texto);
    } else {
        TPuntoCoordE e(p);
        TProyeccion proy;
        // Both steps have to succeed: the conversion gives the coordinates and the projection
        // object knows how to write them.
        if (!e.Convierte(static_cast<uint8_t>(sistema), true, datum) || !proy.Crea_Por_Id(sistema)) {
            texto << "---";
            return;
        }
        double x = e.x, y = e.y;
        TPuntoProyZona z;
        z.x = x;
        z.y = y;
        z.zona = "31T";
        DString escrito;
        // A projection with a text form of its own wins; the plain zone, x and y layout below
        // serves those for which A_Texto returns false.
        if (proy.A_Texto(z, escrito)) {
            texto = escrito;
            return;
        }
        TPuntoProyZona zonado;
        if (!proy.Get()->A_Zona(vector3D(x, y, 0.0), zonado)) {
            texto << "---";
            return;
        }
        if (!zonado.zona.IsEmpty()) texto << zonado.zona << (tab ? "\t" : "  ");
        if (!tab) texto << "x=";
        texto << static_cast<long long>(zonado.x + 0.5) << (tab ? "\t" : "  y=")
              << static_cast<long long>(zonado.y + 0.5);
    }
}

void TPuntoCoord::Coord_a_String(DString& texto, bool tab, int datum) const {
    Coord_a_String_Sistema(*this, AjustesGeodesia().Sistema(), texto, tab, datum);
}

// First half of a two-part display, with Texto_Norte as the second: zone and easting in UTM,
// longitude in every other system. Metres are cut, not rounded, and padded to six digits.
void TPuntoCoord::Texto_Zona_Este(DString& texto) const {
    texto = "";
    if (AjustesGeodesia().Sistema() != kSistemaUTM) {
        Longitud_a_String(A_PuntoReal(), texto, -1);
        return;
    }
    TPuntoUTM u;
    if (!A_PuntoUTM(u)) return;
    char t[48];
    std::snprintf(t, sizeof t, "%02d  %06d", u.zone, static_cast<int>(u.easting));
    texto << t;
}

void TPuntoCoord::Texto_Norte(DString& texto) const {
    texto = "";
    if (AjustesGeodesia().Sistema() != kSistemaUTM) {
        Latitud_a_String(A_PuntoReal(), texto, -1);
        return;
    }
    TPuntoUTM u;
    if (!A_PuntoUTM(u)) return;
    Anyade_Formato(texto, "%07d", static_cast<int>(u.northing));
}

// ---- Stored positions -------------------------------------------------------------------------------------

bool TPuntoCoord::Componentes_Sistema(int sistema, DString& zona, double& x, double& y) const {
    if (sistema == kSistemaGrados) {
        zona = "A";
        x = Longitud();
        y = Latitud();
        return true;
    }
    if (sistema != kSistemaUTM) return false;
    TPuntoUTM u;
    if (!A_PuntoUTM(u)) return false;
    Zona_UTM_a_String(u.Zona(), zona);
    x = u.easting;
    // A southern northing of -1,000,000 is stored as 9,000,000, which keeps the minus sign out of
    // the files; De_Zona_XY undoes it.
    y = u.northing + (Zona_UTM_Es_Sur(u.Zona()) ? kFalsoNorteSur : 0.0);
    return true;
}

// Appends the stored form, or nothing when the point cannot be given in that system. The local
// text keeps the float precision set here away from the caller's text.
void TPuntoCoord::Escribe_Con_Separador(DString& texto, char separador, int sistema) const {
    DString zona;
    double x, y;
    if (!Componentes_Sistema(sistema, zona, x, y)) return;
    DString t;
    t << zona << separador;
    if (sistema == kSistemaGrados) {
        t.SetPrecision_Floats(8);
        // Latitude goes first and each value carries its letter; Lee_Tres recognises the order by
        // the N or S.
        t << std::fabs(y) << Signo_Grado() << (y >= 0 ? 'N' : 'S') << separador << std::fabs(x) << Signo_Grado()
          << (x >= 0 ? 'E' : 'W');
    } else {
        t.SetPrecision_Floats(1);
        t << x << separador << y;
    }
    texto << t;
}

double Lee_Coordenada_Texto(const char* texto) {
    if (!texto) return 0.0;
    double v = Decimal_Inicial(texto);
    CDString t(texto);
    // The search starts at the second character, so a letter counts when it follows the number:
    // "002.17W" gives -2.17. UTM values have no letter and pass unchanged.
    return t.strchrs(1, "SW") >= 1 ? -v : v;
}

bool TPuntoCoord::De_Zona_XY(int sistema, const char* zona, double x, double y) {
    if (sistema == kSistemaGrados) {
        // A word would hold a longitude of 297 degrees, which no file gives back: a position outside the
        // world is refused and the point left as it was. The margin takes the edges as written (a word
        // reads one unit high: 180 degrees is written 180.00000017).
        constexpr double kMargenBorde = 1e-6;
        // Written as negated comparisons so that a NaN, which fails every comparison, is refused
        // too.
        if (!(std::fabs(y) <= 90.0 + kMargenBorde) || !(std::fabs(x) <= 180.0 + kMargenBorde)) return false;
        TPuntoReal r;
        r.x = x;
        r.y = y;
        r.altitude = 0.0f;
        De_PuntoReal(r);
        return Rellenado();
    }
    if (sistema != kSistemaUTM) return false;
    TPuntoUTM u;
    u.easting = x;
    u.northing = y;
    u.altitude = kAltitudNula;
    TZonaUTM z;
    Lee_Zona_UTM(z, zona);
    u.SetZona(z);
    // Has to come after the zone is read, since the band decides the hemisphere: a stored
    // 9,000,000 in a southern band becomes -1,000,000.
    if (Zona_UTM_Es_Sur(z)) u.northing -= kFalsoNorteSur;
    De_PuntoUTM(u);
    // Success is judged by the point itself, which must count as filled after the conversion.
    return Rellenado();
}

namespace {
// Shared by Lee_Vector and Lee_Palabras, whose containers differ; the functor hides how a word is
// fetched.
template <class F> bool Lee_Tres(F palabra, int n, int primera, int sistema, TPuntoCoord& p) {
    // The count is checked before a word is fetched, so a short line fails with the point
    // unchanged.
    if (n - primera < 3) return false;
    CDString zona = palabra(primera), segunda = palabra(primera + 1), tercera = palabra(primera + 2);
    double x, y;
    // An N or S in the second word means latitude first. Otherwise the second word is x, which
    // fits both UTM (easting, northing) and degrees written longitude first.
    if (segunda.strchrs(1, "NS") >= 1) {
        y = Lee_Coordenada_Texto(segunda);
        x = Lee_Coordenada_Texto(tercera);
    } else {
        x = Lee_Coordenada_Texto(segunda);
        y = Lee_Coordenada_Texto(tercera);
    }
    return p.De_Zona_XY(sistema, zona, x, y);
}
} // namespace

bool TPuntoCoord::Lee_Vector(const VectorS<DString>& palabras, int primera, int sistema) {
    return Lee_Tres([&](int i) { return CDString(palabras[i]->c_str()); }, palabras.Count(), primera, sistema, *this);
}

bool TPuntoCoord::Lee_Palabras(const TPalabrasStr& palabras, int primera, int sistema) {
    return Lee_Tres([&](int i) { return palabras[i]; }, palabras.Numero(), primera, sistema, *this);
}

// Expects zone, first and second coordinate as the first three words of the text.
bool TPuntoCoord::Lee_String(const DString& texto, const char* separadores, int sistema) {
    VectorS<DString> palabras;
    texto.Separa_En_Palabras(separadores, palabras);
    return Lee_Vector(palabras, 0, sistema);
}

// ---- Typed components -----------------------------------------------------------------------------------

bool Lee_Componente_Grados(bool latitud, double& valor, const char* grados, const char* minutos, const char* segundos,
                           int signo, DString& error, bool coma) {
    CDString g(grados), m(minutos), s(segundos);
    // Accepts 60 itself, so 41 degrees and 60 minutes give 42. On a refusal the error is set and
    // the value keeps its old content.
    auto en_rango = [&](double v) {
        if (v >= 0 && v <= 60) return true;
        error = Texto_Proyecciones("DezorOZI", 115);
        return false;
    };
    switch (AjustesGeodesia().Modo_Grados_Min_Seg()) {
    case kGradosMinutos: {
        double mm = Datof(m.c_str(), coma);
        if (!en_rango(mm)) return false;
        // Degrees are read as a whole number and the minutes are added to them, so the degree text
        // must be a magnitude; the sign is applied once at the end. 41 and 23 give 41.38333.
        valor = g.atoi() + mm / 60.0;
        break;
    }
    case kGradosMinutosSegundos: {
        int mm = m.atoi();
        double ss = Datof(s.c_str(), coma);
        if (!en_rango(mm) || !en_rango(ss)) return false;
        valor = ss / 3600.0 + mm / 60.0 + g.atoi();
        break;
    }
    case kGradosGrads:
        valor = Datof(g.c_str(), coma) * kGradsAGrados + (latitud ? 0.0 : kMeridianoParis);
        break;
    default:
        valor = Datof(g.c_str(), coma);
        break;
    }
    if (signo < 0) valor = -valor;
    return true;
}

bool Lee_Grados_Texto(const char* texto, bool& latitud, double& valor, DString& error) {
    DString t(texto ? texto : "");
    t.Saca_EspaciosTabs_AntesDespues();
    t.A_Mayusculas();
    // The letter is required because it alone tells a latitude from a longitude and gives the
    // sign; without one the outputs are left untouched.
    if (t.strchrs(0, "WENS") < 0) {
        error = "NO quadrant leter found: (N,S,E,W)";
        return false;
    }
    latitud = t.strchrs(0, "NS") >= 0;
    bool positivo = t.strchrs(0, "WS") < 0;
    // Looked up after the change to upper case, so "gr" matches too. The mark and the letters are
    // removed afterwards, once their meaning has been taken, leaving the numbers to be parsed.
    bool grads = t.strstr("GR") >= 0;
    t.Elimina_Frase("GR");
    t.Elimina_Caracteres_Todos("WENSwens");
    if (grads) {
        // Grads are read as grads whatever the configured degree format.
        double g = Decimal_Inicial(t.c_str());
        valor = g * kGradsAGrados + (latitud ? 0.0 : kMeridianoParis);
        if (!positivo) valor = -valor;
        return true;
    }
    // Without a minute mark the text is one decimal number. With it, the text is split into up to
    // three words and the absent ones count as 0: 41 and 23.000 give 41 + 23/60 = 41.38333.
    if (t.strchr('\'') < 0) {
        t.Elimina_Caracter_Todos(kSignoGradoByte);
        valor = Decimal_Inicial(t.c_str());
    } else {
        const char separadores[] = {' ', kSignoGradoLatin, kSignoGradoByte, '\'', '\t', '"', 0};
        VectorS<DString> w;
        t.Separa_En_Palabras(separadores, w);
        double d = w.Count() > 0 ? w[0]->atof() : 0.0;
        double m = w.Count() > 1 ? w[1]->atof() : 0.0;
        double s = w.Count() > 2 ? w[2]->atof() : 0.0;
        valor = d + m / 60.0 + s / 3600.0;
    }
    if (!positivo) valor = -valor;
    return true;
}

// ---- IGC ------------------------------------------------------------------------------------------------

void TPuntoReal::Formato_IGC(DString& texto) const {
    // Rounded to the nearest thousandth of a minute, as IGC writers do: a position stored a fraction of
    // a unit below a thousandth must not lose it.
    auto partes = [](double v, int& g, int& m, int& milesimas) {
        const double a = std::fabs(v);
        // Rounding the whole angle once, in thousandths of a minute, lets carries run through by
        // themselves: 41.9999999 gives 2,520,000, which splits into 42, 00 and 000. The bound
        // keeps llround and the int casts in range; values that are not finite or too large are
        // written as zeros.
        const long long total = std::isfinite(a) && a < 1e6 ? std::llround(a * 60000.0) : 0;
        g = static_cast<int>(total / 60000);
        m = static_cast<int>(total % 60000 / 1000);
        milesimas = static_cast<int>(total % 1000);
    };
    int gy, my, ty, gx, mx, tx;
    partes(y, gy, my, ty);
    partes(x, gx, mx, tx);
    char t[48];
    std::snprintf(t, sizeof t, "%02d%02d%03d%c%03d%02d%03d%c", gy, my, ty, y >= 0 ? 'N' : 'S', gx, mx, tx,
                  x >= 0 ? 'E' : 'W');
    texto = t;
}

// Reads fixed columns and ignores what follows the seventeenth character. "4123000N00210200E"
// gives 41 + 23000/60000 = 41.38333 and 2 + 10200/60000 = 2.17. The altitude is not touched.
bool TPuntoReal::Lee_IGC(const char* texto) {
    if (!texto || std::strlen(texto) < static_cast<size_t>(kLongitudIGC)) return false;
    auto numero = [&](int desde, int n) {
        // The zeroed buffer ends each copied field, so atoi cannot run on into the next column;
        // fields must stay under 8 characters.
        char t[8] = {};
        std::memcpy(t, texto + desde, static_cast<size_t>(n));
        return std::atoi(t);
    };
    y = numero(0, 2) + numero(2, 5) / 60000.0;
    if (texto[7] != 'N') y = -y;
    x = numero(8, 3) + numero(11, 5) / 60000.0;
    if (texto[16] != 'E') x = -x;
    return true;
}
