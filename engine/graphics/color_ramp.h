// The colour ramp TColorVariableParams: a number (a speed, an altitude, any field value) to a colour
// through sorted colour stops blended linearly; its ramp files ("hipcolrs"), its integer lookup tables
// and the one global hypsometric ramp (TColorVariableHipsometrico) through which the DEM colouring
// filter (maps/hill_shading.h) colours every elevation tile. The map viewer sets a ramp on the tracks it
// colours by a field; the track painter and the charts ask it for colours.
//
// Layout of a ramp file (binary, little-endian):
//   int32 version (1) | double minimum | double maximum | int32 count |
//   count x { int32 colour (red low byte, then green, blue) | uint8 fixed | double fixed value |
//             double computed value }
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "graphics/color.h"

// Owned by whoever made it (the map viewer for track colouring; the global ramp lives with the engine
// library); any thread: changes and double lookups run under the ramp's own lock. The integer lookup
// takes no lock: its caller holds Bloqueo() around a batch of lookups so that no change frees the tables.
class TColorVariableParams {
public:
    // One stop: its colour and its value, which is either fixed or follows the range.
    struct TColorDeg {
        TColorIG color;
        double valor_fijo = 0.0;
        double valor_calculado = 0.0;
        bool fijo = false;
        double Clave() const { return fijo ? valor_fijo : valor_calculado; }
    };

    // The version of the ramp files this code reads and writes.
    static constexpr int32_t kVersionFichero = 1;
    // Fixed-point shift of the integer lookup.
    static constexpr int kDesplazamiento = 16;

    // Starts as the rainbow ramp, without a range.
    TColorVariableParams() { SetArcoIris(); }
    virtual ~TColorVariableParams() = default;
    TColorVariableParams(const TColorVariableParams&) = delete;
    TColorVariableParams& operator=(const TColorVariableParams&) = delete;

    // The class default that a failed configured load falls back to: nothing for a plain ramp.
    virtual void SetDefault() {}
    // Writes the configured ramp file: a plain ramp has none (false).
    virtual bool Guarda_Config() { return false; }

    // Presets (the range is not touched): blue, cyan, green, yellow, orange, red at 1..6; blue to red with
    // cyan and yellow fixed at 0; red to green with yellow fixed at 0; with the flag, the tint table of
    // elevations (all fixed, 0 to 4000 m), without it the rainbow.
    void SetArcoIris();
    void SetAzulRojo();
    void SetRojoVerde();
    void SetHipsometrico(bool hipsometrico);
    // The range, in either order: the free end stops take its ends and the free inner stops are spread
    // evenly between their fixed neighbours.
    void SetRango(double a, double b);
    // The colour of a value: blended between the two stops around it, the end stops' colours outside;
    // black without at least two stops.
    TColorIG ColorDeValor(double valor) const;
    int NumColores() const;
    // A copy of the stops in the ramp's order, and the range (0, 0 until one is given or read).
    std::vector<TColorDeg> Paradas() const;
    double Minimo() const;
    double Maximo() const;

    // The integer lookup: the tables are built once after every change (no lock taken; see the class).
    // An integer lookup before the tables exist builds them first.
    void Prepara_Tablas() const;
    TColorIG ColorDeValorEntero(int valor) const;
    void Libera_Tablas() const;
    // Counts the changes of the ramp (each change lets the tables go): a picture coloured when the count
    // was the same as now has the ramp's present colours.
    uint64_t Cambios() const { return cambios_.load(std::memory_order_relaxed); }
    // The ramp's lock (recursive), for a caller that colours many values with ColorDeValorEntero.
    std::recursive_mutex& Bloqueo() const { return bloqueo_; }

    // Ramp files. Guarda: false when the file cannot be written. Lee: on failure the ramp stays as it was
    // and error tells why ("Error opening " and the name, or "Version error in " and the path appended).
    bool Guarda(const TStringNomFitx& fichero) const;
    bool Lee(const TStringNomFitx& fichero, DString& error);
    // Reads the configured file (ConfigFile()); on failure the class default (SetDefault), no message.
    bool Carga_Config();
    // The configured ramp file: the setting's name placed in the application data folder.
    static TStringNomFitx ConfigFile();

    // The setting "Hypsometric_Colors" of section "Colores" is read through this hook: the settings table
    // fills it (settings/settings_hooks.cpp); until then the default "default.hipcolrs" answers.
    using TLectorNombreConfig = DString (*)();
    static void SetLectorNombreConfig(TLectorNombreConfig lector);
    static TLectorNombreConfig LectorNombreConfig();

protected:
    void Preset(const std::vector<TColorDeg>& paradas);

private:
    void LiberaTablasSinBloqueo() const;

    mutable std::recursive_mutex bloqueo_;
    std::vector<TColorDeg> paradas_; // sorted by key
    double minimo_ = 0.0;
    double maximo_ = 0.0;

    // Integer lookup tables (see Prepara_Tablas); empty when not built.
    struct TTablaParada {
        int r = 0, g = 0, b = 0;
        int clave = 0;  // the key truncated to an integer
        int factor = 0; // 65536 / span of the interval starting here, 0 for spans below 0.01
    };
    mutable std::vector<TTablaParada> tablas_;
    mutable std::atomic<uint64_t> cambios_{0};
};

// The hypsometric ramp: its default is the tint table of elevations over 0 to 4000 m, and it saves to
// the configured file.
class TColorVariableHipsometrico : public TColorVariableParams {
public:
    void SetDefault() override;
    bool Guarda_Config() override;
};

// The engine's one hypsometric ramp: made with the plain default when the library loads, filled by
// Carga_Config at engine start; lives until the library unloads.
TColorVariableHipsometrico& ColoresHipsometricos();
