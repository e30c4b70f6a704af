// Folder listing, file search, the folder report, free memory and the numbered temporary files
// (see file_search.h).
#include "base/file_search.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/base_settings.h"
#include "base/buffered_file.h"
#include "base/file_utils.h"
#include "base/folder_iterator.h"
#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "base/vectors.h"
#include "platform/dir_listing.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"

namespace {

using Str = std::string;

constexpr int kAnchoLineaMemoria = 64; // the memory log line is padded with dots to this length
constexpr int kIntentosTemporal = 100000;

// A folder ending in either separator is kept as it is, so a '\' at the end gets no '/' after it.
// An empty folder becomes "/", the root, which is why Nuevo_Fichero_Temporal tests for an empty
// folder before calling this.
Str ConSeparador(const DString& folder) {
    Str f = folder.c_str();
    if (f.empty() || !TStringNomFitx::EsSeparador(f.back())) f += TStringNomFitx::DirCarac();
    return f;
}

// The visible entries of a folder in name order.
std::vector<orvan_platform::DirEntry> Entradas(const Str& folder_with_sep) {
    std::vector<orvan_platform::DirEntry> out;
    orvan_platform::DirSearch search;
    orvan_platform::DirEntry e;
    for (bool ok = search.First((folder_with_sep + "*.*").c_str(), e); ok; ok = search.Next(e))
        if (e.name != "." && e.name != ".." && !e.hidden) out.push_back(e);
    std::sort(out.begin(), out.end(),
              [](const orvan_platform::DirEntry& a, const orvan_platform::DirEntry& b) { return a.name < b.name; });
    return out;
}

// A folder that is not a symbolic link: the searches never follow links, so they cannot loop.
bool EsCarpetaReal(const TStringNomFitx& p) {
    return orvan_platform::IsDirectory(p.nom_total()) && !orvan_platform::IsSymbolicLink(p.nom_total());
}

DString Mayusculas(const char* text) {
    DString d(text);
    d.A_Mayusculas();
    return d;
}

void Inserta(VectorS<TStringNomFitx>& out, const Str& path) {
    TStringNomFitx f(path.c_str());
    out.Inserta(&f);
}

// Decimal with '.' between groups of three digits.
Str Agrupado(int64_t v) {
    Str digits = std::to_string(v < 0 ? -v : v);
    Str out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[static_cast<size_t>(i)];
        // A dot follows a digit when the number of digits still to come is a multiple of three:
        // 1234567 has 6 to come after "1" and 3 after "4", which gives "1.234.567". After the last
        // digit 0 are to come, also a multiple, so that position is excluded.
        if ((n - 1 - i) % 3 == 0 && i != n - 1) out += '.';
    }
    return v < 0 ? "-" + out : out;
}

Str Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
Str Printf(const char* fmt, ...) {
    va_list a;
    va_start(a, fmt);
    va_list b;
    // Measuring uses up the first argument list, so the writing pass needs a copy taken
    // beforehand.
    va_copy(b, a);
    int n = std::vsnprintf(nullptr, 0, fmt, a);
    va_end(a);
    // One byte more than measured, for the closing zero. If measuring fails, the buffer has that
    // one byte and the result is an empty text.
    std::vector<char> buf(static_cast<size_t>(n > 0 ? n : 0) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, b);
    va_end(b);
    return buf.data();
}

// The temporary files handed out, and the number to try next (0 until first use).
struct Temporales {
    std::mutex lock;
    std::vector<Str> files;
    int counter = 0;
    // Removes at program exit what is still recorded, in case Borra_Ficheros_Temporales was not
    // called or files were handed out after it.
    ~Temporales() {
        for (auto it = files.rbegin(); it != files.rend(); ++it)
            orvan_platform::RemoveFile(it->c_str());
    }
};

Temporales& Temp() {
    static Temporales t;
    return t;
}

} // namespace

bool Lista_Carpeta(const DString& folder, VectorS<TStringNomFitx>& out, bool recurse, bool with_folders) {
    // Through the folder iterator, so that a folder inside a zip archive lists its members.
    Str pattern = ConSeparador(folder) + "*.*";
    TIteradorFitx it{TStringNomFitx(pattern.c_str())};
    std::vector<std::pair<Str, bool>> entries;
    while (it.Siguiente()) {
        Str name = it.actual.nom_fitx_ext();
        if (name == "." || name == "..") continue;
        entries.emplace_back(it.actual.nom_total(), it.is_folder);
    }
    // The entries are collected before any is appended, so that they can be sorted and a
    // sub-folder's contents land at the place of its name.
    std::sort(entries.begin(), entries.end());
    for (const auto& [p, is_folder] : entries) {
        if (!is_folder) {
            Inserta(out, p);
        } else if (recurse) {
            // With recurse set the folder itself is not appended, even when with_folders is set;
            // its files stand for it, and an empty folder leaves no trace.
            Lista_Carpeta(DString(p.c_str()), out, true, with_folders);
        } else if (with_folders) {
            Inserta(out, p);
        }
    }
    return true;
}

int TOrvanUtils::Find_Files_Rec(const TStringNomFitx& folder, const TStringNomFitx& name, VectorS<TStringNomFitx>& out,
                                int max_depth, bool skip_top) {
    VectorS<TStringNomFitx> entries;
    TStringNomFitx base(folder);
    base.Set_Final_Slash();
    Lista_Carpeta(DString(base.nom_total()), entries, false, true);
    DString wanted = Mayusculas(name.nom_total());
    int found = 0;
    // Set at the first hit, so that names differing only in case, such as "Map.txt" and "map.txt",
    // count once for the folder.
    bool matched = false;
    for (int i = 0; i < entries.Count(); ++i) {
        const TStringNomFitx& e = *entries[i];
        if (!EsCarpetaReal(e)) {
            if (matched || Mayusculas(e.nom_fitx_ext()) != wanted) continue;
            matched = true;
            if (skip_top) continue;
            Str p = Str(e.npath().c_str());
            if (p.empty() || !TStringNomFitx::EsSeparador(p.back())) p += TStringNomFitx::DirCarac();
            Inserta(out, p + name.nom_total());
            ++found;
        } else if (e.Obten_Num_Carpetas() < max_depth) {
            // The count covers the whole path and not the distance from the starting folder: with
            // max_depth 3 a sub-folder whose count is 2 is searched and one whose count is 3 is
            // not. skip_top is passed as false, as it applies to the first folder alone.
            found += Find_Files_Rec(e, name, out, max_depth, false);
        }
    }
    return found;
}

// There is no depth limit; the walk ends because links to folders are not entered. Sub-folders are
// walked at their place among the entries, so the pattern of a sub-folder can come before that of
// its parent.
int TOrvanUtils::Find_ExtFiles_Rec(const TStringNomFitx& folder, const TStringNomFitx& pattern,
                                   VectorS<TStringNomFitx>& out) {
    Str ext = pattern.extension();
    VectorS<TStringNomFitx> entries;
    TStringNomFitx base(folder);
    base.Set_Final_Slash();
    Lista_Carpeta(DString(base.nom_total()), entries, false, true);
    int found = 0;
    bool matched = false;
    for (int i = 0; i < entries.Count(); ++i) {
        const TStringNomFitx& e = *entries[i];
        if (EsCarpetaReal(e)) {
            found += Find_ExtFiles_Rec(e, pattern, out);
        } else if (!matched && Mayusculas(e.extension()) == Mayusculas(ext.c_str())) {
            matched = true;
            Inserta(out, Str(base.nom_total()) + "*." + ext);
            ++found;
        }
    }
    return found;
}

// list serves as a queue: it starts with the given folders and grows by the sub-folders met while
// it is walked, which gives the order level by level. For "/a;/b" with a sub-folder "/a/x" the
// order is "/a", "/b", "/a/x".
bool Guarda_Listado_Carpetas(const DString& folders, const DString& out_folder, const DString& out_name,
                             bool no_free_space, const char* t1, const char* t2, const char* t3, const char* t4,
                             const char* t5, const char* t6, const char* t7) {
    auto S = [](const char* t) { return t ? t : ""; };
    Str out_path = ConSeparador(out_folder) + out_name.c_str();
    TFicheroZVK f;
    if (!f.Abre(TStringNomFitx(out_path.c_str()), TFicheroZVK::kEscribe | TFicheroZVK::kTexto)) return false;

    // The folders in order, without empty words and exact duplicates; one folder per drive.
    std::vector<Str> list;
    std::vector<Str> drives;
    std::set<Str> drive_names;
    {
        Str all = folders.c_str();
        Str word;
        auto take = [&]() {
            // "/a;/b, /a" ends as "/a" and "/b": the blank after the comma yields an empty word
            // and the second "/a" is already in the list.
            if (!word.empty() && std::find(list.begin(), list.end(), word) == list.end()) {
                list.push_back(word);
                Str drive = TStringNomFitx(word.c_str()).Obten_Unidad().c_str();
                if (drive_names.insert(drive).second) drives.push_back(word);
            }
            word.clear();
        };
        for (char c : all) {
            if (c == ' ' || c == ';' || c == ',' || c == '\t')
                take();
            else
                word += c;
        }
        take();
    }
    const char* crlf = "\r\n";
    int64_t total_files = 0;
    int64_t total_bytes = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // A copy, since the push_back below can move the elements of list and would leave a
        // reference dangling. The loop goes by index for the same reason and reads the size anew
        // on every pass.
        Str folder = list[i];
        f << Printf("%s %s%s%s", S(t1), folder.c_str(), crlf, crlf).c_str();
        Str base = ConSeparador(DString(folder.c_str()));
        int64_t files = 0;
        int64_t bytes = 0;
        for (const orvan_platform::DirEntry& e : Entradas(base)) {
            if (e.is_dir) {
                f << Printf("                         %s                            %-s%s", "<DIR>", e.name.c_str(),
                            crlf)
                         .c_str();
                list.push_back(base + e.name);
                continue;
            }
            TTemps t;
            TFitxUtils::Fecha_Fichero(TStringNomFitx((base + e.name).c_str()), t);
            Str stamp = Printf("%02d-%02d-%d   %02d:%02d:%02d", t.dia, t.mes, t.anyo, t.hora, t.minuto,
                               static_cast<int>(t.segundos));
            f << Printf("%-22s %18s                 %-s%s", stamp.c_str(), Agrupado(e.size).c_str(), e.name.c_str(),
                        crlf)
                     .c_str();
            ++files;
            bytes += e.size;
        }
        f << Printf("              %s %-s     %s %-s%s%s", Agrupado(files).c_str(), S(t2), Agrupado(bytes).c_str(),
                    S(t3), crlf, crlf)
                 .c_str();
        total_files += files;
        total_bytes += bytes;
    }
    f << Printf("%s     %s%s", crlf, S(t4), crlf).c_str();
    f << Printf("              %s %s        %s %s%s", Agrupado(total_files).c_str(), S(t2),
                Agrupado(total_bytes).c_str(), S(t3), crlf)
             .c_str();
    f << Printf("              %s %s%s", Agrupado(static_cast<int64_t>(list.size())).c_str(), S(t7), crlf).c_str();
    if (!no_free_space) {
        for (const Str& d : drives) {
            int64_t kb = 0;
            TFitxUtils::Disk_Free(TStringNomFitx(d.c_str()), kb);
            Str drive = TStringNomFitx(d.c_str()).Obten_Unidad().c_str();
            // Disk_Free gives kilobytes, so 2 free kilobytes print as "2.048". When it fails it
            // leaves kb at 0 and the line shows 0.
            f << Printf("              %s%s%s   %s %s%s", S(t5), "=", drive.c_str(), Agrupado(kb * 1024).c_str(), S(t6),
                        crlf)
                     .c_str();
        }
    }
    // Tamanyo_Fichero opens the file anew, so the buffered text has to be written out first.
    f.Cierra();
    return TFitxUtils::Tamanyo_Fichero(TStringNomFitx(out_path.c_str())) > 0;
}

uint64_t GetFreePhysicalMemory() {
    return orvan_platform::AvailablePhysicalMemory();
}

DString Texto_Memoria_Libre(const char* text, uint64_t bytes) {
    Str line = Str("Free RAM ") + (text ? text : "");
    // With text "start" the line has 14 characters and gets 50 dots. A text that already reaches
    // the width is neither cut nor padded.
    while (line.size() < static_cast<size_t>(kAnchoLineaMemoria))
        line += '.';
    line += '=';
    line += std::to_string(bytes / 1024);
    line += "kb\n";
    return DString(line.c_str());
}

void RegistraMemoriaLibreDebug(const char* text) {
    RegistraComun(Texto_Memoria_Libre(text, GetFreePhysicalMemory()).c_str(), true);
}

TStringNomFitx Nuevo_Fichero_Temporal(const char* extension) {
    Temporales& t = Temp();
    std::lock_guard<std::mutex> guard(t.lock);
    // 0 means that the setting has not been read yet. The next line lifts a setting of 0 or less
    // to 1.
    if (t.counter == 0) t.counter = AjustesBase().num_temp();
    if (t.counter < 1) t.counter = 1;
    // The folder of the setting "Temporal" once the settings resolved it to a real folder; until
    // then (and for its unresolved default ".") the private temporary folder.
    DString folder = AjustesBase().Temporal();
    TStringNomFitx configured(folder.c_str());
    if (folder.IsEmpty() || !configured.Path_Absoluto() || !orvan_platform::IsDirectory(folder.c_str()))
        folder = TCarpetasConocidas::Ret_Path_Temp();
    if (folder.IsEmpty()) return TStringNomFitx();
    Str base = ConSeparador(folder);
    Str path;
    // Each name is made as a new file of our own in the private folder, so it cannot be taken by
    // anybody else between the choice and the use.
    for (int tries = 0;; ++tries) {
        if (tries == kIntentosTemporal) return TStringNomFitx();
        Str candidate = base + "TEMP" + std::to_string(t.counter) + "." + (extension ? extension : "");
        // Moves on before the outcome is known, so a name that already exists is passed over: if
        // "TEMP7.bmp" is taken, the next try is "TEMP8.bmp".
        ++t.counter;
        if (orvan_platform::CreateFileExclusive(candidate.c_str())) {
            path = candidate;
            break;
        }
    }
    // Stores the number after the one just used, so the next run goes on from there. When no file
    // could be made, this is not reached and the setting keeps its old value.
    AjustesBase().Pon_num_temp(t.counter);
    t.files.push_back(path);
    return TStringNomFitx(path.c_str());
}

void Borra_Fichero_De_Lista(const TStringNomFitx& path) {
    Temporales& t = Temp();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = std::find(t.files.begin(), t.files.end(), Str(path.nom_total()));
    if (it == t.files.end()) return;
    if (!orvan_platform::RemoveFile(it->c_str())) ++t.counter;
    // The entry goes even when the removal failed, so the file is no longer counted and not tried
    // again at exit.
    t.files.erase(it);
}

void Borra_Ficheros_Temporales() {
    Temporales& t = Temp();
    std::lock_guard<std::mutex> guard(t.lock);
    for (auto it = t.files.rbegin(); it != t.files.rend(); ++it)
        if (!orvan_platform::RemoveFile(it->c_str())) ++t.counter;
    t.files.clear();
}

int Num_Ficheros_Temporales() {
    Temporales& t = Temp();
    std::lock_guard<std::mutex> guard(t.lock);
    return static_cast<int>(t.files.size());
}

void Reinicia_Contador_Temporal() {
    Temporales& t = Temp();
    std::lock_guard<std::mutex> guard(t.lock);
    // The recorded files stay in the list and are still deleted later.
    t.counter = 0;
}
