// The track's save-as dispatch by extension, the XML saves through the exchange writers, the appending
// save of a recording track with its in-memory thinning, and the automatic file name of a new recording.
// The data set, the viewer and the live position object call them; LeeEx (track_opening.cpp) is the open
// side.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/buffered_file.h"
#include "base/program_log.h"
#include "model/elements/element_block.h"
#include "model/interfaces/element_forward.h"
#include "model/interfaces/exchange_points.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "tracks/igc_writer.h"
#include "tracks/tracks.h"

namespace {

constexpr const char* kErrorProhibido = "datos.obj->bits.save_prohibido";
constexpr const char* kErrorFormatoVivo = "No se puede cambiar el formato del track actual";
constexpr const char* kErrorBTRK =
    "El archivo ha sido modificado. Antes de guardar BTRK, guardalo en su formato original";
constexpr const char* kErrorGuardar = "Unknown file format saving tracks: ";
constexpr const char* kErrorAppend = "Error name in GravateAppendReduciendo ";
constexpr const char* kLogHuecos = "ERROR REDUCCION TRACKS: Faltan %d puntos en el track %s.";
// A thinned track saved under another name keeps at most this many of its newest points out of the
// thinning (in practice all of them).
constexpr int kMantenerGuardarComo = 100000;
// The thinning waits until this many points more than the last time may be thinned.
constexpr int kMinimoReduccion = 500;
// Recording files of one day are numbered 01 to this.
constexpr int kMaxGrabacionesDia = 98;
// "Default_Naming_Track" value that adds the given name text to the automatic name.
constexpr int kNombreConTexto = 5;
constexpr const char* kFinLinea = "\r\n";
// Seconds within which two times are one.
constexpr double kTiempoIgual = 0.001;
// Decimals of the degrees written in GPX points: below the unit of a stored point.
constexpr int kDecimalesGrados = 9;

bool MismaExtension(const TStringNomFitx& a, const TStringNomFitx& b) {
    const char* ea = a.extension();
    const char* eb = b.extension();
    return Dstrcmpi(ea ? ea : "", eb ? eb : "") == 0;
}

bool EsXML(const TStringNomFitx& f) {
    return f.es_extension("GPX") || f.es_extension("KML") || f.es_extension("KMZ") || f.es_extension("TCX") ||
           f.es_extension("CRS");
}

// The factor of "Track_Reduction": every n-th point of the thinned range stays.
int FactorReduccion(int porcentaje) {
    switch (porcentaje) {
    case 50:
        return 2;
    case 90:
        return 10;
    case 95:
        return 20;
    default:
        return 5;
    }
}

void EscapaXML(std::string& salida, const char* texto) {
    for (const char* c = texto; *c; ++c) {
        switch (*c) {
        case '&':
            salida += "&amp;";
            break;
        case '<':
            salida += "&lt;";
            break;
        case '>':
            salida += "&gt;";
            break;
        case '"':
            salida += "&quot;";
            break;
        default:
            salida += *c;
        }
    }
}

// One trkpt line of the GPX documents the appending save writes (datum 0).
void LineaTrkpt(std::string& salida, const TPuntVol& p) {
    TPuntoCoord wgs = p.punto;
    wgs.Cambia_Sistema(-1, 0);
    if (!wgs.Rellenado()) return;
    char b[160];
    std::snprintf(b, sizeof b, "      <trkpt lat=\"%.*f\" lon=\"%.*f\">", kDecimalesGrados, GradosCentroCelda(wgs.lat),
                  kDecimalesGrados, GradosCentroCelda(wgs.lon));
    salida += b;
    if (p.punto.altitude > TPuntoIntercambio::kSinAltitud) {
        std::snprintf(b, sizeof b, "<ele>%.3f</ele>", double(p.punto.altitude));
        salida += b;
    }
    if (p.tiempo > 0.0) {
        TTempsUTC t;
        t.SetSegs1970(p.tiempo);
        DString iso;
        t.A_str_ISO8601(iso);
        salida += std::string("<time>") + iso.c_str() + "</time>";
    }
    salida += std::string("</trkpt>") + kFinLinea;
}

// The GPX lines of points desde..hasta-1; a new trkseg follows a point whose link to the next one is
// broken (also when that point was written by an earlier append).
void PuntosGPX(std::string& salida, const TTrack& t, int desde, int hasta) {
    for (int i = desde; i < hasta; ++i) {
        const TPuntVol& p = *t.Punto(i);
        if (i > 0 && !t.Punto(i - 1)->Tiene_Flag(kPuntoEnlazado))
            salida += std::string("    </trkseg>\r\n    <trkseg>") + kFinLinea;
        LineaTrkpt(salida, p);
    }
}

// The TRK lines of one point, as the TRK writer gives them: the point, its segment data and its mark.
void LineasTRK(std::string& salida, const TPuntVol& p, int sistema, const char* fichero) {
    DString l;
    TTrack::Lineas_Punto_TRK(p, sistema, fichero, l);
    salida.append(l.c_str(), size_t(l.strlen()));
}

// Writes texto at posicion of an existing file in one call and cuts the file after it: a process that
// dies meanwhile leaves the file as it was or with the whole text. When the write fails (a full disk) the
// bytes it covered are put back, which needs no new room, and the file has its old length again.
bool EscribeEn(const char* fichero, int64_t posicion, const std::string& texto) {
    orvan_platform::SystemFile f;
    if (!f.Open(fichero, orvan_platform::SystemFile::kReadWrite, orvan_platform::SystemFile::kOpenExisting))
        return false;
    const int64_t tam = f.Seek(0, SEEK_END);
    if (tam < posicion || f.Seek(posicion, SEEK_SET) != posicion) {
        f.Close();
        return false;
    }
    std::string viejo(size_t(tam - posicion), '\0');
    if (f.Read(viejo.data(), int64_t(viejo.size())) != int64_t(viejo.size()) ||
        f.Seek(posicion, SEEK_SET) != posicion) {
        f.Close();
        return false;
    }
    bool ok = f.Write(texto.data(), int64_t(texto.size())) == int64_t(texto.size());
    // On the disk before the next points come: a recording cut off by a crash keeps what was appended.
    ok = ok && f.Truncate() && f.Sync();
    if (!ok && f.Seek(posicion, SEEK_SET) == posicion) {
        f.Write(viejo.data(), int64_t(viejo.size()));
        f.Truncate();
    }
    return f.Close() && ok;
}

// The last n bytes of a file (fewer when it is shorter).
std::string Final(const char* fichero, int64_t n) {
    orvan_platform::SystemFile f;
    std::string s;
    if (!f.Open(fichero, orvan_platform::SystemFile::kRead, orvan_platform::SystemFile::kOpenExisting)) return s;
    const int64_t tam = f.Seek(0, SEEK_END);
    if (tam < 0) return s;
    const int64_t desde = std::max<int64_t>(0, tam - n);
    if (f.Seek(desde, SEEK_SET) != desde) return s;
    s.resize(size_t(tam - desde));
    if (f.Read(s.data(), int64_t(s.size())) != int64_t(s.size())) s.clear();
    return s;
}

// The byte at a position of a file; -1 when there is none.
int ByteEn(const char* fichero, int64_t posicion) {
    orvan_platform::SystemFile f;
    if (!f.Open(fichero, orvan_platform::SystemFile::kRead, orvan_platform::SystemFile::kOpenExisting)) return -1;
    unsigned char c = 0;
    if (f.Seek(posicion, SEEK_SET) != posicion || f.Read(&c, 1) != 1) return -1;
    return c;
}

// Writes a whole file through a temporary copy that replaces it once written.
bool EscribeEntero(const TStringNomFitx& fichero, const std::string& texto, DString& error) {
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal, &error)) return false;
    const bool ok = texto.size() <= size_t(INT32_MAX) && f.GuardaBytes(texto.data(), int32_t(texto.size()));
    if (!f.CierraEx(ok, &error) || !ok) {
        if (error.strlen() == 0) TFicheroZVK::ComposeStringError(&error, true, fichero.c_str());
        return false;
    }
    return true;
}

// Copies a file over another through a temporary copy beside the target.
bool CopiaSobre(const char* desde, const char* hasta, DString& error) {
    // A fresh random name, taken again by the copy exclusively: nothing planted there is written through.
    std::string temporal;
    orvan_platform::RemoveStaleTempsBeside(hasta);
    if (orvan_platform::CreateTempBeside(hasta, false, temporal)) orvan_platform::RemoveFile(temporal.c_str());
    if (temporal.empty() || !orvan_platform::CopyFileNew(desde, temporal.c_str()) ||
        !orvan_platform::ReplaceFile(temporal.c_str(), hasta)) {
        if (!temporal.empty()) orvan_platform::RemoveFile(temporal.c_str());
        error = "Cannot copy the track file to ";
        error << hasta;
        return false;
    }
    return true;
}

} // namespace

// ---- Save as ----

bool TTrack::GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, const char* opciones) {
    if (SaveProhibido()) {
        error = kErrorProhibido;
        return false;
    }
    if (EsTrackLog() && !MismaExtension(fichero, Nombre())) {
        error = kErrorFormatoVivo;
        return false;
    }
    const TStringNomFitx anterior = Nombre();
    if (puntos_reducidos > 0) {
        // The file holds the points the memory no longer does: it is appended to and copied.
        if (!GravateAppendReduciendo(error, kMantenerGuardarComo)) return false;
        if (Dstrcmpi(fichero.c_str(), anterior.c_str()) == 0) return true;
        if (MismaExtension(fichero, anterior)) {
            if (!CopiaSobre(anterior.c_str(), fichero.c_str(), error)) return false;
            SetNombre(fichero);
            return true;
        }
        // Another format: the whole file is read and written as asked; the track stays bound to its
        // own file, the only one its appending save can go on with.
        TTrack entero(nullptr, TSoloLectura{});
        return entero.LeeEx(anterior, error, monitor, false, kSinRecalculo) &&
               entero.GravateComo(fichero, error, monitor, opciones);
    }
    // Each writer works on the track's name; it stays the old one when the file was not written. A file
    // written whole ends the appending of a recording: its next save writes the file whole too.
    auto guarda = [&](bool escrito) {
        if (escrito) {
            tiempo_ultimo_append.Vacia();
            resumen_append.Invalida();
        } else
            SetNombre(anterior);
        return escrito;
    };
    if (fichero.es_extension("IGC")) {
        SetNombre(fichero);
        return guarda(Guarda_IGC_Temporal(error, true, monitor));
    }
    if (fichero.es_extension("TRK")) {
        SetNombre(fichero);
        return guarda(Guarda_TRK(error, monitor));
    }
    if (fichero.es_extension("BTRK")) {
        if (!anterior.es_extension("BTRK") && Modificado()) {
            error = kErrorBTRK;
            return false;
        }
        SetNombre(fichero);
        return guarda(Guarda_BTRK(error, monitor));
    }
    if (fichero.es_extension("PLT")) return false; // no PLT writer: refused without a text
    if (EsXML(fichero)) return Guarda_XML_GPS(fichero, error, monitor);
    error = kErrorGuardar;
    error << fichero.c_str();
    return false;
}

bool TTrack::Guarda_XML_GPS(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) {
    // The exchange writers write the track as the kind of document its extension names.
    if (!TTrackRutaBase::GravateComo(fichero, error, monitor, "")) return false;
    SetNombre(fichero);
    tiempo_ultimo_append.Vacia();
    resumen_append.Invalida();
    TeGuarde();
    return true;
}

void TTrack::Guarda_GPX_Fichero(std::string& texto) const {
    texto += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n";
    texto += "<gpx version=\"1.1\" creator=\"OrvanDuvari\" xmlns=\"http://www.topografix.com/GPX/1/1\">\r\n";
    TTempsUTC ahora;
    ahora.Set_Ahora();
    DString iso;
    ahora.A_str_ISO8601(iso);
    texto += std::string("  <metadata><time>") + iso.c_str() + "</time></metadata>\r\n";
    texto += "  <trk>\r\n";
    const DString nombre = Nombre().nom_fitx_sinext();
    if (nombre.strlen() > 0) {
        texto += "    <name>";
        EscapaXML(texto, nombre.c_str());
        texto += "</name>\r\n";
    }
    texto += "    <trkseg>\r\n";
    PuntosGPX(texto, *this, 0, NumPuntos());
    texto += kCierreGPX;
}

// ---- Appending save ----

bool TTrack::GravateAppendReduciendo(DString& error, int mantener) {
    if (SaveProhibido()) return false;
    const TStringNomFitx fichero = Nombre();
    const bool igc = fichero.es_extension("IGC");
    const bool trk = fichero.es_extension("TRK");
    const bool gpx = fichero.es_extension("GPX");
    if (!igc && !trk && !gpx) {
        if (puntos_reducidos > 0) {
            error = kErrorAppend;
            error << fichero.c_str();
            return false;
        }
        return GravateI(error, nullptr);
    }
    if (NumPuntos() == 0) return true;

    // GPX files carry no signature line: it would stand after the document's end.
    TFirmaIGC* firma = gpx ? nullptr : firmando.get();
    const int64_t cierre = int64_t(std::strlen(kCierreGPX));
    int64_t posicion = -1;
    if (!tiempo_ultimo_append.Es_Vacio()) {
        if (firma != nullptr && firma->posicion > 0) {
            // The previous signature line must still be where it was written.
            if (ByteEn(fichero.c_str(), firma->posicion) == (trk ? 'F' : 'G')) posicion = firma->posicion;
        } else if (gpx && Final(fichero.c_str(), cierre) == kCierreGPX) {
            posicion = orvan_platform::FileSizeOf(fichero.c_str()) - cierre;
        }
    }
    // A file that does not end as written last time is written whole again.
    const bool append = posicion > 0;
    const char letra = trk ? 'F' : 'G';
    TFirmaIGC nueva_firma = firma != nullptr ? *firma : TFirmaIGC();
    std::string texto;
    int escritos = 0;
    bool resultado = true;
    // The points after the last one written: the newest, at the end of the track.
    int primero = 0;
    if (append) {
        const double ultimo = tiempo_ultimo_append.Segs1970();
        primero = NumPuntos();
        while (primero > 0 && Punto(primero - 1)->tiempo > ultimo + kTiempoIgual)
            --primero;
    }
    // The summary figures of every point the file will hold, taken over once the file was written.
    TResumenAppend cifras = resumen_append;
    if (trk || igc) {
        const double umbral = UmbralAcumulado();
        const bool sigue = append && cifras.Valido(umbral);
        if (!sigue) cifras.Inicia(umbral);
        for (int i = sigue ? primero : 0; i < NumPuntos(); ++i)
            cifras.Anyade(puntos_[size_t(i)]);
    }
    if (!append) {
        nueva_firma.Reinicia();
        if (igc) {
            if (!Guarda_IGC_2(*this, texto, error)) return false;
        } else if (trk) {
            // The summary's place counts the UTF-8 mark, which is part of the text here.
            DString t;
            if (DString::GetDefaultCodepage() == TFicheroZVK::kCpUtf8) t << "\xEF\xBB\xBF";
            if (!Texto_TRK(t, fichero.c_str(), nullptr)) return false;
            texto.assign(t.c_str(), size_t(t.strlen()));
        } else {
            Guarda_GPX_Fichero(texto);
        }
        escritos = NumPuntos();
        posicion = 0;
    } else {
        if (igc && firma != nullptr && !Firma_Con_Resumen(cifras, posicion, nueva_firma)) {
            TFicheroZVK::ComposeStringError(&error, false, fichero.c_str());
            if (error.strlen() == 0) {
                error = "Cannot read the track file: ";
                error << fichero.c_str();
            }
            return false;
        }
        if (igc) {
            double anterior = tiempo_ultimo_append.Segs1970();
            for (int i = primero; i < NumPuntos(); ++i) {
                DString e;
                if (!Guarda_IGC_Punto(*Punto(i), texto, vuelo.extensiones, anterior, e)) {
                    error << e.c_str() << " >>np=" << i;
                    resultado = false;
                }
            }
        } else if (trk) {
            const int sistema = int(Config().Sistema_Guardar);
            for (int i = primero; i < NumPuntos(); ++i)
                LineasTRK(texto, *Punto(i), sistema, fichero.c_str());
        } else {
            // The points take the place of the closing text, which follows them.
            PuntosGPX(texto, *this, primero, NumPuntos());
            texto += kCierreGPX;
        }
        escritos = NumPuntos() - primero;
    }
    if (firma != nullptr) {
        nueva_firma.Actualiza(texto.data(), texto.size());
        nueva_firma.posicion = int32_t(posicion + int64_t(texto.size()));
        texto += nueva_firma.Linea(letra) + kFinLinea;
    }
    if (append) {
        if (!EscribeEn(fichero.c_str(), posicion, texto)) {
            TFicheroZVK::ComposeStringError(&error, true, fichero.c_str());
            if (error.strlen() == 0) {
                error = "Cannot write the track file: ";
                error << fichero.c_str();
            }
            return false;
        }
    } else if (!EscribeEntero(fichero, texto, error)) {
        return false;
    }
    if (firma != nullptr) *firma = nueva_firma;
    if (trk || igc) resumen_append = cifras;
    if ((trk || igc) && append) Reescribe_Resumen();
    if (!inicio_guardado.Es_Valido() && Punto(0)->tiempo > 0.0) inicio_guardado.SetSegs1970(Punto(0)->tiempo);
    tiempo_ultimo_append.SetSegs1970(Punto(NumPuntos() - 1)->tiempo);
    TeGuarde();
    // Points are only thinned out of memory while the file keeps them: a file that is written whole on
    // every save (TRK or IGC without a signature state) would lose them.
    if (escritos > 0 && (firma != nullptr || gpx)) Reduce_Puntos_Memoria(mantener);
    return resultado;
}

bool TTrack::Firma_Con_Resumen(const TResumenAppend& cifras, int64_t hasta, TFirmaIGC& firma) const {
    const int64_t z = vuelo.pos_resumen;
    if (z < 1 || z + int64_t(kLongitudLineaResumen) > hasta) return true;
    TResumenTrack r;
    Resumen_Append(cifras, r);
    DString linea;
    Linea_Resumen(r, linea);
    if (size_t(linea.strlen()) != kLongitudLineaResumen) return true; // not written in place either
    orvan_platform::SystemFile f;
    if (!f.Open(Nombre().c_str(), orvan_platform::SystemFile::kRead, orvan_platform::SystemFile::kOpenExisting))
        return false;
    // Digested piece by piece, the new summary over the old one in the piece that holds it.
    constexpr int64_t kPieza = int64_t(1) << 20;
    std::string pieza(size_t(std::min(kPieza, hasta)), '\0');
    const int64_t fin_resumen = z + int64_t(kLongitudLineaResumen);
    firma.Reinicia();
    for (int64_t hecho = 0; hecho < hasta;) {
        const int64_t n = std::min(kPieza, hasta - hecho);
        if (f.Read(pieza.data(), n) != n) return false;
        for (int64_t i = std::max(hecho, z); i < std::min(hecho + n, fin_resumen); ++i)
            pieza[size_t(i - hecho)] = linea.c_str()[i - z];
        firma.Actualiza(pieza.data(), size_t(n));
        hecho += n;
    }
    return true;
}

void TTrack::Reserva_Puntos(int64_t n) {
    if (n > int64_t(puntos_.size())) puntos_.reserve(size_t(n));
}

int TTrack::Reduce_Puntos_Memoria(int mantener) {
    const int n = NumPuntos();
    limite_reducible = std::max(limite_reducible, n - mantener - 1);
    const int porcentaje = int(Config().Track_Reduction);
    if (limite_reducible - limite_reducido <= kMinimoReduccion || porcentaje == 0) return 0;
    const int factor = FactorReduccion(porcentaje);
    const int hasta = std::min(limite_reducible, n - 1);
    int quitados = 0;
    bool con_baliza = false;
    {
        TThreadBlockElem bloque(this, true, "TTrack::Reduce_Puntos_Memoria");
        const bool con_nombres = !nombres_puntos_.empty();
        size_t destino = size_t(std::max(0, limite_reducido + 1));
        for (int i = std::max(0, limite_reducido + 1); i < n; ++i) {
            TPuntVol& p = puntos_[size_t(i)];
            if (i <= hasta && p.baliza) con_baliza = true;
            // Marks and line breaks are what the thinning must not lose.
            const bool quita = i <= hasta && i % factor != 0 && !p.baliza && p.Tiene_Flag(kPuntoEnlazado);
            if (quita) {
                ++quitados;
                continue;
            }
            if (size_t(i) != destino) {
                puntos_[destino] = std::move(p);
                if (con_nombres && size_t(i) < nombres_puntos_.size())
                    nombres_puntos_[destino] = std::move(nombres_puntos_[size_t(i)]);
            }
            ++destino;
        }
        puntos_.resize(destino);
        if (con_nombres) nombres_puntos_.resize(std::min(nombres_puntos_.size(), destino));
        if (quitados > 0) Olvida_Asentados(limite_reducido + 1);
    }
    if (quitados > 0 && (con_baliza || !tramos.empty() || !marcas.empty())) {
        // The marks and segments refer to point indexes that moved.
        recalcular = 1;
        Recalculate(true, false, false, nullptr);
        Post_DatosModificados(this, static_cast<EFlgaDatosModificados>(0));
    }
    // The index of the last active point moved with the points before it.
    if (ultimo_activo > hasta) ultimo_activo -= quitados;
    limite_reducible -= quitados;
    limite_reducido = limite_reducible;
    puntos_reducidos += quitados;
    // The points vector holds every point it counts; a shortfall would mean points lost on the way.
    const int faltan = n - quitados - NumPuntos();
    if (faltan > 0) {
        DString linea;
        linea.Dsprintf(kLogHuecos, faltan, Nombre().c_str());
        RegistraComun(linea.c_str(), true);
    }
    return quitados;
}

// ---- Automatic names ----

bool TTrack::Nombre_Track_Automatico(TStringNomFitx& nombre, const char* carpeta, const TTempsLocal& fecha,
                                     const char* texto) {
    const int formato = Config().DefaultTrackFormat;
    const char* extension = formato == 1 ? ".TRK" : formato == 3 ? ".GPX" : ".IGC";
    TStringNomFitx previo;
    TStringNomFitx elegido;
    for (int i = 1; i <= kMaxGrabacionesDia; ++i) {
        DString base;
        base.Dsprintf("%04d-%02d-%02d-%02d", int(fecha.anyo), int(fecha.mes), int(fecha.dia), i);
        if (texto != nullptr && texto[0] != 0 && Config().Default_Naming_Track == kNombreConTexto) {
            // The text names the recording, never a folder.
            std::string t(texto);
            std::replace(t.begin(), t.end(), '/', '_');
            std::replace(t.begin(), t.end(), '\\', '_');
            base << "_" << t.c_str();
        }
        base << extension;
        TStringNomFitx f(carpeta != nullptr ? carpeta : "");
        if (f.strlen() > 0) f.Set_Final_Slash();
        // Only the name part is filtered: the folder is the program's own.
        TStringNomFitx solo(base.c_str());
        solo.Filtra_Path_Special_Chars(2);
        f << solo.c_str();
        elegido = f;
        if (!orvan_platform::PathExists(f.c_str())) break;
        previo = f;
    }
    nombre = elegido;
    bool continua = false;
    if (Config().AppendPreviousTrackTime > 0.0f && Config().ReengancharConElAnterior &&
        Config().GravarTrack_MovingMap == 1 && previo.strlen() > 0) {
        TTrack anterior(nullptr, TSoloLectura{});
        DString error;
        if (anterior.LeeEx(previo, error, nullptr, false, kSinRecalculo) && anterior.NumPuntos() > 0) {
            TTempsLocal fin;
            anterior.Tiempo_Local_Punto(fin, anterior.NumPuntos() - 1);
            const double despues = (fecha - fin).Segundos();
            if (!fin.Es_Vacio() && despues >= 0.0 && despues < double(Config().AppendPreviousTrackTime)) {
                nombre = previo;
                continua = true;
            }
        }
    }
    Config().ReengancharConElAnterior = true;
    return !continua;
}
