// TAjustesGeodesia: the settings of "gps.ini" that geodesy reads (datum, coordinate system and
// format, units) and the few it writes. Geodesy sits below the settings table, so it reads them through
// this hook: the settings table (settings/settings_hooks.cpp) registers itself when the engine library loads;
// until then the built-in defaults answer.
#pragma once

#include <atomic>
#include <cstdint>

enum TEnumTipoMagnitudes : int32_t; // geodesy/units.h

// The settings the geographic drawing context reads (idc_coord.h) with their defaults: section "3D"
// (field of view in degrees, vertical exaggeration), the moving map's automatic scale (section
// "TiempoReal", metres per pixel), the program window's size (section "Windows") and the waypoint
// icon scale (section "Balizas").
struct TAjustesVistaGeo {
    float fovPerspectiveAngle = 60.0f;
    float zProportion = 1.0f;
    int autozoomMovingMap = 1;
    float autozoomScale0Kmh2D = 1.0f;
    float autozoomScale100Kmh2D = 2.777777f;
    float autozoomScale0Kmh3D = 0.5f;
    float autozoomScale100Kmh3D = 1.0f;
    float autozoomScaleUser = 2.0f;
    int flightModeDistance2 = 100;
    int uiWindowsWidth = 0;
    int uiWindowsHeight = 0;
    float wptIconScale = 1.0f;
};

// Projections read Datum and Sistema for every point: an implementation answers a read with a
// lock-free load of a cached value. Safe on any thread; the registered object lives as long as the
// engine library and is not owned by the hook.
class TAjustesGeodesia {
public:
    virtual ~TAjustesGeodesia() = default;

    // Section "Coordenadas".
    virtual int Datum() = 0;
    virtual void Pon_Datum(int indice) = 0;
    virtual int DatumDisplay() = 0;
    virtual int Sistema() = 0;
    virtual int Default_UTM_Zone() = 0;
    virtual int Modo_Grados_Min_Seg() = 0;
    virtual int Precision_Display() = 0;

    // Section "Mapa": millimetres per screen pixel.
    virtual float Resolucion_Pant_mmPIX() = 0;

    // Section "Units": the user's unit of a magnitude as an offset from the magnitude's first unit,
    // -1 for the built-in default. The settings table answers -1 for magnitudes that have no setting
    // and ignores writes to them.
    virtual int Unidad(TEnumTipoMagnitudes magnitud) = 0;
    virtual void Pon_Unidad(TEnumTipoMagnitudes magnitud, int valor) = 0;

    // The view settings of the geographic drawing context; the built-in defaults answer them as the
    // structure's initial values.
    virtual TAjustesVistaGeo AjustesVista() { return TAjustesVistaGeo{}; }
};

// Registers the settings geodesy reads; null returns to the built-in defaults.
void SetAjustesGeodesia(TAjustesGeodesia* ajustes);

namespace ajustes_geodesia_detalle {
// Set by SetAjustesGeodesia only; read inline below, since every projected point reads it.
extern constinit std::atomic<TAjustesGeodesia*> registrados;
// The built-in defaults, held in memory.
TAjustesGeodesia& PorDefecto();
} // namespace ajustes_geodesia_detalle

// The registered settings, or the built-in defaults when none are registered.
inline TAjustesGeodesia& AjustesGeodesia() {
    TAjustesGeodesia* a = ajustes_geodesia_detalle::registrados.load(std::memory_order_acquire);
    return a ? *a : ajustes_geodesia_detalle::PorDefecto();
}
