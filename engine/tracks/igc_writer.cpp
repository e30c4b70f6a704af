// The signature of the files this program writes and the IGC writer of tracks.
//
// Signature line: the tag (nine characters, first letter replaced by 'G' or 'F') and the MD5 of the
// signed bytes followed by the salt, as 32 upper-case hexadecimal digits. Salt and tags are the
// settings "Tracks"/"IGC_Signature_Salt", "IGC_Signature_Tag" and "IGC_Signature_Old_Tag".
#include "tracks/igc_writer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/buffered_file.h"
#include "base/time_values.h"
#include "model/elements/attachments.h"
#include "model/fields/field_catalogue.h"
#include "settings/config.h"
#include "tracks/igc_tasks.h"
#include "tracks/route.h"
#include "tracks/tracks.h"

namespace {

constexpr size_t kLargoEtiqueta = 9; // characters of a signature tag

std::string Hex(const uint8_t d[16]) {
    static const char kCifras[] = "0123456789ABCDEF";
    std::string t;
    for (int i = 0; i < 16; ++i) {
        t += kCifras[d[i] >> 4];
        t += kCifras[d[i] & 15];
    }
    return t;
}

std::string Ajuste(TstringConfig& c) {
    return c.d_str().c_str();
}

double Inicio(const TTrack& t) {
    const TPuntVol* p = t.Punto(0);
    if (p != nullptr && p->Tiempo_Valido()) return p->tiempo;
    return t.inicio_guardado.Es_Valido() ? t.inicio_guardado.Segs1970() : 0.0;
}

} // namespace

void TFirmaIGC::Actualiza(const void* datos, size_t longitud) {
    const auto* p = static_cast<const uint8_t*>(datos);
    while (longitud > 0) {
        const uint32_t n = uint32_t(std::min<size_t>(longitud, 1u << 30));
        md5_.Actualiza(p, n);
        p += n;
        longitud -= n;
    }
}

std::string TFirmaIGC::Linea(char letra) const {
    TMd5 copia = md5_;
    const std::string sal = Ajuste(Config().IGC_Signature_Salt);
    copia.Actualiza(sal.data(), uint32_t(sal.size()));
    uint8_t d[16];
    copia.Finaliza(d);
    std::string tag = Ajuste(Config().IGC_Signature_Tag);
    if (!tag.empty()) tag[0] = letra;
    return tag + Hex(d);
}

bool EsFirmaIGC(const char* texto) {
    if (texto == nullptr) return false;
    for (TstringConfig* c : {&Config().IGC_Signature_Tag, &Config().IGC_Signature_Old_Tag}) {
        const std::string tag = Ajuste(*c);
        if (tag.size() == kLargoEtiqueta && std::strncmp(texto, tag.c_str(), tag.size()) == 0) return true;
    }
    return false;
}

bool FirmaVerifica(const char* datos, size_t longitud, const char* texto_g) {
    const std::string tag = Ajuste(Config().IGC_Signature_Tag);
    if (texto_g == nullptr || tag.size() != kLargoEtiqueta || std::strncmp(texto_g, tag.c_str(), tag.size()) != 0)
        return false;
    std::string resto;
    for (const char* p = texto_g + tag.size(); *p; ++p)
        if (*p != 'G' && *p != '\r' && *p != '\n' && *p != '\t' && *p != ' ') resto += *p;
    TFirmaIGC firma;
    firma.Actualiza(datos, longitud);
    const std::string linea = firma.Linea('G');
    return resto == linea.substr(tag.size());
}

// ---- Writing ----
//
// Records written, in order, each ending CR LF:
//   A        the stored A record, else "AXOV" + identification texts ["|" extension]
//   HFDTE    start date (UTC); then pilot, time zone, site, glider type and id, datum, competition
//            id and class, second crew member and pressure sensor (when set), other header records
//   L        our track records ("LXOV     ICON:" ... "LXOV     LINK:"), the comment lines, the point
//            count, the track's attachments ("LXOV     TRA")
//   I        the stored I record, else our field lines and "I<nn>" with one entry per column
//   B        one per point (see Guarda_IGC_Punto), each followed by its segment and mark records
//   L        "LXOV     VERSION:" and the program's version
//   G        the signature, when the track is signed

namespace {

constexpr double kMedioDia = 43200.0; // a date record comes before a fix this long after the previous one
constexpr const char* kFinLinea = "\r\n";
constexpr int kAnchoDefecto = 2;      // the line width that is not written
constexpr int kCabecerasEscritas = 2; // the stored header texts written back (the reader fills the first)

TFuncVersionIGC g_version = nullptr;

std::string Formato(const char* formato, ...) __attribute__((format(printf, 1, 2)));
std::string Formato(const char* formato, ...) {
    va_list a;
    va_start(a, formato);
    va_list b;
    va_copy(b, a);
    const int n = std::vsnprintf(nullptr, 0, formato, a);
    va_end(a);
    std::string t(size_t(n > 0 ? n : 0) + 1, '\0');
    std::vsnprintf(t.data(), t.size(), formato, b);
    va_end(b);
    t.resize(size_t(n > 0 ? n : 0));
    return t;
}

std::string RegistroFecha(double segundos) {
    TTempsUTC fecha(1970, 1, 1, 0, 0, 0);
    if (segundos > 1.0) fecha.SetSegs1970(segundos);
    return Formato("HFDTE%02d%02d%02d", fecha.dia, fecha.mes, fecha.anyo % 100) + kFinLinea;
}

// Each line of a text of several lines, after the prefix; empty lines left out when sin_vacias.
void Lineas(std::string& salida, const char* prefijo, const char* texto, bool sin_vacias) {
    std::string t = texto ? texto : "";
    size_t desde = 0;
    while (desde <= t.size()) {
        size_t fin = t.find_first_of("\r\n", desde);
        if (fin == std::string::npos) fin = t.size();
        const std::string l = t.substr(desde, fin - desde);
        if (!l.empty() || !sin_vacias) {
            if (!(l.empty() && fin == t.size())) salida += prefijo + l + kFinLinea;
        }
        if (fin < t.size() && t[fin] == '\r' && fin + 1 < t.size() && t[fin + 1] == '\n') ++fin;
        desde = fin + 1;
    }
}

void Texto(std::string& salida, const char* prefijo, const DString& valor) {
    if (valor.strlen() > 0) salida += prefijo + std::string(valor.c_str()) + kFinLinea;
}

} // namespace

void SetVersionIGC(TFuncVersionIGC funcion) {
    g_version = funcion;
}

TFuncVersionIGC VersionIGC() {
    return g_version;
}

bool Guarda_IGC_Punto(const TPuntVol& p, std::string& salida, const std::vector<TCampoPuntVol>& extensiones,
                      double& anterior, DString& error) {
    const double t = p.tiempo;
    if (anterior > 1.0 && t > 1.0 &&
        (t >= anterior + kMedioDia || std::floor(t / 86400.0) != std::floor(anterior / 86400.0)))
        salida += RegistroFecha(t);
    anterior = t;
    const int64_t dia = t > 1.0 ? int64_t(std::floor(t)) % 86400 : 0;
    std::string b = Formato("B%02d%02d%02d", int(dia / 3600), int(dia / 60 % 60), int(dia % 60));
    TPuntoCoord wgs = p.punto;
    wgs.Cambia_Sistema(-1, 0);
    if (!wgs.Rellenado()) {
        error = "Point without a position";
        return false;
    }
    DString posicion;
    wgs.A_PuntoReal().Formato_IGC(posicion);
    b += posicion.c_str();
    const bool valido = p.Tiene_Flag(kPuntoValido) && p.Tiene_Flag(kPuntoTiempoMedido) &&
                        (p.Tiene_Flag(kPuntoCalidad1) || p.Tiene_Flag(kPuntoCalidad2) || p.punto.altitude > -999.0f);
    b += valido ? 'A' : 'V';
    const float alt = p.punto.altitude;
    b += Formato("%05d%05d", 0, alt > 0.0f && alt < 99999.0f ? int(alt) : 0);
    const TParamsRetValCampo params;
    for (const TCampoPuntVol& c : extensiones) {
        TValCampo v;
        if (c.campo < 0 || !p.Retorna_Val_Campo(TEnumCampo(c.campo), v, params)) continue;
        c.Valor_A_Registro(b, v.AsDouble());
    }
    salida += b + kFinLinea;
    if (const TDatosTramoTrack* d = p.tramo.get()) {
        Lineas(salida, "LXOV     TRC", d->nombre.c_str(), true);
        if (d->color != -1 || d->ancho > 0 || d->ancho_metros > 0.0f || d->tipo_linea >= 0 || d->visible == 0)
            salida += Formato("LXOV     TRX%d,%d,%d,%d,%g,%d", p.Tiene_Flag(kPuntoEnlazado) ? 1 : 0, int(d->color),
                              int(d->ancho), int(d->tipo_linea), double(d->ancho_metros), int(d->visible)) +
                      kFinLinea;
        if (d->contenedor && d->contenedor->Count() > 0) {
            DString l;
            d->contenedor->Escribe_Lineas_IGC(l, true, "");
            salida += std::string(l.c_str()) + kFinLinea;
        }
    } else if (!p.Tiene_Flag(kPuntoEnlazado)) {
        salida += std::string("LXOV     TRX0") + kFinLinea;
    }
    if (p.baliza && !p.baliza->Es_Vacio()) {
        if (TContenedor* c = p.Contenedor_Baliza()) {
            TFitxCont simbolo(c, nullptr);
            p.Registro_Simbolo(simbolo);
            DString l;
            c->Escribe_Lineas_IGC(l, false, "", &simbolo);
            salida += std::string(l.c_str()) + kFinLinea;
        }
    }
    return true;
}

bool Guarda_IGC_2(TTrack& track, std::string& salida, DString& error) {
    TDatosVuelo& v = track.vuelo;
    // 1: A record.
    if (v.registro_a.empty()) {
        v.registro_a = std::string("AXOV") + track.producto_logger.c_str() + track.id_logger.c_str();
        if (track.extension_logger.strlen() > 0) v.registro_a += std::string("|") + track.extension_logger.c_str();
        v.registro_a += kFinLinea;
    }
    salida += v.registro_a;
    // 2-7: header records.
    const double inicio = Inicio(track);
    salida += RegistroFecha(inicio);
    salida += std::string("HFPLTPilot:") + track.nombre_piloto.c_str() + kFinLinea;
    salida += Formato("HFTZOTimezone:%d", -track.GetDifTemps().A_Horas()) + kFinLinea;
    salida += std::string("HFSITSite:") + track.despegue.c_str() + kFinLinea;
    salida += std::string("HPGTYGliderType:") + track.tipo_planeador.c_str() + kFinLinea;
    salida += std::string("HPGIDGliderID:") + track.id_planeador.c_str() + kFinLinea;
    salida += std::string("HFDTM100DATUM:WGS-1984") + kFinLinea;
    salida += std::string("HFCIDCOMPETITIONID:") + track.id_competicion.c_str() + kFinLinea;
    salida += std::string("HFCCLCOMPETITIONCLASS:") + track.clase_competicion.c_str() + kFinLinea;
    Texto(salida, "HFSCMSecondCrewMember:", track.segundo_tripulante);
    Texto(salida, "HFPRSPRESSALTSENSOR:", track.sensor_presion);
    for (int i = 0; i < kCabecerasEscritas; ++i)
        salida += track.cabeceras_igc[i].c_str();
    // 8-9: our track records and the comment.
    Texto(salida, "LXOV     ICON:", DString(track.icono.c_str()));
    Texto(salida, "LXOV     3DICON:", DString(track.icono_3d.c_str()));
    const uint32_t color = track.color.col;
    salida +=
        Formato("LXOV     COLOR:%03u%03u%03u", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF) + kFinLinea;
    if (track.ancho != kAnchoDefecto) salida += Formato("LXOV     WIDTH:%d", int(track.ancho)) + kFinLinea;
    if (track.ancho_real > 0.0f) salida += Formato("LXOV     WIDT_M:%g", double(track.ancho_real)) + kFinLinea;
    if (track.tipo_linea > 0) salida += Formato("LXOV     LINETYPE:%d", int(track.tipo_linea)) + kFinLinea;
    Texto(salida, "LXOV     EMAIL:", track.email);
    Texto(salida, "LXOV     USERID:", track.id_usuario);
    Texto(salida, "LXOV     POLAR:", track.nombre_polar);
    Texto(salida, "LXOV     LANDING:", track.aterrizaje);
    Texto(salida, "LXOV     SHORTNAME:", track.nombre_track);
    Texto(salida, "LXOV     LINK:", track.enlace);
    Lineas(salida, "L", track.descripcion.c_str(), false);
    // 10: the declared task, dated by the flight's start.
    if (const auto* tarea = dynamic_cast<const TRuta*>(track.tarea_declarada.get()))
        Escribe_Tarea_IGC(*tarea, salida, TTempsLocal(TTempsUTC(TTemps64_UTC(inicio)), track.GetDifTemps()));
    // 11-13: point count, summary and attachments. The summary's place is remembered: an appending save
    // writes the figures there again (the text starts at the beginning of the file).
    salida += Formato("LXOV POINTSCOUNT:%d", track.NumPuntos()) + kFinLinea;
    salida += kRegistroResumenIGC;
    v.pos_resumen = int64_t(salida.size());
    {
        DString resumen;
        track.Resumen_TRK(resumen);
        salida.append(resumen.c_str(), size_t(resumen.strlen()));
        salida += kFinLinea;
    }
    if (TContenedor* c = track.GetContenedor(-1); c != nullptr && c->Count() > 0) {
        DString l;
        c->Escribe_Lineas_IGC(l, false, "");
        if (l.strlen() > 0) salida += std::string(l.c_str()) + kFinLinea;
    }
    // 14: the I record.
    if (!v.registro_i.empty()) {
        salida += v.registro_i.substr(0, v.registro_i.find_first_of("\r\n")) + kFinLinea;
    } else {
        std::string entradas;
        int lineas_campo = 0;
        for (const TCampoPuntVol& c : v.extensiones) {
            DString entrada;
            if (c.campo >= 0 && Nombre_Campo_Registrado(TEnumCampo(c.campo)) != nullptr) {
                DString linea;
                Linea_IGC_Campo(TEnumCampo(c.campo), linea);
                salida += std::string(linea.c_str()) + kFinLinea;
                c.Entrada_I(entrada, Formato(">%02d", lineas_campo++).c_str());
            } else {
                c.Entrada_I(entrada);
            }
            entradas += entrada.c_str();
        }
        salida += Formato("I%02d", int(v.extensiones.size())) + entradas + kFinLinea;
    }
    // 15: the fixes.
    double anterior = inicio;
    for (int i = 0; i < track.NumPuntos(); ++i) {
        DString e;
        if (!Guarda_IGC_Punto(*track.Punto(i), salida, v.extensiones, anterior, e)) {
            error = e;
            error << " >>np=" << i;
            return false;
        }
    }
    // 16: version.
    salida += std::string("LXOV     VERSION:") + (g_version ? g_version().c_str() : "") + kFinLinea;
    return true;
}

bool TTrack::Guarda_IGC(TFicheroZVK& fichero, DString& error, bool firma) {
    fichero.separador = 0;
    if (firma && !texto_igc.IsEmpty()) {
        // Another logger's signed log (or a log read from memory) goes back byte for byte.
        if (!fichero.GuardaBytes(texto_igc.c_str(), texto_igc.strlen())) {
            error = "Error writing the IGC file";
            return false;
        }
        TeGuarde();
        return true;
    }
    std::string texto;
    if (!Guarda_IGC_2(*this, texto, error)) return false;
    if (firma && estado_firma[0] != 0) {
        if (estado_firma[1] != 0) {
            if (!firmando) firmando = std::make_unique<TFirmaIGC>();
            firmando->Reinicia();
            firmando->Actualiza(texto.data(), texto.size());
            registro_g = firmando->Linea('G').c_str();
        }
        if (!registro_g.IsEmpty()) texto += std::string(registro_g.c_str()) + kFinLinea;
    }
    if (texto.size() > size_t(INT32_MAX) || !fichero.GuardaBytes(texto.data(), int32_t(texto.size()))) {
        error = "Error writing the IGC file";
        return false;
    }
    TeGuarde();
    return true;
}
