// TPageChooseLocation: asks where a place should come from (the current position, the navigation's
// destination, an address, a point of the map, typed coordinates, a waypoint, a course and distance, a POI
// or a favourite), gets it from that source's page and hands it on: to the opener, which reads location
// after the page closed with 1 (mode 0: the favourites manager, the itinerary editor, the POI search), or to
// the engine's geocode question (mode 1). Owned by the page stack; UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "model/dataset/geocode_results.h"
#include "model/interfaces/dispatch_numbers.h"

class TElementoGPS;
class TSarvikApp;
class TPDAUIEngineElementListBox;

class TPageChooseLocation : public TPaginaDialogo {
public:
    // The sources by number (each row's user value).
    enum EFuente : int32_t {
        kPosicion = 0,
        kDestino = 1,
        kDireccion = 2,
        kMapa = 3,
        kCoordenadas = 4,
        kBaliza = 5,
        kRumbo = 6,
        kPOI = 7,
        kFavorito = 8
    };
    static constexpr int kTeclaAbajo = 0x28, kTeclaArriba = 0x26;
    // The properties page's mode that edits one field.
    static constexpr int kModoPropiedadCampo = 5;

    // mode: 0 hand the place back, 1 answer the engine's question; hideLive: leave out the position and
    // destination rows.
    TPageChooseLocation(TSarvikApp& app, const DString& title, int mode, bool hideLive);
    ~TPageChooseLocation() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    TSarvikApp& app;
    DString title;
    int32_t mode = 0;
    bool hideLive = false;
    TGeoCode location;
    TElementoGPS* chosenWaypoint = nullptr;           // the data set's
    std::unique_ptr<TElementoGPS> coordinateWaypoint; // made for the coordinates source, until its reply
    TElementoGPS* coordinateField = nullptr;          // the waypoint's coordinate field node, the engine's

    TPDAUIEngineElement *lblTitle = nullptr, *boxContainer = nullptr, *usercontrolBottomBar = nullptr, *barOk = nullptr,
                        *btnScrollUp = nullptr, *btnScrollDown = nullptr;
    TPDAUIEngineElementListBox* lstItems = nullptr;

private:
    // Opens a source page non-modally with the close command named after the request.
    void AbreFuente(TPDAUIEngineElementPage* page, const char* request);
    void AbreCoordenadas();
    // Takes a source page's place when it closed with 1 and raises "okEnd".
    void TomaLugar(TPDAUIEngineCommand& command);
    void Termina(int result);
};
