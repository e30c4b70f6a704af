// The pack file reader and the process-wide list of open packs.
//
// Layout (little-endian):
//   offset 0   26 bytes  "Orvandal File Packet file" and a zero byte
//          26   4        version, must be 1
//          30   8        index offset from the start of the file
//          38   ...      member records
//   index:       4       mark 0x5234AABB
//                4       entry count
//                per entry: name length n (2), name and a zero byte (n + 1), record offset (8), data size (8)
//   member record: data size (8), name length d (4), name (d, no terminator), data
//
// Every count, length and offset read from a pack is checked against the file's real size before it
// is used, so a damaged or lying pack is refused with a text and never sizes an allocation.
#include "base/pack_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/byte_order.h"
#include "base/file_utils.h"
#include "base/vectors.h"
#include "base/zip_member.h"

namespace {

// Finds members inside pack files and lets a caller's file read one as if it stood alone. Open
// checks a pack's header and loads its index, sorted by upper-case name; Calcula_Offsets searches
// that index and turns an entry into the start and size of the member's data. OpenCachedFile keeps
// readers in a process-wide list, gives the caller a duplicate of the pack's file limited to that
// range and counts it in abiertos, which CloseDuplicate lowers again. Lee_Posiciones, GetFileList
// and, for packs not in the list, Verifica_Existencia_Archivo_2 use a temporary reader that never
// enters the list.
constexpr int32_t kEntradaMin = 2 + 1 + 8 + 8; // smallest index entry: empty name

// The list of open packs; owned here, deleted at engine shutdown.
std::vector<std::unique_ptr<TArchivoMultipleRead>>& Abiertos() {
    // The vector itself is never destroyed, so it stays usable during static destruction;
    // DeleteGlobals only empties it.
    static auto* lista = new std::vector<std::unique_ptr<TArchivoMultipleRead>>;
    return *lista;
}

bool LeeI16(TFicheroZVK& f, uint16_t& v) {
    uint8_t b[2];
    if (!f.LeeBytes(b, 2)) return false;
    v = LoadLE16(b);
    return true;
}

bool LeeI32(TFicheroZVK& f, uint32_t& v) {
    uint8_t b[4];
    if (!f.LeeBytes(b, 4)) return false;
    v = LoadLE32(b);
    return true;
}

bool LeeI64(TFicheroZVK& f, int64_t& v) {
    uint8_t b[8];
    if (!f.LeeBytes(b, 8)) return false;
    v = static_cast<int64_t>(LoadLE64(b));
    return true;
}

// The fixed head of the member record at offset: its data size and its name length.
bool LeeCabezaRegistro(TFicheroZVK& f, int64_t offset, int64_t& size, uint32_t& name_length) {
    uint8_t b[TArchivoMultipleRead::kRegistroFijo];
    // Success leaves the file at the first byte of the member's name, where Calcula_Offsets and
    // GetFileList go on reading.
    if (!f.Posicionate64(offset) || !f.LeeBytes(b, TArchivoMultipleRead::kRegistroFijo)) return false;
    ByteCursor c(b, sizeof b);
    size = c.I64();
    name_length = c.U32();
    return c.Ok();
}

// Member names are compared with '\' as the separator, whichever the caller or the pack used.
DString ClaveNombre(const char* name, bool upper) {
    DString n(name);
    n.Sustituye('/', '\\');
    if (upper) n.A_Mayusculas(true);
    return n;
}

// Appends to the caller's text, whereas Pon replaces it; both accept a null error.
void Anyade(DString* error, const char* text) {
    if (error) *error << text;
}

void Pon(DString* error, const char* text) {
    if (error) *error = text;
}

TArchivoMultipleRead* BuscaAbierto(const TStringNomFitx& pack) {
    for (auto& p : Abiertos())
        if (p->Path() == pack) return p.get();
    return nullptr;
}

} // namespace

TArchivoMultipleRead::~TArchivoMultipleRead() {
    fichero.Cierra();
}

// Goes by extension: btrk and bwpt are enough by themselves, while hmap and qskin must also pass
// Existe_Fichero. Zip names are turned down first.
bool TArchivoMultipleRead::Smell(const char* container) {
    TStringNomFitx c(container);
    if (Es_Extension_Zip(c)) return false;
    if (c.es_extension("btrk") || c.es_extension("bwpt")) return true;
    return (c.es_extension("hmap") || c.es_extension("qskin")) && TFitxUtils::Existe_Fichero(c);
}

// Reads through f, which need not be this reader's own fichero: Lee_Posiciones passes the caller's
// file. The position of f is moved.
bool TArchivoMultipleRead::Open(TFicheroZVK& f, DString* error) {
    indice.clear();
    int64_t tamano = f.FileSize64();
    char cabecera[kLongCabecera];
    if (!f.Posicionate64(0) || !f.LeeBytes(cabecera, kLongCabecera) ||
        std::memcmp(cabecera, kCabecera, kLongCabecera) != 0) {
        Pon(error, "Header error in TArchivoMultipleRead::Open");
        return false;
    }
    uint32_t v = 0;
    if (!LeeI32(f, v) || static_cast<int32_t>(v) != kVersion) {
        Pon(error, "Version error in TArchivoMultipleRead::Open");
        return false;
    }
    version = static_cast<int32_t>(v);
    if (!LeeI64(f, offset_indice) || offset_indice < kOffsetIndiceMin) return false;
    // The index needs at least 8 bytes for its mark and count. Subtracting from the file size,
    // instead of adding to the offset, keeps a huge offset from overflowing.
    if (offset_indice > tamano - 8) {
        Pon(error, "Index error in TArchivoMultipleRead::Open");
        return false;
    }
    uint32_t marca = 0;
    uint32_t n = 0;
    if (!f.Posicionate64(offset_indice) || !LeeI32(f, marca) || marca != kMarcaIndice) return false;
    // The count must fit in what follows the index's head.
    if (!LeeI32(f, n) || static_cast<int32_t>(n) < 0 ||
        static_cast<int64_t>(n) > (tamano - offset_indice - 8) / kEntradaMin) {
        Pon(error, "Index error in TArchivoMultipleRead::Open");
        return false;
    }
    // n is bounded by the bytes present: 100 bytes after the mark and count admit at most 100 / 19
    // = 5 entries.
    indice.reserve(n);
    std::vector<uint8_t> entrada;
    for (uint32_t i = 0; i < n; ++i) {
        uint16_t len = 0;
        auto e = std::make_unique<TMIndexFile>();
        if (!LeeI16(f, len)) {
            Pon(error, "Index error in TArchivoMultipleRead::Open");
            return false;
        }
        // The rest of the entry: the name and its zero, the record offset and the data size.
        entrada.resize(static_cast<size_t>(len) + 1 + 8 + 8);
        if (!f.LeeBytes(entrada.data(), static_cast<int32_t>(entrada.size()))) {
            Pon(error, "Index error in TArchivoMultipleRead::Open");
            return false;
        }
        ByteCursor c(entrada.data(), entrada.size());
        std::string_view nombre = c.Text(static_cast<size_t>(len) + 1);
        e->offset = c.I64();
        e->size = c.I64();
        // c.Ok() is tested first because the other tests rely on complete fields. The limits are
        // written as subtractions to avoid overflow: in a 200-byte file, a record at 100 with its
        // 12-byte head leaves at most 88 bytes of data. The name's length is not known yet;
        // Calcula_Offsets accounts for it.
        if (!c.Ok() || nombre.back() != 0 || e->offset < kOffsetIndiceMin || e->size < 0 ||
            e->offset > tamano - kRegistroFijo || e->size > tamano - e->offset - kRegistroFijo) {
            Pon(error, "Index error in TArchivoMultipleRead::Open");
            return false;
        }
        e->name = ClaveNombre(nombre.data(), true).c_str();
        indice.push_back(std::move(e));
    }
    // Calcula_Offsets does a binary search with this same strcmp order, so the two must change
    // together. For duplicate names, which entry comes first is unspecified.
    std::sort(indice.begin(), indice.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a->name.c_str(), b->name.c_str()) < 0; });
    return true;
}

bool TArchivoMultipleRead::OpenMainCacheFile(const TStringNomFitx& pack, DString& error) {
    fichero.Cierra();
    path_pack.Vacia();
    // Resetting the count loses no open member, since OpenCachedFile reopens a reader only when
    // its file is closed, and CloseFile2 refuses to close it while members are open.
    abiertos = 0;
    posicion_guardada = 0;
    TStringNomFitx p(pack);
    uint32_t modo = p.es_extension("qskin") ? (TFicheroZVK::kBinario | TFicheroZVK::kLee)
                                            : (TFicheroZVK::kPaquete | TFicheroZVK::kBinario | TFicheroZVK::kLee);
    if (!fichero.Abre(p, modo, &error)) return false;
    zip = Es_Extension_Zip(p);
    if (!Open(fichero, &error)) {
        fichero.Cierra();
        return false;
    }
    // Set only after the index has loaded, so a reader that failed to open does not keep the
    // pack's path for BuscaAbierto to match.
    path_pack = pack;
    return true;
}

bool TArchivoMultipleRead::CloseFile2() {
    // A closed reader keeps its path and index: it stays in the list, still answers lookups that
    // need no file, and is reopened by OpenCachedFile.
    if (abiertos > 0) return false;
    fichero.Cierra();
    return true;
}

// With a null f only the index is consulted, which suffices to tell whether a member exists; start
// then points at the name, not the data. With a file, the member record must also agree with the
// index entry and the requested name.
bool TArchivoMultipleRead::Calcula_Offsets(TFicheroZVK* f, const char* member, int64_t& start, int64_t& size,
                                           DString* error) {
    DString clave = ClaveNombre(member, true);
    auto it = std::lower_bound(indice.begin(), indice.end(), clave, [](const auto& e, const DString& k) {
        return std::strcmp(e->name.c_str(), k.c_str()) < 0;
    });
    if (it == indice.end() || std::strcmp((*it)->name.c_str(), clave.c_str()) != 0) {
        Pon(error, "File Not found in MultipleFile");
        return false;
    }
    const TMIndexFile& e = **it;
    start = e.offset + kRegistroFijo;
    size = e.size;
    if (!f) return true;
    DString pedido = ClaveNombre(member, false);
    int64_t tamano_registro = 0;
    uint32_t d = 0;
    if (!LeeCabezaRegistro(*f, e.offset, tamano_registro, d) || tamano_registro != e.size) {
        Pon(error, "File size error 1 in MultipleFile");
        return false;
    }
    // Comparing d with the requested name's length before the buffer is made keeps a damaged
    // record from choosing the size of the allocation.
    if (static_cast<int64_t>(d) != pedido.strlen()) {
        Pon(error, "File size error 2 in MultipleFile");
        return false;
    }
    std::vector<char> nombre(static_cast<size_t>(d) + 1, 0);
    if (!f->LeeBytes(nombre.data(), static_cast<int32_t>(d)) || ClaveNombre(nombre.data(), false) != pedido) {
        Pon(error, "File name error in MultipleFile");
        return false;
    }
    // The data follows the fixed head and the name: a record at 38 with a 7-character name has its
    // data at 38 + 12 + 7 = 57.
    start = e.offset + kRegistroFijo + d;
    // Open left the name out of its limit, so this can still fail: in a 200-byte file, a record at
    // 100 with 88 bytes of data and a 5-character name would end at 117 + 88 = 205.
    if (start + size > f->FileSize64()) {
        Pon(error, "File size error 1 in MultipleFile");
        return false;
    }
    return true;
}

// hard_failure separates a name that is no pack of this kind, where it stays false, from a pack
// that could not be opened or a member that could not be delivered. Each success must be matched
// by one CloseDuplicate.
bool TArchivoMultipleRead::OpenCachedFile(const char* pack, const char* member, TFicheroZVK& file, bool& hard_failure,
                                          bool& flag, DString* error) {
    hard_failure = false;
    flag = false;
    TStringNomFitx p(pack);
    if (!p.es_extension("qskin") && !p.es_extension("btrk") && !p.es_extension("bwpt")) {
        Anyade(error, " Wrong extension for multiple file");
        return false;
    }
    auto& lista = Abiertos();
    TArchivoMultipleRead* r = BuscaAbierto(p);
    if (!r) {
        if (lista.size() >= 2) {
            // Idle readers are dropped before a new one is added; those with open members stay, so
            // the list can grow beyond two. Going backwards keeps the remaining indices valid
            // after an erase.
            for (size_t i = lista.size(); i-- > 0;)
                if (lista[i]->abiertos == 0) lista.erase(lista.begin() + static_cast<std::ptrdiff_t>(i));
        }
        auto nuevo = std::make_unique<TArchivoMultipleRead>();
        DString e;
        if (!nuevo->OpenMainCacheFile(p, e)) {
            if (error) *error << e << " Error adding file to openedMultipleFiles";
            hard_failure = true;
            return false;
        }
        // The pointer stays good after the move and when the vector reallocates, because the list
        // holds pointers to readers, not the readers themselves.
        r = nuevo.get();
        lista.push_back(std::move(nuevo));
    }
    if (!r->fichero.Abierto()) {
        // Closed by CloseFile2 while idle: opened again with its index.
        DString e;
        if (!r->OpenMainCacheFile(p, e)) {
            if (error) *error << e << " Error adding file to openedMultipleFiles";
            hard_failure = true;
            return false;
        }
    }
    // Taken before Calcula_Offsets moves the pack's file. Zero means there is no position for
    // CloseDuplicate to restore.
    r->posicion_guardada = r->abiertos > 0 ? r->fichero.PosActual64() : 0;
    int64_t start = 0;
    int64_t size = 0;
    if (!r->Calcula_Offsets(&r->fichero, member, start, size, error)) {
        hard_failure = true;
        return false;
    }
    TStringNomFitx vista(file.NomOriginal());
    if (vista.strlen() == 0) vista = p;
    if (!file.CreateDuplicate(r->fichero, vista)) {
        Pon(error, "Error in MultipleFile,CreateDuplicate");
        hard_failure = true;
        return false;
    }
    file.SetOffsets(start, size);
    // Counted only once everything has succeeded, so a failed open needs no CloseDuplicate.
    ++r->abiertos;
    return true;
}

void TArchivoMultipleRead::CloseDuplicate(const char* path) {
    TStringNomFitx p(path);
    TArchivoMultipleRead* r = BuscaAbierto(p);
    // The path may name a member inside the pack, so its main part is tried when the whole path
    // matches no reader.
    if (!r) r = BuscaAbierto(TStringNomFitx(p.MainFile().c_str()));
    if (!r || r->abiertos <= 0) return;
    --r->abiertos;
    // The members keep their own positions; the pack file's own position is given back all the same,
    // for whoever reads the pack file itself.
    if (r->abiertos > 0 && r->posicion_guardada > 0) {
        r->fichero.Posicionate64(r->posicion_guardada);
        r->posicion_guardada = 0;
    }
}

bool TArchivoMultipleRead::Lee_Posiciones(TFicheroZVK& file, const char*, const char* member, int64_t& start,
                                          int64_t& size, bool& flag, DString* error) {
    flag = false;
    // This reader only borrows file; its own fichero is never opened, so destroying it does not
    // close the caller's file.
    TArchivoMultipleRead temporal;
    DString e;
    bool ok = temporal.Open(file, &e) && temporal.Calcula_Offsets(&file, member, start, size, &e);
    if (!ok && error) *error = e;
    return ok;
}

bool TArchivoMultipleRead::Verifica_Existencia_Archivo_2(const TStringNomFitx& path) {
    TStringNomFitx pack(path.MainFile().c_str());
    if (Es_Extension_Zip(pack)) return false;
    const char* member = path.SubFile();
    int64_t start = 0;
    int64_t size = 0;
    // An open reader answers from its index alone, which leaves its file position undisturbed for
    // the members in use.
    if (TArchivoMultipleRead* r = BuscaAbierto(pack)) return r->Calcula_Offsets(nullptr, member, start, size, nullptr);
    TArchivoMultipleRead temporal;
    DString e;
    return temporal.OpenMainCacheFile(pack, e) && temporal.Calcula_Offsets(nullptr, member, start, size, nullptr);
}

bool TArchivoMultipleRead::GetFileList(TFicheroZVK& file, const char* pack, VectorS<TStringNomFitx>& out) {
    if (!file.Abierto()) return false;
    TArchivoMultipleRead temporal;
    if (!temporal.Open(file, nullptr)) return false;
    int64_t tamano = file.FileSize64();
    // Names come from the member records because the index holds them in upper case; the order is
    // still that of the sorted index. A bad record ends the listing with false, and items already
    // inserted stay in out.
    for (const auto& e : temporal.indice) {
        int64_t tam = 0;
        uint32_t d = 0;
        if (!LeeCabezaRegistro(file, e->offset, tam, d) || static_cast<int64_t>(d) > tamano - e->offset - kRegistroFijo)
            return false;
        std::vector<char> nombre(static_cast<size_t>(d) + 1, 0);
        if (!file.LeeBytes(nombre.data(), static_cast<int32_t>(d))) return false;
        DString n(nombre.data());
        n.Sustituye('\\', '/');
        TStringNomFitx item(pack);
        item << TStringNomFitx::DirCarac() << TStringNomFitx(n.c_str()).nom_fitx_ext();
        out.Inserta(&item);
    }
    return true;
}

int32_t TArchivoMultipleRead::Paquetes_Abiertos() {
    return static_cast<int32_t>(Abiertos().size());
}

void TArchivoMultipleRead::DeleteGlobals() {
    // Destroying the readers closes their pack files, whatever their count of open members.
    Abiertos().clear();
}

TArchivoMultipleReadR::TArchivoMultipleReadR() {
    TFicheroZVK::SetArchivoMultiple(this);
}

TArchivoMultipleReadR::~TArchivoMultipleReadR() {
    // Unregistered before the readers go, so TFicheroZVK no longer refers to this object while it
    // is being torn down.
    TFicheroZVK::SetArchivoMultiple(nullptr);
    DeleteGlobals();
}
