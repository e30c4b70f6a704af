// One settings file of the program: its keys by section, the typed settings bound to it and the file of
// the user profile chained to it. The program's table TConfig (config.h) derives from it; short-lived
// instances read a few keys of a profile file. Every typed setting reads and writes through it, from
// any thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/dstring.h"

class TvarConfig;
class TstringConfig;
class TIniManager;
class TStringNomFitx;

// A settings file. Until Init opens it, the keys are held in memory (the memory-only flag then only
// decides whether writes are kept); Init opens the file through an ini manager, writes into it what
// was set before, and from then on every read and write goes to the file (saved by the manager at
// most every 10 seconds, on Flush and at destruction). A memory-only file never touches the disk. The
// files are kept to their owner (mode 0600): they hold enciphered secrets.
//
// Profiles: LoadProfile chains a second settings file (the profile's data file beside the main one);
// the settings marked per-profile read and write there while it is loaded. The chained object has no
// settings of its own.
//
// Reads and writes of keys, the lazy reading of the bound settings and profile switches are
// serialised by one recursive lock per file, so settings may be read and assigned from any thread.
class TConfiguracion {
public:
    // The settings key under which enciphered text settings are stored ("TwoFish").
    static constexpr const char* kClaveAjustes = "Unknown token near header row. ";
    // Profile files: "gps" and the profile number as at least two digits, the templates' folder and
    // extensions.
    static constexpr const char* kFormatoPerfil = "%s%02d";
    static constexpr const char* kExtDefecto = "default";
    static constexpr const char* kExtPlantilla = "template";
    static constexpr const char* kCarpetaPlantillas = "profile_templates";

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
    // missing. The profile file is not consulted.
    bool GetPrivateProfileString2(DString& valor, const char* seccion, const char* clave) const;
    void WritePrivateProfileString2(const char* seccion, const char* clave, const char* valor);
    // Saves the pending changes of this file and of the profile file chained to it; false when one
    // could not be written (its changes stay pending).
    bool Flush();
    // Whether Init opened a file.
    bool Abierto() const;

    // ---- Profiles (settings_profiles.cpp) ----
    // Switches the user profile: the loaded one is saved and dropped; n >= 0 opens profile n's data
    // file (created when missing) and marks the per-profile settings unread. n < 0 loads none: the
    // per-profile settings keep their values and write to this file from then on.
    void LoadProfile(int n);
    // The number of the loaded profile, -1 when none.
    int ProfileLoaded() const;
    // Profile n's data file (beside this file), or with the flag its defaults file (the program
    // folder's when there is one, else the application-data folder's).
    void GetProfileFilename(int n, bool defecto, TStringNomFitx& fichero) const;
    // Profile n's template: the program folder's "profile_templates" folder.
    void GetProfileTemplateFilename(int n, TStringNomFitx& fichero) const;
    // Copies template t to profile n's defaults file unless that exists; false without the template.
    bool CreateProfile(int plantilla, int n);
    // Copies profile a's files to profile b when b has neither; false (nothing copied) when it has one.
    bool CloneProfileIfNew(int desde, int hasta);
    // Drops the loaded profile, then deletes profile n's data and defaults files (n >= 0).
    void DeleteProfile(int n);
    // True when at most one profile-selecting setting (TintConfigProfile) is bound.
    bool CheckOnly1ProfileConfig() const;

    // The first bound setting of that section and key (exact comparison): takes the text and writes
    // it / gives its value as text / returns to its default. False when none is bound.
    bool SetValorStr(const char* seccion, const char* clave, const char* texto);
    bool GetValorStr(const char* seccion, const char* clave, DString& texto);
    bool SetValorDefault(const char* seccion, const char* clave);

    // Factory settings: every bound setting takes its default and is marked unread, then the file is
    // deleted and remade from the defaults file (empty name: none), whose content is saved as the file
    // at the next save. Settings then read the new content at their next use.
    void SetByDefault(const DString& fichero_defectos);

    // The key new values of the enciphered text settings bound to this file are stored with: the per-user
    // key of the file's folder (user_key.h), kept apart from every settings file; for a memory-only file,
    // or when no per-user key can be had, the program's key (ClaveAnterior).
    DString ClaveCifrado();
    // The program's key, which values stored by earlier versions are enciphered with: the text of the key
    // setting when one is bound (TClaveConfig) and not empty, else kClaveAjustes.
    DString ClaveAnterior();
    // Every key a stored value may be enciphered with, ClaveCifrado first, each once.
    std::vector<DString> ClavesDescifrado();
    void SetAjusteClave(TstringConfig* clave);
    // The name of a setting's item in the desktop's secret store: the file's absolute name, the section and
    // the key, so that the data roots of one user keep apart. Empty for a memory-only file, which keeps none.
    std::string NombreEnAlmacen(const char* seccion, const char* clave) const;

    const char* Nombre() const { return nombre_.c_str(); }
    bool SoloMemoria() const { return solo_memoria_ != 0; }

    // ---- For the typed settings ----
    void Vincula(TvarConfig* v);
    void Desvincula(TvarConfig* v);
    const std::vector<TvarConfig*>& Vinculados() const { return vars_; }
    // The text of a setting's key where it lives: the profile file for a per-profile setting while a
    // profile is loaded, else this file. False when not found.
    bool LeeAjuste(const TvarConfig& v, DString& texto);
    // Writes a setting's text to where it reads it from.
    void EscribeAjuste(const TvarConfig& v, const char* texto);
    // The lock of this file: held around lazy reading and assignment of its settings.
    std::recursive_mutex& Cerrojo() const { return cerrojo_; }

private:
    TvarConfig* Busca(const char* seccion, const char* clave) const;
    // The name made absolute as Init keeps it.
    std::string NombreAbsoluto() const;
    // Opens (or with recrea deletes and reopens) the ini manager on the absolute name.
    void AbreFichero(bool recrea, const char* alternativo);
    // The loaded profile is saved and dropped.
    void DescargaPerfil();

    std::string nombre_;
    int solo_memoria_;
    std::vector<TvarConfig*> vars_;
    std::map<std::string, std::string> claves_; // before Init: "section\nkey" -> text
    std::unique_ptr<TIniManager> ini_;
    std::unique_ptr<TConfiguracion> perfil_;
    TstringConfig* ajuste_clave_ = nullptr;
    int num_perfil_ = -1;
    mutable std::recursive_mutex cerrojo_;
};
