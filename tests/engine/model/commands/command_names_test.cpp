// Every named command of the catalogue shows a name in every language: a name that refers to a language
// text must find that text, so menus and command buttons never show an empty label or a raw reference.
#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "model/commands/command_catalogue.h"

namespace {

// The highest command number the catalogue holds is below this bound.
constexpr int kUltimaComanda = 60000;

bool SoloEspacios(const std::string& s) {
    for (unsigned char c : s)
        if (!std::isspace(c)) return false;
    return true;
}

class CommandNames : public ::testing::Test {
protected:
    void TearDown() override {
        DString error;
        IdiomaGPS().Init2(0, error);
    }
};

// A command and its name as a menu shows it in English and in Spanish.
struct NombreEsperado {
    int comanda;
    const char* ingles;
    const char* espanol;
};

// Each command of the table named as it says, in both languages.
void CompruebaNombres(std::initializer_list<NombreEsperado> casos) {
    for (int idioma : {0, 1}) {
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(idioma, error)) << error.c_str();
        for (const NombreEsperado& k : casos) {
            DString t;
            NomComanda(k.comanda, t, "");
            EXPECT_STREQ(t.c_str(), idioma == 0 ? k.ingles : k.espanol) << "command " << k.comanda;
        }
    }
}

TEST_F(CommandNames, EveryNamedCommandResolvesInEnglishAndSpanish) {
    for (int idioma : {0, 1}) {
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(idioma, error)) << error.c_str();
        int con_nombre = 0;
        std::vector<std::string> fallos;
        for (int c = 0; c < kUltimaComanda; ++c) {
            if (!ComandaEnCatalogo(c)) continue;
            DString t;
            NomComanda(c, t, "");
            const std::string nombre = t.c_str();
            if (nombre == "_!!!!") continue; // a number-only entry has no name of its own
            ++con_nombre;
            if (SoloEspacios(nombre) || nombre.find('{') != std::string::npos ||
                nombre.find("_???_") != std::string::npos)
                fallos.push_back(std::to_string(c) + " \"" + nombre + "\"");
        }
        EXPECT_GT(con_nombre, 500) << "the catalogue lost its names";
        std::string lista;
        for (const auto& f : fallos)
            lista += "\n  " + f;
        EXPECT_TRUE(fallos.empty()) << "language " << idioma << ": " << fallos.size()
                                    << " commands without a shown name:" << lista;
    }
}

// A few names as a menu shows them, so that a text moved to another number or section is caught.
TEST_F(CommandNames, NamesOfTheElementMenus) {
    CompruebaNombres({
        {151, "Properties", "Propiedades"},
        {403, "Close waypoints", "Cerrar balizas"},
        {452, "Delete waypoint", "Borrar baliza"},
        {854, "Reverse route", "Invertir ruta"},
        {2215, "Reverse track", "Invertir track"},
        {2101, "Horizontal axis: Distance", "Eje horizontal: Distancia"}, // a composition of two texts
    });
}

// The map's context menu names what each row does: the navigation to and the automatic map at the pressed point
// (288, 351), the end of a route's point editing (805) and the "More" submenu's new waypoint, route and track
// at the point.
TEST_F(CommandNames, TheMapsContextMenuNamesWhatItsRowsDo) {
    CompruebaNombres({
        {154, "Centre on element", "Centrar en el elemento"},
        {288, "Navigate here", "Navegar hasta aquí"},
        {351, "Automatic map here", "Mapa automático aquí"},
        {805, "Finish editing", "Terminar la edición"},
        {450, "New waypoint here", "Nueva baliza aquí"},
        {868, "New route from here", "Nueva ruta desde aquí"},
        {2214, "New track here", "Nuevo track aquí"},
        {141, "Screen on", "Encender la pantalla"},
    });
}

// The setting toggles of the moving map and the map set name the setting they switch (the command state
// reads the same setting for the check mark).
TEST_F(CommandNames, TheMovingMapTogglesNameTheirSetting) {
    CompruebaNombres({
        {206, "Automatic maps", "Mapas automáticos"}, // AutomapasON
        {212, "Fixed ring", "Anillo fijo"},           // Usar_Anillo_Fijo2
        {213, "Speed and acceleration vectors", "Vectores de velocidad y aceleración"},
        {216, "Always centre", "Centrar siempre"}, // CenterMode_MovingMap 3
        {219, "No centring", "Sin centrar"},       // CenterMode_MovingMap 0
        {222, "Heading line", "Línea de proa"},    // Usar_Linea_Proa2
        {226, "Elastic line", "Línea elástica"},
        {260, "Send positions", "Enviar posiciones"},                       // GPRS_Sending_Enabled
        {2536, "Fastest or shortest route", "Ruta más rápida o más corta"}, // Algorithm_Shortest_Route
        {343, "Show all maps", "Mostrar todos los mapas"},                  // Show_All_Maps
    });
}

// The cursor and pan commands name the direction they move: 132-135 straight, 158-161 diagonal.
TEST_F(CommandNames, TheCursorMovesNameTheirDirection) {
    CompruebaNombres({
        {132, "Move up", "Mover arriba"},
        {135, "Move right", "Mover a la derecha"},
        {158, "Move up and left", "Mover arriba a la izquierda"},
        {159, "Move down and left", "Mover abajo a la izquierda"},
        {160, "Move up and right", "Mover arriba a la derecha"},
        {161, "Move down and right", "Mover abajo a la derecha"},
    });
}

} // namespace
