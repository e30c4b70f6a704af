// The waypoint's record of the binary element stream (TBaliza::GravaStream / LeeStream) and the binary
// waypoint files built of them (TBalizas::Lee_BWPT / Guarda_BWPT, called by the file dispatch).
//
// Waypoint record (fields present from the version given; little-endian; texts as binary_stream.h):
//   1  int32 x2   1   longitude, latitude: fixed point of datum 0
//   2  text       1   name         (UTF-8 from version 5, code page 1252 before)
//   3  text       1   description  (the same)
//   4  byte       1   direction in 2-degree steps, 255 none (attribute bits 8-15)
//   5  byte       1   speed limit, low 4 bits (attribute bits 24-27)
//   6  byte       2   alert flag, bit 0 (attribute bit 21)
//   7  uint16     3   altitude, whole metres
//   8  text       3   symbol name
//   9  byte       3   attachments follow when not 0
//  10  record     3   the attachments container's record (attachment_blocks.cpp)
//  11  int16      4   circle radius, packed decimal code
//  12  text       7   link
//  13  byte x2    11  bit 0: show the description (attribute bit 1); bit 0: show the icon (bit 2)
#include <algorithm>
#include <cmath>
#include <string>

#include "base/buffered_file.h"
#include "base/progress_monitor.h"
#include "model/elements/attachments.h"
#include "waypoints/binary_stream.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

constexpr int32_t kVersionAlerta = 2;
constexpr int32_t kVersionSimbolo = 3; // altitude, symbol and attachments
constexpr int32_t kVersionRadio = 4;
constexpr int32_t kVersionEnlace = 7;
constexpr int32_t kVersionMostrar = 11;
constexpr int kBitAlerta = 21;
constexpr uint16_t kAltitudMaxima = 65535;
constexpr uint8_t kFlagBloqueadoFlujo = 0x80; // the element flag of a locked element
// Room reserved at once for the waypoints a header announces; more grow as they are read, so a lying
// count costs nothing.
constexpr int kReservaMaxima = 65536;
constexpr const char* kErrorStop = "Stop";

bool Falla(TFicheroStreamElementoGPS& contexto) {
    contexto.error = bwpt::kErrorRegistro;
    return false;
}

// The record's altitude: whole metres a uint16 holds; an unknown or negative altitude becomes 0.
uint16_t AltitudRegistro(float altitud) {
    if (!(altitud > 0.0f)) return 0;
    return uint16_t(std::min<float>(std::lround(altitud), kAltitudMaxima));
}

} // namespace

bool TBaliza::GravaStream(TFicheroStreamElementoGPS& contexto) {
    if (contexto.fichero == nullptr || contexto.modo != bwpt::kModoBinario) return false;
    TFicheroZVK& f = *contexto.fichero;
    const int32_t v = contexto.version;
    const int32_t cp = bwpt::Codepage_Version(v);
    TPuntoCoord p = punto;
    p.Cambia_Sistema(-1, contexto.datum);
    bool ok = bwpt::PonI32(f, p.lon) && bwpt::PonI32(f, p.lat) &&
              bwpt::PonTexto(f, bwpt::A_Codepage(GetSubString(kNombre), cp)) &&
              bwpt::PonTexto(f, bwpt::A_Codepage(GetSubString(kDescripcion), cp)) && bwpt::PonU8(f, Direccion()) &&
              bwpt::PonU8(f, uint8_t(Velocidad()));
    if (v >= kVersionAlerta) ok = ok && bwpt::PonU8(f, TieneBit(kAtrPropio) ? 1 : 0);
    if (v >= kVersionSimbolo) {
        const bool adjuntos = contenedor_ && (contenedor_->Count() > 0 || contenedor_->Numero_Extensiones() > 0);
        ok = ok && bwpt::PonU16(f, AltitudRegistro(punto.altitude)) &&
             bwpt::PonTexto(f, GetSubString(kSimbolo).c_str()) && bwpt::PonU8(f, adjuntos ? 1 : 0);
        if (ok && adjuntos && !contenedor_->GravaStream(contexto)) return false;
    }
    if (v >= kVersionRadio) ok = ok && bwpt::PonU16(f, radio_);
    if (v >= kVersionEnlace) ok = ok && bwpt::PonTexto(f, GetSubString(kEnlace).c_str());
    if (v >= kVersionMostrar)
        ok = ok && bwpt::PonU8(f, TieneBit(kAtrDescripcion) ? 1 : 0) && bwpt::PonU8(f, TieneBit(kAtrIcono) ? 1 : 0);
    if (!ok) contexto.error = "Error writing BWPT file";
    return ok;
}

bool TBaliza::LeeStream(TFicheroStreamElementoGPS& contexto) {
    if (contexto.fichero == nullptr) return Falla(contexto);
    TFicheroZVK& f = *contexto.fichero;
    if (contexto.modo != bwpt::kModoBinario) {
        // The text form: lines of the waypoint text format up to the first empty line.
        std::string texto;
        DString linea;
        while (f.get_linea_CR(linea) && linea.strlen() > 0) {
            texto += linea.c_str();
            texto += "\r\n";
        }
        DString error;
        const bool ok = LeeTextoWpt(texto.c_str(), &f, contexto.datum, error, 0);
        contexto.error = error;
        return ok;
    }
    const int32_t v = contexto.version;
    const int32_t cp = bwpt::Codepage_Version(v);
    int32_t lon = 0, lat = 0;
    std::string nombre, descripcion, simbolo, enlace;
    uint8_t direccion = 0, velocidad = 0;
    if (!bwpt::LeeI32(f, lon) || !bwpt::LeeI32(f, lat) || !bwpt::LeeTexto(f, nombre) ||
        !bwpt::LeeTexto(f, descripcion) || !bwpt::LeeU8(f, direccion) || !bwpt::LeeU8(f, velocidad))
        return Falla(contexto);
    punto.De_Enteros(lon, lat);
    punto.Cambia_Sistema(contexto.datum, -1);
    SetDireccion(direccion);
    SetVelocidad(velocidad & 15);
    uint8_t alerta = 0;
    if (v >= kVersionAlerta && !bwpt::LeeU8(f, alerta)) return Falla(contexto);
    PonBit(1u << kBitAlerta, (alerta & 1) != 0);
    if (v >= kVersionSimbolo) {
        uint16_t altitud = 0;
        uint8_t adjuntos = 0;
        if (!bwpt::LeeU16(f, altitud) || !bwpt::LeeTexto(f, simbolo) || !bwpt::LeeU8(f, adjuntos))
            return Falla(contexto);
        punto.altitude = float(altitud);
        if (adjuntos != 0) {
            CreateContenedor(this);
            if (!contenedor_->LeeStream(contexto)) return false;
        }
    }
    if (v >= kVersionRadio && !bwpt::LeeU16(f, radio_)) return Falla(contexto);
    if (v >= kVersionEnlace && !bwpt::LeeTexto(f, enlace)) return Falla(contexto);
    SetSubString(kNombre, bwpt::De_Codepage(nombre, cp).c_str());
    SetSubString(kDescripcion, bwpt::De_Codepage(descripcion, cp).c_str());
    SetSubString(kSimbolo, simbolo.c_str());
    SetSubString(kOverlay, "");
    SetSubString(kEnlace, enlace.c_str());
    if (v >= kVersionMostrar) {
        uint8_t descr = 0, icono_bit = 0;
        if (!bwpt::LeeU8(f, descr) || !bwpt::LeeU8(f, icono_bit)) return Falla(contexto);
        PonBit(kAtrDescripcion, (descr & 1) != 0);
        PonBit(kAtrIcono, (icono_bit & 1) != 0);
    }
    return true;
}

// ---- Binary waypoint files ----

bool TBalizas::Lee_BWPT(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool cabecera) {
    BwptReader lector;
    if (!lector.Open(fichero, error)) return false;
    // Read into a list of its own: a file that fails leaves this one as it was.
    TBalizas leida;
    TRectCoord extension;
    int32_t cuenta = 0;
    if (!lector.ReadHeader(leida, error, extension, cuenta)) return false;
    if (cabecera) {
        SetNombre(fichero);
        SetRectangulo(extension);
        return true;
    }
    leida.puntos_.Reserve(std::min(cuenta, kReservaMaxima));
    TMonitorProc::Start(monitor, cuenta);
    error = "";
    for (int32_t i = 0; i < cuenta; ++i) {
        auto* b = new TBaliza(&leida);
        leida.Inserta(b, -1, false);
        const bool ok = lector.ReadElement(*b, error);
        if (!ok) {
            // The waypoint the failed record was read into goes; the message tells why (empty at the
            // stream's end, which only ends a file holding fewer records than it announced).
            leida.Suelta(leida.Count() - 1);
            delete b;
            break;
        }
        TMonitorProc::Incre(monitor, 1);
        if (TMonitorProc::HayStop(monitor)) {
            error = kErrorStop;
            break;
        }
    }
    if (error.strlen() > 0) return false;
    SetNombre(fichero);
    BorraPuntos();
    Absorbe(leida);
    SetRectangulo(extension);
    const bool bloqueada = leida.TieneFlag(kFlagBloqueadoFlujo) || leida.TieneFlag(kFlagSoloLectura);
    PonFlag(kFlagBloqueadoFlujo, leida.TieneFlag(kFlagBloqueadoFlujo));
    PonFlag(kFlagSoloLectura, leida.TieneFlag(kFlagSoloLectura));
    if (bloqueada)
        for (int i = 0; i < Count(); ++i) {
            At(i)->PonFlag(kFlagBloqueadoFlujo, true);
            At(i)->PonFlag(kFlagSoloLectura, true);
        }
    if (Count() > 0) Recalcula_Extremos();
    TeGuarde();
    return true;
}

bool TBalizas::Guarda_BWPT(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, const char* opciones) {
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal, &error)) return false;
    BwptWriter escritor(f);
    bool ok = escritor.Open(*this, error, opciones, Count());
    TMonitorProc::Start(monitor, Count());
    for (int i = 0; ok && i < Count(); ++i) {
        ok = escritor.AddElement(*At(i), error);
        TMonitorProc::Incre(monitor, 1);
        if (ok && TMonitorProc::HayStop(monitor)) {
            error = kErrorStop;
            ok = false;
        }
    }
    if (!escritor.Termina(ok, fichero.c_str(), error)) return false;
    SetNombre(fichero);
    TeGuarde();
    return true;
}
