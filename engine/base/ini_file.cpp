// TIniManager (see ini_file.h).
//
// Syntax as read:
//   - the text is read whole in text mode (byte-order mark and code page handled by the file);
//   - a line is a run of characters other than CR and LF; empty lines are skipped;
//   - a line is classified by its first character only: ';' comment; '[' a section header when a
//     ']' follows in the line (the name is what lies between, blanks included); anything else is a
//     key line of the latest section when it holds '=' after its first character;
//   - a key line matches key when it starts with key, then spaces, then '='; the value is the rest
//     of the line after '=' and any spaces: no quoting, escapes or trailing comments;
//   - only the first section of a name is ever consulted; within it, the first matching line.
#include "base/ini_file.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "base/buffered_file.h"
#include "base/file_name.h"
#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/threads.h"
#include "base/time_values.h"
#include "platform/file_system.h"

namespace {

using Str = std::string;

constexpr uint32_t kModoLeeTexto = TFicheroZVK::kLee | TFicheroZVK::kTexto;         // 0x9
constexpr uint32_t kModoEscribeTexto = TFicheroZVK::kEscribe | TFicheroZVK::kTexto; // 0xA
constexpr uint32_t kModoGuarda = kModoEscribeTexto | TFicheroZVK::kTemporal;        // 0x10A

bool EsSalto(char c) {
    return c == '\r' || c == '\n';
}

size_t FinLinea(const Str& t, size_t from) {
    while (from < t.size() && !EsSalto(t[from]))
        ++from;
    return from;
}

// Appends CR LF when the text does not end in a line break and cuts runs of more than four line
// breaks to four; true when a run at the very end was cut.
bool Normaliza(Str& t) {
    if (!t.empty() && !EsSalto(t.back())) t += "\r\n";
    bool cut_end = false;
    Str out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size();) {
        if (!EsSalto(t[i])) {
            out += t[i++];
            continue;
        }
        size_t j = i;
        while (j < t.size() && EsSalto(t[j]))
            ++j;
        size_t run = j - i;
        if (run > static_cast<size_t>(TIniManager::kMaxSaltosSeguidos)) {
            out.append(t, i, TIniManager::kMaxSaltosSeguidos);
            if (j == t.size()) cut_end = true;
        } else {
            out.append(t, i, run);
        }
        i = j;
    }
    t.swap(out);
    return cut_end;
}

void Analiza(const Str& t, std::vector<TSeccionIni>& sections) {
    sections.clear();
    for (size_t i = 0; i < t.size();) {
        if (EsSalto(t[i])) {
            ++i;
            continue;
        }
        size_t end = FinLinea(t, i);
        char first = t[i];
        if (first == '[') {
            size_t close = t.find(']', i);
            if (close != Str::npos && close < end) {
                TSeccionIni s;
                s.name = t.substr(i + 1, close - i - 1).c_str();
                s.position = static_cast<int>(i);
                sections.push_back(std::move(s));
            }
        } else if (first != ';' && !sections.empty()) {
            size_t eq = t.find('=', i + 1);
            if (eq != Str::npos && eq < end) sections.back().key_lines.push_back(static_cast<int>(i));
        }
        i = end;
    }
}

const TSeccionIni* BuscaSeccion(const std::vector<TSeccionIni>& sections, const char* name) {
    for (const TSeccionIni& s : sections)
        if (std::strcmp(s.name.c_str(), name) == 0) return &s;
    return nullptr;
}

// Where the value of a key line starts, or npos when the line is not one of key.
size_t InicioValor(const Str& t, size_t line, const Str& key, size_t* eq_at = nullptr) {
    if (t.compare(line, key.size(), key) != 0) return Str::npos;
    size_t p = line + key.size();
    while (p < t.size() && t[p] == ' ')
        ++p;
    if (p >= t.size() || t[p] != '=') return Str::npos;
    if (eq_at) *eq_at = p;
    ++p;
    while (p < t.size() && t[p] == ' ')
        ++p;
    return p;
}

// The key line of key in the section, as its index in key_lines; -1 when none.
int BuscaClave(const Str& t, const TSeccionIni& s, const Str& key) {
    for (size_t k = 0; k < s.key_lines.size(); ++k)
        if (InicioValor(t, static_cast<size_t>(s.key_lines[k]), key) != Str::npos) return static_cast<int>(k);
    return -1;
}

bool Busca(const Str& t, const std::vector<TSeccionIni>& sections, const char* section, const Str& key, DString& out) {
    const TSeccionIni* s = BuscaSeccion(sections, section);
    if (!s) return false;
    int k = BuscaClave(t, *s, key);
    if (k < 0) return false;
    size_t v = InicioValor(t, static_cast<size_t>(s->key_lines[static_cast<size_t>(k)]), key);
    out = t.substr(v, FinLinea(t, v) - v).c_str();
    return true;
}

// Every offset after at moves by delta.
void Desplaza(std::vector<TSeccionIni>& sections, int at, int delta, bool including_at) {
    for (TSeccionIni& s : sections) {
        if (s.position > at || (including_at && s.position == at)) s.position += delta;
        for (int& k : s.key_lines)
            if (k > at || (including_at && k == at)) k += delta;
    }
}

bool LeeTexto(const char* p, Str& out) {
    TFicheroZVK f;
    if (!f.Abre(TStringNomFitx(p), kModoLeeTexto)) return false;
    DString t;
    f.Lee_Todo_Str(t);
    f.Cierra();
    out = t.c_str();
    return true;
}

bool ClaveValida(const char* key) {
    if (!key || !*key || *key == ' ' || *key == '[' || *key == ';') return false;
    for (const char* c = key; *c; ++c)
        if (*c == '=' || EsSalto(*c)) return false;
    return true;
}

bool SeccionValida(const char* section) {
    if (!section) return false;
    for (const char* c = section; *c; ++c)
        if (*c == ']' || EsSalto(*c)) return false;
    return true;
}

} // namespace

TIniManager::TIniManager() : lock(std::make_unique<TCriticalSectionZVK>()) {
    last_write = Ahora();
}

TIniManager::~TIniManager() {
    Flush();
}

double TIniManager::Ahora() const {
    if (reloj) return reloj();
    TTempsUTC now;
    now.Set_Ahora();
    return now.Segs1970();
}

void TIniManager::SetReloj(double (*now)()) {
    TCriticalSectionZVKEntra guard(lock.get());
    reloj = now;
    last_write = Ahora();
}

DString TIniManager::Text() const {
    TCriticalSectionZVKEntra guard(lock.get());
    return DString(text.c_str());
}

namespace {

// A replacement copy holding nothing but blanks and a byte-order mark (none of the file's sections or
// lines); a copy that cannot be read counts as holding something, so that the rename decides as before.
bool CopiaVacia(const char* copy) {
    constexpr int64_t kMiraHasta = 1 << 20; // a copy longer than this is not looked at: it holds settings
    std::string bytes;
    if (orvan_platform::FileSizeOf(copy) > kMiraHasta || !orvan_platform::ReadWholeFile(copy, bytes, kMiraHasta))
        return false;
    for (unsigned char c : bytes)
        if (!std::isspace(c) && c != 0 && c != 0xEF && c != 0xBB && c != 0xBF && c != 0xFE && c != 0xFF) return false;
    return true;
}

} // namespace

bool TIniManager::Open(const char* p, const char* fallback) {
    TCriticalSectionZVKEntra guard(lock.get());
    path = p ? p : "";
    text.clear();
    default_text.clear();
    sections.clear();
    default_sections.clear();
    modified = false;

    // A replacement copy left by an interrupted save takes the file's place in one rename: the old
    // file stays until the copy is in place. A copy without a single setting was cut off before its
    // first line; it would wipe every setting, so it goes and the file stays.
    Str copy = Str(path.c_str()) + kSufijoReemplazo;
    TStringNomFitx user(path.c_str());
    if (TFitxUtils::Existe_Fichero(TStringNomFitx(copy.c_str()))) {
        if (CopiaVacia(copy.c_str())) {
            DString aviso("Empty replacement copy ");
            aviso << copy.c_str() << " ignored; " << path.c_str() << " kept";
            RegistraComun(aviso.c_str(), true);
            TFitxUtils::Delete_File(TStringNomFitx(copy.c_str()));
        } else {
            TFitxUtils::Move_File(TStringNomFitx(copy.c_str()), user);
        }
    }

    TStringNomFitx def(path.c_str());
    def.Cambia_Ext(kExtDefault);
    if (!TFitxUtils::Existe_Fichero(def)) TCarpetasConocidas::Set_Path_Exe(def);
    Str dt;
    bool have_default = LeeTexto(def.nom_total(), dt);

    opened = LeeTexto(path.c_str(), text);
    if (!opened) {
        text.clear();
        if (fallback && *fallback && LeeTexto(fallback, text)) {
            modified = true;
        } else {
            text.clear();
            TFicheroZVK f;
            if (!f.Abre(user, kModoEscribeTexto | (privado ? TFicheroZVK::kPrivado : 0))) return true;
            f.Cierra();
        }
    }
    if (Normaliza(text)) modified = true;
    Analiza(text, sections);
    if (have_default) {
        default_text = dt;
        Normaliza(default_text);
        Analiza(default_text, default_sections);
    }
    return true;
}

bool TIniManager::Recreate(const char* p, const char* fallback) {
    TCriticalSectionZVKEntra guard(lock.get());
    TStringNomFitx user(p ? p : "");
    if (TFitxUtils::Existe_Fichero(user)) TFitxUtils::Delete_File(user);
    return Open(p, fallback);
}

bool TIniManager::GetValue(DString& out, const char* section, const char* key) {
    if (!section || !key) return false;
    TCriticalSectionZVKEntra guard(lock.get());
    Str k = key;
    return Busca(text, sections, section, k, out) || Busca(default_text, default_sections, section, k, out);
}

bool TIniManager::SetValue(const char* section, const char* key, const char* value) {
    if (!SeccionValida(section) || !ClaveValida(key)) return false;
    Str v;
    for (const char* c = value ? value : ""; *c; ++c)
        if (!EsSalto(*c)) v += *c;
    Str k = key;
    TCriticalSectionZVKEntra guard(lock.get());

    TSeccionIni* s = nullptr;
    for (TSeccionIni& each : sections)
        if (std::strcmp(each.name.c_str(), section) == 0) {
            s = &each;
            break;
        }
    if (!s) {
        // A text that does not end in a line break gets one first, so the header starts a line.
        if (!text.empty() && !EsSalto(text.back())) text += "\r\n";
        TSeccionIni n;
        n.name = section;
        n.position = static_cast<int>(text.size());
        text += Str("[") + section + "]\r\n";
        n.key_lines.push_back(static_cast<int>(text.size()));
        text += k + "=" + v + "\r\n";
        sections.push_back(std::move(n));
        SetModified();
        return true;
    }
    int found = BuscaClave(text, *s, k);
    if (found < 0) {
        Str line = k + "=" + v + "\r\n";
        size_t index = static_cast<size_t>(s - sections.data());
        int at = index + 1 < sections.size() ? sections[index + 1].position : static_cast<int>(text.size());
        if (at == static_cast<int>(text.size()) && !text.empty() && !EsSalto(text.back())) {
            text += "\r\n";
            at = static_cast<int>(text.size());
        }
        text.insert(static_cast<size_t>(at), line);
        Desplaza(sections, at, static_cast<int>(line.size()), true);
        s->key_lines.push_back(at);
        SetModified();
        return true;
    }
    size_t start = static_cast<size_t>(s->key_lines[static_cast<size_t>(found)]);
    size_t value_at = InicioValor(text, start, k);
    size_t end = FinLinea(text, value_at);
    if (text.compare(value_at, end - value_at, v) == 0 && end - value_at == v.size()) return true;
    Str line = k + "=" + v;
    text.replace(start, end - start, line);
    int delta = static_cast<int>(line.size()) - static_cast<int>(end - start);
    if (delta != 0) Desplaza(sections, static_cast<int>(start), delta, false);
    SetModified();
    return true;
}

void TIniManager::SetModified() {
    TCriticalSectionZVKEntra guard(lock.get());
    modified = true;
    if (std::floor(last_write) < std::floor(Ahora()) - kSegundosEntreEscrituras) FlushLocked();
}

bool TIniManager::Flush() {
    TCriticalSectionZVKEntra guard(lock.get());
    return FlushLocked();
}

bool TIniManager::FlushLocked() {
    if (!modified) return true;
    if (path.IsEmpty()) return false;
    TFicheroZVK f;
    DString error;
    if (!f.Abre(TStringNomFitx(path.c_str()), kModoGuarda | (privado ? TFicheroZVK::kPrivado : 0), &error)) {
        Warning_Orvandal(kWarningAbrir, error.c_str(), 0);
        return false;
    }
    bool written = text.empty() || f.PonTokenBin(text.data(), static_cast<int32_t>(text.size()));
    DString close_error;
    // A copy that could not be written whole is thrown away; the old file stays.
    bool closed = f.CierraEx(written, &close_error);
    if (!written || !closed) {
        if (close_error.IsEmpty()) close_error = "Error writing ";
        if (!written) close_error << path.c_str();
        Warning_Orvandal(kWarningCerrar, close_error.c_str(), 0);
        return false;
    }
    modified = false;
    last_write = Ahora();
    return true;
}
