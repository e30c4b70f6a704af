// TUserControlLanes (type "usercontrol/usercontrolLanes"): during on-road guidance, the lanes of the road ahead
// of the next manoeuvre as a row of lane icons, drawn only while the manoeuvre is at most 1000 m away. The
// engine gives the lane code (field 364), one icon per character: digits and parentheses are narrow
// separators, every other character a wide lane layer; a run of wide characters stacks in one cell, and an
// upper-case letter right after a digit is a marked lane. Codes longer than 10 characters are cut so that
// the marked lanes stay in view, the cut side showing a parenthesis. Made by the user-control factory; owned
// by its parent box; UI thread only.
#pragma once

#include <string>

#include "app/elements/user_controls.h"

class TSarvikApp;

class TUserControlLanes : public TUserControlOrvan {
public:
    static constexpr double kDistanciaMinima = 0.0001; // metres: below it the manoeuvre is behind
    static constexpr double kDistanciaMaxima = 1000.0; // metres: beyond it no lanes show
    static constexpr int kAltoMinimo = 40;             // times the UI scale
    static constexpr int kAltoFila = 32;
    static constexpr int kAnchoEstrecho = 4, kAnchoAncho = 32; // width estimate of a narrow and a wide run
    static constexpr int kMargenFondo = 8;
    static constexpr int kMargenIconos = 4;
    static constexpr size_t kLargoSinCorte = 10; // codes up to this length are drawn whole
    static constexpr size_t kCorteMinimo = 7;    // a code cut after its marked lanes keeps at least this much

    explicit TUserControlLanes(TSarvikApp& app);
    TPDAUIEngineElement* HitTest(int x, int y) override;
    void Paint(IDC& dc, int x, int y) override;

    // Whether a lane code character is narrow (a digit 1-9 or a parenthesis).
    static bool Estrecho(char c);
    // The code as drawn: a leading "#" dropped and a long code cut around its marked lanes.
    static std::string CodigoVisible(std::string code);

    TSarvikApp& sarvik;
    bool shown = false;
    // The code and the number of icons drawn by the last paint (for tests and the bench).
    std::string lastCode;
    int lastIcons = 0;
    int lastCells = 0;
};
