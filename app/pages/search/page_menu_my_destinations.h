// The favourite destinations: TPageMenuMyDestinations lists the user's favourites, filtered by a typed
// text, and takes one; the manager and the new-favourite page (page_menu_my_destinations_manager.h) change
// the list. Here also what the three pages share: their rows, the filter, the adding of a favourite and the
// saving with its error shown. Opened by the command executor (274), the location chooser and the route
// planning page. The engine owns the list; the pages change it in place and save it after every change.
// Owned by the page stack; UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "model/dataset/geocode_results.h"

class TListaGeoCodes;
class TSarvikApp;
class TPDAUIEngineElementListBox;
class TPDAUIEngineElementTextBox;

// The favourites list of the engine (kind 0) and its saving. The default table answers through the
// application's engine interface; tests set their own (null restores the default).
struct TServiciosFavoritos {
    // The engine's list, or null while there is none.
    TListaGeoCodes* (*lista)(TSarvikApp& app) = nullptr;
    // Saves the list; false or a non-empty error text when it failed.
    bool (*guarda)(TSarvikApp& app, DString& error) = nullptr;
};
void SetServiciosFavoritos(const TServiciosFavoritos* servicios);
const TServiciosFavoritos& ServiciosFavoritos();

// The kind of the list of favourites; the kind a favourite handed back to an opener carries.
inline constexpr int kTipoFavoritos = 0;
inline constexpr int32_t kGeoCodeFavorito = 8;

// The filter's form of a text: accents folded, upper-cased.
std::string TextoFiltro(const DString& text);
// Whether a favourite passes the filter (already in TextoFiltro's form; empty passes all): in its name, or
// its city, or its place text, anywhere.
bool PasaFiltro(const TGeoCode& favourite, const std::string& filter);
// The rows' two lines: the name (home: the translation of "{R109}"); the city, street and house number, else
// the place text.
DString LineaPrincipal(TPDAUIEngineElementPage& page, const TGeoCode& favourite);
DString LineaSecundaria(const TGeoCode& favourite);
// Empties the rows and lists the favourites that pass the text of the filter box (all without a box), each
// row's data the entry it shows. The row of the first entry equal to select, else -1.
int RellenaFavoritos(TPDAUIEngineElementPage& page, TPDAUIEngineElementListBox& rows, TListaGeoCodes* lista,
                     const TPDAUIEngineElementTextBox* filter, const TGeoCode* select);
// The entry the selected row shows while it is still in the engine's list (it may have left the list since
// the rows were built), else null.
TGeoCode* FavoritoDeFila(TSarvikApp& app, const TPDAUIEngineElementListBox* rows);
// Saves the list; shows the error (or, when the failure says nothing, a text of its own) and answers false.
bool GuardaFavoritos(TSarvikApp& app, TPDAUIEngineElementPage& page);
// Adds a copy of the place to the list: as the home (named with the translation of "{R109}", replacing any
// home) or, named with name, at the end. The entry added; null without a list.
TGeoCode* AnyadeFavorito(TSarvikApp& app, TPDAUIEngineElementPage& page, const TGeoCode& place, const DString& name,
                         bool home);

class TPageMenuMyDestinations : public TPaginaDialogo {
public:
    static constexpr int kTeclaAbajo = 0x28, kTeclaArriba = 0x26;
    // What "ok" does with the chosen favourite: move the map there, or hand it back to the opener.
    static constexpr int kModoMapa = 0, kModoDevuelve = 1;

    TPageMenuMyDestinations(TSarvikApp& app, int mode);
    ~TPageMenuMyDestinations() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Unload() override;

    // Sorts the engine's list and rebuilds the rows with the text of "txtFilter"; the first row selected.
    void Refresca();

    TSarvikApp& app;
    int32_t mode = kModoMapa;
    // The chosen favourite (kind 8), read by the opener after "ok".
    TGeoCode favourite;
    bool chosen = false;

    TPDAUIEngineElementTextBox* txtFilter = nullptr;
    TPDAUIEngineElement *lblInfo = nullptr, *usercontrolBottomBar = nullptr, *boxContainer = nullptr,
                        *btnCancel = nullptr, *btnOk = nullptr, *btnScrollUp = nullptr, *btnScrollDown = nullptr;
    TPDAUIEngineElementListBox* lstItems = nullptr;

private:
    void BotonOk();
};

// The favourite a closed list page took, or null (another page, or closed without a choice).
const TGeoCode* FavoritoElegido(const TPDAUIEngineElementPage* page);

// Registers the makers of the three favourites pages.
void RegistraPaginasFavoritos();
