// TFitxUtils (see file_utils.h). Every system call goes through platform/; members of zips and packs
// are reached through the buffered file, which knows both containers.
#include "base/file_utils.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/digest.h"
#include "base/folder_iterator.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "base/vectors.h"
#include "base/zip_member.h"
#include "platform/dir_listing.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"

#include <zlib.h>

namespace {

using Str = std::string;

constexpr uint32_t kModoLeeSistema = TFicheroZVK::kLee | TFicheroZVK::kBinario | TFicheroZVK::kSistema;       // 0x1011
constexpr uint32_t kModoAnyadeSistema = TFicheroZVK::kAnyade | TFicheroZVK::kBinario | TFicheroZVK::kSistema; // 0x1014
constexpr uint32_t kModoLeeTamanyo = TFicheroZVK::kLee | TFicheroZVK::kBinario | TFicheroZVK::kPaquete;       // 0x411
// Extrae_Fichero_Pack builds its folder names with this prefix and Borra_Extraidos finds them by
// it, so both must use the same text.
constexpr const char* kPrefijoExtraidos = "_split";

std::atomic<const char*> g_texto_de{"from"};
std::atomic<const char*> g_texto_a{"to"};

Str Folder(const TStringNomFitx& p) {
    return Str(p.npath().c_str());
}

// Whether the container part of a member path (the archive before "!", else the folder part) is a file.
bool ContenedorEsFichero(const TStringNomFitx& path) {
    DString main = path.MainFile();
    return !main.IsEmpty() && orvan_platform::IsRegularFile(main.c_str());
}

void PonTexto(TMonitorProc* m, const char* step, const char* detail) {
    if (!m) return;
    m->texto = step;
    m->detalle = detail;
}

// Opens the file for a check value and works out the range; false when it cannot be opened or the
// range is empty backwards.
bool AbreParaCheck(TFicheroZVK& f, const TStringNomFitx& path, int action, int32_t check_size, int64_t start,
                   int64_t& end) {
    if (!f.Abre(path, action == TFitxUtils::kAnyade ? kModoAnyadeSistema : kModoLeeSistema)) return false;
    // A negative end means the whole file. For a comparison the stored value sits in the last
    // bytes before end, so it is taken off the range: with a 4-byte value, a file of 104 bytes is
    // checked over 0 to 100. end is a reference, so the caller learns where the stored value
    // begins.
    if (end < 0) end = f.FileSize64();
    if (action == TFitxUtils::kComprueba) end -= check_size;
    // A file shorter than its check value gives a negative end and fails here. start equal to end
    // passes, and the value is then that of no bytes.
    if (start < 0 || end < start) return false;
    return f.Posicionate64(start);
}

} // namespace

// ---- Existence and attributes ----

bool TFitxUtils::Verifica_Existencia_Archivo(const TStringNomFitx& path) {
    if (Existe_En_Zip(path) || Existe_Fichero(path)) return true;
    // A member of a pack: the buffered file asks the registered pack reader.
    if (!ContenedorEsFichero(path) || Es_Fichero_En_Zip(path)) return false;
    TFicheroZVK f;
    if (!f.Abre(path, kModoLeeTamanyo)) return false;
    f.Cierra();
    return true;
}

bool TFitxUtils::Verifica_Existencia_Carpeta(const TStringNomFitx& path, bool folder_part) {
    return Existe_Carpeta(path, folder_part);
}

bool TFitxUtils::Existe_Carpeta(const TStringNomFitx& path, bool folder_part) {
    Str p = folder_part ? Folder(path) : Str(path.nom_total());
    return !p.empty() && orvan_platform::IsDirectory(p.c_str());
}

bool TFitxUtils::Existe_Fichero(const TStringNomFitx& path) {
    return path.strlen() > 0 && orvan_platform::PathExists(path.nom_total()) &&
           !orvan_platform::IsDirectory(path.nom_total());
}

bool TFitxUtils::Verifica_Existencia_Unidad(const TStringNomFitx& path) {
    DString unit = path.Obten_Unidad_Typo();
    if (unit.IsEmpty()) return false;
    Str p = Str(1, TStringNomFitx::DirCarac()) + unit.c_str();
    return orvan_platform::IsDirectory(p.c_str());
}

bool TFitxUtils::Verifica_Existencia_Archivo_Sin_Extension(const TStringNomFitx& path) {
    // With an extension the name is tested as it stands; without one, "/maps/x" is searched as
    // "/maps/x.*" and one hit is enough.
    if (*path.extension()) return Verifica_Existencia_Archivo(path);
    TStringNomFitx pattern(path);
    pattern.Cambia_Ext("*");
    // The first entry of a walk over the name with any extension (also inside a zip).
    TIteradorFitx it(pattern);
    return it.Siguiente();
}

bool TFitxUtils::Existe_Contenedor(const TStringNomFitx& path) {
    return ContenedorEsFichero(path);
}

bool TFitxUtils::Es_Solo_Lectura(const TStringNomFitx& path) {
    return orvan_platform::PathExists(path.nom_total()) && orvan_platform::IsReadOnly(path.nom_total());
}

bool TFitxUtils::Es_Oculto(const TStringNomFitx& path) {
    // Hidden entries are those whose name starts with a dot; a failed query answers true, as the
    // attribute word with every bit set did.
    if (!orvan_platform::PathExists(path.nom_total())) return true;
    TStringNomFitx p(path);
    // With a separator at the end the name part would be empty, and a hidden folder given as
    // "/maps/.cache/" would not be recognised.
    p.Quita_Final_Slash();
    return p.nom_fitx_ext()[0] == '.';
}

// ---- Changes ----

bool TFitxUtils::Delete_File(const TStringNomFitx& path) {
    return path.strlen() > 0 && orvan_platform::RemoveFile(path.nom_total());
}

bool TFitxUtils::Move_File(const TStringNomFitx& from, const TStringNomFitx& to) {
    return orvan_platform::MoveFileTo(from.nom_total(), to.nom_total());
}

bool TFitxUtils::Borra_Carpeta_Vacia(const TStringNomFitx& path) {
    return orvan_platform::RemoveFolder(path.nom_total());
}

bool TFitxUtils::Copy_File(const TStringNomFitx& from, const TStringNomFitx& to, bool fail_if_exists) {
    DString error;
    return Copy_FileEx(from, to, &error, !fail_if_exists, nullptr, false);
}

bool TFitxUtils::Copy_FileEx(const TStringNomFitx& from, const TStringNomFitx& to, DString* error, bool overwrite,
                             TMonitorProc* monitor, bool through_temporary) {
    if (monitor) monitor->detalle = to.nom_fitx_ext();
    // An existing destination that may not be overwritten is left alone and gives true with a text
    // in error, so the result alone does not tell whether data was copied.
    if (!overwrite && Verifica_Existencia_Archivo(to)) {
        if (error) *error = "File in destination, already exists";
        return true;
    }
    if (!Verifica_Existencia_Archivo(from)) {
        if (error) {
            *error = "File not found ";
            *error << from.nom_total();
        }
        return false;
    }
    TFicheroZVK src;
    // The source is opened before the destination, so a source that cannot be read leaves an
    // existing destination as it was.
    if (!src.Abre(from, TFicheroZVK::kLee | TFicheroZVK::kBinario, error)) return false;
    TFicheroZVK dst;
    uint32_t modo = TFicheroZVK::kEscribe | TFicheroZVK::kBinario | (through_temporary ? TFicheroZVK::kTemporal : 0);
    if (!dst.Abre(to, modo, error)) return false;
    bool ok = src.CopyFileData(dst, src.FileSize64(), error, monitor);
    // A copy that failed is not committed over an existing file.
    DString close_error;
    bool closed = dst.CierraEx(ok, &close_error);
    // A failure to close counts as a failed copy, since buffered data may be lost at that point.
    // Its text is passed on when the copy itself went well; otherwise the first error stays.
    if (ok && !closed) {
        ok = false;
        if (error) *error = close_error;
    }
    src.Cierra();
    if (monitor) monitor->texto = "";
    return ok;
}

bool TFitxUtils::Copy_File_Si_Cambia(const TStringNomFitx& from, const TStringNomFitx& to) {
    if (Verifica_Existencia_Archivo(to) &&
        static_cast<uint32_t>(Tamanyo_Fichero(to)) == static_cast<uint32_t>(Tamanyo_Fichero(from)))
        return true;
    DString error;
    return Copy_FileEx(from, to, &error, true, nullptr, false);
}

// Creates the missing parents first by calling itself upwards until it meets a folder that exists,
// then creates its own folder on the way back. With folder_part, "/data/a/b/x.txt" first becomes
// "/data/a/b/"; if "/data" exists, "a" is made and then "b".
bool TFitxUtils::Crea_Carpeta(const TStringNomFitx& path, bool folder_part) {
    if (folder_part) {
        TStringNomFitx folder(path.npath().c_str());
        folder.Set_Final_Slash();
        return Crea_Carpeta(folder, false);
    }
    if (Existe_Carpeta(path, false)) return true;
    TStringNomFitx stripped(path);
    stripped.Quita_Final_Slash();
    if (stripped.strlen() == 0) return false;
    // A volume ("/name" right below the root) is never created.
    if (TStringNomFitx::EsSeparador(stripped.nom_total()[0]) && stripped.Obten_Num_Carpetas() == 1) return false;
    TStringNomFitx parent(stripped);
    parent.cd("..", false);
    parent.Quita_Final_Slash();
    // cd("..") must have made the path shorter; otherwise the recursion would call itself with the
    // same folder without end.
    if (parent.strlen() > 0 && parent.strlen() < stripped.strlen() && !Existe_Carpeta(parent, false) &&
        !Crea_Carpeta(parent, false))
        return false;
    return orvan_platform::MakeFolder(stripped.nom_total());
}

bool TFitxUtils::SplitFile(const TStringNomFitx& pack, const TStringNomFitx& folder, bool overwrite, DString* error,
                           TMonitorProc* monitor) {
    VectorS<TStringNomFitx> members(30, 30);
    if (!TFicheroZVK::GetMultipleFileList(pack, members)) {
        if (error) {
            *error = "Source file must be multiple file ";
            *error << pack.nom_total();
        }
        return false;
    }
    if (monitor) monitor->Start(members.Count());
    bool any = false;
    for (int i = 0; i < members.Count(); ++i) {
        const TStringNomFitx& member = *members[i];
        Str inside = member.SubFile();
        // Names inside a pack never leave the target folder.
        TStringNomFitx rel(inside.c_str());
        // Must come before the tests below, so that a member named "..\x" is recognised by the
        // same search for "/../".
        rel.Arregla_dir_carac();
        Str r = rel.nom_total();
        // The added separators let one search find ".." at either end as well: "a/.." becomes
        // "/a/../" and is skipped, while "a..b" becomes "/a..b/" and stays.
        if (r.empty() || TStringNomFitx::EsSeparador(r[0]) || rel.Path_Absoluto() ||
            ("/" + r + "/").find("/../") != Str::npos)
            continue;
        TStringNomFitx dest(folder);
        dest.Set_Final_Slash();
        dest << r.c_str();
        std::unique_ptr<TMonitorProcHijo> child;
        if (monitor) child = std::make_unique<TMonitorProcHijo>(monitor, 1);
        if (!Existe_Carpeta(dest, true)) Crea_Carpeta(dest, true);
        // One successful member makes the whole call succeed; a member that fails does not end the
        // loop.
        if (Copy_FileEx(member, dest, error, overwrite, child.get(), false)) any = true;
        if (monitor && monitor->HayStop()) break;
    }
    if (!any && error) {
        *error = "Problem copying files from ";
        *error << pack.nom_total();
    }
    return any;
}

// path goes in as the name of a pack member and comes out as the name of the extracted file. When
// it names no such member, the result is true and path is unchanged, so callers can pass ordinary
// paths as well. False means that the target folder could not be made.
bool TFitxUtils::Extrae_Fichero_Pack(TStringNomFitx& path, const TStringNomFitx& folder) {
    TStringNomFitx pack(path.npath().c_str());
    pack.Quita_Final_Slash();
    // The folder part must be a pack file (a file, not a folder) that holds the member.
    if (!orvan_platform::IsRegularFile(pack.nom_total()) || Es_Fichero_En_Zip(path)) return true;
    VectorS<TStringNomFitx> members(30, 30);
    if (!TFicheroZVK::GetMultipleFileList(pack, members)) return true;
    if (!Verifica_Existencia_Archivo(path)) return true;
    TStringNomFitx target(path);
    // With no folder given, "/maps/a.pk/x.map" goes to "/maps/x.map", beside the pack. With folder
    // "/tmp" it goes to "/tmp/_splita.pk/x.map", so the pack's name keeps members of differently
    // named packs apart.
    if (folder.strlen() == 0) {
        target.cd("..", true);
    } else {
        target.Set_Path(folder.nom_total());
        Str sub = Str(kPrefijoExtraidos) + pack.nom_fitx_ext();
        target.cd(sub.c_str(), true);
    }
    if (!Existe_Carpeta(target, true)) Crea_Carpeta(target, true);
    if (!Existe_Carpeta(target, true)) return false;
    // A file left by an earlier extraction is used again as it is.
    if (!Existe_Fichero(target)) {
        DString error;
        Copy_FileEx(path, target, &error, true, nullptr, false);
    }
    path = target;
    return true;
}

bool TFitxUtils::Borra_Extraidos(const TStringNomFitx& folder) {
    TStringNomFitx pattern(folder);
    pattern.Set_Final_Slash();
    Str base = pattern.nom_total();
    pattern << (Str(kPrefijoExtraidos) + "*").c_str();
    // The names are collected before anything is removed, so the listing does not run over a
    // folder that is being changed.
    std::vector<orvan_platform::DirEntry> entries;
    {
        orvan_platform::DirSearch search;
        orvan_platform::DirEntry e;
        for (bool ok = search.First(pattern.nom_total(), e); ok; ok = search.Next(e))
            if (e.name != "." && e.name != "..") entries.push_back(e);
    }
    for (const orvan_platform::DirEntry& e : entries) {
        Str p = base + e.name;
        // A symbolic link is never a folder here: only the link itself goes.
        if (!e.is_dir) {
            orvan_platform::RemoveEntry(p.c_str());
            continue;
        }
        // Files directly inside are enough, as Extrae_Fichero_Pack puts its members at that level.
        std::vector<Str> files;
        orvan_platform::DirSearch inner;
        orvan_platform::DirEntry f;
        for (bool ok = inner.First((p + "/*.*").c_str(), f); ok; ok = inner.Next(f))
            if (!f.is_dir) files.push_back(p + "/" + f.name);
        inner.Close();
        for (const Str& file : files)
            orvan_platform::RemoveEntry(file.c_str());
        Borra_Carpeta_Vacia(TStringNomFitx(p.c_str()));
    }
    return true;
}

// ---- Sizes, times, space ----

int64_t TFitxUtils::Tamanyo_Fichero(const TStringNomFitx& path) {
    TFicheroZVK f;
    // This mode also opens members of a pack. 0 stands for an empty file and for one that cannot
    // be opened, so callers cannot tell the two apart.
    if (!f.Abre(path, kModoLeeTamanyo)) return 0;
    int64_t size = f.FileSize64();
    f.Cierra();
    return size < 0 ? 0 : size;
}

bool TFitxUtils::Fecha_Fichero(const TStringNomFitx& path, TTemps& time) {
    int64_t seconds = 0;
    if (!orvan_platform::FileWriteTime(path.nom_total(), seconds)) return false;
    time.SetSegs1970(static_cast<double>(seconds));
    return true;
}

bool TFitxUtils::Disk_Free(const TStringNomFitx& path, int64_t& kilobytes) {
    uint64_t bytes = 0;
    // Set before anything can fail, so a caller that ignores the result reads 0, as
    // Guarda_Listado_Carpetas does.
    kilobytes = 0;
    Str p = path.nom_total();
    // The volume of a file still to be written is that of its folder.
    if (!orvan_platform::PathExists(p.c_str())) p = Folder(path);
    if (p.empty() || !orvan_platform::DiskFreeBytes(p.c_str(), bytes)) return false;
    kilobytes = static_cast<int64_t>(bytes >> 10);
    return true;
}

bool TFitxUtils::Check_FileSize2(const TStringNomFitx& path, int64_t expected) {
    TStringNomFitx p(path);
    p.Arregla_dir_carac();
    if (!Existe_Fichero(p)) return Existe_Carpeta(p, false);
    int64_t size = Tamanyo_Fichero(p);
    if (static_cast<uint32_t>(size) == static_cast<uint32_t>(expected)) return true;
    DString line("TFitxUtils::Check_FileSize2 . Error in file=");
    line << p.nom_total() << " . sizeKb=" << static_cast<long long>(expected)
         << " . tamSrc=" << static_cast<long long>(size) << " . tamDst=" << static_cast<long long>(expected);
    RegistraComun(line.c_str(), true);
    return false;
}

// ---- Check values ----

bool TFitxUtils::FileMd5(const TStringNomFitx& path, DString& digest, const char* prefix, int action, int64_t start,
                         int64_t end) {
    TMd5 md5;
    md5.Inicia();
    digest.pchar(22);
    TFicheroZVK f;
    if (!AbreParaCheck(f, path, action, kBytesMd5, start, end)) return false;
    // The prefix is hashed ahead of the file's bytes but is not stored, so a value appended with a
    // prefix matches again only when the same prefix is given.
    if (prefix && *prefix) md5.Actualiza(prefix, static_cast<uint32_t>(std::char_traits<char>::length(prefix)));
    std::vector<uint8_t> block(kBloqueCheck);
    bool ok = true;
    for (int64_t left = end - start; left > 0 && ok;) {
        int32_t n = static_cast<int32_t>(left < kBloqueCheck ? left : kBloqueCheck);
        ok = f.LeeTokenBin(block.data(), n);
        if (ok) md5.Actualiza(block.data(), static_cast<uint32_t>(n));
        left -= n;
    }
    uint8_t value[kBytesMd5];
    md5.Finaliza(value);
    // digest receives the raw bytes of the value, not hexadecimal text. It is filled even after a
    // read error, so the result has to be tested first.
    digest.memcpy(value, kBytesMd5);
    if (ok && action == kComprueba) {
        uint8_t stored[kBytesMd5];
        // AbreParaCheck lowered end to the first byte of the stored value. The comparison runs
        // over the full length and does not stop at a zero byte.
        ok = f.Posicionate64(end) && f.LeeTokenBin(stored, kBytesMd5) &&
             std::char_traits<char>::compare(reinterpret_cast<const char*>(stored),
                                             reinterpret_cast<const char*>(value), kBytesMd5) == 0;
    } else if (ok && action == kAnyade) {
        // The value goes to the real end of the file, even when end named an earlier place, so
        // existing data is not overwritten.
        ok = f.Posicionate64(f.FileSize64()) && f.PonTokenBin(value, kBytesMd5);
    }
    // Kept apart from the return so that the file is closed even when ok is false; "ok &&
    // f.Cierra()" would skip it.
    bool closed = f.Cierra();
    return ok && closed;
}

bool TFitxUtils::FileCrc32(const TStringNomFitx& path, uint32_t& value_out, int action, TMonitorProc* monitor,
                           int64_t start, int64_t end) {
    // The reflected CRC-32 of zip and zlib, through zlib's own (which takes and gives the finished value).
    uint32_t value = 0xFFFFFFFFu;
    PonTexto(monitor,
             action == kAnyade ? "Adding CRC 32" : (action == kComprueba ? "Checking CRC 32" : "Generating CRC 32"),
             path.nom_total());
    TFicheroZVK f;
    if (!AbreParaCheck(f, path, action, kBytesCrc32, start, end)) {
        PonTexto(monitor, "", "");
        return false;
    }
    std::vector<uint8_t> block(kBloqueCheck);
    bool ok = true;
    bool started = false;
    for (int64_t left = end - start; left > 0 && ok;) {
        int32_t n = static_cast<int32_t>(left < kBloqueCheck ? left : kBloqueCheck);
        ok = f.LeeTokenBin(block.data(), n);
        if (!ok) break;
        if (monitor && !started) {
            monitor->Start(end - start);
            started = true;
        }
        // value is the inverse of what crc32 works with, so it is inverted on the way in and again
        // on the way out. The start value 0xFFFFFFFF goes in as 0, zlib's own start.
        value = ~uint32_t(::crc32(~value, block.data(), uInt(n)));
        if (monitor) monitor->Incre(n);
        left -= n;
    }
    value = ~value;
    value_out = value;
    // Low byte first whatever the processor's byte order: 0x12345678 is stored as 78 56 34 12. The
    // comparison below puts the bytes together in the same order.
    uint8_t bytes[kBytesCrc32] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    if (ok && action == kComprueba) {
        uint8_t stored[kBytesCrc32];
        ok = f.Posicionate64(end) && f.LeeTokenBin(stored, kBytesCrc32);
        if (ok) {
            uint32_t s = static_cast<uint32_t>(stored[0]) | static_cast<uint32_t>(stored[1]) << 8 |
                         static_cast<uint32_t>(stored[2]) << 16 | static_cast<uint32_t>(stored[3]) << 24;
            ok = s == value;
        }
    } else if (ok && action == kAnyade) {
        ok = f.Posicionate64(f.FileSize64()) && f.PonTokenBin(bytes, kBytesCrc32);
    }
    PonTexto(monitor, "", "");
    bool closed = f.Cierra();
    return ok && closed;
}

// ---- Texts ----

void TFitxUtils::Texto_Tamanyo(int64_t count, DString& text, bool in_kilobytes) {
    // Divides by 1024 until the value is below it or the unit is Tb: 1536 bytes give "1.50Kb", and
    // the same count in kilobytes gives "1.50Mb".
    float v = static_cast<float>(count);
    if (in_kilobytes) v *= 1024.0f;
    const char* unit = "b";
    if (v >= 1024.0f) {
        v /= 1024.0f;
        unit = "Kb";
        if (v >= 1024.0f) {
            v /= 1024.0f;
            unit = "Mb";
            if (v >= 1024.0f) {
                v /= 1024.0f;
                unit = "Gb";
                if (v >= 1024.0f) {
                    v /= 1024.0f;
                    unit = "Tb";
                }
            }
        }
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f%s", static_cast<double>(v), unit);
    text = buf;
}

void TFitxUtils::Texto_Progreso(const TMonitorProc* monitor, const char* format, DString& text, bool in_kilobytes) {
    DString done;
    DString total;
    if (monitor) {
        Texto_Tamanyo(monitor->done.load(), done, in_kilobytes);
        Texto_Tamanyo(monitor->total.load(), total, in_kilobytes);
    }
    Str fmt = format ? format : "";
    // The format holds four "%s": blank, done, blank, total. Anything else is taken as plain text.
    int count = 0;
    // The second character of a pair is skipped, so "%%s" is a percent sign followed by an s and
    // adds nothing. Any other conversion, such as "%d", lifts count over 4, since the arguments
    // passed are texts.
    for (size_t i = 0; i + 1 < fmt.size(); ++i) {
        if (fmt[i] == '%') {
            if (fmt[i + 1] == 's')
                ++count;
            else if (fmt[i + 1] != '%')
                count = 99;
            ++i;
        }
    }
    // Fewer than four "%s" are accepted, as printf ignores arguments left over.
    if (count > 4) {
        text = fmt.c_str();
        return;
    }
    int n = std::snprintf(nullptr, 0, fmt.c_str(), " ", done.c_str(), " ", total.c_str());
    std::vector<char> buf(static_cast<size_t>(n > 0 ? n : 0) + 1);
    std::snprintf(buf.data(), buf.size(), fmt.c_str(), " ", done.c_str(), " ", total.c_str());
    text = buf.data();
}

void TFitxUtils::GetExtensionFromFilter(const char* filter, int index, DString& extension) {
    extension = "";
    if (index < 0 || !filter) return;
    Str f = filter;
    std::vector<Str> words;
    size_t from = 0;
    for (;;) {
        size_t bar = f.find('|', from);
        words.push_back(f.substr(from, bar == Str::npos ? Str::npos : bar - from));
        if (bar == Str::npos) break;
        from = bar + 1;
    }
    // The filter alternates description and patterns, so entry index has its patterns at word 2 *
    // index + 1. In "Maps|*.map;*.bmp|All|*.*" index 0 reads "*.map;*.bmp", takes "*.map" and
    // gives "map"; index 1 reads "*.*" and gives an empty text.
    size_t w = static_cast<size_t>(2 * index + 1);
    if (w >= words.size()) return;
    Str first = words[w].substr(0, words[w].find(';'));
    Str ext;
    for (char c : first)
        if (c != '*' && c != '.') ext += c;
    extension = ext.c_str();
}

void TFitxUtils::Pon_Textos(const char* from, const char* to) {
    // The pointers are stored, not the texts, so the caller must keep both texts alive as long as
    // Texto_De and Texto_A can be called.
    g_texto_de = from;
    g_texto_a = to;
}

const char* TFitxUtils::Texto_De() {
    return g_texto_de.load();
}

const char* TFitxUtils::Texto_A() {
    return g_texto_a.load();
}
