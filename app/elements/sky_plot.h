// TGadgetMapaSatelites: the sky plot of the GPS satellites the satellites page makes in code: a background
// image (the skin's sky circle, the element's own image) and, for every satellite of the page's list, the
// marker bitmap and its number in a small box coloured by its system and use, placed by azimuth and
// elevation (zenith at the centre, horizon 7 pixels inside the content's radius). The page owns the list
// and hands it over; nothing is cached between paints. Owned by its page; UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/elements/canvas.h"
#include "app/elements/user_control_host.h"

class TDibIG;

// One satellite as the plot needs it: number (PRN), elevation and azimuth in degrees, in use in the fix.
struct TSateliteCielo {
    int32_t numero = 0;
    float elevacion = 0.0f;
    float azimut = 0.0f;
    bool usado = false;
};

// The satellite system by number: 1 to 32 give 1 (GPS), 33 to 51 give 3 (SBAS), 65 to 92 give 2
// (GLONASS), 193 to 197 give 4 (QZSS), all others 0.
int TipoSatelite(int numero);

class TGadgetMapaSatelites : public TPDAUIEngineElementCanvas {
public:
    static constexpr int kMargenHorizonte = 7;

    explicit TGadgetMapaSatelites(TUserControlHost& app);
    ~TGadgetMapaSatelites() override;
    // The element's load, then the marker bitmap "pageSatellitesSkySatellite" (may be absent).
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;

    // The box colour of a satellite's number (Windows byte order).
    static uint32_t BoxColour(int numero, bool usado);
    // The label of a satellite number: two digits at least.
    static DString Label(int numero);

    TUserControlHost& app;
    const std::vector<TSateliteCielo>* satelites = nullptr; // the page's
    TDibIG* marker = nullptr;                               // the resource cache's
};
