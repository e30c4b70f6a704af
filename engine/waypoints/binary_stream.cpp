// The binary element stream: header, zlib blocks of element records and the end mark, written by
// BwptWriter and read by BwptReader. The records themselves belong to the elements (waypoint_stream.cpp,
// the container's attachment_blocks.cpp, the track's track_stream.cpp).
//
// Layout (little-endian; a text is a uint16 length n, n bytes and a zero byte):
//   header   text     "Orvandal.BWPT"
//            int32    version of the records (10 written; up to 11 read)
//            4 float  extent in degrees of datum 0: west, south, east, north (four zeros: none)
//            int32    element count (the waypoints of a waypoint file; unused for tracks)
//            int32    key mode, 0
//            int32    block capacity, 65535
//   block    int32    tag 2
//            int32    1, not read
//            int32    0, not read
//            int32    c, compressed bytes, at most 300000
//            int32    u, uncompressed bytes of the records
//            int32    k, records in the block, at least 1
//            c bytes  the records, concatenated, as one zlib stream
//   end      int32    1
//
// The reader bounds c by the bytes the file still holds, inflates in steps so that memory follows the
// data really there (never a u the file only claims), and refuses a block that inflates to anything
// but u bytes. Neither side takes a block of more than 64 MB uncompressed.
#include "waypoints/binary_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/byte_order.h"
#include "base/program_language.h"

namespace {

constexpr int32_t kModoClave = 0;        // the header's key mode
constexpr int32_t kPalabraBloque = 1;    // the first skipped word of a block
constexpr int32_t kCodepageUtf8 = 65001; // texts of records from version 5 on
constexpr int32_t kCodepageAnsi = 1;     // texts of older records
constexpr int32_t kVersionUtf8 = 5;
constexpr int kTextoNoAbre = 50;         // language text of "DezorOZI": the stream cannot be opened
constexpr uint8_t kFlagBloqueado = 0x80; // the element flag of a locked element: never saved over
constexpr size_t kPasoInflado = 65536;   // the inflated buffer grows by this much at a time
constexpr const char* kOpcionVersion = "/version=";

// The bytes the file still holds past its position. A memory file answers its size only through the
// virtual FileSize (records are never near 2 GB); a file on disk through FileSize64.
int64_t Quedan(TFicheroZVK& f) {
    const int64_t tamano = dynamic_cast<TFicheroZVKdatos*>(&f) != nullptr ? int64_t(f.FileSize()) : f.FileSize64();
    const int64_t q = tamano - f.PosActual64();
    return q > 0 ? q : 0;
}

bool LeeCrudo(TFicheroZVK& f, void* b, int32_t n) {
    return Quedan(f) >= n && f.LeeTokenBin(b, n);
}

// The message of a stream that cannot be opened: the language's text with the path in its one "%s",
// else a plain text. The language text is never used as a format.
DString TextoNoAbre(const char* path) {
    const char* t = Texto_Idioma_Seccion("DezorOZI", kTextoNoAbre);
    std::string s = t != nullptr ? t : "";
    const size_t p = s.find("%s");
    if (s.empty() || p == std::string::npos)
        s = std::string("Error opening file: ") + path;
    else
        s.replace(p, 2, path);
    return DString(s.c_str());
}

} // namespace

// ---- Fields ----

namespace bwpt {

bool PonI32(TFicheroZVK& f, int32_t v) {
    uint8_t b[4];
    StoreLE32(b, uint32_t(v));
    return f.PonTokenBin(b, 4);
}

bool PonU8(TFicheroZVK& f, uint8_t v) {
    return f.PonTokenBin(&v, 1);
}

bool PonU16(TFicheroZVK& f, uint16_t v) {
    uint8_t b[2];
    StoreLE16(b, v);
    return f.PonTokenBin(b, 2);
}

bool PonF32(TFicheroZVK& f, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return PonI32(f, int32_t(u));
}

bool PonF64(TFicheroZVK& f, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(u >> (8 * i));
    return f.PonTokenBin(b, 8);
}

bool PonTexto(TFicheroZVK& f, const std::string& texto) {
    size_t n = std::min(texto.size(), size_t(kMaxTexto));
    // Not inside a UTF-8 sequence: back to the byte that starts one.
    if (n < texto.size())
        while (n > 0 && (uint8_t(texto[n]) & 0xC0) == 0x80)
            --n;
    return PonU16(f, uint16_t(n)) && f.PonTokenBin(texto.data(), int32_t(n)) && PonU8(f, 0);
}

bool LeeI32(TFicheroZVK& f, int32_t& v) {
    uint8_t b[4];
    if (!LeeCrudo(f, b, 4)) return false;
    v = int32_t(LoadLE32(b));
    return true;
}

bool LeeU8(TFicheroZVK& f, uint8_t& v) {
    return LeeCrudo(f, &v, 1);
}

bool LeeU16(TFicheroZVK& f, uint16_t& v) {
    uint8_t b[2];
    if (!LeeCrudo(f, b, 2)) return false;
    v = LoadLE16(b);
    return true;
}

bool LeeF32(TFicheroZVK& f, float& v) {
    int32_t i = 0;
    if (!LeeI32(f, i)) return false;
    std::memcpy(&v, &i, 4);
    return true;
}

bool LeeF64(TFicheroZVK& f, double& v) {
    uint8_t b[8];
    if (!LeeCrudo(f, b, 8)) return false;
    const uint64_t u = LoadLE64(b);
    std::memcpy(&v, &u, 8);
    return true;
}

bool LeeTexto(TFicheroZVK& f, std::string& texto) {
    uint16_t n = 0;
    if (!LeeU16(f, n) || Quedan(f) < int64_t(n) + 1) return false;
    texto.assign(size_t(n) + 1, '\0');
    if (!f.LeeTokenBin(texto.data(), int32_t(n) + 1)) return false;
    texto.resize(n);
    // A zero inside the text ends it, as the C string it was written from.
    texto.resize(std::strlen(texto.c_str()));
    return true;
}

std::string A_Codepage(const DString& texto, int32_t codepage) {
    DString t(texto.c_str());
    t.SetCodepage(DString::GetDefaultCodepage());
    t.ChangeCodepage(codepage);
    return t.c_str();
}

DString De_Codepage(const std::string& bytes, int32_t codepage) {
    DString t(bytes.c_str());
    t.SetCodepage(codepage);
    t.ChangeCodepage(DString::GetDefaultCodepage());
    return t;
}

int32_t Codepage_Version(int32_t version) {
    return version >= kVersionUtf8 ? kCodepageUtf8 : kCodepageAnsi;
}

} // namespace bwpt

// ---- Adapter ----

TFicheroStreamElementoGPS_BFP::TFicheroStreamElementoGPS_BFP(TFicheroZVK* f, int32_t v, BwptWriter* w)
    : TFicheroStreamElementoGPS(f), escritor(w) {
    modo = bwpt::kModoBinario;
    version = v;
    datum = 0;
}

void TFicheroStreamElementoGPS_BFP::RegisterFile(const TStringNomFitx& f) {
    if (escritor) escritor->AddReferencedFile(f);
}

// ---- Writer ----

BwptWriter::BwptWriter(TFicheroZVK& fichero) : fichero_(fichero) {}

bool BwptWriter::Open(TElementoGPS& elemento, DString& message, const char* options, int32_t count) {
    version_ = bwpt::kVersionEscrita;
    if (options != nullptr) {
        // A version the reader would refuse is never written.
        if (const char* v = std::strstr(options, kOpcionVersion))
            version_ =
                std::clamp<int32_t>(int32_t(std::atoi(v + std::strlen(kOpcionVersion))), 1, bwpt::kVersionMaxima);
    }
    TRectCoord rect;
    float grados[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (elemento.Incre_Extremos(rect) && rect.Rellenado()) {
        TPuntoCoord a = rect.esquina1.A_PuntoCoord(-1), b = rect.esquina2.A_PuntoCoord(-1);
        a.Cambia_Sistema(-1, datum_);
        b.Cambia_Sistema(-1, datum_);
        grados[0] = float(std::min(a.Longitud(), b.Longitud()));
        grados[1] = float(std::min(a.Latitud(), b.Latitud()));
        grados[2] = float(std::max(a.Longitud(), b.Longitud()));
        grados[3] = float(std::max(a.Latitud(), b.Latitud()));
    }
    ok_ = bwpt::PonTexto(fichero_, bwpt::kMagia) && bwpt::PonI32(fichero_, version_);
    for (float g : grados)
        ok_ = ok_ && bwpt::PonF32(fichero_, g);
    capacidad_ = bwpt::kCapacidadBloque;
    ok_ = ok_ && bwpt::PonI32(fichero_, count) && bwpt::PonI32(fichero_, kModoClave) &&
          bwpt::PonI32(fichero_, capacidad_);
    bloque_.clear();
    bloque_.reserve(size_t(capacidad_));
    registros_ = 0;
    if (!ok_) message = "Error writing BWPT file";
    return ok_;
}

bool BwptWriter::AddElement(TElementoGPS& elemento, DString& message) {
    return AddRecord([&elemento](TFicheroStreamElementoGPS& a) { return elemento.GravaStream(a); }, message);
}

bool BwptWriter::AddRecord(const std::function<bool(TFicheroStreamElementoGPS&)>& graba, DString& message) {
    TFicheroZVKdatos memoria(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, capacidad_);
    TFicheroStreamElementoGPS_BFP adaptador(&memoria, version_, this);
    adaptador.datum = datum_;
    const bool ok = graba(adaptador);
    message = adaptador.error;
    if (!ok) return false;
    int32_t s = 0;
    const uint8_t* r = memoria.Vacia_Retornando_Ptr(s);
    if (s > bwpt::kMaxDescomprimido) {
        message = bwpt::kErrorBloqueGrande;
        return false;
    }
    if (s > capacidad_) {
        // A record larger than a block goes alone, after the block gathered before it; it is compressed
        // first so that a record no block can hold is refused before anything is written.
        std::vector<uint8_t> comprimido;
        if (!Comprime(r, s, comprimido)) {
            message = bwpt::kErrorBloqueGrande;
            return false;
        }
        if (registros_ > 0 && !EscribeBloque(bloque_.data(), int32_t(bloque_.size()), registros_)) return false;
        bloque_.clear();
        registros_ = 0;
        ok_ = ok_ && bwpt::PonI32(fichero_, bwpt::kTagBloque) && bwpt::PonI32(fichero_, kPalabraBloque) &&
              bwpt::PonI32(fichero_, 0) && bwpt::PonI32(fichero_, int32_t(comprimido.size())) &&
              bwpt::PonI32(fichero_, s) && bwpt::PonI32(fichero_, 1) &&
              fichero_.PonTokenBin(comprimido.data(), int32_t(comprimido.size()));
        return ok_;
    }
    if (int64_t(bloque_.size()) + s > capacidad_) {
        if (!EscribeBloque(bloque_.data(), int32_t(bloque_.size()), registros_)) return false;
        bloque_.clear();
        registros_ = 0;
    }
    bloque_.insert(bloque_.end(), r, r + s);
    ++registros_;
    return true;
}

bool BwptWriter::Comprime(const uint8_t* datos, int32_t u, std::vector<uint8_t>& salida) {
    uLongf c = compressBound(uLong(u));
    salida.resize(size_t(c));
    if (compress(salida.data(), &c, datos, uLong(u)) != Z_OK || c > uLongf(bwpt::kMaxComprimido)) return false;
    salida.resize(size_t(c));
    return true;
}

bool BwptWriter::EscribeBloque(const uint8_t* datos, int32_t u, int32_t k) {
    std::vector<uint8_t> comprimido;
    // A block of at most 65535 bytes always compresses below the limit.
    if (!Comprime(datos, u, comprimido)) return ok_ = false;
    ok_ = ok_ && bwpt::PonI32(fichero_, bwpt::kTagBloque) && bwpt::PonI32(fichero_, kPalabraBloque) &&
          bwpt::PonI32(fichero_, 0) && bwpt::PonI32(fichero_, int32_t(comprimido.size())) &&
          bwpt::PonI32(fichero_, u) && bwpt::PonI32(fichero_, k) &&
          fichero_.PonTokenBin(comprimido.data(), int32_t(comprimido.size()));
    return ok_;
}

bool BwptWriter::Close() {
    if (registros_ > 0) EscribeBloque(bloque_.data(), int32_t(bloque_.size()), registros_);
    bloque_.clear();
    bloque_.shrink_to_fit();
    registros_ = 0;
    ok_ = ok_ && bwpt::PonI32(fichero_, bwpt::kTagFin);
    return ok_;
}

bool BwptWriter::Termina(bool ok, const char* destino, DString& message) {
    ok = ok && Close();
    DString error_cierre;
    if (!fichero_.CierraEx(ok, &error_cierre) || !ok) {
        if (message.IsEmpty()) message = error_cierre;
        if (message.IsEmpty()) TFicheroZVK::ComposeStringError(&message, true, destino);
        return false;
    }
    return true;
}

void BwptWriter::AddReferencedFile(const TStringNomFitx& fichero) {
    for (int i = 0; i < referidos_.Count(); ++i)
        if (*referidos_[i] == fichero) return;
    referidos_.Inserta(&fichero);
}

// ---- Reader ----

bool BwptReader::Open(const TStringNomFitx& path, DString& message) {
    path_ = path;
    TStringNomFitx miembro(path);
    miembro.Set_Final_Slash();
    miembro << bwpt::kMiembro;
    if (fichero_.Abre(miembro, TFicheroZVK::kLee | TFicheroZVK::kBinario)) {
        carpeta_ = path;
    } else {
        fichero_.CierraEx(false);
        if (!fichero_.Abre(path, TFicheroZVK::kLee | TFicheroZVK::kBinario)) {
            message = TextoNoAbre(path.c_str());
            return false;
        }
        DString carpeta, nombre;
        path.Separa_Path_Fitx(carpeta, nombre);
        carpeta_ = carpeta.c_str();
    }
    tamano_ = fichero_.FileSize64();
    return true;
}

bool BwptReader::ReadHeader(TElementoGPS& elemento, DString& message, TRectCoord& extent, int32_t& count) {
    std::string magia;
    if (!bwpt::LeeTexto(fichero_, magia) || magia != bwpt::kMagia) {
        message = bwpt::kErrorCorrupto;
        return false;
    }
    float g[4] = {0, 0, 0, 0};
    int32_t clave = 0, capacidad = 0;
    if (!bwpt::LeeI32(fichero_, version_)) {
        message = bwpt::kErrorCorrupto;
        return false;
    }
    if (version_ > bwpt::kVersionMaxima) {
        message = bwpt::kErrorVersion;
        return false;
    }
    if (!bwpt::LeeF32(fichero_, g[0]) || !bwpt::LeeF32(fichero_, g[1]) || !bwpt::LeeF32(fichero_, g[2]) ||
        !bwpt::LeeF32(fichero_, g[3]) || !bwpt::LeeI32(fichero_, count) || !bwpt::LeeI32(fichero_, clave) ||
        !bwpt::LeeI32(fichero_, capacidad)) {
        message = bwpt::kErrorCorrupto;
        return false;
    }
    extent.Vacia();
    if (g[0] != 0.0f || g[1] != 0.0f || g[2] != 0.0f || g[3] != 0.0f) {
        TPuntoCoord a, b;
        a.De_Doubles(double(g[0]), double(g[1]));
        b.De_Doubles(double(g[2]), double(g[3]));
        if (a.Rellenado() && b.Rellenado()) {
            a.Cambia_Sistema(datum_, -1);
            b.Cambia_Sistema(datum_, -1);
            extent = TRectCoord(a, b);
        }
    }
    // The count only says how many records to ask for: the reading ends at the end mark whatever it says.
    if (count < 0) count = 0;
    elemento.PonFlag(TElementoGPS::kFlagSoloLectura, true);
    elemento.PonFlag(kFlagBloqueado, true);
    restantes_ = 0;
    cabecera_ = true;
    return true;
}

int BwptReader::ReadBlock() {
    memoria_.reset();
    bloque_.clear();
    restantes_ = 0;
    int32_t tag = 0;
    if (!bwpt::LeeI32(fichero_, tag)) return -1;
    if (tag == bwpt::kTagFin) return 0;
    if (tag != bwpt::kTagBloque) return -1;
    int32_t w1 = 0, w2 = 0, c = 0, u = 0, k = 0;
    if (!bwpt::LeeI32(fichero_, w1) || !bwpt::LeeI32(fichero_, w2) || !bwpt::LeeI32(fichero_, c) ||
        !bwpt::LeeI32(fichero_, u) || !bwpt::LeeI32(fichero_, k))
        return -1;
    if (c <= 0 || c > bwpt::kMaxComprimido || int64_t(c) > Quedan(fichero_) || u <= 0 || u > bwpt::kMaxDescomprimido ||
        k < 1 || k > u)
        return -1;
    std::vector<uint8_t> entrada(static_cast<size_t>(c));
    if (!fichero_.LeeTokenBin(entrada.data(), c)) return -1;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return -1;
    z.next_in = entrada.data();
    z.avail_in = uInt(c);
    int r = Z_OK;
    size_t hecho = 0;
    while (r == Z_OK) {
        // One byte beyond u is asked for, so that a block holding more than it says is seen.
        const size_t falta = size_t(u) + 1 - hecho;
        if (falta == 0) break;
        const size_t paso = std::min(falta, kPasoInflado);
        bloque_.resize(hecho + paso);
        z.next_out = bloque_.data() + hecho;
        z.avail_out = uInt(paso);
        r = inflate(&z, Z_NO_FLUSH);
        hecho = size_t(z.next_out - bloque_.data());
        if (r == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    if (r != Z_STREAM_END || hecho != size_t(u)) {
        bloque_.clear();
        return -1;
    }
    bloque_.resize(hecho);
    restantes_ = k;
    return 1;
}

bool BwptReader::NextBlock(DString& message) {
    if (memoria_) return true;
    if (!cabecera_) {
        message = bwpt::kErrorBloque;
        return false;
    }
    const int r = ReadBlock();
    if (r < 0) {
        message = bwpt::kErrorBloque;
        return false;
    }
    if (r == 0) {
        message = "";
        return false;
    }
    memoria_ = std::make_unique<TFicheroZVKdatos>(TFicheroZVK::kLee | TFicheroZVK::kBinario, bloque_.data(),
                                                  int32_t(bloque_.size()));
    return true;
}

void BwptReader::ElementDone() {
    if (--restantes_ > 0) return;
    memoria_.reset();
    bloque_.clear();
    restantes_ = 0;
}

bool BwptReader::ReadRecord(const std::function<bool(TFicheroStreamElementoGPS&)>& lee, DString& message) {
    if (!NextBlock(message)) return false;
    TFicheroStreamElementoGPS_BFP adaptador(memoria_.get(), version_, nullptr);
    adaptador.origen = carpeta_;
    adaptador.datum = datum_;
    const bool ok = lee(adaptador);
    message = adaptador.error;
    if (ok) ElementDone();
    return ok;
}

bool BwptReader::ReadElement(TElementoGPS& elemento, DString& message) {
    return ReadRecord([&elemento](TFicheroStreamElementoGPS& a) { return elemento.LeeStream(a); }, message);
}
