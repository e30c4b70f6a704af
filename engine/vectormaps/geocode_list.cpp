// Geocode lists: the ".gwpt" file, ordering, home, itinerary legs and drawing (see geocode_list.h).
#include "vectormaps/geocode_list.h"

#include <cstdlib>
#include <memory>

#include "base/buffered_file.h"
#include "base/file_name.h"
#include "base/time_values.h"
#include "geodesy/idc_coord.h"
#include "graphics/dib.h"

namespace {

// The element type of a list of geocodes.
constexpr TTipoObjetoGPS kTipoLista = TTipoObjetoGPS(255);

// GravateComo and Lee both check this before opening anything, so a path with another extension is
// neither written nor read. Case is ignored: "GWPT" passes too.
bool ExtensionValida(const TStringNomFitx& fichero) {
    return CDString(fichero.extension()).Strcmpi(TListaGeoCodes::kExtension) == 0;
}

// Orders for QuickSort: negative puts a first. The home kind outranks every text field; two homes
// compare as 0 whatever their names. Otherwise the first differing field decides, so two entries
// named "Ana" are ordered by city.
int Compara(TGeoCode* a, TGeoCode* b, void*) {
    const bool casa_a = a->tipo_geocode == kGeoCodeCasa;
    const bool casa_b = b->tipo_geocode == kGeoCodeCasa;
    if (casa_a || casa_b) return casa_a == casa_b ? 0 : casa_a ? -1 : 1;
    for (auto campo : {&TGeoCode::nombre, &TGeoCode::ciudad, &TGeoCode::calle, &TGeoCode::calle_corta}) {
        const int c = (a->*campo).Strcmp((b->*campo).c_str());
        if (c != 0) return c;
    }
    // Entries with the same four texts fall back to their addresses, so duplicates keep a definite
    // order while they stay in memory, though not from one run to the next.
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace

TListaGeoCodes::TListaGeoCodes() : TElementoGPS(kTipoLista, nullptr), lista(100, 100, true) {}

TListaGeoCodes::~TListaGeoCodes() = default;

bool TListaGeoCodes::GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* /*monitor*/,
                                 const char* /*opciones*/) {
    if (!ExtensionValida(fichero)) return false;
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kEscribe | TFicheroZVK::kTexto | TFicheroZVK::kTemporal, &error)) return false;
    f.Guarda_BOM(DString::GetDefaultCodepage());
    for (int i = 0; i < lista.Count(); ++i) {
        DString linea;
        lista[i]->Guarda_Str_wptg(linea);
        linea << "\r\n";
        f << linea;
    }
    return f.CierraEx(true, &error);
}

// Appends to whatever the list already holds; a caller wanting only the file's entries must start
// with an empty list.
bool TListaGeoCodes::Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* /*monitor*/) {
    if (!ExtensionValida(fichero)) return false;
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kTexto, &error)) return false;
    f.Lee_BOM();
    DString linea;
    // The reader skips empty lines: an empty one is the end of the file.
    for (;;) {
        f.get_linea(linea);
        if (linea.IsEmpty()) break;
        if (linea.strlen() > kMaxLinea) continue;
        // The geocode passes to the list only if its line parses; otherwise the unique_ptr frees
        // it at the end of the turn.
        auto g = std::make_unique<TGeoCode>();
        if (g->Lee_Str_wptg(linea)) lista.Inserta(g.release());
    }
    f.Cierra();
    return true;
}

// Hands out the list's own pointers, not copies, and returns the number added, whatever hijos held
// before.
int TListaGeoCodes::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* /*params*/) {
    for (int i = 0; i < lista.Count(); ++i)
        hijos.Inserta(lista[i]);
    return lista.Count();
}

// Compares addresses, not contents: an equal copy of an entry is not found.
bool TListaGeoCodes::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento == this) return true;
    for (int i = 0; i < lista.Count(); ++i)
        if (lista[i] == elemento) return true;
    return false;
}

// The criterion is ignored. QuickSort takes inclusive bounds, so the guard keeps an empty list
// from passing -1 as the upper one.
void TListaGeoCodes::Sort_By(int /*criterio*/) {
    if (lista.Count() > 1) lista.QuickSort(0, lista.Count() - 1, Compara);
}

TGeoCode* TListaGeoCodes::GetHome() const {
    for (int i = 0; i < lista.Count(); ++i)
        if (lista[i]->tipo_geocode == kGeoCodeCasa) return lista[i];
    return nullptr;
}

void TListaGeoCodes::Anyade_Home(TGeoCode* geocode) {
    // Going backwards keeps the indexes still to be visited valid after a removal. The geocode
    // itself is spared, since it may already be the home entry and is used again below.
    for (int i = lista.Count() - 1; i >= 0; --i)
        if (lista[i] != geocode && lista[i]->tipo_geocode == kGeoCodeCasa) lista.Elimina(i);
    // An entry already in the list is taken out first, so it moves to the front instead of
    // appearing twice.
    const int ya = lista.Busca(geocode);
    if (ya >= 0) lista.Extrae(ya);
    geocode->tipo_geocode = kGeoCodeCasa;
    geocode->Nom__Elemento(geocode->nombre);
    lista.Inserta(geocode, 0);
}

void TListaGeoCodes::Pinta(IDCcoord& dc) {
    if (lista.Count() == 0 || dc.GetInverseScale() > kEscalaMaximaPintado) return;
    const float escala = dc.screen_scale;
    // Drawing backwards leaves the first entry on top where symbols overlap.
    for (int i = lista.Count() - 1; i >= 0; --i) {
        TGeoCode* g = lista[i];
        if (!dc.visibleArea.Contiene(g->coord)) continue;
        TDibIG* s = g->CalculaSimbolo();
        if (s == nullptr) continue;
        TPointIG p;
        if (!dc.GeoToScreen(g->coord, p)) continue;
        const int w = int(float(s->Width()) * escala);
        // A bitmap's height may be negative, which marks its row order, so sizes use the absolute
        // value.
        const int h = int(float(std::abs(s->Height())) * escala);
        // The far edges are computed from the near ones so that halving an odd size loses no
        // pixel: with w = 25 the symbol runs from p.x - 12 to p.x + 13.
        const TRectIG destino(p.x - w / 2, p.y - h / 2, p.x - w / 2 + w, p.y - h / 2 + h);
        dc.StretchDIBits_Adv(destino, TRectIG(0, 0, s->Width(), std::abs(s->Height())), *s, nullptr);
    }
}

TGeoCode* TListaGeoCodes::Busca_En(IDCcoord& dc, int tolerancia, const TPointIG& punto) {
    if (lista.Count() == 0 || dc.GetInverseScale() > kEscalaMaximaPintado) return nullptr;
    for (int i = lista.Count() - 1; i >= 0; --i) {
        TPointIG p;
        if (!dc.GeoToScreen(lista[i]->coord, p)) continue;
        // The limit is exclusive: with a tolerance of 10, offsets of 6 and 3 hit, while 6 and 4 do
        // not.
        if (std::abs(p.x - punto.x) + std::abs(p.y - punto.y) < tolerancia) return lista[i];
    }
    return nullptr;
}

void TListaGeoCodes::RefreshItinerary(const TGeoCode& inicio) {
    for (int i = 0; i < lista.Count(); ++i) {
        TGeoCode* g = lista[i];
        g->tiempo = -1;
        // Each total builds on the previous entry's, so the loop must run forwards. Legs of 300
        // and 200 give 300 and 500. After reordering the list, the totals hold only once this has
        // run again.
        g->distancia = i == 0 ? inicio.coord.Distancia(g->coord, 2)
                              : lista[i - 1]->distancia + lista[i - 1]->coord.Distancia(g->coord, 2);
    }
}

// The text is emptied first, so it stays empty on false. A time of 0 is valid; the -1 set by
// RefreshItinerary means none.
bool TListaGeoCodes::FormateaTiempo(int indice, DString& texto) const {
    texto.Vacia();
    if (indice < 0 || indice >= lista.Count() || lista[indice]->tiempo < 0) return false;
    const TDifTemps d(double(lista[indice]->tiempo));
    d.A_str_Hora(texto, true, true, false);
    // The colon becomes the hour mark: "1:05" ends as "1 h 05 min".
    texto.Sustituye(":", " h ");
    texto << " min";
    return true;
}
