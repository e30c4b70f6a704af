// The settings' registration: the settings table answering the hooks through which the layers below it
// read their settings (base/base_settings.h, geodesy/geodesy_settings.h, the symbol cache's
// graphics/symbol_cache.h). Run by the engine's wiring list (startup/engine_hooks.cpp).
#include "settings/settings_hooks.h"

#include "base/base_settings.h"
#include "geodesy/geodesy_settings.h"
#include "graphics/symbol_cache.h"
#include "graphics/color_ramp.h"
#include "geodesy/units.h"
#include "settings/config.h"

namespace {

// This class keeps no values of its own. Reads and writes go to the table returned by Config() at
// the moment of the call, so a value changed there shows in the next read through the hook.
class TAjustesBaseConfig final : public TAjustesBase {
public:
    int TimeZoneID() override { return Config().TimeZoneID; }
    void Pon_TimeZoneID(int numero) override { Config().TimeZoneID = numero; }
    void Pon_TimeZoneMinutes(int minutos) override { Config().TimeZoneMinutes = minutos; }
    bool TimeZoneAutoSummer() override { return static_cast<bool>(Config().TimeZoneAutoSummer); }
    int num_temp() override { return Config().num_temp; }
    void Pon_num_temp(int numero) override { Config().num_temp = numero; }
    DString Temporal() override { return Config().Temporal.d_str(); }
    int num_idioma() override { return Config().num_idioma; }
    DString ActivatedLanguages() override { return Config().ActivatedLanguages.d_str(); }
    int codepage_textos() override { return Config().codepage_textos; }
};

// The unit setting of a magnitude, or nullptr.
TintConfig* Ajuste_Unidad(TConfig& c, TEnumTipoMagnitudes mag) {
    // The address given out is that of the setting itself, so the caller can read or assign
    // through it: MAG_ALTURA leads to c.Unidad_Alturas. A magnitude added to the enum needs its
    // case here, or Unidad answers -1 for it and Pon_Unidad drops its writes.
    switch (mag) {
    case MAG_DISTANCIA:
        return &c.Unidad_Distancia;
    case MAG_ALTURA:
        return &c.Unidad_Alturas;
    case MAG_VELOCIDAD:
        return &c.Unidad_Velocidad;
    case MAG_VARIO:
        return &c.Unidad_Vario;
    case MAG_TEMPERATURA:
        return &c.Unidad_Temperatura;
    case MAG_ACELERACION:
        return &c.Unidad_Aceleracion;
    case MAG_ANILLO:
        return &c.Unidad_Anillo;
    case MAG_ESCALA_MAPA:
        return &c.Unidad_Escala_Mapa;
    case MAG_AREA:
        return &c.Unidad_Area;
    case MAG_ENERGIA:
        return &c.Unidad_Energia;
    case MAG_PROFUNDIDAD:
        return &c.Unidad_Profundidad;
    default:
        return nullptr;
    }
}

// Each read is the typed setting's cached atomic value (read from the file once).
class TAjustesGeodesiaConfig final : public TAjustesGeodesia {
public:
    int Datum() override { return Config().Datum; }
    void Pon_Datum(int indice) override { Config().Datum = indice; }
    int DatumDisplay() override { return Config().DatumDisplay; }
    int Sistema() override { return Config().Sistema; }
    int Default_UTM_Zone() override { return Config().Default_UTM_Zone; }
    int Modo_Grados_Min_Seg() override { return Config().Modo_Grados_Min_Seg; }
    int Precision_Display() override { return Config().Precision_Display; }
    float Resolucion_Pant_mmPIX() override { return Config().Resolucion_Pant_mmPIX; }
    // A magnitude that has no setting answers -1, so callers must test for it before using the
    // result as a unit.
    int Unidad(TEnumTipoMagnitudes magnitud) override {
        TintConfig* s = Ajuste_Unidad(Config(), magnitud);
        return s ? s->GetValor() : -1;
    }
    // The assignment is to the setting behind the pointer, not to the pointer, so it takes
    // TintConfig's path of comparing, storing and writing to the file. A magnitude that has no
    // setting is ignored.
    void Pon_Unidad(TEnumTipoMagnitudes magnitud, int valor) override {
        if (TintConfig* s = Ajuste_Unidad(Config(), magnitud)) *s = valor;
    }
    // The view settings are copied into a plain struct returned by value. It doesn't follow later
    // changes: a caller that wants them must ask again.
    TAjustesVistaGeo AjustesVista() override {
        TConfig& c = Config();
        TAjustesVistaGeo a;
        a.fovPerspectiveAngle = c.Fov_Perspective_Angle;
        a.zProportion = c.Z_Proportion;
        a.autozoomMovingMap = c.Autozoom_MovingMap;
        a.autozoomScale0Kmh2D = c.Autozoom_Scale_0Kmh_2D;
        a.autozoomScale100Kmh2D = c.Autozoom_Scale_100Kmh_2D;
        a.autozoomScale0Kmh3D = c.Autozoom_Scale_0Kmh_3D;
        a.autozoomScale100Kmh3D = c.Autozoom_Scale_100Kmh_3D;
        a.autozoomScaleUser = c.Autozoom_Scale_User;
        a.flightModeDistance2 = c.Flight_Mode_Distance2;
        a.uiWindowsWidth = c.UIWindowsWidth;
        a.uiWindowsHeight = c.UIWindowsHeight;
        a.wptIconScale = c.Wpt_Icon_Scale;
        return a;
    }
};

// Building the struct reads no setting. The two functions capture nothing and call Config() when
// they are run, so they answer with the values of that moment and not with those at registration.
CacheBMP::TAjustes AjustesCacheBMP() {
    CacheBMP::TAjustes a;
    // The path comes in by reference and nothing is returned, so the caller finds the result in
    // the path it passed.
    a.expandeMacros = [](TStringNomFitx& ruta) { Config().Decodifica_MacrosOrvandal(ruta); };
    a.packBalizas = [] { return Config().IconosBalizas_Combo_2.d_str(); };
    return a;
}

} // namespace

// Two objects are handed over by address and the rest as functions. Nothing here calls Config()
// directly; that is left to the hooks when they are used.
void RegistraHooksSettings() {
    // Made on first use, so the hooks never point at an object not yet built; they live until the
    // process ends.
    static TAjustesBaseConfig ajustes_base;
    static TAjustesGeodesiaConfig ajustes_geodesia;
    SetAjustesBase(&ajustes_base);
    SetAjustesGeodesia(&ajustes_geodesia);
    CacheBMP::SetAjustes(AjustesCacheBMP());
    // The name is fetched at each call of the reader, so a different Hypsometric_Colors is seen
    // without registering again.
    TColorVariableParams::SetLectorNombreConfig([] { return Config().Hypsometric_Colors.d_str(); });
}
