// The program's own TRK track text file: TTrack::Guarda_TRK / Texto_TRK write it, TTrack::Lee_TRK /
// Lee_TRK_Texto read it (the track's open and save dispatch in track_opening.cpp and track_saving.cpp
// calls them).
//
// Lines end in CR LF; the first character is the tag, the value starts at the third character. Written
// in this order (the reader takes them in any order; unknown tags are skipped):
//   B code page name (UTF-8 files only)   G datum name        U coordinate system of the T lines
//   P logger identity   Q logger extension   N pilot   I icon   b 3D icon   D take-off   d landing
//   C r g b width width_m line_type "pattern" 0xAARRGGBB (blanks of the pattern name written as "*")
//   L own UTC offset [-]h:mm:ss           V nine style values (see EscribeLineaV)
//   M one line of the description each   Z second crew   R polar   s track name   l link
//   E no_times|flag|date time|duration|flag|point count   i flight-log I record   j k g e f contest
//   id, contest class, glider id, glider type, user id   c category_field:value ...
//   z summary of 13 values padded to 256 characters    m mass,age,sex,VO2max,profile
//   a/A the track's attachments, then per point: T line, its t segment line with "A" attachment
//   lines, and its mark as "a" lines (track_point.cpp writes and reads those)
//   F end of data (never written)
#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/buffered_file.h"
#include "base/codepages.h"
#include "base/progress_monitor.h"
#include "base/program_language.h"
#include "base/word_list.h"
#include "geodesy/coord_text.h"
#include "geodesy/datums.h"
#include "geodesy/rect_coord.h"
#include "graphics/symbol_cache.h"
#include "model/interfaces/exchange_points.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// Header-only reads stop at the first positioned point, or after this many points without one.
constexpr int kPuntosCabecera = 20;
// Language texts (section "DezorOZI") of a read stopped by the user and of an unknown datum.
constexpr int kTextoCancelado = 81;
constexpr int kTextoDatum = 56;
// The message of a T line whose position cannot be read (the read goes on).
constexpr const char* kAberrantes = "There are some aberrant points in this track";
constexpr const char* kErrorNoTRK = "Not a track file of this program: ";
// Every point line takes at least this many bytes, which bounds the room an "E" count may reserve.
constexpr size_t kBytesMinimosPunto = 20;
// Length of one entry of the flight-log I record.
constexpr size_t kLargoEntradaI = 7;
// Files larger than this are not read into memory.
constexpr int64_t kMaxBytesTRK = int64_t(1) << 31;

DString Texto_Idioma(int n, const char* defecto) {
    DString t = IdiomaGPS().gps[n];
    return t.strlen() > 0 ? t : DString(defecto);
}

// The value of a line: from the third character on ("T  x" and "T x" both work).
DString Valor(const std::string& linea) {
    return DString(linea.size() > 2 ? linea.c_str() + 2 : "");
}

DString Recortado(const std::string& linea) {
    DString v = Valor(linea);
    v.Trim();
    return v;
}

// A text line when the text is not empty.
void LineaTexto(DString& t, const char* etiqueta, const char* texto) {
    if (texto == nullptr || texto[0] == 0) return;
    t << etiqueta << texto << "\r\n";
}

// The position of a T line in degrees as the middle of the point's cell, which a reader that cuts degrees
// down to whole units (this one, and older ones) takes back to the same units: the upper edge that the
// point's degrees answer would move a positive coordinate one unit (about 2 cm) on every save and read.
// linea holds one T line from its start; the zone word stays, latitude and longitude are written again.
void Posicion_Centro_Celda(DString& linea, const TPuntoCoord& c) {
    const std::string l(linea.c_str());
    // "T  ", the zone word (which may be empty), then the two coordinates.
    const size_t zona = 3;
    if (l.size() <= zona || l.compare(0, zona, "T  ") != 0) return;
    const size_t a = l.find(' ', zona);
    const size_t b = a == std::string::npos ? std::string::npos : l.find(' ', a + 1);
    const size_t fin = b == std::string::npos ? std::string::npos : l.find(' ', b + 1);
    if (fin == std::string::npos) return;
    const double lat = GradosCentroCelda(c.lat);
    const double lon = GradosCentroCelda(c.lon);
    char t[128];
    std::snprintf(t, sizeof t, "%.8f%s%c %.8f%s%c", std::fabs(lat), Signo_Grado(), lat >= 0 ? 'N' : 'S', std::fabs(lon),
                  Signo_Grado(), lon >= 0 ? 'E' : 'W');
    linea = (l.substr(0, a + 1) + t + l.substr(fin)).c_str();
}

} // namespace

// ---- Writing ----

void TTrack::Lineas_Punto_TRK(const TPuntVol& p, int sistema, const char* fichero_escrito, DString& salida) {
    DString l;
    p.Guarda_TRK(l, sistema);
    if (sistema == kSistemaGrados && p.punto.Rellenado()) Posicion_Centro_Celda(l, p.punto);
    salida << l << "\r\n";
    if (p.tramo && !p.tramo->Es_Defecto()) {
        p.Guarda_TRK_Tramo(salida, fichero_escrito);
        salida << "\r\n";
    }
    if (p.baliza && !p.baliza->EsBanderaTrack()) {
        DString b;
        p.Guarda_TRK_Baliza(b, fichero_escrito);
        // Guarda_TRK_Baliza starts with the line break that ends the line before.
        if (b.strlen() > 2) salida << (b.c_str() + 2) << "\r\n";
    }
}

void TTrack::Resumen_TRK(DString& texto) const {
    TResumenTrack r;
    Resumen(r);
    Linea_Resumen(r, texto);
}

int TTrack::Lee_Resumen_TRK(const char* texto) {
    int cuenta = 0;
    Lee_Resumen(texto != nullptr ? texto : "", cuenta);
    return cuenta;
}

void TTrack::Lee_Perfil_TRK(const char* texto) {
    DString v(texto != nullptr ? texto : "");
    TPalabrasStr w(v, ",", -1, true);
    const int n = w.Numero();
    if (n >= 1) masa = w[0].atof();
    if (n >= 3) {
        // Whole numbers; a value no int can hold leaves the field as it was.
        const auto entero = [](double v, int32_t& campo) {
            if (v >= double(INT32_MIN) && v <= double(INT32_MAX)) campo = int32_t(v);
        };
        entero(w[1].atof(), edad);
        entero(w[2].atof(), sexo);
    }
    if (n >= 4) vo2max = w[3].atof();
    if (n >= 5) definicion_perfil = w[4];
}

// V line: the colour-scale limits and the keep-cumulative flag, in this order: vertical-speed scale
// minimum and maximum, stored integer, maximum-altitude override, second stored integer, minimum-altitude
// override, stored straight distance, stored energy, keep-cumulative flag. The reader takes the first two
// and the seventh back as whole numbers.
static void EscribeLineaV(DString& t, const TTrack& k) {
    const TTrack::TEscalaColor& e = k.escala_color;
    char b[256];
    std::snprintf(b, sizeof b, "V  %.1f %.1f %d %d %d %d %.1f %.1f %d\r\n", double(e.vz_minima), double(e.vz_maxima),
                  int(e.entero), int(k.altitud_maxima_fija), int(e.entero_2), int(e.altitud_minima),
                  double(e.distancia_recta), double(e.energia), k.mantener_distancias != 0 ? 1 : 0);
    t << b;
}

bool TTrack::Texto_TRK(DString& t, const char* fichero_escrito, TMonitorProc* monitor) {
    if (DString::GetDefaultCodepage() == TFicheroZVK::kCpUtf8) t << "B  UTF-8\r\n";
    t << "G  " << ListaDatums().Nombre_Configurado() << "\r\n";
    const int sistema = int(Config().Sistema_Guardar);
    t << "U  " << sistema << "\r\n";
    LineaTexto(t, "P  ", id_logger.c_str());
    LineaTexto(t, "Q  ", extension_logger.c_str());
    LineaTexto(t, "N  ", nombre_piloto.c_str());
    LineaTexto(t, "I  ", icono.c_str());
    LineaTexto(t, "b  ", icono_3d.c_str());
    LineaTexto(t, "D  ", despegue.c_str());
    LineaTexto(t, "d  ", aterrizaje.c_str());
    {
        std::string patron(nombre_patron.c_str());
        std::replace(patron.begin(), patron.end(), ' ', '*');
        char b[512];
        std::snprintf(b, sizeof b, "C  %d %d %d %d %.1f %d \"%s\" 0x%08X\r\n", color.Red(), color.Green(), color.Blue(),
                      int(ancho), double(ancho_real), int(tipo_linea), patron.c_str(), unsigned(color_relleno));
        t << b;
    }
    if (con_dif_temps) {
        DString h;
        dif_temps.A_str_Hora(h);
        t << "L  " << h << "\r\n";
    }
    EscribeLineaV(t, *this);
    if (descripcion.strlen() > 0) {
        std::string d(descripcion.c_str());
        size_t i = 0;
        while (i <= d.size()) {
            size_t fin = d.find('\r', i);
            if (fin == std::string::npos) fin = d.size();
            std::string parte = d.substr(i, fin - i);
            parte.erase(std::remove(parte.begin(), parte.end(), '\n'), parte.end());
            t << "M  " << parte.c_str() << "\r\n";
            i = fin + 1;
        }
    }
    LineaTexto(t, "Z  ", segundo_tripulante.c_str());
    LineaTexto(t, "R  ", nombre_polar.c_str());
    LineaTexto(t, "s  ", nombre_track.c_str());
    LineaTexto(t, "l  ", enlace.c_str());
    {
        // Date-time and duration are only filled by copies; a track of ours writes the zero values.
        t << "E " << int(sin_tiempos != 0) << "|" << int(flags_copia[0] != 0) << "|00-NUL-00 00:00:00|00:00:00|"
          << int(flags_copia[1] != 0) << "|" << NumPuntos() << "\r\n";
    }
    if (!vuelo.registro_i.empty()) {
        std::string i = vuelo.registro_i;
        while (!i.empty() && (i.back() == '\n' || i.back() == '\r'))
            i.pop_back();
        t << "i " << i.c_str() << "\r\n";
    } else if (!vuelo.extensiones.empty()) {
        char n[8];
        std::snprintf(n, sizeof n, "I%02d", int(std::min<size_t>(vuelo.extensiones.size(), 99)));
        t << "i " << n;
        for (size_t k = 0; k < vuelo.extensiones.size() && k < 99; ++k)
            vuelo.extensiones[k].Entrada_I(t);
        t << "\r\n";
    }
    LineaTexto(t, "j ", id_competicion.c_str());
    LineaTexto(t, "k ", clase_competicion.c_str());
    LineaTexto(t, "g ", id_planeador.c_str());
    LineaTexto(t, "e ", tipo_planeador.c_str());
    LineaTexto(t, "f ", id_usuario.c_str());
    if (!categorias.empty()) {
        t << "c ";
        for (const TCategoriaTrack& c : categorias)
            t << int(c.campo) << ":" << int(c.valor) << " ";
        t << "\r\n";
    }
    t << "z  ";
    // The position is counted in bytes of the text (the UTF-8 mark of the file comes on top).
    vuelo.pos_resumen = int64_t(t.strlen());
    Resumen_TRK(t);
    t << "\r\n";
    DString perfil;
    Texto_Perfil(perfil);
    t << "m  " << perfil << "\r\n";
    if (contenedor_ && contenedor_->Count() > 0) {
        // The container ends its last line without a break.
        contenedor_->Escribe_Lineas(t, false, fichero_escrito);
        t << "\r\n";
    }
    TMonitorProc::Start(monitor, NumPuntos());
    // Each point's lines are composed apart and gathered in one growing buffer.
    std::string todo;
    DString lineas;
    for (const TPuntVol& p : puntos_) {
        lineas = "";
        Lineas_Punto_TRK(p, sistema, fichero_escrito, lineas);
        todo.append(lineas.c_str(), size_t(lineas.strlen()));
        if (monitor != nullptr && !monitor->Incre(1)) return false;
    }
    t << todo.c_str();
    return true;
}

bool TTrack::Guarda_TRK(DString& error, TMonitorProc* monitor) {
    if (SaveProhibido()) {
        error = "datos.obj->bits.save_prohibido";
        return false;
    }
    TStringNomFitx fichero = Nombre();
    if (!fichero.es_extension("TRK")) fichero.Cambia_Ext("TRK");
    DString texto;
    if (!Texto_TRK(texto, fichero.c_str(), monitor)) {
        error = Texto_Idioma(kTextoCancelado, "Cancelled");
        return false;
    }
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal, &error)) return false;
    static const uint8_t kBomUtf8[] = {0xEF, 0xBB, 0xBF};
    bool ok = true;
    const bool bom = DString::GetDefaultCodepage() == TFicheroZVK::kCpUtf8;
    if (bom) ok = f.GuardaBytes(kBomUtf8, 3);
    ok = ok && f.GuardaBytes(texto.c_str(), texto.strlen());
    // The temporary copy replaces the file only when everything was written.
    if (!f.CierraEx(ok, &error) || !ok) {
        if (error.strlen() == 0) TFicheroZVK::ComposeStringError(&error, true, fichero.c_str());
        return false;
    }
    if (bom) vuelo.pos_resumen += 3;
    SetNombre(fichero);
    TeGuarde();
    return true;
}

// ---- Reading ----

namespace {

// Whether a text holds a line of this format that every TRK file has (datum "G", system "U" or point "T",
// each followed by a blank). An empty file, or another program's log under a .trk name, holds none and
// must not open as an empty track.
bool Es_Texto_TRK(const std::string& datos) {
    for (size_t pos = 0; pos < datos.size();) {
        size_t inicio = pos;
        if (inicio == 0 && datos.compare(0, 3, "\xEF\xBB\xBF") == 0) inicio = 3;
        if (inicio + 1 < datos.size() && std::strchr("GUT", datos[inicio]) != nullptr && datos[inicio] != 0 &&
            (datos[inicio + 1] == ' ' || datos[inicio + 1] == '\t'))
            return true;
        const size_t fin = datos.find_first_of("\r\n", inicio);
        if (fin == std::string::npos) break;
        pos = fin + 1;
    }
    return false;
}

} // namespace

bool TTrack::Lee_TRK(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool cabecera) {
    // No name: nothing to read.
    if (fichero.c_str()[0] == 0) return true;
    std::string datos;
    if (!orvan_platform::ReadWholeFile(fichero.c_str(), datos, kMaxBytesTRK)) {
        TFicheroZVK::ComposeStringError(&error, false, fichero.c_str());
        if (error.strlen() == 0) {
            error = "The track file cannot be read: ";
            error << fichero.c_str();
        }
        return false;
    }
    if (!Es_Texto_TRK(datos)) {
        error = kErrorNoTRK;
        error << fichero.c_str();
        return false;
    }
    return Lee_TRK_Texto(datos.data(), datos.size(), fichero.c_str(), error, monitor, cabecera);
}

// What a TRK read carries from one line to the lines after it.
struct TTrack::TLecturaTRK {
    int datum = -1;  // the "G" line's datum, -1 until one is named
    int sistema = 0; // the "U" line's coordinate system
    int valores_resumen = 0;
    bool aberrantes = false;
    int codepage = 0;              // the text's code page
    bool con_bom = false;          // the text starts with the UTF-8 byte-order mark, which outweighs a "B" line
    size_t restante = 0;           // the bytes after the current line
    const char* fichero = nullptr; // the file read, for pictures named relative to it
};

namespace {

// The line of the text that starts at pos, pos moved past its end. A value ends at its first CR (and its
// first NUL, which no text holds).
void Linea_TRK(const char* texto, size_t largo, size_t& pos, std::string& linea) {
    const size_t inicio = pos;
    const char* fin_linea = static_cast<const char*>(std::memchr(texto + pos, '\n', largo - pos));
    const size_t fin = fin_linea != nullptr ? size_t(fin_linea - texto) : largo;
    pos = fin + 1;
    linea.assign(texto + inicio, fin - inicio);
    linea.resize(std::strlen(linea.c_str()));
    if (const size_t cr = linea.find('\r'); cr != std::string::npos) linea.resize(cr);
}

} // namespace

bool TTrack::Lee_TRK_Texto(const char* texto, size_t largo, const char* fichero, DString& error, TMonitorProc* monitor,
                           bool cabecera) {
    recalcular = 1;
    con_dif_temps = 0;
    descripcion.Vacia();
    TLecturaTRK estado;
    estado.fichero = fichero;
    size_t pos = 0;
    // The file's code page: UTF-8 after the byte-order mark (which counts in the summary's file position),
    // else the one a "B" line names, else the program's. Text values are taken into the program's.
    const int programa = DString::GetDefaultCodepage();
    estado.codepage = programa;
    estado.con_bom = largo >= 3 && std::memcmp(texto, "\xEF\xBB\xBF", 3) == 0;
    if (estado.con_bom) {
        pos = 3;
        estado.codepage = TFicheroZVK::kCpUtf8;
    }
    TMonitorProc::Start(monitor, int64_t(largo));
    std::string linea;
    int64_t avance = 0;
    while (pos < largo) {
        const size_t inicio = pos;
        Linea_TRK(texto, largo, pos, linea);
        if (linea.empty()) continue;
        const char tag = linea[0];
        // Point lines hold no text; the rest is brought into the program's code page.
        if (tag != 'T' && estado.codepage != programa) {
            DString convertida(linea.c_str());
            convertida.SetCodepage(estado.codepage, programa);
            linea = convertida.c_str();
        }
        estado.restante = largo - std::min(largo, pos);
        bool termina = false;
        if (!Lee_Linea_Datos_TRK(tag, linea, inicio, cabecera, estado, error, termina)) return false;
        if (termina) return true;
        if (monitor != nullptr) {
            const int64_t hecho = int64_t(std::min(pos, largo));
            if (!monitor->Incre(hecho - avance)) {
                error = Texto_Idioma(kTextoCancelado, "Cancelled");
                return false;
            }
            avance = hecho;
        }
    }
    if (estado.aberrantes) error = kAberrantes;
    return true;
}

bool TTrack::Lee_Linea_Datos_TRK(char tag, const std::string& linea, size_t inicio, bool cabecera, TLecturaTRK& estado,
                                 DString& error, bool& termina) {
    TPuntVol* ultimo = puntos_.empty() ? nullptr : &puntos_.back();
    switch (tag) {
    case 'G': {
        DString nombre = Recortado(linea);
        estado.datum = DatumIndicePorNombre(nombre.c_str());
        if (estado.datum < 0) {
            error = Texto_Idioma(kTextoDatum, "Unknown datum: ");
            error << nombre;
            return false;
        }
        break;
    }
    case 'z':
        vuelo.pos_resumen = int64_t(inicio) + 3;
        estado.valores_resumen = Lee_Resumen_TRK(linea.size() > 3 ? linea.c_str() + 3 : "");
        break;
    case 'a':
    case 'A':
        if (ultimo == nullptr) {
            CreateContenedor(this);
            contenedor_->Lee_Linea_IGC(linea.c_str());
        } else {
            ultimo->Lee_Linea_Adjunto(linea.c_str(), this, tag == 'A');
        }
        break;
    case 't':
        if (ultimo != nullptr) ultimo->Lee_TRK_Tramo(linea.size() > 2 ? linea.c_str() + 2 : "");
        break;
    case 'T': {
        puntos_.emplace_back();
        TPuntVol& p = puntos_.back();
        if (!p.Lee_TRK(linea.c_str(), estado.sistema)) {
            estado.aberrantes = true;
        } else if (estado.datum >= 0) {
            p.Cambia_Datum(estado.datum, -1);
        }
        if (inicio_guardado.Es_Vacio() && p.Tiempo_Valido()) inicio_guardado.SetSegs1970(p.tiempo);
        if (cabecera && estado.valores_resumen >= 4 && (p.punto.Rellenado() || int(puntos_.size()) > kPuntosCabecera)) {
            // The summary's extent stands for the track.
            con_posicion_valida = 0;
            if (estado.aberrantes) error = kAberrantes;
            termina = true;
        }
        break;
    }
    case 'F':
        if (estado.aberrantes) error = kAberrantes;
        termina = true;
        break;
    default:
        Lee_Linea_Cabecera_TRK(tag, linea, estado);
        break;
    }
    return true;
}

void TTrack::Lee_Linea_Cabecera_TRK(char tag, const std::string& linea, TLecturaTRK& estado) {
    switch (tag) {
    case 'B': {
        const int32_t cp = TGestorCodepages::Codepage_De_Nombre(Recortado(linea).c_str());
        // The byte-order mark outweighs the line.
        if (cp > 0 && !estado.con_bom) estado.codepage = cp;
        break;
    }
    case 'U':
        estado.sistema = Recortado(linea).atoi();
        break;
    case 'P':
        id_logger = Recortado(linea);
        break;
    case 'Q':
        extension_logger = Recortado(linea);
        break;
    case 'N':
    case 'I':
    case 'b':
    case 'D':
    case 'd': {
        // Lines of 3 characters or fewer hold nothing.
        if (linea.size() <= 3) break;
        DString v = Recortado(linea);
        if (tag == 'N') nombre_piloto = v;
        if (tag == 'I') icono = TStringNomFitx(v.c_str());
        if (tag == 'b') icono_3d = TStringNomFitx(v.c_str());
        if (tag == 'D') despegue = v;
        if (tag == 'd') aterrizaje = v;
        break;
    }
    case 'C':
        Lee_Estilo_TRK(linea, estado.fichero);
        break;
    case 'L': {
        TDifTemps d;
        if (d.Lee_Hora(Recortado(linea).c_str())) {
            dif_temps = d;
            con_dif_temps = 1;
        }
        break;
    }
    case 'V':
        Lee_Escala_TRK(linea);
        break;
    case 'M': {
        const char* v = linea.size() > 3 ? linea.c_str() + 3 : "";
        if (descripcion.strlen() > 0) descripcion << "\r\n";
        descripcion << v;
        break;
    }
    case 'Z':
        segundo_tripulante = Recortado(linea);
        break;
    case 'R':
        nombre_polar = Recortado(linea);
        break;
    case 's':
        nombre_track = Recortado(linea);
        break;
    case 'l':
        enlace = Recortado(linea);
        break;
    case 'E':
        Lee_Estado_TRK(linea, estado.restante);
        break;
    case 'i':
        Lee_Registro_I_TRK(linea);
        break;
    case 'j':
        id_competicion = Recortado(linea);
        break;
    case 'k':
        clase_competicion = Recortado(linea);
        break;
    case 'g':
        id_planeador = Recortado(linea);
        break;
    case 'e':
        tipo_planeador = Recortado(linea);
        break;
    case 'f':
        id_usuario = Recortado(linea);
        break;
    case 'c':
        Lee_Categorias_TRK(linea);
        break;
    case 'm':
        Lee_Perfil_TRK(Recortado(linea).c_str());
        break;
    default:
        break;
    }
}

// The "C" line: colour, width, width in metres, line type, pattern picture (loaded beside the file when its
// name is relative) and fill colour, as many as it holds.
void TTrack::Lee_Estilo_TRK(const std::string& linea, const char* fichero) {
    DString v = Recortado(linea);
    TPalabrasStr w(v, " ,");
    const int n = w.Numero();
    if (n >= 3) color = TColorIG(w[0].atoi() % 256, w[1].atoi() % 256, w[2].atoi() % 256);
    if (n >= 4) ancho = w[3].atoi();
    if (n >= 5) ancho_real = float(w[4].atof());
    if (n >= 6) tipo_linea = w[5].atoi();
    if (n >= 7) {
        std::string p(w[6].c_str());
        p.erase(std::remove(p.begin(), p.end(), '"'), p.end());
        std::replace(p.begin(), p.end(), '*', ' ');
        nombre_patron = p.c_str();
        if (!p.empty()) {
            // The pattern picture, found beside the track file when the name is relative, goes
            // into the picture cache (under its bare name, which the painters look up).
            TStringNomFitx imagen(p.c_str());
            if (fichero != nullptr && fichero[0] != 0) imagen.Set_Path_del_Fitx(TStringNomFitx(fichero));
            CacheBMP::Carga_DIB_nomfitx(imagen, false, false);
        }
    }
    if (n >= 8) color_relleno = uint32_t(std::strtoul(w[7].c_str(), nullptr, 0));
}

// The "V" line: the colour scale, the fixed maximum altitude and whether distances are kept.
void TTrack::Lee_Escala_TRK(const std::string& linea) {
    DString v = Recortado(linea);
    TPalabrasStr w(v, " ", 20);
    const int n = w.Numero();
    if (n >= 2) {
        escala_color.vz_minima = float(w[0].atoi());
        escala_color.vz_maxima = float(w[1].atoi());
    }
    if (n >= 5) {
        escala_color.entero = w[2].atoi();
        altitud_maxima_fija = w[3].atoi();
        escala_color.entero_2 = w[4].atoi();
    }
    if (n >= 7) {
        escala_color.altitud_minima = w[5].atoi();
        escala_color.distancia_recta = float(w[6].atoi());
    }
    if (n >= 9) {
        escala_color.energia = float(w[7].atof());
        mantener_distancias = w[8].atoi() != 0;
    }
}

// The "E" line: the time and copy flags and the point count (room reserved for no more points than the
// restante bytes after the line can hold).
void TTrack::Lee_Estado_TRK(const std::string& linea, size_t restante) {
    DString v = Recortado(linea);
    TPalabrasStr w(v, "|", 13, true);
    const int n = w.Numero();
    if (n >= 2) {
        sin_tiempos = w[0].atoi() != 0;
        flags_copia[0] = w[1].atoi() != 0;
    }
    if (n >= 5) flags_copia[1] = w[4].atoi() != 0;
    if (n >= 6) {
        // The count is the file's word: never more room than the bytes left can fill.
        const int64_t pedido = w[5].atoi64();
        const size_t tope = restante / kBytesMinimosPunto;
        if (pedido > 0) puntos_.reserve(puntos_.size() + std::min(size_t(pedido), tope));
    }
}

// The flight-log I record of the "i" line: "I" + entry count (2 digits) + 7-character entries.
void TTrack::Lee_Registro_I_TRK(const std::string& linea) {
    DString v = Recortado(linea);
    const std::string i(v.c_str());
    vuelo.registro_i = i + "\r\n";
    vuelo.extensiones.clear();
    const int n = i.size() >= 3 && std::isdigit(uint8_t(i[1])) && std::isdigit(uint8_t(i[2]))
                      ? (i[1] - '0') * 10 + (i[2] - '0')
                      : 0;
    for (int k = 0; k < n && 3 + size_t(k + 1) * kLargoEntradaI <= i.size(); ++k) {
        TCampoPuntVol c;
        if (c.Lee_Entrada_I(i.substr(3 + size_t(k) * kLargoEntradaI, kLargoEntradaI).c_str()))
            vuelo.extensiones.push_back(c);
        else
            vuelo.registro_i.clear(); // written again from the entries kept
    }
}

// The "c" line: "field:value" words setting the values of the track's categories.
void TTrack::Lee_Categorias_TRK(const std::string& linea) {
    DString v = Recortado(linea);
    TPalabrasStr w(v, " ");
    for (int k = 0; k < w.Numero(); ++k) {
        const char* palabra = w[k].c_str();
        const char* dos = std::strchr(palabra, ':');
        if (dos == nullptr) continue;
        const int campo = std::atoi(palabra);
        for (TCategoriaTrack& c : categorias)
            if (c.campo == campo) c.valor = std::atoi(dos + 1);
    }
}

void TTrack::Toma_Cabecera_TRK(TTrack& leido) {
    nombre_patron = std::move(leido.nombre_patron);
    color_relleno = leido.color_relleno;
    escala_color = leido.escala_color;
    altitud_maxima_fija = leido.altitud_maxima_fija;
    mantener_distancias = leido.mantener_distancias;
    sin_tiempos = leido.sin_tiempos;
    flags_copia[0] = leido.flags_copia[0];
    flags_copia[1] = leido.flags_copia[1];
    masa = leido.masa;
    edad = leido.edad;
    sexo = leido.sexo;
    vo2max = leido.vo2max;
    definicion_perfil = std::move(leido.definicion_perfil);
    categorias = leido.categorias;
    extension = leido.extension;
    con_posicion_valida = leido.con_posicion_valida;
    distancia_2d = leido.distancia_2d;
    distancia_3d = leido.distancia_3d;
    velocidad_maxima = leido.velocidad_maxima;
    tiempo_parado = leido.tiempo_parado;
    // The rest of the summary line's figures, which a header-only read has no points to give.
    subida_total = leido.subida_total;
    bajada_total = leido.bajada_total;
    velocidad_movimiento = leido.velocidad_movimiento;
    velocidad_media = leido.velocidad_media;
    fin_guardado = leido.fin_guardado;
}
