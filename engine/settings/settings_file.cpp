// Settings file: keys in memory and the list of bound settings.
#include "settings/settings_file.h"

#include <algorithm>

#include "settings/typed_settings.h"

namespace {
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

TConfiguracion::~TConfiguracion() = default;

void TConfiguracion::Init() {}

void TConfiguracion::ReInitElems(bool solo_perfil) {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    for (TvarConfig* v : vars_)
        if (!solo_perfil || v->PorPerfil()) v->ReInit();
}

bool TConfiguracion::GetPrivateProfileString2(DString& valor, const char* seccion, const char* clave) const {
    if (solo_memoria_) return false;
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    auto it = claves_.find(Llave(seccion, clave));
    if (it == claves_.end()) return false;
    valor = it->second.c_str();
    return true;
}

void TConfiguracion::WritePrivateProfileString2(const char* seccion, const char* clave, const char* valor) {
    if (solo_memoria_) return;
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    claves_[Llave(seccion, clave)] = valor ? valor : "";
}

void TConfiguracion::Vincula(TvarConfig* v) {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    vars_.push_back(v);
}

void TConfiguracion::Desvincula(TvarConfig* v) {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    auto it = std::find(vars_.begin(), vars_.end(), v);
    if (it != vars_.end()) vars_.erase(it);
}
