// TUserControlGraficas_2011B (type "usercontrol/usercontrolGraficas_2011B"): the profile chart of a track or
// route (altitude over distance, the curves the chart settings choose) drawn by the engine's chart object,
// with the position cursor, an extra marker, zoom buttons and the gestures: a tap sets the pivot, a drag pans,
// a right drag zooms, a middle drag zooms to the selection and a middle click resets. It picks the track the
// engine reports (the data object ahead, the navigated one, or the replayed one) unless it was built for a
// fixed track. The map page holds one in its lower panel, the track graph page one of its own. Owned by its
// parent box; UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/elements/user_controls.h"
#include "charts/chart_facade.h"
#include "graphics/gdi_objects.h"

class TSarvikApp;
class TTrackRutaBase;

class TUserControlGraficas_2011B : public TUserControlOrvan {
public:
    static constexpr int kIdMarcaExtra = 24;
    static constexpr uint32_t kColorMarcaExtra = 0x00FF00; // green
    static constexpr int kPasoClic = 5;                    // zoom of one click on a zoom button
    static constexpr int kToleranciaToque = 10;            // pixels a tap may move and still set the pivot
    static constexpr uint32_t kIntervaloBotones = 20;      // ms: the zoom buttons' repeat timer
    // Zoom-axis modes: both axes, horizontal only, vertical only.
    static constexpr int kEjesAmbos = 0, kEjeHorizontal = 1, kEjeVertical = 2;
    // Buttons as the UI engine numbers them.
    static constexpr int kBotonIzquierdo = 0, kBotonDerecho = 1, kBotonCentral = 15;

    // track: a fixed track or route (null: the control follows the engine); viewMode 0 shows no zoom buttons
    // and takes no gestures; axisLabel: unique number of a page label that gets the axes' description (0
    // none); chart: a chart shared with others (null: the control makes and owns one).
    TUserControlGraficas_2011B(TSarvikApp& app, TTrackRutaBase* track, int viewMode, int axisLabel,
                               TGraficas_2011B* chart);
    ~TUserControlGraficas_2011B() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void OnMouseEnter(int, int, int) override {}
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    int OnMouseMove(int x, int y, int button, int d, int e) override;
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    void OnMouseLeave(int x, int y, int c) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // kind 1: pressed (continuous zoom starts), 2: released (it stops), other: one click step.
    virtual void ZoomIn(int kind);
    virtual void ZoomOut(int kind);
    virtual void ResetZoom();
    virtual void ZoomFull();

    // Picks the track to show from the engine (see the file comment); out: whether the cursor value is
    // valid, the replay time (-1 none) and the cursor value (-1 none).
    void SyncTrack(bool& valid, double& animationTime, double& cursor);
    // 0 to 2: the zoom-axis mode; 3: full zoom, then the chart's zoom mode 3; 4 and 5: the chart's zoom mode.
    void SetZoomAxis(int kind);
    GraficasState GetState() const { return chart->getState(); }
    void SetState(const GraficasState& state);
    // True unless a track is shown and the chart's last paint asked for nothing more than a repaint.
    bool IsIdle() const;
    // One zoom step of v along the axes of the zoom-axis mode.
    void ZoomStep(float v);

    TSarvikApp& sarvik;
    TGraficas_2011B* chart = nullptr;
    TTrackRutaBase* track = nullptr;
    bool fixedTrack = false;
    int32_t viewMode = 0;
    int32_t axisLabel = 0;
    int32_t zoomAxis = kEjesAmbos;
    int32_t zoomDirection = 0;
    int64_t lastZoomTick = 0;
    int32_t lastX = 0, lastY = 0, pressX = 0, pressY = 0;
    int32_t button = -1;
    bool moved = false;
    TRectIG chartRect;
    int32_t lastPaintResult = 0;
    bool fullZoomPending = false;
    TPDAUIEngineElement* btnGraficasZoomIn = nullptr;
    TPDAUIEngineElement* btnGraficasZoomOut = nullptr;
    TPDAUIEngineElement* btnGraficasZoomReset = nullptr;

private:
    void ShowTrack(TTrackRutaBase* shown);
    void ApplyLook();
    int64_t Now() const;
    // The chart's point under a control position; valid when none of its coordinates is -1.
    TPuntoGraf PointAt(int x, int y, bool& valid) const;

    std::unique_ptr<TGraficas_2011B> ownedChart;
    TFontIG fontLabels, fontTitles;
    bool fontsMade = false;
};

// The axes' description of a profile chart: the Y magnitude (field 14) and the X magnitude (field 6), each with
// its unit name in brackets, joined by "/" ("Altitude(m)/Distance(km)").
DString TextoEjesGrafico();
