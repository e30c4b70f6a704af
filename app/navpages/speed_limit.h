// TUserControlMaxVelocity (type "usercontrol/usercontrolMaxVelocity"): the speed limit of the road being
// driven (field 99, or the field the creator sets) as a sign, small or big by "UIPageMapBigSpeedIcon", and the
// reaction of "SpeedAlertType" when the speed (field 21) is above it: 2 and 3 disable the sign's labels (the
// skin's disabled style), 4 opens the speed-alert page and closes it on the first 250 ms tick once the speed is
// back at the limit. Made by the user-control factory or the data-field value control; owned by its parent
// box; UI thread only.
#pragma once

#include <cstdint>

#include "app/elements/user_controls.h"
#include "model/fields/field_ids.h"

class TSarvikApp;
class TPDAUIEngineElementPage;

class TUserControlMaxVelocity : public TUserControlOrvan {
public:
    // "SpeedAlertType" values: no alert; the sign restyled; the alert page.
    static constexpr int kSinAlerta = 0, kAlertaEstilo = 2, kAlertaEstilo2 = 3, kAlertaPagina = 4;
    static constexpr uint32_t kIntervaloAlerta = 250; // ms between checks while the alert page is open
    static constexpr int kAltoSenyalPequenya = 43;    // content height below which the small sign has no background

    explicit TUserControlMaxVelocity(TSarvikApp& app);
    ~TUserControlMaxVelocity() override;
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    TPDAUIEngineElement* HitTest(int x, int y) override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void Paint(IDC& dc, int x, int y) override;
    // Reads the limit and the speed and brings the labels, the flags and the alert page up to date.
    void Update();

    TSarvikApp& sarvik;
    int32_t limitField = CAMPO_VELOCIDAD;
    bool shown = false;
    bool exceeded = false;
    TPDAUIEngineElementPage* alertPage = nullptr; // owned here until shown, then by the engine's stack
    bool alertShown = false;
    TPDAUIEngineElement* lblMaxVelocityValue = nullptr;
    TPDAUIEngineElement* lblMaxVelocityBigValue = nullptr;

private:
    // Forgets an alert page the user closed on his own (the engine has deleted it).
    void ForgetClosedAlert();
};
