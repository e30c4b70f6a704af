// TListaFicheros: a collection of data files of one kind (the track, waypoint-file, POI-file and route
// collections of the data set), the common base that the waypoint and track subsystems derive their
// collections from. Every file of the collection is in its file list, in order; the files it owns are
// also in its owned list and die with it. Files that an element set owns are in the file list only.
// Counting, listing and searching walk the file list. Used on the user-interface thread.
#pragma once

#include "base/dstring.h"
#include "model/elements/element.h"

class TListaFicheros : public TElementoGPS {
public:
    // tipo: the collection's own type code; tipo_hijo: the type code of its files.
    TListaFicheros(TTipoObjetoGPS tipo, TTipoObjetoGPS tipo_hijo, TElementoGPS* padre);
    ~TListaFicheros() override;
    TListaFicheros(const TListaFicheros&) = delete;
    TListaFicheros& operator=(const TListaFicheros&) = delete;

    // Whether the element is a file this collection can hold; the subsystems check their own class.
    virtual bool Acepta(const TElementoGPS* elemento) const;
    // Inserts the file into the file list at the position (-1 appends) and, with propio, attaches it
    // (the collection becomes its parent) and owns it. Answers the index in the file list, -1 when
    // the element is refused (null, or not a file of this collection).
    virtual int Anyade(TElementoGPS* fichero, int posicion, bool propio);
    // Removes the file at the index of the file list, deleting it when the collection owns it.
    virtual void Elimina(int indice);
    // Removes the file from both lists without deleting it; false when it is not in the file list.
    bool Quita(const TElementoGPS* fichero);
    // Some file has a name or holds data.
    virtual bool HayDatos() const;
    // The working file of the collection (the waypoint collection's current list); none by default.
    // A message for the user may come with it.
    virtual TElementoGPS* FicheroActual(DString& mensaje);
    // The file whose name equals the given one (letter case ignored); none when absent.
    TElementoGPS* Busca_Por_Fichero(const TStringNomFitx& fichero) const;

    int Count() const { return ficheros_.Count(); }
    TElementoGPS* operator[](int i) const { return ficheros_[i]; }
    bool Contiene(const TElementoGPS* fichero) const { return ficheros_.Busca(fichero) >= 0; }
    bool Propio(const TElementoGPS* fichero) const { return propios_.Busca(fichero) >= 0; }
    TTipoObjetoGPS TipoHijo() const { return tipo_hijo_; }

    // Empties both lists, deleting the owned files.
    void Vacia() override;
    // The files (those of the type asked, every one for type -1).
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return ficheros_.Count(); }
    // The collection itself, or an element found inside one of its files.
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    bool Saca_Hijo(TElementoGPS* hijo) override { return Quita(hijo); }
    void Cambia_Datums_Todo(int desde, int hasta) override;
    unsigned MemoriaUsada() override;
    TTipoObjetoGPS Tipo_Obj_Hijo() override { return tipo_hijo_; }

private:
    TTipoObjetoGPS tipo_hijo_;
    TVectorElementosGPS propios_{10, 10, true};
    TVectorElementosGPS ficheros_{10, 10, false};
};
