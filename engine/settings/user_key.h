// The per-user key of the enciphered settings (the secrets the desktop's secret store does not keep as items
// of their own): kept in that store where one runs, else in an owner-only file of the data root's private
// folder, never in the settings files themselves, so that a copy of a settings file alone gives no secret
// away. TConfiguracion::ClaveCifrado reads it.
#pragma once

#include <string>
#include <vector>

// The keys of the settings files of one folder. Any thread; each folder's keys are looked up once per
// process (the secret store may make the caller wait for its answer that once).
struct LlavesUsuario {
    // The key new values are enciphered with; empty when neither the store nor the file could give one.
    std::string principal;
    // Other keys of the same folder that values may have been stored with (a key file made while the
    // store was not running, or the other way round); read, never written with.
    std::vector<std::string> otras;
};

// The keys for settings files in folder (the folder of the main settings file). The key file is
// folder/private/settings.key; in the secret store the key is named after the folder.
LlavesUsuario LlavesDeUsuario(const std::string& folder);

// The key file of folder.
std::string FicheroLlaveUsuario(const std::string& folder);

// Forgets the keys looked up so far, as a new process would start. For tests.
void OlvidaLlavesUsuario();
