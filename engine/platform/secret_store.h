// The desktop's secret store (the freedesktop Secret Service, through libsecret loaded on first use so
// that the program starts and runs without it) and the owner-only key file that stands in where no
// store runs. The settings keep the key of their enciphered values here (settings/user_key.h).
#pragma once

#include <functional>
#include <string>

namespace orvan_platform {

// What a secret store offers: looking one secret up by its name, keeping one under its name and removing
// it. The desktop's store answers through libsecret (items of the program's schema, with the program's name
// and the secret's name as attributes); tests put their own in its place.
struct SecretStoreOps {
    // True when the store can be used at all (a session bus and libsecret are there).
    std::function<bool()> available;
    // True with the secret in value when the store holds one under name.
    std::function<bool(const std::string& name, std::string& value)> lookup;
    // Keeps value under name (label: what the user's keyring manager shows); true when it was kept.
    std::function<bool(const std::string& name, const std::string& label, const std::string& value)> save;
    // Removes what the store holds under name; true when nothing is left there.
    std::function<bool(const std::string& name)> remove;
};

// The store in use: the desktop's unless SetSecretStore put another in its place. The desktop's is
// tried only with a session bus named in DBUS_SESSION_BUS_ADDRESS (never started for us) and a
// loadable libsecret; its calls wait for the store's answer, so they belong to start-up or a worker.
bool SecretStoreAvailable();
bool SecretStoreLookup(const std::string& name, std::string& value);
bool SecretStoreSave(const std::string& name, const std::string& label, const std::string& value);
bool SecretStoreRemove(const std::string& name);
// Puts ops in place of the desktop's store; null puts the desktop's back. For tests.
void SetSecretStore(const SecretStoreOps* ops);

// The key kept in path, a file of its owner alone (mode 0600) in a folder of its owner alone (0700,
// made when missing). An existing file is read (at most max_bytes) and, when group or others could
// read it, its mode is narrowed. A missing one is written with make()'s text and created exclusively,
// so that of two processes making it at once both end with the same key. False when there is no key
// to be had (unreadable, empty or too long file, a zero byte in the key, no folder, no write).
bool ReadOrMakeKeyFile(const std::string& path, size_t max_bytes, const std::function<std::string()>& make,
                       std::string& key);

} // namespace orvan_platform
