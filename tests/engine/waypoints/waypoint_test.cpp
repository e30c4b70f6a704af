// The waypoint element: packed decimals and colours, packed texts, a new waypoint's look, moves, copies and
// the fields that clamp or convert what they are given.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/elements/attachments.h"
#include "model/fields/field_values.h"
#include "waypoints/waypoint.h"

namespace {

// Checks the packed number, colour and text helpers first, then the TBaliza waypoint through its
// setters, copies and numbered fields. Each test builds its own waypoints, so the tests here hand
// no state to one another. Fields are reached either by direct setters or by number, through
// Modifica_Campo_Global2 and Retorna_Val_Campo_Global2, with a TValCampo carrying the value in or
// out. The marks -9999 for altitude and 255 for direction mean that nothing is known, and several
// tests rest on them, so changing one breaks more than the default look.
TEST(PackedDecimal, KnownCodesAndRoundTrips) {
    struct Caso {
        float valor;
        int mantisa; // signed 12 bits
        int exponente;
    };
    // The value is the mantissa divided by ten to the exponent, with the exponent as large as a
    // mantissa of at most 2047 allows. So 50 is 500 / 10^1, since 5000 would not fit, and 3e6 is
    // 300 * 10^4. 2047 is still exact, but 2048 drops its last digit and is kept as 204 * 10 =
    // 2040.
    const Caso casos[] = {{-1.0f, -1000, 3}, {50.0f, 500, 1},    {3e6f, 300, -4},
                          {1.0f, 1000, 3},   {2047.0f, 2047, 0}, {2048.0f, 204, -1}};
    for (const Caso& c : casos) {
        const uint16_t codigo = Empaqueta_Float16(c.valor);
        int m = codigo & 0xFFF;
        // Both parts are two's complement and need their sign restored by hand. -1000 is stored as
        // 0xC18 = 3096, and 3096 - 4096 gives -1000 again; in the same way an exponent of -4 is
        // stored as 12, and 12 - 16 = -4.
        if (m & 0x800) m -= 0x1000;
        int n = (codigo >> 12) & 0xF;
        if (n & 0x8) n -= 0x10;
        EXPECT_EQ(m, c.mantisa) << c.valor;
        EXPECT_EQ(n, c.exponente) << c.valor;
    }
    EXPECT_EQ(Empaqueta_Float16(0.0f), 0);
    // Too small for the format: even at the largest exponent, 7, the mantissa would be 0.1, so the
    // value collapses to the code of zero.
    EXPECT_EQ(Empaqueta_Float16(1e-8f), 0);
    EXPECT_EQ(Empaqueta_Float16(-1.0f), kFloat16MenosUno);
    EXPECT_EQ(Desempaqueta_Float16(kFloat16MenosUno), -1.0f);
    EXPECT_EQ(Desempaqueta_Float16_Int(kFloat16MenosUno), -1);
    EXPECT_EQ(Desempaqueta_Float16(0), 0.0f);
    EXPECT_NEAR(Desempaqueta_Float16(Empaqueta_Float16(50.0f)), 50.0f, 1e-4f);
    EXPECT_NEAR(Desempaqueta_Float16(Empaqueta_Float16(3e6f)), 3e6f, 1.0f);
    EXPECT_EQ(Desempaqueta_Float16_Int(Empaqueta_Float16(250.0f)), 250);
}

TEST(PackedDecimal, HugeAndNonFiniteValuesStayBounded) {
    // Values beyond the exponent's range are clamped rather than looping or overflowing the mantissa.
    for (float v : {1e30f, -1e30f, INFINITY, -INFINITY, NAN}) {
        const uint16_t codigo = Empaqueta_Float16(v);
        EXPECT_TRUE(std::isfinite(Desempaqueta_Float16(codigo))) << v;
    }
}

TEST(RGB565, ChannelsKeepTheirTopBits) {
    // Red and blue keep five bits and green six, and the lost low bits come back as zeros. White
    // therefore returns as F8 FC F8, not FF FF FF. Red sits in the lowest byte of the colour.
    EXPECT_EQ(RGB565_a_Color(Color_a_RGB565(0x00FFFFFFu)), 0x00F8FCF8u);
    EXPECT_EQ(RGB565_a_Color(Color_a_RGB565(0x000000FFu)), 0x000000F8u); // red
    EXPECT_EQ(RGB565_a_Color(Color_a_RGB565(0x0000FF00u)), 0x0000FC00u); // green
    EXPECT_EQ(RGB565_a_Color(Color_a_RGB565(0x00FF0000u)), 0x00F80000u); // blue
    EXPECT_EQ(Color_a_RGB565(0), 0);
}

TEST(PackedText, StoresPartsUpToTheLastNonEmptyOne) {
    std::string t;
    TBaliza::SetSubString_Texto(t, 0, "Peak");
    TBaliza::SetSubString_Texto(t, 2, "Summit");
    ASSERT_FALSE(t.empty());
    // The first byte counts the stored parts, and each part follows with its own terminating zero.
    // Part 1 was never set but must take a place so that "Summit" stays part 2, hence the 1 + 5 +
    // 1 + 7 bytes checked below.
    EXPECT_EQ(uint8_t(t[0]), 3);
    EXPECT_STREQ(TBaliza::GetSubString_Texto(t, 0).c_str(), "Peak");
    EXPECT_STREQ(TBaliza::GetSubString_Texto(t, 1).c_str(), "");
    EXPECT_STREQ(TBaliza::GetSubString_Texto(t, 2).c_str(), "Summit");
    // An index past the stored count reads as an empty text.
    EXPECT_STREQ(TBaliza::GetSubString_Texto(t, 4).c_str(), "");
    EXPECT_EQ(t.size(), size_t(1 + 5 + 1 + 7));
    TBaliza::SetSubString_Texto(t, 2, "");
    // Emptying part 2 also drops the empty part 1 before it, so the count falls from 3 straight to
    // 1.
    EXPECT_EQ(uint8_t(t[0]), 1);
    // A null text counts as an empty one. With no part left even the count byte goes, so a
    // waypoint without texts holds an empty string.
    TBaliza::SetSubString_Texto(t, 0, nullptr);
    EXPECT_TRUE(t.empty());
}

TEST(Waypoint, NewWaypointHasTheDefaultLook) {
    TBaliza b;
    EXPECT_EQ(b.punto.altitude, -9999.0f);
    EXPECT_EQ(b.altitud, -9999.0f);
    EXPECT_EQ(b.codigo_icono, 18);
    EXPECT_EQ(b.Direccion(), 255);
    EXPECT_EQ(b.EstiloMarco(), 3);
    EXPECT_EQ(b.PosicionEtiqueta(), 0);
    EXPECT_EQ(b.LimiteEscala(), -1.0f);
    EXPECT_FALSE(b.punto.Rellenado());
    EXPECT_TRUE(b.Es_Vacio());
    DString error;
    EXPECT_FALSE(b.Valida(error));
    EXPECT_STREQ(error.c_str(), "Error in Coordinates");
}

TEST(Waypoint, AltitudeFieldIsClamped) {
    struct Caso {
        double dado, guardado;
    };
    // The limits are -500 and 12000. A value outside them is still accepted, with the call
    // answering true, and is stored as the nearest limit.
    for (const Caso& c : {Caso{15000.0, 12000.0}, Caso{-900.0, -500.0}, Caso{1234.5, 1234.5}}) {
        TBaliza b;
        TValCampo v;
        v.SetDouble(c.dado);
        DString error;
        ASSERT_TRUE(b.Modifica_Campo_Global2(TEnumCampo(707), v, error));
        EXPECT_FLOAT_EQ(b.punto.altitude, float(c.guardado)) << c.dado;
    }
}

TEST(Waypoint, DirectionFieldInRadians) {
    TBaliza b;
    TValCampo v;
    DString error;
    v.SetDouble(3.1416);
    ASSERT_TRUE(b.Modifica_Campo_Global2(TEnumCampo(727), v, error));
    // Directions are stored in steps of two degrees: 3.1416 radians is 180 degrees, so 90. The
    // reading below must match pi within 1e-6, which 3.1416 itself would miss, so it comes from
    // the stored step and not from the number given.
    EXPECT_EQ(b.Direccion(), 90);
    TValCampo leido;
    ASSERT_TRUE(b.Retorna_Val_Campo_Global2(TEnumCampo(727), leido, TParamsRetValCampo(true, false, 0, 0, 0)));
    EXPECT_NEAR(leido.valor, std::numbers::pi, 1e-6);
    v.SetDouble(-1.0);
    ASSERT_TRUE(b.Modifica_Campo_Global2(TEnumCampo(727), v, error));
    // A negative angle means no direction. It is stored as 255 and reads back as exactly -1, not
    // as an angle.
    EXPECT_EQ(b.Direccion(), 255);
    ASSERT_TRUE(b.Retorna_Val_Campo_Global2(TEnumCampo(727), leido, TParamsRetValCampo(true, false, 0, 0, 0)));
    EXPECT_EQ(leido.valor, -1.0);
}

// The picture fields of a waypoint without picture or loadable icon: no bitmap, and the number marks the route
// points where the route joins or leaves the road network (no manoeuvre to show) with -1; field 332 never does.
TEST(Waypoint, PictureFieldsMarkJoiningAndLeavingTheRoadNetwork) {
    struct Caso {
        int16_t codigo;
        int campo;
        double valor;
    } casos[] = {{18, 314, 0.0},   {201, 314, 0.0},  {801, 314, -1.0}, {802, 314, -1.0},
                 {801, 319, -1.0}, {802, 319, -1.0}, {801, 332, 0.0},  {201, 319, 0.0}};
    for (const Caso& c : casos) {
        TBaliza b;
        b.codigo_icono = c.codigo;
        TValCampo v;
        // Starts at a value no case expects, so a field that answers true without writing its
        // number fails even where 0 is due.
        v.valor = 7.0;
        ASSERT_TRUE(b.Retorna_Val_Campo_Global2(TEnumCampo(c.campo), v, TParamsRetValCampo(true, false, 0, 0, 0)))
            << c.campo;
        EXPECT_EQ(v.valor, c.valor) << "code " << c.codigo << ", field " << c.campo;
        EXPECT_EQ(v.bitmap, nullptr) << "code " << c.codigo << ", field " << c.campo;
    }
}

TEST(Waypoint, MovingKeepsAKnownAltitudeOverAnUnknownOne) {
    struct Caso {
        float antes, despues;
    };
    // Zero and above count as known and survive the move. A negative altitude such as -5 does not,
    // and gives way to the -9999 of the target.
    for (const Caso& c : {Caso{120.0f, 120.0f}, Caso{-5.0f, -9999.0f}, Caso{0.0f, 0.0f}}) {
        TBaliza b;
        b.punto.De_Doubles(2.0, 41.0);
        b.punto.altitude = c.antes;
        TPuntoCoord p;
        p.De_Doubles(2.1, 41.1);
        p.altitude = -9999.0f;
        ASSERT_TRUE(b.Desplaza_a(p, 0, EFlagsDesplazaObj(0)));
        EXPECT_EQ(b.punto.altitude, c.despues) << c.antes;
        // Holds in the 120 case too, where the altitudes differ: comparing points looks at
        // position only, which is why altitude has its own check.
        EXPECT_EQ(b.punto, p);
        EXPECT_TRUE(b.TieneFlag(TElementoGPS::kFlagModificado));
    }
}

// The alarms read the circle radius a file gave the waypoint, and an alarm radius set by command becomes
// the circle radius that is saved with it.
TEST(Waypoint, ItsViewIsItsPointWithoutBearingOrScale) {
    TBaliza b;
    b.punto.De_Doubles(2.5, 41.25);
    TPuntoCoord centro;
    // Bearing and scale start at values the call must replace, while the zoom starts at one it
    // must leave alone.
    float rumbo = 0.5f, escala = 3.0f, zoom = 7.0f;
    bool visible = false;
    EPreferedPosView vista{};
    ASSERT_TRUE(b.GetCoordsView(2, centro, rumbo, visible, escala, vista, 1500, zoom));
    EXPECT_EQ(centro, b.punto);
    // The viewer turns the map only to bearings above -10 and the camera flight zooms only to scale hints
    // above -0.5: a waypoint asks for neither.
    EXPECT_FLOAT_EQ(rumbo, -10.0f);
    EXPECT_FLOAT_EQ(escala, -1.0f);
    EXPECT_TRUE(visible);
    EXPECT_EQ(int(vista), 2);
    EXPECT_FLOAT_EQ(zoom, 7.0f) << "the caller's zoom stays";
}

TEST(Waypoint, AlarmRadiusIsTheCircleRadiusInWholeMetres) {
    struct Caso {
        float circulo;
        // Negative radii become 0, 12.5 gives 12 and not 13, and 1e9 stops at the 16-bit maximum
        // instead of wrapping round.
        uint16_t alarma;
    } casos[] = {{0.0f, 0}, {-1.0f, 0}, {250.0f, 250}, {12.5f, 12}, {1e9f, 65535}};
    for (const Caso& c : casos) {
        TBaliza b;
        b.SetRadio(c.circulo);
        EXPECT_EQ(uint16_t(b.radio_alarma), c.alarma) << c.circulo;
    }
    TBaliza b;
    b.radio_alarma = 300;
    EXPECT_FLOAT_EQ(b.Radio(), 300.0f);
    EXPECT_EQ(uint16_t(b.radio_alarma), 300);
}

TEST(Waypoint, LinkGetsASchemeAndSymbolClearsTheFailedIcon) {
    TBaliza b;
    b.SetLink("example.org/x");
    EXPECT_STREQ(b.GetSubString(TBaliza::kEnlace).c_str(), "http://example.org/x");
    b.SetLink("https://example.org");
    EXPECT_STREQ(b.GetSubString(TBaliza::kEnlace).c_str(), "https://example.org");
    // Set by hand so that the check below can only pass if SetSimbolo itself clears it.
    b.PonBit(TBaliza::kAtrIconoFallido, true);
    b.SetSimbolo("Flag");
    EXPECT_FALSE(b.TieneBit(TBaliza::kAtrIconoFallido));
}

TEST(Waypoint, CopyTakesEverythingButTheOwnFlags) {
    TBaliza a;
    a.punto.De_Doubles(1.0, 2.0);
    a.punto.altitude = 33.0f;
    a.tiempo = 1e9;
    a.SetSubString(TBaliza::kNombre, "A");
    a.SetSubString(TBaliza::kDescripcion, "desc");
    a.SetRadio(250.0f);
    a.SetDireccion(10);
    a.PonBit(TBaliza::kAtrIconoFallido, true);
    a.PonFlag(TElementoGPS::kFlagSoloLectura, true);
    a.CreateContenedor(&a);
    a.GetContenedor(0)->Anyade_Fichero("photo.jpg", nullptr, 0);
    TBaliza b;
    // Set before the copy to show that Copia does not overwrite this flag of the target, although
    // it does bring over the read-only flag of the source.
    b.PonFlag(TElementoGPS::kFlagModificado, true);
    b.Copia(a);
    EXPECT_EQ(b.punto, a.punto);
    EXPECT_EQ(b.punto.altitude, 33.0f);
    EXPECT_EQ(b.tiempo, 1e9);
    EXPECT_STREQ(b.GetSubString(TBaliza::kDescripcion).c_str(), "desc");
    EXPECT_EQ(b.Radio(), a.Radio());
    EXPECT_EQ(b.Direccion(), 10);
    EXPECT_FALSE(b.TieneBit(TBaliza::kAtrIconoFallido));
    EXPECT_TRUE(b.TieneFlag(TElementoGPS::kFlagSoloLectura));
    EXPECT_TRUE(b.TieneFlag(TElementoGPS::kFlagModificado));
    ASSERT_NE(b.GetContenedor(0), nullptr);
    // The attachments are duplicated, not shared: b gets a container of its own with the same
    // single entry.
    EXPECT_NE(b.GetContenedor(0), a.GetContenedor(0));
    EXPECT_EQ(b.GetContenedor(0)->Count(), 1);
}

TEST(Waypoint, LookOfATemplateKeepsAnOwnDescription) {
    TBaliza plantilla;
    plantilla.SetSimbolo("Flag");
    plantilla.SetSubString(TBaliza::kDescripcion, "from template");
    plantilla.SetColorTexto(0x00FF00u);
    TBaliza con, sin;
    con.SetSubString(TBaliza::kDescripcion, "own");
    con.CopiaAspecto(plantilla);
    sin.CopiaAspecto(plantilla);
    EXPECT_STREQ(con.GetSubString(TBaliza::kDescripcion).c_str(), "own");
    EXPECT_STREQ(sin.GetSubString(TBaliza::kDescripcion).c_str(), "from template");
    EXPECT_STREQ(con.GetSubString(TBaliza::kSimbolo).c_str(), "Flag");
    // Compared with the template's getter and not with 0x00FF00, so the check holds whatever
    // precision the colour is stored with.
    EXPECT_EQ(con.ColorTexto(), plantilla.ColorTexto());
}

TEST(Waypoint, ExchangeRecordRoundTripAndBadDegreesRefused) {
    TBaliza b;
    TRegistroBaliza r;
    r.lon = 2.5;
    r.lat = 41.25;
    r.altitud = 100.0;
    r.nombre = "  Peak ";
    r.descripcion = "d";
    r.simbolo = "Summit";
    r.radio = 30;
    ASSERT_TRUE(b.Asigna_Datos(r, 0));
    // The blanks around the name are trimmed on the way in.
    EXPECT_STREQ(b.GetSubString(TBaliza::kNombre).c_str(), "Peak");
    TRegistroBaliza vuelta;
    b.Llena_Registro(vuelta);
    EXPECT_NEAR(vuelta.lon, 2.5, 1e-6);
    EXPECT_NEAR(vuelta.lat, 41.25, 1e-6);
    EXPECT_EQ(vuelta.radio, 30);
    TRegistroBaliza malo = r;
    malo.lat = NAN;
    TBaliza c;
    EXPECT_FALSE(c.Asigna_Datos(malo, 0));
    // The refusal must come before the name is stored: a record with a bad latitude leaves it
    // empty.
    EXPECT_STREQ(c.GetSubString(TBaliza::kNombre).c_str(), "");
}

} // namespace
