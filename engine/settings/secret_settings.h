// Enciphered text settings and the setting that holds their key. Passwords and tokens of the online
// services live in them; the settings file only ever holds their enciphered form.
#pragma once

#include <string>

#include "settings/typed_settings.h"

// A secret text setting. Where the desktop's secret store runs, the text is an item of its own there and
// the settings file holds only kEnAlmacen; where none runs (or it refuses the text), the file holds the
// "TwoFish" form (hexadecimal of a random 16-byte vector and the enciphered blocks) under the owner's key
// (TConfiguracion::ClaveCifrado: the per-user key kept outside the settings files), so one text is stored
// differently every time. Either way a copy of the file alone gives nothing away; readers get the plain
// text. Existing forms are moved on first reading: a text that deciphers only under an older key of the
// owner (TConfiguracion::ClavesDescifrado: the program's own key of earlier versions) is written back
// under the current key, and any text that deciphers goes into the store where one runs. A stored text
// that does not decipher reads as empty and is dropped from memory; with migration allowed it is instead
// a value stored in clear by an older program, taken once as the plain text and stored as above, unless
// it has the enciphered form (then it was stored under a key this run does not have, and reads as empty).
// The marker of a text whose store does not answer reads as empty and stays, so that nothing is lost
// while the store is away. An empty text is stored empty (and its item removed). Thread-safe like every
// typed setting; the store's answer may keep the first reader waiting; the plain text never reaches a log.
class TCryptStringConfig : public TstringConfig {
public:
    TCryptStringConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                       const char* defecto, bool migra_texto_plano = false);

    const char* cc_str() override;
    using TstringConfig::operator=;
    void SetValorStr(const char* texto, bool escribe) override;
    // The text as it stands in the file (enciphered).
    DString Cifrado();
    // Stores the plain text again: in the secret store where one takes it, else enciphered under the owner's
    // current key (the key changed).
    void Recifra(const DString& plano);
    // Whether the settings file holds only the marker of an item in the secret store.
    bool EnAlmacen();

    // What the settings file holds for a text kept in the secret store. Not the enciphered form, so a reader
    // without the store takes it for a text that does not decipher.
    static constexpr const char* kEnAlmacen = "@secret-store";

protected:
    DString TextoActual() override;

private:
    // Deciphers the stored text into the plain-text cache once. Under both locks.
    void DecryptVal();
    // Puts the plain text into the secret store and the marker into the file; false (nothing changed)
    // without a store or when it refuses. Under both locks.
    bool GuardaEnAlmacen(const DString& plano);
    // The name of this setting's item in the secret store; empty without a settings file.
    std::string Item() const;
    DString plano_;
    bool descifrado_ = false;
    bool migra_;
};

// The setting that holds the program's key of the enciphered settings of its owner: the key of values
// stored by earlier versions, and of new ones where no per-user key can be had. Assigning a new key
// re-enciphers every enciphered setting of the owner in the same change, so that no stored secret is
// lost to a key it was not written with.
class TClaveConfig : public TstringConfig {
public:
    TClaveConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                 const char* defecto);
    ~TClaveConfig() override;
    using TstringConfig::operator=;
    void SetValorStr(const char* texto, bool escribe) override;
};
