// Settings file: keys through the ini manager once opened (in memory before), the list of bound
// settings and lookups by section and key. Profiles are in settings_profiles.cpp.
#include "settings/settings_file.h"

#include <algorithm>
#include <cstring>

#include "base/file_name.h"
#include "base/ini_file.h"
#include "base/known_folders.h"
#include "settings/typed_settings.h"
#include "settings/user_key.h"

namespace {
// Joins section and key with a newline, so "ab"+"c" and "a"+"bc" stay different keys of the map.
// Init splits at the first newline, so a section must not contain one. A null part counts as
// empty.
std::string Llave(const char* seccion, const char* clave) {
    std::string k(seccion ? seccion : "");
    k += '\n';
    k += clave ? clave : "";
    return k;
}
} // namespace

TConfiguracion::TConfiguracion(const char* nombre, int solo_memoria)
    : nombre_(nombre ? nombre : ""), solo_memoria_(solo_memoria) {
    vars_.reserve(100);
}

// The profile and the manager save their pending changes when they go.
TConfiguracion::~TConfiguracion() = default;

// An absolute name comes back without the data folder put before it, so this gives a usable path
// both before Init and after AbreFichero has stored the absolute form in nombre_.
std::string TConfiguracion::NombreAbsoluto() const {
    TStringNomFitx nombre(nombre_.c_str());
    if (!nombre.Path_Absoluto()) TCarpetasConocidas::Set_Path_AppData(nombre);
    return nombre.nom_total();
}

// Callers hold the file's lock, since nombre_ and ini_ are replaced here.
void TConfiguracion::AbreFichero(bool recrea, const char* alternativo) {
    nombre_ = NombreAbsoluto();
    // This has to come before the open below: a manager released later would save its pending
    // changes over a file the new one had already read or remade.
    ini_.reset(); // saves what the previous manager had pending
    auto ini = std::make_unique<TIniManager>();
    ini->SetPrivado(true);
    if (recrea)
        ini->Recreate(nombre_.c_str(), alternativo);
    else
        ini->Open(nombre_.c_str(), alternativo);
    ini_ = std::move(ini);
}

void TConfiguracion::Init() {
    if (solo_memoria_) return;
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    AbreFichero(false, nullptr);
    // What the program set before the file was open is not lost: it goes into the file.
    for (const auto& [llave, valor] : claves_) {
        // "Com\nDispositivos_Puertos" is cut at 3: section "Com", and the key from position 4 on.
        size_t corte = llave.find('\n');
        ini_->SetValue(llave.substr(0, corte).c_str(), llave.substr(corte + 1).c_str(), valor.c_str());
    }
    claves_.clear();
}

void TConfiguracion::ReInitElems(bool solo_perfil) {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    for (TvarConfig* v : vars_)
        if (!solo_perfil || v->PorPerfil()) v->ReInit();
}

// While the keys are still in memory, a missing key leaves valor as the caller had it.
bool TConfiguracion::GetPrivateProfileString2(DString& valor, const char* seccion, const char* clave) const {
    if (solo_memoria_ || !seccion || !clave) return false;
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    if (ini_) return ini_->GetValue(valor, seccion, clave);
    auto it = claves_.find(Llave(seccion, clave));
    if (it == claves_.end()) return false;
    valor = it->second.c_str();
    return true;
}

// A null value is stored as empty text; it does not remove the key.
void TConfiguracion::WritePrivateProfileString2(const char* seccion, const char* clave, const char* valor) {
    if (solo_memoria_ || !seccion || !clave) return;
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    if (ini_) {
        ini_->SetValue(seccion, clave, valor ? valor : "");
        return;
    }
    claves_[Llave(seccion, clave)] = valor ? valor : "";
}

// There is no fallback: a per-profile key missing from the loaded profile gives false even if this
// file has it. The profile object has a lock of its own, taken while this one is held.
bool TConfiguracion::LeeAjuste(const TvarConfig& v, DString& texto) {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    if (v.PorPerfil() && perfil_) return perfil_->GetPrivateProfileString2(texto, v.GetSeccion(), v.GetClau());
    return GetPrivateProfileString2(texto, v.GetSeccion(), v.GetClau());
}

// The choice of file must stay the same as in LeeAjuste, or a setting would not read back what it
// wrote.
void TConfiguracion::EscribeAjuste(const TvarConfig& v, const char* texto) {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    if (v.PorPerfil() && perfil_)
        perfil_->WritePrivateProfileString2(v.GetSeccion(), v.GetClau(), texto);
    else
        WritePrivateProfileString2(v.GetSeccion(), v.GetClau(), texto);
}

bool TConfiguracion::Flush() {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    // A file not yet opened counts as saved. The profile is flushed even when this file failed, so
    // one failure does not hold back the other's changes.
    bool ok = !ini_ || ini_->Flush();
    if (perfil_ && !perfil_->Flush()) ok = false;
    return ok;
}

bool TConfiguracion::Abierto() const {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    return ini_ != nullptr;
}

// front() relies on ClavesDescifrado never returning an empty list, which its last step ensures.
DString TConfiguracion::ClaveCifrado() {
    std::vector<DString> claves = ClavesDescifrado();
    return claves.front();
}

std::vector<DString> TConfiguracion::ClavesDescifrado() {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    std::vector<DString> claves;
    if (!solo_memoria_) {
        std::string nombre = NombreAbsoluto();
        // The per-user keys go by folder: "/data/app.ini" asks for those of "/data", and a name
        // without a separator for those of ".".
        size_t barra = nombre.find_last_of("/\\");
        const LlavesUsuario llaves = LlavesDeUsuario(barra == std::string::npos ? "." : nombre.substr(0, barra));
        if (!llaves.principal.empty()) claves.emplace_back(llaves.principal.c_str());
        for (const std::string& otra : llaves.otras)
            claves.emplace_back(otra.c_str());
    }
    DString anterior = ClaveAnterior();
    // On an empty list none_of is true, so a memory-only file still gets this one key. Otherwise
    // it goes last, and is left out when a user key equals it.
    if (std::none_of(claves.begin(), claves.end(), [&](const DString& c) { return c == anterior; }))
        claves.push_back(anterior);
    return claves;
}

DString TConfiguracion::ClaveAnterior() {
    // ClavesDescifrado calls this with the lock already held, which works because the lock is
    // recursive.
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    DString clave = ajuste_clave_ ? ajuste_clave_->d_str() : DString();
    // No key would leave every secret unenciphered: the built-in one stands in.
    if (clave.IsEmpty()) clave = kClaveAjustes;
    return clave;
}

std::string TConfiguracion::NombreEnAlmacen(const char* seccion, const char* clave) const {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    if (solo_memoria_) return std::string();
    // For example "setting:/data/app.ini:Com:Clave". The path is part of the name, so a file moved
    // to another folder looks for its items under other names.
    return "setting:" + NombreAbsoluto() + ":" + (seccion ? seccion : "") + ":" + (clave ? clave : "");
}

void TConfiguracion::SetAjusteClave(TstringConfig* clave) {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    ajuste_clave_ = clave;
}

// The list does not own its settings, so each must be unbound before it is destroyed. Binding
// order matters: Busca returns the first match.
void TConfiguracion::Vincula(TvarConfig* v) {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    vars_.push_back(v);
}

void TConfiguracion::Desvincula(TvarConfig* v) {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    // Without this, ClaveAnterior would read through a pointer to a setting that is gone; from
    // here on it uses kClaveAjustes.
    if (v == ajuste_clave_) ajuste_clave_ = nullptr;
    auto it = std::find(vars_.begin(), vars_.end(), v);
    if (it != vars_.end()) vars_.erase(it);
}

// Takes no lock itself: callers hold it for the search and for as long as they use the result, so
// that Desvincula cannot take the setting away meanwhile. Settings without a section or key are
// never matched.
TvarConfig* TConfiguracion::Busca(const char* seccion, const char* clave) const {
    if (!seccion || !clave) return nullptr;
    for (TvarConfig* v : vars_)
        if (v->GetSeccion() && v->GetClau() && std::strcmp(v->GetSeccion(), seccion) == 0 &&
            std::strcmp(v->GetClau(), clave) == 0)
            return v;
    return nullptr;
}

bool TConfiguracion::SetValorStr(const char* seccion, const char* clave, const char* texto) {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    TvarConfig* v = Busca(seccion, clave);
    if (!v) return false;
    // A null text is assigned as empty; the flag asks the setting to write the value to its file
    // too.
    v->SetValorStr(texto ? texto : "", true);
    return true;
}

bool TConfiguracion::GetValorStr(const char* seccion, const char* clave, DString& texto) {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    TvarConfig* v = Busca(seccion, clave);
    if (!v) return false;
    v->GetValorStr(texto);
    return true;
}

bool TConfiguracion::SetValorDefault(const char* seccion, const char* clave) {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    TvarConfig* v = Busca(seccion, clave);
    if (!v) return false;
    v->ResetValor();
    return true;
}

void TConfiguracion::SetByDefault(const DString& fichero_defectos) {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    // A copy: a setting may leave the list while it is reset (none does today).
    std::vector<TvarConfig*> vars = vars_;
    // Resetting comes first and marking unread second, so that the next use reads the file again
    // instead of keeping the default set here.
    for (TvarConfig* v : vars) {
        v->ResetValor();
        v->ReInit();
    }
    if (solo_memoria_) return;
    // Values still held from before Init would otherwise be copied into the remade file by a later
    // Init.
    claves_.clear();
    // Done after the resets, so that anything they write goes to the old manager and not into the
    // fresh file.
    AbreFichero(true, fichero_defectos.IsEmpty() ? nullptr : fichero_defectos.c_str());
}
