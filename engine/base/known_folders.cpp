// Known-folder table, short user forms, the "$(OrvandalApp)" macro and temporary names (see
// known_folders.h).
#include "base/known_folders.h"

#include <mutex>
#include <string>

#include "base/digest.h"
#include "base/system_helpers.h"
#include "base/vectors.h"
#include "platform/file_system.h"
#include "platform/known_folders_platform.h"

namespace {

using Str = std::string;

// Bytes of the MD5 digest that name a hashed temporary file.
constexpr int kBytesHashNombre = 10;

// An empty string stands for an entry that is not set, and the methods below test for just that.
// app_data is a folder given from outside and wins over data_root, which is filled only after the
// platform layer has prepared the folder.
struct Tabla {
    Str exe;
    Str app_data;
    Str main_app;
    Str docs;
    Str temp;
    bool exe_buscado = false;
    Str data_root; // the data root once prepared
};

Tabla& T() {
    static Tabla t;
    return t;
}

// The entries filled on first use may be asked for from several threads at once; the rest of the
// table is set during start-up only.
std::mutex& LockPrimerUso() {
    // The mutex is not recursive: code that holds it must not call Ret_Path_AppData or
    // Set_Path_Exe, which lock it themselves.
    static std::mutex m;
    return m;
}

// Only A to Z are folded, without the locale, so the bytes of accented UTF-8 letters must match
// exactly.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// An empty prefix matches nothing, so a folder that is not set never shortens a path. Two
// separators count as equal even when they are different characters.
bool StartsNoCase(const Str& s, const Str& prefix) {
    if (prefix.empty() || s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i], b = prefix[i];
        if (TStringNomFitx::EsSeparador(a) && TStringNomFitx::EsSeparador(b)) continue;
        if (LowerAscii(a) != LowerAscii(b)) return false;
    }
    return true;
}

// Null is taken as an empty path. The ".." parts are resolved first, so that the folder is cut
// from the simplified path.
Str FolderPart(const char* path) {
    TStringNomFitx f(path ? path : "");
    f.Simplifica_Path_DirsDoblePuntos();
    return f.npath().c_str();
}

// Places the value's file name into folder.
void Coloca(TStringNomFitx& f, const Str& folder) {
    // The name is copied out first because f is both the source of the name and the target of the
    // change.
    Str name = f.nom_fitx_ext();
    f.Set_Path_y_Fitx(folder.c_str(), name.c_str());
}

// The search goes on behind the inserted text, so a replacement that contains the searched text
// cannot loop: "a" to "aa" turns "aba" into "aabaa". An empty search text would match at each
// position without end, hence the early return.
void ReplaceAll(Str& s, const Str& from, const Str& to) {
    if (from.empty()) return;
    for (size_t at = s.find(from); at != Str::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

} // namespace

void TCarpetasConocidas::Set_this_Path_Exe(const char* path) {
    T().exe = FolderPart(path);
    T().exe_buscado = true;
}

void TCarpetasConocidas::Set_this_Path_de_AppData(const char* folder) {
    T().app_data = folder ? folder : "";
}

void TCarpetasConocidas::Set_this_Path_Main_App(const char* folder) {
    T().main_app = folder ? folder : "";
}

void TCarpetasConocidas::Set_this_Path_MyDocuments(const char* folder) {
    Str s = folder ? folder : "";
    // Without its final separator the folder leaves that separator in the rest of a shortened
    // path: "/home/u/docs/" is kept as "/home/u/docs", and "/home/u/docs/a.txt" becomes
    // "Docs/a.txt". Folders of up to four characters, such as "C:\", are kept as given.
    if (s.size() > 4 && TStringNomFitx::EsSeparador(s.back())) s.pop_back();
    T().docs = s;
}

void TCarpetasConocidas::Set_this_Path_Temp(const char* folder) {
    T().temp = folder ? folder : "";
}

void TCarpetasConocidas::DeleteGlobals() {
    // Pointers handed out by RetPathExe are invalid after this, and the data root is prepared
    // again on its next use.
    T() = Tabla();
}

DString TCarpetasConocidas::Busca_Path_Exe() {
    Str dir = orvan_platform::InstalledFolder();
    if (dir.empty()) return DString();
    TStringNomFitx f(dir.c_str());
    f.Simplifica_Path_DirsDoblePuntos();
    Str s = f.nom_total();
    // A folder named as "x/." loses its final separator and dot.
    if (s.size() > 2 && s.back() == '.' && TStringNomFitx::EsSeparador(s[s.size() - 2])) s.resize(s.size() - 2);
    // One character is left in place, so the root folder "/" does not become empty.
    while (s.size() > 1 && TStringNomFitx::EsSeparador(s.back()))
        s.pop_back();
    return DString(s.c_str());
}

DString TCarpetasConocidas::Ret_Path_Exe() {
    return DString(T().exe.c_str());
}

const char* TCarpetasConocidas::RetPathExe() {
    // Points into the table: valid only until the program folder entry is changed or cleared.
    return T().exe.c_str();
}

// A folder that was set is returned without locking. Otherwise the lock lets one thread prepare
// the data root while others wait. When preparing fails, data_root stays empty, the result is
// empty and the next call tries again.
DString TCarpetasConocidas::Ret_Path_AppData() {
    Tabla& t = T();
    if (!t.app_data.empty()) return DString(t.app_data.c_str());
    std::lock_guard<std::mutex> guard(LockPrimerUso());
    if (t.data_root.empty()) {
        Str root = orvan_platform::DataRootFolder();
        TStringNomFitx defaults(orvan_platform::InstalledFolder().c_str());
        defaults.cd(kCarpetaDefaults, false);
        if (orvan_platform::PrepareDataRoot(root, defaults.nom_total())) t.data_root = root;
    }
    return DString(t.data_root.c_str());
}

DString TCarpetasConocidas::Ret_Path_AppMain() {
    return DString(T().main_app.c_str());
}

DString TCarpetasConocidas::Ret_Path_Temp() {
    if (!T().temp.empty()) return DString(T().temp.c_str());
    return DString(orvan_platform::PrivateTempFolder().c_str());
}

// Both outputs are written even when the result is false; folder is then empty.
bool TCarpetasConocidas::GetMyDocsPath(DString& folder, DString& short_name) {
    folder = T().docs.c_str();
    short_name = kCortoDocs;
    return !T().docs.empty();
}

bool TCarpetasConocidas::Set_Path_Exe(TStringNomFitx& f) {
    Tabla& t = T();
    // Held during the search and the store, so the entry is filled once. Busca_Path_Exe does not
    // take this lock and can be called here.
    std::lock_guard<std::mutex> guard(LockPrimerUso());
    if (t.exe.empty()) {
        DString found = Busca_Path_Exe();
        if (found.IsEmpty()) return false;
        t.exe = found.c_str();
        t.exe_buscado = true;
    }
    Coloca(f, t.exe);
    return true;
}

// Searches at each call and ignores a folder set with Set_this_Path_Exe; it neither reads nor
// writes the table, so it needs no lock.
bool TCarpetasConocidas::Set_Path_ExeF(TStringNomFitx& f) {
    DString found = Busca_Path_Exe();
    if (found.IsEmpty()) return false;
    Coloca(f, found.c_str());
    return true;
}

TStringNomFitx& TCarpetasConocidas::Set_Path_ExeD(TStringNomFitx& f, const char* sub) {
    if (Set_Path_Exe(f) && sub && *sub) f.cd(sub, true);
    return f;
}

bool TCarpetasConocidas::Set_Path_AppData(TStringNomFitx& f) {
    DString folder = Ret_Path_AppData();
    // Without a data root the file goes to the program folder. Ret_Path_AppData has released the
    // lock by now, so Set_Path_Exe can take it.
    if (folder.IsEmpty()) return Set_Path_Exe(f);
    Coloca(f, folder.c_str());
    return true;
}

void TCarpetasConocidas::Set_Path_Temp(TStringNomFitx& f) {
    DString folder = Ret_Path_Temp();
    if (!folder.IsEmpty()) {
        Coloca(f, folder.c_str());
        return;
    }
    // With no temporary folder at hand, a "temp" folder below the application data is used.
    Set_Path_AppData(f);
    f.cd("temp", true);
}

void TCarpetasConocidas::Set_Path_Docs(TStringNomFitx& f) {
    // The documents entry of the value's own is never set: only the file name stays.
    Str name = f.nom_fitx_ext();
    f = name.c_str();
}

// The match is made character by character, so the prefix length also counts in s: with folder
// "/home/u" and short name "Docs", "/HOME/u/a.txt" becomes "Docs/a.txt". On false, f is unchanged.
bool TCarpetasConocidas::ReducePath(TStringNomFitx& f, bool, const DString& folder, const char* short_name) {
    if (!short_name || !*short_name || folder.IsEmpty()) return false;
    Str s = f.nom_total();
    Str prefix = folder.c_str();
    if (!StartsNoCase(s, prefix)) return false;
    f = (Str(short_name) + s.substr(prefix.size())).c_str();
    return true;
}

bool TCarpetasConocidas::ReducePathMyDocs(TStringNomFitx& f, bool unused) {
    return ReducePath(f, unused, DString(T().docs.c_str()), kCortoDocs);
}

// The first matching folder wins, so the order decides when one lies inside another: a temporary
// folder below the documents folder gives a "Docs" path.
bool TCarpetasConocidas::ReducePathUser(TStringNomFitx& f, bool unused) {
    const Tabla& t = T();
    if (ReducePath(f, unused, DString(t.docs.c_str()), kCortoDocs)) return true;
    if (ReducePath(f, unused, DString(t.temp.c_str()), kCortoTemp)) return true;
    if (ReducePath(f, unused, DString(t.main_app.c_str()), kCortoApp)) return true;
    return ReducePath(f, unused, DString(t.exe.c_str()), kCortoExe);
}

namespace {

// The reverse of ReducePath: "docs/a.txt" with folder "/home/u" becomes "/home/u/a.txt". A folder
// that is not set gives false and leaves f as it was, so ExpandePathUser goes on to the next short
// name.
bool Expande(TStringNomFitx& f, const char* short_name, const Str& folder) {
    if (folder.empty()) return false;
    Str s = f.nom_total();
    if (!StartsNoCase(s, short_name)) return false;
    f = (folder + s.substr(std::char_traits<char>::length(short_name))).c_str();
    return true;
}

} // namespace

bool TCarpetasConocidas::ExpandePathMyDocs(TStringNomFitx& f, bool) {
    return Expande(f, kCortoDocs, T().docs);
}

bool TCarpetasConocidas::ExpandePathUser(TStringNomFitx& f, bool) {
    const Tabla& t = T();
    return Expande(f, kCortoDocs, t.docs) || Expande(f, kCortoTemp, t.temp) || Expande(f, kCortoApp, t.main_app) ||
           Expande(f, kCortoExe, t.exe);
}

// Unlike the short forms, this replaces each occurrence, not just a prefix, and case must match.
// With main folder "/opt/orv", "/opt/orv/a.txt" becomes "$(OrvandalApp)/a.txt".
void TCarpetasConocidas::CodificaNomFitx(TStringNomFitx& f) {
    if (T().main_app.empty()) return;
    Str s = f.nom_total();
    ReplaceAll(s, T().main_app, kMacroApp);
    f = s.c_str();
}

void TCarpetasConocidas::DescodificaNomFitx(TStringNomFitx& f) {
    // With no main folder set the macro stays in the path; replacing it with an empty text would
    // lose the reference.
    if (T().main_app.empty()) return;
    Str s = f.nom_total();
    ReplaceAll(s, kMacroApp, T().main_app);
    f = s.c_str();
}

// The unique name comes from a temporary file, which is removed again so that its name, less the
// extension, can serve as a folder name.
bool TCarpetasConocidas::SetTempPath(TStringNomFitx& f) {
    if (!f.SetTempFile()) return false;
    orvan_platform::RemoveFile(f.nom_total());
    f.Elimina_Ultima_Extension();
    f.Set_Final_Slash();
    return true;
}

bool TCarpetasConocidas::SetTempHashFile(TStringNomFitx& f, const DString& text) {
    if (!f.SetTempFile()) return false;
    // The private folder is ours alone, so a name derived from the text cannot be taken over by
    // another user; the file made to find the folder is dropped again.
    orvan_platform::RemoveFile(f.nom_total());
    uint8_t digest[17];
    TMd5::Calcula(text.c_str(), text.strlen(), digest);
    DString name;
    // Only the first kBytesHashNombre bytes of the digest go into the name.
    Codifica_Texto32(digest, name, kBytesHashNombre);
    f.Set_nom_fitx_sinext(name.c_str());
    return true;
}

bool TCarpetasConocidas::GetDrives(VectorS<DString>& out) {
    TFindDataFlashCard fd;
    std::unique_ptr<TBusquedaFlashCard> search = ShellFindFirstFlashCard(fd);
    // A null search means that there are no cards, which is no error: out stays as it was.
    if (!search) return true;
    // The first search call has already filled fd, so the path is taken before the next card is
    // asked for.
    do {
        DString path(fd.ruta);
        out.Inserta(&path);
    } while (ShellFindNextFlashCard(search.get(), fd));
    return true;
}
