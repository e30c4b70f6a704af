// The guidance gadgets the map and data-field pages make in code: TGadgetArrowGoto turns an arrow toward
// the go-to target (field 313), the skin's bitmap drawn red while field 317 is above 50, or a vector arrow
// when the skin has none; TGadgetNextManuobre draws the icon of the next manoeuvre a field supplies as a
// bitmap, large while a route is followed, else small in a corner with the go-to arrow under it. Both read
// their fields at every paint. Owned by their parent box; UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/elements/user_control_host.h"
#include "app/uiengine/element_base/element.h"

class TGadgetArrowGoto : public TPDAUIEngineElement {
public:
    static constexpr double kAlertaRoja = 50.0;
    // The unit code of degrees (a value in any other unit is taken as radians).
    static constexpr int kUnidadGrados = 40;

    explicit TGadgetArrowGoto(TUserControlHost& app);
    ~TGadgetArrowGoto() override;
    // The element's load, then the skin bitmap "commonArrowGoto" (may be absent).
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;

    TUserControlHost& app;
};

class TGadgetNextManuobre : public TPDAUIEngineElement {
public:
    // Icons narrower than this are drawn small in the corner (with AutoRouting off).
    static constexpr int kAnchoIconoGrande = 48;

    TGadgetNextManuobre(TUserControlHost& app, int field);
    ~TGadgetNextManuobre() override;
    // The element's load, then the embedded arrow's with this gadget as its parent.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // Its bounds, and the same for the embedded arrow.
    void SetBounds(int x, int y, int w, int h) override;
    void Paint(IDC& dc, int x, int y) override;

    std::unique_ptr<TGadgetArrowGoto> arrow;
    TUserControlHost& app;
    int32_t field;
};
