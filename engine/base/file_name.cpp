// Text operations of TStringNomFitx and its few file-system queries (through platform/file_system).
// Every operation works on a plain copy of the text and stores the result back, which keeps the
// string's code page and lets arguments point into the value itself.
#include "base/file_name.h"

#include <algorithm>
#include <string>

#include "platform/file_system.h"
#include "platform/program_dir.h"

namespace {

using Str = std::string;

bool IsSep(char c) {
    return TStringNomFitx::EsSeparador(c);
}

// Only A to Z are folded, so the result does not depend on the locale and bytes above 127, such as
// accented letters, must match exactly.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII case-insensitive equality; the two separators count as the same character.
bool SameIgnoringCase(const Str& a, const Str& b) {
    // Equal lengths are required first because the loop indexes b with a's positions.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsSep(a[i]) && IsSep(b[i])) continue;
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

bool StartsIgnoringCase(const Str& s, const Str& prefix) {
    return s.size() >= prefix.size() && SameIgnoringCase(s.substr(0, prefix.size()), prefix);
}

bool EndsIgnoringCase(const Str& s, const Str& suffix) {
    return s.size() >= suffix.size() && SameIgnoringCase(s.substr(s.size() - suffix.size()), suffix);
}

// Signed on purpose: -1 means no separator, so callers can take LastSep(s) + 1 as the start of the
// file name and get 0 for a bare name.
long LastSep(const Str& s) {
    for (long i = static_cast<long>(s.size()) - 1; i >= 0; --i)
        if (IsSep(s[i])) return i;
    return -1;
}

bool EndsInSep(const Str& s) {
    return !s.empty() && IsSep(s.back());
}

// The separator itself is dropped, so "/x" gives an empty folder just as "x" does, and "a/b/"
// gives "a/b".
Str Folder(const Str& s) {
    long p = LastSep(s);
    return p < 0 ? Str() : s.substr(0, p);
}

Str FileName(const Str& s) {
    return s.substr(LastSep(s) + 1);
}

// Looks for the dot in the last component only, so "a.b/c" has no extension. A name that starts
// with its only dot, ".cfg", has the extension "cfg", while BaseName returns it whole.
Str Extension(const Str& s) {
    Str name = FileName(s);
    size_t dot = name.rfind('.');
    return dot == Str::npos ? Str() : name.substr(dot + 1);
}

Str BaseName(const Str& s) {
    Str name = FileName(s);
    size_t dot = name.rfind('.');
    return (dot == Str::npos || dot == 0) ? name : name.substr(0, dot);
}

// Puts one separator between the parts: "a/" with "/b" gives "a/b". Only one leading separator of
// name is dropped, and an empty folder adds none.
Str JoinFolderName(const Str& folder, const Str& name) {
    Str v = folder;
    if (!v.empty() && !IsSep(v.back())) v += TStringNomFitx::DirCarac();
    v += (!name.empty() && IsSep(name[0])) ? name.substr(1) : name;
    return v;
}

Str StripOneTrailingSep(const Str& s) {
    return EndsInSep(s) ? s.substr(0, s.size() - 1) : s;
}

// Cuts the text at its last '.' when that '.' lies in the file name.
Str CutLastExtension(const Str& s) {
    // The last dot counts only after the last separator: "a.b/c" stays as it is and "a/b.c"
    // becomes "a/b". Unlike BaseName, a dot that opens the name is cut too, so "a/.cfg" becomes
    // "a/".
    size_t dot = s.rfind('.');
    long sep = LastSep(s);
    if (dot == Str::npos || static_cast<long>(dot) < sep) return s;
    return s.substr(0, dot);
}

// Splits a name into base and extension at its last '.' for the wildcard rule.
void SplitForWildcard(const Str& s, Str& base, Str& ext) {
    // Works on the whole text, folders included. Without a dot the extension is empty, and a text
    // that opens with its only dot is kept whole as base while the rest also serves as extension.
    size_t dot = s.rfind('.');
    base = (dot == Str::npos || dot == 0) ? s : s.substr(0, dot);
    ext = dot == Str::npos ? Str() : s.substr(dot + 1);
}

// Matches one base or extension against its half of the pattern. Only the first '*' is a wildcard;
// a later one, or a '?', must appear literally in the name.
bool MatchPart(const Str& p, const Str& t) {
    size_t star = p.find('*');
    if (star == Str::npos) return SameIgnoringCase(p, t);
    // A lone star accepts the empty text and texts with separators, so it has to be answered
    // before the separator test at the end.
    if (p == "*") return true;
    Str prefix = p.substr(0, star);
    Str suffix = p.substr(star + 1);
    // Keeps prefix and suffix from sharing characters: "ab*ba" needs at least four, so "aba" fails
    // although it starts with "ab" and ends with "ba".
    if (t.size() < prefix.size() + suffix.size()) return false;
    if (!StartsIgnoringCase(t, prefix) || !EndsIgnoringCase(t, suffix)) return false;
    // The star does not reach across folders: from its position to the end of the name there may
    // be no separator.
    return t.find_first_of("/\\", star) == Str::npos;
}

} // namespace

TStringNomFitx& TStringNomFitx::operator=(const TStringNomFitx& other) {
    if (this != &other) nom = other.nom;
    return *this;
}

TStringNomFitx& TStringNomFitx::operator=(const char* text) {
    // Null counts as the empty text. The copy is made before nom changes because text may be a
    // pointer that nom_fitx_ext() or extension() returned.
    Str copy = text ? text : "";
    nom = copy.c_str();
    return *this;
}

void TStringNomFitx::Vacia() {
    nom = "";
}

// ---- Parts ----

DString TStringNomFitx::npath() const {
    return DString(Folder(nom.c_str()).c_str());
}

// Cuts at the last sep exactly as given; here '/' and '\' are not interchangeable. Empty when sep
// does not occur.
DString TStringNomFitx::npath(char sep) const {
    Str s = nom.c_str();
    size_t p = s.rfind(sep);
    return DString(p == Str::npos ? "" : s.substr(0, p).c_str());
}

// The result points into nom's own text, so it must be used or copied before the value changes.
const char* TStringNomFitx::nom_fitx_ext() const {
    const char* s = nom.c_str();
    return s + (LastSep(s) + 1);
}

DString TStringNomFitx::nom_fitx_sinext() const {
    return DString(BaseName(nom.c_str()).c_str());
}

const char* TStringNomFitx::extension() const {
    const char* name = nom_fitx_ext();
    Str n = name;
    size_t dot = n.rfind('.');
    // Without a dot the pointer goes to the terminating zero: callers get an empty string, not
    // null, still inside nom's text.
    return dot == Str::npos ? name + n.size() : name + dot + 1;
}

// Extension of the folder that directly holds the last component. In "/a/b.zip/c.txt" last is 8,
// prev is 2 and the dot is at 4, which gives "zip".
DString TStringNomFitx::extension_intermedia() const {
    Str s = nom.c_str();
    long last = LastSep(s);
    // Without a separator, or with only one at position 0, there is no named folder; last - 1
    // would also turn into a search of the whole text when last is 0.
    if (last <= 0) return DString();
    long prev = LastSep(s.substr(0, last));
    size_t dot = s.rfind('.', last - 1);
    // The dot must belong to that folder and not to one further up: "/a.b/c/d" gives nothing.
    if (dot == Str::npos || static_cast<long>(dot) <= prev) return DString();
    return DString(s.substr(dot + 1, last - dot - 1).c_str());
}

// For a path into a container, the text before the first '!': "data.zip!/a/b.txt" gives
// "data.zip", and SubFile gives the matching "a/b.txt". Without a '!' the two fall back to the
// folder and the file name.
DString TStringNomFitx::MainFile() const {
    Str s = nom.c_str();
    size_t bang = s.find('!');
    if (bang == Str::npos) return npath();
    return DString(s.substr(0, bang).c_str());
}

const char* TStringNomFitx::SubFile() const {
    const char* s = nom.c_str();
    Str t = s;
    size_t bang = t.find('!');
    if (bang != Str::npos) {
        // The inner path starts after the first separator that follows the '!'. If there is none,
        // the file name is returned.
        size_t sep = t.find_first_of("/\\", bang);
        if (sep != Str::npos) return s + sep + 1;
    }
    return nom_fitx_ext();
}

DString TStringNomFitx::Obten_Unidad() const {
    Str s = nom.c_str();
    size_t colon = s.find(':');
    return DString(colon == Str::npos ? "" : s.substr(0, colon).c_str());
}

DString TStringNomFitx::ExtensionInet() const {
    Str s = nom.c_str();
    size_t q = s.find('?');
    if (q == Str::npos) return DString(extension());
    Str before = s.substr(0, q);
    size_t dot = before.rfind('.');
    return DString(dot == Str::npos ? "" : before.substr(dot + 1).c_str());
}

// The comparison ignores case and e carries no dot. Null or "" asks whether there is no extension.
bool TStringNomFitx::es_extension(const char* e) const {
    return SameIgnoringCase(extension(), e ? e : "");
}

bool TStringNomFitx::es_extension_intermedia(const char* e) const {
    return SameIgnoringCase(extension_intermedia().c_str(), e ? e : "");
}

TStringNomFitx TStringNomFitx::Obten_Carpeta() const {
    Str f = Folder(nom.c_str());
    if (!f.empty() && !IsSep(f.back())) f += DirCarac();
    return TStringNomFitx(f.c_str());
}

void TStringNomFitx::Separa_Path_Fitx(DString& folder, DString& name) const {
    Str s = nom.c_str();
    folder = Folder(s).c_str();
    name = FileName(s).c_str();
}

// Changes the value too: it loses one final separator. "/a/b/" becomes "/a/b", with name "b" and
// parent "/a/".
bool TStringNomFitx::Separa_Carpeta_Padre_y_Esta(TStringNomFitx& parent, DString& name) {
    Str s = nom.c_str();
    if (s.empty()) return false;
    // Has to be stored before Obten_Carpeta runs below; with the final separator still there, the
    // parent of "/a/b/" would come out as "/a/b/" itself.
    s = StripOneTrailingSep(s);
    *this = s.c_str();
    name = FileName(s).c_str();
    parent = Obten_Carpeta();
    return true;
}

// A final separator does not add a level, so "/a/b/" and "/a/b" both give 2.
int TStringNomFitx::GetDepthLevel() const {
    Str s = nom.c_str();
    int n = Obten_Num_Carpetas();
    return EndsInSep(s) ? n - 1 : n;
}

int TStringNomFitx::Obten_Num_Carpetas() const {
    int n = 0;
    for (const char* p = nom.c_str(); *p; ++p)
        if (IsSep(*p)) ++n;
    return n;
}

// ---- Changing the value ----

void TStringNomFitx::Set_Path_y_Fitx(const char* folder, const char* name) {
    *this = JoinFolderName(folder ? folder : "", name ? name : "").c_str();
}

// Replaces the folder and keeps the last component: "a/b.txt" with "/x" becomes "/x/b.txt".
void TStringNomFitx::Set_Path(const char* folder) {
    Str name = nom_fitx_ext();
    Set_Path_y_Fitx(folder, name.c_str());
}

// Without a separator LastSep(s) + 1 is 0, so nothing is kept in front and the whole value is
// replaced.
void TStringNomFitx::Set_nom_fitx_ext(const char* name) {
    Str s = nom.c_str();
    *this = (s.substr(0, LastSep(s) + 1) + (name ? name : "")).c_str();
}

// Keeps the folder and the last extension only: "a/b.tar.gz" with "c" becomes "a/c.gz".
void TStringNomFitx::Set_nom_fitx_sinext(const char* base) {
    Str s = nom.c_str();
    *this = (s.substr(0, LastSep(s) + 1) + (base ? base : "") + "." + Extension(s)).c_str();
}

// Inserts text between the base name and the last extension: "a/b.txt" with "_2" becomes
// "a/b_2.txt".
void TStringNomFitx::StrcatNom(const char* text) {
    Str s = nom.c_str();
    *this = (s.substr(0, LastSep(s) + 1) + BaseName(s) + (text ? text : "") + "." + Extension(s)).c_str();
}

// Takes the extension with or without its dot. Null or "" removes the current one, and a name that
// has none gets e appended.
void TStringNomFitx::Cambia_Ext(const char* e) {
    Str s = CutLastExtension(nom.c_str());
    Str ext = e ? e : "";
    if (!ext.empty() && ext[0] != '.') s += '.';
    s += ext;
    *this = s.c_str();
}

void TStringNomFitx::Elimina_Ultima_Extension() {
    *this = CutLastExtension(nom.c_str()).c_str();
}

void TStringNomFitx::Anyade_Ext_sinohay(const char* e) {
    Str s = nom.c_str();
    Str name = FileName(s);
    // A name without a dot gets the dot and e, a name ending in a dot gets e alone, and other
    // names are left alone. The search covers the file name only, so dots in folders do not
    // matter.
    if (name.find('.') == Str::npos)
        s += Str(".") + (e ? e : "");
    else if (name.back() == '.')
        s += e ? e : "";
    else
        return;
    *this = s.c_str();
}

void TStringNomFitx::Anyade_dir_sinotiene(const char* folder) {
    Str s = nom.c_str();
    // Any separator, even a leading or final one, counts as having a folder.
    if (LastSep(s) >= 0) return;
    Str f = folder ? folder : "";
    if (!f.empty() && !IsSep(f.back())) f += DirCarac();
    *this = (f + s).c_str();
}

void TStringNomFitx::Set_Final_Slash() {
    Str s = nom.c_str();
    // An empty value becomes a lone separator; Resta_Path relies on this.
    if (!EndsInSep(s)) *this = (s + DirCarac()).c_str();
}

void TStringNomFitx::Quita_Final_Slash() {
    *this = StripOneTrailingSep(nom.c_str()).c_str();
}

// A separator of either kind is written as DirCarac() and is skipped when the value already ends
// in one. Other characters are appended as they are.
TStringNomFitx& TStringNomFitx::operator<<(char c) {
    Str s = nom.c_str();
    if (IsSep(c)) {
        if (EndsInSep(s)) return *this;
        c = DirCarac();
    }
    *this = (s + c).c_str();
    return *this;
}

TStringNomFitx& TStringNomFitx::operator<<(const char* text) {
    Str t = text ? text : "";
    if (t.empty()) return *this;
    Str s = nom.c_str();
    // A separator is added when neither side brings one. An empty value does not count as ending
    // in one, so appending "a" to it gives "/a", not "a".
    if (!EndsInSep(s) && !IsSep(t[0])) s += DirCarac();
    *this = (s + t).c_str();
    return *this;
}

void TStringNomFitx::Arregla_dir_carac() {
    Set_dir_carac_linux();
}

void TStringNomFitx::Set_dir_carac_linux() {
    Str s = nom.c_str();
    for (char& c : s)
        if (c == '\\') c = '/';
    *this = s.c_str();
}

void TStringNomFitx::Filtra_Path_Special_Chars(int start) {
    Str s = nom.c_str();
    size_t p = s.find(":\\");
    if (p == Str::npos) p = s.find(":/");
    // A start below 6 moves past the first ":\" or ":/" so that the colon of a drive or scheme
    // survives: for "C:\a?b" it becomes 3 and the result is "C:\a b". A start of 6 or more is used
    // as given.
    if (p != Str::npos && start < 6) start = static_cast<int>(p + 2);
    if (start < 0) start = 0;
    // Characters are overwritten with a blank, not removed, so the length and the positions of the
    // rest do not change.
    for (size_t i = static_cast<size_t>(start); i < s.size(); ++i)
        if (Str("<>:|?*()").find(s[i]) != Str::npos) s[i] = ' ';
    *this = s.c_str();
}

// Splits a command line at the first blank outside quotes: "\"a b\" -x" leaves the value "a b" and
// params "-x". When there is nothing to split, params keeps its former content.
void TStringNomFitx::Separa_Parametros(DString& params) {
    Str s = nom.c_str();
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') quoted = !quoted;
        if (s[i] == ' ' && !quoted) {
            // A blank at position 0 ends the search without a split; the trimming below then
            // removes it.
            if (i > 0) {
                params = s.substr(i + 1).c_str();
                s.resize(i);
            }
            break;
        }
    }
    // Surrounding blanks go, a final quote goes, and a leading one too when the final one went.
    size_t b = s.find_first_not_of(' ');
    // A value of blanks only becomes empty here; the test for npos keeps substr from being called
    // with an invalid start.
    s = b == Str::npos ? Str() : s.substr(b, s.find_last_not_of(' ') - b + 1);
    if (!s.empty() && s.back() == '"') {
        s.pop_back();
        if (!s.empty() && s[0] == '"') s.erase(0, 1);
    }
    *this = s.c_str();
}

// ---- Relative and absolute paths ----

bool TStringNomFitx::Path_Absoluto() const {
    Str s = nom.c_str();
    if (s.empty()) return false;
    // A leading '$' counts as absolute, even on its own.
    if (s[0] == '$') return true;
    // Any other single character is relative, and that includes "/".
    if (s.size() == 1) return false;
    return s[1] == ':' || IsSep(s[0]) || s.find(':') != Str::npos;
}

// Applies a path to the value piece by piece. With keep_name the value is a file path whose last
// component stays: "/a/b/f.txt" with "../c" goes through "/a/f.txt" to "/a/c/f.txt". Without it
// the whole value is a folder, and the result of a move ends in a separator.
TStringNomFitx& TStringNomFitx::cd(const char* part, bool keep_name) {
    Str p = part ? part : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    // An absolute part replaces the folder instead of being appended. It is stored from part, not
    // from p, so its backslashes are kept.
    if (TStringNomFitx(p.c_str()).Path_Absoluto()) {
        if (keep_name) {
            Str name = nom_fitx_ext();
            Set_Path_y_Fitx(part, name.c_str());
        } else {
            *this = part;
        }
        return *this;
    }
    // Each piece goes through cd again. A piece holds no '/', so the recursion goes no deeper than
    // one level.
    if (p.find('/') != Str::npos) {
        size_t i = 0;
        while (i <= p.size()) {
            size_t j = p.find('/', i);
            if (j == Str::npos) j = p.size();
            // Empty pieces, from doubled or final separators, are skipped.
            if (j > i) cd(p.substr(i, j - i).c_str(), keep_name);
            i = j + 1;
        }
        return *this;
    }
    Str s = nom.c_str();
    Str folder = keep_name ? Folder(s) : s;
    Str name = keep_name ? FileName(s) : Str();
    if (p == ".") return *this;
    if (p == "..") {
        // The final separator goes first; otherwise going up from "/a/b/" would only remove that
        // separator and give "/a/b".
        Str f = StripOneTrailingSep(folder);
        long cut = LastSep(f);
        // With no separator left there is nothing to go up to, and the value stays: ".." on "a"
        // leaves "a".
        if (cut < 0) return *this;
        // Going up from a folder just below the root keeps the root.
        folder = cut == 0 ? Str(1, DirCarac()) : f.substr(0, cut);
    } else {
        // An empty folder gets no separator in front, so a first move to "a" from an empty value
        // gives the relative "a/".
        if (!folder.empty() && !IsSep(folder.back())) folder += DirCarac();
        folder += p;
    }
    if (keep_name) {
        Set_Path_y_Fitx(folder.c_str(), name.c_str());
    } else {
        if (!EndsInSep(folder)) folder += DirCarac();
        *this = folder.c_str();
    }
    return *this;
}

// Resolves a relative value against the folder of the file base. With base "/p/d/main.txt",
// "../q/x.txt" is first set to "/p/d/x.txt", and cd("../q") then moves it to "/p/q/x.txt".
// Absolute values are not touched.
void TStringNomFitx::Set_Path_del_Fitx(const TStringNomFitx& base) {
    if (Path_Absoluto()) return;
    Str s = nom.c_str();
    // Must be taken before the next call, which overwrites the value's own folder.
    Str rel = Folder(s);
    Set_Path_y_Fitx(Folder(base.nom_total()).c_str(), FileName(s).c_str());
    if (!rel.empty()) cd(rel.c_str(), true);
}

// Removes the leftmost "/../" together with the folder before it, then searches again: "/a/b/../c"
// has p at 4 and q at 2 and becomes "/a/c". Each pass shortens the text, so the loop ends. A final
// ".." without a separator after it is not matched.
void TStringNomFitx::Simplifica_Path_DirsDoblePuntos() {
    Str s = nom.c_str();
    for (;;) {
        size_t p = Str::npos;
        for (size_t i = 1; i + 3 < s.size(); ++i) {
            if (IsSep(s[i]) && s[i + 1] == '.' && s[i + 2] == '.' && IsSep(s[i + 3])) {
                p = i;
                break;
            }
        }
        if (p == Str::npos) break;
        Str left = s.substr(0, p);
        Str right = s.substr(p + 4);
        long q = LastSep(left);
        // Stops when the folder before the ".." has no separator in front, or only one at position
        // 0; "a/../b" and "/a/../b" stay as they are.
        if (q < 1) break;
        s = left.substr(0, q + 1) + right;
    }
    *this = s.c_str();
}

// Tells whether other lies below this folder, at any depth. len receives the folder's length
// without its final separator, also when the answer is false, but it is not set for an empty
// value.
bool TStringNomFitx::Es_Archivo_Hijo(const TStringNomFitx& other, int& len) const {
    Str s = nom.c_str();
    if (s.empty()) return false;
    s = StripOneTrailingSep(s);
    len = static_cast<int>(s.size());
    Str o = other.nom_total();
    // The character after the common part must be a separator, or "/a/b" would count as the parent
    // of "/a/bc". Requiring a longer text rules out the folder itself.
    return o.size() > s.size() && SameIgnoringCase(o.substr(0, s.size()), s) && IsSep(o[s.size()]);
}

bool TStringNomFitx::Resta_Path(const char* folder) {
    TStringNomFitx f(folder);
    // Lets an empty folder stand for the root: Es_Archivo_Hijo rejects an empty value but accepts
    // "/", which it strips to a length of 0.
    f.Set_Final_Slash();
    int len = 0;
    if (!f.Es_Archivo_Hijo(*this, len)) return false;
    // len excludes the separator, hence the + 1: removing "/a" from "/a/b/c" has len 2 and leaves
    // "b/c".
    Str s = nom.c_str();
    *this = s.substr(static_cast<size_t>(len) + 1).c_str();
    return true;
}

// Makes the value relative to the folder of the file other: "/p/q/x" against "/p/y" becomes "q/x".
// Folders are compared byte by byte here, so case and the kind of separator matter, unlike in
// Resta_Path.
bool TStringNomFitx::Quita_Path_ifposible(const TStringNomFitx& other) {
    if (!Path_Absoluto() || !other.Path_Absoluto()) return false;
    Str s = nom.c_str();
    Str mine = Folder(s);
    Str theirs = Folder(other.nom_total());
    if (mine == theirs) {
        *this = FileName(s).c_str();
        return true;
    }
    // Both folders end in a separator before the prefix test so that "/p" is not taken for a
    // parent of "/pq".
    if (!EndsInSep(mine)) mine += DirCarac();
    if (!EndsInSep(theirs)) theirs += DirCarac();
    if (theirs.size() < mine.size() && mine.compare(0, theirs.size(), theirs) == 0) {
        *this = s.substr(theirs.size()).c_str();
        return true;
    }
    return false;
}

// ---- Drives and volumes ----

char TStringNomFitx::Obten_Unidad_c() const {
    Str f = Folder(nom.c_str());
    return f.empty() ? 0 : f[0];
}

// First component of a path that starts with a separator: "/mnt/x" gives "mnt". A second separator
// is required, so "/mnt" alone gives nothing.
DString TStringNomFitx::Obten_Unidad_Typo() const {
    Str s = nom.c_str();
    if (s.empty() || !IsSep(s[0])) return DString();
    size_t next = s.find_first_of("/\\", 1);
    if (next == Str::npos) return DString();
    return DString(s.substr(1, next - 1).c_str());
}

DString TStringNomFitx::Obten_Unidad_Formateada(bool whole) const {
    if (whole) return nom;
    Str drive = Obten_Unidad().c_str();
    Str s = nom.c_str();
    // Only the first character before the colon is used. A value of one character is taken as a
    // drive letter by the next test, so "C" gives the same as "C:".
    if (!drive.empty()) return DString((Str(1, drive[0]) + ":" + DirCarac()).c_str());
    if (s.size() == 1) return DString((s + ":" + DirCarac()).c_str());
    return DString();
}

void TStringNomFitx::Quita_Unidad_Formateada() {
    Str f = Obten_Unidad_Formateada(false).c_str();
    Str s = nom.c_str();
    if (!f.empty() && s.find(f) != Str::npos) *this = s.substr(std::min(f.size(), s.size())).c_str();
}

int TStringNomFitx::Len_Unidad_Formateada() const {
    return Obten_Unidad_Formateada(false).strlen();
}

void TStringNomFitx::Set_Path_Volume(DString volume) {
    Str s = nom.c_str();
    Str v = Str(volume.c_str()) + ":";
    // The volume's colon is followed by a separator in either case: "a" and "/a" on volume "v"
    // both become "v:/a".
    if (s.empty() || !IsSep(s[0])) v += DirCarac();
    *this = (v + s).c_str();
}

bool TStringNomFitx::es_dir_raiz() const {
    Str s = nom.c_str();
    return s.size() <= 3 && s.size() >= 2 && s[1] == ':';
}

// ---- URLs ----

bool TStringNomFitx::Es_URL_http() const {
    // rfind with position 0 only tests the start of the text. The comparison is case-sensitive.
    Str s = nom.c_str();
    return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0;
}

// A local path becomes "file://" followed by the absolute path ("file:///home/x" for /home/x).
void TStringNomFitx::Codifica_file_url() {
    Set_dir_carac_linux();
    Str s = nom.c_str();
    *this = ((s.empty() || s[0] != '/') ? "file:///" + s : "file://" + s).c_str();
}

void TStringNomFitx::Descodifica_file_url() {
    Str s = nom.c_str();
    if (s.rfind("file:///", 0) != 0) return;
    *this = s.substr(7).c_str();
    Set_dir_carac_linux();
}

// ---- Comparisons ----

bool TStringNomFitx::operator==(const TStringNomFitx& other) const {
    // One final separator on either side is ignored, so "/a/" equals "/a".
    return SameIgnoringCase(StripOneTrailingSep(nom.c_str()), StripOneTrailingSep(other.nom_total()));
}

// A strict order for sorted lists: case-insensitive, separators equal, the empty value first.
bool TStringNomFitx::operator<(const TStringNomFitx& other) const {
    Str a = nom.c_str();
    Str b = other.nom_total();
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = IsSep(a[i]) ? '/' : Lower(a[i]);
        char y = IsSep(b[i]) ? '/' : Lower(b[i]);
        // Compared as unsigned so that bytes above 127 sort after ASCII whether or not char is
        // signed.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    // When one text is the beginning of the other, the shorter one goes first.
    return a.size() < b.size();
}

bool TStringNomFitx::Igual_A(const TStringNomFitx& other, bool exact) const {
    Str a = nom.c_str();
    Str b = other.nom_total();
    // Unless exact, a final separator makes no difference. Empty values get none, so "" does not
    // equal "/". Case is ignored in both modes.
    if (!exact) {
        if (!a.empty() && !EndsInSep(a)) a += '/';
        if (!b.empty() && !EndsInSep(b)) b += '/';
    }
    return SameIgnoringCase(a, b);
}

// ---- File system ----

bool TStringNomFitx::Verifica_Existencia_Carpeta(bool folder_part) const {
    Str p = folder_part ? Folder(nom.c_str()) : Str(nom.c_str());
    if (p.empty()) return false;
    return orvan_platform::IsDirectory(p.c_str());
}

bool TStringNomFitx::Quita_Solo_Lectura() const {
    // False also when the file was not read-only, so true means that the attribute was there and
    // has been cleared.
    if (!orvan_platform::IsReadOnly(nom.c_str())) return false;
    return orvan_platform::ClearReadOnly(nom.c_str());
}

// Adds up the files of the folder and, by recursion, of its subfolders. The recursion ends only if
// ListFolder leaves out "." and "..".
int64_t TStringNomFitx::Tamanyo_Directorio(TStringNomFitx& folder) {
    int64_t total = 0;
    Str base = folder.nom_total();
    orvan_platform::ListFolder(base.c_str(), [&](const char* name, bool is_dir, int64_t size) {
        TStringNomFitx child(base.c_str());
        child << name;
        if (is_dir)
            total += Tamanyo_Directorio(child);
        else
            total += size;
    });
    return total;
}

bool TStringNomFitx::SetTempFile() {
    Str path;
    // On failure the value keeps its former text.
    if (!orvan_platform::MakeTempFile(path, ".tmp")) return false;
    *this = path.c_str();
    return true;
}

bool TStringNomFitx::Set_Path_Exe() {
    Str dir = orvan_platform::Program_Data_Dir();
    if (dir.empty()) return false;
    Str name = nom_fitx_ext();
    Set_Path_y_Fitx(dir.c_str(), name.c_str());
    return true;
}

TStringNomFitx& TStringNomFitx::Set_Path_ExeD(const char* sub) {
    Str s = sub ? sub : "";
    // sub is applied only when the program's folder is known; the file name stays last, so "x.txt"
    // with "data" ends in "data/x.txt".
    if (Set_Path_Exe() && !s.empty()) cd(s.c_str(), true);
    return *this;
}

// ---- Wildcards ----

bool TStringNomFitx::TieneHotkeys() const {
    Str s = nom.c_str();
    size_t q = s.find('?');
    // q is the first '?', so a text that starts with one needs a '*' to count as a pattern.
    return s.find('*') != Str::npos || (q != Str::npos && q > 0);
}

// Base and extension must both match. "da*.txt" accepts "Data.TXT", and "*.*" accepts "readme"
// because a lone star takes an empty extension. The pattern "*" has an empty extension itself and
// so accepts only names without one.
bool Verifica_Pertenencia_Windcards(const DString& pattern, const DString& name) {
    Str pb, pe, nb, ne;
    SplitForWildcard(pattern.c_str(), pb, pe);
    SplitForWildcard(name.c_str(), nb, ne);
    return MatchPart(pb, nb) && MatchPart(pe, ne);
}
