// TListaGeoCodes: an ordered list of geocodes (saved destinations, history, itinerary), saved and read
// as a ".gwpt" file, with an optional home entry, itinerary legs and its entries drawn on the map.
//
// ".gwpt" file: a text file; the byte-order mark of the program's code page, then one "wptg" line per
// geocode (geocode_results.h) ended by CR LF. Read line by line with blank margins trimmed and ";"
// starting a comment; lines of fewer than 13 fields are skipped.
#pragma once

#include "base/vectors.h"
#include "model/dataset/geocode_results.h"
#include "model/elements/element.h"

class IDCcoord;
struct TPointIG;

// A list element that owns its geocodes. One thread at a time (the owner's).
class TListaGeoCodes : public TElementoGPS {
public:
    static constexpr const char* kExtension = "gwpt";
    // Lines longer than this are not geocodes: they are skipped whole.
    static constexpr int kMaxLinea = 64 * 1024;
    // Entries are not drawn or hit when the view shows more than this many metres per pixel.
    static constexpr float kEscalaMaximaPintado = 50.0f;

    TListaGeoCodes();
    ~TListaGeoCodes() override;

    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                     const char* opciones) override;
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return lista.Count(); }
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;

    // Home first, then by name, city, street and street_short; distinct entries never compare equal.
    void Sort_By(int criterio);
    // The first home entry, or null.
    TGeoCode* GetHome() const;
    // Removes every home entry, makes the geocode home (kind 5, the home text as name) and puts it first;
    // the list takes it.
    void Anyade_Home(TGeoCode* geocode);
    // Draws the entries' symbols centred on their places, last entry first.
    void Pinta(IDCcoord& dc);
    // The last entry whose screen point is within the tolerance (|dx| + |dy|) of the point, or null.
    TGeoCode* Busca_En(IDCcoord& dc, int tolerancia, const TPointIG& punto);
    // Cumulative distances from the start along the entries; times cleared.
    void RefreshItinerary(const TGeoCode& inicio);
    // The entry's leg time as "h h mm min"; false outside the list or without a time.
    bool FormateaTiempo(int indice, DString& texto) const;

    VectorP<TGeoCode> lista;
};
