// The data set's collections of waypoint files (TVecBalizas with its folder listing TManagerFilesWpts) and
// POI files (TVecBalizasPOIs, in poi_collections.h); the waypoint and its lists are waypoint.h and
// waypoint_list.h, included here for the data set's users. The data set builds and calls them.
#pragma once

#include <memory>

#include "base/vectors.h"
#include "model/dataset/file_collection.h"
#include "model/dataset/folder_managers.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

class TVecBalizas;

// The listing of the waypoint files of the first data folder that are not loaded yet. Owned by its
// collection; used where the collection is.
class TManagerFilesWpts : public TManagerFilesMain {
public:
    explicit TManagerFilesWpts(TVecBalizas* coleccion);

    // Nothing with flag 0x08; else the "open waypoint file" command.
    bool Menu_Nodo(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, TManagerFiles& nodo) override;
    // Every file while geocaches are not asked for; else folders and geocache files only.
    bool AceptaFichero(const TStringNomFitx& ruta) override;
    bool IsVisible() override { return IsLoadChecked(); }

    bool solo_geocaches = false;
};

// The data set's collection of waypoint files (type 27, "Balizas"): which file is current, which file takes
// new waypoints, the default file "Waypoints.wpt", and the waypoint navigation goes to. Owned by the data
// set; used on the thread that owns it.
class TVecBalizas : public TListaFicheros {
public:
    static constexpr const char* kNombre = "Balizas";
    // The default waypoint file when the setting names none.
    static constexpr const char* kFicheroDefecto = "Waypoints.wpt";

    explicit TVecBalizas(TElementoGPS* padre);
    ~TVecBalizas() override;

    bool Acepta(const TElementoGPS* elemento) const override;
    // Removes the file at the index; the current file stops being current when it goes.
    void Elimina(int indice) override;
    // The file for new waypoints (Fichero_Para_Nuevas).
    TElementoGPS* FicheroActual(DString& mensaje) override;
    void Vacia() override;

    // ---- Files ----
    // Adds the file when no file of the collection has its name (letter case ignored); false, the file
    // not taken, otherwise.
    bool Anyade_Si_Nuevo(TBalizas* fichero);
    // The index of the first file whose name equals the name ignoring letter case; -1 when none (and for
    // an empty name: unnamed files are all different).
    int Busca_Fichero(const TStringNomFitx& nombre) const;
    // The file becomes current; a file that is not new is then saved by the automatic save.
    void Set_Actual(TElementoGPS* fichero);
    TElementoGPS* Actual() const { return actual_; }
    void Set_Solo_Geocaches(bool solo);
    bool Solo_Geocaches() const { return solo_geocaches_; }
    // The default file name: the setting "Name_Active_WPT_File" (kFicheroDefecto when empty, which is
    // stored) in the first data folder; its language variant "<name>_<language>.<ext>" when that exists.
    TStringNomFitx Nombre_Fichero_Defecto() const;
    // The current file while the collection holds it; else the default file, loaded from disk (empty and
    // unnamed when it cannot be read) and added when the collection does not hold it. It becomes current.
    TBalizas* Crea_Balizas_Defecto();
    // The file to show: the default file in an empty collection, else the first visible file or the first
    // file. The current file does not change (unless the default file was made).
    TBalizas* GetBalizasActual();
    // The file that takes new waypoints: the current one while the collection holds it; with
    // "Use_Active_WPT_File" off the first file that can change; else the default file, with the message
    // {H327} naming it.
    TBalizas* Fichero_Para_Nuevas(DString& mensaje);

    // ---- Over the files ----
    bool Incre_Extremos_Ficheros(TRectCoord& rect, bool con_actual);
    TBaliza* BuscaProximidad(const TPuntoCoord& punto, float rumbo, float& distancia);
    // Appends the waypoints near the point of every file; with "InfoCurrentMultiple" off stops at the first
    // file with a hit and answers true; with it on searches every file and answers false.
    bool BuscaProximidades(const TPuntoCoord& punto, float rumbo, float& distancia, VectorP<TBaliza>& resultado);
    void Ordena_Ficheros(const TPuntoCoord* referencia);
    TBalizas* Fichero(int i) const;
    // Whether the folder listing is shown under the collection (the POI collection shows none).
    virtual bool Muestra_Carpeta() const { return true; }
    TBaliza& Baliza_Ir() { return *baliza_ir_; }
    TManagerFilesWpts& Manager() { return *manager_; }

    // ---- Element operations ----
    bool Incre_Extremos(TRectCoord& rect) override { return Incre_Extremos_Ficheros(rect, true); }
    // Field 2706, the memory used; no other field.
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    // The files that hold waypoints or have a name (only geocache files while those are asked for), then,
    // when asked for folder files (byte 3), the files of the folder that are not loaded.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override;
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    int Campo_Global_Editable(TEnumCampo /*campo*/) const override { return 0; }
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    int Dragable(int, int) const override { return 4; }
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    bool SetMenuRaro(TVectorComandas& comandas, const char* menu, const char* opciones, bool flag) const override;
    bool IsActiveElem(const TElementoGPS* elemento) const override {
        return elemento != nullptr && elemento == actual_;
    }
    unsigned MemoriaUsada() override;

private:
    TElementoGPS* actual_ = nullptr; // the current file, one of the files; not owned
    bool solo_geocaches_ = false;
    std::unique_ptr<TBaliza> baliza_ir_;
    std::unique_ptr<TManagerFilesWpts> manager_;
};

// The data set's collection of POI and speed-camera files, TVecBalizasPOIs, for the data set's users.
#include "waypoints/poi_collections.h"
