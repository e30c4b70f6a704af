// The tables of the system's named numbers: within each kind no number has two names and no name two
// numbers, and every named field identifier is a field of the fixed catalogue.
#include "model/interfaces/system_numbers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <span>
#include <string>
#include <vector>

#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/interfaces/dispatch_numbers.h"
#include "test_support/regex.h"
#include "test_support/temp_folder.h"

namespace {

struct TablaNombrada {
    const char* tipo;
    std::span<const TNumeroNombrado> tabla;
};

const TablaNombrada kTablas[] = {
    {"commands", kNombresComandas},
    {"dispatch commands", kNombresComandasDespacho},
    {"menu switches", kNombresFlagsMenu},
    {"message box buttons", kNombresBotonesMensaje},
    {"message box answers", kNombresRespuestasMensaje},
    {"window messages", kNombresMensajesVentana},
    {"fields", kNombresCampos},
    {"external interface codes", kNombresCodigosApi},
};

class SystemNumbers : public ::testing::TestWithParam<TablaNombrada> {};

TEST_P(SystemNumbers, EachNumberHasOneNameAndEachNameOneNumber) {
    const TablaNombrada& t = GetParam();
    ASSERT_FALSE(t.tabla.empty());
    std::map<int64_t, std::string> por_numero;
    std::set<std::string> nombres;
    for (const TNumeroNombrado& n : t.tabla) {
        const auto [it, nuevo] = por_numero.emplace(n.valor, n.nombre);
        EXPECT_TRUE(nuevo) << t.tipo << ": " << n.valor << " is both " << it->second << " and " << n.nombre;
        EXPECT_TRUE(nombres.insert(n.nombre).second) << t.tipo << ": " << n.nombre << " names two numbers";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SystemNumbers, ::testing::ValuesIn(kTablas),
                         [](const ::testing::TestParamInfo<TablaNombrada>& i) { return std::to_string(i.index); });

// The commands of the dispatch switches are the commands' table's second part: no number and no name in both.
TEST(SystemNumbers, TheDispatchCommandsAreNamedOnlyThere) {
    std::map<int64_t, std::string> por_numero;
    std::set<std::string> nombres;
    for (const TNumeroNombrado& n : kNombresComandas) {
        por_numero.emplace(n.valor, n.nombre);
        nombres.insert(n.nombre);
    }
    for (const TNumeroNombrado& n : kNombresComandasDespacho) {
        const auto it = por_numero.find(n.valor);
        EXPECT_TRUE(it == por_numero.end()) << n.valor << " is both " << it->second << " and " << n.nombre;
        EXPECT_EQ(nombres.count(n.nombre), 0u) << n.nombre << " names two numbers";
    }
}

// The command and message switches of the viewers and the program's executor rows, and the menus, pages and
// handlers that once kept command numbers of their own, answer names, not numbers.
TEST(SystemNumbers, TheViewersCommandSwitchesNameTheirNumbers) {
    const char* const kFicheros[] = {
        "engine/viewer/device_viewer_commands.cpp",
        "engine/viewer/viewer_commands.cpp",
        "engine/viewer/view_commands.cpp",
        "engine/viewer/viewer_command_state.cpp",
        "engine/viewer/online_requests.cpp",
        "engine/viewer/auto_maps_loading.cpp",
        "engine/viewer/routing_commands.cpp",
        "engine/viewer/element_closing.cpp",
        "engine/viewer/device_viewer_api.cpp",
        "app/application/executor_rows.cpp",
        "app/application/command_menus.cpp",
        "app/application/device_pages.cpp",
        "app/application/device_pages.h",
        "app/application/page_toolbar_buttons.cpp",
        "app/application/page_toolbar_buttons.h",
        "app/application/periodic_checks.cpp",
        "app/elements/bottom_bar.cpp",
        "app/elements/bottom_bar.h",
        "app/elements/user_controls.cpp",
        "app/elements/user_controls.h",
        "app/navpages/gadget_visor2d.cpp",
        "app/navpages/gadget_visor2d.h",
        "app/navpages/map_controls_services.cpp",
        "app/navpages/map_pages.cpp",
        "app/navpages/map_pages.h",
        "app/navpages/page_map.cpp",
        "app/navpages/page_map_commands.cpp",
        "app/navpages/page_map_refresh.cpp",
        "app/navpages/page_map_toolbar.cpp",
        "app/navpages/properties_commands.cpp",
        "app/navpages/properties_control.cpp",
        "app/navpages/properties_editing.cpp",
        "app/navpages/radars_page.cpp",
        "app/navpages/radars_page.h",
        "app/navpages/satellites_page.cpp",
        "app/navpages/satellites_page.h",
        "app/navpages/show_in_map_control.cpp",
        "app/navpages/show_in_map_control.h",
        "app/navpages/status_common.cpp",
        "app/navpages/status_common.h",
        "app/navpages/status_pages.cpp",
        "app/navpages/status_pages3.cpp",
        "app/navpages/trip_pages.cpp",
        "app/pages/page_bottom_menu.cpp",
        "app/pages/page_chat.cpp",
        "app/pages/page_chat.h",
        "app/pages/page_choose_location.cpp",
        "app/pages/page_choose_location.h",
        "app/pages/page_context_menu.cpp",
        "app/pages/page_credentials.cpp",
        "app/pages/page_credentials.h",
        "app/pages/page_data_tree.cpp",
        "app/pages/page_initial_steps.cpp",
        "app/pages/page_initial_steps.h",
        "app/pages/page_input_save_files.cpp",
        "app/pages/page_list_menu.cpp",
        "app/pages/page_login.cpp",
        "app/pages/page_login.h",
        "app/pages/page_main_menu.cpp",
        "app/pages/page_menu_address.cpp",
        "app/pages/page_menu_address.h",
        "app/pages/page_menu_choose_with_map.cpp",
        "app/pages/page_menu_choose_with_map.h",
        "app/pages/page_menu_itinerary.cpp",
        "app/pages/page_menu_itinerary.h",
        "app/pages/page_menu_my_destinations.cpp",
        "app/pages/page_menu_pois.cpp",
        "app/pages/page_polivalent_data.cpp",
        "app/pages/page_polivalent_data.h",
        "app/pages/page_route_simulator.cpp",
        "app/pages/page_show_in_map.cpp",
        "app/pages/page_weather.cpp",
        "app/pages/page_weather.h",
        "engine/facade/engine_interface.h",
        "engine/facade/language_services.cpp",
        "engine/maps/map_index.cpp",
        "engine/maps/relief.cpp",
        "engine/model/dataset/command_files.cpp",
        "engine/model/dataset/commands.cpp",
        "engine/model/dataset/commands.h",
        "engine/online/credentials.cpp",
        "engine/online/credentials.h",
        "engine/online/remote_data.cpp",
        "engine/online/remote_data.h",
        "engine/online/remote_downloads.cpp",
        "engine/online/remote_elements.cpp",
        "engine/online/remote_elements.h",
        "engine/online/remote_items.cpp",
        "engine/online/social_network.cpp",
        "engine/online/web_account.cpp",
        "engine/viewer/ask_to_save.cpp",
        "engine/viewer/auto_open.cpp",
        "engine/viewer/demo_data.cpp",
        "engine/viewer/device_viewer.cpp",
        "engine/viewer/device_viewer.h",
        "engine/viewer/element_deleting.cpp",
        "engine/viewer/element_fitting.cpp",
        "engine/viewer/element_editing.cpp",
        "engine/viewer/element_saving.cpp",
        "engine/viewer/map_view_operations.cpp",
        "engine/viewer/navigate_to.cpp",
        "engine/viewer/navigation_commands.cpp",
        "engine/viewer/options_pages.cpp",
        "engine/viewer/text_input.cpp",
        "engine/viewer/user_profiles.cpp",
        "engine/viewer/viewer.h",
        "engine/viewer/viewer_files_open.cpp",
        "engine/viewer/viewer_answers.cpp",
    };
    const test_support::Regex numero(R"((case [0-9]{2,}:|comanda [=!]= [0-9]{2,}|\bkComanda\w* = [0-9]+\b(?!\.)))");
    for (const char* f : kFicheros) {
        const std::string texto = test_support::Slurp(std::string(ORVAN_SOURCE_DIR) + "/" + f);
        ASSERT_FALSE(texto.empty()) << f;
        for (test_support::RegexIterator m(texto, numero), fin; m != fin; ++m)
            ADD_FAILURE() << f << ": " << m->str();
    }
    // The command tables (executor rows, the device's own and no-effect lists, the properties commands, the
    // mini menu, the tree's closing commands) name each row: no row and no array entry opens with a number.
    const char* const kTablas[] = {
        "engine/viewer/viewer_commands.cpp", "engine/viewer/device_viewer_commands.cpp",
        "engine/model/dataset/commands.cpp", "app/navpages/page_map.cpp",
        "app/pages/page_data_tree.cpp",
    };
    const test_support::Regex fila(R"(\{\s*[0-9]{2,}\s*,)");
    const test_support::Regex suelto(R"((^|[^\w.])[0-9]{2,}\b)");
    for (const char* f : kTablas) {
        const std::string texto = test_support::Slurp(std::string(ORVAN_SOURCE_DIR) + "/" + f);
        ASSERT_FALSE(texto.empty()) << f;
        for (test_support::RegexIterator m(texto, fila), fin; m != fin; ++m)
            ADD_FAILURE() << f << ": a row " << m->str();
        // The initialisers of the file's arrays ("[] = {" up to "};").
        for (size_t i = texto.find("[] = {"); i != std::string::npos; i = texto.find("[] = {", i + 1)) {
            const size_t fin_lista = texto.find("};", i);
            const std::string cuerpo = texto.substr(i + 6, fin_lista - i - 6);
            for (test_support::RegexIterator n(cuerpo, suelto), fin; n != fin; ++n)
                ADD_FAILURE() << f << ": an entry " << n->str();
        }
    }
}

// The arguments of every call of a function in a source text (the text between the call's parentheses, split
// at its own commas).
std::vector<std::vector<std::string>> ArgumentosDeLlamadas(const std::string& texto,
                                                           const test_support::Regex& llamada) {
    std::vector<std::vector<std::string>> llamadas;
    for (test_support::RegexIterator m(texto, llamada), fin; m != fin; ++m) {
        std::vector<std::string> args(1);
        int nivel = 1;
        for (size_t i = size_t(m->position() + m->length()); i < texto.size() && nivel > 0; ++i) {
            const char c = texto[i];
            if (c == '(' || c == '[' || c == '{') ++nivel;
            if (c == ')' || c == ']' || c == '}') --nivel;
            if (nivel == 0) break;
            if (c == ',' && nivel == 1)
                args.emplace_back();
            else
                args.back() += c;
        }
        llamadas.push_back(args);
    }
    return llamadas;
}

// Sources that still keep message-box numbers of their own: the program's pages read 0x1000 as a box that
// does not wait (the table's MENSAJE_MODAL_SISTEMA) and 0x4000 as one that closes on external power, which
// the table does not name yet.
const char* const kConNumerosPropios[] = {
    "app/application/app_window.cpp",
    "app/application/engine_requests.cpp",
    "app/application/executor_rows.cpp",
    "app/application/list_editor_page.h",
    "app/navpages/page_map.cpp",
    "app/navpages/properties_editing.cpp",
    "app/pages/page_coordinates_input.cpp",
    "app/pages/page_data_selector.h",
    "app/pages/page_data_tree.cpp",
    "app/pages/page_file_dialog.cpp",
    "app/pages/page_input_box.cpp",
    "app/pages/page_input_save_files.cpp",
    "app/pages/page_menu_goto_by_course.cpp",
    "app/pages/page_menu_itinerary.h",
    "app/pages/page_menu_my_destinations_manager.cpp",
    "engine/online/friends_commands.h",
};

// Message boxes and window messages take their numbers from the tables: walking every source under engine/
// and app/ (but the platform folders, which speak the system's own numbers, and the sources listed above),
// no message box is given a bare number or a constant of the file made of one, no answer is named again and
// no window message is defined by its number.
TEST(SystemNumbers, MessageBoxesAndWindowMessagesTakeTheTablesNumbers) {
    const std::string literal = R"((0x[0-9a-fA-F]+|[0-9]+))";
    const test_support::Regex numero("^\\s*" + literal + "(\\s*\\|\\s*" + literal + ")*\\s*$");
    const test_support::Regex caja(R"(\b(Show)?MessageBox\()");
    const test_support::Regex identificador(R"([A-Za-z_]\w*)");
    const test_support::Regex respuesta(R"(\bk\w*Respuesta(Si|No|Ok|Cancelar)\w*\s*=\s*[1267]\s*;)");
    const test_support::Regex ventana("\\b(WM_\\w+|kWm\\w+)\\s*=\\s*" + literal + "|\\{\\s*" + literal +
                                      "\\s*,\\s*\"WM_");
    const std::set<std::string> fuera(std::begin(kConNumerosPropios), std::end(kConNumerosPropios));
    int cajas = 0;
    for (const char* carpeta : {"engine", "app"}) {
        for (const auto& e :
             std::filesystem::recursive_directory_iterator(std::filesystem::path(ORVAN_SOURCE_DIR) / carpeta)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string f = e.path().lexically_relative(ORVAN_SOURCE_DIR).string();
            if (f.compare(0, 16, "engine/platform/") == 0 || f.compare(0, 13, "app/platform/") == 0 ||
                f == "engine/model/interfaces/system_numbers.h" || fuera.count(f))
                continue;
            const std::string texto = test_support::Slurp(e.path().string());
            // Line by line, and only the lines that can hold a hit: the regular expressions stay short.
            std::vector<std::string> lineas;
            std::istringstream lector(texto);
            for (std::string l; std::getline(lector, l);) {
                if ((l.find("WM_") != std::string::npos || l.find("kWm") != std::string::npos) &&
                    test_support::RegexFinds(l, ventana))
                    ADD_FAILURE() << f << ": a window message by number: " << l;
                if (l.find("Respuesta") != std::string::npos && test_support::RegexFinds(l, respuesta))
                    ADD_FAILURE() << f << ": a message box answer by number: " << l;
                lineas.push_back(std::move(l));
            }
            if (texto.find("MessageBox(") == std::string::npos) continue;
            for (const std::vector<std::string>& args : ArgumentosDeLlamadas(texto, caja)) {
                if (args.size() < 3) continue;
                ++cajas;
                const std::string& estilo = args[2];
                if (test_support::RegexMatches(estilo, numero)) {
                    ADD_FAILURE() << f << ": a message box styled " << estilo;
                    continue;
                }
                // A constant of the file that holds a bare number.
                for (test_support::RegexIterator n(estilo, identificador), fin; n != fin; ++n) {
                    const test_support::Regex copia("\\b" + n->str() + "\\s*=\\s*" + literal + "(\\s*\\|\\s*" +
                                                    literal + ")*\\s*[;,]");
                    for (const std::string& l : lineas)
                        if (l.find(n->str()) != std::string::npos && test_support::RegexFinds(l, copia))
                            ADD_FAILURE() << f << ": " << n->str() << " copies a message box style's number";
                }
            }
        }
    }
    EXPECT_GT(cajas, 100) << "the message boxes were not found";
}

// The body of every SetMenuPopup definition of a source text.
std::vector<std::string> CuerposMenuSystemNumbers(const std::string& texto) {
    std::vector<std::string> cuerpos;
    const test_support::Regex cabecera(R"(::SetMenuPopup\([^)]*\)\s*(const\s*)?\{)");
    for (test_support::RegexIterator m(texto, cabecera), fin; m != fin; ++m) {
        const size_t inicio = size_t(m->position() + m->length()) - 1;
        int nivel = 0;
        size_t i = inicio;
        for (; i < texto.size(); ++i) {
            if (texto[i] == '{') ++nivel;
            if (texto[i] == '}' && --nivel == 0) break;
        }
        cuerpos.push_back(texto.substr(inicio, i - inicio));
    }
    return cuerpos;
}

// The switches of an element's context menu are asked for and read by their names: no menu builds its own
// copy of a bit, casts a bare number to the switches or tests them against one.
TEST(SystemNumbers, MenuSwitchesAreAskedAndReadByName) {
    const test_support::Regex copia(R"(\bk(Flags?|Tipo)?Menu\w*\s*=\s*0x[0-9a-fA-F]+)");
    const test_support::Regex molde(R"(EFlagsContextMenuElemGPS>?\s*\(\s*(0x[0-9a-fA-F]+|[1-9][0-9]*)\s*\))");
    const test_support::Regex prueba(R"(\b(f|flags|flags_menu)\)?\s*(&|==|!=)\s*\(?\s*(0x[0-9a-fA-F]+|[1-9][0-9]*)\b)");
    int leidos = 0;
    for (const char* carpeta : {"engine", "app"}) {
        for (const auto& e :
             std::filesystem::recursive_directory_iterator(std::filesystem::path(ORVAN_SOURCE_DIR) / carpeta)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string texto = test_support::Slurp(e.path().string());
            const std::string f = e.path().lexically_relative(ORVAN_SOURCE_DIR).string();
            const bool menus = texto.find("EFlagsContextMenuElemGPS") != std::string::npos;
            // Line by line, and only the lines that can hold a hit: the regular expressions stay short.
            std::istringstream lineas(texto);
            for (std::string l; std::getline(lineas, l);) {
                if (l.find("Menu") == std::string::npos) continue;
                if (test_support::RegexFinds(l, copia) || (menus && test_support::RegexFinds(l, molde)))
                    ADD_FAILURE() << f << ": " << l;
            }
            if (!menus) continue;
            ++leidos;
            for (const std::string& cuerpo : CuerposMenuSystemNumbers(texto))
                for (test_support::RegexIterator m(cuerpo, prueba), fin; m != fin; ++m)
                    ADD_FAILURE() << f << ": " << m->str();
        }
    }
    EXPECT_GT(leidos, 40) << "the menus were not found";
}

TEST(SystemNumbers, MenuSwitchesAreSingleBits) {
    for (const TNumeroNombrado& n : kNombresFlagsMenu)
        EXPECT_EQ(n.valor & (n.valor - 1), 0) << n.nombre;
}

TEST(SystemNumbers, NamedFieldsAreFieldsOfTheCatalogue) {
    // Answered by their objects though the catalogue gives them no entry: a track point takes 336 as its
    // altitude when changed and answers 40, its lateral acceleration; a friend answers 3215 and 3216 as
    // element values (its expense list and chat), the friends list 3237 (its activity).
    const std::set<int64_t> fuera_del_catalogo = {CAMPO_ALTITUD_CAMBIO, CAMPO_ACELERACION_LATERAL_PUNTO,
                                                  CAMPO_AMIGO_GASTOS, CAMPO_AMIGO_CHAT, CAMPO_AMIGOS_ACTIVIDAD};
    for (const TNumeroNombrado& n : kNombresCampos) {
        if (fuera_del_catalogo.count(n.valor)) {
            EXPECT_FALSE(Es_Campo_Fijo(TEnumCampo(n.valor))) << n.nombre << " is in the catalogue after all";
            continue;
        }
        EXPECT_TRUE(Es_Campo_Fijo(TEnumCampo(n.valor))) << n.nombre << " = " << n.valor;
    }
}

} // namespace
