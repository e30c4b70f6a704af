// How a track presents itself: display name, export keys, field groups, editable fields, summary
// figures as values, command states and submenus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_language.h"
#include "engine/graphics/idc_test_support.h"
#include "engine/tracks/track_point_fixture.h"
#include "model/elements/field_painting.h"
#include "settings/config.h"
#include "model/commands/commands.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_properties.h"
#include "tracks/tracks.h"

namespace {

using tracktest::Punto;

// Base time in seconds since 1970. Points are placed at offsets from it, so the expected durations
// and speeds come out as plain differences.
constexpr double kT0 = 1622541600.0;

// Flattens a field list into its numbers, in list order, so one comparison catches a missing,
// extra or swapped field. A nested group counts as its own number; its contents are not descended
// into.
std::vector<int> Campos(const TCampos& c) {
    std::vector<int> v;
    for (int i = 0; i < c.Count(); ++i)
        v.push_back(int(c.Dato(i).campo));
    return v;
}

// Does the same for a command list: a submenu adds just the command of its own entry, so tests
// pass the inner list to see what is in it.
std::vector<int> Comandos(const TVectorComandas& c) {
    std::vector<int> v;
    for (int i = 0; i < c.Count(); ++i)
        v.push_back(c[i].command);
    return v;
}

// One track goes through the cases in rising precedence, and the state set by one step stays in
// force for the next.
TEST(TrackFieldGroups, TheDisplayNameIsTheTracksNameOrItsFile) {
    TTrack t;
    t.SetNombre(TStringNomFitx("/data/tracks/morning.trk"));
    DString n;
    t.Nom__Elemento(n);
    EXPECT_STREQ(n.c_str(), "morning.trk");
    t.MarcaTrackLog();
    t.Nom__Elemento(n);
    EXPECT_STREQ(n.c_str(), "morning.trk *") << "the recording track shows its mark";
    // The track is still the recording one here; this flag alone suppresses the asterisk.
    t.sin_marca_modificado = 1;
    t.Nom__Elemento(n);
    EXPECT_STREQ(n.c_str(), "morning.trk");
    t.nombre_track = "Ridge walk";
    t.Nom__Elemento(n);
    EXPECT_STREQ(n.c_str(), "Ridge walk");
}

// Two fields may share a key (174 and 197 both give "energy"), so a key does not lead back to a
// single field. Fields without a key, known or not, give an empty string; EXPECT_STREQ would fail
// on a null pointer.
TEST(TrackFieldGroups, ExportKeys) {
    struct Caso {
        int campo;
        const char* clave;
    } casos[] = {
        {100, "track_file_name"}, {124, "accumulate_climb"}, {179, "campvol_k_aire"}, {192, "GPS"}, {174, "energy"},
        {197, "energy"},          {228, "pace_in_movement"}, {2708, "visible"},       {109, ""},    {9999, ""}};
    for (const Caso& c : casos)
        EXPECT_STREQ(TTrack::Clave_Campo(TEnumCampo(c.campo)), c.clave) << c.campo;
}

TEST(TrackFieldGroups, TheSpeedAndEnergyGroupsShowSensorFieldsOnlyWhenRecorded) {
    TTrack t;
    TCampos velocidades;
    ASSERT_TRUE(t.AnyadeSubCampos(velocidades, TEnumCampo(194)));
    EXPECT_EQ(Campos(velocidades), (std::vector<int>{127, 227, 126, 223, 228, 104, 105}));
    // One extension entry with field 377 is enough for 180 and 181 to appear, even though the
    // track has no points. They are appended after the seven fixed fields, whose order stays the
    // same.
    TCampoPuntVol cadencia;
    cadencia.campo = 377;
    t.vuelo.extensiones.push_back(cadencia);
    TCampos con_cadencia;
    ASSERT_TRUE(t.AnyadeSubCampos(con_cadencia, TEnumCampo(194)));
    EXPECT_EQ(Campos(con_cadencia), (std::vector<int>{127, 227, 126, 223, 228, 104, 105, 180, 181}));
    TCampos energia;
    ASSERT_TRUE(t.AnyadeSubCampos(energia, TEnumCampo(197)));
    EXPECT_EQ(Campos(energia), (std::vector<int>{178, 179, 234, 235, 236, 232, 176, 177}));
    // The return value tells whether the number is a group: 600 is none and answers false.
    TCampos nada;
    EXPECT_FALSE(t.AnyadeSubCampos(nada, TEnumCampo(600)));
}

TEST(TrackFieldGroups, ThePropertyListHoldsTheGroupsInOrder) {
    // Without property definitions the track's own lists apply.
    Borra_CamposXML();
    // A folder that does not exist leaves nothing to load, which forces the built-in lists.
    CamposXML().carpeta = "/nonexistent/orvan-properties";
    TTrack t;
    TCampos props;
    t.Obten_Campos_Props(props);
    EXPECT_EQ(Campos(props), (std::vector<int>{188, 189, 190, 191, 192, 193, 195, 194, 196, 717}));
    // Group 189 must carry its own sublist. The check is an ASSERT because the next line
    // dereferences the pointer.
    ASSERT_NE(props.BuscaSubM(TEnumCampo(189)), nullptr);
    EXPECT_EQ(Campos(*props.BuscaSubM(TEnumCampo(189))), (std::vector<int>{109, 110, 111, 108, 103, 161, 162, 163}));
    TCampos listas;
    t.Obten_Campos_Listas(listas);
    EXPECT_EQ(Campos(listas).back(), 133);

    // The program's definitions replace them.
    Borra_CamposXML();
    // The folder is set after the old definitions are dropped and before the next request for the
    // list, so that request works from the program's data.
    CamposXML().carpeta = (std::string(ORVAN_SOURCE_DIR) + "/data").c_str();
    TCampos definidos;
    t.Obten_Campos_Props(definidos);
    EXPECT_FALSE(definidos.Count() == 0);
    // Comparing with the built-in list shows that the definitions were really used: a silent
    // fallback would also give a list that is not empty.
    EXPECT_NE(Campos(definidos), Campos(props));
    // The definitions are shared state, so the ones loaded here are dropped before other tests
    // run.
    Borra_CamposXML();
}

// The cases form three classes: editable in both modes (such as 101), in neither (103, 252), and
// only with editable statistics (109, 108, 137).
TEST(TrackFieldGroups, WhichFieldsTheUserMayEdit) {
    TTrack t;
    struct Caso {
        int campo;
        int normal;
        int resumen; // with editable statistics
    } casos[] = {{101, 1, 1}, {2708, 1, 1}, {403, 1, 1}, {103, 0, 0}, {252, 0, 0},
                 {109, 0, 1}, {108, 0, 1},  {137, 0, 1}, {127, 1, 1}};
    for (const Caso& c : casos) {
        t.estadisticas_editables = 0;
        EXPECT_EQ(t.Campo_Global_Editable(TEnumCampo(c.campo)), c.normal) << c.campo;
        t.estadisticas_editables = 1;
        EXPECT_EQ(t.Campo_Global_Editable(TEnumCampo(c.campo)), c.resumen) << c.campo;
    }
    // Editable statistics are still switched on from the last pass of the loop, so this also shows
    // that the recording mark outranks them for field 127.
    t.MarcaTrackLog();
    EXPECT_EQ(t.Campo_Global_Editable(TEnumCampo(127)), 0) << "the recording track's speed is not set";
}

TEST(TrackFieldGroups, SummaryFiguresAsValues) {
    TTrack t;
    TResumenTrack r;
    TValCampo v;
    const TParamsRetValCampo si(true, false, 0, 0, 0);
    // A figure without a value still answers true, with "n/a" as its text: the result says that
    // the field is known, not that there is a number.
    r.subida = TResumenTrack::kSinValor;
    ASSERT_TRUE(t.Valor_Resumen(r, TEnumCampo(124), v, si));
    EXPECT_STREQ(v.texto.c_str(), "n/a");
    r.subida = 250.0f;
    ASSERT_TRUE(t.Valor_Resumen(r, TEnumCampo(124), v, si));
    EXPECT_DOUBLE_EQ(v.valor, 250.0);
    // Start and end have not been set yet, so there is no duration to give and the text is a
    // placeholder.
    ASSERT_TRUE(t.Valor_Resumen(r, TEnumCampo(108), v, si));
    EXPECT_STREQ(v.texto.c_str(), "--");
    // 5400 s is 1 h 30 min: the text carries the formatted time while valor keeps the plain
    // seconds.
    r.inicio = kT0;
    r.fin = kT0 + 5400.0;
    ASSERT_TRUE(t.Valor_Resumen(r, TEnumCampo(108), v, si));
    EXPECT_STREQ(v.texto.c_str(), "01:30:00");
    EXPECT_DOUBLE_EQ(v.valor, 5400.0);
    EXPECT_FALSE(t.Valor_Resumen(r, TEnumCampo(116), v, si));
}

TEST(TrackFieldGroups, MeanSpeedsAndLimits) {
    TTrack t;
    for (int i = 0; i < 3; ++i)
        t.Anyade_Punto(Punto(7.0, 46.0 + 0.01 * i, 500.0f, kT0 + 1000.0 * i), -1, true);
    t.RecalculateTodo();
    // Guards the comparisons below: with a length of 0, a mean speed of 0 would pass them without
    // proving anything.
    ASSERT_GT(t.Longitud_Total(), 0.0f);
    EXPECT_NEAR(t.Velocidad_Media(false), t.Longitud_Total() / 2000.0, 1e-6);
    // The points span 2000 s. With 1000 s of them stopped, the speed in movement divides the same
    // length by the remaining 1000 s and so doubles.
    t.tiempo_parado = 1000.0;
    EXPECT_NEAR(t.Velocidad_Media(true), t.Longitud_Total() / 1000.0, 1e-6);
    // A single point spans no time; the answer is 0 instead of a division by zero.
    TTrack uno;
    uno.Anyade_Punto(Punto(7.0, 46.0, 500.0f, kT0), -1, true);
    EXPECT_DOUBLE_EQ(uno.Velocidad_Media(false), 0.0);

    t.altitud_maxima = 900.0f;
    t.altitud_minima = 100.0f;
    double maximo = 0.0, minimo = 0.0;
    t.Limites_Altitud(maximo, minimo);
    EXPECT_DOUBLE_EQ(maximo, 900.0);
    EXPECT_DOUBLE_EQ(minimo, 100.0);
    // The two limits are overridden independently and from different places: the upper one by the
    // track's fixed maximum, the lower one by its colour scale.
    t.altitud_maxima_fija = 2000;
    t.escala_color.altitud_minima = 50;
    t.Limites_Altitud(maximo, minimo);
    EXPECT_DOUBLE_EQ(maximo, 2000.0);
    EXPECT_DOUBLE_EQ(minimo, 50.0);
}

TEST(TrackFieldGroups, CommandStates) {
    struct Caso {
        int comando;
        bool solo_lectura;
        bool grabando;
        bool sin_guardar;
        bool habilitado;
    } casos[] = {
        {750, false, false, false, true},  {752, false, false, false, true}, {752, false, false, true, false},
        {753, false, false, false, true},  {753, false, false, true, false}, {762, false, false, false, true},
        {762, true, false, false, false},  {762, false, true, false, false}, {2202, false, false, false, true},
        {2202, true, false, false, false},
    };
    // A new track for each case keeps the read-only, recording and no-saving states from leaking
    // into the next.
    for (const Caso& c : casos) {
        TTrack t;
        t.PonFlag(TElementoGPS::kFlagSoloLectura, c.solo_lectura);
        if (c.grabando) t.MarcaTrackLog();
        t.SetSaveProhibido(c.sin_guardar);
        TItemComanda cmd;
        cmd.command = c.comando;
        int tipo = -1, valor = 0;
        // Starts as the opposite of the expected state, so a call that leaves it untouched fails
        // the test.
        bool visible = true, habilitado = !c.habilitado;
        EXPECT_TRUE(t.Obten_Estado_Boton(cmd, tipo, valor, visible, habilitado)) << c.comando;
        EXPECT_EQ(tipo, 0) << c.comando;
        EXPECT_EQ(habilitado, c.habilitado) << c.comando;
    }
    // Other commands: the element's rule, which has no answer for them.
    TTrack t;
    TItemComanda otro;
    otro.command = 12345;
    // The value 7 is a sentinel: it must survive, because an unanswered command leaves the type
    // alone.
    int tipo = 7, valor = 0;
    bool visible = true, habilitado = true;
    EXPECT_FALSE(t.Obten_Estado_Boton(otro, tipo, valor, visible, habilitado));
    EXPECT_EQ(tipo, 7);
    // The element's file commands: delete with a named file, rename unless saving is forbidden.
    TItemComanda borrar;
    borrar.command = 598;
    borrar.param = "/file:\"a.trk\"";
    habilitado = false;
    EXPECT_TRUE(t.Obten_Estado_Boton(borrar, tipo, valor, visible, habilitado));
    EXPECT_TRUE(habilitado);
    TItemComanda renombrar;
    renombrar.command = 599;
    // habilitado is still true from the delete command, so the false below comes from this call.
    // The call itself answers true: knowing a command and enabling it are separate results.
    t.SetSaveProhibido(true);
    EXPECT_TRUE(t.Obten_Estado_Boton(renombrar, tipo, valor, visible, habilitado));
    EXPECT_FALSE(habilitado);
}

TEST(TrackFieldGroups, TheListLineTextAndItsLineSample) {
    TConfig& c = Config();
    // The configuration is shared by the whole process; the old list of summary fields is put back
    // at the end.
    const DString antes = c.Campos_Resumen_Track_.d_str();
    TTrack t;
    for (int i = 0; i < 3; ++i)
        t.Anyade_Punto(Punto(7.0, 46.0 + 0.01 * i, 500.0f, kT0 + 100.0 * i), -1, true);
    t.RecalculateTodo();
    // Field 116 is the point count, so the digit 3 must appear in the text of this three-point
    // track.
    c.Campos_Resumen_Track_ = "116";
    DString texto;
    ASSERT_TRUE(t.Retorna_Descripcion_Listas(texto, true));
    EXPECT_NE(std::string(texto.c_str()).find('3'), std::string::npos) << texto.c_str();

    // Field 185 draws a 30-pixel sample of the line at mid height before the texts.
    c.Campos_Resumen_Track_ = "185";
    t.color = TColorIG(0x0000FFu);
    t.ancho = 2;
    idctest::Canvas lienzo(100, 20);
    IDC dc;
    dc.BeginPaintRasterizer(&lienzo.r);
    dc.screen_scale = 1.0f;
    TElementoGPS::TParamsPintaDescr params;
    EXPECT_TRUE(t.Pinta_Descripcion_Listas(dc, TRectIG(0, 0, 100, 20), params));
    // Counts painted columns, not pixels: the inner loop stops at the first painted row. Rows 8 to
    // 12 surround the middle of the 20-pixel canvas, and the lower bound of 28 leaves some room at
    // the ends of the 30-pixel line.
    int pintados = 0;
    for (int x = 0; x < 100; ++x)
        for (int y = 8; y <= 12; ++y)
            if (lienzo.at(x, y) != 0) {
                ++pintados;
                EXPECT_LE(x, 31) << "nothing but the sample is painted";
                break;
            }
    EXPECT_GE(pintados, 28);
    c.Campos_Resumen_Track_ = antes.c_str();
}

TEST(TrackFieldGroups, Submenus) {
    TTrack t;
    TVectorComandas todo;
    t.Menu_Track(todo, 0);
    ASSERT_EQ(todo.Count(), 1);
    ASSERT_TRUE(todo[0].EsSubmenu());
    EXPECT_EQ(Comandos(*todo[0].submenu), (std::vector<int>{787, 767, 768, 769, 788, 10}));
    TVectorComandas corto;
    // The second argument is a mask that narrows the submenu: 0x02 leaves one command, while 0x80
    // leaves none and then no submenu is added at all.
    t.Menu_Track(corto, 0x02);
    ASSERT_EQ(corto.Count(), 1);
    EXPECT_EQ(Comandos(*corto[0].submenu), (std::vector<int>{787}));
    TVectorComandas ninguno;
    t.Menu_Track(ninguno, 0x80);
    EXPECT_EQ(ninguno.Count(), 0);
    // Even the unrestricted mask gives nothing for a read-only track. The list can be reused
    // because the call before left it empty.
    t.PonFlag(TElementoGPS::kFlagSoloLectura, true);
    t.Menu_Track(ninguno, 0);
    EXPECT_EQ(ninguno.Count(), 0);

    TVectorComandas orden;
    t.Menu_Ordenar(orden);
    ASSERT_EQ(orden.Count(), 1);
    ASSERT_TRUE(orden[0].EsSubmenu());
    // The sort entries are told apart by their parameter, which holds the field number as text.
    std::vector<int> campos;
    for (int i = 0; i < orden[0].submenu->Count(); ++i)
        campos.push_back((*orden[0].submenu)[i].param.atoi());
    EXPECT_EQ(campos, (std::vector<int>{713, 133, 110, 112, 124, 108, 227}));

    TVectorComandas colores;
    t.Menu_Colorear(colores);
    ASSERT_EQ(colores.Count(), 1);
    const TVectorComandas& sub = *colores[0].submenu;
    ASSERT_GE(sub.Count(), 2);
    EXPECT_EQ(sub[0].command, 711);
    EXPECT_EQ(sub[0].param, "-1");
    TCampos disponibles;
    disponibles.Set_Campos_Disponibles_Colorv();
    // One entry with parameter "-1" comes first, then one for each available field in the same
    // order, hence the extra one in the count.
    ASSERT_EQ(sub.Count(), disponibles.Count() + 1);
    EXPECT_EQ(std::string(sub[1].param.c_str()), std::to_string(int(disponibles.Dato(0).campo)));
}

// The track keeps a single point throughout, so just the flag differs between the two calls.
TEST(TrackFieldGroups, UntimedAndShortTracksChangeTimesWithoutAsking) {
    TTrack t;
    t.Anyade_Punto(Punto(7.0, 46.0, 500.0f, kT0), -1, true);
    EXPECT_TRUE(t.Confirma_Cambio_Tiempos());
    t.sin_tiempos = 1;
    EXPECT_TRUE(t.Confirma_Cambio_Tiempos());
}

} // namespace
