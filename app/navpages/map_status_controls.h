// The status controls skins place on the map and data pages: the speed with its limit warning (small and
// big forms), the next road signpost, the speed-camera bar, the GPS reception level, the track log's state
// and the banner strip. Each is a user control whose look is the skin's fragment of its type name; the values
// come from the engine through the element map services (element_map_services.h) on every paint, so the
// page that holds a control repaints it. Made by the application's user-control factory (and the speed and
// satellites controls by the data-field item); owned by their parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/elements/user_controls.h"
#include "routing/guidance/signposts.h"

class TPDAUIEngineElementImageList;
class TSarvikApp;

// The speed (field 21) in "lblValue", red while above the limit (field 352, used only above 0); the small
// form appends the unit when no units label is found and shows other alert states in blue.
class TUserControlVelocity : public TUserControlOrvan {
public:
    // Warning red (253, 3, 20) and the second highlight (blue), in the colour word's byte order 0x00BBGGRR.
    static constexpr uint32_t kRojoAviso = 0x001403FDu;
    static constexpr uint32_t kAzul = 0x00FF0000u;

    explicit TUserControlVelocity(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    // The highlight of a speed: its alert state, or 1 when the limit is above 0 and the speed above it.
    static int Highlight(double speed, int alert, double limit);
    // The units label: "lblPolivalentDataItemUnits" then "lblUnits" in the parent, "lblUnits" in its parent.
    TPDAUIEngineElement* UnitsLabel();

    TSarvikApp& sarvik;
    TPDAUIEngineElement* lblValue = nullptr;
    // The highlight of the last paint (0 none, 1 red, other blue).
    int lastHighlight = 0;

protected:
    TUserControlVelocity(TSarvikApp& app, const char* type);
};

// The big form: never appends the unit; any highlight is red with a bordered font, also on the units label.
class TUserControlVelocityBig : public TUserControlVelocity {
public:
    explicit TUserControlVelocityBig(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
};

// The control's own "label" drawn as a road signpost with room for five lines.
class TUserControlSignpost : public TUserControlOrvan {
public:
    static constexpr int kLineas = 5;
    explicit TUserControlSignpost(TSarvikApp& app);
    int GetPreferredHeight(int availableWidth) override;
    void Paint(IDC& dc, int x, int y) override;

    TSignPostPaint painter;
    int lineCount = kLineas;
};

// The speed-camera gauge: base strip, the speed's pointer and the camera's marker placed by their distance
// from the reference value (a span of 100 units fills the bar), and the camera's text in a yellow box.
class TUserControlRadarBar : public TUserControlOrvan {
public:
    static constexpr const char* kImagenes[5] = {"userControlRadaBarBase", "userControlRadaBarDist",
                                                 "userControlRadaBarPointer1", "userControlRadaBarPointer2",
                                                 "userControlRadaBarRadar"};
    explicit TUserControlRadarBar(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    // The position of a value on the last paint's scale, within [top, bottom].
    int Position(int64_t value) const;

    TSarvikApp& sarvik;
    TDibIG* images[5] = {};
    bool ready = false;
    // The scale of the last paint.
    int centre = 0, reference = 0, topLimit = 0, bottomLimit = 0;
    float pixelsPerUnit = 0.0f;
    // The rectangles drawn by the last paint (empty when it drew nothing): pointer, marker, text box.
    TRectIG pointerRect{0, 0, 0, 0}, markerRect{0, 0, 0, 0}, textRect{0, 0, 0, 0};
    bool drewPointer2 = false;
};

// The reception level (field 330) as the skin image "GPS_Status/pagemainSatelliteLevel"N, refreshed every
// second; while the track records at level 5 the strip's tenth cell goes over the control (classic skins).
class TUserControlSatellites : public TUserControlOrvan {
public:
    static constexpr uint32_t kIntervalo = 1000;
    static constexpr const char* kPrefijoImagen = "GPS_Status/pagemainSatelliteLevel";
    explicit TUserControlSatellites(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void OnTimer(uint32_t interval, uint32_t time) override;
    void Refresh();

    TSarvikApp& sarvik;
    TPDAUIEngineElementImageList* imlSatellite = nullptr;
    TPDAUIEngineElement* imlSatellite3 = nullptr;
    int level = 0;
    bool overlayDrawn = false; // the last paint drew the tenth cell
};

// The track log's state ("TiempoReal"/"GravarTrack_MovingMap": 0 stop, 1 rec, -1 pause) as a skin image.
class TUserControlTriplog : public TUserControlOrvan {
public:
    explicit TUserControlTriplog(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void Refresh();

    TPDAUIEngineElement* imgTriplog = nullptr;
};

// The banner strip: the skin's "defaultBanner" for an hour, then the control leaves the layout.
class TUserControlSarvikAds : public TUserControlOrvan {
public:
    static constexpr uint32_t kDuracion = 3600000; // ms
    explicit TUserControlSarvikAds(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    void OnTimer(uint32_t interval, uint32_t time) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Detach() override;

    TPDAUIEngineElement* imgbTemplate = nullptr;
    TPDAUIEngineElement* sliderBoxContainer = nullptr;
    bool defaultBanner = false;
    int64_t bannerTime = 0;
    int bannerIndex = -1;
};
