// TVisorFicheros: the viewer's files, the part of TVisor_Orvandal_Comun that opens and saves: every file the
// menus, the chooser, the command line, a workspace, a link or the automatic maps open, the attachments a
// container plays, the workspace of the open files, the removal of an element from the view and the data set,
// the deletion and renaming of an element's file.
//
// Files: viewer_files_open.cpp (the open path, the chooser, recent files, workspaces, attachments),
// viewer_files_save.cpp (the workspace written, the automatic save, removing, deleting and renaming),
// linked_files.cpp (the file a waypoint's link names, a file opened and linked to an element).
//
// Owned by its viewer (one each); it owns the request the file chooser answers and the flag of a list being
// opened. The viewer keeps the callers' names as forwarding methods (the command tables, the pages' answers,
// the automatic maps, the folders above, the tests) and the virtual ones a viewer overrides (other programs'
// files, texts and pictures shown, the view a workspace or a map set restores). What the part asks of the
// viewer (the data set, errors and questions for the user, the pending request, the selection, the view, the
// dialog chain) it asks through the viewer, so the device viewer's overrides stand. User-interface thread,
// but for the per-file step of a list, which may run on the slow-process worker.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"

class TCommandOrvandaladv;
class TContenedor;
class TDifTemps;
class TElementoGPS;
class TEspacioTrabajo;
class TMonitorProc;
class TVisor_Orvandal_Comun;
class TOpenFileNameOrvan;
struct TPointIG;

class TVisorFicheros {
public:
    explicit TVisorFicheros(TVisor_Orvandal_Comun& visor);
    ~TVisorFicheros();
    TVisorFicheros(const TVisorFicheros&) = delete;
    TVisorFicheros& operator=(const TVisorFicheros&) = delete;

    // ---- Opening files and views (viewer_files_open.cpp) ----
    // Opens one file (options "/closeIfOpen" alone: closes it instead when it is open). The first opened
    // element, or null. User-interface thread.
    TElementoGPS* Abre_Archivo(const char* fichero, const TPointIG* punto, const char* opciones, int mostrar, int tipo);
    // Opens a list of files as one slow process; errors are collected into one message (a leading "@"
    // when something was opened). The first opened element, or null.
    TElementoGPS* Abre_Archivos(const VectorS<DString>& ficheros, const TPointIG* punto, int mostrar, int tipo,
                                const char* opciones);
    // Opens one file by its kind (the caller's when not -1); null with the error text. Programs and
    // libraries are never run or loaded: such files are refused. Any thread (the per-file step).
    TElementoGPS* Abre_Archivo_Tipo(const char* fichero, DString& error, const TPointIG* punto, TMonitorProc* monitor,
                                    const char* opciones, int tipo);
    TElementoGPS* Abre_Archivo_SinThread(const char* fichero, const char* opciones);
    // Opens the element's file again.
    TElementoGPS* Reabre_Elemento(TElementoGPS* elemento);
    // Opens entry n (from 1) of the recent-files list with the options (as Abre_Archivo's); nothing for an
    // empty entry.
    TElementoGPS* Abre_Reciente(int n, const char* opciones);
    // With a name opens it (true when something opened); without, asks the application's file chooser for
    // a file of the kind (file_types_table.h; pending request 9) and answers false. A second request while
    // one waits is refused (the open page holds the first).
    bool Abre_Dialogo_Fichero(const char* fichero, int tipo_fichero, const char* titulo);
    // The commands that open a file, by name or through the chooser (301, 402, 554, 601, 701, 801, 901);
    // false for any other number.
    bool Ejecuta_Comanda_Abrir(TCommandOrvandaladv& comanda);
    // The chooser's answer to Abre_Dialogo_Fichero: the chosen names, separated by "|".
    void Respuesta_Abre_Dialogo(int resultado, const char* ficheros);
    // The request Abre_Dialogo_Fichero sent, kept until its answer; null when none waits.
    TOpenFileNameOrvan* PeticionAbrir() const { return peticion_abrir_.get(); }
    // Marks with a leading '*' every name that repeats one met before it in the list, then removes the
    // marked names (also those that came marked), from the end towards the start.
    static void Filtra_Lista_Ficheros(VectorS<DString>& lista);
    // Reads a workspace file and opens what it names (everything closed first with limpiar).
    bool Abre_Workspace(const char* fichero, DString& error, TMonitorProc* monitor, bool limpiar);
    bool Abre_Contenido_Workspace(TEspacioTrabajo& espacio);
    // Opens one attached file by its kind (a sound, picture, text or page, anything else through the
    // desktop's opener); with entrega and the program's attachment callback set, the program gets it
    // instead. The name may hold "{MODAL}" and "{languageCode}"; it ends as the name that was opened.
    // contenedor and titulo may be null; texto takes what went wrong.
    bool Ejecuta_Adjunto(TContenedor* contenedor, TStringNomFitx& fichero, DString& texto, bool entrega,
                         int argumento_sonido, const TDifTemps* tiempo, const char* titulo);
    // Plays a container's attachments: entry indice (>= 0), or the entries the mode and the "TiempoReal"
    // play settings allow (-1 all, -2 the sound ones only in mode 5, -3 only the alarm sound, -4 all
    // but it). True when something was played.
    bool Reproduce_Contenedor(TContenedor* contenedor, int modo, DString& texto, int indice, const TDifTemps* tiempo,
                              const char* nombre, bool entrega);
    // While a list of files is being opened (the data refresh waits for its end). Set on the worker.
    bool AbriendoFicheros() const { return abriendo_ficheros_.load(); }
    void SetAbriendoFicheros(bool si) { abriendo_ficheros_ = si; }

    // ---- Saving, removing, deleting and renaming (viewer_files_save.cpp) ----
    // Writes the open files and the view into a workspace file; false (nothing written) without a view.
    bool Guarda_Workspace(const char* fichero, DString& error);
    // Fills a workspace record from the open files and the view; false without a valid view.
    bool Rellena_Workspace(TEspacioTrabajo& espacio);
    // "Cargar_Ultimos_Objetos" on: the viewer's workspace, then the data set's automatic save.
    bool Guarda_Elementos_autoguardar();
    // Takes the element out of the view and the data set (late deletion); false for no element, one
    // without parent or one its parent refuses. An element that is no longer alive: true, nothing done.
    bool Elimina_Objeto(TElementoGPS* elemento, TElementoGPS* segundo, bool quita_indice);
    // Deletes the element's file from the disk after asking (argument "/force=1": without asking;
    // "/file:" and a name, possibly quoted: that file instead). Protected elements are refused.
    bool Borra_Fichero_Disco(TElementoGPS* elemento, const char* argumento);
    // A new file name for the element (protected elements refused); without a name the user is asked.
    bool Renombra_Elemento(TElementoGPS* elemento, const char* nuevo);

    // ---- Linked files (linked_files.cpp) ----
    // Opens the file the waypoint's link names (through the open path); a web address or a name of no known
    // kind goes to Abre_URL. The opened element, or null.
    TElementoGPS* Abre_Link_Baliza(TElementoGPS* baliza);
    // Opens the file (unless abierto is given) and links the element to it: the opened element is refreshed
    // and selected. An element to link that goes away while the file opens is not linked. The opened element,
    // or null when the file did not open.
    TElementoGPS* Abre_Fichero_Link(const char* fichero, TElementoGPS* abierto, const char* opciones,
                                    TElementoGPS* enlazar);

private:
    // The steps of Abre_Archivo_Tipo (viewer_files_open.cpp).
    // The file the cleaned name stands for: a name of the "|sel:" prefix lies in the folder of the selected
    // element's file; macros expanded.
    TStringNomFitx Fichero_Apertura(const std::string& nombre);
    // Reads a file not yet open by its kind (ext: the name's extension in capitals); fallido when it could not
    // be opened, pendiente when a workspace waits for the save questions.
    TElementoGPS* Abre_Por_Clase(const TStringNomFitx& f, const std::string& ext, int tipo, const DString& opciones,
                                 DString& error, TMonitorProc* monitor, bool& fallido, bool& pendiente);
    // Texts, pictures and other programs' files: shown here on the user-interface thread, else handed to it.
    void Abre_En_Hilo_UI(const TStringNomFitx& f, int clase, DString& error);
    // The opened element takes the options and the place it was dropped on.
    void Coloca_Abierto(TElementoGPS* e, const DString& opciones, const TPointIG* punto);

    TVisor_Orvandal_Comun& visor_;
    // The per-file loop's flag (set on the worker while a list opens).
    std::atomic<bool> abriendo_ficheros_{false};
    std::unique_ptr<TOpenFileNameOrvan> peticion_abrir_;
};
