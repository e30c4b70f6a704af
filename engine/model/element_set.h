// TConjuntoElemsGPS: an element set, the tracks, routes and waypoint lists that belong together because
// they were read from one multi-type file or gathered by the user. The set is the file; its members are
// not files of their own. The data set embeds one root set whose children are the element sets. Still to
// come: reading and writing the set's file through the exchange formats, and its context menu.
#pragma once

#include "model/element.h"

class TConjuntoElemsGPS : public TElementoGPS {
public:
    explicit TConjuntoElemsGPS(TElementoGPS* padre);
    ~TConjuntoElemsGPS() override;

    // Takes over the elements as children (the caller receives the previous ones), marks the set saved,
    // and makes it the parent of each; a child without a name takes the set's file name.
    void Asigna_Hijos(TElementoGPSvec& elementos);
    // Appends a child (owned) at the end.
    void Anyade_Hijo(TElementoGPS* hijo);
    const TElementoGPSvec& Hijos() const { return hijos_; }
    bool EsRaiz() const { return raiz_; }
    void SetRaiz(bool raiz) { raiz_ = raiz; }

    bool IsFile() const override { return !raiz_; }
    bool Incre_Extremos(TRectCoord& rect) override;
    void Vacia() override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    int ObtenHijos_Adv(TElementoGPSvec& lista, TObtenHijosParams* params) override;
    int TieneHijos() const override { return hijos_.Count(); }
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    void Obten_Campos_Props(TCampos& campos) override;
    bool Visible_Modificable() override { return true; }
    bool UnLoad() override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    // Tracks, routes and waypoint lists only, and never into the root.
    bool Aceptas_Drag(TElementoGPS* elemento, bool bandera) override;
    bool Saca_Hijo(TElementoGPS* hijo) override;

private:
    TElementoGPSvec hijos_{10, 10, true};
    bool raiz_ = false;
};
