// Free functions around files and memory: listing a folder, finding files by name or extension in a
// folder tree, the folder listing report of the support report, the free physical memory and the
// numbered temporary files deleted again at shutdown. Used by the data managers, raster maps, the
// viewer's status report and the engine facade.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"

template <class T> class VectorS;

// Appends the entries of folder ("." , ".." and hidden ones left out, in name order): every file as
// its full path; with recurse every sub-folder's entries in its place; without recurse and with
// with_folders every sub-folder as its full path. Always true.
bool Lista_Carpeta(const DString& folder, VectorS<TStringNomFitx>& out, bool recurse, bool with_folders);

class TOrvanUtils {
public:
    // Finds name (case ignored) in folder and its sub-folders; for each folder that holds it, appends
    // the folder and name once (not for folder itself when skip_top is set). Sub-folders are entered
    // while the number of separators of their path is below max_depth (counted from the root of the
    // path). Returns the number found.
    static int Find_Files_Rec(const TStringNomFitx& folder, const TStringNomFitx& name, VectorS<TStringNomFitx>& out,
                              int max_depth, bool skip_top);
    // For every folder of the tree that holds files with pattern's extension (as in "*.gpx", case
    // ignored), appends the search pattern folder + "*." + extension. Returns the number of folders.
    static int Find_ExtFiles_Rec(const TStringNomFitx& folder, const TStringNomFitx& pattern,
                                 VectorS<TStringNomFitx>& out);
};

// Writes the listing of the folders (a text of paths separated by blanks, ';' or ',') and all their
// sub-folders, level by level, to out_folder + out_name, in the manner of a directory listing. The
// texts t1..t7 come from the caller: folder title, "files", "bytes", totals title, "free", "bytes
// free", "folders". True when the written file is not empty.
bool Guarda_Listado_Carpetas(const DString& folders, const DString& out_folder, const DString& out_name,
                             bool no_free_space, const char* t1, const char* t2, const char* t3, const char* t4,
                             const char* t5, const char* t6, const char* t7);

// Available physical memory in bytes.
uint64_t GetFreePhysicalMemory();
// Logs "Free RAM " + text, dots up to 64 characters, "=" and the free memory in kb.
void RegistraMemoriaLibreDebug(const char* text);
// The line RegistraMemoriaLibreDebug logs for a given number of bytes.
DString Texto_Memoria_Libre(const char* text, uint64_t bytes);

// A new numbered temporary file "TEMP<n>.<extension>" in the temporary folder, made empty and
// recorded for deletion at shutdown. The number continues from the setting "num_temp" across runs.
// Empty when no file could be made.
TStringNomFitx Nuevo_Fichero_Temporal(const char* extension);
// Deletes path when it is one of the temporary files handed out (exact comparison).
void Borra_Fichero_De_Lista(const TStringNomFitx& path);
// Deletes every temporary file handed out, last first. Called by the engine interface's destructor.
void Borra_Ficheros_Temporales();
// The temporary files handed out and not yet deleted.
int Num_Ficheros_Temporales();
// Forgets the counter so that the next name reads "num_temp" again. For tests.
void Reinicia_Contador_Temporal();
