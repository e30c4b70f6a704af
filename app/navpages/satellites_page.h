// TPageSatellites ("pageSatellites"): the GPS receiver's view of the sky (command 232, and the reception
// item of the status pages): the sky plot, one signal bar and label per satellite, the GPS state in words and
// images, the estimated precision, the position, altitude, date and time and the battery, refreshed every
// second from the live position's satellite sentences. Made through the application's page makers; owned by
// the page stack once shown; UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/elements/sky_plot.h"
#include "app/uiengine/element_base/page.h"
#include "base/vectors.h"
#include "model/interfaces/dispatch_numbers.h"

class TMapaSatelites;
class TSarvikApp;

// The position texts of the satellites page in the user's coordinate system: the two axis names and values.
// Answers false when there is no position (the labels keep their texts).
using TTextosPosicion = bool (*)(TSarvikApp& app, DString& name1, DString& value1, DString& name2, DString& value2);
// Filled with the engine's current mobile by default; tests give their own (null restores the default).
void SetTextosPosicion(TTextosPosicion textos);

class TPageSatellites : public TPDAUIEngineElementPage {
public:
    static constexpr uint32_t kIntervalo = 1000;
    static constexpr int kNiveles = 20;
    // Skins of this title have room for more bars.
    static constexpr int kNivelesZunda = 24;
    // The state strip's cells for a fix and for anything else.
    static constexpr int kImagenConFix = 5, kImagenSinFix = 7;

    explicit TPageSatellites(TSarvikApp& app);
    // The page's own timer stops while the page is whole.
    ~TPageSatellites() override;
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Refresh();

    // The colour of a satellite's bar by its use and kind (the colour word as stored).
    static uint32_t ColorBarra(bool used, int kind);
    // The precision text for an HDOP: the plus-minus sign, a blank, three times the HDOP cut to a whole
    // number, and "m"; empty for a dilution that is not a positive finite number.
    static DString TextoPrecision(double hdop);

    TSarvikApp& app;
    std::unique_ptr<TMapaSatelites> sky;
    // The sky plot's list, made from the sky view at each refresh.
    std::vector<TSateliteCielo> plotted;
    TGadgetMapaSatelites* plot = nullptr; // a child of boxSky
    VectorS<TPDAUIEngineElement*> bars{20, 4};
    VectorS<TPDAUIEngineElement*> labels{20, 4};
    int32_t levels = kNiveles;
    TPDAUIEngineElement *boxBattery = nullptr, *pgbBatteryProgressBar = nullptr, *lblBattery = nullptr,
                        *imgBatteryAC = nullptr, *boxRds = nullptr, *lblRdsStatus = nullptr;
    TPDAUIEngineElement *lblSatellitePercentage = nullptr, *boxSkyContainer = nullptr, *boxSky = nullptr,
                        *imgStatusSatellite = nullptr, *imlSatelliteStatus1 = nullptr, *imlSatelliteStatus2 = nullptr;
    TPDAUIEngineElement *lblStatusConnected = nullptr, *lblStatusPrecision = nullptr,
                        *lblStatusPrecisionValue = nullptr;
    TPDAUIEngineElement *lblPositionVariable1Name = nullptr, *lblPositionVariable1Value = nullptr,
                        *lblPositionVariable2Name = nullptr, *lblPositionVariable2Value = nullptr;
    TPDAUIEngineElement *lblDateHour = nullptr, *lblDateDay = nullptr, *lblAltitudeValue = nullptr,
                        *lblAltitudeUnits = nullptr;
    TPDAUIEngineElement *btnConnectGPS = nullptr, *btnSettingsGPS = nullptr, *btnCancel = nullptr;
};
