// The catalogue of supported file types from which every file chooser is prepared: a caller names a file
// kind (tracks, maps, waypoints, workspaces...), Datos_Tipo_Fichero fills a table of the types of that
// kind with the chooser's filter text, default extension and start folder, and the same table later says
// which type a chosen file is. Also the engine's file request PideNombreFichero, which shows the
// application's chooser through a hook and remembers the folder picked per kind.
//
// Users: the element saver and the track and route code, the engine facade's open-data queries, the
// application's choosers. Format plug-ins (type code 20000) are not loaded by this engine yet, so the
// plug-in steps of the kinds add nothing. The remembered folders are global, guarded by a lock; a table
// belongs to one request on one thread.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"

// One supported file type.
class TDatosSubtipo {
public:
    VectorS<DString> extensiones{5, 5}; // without the dot; "" for the combined entry, "*" for any file
    DString carpeta;                    // default folder(s), ";" separated; empty when none
    int32_t tipo = 0;                   // catalogue code; -1 the combined entry, 20000 a plug-in format
    int32_t modo = -1;                  // the file kind of the request that added it; -1 none yet
};

// One request's table of types; owns its entries.
class TVecDatosSubtipo : public VectorP<TDatosSubtipo> {
public:
    TVecDatosSubtipo() : VectorP<TDatosSubtipo>(10, 10, true) {}
};

// The type code of a format offered by a plug-in, and of the combined entry.
constexpr int32_t kTipoPlugIn = 20000;
constexpr int32_t kTipoCombinado = -1;
// The longest combined description kept; a longer one becomes language text {E299}.
constexpr int kMaxDescripcionCombinada = 40;
// File kinds run from 0 to 59; 62 remembered folders.
constexpr int kNumModosFichero = 60;
constexpr int kNumCarpetasRecordadas = 62;

// Prepares a request of a file kind. filtro, extension and carpeta are in/out; carpetas (the folders the
// chooser may offer) and nombre (a default name) are out. False for a kind outside the table.
bool Datos_Tipo_Fichero(int modo, DString& filtro, DString& extension, DString& carpeta, DString& carpetas,
                        DString& nombre, bool guardar, const TStringNomFitx& actual, TVecDatosSubtipo& tabla,
                        int& filtro_seleccionado);
// Appends one catalogue type and its filter pair; a code outside the catalogue adds nothing.
void Anyade_Subtipo(TVecDatosSubtipo& tabla, int32_t tipo, DString& filtro);
// The track types (opening adds BTRK, KML, PLT, CMP, TXT, APRS, LOG, NMEA and the combined entry).
void Anyade_Tipos_Track(TVecDatosSubtipo& tabla, DString& filtro, bool guardar, bool con_combinado);
// Puts the combined entry in front (only for a table of 2 or more entries).
void Anyade_Combinado(TVecDatosSubtipo& tabla, const char* titulo, DString& filtro, const char* carpeta);
int Indice_Tipo(const TVecDatosSubtipo& tabla, int32_t tipo);
// The first entry whose extension matches the file's (letter case ignored) among those stamped with
// the kind or unstamped (all for kind -1); -1 when none or the file has no extension.
int Indice_Extension(const TVecDatosSubtipo& tabla, const TStringNomFitx& fichero, int modo);
int32_t Tipo_Extension(const TVecDatosSubtipo& tabla, const TStringNomFitx& fichero, int modo);
void Marca_Modo(TVecDatosSubtipo& tabla, int modo);
// The remembered start folder of a kind (0-61); SetUltimaCarpeta ignores a kind outside.
void SetUltimaCarpeta(int modo, const char* carpeta);
DString UltimaCarpeta(int modo);
// Empties the remembered folders of kinds 0-59 (engine shutdown).
void BorraUltimasCarpetas();

// ---- The engine's file request ----

// What the application's file chooser is shown and answers.
struct TPeticionFichero {
    int modo = 0;           // file kind
    int apertura = 0;       // 0 and 1 open, 2 to 4 save
    DString titulo;         // the chooser's title
    DString filtro;         // description|patterns pairs
    int filtro_inicial = 0; // index of the pair preselected
    DString extension;      // default extension, lower case
    DString carpeta;        // start folder (may hold several, ";" separated)
    DString carpetas;       // folders offered
    TStringNomFitx nombre;  // in: proposed name; out: the chosen file
    int filtro_elegido = 0; // out: the pair the user chose
};
// The application's chooser: true when the user confirmed a file (in peticion.nombre). Installed by the
// application at start (none: every request answers false).
using TFuncElegirFichero = bool (*)(void* contexto, TPeticionFichero& peticion);
void SetElegirFichero(TFuncElegirFichero funcion, void* contexto);

// Asks the user for a file of a kind through the chooser: prepares the table, preselects the filter of
// tipo_preferido (when >= 0) or of the current name's extension, and after a confirmed choice remembers
// its folder for the kind; nombre becomes the chosen file and subtipo its type code (-1 unknown). A save
// (modes 2-4) of a name without extension gets the chosen type's first extension.
bool PideNombreFichero(int modo, TStringNomFitx& nombre, int apertura, const char* titulo, int tipo_preferido,
                       int32_t& subtipo);
