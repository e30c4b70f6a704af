// The address index block: its header, the tables loaded on demand and the area operations (see
// address_index.h). Every count, size and offset read from the block is checked against the file and
// the table it indexes before use.
#include "vectormaps/address_index.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/buffered_file.h"
#include "base/byte_order.h"
#include "base/series_decoder.h"

namespace {

// Area entry sizes, and the name field of the old form.
constexpr int kTamAreaAntigua = 100;
// A new entry holds the name offset at 0, the level at 4, a flag byte at 5, the parent at 6 and
// four 16-bit corners from 8.
constexpr int kTamAreaNueva = 16;
// In an old entry the level at 80, the parent at 82 and four floats from 84 follow the name, which
// makes up the 100 bytes.
constexpr int kNombreAreaAntigua = 80;
// Street record: fixed part and segment sizes.
constexpr int kCabezaCalle = 16;
constexpr int kSegmentoAntiguo = 12;
// The four extra bytes hold the number range of a second side, at offsets 12 and 14.
constexpr int kSegmentoNuevo = 16;
// The longest keyboard and the most street-type texts accepted.
constexpr int kMaxTeclado = 4096;
constexpr int32_t kMaxTextosLista = 65536;
// The separator of an area path.
constexpr const char* kSeparadorRuta = " > ";
// Deflate never packs more than 1032 bytes into one, so a plain size above that many times the packed
// size is a lie: it is refused before anything is allocated for it.
constexpr int64_t kRazonMaximaZlib = 1032;

// Ten packed bytes may claim up to 10320 plain ones, and zero packed bytes can claim nothing but
// zero.
bool PlanoPosible(int64_t comprimido, int64_t plano) {
    return plano >= 0 && comprimido >= 0 && plano <= comprimido * kRazonMaximaZlib;
}

// Bytes between the current position and the end of the file; the size checks below compare
// against it before reading or allocating.
int64_t Quedan(TFicheroZVK& f) {
    return TamanyoFicheroIndice(f) - f.PosActual64();
}

// Builds the value from little-endian bytes, so the result does not depend on the host's byte
// order: 34 12 reads as 0x1234, and FF FF read into an int16_t becomes -1. On a failed read v
// keeps its old value.
template <class T> bool LeeV(TFicheroZVK& f, T& v) {
    uint8_t b[sizeof(T)];
    if (!f.LeeBytes(b, int32_t(sizeof(T)))) return false;
    uint64_t u = 0;
    for (size_t k = sizeof(T); k-- > 0;)
        u = u << 8 | b[k];
    v = T(u);
    return true;
}

// Moves forward or not at all. A negative size from the file is refused, as it would step back
// over data already read; a skip that ends exactly at the end of the file is accepted.
bool Salta(TFicheroZVK& f, int64_t n) {
    if (n < 0 || n > Quedan(f)) return false;
    return SituaFicheroIndice(f, f.PosActual64() + n);
}

// Inflates n packed bytes at the file's position into exactly plano bytes.
bool Infla(TFicheroZVK& f, int64_t n, int64_t plano, std::vector<uint8_t>& out) {
    // Both sizes come from the file, so they are checked before either buffer is allocated.
    if (n < 0 || n > Quedan(f) || plano < 0 || plano > TIndiceGeoCodesMPVF::kMaxTamanyoPlano || !PlanoPosible(n, plano))
        return false;
    std::vector<uint8_t> in(static_cast<size_t>(n));
    if (n > 0 && !f.LeeBytes(in.data(), int32_t(n))) return false;
    out.assign(size_t(plano), 0);
    uLongf largo = uLongf(plano);
    // The packed bytes have been read by now, so an empty table still leaves the position after
    // its data, as a full one does.
    if (plano == 0) return true;
    // A stream that ends early can still return Z_OK with a smaller largo, so the length is
    // compared too; otherwise the rest of out would pass as data.
    return uncompress(out.data(), &largo, in.data(), uLong(n)) == Z_OK && int64_t(largo) == plano;
}

// Holds a lock while alive; a null lock holds nothing.
class TCierre {
public:
    explicit TCierre(TCriticalSectionZVK* s) : s_(s) {
        if (s_) s_->Entra();
    }
    ~TCierre() {
        if (s_) s_->Sale();
    }
    // A copy would release the same lock a second time when destroyed.
    TCierre(const TCierre&) = delete;
    TCierre& operator=(const TCierre&) = delete;

private:
    TCriticalSectionZVK* s_;
};

} // namespace

// Null until SetRecogeRedes is called, so callers of RecogeRedes must expect a null hook.
static TRecogeRedes g_recoge_redes = nullptr;
void SetRecogeRedes(TRecogeRedes recoge) {
    g_recoge_redes = recoge;
}
TRecogeRedes RecogeRedes() {
    return g_recoge_redes;
}

// Nothing is read here: the counts and positions are filled by Lee, which has to succeed before
// the tables can be loaded.
TIndiceGeoCodesMPVF::TIndiceGeoCodesMPVF(TFicheroZVK& f, TCriticalSectionZVK* bloqueo, TDatosCarreteras* datos,
                                         int codepage, const char* nombre, void* mapa)
    : nombre_fichero(nombre ? nombre : ""), datos(datos), codepage(codepage), mapa(mapa), fichero_(f),
      bloqueo_(bloqueo) {}

TIndiceGeoCodesMPVF::~TIndiceGeoCodesMPVF() = default;

// Reads the header in file order from the current position. The version decides which fields
// exist, so a field read under the wrong condition would shift all that follow. The large tables
// are stepped over and their absolute positions kept for the Carga_ methods. On failure a short
// code is appended to error and the members read so far keep their values.
bool TIndiceGeoCodesMPVF::Lee(DString& error) {
    TFicheroZVK& f = fichero_;
    TCierre cierre(bloqueo_);
    auto corto = [&]() {
        error << "err1";
        return false;
    };
    if (!LeeV(f, version)) return corto();
    if (version > kVersionMaxima || version < 0) {
        error << "err2 " << int(version) << "," << int(kVersionMaxima);
        return false;
    }
    // Versions 0 and 1 do not store this field and take 1.
    compresion = 1;
    if (version >= 2 && !LeeV(f, compresion)) return corto();
    if (!LeeV(f, reservado) || !LeeV(f, tam_registro) || !LeeV(f, tam_area)) return corto();
    if (tam_registro != kTamanyoRegistroBloque) {
        error << "err3";
        return false;
    }
    uint8_t b = 0;
    if (!LeeV(f, b)) return corto();
    if (b != kByteTamanyo) {
        error << "err5";
        return false;
    }
    if (!Salta(f, 4)) return corto();
    // Versions before 3 have no suffix list; the zero lets the range checks below cover both
    // counts without a special case.
    num_sufijos = 0;
    if (!LeeV(f, num_prefijos) || (version >= 3 && !LeeV(f, num_sufijos)) || !LeeV(f, num_areas) ||
        !LeeV(f, reservado2) || !LeeV(f, num_bloques) || !LeeV(f, tam_calles))
        return corto();
    // EntradaArea steps by tam_area while the accessors use fixed offsets inside an entry, so a
    // size other than the version's own would make them read the wrong fields.
    const int esperado = version >= 4 ? kTamAreaNueva : kTamAreaAntigua;
    if (tam_area != esperado || num_areas < 0 || num_bloques < 0 || tam_calles < 0 || num_prefijos < 0 ||
        num_sufijos < 0 || num_prefijos > kMaxTextosLista || num_sufijos > kMaxTextosLista)
        return corto();
    // An early upper bound: the records lie further on, but they cannot take more than what is
    // left now. The product is made in 64 bits so a large count cannot wrap.
    if (int64_t(num_bloques) * kTamanyoRegistroBloque > Quedan(f)) return corto();
    // Street-type lists: noted and stepped over.
    auto salta_lista = [&](int32_t cuenta) {
        // From version 6 a list is one packed stream behind its plain and packed sizes; the packed
        // size alone is enough to step over it.
        if (version >= 6) {
            int32_t plano = 0, comprimido = 0;
            return LeeV(f, plano) && LeeV(f, comprimido) && Salta(f, comprimido);
        }
        for (int32_t i = 0; i < cuenta; ++i) {
            uint16_t l = 0;
            // A text takes its 2-byte length, its characters and one more byte: a length of 5
            // moves the position by 8 in total.
            if (!LeeV(f, l) || !Salta(f, int64_t(l) + 1)) return false;
        }
        return true;
    };
    pos_prefijos = f.PosActual64();
    if (!salta_lista(num_prefijos)) return corto();
    if (version >= 3) {
        pos_sufijos = f.PosActual64();
        if (!salta_lista(num_sufijos)) return corto();
    }
    if (version >= 4) {
        if (!LeeV(f, tam_nombres) || tam_nombres < 0) return corto();
        for (float& v : rect) {
            uint32_t u = 0;
            if (!LeeV(f, u)) return corto();
            // The float's bits are read as an integer first, so LeeV's byte order applies to them
            // too.
            std::memcpy(&v, &u, 4);
        }
    }
    // From version 6 this position is that of the packed names' size, not of the first entry;
    // Carga_Areas reads that size again before the entries.
    pos_areas = f.PosActual64();
    if (version >= 6) {
        if (!LeeV(f, tam_nombres_comprimidos) || !PlanoPosible(tam_nombres_comprimidos, tam_nombres)) return corto();
        if (!Salta(f, int64_t(num_areas) * tam_area + tam_nombres_comprimidos)) return corto();
    } else if (!Salta(f, int64_t(num_areas) * tam_area + (version >= 4 ? tam_nombres : 0))) {
        return corto();
    }
    // The stored offset p is absolute and marks where reading goes on after the area tree. It must
    // not lie before the tree's start, so a damaged value cannot send the reader back into earlier
    // tables.
    if (version >= 5) {
        int32_t p = 0;
        if (!LeeV(f, p)) return corto();
        pos_arbol_areas = f.PosActual64();
        if (p < pos_arbol_areas || p > TamanyoFicheroIndice(f) || !SituaFicheroIndice(f, p)) return corto();
    }
    if (version >= 4) {
        if (!LeeV(f, num_postales) || !LeeV(f, tam_postal) || num_postales < 0 || tam_postal < 0) return corto();
        pos_postales = f.PosActual64();
        if (version >= 6) {
            // Two packed streams, the texts and then the area keys, with a size before each.
            int32_t n = 0, m = 0;
            if (!LeeV(f, n) || !Salta(f, n) || !LeeV(f, m) || !Salta(f, m)) return corto();
        } else if (!Salta(f, int64_t(num_postales) * (int64_t(tam_postal) + 2))) {
            return corto();
        }
        // The keyboard is a count of 16-bit units followed by the units themselves.
        int16_t t = 0;
        if (!LeeV(f, t) || t < 0 || t > kMaxTeclado) return corto();
        teclado.clear();
        for (int i = 0; i < t; ++i) {
            uint16_t u = 0;
            if (!LeeV(f, u)) return corto();
            teclado.push_back(char16_t(u));
        }
    }
    bloques.assign(size_t(num_bloques) * kTamanyoRegistroBloque, 0);
    if (num_bloques > 0 && !f.LeeBytes(bloques.data(), int32_t(bloques.size()))) return corto();
    // Records at the end with four zero keys and a zero byte at offset 8 are unused and dropped,
    // so num_bloques ends at the last one in use. An empty record between used ones stays, since
    // other blocks are found by index.
    while (num_bloques > 0) {
        const uint8_t* r = &bloques[size_t(num_bloques - 1) * kTamanyoRegistroBloque];
        if (r[8] != 0 || LoadLE16(r) || LoadLE16(r + 2) || LoadLE16(r + 4) || LoadLE16(r + 6)) break;
        --num_bloques;
    }
    bloques.resize(size_t(num_bloques) * kTamanyoRegistroBloque);
    // The position is already past the dropped records too, so this is the true start of the
    // street data; block offsets are relative to it.
    pos_calles = f.PosActual64();
    // Besides stepping over the streets, this proves that tam_calles fits in the file, which
    // Carga_Bloque relies on for its range check.
    if (!Salta(f, tam_calles)) return corto();
    return true;
}

// ---- Tables loaded on demand

bool TIndiceGeoCodesMPVF::Carga_Areas() {
    // A non-empty areas is the mark of a loaded table, so repeated calls cost nothing. A block
    // without areas answers false.
    if (!areas.empty() || num_areas <= 0) return !areas.empty();
    TFicheroZVK& f = fichero_;
    TCierre cierre(bloqueo_);
    const int64_t vuelta = f.PosActual64();
    // Clearing both tables keeps a half-read one from looking loaded, and a later call tries
    // again. The position is put back because others may be reading the same file.
    auto falla = [&]() {
        areas.clear();
        nombres.clear();
        SituaFicheroIndice(f, vuelta);
        return false;
    };
    if (!SituaFicheroIndice(f, pos_areas)) return falla();
    int32_t h = 0;
    if (version >= 6 && !LeeV(f, h)) return falla();
    const int64_t bytes = int64_t(num_areas) * tam_area;
    if (bytes > Quedan(f)) return falla();
    areas.assign(size_t(bytes), 0);
    if (!f.LeeBytes(areas.data(), int32_t(bytes))) return falla();
    if (version >= 4) {
        std::vector<uint8_t> plano;
        if (version >= 6) {
            if (!Infla(f, h, tam_nombres, plano)) return falla();
        } else {
            if (tam_nombres > Quedan(f)) return falla();
            plano.resize(size_t(tam_nombres));
            if (tam_nombres > 0 && !f.LeeBytes(plano.data(), tam_nombres)) return falla();
        }
        nombres.assign(plano.begin(), plano.end());
        nombres.push_back('\0'); // a name without its end stops here
        // Corners are stored as 16-bit fractions of the block's rectangle. With rect[0] = 10 and
        // rect[2] = 12, a stored 32768 becomes 11 in RectArea.
        escala_x = (rect[2] - rect[0]) * (1.0f / 65536.0f);
        escala_y = (rect[3] - rect[1]) * (1.0f / 65536.0f);
        // Marks the areas that are parent of another by setting bit 0 of their byte 5;
        // NivelEfectivo reads it to tell areas without children. Area 0 is left unmarked.
        for (int i = 0; i < num_areas; ++i) {
            const int p = PadreArea(i);
            if (p < 0 || p == 0) continue;
            uint8_t& flags = areas[size_t(p) * tam_area + 5];
            // In a small table PadreArea does not use this byte, so it can be overwritten. In a
            // large one its top three bits belong to the parent index and must survive, hence the
            // OR below.
            if (num_areas < kAreasGrandes)
                flags = 1;
            else
                flags |= 1;
        }
    }
    SituaFicheroIndice(f, vuelta);
    return true;
}

// Returns true even if a list could not be read: that list keeps the texts obtained so far,
// possibly none. The flag prevents another attempt until LiberaCache clears it.
bool TIndiceGeoCodesMPVF::Carga_Listas() {
    if (listas_cargadas) return true;
    TFicheroZVK& f = fichero_;
    TCierre cierre(bloqueo_);
    const int64_t vuelta = f.PosActual64();
    auto lee_lista = [&](int64_t pos, int32_t cuenta, std::vector<DString>& lista) {
        lista.clear();
        if (pos < 0 || !SituaFicheroIndice(f, pos)) return false;
        if (version >= 6) {
            int32_t plano = 0, comprimido = 0;
            std::vector<uint8_t> datos;
            if (!LeeV(f, plano) || !LeeV(f, comprimido) || !Infla(f, comprimido, plano, datos)) return false;
            size_t i = 0;
            for (int32_t k = 0; k < cuenta && i < datos.size(); ++k) {
                // A last text without its zero gives the end of the data, so i passes the size and
                // the loop stops.
                const size_t fin = std::find(datos.begin() + long(i), datos.end(), 0) - datos.begin();
                DString t(std::string(datos.begin() + long(i), datos.begin() + long(fin)).c_str());
                t.SetCodepage(codepage);
                lista.push_back(t);
                i = fin + 1;
            }
            return true;
        }
        for (int32_t k = 0; k < cuenta; ++k) {
            uint16_t l = 0;
            if (!LeeV(f, l) || int64_t(l) + 1 > Quedan(f)) return false;
            std::string s(size_t(l) + 1, '\0');
            if (!f.LeeBytes(s.data(), int32_t(l) + 1)) return false;
            DString t(s.c_str());
            t.SetCodepage(codepage);
            lista.push_back(t);
        }
        return true;
    };
    lee_lista(pos_prefijos, num_prefijos, prefijos);
    if (version >= 3) lee_lista(pos_sufijos, num_sufijos, sufijos);
    listas_cargadas = true;
    SituaFicheroIndice(f, vuelta);
    return true;
}

// Fills two parallel tables: entry e has its text at e * tam_postal in postales and the index of
// its area in claves_postales[e]. A non-empty claves_postales marks them as loaded.
bool TIndiceGeoCodesMPVF::Carga_Postales() {
    if (!claves_postales.empty() || num_postales <= 0 || pos_postales < 0) return !claves_postales.empty();
    TFicheroZVK& f = fichero_;
    TCierre cierre(bloqueo_);
    const int64_t vuelta = f.PosActual64();
    auto falla = [&]() {
        postales.clear();
        claves_postales.clear();
        SituaFicheroIndice(f, vuelta);
        return false;
    };
    const int64_t textos = int64_t(num_postales) * tam_postal;
    if (textos > kMaxTamanyoPlano || !SituaFicheroIndice(f, pos_postales)) return falla();
    if (version >= 6) {
        int32_t n = 0, m = 0;
        std::vector<uint8_t> plano;
        // The plain size is not stored for this stream; it must come out as the count times the
        // width, or the load fails.
        if (!LeeV(f, n) || !Infla(f, n, textos, plano) || !LeeV(f, m) || m < 0 || m > Quedan(f)) return falla();
        postales.assign(plano.begin(), plano.end());
        // Eight zero bytes follow the packed series, while the decoder is told the real length m.
        std::vector<uint8_t> serie(size_t(m) + 8, 0);
        if (m > 0 && !f.LeeBytes(serie.data(), m)) return falla();
        // The decoder writes through a bare pointer, so the vector needs its full size beforehand.
        claves_postales.assign(size_t(num_postales), 0);
        try {
            TDecodificadorSeries d(serie.data(), m);
            TSerie s;
            s.values = claves_postales.data();
            s.n = num_postales;
            d.Decodifica_Serie(s);
        } catch (const char*) {
            return falla();
        }
    } else {
        if (textos + 2 * int64_t(num_postales) > Quedan(f)) return falla();
        postales.assign(size_t(textos), 0);
        if (textos > 0 && !f.LeeBytes(postales.data(), int32_t(textos))) return falla();
        for (int i = 0; i < num_postales; ++i) {
            int16_t k = 0;
            if (!LeeV(f, k)) return falla();
            claves_postales.push_back(k);
        }
    }
    SituaFicheroIndice(f, vuelta);
    return true;
}

// A record starts with four 16-bit keys and the last non-zero one counts: 3, 7, 0, 0 gives 7. Four
// zeros give 0, and -1 is kept for an index out of range.
int TIndiceGeoCodesMPVF::ClaveBloque(int b) const {
    if (b < 0 || b >= num_bloques) return -1;
    const uint8_t* r = &bloques[size_t(b) * kTamanyoRegistroBloque];
    int clave = LoadLE16(r);
    for (int k = 0; k < 4; ++k)
        if (LoadLE16(r + 2 * k) != 0) clave = LoadLE16(r + 2 * k);
    return clave;
}

int TIndiceGeoCodesMPVF::CuentaBloque(int b) const {
    if (b < 0 || b >= num_bloques) return 0;
    return int32_t(LoadLE32(&bloques[size_t(b) * kTamanyoRegistroBloque + 32]));
}

// Pointers obtained from Carga_Bloque are invalid after this. The -1 marks the cache as empty for
// the next request.
void TIndiceGeoCodesMPVF::Libera_Bloques() {
    cache.clear();
    cache.shrink_to_fit();
    cache_primero = cache_ultimo = -1;
    nombres_calles.clear();
    cruces.reset();
}

// Inflates block b together with the blocks after it that share the key k, so a walk over one key
// reads the file once per run. The pointer returned belongs to the cache and lasts until another
// run is loaded or the cache is freed. Null means a bad index or unreadable data.
const uint8_t* TIndiceGeoCodesMPVF::Carga_Bloque(int b, int k, int64_t* tamanyo) {
    if (b < 0 || b >= num_bloques) return nullptr;
    auto registro = [&](int i) { return &bloques[size_t(i) * kTamanyoRegistroBloque]; };
    auto plano = [&](int i) { return int64_t(int32_t(LoadLE32(registro(i) + 24))); };
    if (cache_primero >= 0 && b >= cache_primero && b <= cache_ultimo) {
        // Blocks lie in the cache back to back by plain size: with 100, 200 and 50 bytes for
        // blocks 4 to 6, block 6 starts at 300.
        int64_t desde = 0;
        for (int i = cache_primero; i < b; ++i)
            desde += plano(i);
        if (tamanyo) *tamanyo = plano(b);
        return cache.data() + desde;
    }
    Libera_Bloques();
    int ultimo = b;
    int64_t s = plano(b);
    // The limit is tested before a block is added, so the last one may carry the run past
    // kMaxRunBloques. Block b itself is taken whatever its key.
    while (ultimo + 1 < num_bloques && ClaveBloque(ultimo + 1) == k && s < kMaxRunBloques) {
        ++ultimo;
        s += plano(ultimo);
    }
    int64_t total = 0, mayor = 0;
    for (int i = b; i <= ultimo; ++i) {
        const int64_t p = plano(i);
        const int64_t c = int32_t(LoadLE32(registro(i) + 28));
        // The sizes are added up and checked before the allocation; a negative one would also
        // upset the offsets of the blocks behind it.
        if (p < 0 || total + p > kMaxTamanyoPlano) return nullptr;
        total += p;
        mayor = std::max(mayor, c);
    }
    TFicheroZVK& f = fichero_;
    TCierre cierre(bloqueo_);
    const int64_t vuelta = f.PosActual64();
    cache.assign(size_t(total), 0);
    int64_t donde = 0;
    bool ok = SituaFicheroIndice(f, pos_calles + int32_t(LoadLE32(registro(b) + 20)));
    std::vector<uint8_t> entrada;
    for (int i = b; ok && i <= ultimo; ++i) {
        const int64_t p = plano(i);
        const int64_t c = int32_t(LoadLE32(registro(i) + 28));
        if (c <= 0) { // the block has no data
            // Its plain bytes stay zero from the assign. The offset still advances, or the
            // following blocks would not be where a cached request looks for them.
            donde += p;
            continue;
        }
        // The run's blocks lie one after the other: each is read at its own offset all the same.
        if (!SituaFicheroIndice(f, pos_calles + int32_t(LoadLE32(registro(i) + 20))) || c > Quedan(f) ||
            pos_calles + int32_t(LoadLE32(registro(i) + 20)) + c > pos_calles + tam_calles) {
            ok = false;
            break;
        }
        entrada.resize(size_t(c));
        if (!f.LeeBytes(entrada.data(), int32_t(c))) {
            ok = false;
            break;
        }
        uLongf largo = uLongf(p);
        // As in Infla, both the zlib result and the exact length must match. A block with no plain
        // bytes has nothing to inflate.
        if (p > 0 &&
            (uncompress(cache.data() + donde, &largo, entrada.data(), uLong(c)) != Z_OK || int64_t(largo) != p)) {
            ok = false;
            break;
        }
        donde += p;
    }
    (void)mayor;
    SituaFicheroIndice(f, vuelta);
    if (!ok) {
        Libera_Bloques();
        return nullptr;
    }
    // The range is set once the whole run has been inflated, so a partly filled cache cannot
    // answer a later request.
    cache_primero = b;
    cache_ultimo = ultimo;
    if (tamanyo) *tamanyo = plano(b);
    return cache.data();
}

// Adds the block records, the street-type texts with 4 bytes more for each, the area entries and
// the tree's blocks. Names, postal codes and the street cache are not counted.
int64_t TIndiceGeoCodesMPVF::MemoriaUsada() const {
    int64_t m = int64_t(bloques.size());
    for (const auto* l : {&prefijos, &sufijos})
        for (const DString& t : *l)
            m += t.memsize() + 4;
    return m + int64_t(areas.size()) + bloques_arbol.Memoria();
}

// Drops what can be read again on demand; the header values and block records from Lee stay, since
// the reloads depend on them. It takes seccion rather than the file's lock, as it does not touch
// the file.
void TIndiceGeoCodesMPVF::LiberaCache() {
    TCierre cierre(&seccion);
    Libera_Bloques();
    bloques_arbol.Vacia();
    areas.clear();
    nombres.clear();
    prefijos.clear();
    sufijos.clear();
    // Without this Carga_Listas would take the emptied lists for loaded ones.
    listas_cargadas = false;
    postales.clear();
    claves_postales.clear();
}

// ---- Areas

const uint8_t* TIndiceGeoCodesMPVF::EntradaArea(int i) const {
    // Null stands for a bad index and for a table not yet loaded, so until Carga_Areas succeeds
    // the accessors below give their empty answers.
    if (i < 0 || i >= num_areas || areas.empty()) return nullptr;
    return &areas[size_t(i) * tam_area];
}

DString TIndiceGeoCodesMPVF::NombreArea(int i) const {
    const uint8_t* e = EntradaArea(i);
    DString t;
    if (e == nullptr) return t;
    if (version < 4) {
        // An old name may fill its 80 bytes with no zero at the end, so the length is bounded by
        // the field.
        t = std::string(reinterpret_cast<const char*>(e), strnlen(reinterpret_cast<const char*>(e), kNombreAreaAntigua))
                .c_str();
    } else {
        const uint32_t o = LoadLE32(e);
        // An offset inside the table is enough, because Carga_Areas adds a closing zero.
        if (o < nombres.size()) t = &nombres[o];
    }
    t.SetCodepage(codepage);
    return t;
}

int TIndiceGeoCodesMPVF::NivelArea(int i) const {
    const uint8_t* e = EntradaArea(i);
    if (e == nullptr) return -1;
    return version < 4 ? int16_t(LoadLE16(e + kNombreAreaAntigua)) : int8_t(e[4]);
}

// From version 4, an area of level 7 or less that is not marked as a parent counts as a
// municipality, whatever its stored level. The marks are completed by Carga_Areas.
int TIndiceGeoCodesMPVF::NivelEfectivo(int i) const {
    const int n = NivelArea(i);
    const uint8_t* e = EntradaArea(i);
    if (e == nullptr) return n; // no such area
    if (version >= 4 && n <= 7 && !(e[5] & 1)) return kNivelMunicipio;
    return n;
}

int TIndiceGeoCodesMPVF::PadreArea(int i) const {
    const uint8_t* e = EntradaArea(i);
    if (e == nullptr) return -1;
    uint32_t p;
    if (version < 4) {
        p = LoadLE16(e + kNombreAreaAntigua + 2);
        if (p == kSinPadre) return -1;
    } else if (num_areas < kAreasGrandes) {
        p = LoadLE16(e + 6);
        if (p == kSinPadre) return -1;
    } else {
        // Large tables need more than 16 bits: the top three bits of byte 5 extend the index. With
        // 0x40 there and 5 in the low part, the parent is 2 * 65536 + 5 = 131077.
        p = LoadLE16(e + 6) | (uint32_t(e[5] >> 5) << 16);
        if (p == kSinPadreGrande) return -1;
    }
    // A parent outside the table is treated as none, so callers can use the result as an index
    // once it is not negative.
    return int(p) < num_areas ? int(p) : -1;
}

// Climbs from the area itself to the first one of level 0. The step limit ends the climb if
// damaged parents form a loop.
DString TIndiceGeoCodesMPVF::PaisArea(int i) const {
    for (int k = 0; i >= 0 && k < kMaxPasosPadres; ++k, i = PadreArea(i))
        if (NivelArea(i) == 0) return NombreArea(i);
    DString t;
    t.SetCodepage(codepage);
    return t;
}

// Collects the parents from the nearest upwards and writes them outermost first. Area 0 ends the
// climb and is not named: for parents 9, 4 and 0 the text is the name of 4, the separator and the
// name of 9.
DString TIndiceGeoCodesMPVF::RutaArea(int i) const {
    std::vector<int> cadena;
    for (int p = PadreArea(i), k = 0; p > 0 && k < kMaxPasosPadres; p = PadreArea(p), ++k)
        cadena.push_back(p);
    DString t;
    for (size_t k = cadena.size(); k-- > 0;) {
        if (k + 1 != cadena.size()) t << kSeparadorRuta;
        t << NombreArea(cadena[k]);
    }
    t.SetCodepage(codepage);
    return t;
}

// The same climb as RutaArea, but it keeps the last parent before area 0; for parents 9, 4 and 0
// that is 4. The text is empty when there is none.
DString TIndiceGeoCodesMPVF::SuperiorArea(int i) const {
    int ultimo = -1;
    for (int p = PadreArea(i), k = 0; p > 0 && k < kMaxPasosPadres; p = PadreArea(p), ++k)
        ultimo = p;
    DString t = ultimo > 0 ? NombreArea(ultimo) : DString();
    t.SetCodepage(codepage);
    return t;
}

TRectCoordF TIndiceGeoCodesMPVF::RectArea(int i) const {
    TRectCoordF r;
    const uint8_t* e = EntradaArea(i);
    if (e == nullptr) return r;
    float v[4];
    if (version < 4) {
        for (int k = 0; k < 4; ++k) {
            const uint32_t u = LoadLE32(e + 84 + 4 * k);
            std::memcpy(&v[k], &u, 4);
        }
    } else {
        // The scales and rect turn the 16-bit corners back into coordinates; Carga_Areas computes
        // the scales, so it must have run.
        v[0] = float(LoadLE16(e + 8)) * escala_x + rect[0];
        v[1] = float(LoadLE16(e + 10)) * escala_y + rect[1];
        v[2] = float(LoadLE16(e + 12)) * escala_x + rect[0];
        v[3] = float(LoadLE16(e + 14)) * escala_y + rect[1];
    }
    r.x1 = v[0];
    r.y1 = v[1];
    r.x2 = v[2];
    r.y2 = v[3];
    return r;
}

// Finds the first code of the area. The check for several looks just at the next entry, so it
// depends on equal keys being adjacent: with keys 3, 5, 5, 8, area 5 gives entry 1 and several,
// area 8 gives entry 3 and one.
int TIndiceGeoCodesMPVF::PostalArea(int i, bool* varios) const {
    for (size_t e = 0; e < claves_postales.size(); ++e)
        if (claves_postales[e] == i) {
            if (varios) *varios = e + 1 < claves_postales.size() && claves_postales[e + 1] == i;
            return int(e);
        }
    if (varios) *varios = false;
    return -1;
}

// A code may fill its whole width without a zero, so the length is bounded. Entry -1, PostalArea's
// answer for no code, gives an empty text.
DString TIndiceGeoCodesMPVF::TextoPostal(int e) const {
    DString t;
    if (e >= 0 && e < num_postales && tam_postal > 0 && size_t(e + 1) * size_t(tam_postal) <= postales.size()) {
        const char* p = &postales[size_t(e) * size_t(tam_postal)];
        t = std::string(p, strnlen(p, size_t(tam_postal))).c_str();
    }
    t.SetCodepage(codepage);
    return t;
}

// Start with s = -1 and pass back each result to get the next area; -1 means there are no more.
// Both level limits are included.
int TIndiceGeoCodesMPVF::Zona_Siguiente(int s, const TPuntoCoord& p, int nivel_min, int nivel_max) const {
    for (int i = std::max(s + 1, 0); i < num_areas; ++i) {
        const int n = NivelArea(i);
        if (n < nivel_min || n > nivel_max) continue;
        if (RectArea(i).Contiene(p, 0.0f)) return i;
    }
    return -1;
}

void TIndiceGeoCodesMPVF::Rellena_Zona(int i, TGeoCode& g, bool con_posicion) {
    g.ciudad = NombreArea(i);
    g.ruta_zonas = RutaArea(i);
    g.num_ciudad = i;
    g.calle = "";
    g.pais = PaisArea(i);
    // The result can be ignored: with no codes loaded PostalArea finds nothing and the code stays
    // empty.
    Carga_Postales();
    bool varios = false;
    int e = PostalArea(i, &varios);
    g.codigo_postal = TextoPostal(e);
    // An area without a code of its own takes that of its nearest parent having one; area 0 is not
    // consulted. varios then refers to the last area asked.
    for (int a = PadreArea(i), k = 0; g.codigo_postal.IsEmpty() && a >= 1 && k < kMaxPasosPadres;
         a = PadreArea(a), ++k) {
        e = PostalArea(a, &varios);
        g.codigo_postal = TextoPostal(e);
    }
    // Several codes for a municipality mean that none can be given as the right one.
    if (NivelArea(i) == kNivelMunicipio && varios) g.codigo_postal = "";
    if (NivelArea(i) > kNivelMunicipio) {
        g.distrito = NombreArea(i);
        int nivel = NivelArea(i);
        // An area below municipality level becomes the district, and the city is found by climbing
        // to the first parent at that level or above it.
        for (int a = PadreArea(i), k = 0; nivel > kNivelMunicipio && a >= 1 && k < kMaxPasosPadres;
             a = PadreArea(a), ++k) {
            g.ciudad = NombreArea(a);
            nivel = NivelArea(a);
        }
    }
    if (con_posicion) {
        const TRectCoordF r = RectArea(i);
        TRectCoordI ri;
        TPuntoCoord a, b;
        a.De_Floats(r.x1, r.y1);
        b.De_Floats(r.x2, r.y2);
        ri.Incrementa(a);
        ri.Incrementa(b);
        // A copy goes to the callback, so one that changes the point and then returns false does
        // not disturb g.coord; the rectangle's centre is used instead.
        TPuntoCoord p = g.coord;
        if (localiza && localiza(contexto_localiza, ri, NombreArea(i).c_str(), p)) {
            g.coord = p;
        } else {
            TPuntoReal c;
            c.x = double(float((r.x1 + r.x2) * 0.5f));
            c.y = double(float((r.y1 + r.y2) * 0.5f));
            g.coord.De_PuntoReal(c);
        }
    }
    for (DString* t : {&g.ciudad, &g.ruta_zonas, &g.pais, &g.codigo_postal, &g.distrito})
        t->SetCodepage(codepage);
}

std::u16string TIndiceGeoCodesMPVF::GetTeclado() const {
    // The codes and the layouts below are parallel: an entry added to one needs its partner at the
    // same index in the other.
    static const char16_t* const kCodigos[] = {u"AR", u"ES", u"FR", u"GR", u"GE", u"HE", u"TU"};
    static const char16_t* const kTeclados[] = {
        u"@ABCDEFGHIJKLMNOPQRSTUVWXYZ~|#7894561230+-|!0123456789-.,\\;=?¿!()\\/"
        u"%$#@_+|@ﺃﺏﺝﺩﻫﻭﺡﻁﻱﻙﻝﻡﻥﺹﻉﻑﺽﻕﺭﺱﺕﺙﺓﺥﺫﻅﻍ|@QWERTYUIOP ASDFGHJKL ^ZXCVBNM~|@AZERTYUIOP QSDFGHJKLM ^WXCVBN~",
        u"#7894561230+-|!0123456789-·'.,\\;=?¿!()\\/%$#@_+|@ABCDEFGHIJKLMNÑOPQRSTUVWXYZ~|@QWERTYUIOP ASDFGHJKL "
        u"^ZXCVBNM~|@AZERTYUIOP QSDFGHJKLM ^WXCVBN~",
        u"#7894561230+-|!0123456789-.,'\\;=?!()\\/%$#@_+|@ABCÇDEFGHIJKLMNOPQRSTUVWXYZ~|@QWERTYUIOP ASDFGHJKL "
        u"^ZXCVBNM~|@AZERTYUIOP QSDFGHJKLM ^WXCVBN~",
        u"@ABCDEFGHIJKLMNOPQRSTUVWXYZ~|#7894561230+-|!0123456789-.,;=?¿!()\\/"
        u"%$#@_|@ΑΒΓΔΕϜΖΗΘΙΚΛΜΝΞΟΠϺϘΡΣΤΥΦΧΨΩϠϡ|@QWERTYUIOP ASDFGHJKL ^ZXCVBNM~|@AZERTYUIOP QSDFGHJKLM ^WXCVBN~",
        u"#7894561230+-|!0123456789-.,\\;=?¿!()\\/%$#@_+|@ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜß~||@QWERTYUIOP ASDFGHJKL "
        u"^ZXCVBNM~|@AZERTYUIOP QSDFGHJKLM ^WXCVBN~",
        u"@ABCDEFGHIJKLMNOPQRSTUVWXYZ~|#7894561230+-|!0123456789-.,\\;=?¿!()\\/"
        u"%$#@_+|@אבגדהוזחטיכךלמםנןסעפףצץקרשת|@QWERTYUIOP ASDFGHJKL ^ZXCVBNM~|@AZERTYUIOP QSDFGHJKLM ^WXCVBN~",
        u"@ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ~|#7894561230+-|!0123456789-.,\\;=?¿!()\\/%$#@_+|@QWERTYUIOP ASDFGHJKL "
        u"^ZXCVBNM~|@AZERTYUIOP QSDFGHJKLM ^WXCVBN~"};
    // The language's own layout: the Latin one with the digits and signs.
    static const char16_t* const kIdioma =
        u"#7894561230+-|!0123456789-.,\\;=?!()\\/%$#@_+|@ABCDEFGHIJKLMNOPQRSTUVWXYZ~|@QWERTYUIOP ASDFGHJKL "
        u"^ZXCVBNM~|@AZERTYUIOP QSDFGHJKLM ^WXCVBN~";
    std::u16string t(teclado.c_str()); // up to its end mark
    if (t.empty()) return kIdioma;
    // Two asterisks and a two-letter code select a built-in layout, so "**ES" takes the second
    // one. Other texts are the layout itself, and an unknown code falls back to kIdioma.
    if (t.size() < 4 || t[0] != u'*' || t[1] != u'*') return t;
    const std::u16string codigo = t.substr(2, 2);
    for (size_t k = 0; k < std::size(kCodigos); ++k)
        if (codigo == kCodigos[k]) return kTeclados[k];
    return kIdioma;
}

void RecorreLados(const uint8_t* r, int32_t tam, int32_t version,
                  const std::function<bool(const TLadoCalle&)>& visita) {
    // A record too short for its fixed part has no sides to visit.
    if (tam < kCabezaCalle) return;
    const int n = LoadLE16(r + 2);
    const int ts = version >= 4 ? kSegmentoNuevo : kSegmentoAntiguo;
    // The stored count is cut to the segments that really fit: 50 bytes of version 4 hold (50 -
    // 16) / 16 = 2 segments, even if the record claims 5.
    const int cabe = std::min(n, (tam - kCabezaCalle) / ts);
    const int lados = version >= 4 ? 2 : 1;
    TLadoCalle lado;
    // From version 4 a segment has two sides whose numbers go in steps of 2, so each keeps one
    // parity; before that it has a single range with all the numbers.
    lado.paso = version >= 4 ? 2 : 1;
    for (int i = 0; i < cabe; ++i) {
        const uint8_t* s = r + kCabezaCalle + i * ts;
        lado.segmento = i;
        lado.clave = int32_t(LoadLE32(s));
        for (int k = 0; k < lados; ++k) {
            lado.lado = k;
            lado.primero = int16_t(LoadLE16(s + 8 + 4 * k));
            lado.ultimo = int16_t(LoadLE16(s + 10 + 4 * k));
            // Zero or a negative value at either end means a side without numbers.
            lado.numerado = lado.primero >= 1 && lado.ultimo >= 1;
            lado.bajo = std::min(lado.primero, lado.ultimo);
            lado.alto = std::max(lado.primero, lado.ultimo);
            // The ends are trimmed to the parity of the first number: from 10 to 3 the side has 4,
            // 6, 8, 10, and from 3 to 10 it has 3, 5, 7, 9.
            if (lado.paso == 2 && (lado.bajo & 1) != (lado.primero & 1)) ++lado.bajo;
            if (lado.paso == 2 && (lado.alto & 1) != (lado.primero & 1)) --lado.alto;
            // A visitor that returns false ends the whole walk, not just the current segment.
            if (!visita(lado)) return;
        }
    }
}

// Returns the index of the first segment with a side holding x, or -1, and leaves in fraccion how
// far along it the number lies.
int Segmento_Numero(const uint8_t* r, int32_t tam, int32_t version, int x, float& fraccion) {
    fraccion = 0.0f;
    int hallado = -1;
    if (x < 1) return hallado;
    // Only a range that holds the number answers: a number outside every range has no house, and the
    // nearest range's end may lie kilometres away from where the user looks.
    RecorreLados(r, tam, version, [&](const TLadoCalle& l) {
        if (!l.Tiene(x)) return true;
        // The fraction runs from primero to ultimo, also when numbers go down: 6 between 10 and 4
        // gives -4 / -6, about 0.67. Equal ends would divide by zero, so they give 0.
        fraccion = l.primero == l.ultimo ? 0.0f : float(x - l.primero) / float(l.ultimo - l.primero);
        hallado = l.segmento;
        return false;
    });
    return hallado;
}

// Valid numbers start at 1, so 0 serves as the mark for none found, both during the walk and in
// the result.
void Numeros_Extremos(const uint8_t* r, int32_t tam, int32_t version, int& minimo, int& maximo) {
    minimo = maximo = 0;
    RecorreLados(r, tam, version, [&](const TLadoCalle& l) {
        if (l.numerado && l.bajo <= l.alto) {
            minimo = minimo == 0 ? l.bajo : std::min(minimo, l.bajo);
            maximo = std::max(maximo, l.alto);
        }
        return true;
    });
}

// Looks for the closest existing numbers strictly below and above x over the whole street; 0 means
// there is none on that side.
void Numeros_Cercanos(const uint8_t* r, int32_t tam, int32_t version, int x, int& debajo, int& encima) {
    debajo = encima = 0;
    RecorreLados(r, tam, version, [&](const TLadoCalle& l) {
        if (!l.numerado || l.bajo > l.alto) return true;
        // The side's numbers next to x: bajo, bajo + paso ... up to alto.
        int d = 0, e = 0;
        if (x > l.alto) {
            d = l.alto;
        } else if (x < l.bajo) {
            e = l.bajo;
        } else {
            // Rounds to the side's own steps. With bajo 2, alto 10 and paso 2, x = 7 gives 6 and
            // 8, while x = 6 gives 4 and 8, since x itself does not count as a neighbour.
            if (x - 1 >= l.bajo) d = l.bajo + (x - 1 - l.bajo) / l.paso * l.paso;
            e = l.bajo + ((x - l.bajo) / l.paso + 1) * l.paso;
            // With x at the top of the range the next step falls outside it, so this side offers
            // nothing above.
            if (e > l.alto) e = 0;
        }
        // Of the candidates from the different sides, the highest below x and the lowest above it
        // are kept.
        if (d > 0 && d < x && d > debajo) debajo = d;
        if (e > x && (encima == 0 || e < encima)) encima = e;
        return true;
    });
}
