// TConjuntoElemsGPS: an element set, the tracks, routes and waypoint lists that belong together because
// they were read from one multi-type file or gathered by the user. The set is the file; its members are
// not files of their own. The data set embeds one root set whose children are the element sets. Still to
// come: reading and writing the set's file through the exchange formats, and its context menu.
#pragma once

#include "model/elements/element.h"

class TMonitorProc;

// A waypoint list, route or track: inside an element set it stops being a file of its own. The
// waypoint and track subsystems' TBalizasBase and TTrackRutaBase implement it.
class TMiembroFichero {
public:
    virtual ~TMiembroFichero() = default;
    virtual void SetIsFile(bool fichero) = 0;
    // The file kind of a waypoint list (TBalizas); 0 for everything else.
    virtual int TipoFicheroLista() const { return 0; }
    // A track log of the live position (TTrack), which the data set never lists for saving.
    virtual bool EsTrackLog() const { return false; }
    // Marks a track as a track log; nothing for others.
    virtual void MarcaTrackLog() {}
};

// The exchange formats (GPX, KML/KMZ, TCX, CRS) through which a set reads and writes its file. The
// waypoint subsystem registers them (engine/waypoints fills it); until then a set reads and writes
// nothing and says so.
struct TFormatosIntercambio {
    // Lists the object types a file holds (0 tracks, 3 waypoint lists, 1 routes, in that order);
    // false when it holds none or is not of a kind that can be probed.
    bool (*tipos)(const TStringNomFitx& fichero, VectorS<int>& tipos) = nullptr;
    // Reads the file's elements into the owning vector; false with the error when nothing usable
    // was read.
    bool (*lee)(const TStringNomFitx& fichero, TVectorElementosGPS& elementos, DString& error,
                TMonitorProc* monitor) = nullptr;
    // Writes the elements as one file of the kind its extension names.
    bool (*guarda)(const TStringNomFitx& fichero, const TVectorElementosGPS& elementos, DString& error,
                   TMonitorProc* monitor) = nullptr;
};
void SetFormatosIntercambio(const TFormatosIntercambio& formatos);
const TFormatosIntercambio& FormatosIntercambio();

class TConjuntoElemsGPS : public TElementoGPS {
public:
    explicit TConjuntoElemsGPS(TElementoGPS* padre);
    ~TConjuntoElemsGPS() override;

    // Takes over the elements as children (the caller receives the previous ones), marks the set saved,
    // and makes it the parent of each; a child without a name takes the set's file name.
    void Asigna_Hijos(TVectorElementosGPS& elementos);
    // Appends a child (owned) at the end.
    void Anyade_Hijo(TElementoGPS* hijo);
    const TVectorElementosGPS& Hijos() const { return hijos_; }
    bool EsRaiz() const { return raiz_; }
    void SetRaiz(bool raiz) { raiz_ = raiz; }

    bool IsFile() const override { return !raiz_; }
    bool Incre_Extremos(TRectCoord& rect) override;
    void Vacia() override;
    // Writes the members as one file of the exchange formats; the set then takes the file's name.
    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                     const char* opciones) override;
    // With probe: only whether a ".gpx" file holds tracks, waypoints or routes. Else reads the file's
    // elements as the members (the previous ones are deleted).
    bool LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool probe,
               const char* opciones) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    int ObtenHijos_Adv(TVectorElementosGPS& lista, TObtenHijosParams* params) override;
    int TieneHijos() const override { return hijos_.Count(); }
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    void Obten_Campos_Props(TCampos& campos) override;
    bool Visible_Modificable() override { return true; }
    bool UnLoad() override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    // Tracks, routes and waypoint lists only, and never into the root.
    bool Aceptas_Drag(TElementoGPS* elemento, bool bandera) override;
    bool Saca_Hijo(TElementoGPS* hijo) override;
    // The root: 901, 903, 904 and a submenu holding 509 "P", answering false; other sets: 151, 157, 581,
    // 582 and 2604, answering true.
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;

private:
    TVectorElementosGPS hijos_{10, 10, true};
    bool raiz_ = false;
};
