// Waypoint files: loading and saving by extension, the program's own WPT text format (read and written),
// OziExplorer waypoint files and geocaching LOC files (read), and the files a format plug-in reads
// (waypoint_plugins.h). The exchange documents (GPX, KML, KMZ) go through the hook of xml_gps_state.h.
//
// WPT layout, one record a line ended CR LF (CR, LF or both are read), the record told by its first
// character:
//   B  code page name                 "UTF-8" or "ISO-8859-1"; the text after it is in that code page
//   G  datum name                     the datum of the points that follow
//   U  n                              coordinate system of the points that follow (0 UTM, 1 degrees)
//   z  lon1,lat1,lon2,lat2            the file's extents in degrees of datum 0
//   W  name zone x y dd-MMM-yyyy hh:mm:ss altitude description
//                                     blanks split the words; the name has blanks as '_' (padded to 6),
//                                     name and description have ',', CR, LF and '%' as %hh; a line of
//                                     7 words has a word more before the name and no time or description
//   w  symbol,pos,scale,bg,fg,transparent,low byte,link,radius,0,direction,speed,frame
//                                     the look of the waypoint above (or, before the first, of all)
//   m  ,name,description,zone,x,y,altitude,symbol,pos,scale,bg,fg,transparent,low byte
//   a  attachment                     of the file (before the first waypoint) or the waypoint above
//   e  ... ee                         an XML extension fragment of the waypoint above
//
// OziExplorer waypoint files: four header lines (format and version, datum, two lines not used), then one
// waypoint a line of comma-separated columns: number, name, latitude, longitude, date, symbol, status,
// display format, text colour, background colour, description, pointer direction, Garmin display,
// proximity, altitude in feet, ... attachments from column 22.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "base/buffered_file.h"
#include "base/memory_file.h"
#include "base/codepages.h"
#include "base/progress_monitor.h"
#include "base/string_format.h"
#include "base/time_values.h"
#include "base/word_list.h"
#include "base/xml.h"
#include "geodesy/datums.h"
#include "model/elements/attachments.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "waypoints/garmin_symbols.h"
#include "waypoints/xml_gps_state.h"
#include "waypoints/waypoint_lines.h"
#include "waypoints/waypoint_list.h"
#include "waypoints/waypoint_plugins.h"

namespace {

// The time written for a waypoint without one.
constexpr const char* kSinTiempo = "27-MAR-62 00:00:00";
const char* const kMeses[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Names shorter than this are padded with blanks in the "W" line.
constexpr int kAnchoNombre = 6;
constexpr int kMaxPalabrasW = 20;
constexpr int kMaxPalabrasM = 100;
constexpr int kMaxPalabrasExt = 20;
// Bytes of a file looked at to tell a geocache file.
constexpr int64_t kBytesGeocache = 5000;
// OziExplorer columns (0-based) and what they need.
constexpr int kOziMinimo = 4;
constexpr int kOziColores = 10;               // lines with at least this many columns carry the colours
constexpr int kOziAdjuntos = 20;              // lines with more columns carry attachments
constexpr double kOziSinAltitudPies = -777.0; // altitude column: no altitude
constexpr double kOziDias1970 = 25569.0;      // date column: 1 Jan 1970 in days since 30 Dec 1899
constexpr double kOziDiasMaximos = 2958466.0; // date column: past 31 Dec 9999
constexpr double kPiesAMetros = 0.3048;

const char* const kOziCabeceras[] = {"OziExplorer Waypoint File Version 1.1", "OziExplorer Waypoint File Version 1.0",
                                     "OziExplorer CE Waypoint File Version 1.0"};

constexpr const char* kErrorWpt = "Error in WPT file";
constexpr const char* kErrorOzi = "Error in OziExplorer waypoint format";
constexpr const char* kErrorOziCabecera = "Unknown OziExplorer waypoint format";
constexpr const char* kErrorOziGuardar = "Orvandal cannot save waypoints in the OZI original format. To save in "
                                         "Orvandal format, select 'Save Waypoints As'";
constexpr const char* kErrorDesconocido = "Unknown file format: ";
constexpr const char* kErrorSinBalizas = "No waypoints sections in this file!";
constexpr const char* kErrorDatumOzi = "Unknown datum: ";
constexpr const char* kErrorOziCortado = "The OziExplorer waypoint file ends inside its header";
constexpr const char* kAvisoLocSaltadas = "@%d waypoints without a readable position were skipped";
constexpr const char kEtiquetasWpt[] = "BGUzWmwtae"; // the line tags of the WPT format
// The XML documents are read and written by the track subsystem, which registers them at load.
constexpr const char* kErrorNoDisponible = "No XML document reader is installed: ";

// Case-insensitive comparison of n ASCII bytes.
int ComparaN(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const int x = std::tolower(uint8_t(a[i])), y = std::tolower(uint8_t(b[i]));
        if (x != y) return x - y;
        if (x == 0) return 0;
    }
    return 0;
}

DString Decodifica(const char* t) {
    DString s(t ? t : "");
    s.DescodificaComasRet();
    return s;
}

// Words of a comma-separated record, empty words kept.
void Separa(const char* texto, const char* separadores, int maximo, bool vacias, VectorS<DString>& palabras) {
    DString t(texto ? texto : "");
    palabras.Vacia();
    t.Separa_En_Palabras(separadores, palabras, maximo, vacias);
}

bool Entero(const DString& t, int& v) {
    char* fin = nullptr;
    const long x = std::strtol(t.c_str(), &fin, 10);
    if (fin == t.c_str()) return false;
    v = x > INT32_MAX ? INT32_MAX : (x < INT32_MIN ? INT32_MIN : int(x));
    return true;
}

bool Real(const DString& t, double& v) {
    char* fin = nullptr;
    const double x = std::strtod(t.c_str(), &fin);
    if (fin == t.c_str() || !std::isfinite(x)) return false;
    v = x;
    return true;
}

// "dd-MMM-yy[yy]" and "hh:mm:ss" as UTC seconds; false when unreadable.
bool LeeFechaHora(const char* fecha, const char* hora, double& segundos) {
    if (std::strlen(fecha) < 8) return false;
    const int dia = std::atoi(fecha);
    int mes = 0;
    while (mes < 12 && ComparaN(fecha + 3, kMeses[mes], 3) != 0)
        ++mes;
    if (mes == 12 || dia < 1 || dia > 31) return false;
    int anyo = std::atoi(fecha + 7);
    if (anyo < 100) anyo += anyo < 51 ? 2000 : 1900;
    int h = 0, m = 0, s = 0;
    if (std::sscanf(hora, "%d:%d:%d", &h, &m, &s) < 2) return false;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 60) return false;
    segundos = SegundosDesde1970(anyo, mes + 1, dia, h, m, s);
    return true;
}

// The point read in a file's datum, brought to the working datum.
void AlDatumDeTrabajo(TPuntoCoord& p, int datum) {
    if (datum >= 0) p.Cambia_Sistema(datum, -1);
}

} // namespace

// ---- Writing one waypoint ----

bool TBaliza::EsAspectoPlano() const {
    TConfig& c = Config();
    if (GetSubString(kSimbolo).strlen() > 0) return false;
    if (LimiteEscala() > 0.0f) return false;
    if (PosicionEtiqueta() != 0) return false;
    if (ColorFondo() != RGB565_a_Color(Color_a_RGB565(c.Color_Fondo.AsInt()))) return false;
    if (ColorTexto() != RGB565_a_Color(Color_a_RGB565(c.Color.AsInt()))) return false;
    if (Direccion() != kSinDireccion || Velocidad() != 0) return false;
    if (TieneBit(kAtrTransparente) != bool(c.Texto_Transp)) return false;
    if (GetSubString(kEnlace).strlen() > 0) return false;
    const uint32_t a = Atributos();
    const uint32_t planos = kAtrNombre | kAtrDescripcion | kAtrIcono | kAtrCirculo;
    if ((a & (planos | kAtrAltitud | kAtrEnlace)) != planos || EstiloMarco() != 0) return false;
    return Radio() <= 0.0001f;
}

void TBaliza::WriteWptLines(DString& texto, int sistema, int datum, bool extensiones) const {
    // The line is built in pieces, so that long names, descriptions and links are written whole.
    DString nombre = GetSubString(kNombre);
    while (nombre.strlen() < kAnchoNombre)
        nombre << ' ';
    nombre.Sustituye(' ', '_');
    nombre.CodificaComasRet();
    TPuntoCoord p = punto;
    if (datum >= 0) p.Cambia_Sistema(-1, datum);
    DString posicion;
    p.Escribe_Con_Separador(posicion, ' ', sistema);
    DString cuando;
    if (tiempo < 1.0) {
        cuando = kSinTiempo;
    } else {
        TTempsUTC t;
        t.SetSegs1970(tiempo);
        const int mes = t.mes >= 1 && t.mes <= 12 ? t.mes - 1 : 0;
        cuando.Dsprintf("%02d-%s-%d %02d:%02d:%02d", t.dia, kMeses[mes], t.anyo, t.hora, t.minuto, int(t.segundos));
    }
    const double altitud_escrita = punto.altitude <= kAltitudMinimaEscrita ? -9999.0 : double(punto.altitude);
    DString alt;
    alt.Dsprintf("%lf", altitud_escrita);
    DString descripcion = GetSubString(kDescripcion);
    descripcion.CodificaComasRet();
    texto << "W  " << nombre << ' ' << posicion << ' ' << cuando << ' ' << alt << ' ' << descripcion << "\r\n";
    if (!extensiones || EsAspectoPlano()) return;
    DString w;
    w.Dsprintf("w %s,%d,%.1f,%u,%u,%d,%u,", GetSubString(kSimbolo).c_str(), PosicionEtiqueta(), double(LimiteEscala()),
               ColorFondo(), ColorTexto(), TieneBit(kAtrTransparente) ? 1 : 0, Atributos() & 0xFFu);
    texto << w << GetSubString(kEnlace);
    w.Vacia();
    w.Dsprintf(",%.1f,0,%d,%d,%d\r\n", double(Radio()), Direccion() == kSinDireccion ? -1 : Direccion() * 2,
               Velocidad() * 10, EstiloMarco());
    texto << w;
}

// ---- Reading one waypoint ----

bool TBaliza::LeeLineaW(const char* linea, int datum, DString& error, int sistema) {
    DString copia(linea ? linea : "");
    TPalabrasStr w(copia, " \t", kMaxPalabrasW, false);
    const int n = w.Numero();
    if (n < 7) {
        error = kErrorWpt;
        return false;
    }
    const int s = n == 7 ? 1 : 0;
    DString nombre(w[s + 1].c_str());
    if (nombre == "VOID") nombre.Vacia();
    nombre.Sustituye('_', ' ');
    nombre.DescodificaComasRet();
    nombre.Trim();
    TPuntoCoord p;
    if (!p.Lee_Palabras(w, s + 2, sistema)) return false;
    p.altitude = kAltitudDesconocida;
    double v = 0.0;
    if (s + 7 < n && Real(DString(w[s + 7].c_str()), v)) p.altitude = float(v);
    if (s + 6 < n) {
        double t = 0.0;
        if (LeeFechaHora(w[s + 5].c_str(), w[s + 6].c_str(), t)) tiempo = t;
    }
    DString descripcion;
    for (int i = s + 8; i < n; ++i) {
        if (i > s + 8) descripcion << ' ';
        descripcion << w[i].c_str();
    }
    descripcion.DescodificaComasRet();
    SetSubString(kNombre, nombre.c_str());
    SetSubString(kDescripcion, descripcion.c_str());
    AlDatumDeTrabajo(p, datum);
    punto = p;
    return true;
}

bool TBaliza::LeeLineaM(const char* linea, int datum, DString& error, int sistema) {
    VectorS<DString> w(16, 16);
    Separa(linea, ",", kMaxPalabrasM, true, w);
    const int n = w.Count();
    if (n < 7) {
        error = kErrorWpt;
        return false;
    }
    DString nombre = Decodifica(w[1]->c_str());
    if (nombre == "VOID") nombre.Vacia();
    TPuntoCoord p;
    if (!p.Lee_Vector(w, 3, sistema)) return false;
    p.altitude = kAltitudDesconocida;
    double v = 0.0;
    if (n > 6 && Real(*w[6], v)) p.altitude = float(v);
    AlDatumDeTrabajo(p, datum);
    punto = p;
    SetSubString(kNombre, nombre.c_str());
    SetSubString(kDescripcion, Decodifica(w[2]->c_str()).c_str());
    int k = 0;
    if (n > 7) {
        DString s = *w[7];
        s.Trim();
        SetSimbolo(s.c_str());
    }
    if (n > 8 && Entero(*w[8], k)) SetPosicionEtiqueta(k);
    if (n > 9 && Real(*w[9], v)) SetLimiteEscala(float(v));
    if (n > 10 && Entero(*w[10], k)) SetColorFondo(uint32_t(k));
    if (n > 11 && Entero(*w[11], k)) SetColorTexto(uint32_t(k));
    if (n > 12 && Entero(*w[12], k)) PonBit(kAtrTransparente, k != 0);
    if (n > 13 && Entero(*w[13], k)) SetByteBajo(k);
    PonBit(kAtrPropsCortas, false);
    return true;
}

void TBaliza::LeeLineaExt(const char* linea) {
    if (linea == nullptr || linea[0] == 't') return;
    VectorS<DString> w(16, 16);
    Separa(std::strlen(linea) > 2 ? linea + 2 : "", ",", kMaxPalabrasExt, true, w);
    const int n = w.Count();
    int k = 0;
    double v = 0.0;
    if (n > 1 && Entero(*w[1], k)) SetPosicionEtiqueta(k);
    // A whole number; values beyond an int are held at its ends rather than cast out of range.
    if (n > 2 && Real(*w[2], v))
        SetLimiteEscala(float(std::trunc(std::clamp(v, double(INT32_MIN), double(INT32_MAX)))));
    if (n > 3 && Entero(*w[3], k)) SetColorFondo(uint32_t(k));
    if (n > 4 && Entero(*w[4], k)) SetColorTexto(uint32_t(k));
    if (n > 5 && Entero(*w[5], k)) PonBit(kAtrTransparente, k != 0);
    if (n > 6 && Entero(*w[6], k)) SetByteBajo(k);
    if (n > 7) {
        DString enlace = *w[7];
        enlace.Trim();
        SetLink(enlace.c_str());
    }
    if (n > 8 && Real(*w[8], v)) SetRadio(float(v));
    if (n > 10 && Entero(*w[10], k) && k >= 0) SetDireccion(uint8_t(k / 2 > 254 ? 254 : k / 2));
    if (n > 11 && Entero(*w[11], k) && k > 0) SetVelocidad(k / 10 > 15 ? 15 : k / 10);
    if (n > 12 && Entero(*w[12], k)) SetEstiloMarco(k);
    DString simbolo = n > 0 ? *w[0] : DString();
    simbolo.Trim();
    SetSimbolo(simbolo.c_str());
    PonBit(kAtrPropsCortas, false);
}

bool TBaliza::LeeLineaOzi(const char* linea, int datum, DString& error) {
    VectorS<DString> w(24, 16);
    Separa(linea, ",", -1, true, w);
    const int n = w.Count();
    for (int i = 0; i < n; ++i)
        w[i]->Saca_Espacios_AntesDespues();
    if (n < kOziMinimo) {
        error = kErrorOzi;
        return false;
    }
    double lat = 0.0, lon = 0.0;
    if (!Real(*w[2], lat) || !Real(*w[3], lon) || std::fabs(lat) > 90.0 || std::fabs(lon) > 360.0) {
        error = kErrorOzi;
        return false;
    }
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    AlDatumDeTrabajo(p, datum);
    p.altitude = kAltitudDesconocida;
    SetSubString(kNombre, w[1]->c_str());
    int k = 0;
    if (n > 5 && Entero(*w[5], k)) SetSimbolo(GarminSymbolTable::NameByOzi(k).c_str());
    if (n > 7 && w[7]->strlen() > 0 && Entero(*w[7], k)) SetByteBajo(k == 4 ? 5 : (k == 5 ? 4 : (k == 6 ? 6 : 1)));
    if (n >= kOziColores) {
        if (w[8]->strlen() > 0 && Entero(*w[8], k)) SetColorTexto(uint32_t(k));
        if (w[9]->strlen() > 0 && Entero(*w[9], k)) SetColorFondo(uint32_t(k));
    }
    if (n > 10) SetSubString(kDescripcion, w[10]->c_str());
    if (n > 11 && w[11]->strlen() > 0 && Entero(*w[11], k)) {
        static const int kPosiciones[] = {2, 1, 3, 4};
        if (k >= 0 && k < 4) SetPosicionEtiqueta(kPosiciones[k]);
    }
    double v = 0.0;
    if (n > 13 && Real(*w[13], v) && v >= 0.0) SetRadio(float(v));
    // -777 ft is the format's "no altitude".
    if (n > 14 && Real(*w[14], v) && v != kOziSinAltitudPies) p.altitude = float(v * kPiesAMetros);
    // The date column: days since 30 Dec 1899 with the time of day as the fraction; empty or before 1970
    // gives no time.
    if (n > 4 && Real(*w[4], v) && v > kOziDias1970 && v < kOziDiasMaximos)
        tiempo = std::round((v - kOziDias1970) * 86400.0 * 1000.0) / 1000.0;
    punto = p;
    if (n > kOziAdjuntos) {
        CreateContenedor(this);
        if (!GetContenedor(0)->Lee_Columnas_Ozi(w)) DeleteContenedor();
    }
    PonBit(kAtrTransparente, false);
    return true;
}

bool TBaliza::LeeTextoWpt(const char* texto, TFicheroZVK* fichero, int datum, DString& error, int sistema) {
    VectorS<DString> lineas(8, 8);
    Separa(texto, "\r\n", -1, false, lineas);
    bool resultado = false;
    for (int i = 0; i < lineas.Count(); ++i) {
        const DString& l = *lineas[i];
        switch (l[0]) {
        case 'W':
            resultado = LeeLineaW(l.c_str(), datum, error, sistema);
            break;
        case 'w':
            LeeLineaExt(l.c_str());
            break;
        case 'a':
            CreateContenedor(this);
            if (!GetContenedor(0)->Lee_Linea_IGC(l.c_str()) && GetContenedor(0)->Count() == 0) DeleteContenedor();
            break;
        case 'e': {
            if (l == "ee" || fichero == nullptr) break;
            CreateContenedor(this);
            DString icono;
            if (!GetContenedor(0)->Lee_Extension(*fichero, error, icono)) return false;
            if (icono.strlen() > 0) SetSimbolo(icono.c_str());
            break;
        }
        default:
            break;
        }
    }
    return resultado;
}

// ---- The file ----

bool TBalizas::LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool cabecera,
                     const char* /*opciones*/) {
    if (!LoadByExtension(fichero, error, monitor, cabecera)) return false;
    if (orvan_platform::IsReadOnly(fichero.c_str())) PonFlag(kFlagSoloLectura, true);
    if (Count() > 0) {
        Recalcula_Extremos();
        Ordena_Config(nullptr);
    }
    return true;
}

bool TBalizas::GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, const char* opciones) {
    return SaveByExtension(fichero, error, monitor, opciones);
}

bool TBalizas::LoadByExtension(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool cabecera) {
    ozi_ = false;
    if (fichero.es_extension("WPT") || fichero.es_extension("MRK")) {
        TFicheroZVK f;
        if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kTexto, &error)) return false;
        const bool ok = LeeWpt(f, error, monitor, cabecera);
        if (ok || Count() > 0) SetNombre(fichero);
        return ok;
    }
    if (fichero.es_extension("GPX") || fichero.es_extension("KMZ") || fichero.es_extension("KML")) {
        const TDocumentosXMLGPS& documentos = DocumentosXMLGPS();
        if (documentos.lee == nullptr) {
            error = kErrorNoDisponible;
            error << fichero.c_str();
            return false;
        }
        TDatosXMLGPS estado;
        estado.post_proceso = false;
        TVectorElementosGPS leidos(4, 4, true);
        if (!documentos.lee(estado, fichero, leidos, error, monitor)) return false;
        bool todos = true;
        int listas = 0;
        for (int i = 0; i < leidos.Count(); ++i) {
            if (auto* fuente = dynamic_cast<TBalizas*>(leidos[i])) {
                Absorbe(*fuente);
                ++listas;
            } else {
                todos = false;
            }
        }
        if (listas == 0) {
            error = kErrorSinBalizas;
            return false;
        }
        SetNombre(fichero);
        if (todos) TeGuarde();
        const bool unico = leidos.Count() == 1 && listas == 1 && fichero.es_extension("GPX");
        Post_Carga(unico ? 0 : 1);
        return true;
    }
    if (fichero.es_extension("LOC")) return LeeLoc(fichero, error);
    if (fichero.es_extension("BWPT")) return Lee_BWPT(fichero, error, monitor, cabecera);
    if (TLectorPlugInBalizas* lector = LectorPlugInBalizas(); lector && lector->AceptaFichero(fichero))
        return LeePlugIn(*lector, fichero, error, monitor);
    error = kErrorDesconocido;
    error << fichero.c_str();
    return false;
}

namespace {

// A waypoint the plug-in hands over: appended to the request's list, 1 when taken.
int32_t RecibeBalizaPlugIn(TPeticionDatosPlugIn* peticion, int32_t /*valor*/, const TRegistroBaliza* registro) {
    auto* lista = peticion && registro ? dynamic_cast<TBalizas*>(peticion->destino) : nullptr;
    if (lista == nullptr) return 0;
    auto* b = new TBaliza(lista);
    if (!b->Asigna_Datos(*registro, 0)) {
        delete b;
        return 0;
    }
    lista->Inserta(b, -1, true);
    return 1;
}

} // namespace

bool TBalizas::LeePlugIn(TLectorPlugInBalizas& lector, const TStringNomFitx& fichero, DString& error,
                         TMonitorProc* monitor) {
    TPeticionDatosPlugIn peticion;
    peticion.destino = this;
    peticion.recibe = RecibeBalizaPlugIn;
    peticion.tipo = TPeticionDatosPlugIn::kTipoBalizas;
    DString texto;
    if (!lector.Lee_Wpts(fichero, peticion, texto, error)) return false;
    if (!texto.IsEmpty()) {
        // The text as a file would hold it: a UTF-8 byte-order mark is no part of the first line.
        const char* t = texto.c_str();
        int32_t n = texto.strlen();
        if (n >= 3 && std::memcmp(t, "\xEF\xBB\xBF", 3) == 0) {
            t += 3;
            n -= 3;
        }
        TFicheroZVKdatos memoria(TFicheroZVK::kLee | TFicheroZVK::kTexto, t, n);
        if (!LeeWpt(memoria, error, monitor, false)) return false;
    }
    // Not to be written back in the plug-in's format.
    PonFlag(kFlagNuevo, true);
    SetNombre(fichero);
    return true;
}

bool TBalizas::SaveByExtension(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                               const char* opciones) {
    if (TieneFlag(0x80)) return false;
    if (fichero.es_extension("GPX")) {
        const TDocumentosXMLGPS& documentos = DocumentosXMLGPS();
        if (documentos.guarda_balizas == nullptr) {
            error = kErrorNoDisponible;
            error << fichero.c_str();
            return false;
        }
        const bool ok = documentos.guarda_balizas(*this, fichero, error, monitor);
        SetNombre(fichero);
        return ok;
    }
    if (fichero.es_extension("BWPT")) return Guarda_BWPT(fichero, error, monitor, opciones);
    if (fichero.es_extension("WPT")) {
        if (ozi_) {
            error = kErrorOziGuardar;
            return false;
        }
        return GuardaWpt(fichero, error, monitor);
    }
    error = kErrorDesconocido;
    error << fichero.c_str();
    return false;
}

bool TBalizas::TextoWpt(DString& t, const char* fichero_escrito, TMonitorProc* monitor) const {
    const int codepage = DString::GetDefaultCodepage();
    const DString nombre_cp = TGestorCodepages::Nombre_Codepage(codepage);
    if (nombre_cp.strlen() > 0) t << "B  " << nombre_cp << "\r\n";
    t << "G  " << ListaDatums().Nombre_Configurado() << "\r\n";
    const int sistema = int(Config().Sistema_Guardar);
    if (sistema != 0) t << "U  " << sistema << "\r\n";
    Escribe_Linea_Extremos(rect_, t);
    if (contenedor_) contenedor_->Escribe_Lineas(t, false, fichero_escrito);
    TMonitorProc::Start(monitor, Count());
    // Each waypoint's lines are composed apart and gathered in one growing buffer: appending to the
    // whole text measures it every time, which made large lists take minutes.
    std::string todo;
    DString lineas;
    for (int i = 0; i < Count(); ++i) {
        const TBaliza* b = At(i);
        if (!b) continue;
        lineas = "";
        b->WriteWptLines(lineas, sistema, -1, !simbolo_defecto_);
        if (!simbolo_defecto_)
            if (TContenedor* c = const_cast<TBaliza*>(b)->GetContenedor(0))
                c->Escribe_Lineas(lineas, false, fichero_escrito);
        todo.append(lineas.c_str(), size_t(lineas.strlen()));
        if (monitor != nullptr && !monitor->Incre(1)) return false;
    }
    todo += "\r\n\r\n";
    t << todo.c_str();
    return true;
}

bool TBalizas::GuardaWpt(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) {
    DString texto;
    if (!TextoWpt(texto, fichero.c_str(), monitor)) {
        error = "Stop";
        return false;
    }
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal, &error)) return false;
    static const uint8_t kBomUtf8[] = {0xEF, 0xBB, 0xBF};
    bool ok = true;
    if (DString::GetDefaultCodepage() == TFicheroZVK::kCpUtf8) ok = f.GuardaBytes(kBomUtf8, 3);
    ok = ok && f.GuardaBytes(texto.c_str(), texto.strlen());
    // The temporary copy replaces the file only when everything was written.
    if (!f.CierraEx(ok, &error) || !ok) {
        if (error.strlen() == 0) TFicheroZVK::ComposeStringError(&error, true, fichero.c_str());
        return false;
    }
    SetNombre(fichero);
    TeGuarde();
    return true;
}

bool TBalizas::LeeWpt(TFicheroZVK& f, DString& error, TMonitorProc* monitor, bool cabecera) {
    DString linea;
    bool hay_linea = f.get_linea_CR(linea);
    if (!hay_linea) linea.Vacia();
    if (ComparaN(linea.c_str(), "OziExplorer", 11) == 0) {
        const bool ok = LeeOzi(f, linea, error);
        f.Cierra();
        TeGuarde();
        return ok;
    }
    if (ComparaN(linea.c_str(), "$Format", 7) == 0) {
        f.Cierra();
        return false;
    }
    if (puntos_.Owns())
        BorraPuntos();
    else
        puntos_.Vacia(false);
    TMonitorProc::Start(monitor, f.FileSize64());
    TBaliza plantilla;
    bool con_plantilla = false;
    int datum = -1;
    int sistema = 0;
    bool fallo = false;
    TBaliza* ultima = nullptr;
    int64_t posicion = f.PosActual64();
    // Whether any line is one of the format's: an empty file, or another format's file under this name
    // (a GPX document), holds no waypoint list and must not open as an empty one.
    bool del_formato = false;
    while (hay_linea) {
        if (linea.strlen() >= 2 && linea[1] == ' ' && std::strchr(kEtiquetasWpt, linea[0]) != nullptr)
            del_formato = true;
        switch (linea[0]) {
        case 'B': {
            DString cp = linea.SubString(std::min(2, linea.strlen()));
            cp.Trim();
            const int32_t codepage = TGestorCodepages::Codepage_De_Nombre(cp.c_str());
            if (codepage > 0) f.codepage = codepage;
            break;
        }
        case 'G': {
            DString nombre = linea.SubString(std::min(2, linea.strlen()));
            nombre.Trim();
            datum = DatumIndicePorNombre(nombre.c_str());
            break;
        }
        case 'U': {
            DString n = linea.SubString(std::min(2, linea.strlen()));
            n.Trim();
            int k = 0;
            sistema = Entero(n, k) ? k : 0;
            break;
        }
        case 'W':
        case 'm': {
            DString mensaje;
            if (TBaliza* b =
                    Lee_Linea_Baliza(*this, linea, datum, sistema, con_plantilla ? &plantilla : nullptr, mensaje)) {
                ultima = b;
            } else {
                fallo = true;
                if (mensaje.strlen() > 0) error = mensaje;
            }
            break;
        }
        case 'w':
        case 't':
            if (ultima == nullptr) {
                plantilla.LeeLineaExt(linea.c_str());
                con_plantilla = true;
            } else {
                ultima->LeeLineaExt(linea.c_str());
            }
            break;
        case 'a':
            if (ultima == nullptr) {
                LineaAdjunto(linea.c_str());
            } else {
                ultima->CreateContenedor(ultima);
                TContenedor* c = ultima->GetContenedor(0);
                if (!c->Lee_Linea_IGC(linea.c_str()) && c->Count() == 0) ultima->DeleteContenedor();
            }
            break;
        case 'e':
            if (linea == "ee" || ultima == nullptr) break;
            {
                ultima->CreateContenedor(ultima);
                DString icono;
                if (!ultima->GetContenedor(0)->Lee_Extension(f, error, icono)) {
                    f.Cierra();
                    return false;
                }
                if (icono.strlen() > 0) ultima->SetSimbolo(icono.c_str());
            }
            break;
        case 'z':
            if (cabecera && Lee_Linea_Extremos(linea, rect_)) {
                f.Cierra();
                return true;
            }
            break;
        default:
            break;
        }
        const int64_t ahora = f.PosActual64();
        if (monitor != nullptr && !monitor->Incre(ahora - posicion)) {
            f.Cierra();
            error = "Stop";
            return false;
        }
        posicion = ahora;
        linea.Vacia();
        hay_linea = f.get_linea_CR(linea);
    }
    f.Cierra();
    if (!del_formato && Count() == 0) {
        error = kErrorSinBalizas;
        return false;
    }
    Recalcula_Extremos();
    TeGuarde();
    return !fallo;
}

bool TBalizas::LeeOzi(TFicheroZVK& f, const DString& primera, DString& error) {
    ozi_ = true;
    bool conocida = false;
    for (const char* c : kOziCabeceras)
        if (primera == c) conocida = true;
    if (!conocida) {
        error = kErrorOziCabecera;
        return false;
    }
    // The datum and the two reserved lines must be there: a file cut inside its header is damaged.
    DString linea;
    if (!f.get_linea_CR(linea)) {
        error = kErrorOziCortado;
        return false;
    }
    const int datum = DatumIndicePorNombre(linea.c_str());
    if (datum < 0) {
        error = kErrorDatumOzi;
        error << linea;
        return false;
    }
    // The two reserved lines, the second with its line end: a file that stops inside it was cut there (the
    // program writes every line with its end), not a list without waypoints.
    linea.Vacia();
    char fin_linea = 0;
    if (!f.get_linea_CR(linea) || !f.Lee_Str_Hasta_alguno(linea, "\r\n", fin_linea)) {
        error = kErrorOziCortado;
        return false;
    }
    bool ok = true;
    for (;;) {
        linea.Vacia();
        if (!f.get_linea_CR(linea)) break;
        linea.Saca_Returns();
        if (linea.strlen() == 0) continue;
        auto* b = new TBaliza(this);
        if (!b->LeeLineaOzi(linea.c_str(), datum, error)) {
            delete b;
            ok = false;
            break;
        }
        Inserta(b, -1, false);
    }
    Recalcula_Extremos();
    return ok;
}

bool TBalizas::LeeLoc(const TStringNomFitx& fichero, DString& error) {
    TItemXML raiz;
    TParserXML parser;
    if (!parser.Lee_Fichero(fichero, raiz, &error)) return false;
    if (Dstrcmpi(raiz.nom.c_str(), "loc") != 0) {
        error = kErrorDesconocido;
        error << fichero.c_str();
        return false;
    }
    int saltadas = 0;
    for (int i = 0; i < raiz.Numero_Items(); ++i) {
        const TItemXML& w = raiz.Item(i);
        if (w.nom != "waypoint") continue;
        auto* b = new TBaliza(this);
        b->SetSimbolo("traditional cache");
        bool con_lat = false, con_lon = false;
        double lat = 0.0, lon = 0.0;
        for (int j = 0; j < w.Numero_Items(); ++j) {
            const TItemXML& h = w.Item(j);
            if (h.nom == "name") {
                DString id = h.Atributo("id").c_str();
                if (id.strlen() > 0) b->SetSubString(TBaliza::kNombre, id.c_str());
                DString texto = h.valor;
                texto.Trim();
                const bool con_nombre = b->GetSubString(TBaliza::kNombre).strlen() > 0;
                b->SetSubString(con_nombre ? TBaliza::kDescripcion : TBaliza::kNombre, texto.c_str());
            } else if (h.nom == "coord") {
                con_lat = Real(DString(h.Atributo("lat").c_str()), lat);
                con_lon = Real(DString(h.Atributo("lon").c_str()), lon);
            } else if (h.nom == "link") {
                DString enlace = h.valor;
                enlace.Trim();
                b->SetLink(enlace.c_str());
            }
        }
        if (con_lat && con_lon && std::fabs(lat) <= 90.0 && std::fabs(lon) <= 360.0) {
            b->punto.De_Doubles(lon, lat);
            b->punto.Cambia_Sistema(0, -1);
            b->punto.altitude = TBaliza::kAltitudDesconocida;
            Inserta(b, -1, false);
        } else {
            delete b;
            ++saltadas;
        }
    }
    // The others stay; the user hears how many were left out.
    if (saltadas > 0) error.Dsprintf(kAvisoLocSaltadas, saltadas);
    TeGuarde();
    PonFlag(kFlagNuevo, true);
    SetNombre(fichero);
    return true;
}

bool TBalizas::EsFicheroGeocaches(const TStringNomFitx& fichero) {
    if (fichero.es_extension("LOC")) return true;
    std::string bytes;
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kBinario, nullptr)) return false;
    const int64_t n = std::min<int64_t>(kBytesGeocache, f.FileSize64());
    if (n <= 0) return false;
    bytes.resize(size_t(n));
    if (!f.LeeBytes(bytes.data(), int32_t(n))) return false;
    return bytes.find("groundspeak:") != std::string::npos || bytes.find("opencaching.") != std::string::npos;
}

TBaliza* Lee_Linea_Baliza(TBalizasBase& lista, const DString& linea, int datum, int sistema, const TBaliza* plantilla,
                          DString& mensaje) {
    const bool w = linea.strlen() > 0 && linea[0] == 'W';
    auto b = std::make_unique<TBaliza>(&lista);
    if (w && plantilla != nullptr) b->CopiaAspecto(*plantilla);
    const bool ok =
        w ? b->LeeLineaW(linea.c_str(), datum, mensaje, sistema) : b->LeeLineaM(linea.c_str(), datum, mensaje, sistema);
    if (!ok) return nullptr;
    TBaliza* leida = b.release();
    lista.Inserta(leida, -1, false);
    return leida;
}

bool Lee_Linea_Extremos(const DString& linea, TRectCoord& rect) {
    DString z = linea.SubString(std::min(2, linea.strlen()));
    z.Trim();
    TPalabrasStr w(z, ",", -1, true);
    if (w.Numero() != 4) return false;
    double v[4] = {};
    for (int k = 0; k < 4; ++k) {
        // The whole word, blanks aside, is the number: a damaged line is no rectangle rather than a wrong one.
        const char* t = w[k].c_str();
        char* fin = nullptr;
        errno = 0;
        v[k] = std::strtod(t, &fin);
        if (fin == t || errno != 0 || !std::isfinite(v[k])) return false;
        while (*fin == ' ' || *fin == '\t')
            ++fin;
        if (*fin != 0) return false;
    }
    TPuntoCoord a, b;
    a.De_Doubles(v[0], v[1]);
    b.De_Doubles(v[2], v[3]);
    a.Cambia_Sistema(0, -1);
    b.Cambia_Sistema(0, -1);
    rect.Vacia();
    rect.Incrementa(a, 0.0, false);
    rect.Incrementa(b, 0.0, false);
    return true;
}

void Escribe_Linea_Extremos(const TRectCoord& rect, DString& texto) {
    if (!rect.Rellenado()) return;
    TPuntoCoord a = rect.esquina1.A_PuntoCoord(-1), b = rect.esquina2.A_PuntoCoord(-1);
    a.Cambia_Sistema(-1, 0);
    b.Cambia_Sistema(-1, 0);
    DString z;
    z.Dsprintf("z  %.6f,%.6f,%.6f,%.6f\r\n", a.Longitud(), a.Latitud(), b.Longitud(), b.Latitud());
    texto << z;
}
