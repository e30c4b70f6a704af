// The viewer's command executors, the device viewer's dispatch and the command state of menu items.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "model/dataset/device_data_set.h"
#include "settings/config.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "viewer/device_viewer.h"

namespace {

using G = TVisor_Orvandal_Comun::TGrupoComanda;

// The device viewer with its data set; the handler groups, the fit, the message and the protocol are
// recorded instead of acting.
class Visor : public TVisor_OrvandalDuvari {
public:
    // The data set is a member, so it is built after the viewer base and destroyed before it; the
    // pointer given to SetDatos lasts as long as the members do.
    Visor() : datos(this) { SetDatos(&datos); }
    bool Ejecuta_Grupo_Comanda(G grupo, TCommandOrvandaladv& c) override {
        // Recorded before the throw below, so a command whose handler fails still leaves its entry
        // in grupos.
        grupos.push_back({c.comanda, grupo});
        if (c.comanda == lanza) throw std::runtime_error("handler failed");
        return respuesta_grupo;
    }
    // The scale and margin are checked here, so commands 123 and 157 must both ask for the same
    // fit; just the animation flag is kept for the test to compare.
    void Zoom_To_Elemento_Ex(TElementoGPS*, double escala, double margen, bool animado) override {
        ajustes.push_back(animado);
        EXPECT_EQ(escala, -1.0);
        EXPECT_EQ(margen, 100.0);
    }
    bool Envia_Mensaje(TElementoGPS*, const char*, DString& error) override {
        error = error_mensaje.c_str();
        return false;
    }
    // Answers that the command cannot be done; hay separately tells whether a main protocol
    // exists, and command 1001 is hidden only when it does.
    bool Protocolo_Principal_Puede(int32_t, bool& hay) const override {
        hay = hay_protocolo;
        return false;
    }
    std::vector<std::pair<int, G>> grupos;
    std::vector<bool> ajustes;
    bool respuesta_grupo = false;
    // No handler throws unless a test sets this. The sweep over all numbers includes -1, so that
    // number would throw if a table ever sent it to a group.
    int lanza = -1;
    std::string error_mensaje;
    bool hay_protocolo = false;
    TDatos_Orvandal_Duvari datos;
};

struct Cajas {
    std::vector<std::pair<std::string, uint32_t>> cajas;
};
// app is the Cajas registered together with this callback, which must outlive its use. texto must
// not be null, because a std::string is built from it.
int Caja(void* app, const char* texto, const char*, uint32_t flags, int, TCallbackOrvan*) {
    static_cast<Cajas*>(app)->cajas.emplace_back(texto, flags);
    return 1;
}

// Enters through the element path even when e is null, which is how the tests reach general
// commands by way of the fallback.
bool Ejecuta(TVisor_Orvandal_Comun& v, int comanda, const char* arg = "", TElementoGPS* e = nullptr) {
    TCommandOrvandaladv r(comanda, arg, e);
    return v.Ejecuta_Comanda_Elemento(r);
}

// Returns a copy, since the text of t ends with this function. A missing setting fails the test
// and names its section and key.
std::string Ajuste(const char* seccion, const char* clave) {
    DString t;
    EXPECT_TRUE(Config().GetValorStr(seccion, clave, t)) << seccion << "|" << clave;
    return t.c_str();
}

// Settings the tests change, put back afterwards.
class ViewerDispatch : public ::testing::Test {
protected:
    // antes runs parallel to guardados: entry i of one belongs to entry i of the other, and
    // TearDown relies on that.
    void SetUp() override {
        for (auto& [s, k] : guardados)
            antes.push_back(Ajuste(s, k));
    }
    void TearDown() override {
        for (size_t i = 0; i < guardados.size(); ++i)
            Config().SetValorStr(guardados[i].first, guardados[i].second, antes[i].c_str());
        // The log switch is not in guardados, so it is set to off rather than put back to an
        // earlier value.
        Config().log_nmea = false;
    }
    // Config() is shared between tests, so a test that changes another text setting needs its pair
    // added here, or the change leaks into later tests.
    const std::vector<std::pair<const char*, const char*>> guardados = {
        {"Windows", "Ver_Hints_Mapa"},     {"Vistas", "Volumen"},        {"Mapa", "AntiAliasing"},
        {"TiempoReal", "Modo_Emergencia"}, {"Windows", "UIPagesOpenGL"}, {"Vistas", "Centrar_Tracks"}};
    std::vector<std::string> antes;
    Visor v;
};

// Command 107 changes its setting without going through a handler group, and 9999 is refused
// before any group is called, so grupos stays empty to the end.
TEST_F(ViewerDispatch, ElementCommandWithoutTargetRunsAsGeneralAndUnknownIdsAnswerFalse) {
    const std::string antes_hints = Ajuste("Windows", "Ver_Hints_Mapa");
    EXPECT_TRUE(Ejecuta(v, 107));
    EXPECT_NE(Ajuste("Windows", "Ver_Hints_Mapa"), antes_hints);
    EXPECT_FALSE(Ejecuta(v, 9999));
    TElementoGPS e(TTipoObjetoGPS(0), nullptr);
    EXPECT_FALSE(Ejecuta(v, 9999, "", &e)) << "outside both tables, with a target too";
    EXPECT_TRUE(v.grupos.empty());
}

TEST_F(ViewerDispatch, OnlyTheMarkingAndSegmentCommandsAnswerTheirHandlersResult) {
    for (int c : {205, 214, 249}) {
        v.respuesta_grupo = false;
        EXPECT_FALSE(Ejecuta(v, c)) << c;
        v.respuesta_grupo = true;
        EXPECT_TRUE(Ejecuta(v, c)) << c;
    }
    // The loop above leaves true behind. With false here, a true answer from the commands below
    // cannot have come from the handler.
    v.respuesta_grupo = false;
    for (int c : {204, 238, 2466, 2545, 1001})
        EXPECT_TRUE(Ejecuta(v, c)) << c << ": nothing to act on still answers true";
}

TEST_F(ViewerDispatch, MessageFailureTextIsShownOnceAsAnError) {
    Cajas cajas;
    v.datos.SetCallbackMessageBox(&Caja, &cajas);
    TElementoGPS amigo(TTipoObjetoGPS(0), nullptr);
    // Sending fails in both halves and the command answers true in both; the error text alone
    // decides whether a box appears.
    v.error_mensaje = "";
    EXPECT_TRUE(Ejecuta(v, 3208, "hello", &amigo));
    EXPECT_TRUE(cajas.cajas.empty());
    v.error_mensaje = "no connection";
    EXPECT_TRUE(Ejecuta(v, 3208, "hello", &amigo));
    ASSERT_EQ(cajas.cajas.size(), 1u);
    EXPECT_EQ(cajas.cajas[0].first, "no connection");
    EXPECT_EQ(cajas.cajas[0].second, 16u);
}

TEST_F(ViewerDispatch, FitAnimatesOnlyForTheExactWord) {
    TElementoGPS e(TTipoObjetoGPS(0), nullptr);
    for (const char* arg : {"forceAnimation", "forceanimation", "", "forceAnimation "})
        EXPECT_TRUE(Ejecuta(v, 123, arg, &e));
    EXPECT_TRUE(Ejecuta(v, 157, "forceAnimation", &e));
    // One entry for each call, in order: four from 123, where a different case, an empty text or a
    // trailing space means no animation, then one from 157.
    EXPECT_EQ(v.ajustes, (std::vector<bool>{true, false, false, false, true}));
}

// Volume moves by 10 from 40 to 50 but stops at 100 from 95 and at 0 from 5. For 566 the argument
// is section|key and optional values: with 30|60 it swaps the two, and a current 45, matching
// neither, becomes 30. A section without a key changes nothing. 2482 takes the value given, or
// flips the setting when the argument is empty.
TEST_F(ViewerDispatch, SettingCommandsOfTheDispatcher) {
    const struct {
        int comanda;
        const char* arg;
        const char* seccion;
        const char* clave;
        const char* antes;
        const char* despues;
    } casos[] = {
        {2434, "", "Vistas", "Volumen", "95", "100"},
        {2435, "", "Vistas", "Volumen", "5", "0"},
        {2434, "", "Vistas", "Volumen", "40", "50"},
        {566, "Mapa|AntiAliasing", "Mapa", "AntiAliasing", "1", "0"},
        {566, "Mapa|AntiAliasing", "Mapa", "AntiAliasing", "0", "1"},
        {566, "Mapa|AntiAliasing|1", "Mapa", "AntiAliasing", "0", "1"},
        {566, "Vistas|Volumen|30|60", "Vistas", "Volumen", "30", "60"},
        {566, "Vistas|Volumen|30|60", "Vistas", "Volumen", "60", "30"},
        {566, "Vistas|Volumen|30|60", "Vistas", "Volumen", "45", "30"},
        {566, "Vistas", "Vistas", "Volumen", "45", "45"},
        {2482, "0", "TiempoReal", "Modo_Emergencia", "1", "0"},
        {2482, "", "TiempoReal", "Modo_Emergencia", "1", "0"},
        {2482, "", "TiempoReal", "Modo_Emergencia", "0", "1"},
    };
    for (const auto& c : casos) {
        // Each row sets its own starting value, so no row depends on the result of the one before.
        Config().SetValorStr(c.seccion, c.clave, c.antes);
        EXPECT_TRUE(Ejecuta(v, c.comanda, c.arg));
        EXPECT_EQ(Ajuste(c.seccion, c.clave), c.despues) << c.comanda << " " << c.arg << " from " << c.antes;
    }
}

TEST_F(ViewerDispatch, NmeaLogSwitchIsLogged) {
    test_support::TempFolder carpeta;
    test_support::CapturedProgramLog log(carpeta.Path("log.txt"));
    EXPECT_TRUE(Ejecuta(v, 233));
    EXPECT_TRUE(Config().log_nmea.load());
    EXPECT_TRUE(Ejecuta(v, 233));
    const std::string t = log.Text();
    const size_t on = t.find("Log NMEA on");
    ASSERT_NE(on, std::string::npos);
    // The search starts at the "on" entry, so the "off" entry must come after it in the log.
    EXPECT_NE(t.find("Log NMEA off", on), std::string::npos);
}

// Every number is either dispatched by one of the tables or answers false with nothing run.
TEST_F(ViewerDispatch, EveryNumberIsDispatchedOrRefused) {
    int general = 0, elemento = 0;
    // Commands such as 205 hand back their handler's answer; with false here they would look
    // refused although a group had run.
    v.respuesta_grupo = true;
    TElementoGPS e(TTipoObjetoGPS(0), nullptr);
    for (int c = -2; c <= 60000; ++c) {
        if (c == 2603 || c == 3027 || c == 176 || c == 1305 || c == 233) continue; // side effects tested apart
        const size_t antes = v.grupos.size();
        TCommandOrvandaladv r(c, "", nullptr);
        // The qualified name calls the common viewer's version directly and bypasses the device
        // viewer's own dispatch and logging.
        const bool g = v.TVisor_Orvandal_Comun::Ejecuta_Comanda(r);
        if (g)
            ++general;
        else
            EXPECT_EQ(v.grupos.size(), antes) << c;
        TCommandOrvandaladv re(c, "", &e);
        // The element path falls back to the general table, so a number counts here only if the
        // general call refused it. The command runs in either case, as it is the left operand.
        if (v.TVisor_Orvandal_Comun::Ejecuta_Comanda_Elemento(re) && !g) ++elemento;
    }
    // An exact count: adding or removing a general command, or changing the skipped numbers, means
    // updating it.
    EXPECT_EQ(general, 247) << "the general table's numbers less those skipped";
    EXPECT_GT(elemento, 100) << "the element table's own numbers";
}

// ---- The device viewer's dispatch ----------------------------------------------------------------------

TEST_F(ViewerDispatch, DeviceLogsEveryCommandButTheSilentOne) {
    test_support::TempFolder carpeta;
    test_support::CapturedProgramLog log(carpeta.Path("log.txt"));
    for (int c : {170, 676, 247, 677, 9999}) {
        TCommandOrvandaladv r(c, "", nullptr);
        // Logging does not depend on the answer: 9999 is refused yet logged, while 676 also
        // answers false but leaves no entry.
        EXPECT_EQ(v.Ejecuta_Comanda(r), c != 676 && c != 9999) << c;
    }
    const std::string t = log.Text();
    for (const char* s : {"command:170", "command:247", "command:677", "command:9999"})
        EXPECT_NE(t.find(s), std::string::npos) << s;
    EXPECT_EQ(t.find("command:676"), std::string::npos);
    EXPECT_TRUE(v.ComandaVista());
}

TEST_F(ViewerDispatch, DeviceHandsCommonCommandsOnAndLogsExceptions) {
    TCommandOrvandaladv r(158, "", nullptr);
    EXPECT_TRUE(v.Ejecuta_Comanda(r));
    ASSERT_FALSE(v.grupos.empty());
    EXPECT_EQ(v.grupos.back().first, 158);
    EXPECT_EQ(v.grupos.back().second, G::kAjuste);

    test_support::TempFolder carpeta;
    test_support::CapturedProgramLog log(carpeta.Path("log.txt"));
    // The exception is logged and then passed on to the caller. The prefix tells the route: EC for
    // Ejecuta_Comanda, ECO for Ejecuta_Comanda_Elemento, followed by the number and the argument.
    v.lanza = 204;
    TCommandOrvandaladv fallo(204, "x", nullptr);
    EXPECT_THROW(v.Ejecuta_Comanda(fallo), std::runtime_error);
    EXPECT_NE(log.Text().find("UEx: EC-204 params: x"), std::string::npos);
    TElementoGPS e(TTipoObjetoGPS(0), nullptr);
    v.lanza = 2215;
    TCommandOrvandaladv fallo2(2215, "y", &e);
    EXPECT_THROW(v.Ejecuta_Comanda_Elemento(fallo2), std::runtime_error);
    EXPECT_NE(log.Text().find("UEx: ECO-2215 params: y"), std::string::npos);
}

TEST_F(ViewerDispatch, DragObjectsTwiceReturnsToTheNormalState) {
    TCommandOrvandaladv r(1905, "", nullptr);
    EXPECT_TRUE(v.Ejecuta_Comanda(r));
    EXPECT_EQ(v.EstadoWinMapa(), 21);
    EXPECT_TRUE(v.Ejecuta_Comanda(r));
    EXPECT_EQ(v.EstadoWinMapa(), 0);
}

// ---- Command state ---------------------------------------------------------------------------------------

struct Estado {
    // Starting values that differ from the answer expected for a command without a rule, so a
    // field left unwritten shows up as a failure.
    int tipo = -1, valor = -1;
    bool visible = false, habilitado = false;
};
Estado Pide(TVisor_Orvandal_Comun& v, int c, const char* arg = "", TElementoGPS* e = nullptr) {
    Estado s;
    TCommandOrvandaladv r(c, arg, e);
    EXPECT_TRUE(v.GetCommandState(r, s.tipo, s.valor, s.visible, s.habilitado));
    return s;
}

// An element that answers the state of every command itself: hidden.
class Decide : public TElementoGPS {
public:
    Decide() : TElementoGPS(TTipoObjetoGPS(0), nullptr) {}
    // Returning true ends the question with these values. The enabled flag is left unnamed and
    // unwritten, so the tests do not check it for this element.
    bool Obten_Estado_Boton(const TItemComanda& c, int& tipo, int& valor, bool& visible, bool&) override {
        visto = c.command;
        tipo = 1;
        valor = 7;
        visible = false;
        return true;
    }
    int visto = 0;
};

TEST_F(ViewerDispatch, StateOfCommandsWithoutRuleAndWithTarget) {
    Estado s = Pide(v, 9999);
    EXPECT_EQ(s.tipo, 0);
    EXPECT_EQ(s.valor, 0);
    EXPECT_TRUE(s.visible);
    EXPECT_TRUE(s.habilitado);
    Decide d;
    // Command 107 also exists as a general command, yet the value 7 and the hidden state come from
    // the element.
    s = Pide(v, 107, "", &d);
    EXPECT_EQ(d.visto, 107);
    EXPECT_EQ(s.valor, 7);
    EXPECT_FALSE(s.visible) << "the target decides alone";
}

TEST_F(ViewerDispatch, StateRulesReadSettingsArgumentsAndTheProtocol) {
    Config().SetValorStr("Windows", "UIPagesOpenGL", "1");
    Estado s = Pide(v, 566, "Windows|UIPagesOpenGL");
    EXPECT_EQ(s.tipo, 1);
    EXPECT_EQ(s.valor, 1);
    Config().SetValorStr("Windows", "UIPagesOpenGL", "0");
    EXPECT_EQ(Pide(v, 566, "Windows|UIPagesOpenGL").valor, 0);
    // An argument without a key still gives type 1, with value 0, instead of failing.
    s = Pide(v, 566, "Windows");
    EXPECT_EQ(s.tipo, 1);
    EXPECT_EQ(s.valor, 0);

    // Without an argument 106 has type 2; with one it has type 1, and its value is 1 when the
    // setting equals the argument, as with "1" against "1".
    EXPECT_EQ(Pide(v, 106).tipo, 2);
    s = Pide(v, 106, "5");
    EXPECT_EQ(s.tipo, 1);
    EXPECT_EQ(s.valor, 0);
    Config().SetValorStr("Vistas", "Centrar_Tracks", "1");
    EXPECT_EQ(Pide(v, 106, "1").valor, 1);

    EXPECT_TRUE(Pide(v, 1001).visible) << "no main protocol";
    v.hay_protocolo = true;
    EXPECT_FALSE(Pide(v, 1001).visible) << "a protocol that cannot";

    Config().log_nmea = true;
    EXPECT_EQ(Pide(v, 233).valor, 1);
}

TEST_F(ViewerDispatch, RecentFileEntriesHideWhenEmpty) {
    // TearDown does not cover the recent list, so this test saves its entries and puts them back
    // itself.
    TConfigRecent& r = Config().RecentFiles.Recent;
    std::vector<std::string> antes;
    for (int i = 0; i < TConfigRecent::kEntradas; ++i)
        antes.push_back(r.Item(i).c_str());
    r.Clear();
    r.Nuevo_Archivo(DString("/data/a.gpx"));
    // Command 510 stands for the first entry and 511 to 519 for the following ones, which are
    // empty after a single addition.
    EXPECT_TRUE(Pide(v, 510).visible);
    for (int c = 511; c <= 519; ++c)
        EXPECT_FALSE(Pide(v, c).visible) << c;
    r.Clear();
    // Added from last to first, because a new file goes to the front: for a saved A, B, adding B
    // and then A gives A, B again. Empty slots are skipped so that they do not become entries.
    for (auto it = antes.rbegin(); it != antes.rend(); ++it)
        if (!it->empty()) r.Nuevo_Archivo(DString(it->c_str()));
}

} // namespace
