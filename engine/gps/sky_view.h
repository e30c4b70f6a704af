// TMapaSatelites, the satellites in view: read from the satellite sentences a receiver sent last (NMEA GSV
// and GSA sentences, or the program's own "$ZVKSIRFGSV" list that the SiRF and Garmin protocols write) into
// a list with the fix state and dilutions, and drawn as a text panel, signal bars and a sky plot. The
// satellites page of the program makes one, feeds it on every refresh and reads its list; UI thread only.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/vectors.h"
#include "graphics/dib.h"
#include "graphics/screen_types.h"

class IDC;

// Kind of a satellite, by its number alone.
enum ETipoSatelite : int {
    kSateliteSinClase = 0,
    kSateliteGPS = 1,
    kSateliteGlonass = 2,
    kSateliteSBAS = 3,
    kSateliteQZSS = 4,
};

// One satellite; a plain value.
class TInfoSatelite {
public:
    TInfoSatelite() = default;
    ETipoSatelite GetTipoSatelite() const;
    // Number, elevation, azimuth and the signal-to-noise value in dB (doubled, at most 100); an empty text
    // reads as 0, and reading a number stops at its first character that is not part of it.
    void Lee(const char* numero_, const char* elevacion_, const char* azimut_, const char* snr);

    int32_t numero = 0;
    float elevacion = 0.0f; // degrees above the horizon
    float azimut = 0.0f;    // degrees clockwise from north
    float senyal = 0.0f;    // 0 to 100 from NMEA; as sent in the program's own list
    bool usado = false;     // takes part in the fix
};

// The bitmap it derives from holds the sky plot's background once loaded.
class TMapaSatelites : public TDibIG {
public:
    static constexpr int kMaxBarras = 12;

    TMapaSatelites() = default;

    // Rebuilds the list and fix state from the text of the last satellite sentences, of every system's
    // talker (each system's numbers in a range of its own, sky_view.cpp). fix and recibiendo come from the
    // current GPS state (not receiving empties the list); dop is used by the program's own form only.
    void Lee_Satelites(const DString& texto, bool fix, bool recibiendo, float dop);

    // The three panels into the size of the rectangle, from the context's origin (side by side when wider
    // than high, else the plot above).
    void Pinta(IDC& dc, const TRectIG& rect, bool no_usado);
    void Pintar_Visor_Valores(IDC& dc, const TRectIG& rect);
    void Pinta_Barras_Intensidad(IDC& dc, const TRectIG& rect);
    // Shrinks rect by 5 pixels on every side.
    void Pinta_Cielo_Satelites(IDC& dc, TRectIG& rect);

    // Where a satellite falls on a plot of centre (cx, cy) and radius r: north up, east to the right.
    static TPointIG Posicion_Cielo(const TInfoSatelite& s, int cx, int cy, int radio);

    const VectorP<TInfoSatelite>& Satelites() const { return satelites_; }
    bool Recibiendo() const { return recibiendo_; }
    bool FixValido() const { return fixValido_; }
    bool Fix3D() const { return fix3D_; }
    double pdop = 0.0;
    double hdop = 0.0;

private:
    void Lee_Satelites_Sirf_ZVK(const char* texto, float dop);
    void Elimina_Repetidos();

    bool fondoAusente_ = false;
    VectorP<TInfoSatelite> satelites_{12, 12, true};
    bool recibiendo_ = false;
    bool fixValido_ = false;
    bool fix3D_ = false;
};
