// The track's side of the binary element stream: the track record (TTrack::GravaStream / LeeStream), the
// point record (TPuntVol::GravaStream / LeeStream, read through BwptReader::ReadTrackPoint) and the BTRK
// files made of them (TTrack::Lee_BTRK, TTrack::Guarda_BTRK), which the track file dispatch calls.
//
// Track record (fields present from the version given; little-endian; texts as binary_stream.h):
//   1  int32      1   line colour, 0x00BBGGRR
//   2  byte       1   line width
//   3  int32 n    9   category entries that follow, at most 7
//   4  n entries  9   int32 field id, then the value: a byte (255 none) before version 10, an int32 after
//   5  text       10  the summary, as the TRK file's "z" line
//   6  text       10  the profile, as the TRK file's "m" line
// Point record:
//   int32 x2 longitude, latitude (fixed point, datum 0); float32 altitude; float64 time (UTC seconds
//   since 1970, below 1.0 none); int8 mark; when the mark byte is not 0, the attachments record of the
//   mark, whose first kind-3 attachment carries the mark's symbol (path) and name (text).
// A BTRK file is the stream's header, the track record, then one point record per point.
#include <algorithm>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/progress_monitor.h"
#include "model/elements/attachments.h"
#include "model/elements/gpx_extensions.h"
#include "tracks/tracks.h"
#include "waypoints/binary_stream.h"

namespace {

constexpr int32_t kVersionCategorias = 9;
constexpr int32_t kVersionResumen = 10; // category values as int32, summary and profile texts
constexpr int32_t kMaxCategorias = 7;
constexpr uint8_t kCategoriaAusente = 255; // a category byte of older records that gives no value
constexpr uint32_t kMascaraColor = 0x00FFFFFFu;
constexpr int kPuntosEntreStops = 1024; // points read between looks at the monitor
constexpr const char* kErrorStop = "Stop";

bool Falla(TFicheroStreamElementoGPS& contexto) {
    contexto.error = bwpt::kErrorRegistro;
    return false;
}

} // namespace

// ---- Point record ----

bool TPuntVol::GravaStream(TFicheroStreamElementoGPS& contexto) const {
    if (contexto.fichero == nullptr || contexto.modo != bwpt::kModoBinario) return false;
    TFicheroZVK& f = *contexto.fichero;
    TPuntoCoord p = punto;
    p.Cambia_Sistema(-1, contexto.datum);
    const TContenedor* c = Contenedor_Baliza();
    const bool marca =
        baliza && !baliza->EsBanderaTrack() &&
        (!baliza->GetSubString(TBaliza::kSimbolo).IsEmpty() || !baliza->GetSubString(TBaliza::kNombre).IsEmpty() ||
         (c && c->Count() > 0) || (c && c->Numero_Extensiones() > 0));
    if (!bwpt::PonI32(f, p.lon) || !bwpt::PonI32(f, p.lat) || !bwpt::PonF32(f, punto.altitude) ||
        !bwpt::PonF64(f, tiempo) || !bwpt::PonU8(f, marca ? 1 : 0))
        return false;
    if (!marca) return true;
    // The record the reader takes the symbol and name from goes first, then the mark's own attachments.
    TContenedor escrito(nullptr);
    TFitxCont simbolo(&escrito, nullptr);
    Registro_Simbolo(simbolo);
    escrito.Anyade_Fichero(simbolo.Nombre().c_str(), simbolo.texto.c_str(), simbolo.tipo);
    if (c != nullptr) {
        for (int i = 0; i < c->Count(); ++i) {
            const TFitxCont* a = (*c)[i];
            escrito.Anyade_Fichero(a->Nombre().c_str(), a->texto.c_str(), a->tipo)->aux = a->aux;
        }
        TContenedor* fuente = const_cast<TContenedor*>(c);
        fuente->Carga_Extensiones();
        for (int i = 0; i < fuente->Numero_Extensiones(); ++i) {
            const TExtensionGPXcont* e = fuente->Extension(i);
            DString icono;
            if (e->elemento) escrito.Anyade_Extension(*e->elemento, -1, -1, icono);
        }
    }
    return escrito.GravaStream(contexto);
}

bool TPuntVol::LeeStream(TFicheroStreamElementoGPS& contexto, TElementoGPS* padre) {
    if (contexto.fichero == nullptr || contexto.modo != bwpt::kModoBinario) return Falla(contexto);
    TFicheroZVK& f = *contexto.fichero;
    int32_t lon = 0, lat = 0;
    float altitud = 0.0f;
    double t = 0.0;
    uint8_t marca = 0;
    if (!bwpt::LeeI32(f, lon) || !bwpt::LeeI32(f, lat) || !bwpt::LeeF32(f, altitud) || !bwpt::LeeF64(f, t) ||
        !bwpt::LeeU8(f, marca))
        return Falla(contexto);
    punto.De_Enteros(lon, lat);
    punto.Cambia_Sistema(contexto.datum, -1);
    punto.altitude = altitud;
    tiempo = t;
    if (marca == 0) return true;
    TRkBaliza* b = Crea_Baliza(padre);
    b->CreateContenedor(b);
    if (!b->GetContenedor(0)->LeeStream(contexto)) return false;
    Simbolo_De_Adjuntos();
    return true;
}

bool BwptReader::ReadTrackPoint(TPuntVol& point, DString& message, TElementoGPS* padre) {
    return ReadRecord([&point, padre](TFicheroStreamElementoGPS& a) { return point.LeeStream(a, padre); }, message);
}

// ---- Track record ----

bool TTrack::GravaStream(TFicheroStreamElementoGPS& contexto) {
    if (contexto.fichero == nullptr || contexto.modo != bwpt::kModoBinario) return false;
    TFicheroZVK& f = *contexto.fichero;
    const int32_t v = contexto.version;
    bool ok = bwpt::PonI32(f, int32_t(color.col & kMascaraColor)) &&
              bwpt::PonU8(f, uint8_t(std::clamp<int32_t>(ancho, 0, 255)));
    if (v >= kVersionCategorias) {
        const int32_t n = int32_t(std::min<size_t>(categorias.size(), kMaxCategorias));
        ok = ok && bwpt::PonI32(f, n);
        for (int32_t i = 0; ok && i < n; ++i) {
            const TCategoriaTrack& c = categorias[size_t(i)];
            ok = bwpt::PonI32(f, c.campo) &&
                 (v >= kVersionResumen
                      ? bwpt::PonI32(f, c.valor)
                      : bwpt::PonU8(f, c.valor >= 0 && c.valor < kCategoriaAusente ? uint8_t(c.valor)
                                                                                   : kCategoriaAusente));
        }
    }
    if (v >= kVersionResumen) {
        DString resumen, perfil;
        Resumen_TRK(resumen);
        Texto_Perfil(perfil);
        ok = ok && bwpt::PonTexto(f, resumen.c_str()) && bwpt::PonTexto(f, perfil.c_str());
    }
    return ok;
}

bool TTrack::LeeStream(TFicheroStreamElementoGPS& contexto) {
    if (contexto.fichero == nullptr || contexto.modo != bwpt::kModoBinario) return Falla(contexto);
    TFicheroZVK& f = *contexto.fichero;
    const int32_t v = contexto.version;
    int32_t col = 0;
    uint8_t ancho_linea = 0;
    if (!bwpt::LeeI32(f, col) || !bwpt::LeeU8(f, ancho_linea)) return Falla(contexto);
    color = TColorIG(uint32_t(col) & kMascaraColor);
    ancho = ancho_linea;
    if (v >= kVersionCategorias) {
        int32_t n = 0;
        if (!bwpt::LeeI32(f, n) || n < 0 || n > kMaxCategorias) return Falla(contexto);
        for (int32_t i = 0; i < n; ++i) {
            int32_t campo = 0, valor = 0;
            uint8_t byte = 0;
            if (!bwpt::LeeI32(f, campo)) return Falla(contexto);
            if (v >= kVersionResumen) {
                if (!bwpt::LeeI32(f, valor)) return Falla(contexto);
            } else {
                if (!bwpt::LeeU8(f, byte)) return Falla(contexto);
                valor = byte == kCategoriaAusente ? TCategoriaTrack::Valor_Defecto(campo) : byte;
            }
            if (size_t(i) >= categorias.size()) categorias.resize(size_t(i) + 1);
            categorias[size_t(i)].campo = campo;
            categorias[size_t(i)].valor = valor;
        }
    }
    if (v >= kVersionResumen) {
        std::string resumen, perfil;
        if (!bwpt::LeeTexto(f, resumen) || !bwpt::LeeTexto(f, perfil)) return Falla(contexto);
        Lee_Resumen_TRK(resumen.c_str());
        // The profile as the TRK "m" line gives it.
        Lee_Perfil_TRK(perfil.c_str());
    }
    return true;
}

// ---- BTRK files ----

bool TTrack::Lee_BTRK(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera) {
    SetNombre(fichero);
    BwptReader lector;
    TRectCoord extension;
    int32_t cuenta = 0;
    if (!lector.Open(fichero, error) || !lector.ReadHeader(*this, error, extension, cuenta) ||
        !lector.ReadElement(*this, error)) {
        // A stream that ends before the track's record has no track.
        if (error.IsEmpty()) error = bwpt::kErrorCorrupto;
        return false;
    }
    error = "";
    for (int n = 1;; ++n) {
        TPuntVol p;
        DString mensaje;
        const bool ok = lector.ReadTrackPoint(p, mensaje, this);
        if (ok) puntos_.push_back(std::move(p));
        if (solo_cabecera) {
            error = mensaje;
            return ok;
        }
        if (!ok) {
            // The end mark gives no message; a damaged block keeps what was read before it.
            if (!mensaje.IsEmpty()) {
                error = "@";
                error << mensaje.c_str();
            }
            break;
        }
        if (n % kPuntosEntreStops == 0 && TMonitorProc::HayStop(monitor)) {
            error = kErrorStop;
            return false;
        }
    }
    TeGuarde();
    return true;
}

bool TTrack::Guarda_BTRK(DString& error, TMonitorProc* monitor) {
    const TStringNomFitx destino = Nombre();
    TFicheroZVK f;
    if (!f.Abre(destino, TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal, &error)) return false;
    BwptWriter escritor(f);
    bool ok = escritor.Open(*this, error, "", NumPuntos()) && escritor.AddElement(*this, error);
    TMonitorProc::Start(monitor, NumPuntos());
    for (size_t i = 0; ok && i < puntos_.size(); ++i) {
        const TPuntVol& p = puntos_[i];
        ok = escritor.AddRecord([&p](TFicheroStreamElementoGPS& a) { return p.GravaStream(a); }, error);
        TMonitorProc::Incre(monitor, 1);
        if (ok && TMonitorProc::HayStop(monitor)) {
            error = kErrorStop;
            ok = false;
        }
    }
    if (!escritor.Termina(ok, destino.c_str(), error)) return false;
    TeGuarde();
    return true;
}
