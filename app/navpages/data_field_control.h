// TUserControlPolivalentDataItem (type "usercontrol/usercontrolPolivalentDataItem"): the value of one data
// field that a skin places by the attribute "campo", as text with its unit or, for some fields, as a dedicated
// widget (compass, level bar, speed-limit sign, scale bar, next-street bar, guidance gadgets). Made by the
// user-control factory; owned by its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/elements/user_controls.h"

class TSarvikApp;

class TUserControlPolivalentDataItem : public TUserControlOrvan {
public:
    static constexpr char kAtributoCampo[] = "campo";
    // Below this height (pixels) a level field shows no bar.
    static constexpr int kAltoMinimoBarra = 32;

    explicit TUserControlPolivalentDataItem(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    // With a context-menu command: raised at the press (relative to the control's top-left), handled.
    // Without one nothing happens.
    void OnContextMenu(int x, int y, bool& handled) override;
    // The user-control record, then the field number.
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    // Reads the value and brings the inner element up to date (what Paint does first).
    void Refresh();

    TSarvikApp& sarvik;
    int32_t field = -1;
    TPDAUIEngineElement* inner = nullptr; // the first child, made at load
    // Relayouts started by a change of the units label's text (tests count them).
    int32_t unitRelayouts = 0;

private:
    void BuildInner();
};
