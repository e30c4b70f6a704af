// Decoding of one vector map cell (see vector_cell.h).
#include "vectormaps/vector_cell.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "base/buffered_file.h"
#include "base/memory_file.h"
#include "base/program_log.h"
#include "base/series_decoder.h"
#include "base/time_values.h"
#include "base/zip_utils.h"
#include "graphics/dib.h"
#include "vectormaps/vector_drawing.h"
#include "layers/layer_set.h"

namespace {

// Stored blocks of a cell are at most 16 MiB.
constexpr int64_t kMaxBloque = 16777216;
// Sizes in the envelope are stored as kClaveTamanyo - 2 x size.
constexpr int32_t kClaveTamanyo = 1048575;
// Spare bytes after every block read into memory.
constexpr int32_t kHolgura = 20;
// The largest map coordinate a cell's extents may hold, in map units (projected metres): far past any
// projection of the Earth, and small enough that the extents' span and the searches' radii in grid units
// stay within 64-bit integers.
constexpr double kMaxCoordenadaCelda = 1e9;
// Reads that take longer than this many milliseconds are logged by LeeCelda; one of exactly 1000
// is not.
constexpr uint32_t kMsLecturaLenta = 1000;
// Cap on slow-read log lines, shared by the whole process through g_lineas_lentas, so a slow disk
// cannot flood the log.
constexpr int kMaxLineasLecturaLenta = 10;

// Replacement clock for timing reads; while it is null, Ahora falls back to GetTickCountAdv.
uint32_t (*g_reloj)() = nullptr;
// Atomic because cells read at the same time in different threads share one cap.
std::atomic<int> g_lineas_lentas{0};

uint32_t Ahora() {
    return g_reloj ? g_reloj() : GetTickCountAdv();
}

// Bytes left from the current position. LeeBloque and the count checks compare against it before
// reserving memory, so a damaged length is refused before it costs an allocation. FileSize is the
// fallback when the 64-bit size comes back as zero or less.
int64_t QuedanVectorCell(TFicheroZVK& f) {
    int64_t total = f.FileSize64();
    if (total <= 0) total = f.FileSize();
    return total - f.PosActual64();
}

// Builds the value from bytes, low byte first, so the result does not depend on the machine's byte
// order. On failure v keeps its old value.
bool LeeI32VectorCell(TFicheroZVK& f, int32_t& v) {
    uint8_t b[4];
    if (!f.LeeBytes(b, 4)) return false;
    v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

// Reinterprets the 32 stored bits as a float through memcpy, then widens it. Not-a-number and
// infinite values pass through here, so the caller has to check the range.
bool LeeF32(TFicheroZVK& f, double& v) {
    int32_t i = 0;
    if (!LeeI32VectorCell(f, i)) return false;
    float x;
    std::memcpy(&x, &i, 4);
    v = x;
    return true;
}

bool LeeU8(TFicheroZVK& f, uint8_t& v) {
    return f.LeeBytes(&v, 1);
}

// A block of n bytes from the stream, with spare bytes after it; false when the stream holds fewer.
bool LeeBloque(TFicheroZVK& f, int64_t n, std::vector<uint8_t>& out) {
    // The length is tested before the buffer is sized. The 16 MiB ceiling also keeps the cast to
    // int32_t below from truncating.
    if (n < 0 || n > kMaxBloque || n > QuedanVectorCell(f)) return false;
    // Zero filling covers the spare bytes too, and because of them data() points at real storage
    // even when n is 0.
    out.assign(size_t(n) + kHolgura, 0);
    return n == 0 || f.LeeBytes(out.data(), int32_t(n));
}

// Undoes the stored form of a size: 1000 is stored as 1048575 - 2000 = 1046575, and (1048575 -
// 1046575) / 2 gives 1000 back. The subtraction is done in 64 bits so no stored value can overflow
// it; one well above the key comes out negative, which LeeCelda refuses.
int64_t Desescala(int32_t s) {
    return (int64_t(kClaveTamanyo) - s) / 2;
}

} // namespace

TDibVect::TDibVect() = default;

TDibVect::~TDibVect() {
    Vacia();
}

// Passing null goes back to the default clock.
void TDibVect::SetRelojLectura(uint32_t (*reloj)()) {
    g_reloj = reloj;
}

int TDibVect::LineasLecturaLenta() {
    return g_lineas_lentas.load();
}

// Drops the decoded contents but leaves the grid settings and the extents as they were;
// DecodificaCelda sets those again. It is also called halfway through a decode, when the names
// turn out to be damaged. max_puntos_objeto goes back to 1 because PrimerosPuntos defines it as
// one more than the largest count.
void TDibVect::Vacia() {
    dibujo.reset();
    direcciones.clear();
    num_puntos = 0;
    puntos.clear();
    puntos.shrink_to_fit();
    objetos.clear();
    objetos.shrink_to_fit();
    max_puntos_objeto = 1;
    nombres.clear();
    longitud_nombres = 0;
    labels.clear();
    datos_3d.clear();
    coords_textura.clear();
    escala_textura_x = escala_textura_y = 1;
    alturas.clear();
    plano_3d = false;
    paredes = 0;
    registros_de_capas = registros_probados = false;
    entradas.clear();
    bitmap.reset();
    texto = "";
}

// An estimate from fixed costs per item, not a measurement. With 100 points, 10 objects and 50
// bytes of names it gives 544 + 300 + 50 + 480 = 1374. The sum is kept in 64 bits and capped, so a
// huge cell reports the 32-bit maximum instead of wrapping to a small number.
uint32_t TDibVect::MemoriaUsada() const {
    uint64_t m = 544 + 3 * uint64_t(num_puntos) + uint64_t(std::max(longitud_nombres, 0)) + 48 * objetos.size();
    if (!datos_3d.empty()) m += 19 * objetos.size();
    m += 2 * coords_textura.size();
    if (!alturas.empty()) m += uint64_t(num_puntos);
    if (bitmap) m += uint64_t(std::max(bitmap->MemoriaUsada(), 0));
    return uint32_t(std::min<uint64_t>(m, std::numeric_limits<uint32_t>::max()));
}

// ---- Envelope

bool TDibVect::LeeCelda(TFicheroZVK& f, int codificacion, int version, int codigo, const TCapasPolilineas* capas) {
    // From version 14 the envelope opens with one byte: zero marks an empty cell, which counts as
    // success, and otherwise it is the length of the header holding the sizes. It is consumed even
    // when codificacion is 0, since the payload has a length byte of its own.
    uint8_t n = 1;
    if (version >= 14) {
        if (!LeeU8(f, n)) return false;
        if (n == 0) return true;
    }
    // Encoding 0 is a bare payload read straight from the stream, 1 a compressed block with two
    // sizes, and 2 a block stored as it is, whose single size serves for both.
    if (codificacion == 0) return DecodificaCelda(f, capas, version, codigo);
    if (codificacion < 0 || codificacion > 2) return false;

    int64_t guardado = 0, bloque = 0;
    if (version >= 14) {
        std::vector<uint8_t> h0;
        if (!LeeBloque(f, n, h0)) return false;
        TDecodificadorSeries h(h0.data(), n);
        guardado = Desescala(h.LeeBits(21, true));
        // The second size is present just for encoding 1, so it must not be read for encoding 2.
        bloque = codificacion == 1 ? Desescala(h.LeeBits(21, true)) : guardado;
    } else {
        int32_t s = 0, u = 0;
        if (!LeeI32VectorCell(f, s)) return false;
        // Sizes are compared unsigned below: a scrambled value outside the 32-bit range fails too.
        guardado = Desescala(s);
        if (codificacion == 1) {
            if (!LeeI32VectorCell(f, u)) return false;
            bloque = Desescala(u);
        } else {
            bloque = guardado;
        }
    }
    // The casts turn a negative size into a huge one, so one comparison per size covers both ends.
    // For bloque this is the check that bounds the inflate buffer allocated further down.
    if (uint64_t(guardado) > uint64_t(kMaxBloque) || uint64_t(bloque) > uint64_t(kMaxBloque)) return false;

    std::vector<uint8_t> datos;
    // The timing covers the block read alone; inflating and decoding are outside it.
    const uint32_t inicio = Ahora();
    try {
        if (!LeeBloque(f, guardado, datos)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Unsigned subtraction stays right when the tick counter wraps: from 4294967290 to 10 gives
    // 16.
    const uint32_t ms = Ahora() - inicio;
    if (ms > kMsLecturaLenta) {
        // Reserves one of the log lines without a lock. A failed exchange reloads antes, so the
        // loop ends either with a slot taken (antes below the cap) or with the cap reached, and
        // the counter does not go past it.
        int antes = g_lineas_lentas.load();
        while (antes < kMaxLineasLecturaLenta && !g_lineas_lentas.compare_exchange_weak(antes, antes + 1)) {
        }
        if (antes < kMaxLineasLecturaLenta) {
            DString linea("Time used to read cell: ");
            linea << int(ms) << " Ticks " << int(guardado) << " bytes";
            RegistraComun(linea.c_str(), true);
        }
    }

    if (codificacion == 1) {
        std::vector<uint8_t> inflado;
        try {
            // Sized from the declared length plus the spare bytes, before anything is inflated.
            inflado.assign(size_t(bloque) + kHolgura, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // u goes in as the room available and comes back as the length produced, which is checked
        // against the declared one before use.
        int32_t u = int32_t(bloque);
        if (!Desenzipa_Bloque(nullptr, datos.data(), int32_t(guardado), inflado.data(), u) || u < 0 || u > bloque)
            return false;
        // datos now holds the inflated bytes and bloque their real length, so the decoder below
        // meets the end of the stream where the data really ends.
        datos.swap(inflado);
        bloque = u;
    } else {
        bloque = guardado;
    }
    TFicheroZVKdatos m(TFicheroZVK::kLee | TFicheroZVK::kBinario, datos.data(), int32_t(bloque));
    return DecodificaCelda(m, capas, version, codigo);
}

// ---- Grid and transform

void TDibVect::PreparaRejilla(int codigo) {
    // Sets the coordinate width in bits and the grid values gmin and gmax that fall on the cell's
    // borders. With 10 the borders are at 2 and 1022 of 0 to 1023. With -12 the cell takes the
    // middle of the grid, 1024 to 3072, which leaves 1024 units on the low side and 1023 on the
    // high side for points outside it.
    if (codigo == 10) {
        ancho = 10;
        gmin = 2;
        gmax = 1022;
    } else if (codigo == 11) {
        ancho = 11;
        gmin = 2;
        gmax = 2046;
    } else if (codigo == -12) {
        ancho = 12;
        gmin = 1024;
        gmax = 3072;
    } else {
        // Other codes give the width by their absolute value, while the borders stay at 2 and 4093
        // whatever that width is.
        ancho = codigo < 0 ? -codigo : codigo;
        // Anything else is a 12-bit grid; a width the packed points cannot hold is taken as 12.
        if (ancho < 2 || ancho > 12) ancho = 12;
        gmin = 2;
        gmax = 4093;
    }
    mascara = (1u << ancho) - 1u;
}

void TDibVect::PreparaTransformacion() {
    // Map units per grid unit, taken from the x axis alone: a cell 4091 units wide on the grid 2
    // to 4093 gives 1. It needs both the grid from PreparaRejilla and the extents; gmax is above
    // gmin in each grid, so the divisor is not zero.
    paso = float((max_x - min_x) / double(gmax - gmin));
}

// Unpacks two 12-bit coordinates from three bytes: the first byte and the low half of the second
// make x, the high half of the second and the third make y. Bytes 0x2C 0x51 0x78 give x = 44 + 256
// = 300 and y = 5 + 16 x 120 = 1925. The index is not checked here.
void TDibVect::GetPuntoRejilla(int32_t i, int32_t& x, int32_t& y) const {
    const uint8_t* p = puntos.data() + 3 * size_t(i);
    x = int32_t(p[0]) + 256 * int32_t(p[1] & 15);
    y = int32_t(p[1] >> 4) + 16 * int32_t(p[2]);
}

// Linear mapping that sends gmin to the minimum of the extents and gmax to the maximum; grid
// values beyond those land outside the extents by the same scale.
void TDibVect::GetPuntoMapa(int32_t i, double& x, double& y) const {
    int32_t gx = 0, gy = 0;
    GetPuntoRejilla(i, gx, gy);
    const double d = double(gmax - gmin);
    x = min_x + double(gx - gmin) * (max_x - min_x) / d;
    y = min_y + double(gy - gmin) * (max_y - min_y) / d;
}

// Inverse of GetPuntoMapa, giving fractional grid values that are neither rounded nor clamped. An
// extent without width or height yields gmin instead of a division by zero.
void TDibVect::MapaARejilla(double mx, double my, double& x, double& y) const {
    const double d = double(gmax - gmin);
    x = max_x > min_x ? gmin + (mx - min_x) * d / (max_x - min_x) : gmin;
    y = max_y > min_y ? gmin + (my - min_y) * d / (max_y - min_y) : gmin;
}

// Packs a point in the layout GetPuntoRejilla reads. Bits above the twelfth are dropped, so -1
// would be stored as 4095.
void TDibVect::PonPunto(int32_t i, int32_t x, int32_t y) {
    uint8_t* p = puntos.data() + 3 * size_t(i);
    p[0] = uint8_t(x & 0xFF);
    p[1] = uint8_t(((x >> 8) & 15) | ((y & 15) << 4));
    p[2] = uint8_t((y >> 4) & 0xFF);
}

// Writes points 0 to 3, so puntos must already have room for four; both callers size it first.
void TDibVect::PonEsquinas() {
    PonPunto(0, 4093, 2);
    PonPunto(1, 2, 2);
    PonPunto(2, 2, 4093);
    PonPunto(3, 4093, 4093);
}

// Overwrites the first object, which must exist. Its four points are the ones PonEsquinas writes,
// because PrimerosPuntos starts the first object at point 0. Call it after objetos is assigned, as
// assigning would wipe it.
void TDibVect::PonAreaCelda(int32_t tipo) {
    TObjetoCelda& o = objetos[0];
    o = TObjetoCelda();
    o.SetTipo(tipo);
    o.SetNumPuntos(4);
    o.SetClase(TObjetoCelda::kArea);
    o.SetLinkId(TObjetoCelda::kSinLink);
}

// ---- Objects

namespace {

// Per cell state of the record form.
struct TEstadoObjetos {
    // Read together with a new type and kept while later records repeat that type. A line record
    // carries link fields just when this is 1.
    int32_t r = 0;
    // Low 24 bits of the last link read, handed to LeePaso when the next one is read.
    int32_t link = 0;
};

// Reads one record of variable length. Each field starts where the previous one stopped, so the
// order of the reads is the format, and a read that is skipped or added shifts everything after
// it. q is the preceding object, or null for the first, in which case the repeated values fall
// back to defaults.
void LeeObjeto(TDecodificadorSeries& o, TObjetoCelda& rec, const TObjetoCelda* q, int version, TEstadoObjetos& e) {
    if (o.LeeBits(1)) {
        rec.SetTipo(o.LeeBits(14));
        e.r = o.LeeBits(1);
    } else {
        rec.SetTipo(q ? q->Tipo() : 0);
    }
    // Geometry code: 2 is a point, 3 an area, and 0 and 1 are lines, of which just 1 can carry
    // link data.
    const int g = o.LeeBits(2);
    rec.SetClase(g == 2 ? TObjetoCelda::kPunto : g == 3 ? TObjetoCelda::kArea : TObjetoCelda::kLinea);
    // A point has no count in the stream, since it is known to be 1.
    const int32_t puntos = g == 2 ? 1 : o.LeeLongitud();
    // A malformed record is reported by throwing a string. DecodificaCelda catches just bad_alloc,
    // so this one travels on to whoever called it.
    if (puntos > 2047) throw "Serie mal formateada";
    rec.SetNumPuntos(puntos);
    rec.SetModoNombre(o.LeeBits(2));
    if (g == 1 && e.r == 1) {
        const int32_t link = o.LeePaso(e.link);
        rec.SetLinkId(uint32_t(link));
        e.link = link & 0xFFFFFF;
        // A set bit means the road values equal those of the previous object and are copied from
        // it. The link itself and the fields read after this branch are not part of the copy.
        if (o.LeeBits(1)) {
            if (q) {
                rec.SetSentidoUnico(q->SentidoUnico());
                rec.sentido_contrario = q->sentido_contrario;
                rec.SetCarretera(q->Carretera());
                rec.SetVelocidad(q->Velocidad());
                rec.SetNumEntradas(q->NumEntradas());
            }
        } else {
            rec.SetSentidoUnico(o.LeeBits(1));
            rec.SetCarretera(o.LeeBits(1));
            // The value is not used, but the bit has to be consumed to keep the reads that follow
            // aligned.
            o.LeeBits(1);
            // Both flags come before the values they govern, so they are read first and applied
            // afterwards.
            const bool misma = o.LeeBits(1);
            const bool cuenta = o.LeeBits(1);
            if (misma)
                rec.SetVelocidad(q ? q->Velocidad() : 0);
            else
                rec.SetVelocidad(version >= 15 ? o.LeeBits(5) : 2 * o.LeeBits(4));
            // Four bits are consumed but the count is kept modulo 8: a stored 9 becomes 1.
            rec.SetNumEntradas(cuenta ? o.LeeBits(4) % 8 : 0);
            rec.sentido_contrario = version >= 13 ? o.LeeBits(1) : 0;
        }
        // Read after both branches above, so a record that repeats the road values still brings
        // its own a, b and tunel.
        if (version >= 13 && o.LeeBits(1)) {
            rec.a = int8_t(o.LeeBits(2, true));
            rec.b = int8_t(o.LeeBits(2, true));
            rec.tunel = o.LeeBits(1);
        }
    } else {
        rec.SetLinkId(TObjetoCelda::kSinLink);
    }
}

// n values of one series; n is bounded by the caller.
std::vector<int32_t> Serie(TDecodificadorSeries& o, int32_t n, bool con_signo) {
    // With n of zero or less it returns an empty vector and takes nothing from the stream.
    // Otherwise the decoder writes straight into the vector's storage through s.values.
    std::vector<int32_t> v(size_t(std::max(n, 0)), 0);
    if (n > 0) {
        TSerie s;
        s.values = v.data();
        s.n = n;
        s.con_signo = con_signo;
        o.Decodifica_Serie(s);
    }
    return v;
}

// Reads the objects by columns: five series with a value per object, then a group with a value per
// road line, then a group for the road lines with extra data. The second half joins them, moving j
// and j3 forward through the shorter groups as the objects that use them turn up. The order of the
// series is the format.
void LeeObjetosSeries(TDecodificadorSeries& o, std::vector<TObjetoCelda>& objetos, int32_t desde, int version) {
    const int32_t k = int32_t(objetos.size()) - desde;
    for (int32_t i = desde; i < int32_t(objetos.size()); ++i) {
        // Starts from a clean object without a link; those that turn out not to be road lines keep
        // kSinLink.
        objetos[size_t(i)] = TObjetoCelda();
        objetos[size_t(i)].SetClase(TObjetoCelda::kPunto);
        objetos[size_t(i)].SetLinkId(TObjetoCelda::kSinLink);
    }
    const auto tipos = Serie(o, k, false);
    const auto carreteras = Serie(o, k, false);
    const auto geometrias = Serie(o, k, false);
    const auto cuentas = Serie(o, k, false);
    const auto modos = Serie(o, k, false);
    // Number of road lines, which is the length of the next five series. With zero they are absent
    // from the stream.
    const int32_t k2 = o.LeeBits(14);
    std::vector<int32_t> links, sentidos, velocidades, entradas, extras;
    if (k2 >= 1) {
        links = Serie(o, k2, version == 14);
        sentidos = Serie(o, k2, true);
        velocidades = Serie(o, k2, false);
        entradas = Serie(o, k2, false);
        extras = Serie(o, k2, false);
    }
    // Number of road lines with extra data, again with its series present just when it is above
    // zero.
    const int32_t k3 = o.LeeBits(14);
    std::vector<int32_t> as, bs, tuneles;
    if (k3 > 0) {
        as = Serie(o, k3, true);
        bs = Serie(o, k3, true);
        tuneles = Serie(o, k3, false);
    }
    int32_t j = 0, j3 = 0;
    for (int32_t i = 0; i < k; ++i) {
        TObjetoCelda& rec = objetos[size_t(desde + i)];
        rec.SetTipo(tipos[size_t(i)]);
        // The series can hold arbitrary integers, so the count is checked before it is packed into
        // the object.
        if (cuentas[size_t(i)] < 0 || cuentas[size_t(i)] > 2047) throw "Serie mal formateada";
        rec.SetNumPuntos(cuentas[size_t(i)]);
        rec.SetModoNombre(modos[size_t(i)]);
        const int32_t g = geometrias[size_t(i)];
        // Codes here differ from the record form: 0 is a point, not a line, and a point's count
        // comes from its series rather than being taken as 1.
        rec.SetClase(g == 1 ? TObjetoCelda::kLinea : g == 3 ? TObjetoCelda::kArea : TObjetoCelda::kPunto);
        if (g == 1 && carreteras[size_t(i)] != 0) {
            // More road lines than road values: the series do not describe this cell.
            if (j >= k2) throw "Serie mal formateada";
            rec.SetLinkId(uint32_t(links[size_t(j)]));
            // One signed value carries two flags: 1 sets SentidoUnico, -1 sets sentido_contrario,
            // and 0 sets neither.
            rec.SetSentidoUnico(sentidos[size_t(j)] > 0);
            rec.sentido_contrario = sentidos[size_t(j)] < 0;
            // Version 14 keeps the low four bits and doubles them, so 20 becomes 2 x 4 = 8; from
            // version 15 the value is used as stored.
            rec.SetVelocidad(version >= 15 ? velocidades[size_t(j)] : 2 * (velocidades[size_t(j)] % 16));
            rec.SetNumEntradas(entradas[size_t(j)] % 8);
            // A non-zero extra consumes one entry of the third group, checked against its length
            // in the same way as the road values.
            if (extras[size_t(j)] != 0) {
                if (j3 >= k3) throw "Serie mal formateada";
                rec.a = int8_t(as[size_t(j3)]);
                rec.b = int8_t(bs[size_t(j3)]);
                rec.tunel = tuneles[size_t(j3)] != 0;
                ++j3;
            }
            ++j;
        }
    }
}

} // namespace

// ---- Names

bool TDibVect::AsignaNombres() {
    // o is the offset of the current entry and c counts the objects named so far. Mode 2 moves on
    // to the next entry, mode 1 shares the current one, and other modes leave the object unnamed.
    int32_t o = 0, c = 0;
    for (auto& ob : objetos)
        ob.nombre = -1;
    for (auto& ob : objetos) {
        const int modo = ob.ModoNombre();
        if (modo == 1) {
            if (o >= longitud_nombres) continue; // no entry to share
            ob.nombre = o;
            ++c;
        } else if (modo == 2) {
            // The first object to be named takes the entry at offset 0, so there is nothing to
            // step over until c is above zero.
            if (c > 0) {
                // Skips the text, its zero and one byte more: after "Alta" at offset 0 the next
                // entry is at 4 + 2 = 6. This relies on the bars inside an entry still being in
                // place; LeeExtrasCelda turns them into zeros later, and strlen would then stop at
                // the first field.
                o += int32_t(std::strlen(nombres.data() + o)) + 2;
                if (o >= longitud_nombres) break;
            } else if (o >= longitud_nombres) {
                break;
            }
            ob.nombre = o;
            ++c;
        }
    }
    return true;
}

// Finds field n of an object's entry, field 0 being the name. Fields end at a bar or at a zero,
// and two zeros in a row end the entry. In "Alta|B12" followed by two zeros, field 1 is "B12", and
// asking for field 2 returns null.
const char* TDibVect::Campo(int32_t i, int n) const {
    if (i < 0 || i >= NumObjetos()) return nullptr;
    const int32_t o = objetos[size_t(i)].nombre;
    if (o < 0 || o >= longitud_nombres) return nullptr;
    const char* p = nombres.data() + o;
    const char* fin = nombres.data() + longitud_nombres;
    for (int k = 0; k < n; ++k) {
        const char* z = p;
        while (z < fin && *z != 0 && *z != '|')
            ++z;
        // The entry ends within the block, and an empty field hides the ones after it.
        if (z >= fin || z == p) return nullptr;
        // A zero followed by another zero, or by the end of the block, closes the entry; going on
        // would return part of the next object's name.
        if (*z == 0 && (z + 1 >= fin || z[1] == 0)) return nullptr;
        p = z + 1;
    }
    return p < fin ? p : nullptr;
}

// The pointer leads into nombres, so it is valid until the cell is emptied or decoded again.
// Unlike the getters for the later fields, this one may return an empty string.
const char* TDibVect::GetNombre(int32_t i) const {
    if (i < 0 || i >= NumObjetos()) return nullptr;
    const int32_t o = objetos[size_t(i)].nombre;
    if (o < 0 || o >= longitud_nombres) return nullptr;
    return nombres.data() + o;
}

// Second field, given just for objects with exactly one point; an empty one is reported as null.
const char* TDibVect::GetNombre2(int32_t i) const {
    if (i < 0 || i >= NumObjetos() || objetos[size_t(i)].NumPuntos() != 1) return nullptr;
    const char* p = Campo(i, 1);
    return p && *p ? p : nullptr;
}

// Third field, without the one-point condition of GetNombre2.
const char* TDibVect::GetNombre3(int32_t i) const {
    const char* p = Campo(i, 2);
    return p && *p ? p : nullptr;
}

const char* TDibVect::GetNombre4(int32_t i) const {
    const char* p = Campo(i, 3);
    return p && *p ? p : nullptr;
}

// Widens from i in both directions while the neighbours share its name entry. Offsets are
// compared, not text, so two entries that spell the same name stay apart. With offsets 0, 6, 6, 6,
// 12 and i = 2 the run is 1 to 3. An unnamed object, one that is not a line or an index out of
// range gives just i.
void TDibVect::TramoMismoNombre(int32_t i, int32_t& primero, int32_t& ultimo) const {
    primero = ultimo = i;
    if (i < 0 || i >= NumObjetos()) return;
    const TObjetoCelda& o = objetos[size_t(i)];
    if (!EsLinea(o) || o.nombre < 0) return;
    while (primero > 0 && objetos[size_t(primero - 1)].nombre == o.nombre)
        --primero;
    while (ultimo + 1 < NumObjetos() && objetos[size_t(ultimo + 1)].nombre == o.nombre)
        ++ultimo;
}

// Tells by bits which borders a point is on, beyond, or within margen grid units of: 8 for low x,
// 4 for high x, 1 for low y, 2 for high y. With borders 2 and 4093 and a margin of 1, the point
// (3, 4092) gives 8 + 2 = 10.
int TDibVect::CodigoFuera(int32_t punto, int margen) const {
    int32_t x = 0, y = 0;
    GetPuntoRejilla(punto, x, y);
    int c = 0;
    if (x <= gmin + margen) c |= 8;
    if (x >= gmax - margen) c |= 4;
    if (y <= gmin + margen) c |= 1;
    if (y >= gmax - margen) c |= 2;
    return c;
}

// Joins the border bits of the first and last points, so a line running from the low x border to
// the high one gives 8 + 4 = 12. Objects with fewer than two points give 0.
int TDibVect::CodigoExtremos(int32_t i) const {
    const TObjetoCelda& o = objetos[size_t(i)];
    if (o.NumPuntos() < 2) return 0;
    return CodigoFuera(o.primer_punto, 1) | CodigoFuera(o.primer_punto + o.NumPuntos() - 1, 1);
}

// Null when the object has no 3D record. The object index itself is not checked, so i must be
// valid.
const TDatos3DObjeto* TDibVect::Datos3D(int32_t i) const {
    const int32_t d = objetos[size_t(i)].datos3d;
    return d >= 0 && d < int32_t(datos_3d.size()) ? &datos_3d[size_t(d)] : nullptr;
}

// Returns the first of NumEntradas consecutive entries, and null unless the whole run lies inside
// the table.
const TEntradaAtributo* TDibVect::Atributos(int32_t i) const {
    const TObjetoCelda& o = objetos[size_t(i)];
    if (o.atributos < 0 || o.NumEntradas() == 0 || size_t(o.atributos) + size_t(o.NumEntradas()) > entradas.size())
        return nullptr;
    return &entradas[size_t(o.atributos)];
}

// ---- Geometry

bool TDibVect::PrimerosPuntos() {
    // Objects take their points one after another, so a start is the sum of the counts before it:
    // counts 3, 1 and 5 start at 0, 3 and 4 and need 9 points. The sum is kept in 64 bits. It must
    // run before anything that uses primer_punto.
    int64_t p = 0;
    int32_t maximo = 0;
    for (auto& o : objetos) {
        o.primer_punto = int32_t(p);
        p += o.NumPuntos();
        maximo = std::max(maximo, o.NumPuntos());
    }
    max_puntos_objeto = 1 + maximo;
    // Every object's points must lie inside the point array.
    return p <= num_puntos;
}

// Finds each object's bounding box in grid units, which fit 16 bits because packed coordinates
// stay below 4096. An object without points gets a box of zeros. It needs the starts from
// PrimerosPuntos and the points already unpacked.
bool TDibVect::CalculaCajas(const TCapasPolilineas* capas) {
    for (auto& o : objetos) {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (int32_t k = 0; k < o.NumPuntos(); ++k) {
            int32_t x = 0, y = 0;
            GetPuntoRejilla(o.primer_punto + k, x, y);
            if (k == 0) {
                x0 = x1 = x;
                y0 = y1 = y;
            } else {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
        o.caja[0] = int16_t(x0);
        o.caja[1] = int16_t(y0);
        o.caja[2] = int16_t(x1);
        o.caja[3] = int16_t(y1);
        // Without a layer set the objects are left without a layer.
        o.capa = capas ? capas->Busca_Capa(o.Tipo()) : nullptr;
    }
    return true;
}

void TDibVect::OrientaAreas() {
    for (auto& o : objetos) {
        // Areas with fewer than four points keep their stored order.
        if (o.Clase() != TObjetoCelda::kArea || o.NumPuntos() < 4) continue;
        float s = 0.0f;
        const int32_t n = o.NumPuntos();
        for (int32_t k = 0; k < n; ++k) {
            int32_t xi = 0, yi = 0, xn = 0, yn = 0;
            GetPuntoRejilla(o.primer_punto + k, xi, yi);
            GetPuntoRejilla(o.primer_punto + (k + 1) % n, xn, yn);
            // Adds the signed area under each side, the modulo closing the ring. The square (0,0),
            // (10,0), (10,10), (0,10) gives 100 and is kept; the same square listed the other way
            // round gives -100 and is reversed.
            s += float(xi - xn) * float(yi + yn) / 2.0f;
        }
        if (s > 0.0f) continue;
        // Reverses the ring in place by swapping whole three-byte points from both ends towards
        // the middle. The object keeps its start, its count and its box.
        uint8_t* p = puntos.data() + 3 * size_t(o.primer_punto);
        for (int32_t a = 0, b = n - 1; a < b; ++a, --b)
            for (int k = 0; k < 3; ++k)
                std::swap(p[3 * a + k], p[3 * b + k]);
    }
}

// ---- Payload

bool TDibVect::DecodificaCelda(TFicheroZVK& f, const TCapasPolilineas* capas, int version, int codigo) {
    // Done before the empty test, so even an empty cell has its grid set.
    PreparaRejilla(codigo);
    uint8_t n = 0;
    if (!LeeU8(f, n)) return false;
    // An empty cell succeeds whatever its version. From version 14 a non-zero n is also the length
    // in bytes of the bit header; in older versions it just says that data follows.
    if (n == 0) return true;
    if (version < 9 || version > 15) return false;

    const bool nuevo = version >= 14;
    std::vector<uint8_t> hbytes;
    TDecodificadorSeries h;
    // The bit header is loaded first because the sections below take their flags and counts from h
    // and their bytes from f. hbytes is declared here so that it lasts as long as h is in use.
    if (nuevo) {
        if (!LeeBloque(f, n, hbytes)) return false;
        h.Inicia(hbytes.data(), n);
    }
    if (!LeeF32(f, min_x) || !LeeF32(f, min_y) || !LeeF32(f, max_x) || !LeeF32(f, max_y)) return false;
    // Every point of the cell is placed between these, so a damaged value (not a number, infinite or past
    // any map) refuses the cell.
    for (const double v : {min_x, min_y, max_x, max_y})
        if (!(std::fabs(v) <= kMaxCoordenadaCelda)) return false;
    // Has to wait until both the grid and the checked extents are set.
    PreparaTransformacion();

    // The sections are read in stream order, and later ones depend on earlier ones: names need the
    // objects' name modes, compressed points need their counts, and boxes need the unpacked
    // points. Running out of memory in this block makes the cell fail instead of throwing.
    try {
        // Whole-cell area.
        bool area_celda = false;
        int32_t tipo_area = 0;
        // The first header bit says that an area covers the whole cell, the next that other
        // objects follow it. When none do, the cell is complete with four corner points and one
        // object, and nothing more is read.
        if (nuevo && h.LeeBits(1) == 1) {
            const bool mas = h.LeeBits(1);
            tipo_area = h.LeeBits(14);
            if (!mas) {
                num_puntos = 4;
                puntos.assign(12, 0);
                PonEsquinas();
                objetos.assign(1, TObjetoCelda());
                PonAreaCelda(tipo_area);
                PrimerosPuntos();
                return CalculaCajas(capas);
            }
            area_celda = true;
        }

        bool comprimidos = false;
        std::vector<uint8_t> z;
        int32_t longitud_z = 0;
        if (!LeePuntosCelda(f, h, version, area_celda, comprimidos, z, longitud_z)) return false;
        if (!LeeObjetosCelda(f, h, version, area_celda, tipo_area)) return false;
        if (!LeeNombresCelda(f, h, version)) return false;
        AsignaNombres();
        if (!PrimerosPuntos()) return false;
        if (comprimidos && !DescomprimePuntos(z, longitud_z, version, area_celda)) return false;
        CalculaCajas(capas);
        if (version <= 13 && !LeeEtiquetasAntiguas(f, capas)) return false;
        // -1 marks no data, because 0 is a valid index in both tables. It must come before
        // LeeExtrasCelda, which fills in the objects that do have data.
        for (auto& o : objetos) {
            o.atributos = -1;
            o.datos3d = -1;
        }
        if (version >= 13 && !LeeExtrasCelda(f, h, version)) return false;
        // Reversing a ring does not change its box, so this can follow CalculaCajas.
        OrientaAreas();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The point count and the points: packed as stored, or kept compressed in z for DescomprimePuntos once the
// objects say how many points each takes. An area over the whole cell holds the first four (its corners).
bool TDibVect::LeePuntosCelda(TFicheroZVK& f, TDecodificadorSeries& h, int version, bool area_celda, bool& comprimidos,
                              std::vector<uint8_t>& z, int32_t& longitud_z) {
    const bool nuevo = version >= 14;
    comprimidos = false;
    // Versions 9 and 10 have no compression flag, 11 to 13 keep it in a byte, and later ones in a
    // header bit.
    if (version >= 11 && version <= 13) {
        uint8_t c = 0;
        if (!LeeU8(f, c)) return false;
        comprimidos = c != 0;
    } else if (nuevo) {
        comprimidos = h.LeeBits(1);
    }

    int32_t p = 0;
    if (!nuevo) {
        if (!LeeI32VectorCell(f, p)) return false;
    } else {
        p = h.LeeBits(version == 14 ? 16 : 18);
    }
    // Bounds the packed array to 16 MiB, which is 5592405 points, and makes sure that the four
    // corners fit when an area covers the cell.
    if (p < 0 || int64_t(p) * 3 > kMaxBloque || (area_celda && p < 4)) return false;
    // The corners are not in the stream, so just the points after them are counted and read.
    const int32_t primero = area_celda ? 4 : 0;
    if (!comprimidos && int64_t(p - primero) * 3 > QuedanVectorCell(f)) return false;
    num_puntos = p;
    puntos.assign(size_t(p) * 3, 0);
    if (area_celda) PonEsquinas();
    // A cell with no points beyond the corners succeeds without reading.
    if (!comprimidos) return p <= primero || f.LeeBytes(puntos.data() + 3 * primero, 3 * (p - primero));
    if (!nuevo) {
        if (!LeeI32VectorCell(f, longitud_z)) return false;
    } else {
        // The compressed length is a separate field that follows the point count, wider from
        // version 15 as the count is.
        longitud_z = h.LeeBits(version == 14 ? 18 : 20);
    }
    return LeeBloque(f, longitud_z, z);
}

// The objects: fixed records (up to version 11), bit records or series. An area over the whole cell is the
// first object.
bool TDibVect::LeeObjetosCelda(TFicheroZVK& f, TDecodificadorSeries& h, int version, bool area_celda,
                               int32_t tipo_area) {
    const bool nuevo = version >= 14;
    int32_t nobj = 0;
    if (!nuevo) {
        if (!LeeI32VectorCell(f, nobj)) return false;
    } else {
        nobj = h.LeeBits(15);
    }
    if (nobj < 0 || (area_celda && nobj < 1)) return false;
    if (version <= 11) {
        // Version 9 records are one byte shorter; b starts zeroed, so the top byte of w1 is then
        // 0.
        const int tam = version == 9 ? 7 : 8;
        if (int64_t(nobj) * tam > QuedanVectorCell(f)) return false;
        objetos.assign(size_t(nobj), TObjetoCelda());
        for (auto& o : objetos) {
            uint8_t b[8] = {};
            if (!f.LeeBytes(b, tam)) return false;
            // These records hold the object's two packed words directly, low byte first, so no
            // field is decoded here.
            o.w0 = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
            o.w1 = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
        }
        return true;
    }
    int32_t d = 0;
    if (!nuevo) {
        if (!LeeI32VectorCell(f, d)) return false;
    } else {
        d = h.LeeBits(15);
    }
    std::vector<uint8_t> ob;
    if (!LeeBloque(f, d, ob)) return false;
    // A stored record takes at least 5 bits.
    if (int64_t(nobj - (area_celda ? 1 : 0)) * 5 > int64_t(d) * 8 + 32 && !nuevo) return false;
    objetos.assign(size_t(nobj), TObjetoCelda());
    TDecodificadorSeries o(ob.data(), d);
    const int32_t desde = area_celda ? 1 : 0;
    if (area_celda) PonAreaCelda(tipo_area);
    // From version 14 the first bit chooses between series and records. The version is tested
    // first so that older blocks, which hold just records, do not lose a bit.
    if (nuevo && o.LeeBits(1) == 1) {
        LeeObjetosSeries(o, objetos, desde, version);
    } else {
        TEstadoObjetos e;
        // The first record after a whole-cell area has that area as its predecessor and can repeat
        // its type.
        for (int32_t i = desde; i < nobj; ++i)
            LeeObjeto(o, objetos[size_t(i)], i > 0 ? &objetos[size_t(i - 1)] : nullptr, version, e);
    }
    return true;
}

// The names, one block (deflated from version 12), each name ended by a zero.
bool TDibVect::LeeNombresCelda(TFicheroZVK& f, TDecodificadorSeries& h, int version) {
    const bool nuevo = version >= 14;
    int32_t l = 0;
    if (!nuevo) {
        if (!LeeI32VectorCell(f, l)) return false;
    } else {
        l = h.LeeBits(18);
    }
    if (l < 0 || l > kMaxBloque) {
        Vacia();
        return false;
    }
    if (l == 0) return true;
    // The two extra zeros end the last entry even if the stored bytes do not, which keeps the
    // strlen in AsignaNombres inside the buffer.
    nombres.assign(size_t(l) + 2, 0);
    if (version <= 11) {
        if (l > QuedanVectorCell(f) || !f.LeeBytes(nombres.data(), l)) {
            Vacia();
            return false;
        }
    } else {
        int32_t c = 0;
        if (!nuevo) {
            if (!LeeI32VectorCell(f, c)) return false;
        } else {
            c = h.LeeBits(18);
        }
        std::vector<uint8_t> zn;
        // Goes in as the declared length and comes back as the length obtained, which may be
        // smaller but not larger.
        int32_t u = l;
        if (!LeeBloque(f, c, zn) || !Desenzipa_Bloque(nullptr, zn.data(), c, nombres.data(), u) || u < 0 || u > l) {
            Vacia();
            return false;
        }
        l = u;
        // Shrinking to the real length leaves whatever was there in the last two bytes, so the end
        // zeros are written again.
        nombres.resize(size_t(l) + 2);
        nombres[size_t(l)] = nombres[size_t(l) + 1] = 0;
    }
    longitud_nombres = l;
    return true;
}

// Compressed points: per object an optional absolute start, then deltas whose bit widths change after each
// absolute point; the stream must end in the last of its 32-bit words.
bool TDibVect::DescomprimePuntos(const std::vector<uint8_t>& z, int32_t longitud_z, int version, bool area_celda) {
    const int32_t p = num_puntos;
    const int32_t nobj = int32_t(objetos.size());
    TDecodificadorSeries zs(z.data(), longitud_z);
    // x and y carry on from one object to the next, so an object without an absolute start
    // continues from the last point unpacked.
    int32_t x = 0, y = 0, wx = 0, wy = 0;
    // Starts true so that a stream opening without an absolute point still reads its bit widths
    // before its first delta.
    bool anchos = true;
    int32_t siguiente = area_celda ? 4 : 0;
    for (int32_t i = area_celda ? 1 : 0; i < nobj; ++i) {
        const TObjetoCelda& o = objetos[size_t(i)];
        // Version 11 gives an absolute start to each object; later versions say so with one bit,
        // which is present even for an object without points.
        const int inicio = version >= 12 ? zs.LeeBits(1) : 1;
        int32_t resto = o.NumPuntos();
        if (inicio == 1 && resto > 0) {
            x = zs.LeeBits(ancho);
            y = zs.LeeBits(ancho);
            if (siguiente >= p) return false;
            PonPunto(siguiente++, x, y);
            anchos = true;
            --resto;
        }
        for (; resto > 0; --resto) {
            if (anchos) {
                wx = zs.LeeBits(4);
                wy = zs.LeeBits(4);
                // A width of 1, or one wider than a coordinate, marks a damaged stream.
                if (wx == 1 || wy == 1 || wx > ancho || wy > ancho) return false;
                anchos = false;
            }
            // A width below ancho holds a signed step, while the full width holds the coordinate
            // itself. On a 12-bit grid, width 5 with -3 moves x from 100 to 97, and width 12 with
            // 2000 sets x to 2000.
            const int32_t dx = zs.LeeBits(wx, wx < ancho);
            const int32_t dy = zs.LeeBits(wy, wy < ancho);
            x = wx < ancho ? x + dx : dx;
            y = wy < ancho ? y + dy : dy;
            if (siguiente >= p) return false;
            PonPunto(siguiente++, x, y);
        }
    }
    // Both lengths are rounded up to whole 32-bit words and must agree. After 70 bits, three words
    // or 12 bytes, lengths of 9 to 12 are accepted and 13 is refused.
    const int64_t palabras = (zs.BitsLeidos() + 31) / 32;
    return palabras * 4 == (int64_t(longitud_z) + 3) / 4 * 4;
}

// The point labels of cells up to version 13.
bool TDibVect::LeeEtiquetasAntiguas(TFicheroZVK& f, const TCapasPolilineas* capas) {
    int32_t nl = 0;
    if (!LeeI32VectorCell(f, nl)) return false;
    // A label takes at least 15 bytes.
    if (nl < 0 || int64_t(nl) * 15 > QuedanVectorCell(f)) return false;
    // The count was checked against the bytes left, so a damaged one cannot reserve an absurd
    // amount.
    labels.reserve(size_t(nl));
    for (int32_t k = 0; k < nl; ++k) {
        TLabelFast lb;
        double lx = 0, ly = 0;
        int32_t id = 0;
        if (!LeeF32(f, lx) || !LeeF32(f, ly)) return false;
        lb.x = float(lx);
        lb.y = float(ly);
        f >> lb.texto;
        if (!LeeI32VectorCell(f, id)) return false;
        lb.capa = capas ? capas->Busca_Capa(id) : nullptr;
        labels.push_back(std::move(lb));
    }
    return true;
}

// What version 13 and later cells may add: attribute entries, 3D data, a bitmap and a text.
bool TDibVect::LeeExtrasCelda(TFicheroZVK& f, TDecodificadorSeries& h, int version) {
    bool hay_atributos = false, hay_3d = false, hay_bitmap = false, hay_texto = false;
    // Version 13 keeps its flags in a byte, refuses the cell if either of the top two bits is set,
    // and has no attributes. Later versions use five header bits, the third of which is read and
    // ignored.
    if (version == 13) {
        uint8_t b = 0;
        if (!LeeU8(f, b)) return false;
        if (b & 0xC0) return false;
        hay_3d = b & 2;
        hay_bitmap = b & 8;
        hay_texto = b & 16;
    } else {
        hay_atributos = h.LeeBits(1);
        hay_3d = h.LeeBits(1);
        h.LeeBits(1);
        hay_bitmap = h.LeeBits(1);
        hay_texto = h.LeeBits(1);
    }
    // The sections are stored in this order. hay_texto is passed to the 3D reader because its
    // records have an additional bit when the cell carries a text.
    if (hay_atributos && !LeeAtributosCelda(f, h)) return false;
    if (hay_3d && !LeeDatos3DCelda(f, hay_texto)) return false;
    if (hay_bitmap && !LeeBitmapCelda(f)) return false;
    if (hay_texto) f >> texto;
    // Makes each field a string of its own, so GetNombre stops at the end of the name. It must
    // follow AsignaNombres, which steps over entries by their full length.
    for (int32_t i = 0; i < longitud_nombres; ++i)
        if (nombres[size_t(i)] == '|') nombres[size_t(i)] = 0;
    return true;
}

// The attribute entries (five series packed into one 16-bit entry each) and which objects hold them.
bool TDibVect::LeeAtributosCelda(TFicheroZVK& f, TDecodificadorSeries& h) {
    const int32_t la = h.LeeBits(18);
    std::vector<uint8_t> ab;
    if (!LeeBloque(f, la, ab)) return false;
    TDecodificadorSeries a(ab.data(), la);
    const int32_t k = a.LeeBits(14);
    const int32_t e = a.LeeBits(17);
    // One flag for each object that declares entries, not for each object in the cell.
    const auto banderas = Serie(a, k, false);
    const auto v9 = Serie(a, e, false);
    const auto v4 = Serie(a, e, false);
    const auto f1 = Serie(a, e, false);
    const auto f2 = Serie(a, e, false);
    const auto f3 = Serie(a, e, false);
    entradas.resize(size_t(e));
    // Packs bits 0 to 8 from v9, 9 to 12 from v4, and 13, 14 and 15 from the three flags. Values
    // 5, 3, 1, 0, 1 give 5 + 1536 + 8192 + 32768 = 42501.
    for (int32_t i = 0; i < e; ++i)
        entradas[size_t(i)] = (uint32_t(v9[size_t(i)]) & 0x1FF) | (uint32_t(v4[size_t(i)]) & 15) << 9 |
                              (uint32_t(f1[size_t(i)]) & 1) << 13 | (uint32_t(f2[size_t(i)]) & 1) << 14 |
                              (uint32_t(f3[size_t(i)]) & 1) << 15;
    int32_t fl = 0, ent = 0;
    // Hands out consecutive runs of entries. Objects with 2, 0 and 3 entries and both flags set
    // get starts 0, none and 2. When the flags run out the remaining objects keep -1, and a run
    // that would pass the end of the table refuses the cell.
    for (auto& o : objetos) {
        if (fl >= k) break;
        if (o.NumEntradas() == 0) continue;
        if (banderas[size_t(fl++)] != 0) {
            if (ent + o.NumEntradas() > e) return false;
            o.atributos = ent;
            ent += o.NumEntradas();
        }
    }
    return true;
}

// The 3D records of the objects that have one, with their texture pairs and heights.
bool TDibVect::LeeDatos3DCelda(TFicheroZVK& f, bool hay_texto) {
    int32_t lg = 0;
    if (!LeeI32VectorCell(f, lg)) return false;
    std::vector<uint8_t> gb;
    if (!LeeBloque(f, lg, gb)) return false;
    TDecodificadorSeries g(gb.data(), lg);
    // Layout number of the 3D block. Higher layouts add fields to the records, so each optional
    // read below is guarded by it.
    const int v = g.LeeBits(3);
    if (v > 5) return false;
    int nb = 0, mb = 0;
    int32_t pares = 0, nalturas = 0;
    bool tejados = false;
    if (v >= 3) {
        nb = g.LeeBits(4);
        mb = g.LeeBits(4);
        pares = g.LeeBits(16);
        plano_3d = g.LeeBits(1);
        // Texture coordinates are stored in nb and mb bits, so the scale is the number of steps in
        // that many bits: 8 bits give 256.
        escala_textura_x = 1 << nb;
        escala_textura_y = 1 << mb;
    }
    if (v >= 4) tejados = g.LeeBits(1);
    if (v >= 5) nalturas = g.LeeBits(16);
    coords_textura.reserve(size_t(pares) * 2);
    alturas.reserve(size_t(nalturas));
    datos_3d.reserve(objetos.size());
    int32_t w = 0;
    for (auto& o : objetos) {
        // One bit per object tells whether it has a record at all.
        if (!g.LeeBits(1)) continue;
        TDatos3DObjeto d;
        d.altura = uint16_t(g.LeeBits(16));
        d.color = uint16_t(g.LeeBits(16));
        if (v >= 2) {
            // These two are stored behind a presence bit of their own and are 0 when it is clear.
            d.base = uint16_t(g.LeeBits(1) ? g.LeeBits(16) : 0);
            d.extra = uint16_t(g.LeeBits(1) ? g.LeeBits(16) : 0);
            d.tejado = uint8_t(tejados ? g.LeeBits(2) : 0);
        }
        int32_t nt = 0;
        if (v >= 3) {
            nt = g.LeeBits(8);
            if (nt > 0) {
                const int32_t libre = int32_t(coords_textura.size() / 2);
                // The pairs used by the objects together may not exceed the total declared at the
                // start of the block.
                if (libre + nt > pares) return false;
                // Stored one higher than the index so that 0 can mean no texture: with 3 pairs
                // already in the table the value is 4.
                d.textura = uint16_t(1 + libre);
                for (int32_t k = 0; k < nt; ++k) {
                    coords_textura.push_back(uint16_t(g.LeeBits(nb)));
                    coords_textura.push_back(uint16_t(g.LeeBits(mb)));
                }
            }
            if (hay_texto && g.LeeBits(1)) {
                d.textura1 = uint16_t(g.LeeBits(16));
                d.textura2 = uint16_t(g.LeeBits(16));
            }
        }
        // Adds up the points of the objects with walls; the total goes to paredes once the whole
        // block has been read.
        if (TieneParedes(d)) w += o.NumPuntos();
        if (v >= 5 && g.LeeBits(1)) {
            // Enough heights for the object's points or its texture pairs, whichever are more.
            const int32_t cuantas = std::max(o.NumPuntos(), nt);
            const int32_t libre = int32_t(alturas.size());
            if (libre + cuantas > nalturas) return false;
            // An object without points or texture pairs has no heights: its index stays 0,
            // rather than pointing past the table.
            if (cuantas > 0) d.alturas = uint16_t(1 + libre);
            for (int32_t k = 0; k < cuantas; ++k)
                alturas.push_back(uint16_t(g.LeeBits(16)));
        }
        // Taken before the push, so it is the index the new record is about to get.
        o.datos3d = int32_t(datos_3d.size());
        datos_3d.push_back(d);
    }
    paredes = w;
    return true;
}

// The cell's bitmap: a BMP (1) or a QBMP (2); another kind is skipped.
bool TDibVect::LeeBitmapCelda(TFicheroZVK& f) {
    uint8_t tipo = 0;
    if (!LeeU8(f, tipo)) return false;
    if (tipo != 1 && tipo != 2) return true;
    // Read into a local object first, so a failed read frees it and leaves bitmap untouched.
    auto dib = std::make_unique<TDibIG>();
    DString error;
    const bool ok = tipo == 1 ? dib->Read_BMP_FicheroZVK(f, true, error, nullptr) : dib->Lee_QBMP(f, error, nullptr);
    if (!ok) return false;
    bitmap = std::move(dib);
    return true;
}
