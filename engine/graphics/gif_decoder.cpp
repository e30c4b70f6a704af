// The GIF decoder: block structure, colour tables, the variable-length-code LZW of GIF and the four
// interlace passes. Only the first image is kept.
//
// GIF (little-endian):
//   0   6   "GIF87a" or "GIF89a" (only "GIF8" is checked)
//   6   2   screen width, 2 screen height (not used)
//   10  1   packed: bit 7 global colour table, bits 0-2 its size n (2^(n+1) entries)
//   11  1   background index, 12 1 aspect (not used)
//   13  ... global colour table: 3 bytes (red, green, blue) an entry
//   then blocks, each opened by one byte:
//   "!" extension: label, then data sub-blocks (a count byte, that many bytes; a count of 0 ends them).
//       The graphic control extension (label 0xF9) starts with the sub-block 4, packed (bit 0:
//       transparent index given), delay (2), transparent index.
//   "," image: left, top, width, height (2 bytes each), packed (bit 7 local table, bit 6 interlaced,
//       bits 0-2 local table size), the local table, the minimum code size, then the LZW codes in
//       data sub-blocks, least significant bit first.
//   ";" trailer.
//
// The decoder reads through a 16 KB read-ahead (from a file or from memory) and never past the bytes
// there are. Widths and heights are checked before anything is allocated: an image must not be larger
// than its remaining bytes could encode. A code chain longer than the 4096-entry string stack (only
// damaged data make one) ends the image; so do a bad minimum code size and the end of the data. A
// damaged image keeps the rows decoded before the damage.
#include "graphics/gif_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "base/buffered_file.h"
#include "graphics/dib.h"

namespace {

constexpr char kFirma[] = "GIF8";
constexpr int kLongFirma = 4;
constexpr int kLongCabecera = 13;  // signature, version and logical screen descriptor
constexpr int kLongDescriptor = 9; // image descriptor after its ","
constexpr uint8_t kExtension = '!';
constexpr uint8_t kImagen = ',';
constexpr uint8_t kEtiquetaControl = 0xF9; // graphic control extension
constexpr uint8_t kTablaPresente = 0x80;   // packed bit: a colour table follows
constexpr uint8_t kEntrelazada = 0x40;     // image packed bit: interlaced rows
constexpr uint8_t kTransparente = 0x01;    // control packed bit: the transparent index is given
constexpr int kLecturaAnticipada = 16384;  // bytes of the read-ahead
constexpr int kCodigosLzw = 4096;          // GIF codes have at most 12 bits
constexpr int kBitsCodigoMax = 12;
constexpr int kTamanyoMinimoMin = 2; // minimum code sizes a GIF may declare
constexpr int kTamanyoMinimoMax = 9;
constexpr int kEntradasPaleta = 256;
constexpr uint32_t kBlanco = 0x00FFFFFF;
// An LZW code of at least 3 bits gives at most 4096 pixels: the most pixels one byte can encode.
constexpr int64_t kPixelesPorByte = int64_t(kCodigosLzw) * 8 / 3 + 1;
// Images decoded before the decoder stops: the first only.
constexpr int kLimiteImagenes = 1;

// The bytes of the GIF, from memory or through a file in blocks of kLecturaAnticipada.
class TLectura {
public:
    TLectura(const uint8_t* data, size_t length) : p(data), fin(data + length) {}
    explicit TLectura(TFicheroZVK& file) : fichero(&file), quedanFichero(std::max<int64_t>(0, file.FileSize64())) {}

    bool Byte(uint8_t& b) {
        if (p == fin && !Rellena()) return false;
        b = *p++;
        return true;
    }
    bool Bytes(uint8_t* out, size_t n) {
        while (n > 0) {
            if (p == fin && !Rellena()) return false;
            size_t k = std::min<size_t>(n, size_t(fin - p));
            std::memcpy(out, p, k);
            p += k;
            out += k;
            n -= k;
        }
        return true;
    }
    bool Salta(size_t n) {
        while (n > 0) {
            if (p == fin && !Rellena()) return false;
            size_t k = std::min<size_t>(n, size_t(fin - p));
            p += k;
            n -= k;
        }
        return true;
    }
    // Bytes not read yet (as far as the file's size tells).
    int64_t Quedan() const { return int64_t(fin - p) + quedanFichero; }

private:
    bool Rellena() {
        if (!fichero || quedanFichero <= 0) return false;
        if (!bloque) {
            bloque.reset(new (std::nothrow) uint8_t[kLecturaAnticipada]);
            if (!bloque) return false;
        }
        int32_t n = 0;
        fichero->LeeTokenBin(bloque.get(), int32_t(std::min<int64_t>(kLecturaAnticipada, quedanFichero)), nullptr, 0,
                             &n);
        if (n <= 0) {
            quedanFichero = 0;
            return false;
        }
        quedanFichero -= n;
        p = bloque.get();
        fin = p + n;
        return true;
    }

    const uint8_t* p = nullptr;
    const uint8_t* fin = nullptr;
    TFicheroZVK* fichero = nullptr;
    int64_t quedanFichero = 0;
    std::unique_ptr<uint8_t[]> bloque;
};

// The LZW codes of one image's data sub-blocks, least significant bit first.
class TCodigos {
public:
    explicit TCodigos(TLectura& in) : in(in) {}

    // The next code of size bits, or -1 at the end of the data (terminator or end of file).
    int Lee(int size) {
        while (bits < size) {
            if (quedanBloque == 0) {
                uint8_t n = 0;
                if (terminado || !in.Byte(n) || n == 0) {
                    terminado = true;
                    return -1;
                }
                quedanBloque = n;
            }
            uint8_t b = 0;
            if (!in.Byte(b)) {
                terminado = true;
                return -1;
            }
            --quedanBloque;
            acumulado |= uint32_t(b) << bits;
            bits += 8;
        }
        int code = int(acumulado & ((1u << size) - 1));
        acumulado >>= size;
        bits -= size;
        return code;
    }
    // Skips what is left of the data up to and including the terminator.
    void SaltaResto() {
        if (terminado) return;
        in.Salta(quedanBloque);
        uint8_t n = 0;
        while (in.Byte(n) && n != 0)
            if (!in.Salta(n)) break;
        terminado = true;
    }

private:
    TLectura& in;
    uint32_t acumulado = 0;
    int bits = 0;
    int quedanBloque = 0;
    bool terminado = false;
};

// Stores decoded rows into the picture: packs them to its depth and walks the interlace passes.
class TFilas {
public:
    TFilas(TDibIG& dib, int width, int height, int bitsPerPixel, bool interlaced)
        : ancho(width), alto(height), bpp(bitsPerPixel), entrelazada(interlaced),
          bytesFila(TDibIG::ScanBytes(width, bitsPerPixel)), bits(dib.GetBits()) {
        paso = entrelazada ? 8 : 1;
    }

    // Stores one row of indices (ancho bytes, packed here in place). False once the picture is full.
    bool Guarda(uint8_t* row) {
        if (fila >= alto) return false;
        if (bpp == 4) {
            for (int i = 0; i < ancho; i += 2)
                row[i / 2] = uint8_t((row[i] << 4) | (i + 1 < ancho ? row[i + 1] & 0x0F : 0));
        } else if (bpp == 1) {
            for (int i = 0; i < ancho; i += 8) {
                uint8_t b = 0;
                for (int k = 0; k < 8; ++k)
                    b = uint8_t((b << 1) | (i + k < ancho ? row[i + k] & 1 : 0));
                row[i / 8] = b;
            }
        }
        std::memcpy(bits + size_t(fila) * size_t(bytesFila), row, size_t((int64_t(ancho) * bpp + 7) / 8));
        return Avanza();
    }

private:
    bool Avanza() {
        fila += paso;
        if (!entrelazada) return fila < alto;
        // The passes start at rows 0, 4, 2 and 1 with steps of 8, 8, 4 and 2; an empty pass is skipped.
        static constexpr int kInicio[4] = {0, 4, 2, 1};
        static constexpr int kPaso[4] = {8, 8, 4, 2};
        while (fila >= alto) {
            if (++pasada >= 4) return false;
            fila = kInicio[pasada];
            paso = kPaso[pasada];
        }
        return true;
    }

    int ancho, alto, bpp;
    bool entrelazada;
    int bytesFila;
    uint8_t* bits;
    int fila = 0;
    int paso = 1;
    int pasada = 0;
};

struct TTablasLzw {
    uint16_t prefijo[kCodigosLzw];
    uint8_t sufijo[kCodigosLzw];
    uint8_t pila[kCodigosLzw];
};

// Decodes the LZW data of one image into rows; stops at the end code, the end of the data, a full
// picture or a code chain that would overflow the stack.
void DecodificaLzw(TCodigos& codes, int minSize, int width, TFilas& rows, uint8_t* row) {
    auto tablas =
        std::unique_ptr<TTablasLzw>(new (std::nothrow) TTablasLzw()); // zeros: a damaged chain stays inside the tables
    if (!tablas) return;
    uint16_t* prefijo = tablas->prefijo;
    uint8_t* sufijo = tablas->sufijo;
    uint8_t* const pila = tablas->pila;
    const int clear = 1 << minSize, endCode = clear + 1, newCodes = clear + 2;
    int size = minSize + 1, topSlot = 1 << size, slot = newCodes;
    int oc = 0, fc = 0;
    int col = 0;
    for (int c = 0; c < clear; ++c) {
        prefijo[c] = 0;
        sufijo[c] = uint8_t(c);
    }

    auto emite = [&](const uint8_t* from, const uint8_t* to) -> bool {
        // Pixels of one string, held in reverse order in [from, to).
        while (to > from) {
            row[col++] = *--to;
            if (col == width) {
                col = 0;
                if (!rows.Guarda(row)) return false;
            }
        }
        return true;
    };

    for (;;) {
        int c = codes.Lee(size);
        if (c < 0 || c == endCode) break;
        if (c == clear) {
            size = minSize + 1;
            slot = newCodes;
            topSlot = 1 << size;
            do
                c = codes.Lee(size);
            while (c == clear);
            if (c < 0 || c == endCode) break;
            if (c >= slot) c = 0;
            oc = fc = c;
            uint8_t pixel = uint8_t(c);
            if (!emite(&pixel, &pixel + 1)) return;
            continue;
        }
        uint8_t* sp = pila;
        uint8_t* const tope = pila + kCodigosLzw;
        int code = c;
        if (code >= slot) {
            // Not defined yet: the previous string plus its own first character.
            code = oc;
            *sp++ = uint8_t(fc);
        }
        while (code >= newCodes) {
            if (sp == tope) return; // a chain no valid table makes
            *sp++ = sufijo[code];
            code = prefijo[code];
        }
        if (sp == tope) return;
        *sp++ = uint8_t(code);
        if (slot < topSlot) {
            fc = code;
            sufijo[slot] = uint8_t(fc);
            prefijo[slot++] = uint16_t(oc);
            oc = c;
        }
        if (slot >= topSlot && size < kBitsCodigoMax) {
            topSlot <<= 1;
            ++size;
        }
        if (!emite(pila, sp)) return;
    }
    if (col > 0) {
        std::memset(row + col, 0, size_t(width - col));
        rows.Guarda(row);
    }
}

// One image after its ",": descriptor, local table, data. False when the image could not be kept
// (the data are skipped then, so that the next block can be read).
bool DecodificaImagen(TLectura& in, TDibIG& dib, const uint32_t* globalPalette, int globalEntries,
                      int transparentIndex) {
    uint8_t d[kLongDescriptor];
    if (!in.Bytes(d, kLongDescriptor)) return false;
    const int width = d[4] | (d[5] << 8), height = d[6] | (d[7] << 8);
    const uint8_t packed = d[8];
    uint32_t palette[kEntradasPaleta];
    int entries = globalEntries;
    if (globalEntries > 0) std::memcpy(palette, globalPalette, size_t(globalEntries) * 4);
    if (packed & kTablaPresente) {
        entries = 1 << ((packed & 7) + 1);
        uint8_t rgb[kEntradasPaleta * 3];
        if (!in.Bytes(rgb, size_t(entries) * 3)) return false;
        for (int i = 0; i < entries; ++i)
            palette[i] = (uint32_t(rgb[3 * i]) << 16) | (uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    }
    uint8_t minSize = 0;
    if (!in.Byte(minSize)) return false;
    TCodigos codes(in);
    const bool valid = minSize >= kTamanyoMinimoMin && minSize <= kTamanyoMinimoMax && width > 0 && height > 0 &&
                       int64_t(width) * height <= in.Quedan() * kPixelesPorByte + kCodigosLzw;
    if (!valid) {
        codes.SaltaResto();
        return false;
    }

    int bits = 8, colours = 0;
    if (entries > 0) {
        bits = entries <= 2 ? 1 : entries <= 16 ? 4 : 8;
        colours = entries;
        if (transparentIndex >= 0) {
            for (int i = entries; i < kEntradasPaleta; ++i)
                palette[i] = kBlanco;
            colours = kEntradasPaleta;
        }
    }
    dib.Deletea();
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[size_t(width) + 1]);
    if (!row || !dib.Crea(width, -height, bits, colours, colours ? palette : nullptr)) {
        dib.Deletea();
        codes.SaltaResto();
        return false;
    }
    TFilas rows(dib, width, height, bits, (packed & kEntrelazada) != 0);
    DecodificaLzw(codes, minSize, width, rows, row.get());
    codes.SaltaResto();
    return true;
}

// The block structure. True when an image was kept.
bool DecodificaGif(TLectura& in, TDibIG& dib) {
    uint8_t h[kLongCabecera];
    if (!in.Bytes(h, kLongCabecera)) return false;
    uint32_t global[kEntradasPaleta];
    int globalEntries = 0;
    if (h[10] & kTablaPresente) {
        globalEntries = 1 << ((h[10] & 7) + 1);
        uint8_t rgb[kEntradasPaleta * 3];
        if (!in.Bytes(rgb, size_t(globalEntries) * 3)) return false;
        for (int i = 0; i < globalEntries; ++i)
            global[i] = (uint32_t(rgb[3 * i]) << 16) | (uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    }
    int transparentIndex = -1;
    int images = 0;
    uint8_t b = 0;
    while (images < kLimiteImagenes && in.Byte(b)) {
        if (b == kExtension) {
            uint8_t label = 0, n = 0;
            if (!in.Byte(label)) break;
            if (label == kEtiquetaControl) {
                if (!in.Byte(n)) break;
                uint8_t gce[4];
                if (n == 4) {
                    if (!in.Bytes(gce, 4)) break;
                    if (gce[0] & kTransparente) transparentIndex = gce[3];
                } else if (!in.Salta(n)) {
                    break;
                }
            }
            while (in.Byte(n) && n != 0)
                if (!in.Salta(n)) break;
        } else if (b == kImagen) {
            if (DecodificaImagen(in, dib, global, globalEntries, transparentIndex)) ++images;
        } else {
            // The trailer, or a stray byte no valid file holds here: what was read is kept.
            break;
        }
    }
    return images > 0;
}

int Resultado(bool ok, bool firma, DString& error, const char* name) {
    if (ok) return 1;
    error = firma ? "Error 3 opening gif" : "Error 2 opening gif";
    error << name;
    return 0;
}

bool FirmaGif(const uint8_t* data, size_t length) {
    return length >= size_t(kLongFirma) && std::memcmp(data, kFirma, kLongFirma) == 0;
}

} // namespace

int LeeGIF(const TStringNomFitx& name, TDibIG& dib, DString& error) {
    TFicheroZVK file;
    if (!file.Abre(name, TFicheroZVK::kLee | TFicheroZVK::kBinario)) {
        error = "Error opening gif:";
        error << name.nom_total();
        return 0;
    }
    uint8_t firma[kLongFirma] = {};
    int32_t n = 0;
    file.LeeTokenBin(firma, kLongFirma, nullptr, 0, &n);
    if (!FirmaGif(firma, size_t(n))) return Resultado(false, false, error, name.nom_total());
    file.Posicionate64(0);
    TLectura in(file);
    return Resultado(DecodificaGif(in, dib), true, error, name.nom_total());
}

int LeeGIF_Memoria(const uint8_t* data, size_t length, TDibIG& dib, DString& error, const char* name) {
    if (!data || !FirmaGif(data, length)) return Resultado(false, false, error, name ? name : "");
    TLectura in(data, length);
    return Resultado(DecodificaGif(in, dib), true, error, name ? name : "");
}
