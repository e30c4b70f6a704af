// The settings table answers the hooks through which base and geodesy read and write their settings:
// each hook entry reaches its own key of "gps.ini".
#include <gtest/gtest.h>

#include <functional>

#include "base/base_settings.h"
#include "geodesy/geodesy_settings.h"
#include "geodesy/units.h"
#include "settings/config.h"

// Exercises the calls by which lower-level code reads and changes settings, comparing each answer
// with the table's own member. The tests share the one TConfig that Config() returns, so each
// notes the values it will change, works on them and puts them back in its last lines. The first
// test goes from table to hook for the whole-number settings, the second from hook to table, and
// the third covers texts, a flag and two values it only reads.
TEST(ConfigHooks, EachHookReadsItsOwnSetting) {
    TConfig& c = Config();
    // The setting is held by reference, so an assignment through a case changes the shared table
    // itself; the hook is asked only when lee is called, after the new values are in place.
    struct Caso {
        const char* nombre;
        TintConfig& ajuste;
        std::function<int()> lee;
    };
    const Caso casos[] = {
        {"Datum", c.Datum, [] { return AjustesGeodesia().Datum(); }},
        {"DatumDisplay", c.DatumDisplay, [] { return AjustesGeodesia().DatumDisplay(); }},
        {"Sistema", c.Sistema, [] { return AjustesGeodesia().Sistema(); }},
        {"Default_UTM_Zone", c.Default_UTM_Zone, [] { return AjustesGeodesia().Default_UTM_Zone(); }},
        {"Modo_Grados_Min_Seg", c.Modo_Grados_Min_Seg, [] { return AjustesGeodesia().Modo_Grados_Min_Seg(); }},
        {"Precision_Display", c.Precision_Display, [] { return AjustesGeodesia().Precision_Display(); }},
        {"Unidad_Distancia", c.Unidad_Distancia, [] { return AjustesGeodesia().Unidad(MAG_DISTANCIA); }},
        {"Unidad_Alturas", c.Unidad_Alturas, [] { return AjustesGeodesia().Unidad(MAG_ALTURA); }},
        {"Unidad_Velocidad", c.Unidad_Velocidad, [] { return AjustesGeodesia().Unidad(MAG_VELOCIDAD); }},
        {"Unidad_Vario", c.Unidad_Vario, [] { return AjustesGeodesia().Unidad(MAG_VARIO); }},
        {"Unidad_Temperatura", c.Unidad_Temperatura, [] { return AjustesGeodesia().Unidad(MAG_TEMPERATURA); }},
        {"Unidad_Aceleracion", c.Unidad_Aceleracion, [] { return AjustesGeodesia().Unidad(MAG_ACELERACION); }},
        {"Unidad_Anillo", c.Unidad_Anillo, [] { return AjustesGeodesia().Unidad(MAG_ANILLO); }},
        {"Unidad_Escala_Mapa", c.Unidad_Escala_Mapa, [] { return AjustesGeodesia().Unidad(MAG_ESCALA_MAPA); }},
        {"Unidad_Area", c.Unidad_Area, [] { return AjustesGeodesia().Unidad(MAG_AREA); }},
        {"Unidad_Energia", c.Unidad_Energia, [] { return AjustesGeodesia().Unidad(MAG_ENERGIA); }},
        {"Unidad_Profundidad", c.Unidad_Profundidad, [] { return AjustesGeodesia().Unidad(MAG_PROFUNDIDAD); }},
        {"TimeZoneID", c.TimeZoneID, [] { return AjustesBase().TimeZoneID(); }},
        {"num_temp", c.num_temp, [] { return AjustesBase().num_temp(); }},
        {"num_idioma", c.num_idioma, [] { return AjustesBase().num_idioma(); }},
    };
    // Every setting gets a value of its own, so that a hook entry wired to another key reads wrong.
    int antes[sizeof casos / sizeof casos[0]];
    // Case i gets 1000 + i: Datum 1000, Unidad_Distancia 1006, num_idioma 1019. A wrong reading
    // therefore tells which key the hook really reached.
    int valor = 1000;
    // All cases are written before the first is read; otherwise a hook wired to a later key would
    // meet that key's old value.
    for (size_t i = 0; i < std::size(casos); ++i) {
        antes[i] = casos[i].ajuste.GetValor();
        casos[i].ajuste = valor++;
    }
    // Counting restarts at 1000 and follows the same order, so the cases can be extended without
    // listing expected numbers.
    valor = 1000;
    for (const Caso& caso : casos)
        EXPECT_EQ(caso.lee(), valor++) << caso.nombre;
    // EXPECT_EQ does not leave the test when it fails, so the old values are restored after a
    // mismatch too.
    for (size_t i = 0; i < std::size(casos); ++i)
        casos[i].ajuste = antes[i];
}

TEST(ConfigHooks, WritesThroughTheHooksReachTheSettings) {
    TConfig& c = Config();
    // Taken as plain ints before the first write through a hook, since the settings themselves are
    // about to change.
    const int datum = c.Datum, unidad = c.Unidad_Distancia, zona = c.TimeZoneID, minutos = c.TimeZoneMinutes,
              temp = c.num_temp;
    AjustesGeodesia().Pon_Datum(7);
    AjustesGeodesia().Pon_Unidad(MAG_DISTANCIA, 2);
    AjustesBase().Pon_TimeZoneID(12);
    // A negative number, so that the sign has to survive the way through the hook.
    AjustesBase().Pon_TimeZoneMinutes(-150);
    AjustesBase().Pon_num_temp(77);
    EXPECT_EQ(static_cast<int>(c.Datum), 7);
    EXPECT_EQ(static_cast<int>(c.Unidad_Distancia), 2);
    EXPECT_EQ(static_cast<int>(c.TimeZoneID), 12);
    EXPECT_EQ(static_cast<int>(c.TimeZoneMinutes), -150);
    EXPECT_EQ(static_cast<int>(c.num_temp), 77);
    // A magnitude without a unit setting has none to write.
    AjustesGeodesia().Pon_Unidad(MAG_PRESION, 3);
    // Reading -1 after writing 3 shows that the write was dropped and not kept under that
    // magnitude.
    EXPECT_EQ(AjustesGeodesia().Unidad(MAG_PRESION), -1);

    c.Datum = datum;
    c.Unidad_Distancia = unidad;
    c.TimeZoneID = zona;
    c.TimeZoneMinutes = minutos;
    c.num_temp = temp;
}

TEST(ConfigHooks, TextSettingsAndCodePageReachBase) {
    TConfig& c = Config();
    const DString temporal = c.Temporal.d_str(), idiomas = c.ActivatedLanguages.d_str();
    const bool verano = c.TimeZoneAutoSummer;
    c.Temporal = "/tmp/orvan-hook";
    c.ActivatedLanguages = "101";
    // Turned over from its present state, so the hook has to follow the change whichever value the
    // flag had before.
    c.TimeZoneAutoSummer = !verano;
    EXPECT_STREQ(AjustesBase().Temporal().c_str(), "/tmp/orvan-hook");
    EXPECT_STREQ(AjustesBase().ActivatedLanguages().c_str(), "101");
    EXPECT_EQ(AjustesBase().TimeZoneAutoSummer(), !verano);
    // The code page and the resolution are only compared with the table, never changed, so there
    // is nothing to restore for them.
    EXPECT_EQ(AjustesBase().codepage_textos(), c.codepage_textos);
    EXPECT_EQ(AjustesGeodesia().Resolucion_Pant_mmPIX(), static_cast<float>(c.Resolucion_Pant_mmPIX));
    c.Temporal = temporal;
    c.ActivatedLanguages = idiomas;
    c.TimeZoneAutoSummer = verano;
}
