// Whole-archive operations over minizip's unzip and zip interfaces, gzip-compressed tar unpacking over
// zlib's gzip reader, and memory block compression with zlib.
//
// Names and sizes inside archives come from outside: a member name that is absolute or climbs out
// with ".." is refused before it is joined to a target folder, and an uncompressed size the archive
// claims never sizes an allocation beyond a fixed cap; the bytes that really came are checked
// against the claim.
//
// tar header (512 bytes) fields read here: name 0-99, size 124-135 (octal), type 156.
#include "base/zip_utils.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_utils.h"
#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "base/string_format.h"
#include "base/time_values.h"
#include "base/vectors.h"
#include "platform/dir_listing.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"

namespace {

constexpr int32_t kBloqueZip = 256000;          // bytes per step of extraction and archive writing
constexpr int32_t kNombreMaxZip = 256;          // bytes of an entry name
constexpr int32_t kNombreMaxMemoriaZip = 1024;  // bytes of an entry name when reading into memory
constexpr int64_t kMiembroMemoriaMax = 1 << 30; // largest member read whole into memory
constexpr int32_t kRecorreMax = 1000000;        // members walked by Recorre_Zip are smaller
constexpr int32_t kBusquedaTexto = 256000;      // bytes of a member searched for a text
constexpr int32_t kPartesMax = 100;             // folder levels of one member name
constexpr int32_t kBloqueTar = 512;
constexpr int32_t kTarTamano = 124; // offset and length of the octal size field
constexpr int32_t kTarTamanoLong = 12;
constexpr int32_t kTarTipo = 156;
constexpr int32_t kTarNombreLong = 100;
// Progress text of the extraction: done and total kilobytes, files, file name. The language's text
// (section "DezorOZI") replaces it when its conversions are the same.
constexpr const char* kTextoProgreso = "%d Kb / %d Kb  %d files  %s";
constexpr const char* kSeccionProgreso = "DezorOZI";
constexpr int kIdTextoProgreso = 347;
constexpr const char* kConversionesProgreso = "ddds";

// The extraction progress format: the language's when it takes the same values, else the built-in one.
DString FormatoProgreso() {
    const char* t = Texto_Idioma_Seccion(kSeccionProgreso, kIdTextoProgreso);
    return DString(t && FormatoConversiones(t, kConversionesProgreso) ? t : kTextoProgreso);
}

TLectorZip AbreZip(const TStringNomFitx& archive) {
    return TLectorZip(unzOpen64(orvan_platform::ResolvePath(archive.nom_total()).c_str()));
}

// Joins folder and a name that came from an archive; false when the name is absolute or climbs out
// of folder.
bool UneSeguro(const TStringNomFitx& folder, const char* name, std::string& out) {
    std::string n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    if (n.empty() || n[0] == '/' || (n.size() > 1 && n[1] == ':')) return false;
    size_t i = 0;
    while (i <= n.size()) {
        size_t j = n.find('/', i);
        if (j == std::string::npos) j = n.size();
        std::string parte = n.substr(i, j - i);
        if (parte == "..") return false;
        i = j + 1;
    }
    out = folder.nom_total();
    if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
    out += n;
    return true;
}

bool InfoActual(unzFile z, unz_file_info64& info, std::string& name, int32_t max = kNombreMaxZip) {
    std::vector<char> buf(static_cast<size_t>(max) + 1, 0);
    if (unzGetCurrentFileInfo64(z, &info, buf.data(), static_cast<uLong>(max), nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    name = buf.data();
    return true;
}

// Locates member ignoring case ('\' read as '/').
bool Localiza(unzFile z, const char* member) {
    std::string m = member;
    std::replace(m.begin(), m.end(), '\\', '/');
    while (!m.empty() && m[0] == '/')
        m.erase(0, 1);
    return unzLocateFile(z, m.c_str(), 2) == UNZ_OK;
}

// Copies the open current member to out; false on a read or write error, or (with exceso set) when the
// member grows beyond maximo bytes.
bool CopiaMiembro(unzFile z, FILE* out, std::vector<char>& buf, int64_t maximo = -1, bool* exceso = nullptr) {
    int64_t hecho = 0;
    for (;;) {
        int r = unzReadCurrentFile(z, buf.data(), static_cast<unsigned>(buf.size()));
        if (r < 0) return false;
        if (r == 0) return true;
        hecho += r;
        if (maximo >= 0 && hecho > maximo) {
            if (exceso) *exceso = true;
            return false;
        }
        if (std::fwrite(buf.data(), 1, static_cast<size_t>(r), out) != static_cast<size_t>(r)) return false;
    }
}

// Whether two files hold the same bytes.
bool MismoContenido(const std::string& a, const std::string& b) {
    const int64_t n = orvan_platform::FileSizeOf(a.c_str());
    if (n < 0 || n != orvan_platform::FileSizeOf(b.c_str()) || !orvan_platform::IsRegularFile(b.c_str())) return false;
    FILE* fa = orvan_platform::OpenStream(a.c_str(), "rb");
    FILE* fb = fa ? orvan_platform::OpenStream(b.c_str(), "rb") : nullptr;
    bool igual = fa && fb;
    std::vector<char> ba(kBloqueZip), bb(kBloqueZip);
    while (igual) {
        const size_t ra = std::fread(ba.data(), 1, ba.size(), fa);
        const size_t rb = std::fread(bb.data(), 1, bb.size(), fb);
        if (ra != rb || std::memcmp(ba.data(), bb.data(), ra) != 0) igual = false;
        if (ra == 0 || std::ferror(fa) || std::ferror(fb)) break;
    }
    if (igual && (std::ferror(fa) || std::ferror(fb))) igual = false;
    if (fa) orvan_platform::CloseStream(fa);
    if (fb) orvan_platform::CloseStream(fb);
    return igual;
}

// The first of "name (1).ext", "name (2).ext", ... beside path that is not taken; empty when none is free.
std::string NombreLibre(const std::string& path) {
    constexpr int kIntentos = 1000;
    const size_t barra = path.rfind('/');
    const size_t punto = path.rfind('.');
    const bool con_extension = punto != std::string::npos && (barra == std::string::npos || punto > barra + 1);
    const std::string base = con_extension ? path.substr(0, punto) : path;
    const std::string extension = con_extension ? path.substr(punto) : std::string();
    for (int i = 1; i <= kIntentos; ++i) {
        std::string nombre = base + " (" + std::to_string(i) + ")" + extension;
        if (!orvan_platform::PathExists(nombre.c_str())) return nombre;
    }
    return std::string();
}

std::mutex g_limites_lock;
TLimitesDesenzipa g_limites;

// Reads up to n bytes of the open current member; the count read.
int64_t LeeMiembro(unzFile z, char* dst, int64_t n) {
    int64_t hecho = 0;
    while (hecho < n) {
        unsigned pedir = static_cast<unsigned>(std::min<int64_t>(n - hecho, 1 << 20));
        int r = unzReadCurrentFile(z, dst + hecho, pedir);
        if (r < 0) return -1;
        if (r == 0) break;
        hecho += r;
    }
    return hecho;
}

void CancelVacia(void*) {}

} // namespace

void TCierraLectorZip::operator()(void* reader) const {
    if (reader) unzClose(static_cast<unzFile>(reader));
}

void TCierraEscritorZip::operator()(void* writer) const {
    if (writer) zipClose(static_cast<zipFile>(writer), nullptr);
}

void SetLimitesDesenzipa(const TLimitesDesenzipa& limites) {
    std::lock_guard<std::mutex> guard(g_limites_lock);
    g_limites = limites;
}

TLimitesDesenzipa LimitesDesenzipa() {
    std::lock_guard<std::mutex> guard(g_limites_lock);
    return g_limites;
}

bool Miembro_Zip_Dentro_Limites(const TStringNomFitx& archive, const char* member, DString& error) {
    TLectorZip lector = AbreZip(archive);
    unzFile z = lector.get();
    unz_file_info64 info{};
    std::string name;
    if (!z || !member || !Localiza(z, member) || !InfoActual(z, info, name)) {
        error = "Cannot read member: ";
        error << (member ? member : "");
        return false;
    }
    const TLimitesDesenzipa limites = LimitesDesenzipa();
    const uint64_t plano = info.uncompressed_size;
    const uint64_t comprimido = info.compressed_size;
    bool dentro = limites.max_total <= 0 || plano <= uint64_t(limites.max_total);
    if (dentro && plano > uint64_t(std::max<int64_t>(limites.ratio_desde, 0)) && limites.max_ratio > 0)
        dentro = comprimido >= plano / uint64_t(limites.max_ratio);
    if (!dentro) {
        error = "The archive unpacks to more than it may: ";
        error << name.c_str();
    }
    return dentro;
}

// ---- Extraction ----

bool Extrae_Fichero_Zip(const TStringNomFitx& archive, const char* member, const TStringNomFitx& destination,
                        bool first_if_missing) {
    TLectorZip lector = AbreZip(archive);
    unzFile z = lector.get();
    if (!z) return false;
    bool ok = Localiza(z, member);
    if (!ok) {
        std::string lower = member;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ok = Localiza(z, lower.c_str());
    }
    if (!ok && first_if_missing) ok = unzGoToFirstFile(z) == UNZ_OK;
    unz_file_info64 info{};
    std::string name;
    if (!ok || !InfoActual(z, info, name) || unzOpenCurrentFile(z) != UNZ_OK) return false;
    FILE* out = orvan_platform::OpenStream(destination.nom_total(), "wb");
    if (!out) return false;
    std::vector<char> buf(kBloqueZip);
    ok = CopiaMiembro(z, out, buf);
    // The CRC is checked when a member read to its end is closed.
    ok = unzCloseCurrentFile(z) == UNZ_OK && ok;
    lector.reset();
    ok = orvan_platform::CloseStream(out) && ok;
    return ok;
}

TFicheroZipExtraido::TFicheroZipExtraido(const TStringNomFitx& path, bool add_zip, bool keep_name, const char* folder) {
    const char* s = path.nom_total();
    const char* bang = s[0] ? std::strchr(s + 1, '!') : nullptr;
    TStringNomFitx archivo;
    DString miembro_zip;
    if (bang) {
        archivo = DString(s).Mid(0, static_cast<int>(bang - s)).c_str();
        const char* m = bang + 1;
        while (*m == '/' || *m == '\\')
            ++m;
        miembro_zip = m;
    } else {
        archivo = path.npath().c_str();
        if (std::strlen(archivo.extension()) == 0 && add_zip) archivo.Cambia_Ext("zip");
        if (!archivo.es_extension("zip") || !orvan_platform::IsRegularFile(archivo.nom_total())) return;
        miembro_zip = path.nom_fitx_ext();
    }
    nombre_archivo = archivo.nom_fitx_ext();
    TStringNomFitx nombre(miembro_zip.c_str());
    DString base("temp");
    if (folder && *folder) {
        fichero = folder;
    } else {
        // A private temporary folder; its unique file name keeps extractions apart.
        TStringNomFitx temporal;
        if (!temporal.SetTempFile()) return;
        orvan_platform::RemoveFile(temporal.nom_total());
        fichero = temporal.npath().c_str();
        base = temporal.nom_fitx_sinext();
    }
    DString n;
    if (keep_name) {
        n = nombre.nom_fitx_ext();
    } else {
        n = base;
        n << "." << nombre.extension();
    }
    fichero.Set_Final_Slash();
    fichero << n.c_str();
    extraido = Extrae_Fichero_Zip(archivo, miembro_zip.c_str(), fichero, false);
    if (extraido) {
        miembro = archivo.nom_total();
        miembro << TStringNomFitx::DirCarac() << miembro_zip;
    }
}

TFicheroZipExtraido::~TFicheroZipExtraido() {
    if (extraido && borra_al_destruir) orvan_platform::RemoveFile(fichero.nom_total());
}

uint8_t* Lee_Fichero_Zip_A_Memoria(const TStringNomFitx& path, bool add_zip, int32_t& length) {
    length = 0;
    TStringNomFitx archivo(path.MainFile().c_str());
    if (std::strlen(archivo.extension()) == 0 && add_zip) archivo.Cambia_Ext("zip");
    if (!(archivo.es_extension("zip") || archivo.es_extension("apk")) ||
        !orvan_platform::IsRegularFile(archivo.nom_total()))
        return nullptr;
    TLectorZip lector = AbreZip(archivo);
    unzFile z = lector.get();
    if (!z) return nullptr;
    unz_file_info64 info{};
    std::string name;
    uint8_t* bloque = nullptr;
    if (Localiza(z, path.SubFile()) && InfoActual(z, info, name, kNombreMaxMemoriaZip) && info.uncompressed_size > 0 &&
        static_cast<int64_t>(info.uncompressed_size) <= kMiembroMemoriaMax && unzOpenCurrentFile(z) == UNZ_OK) {
        int64_t esperado = static_cast<int64_t>(info.uncompressed_size);
        // One byte more than claimed: a member that holds more than it says is caught.
        bloque = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(esperado) + 1));
        int64_t leidos = bloque ? LeeMiembro(z, reinterpret_cast<char*>(bloque), esperado + 1) : -1;
        bool crc = unzCloseCurrentFile(z) == UNZ_OK;
        if (leidos != esperado || !crc) {
            std::free(bloque);
            bloque = nullptr;
        } else {
            length = static_cast<int32_t>(esperado);
        }
    }
    return bloque;
}

int32_t Recorre_Zip(const TStringNomFitx& archive, void* context, TFuncRecorreZip callback) {
    TLectorZip lector = AbreZip(archive);
    unzFile z = lector.get();
    if (!z) return 0;
    int32_t cuenta = 0;
    std::vector<char> buf;
    for (int err = unzGoToFirstFile(z); err == UNZ_OK; err = unzGoToNextFile(z)) {
        unz_file_info64 info{};
        std::string name;
        if (!InfoActual(z, info, name)) return 0;
        if (info.uncompressed_size >= static_cast<ZPOS64_T>(kRecorreMax) || unzOpenCurrentFile(z) != UNZ_OK) continue;
        int64_t n = static_cast<int64_t>(info.uncompressed_size);
        buf.assign(static_cast<size_t>(n) + 1, 0);
        int64_t leidos = LeeMiembro(z, buf.data(), n);
        bool crc = unzCloseCurrentFile(z) == UNZ_OK;
        if (leidos > 0 && crc && callback) {
            callback(context, archive.nom_total(), name.c_str(), static_cast<int32_t>(leidos),
                     reinterpret_cast<const uint8_t*>(buf.data()));
            ++cuenta;
        }
    }
    return cuenta;
}

bool Busca_Texto_En_Zip(const TStringNomFitx& archive, const char* extension, const char* text) {
    TLectorZip lector = AbreZip(archive);
    unzFile z = lector.get();
    if (!z) return false;
    std::vector<char> buf(static_cast<size_t>(kBusquedaTexto) + 1);
    bool hallado = false;
    for (int err = unzGoToFirstFile(z); err == UNZ_OK && !hallado; err = unzGoToNextFile(z)) {
        unz_file_info64 info{};
        std::string name;
        if (!InfoActual(z, info, name)) break;
        if (info.crc == 0 || !TStringNomFitx(name.c_str()).es_extension(extension)) continue;
        if (unzOpenCurrentFile(z) != UNZ_OK) continue;
        int64_t leidos = LeeMiembro(z, buf.data(), kBusquedaTexto);
        unzCloseCurrentFile(z);
        if (leidos <= 0) continue;
        buf[static_cast<size_t>(leidos)] = 0;
        hallado = CDString(buf.data()).strstr(text) >= 0;
    }
    return hallado;
}

bool Lista_Zip(const TStringNomFitx& archive, VectorS<DString>& names) {
    TLectorZip lector = AbreZip(archive);
    unzFile z = lector.get();
    if (!z) return false;
    int err = unzGoToFirstFile(z);
    for (; err == UNZ_OK; err = unzGoToNextFile(z)) {
        unz_file_info64 info{};
        std::string name;
        if (!InfoActual(z, info, name)) break;
        DString n(name.c_str());
        names.Inserta(&n);
    }
    return err == UNZ_END_OF_LIST_OF_FILE;
}

bool Desenzipa_Todo(const TStringNomFitx& archive, const TStringNomFitx& folder, DString& error, TMonitorProc* monitor,
                    VectorS<TStringNomFitx>* files) {
    bool con_version = monitor && monitor->VersionFuncCancel();
    if (con_version) {
        monitor->done = 0;
        monitor->total = 0;
        monitor->SetFuncCancel(&CancelVacia, nullptr);
    }
    auto termina = [&](bool ok) {
        if (con_version) monitor->SetFuncCancel(nullptr, nullptr);
        return ok;
    };
    TLectorZip lector = AbreZip(archive);
    unzFile z = lector.get();
    if (!z) return termina(false);
    // The files this call made (whole, in their places) and the copy being written: removed on failure.
    std::vector<std::string> hechos;
    std::string copia;
    auto falla = [&](const char* texto, const std::string& name) {
        if (texto) {
            error = texto;
            error << name.c_str();
        }
        if (!copia.empty()) orvan_platform::RemoveFile(copia.c_str());
        for (const std::string& f : hechos)
            orvan_platform::RemoveFile(f.c_str());
        if (files) files->Vacia();
        return termina(false);
    };
    if (!TFitxUtils::Crea_Carpeta(folder)) return falla("Cannot create folder: ", folder.nom_total());
    const TLimitesDesenzipa limites = LimitesDesenzipa();
    int64_t maximo = limites.max_total;
    uint64_t libre = 0;
    if (maximo <= 0)
        maximo = orvan_platform::DiskFreeBytes(folder.nom_total(), libre)
                     ? int64_t(std::min<uint64_t>(libre, INT64_MAX))
                     : -1;
    constexpr const char* kErrorLimite = "The archive unpacks to more than it may: ";

    // First pass: every name is checked and the folders they need are made.
    int64_t total = 0;
    int err = unzGoToFirstFile(z);
    for (; err == UNZ_OK; err = unzGoToNextFile(z)) {
        unz_file_info64 info{};
        std::string name;
        if (!InfoActual(z, info, name)) return falla(nullptr, "");
        if (name.empty()) continue;
        std::string destino;
        if (!UneSeguro(folder, name.c_str(), destino)) return falla("Unsafe name in archive: ", name);
        total += static_cast<int64_t>(info.uncompressed_size);
        bool es_carpeta = destino.back() == '/';
        size_t corte = es_carpeta ? destino.size() - 1 : destino.rfind('/');
        std::string carpeta = destino.substr(0, corte);
        if (std::count(name.begin(), name.end(), '/') >= kPartesMax) return falla("Unsafe name in archive: ", name);
        if (!TFitxUtils::Crea_Carpeta(TStringNomFitx(carpeta.c_str()))) return falla("Cannot create folder: ", carpeta);
    }
    if (err != UNZ_END_OF_LIST_OF_FILE) return falla(nullptr, "");
    if (maximo >= 0 && total > maximo) return falla(kErrorLimite, archive.nom_total());
    if (monitor) monitor->total = total;
    int64_t escrito = 0; // bytes really unpacked, whatever the archive claims

    std::vector<char> buf(kBloqueZip);
    int64_t hecho = 0;
    int32_t cuenta = 0;
    const DString formato = monitor ? FormatoProgreso() : DString();
    for (err = unzGoToFirstFile(z); err == UNZ_OK; err = unzGoToNextFile(z)) {
        unz_file_info64 info{};
        std::string name;
        if (!InfoActual(z, info, name)) return falla(nullptr, "");
        if (name.empty()) continue;
        std::string destino;
        if (!UneSeguro(folder, name.c_str(), destino)) return falla("Unsafe name in archive: ", name);
        // A name ending with "/" is a folder; an empty file (CRC 0) is still a file.
        if (destino.back() == '/') {
            destino.pop_back();
            if (TFitxUtils::Crea_Carpeta(TStringNomFitx(destino.c_str()))) ++cuenta;
        } else {
            if (unzOpenCurrentFile(z) != UNZ_OK) return falla("Cannot read member: ", name);
            if (!orvan_platform::CreateTempBeside(destino.c_str(), false, copia)) {
                unzCloseCurrentFile(z);
                return falla("Cannot create file: ", destino);
            }
            FILE* out = orvan_platform::OpenStream(copia.c_str(), "wb");
            if (!out) {
                unzCloseCurrentFile(z);
                return falla("Cannot create file: ", destino);
            }
            // What is left of the total, and for a large member its ratio to its compressed size.
            int64_t tope = maximo >= 0 ? maximo - escrito : INT64_MAX;
            const int64_t comprimido = static_cast<int64_t>(info.compressed_size);
            if (comprimido < INT64_MAX / std::max<int64_t>(limites.max_ratio, 1))
                tope = std::min(tope, std::max(limites.ratio_desde, comprimido * limites.max_ratio));
            bool exceso = false;
            bool ok = CopiaMiembro(z, out, buf, tope, &exceso);
            ok = unzCloseCurrentFile(z) == UNZ_OK && ok;
            ok = orvan_platform::CloseStream(out) && ok;
            if (exceso) return falla(kErrorLimite, name);
            if (!ok) return falla("Cannot extract member: ", name);
            escrito += orvan_platform::FileSizeOf(copia.c_str());
            // A file already in the member's place is never overwritten: the same bytes are taken as
            // they are, other bytes go to a free name beside it.
            bool propio = true;
            if (orvan_platform::PathExists(destino.c_str())) {
                if (MismoContenido(copia, destino)) {
                    orvan_platform::RemoveFile(copia.c_str());
                    propio = false;
                } else {
                    destino = NombreLibre(destino);
                    if (destino.empty()) return falla("Cannot create file: ", name);
                }
            }
            if (propio && !orvan_platform::MoveFileTo(copia.c_str(), destino.c_str()))
                return falla("Cannot create file: ", destino);
            copia.clear();
            if (propio) hechos.push_back(destino);
            if (files) {
                TStringNomFitx f(destino.c_str());
                files->Inserta(&f);
            }
            ++cuenta;
        }
        hecho += static_cast<int64_t>(info.uncompressed_size);
        if (monitor) {
            monitor->done = hecho;
            DString t;
            t.Dsprintf(formato.c_str(), static_cast<int>(hecho / 1024), static_cast<int>(total / 1024), cuenta,
                       destino.c_str());
            monitor->texto = t;
            if (monitor->HayStop()) return falla("Operation canceled", "");
        }
    }
    if (err != UNZ_END_OF_LIST_OF_FILE) return falla(nullptr, "");
    lector.reset();
    if (monitor) monitor->done = total;
    return termina(true);
}

bool Enzipa_Ficheros(const TStringNomFitx& archive, const VectorS<DString>& names,
                     const VectorS<TStringNomFitx>& sources) {
    if (names.Count() != sources.Count()) return false;
    // Written into a new copy beside the archive (made exclusively, so nothing planted there is written
    // through) and renamed over it at the end: an old archive stays whole on failure.
    std::string destino = orvan_platform::ResolvePath(archive.nom_total());
    std::string temporal;
    orvan_platform::RemoveStaleTempsBeside(destino.c_str());
    if (!orvan_platform::CreateTempBeside(destino.c_str(), false, temporal)) return false;
    TEscritorZip escritor(zipOpen64(temporal.c_str(), APPEND_STATUS_CREATE));
    zipFile z = escritor.get();
    if (!z) {
        orvan_platform::RemoveFile(temporal.c_str());
        return false;
    }
    TTempsLocal ahora;
    ahora.Set_Ahora();
    zip_fileinfo zi{};
    zi.tmz_date.tm_sec = static_cast<uInt>(ahora.segundos);
    zi.tmz_date.tm_min = static_cast<uInt>(ahora.minuto);
    zi.tmz_date.tm_hour = static_cast<uInt>(ahora.hora);
    zi.tmz_date.tm_mday = static_cast<uInt>(ahora.dia);
    zi.tmz_date.tm_mon = static_cast<uInt>(ahora.mes - 1);
    zi.tmz_date.tm_year = static_cast<uInt>(ahora.anyo);
    std::vector<char> buf(kBloqueZip);
    bool ok = true;
    for (int i = 0; i < names.Count() && ok; ++i) {
        if (!names.Existe(i) || !sources.Existe(i) || names[i]->strlen() == 0) continue;
        std::string nombre = names[i]->c_str();
        std::replace(nombre.begin(), nombre.end(), '\\', '/');
        FILE* in = orvan_platform::OpenStream(sources[i]->nom_total(), "rb");
        if (!in) {
            ok = false;
            break;
        }
        if (zipOpenNewFileInZip64(z, nombre.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 1) != ZIP_OK) {
            orvan_platform::CloseStream(in);
            ok = false;
            break;
        }
        size_t r;
        while (ok && (r = std::fread(buf.data(), 1, buf.size(), in)) > 0)
            ok = zipWriteInFileInZip(z, buf.data(), static_cast<unsigned>(r)) == ZIP_OK;
        if (std::ferror(in)) ok = false;
        orvan_platform::CloseStream(in);
        ok = zipCloseFileInZip(z) == ZIP_OK && ok;
    }
    ok = zipClose(escritor.release(), nullptr) == ZIP_OK && ok;
    ok = ok && orvan_platform::ReplaceFile(temporal.c_str(), destino.c_str());
    if (!ok) orvan_platform::RemoveFile(temporal.c_str()); // never leave a half-written archive behind
    return ok;
}

bool Desenzipa_TarGz(const TStringNomFitx& archive, const TStringNomFitx& folder) {
    gzFile gz = gzopen(orvan_platform::ResolvePath(archive.nom_total()).c_str(), "rb");
    if (!gz) return false;
    if (!TFitxUtils::Crea_Carpeta(folder)) {
        gzclose(gz);
        return false;
    }
    unsigned char bloque[kBloqueTar];
    FILE* out = nullptr;
    int64_t queda = 0;    // data bytes of the current entry still to come
    bool escribe = false; // the current entry's data goes to out
    auto falla = [&]() {
        if (out) orvan_platform::CloseStream(out);
        gzclose(gz);
        return false;
    };
    for (;;) {
        if (gzread(gz, bloque, kBloqueTar) != kBloqueTar) return falla();
        if (queda > 0) {
            int32_t n = static_cast<int32_t>(std::min<int64_t>(queda, kBloqueTar));
            if (escribe && std::fwrite(bloque, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n))
                return falla();
            queda -= n;
            if (queda == 0 && out) {
                bool ok = orvan_platform::CloseStream(out);
                out = nullptr;
                if (!ok) return falla();
            }
            continue;
        }
        // The end marker is a block of zeros; a header that only lacks its name is a member to pass over.
        if (std::all_of(bloque, bloque + kBloqueTar, [](unsigned char c) { return c == 0; }))
            return gzclose(gz) == Z_OK;
        int64_t tamano = 0;
        for (int32_t i = kTarTamano; i < kTarTamano + kTarTamanoLong; ++i) {
            unsigned char c = bloque[i];
            if (c == 0) break;
            if (c == ' ') continue;
            if (c < '0' || c > '7') return falla();
            tamano = tamano * 8 + (c - '0');
        }
        char tipo = static_cast<char>(bloque[kTarTipo]);
        // Entries of every type may carry data blocks (long names, extended headers): they are
        // passed over whole so that their data is never taken for a header.
        queda = tamano;
        escribe = false;
        // Only regular files are written, under the last part of their name; links, folders and
        // members whose name is empty, absolute or climbs with ".." are passed over.
        if (tipo != '0' && tipo != 0) continue;
        char nombre[kTarNombreLong + 1] = {};
        std::memcpy(nombre, bloque, kTarNombreLong);
        std::string completo = nombre;
        std::string ultimo = completo;
        size_t sep = ultimo.find_last_of("/\\");
        if (sep != std::string::npos) ultimo = ultimo.substr(sep + 1);
        std::string comprobado;
        if (ultimo.empty() || ultimo == "." || ultimo == ".." || !UneSeguro(folder, completo.c_str(), comprobado))
            continue;
        std::string destino;
        if (tamano == 0 || !UneSeguro(folder, ultimo.c_str(), destino)) continue;
        out = orvan_platform::OpenStream(destino.c_str(), "wb");
        if (!out) return falla();
        escribe = true;
    }
}

// ---- Memory blocks ----

uint8_t* Enzipa_MEM_MEM(const void* data, int32_t length, int32_t& length_out) {
    length_out = 0;
    if (length < 0 || (length > 0 && !data)) return nullptr;
    double cota_d = length * 1.1 + 20;
    if (cota_d > 0x7FFFFFF0) return nullptr;
    uLongf cota = static_cast<uLongf>(cota_d);
    auto* bloque = static_cast<uint8_t*>(std::malloc(cota));
    if (!bloque) return nullptr;
    if (compress(bloque, &cota, static_cast<const Bytef*>(data), static_cast<uLong>(length)) != Z_OK) {
        std::free(bloque);
        return nullptr;
    }
    length_out = static_cast<int32_t>(cota);
    return bloque;
}

bool Desenzipa_MEM_MEM(const void* data, int32_t length, void* destination, int32_t& length_io) {
    if (length < 0 || length_io < 0 || !data || !destination) return false;
    uLongf cap = static_cast<uLongf>(length_io);
    if (uncompress(static_cast<Bytef*>(destination), &cap, static_cast<const Bytef*>(data),
                   static_cast<uLong>(length)) != Z_OK)
        return false;
    length_io = static_cast<int32_t>(cap);
    return true;
}

uint8_t* Enzipa_Bloque(void*, const void* data, int32_t length, int32_t& length_out) {
    return Enzipa_MEM_MEM(data, length, length_out);
}

bool Desenzipa_Bloque(void*, const void* data, int32_t length, void* destination, int32_t& length_io) {
    return Desenzipa_MEM_MEM(data, length, destination, length_io);
}

void* Reserva_Memoria(int32_t n) {
    return n < 0 ? nullptr : std::malloc(static_cast<size_t>(std::max(n, 1)));
}

void Libera_Memoria(void* p) {
    std::free(p);
}

void* Rereserva_Memoria(void* p, int32_t n) {
    std::free(p);
    return Reserva_Memoria(n);
}
