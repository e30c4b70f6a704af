// Waypoints and waypoint files as far as the data set needs them today: TBaliza (a waypoint), the list
// base TBalizasBase, the waypoint file TBalizas, and the data set's collections of waypoint files
// (TVecBalizas) and POI files (TVecBalizasPOIs). Still to come from the waypoint subsystem: symbols
// and attributes from the settings, reading and writing the waypoint formats, drawing, alarms, POI
// categories and the working-list rules that depend on "Balizas"/"Use_Active_WPT_File".
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/vectors.h"
#include "geodesy/point.h"
#include "model/attachments.h"
#include "model/element.h"
#include "model/element_set.h"
#include "model/exchange_points.h"
#include "model/file_collection.h"
#include "model/waypoint_access.h"

// A waypoint (type 2): a point and its packed texts. Owned by its list.
class TBaliza : public TElementoGPS, public TExtensionesGPX {
public:
    // Sub-texts of the packed text.
    static constexpr int kNombre = 0;
    static constexpr int kDescripcion = 1;
    static constexpr int kSimbolo = 2;
    static constexpr int kEnlace = 4;
    static constexpr int kSubTextos = 5;

    explicit TBaliza(TElementoGPS* padre = nullptr) : TElementoGPS(OBJ_BALIZA, padre) {}

    DString GetSubString(int n) const;
    void SetSubString(int n, const char* texto);
    void SetSimbolo(const char* nombre) { SetSubString(kSimbolo, nombre); }
    // The name is sub-text 0.
    void Nom__Elemento(DString& texto) const override { texto = textos_[kNombre]; }
    const TPuntoCoord* CoordPtr(int64_t /*indice*/) override { return &punto; }
    // The attachment container (attached files and GPX extension elements), made on demand.
    TContenedor* GetContenedor(int /*n*/) override { return contenedor_.get(); }
    bool CreateContenedor(TElementoGPS* /*elemento*/) override;
    void DeleteContenedor() override { contenedor_.reset(); }

    TPuntoCoord punto;
    float altitud = TPuntoIntercambio::kSinAltitud; // metres; -9999 without one
    double tiempo = 0.0;                            // seconds since 1970 UTC; 0 unset
    uint16_t radio_alarma = 0;                      // packed proximity-alarm radius; 0 none

private:
    DString textos_[kSubTextos];
    std::unique_ptr<TContenedor> contenedor_;
};

// The points of a waypoint list, route or track file. A list that is part of another file (an element
// set) is no file of its own.
class TBalizasBase : public TElementoGPS, public TMiembroFichero, public TAccesoBalizas {
public:
    TBalizasBase(TTipoObjetoGPS tipo, TElementoGPS* padre) : TElementoGPS(tipo, padre) {}
    ~TBalizasBase() override;

    int Count() const { return puntos_.Count(); }
    TBaliza* At(int i) const { return puntos_.Existe(i) ? puntos_[i] : nullptr; }
    // Inserts a waypoint at the index (-1 appends) and makes the list its parent; marks the list
    // modified when asked. Answers the index, -1 for a null waypoint.
    int Inserta(TBaliza* baliza, int indice, bool modifica);
    // The index of the first waypoint with the name (letter case ignored), -1 when none.
    int Busca_Nombre(const char* nombre) const;
    // Takes the waypoint at the index out of the list without deleting it (the caller owns it then).
    void Suelta(int indice);

    bool IsFile() const override { return es_fichero_; }
    void SetIsFile(bool fichero) override { es_fichero_ = fichero; }
    // A list file of its own may be deleted (and so renamed) on disk.
    bool PermisoBorrarArchivo() override { return es_fichero_; }
    int TieneHijos() const override { return puntos_.Count(); }
    int ObtenHijos_Adv(TElementoGPSvec& hijos, TObtenHijosParams* params) override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    int Indice_Subobjeto(const TElementoGPS* hijo) const override;
    // Grows the rectangle by every point.
    bool Incre_Extremos(TRectCoord& rect) override;
    void Vacia() override;

    int NumBalizas() const override { return Count(); }
    bool LeeBaliza(int indice, TDatosBaliza& baliza) const override;
    void AnyadeBaliza(const TDatosBaliza& baliza) override;
    int BuscaBaliza(const char* nombre) const override { return Busca_Nombre(nombre); }
    bool MueveBaliza(int indice, const TPuntoCoord& punto, float altitud) override;
    TElementoGPS* SueltaBaliza(int indice) override;
    TElementoGPS* ElementoBaliza(int indice) const override { return At(indice); }

private:
    VectorP<TBaliza> puntos_{10, 10, true};
    bool es_fichero_ = true;
};

// A waypoint file or list (type 3) of a file kind.
class TBalizas : public TBalizasBase {
public:
    // The pattern of the default names of new lists.
    static constexpr const char* kNombreNuevo = "Waypoints%d.wpt";

    explicit TBalizas(TElementoGPS* padre = nullptr, int tipo_fichero = 0)
        : TBalizasBase(OBJ_LISTA_BALIZAS, padre), tipo_fichero(tipo_fichero) {}
    void Set_Default_New_Name() override;
    int TipoFicheroLista() const override { return tipo_fichero; }
    // GPX, KML, KMZ, TCX and CRS files through the exchange formats (the waypoints of the file); the
    // program's own WPT and BWPT formats and the others come with the waypoint formats' work.
    bool LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool probe,
               const char* opciones) override;
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) override {
        return LeeEx(fichero, error, monitor, false, "");
    }
    // GPX only, so far.
    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                     const char* opciones) override;

    int tipo_fichero;
};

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

// The data set's collection of POI files.
class TVecBalizasPOIs : public TListaFicheros {
public:
    explicit TVecBalizasPOIs(TElementoGPS* padre) : TListaFicheros(OBJ_FICHEROS_BALIZAS, OBJ_LISTA_BALIZAS, padre) {}
    bool Acepta(const TElementoGPS* elemento) const override;
};
