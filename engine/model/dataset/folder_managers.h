// Folder and file managers: the data-tree nodes (object type 53) that list the data files which could be
// loaded, by folder, file and month, with the summary of each track file read in the background. Made by the
// waypoint, route, friend and track collections (their main nodes) and by the listing itself (file_listing.cpp
// builds the children from the disk); the data tree asks them for children and the user checks them to load.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/deferred_calls.h"
#include "base/dstring.h"
#include "base/file_name.h"
#include "base/progress_monitor.h"
#include "base/threads.h"
#include "base/vectors.h"
#include "geodesy/point.h"
#include "model/elements/element.h"
#include "model/fields/field_values.h"

class TItemXML;
class TManagerFiles;
class TManagerFilesMain;

// The summary of a listed track file as the track code gives it: answers the summary fields of the file.
// Made on the job thread by the registered reader, then owned by the file's node.
class TResumenListado {
public:
    virtual ~TResumenListado() = default;
    virtual bool Val_Campo(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) = 0;
};

// What the summary reader gives for one file.
struct TResultadoResumen {
    std::unique_ptr<TResumenListado> resumen;
    TPuntoCoord primero;  // the track's first point; unset without points
    bool listable = true; // false: the track listing test leaves the file out
};

// Reads the summary of a track file on the job thread (the reader chooses the format by extension); false
// with the error text. Filled by the track code (engine/tracks) when the engine library loads; until then
// summaries are not read and the nodes show none. Answers the reader it replaces.
using TLectorResumenTrack = bool (*)(const TStringNomFitx& fichero, TMonitorProc* monitor, TResultadoResumen& out,
                                     DString& error);
TLectorResumenTrack SetLectorResumenTrack(TLectorResumenTrack lector);

// Whether a GPX, KML or KMZ file holds an element of the given file type (0 track, 1 route, 3 waypoint).
// Filled by the XML exchange documents (engine/tracks/xml_documents.cpp) when present; until then GPX and
// KML files are searched as plain text for the element's tag and KMZ files hold nothing.
using TContieneTipoFichero = bool (*)(const TStringNomFitx& fichero, int tipo);
void SetContieneTipoFichero(TContieneTipoFichero funcion);

// The generation of map tiles: the viewer increments it whenever tiles changed; a listing that saw another
// value is rebuilt after one second.
int GeneracionListados();
void IncrementaGeneracionListados();

// Seconds of a steady clock that the listing ages are measured with; tests replace it (null: the real one).
void SetRelojListados(double (*reloj)());

// The state a summary job shares with the node that started it. The node forgets it (nodo becomes null) when
// it is deleted, so that a completion arriving later touches nothing. Shared by the node and its jobs.
struct TTokenResumen {
    std::atomic<TManagerFiles*> nodo{nullptr};
    TMonitorProc monitor; // the node's progress and cancel monitor of its summary jobs
};

// One node of a listing: a file, the root of the data folders, a folder or a date group. Owned by its parent's
// children (the main node by its collection). The children are guarded by the node's own lock; the UI thread
// and the thread that asks the data tree for children may list; the summary job runs on the shared job thread
// and touches only the shared token, its result reaching the node on the UI thread.
class TManagerFiles : public TElementoGPS {
public:
    enum ETipoNodo : int32_t { kFichero = 0, kRaiz = 1, kCarpeta = 2, kGrupoFecha = 3 };
    enum EEstadoResumen : int32_t { kSinResumen = 0, kResumenPendiente = 1, kResumenCargando = 2 };

    TManagerFiles(TManagerFilesMain* main, TElementoGPS* padre);
    ~TManagerFiles() override;

    // ---- Element operations ----
    bool IsFile() const override { return true; }
    bool PermisoBorrarArchivo() override;
    const TPuntoCoord* CoordPtr(int64_t indice) override;
    void Nom__Elemento(DString& texto) const override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Retorna_Descripcion_Listas(DString& texto, bool bandera) override;
    bool Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) override;
    bool CanDoObtenHijos_Adv_Delayed() override { return !listado; }
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override;
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    void DesvinculaLink(TElementoGPS* otro, bool mismo) override;
    bool IsLoadChecked() const override { return vinculado != nullptr; }
    bool IsVisible() override { return vinculado != nullptr; }
    bool Load() override;
    bool UnLoad() override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    bool Saca_Hijo(TElementoGPS* hijo) override;
    float GetHeightOnTreeView() override;
    TTipoObjetoGPS Tipo_Obj2() override { return static_cast<TTipoObjetoGPS>(tipo_fichero); }
    // The main's node menu for this node.
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;

private:
    bool Visible_Modificable() override;

public:
    // ---- Listing (file_listing.cpp) ----
    // The children for the data tree: refreshes a stale or unlisted listing, then appends the visible children
    // (a child that is not a file is replaced by its own children when arbol is false); the list's count.
    int Obten_Hijos(TVectorElementosGPS& lista, bool arbol, TMonitorProc* monitor);
    // Builds the children of an unlisted folder or root node from the disk.
    void Lista_Ficheros(TMonitorProc* monitor);
    // Scans the folders of a ","-separated list into the children.
    void Escanea_Carpetas(const char* carpetas, TMonitorProc* monitor);
    // Groups the dated children by year, month or day (depth 0, 1, 2).
    void Agrupa_Por_Fecha(int profundidad, int profundidad_max, bool etiquetas_simples);
    // The date key of a display text, -1 when it has none; the label of its group.
    static int Fecha_Nombre(const DString& texto, int profundidad, bool con_anyo, DString& etiqueta);
    // Starts the summary job when one is pending.
    void Carga_Cabecera();

    // ---- Node operations ----
    // Unlisted, the main's changed flag cleared, the children deleted.
    void Vacia_Lista();
    // The child for a path while relisting: the previous node of that path, else a new one.
    TManagerFiles* Nodo_Hijo(const TStringNomFitx& ruta);
    // Replaces the children by the files a friend shares ("File" elements with "url" and "name").
    void Lee_Lista_Remota(TItemXML& lista);
    // Deletes the child with that path.
    bool Borra_Fichero(const TStringNomFitx& ruta);
    bool Es_Tipo(TTipoObjetoGPS tipo);
    // The folder changed: unlisted, the tree told, warning 66001.
    void DirModificat();

    int NumHijos() const;
    TManagerFiles* Hijo(int i) const;
    TManagerFilesMain* GetMainManager() const { return main_; }
    const TResumenListado* Resumen() const { return resumen.get(); }

    DString texto;                          // the file name, the date label of a group, or a given text
    int32_t tipo_nodo = kFichero;           // ETipoNodo
    TElementoGPS* vinculado = nullptr;      // the element loaded from this file; not owned
    std::unique_ptr<TElementoGPS> elemento; // inserted instead of reading the file (friends' listing)
    bool con_elemento = false;
    int32_t tipo_fichero = -1; // the file kind the node was accepted for
    int32_t icono = -1;
    bool excluido = false;
    int32_t estado_resumen = kSinResumen;
    TPuntoCoord posicion;
    bool listado = false;
    bool listado_remoto = false;
    double ultimo_listado = 0; // seconds of the listing clock
    int32_t clave_grupo = 0;
    int32_t profundidad_grupo = -1;
    bool agrupado = false;
    int32_t generacion_vista = 0;

protected:
    // For the main node, whose main is itself.
    explicit TManagerFiles(TElementoGPS* padre);

private:
    friend class TManagerFilesMain;
    // Runs on the UI thread after a summary job; nothing when the node is gone.
    static void FinResumen(TFuncEventArgs* args);
    static void TrabajoResumen(TFuncEventArgs* args);
    bool Top() const;
    // Takes every file and folder node out of this group and the groups inside it.
    void Desagrupa(std::vector<TManagerFiles*>& fuera);
    void EscaneaCarpeta(const TStringNomFitx& carpeta, TMonitorProc* monitor);
    bool Busca_Vinculado(const TStringNomFitx& ruta, TElementoGPS*& encontrado);

    TManagerFilesMain* main_;
    std::unique_ptr<TResumenListado> resumen;
    std::shared_ptr<TTokenResumen> token_;
    mutable TCriticalSectionZVK cerrojo_;
    VectorP<TManagerFiles> hijos_{50, 50, true};
    VectorP<TManagerFiles> previos_{10, 10, true};
};

// The head of a listing: which file kind it shows and how its files are loaded. Owned by its collection.
class TManagerFilesMain : public TManagerFiles {
public:
    TManagerFilesMain(TElementoGPS* padre, int tipo);

    // The element inserted for a node's element object; null inserts the object itself; cancel stops the load.
    virtual TElementoGPS* ElementoAInsertar(TManagerFiles* nodo, bool& cancelar);
    // Whether a listing shows the file; all by default.
    virtual bool AceptaFichero(const TStringNomFitx& ruta);
    // The context menu of one of its nodes: nothing with flag 0x40; a sort submenu for a file with a
    // summary; delete the file (unless deleting is off, for a date group and for the recorded-tracks folder);
    // the summary fields command. Answers false.
    virtual bool Menu_Nodo(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, TManagerFiles& nodo);

    int32_t tipo_main;         // 0 track files, 1 route files, 3 waypoint files, -1 given from outside
    int32_t segundo_tipo = -1; // a further kind; 71 keeps only speed-camera waypoint files
    bool link_loaded = true;   // files loaded in the data set are left out of the listing
    DString texto_main;
    DString opciones_carga;       // passed to LoadElement ("/OpenView" for friends' files)
    bool ficheros_simples = true; // what Visible_Modificable answers for file nodes
    bool sin_borrar = false;      // no delete command in the node menu
    bool flag1 = true;
    bool flag2 = false;
    bool cambiado = false;

    TTipoObjetoGPS Tipo_Obj2() override { return static_cast<TTipoObjetoGPS>(segundo_tipo); }
};
