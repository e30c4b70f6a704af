// The engine interface's services to the program's pages: brightness, OpenGL need, the tools list and
// the menu reloads, the context menu of a data field, the opening of files and the destination services
// that reach the viewer, the data set and the fleet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/vectors.h"
#include "child_process.h"
#include "engine_install.h"
#include "facade/command_lists.h"
#include "facade/engine_interface.h"
#include "model/commands/commands.h"
#include "model/fields/field_catalogue.h"
#include "platform/ui_message_queue.h"
#include "settings/config.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "vectormaps/geocode_list.h"
#include "waypoints/waypoint.h"

namespace {

namespace fs = std::filesystem;
using facade_test::EnHijo;
using facade_test::EnHijoConMotor;
using facade_test::Instalacion;

// A tools-list item: its element-type code, kind, label and commands.
void Herramienta(TVectorComandas& tools, int codigo, int tipo, const char* etiqueta,
                 std::initializer_list<int> comandas) {
    auto item = std::make_unique<TItemComanda>(codigo);
    // The kind picks the list an item serves: 0 for the tools of an element, 1 for its context
    // menu.
    item->toolgroup = tipo;
    item->name = etiqueta;
    // The submenu is made even when there are no commands, so an item can match an element and
    // still have nothing to offer.
    item->submenu = std::make_unique<TVectorComandas>();
    for (int c : comandas)
        item->submenu->Anyade_Comanda(c);
    // The list takes ownership of the item, and the local pointer is empty from here on.
    tools.Inserta(std::move(item));
}

TEST(InterfaceServices, BrightnessIsClampedIntoTheSettingOfTheVision) {
    EnHijo([] {
        auto* motor = new TOrvandalEngineInterface;
        struct Caso {
            // Selects which of the two settings the call may change: 0 the day one, anything else
            // in this table the night one. The last two fields are the values expected in both
            // settings afterwards, so a write to the wrong one shows.
            int nocturna;
            int valor;
            int dia, noche;
        } casos[] = {{0, 150, 100, 15}, {0, -5, 0, 15}, {0, 40, 40, 15}, {1, 150, 40, 100}, {1, -5, 40, 0}};
        Config().Brightness = 40;
        Config().BrightnessNight = 15;
        for (const Caso& c : casos) {
            Config().Vision_Nocturna = c.nocturna;
            // Day cases start again from 40. Night cases are left alone, because the last day case
            // ends at 40 and the night calls must keep it: 150 gives night 100 with day still 40,
            // then -5 gives night 0 with day still 40.
            if (c.nocturna == 0) Config().Brightness = 40;
            motor->SetBrightness(c.valor);
            EXPECT_EQ(int(Config().Brightness), c.dia) << c.valor << " night " << c.nocturna;
            EXPECT_EQ(int(Config().BrightnessNight), c.noche) << c.valor << " night " << c.nocturna;
        }
        delete motor;
    });
}

// Mode 1 refuses OpenGL and mode 2 demands it, whatever the 2D setting says. In mode 0 the 2D
// setting decides, and mode 3 is checked just with that setting on.
TEST(InterfaceServices, RenderModeDecidesOpenGLBeforeThe2DSetting) {
    EnHijo([] {
        auto* motor = new TOrvandalEngineInterface;
        struct Caso {
            int modo;
            bool opengl_2d;
            // The answers are 1 for needed and -1 for not needed. Both are non-zero, so a caller
            // must compare the sign and not test the value as a bool.
            int esperado;
        } casos[] = {{1, true, -1}, {1, false, -1}, {2, false, 1}, {2, true, 1},
                     {0, true, 1},  {0, false, -1}, {3, true, 1}};
        for (const Caso& c : casos) {
            Config()._3DRenderMode = c.modo;
            Config().View2DOpenGL = c.opengl_2d;
            EXPECT_EQ(motor->RequieresOpenGL(), c.esperado) << c.modo << " " << c.opengl_2d;
        }
        delete motor;
    });
}

TEST(InterfaceServices, ToolsOfAnElementFollowItsTypeAndTheFlags) {
    EnHijo([] {
        auto* motor = new TOrvandalEngineInterface;
        // This is the program's shared tools list, not a copy, so it is emptied first to keep
        // other items out of the counts below.
        TVectorComandas& tools = *ComandasTools();
        tools.Vacia();
        TBaliza baliza(nullptr);
        baliza.SetSubString(TBaliza::kNombre, "Summit");
        // The items below carry this type code, which is what ties them to the waypoint.
        const int tipo = int(baliza.Tipo_Obj());
        Herramienta(tools, tipo, 0, "Tools of %s", {501, 502});
        Herramienta(tools, tipo, 1, "Context of %s", {601});
        Herramienta(tools, 0x100, 0, "", {701}); // by flag bit 8
        Herramienta(tools, tipo, 0, "", {});     // matches, but has no commands

        // Without a list: only the answer, nothing built.
        EXPECT_TRUE(motor->GetTools(nullptr, &baliza, EFlagsTools(0)));
        // The context bit switches to kind 1, where the item with command 601 matches.
        EXPECT_TRUE(motor->GetTools(nullptr, &baliza, EFlagsTools(TOrvandalEngineInterface::kBitToolsContexto)));
        // The element's type matches several items, but none of them is of the kind this bit asks
        // for.
        EXPECT_FALSE(motor->GetTools(nullptr, &baliza, EFlagsTools(TOrvandalEngineInterface::kBitToolsTipo2)));
        EXPECT_FALSE(motor->GetTools(nullptr, nullptr, EFlagsTools(0)));
        // Flags can match an item without any element: 0x100 equals the code of the item with
        // command 701.
        EXPECT_TRUE(motor->GetTools(nullptr, nullptr, EFlagsTools(0x100)));

        TVectorComandas lista;
        ASSERT_TRUE(motor->GetTools(&lista, &baliza, EFlagsTools(0)));
        // Just 501 and 502 arrive. Command 601 belongs to the context kind, 701 needs its flag,
        // and the item without commands adds nothing.
        ASSERT_EQ(lista.Count(), 2);
        EXPECT_EQ(lista[0].command, 501);
        EXPECT_EQ(lista[1].command, 502);
        EXPECT_STREQ(lista.nombre.nom_total(), "Tools of Summit");

        // A label from the user's file is no format: "%n" and further "%s" stay text.
        tools.Vacia();
        // The first "%s" takes the element's name and the rest is copied as it stands. Passing
        // such a label to a printf-style call would make "%n" write to memory.
        Herramienta(tools, tipo, 0, "%s %n %s", {501});
        TVectorComandas otra;
        ASSERT_TRUE(motor->GetTools(&otra, &baliza, EFlagsTools(0)));
        EXPECT_STREQ(otra.nombre.nom_total(), "Summit %n %s");
        tools.Vacia();
        delete motor;
    });
}

TEST(InterfaceServices, MenuResetKeepsTheToolsAndTheReloadReadsTheFourLists) {
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        auto* motor = new TOrvandalEngineInterface;
        test_support::CapturedProgramLog log(inst.datos + "/capture.txt");
        // The order of this array matches the file names below. Index i ties a list to its file
        // and to command 900 + i, so a list filled from the wrong file is noticed.
        TVectorComandas* listas[] = {ComandasToolBar(), ComandasMenuPrincipal(), ComandasTeclas(), ComandasTools()};
        const char* ficheros[] = {"SvMenuTOOLBAR.qxml", "SvMenuMAIN.qxml", "SvKeys.qxml", "SvTools.qxml"};
        for (int i = 0; i < 4; ++i)
            test_support::Spit(inst.datos + "/" + ficheros[i],
                               "<Menu version=\"300\"><Item command=\"" + std::to_string(900 + i) + "\"/></Menu>\n");
        motor->ReloadMenus();
        EXPECT_NE(log.Text().find("TOrvandalEngineInterface::ReloadMenus"), std::string::npos) << log.Text();
        listas[1] = ComandasMenuPrincipal(); // the main list is a new object after a reload
        for (int i = 0; i < 4; ++i) {
            // Stops the test on an empty list, since the next check reads its first item.
            ASSERT_GE(listas[i]->Count(), 1) << ficheros[i];
            EXPECT_EQ((*listas[i])[0].command, 900 + i) << ficheros[i];
        }
        motor->ResetMenus();
        ASSERT_EQ(ComandasTools()->Count(), 1);
        EXPECT_EQ((*ComandasTools())[0].command, 903) << "the user's tools list stays";
        for (int i = 0; i < 3; ++i) {
            // The main list is fetched again because its object can be replaced, which would leave
            // the stored pointer stale. The other lists keep the pointers taken at the start.
            TVectorComandas* l = i == 1 ? ComandasMenuPrincipal() : listas[i];
            // The defaults are not spelled out here: a list may be empty or start with some other
            // command, as long as the user's one is gone. The count is tested first so that an
            // empty list is not indexed.
            EXPECT_TRUE(l->Count() == 0 || (*l)[0].command != 900 + i) << ficheros[i] << " back to its default";
        }
        delete motor;
    });
}

TEST(InterfaceServices, PageServicesReachTheViewerTheDataSetAndTheFleet) {
    Instalacion inst;
    test_support::Spit(inst.datos + "/route.gpx",
                       "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
                       "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                       "<wpt lat=\"43.731\" lon=\"7.421\"><name>Alpha</name></wpt>\n</gpx>\n");
    EnHijoConMotor(inst, [&](TOrvandalEngineInterface& motor) {
        // The context menu of a data field is named after the field.
        TVectorComandas menu;
        motor.GetContextMenuPolivData(menu, TEnumCampo(99));
        DString nombre;
        // The expected name comes from the field catalogue itself, so the check does not depend on
        // the program's language.
        Nombre_Campo(TEnumCampo(99), nombre);
        // Without this check, two empty names would compare equal and the test would pass without
        // proving anything.
        EXPECT_FALSE(nombre.IsEmpty());
        EXPECT_STREQ(menu.nombre.nom_total(), nombre.c_str());
        EXPECT_GT(menu.Count(), 0);

        // The on-screen keyboard's layouts: the language's own, else the built-in ones; never none, or the
        // keyboard has no keys.
        const std::u16string teclado = motor.GetCountryKeyboard();
        EXPECT_EQ(teclado, std::u16string(IdiomaGPS().GetKeyboard()));
        for (const char16_t* parte : {u"@QWERTYUIOP", u"#789", u"!0123456789"})
            EXPECT_NE(teclado.find(parte), std::u16string::npos) << "no layout with its first keys as in the table";

        // Files open through the viewer into the data set.
        VectorS<DString> ficheros;
        const DString ruta((inst.datos + "/route.gpx").c_str());
        ficheros.Inserta(&ruta);
        EXPECT_TRUE(motor.Abre_Archivos(ficheros, nullptr, 0));
        // A true result alone would not show where the file went; finding it by its name proves
        // that the data set holds it.
        EXPECT_NE(motor.Datos()->Busca_Por_Fichero(TStringNomFitx((inst.datos + "/route.gpx").c_str())), nullptr);
        VectorS<DString> ninguno;
        const DString falta((inst.datos + "/missing.gpx").c_str());
        ninguno.Inserta(&falta);
        EXPECT_FALSE(motor.Abre_Archivos(ninguno, nullptr, 0));

        // Destinations: a place navigated to enters the history; home is kept.
        TGeoCode lugar;
        // Before any navigation the history has nothing to give, so the call reports false.
        EXPECT_FALSE(motor.GetGeocode(lugar, kGeoCodeHistorico));
        lugar.nombre = "Harbour";
        // Longitude comes first here, the reverse of the usual spoken order: 7.4246 is east and
        // 43.7384 north. Swapped values would still be a valid position, but a different place.
        lugar.coord.De_Doubles(7.4246, 43.7384);
        motor.Moving_Map_Goto_Geocode(lugar);
        ASSERT_NE(motor.GetListaBalizasHistorics(), nullptr);
        // One navigation makes exactly one entry, so a place stored twice would fail here.
        EXPECT_EQ(motor.GetListaBalizasHistorics()->lista.Count(), 1);
        TGeoCode ultimo;
        ASSERT_TRUE(motor.GetGeocode(ultimo, kGeoCodeHistorico));
        EXPECT_STREQ(ultimo.nombre.c_str(), "Harbour");
        // The kind is filled in on the way out: the test set none on the place it navigated to.
        EXPECT_EQ(ultimo.tipo_geocode, kGeoCodeHistorico);
        TGeoCode sin_lugar;
        // Tried before a real home is set, so the null answer shows that the place was refused and
        // not stored without a position.
        motor.SetHomePosition(sin_lugar, false);
        EXPECT_EQ(motor.GetHomeGeocode(), nullptr) << "a place without a position is no home";
        motor.SetHomePosition(lugar, false);
        ASSERT_NE(motor.GetHomeGeocode(), nullptr);
        EXPECT_TRUE(motor.GetGeocode(ultimo, kGeoCodeCasa));
        // With both a history entry and a home present, asking for kind 3 still gives false and
        // does not fall back on either of them.
        EXPECT_FALSE(motor.GetGeocode(ultimo, TGeoCodeKind(3)));
        // List 0 is the favourites and list 1 the itinerary. The list must exist before it is
        // saved below.
        EXPECT_NE(motor.GetMyDestinations(0), nullptr);
        DString guardado;
        EXPECT_TRUE(motor.SaveMyDestinations(0, guardado)) << guardado.c_str();

        // The own mobile trains nothing: the free mode's field list.
        EXPECT_EQ(motor.GetTrainingConfig(), &Config().Campos_Training_Free);
        // The 3D mode goes through command 269.
        motor.Set3DMode(0);
        EXPECT_EQ(motor.Get3DMode(), 0);
    });
}

} // namespace
