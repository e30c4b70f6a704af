// Three small nodes the data set (data_set.h) builds for itself: TLoadedElements, the root of the loaded
// data in the data tree; TDatosNavigationPreview, the navigation preview shown in property pages; and
// TRelieves, the set of relief (elevation) layers. Each lives as long as the data set and is used on
// the user-interface thread.
#pragma once

#include "base/vectors.h"
#include "geodesy/point.h"
#include "geodesy/rect_coord.h"
#include "model/elements/element.h"

class TProyeccion;
struct vector3D;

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

// The relief (elevation) layers (type 29): layers opened on their own (owned, finest cell first), the
// layers of loaded maps (not owned) and the combined list through which layers are counted and reached
// and every altitude question is answered. Each layer answers through TCapaRelieve
// (model/interfaces/relief_layer.h); the raster maps' TRelieve implements it.
class TRelieves : public TElementoGPS {
public:
    // The walk of a line of sight: it starts no higher than this, gives up past this distance, and
    // stops within this height of the ground.
    static constexpr double kTechoVisual = 9500.0;
    static constexpr double kDistanciaVisualMaxima = 100000.0;
    static constexpr double kAlturaSuelo = 5.0;
    static constexpr double kPasoVisualInicial = 100.0;
    // The shortest step of that walk: a layer whose cell size is 0 must not stall it.
    static constexpr double kPasoVisualMinimo = 1.0;

    explicit TRelieves(TElementoGPS* padre);
    ~TRelieves() override;

    int NumRelieves() const { return todos_.Count(); }
    bool ExisteRelieve(int i) const { return todos_.Existe(i); }
    TElementoGPS* Relieve(int i) const { return todos_.Existe(i) ? todos_[i] : nullptr; }
    // Appends a layer of its own (type 6) and makes it a child; false for anything else.
    bool Anyade_Propio(TElementoGPS* relieve);
    // Puts a layer of its own at a position (-1 appends), then orders the own layers finest first.
    bool AnyadeRelieve(TElementoGPS* relieve, int posicion);
    // Puts the layers of the loaded maps in place of the previous ones (not owned).
    void Pon_Relieves_Mapas(const TVectorElementosGPS& relieves);
    // Whether the layer is one of the set's own.
    bool EsPropio(const TElementoGPS* relieve) const { return propios_.Busca(relieve) >= 0; }
    TElementoGPS* Busca_Por_Fichero(const TStringNomFitx& fichero) const;
    TElementoGPS* BuscaRelieve(const TStringNomFitx& fichero) const { return Busca_Por_Fichero(fichero); }
    // The combined list anew: the own layers, then the maps' layers.
    void Reconstruye() { Reune(); }
    // Has every own layer make its pictures again (after a change of the colour ramp or the settings).
    void LiberaDatos();

    // The index of the layer answering for a place (visible ones only unless todas), -1 when none.
    int RelieveEnPunto(const TPuntoCoord& lugar, bool todas) const;
    // The altitude at a place: the only layer's, else the answering layer's; the default without one.
    float AlturaEn(const TPuntoCoord& lugar, bool bandera, float defecto, int* niveles = nullptr) const;
    bool HayAlturaEn(const TPuntoCoord& lugar) const;
    // The first layer's range replaces the given one; later layers only widen it. False without layers.
    bool RangoAlturas(float& minimo, float& maximo, const TRectCoord& zona) const;
    // The smallest cell size of the layers with elevation data; -1 without any.
    double CeldaMinima() const;
    // Walks the line of sight from the eye towards the target (projected x, y and altitude z) until it
    // comes within 5 m of the ground; true with the place where it does.
    bool CortaTerreno(const vector3D& ojo, const vector3D& objetivo, const TProyeccion& proyeccion,
                      TPuntoCoord& lugar) const;

    // Answers CAMPO_NUM_RELIEVES: the number of own layers.
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    void Obten_Campos_Props(TCampos& campos) override;
    // The set's context menu: open, close all, relief settings and properties.
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;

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
    void OrdenaPropios();

    TVectorElementosGPS propios_{10, 10, true};
    TVectorElementosGPS de_mapas_{10, 10, false};
    TVectorElementosGPS todos_{10, 10, false};
};
