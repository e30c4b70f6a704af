/*
 * Checks alarms that watch the value of a field: their settings text, their evaluation against
 * limits, the properties they offer for editing, and what a list of them does when one fires. The
 * plain tests work on single alarms. The fixture's tests drive a list whose callbacks write
 * alerts, commands and wake-ups into members, and whose sounds go to a queue where the requests
 * are counted. Time comes from g_tick, which the tests step by hand, so repeats and re-arming do
 * not depend on the real clock. Settings live in the shared Config(), so a test that changes them
 * has to think of the tests that follow.
 */
#include "model/elements/field_alarms.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/time_values.h"
#include "geodesy/units.h"
#include "model/commands/commands.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"

namespace {

using namespace test_support;

// The tick the alarms read, stepped by the tests.
uint32_t g_tick = 0;
uint32_t Tick() {
    return g_tick;
}

// A live position that answers the values the test puts in it, as numbers in metric units and texts.
class TMovil : public TElementoGPS {
public:
    TMovil() : TElementoGPS(OBJ_SINGLETON, nullptr) {}
    // A field with no number is not answered, even if it has a text. With a number but no text,
    // the digits are spelled out with six decimals, 60 becoming "60.000000".
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) override {
        auto it = valores.find(campo);
        if (it == valores.end()) return false;
        valor.SetDouble(it->second);
        valor.texto = textos.count(campo) ? textos[campo].c_str() : std::to_string(it->second).c_str();
        return true;
    }
    std::map<int, double> valores;
    std::map<int, std::string> textos;
};

// Reduces the property list to its field numbers, in order, so that a test can compare it with a
// plain list of numbers.
std::vector<int> CamposAlarms(TElementoGPS& e) {
    TCampos campos;
    e.Obten_Campos_Props(campos);
    std::vector<int> v;
    for (int i = 0; i < campos.Count(); ++i)
        v.push_back(campos[i]->campo);
    return v;
}

class FieldAlarmsTest : public TempFolderTest {
protected:
    void SetUp() override {
        g_tick = 1000000;
        GetTickCountAdv_SetSource(Tick);
        // Both settings gate what the tests look for: the beat checks nothing while this one is 0,
        // and no alert is shown while PopupWake_Alert is 0.
        Config().GravarTrack_MovingMap = 1;
        Config().PopupWake_Alert = 10;
        Config().CaladoBarco = 1.0f;
        Config().IsANTPlus = false;
        Config().carpeta_sonidos = "";
        // The file has to exist, since an alarm whose sound is missing queues nothing; these four
        // letters are enough content for the request to be counted.
        Spit(P("beep.wav"), "RIFF");
        // activo is read at the moment of the call, so a test can flip it halfway through.
        lista.avisos.activo = [this] { return activo; };
        lista.avisos.despierta = [this] { ++despertares; };
        // Joins the parts as title|value|unit|side. An empty unit still leaves its two bars, so
        // "3" below the range ends in "|3||below".
        lista.avisos.alerta = [this](const char* t, const char* v, const char* u, bool s) {
            alertas.push_back(std::string(t) + "|" + v + "|" + u + "|" + (s ? "above" : "below"));
        };
        lista.avisos.comanda = [this](int c, const char* t) { comandas.push_back(std::to_string(c) + ":" + t); };
        lista.pitidos = &pitidos;
    }
    // Config() outlives the fixture, so the recording switch, draught, ANT+ switch and sounds
    // folder are set here for whatever test runs next.
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        Config().GravarTrack_MovingMap = 0;
        Config().CaladoBarco = 1.0f;
        Config().IsANTPlus = false;
        Config().carpeta_sonidos = "";
    }
    // An alarm in the list on the field, upper limit on at limite, sound on with the test's file.
    TAlarmaCampo* Alarma(int campo, double limite, int repeticion = 0) {
        // The alarm returned is the one the list checks, so a test can keep the pointer and change
        // the settings between checks.
        TAlarmaCampo* a = lista.Alarma(TEnumCampo(campo));
        a->superior_on = true;
        a->limite_superior = limite;
        a->sonido_on = true;
        a->fichero_sonido = P("beep.wav").c_str();
        a->repeticion = repeticion;
        return a;
    }
    // Checks the field with the value, as the beat does, and answers how many sounds it queued.
    int Comprueba(int campo, double valor, const char* texto = nullptr) {
        // Requests add up over a test, so the difference is what this check asked for. The size of
        // Cola() would not do: two requests for the same file can leave one entry.
        const int antes = pitidos.Peticiones();
        TValCampo v;
        v.SetDouble(valor);
        // The text matters as well as the number: "--" stands for no value and keeps the alarm
        // quiet whatever the number says.
        v.texto = texto ? texto : std::to_string(valor).c_str();
        // The last argument lets the alarm signal; with false it marks the value as out of range
        // but sends no alert.
        lista.Comprueba_Alarma(TEnumCampo(campo), v, true, true);
        return pitidos.Peticiones() - antes;
    }

    TListaAlarmas lista{nullptr};
    TThreadPitidos pitidos;
    bool activo = true;
    int despertares = 0;
    std::vector<std::string> alertas;
    std::vector<std::string> comandas;
};

TEST(FieldAlarms, SettingsTextRoundTripsWithEightDecimals) {
    // After the first item come the upper switch and limit, the lower switch and limit, the sound
    // switch and file, the repeat in seconds and the extra warning. The limits carry eight
    // decimals and the switches are 0 or 1.
    const char* texto = "1,1,20.00000000,0,0.00000000,1,beep.wav,0,0";
    TAlarmaCampo a("Alarms", nullptr);
    ASSERT_TRUE(a.Lee_Texto_Config(DString(texto)));
    EXPECT_TRUE(a.superior_on);
    EXPECT_DOUBLE_EQ(a.limite_superior, 20.0);
    EXPECT_TRUE(a.sonido_on);
    EXPECT_EQ(std::string(a.fichero_sonido.c_str()), "beep.wav");
    EXPECT_EQ(a.repeticion, 0);
    EXPECT_EQ(std::string(a.Texto_Config().c_str()), texto);

    // Nine decimals on purpose: the text rounds them to eight, -3.12345679. The value read back
    // therefore differs slightly from this one, and the round trip is compared as text.
    a.limite_inferior = -3.123456789;
    a.inferior_on = true;
    a.aviso_extra = true;
    a.repeticion = 15;
    const std::string escrito = a.Texto_Config().c_str();
    EXPECT_EQ(escrito, "1,1,20.00000000,1,-3.12345679,1,beep.wav,15,1");
    TAlarmaCampo b("Alarms", nullptr);
    ASSERT_TRUE(b.Lee_Texto_Config(DString(escrito.c_str())));
    EXPECT_EQ(std::string(b.Texto_Config().c_str()), escrito);
}

TEST(FieldAlarms, ASoundFileNameWithAQuoteOrACommaKeepsTheSettingsAfterIt) {
    // A comma also separates the items. If a,b.wav were written and split plainly, b.wav would
    // land in the place of the repeat and 15 in that of the extra warning, so the items after the
    // name are the ones to check.
    for (const char* nombre : {"my \"loud\" beep.wav", "a,b.wav", "\""}) {
        TAlarmaCampo a("Alarms", nullptr);
        a.sonido_on = true;
        a.fichero_sonido = nombre;
        a.repeticion = 15;
        a.aviso_extra = true;
        TAlarmaCampo b("Alarms", nullptr);
        ASSERT_TRUE(b.Lee_Texto_Config(a.Texto_Config())) << a.Texto_Config().c_str();
        EXPECT_STREQ(b.fichero_sonido.c_str(), nombre);
        EXPECT_EQ(b.repeticion, 15) << a.Texto_Config().c_str();
        EXPECT_TRUE(b.aviso_extra) << a.Texto_Config().c_str();
        // Writing what was read must give the same text again, so a name does not gather more
        // quoting with each save.
        EXPECT_EQ(std::string(b.Texto_Config().c_str()), a.Texto_Config().c_str());
    }
}

TEST(FieldAlarms, ShortAndLongSettingsTexts) {
    struct Caso {
        const char* texto;
        bool leido, superior_on;
        double superior;
        bool sonido;
        int repeticion;
        bool extra;
    } casos[] = {
        {"", false, false, 0, true, 7, false},                                       // missing: defaults kept
        {"1,1,5", false, false, 0, true, 7, false},                                  // fewer than five items
        {"1,1,5,0,0", true, true, 5, false, 7, false},                               // five: sound off
        {"1,1,5,0,0,1,x.wav", true, true, 5, true, 60, false},                       // seven: repeat 60
        {"1,1,5,0,0,1,x.wav,12", true, true, 5, true, 12, false},                    // eight
        {"1,0,5,0,0,1,x.wav,12,1", true, false, 5, true, 12, true},                  // nine
        {"1,1,5,0,0,0,,0,1,9,9,9,9,9,9,9,9,9,9,9,9", true, true, 5, false, 0, true}, // extra items ignored
        {"1,,,,0", true, false, 0, false, 7, false},                                 // empty items read as 0
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        TAlarmaCampo a("Alarms", nullptr);
        // Sound on and a repeat of 7 are set beforehand so that a refused text, which must leave
        // the alarm as it was, can be told from one that writes values. A five-item text is
        // accepted and turns the sound off, yet the 7 survives because no item speaks of the
        // repeat.
        a.sonido_on = true;
        a.repeticion = 7;
        EXPECT_EQ(a.Lee_Texto_Config(DString(c.texto)), c.leido);
        EXPECT_EQ(a.superior_on, c.superior_on);
        EXPECT_DOUBLE_EQ(a.limite_superior, c.superior);
        EXPECT_EQ(a.sonido_on, c.sonido);
        EXPECT_EQ(a.repeticion, c.repeticion);
        EXPECT_EQ(a.aviso_extra, c.extra);
    }
    // A hundred items: the first nine are read, nothing breaks.
    std::string cien = "1,1,5,0,0,1,x.wav,12,1";
    // Items 9 to 99 follow the nine already there, which makes a hundred; if one of them were
    // taken for a setting, the 12 or the extra warning would change.
    for (int i = 9; i < 100; ++i)
        cien += "," + std::to_string(i);
    TAlarmaCampo a("Alarms", nullptr);
    ASSERT_TRUE(a.Lee_Texto_Config(DString(cien.c_str())));
    EXPECT_EQ(a.repeticion, 12);
    EXPECT_TRUE(a.aviso_extra);
}

TEST(FieldAlarms, SettingsLiveUnderTheFieldNumberInTheAlarmSection) {
    TAlarmaCampo a("Alarms", nullptr);
    a.campo = TEnumCampo(3317);
    a.superior_on = true;
    a.limite_superior = 42.5;
    a.Guarda_Config();
    // Reads the stored text directly by section and key, so a mistake shared by Guarda_Config and
    // Lee_Config would still show.
    TstringConfig ajuste(true, "Alarms", "3317", &Config(), "", true);
    EXPECT_EQ(std::string(ajuste.d_str().c_str()), "1,1,42.50000000,0,0.00000000,0,,0,0");

    TAlarmaCampo b("Alarms", nullptr);
    b.Lee_Config(TEnumCampo(3317));
    EXPECT_EQ(b.Campo(), 3317);
    EXPECT_DOUBLE_EQ(b.limite_superior, 42.5);
    TAlarmaCampo c("Alarms", nullptr);
    // The alarm takes the field number even when there are no settings to load for it.
    c.Lee_Config(TEnumCampo(3318)); // nothing stored: defaults
    EXPECT_FALSE(c.superior_on);
    EXPECT_EQ(c.Campo(), 3318);
}

TEST(FieldAlarms, EvaluationAgainstLimitsTextAndDraught) {
    TAlarmaCampo a("Alarms", nullptr);
    a.campo = TEnumCampo(317);
    a.superior_on = true;
    a.limite_superior = 50;
    a.inferior_on = true;
    a.limite_inferior = 10;
    // A value equal to a limit is in range. The answer is 1 above the upper limit, -1 below the
    // lower one and 0 between them.
    EXPECT_EQ(a.Evalua(50.0, nullptr, true), 0);
    EXPECT_EQ(a.Evalua(50.1, nullptr, true), 1);
    EXPECT_EQ(a.Evalua(10.0, nullptr, true), 0);
    EXPECT_EQ(a.Evalua(9.99, nullptr, true), -1);

    // Text watching: the first text is remembered, a change signals.
    TAlarmaCampo t("Alarms", nullptr);
    t.vigila_texto = 1;
    EXPECT_EQ(t.Evalua(0, "", true), 0);
    // An empty text is remembered as a marker of its own, so that it differs from having seen no
    // text yet. Going from it to "Lap 1" does not count as a change.
    EXPECT_EQ(std::string(t.ultimo_texto.c_str()), TAlarmaCampo::kTextoVacio);
    EXPECT_EQ(t.Evalua(0, "Lap 1", true), 0);
    EXPECT_EQ(t.Evalua(0, "Lap 1", true), 0);
    // The last argument says whether to remember the text. With false the change is reported but
    // "Lap 1" stays, so the next call with "Lap 2" reports it again and only the one after that is
    // quiet.
    EXPECT_EQ(t.Evalua(0, "Lap 2", false), 1);
    EXPECT_EQ(std::string(t.ultimo_texto.c_str()), "Lap 1"); // not remembered
    EXPECT_EQ(t.Evalua(0, "Lap 2", true), 1);
    EXPECT_EQ(t.Evalua(0, "Lap 2", true), 0);

    // A depth field fires below the draught with both limits off.
    Config().CaladoBarco = 2.0f;
    TAlarmaCampo p("Alarms", nullptr);
    p.campo = TEnumCampo(385);
    // The draught itself, 2.0, is still deep enough; 1.9 is not.
    EXPECT_EQ(p.Evalua(2.0, nullptr, true), 0);
    EXPECT_EQ(p.Evalua(1.9, nullptr, true), -1);
    Config().CaladoBarco = 1.0f;

    double minimo = 0, maximo = 100;
    // Limita narrows a range to the limits that are switched on, here 0..100 to 10..50.
    a.Limita(minimo, maximo);
    EXPECT_EQ(minimo, 10);
    EXPECT_EQ(maximo, 50);
    a.inferior_on = false;
    // The first call left 10 here, so it goes back to 0 to show that a lower limit that is off
    // does not touch the minimum.
    minimo = 0;
    a.Limita(minimo, maximo);
    EXPECT_EQ(minimo, 0);
}

TEST(FieldAlarms, PropertyFieldsFollowTheSwitches) {
    // 3101, 3102 and the lower switch are there in each case, with 3110 in place of 3104 for the
    // depth field 385. 3103 and 3105 follow their own switch, and 3106 needs at least one limit
    // on. With a limit on, 3107 needs the sound, 3108 the sound or the extra warning, and 3109
    // also a repeat other than 0. The first case has sound, extra warning and repeat but no limit,
    // so none of these appear.
    struct Caso {
        int campo;
        bool superior, inferior, sonido, extra;
        int repeticion;
        std::vector<int> campos;
    } casos[] = {
        {317, false, false, true, true, 5, {3101, 3102, 3104}},
        {317, true, false, false, false, 0, {3101, 3102, 3103, 3104, 3106}},
        {317, false, true, true, false, 0, {3101, 3102, 3104, 3105, 3106, 3107, 3108}},
        {317, true, true, true, false, 5, {3101, 3102, 3103, 3104, 3105, 3106, 3107, 3108, 3109}},
        {317, true, false, false, true, 5, {3101, 3102, 3103, 3104, 3106, 3108, 3109}},
        {385, false, true, false, false, 0, {3101, 3102, 3110, 3105, 3106}},
    };
    for (const Caso& c : casos) {
        TAlarmaCampo a("Alarms", nullptr);
        a.campo = TEnumCampo(c.campo);
        a.superior_on = c.superior;
        a.inferior_on = c.inferior;
        a.sonido_on = c.sonido;
        a.aviso_extra = c.extra;
        a.repeticion = c.repeticion;
        EXPECT_EQ(CamposAlarms(a), c.campos) << c.campo << " " << c.superior << c.inferior << c.sonido << c.extra;
    }
}

TEST(FieldAlarms, DepthFieldPageHidesTheUpperLimitAndShowsTheDraught) {
    Config().CaladoBarco = 2.0f;
    TAlarmaCampo p("Alarms", nullptr);
    p.campo = TEnumCampo(385);
    // 3102 is in the property list of field 385, as the test before this one expects; it is this
    // answer that hides it.
    for (int c : {3102, 3103, 3104})
        EXPECT_FALSE(p.Campo_Global_Visible(TEnumCampo(c))) << c;
    for (int c : {3101, 3105, 3110})
        EXPECT_TRUE(p.Campo_Global_Visible(TEnumCampo(c))) << c;
    // For a depth field the lower limit shown is the draught from Config(), 2.0 here, and not the
    // alarm's own limite_inferior. It is therefore read-only, and 3110 is the one that can be
    // edited.
    EXPECT_EQ(p.Campo_Global_Editable(TEnumCampo(3105)), 0);
    EXPECT_EQ(p.Campo_Global_Editable(TEnumCampo(3101)), 0);
    EXPECT_EQ(p.Campo_Global_Editable(TEnumCampo(3110)), 1);
    TValCampo v;
    ASSERT_TRUE(p.Retorna_Val_Campo_Global2(TEnumCampo(3105), v, TParamsRetValCampo(true, false, 0, 0, 0)));
    EXPECT_DOUBLE_EQ(v.valor, 2.0);
    Config().CaladoBarco = 1.0f;

    TAlarmaCampo a("Alarms", nullptr);
    a.campo = TEnumCampo(317);
    EXPECT_TRUE(a.Campo_Global_Visible(TEnumCampo(3103)));
    EXPECT_EQ(a.Campo_Global_Editable(TEnumCampo(3105)), 1);
    ASSERT_TRUE(a.Retorna_Val_Campo_Global2(TEnumCampo(3105), v, TParamsRetValCampo()));
    // The lower limit is off, so the field is still answered but its text is "--"; 713 is not a
    // property of an alarm and is refused.
    EXPECT_EQ(std::string(v.texto.c_str()), "--");
    EXPECT_FALSE(a.Retorna_Val_Campo_Global2(TEnumCampo(713), v, TParamsRetValCampo()));
}

TEST(FieldAlarms, EditingPropertiesInTheUsersUnitsComesBackTheSame) {
    TAlarmaCampo a("Alarms", nullptr);
    a.campo = TEnumCampo(317);
    DString error;
    // Expects true from each edit, including the one to 3101 that changes nothing, so an accepted
    // edit does not prove a change and the members are checked afterwards.
    auto pon = [&](int campo, double x, const char* texto = "") {
        TValCampo v(x, texto, nullptr);
        EXPECT_TRUE(a.Modifica_Campo_Global2(TEnumCampo(campo), v, error));
    };
    pon(3102, 1);
    pon(3103, 50);
    pon(3104, 1);
    pon(3105, 12);
    pon(3106, 1);
    pon(3107, 0, "/sounds/alarm.wav");
    // Switching the repeat on gives it 60 seconds. The edit of 3109 then replaces them, dropping
    // the fraction: 9.9 becomes 9, not 10.
    pon(3108, 1);
    EXPECT_EQ(a.repeticion, 60);
    pon(3109, 9.9);
    EXPECT_EQ(a.repeticion, 9);
    pon(3111, 1);
    pon(3101, 5); // never editable: ignored
    EXPECT_EQ(a.Campo(), 317);
    EXPECT_TRUE(a.superior_on && a.inferior_on && a.sonido_on && a.aviso_extra);
    TValCampo v;
    ASSERT_TRUE(a.Retorna_Val_Campo_Global2(TEnumCampo(3103), v, TParamsRetValCampo()));
    // The limit is kept in metric units and converted back for the user, so it may differ in the
    // last digits.
    EXPECT_NEAR(v.valor, 50, 1e-6);
    ASSERT_TRUE(a.Retorna_Val_Campo_Global2(TEnumCampo(3105), v, TParamsRetValCampo()));
    EXPECT_NEAR(v.valor, 12, 1e-6);
    ASSERT_TRUE(a.Retorna_Val_Campo_Global2(TEnumCampo(3107), v, TParamsRetValCampo()));
    // The property shows the file name without its folder.
    EXPECT_EQ(std::string(v.texto.c_str()), "alarm.wav");
    ASSERT_TRUE(a.Retorna_Val_Campo_Global2(TEnumCampo(3109), v, TParamsRetValCampo()));
    EXPECT_EQ(std::string(v.texto.c_str()), "9");
    pon(3108, 0);
    EXPECT_EQ(a.repeticion, 0);
}

TEST(FieldAlarms, PrivateFieldsAreNotVisible) {
    for (int campo : {248, 249, 250, 527, 529, 531, -1}) {
        TAlarmaCampo a("Alarms", nullptr);
        a.campo = TEnumCampo(campo);
        EXPECT_FALSE(a.IsVisible()) << campo;
    }
    // 247, 251, 526 and 532 lie right beside hidden numbers and pin the edges of what is hidden.
    for (int campo : {247, 251, 317, 526, 532}) {
        TAlarmaCampo a("Alarms", nullptr);
        a.campo = TEnumCampo(campo);
        EXPECT_TRUE(a.IsVisible()) << campo;
    }
    TAlarmaCampo a("Alarms", nullptr);
    TVectorComandas comandas;
    EXPECT_FALSE(a.SetMenuPopup(comandas, EFlagsContextMenuElemGPS(0), 0));
    // The menu is offered for the flag 0x400; the call with no flags added nothing, so the single
    // command comes from this one.
    ASSERT_TRUE(a.SetMenuPopup(comandas, EFlagsContextMenuElemGPS(0x400), 0));
    ASSERT_EQ(comandas.Count(), 1);
    EXPECT_EQ(comandas[0].command, 151);
}

TEST_F(FieldAlarmsTest, UpperLimitFiresOncePerExcursion) {
    Alarma(317, 50);
    EXPECT_EQ(Comprueba(317, 50.0), 0);
    g_tick += 2000;
    EXPECT_EQ(Comprueba(317, 50.1), 1);
    // With a repeat of 0 the alarm stays quiet for as long as the value is above the limit,
    // however much time goes by.
    for (int i = 0; i < 5; ++i) {
        g_tick += 2000;
        EXPECT_EQ(Comprueba(317, 60), 0);
    }
    g_tick += 2000;
    // Coming back to exactly the limit counts as being in range, which is what lets 55 fire again.
    EXPECT_EQ(Comprueba(317, 50.0), 0); // re-arms
    g_tick += 2000;
    EXPECT_EQ(Comprueba(317, 55), 1);
    // The same file was asked for twice but stands in the queue once, while both alerts were
    // shown.
    ASSERT_EQ(pitidos.Cola().size(), 1u);
    const TWavConTipo p = pitidos.Cola()[0];
    EXPECT_EQ(std::string(p.fichero.c_str()), P("beep.wav"));
    EXPECT_EQ(p.tipo, TThreadPitidos::kTipoAlarma);
    EXPECT_EQ(alertas.size(), 2u);
}

TEST_F(FieldAlarmsTest, RepeatSignalsEveryPeriodWhileOutOfRange) {
    TAlarmaCampo* a = Alarma(317, 50, 10);
    std::vector<uint32_t> senyales;
    const uint32_t inicio = g_tick;
    // One check per second for 26 seconds with a repeat of 10: signals at 0, 10 and 20, and the
    // next would be due at 30, past the end.
    for (int s = 0; s <= 25; ++s) {
        g_tick = inicio + uint32_t(s) * 1000u;
        if (Comprueba(317, 70) > 0) senyales.push_back(uint32_t(s));
    }
    EXPECT_EQ(senyales, (std::vector<uint32_t>{0, 10, 20}));
    // The tick kept is that of the last signal, not of the last check at 25 seconds.
    EXPECT_EQ(a->ultima_senyal, inicio + 20000u);
}

TEST_F(FieldAlarmsTest, AlertCarriesTheValueWordsAndTheSideOfTheRange) {
    Alarma(317, 50);
    TAlarmaCampo* b = lista.Alarma(TEnumCampo(318));
    b->inferior_on = true;
    b->limite_inferior = 5;
    // The text is split at the space into the value 61.0 and the unit km/h; the "3" of the next
    // check has no unit.
    Comprueba(317, 61, "61.0 km/h");
    Comprueba(318, 3, "3");
    ASSERT_EQ(alertas.size(), 2u);
    DString nombre;
    // The title is asked for in the same way instead of being written here, because field names
    // depend on the language texts.
    Nombre_Campo(TEnumCampo(317), nombre, 1);
    EXPECT_EQ(alertas[0], std::string(nombre.c_str()) + "|61.0|km/h|above");
    EXPECT_EQ(alertas[1].substr(alertas[1].find('|')), "|3||below");
    EXPECT_EQ(despertares, 2);
    TValCampo v;
    v.SetDouble(70);
    v.texto = "70";
    lista.Comprueba_Alarma(TEnumCampo(317), v, true, false);
    EXPECT_EQ(v.reservado, 1); // marked above without signalling
    EXPECT_EQ(alertas.size(), 2u);
}

TEST_F(FieldAlarmsTest, NoValueNeverTriggersAndAnInactiveControlShowsNothing) {
    Alarma(317, 50);
    // 99 is over the limit, but "--" means no value. The alarm stays armed as well, which the next
    // check relies on to sound.
    EXPECT_EQ(Comprueba(317, 99, "--"), 0);
    EXPECT_TRUE(alertas.empty());
    activo = false;
    // An inactive control holds back the message, not the sound.
    EXPECT_EQ(Comprueba(317, 99), 1);
    EXPECT_TRUE(alertas.empty());
    activo = true;
    Config().PopupWake_Alert = 0;
    g_tick += 1000;
    // Back in range first, so that the next 99 does fire and the missing alert is due to
    // PopupWake_Alert being 0.
    Comprueba(317, 40);
    g_tick += 1000;
    Comprueba(317, 99);
    EXPECT_TRUE(alertas.empty());
    Config().PopupWake_Alert = 10;
}

TEST_F(FieldAlarmsTest, MissingSoundPlaysNothingButTheMessageShows) {
    TAlarmaCampo* a = Alarma(317, 50);
    a->fichero_sonido = P("nothere.wav").c_str();
    EXPECT_EQ(Comprueba(317, 99), 0);
    EXPECT_EQ(alertas.size(), 1u);
    // A bare name is looked for in the sounds folder.
    a->fichero_sonido = "beep.wav";
    Config().carpeta_sonidos = dir.c_str();
    g_tick += 1000;
    // Without this value in range the alarm would still be in its first excursion and, with no
    // repeat, would not sound again.
    Comprueba(317, 10);
    g_tick += 1000;
    EXPECT_EQ(Comprueba(317, 99), 1);
    ASSERT_EQ(pitidos.Cola().size(), 1u);
    const TWavConTipo p = pitidos.Cola()[0];
    EXPECT_EQ(std::string(p.fichero.nom_fitx_ext()), "beep.wav");
}

TEST_F(FieldAlarmsTest, LapFieldSoundIsOfItsOwnKind) {
    // 248 is one of the numbers IsVisible hides, yet its alarm still works.
    Alarma(248, 50);
    ASSERT_EQ(Comprueba(248, 99), 1);
    const std::vector<TWavConTipo> cola = pitidos.Cola();
    ASSERT_EQ(cola.size(), 1u);
    EXPECT_EQ(cola[0].tipo, TThreadPitidos::kTipoAlarmaVuelta);
}

TEST_F(FieldAlarmsTest, CommandAlarmSendsTheFieldAndTheResetCommandStartsAfresh) {
    TAlarmaCampo* a = Alarma(317, 50);
    a->sonido_on = false;
    a->mensaje_on = false;
    // With sound and message off, the command is the one thing this alarm sends; its text is the
    // field number.
    a->comanda = 2442;
    Comprueba(317, 99);
    EXPECT_EQ(comandas, (std::vector<std::string>{"2442:317"}));
    EXPECT_EQ(despertares, 1);
    EXPECT_FALSE(a->superior_on); // reset by the command
    EXPECT_TRUE(a->armada);
    a->superior_on = true;
    // Another command number is passed on in the same way but leaves the alarm's settings alone,
    // so the upper limit is still on afterwards.
    a->comanda = 77;
    g_tick += 1000;
    Comprueba(317, 99);
    EXPECT_EQ(comandas.back(), "77:317");
    EXPECT_TRUE(a->superior_on);
}

TEST_F(FieldAlarmsTest, LoadingSkipsRepeatsSensorsWithoutAntAndNoise) {
    Config().Predefined_Alarms = "317,";
    // After the predefined 317 come 385 and 318. The second 317 is a repeat, 376 needs ANT+, and
    // abc, -4, the empty item and 12x are not field numbers; 12x is dropped whole, not read as 12.
    Config().Activated_Alarms = "385,abc,317,376,-4,,12x,318";
    lista.Carga();
    std::vector<int> campos;
    for (int i = 0; i < lista.Count(); ++i)
        campos.push_back(lista[i]->Campo());
    EXPECT_EQ(campos, (std::vector<int>{317, 385, 318}));
    lista.Carga(); // once only
    EXPECT_EQ(lista.Count(), 3);

    // A new list is needed because Carga works once per list. With ANT+ on, 376 takes its place in
    // the order of the text, between 385 and 318.
    TListaAlarmas con_ant(nullptr);
    Config().IsANTPlus = true;
    con_ant.Carga();
    EXPECT_EQ(con_ant.Count(), 4);
    EXPECT_EQ(con_ant[2]->Campo(), 376);

    lista[0]->limite_superior = 33;
    lista[0]->superior_on = true;
    lista.Guarda();
    // The list is written in its own order with a comma after each number. The predefined 317 is
    // included, and 376 is gone because this list was loaded without ANT+.
    EXPECT_EQ(std::string(Config().Activated_Alarms.d_str().c_str()), "317,385,318,");
    TstringConfig ajuste(true, "Alarms", "317", &Config(), "", true);
    // rfind from position 0 finds the text only at the very start, so this compares the leading
    // items and leaves the rest open.
    EXPECT_EQ(std::string(ajuste.d_str().c_str()).rfind("1,1,33.00000000,", 0), 0u) << ajuste.d_str().c_str();
    Config().Activated_Alarms = "";
    Config().Predefined_Alarms = "317,";
}

TEST_F(FieldAlarmsTest, BeatChecksEveryAlarmOnlyWhileRecording) {
    // The beat reads values in the user's units: the limits are the same numbers made metric.
    auto metrico = [](int campo, double x) {
        // Without the conversion the test would hold only when the user's units happen to be
        // metric.
        return Unidades().Convierte_a_Metrico(x, Magnitud_Campo(TEnumCampo(campo)), -1);
    };
    Alarma(317, metrico(317, 50));
    Alarma(531, metrico(531, 5));
    TMovil movil, segunda;
    movil.valores[317] = 60;
    movil.valores[531] = 1; // in range on the main mobile
    // 9 is over the limit of 5 while the main mobile's 1 is not, so a sound for 531 proves that
    // the second mobile was asked.
    segunda.valores[531] = 9;
    Config().GravarTrack_MovingMap = 0;
    lista.Comprueba_Alarmas(&movil, &segunda);
    EXPECT_EQ(pitidos.Peticiones(), 0);
    Config().GravarTrack_MovingMap = 1;
    lista.Comprueba_Alarmas(&movil, &segunda);
    // One request for 317 from the main mobile and one for 531 from the second. The earlier call
    // while not recording must not have used up either alarm.
    EXPECT_EQ(pitidos.Peticiones(), 2);
}

} // namespace
