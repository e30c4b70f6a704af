// The route's files: the program's own RTE text file, written and read here, and the open and save
// dispatch by extension. OziExplorer route files share the extension and are refused by their first line.
//
// RTE layout: lines ended by CR LF, a one-letter tag and two blanks, the value from the third character:
//   B  code page name                      optional, first; written when the default code page has a name
//   G  datum name                          the datum of every following coordinate
//   U  coordinate system number            optional; written when [Coordenadas] "Sistema_Guardar" is not 0
//   R  colour,name,width,style code        the name is the file's, ignored when read
//   z  lon1,lat1,lon2,lat2                 optional extent, 6 decimals, degrees of datum 0
//   W/w/a  the route point                 the waypoint text lines (W, optional w, attachment lines a)
//   m  a route point                       the second waypoint line form; read only
//   p  zone x y altitude                   one shape point of the leg that leaves the preceding point
//   two empty lines end the file
// The file is written through a temporary copy that replaces the old file only when all of it was
// written; the route takes the file's name only then. A file is read into a scratch route that replaces
// the route's content only when the whole file read well.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/buffered_file.h"
#include "base/codepages.h"
#include "base/progress_monitor.h"
#include "base/word_list.h"
#include "geodesy/datums.h"
#include "model/elements/attachments.h"
#include "model/elements/polyline.h"
#include "settings/config.h"
#include "tracks/gpx_documents.h"
#include "tracks/route.h"
#include "tracks/xml_documents.h"
#include "waypoints/waypoint_lines.h"

namespace {

constexpr const char* kFinLineaRouteFiles = "\r\n";
// The first line of an OziExplorer file.
constexpr const char* kMarcaOzi = "OziExplorer";
constexpr size_t kLargoMarcaOzi = 11;
// Words of a "p" line: zone, x, y and the altitude.
constexpr int kPalabrasForma = 4;
// Fields of the "R" line.
constexpr int kCamposRuta = 4;
constexpr const char* kErrorSinRuta = "The route file has no route line";
constexpr const char* kErrorForma = "Bad shape point in the route file: ";
constexpr const char* kErrorLinea = "Bad route line in the route file: ";

// The whole text is a decimal number.
bool Real(const char* t, double& v) {
    if (t == nullptr || *t == 0) return false;
    char* fin = nullptr;
    errno = 0;
    v = std::strtod(t, &fin);
    return fin != t && *fin == 0 && errno == 0 && std::isfinite(v);
}

bool Entero(const char* t, long long& v) {
    if (t == nullptr || *t == 0) return false;
    char* fin = nullptr;
    errno = 0;
    v = std::strtoll(t, &fin, 10);
    return fin != t && *fin == 0 && errno == 0;
}

// The value of a line after its tag, trimmed.
DString Valor(const DString& linea) {
    DString v = linea.SubString(std::min(2, int(linea.strlen())));
    v.Trim();
    return v;
}

// A coordinate word holds at least one digit (the coordinate parser reads any text as some number).
bool ConCifra(const char* t) {
    for (; t != nullptr && *t; ++t)
        if (*t >= '0' && *t <= '9') return true;
    return false;
}

// The file name without its folder.
bool SinCarpeta(const TStringNomFitx& f) {
    DString carpeta, nombre;
    f.Separa_Path_Fitx(carpeta, nombre);
    return carpeta.strlen() == 0;
}

} // namespace

bool TRuta::TextoRte(std::string& t, const char* fichero, TMonitorProc* monitor) const {
    const int codepage = DString::GetDefaultCodepage();
    const DString nombre_cp = TGestorCodepages::Nombre_Codepage(codepage);
    if (nombre_cp.strlen() > 0) t.append("B  ").append(nombre_cp.c_str()).append(kFinLineaRouteFiles);
    t.append("G  ").append(ListaDatums().Nombre_Configurado().c_str()).append(kFinLineaRouteFiles);
    const int sistema = int(Config().Sistema_Guardar);
    if (sistema != 0) t.append("U  ").append(std::to_string(sistema)).append(kFinLineaRouteFiles);
    DString linea;
    linea.Dsprintf("R  %u,%s,%d,%d\r\n", unsigned(color.col), TStringNomFitx(fichero).nom_fitx_sinext().c_str(), ancho,
                   codigo_estilo);
    t.append(linea.c_str());
    TRectCoord rect;
    if (const_cast<TRuta*>(this)->Incre_Extremos(rect)) {
        linea.Vacia();
        Escribe_Linea_Extremos(rect, linea);
        t.append(linea.c_str());
    }
    TMonitorProc::Start(monitor, Count());
    for (int i = 0; i < Count(); ++i) {
        TBaliza* b = At(i);
        if (b == nullptr) continue;
        linea.Vacia();
        b->WriteWptLines(linea, sistema, -1, true);
        if (TContenedor* c = b->GetContenedor(0)) c->Escribe_Lineas(linea, false, fichero);
        if (const TPolilineaCoords* f = b->Forma())
            for (const TPuntoCoord& p : f->puntos) {
                if (!p.Rellenado()) continue;
                linea << "p  ";
                p.Escribe_Con_Separador(linea, ' ', sistema);
                DString alt;
                alt.Dsprintf(" %.1f\r\n", std::round(double(p.altitude) * 10.0) / 10.0);
                linea << alt;
            }
        t.append(linea.c_str(), size_t(linea.strlen()));
        if (monitor != nullptr && !monitor->Incre(1)) return false;
    }
    t.append(kFinLineaRouteFiles).append(kFinLineaRouteFiles);
    return true;
}

bool TRuta::GravateComo(const TStringNomFitx& fichero_pedido, DString& error, TMonitorProc* monitor,
                        const char* /*opciones*/) {
    TStringNomFitx fichero = fichero_pedido;
    if (SinCarpeta(fichero)) {
        DString ruta = Config().ListEntryText(false);
        if (ruta.strlen() > 0 && ruta[ruta.strlen() - 1] != '/' && ruta[ruta.strlen() - 1] != '\\') ruta << "/";
        ruta << fichero.c_str();
        fichero = TStringNomFitx(ruta.c_str());
    }
    if (fichero.es_extension("GPX")) {
        if (!Guarda_GPX_Ruta(*this, fichero, error, monitor)) return false;
        SetNombre(fichero);
        TeGuarde();
        return true;
    }
    if (!fichero.es_extension("RTE")) {
        error = kErrorFormato;
        error << Nombre().c_str();
        return false;
    }
    std::string texto;
    if (!TextoRte(texto, fichero.c_str(), monitor)) {
        error.Vacia();
        return false;
    }
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal, &error)) return false;
    const bool ok = f.GuardaBytes(texto.data(), int32_t(texto.size()));
    // The temporary copy replaces the file only when everything was written.
    if (!f.CierraEx(ok, &error) || !ok) {
        if (error.strlen() == 0) TFicheroZVK::ComposeStringError(&error, true, fichero.c_str());
        return false;
    }
    SetNombre(fichero);
    TeGuarde();
    return true;
}

bool TRuta::LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_extension,
                  const char* /*opciones*/) {
    if (fichero.es_extension("GPX")) {
        // The document's first route.
        TDatosXMLGPS estado;
        TVectorElementosGPS leidos(4, 4, true);
        if (!Lee_Fichero_XML_GPS(estado, fichero, "", leidos, error, monitor, nullptr, TTrack::kSinRecalculo))
            return false;
        TRuta* leida = nullptr;
        for (int i = 0; i < leidos.Count() && leida == nullptr; ++i)
            if (leidos[i]->Tipo_Obj() == OBJ_RUTA) leida = static_cast<TRuta*>(leidos[i]);
        if (leida == nullptr) {
            error = kErrorSinRuta;
            error << fichero.c_str();
            return false;
        }
        error.Vacia();
        Intercambia_Contenido(*leida);
        Recalcula_Extremos();
        SetNombre(fichero);
        TeGuarde();
        PonFlag(kFlagNuevo, false);
        return true;
    }
    if (!fichero.es_extension("RTE")) {
        error = kErrorFormato;
        error << fichero.c_str();
        return false;
    }
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kTexto, &error)) return false;
    TRuta leida(nullptr);
    const bool ok = leida.LeeRte(f, error, monitor, solo_extension);
    f.Cierra();
    if (!ok) return false;
    if (solo_extension && leida.Count() == 0 && leida.Rectangulo().Rellenado()) {
        SetRectangulo(leida.Rectangulo());
        SetNombre(fichero);
        return true;
    }
    Intercambia_Contenido(leida);
    SetRectangulo(leida.Rectangulo());
    color = leida.color;
    ancho = leida.ancho;
    codigo_estilo = leida.codigo_estilo;
    referencia = Count() > 0 ? At(0)->punto : TPuntoCoord();
    Estilo_Formas();
    SetNombre(fichero);
    TeGuarde();
    PonFlag(kFlagNuevo, false);
    return true;
}

bool TRuta::LeeRte(TFicheroZVK& f, DString& error, TMonitorProc* monitor, bool solo_extension) {
    DString linea;
    if (!f.get_linea_CR(linea)) linea.Vacia();
    if (std::strncmp(linea.c_str(), kMarcaOzi, kLargoMarcaOzi) == 0) {
        error = kErrorOzi;
        return false;
    }
    TMonitorProc::Start(monitor, f.FileSize64());
    int datum = -1;
    int sistema = 0;
    bool con_ruta = false;
    bool fallo = false;
    TBaliza* ultima = nullptr;
    int64_t posicion = f.PosActual64();
    bool hay_linea = true;
    while (hay_linea) {
        switch (linea.strlen() > 0 ? linea[0] : 0) {
        case 'G': {
            const DString nombre = Valor(linea);
            datum = DatumIndicePorNombre(nombre.c_str());
            break;
        }
        case 'U': {
            long long n = 0;
            sistema = Entero(Valor(linea).c_str(), n) ? int(n) : 0;
            break;
        }
        case 'z':
            if (solo_extension && Lee_Linea_Extremos(linea, rect_)) return true;
            break;
        case 'R': {
            DString r = Valor(linea);
            TPalabrasStr w(r, ",", -1, true);
            long long v = 0;
            if (w.Numero() < kCamposRuta - 1 || !Entero(w[0].c_str(), v)) {
                error = kErrorLinea;
                error << linea.c_str();
                return false;
            }
            color = TColorIG(uint32_t(v));
            if (Entero(w[2].c_str(), v)) ancho = int32_t(v);
            if (w.Numero() >= kCamposRuta && Entero(w[3].c_str(), v)) codigo_estilo = int32_t(v);
            con_ruta = true;
            break;
        }
        case 'W':
        case 'm': {
            DString mensaje;
            if (TBaliza* b = Lee_Linea_Baliza(*this, linea, datum, sistema, nullptr, mensaje)) {
                ultima = b;
            } else {
                fallo = true;
                error = mensaje.strlen() > 0 ? mensaje : DString(kErrorLinea);
                if (mensaje.strlen() == 0) error << linea.c_str();
            }
            break;
        }
        case 'w':
            if (ultima != nullptr) ultima->LeeLineaExt(linea.c_str());
            break;
        case 'a':
            if (ultima != nullptr) {
                ultima->CreateContenedor(ultima);
                TContenedor* c = ultima->GetContenedor(0);
                if (!c->Lee_Linea_IGC(linea.c_str()) && c->Count() == 0) ultima->DeleteContenedor();
            }
            break;
        case 'p': {
            if (ultima == nullptr) break; // a shape point before any route point belongs to no leg
            DString texto = Valor(linea);
            TPalabrasStr w(texto, " \t", kPalabrasForma, false);
            TPuntoCoord p;
            double altitud = 0.0;
            if (w.Numero() < 3 || !ConCifra(w[1].c_str()) || !ConCifra(w[2].c_str()) ||
                !p.Lee_Palabras(w, 0, sistema) || (w.Numero() >= kPalabrasForma && !Real(w[3].c_str(), altitud))) {
                fallo = true;
                error = kErrorForma;
                error << linea.c_str();
                break;
            }
            p.altitude = w.Numero() >= kPalabrasForma ? float(altitud) : TBaliza::kAltitudDesconocida;
            if (datum >= 0) p.Cambia_Sistema(datum, -1);
            if (ultima->Forma() == nullptr) SetTramoOnRoad(Count() - 1, std::make_unique<TPolilineaCoords>(), false);
            ultima->Forma()->puntos.push_back(p);
            break;
        }
        default:
            break;
        }
        const int64_t ahora = f.PosActual64();
        if (monitor != nullptr && !monitor->Incre(ahora - posicion)) {
            error.Vacia();
            return false;
        }
        posicion = ahora;
        linea.Vacia();
        hay_linea = f.get_linea_CR(linea);
    }
    if (!con_ruta && !fallo) {
        error = kErrorSinRuta;
        return false;
    }
    for (int i = 0; i < Count(); ++i)
        if (TPolilineaCoords* forma = At(i)->Forma()) forma->Calcula_Rect();
    return !fallo;
}
