// Zip members as files over minizip's unzip interface, and the shared cache of archive directories.
//
// A member path is the archive, "!", a separator and the member ("a.zip!/Sub/A.txt"), or the archive,
// a separator and a top-level member ("a.zip/A.txt"). Members are looked up without regard to case
// in the archive's directory, which is read once and kept, sorted, for the last 3 archives used. A
// cached directory is read again when the archive's size or time changed, when a member is missing
// from it (except in "apk" archives), or when the entry it points to no longer bears the member's name.
#include "base/zip_member.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/buffered_file.h"
#include "base/threads.h"
#include "base/vectors.h"
#include "platform/dir_listing.h"

namespace {

constexpr int32_t kMaxArchivosCache = 3; // directories kept in the cache
constexpr int32_t kNombreMax = 256;      // bytes of an entry name taken from the directory
constexpr int32_t kPiezaSalto = 1000;    // bytes decompressed and dropped per step of a forward skip
// Deflate cannot expand more than about 1032 to 1: a member claiming more is lying about its size.
constexpr int64_t kRazonDeflateMax = 1040;

// The process-wide directory cache. The section guards every use of the list and its directories.
struct CacheZip {
    TCriticalSectionZVK seccion;
    std::vector<std::unique_ptr<TListaFileInZip3>> listas;
};

CacheZip& Cache() {
    static CacheZip* cache = new CacheZip; // lives until the process ends, past static destructors
    return *cache;
}

DString Mayusculas(const char* text) {
    DString u(text);
    u.A_Mayusculas(true);
    return u;
}

// Member paths are compared with "/" and without a leading one.
DString NormalizaMiembro(const char* member) {
    DString m(member);
    m.Sustituye('\\', '/');
    while (m.strlen() > 0 && m[0] == '/')
        m.SkipFirsts(1);
    return m;
}

TLectorZip AbreZip(const char* archive) {
    std::string nativo = orvan_platform::ResolvePath(archive);
    return TLectorZip(unzOpen64(nativo.c_str()));
}

bool NombreActual(unzFile z, DString& name, unz_file_info64* info = nullptr) {
    char buf[kNombreMax + 1] = {};
    unz_file_info64 local{};
    if (unzGetCurrentFileInfo64(z, info ? info : &local, buf, kNombreMax, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    name = buf;
    return true;
}

bool EsApk(const TStringNomFitx& archive) {
    return archive.es_extension("apk");
}

// Looks archive up in the cache (the caller holds the section). With refresh every cached copy is
// dropped first. Without a reader, a missing directory is read by opening the archive here.
TListaFileInZip3* BuscaListaZip(const TStringNomFitx& archive, unzFile reader, bool refresh) {
    CacheZip& c = Cache();
    int64_t tamano = -1;
    int64_t hora = 0;
    orvan_platform::FileStamp(archive.nom_total(), tamano, hora);
    for (size_t i = 0; i < c.listas.size();) {
        TListaFileInZip3* l = c.listas[i].get();
        if (l->archivo == archive) {
            if (!refresh && l->tamano_archivo == tamano && l->hora_archivo == hora) return l;
            c.listas.erase(c.listas.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    TLectorZip propio;
    if (!reader) {
        propio = AbreZip(archive.nom_total());
        if (!propio) return nullptr;
        reader = propio.get();
    }
    auto lista = std::make_unique<TListaFileInZip3>();
    bool ok = lista->Lee(reader, archive);
    propio.reset();
    if (!ok) return nullptr;
    lista->tamano_archivo = tamano;
    lista->hora_archivo = hora;
    c.listas.push_back(std::move(lista));
    if (static_cast<int32_t>(c.listas.size()) > kMaxArchivosCache) c.listas.erase(c.listas.begin());
    return c.listas.back().get();
}

// The directory entry at position i bears this member (a changed archive can move entries).
bool EntradaCorrecta(unzFile z, const DString& member) {
    DString nombre;
    if (!NombreActual(z, nombre)) return false;
    DString n = NormalizaMiembro(nombre.c_str());
    return Mayusculas(n.c_str()) == Mayusculas(member.c_str());
}

} // namespace

// ---- The directory of one archive ----

bool TListaFileInZip3::Lee(void* reader, const TStringNomFitx& archive) {
    unzFile z = static_cast<unzFile>(reader);
    archivo = archive;
    entradas.clear();
    carpetas.clear();
    int err = unzGoToFirstFile(z);
    int32_t index = 0;
    DString anterior;
    for (; err == UNZ_OK; err = unzGoToNextFile(z), ++index) {
        unz64_file_pos pos{};
        DString nombre;
        if (unzGetFilePos64(z, &pos) != UNZ_OK || !NombreActual(z, nombre)) return false;
        if (nombre.strlen() == 0 || nombre.Ultimo_Caracter() == '/') continue;
        DString n = NormalizaMiembro(nombre.c_str());
        auto e = std::make_unique<TFileInZip3>();
        e->name = n;
        e->upper = Mayusculas(n.c_str());
        e->index = static_cast<int32_t>(pos.num_of_file);
        e->offset = static_cast<uint32_t>(pos.pos_in_zip_directory);
        entradas.push_back(std::move(e));
        DString carpeta = TStringNomFitx(n.c_str()).npath('/');
        if (carpeta.strlen() > 0 && carpeta != anterior) {
            carpetas.push_back(carpeta);
            anterior = carpeta;
        }
    }
    if (err != UNZ_END_OF_LIST_OF_FILE) return false;
    std::sort(entradas.begin(), entradas.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a->upper.c_str(), b->upper.c_str()) < 0; });
    std::sort(carpetas.begin(), carpetas.end(),
              [](const DString& a, const DString& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
    carpetas.erase(
        std::unique(carpetas.begin(), carpetas.end(), [](const DString& a, const DString& b) { return a == b; }),
        carpetas.end());
    return true;
}

bool TListaFileInZip3::Busca(void* reader, const DString& member) const {
    DString u = Mayusculas(NormalizaMiembro(member.c_str()).c_str());
    auto it = std::lower_bound(entradas.begin(), entradas.end(), u, [](const auto& e, const DString& key) {
        return std::strcmp(e->upper.c_str(), key.c_str()) < 0;
    });
    if (it == entradas.end() || (*it)->upper != u) return false;
    if (!reader) return true;
    unz64_file_pos pos{};
    pos.num_of_file = static_cast<ZPOS64_T>((*it)->index);
    pos.pos_in_zip_directory = (*it)->offset;
    unzFile z = static_cast<unzFile>(reader);
    return unzGoToFilePos64(z, &pos) == UNZ_OK && EntradaCorrecta(z, (*it)->name);
}

// ---- Functions on archives ----

bool Es_Extension_Zip(const TStringNomFitx& path) {
    return path.es_extension("zip") || path.es_extension("apk") || path.es_extension("kmz");
}

bool Es_Fichero_En_Zip(const TStringNomFitx& path) {
    return Es_Extension_Zip(TStringNomFitx(path.MainFile().c_str()));
}

bool Existe_En_Zip(const TStringNomFitx& path) {
    TStringNomFitx archivo(path.MainFile().c_str());
    if (!Es_Extension_Zip(archivo)) return false;
    DString miembro = NormalizaMiembro(path.SubFile());
    TCriticalSectionZVKEntra entra(&Cache().seccion);
    TListaFileInZip3* lista = BuscaListaZip(archivo, nullptr, false);
    return lista && lista->Busca(nullptr, miembro);
}

bool Siguiente_En_Zip(const TStringNomFitx& archive, int32_t& index, DString& name, bool& folder) {
    TCriticalSectionZVKEntra entra(&Cache().seccion);
    TListaFileInZip3* lista = BuscaListaZip(archive, nullptr, false);
    if (!lista || index < 0) return false;
    int32_t n = static_cast<int32_t>(lista->entradas.size());
    if (index < n) {
        name = lista->entradas[static_cast<size_t>(index)]->name;
        folder = false;
    } else if (index - n < static_cast<int32_t>(lista->carpetas.size())) {
        name = lista->carpetas[static_cast<size_t>(index - n)];
        folder = true;
    } else {
        return false;
    }
    ++index;
    return true;
}

int32_t Zip_Directorios_En_Cache(VectorS<DString>* archives) {
    TCriticalSectionZVKEntra entra(&Cache().seccion);
    if (archives) {
        for (const auto& l : Cache().listas) {
            DString a(l->archivo.nom_total());
            archives->Inserta(&a);
        }
    }
    return static_cast<int32_t>(Cache().listas.size());
}

void Zip_Borra_Cache() {
    TCriticalSectionZVKEntra entra(&Cache().seccion);
    Cache().listas.clear();
}

// ---- The back end ----

TFicheroZVK_zip::~TFicheroZVK_zip() {
    Close(nullptr);
}

bool TFicheroZVK_zip::Open(const char* path, uint32_t& modo, DString* error, TMonitorProc*) {
    if (!(modo & TFicheroZVK::kLee) || (modo & (TFicheroZVK::kEscribe | TFicheroZVK::kAnyade))) return false;
    Close(nullptr);
    TStringNomFitx p(path);
    TStringNomFitx archive(p.MainFile().c_str());
    DString member = NormalizaMiembro(p.SubFile());
    lector = AbreZip(archive.nom_total());
    if (!lector) {
        TFicheroZVK::ComposeStringError(error, false, archive.nom_total());
        return false;
    }
    archivo = orvan_platform::ResolvePath(archive.nom_total()).c_str();
    unzFile z = lector.get();
    bool found;
    {
        TCriticalSectionZVKEntra entra(&Cache().seccion);
        TListaFileInZip3* lista = BuscaListaZip(archive, z, false);
        found = lista && lista->Busca(z, member);
        if (!found && !EsApk(archive)) {
            lista = BuscaListaZip(archive, z, true);
            found = lista && lista->Busca(z, member);
        }
    }
    unz_file_info64 info{};
    DString nombre;
    bool ok = found && NombreActual(z, nombre, &info);
    if (ok) {
        // Sizes the archive claims are checked before anyone sizes a buffer by them.
        int64_t comprimido = static_cast<int64_t>(info.compressed_size);
        int64_t plano = static_cast<int64_t>(info.uncompressed_size);
        int64_t archivo_bytes = orvan_platform::FileSizeOf(archivo.c_str());
        if (plano < 0 || comprimido < 0 || comprimido > archivo_bytes) ok = false;
        if (info.compression_method == 0 && comprimido != plano) ok = false;
        if (info.compression_method != 0 && plano > comprimido * kRazonDeflateMax + 64) ok = false;
        tamano = plano;
    }
    if (ok) ok = unzOpenCurrentFile(z) == UNZ_OK;
    if (!ok) {
        Close(nullptr);
        TFicheroZVK::ComposeStringError(error, false, path);
        return false;
    }
    probado = false;
    pos_directa = 0;
    offset_datos = 0;
    crc_esperado = static_cast<uint32_t>(info.crc);
    crc_leido = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    pos_crc = 0;
    crc_seguido = true;
    return true;
}

bool TFicheroZVK_zip::Close(DString*) {
    directo.Close();
    if (lector) {
        unzCloseCurrentFile(lector.get());
        lector.reset();
    }
    return true;
}

bool TFicheroZVK_zip::Read(void* buffer, int32_t n, int32_t* count) {
    if (count) *count = 0;
    if (!lector || n < 0) return false;
    if (n == 0) return true;
    const int64_t desde = Tell64();
    int32_t leidos = 0;
    const bool ok = LeeMiembro(buffer, n, &leidos);
    if (count) *count = leidos;
    // A member read through from its start is checked against the archive's checksum once its last byte
    // came (a damaged member then fails as its extraction does); reads out of order are not checked.
    if (desde == 0) {
        crc_leido = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
        pos_crc = 0;
        crc_seguido = true;
    }
    if (!crc_seguido || desde != pos_crc) {
        crc_seguido = false;
        return ok;
    }
    crc_leido = static_cast<uint32_t>(crc32(crc_leido, static_cast<const Bytef*>(buffer), static_cast<uInt>(leidos)));
    pos_crc += leidos;
    if (pos_crc == tamano && crc_leido != crc_esperado) {
        if (count) *count = 0;
        return false;
    }
    return ok;
}

bool TFicheroZVK_zip::LeeMiembro(void* buffer, int32_t n, int32_t* count) {
    if (directo.IsOpen()) {
        int64_t queda = std::max<int64_t>(0, tamano - pos_directa);
        int64_t pedir = std::min<int64_t>(n, queda);
        int64_t leidos = 0;
        if (pedir > 0) {
            if (directo.Seek(offset_datos + pos_directa, SEEK_SET) < 0) return false;
            leidos = directo.Read(buffer, pedir);
            if (leidos < 0) return false;
        }
        pos_directa += leidos;
        if (count) *count = static_cast<int32_t>(leidos);
        return leidos == n;
    }
    char* dst = static_cast<char*>(buffer);
    int32_t hecho = 0;
    while (hecho < n) {
        int r = unzReadCurrentFile(lector.get(), dst + hecho, static_cast<unsigned>(n - hecho));
        if (r <= 0) break;
        hecho += r;
    }
    if (count) *count = hecho;
    return hecho == n;
}

bool TFicheroZVK_zip::Reabre() {
    unzFile z = lector.get();
    unzCloseCurrentFile(z);
    return unzOpenCurrentFile(z) == UNZ_OK;
}

bool TFicheroZVK_zip::SaltaHasta(int64_t pos) {
    int64_t c = unztell64(lector.get());
    if (pos < c) {
        if (!Reabre()) return false;
        c = 0;
    }
    char basura[kPiezaSalto];
    while (c < pos) {
        int32_t k = static_cast<int32_t>(std::min<int64_t>(kPiezaSalto, pos - c));
        int r = unzReadCurrentFile(lector.get(), basura, static_cast<unsigned>(k));
        if (r != k) return false;
        c += k;
    }
    return true;
}

bool TFicheroZVK_zip::Seek64(int64_t pos) {
    if (!lector || pos < 0) return false;
    if (directo.IsOpen()) {
        pos_directa = pos;
        return true;
    }
    unzFile z = lector.get();
    int64_t actual = static_cast<int64_t>(unztell64(z));
    if (pos == actual) return true;
    if (pos == 0) return Reabre();
    if (probado) return SaltaHasta(pos);
    probado = true;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(z, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
        info.compressed_size == info.uncompressed_size && info.compression_method == 0) {
        ZPOS64_T datos = unzGetCurrentFileZStreamPos64(z);
        if (datos > 0 && directo.Open(archivo.c_str(), orvan_platform::SystemFile::kRead,
                                      orvan_platform::SystemFile::kOpenExisting)) {
            offset_datos = static_cast<int64_t>(datos);
            pos_directa = pos;
            return true;
        }
    }
    return SaltaHasta(pos);
}

bool TFicheroZVK_zip::Eof() {
    if (!lector) return true;
    if (directo.IsOpen()) return pos_directa >= tamano;
    return unzeof(lector.get()) == 1;
}

int64_t TFicheroZVK_zip::Tell64() {
    if (!lector) return 0;
    if (directo.IsOpen()) return pos_directa;
    return static_cast<int64_t>(unztell64(lector.get()));
}

int64_t TFicheroZVK_zip::Size64() {
    return lector ? tamano : 0;
}

// ---- Making members for the buffered files ----

TFicheroZVK_Base* Nuevo_Fichero_Zip() {
    return new TFicheroZVK_zip;
}
