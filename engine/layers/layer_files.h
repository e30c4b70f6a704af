// Layer files: the binary layer file ("*.qlayb", also embedded in vector maps) and the text layer
// blocks of map definition and layer-style files, read into the layer sets of layer_set.h; and the
// engine-wide shared list of layer files, main sets loaded once from a reference file and used by
// several maps with a reference count. The methods of the layers and sets that read and write these
// forms are defined in layer_files.cpp; the layout is described there.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "layers/layer_set.h"

class TFicheroZVK;
class TMonitorProc;

namespace capas_ficheros {
// The version the program writes, and the newest it reads.
inline constexpr int32_t kVersionActual = 18;
// The most layers one set block may hold.
inline constexpr uint32_t kMaxCapas = 100000;
// Sub-layer sets nested deeper than this fail a binary read ("Error: Layer file corrupted") and are
// passed over in a text block: no real layer tree comes near it.
inline constexpr int kProfundidadMaxima = 64;
// A layer block read from a stream is held in memory whole; larger blocks are refused.
inline constexpr int64_t kBloqueMaximo = 256 * 1024 * 1024;
// The error of a damaged block.
inline constexpr const char* kErrorCorrupto = "Error: Layer file corrupted";
// Saved but never shared: the personal POI layers.
inline constexpr const char* kFicheroPOIsPersonales = "PersonalPOIs.qlayb";
} // namespace capas_ficheros

// The main sets shared through reference files. The list owns its sets; a set stays listed until a
// purge after its count fell below 1.
using TListaCapasCompartidas = VectorP<TCapasPolilineasMain>;

// The engine's one shared list (capacity 4, growth 4), used on the thread that loads maps.
TListaCapasCompartidas& Capas_Compartidas();

// Loads the embedded layer block at the stream's position (inside the container file), sharing the
// outside layer file it names: a set already listed for that reference replaces the caller's set
// (which is deleted); else the reference file in the container's folder is read into the caller's set
// and the set is listed; else the embedded block is read. The stream ends after the block when true.
bool Carga_Capas_Compartidas(TListaCapasCompartidas& lista, TFicheroZVK& f, const TStringNomFitx& contenedor,
                             TCapasPolilineasMain*& conjunto, DString& error, const char* pack_iconos,
                             TMonitorProc* monitor);
// Stores a main set: to its own "*.qlayb" name, else to its reference file (listing the set unless it
// is the personal POI file), else nothing (it is saved inside its container) and true.
bool Graba_Capas_Compartidas(TListaCapasCompartidas& lista, TCapasPolilineasMain* conjunto, int version);
// One owner lets the set go: every entry of it lowers its count; at 0 it loses its parent. False when
// the set is not listed (the owner deletes it then).
bool Libera_Capas_Compartidas(TListaCapasCompartidas& lista, TCapasPolilineasMain* conjunto);
// Destroys the listed sets whose count fell below 1, from the last entry to the first.
void Purga_Capas_Compartidas(TListaCapasCompartidas& lista);
