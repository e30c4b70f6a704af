// Three small nodes the data set (data_set.h) builds for itself: TLoadedElements, the root of the loaded
// data in the data tree; TDatosNavigationPreview, the navigation preview shown in property pages; and
// TRelieves, the set of relief (elevation) layers. Each lives as long as the data set and is used on
// the user-interface thread. Still to come: the loaded-elements node's context menu (the command lists
// belong to the engine facade) and the relief set's altitude queries (raster maps and terrain).
#pragma once

#include "base/vectors.h"
#include "model/elements/element.h"

class TDatos_Orvandal;

// The root node of the loaded data: its children are the map set, the collections, the element sets,
// the photo set, the active fleet and the friends list, as branches or flattened by the setting
// "Vistas"/"Tree_Open_Branched". Owned by the data set.
class TLoadedElements : public TElementoGPS {
public:
    // The icon of the node in the data tree.
    static constexpr int kIcono = 32;

    explicit TLoadedElements(TDatos_Orvandal* datos);

    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return 1; }
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    // Moves a map among the loaded maps (only while the tree is flattened).
    bool Desplaza_Orden_hijo(TElementoGPS* hijo, int paso) override;
    // The branches switch and a submenu with the file command; true.
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    bool ExpandidoUnaVez() const { return expandido_una_vez_; }

private:
    TDatos_Orvandal* datos_; // not owned
    bool expandido_una_vez_ = false;
};

// What the navigation preview asks of the navigation mobile. The GPS input subsystem's
// TDatosMovilMovingMap implements it (engine/gps fills it).
class TMovilNavegacion {
public:
    // Training modes that choose the preview's fields.
    static constexpr int kModoSinEntrenamiento = 0;
    virtual ~TMovilNavegacion() = default;
    virtual int ModoEntrenamiento() const = 0;
    virtual bool Navegando() const = 0;
};

// The navigation preview (type 77): a short list of navigation fields whose values come from its parent.
class TDatosNavigationPreview : public TElementoGPS {
public:
    explicit TDatosNavigationPreview(TElementoGPS* padre) : TElementoGPS(OBJ_VISTA_PREVIA_NAV, padre) {}

    // The parent's answer; false without a parent.
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    void Obten_Campos_Props(TCampos& campos) override;

    TMovilNavegacion* movil = nullptr; // not owned; set by the viewer
};

// The relief (elevation) layers (type 29): layers opened on their own (owned), the layers of loaded maps
// (not owned) and the combined list through which layers are counted and reached.
class TRelieves : public TElementoGPS {
public:
    explicit TRelieves(TElementoGPS* padre);
    ~TRelieves() override;

    int NumRelieves() const { return todos_.Count(); }
    bool ExisteRelieve(int i) const { return todos_.Existe(i); }
    TElementoGPS* Relieve(int i) const { return todos_.Existe(i) ? todos_[i] : nullptr; }
    // Appends a layer of its own (type 6) and makes it a child; false for anything else.
    bool Anyade_Propio(TElementoGPS* relieve);
    // Puts the layers of the loaded maps in place of the previous ones (not owned).
    void Pon_Relieves_Mapas(const TVectorElementosGPS& relieves);
    // Whether the layer is one of the set's own.
    bool EsPropio(const TElementoGPS* relieve) const { return propios_.Busca(relieve) >= 0; }
    TElementoGPS* Busca_Por_Fichero(const TStringNomFitx& fichero) const;

    void Vacia() override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return todos_.Count(); }
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    bool Saca_Hijo(TElementoGPS* hijo) override;
    bool Incre_Extremos(TRectCoord& rect) override;
    void Cambia_Datums_Todo(int desde, int hasta) override;

    TElementoGPS* mapas = nullptr; // the data set's map set, not owned

private:
    void Reune();

    TVectorElementosGPS propios_{10, 10, true};
    TVectorElementosGPS de_mapas_{10, 10, false};
    TVectorElementosGPS todos_{10, 10, false};
};
