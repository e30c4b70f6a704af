// TPageMenuGotoByCourseAndDistance: a point given by a course in whole degrees and a distance in metres from
// the current position (or from the last point of the route being edited); the bearing may come from the
// current data or from the map point chooser's bearing mode. Mode 0 navigates to the point, mode 1 hands it
// to the opener (the location chooser) as the result geocode. Made by the command executor (command 2470)
// and by the location chooser; owned by the page stack; UI thread only.
#pragma once

#include <cstdint>

#include "app/pages/dialogs/dialog_page.h"
#include "model/dataset/geocode_results.h"

class TSarvikApp;

class TPageMenuGotoByCourseAndDistance : public TPaginaDialogo {
public:
    static constexpr int kModoNavegar = 0;
    static constexpr int kModoDevolver = 1;
    // Degrees to radians in single precision, as the course always was computed.
    static constexpr float kGradoARadian = 0.017453292f;

    TPageMenuGotoByCourseAndDistance(TSarvikApp& app, int mode);
    ~TPageMenuGotoByCourseAndDistance() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // The whole number typed, -1 when the field is empty (or missing).
    int32_t Bearing() const;
    int32_t Distance() const;
    // A bearing from 0 to 359 and a distance of at least 1 m.
    bool InputsValid() const;

    TSarvikApp& app;
    int32_t mode = kModoNavegar;
    // The computed point (mode 1), empty until then; read by the opener.
    TGeoCode resultGeocode;

    TPDAUIEngineElement *txtBearing = nullptr, *txtDistance = nullptr, *btnSetCurrentBearing = nullptr,
                        *btnSetBearingByMap = nullptr, *usercontrolBottomBar = nullptr, *boxContainer = nullptr,
                        *barOk = nullptr, *btnScrollUp = nullptr, *btnScrollDown = nullptr;

private:
    void Refresh();
    void SetBearingText(const DString& text);
    void Ok();
};
