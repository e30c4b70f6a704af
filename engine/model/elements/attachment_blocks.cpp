// The two blocks in which a container travels with its owner: the attachment block that the waypoint and
// track text writers put after the owner's line, and the container block of the binary element stream,
// read when the owner's record announces attachments (the stream's reader calls LeeStream) and written
// after the owner's record by GravaStream.
//
// Text-file block (lines end in CR LF):
//   a <path>,0                 one per attachment; only the path, relative below the written file's folder
//   e                          then one extension element written as XML from the next line on,
//   <element ...>...</element>
//   ee                         closing it; repeated per extension
//
// Binary container block (little-endian; a string is a length of the file's length width, then that many
// bytes and a terminating zero):
//   count        u32     attachments; more than 65535 is corrupt
//   text         string  per attachment: the description
//   path         string  per attachment: only its file name is used, in the stream's source folder
//   kind         i8      per attachment
//   aux          i8      per attachment
//   extensions   u8      stream version 8 and later: extension elements that follow
//   length       u32     per extension: bytes of its XML text
//   xml          bytes   per extension
// Texts are UTF-8 from stream version 5 on, the ANSI code page before.
//
// Every length and count is checked against the bytes the stream still holds before anything is
// allocated for it: a damaged block fails with the corruption text instead of asking for gigabytes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/memory_file.h"
#include "base/xml.h"
#include "model/elements/attachments.h"
#include "model/elements/gpx_extensions.h"

namespace {

constexpr const char* kErrorCorrupto = "Error, corrupted file, TContenedor::LeeStream";
constexpr uint32_t kMaxAdjuntos = 65535;   // more attachments than this in one block is corruption
constexpr int32_t kModoBinario = 2;        // the stream context's mode of the binary form
constexpr int32_t kVersionUtf8 = 5;        // texts are UTF-8 from this stream version on
constexpr int32_t kVersionExtensiones = 8; // the block carries extension elements from this version on
constexpr int32_t kCodepageAnsi = 1;       // the texts of older streams
constexpr int32_t kCodepageUtf8 = 65001;
constexpr int32_t kLargoPrefijoLineaTexto = 2; // the text form's lines start with a two-character tag
constexpr int32_t kMaxCadena = 32767;          // bytes of one string at most when written
constexpr size_t kMaxExtensiones = 255;        // the block counts its extension elements in one byte
constexpr const char* kErrorExtensiones = "Too many extension elements for a binary stream block";

// The bytes the file still holds past its position.
int64_t Quedan(TFicheroZVK& f) {
    const int64_t q = int64_t(f.FileSize()) - f.PosActual64();
    return q > 0 ? q : 0;
}

bool LeeU32(TFicheroZVK& f, uint32_t& v) {
    uint8_t b[4];
    if (Quedan(f) < 4 || !f.LeeTokenBin(b, 4)) return false;
    v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool LeeU8(TFicheroZVK& f, uint8_t& v) {
    return Quedan(f) >= 1 && f.LeeTokenBin(&v, 1);
}

// One binary string of the stream; false when its length does not fit in what is left.
bool LeeCadena(TFicheroZVK& f, DString& texto, int32_t codepage) {
    const int32_t ancho = (f.ancho_longitud == 1 || f.ancho_longitud == 4) ? f.ancho_longitud : 2;
    uint8_t b[4] = {0, 0, 0, 0};
    if (Quedan(f) < ancho || !f.LeeTokenBin(b, ancho)) return false;
    int64_t largo = b[0];
    if (ancho >= 2) largo |= int64_t(b[1]) << 8;
    if (ancho == 4) largo = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    if (largo < 0 || largo + 1 > Quedan(f)) return false;
    std::string bytes(size_t(largo) + 1, '\0');
    if (!f.LeeTokenBin(bytes.data(), int32_t(largo + 1))) return false;
    bytes.resize(size_t(largo));
    texto = bytes.c_str();
    texto.SetCodepage(codepage);
    texto.ChangeCodepage(DString::GetDefaultCodepage());
    return true;
}

bool Corrupto(TFicheroStreamElementoGPS& contexto) {
    contexto.error = kErrorCorrupto;
    return false;
}

// The folder part of a path written, with the separator we produce.
std::string CarpetaDe(const char* fichero) {
    std::string f = fichero ? fichero : "";
    for (auto& c : f)
        if (c == '\\') c = '/';
    const size_t b = f.rfind('/');
    return b == std::string::npos ? std::string() : f.substr(0, b + 1);
}

} // namespace

void TContenedor::Escribe_Texto(TFicheroZVK& fichero) {
    // The lines are written whole, whatever separator the owner's writer puts after its own tokens.
    struct TSeparador {
        TFicheroZVK& f;
        const char antes;
        ~TSeparador() { f.separador = antes; }
    } separador{fichero, fichero.separador};
    fichero.separador = 0;
    const std::string carpeta = CarpetaDe(fichero.NomOriginal().c_str());
    for (int i = 0; i < adjuntos.Count(); ++i) {
        std::string path = adjuntos[i]->Nombre().c_str();
        std::string barras = path;
        for (auto& c : barras)
            if (c == '\\') c = '/';
        if (!carpeta.empty() && barras.size() > carpeta.size() && barras.compare(0, carpeta.size(), carpeta) == 0)
            path = path.substr(carpeta.size());
        fichero << "a " << path.c_str() << ",0\r\n";
    }
    if (Numero_Extensiones() == 0) return;
    Carga_Extensiones();
    TParserXML escritor;
    for (int i = 0; i < Numero_Extensiones(); ++i) {
        const TExtensionGPXcont* e = Extension(i);
        // An element whose loading failed has nothing to write; the others still go.
        if (!e->elemento) continue;
        fichero << "e\r\n";
        escritor.Escribe_Item(fichero, *e->elemento, 0);
        fichero << "ee\r\n";
    }
}

namespace {

bool PonBytes(TFicheroZVK& f, const void* b, size_t n) {
    return f.PonTokenBin(b, int32_t(n));
}

bool PonU32(TFicheroZVK& f, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return PonBytes(f, b, 4);
}

// A binary string of the stream: a 16-bit length, the bytes and a zero; cut to what the length holds.
bool PonCadena(TFicheroZVK& f, const DString& texto, int32_t codepage) {
    DString t(texto.c_str());
    t.SetCodepage(DString::GetDefaultCodepage());
    t.ChangeCodepage(codepage);
    std::string bytes = t.c_str();
    if (bytes.size() > size_t(kMaxCadena)) {
        size_t n = kMaxCadena;
        while (n > 0 && (uint8_t(bytes[n]) & 0xC0) == 0x80)
            --n;
        bytes.resize(n);
    }
    const uint8_t largo[2] = {uint8_t(bytes.size()), uint8_t(bytes.size() >> 8)};
    const uint8_t cero = 0;
    return PonBytes(f, largo, 2) && PonBytes(f, bytes.data(), bytes.size()) && PonBytes(f, &cero, 1);
}

} // namespace

bool TContenedor::GravaStream(TFicheroStreamElementoGPS& contexto) {
    if (contexto.fichero == nullptr || contexto.modo != kModoBinario) return false;
    TFicheroZVK& f = *contexto.fichero;
    const int32_t codepage = contexto.version >= kVersionUtf8 ? kCodepageUtf8 : kCodepageAnsi;
    bool ok = PonU32(f, uint32_t(adjuntos.Count()));
    for (int i = 0; ok && i < adjuntos.Count(); ++i) {
        const TFitxCont* a = adjuntos[i];
        const uint8_t tipo = uint8_t(a->tipo), aux = uint8_t(a->aux);
        ok = PonCadena(f, a->texto, codepage) && PonCadena(f, DString(a->Nombre().c_str()), codepage) &&
             PonBytes(f, &tipo, 1) && PonBytes(f, &aux, 1);
        contexto.RegisterFile(a->Nombre());
    }
    if (!ok || contexto.version < kVersionExtensiones) return ok;
    Carga_Extensiones();
    std::vector<std::string> textos;
    TParserXML escritor;
    for (int i = 0; i < Numero_Extensiones(); ++i) {
        const TExtensionGPXcont* e = Extension(i);
        // An element whose loading failed has nothing to write; the others still go.
        if (!e->elemento) continue;
        TFicheroZVKdatos xml(TFicheroZVK::kEscribe | TFicheroZVK::kTexto, 0);
        escritor.Escribe_Item(xml, *e->elemento, 0);
        int32_t n = 0;
        const uint8_t* p = xml.Vacia_Retornando_Ptr(n);
        textos.emplace_back(reinterpret_cast<const char*>(p), size_t(n));
    }
    if (textos.size() > kMaxExtensiones) {
        contexto.error = kErrorExtensiones;
        return false;
    }
    const uint8_t cuenta = uint8_t(textos.size());
    ok = PonBytes(f, &cuenta, 1);
    for (const std::string& t : textos)
        ok = ok && PonU32(f, uint32_t(t.size())) && PonBytes(f, t.data(), t.size());
    return ok;
}

bool TContenedor::LeeStream(TFicheroStreamElementoGPS& contexto) {
    if (contexto.fichero == nullptr) return Corrupto(contexto);
    TFicheroZVK& f = *contexto.fichero;
    if (contexto.modo != kModoBinario) {
        DString todo;
        f.Lee_Todo_Str(todo);
        const std::string texto = todo.c_str();
        size_t a = 0;
        while (a < texto.size()) {
            size_t b = texto.find_first_of("\r\n", a);
            if (b == std::string::npos) b = texto.size();
            if (b - a > size_t(kLargoPrefijoLineaTexto))
                Lee_Registro(texto.substr(a + kLargoPrefijoLineaTexto, b - a - kLargoPrefijoLineaTexto).c_str());
            a = b + 1;
        }
        return true;
    }
    uint32_t cuenta = 0;
    if (!LeeU32(f, cuenta) || cuenta > kMaxAdjuntos) return Corrupto(contexto);
    const int32_t codepage = contexto.version >= kVersionUtf8 ? kCodepageUtf8 : kCodepageAnsi;
    for (uint32_t i = 0; i < cuenta; ++i) {
        DString texto, path;
        uint8_t tipo = 0, aux = 0;
        if (!LeeCadena(f, texto, codepage) || !LeeCadena(f, path, codepage) || !LeeU8(f, tipo) || !LeeU8(f, aux))
            return Corrupto(contexto);
        TStringNomFitx nombre(path.c_str());
        nombre.Set_Path(contexto.origen.c_str());
        TFitxCont* a = Anyade_Fichero(nombre.c_str(), texto.c_str(), int8_t(tipo));
        a->aux = int8_t(aux);
    }
    if (contexto.version < kVersionExtensiones) return true;
    uint8_t extensiones = 0;
    if (!LeeU8(f, extensiones)) return Corrupto(contexto);
    for (int i = 0; i < extensiones; ++i) {
        uint32_t largo = 0;
        if (!LeeU32(f, largo) || int64_t(largo) > Quedan(f)) return Corrupto(contexto);
        std::string xml(size_t(largo), '\0');
        if (largo > 0 && !f.LeeTokenBin(xml.data(), int32_t(largo))) return Corrupto(contexto);
        TItemXML elemento;
        TParserXML parser;
        DString error;
        if (!parser.Lee_String(xml.c_str(), elemento, &error)) {
            contexto.error = error.IsEmpty() ? DString(kErrorCorrupto) : error;
            return false;
        }
        elemento.Limpia_Html();
        DString icono;
        Anyade_Extension(elemento, -1, -1, icono);
    }
    return true;
}
