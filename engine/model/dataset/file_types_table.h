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

// ---- The engine's file request: the bridge to the application's file chooser ----

// Called by the file page after each listing with the request's context and the listed entries (full paths,
// ".." first where the page shows it); it may add, remove or reorder them.
using TFuncFiltroListaFicheros = void (*)(void* contexto, VectorS<TStringNomFitx>& entradas);

// A file-chooser request, shared with the application's file page (both read and write it). The page copies
// the leading fields, up to solo_carpeta, one by one and writes back aceptado, nombre and tipo. The type
// table belongs to the request. tipo counts from 1 (0: none): the preselected type going in, the chosen
// one coming back; the start folder is that same type's folder.
class TOpenFileNameOrvan {
public:
    bool sincrono = false; // the caller waits: the page answers before the callback returns
    bool aceptado = false; // answer: the user chose a file
    int32_t modo = 0;      // 0 and 1 open, 2 to 4 save (3 keeps the proposed name whole)
    DString nombre;        // in: the proposed name; out: the chosen file with its path
    DString titulo;
    DString carpeta;                                 // the start folders, separated by ";"; empty: the program's folder
    DString filtro;                                  // description|patterns pairs ("Tracks|*.trk;*.plt|All files|*.*")
    DString carpetas_tipo;                           // each type's folder followed by "|", in filter order
    int32_t tipo = 0;                                // 1-based position in the filter, 0 none
    TFuncFiltroListaFicheros filtro_lista = nullptr; // optional
    void* contexto_filtro = nullptr;                 // passed to filtro_lista
    bool solo_carpeta = true;                        // the page keeps to the start folders
    DString extension;                               // the default extension, added to a chosen name without one
    TVecDatosSubtipo tipos;
};

// The application's file chooser: answers into the request (aceptado, nombre, tipo). A synchronous request
// is answered before the call returns. Registered by the engine interface when the application registers
// its file page (none: every synchronous request tells the user kErrorSinSelectorFicheros and answers false).
using TFuncFileOpenBridge = int (*)(void* contexto, TOpenFileNameOrvan& peticion);
void SetCallbackFileOpen_Bridge(TFuncFileOpenBridge funcion, void* contexto);
// The same registration under the name the model's callers know.
inline void SetElegirFichero(TFuncFileOpenBridge funcion, void* contexto) {
    SetCallbackFileOpen_Bridge(funcion, contexto);
}
bool HayCallbackFileOpen_Bridge();

// Fills a request of a file kind: the kind's types (for save modes 2-4 those that can be written), filter,
// default extension and folder; the type tipo_id preselected when the table holds it, else in a save mode the
// type of the proposed name's extension (the extension then taken off the name). False for a kind outside
// the table.
bool Prepara_OpenFileName(TOpenFileNameOrvan& peticion, int tipo_fichero, const char* nombre, int modo,
                          const char* titulo, int32_t tipo_id = -1);

// Asks the user for a file of a kind through the chooser and waits: prepares the request, and after a
// confirmed choice the name gets the chosen type's first extension when it has none, the folder is
// remembered for the kind, "Last_Open_Format" takes the chosen position for kind 41 and the file goes to the
// recent files. subtipo becomes the chosen type's code (-1 unknown); tipo_preferido (>= 0) is preselected.
bool PideNombreFichero(int modo, TStringNomFitx& nombre, int apertura, const char* titulo, int tipo_preferido,
                       int32_t& subtipo);

// Adds a file to the recent files while "SaveRecents" is on: with the mark "#" as it is, otherwise through
// the list's filter of extensions.
void Anyade_Reciente(const char* fichero, const char* marca);
// The file kind whose chosen position is stored in "Windows"/"Last_Open_Format".
constexpr int kModoUltimoFormato = 41;
