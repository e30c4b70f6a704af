// One settings file of the program: its keys by section and the typed settings bound to it. The
// program's table TConfig (config.h) derives from it. Every typed setting reads and writes through
// it, from any thread.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/dstring.h"

class TvarConfig;

// A settings file. Until the ini manager backs it, the keys are held in memory (the memory-only
// flag then only decides whether writes are kept). Reads and writes of keys and the lazy reading of
// the bound settings are serialised by one recursive lock per file, so settings may be read and
// assigned from any thread.
class TConfiguracion {
public:
    TConfiguracion(const char* nombre, int solo_memoria);
    virtual ~TConfiguracion();
    TConfiguracion(const TConfiguracion&) = delete;
    TConfiguracion& operator=(const TConfiguracion&) = delete;

    virtual void Init();
    // Marks every bound setting unread (with the flag only the per-profile ones).
    virtual void ReInitElems(bool solo_perfil);

    // Raw text of a key; false when memory-only or the key is missing.
    bool GetPrivateProfileString2(DString& valor, const char* seccion, const char* clave) const;
    void WritePrivateProfileString2(const char* seccion, const char* clave, const char* valor);

    const char* Nombre() const { return nombre_.c_str(); }
    bool SoloMemoria() const { return solo_memoria_ != 0; }

    // Binding of typed settings (called by TvarConfig).
    void Vincula(TvarConfig* v);
    void Desvincula(TvarConfig* v);
    const std::vector<TvarConfig*>& Vinculados() const { return vars_; }

    // The lock of this file: held around lazy reading and assignment of its settings.
    std::recursive_mutex& Cerrojo() const { return cerrojo_; }

private:
    std::string nombre_;
    int solo_memoria_;
    std::vector<TvarConfig*> vars_;
    std::map<std::string, std::string> claves_; // "section\nkey" -> text
    mutable std::recursive_mutex cerrojo_;
};
