// Enciphered text settings and the setting that holds their key. Passwords and tokens of the online
// services live in them; the settings file only ever holds their enciphered form.
#pragma once

#include "settings/typed_settings.h"

// A text setting stored enciphered: the file holds the "TwoFish" form (hexadecimal of a random 16-byte
// vector and the enciphered blocks) under the owner's key (TConfiguracion::ClaveCifrado: the per-user key
// kept outside the settings files), so one text is stored differently every time and a copy of the file
// alone gives nothing away; readers get the plain text. A stored text that deciphers only under an older
// key of the owner (TConfiguracion::ClavesDescifrado: the program's own key of earlier versions) is
// written back under the current key on first reading. A stored text that does not decipher reads as
// empty and is dropped from memory; with migration allowed it is instead a value stored in clear by an
// older program, taken once as the plain text and written back enciphered, unless it has the enciphered
// form (then it was stored under a key this run does not have, and reads as empty). An empty text is stored
// empty. Thread-safe like every typed setting; the plain text never reaches a log.
class TCryptStringConfig : public TstringConfig {
public:
    TCryptStringConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                       const char* defecto, bool migra_texto_plano = false);

    const char* cc_str() override;
    using TstringConfig::operator=;
    void SetValorStr(const char* texto, bool escribe) override;
    // The text as it stands in the file (enciphered).
    DString Cifrado();
    // Enciphers the plain text again under the owner's current key and writes it (the key changed).
    void Recifra(const DString& plano);

protected:
    DString TextoActual() override;

private:
    // Deciphers the stored text into the plain-text cache once. Under both locks.
    void DecryptVal();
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
