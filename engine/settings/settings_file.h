// One settings file of the program: its keys by section and the typed settings bound to it. The
// program's table TConfig (config.h) derives from it. Every typed setting reads and writes through
// it, from any thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/dstring.h"

class TvarConfig;
class TIniManager;

// A settings file. Until Init opens it, the keys are held in memory (the memory-only flag then only
// decides whether writes are kept); Init opens the file through an ini manager, writes into it what
// was set before, and from then on every read and write goes to the file (saved by the manager at
// most every 10 seconds, on Flush and at destruction). A memory-only file never touches the disk.
// Reads and writes of keys and the lazy reading of the bound settings are serialised by one
// recursive lock per file, so settings may be read and assigned from any thread.
class TConfiguracion {
public:
    TConfiguracion(const char* nombre, int solo_memoria);
    virtual ~TConfiguracion();
    TConfiguracion(const TConfiguracion&) = delete;
    TConfiguracion& operator=(const TConfiguracion&) = delete;

    // Opens the file: a relative name is placed in the application-data folder and kept in that
    // absolute form; a missing file is created. Nothing for a memory-only file.
    virtual void Init();
    // Marks every bound setting unread (with the flag only the per-profile ones).
    virtual void ReInitElems(bool solo_perfil);

    // Raw text of a key (the file's defaults layer included); false when memory-only or the key is
    // missing.
    bool GetPrivateProfileString2(DString& valor, const char* seccion, const char* clave) const;
    void WritePrivateProfileString2(const char* seccion, const char* clave, const char* valor);
    // Saves the pending changes; false when the file could not be written (they stay pending).
    bool Flush();
    // Whether Init opened a file.
    bool Abierto() const;

    // The first bound setting of that section and key (exact comparison): takes the text and writes
    // it / gives its value as text / returns to its default. False when none is bound.
    bool SetValorStr(const char* seccion, const char* clave, const char* texto);
    bool GetValorStr(const char* seccion, const char* clave, DString& texto);
    bool SetValorDefault(const char* seccion, const char* clave);

    const char* Nombre() const { return nombre_.c_str(); }
    bool SoloMemoria() const { return solo_memoria_ != 0; }

    // Binding of typed settings (called by TvarConfig).
    void Vincula(TvarConfig* v);
    void Desvincula(TvarConfig* v);
    const std::vector<TvarConfig*>& Vinculados() const { return vars_; }

    // The lock of this file: held around lazy reading and assignment of its settings.
    std::recursive_mutex& Cerrojo() const { return cerrojo_; }

private:
    TvarConfig* Busca(const char* seccion, const char* clave) const;

    std::string nombre_;
    int solo_memoria_;
    std::vector<TvarConfig*> vars_;
    std::map<std::string, std::string> claves_; // before Init: "section\nkey" -> text
    std::unique_ptr<TIniManager> ini_;
    mutable std::recursive_mutex cerrojo_;
};
