// Reading and writing layer trees (see layer_files.h): the binary layer file, the text layer block and
// the shared list of layer files.
//
// Binary layer file, version V (the program writes 18 and reads 1 to 18), all values little-endian;
// a string is a uint16 length n, n bytes of text and one zero byte:
//
//   | part           | present    | content                                                         |
//   |----------------|------------|-----------------------------------------------------------------|
//   | file version   | V >= 16    | int32 V                                                         |
//   | block length   | V >= 18    | int32 bytes from the end of this field to the end of the set    |
//   | reference name | V >= 18    | string: an outside layer file holding the same layers, or empty |
//   | language list  | V >= 16    | string: language codes separated by ","                         |
//   | set block      | always     | int32 V, int32 N (0..100000), N layer records, from V 10 the    |
//   |                |            | int32 id of the set's current layer (-1 none)                   |
//
// A layer record, each field from the version shown: 1 id int32, day line and fill colours int32,
// visible byte, maximum scale double; 2 name string; 3 opacity double (x 1/255); 4 fill style int8;
// 5 pen width int8 and width in metres double; 6 line style int16; 7 minimum scale double and icon
// name string; 8 routing class byte; 9 routing speed float; 11 global type int32; 12 a byte 1 when a
// nested set block of sub-layers follows at once; 13 flag 1118 byte; 14 sub-layers as children byte;
// 15 polygon fill options int8; 17 element count int32; 18 altitude float, night line and fill colours
// int32. Versions 10 and 16 add nothing to the record.
//
// Every count and length is checked against the bytes really there before anything is reserved, and
// nested sub-layer blocks stop at kProfundidadMaxima.
#include "layers/layer_files.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/byte_order.h"
#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "graphics/symbol_cache.h"

using namespace capas_ficheros;

namespace {

// Language texts: "Mapas" 24 (not a layer file), "DezorOZI" 49 (a newer version) and 50 (cannot open,
// with one "%s" for the file name).
constexpr int kTextoNoEsCapas = 24;
constexpr int kTextoVersionNueva = 49;
constexpr int kTextoNoAbreCapa = 50;
// The longest text a string field holds.
constexpr size_t kTextoMaximo = 32767;
// The fewest bytes a layer record of version 1 takes: id, two colours, visible and maximum scale.
constexpr size_t kBytesCapaMinimos = 4 + 4 + 4 + 1 + 8;
constexpr const char* kExtension = "qlayb";

// ---- Writing ----

void PonU8(std::string& b, uint8_t v) {
    b.push_back(char(v));
}
void PonI16(std::string& b, int16_t v) {
    uint8_t p[2];
    StoreLE16(p, uint16_t(v));
    b.append(reinterpret_cast<const char*>(p), 2);
}
void PonI32(std::string& b, int32_t v) {
    uint8_t p[4];
    StoreLE32(p, uint32_t(v));
    b.append(reinterpret_cast<const char*>(p), 4);
}
void PonF32(std::string& b, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    PonI32(b, int32_t(u));
}
void PonF64(std::string& b, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    PonI32(b, int32_t(uint32_t(u)));
    PonI32(b, int32_t(uint32_t(u >> 32)));
}
void PonTexto(std::string& b, const char* t) {
    const size_t n = std::min(std::strlen(t ? t : ""), kTextoMaximo);
    PonI16(b, int16_t(uint16_t(n)));
    b.append(t ? t : "", n);
    PonU8(b, 0);
}

// ---- Reading ----

float LeeF32(ByteCursor& c) {
    const uint32_t u = c.U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// A double held as a float: values beyond the float range saturate instead of overflowing.
float AFloat(double v) {
    if (!(v == v)) return 0.0f;
    if (v > double(std::numeric_limits<float>::max())) return std::numeric_limits<float>::max();
    if (v < -double(std::numeric_limits<float>::max())) return -std::numeric_limits<float>::max();
    return float(v);
}
// The integer part of a value, held within int32_t.
int32_t Entero(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}
// A string field; false when it runs past the bytes there.
bool LeeTexto(ByteCursor& c, std::string& t) {
    const uint16_t n = c.U16();
    const std::string_view v = c.Text(n);
    c.U8(); // the zero byte after the text
    if (!c.Ok()) return false;
    t.assign(v.data(), v.size());
    // A zero inside the text ends it, as the program's strings do.
    const size_t cero = t.find('\0');
    if (cero != std::string::npos) t.resize(cero);
    return true;
}

void Corrupto(DString& error) {
    error = kErrorCorrupto;
}

// The language text 50 with the file name in place of its "%s" (the text comes from a language file,
// so it is never used as a format).
DString TextoNoAbreCapa(const char* fichero) {
    std::string t(IdiomaGPS().gps[kTextoNoAbreCapa].c_str());
    const size_t p = t.find("%s");
    if (p != std::string::npos)
        t.replace(p, 2, fichero);
    else
        t.append(" ").append(fichero);
    return DString(t.c_str());
}

void TextoNoEsCapas(DString& error, const char* fichero) {
    error = IdiomaGPS().mapas[kTextoNoEsCapas].c_str();
    error << " " << fichero;
}

void TrimEspaciosTabs(std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) {
        s.clear();
        return;
    }
    const size_t b = s.find_last_not_of(" \t");
    s = s.substr(a, b - a + 1);
}

// The size of what the stream holds (memory files answer through FileSize only).
int64_t Tamanyo(TFicheroZVK& f) {
    int64_t t = f.FileSize64();
    if (t <= 0) t = f.FileSize();
    return t;
}

// Moves the stream; the virtual move of 32-bit positions reaches every kind of stream (memory files
// included).
bool Situa(TFicheroZVK& f, int64_t pos) {
    if (pos >= 0 && pos <= int64_t(std::numeric_limits<int32_t>::max())) return f.Posicionate(int32_t(pos));
    return f.Posicionate64(pos);
}

// n bytes from position pos of the stream; the stream is left after them.
bool LeeBytes(TFicheroZVK& f, int64_t pos, int64_t n, std::vector<uint8_t>& out) {
    if (n < 0 || n > kBloqueMaximo || pos < 0 || pos + n > Tamanyo(f)) return false;
    out.resize(size_t(n));
    if (!Situa(f, pos)) return false;
    return n == 0 || f.LeeTokenBin(out.data(), int32_t(n), nullptr, 0, nullptr);
}

} // namespace

// ---- Binary layer record ----

void TCapaPolilineas::Graba_Stream(std::string& b, int version) {
    const int v = version < 1 ? kVersionActual : version;
    PonI32(b, id);
    PonI32(b, int32_t(estilo_dia.color_linea.col));
    PonI32(b, int32_t(estilo_dia.color_relleno.col));
    PonU8(b, TieneFlag(kFlagVisible) ? 1 : 0);
    PonF64(b, escala_maxima);
    if (v >= 2) PonTexto(b, nombre_bruto.strlen() > 0 ? nombre_bruto.c_str() : Nombre().c_str());
    if (v >= 3) PonF64(b, double(estilo_dia.alfa) * (1.0 / 255.0));
    if (v >= 4) PonU8(b, uint8_t(estilo_dia.estilo_relleno));
    if (v >= 5) {
        PonU8(b, uint8_t(estilo_dia.ancho_pixels & 0xFF));
        PonF64(b, estilo_dia.ancho_metros);
    }
    if (v >= 6) PonI16(b, estilo_dia.estilo_linea);
    if (v >= 7) {
        PonF64(b, escala_minima);
        PonTexto(b, nombre_icono.c_str());
    }
    if (v >= 8) PonU8(b, clase_ruta);
    if (v >= 9) PonF32(b, velocidad_ruta);
    if (v >= 11) PonI32(b, tipo_global);
    if (v >= 12) {
        PonU8(b, subcapas ? 1 : 0);
        if (subcapas) subcapas->Graba_Stream(b, v);
    }
    if (v >= 13) PonU8(b, uint8_t(mostrar_nombres));
    if (v >= 14) PonU8(b, subcapas_como_hijos);
    if (v >= 15) PonU8(b, uint8_t(int8_t(opciones_relleno)));
    if (v >= 17) PonI32(b, num_elementos);
    if (v >= 18) {
        PonF32(b, altitud);
        PonI32(b, int32_t(estilo_noche.color_linea.col));
        PonI32(b, int32_t(estilo_noche.color_relleno.col));
    }
    Prepara_Escalas();
}

bool TCapaPolilineas::Lee_Binario(ByteCursor& c, int v, DString& error, const TSelectorIdioma* selector,
                                  bool sin_iconos, int profundidad) {
    id = c.I32();
    estilo_dia.color_linea = TColorIG(c.U32());
    estilo_dia.color_relleno = TColorIG(c.U32());
    PonFlag(kFlagVisible, (c.U8() & 1) != 0);
    escala_maxima = AFloat(c.F64());
    if (v >= 2) {
        std::string nombre;
        if (!LeeTexto(c, nombre)) return false;
        nombre_bruto = nombre.c_str();
        DString visible(nombre.c_str());
        if (selector) selector->Elige_Texto(visible);
        SetNombre(TStringNomFitx(visible.c_str()));
    }
    if (v >= 3) estilo_dia.alfa = int16_t(Entero(c.F64() * 255.0));
    if (v >= 4) estilo_dia.estilo_relleno = c.I8();
    if (v >= 5) {
        estilo_dia.ancho_pixels = c.I8();
        estilo_dia.ancho_metros = AFloat(c.F64());
    }
    if (v >= 6) estilo_dia.estilo_linea = c.I16();
    if (v >= 7) {
        escala_minima = AFloat(c.F64());
        std::string icono;
        if (!LeeTexto(c, icono)) return false;
        nombre_icono = icono.c_str();
        if (!sin_iconos) Carga_Icono();
    }
    if (v >= 8) clase_ruta = c.U8();
    if (v >= 9) velocidad_ruta = LeeF32(c);
    if (v >= 11) tipo_global = c.I32();
    if (v >= 12 && c.U8() == 1) {
        subcapas.reset();
        Crea_Subcapas();
        if (!subcapas->Lee_Stream_Binario(c, error, selector, sin_iconos, profundidad + 1)) return false;
    }
    if (v >= 13) mostrar_nombres = c.I8();
    if (v >= 14) subcapas_como_hijos = c.U8() != 0 ? 1 : 0;
    if (v >= 15) opciones_relleno = c.I8();
    if (v >= 17) num_elementos = c.I32();
    Copia_Estilo_Noche();
    if (v >= 18) {
        altitud = LeeF32(c);
        estilo_noche.color_linea = TColorIG(c.U32());
        estilo_noche.color_relleno = TColorIG(c.U32());
    }
    Prepara_Escalas();
    return c.Ok();
}

// ---- Binary set block ----

void TCapasPolilineas::Graba_Stream(std::string& b, int version) {
    const int v = version < 1 ? kVersionActual : version;
    PonI32(b, v);
    PonI32(b, capas.Count());
    for (int i = 0; i < capas.Count(); ++i)
        capas[i]->Graba_Stream(b, v);
    if (v >= 10) PonI32(b, Id_Capa_Actual(false, false));
}

bool TCapasPolilineas::Lee_Stream_Binario(ByteCursor& c, DString& error, const TSelectorIdioma* selector,
                                          bool sin_iconos, int profundidad) {
    if (profundidad > kProfundidadMaxima) {
        Corrupto(error);
        return false;
    }
    const int32_t v = c.I32();
    if (!c.Ok() || v < 1) {
        Corrupto(error);
        return false;
    }
    if (v > kVersionActual) {
        error << IdiomaGPS().gps[kTextoVersionNueva].c_str();
        return false;
    }
    const uint32_t n = c.U32();
    Vacia();
    if (!c.Ok()) {
        Corrupto(error);
        return false;
    }
    if (n > kMaxCapas) return false;
    // A count that the bytes left cannot hold is a lie: nothing is reserved for it.
    if (uint64_t(n) * kBytesCapaMinimos > c.Remaining()) {
        Corrupto(error);
        return false;
    }
    capas.Reserve(int(n), false);
    for (uint32_t i = 0; i < n; ++i) {
        TCapaPolilineas* capa = capas.AppendNew();
        capa->SetPadre(this);
        capa->reducida = reducida;
        if (!capa->Lee_Binario(c, v, error, selector, sin_iconos, profundidad)) {
            if (error.strlen() == 0) Corrupto(error);
            return false;
        }
    }
    if (v >= 10) {
        const int32_t actual = c.I32();
        if (!c.Ok()) {
            Corrupto(error);
            return false;
        }
        if (const TCapaPolilineas* capa = Busca_Capa(actual)) Selecciona_Capa(capa);
    }
    return true;
}

// ---- Binary layer file ----

void TCapasPolilineasMain::Graba_Fichero(std::string& b, int version, const char* referencia) {
    const int v = version < 1 ? kVersionActual : version;
    size_t longitud = 0;
    if (v >= 16) {
        PonI32(b, v);
        if (v >= 18) {
            longitud = b.size();
            PonI32(b, 0);
            PonTexto(b, referencia);
        }
        PonTexto(b, selector.lista.c_str());
    }
    Graba_Stream(b, v);
    if (v >= 18) StoreLE32(reinterpret_cast<uint8_t*>(&b[longitud]), uint32_t(b.size() - (longitud + 4)));
}

bool TCapasPolilineasMain::Graba_Fichero(TFicheroZVK& f, int version, const char* referencia) {
    std::string b;
    Graba_Fichero(b, version, referencia);
    return f.GuardaBytes(b.data(), int32_t(b.size()));
}

bool TCapasPolilineasMain::GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* /*monitor*/,
                                       const char* /*opciones*/) {
    if (!fichero.es_extension(kExtension)) {
        TextoNoEsCapas(error, fichero.c_str());
        return false;
    }
    std::string b;
    Graba_Fichero(b, kVersionActual, "");
    // Written to a temporary copy that replaces the file only when every byte and the close succeeded.
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal, &error)) {
        if (error.strlen() == 0) TFicheroZVK::ComposeStringError(&error, true, fichero.c_str());
        return false;
    }
    const bool ok = f.GuardaBytes(b.data(), int32_t(b.size()));
    if (!f.CierraEx(ok, &error) || !ok) {
        if (error.strlen() == 0) TFicheroZVK::ComposeStringError(&error, true, fichero.c_str());
        return false;
    }
    return true;
}

bool TCapasPolilineasMain::Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) {
    return Lee_Fichero(fichero, error, "", monitor);
}

bool TCapasPolilineasMain::Lee_Fichero(const TStringNomFitx& fichero, DString& error, const char* pack_iconos,
                                       TMonitorProc* monitor) {
    if (!fichero.es_extension(kExtension)) {
        TextoNoEsCapas(error, fichero.c_str());
        return false;
    }
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kBinario, nullptr)) {
        error = TextoNoAbreCapa(fichero.c_str());
        return false;
    }
    const bool ok = Lee_Fichero_Stream(f, error, pack_iconos, monitor, false);
    f.Cierra();
    return ok;
}

bool TCapasPolilineasMain::Lee_Fichero_Bytes(ByteCursor& c, DString& error, bool sin_iconos) {
    const size_t inicio = c.Position();
    const int32_t v = c.I32();
    if (v >= 18) {
        c.I32();
        std::string referencia;
        if (!LeeTexto(c, referencia)) {
            Corrupto(error);
            return false;
        }
    }
    if (v < 16) {
        c.Seek(inicio);
    } else {
        std::string lista;
        if (!LeeTexto(c, lista)) {
            Corrupto(error);
            return false;
        }
        selector.Asigna_Lista(lista.c_str());
    }
    transparencia = -1;
    return Lee_Stream_Binario(c, error, &selector, sin_iconos);
}

bool TCapasPolilineasMain::Lee_Fichero_Stream(TFicheroZVK& f, DString& error, const char* pack_iconos,
                                              TMonitorProc* /*monitor*/, bool sin_iconos) {
    if (pack_iconos != nullptr && *pack_iconos != '\0') {
        TStringNomFitx pack(pack_iconos);
        pack.Cambia_Ext("qbmp");
        CacheBMP::LoadSymbolPack(pack);
    }
    // The block is taken into memory: its own length from version 18, else the rest of the stream.
    const int64_t inicio = f.PosActual64();
    const int64_t queda = Tamanyo(f) - inicio;
    std::vector<uint8_t> cabecera;
    if (!LeeBytes(f, inicio, std::min<int64_t>(queda, 8), cabecera)) {
        Corrupto(error);
        return false;
    }
    ByteCursor ch(cabecera.data(), cabecera.size());
    const int32_t v = ch.I32();
    const int32_t longitud = ch.I32();
    int64_t total = queda;
    if (v >= 18 && ch.Ok() && longitud >= 0 && int64_t(longitud) + 8 <= queda) total = int64_t(longitud) + 8;
    std::vector<uint8_t> bytes;
    if (!LeeBytes(f, inicio, total, bytes)) {
        Corrupto(error);
        return false;
    }
    ByteCursor c(bytes.data(), bytes.size());
    const bool ok = Lee_Fichero_Bytes(c, error, sin_iconos);
    Situa(f, inicio + int64_t(c.Position()));
    return ok;
}

bool TCapasPolilineasMain::Lee_Cabecera(TFicheroZVK& f, DString& referencia) {
    referencia.Vacia();
    const int64_t inicio = f.PosActual64();
    const int64_t queda = Tamanyo(f) - inicio;
    std::vector<uint8_t> bytes;
    // The header is at most the version, the length and a string of 32767 bytes with its zero.
    if (LeeBytes(f, inicio, std::min<int64_t>(queda, 8 + 2 + int64_t(kTextoMaximo) + 1), bytes)) {
        ByteCursor c(bytes.data(), bytes.size());
        if (c.I32() >= 18) {
            c.I32();
            std::string r;
            if (LeeTexto(c, r)) referencia = r.c_str();
        }
    }
    Situa(f, inicio);
    return true;
}

bool TCapasPolilineasMain::Salta_Bloque(TFicheroZVK& f) {
    const int64_t inicio = f.PosActual64();
    const int64_t queda = Tamanyo(f) - inicio;
    std::vector<uint8_t> cabecera;
    if (!LeeBytes(f, inicio, std::min<int64_t>(queda, 8), cabecera) || cabecera.size() < 4) return false;
    ByteCursor c(cabecera.data(), cabecera.size());
    const int32_t v = c.I32();
    if (v >= 18) {
        const int32_t longitud = c.I32();
        if (!c.Ok() || longitud < 0 || int64_t(longitud) + 8 > queda) return false;
        return Situa(f, inicio + 8 + longitud);
    }
    // Older blocks carry no length: they are read through, into a set of their own so that the set
    // this one shares stays as it is.
    Situa(f, inicio);
    TCapasPolilineasMain paso;
    DString error;
    return paso.Lee_Fichero_Stream(f, error, "", nullptr, true);
}

// ---- Text layer block ----

bool TCapaPolilineas::Lee_Linea_Texto(const char* linea, const TSelectorIdioma* selector) {
    const char* igual = std::strchr(linea ? linea : "", '=');
    if (igual == nullptr) return false;
    std::vector<std::string> v;
    {
        const std::string resto(igual + 1);
        size_t inicio = 0;
        for (;;) {
            const size_t coma = resto.find(',', inicio);
            v.push_back(resto.substr(inicio, coma == std::string::npos ? std::string::npos : coma - inicio));
            if (coma == std::string::npos) break;
            inicio = coma + 1;
        }
    }
    const size_t n = v.size();
    if (n < 2) return false;
    auto entero = [&](size_t i) { return Entero(std::strtod(v[i].c_str(), nullptr)); };
    auto real = [&](size_t i) { return AFloat(std::strtod(v[i].c_str(), nullptr)); };
    auto color = [&](size_t i) { return TColorIG(uint32_t(std::strtoll(v[i].c_str(), nullptr, 10))); };

    if (!v[0].empty()) id = entero(0);
    std::string nombre = v[1];
    for (char& ch : nombre)
        if (ch == '^') ch = ',';
    TrimEspaciosTabs(nombre);
    nombre_bruto = nombre.c_str();
    DString visible(nombre.c_str());
    if (selector) selector->Elige_Texto(visible);
    SetNombre(TStringNomFitx(visible.c_str()));
    if (n >= 10) {
        estilo_dia.color_linea = color(2);
        estilo_dia.color_relleno = color(3);
        PonFlag(kFlagVisible, (entero(4) & 1) != 0);
        escala_maxima = real(5);
        estilo_dia.alfa = int16_t(Entero(std::strtod(v[6].c_str(), nullptr) * 255.0));
        estilo_dia.estilo_relleno = int8_t(entero(7));
        estilo_dia.ancho_pixels = entero(8);
        estilo_dia.ancho_metros = real(9);
    }
    if (n >= 12) {
        escala_minima = real(10);
        nombre_icono = v[11].c_str();
        Carga_Icono();
    }
    if (n >= 15) {
        estilo_dia.estilo_linea = int16_t(entero(12));
        clase_ruta = uint8_t(entero(13));
        velocidad_ruta = real(14);
    }
    if (n >= 16) tipo_global = entero(15);
    if (n >= 17) mostrar_nombres = int8_t(entero(16));
    if (n >= 18) num_elementos = entero(17);
    if (n >= 19) subcapas_como_hijos = entero(18) != 0 ? 1 : 0;
    if (n >= 20) {
        const std::string& h = v[19];
        auto palabra = [&](size_t desde) {
            return h.size() >= desde + 8 ? int32_t(uint32_t(std::strtoul(h.substr(desde, 8).c_str(), nullptr, 16)))
                                         : -1;
        };
        palabra_extra1 = palabra(0);
        palabra_extra2 = palabra(8);
    }
    if (n >= 21) opciones_relleno = entero(20);
    if (n >= 22) altitud = real(21);
    Copia_Estilo_Noche();
    Prepara_Escalas();
    if (n >= 24) {
        estilo_noche.color_linea = color(22);
        estilo_noche.color_relleno = color(23);
    }
    return true;
}

void TCapasPolilineas::Lee_Estilo_Texto(const TLineasTexto& siguiente, TSelectorIdioma* selector) {
    std::string linea;
    while (siguiente(linea)) {
        TrimEspaciosTabs(linea);
        if (linea == "</Style>") return;
        const size_t igual = linea.find('=');
        if (igual == std::string::npos) continue;
        const std::string nombre = linea.substr(0, igual);
        const std::string valor = linea.substr(igual + 1);
        if (nombre == "PoiImages") {
            if (auto* main = dynamic_cast<TCapasPolilineasMain*>(const_cast<TCapasPolilineas*>(Conjunto_Raiz())))
                main->Set_Carpeta_Imagenes(valor.c_str());
        } else if (nombre == "Languages") {
            if (selector) selector->Asigna_Lista(valor.c_str());
        }
    }
}

void TCapasPolilineas::Lee_Texto(const TLineasTexto& siguiente, int version, TSelectorIdioma* selector,
                                 int profundidad) {
    TCapaPolilineas* ultima = nullptr;
    std::string linea;
    while (siguiente(linea)) {
        TrimEspaciosTabs(linea);
        if (linea == "</Layers>") return;
        if (linea == "<Style>") {
            Lee_Estilo_Texto(siguiente, selector);
        } else if (linea == "<Layers>") {
            if (ultima == nullptr) continue;
            if (profundidad >= kProfundidadMaxima) {
                // Too deep to be a real tree: the nested block is passed over whole.
                int abiertos = 1;
                while (abiertos > 0 && siguiente(linea)) {
                    TrimEspaciosTabs(linea);
                    if (linea == "<Layers>") ++abiertos;
                    if (linea == "</Layers>") --abiertos;
                }
                continue;
            }
            ultima->Borra_Subcapas();
            ultima->Crea_Subcapas()->Lee_Texto(siguiente, version, selector, profundidad + 1);
        } else if (!linea.empty() && linea[0] == 'L' && linea.find('=') != std::string::npos) {
            TCapaPolilineas* capa = capas.AppendNew();
            capa->SetPadre(this);
            capa->reducida = reducida;
            if (capa->Lee_Linea_Texto(linea.c_str(), selector)) {
                ultima = capa;
            } else {
                capas.Elimina(capas.Count() - 1, true, true);
            }
        }
    }
}

bool TCapasPolilineasMain::Lee_Stream(TFicheroZVK& f, int version) {
    transparencia = -1;
    Lee_Texto(
        [&f](std::string& linea) {
            DString d;
            if (!f.get_linea_CR(d)) return false;
            linea = d.c_str();
            return true;
        },
        version, &selector);
    return true;
}

// ---- The shared list ----

TListaCapasCompartidas& Capas_Compartidas() {
    static TListaCapasCompartidas lista(4, 4, true);
    return lista;
}

void Purga_Capas_Compartidas(TListaCapasCompartidas& lista) {
    for (int i = lista.Count() - 1; i >= 0; --i) {
        TCapasPolilineasMain* s = lista[i];
        if (s != nullptr && s->num_referencias < 1) lista.Elimina(i);
    }
}

namespace {

bool EstaEnLista(const TListaCapasCompartidas& lista, const TCapasPolilineasMain* conjunto) {
    for (int i = 0; i < lista.Count(); ++i)
        if (lista[i] == conjunto) return true;
    return false;
}

} // namespace

bool Carga_Capas_Compartidas(TListaCapasCompartidas& lista, TFicheroZVK& f, const TStringNomFitx& contenedor,
                             TCapasPolilineasMain*& conjunto, DString& error, const char* pack_iconos,
                             TMonitorProc* monitor) {
    DString referencia;
    TCapasPolilineasMain::Lee_Cabecera(f, referencia);
    if (referencia.strlen() > 0) {
        for (int i = 0; i < lista.Count(); ++i) {
            TCapasPolilineasMain* s = lista[i];
            if (s == nullptr || std::strcmp(s->fichero_referencia.c_str(), referencia.c_str()) != 0) continue;
            if (!TCapasPolilineasMain::Salta_Bloque(f)) {
                Corrupto(error);
                return false;
            }
            if (conjunto != s) delete conjunto;
            conjunto = s;
            ++s->num_referencias;
            return true;
        }
    }
    // The reference names a file beside the container: only its file name counts, so that a name
    // from the file never leads out of the container's folder.
    TStringNomFitx fuera;
    if (referencia.strlen() > 0) {
        const TStringNomFitx r(referencia.c_str());
        const char* nombre = r.nom_fitx_ext();
        if (nombre != nullptr && *nombre != '\0' && std::strcmp(nombre, ".") != 0 && std::strcmp(nombre, "..") != 0) {
            fuera.Set_Path_del_Fitx(contenedor);
            fuera.Set_nom_fitx_ext(nombre);
        }
    }
    if (fuera.strlen() > 0) {
        DString e;
        if (conjunto->Lee_Fichero(fuera, e, pack_iconos, monitor)) {
            if (!TCapasPolilineasMain::Salta_Bloque(f)) {
                Corrupto(error);
                return false;
            }
            conjunto->fichero_referencia = referencia.c_str();
            if (!EstaEnLista(lista, conjunto)) lista.Inserta(conjunto);
            ++conjunto->num_referencias;
            conjunto->SetNombre(fuera);
            Purga_Capas_Compartidas(lista);
            return true;
        }
    }
    const bool ok = conjunto->Lee_Fichero_Stream(f, error, pack_iconos, monitor, false);
    if (ok && fuera.strlen() > 0) conjunto->fichero_referencia = fuera;
    return ok;
}

bool Graba_Capas_Compartidas(TListaCapasCompartidas& lista, TCapasPolilineasMain* conjunto, int /*version*/) {
    if (conjunto == nullptr) return false;
    DString error;
    if (conjunto->Nombre().es_extension(kExtension))
        return conjunto->GravateComo(conjunto->Nombre(), error, nullptr, "");
    if (conjunto->fichero_referencia.strlen() == 0) return true;
    const TStringNomFitx referencia = conjunto->fichero_referencia;
    const bool ok = conjunto->GravateComo(referencia, error, nullptr, "");
    if (ok && std::strcmp(referencia.nom_fitx_ext(), kFicheroPOIsPersonales) != 0 && !EstaEnLista(lista, conjunto)) {
        // A set already listed keeps its one entry: two entries would destroy it twice on a purge.
        lista.Inserta(conjunto);
        ++conjunto->num_referencias;
        conjunto->SetNombre(referencia);
        Purga_Capas_Compartidas(lista);
    }
    return ok;
}

bool Libera_Capas_Compartidas(TListaCapasCompartidas& lista, TCapasPolilineasMain* conjunto) {
    bool encontrado = false;
    for (int i = 0; i < lista.Count(); ++i) {
        if (lista[i] != conjunto) continue;
        encontrado = true;
        if (--conjunto->num_referencias <= 0) conjunto->SetPadre(nullptr);
    }
    return encontrado;
}
