// The data set's collections of waypoint files (TVecBalizas) and POI files (TVecBalizasPOIs, in
// poi_collections.h); the waypoint and its lists are waypoint.h and waypoint_list.h, included here for
// the data set's users. Still to come: the collection's file rules.
#pragma once

#include "model/file_collection.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

// The data set's collection of waypoint files (type 27), with its working list.
class TVecBalizas : public TListaFicheros {
public:
    explicit TVecBalizas(TElementoGPS* padre) : TListaFicheros(OBJ_FICHEROS_BALIZAS, OBJ_LISTA_BALIZAS, padre) {}

    bool Acepta(const TElementoGPS* elemento) const override;
    void Elimina(int indice) override;
    // The working list: a new default list when the collection is empty; the working list while it
    // is still loaded; else the first list that is not read-only; else a new default list, with a
    // message naming it when the collection held lists before.
    TElementoGPS* FicheroActual(DString& mensaje) override;
    // The first visible list, else the first; a new default list when there is none.
    TElementoGPS* GetBalizasActual();
    void Vacia() override;

private:
    TBalizas* NuevaActual();
    TElementoGPS* actual_ = nullptr; // the working list, one of the files
};

// The data set's collection of POI and speed-camera files, TVecBalizasPOIs, for the data set's users.
#include "waypoints/poi_collections.h"
