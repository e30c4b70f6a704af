// The POI collection (TVecBalizasPOIs), the data set's second collection of waypoint files: the POI
// folder mirrored as a layer tree ("PersonalPOIs.qlayb") and the speed-camera folder, one file per
// camera category tied to a category layer ("Radars.qlayb"); and its files (TBalizasPOIs), each tied to
// the layer that decides whether it is drawn. The data set builds it and loads it once at start-up;
// the engine interface paints it and the POI search pages list its POIs around a point. Used on the
// thread that owns the data set.
#pragma once

#include <cstdint>
#include <vector>

#include "base/vectors.h"
#include "geodesy/great_circle.h"
#include "layers/layer_set.h"
#include "waypoints/nearest_index.h"
#include "waypoints/waypoints.h"

class IDCcoord;
class TGeoCode;
class TMonitorProc;

// One POI or speed-camera file, owned by the collection. Its waypoints were changed on loading (icons,
// scale limits, dropped names), so it is never saved back over the user's file.
class TBalizasPOIs : public TBalizas {
public:
    explicit TBalizasPOIs(TElementoGPS* padre, bool radar = false);

    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    bool IsRadar() override { return radar != 0; }
    // Waypoint alarms and speed-camera alerts pass over a file whose layer is switched off.
    bool Proximidad_Visible() override { return capa == nullptr || capa->Visible_Escala(0.0f, 0); }

    // Prepares a loaded speed-camera file of the folder: sorted by latitude, icons by speed limit, alert
    // sound and pictures as attachments. False when the monitor asked to stop.
    bool Prepara_Radar(TMonitorProc* monitor);
    // Appends the file's POIs as search results around the point, then keeps the nearest 50 of the
    // list, nearest first. A file of more than 50 is searched nearest first through an index of its
    // positions (TIndiceCercania), made at the first search and kept until the file changes (a change
    // marked through TeModifique, another count, another first or last waypoint).
    void Lista_Cercanos(const TPuntoCoord& punto, VectorP<TGeoCode>& resultado) const;
    // A POI of the file and its distance from a point, metres (TPuntoCoord::Distancia's great circle).
    struct TCercano {
        float distancia;
        int indice; // in the file
    };
    // The file's POIs nearest to the point, at most 50, nearest first and ties in the file's order: the
    // choice Lista_Cercanos makes its results of.
    void Cercanos(const TPuntoCoord& punto, std::vector<TCercano>& cercanos) const;
    void TeModifique(TeModifiqueParam param) override;

    TCapaPolilineas* capa = nullptr; // not owned: a layer of one of the collection's trees
    uint8_t radar = 0;
    // Where the file's category stands among the speed-camera files (255: no known category).
    int posicion_categoria = 255;
    // The icon of the first waypoint once it was loaded (the layer takes it as its own).
    TDibIG* icono_recordado = nullptr;

private:
    struct TEntradaCercania {
        TPuntoCoord punto;
        TPuntoCirculo esfera; // of the POIs in the index
        int indice;           // in the file
    };
    // Lista_Cercanos' copy of the positions, for the file of that count, first and last: those without a
    // valid position first (always measured), then those of the index, in the index's numbering.
    mutable std::vector<TEntradaCercania> cercania;
    mutable int cercania_cuenta = -1;
    mutable int cercania_sin_posicion = 0;
    mutable TIndiceCercania indice_cercania;
    mutable const TBaliza* cercania_extremos[2] = {nullptr, nullptr};
};

// The data set's POI and speed-camera collection ("POIs"); owns its files and its two layer trees
// (unless the shared list of layer files holds them).
class TVecBalizasPOIs : public TVecBalizas {
public:
    static constexpr const char* kNombre = "POIs";
    static constexpr const char* kFicheroPOIs = "PersonalPOIs.qlayb";
    static constexpr const char* kFicheroRadares = "Radars.qlayb";
    // The scale limit given to POIs and speed cameras without one.
    static constexpr float kEscalaPOIs = 5000.0f;

    explicit TVecBalizasPOIs(TElementoGPS* padre);
    ~TVecBalizasPOIs() override;

    bool Acepta(const TElementoGPS* elemento) const override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    // Its folders are mirrored as layers: no folder listing.
    bool Muestra_Carpeta() const override { return false; }

    // The POI folder, then the speed-camera folder.
    void Carga_Total(TMonitorProc* monitor);
    // Mirrors the POI folder (setting "POIs", else "SarvikData/POI") into the POI layer tree.
    void Carga_POIs(TMonitorProc* monitor);
    // Mirrors one folder into one layer set: subfolders become layers with sub-layers, POI files leaf
    // layers; layers that no file or folder claims any more are removed.
    void Sincroniza_Carpeta(const TStringNomFitx& carpeta, TCapasPolilineas& capas, TMonitorProc* monitor);
    // Loads the speed-camera folder (setting "SpeedCams", else "SarvikData/Radars").
    void Carga_Radares(TMonitorProc* monitor);
    // With id 0 the top-level POI layers go to the layer list; else the sub-layers of the layer of that
    // id (those that lead to POIs) and the POIs of its file around the point.
    void Lista_Categoria(const TPuntoCoord& punto, int32_t id_capa, VectorP<TGeoCode>& resultado,
                         TVectorElementosGPS& capas);
    // The files to draw now: those without a layer or whose layer chain is on; speed-camera files only
    // while "ShowRADAR_alert" is on.
    void Ficheros_Visibles(VectorP<TBalizasPOIs>& visibles);
    // Draws the visible files, has each layer take the icon of its file's first waypoint, and reloads
    // the layer icons after a mirroring.
    void Pinta(IDCcoord& dc);

    TCapasPolilineasMain* capas_pois = nullptr;    // owned unless shared
    TCapasPolilineasMain* capas_radares = nullptr; // owned unless shared
    uint8_t recargar_iconos = 0;

private:
    // A new POI or speed-camera file loaded from the path; null (destroyed) when it did not load.
    TBalizasPOIs* Carga_Fichero(const TStringNomFitx& ruta, bool radar, TMonitorProc* monitor);
    // A layer tree tied to a layer file of the folder, read when it exists.
    TCapasPolilineasMain* Crea_Arbol(const TStringNomFitx& carpeta, const char* fichero);
};

// The category of a speed-camera file by the codes in its name after the first character: the layer
// name ("{G238}" ...) and the position among the files; the file name and 255 when no code is there.
void Categoria_Radar(const char* nombre_sin_extension, DString& capa, int& posicion);
