// The device's volumes as the file pages show them: the folders a user starts browsing from, each with a
// display name, listed at the device root ("\" or "/", a virtual folder). On this system they are the data
// root, the home folder and the storage cards (mounts under /media and /run/media). Used by the file
// dialog and the folder chooser of the program; the table is read afresh at every call, from any thread.
#pragma once

#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"

struct TVolumen {
    DString nombre; // the display name: the folder's own name
    DString ruta;   // the folder, without a trailing separator
};

// The volumes, in this order: data root, home folder, storage cards; only existing folders, each once.
std::vector<TVolumen> Volumenes();
// Test-only setting: the volumes become exactly these folders (their names their last components); null
// gives the system's back.
void SetVolumenesPrueba(const std::vector<std::string>* rutas);
// The volume that holds the path, the deepest one when volumes nest (the path may be the volume's folder
// itself); false when none does.
bool VolumenDe(const TStringNomFitx& ruta, TVolumen& volumen);
// Whether the path names the device root: empty, "\" or "/".
bool EsRaizDispositivo(const TStringNomFitx& ruta);
// The folder above: "\" (the device root) above every volume's own folder and above the file system's root;
// the root stays the root. A trailing separator on the folder is ignored; the answer has one.
DString CarpetaSuperior(const TStringNomFitx& carpeta);
// The components of a path below its volume: the volume's folder first (or, outside every volume, the
// file system's first folder), then each folder name; the device root has none.
std::vector<DString> ComponentesVolumen(const TStringNomFitx& ruta);
