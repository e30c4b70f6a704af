// The registry text reader over our own registry file.
//
// Registry file: UTF-8 text, one item a line.
//   ; comment (also lines starting with '#')
//   [HKEY_LOCAL_MACHINE\Ident]      a key: root name, then the key path with '\' (or '/') separators
//   OrigName=Device model           a text value of the key above (the text runs to the end of line)
// Root names: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS. Key paths and value
// names are compared without regard to ASCII case, as the handheld's registry does; blanks around names
// are ignored. The file is read afresh on every call (the shell asks once at start).
#include "graphics/registry_text.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/known_folders.h"
#include "base/dustring.h"

namespace {

constexpr char kFicheroRegistro[] = "registry.ini";
// The registry file is small; a longer one is not read.
constexpr int64_t kMaxBytesRegistro = 1 << 20;

std::mutex lockFichero;
std::string ficheroRegistro;

const char* NombreRaiz(TClaveRaizRegistro root) {
    switch (root) {
    case kHKeyClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case kHKeyCurrentUser:
        return "HKEY_CURRENT_USER";
    case kHKeyLocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case kHKeyUsers:
        return "HKEY_USERS";
    default:
        return nullptr;
    }
}

std::string Recorta(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Upper case ASCII, '/' as '\', no leading, trailing or doubled separators.
std::string NormalizaClave(const std::string& s) {
    std::string out;
    for (char c : Recorta(s)) {
        if (c == '/') c = '\\';
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

std::string Mayusculas(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// One open key of the registry file: its values in file order.
struct TClaveAbierta {
    std::vector<std::pair<std::string, std::string>> valores; // upper-cased name, text
};

// Opens root\path: false when the file or the key is missing (the root alone always exists).
bool AbreClave(TClaveRaizRegistro root, const std::string& path, TClaveAbierta& key) {
    const char* rootName = NombreRaiz(root);
    if (!rootName) return false;
    std::string wanted = NormalizaClave(std::string(rootName) + "\\" + path);
    DString fileName = GetRegistroTextoFichero();
    TFicheroZVK file;
    if (!file.Abre(TStringNomFitx(fileName.c_str()), TFicheroZVK::kLee | TFicheroZVK::kBinario, nullptr))
        return path.empty() ? true : false;
    int64_t size = file.FileSize64();
    if (size < 0 || size > kMaxBytesRegistro) return false;
    std::string text(size_t(size), '\0');
    if (size > 0 && !file.LeeBytes(text.data(), int32_t(size))) return false;
    file.CierraEx(false);

    bool found = NormalizaClave(path).empty();
    bool inKey = found;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = Recorta(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            size_t close = line.rfind(']');
            std::string name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            inKey = NormalizaClave(name) == wanted;
            found = found || inKey;
            continue;
        }
        size_t eq = line.find('=');
        if (!inKey || eq == std::string::npos) continue;
        key.valores.emplace_back(Mayusculas(Recorta(line.substr(0, eq))), Recorta(line.substr(eq + 1)));
    }
    return found;
}

} // namespace

void SetRegistroTextoFichero(const char* path) {
    std::lock_guard<std::mutex> hold(lockFichero);
    ficheroRegistro = path ? path : "";
}

DString GetRegistroTextoFichero() {
    {
        std::lock_guard<std::mutex> hold(lockFichero);
        if (!ficheroRegistro.empty()) return DString(ficheroRegistro.c_str());
    }
    // The registry file lives in the program's data root.
    DString path = TCarpetasConocidas::Ret_Path_AppData();
    path << "/" << kFicheroRegistro;
    return path;
}

bool LeeRegistroTexto(TClaveRaizRegistro root, const DString& keyPath, const DString& valueName, DString& result) {
    TClaveAbierta key;
    if (!AbreClave(root, keyPath.c_str(), key)) return false;
    std::string name = Mayusculas(Recorta(valueName.c_str()));
    const std::string* text = nullptr;
    for (const auto& v : key.valores)
        if (v.first == name) text = &v.second;
    if (!text) return false;
    // The stored text is UTF-8; the result takes it in its own code page, as from the UTF-16 registry.
    DUString wide(text->c_str(), int(text->size()), TFicheroZVK::kCpUtf8);
    result.Lee_Unicode(wide.c_str() ? wide.c_str() : u"", -1);
    return true;
}
