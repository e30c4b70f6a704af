// TUserControlCompass (type "usercontrol/usercontrolCompass"): the current heading (field 47) in one of
// three forms the skin chooses by its bitmaps: a rose that turns, with the cardinal letters and an arrow
// toward the go-to target (field 313); a dial whose needle turns; a tape that scrolls under a fixed marker.
// A 50 ms timer repaints it only after a turn of more than 5 degrees or 750 ms of ticks, and only while its
// page is on top. Made by the factory, by the data-field gadgets or bound inside the street bar; owned by
// its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/elements/user_controls.h"

class TDibIG;

class TUserControlCompass : public TUserControlOrvan {
public:
    static constexpr uint32_t kIntervalo = 50;             // ms between ticks
    static constexpr uint32_t kRepintadoMaximo = 750;      // ms of ticks after which a steady heading repaints
    static constexpr int kGiroMinimo = 5;                  // degrees of turn that repaint at once
    static constexpr int kTiraAncho = 360, kTiraAlto = 32; // the tape strip: one column per degree
    static constexpr int kAltoRosa = 64; // the rose needs more height than this (times the skin scale)

    explicit TUserControlCompass(TUserControlHost& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void OnTimer(uint32_t interval, uint32_t now) override;

    // The skin bitmaps (the resource cache's; any may be missing): the rose is the element's own image.
    TDibIG* tapeBackground = nullptr;
    TDibIG* tapeMarker = nullptr;
    TDibIG* tapeOverlay = nullptr;
    TDibIG* arrow = nullptr;
    TDibIG* dialFace = nullptr;
    TDibIG* dialNeedle = nullptr;
    int32_t lastHeading = 0;
    int32_t ticksSincePaint = 0;

private:
    void PaintRose(IDC& dc, TRectIG c, float angle);
    void PaintDial(IDC& dc, const TRectIG& c, float angle);
    void PaintTape(IDC& dc, const TRectIG& c, double turn);
    // A letter centred on (px, py) with its top half the font size above it.
    void Letter(IDC& dc, const char* text, int px, int py, TColorIG colour, bool bordered);
    // The heading in degrees (0 for a value that is not finite).
    double Heading();
};
