// The tables of the system's named numbers: within each kind no number has two names and no name two
// numbers, and every named field identifier is a field of the fixed catalogue.
#include "model/interfaces/system_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/forms/option_fields.h"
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
    {"the program's message boxes", kNombresCajasPrograma},
    {"option kinds", kNombresTiposOpcion},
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

// A source the walks below pass over, and why.
struct FueraDeLaGuarda {
    const char* fichero;
    const char* motivo;
};

// Sources whose switches and constants of two or more digits are numbers of other kinds, never commands.
const FueraDeLaGuarda kSwitchesDeOtrosNumeros[] = {
    {"app/application/app_theme.cpp", "screen rotations in degrees"},
    {"app/application/data_page_list.cpp", "the data pages' layouts"},
    {"app/uiengine/input/keys_manager.cpp", "screen rotations in degrees"},
    {"engine/base/codepages_text.cpp", "code page numbers"},
    {"engine/geodesy/units.cpp", "unit magnitudes"},
    {"engine/gps/garmin/garmin_packets.cpp", "the receiver protocol's packet ids"},
    {"engine/gps/garmin/garmin_records.cpp", "the receiver protocol's record kinds"},
    {"engine/gps/live/mobile_counters.cpp", "the counters' kinds"},
    {"engine/gps/protocols/friends_server_protocol.cpp", "the protocol's query codes"},
    {"engine/gps/protocols/protocol.cpp", "the protocols' query codes"},
    {"engine/gps/protocols/tracking_answers.cpp", "HTTP status codes"},
    {"engine/graphics/idc_shapes.cpp", "line styles"},
    {"engine/maps/format_plugins.cpp", "plug-in kinds"},
    {"engine/maps/map_geometry.cpp", "map kinds"},
    {"engine/maps/plugin_host.cpp", "bits per pixel"},
    {"engine/model/dataset/file_types_table.cpp", "file kinds and subtypes of the file dialogs"},
    {"engine/model/elements/attachments.cpp", "attachment roles"},
    {"engine/model/elements/element_saver.cpp", "element type codes"},
    {"engine/model/elements/field_painting.cpp", "unit magnitudes"},
    {"engine/model/forms/option_fields.cpp", "the general option fields' types and magnitudes"},
    {"engine/routing/guidance/spoken_instructions.cpp", "manoeuvre codes"},
    {"engine/tracks/track_categories.cpp", "category values"},
    {"engine/tracks/track_saving.cpp", "reduction percentages"},
    {"engine/viewer/sharing_downloads.cpp", "attachment kinds"},
};

// Whether a source of engine/ or app/ is one the number walks read: the platform folders speak the system's own
// numbers and the tables are where the numbers stand.
bool FuenteDeLaGuarda(const std::filesystem::directory_entry& e, std::string& relativo) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) return false;
    relativo = e.path().lexically_relative(ORVAN_SOURCE_DIR).string();
    return relativo.compare(0, 16, "engine/platform/") != 0 && relativo.compare(0, 13, "app/platform/") != 0 &&
           relativo != "engine/model/interfaces/system_numbers.h" &&
           relativo != "engine/model/interfaces/dispatch_numbers.h";
}

// Every source the walks read, by its path under the source tree, with its text.
const std::vector<std::pair<std::string, std::string>>& FuentesDeLaGuarda() {
    static const std::vector<std::pair<std::string, std::string>> fuentes = [] {
        std::vector<std::pair<std::string, std::string>> v;
        for (const char* carpeta : {"engine", "app"})
            for (const auto& e :
                 std::filesystem::recursive_directory_iterator(std::filesystem::path(ORVAN_SOURCE_DIR) / carpeta)) {
                std::string f;
                if (FuenteDeLaGuarda(e, f)) v.emplace_back(f, test_support::Slurp(e.path().string()));
            }
        std::sort(v.begin(), v.end());
        return v;
    }();
    return fuentes;
}

// Every opt-out names a source that exists and says why.
TEST(SystemNumbers, EachSourceLeftOutOfTheWalksExistsAndSaysWhy) {
    for (const FueraDeLaGuarda& f : kSwitchesDeOtrosNumeros) {
        EXPECT_TRUE(std::filesystem::exists(std::string(ORVAN_SOURCE_DIR) + "/" + f.fichero)) << f.fichero;
        EXPECT_GT(std::strlen(f.motivo), 5u) << f.fichero;
    }
}

// The command and message switches of the viewers, the program's executor rows, the menus, pages and handlers
// answer names, not numbers: walking every source under engine/ and app/ (but the sources above, whose
// switches read numbers of other kinds), no switch case, command comparison or command constant is a bare
// number.
TEST(SystemNumbers, TheViewersCommandSwitchesNameTheirNumbers) {
    std::set<std::string> fuera;
    for (const FueraDeLaGuarda& f : kSwitchesDeOtrosNumeros)
        fuera.insert(f.fichero);
    const test_support::Regex numero(R"((case [0-9]{2,}:|comanda [=!]= [0-9]{2,}|\bkComanda\w* = [0-9]+\b(?!\.)))");
    size_t leidos = 0;
    for (const auto& [f, texto] : FuentesDeLaGuarda()) {
        if (fuera.count(f)) continue;
        ++leidos;
        // Line by line, and only the lines that can hold a hit: the regular expression stays short.
        std::istringstream lector(texto);
        for (std::string l; std::getline(lector, l);) {
            if (l.find("case ") == std::string::npos && l.find("omanda") == std::string::npos) continue;
            for (test_support::RegexIterator m(l, numero), fin; m != fin; ++m)
                ADD_FAILURE() << f << ": " << m->str();
        }
    }
    EXPECT_GT(leidos, 1000u) << "the sources were not found";
    // The command tables (executor rows, the device's own and no-effect lists, the properties commands, the
    // mini menu, the tree's closing commands) name each row: no row and no array entry opens with a number.
    const char* const kTablas[] = {
        "engine/viewer/viewer_commands.cpp",  "engine/viewer/device_viewer_commands.cpp",
        "engine/model/commands/commands.cpp", "app/navpages/page_map.cpp",
        "app/pages/data/page_data_tree.cpp",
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

// Every call of a function in a source text: the text between the call's parentheses split at its own commas,
// and where the call ends.
struct LlamadaSystemNumbers {
    std::vector<std::string> args;
    size_t fin;
};
std::vector<LlamadaSystemNumbers> LlamadasEn(const std::string& texto, const test_support::Regex& llamada) {
    std::vector<LlamadaSystemNumbers> llamadas;
    for (test_support::RegexIterator m(texto, llamada), fin; m != fin; ++m) {
        LlamadaSystemNumbers l{std::vector<std::string>(1), texto.size()};
        int nivel = 1;
        for (size_t i = size_t(m->position() + m->length()); i < texto.size() && nivel > 0; ++i) {
            const char c = texto[i];
            if (c == '(' || c == '[' || c == '{') ++nivel;
            if (c == ')' || c == ']' || c == '}') --nivel;
            if (nivel == 0) {
                l.fin = i + 1;
                break;
            }
            if (c == ',' && nivel == 1)
                l.args.emplace_back();
            else
                l.args.back() += c;
        }
        llamadas.push_back(std::move(l));
    }
    return llamadas;
}

// The functions that show a message box, with the position of their style argument.
struct CajaSystemNumbers {
    const char* nombre; // what a source must hold to call it
    const char* llamada;
    size_t estilo;
};
const CajaSystemNumbers kCajas[] = {
    {"MessageBox(", R"(\b(Show)?MessageBox\()", 2},
    {"MensajeUsuario(", R"(\bMensajeUsuario\()", 2},
    {"Pregunta(", R"(\bPregunta\()", 1}, // the friends service's question box
};

// Message boxes and window messages take their numbers from the tables: walking every source under engine/
// and app/ (but the platform folders, which speak the system's own numbers), no message box is given a bare
// number or a constant made of one (in any source), no answer is compared with a bare number, no style or
// answer of the tables is named again by a constant of a file, and no window message is defined or posted by
// its number.
TEST(SystemNumbers, MessageBoxesAndWindowMessagesTakeTheTablesNumbers) {
    const std::string literal = R"((0x[0-9a-fA-F]+u?|[0-9]+u?))";
    const test_support::Regex numero("^\\s*" + literal + "(\\s*\\|\\s*" + literal + ")*\\s*$");
    const test_support::Regex identificador(R"(\bk[A-Z]\w*)");
    const test_support::Regex constante("\\b(k[A-Z]\\w*)\\s*=\\s*" + literal + "(\\s*\\|\\s*" + literal + ")*\\s*[;,]");
    const test_support::Regex respuesta(R"(\bk\w*(Respuesta|Boton)(Si|No|Ok|Cancelar)\w*\s*=\s*[1267]\s*;)");
    const test_support::Regex copia(R"(\bk\w+\s*=\s*\(?\s*(MENSAJE|RESPUESTA|CAJA)_\w+)");
    const test_support::Regex comparada(R"(^\s*[!=]=\s*[1-9])");
    const test_support::Regex ventana("\\b(WM_\\w+|kWm\\w+)\\s*=\\s*" + literal + "|\\{\\s*" + literal +
                                      "\\s*,\\s*\"WM_");
    const test_support::Regex enviado(R"(\b(Post|PostMessage|SendMessage)\(\s*(0x[0-9a-fA-F]+|[0-9]{2,})\s*,)");
    std::vector<test_support::Regex> llamadas;
    for (const CajaSystemNumbers& c : kCajas)
        llamadas.emplace_back(c.llamada);
    // The constants made of bare numbers, in every source: a style given by one is a copy wherever it is defined.
    std::map<std::string, std::string> numericas;
    for (const auto& [f, texto] : FuentesDeLaGuarda()) {
        std::istringstream lector(texto);
        for (std::string l; std::getline(lector, l);) {
            if (l.find(" k") == std::string::npos || l.find('=') == std::string::npos) continue;
            for (test_support::RegexIterator m(l, constante), fin; m != fin; ++m)
                numericas.emplace(m->str(1), f);
        }
    }
    int cajas = 0;
    for (const auto& [f, texto] : FuentesDeLaGuarda()) {
        // Line by line, and only the lines that can hold a hit: the regular expressions stay short.
        std::istringstream lector(texto);
        for (std::string l; std::getline(lector, l);) {
            if ((l.find("WM_") != std::string::npos || l.find("kWm") != std::string::npos) &&
                test_support::RegexFinds(l, ventana))
                ADD_FAILURE() << f << ": a window message by number: " << l;
            if (l.find("Post") != std::string::npos || l.find("SendMessage") != std::string::npos)
                if (test_support::RegexFinds(l, enviado))
                    ADD_FAILURE() << f << ": a window message posted by number: " << l;
            if ((l.find("Respuesta") != std::string::npos || l.find("Boton") != std::string::npos) &&
                test_support::RegexFinds(l, respuesta))
                ADD_FAILURE() << f << ": a message box answer by number: " << l;
            if ((l.find("MENSAJE_") != std::string::npos || l.find("RESPUESTA_") != std::string::npos ||
                 l.find("CAJA_") != std::string::npos) &&
                test_support::RegexFinds(l, copia))
                ADD_FAILURE() << f << ": a message box style or answer named again: " << l;
        }
        for (size_t k = 0; k < std::size(kCajas); ++k) {
            const CajaSystemNumbers& c = kCajas[k];
            if (texto.find(c.nombre) == std::string::npos) continue;
            for (const LlamadaSystemNumbers& ll : LlamadasEn(texto, llamadas[k])) {
                if (ll.args.size() <= c.estilo) continue;
                ++cajas;
                const std::string& estilo = ll.args[c.estilo];
                const std::string resto = texto.substr(ll.fin, 12);
                if (test_support::RegexFinds(resto, comparada))
                    ADD_FAILURE() << f << ": a message box's answer compared with a number: " << resto;
                if (test_support::RegexMatches(estilo, numero)) {
                    ADD_FAILURE() << f << ": a message box styled " << estilo;
                    continue;
                }
                for (test_support::RegexIterator n(estilo, identificador), fin; n != fin; ++n) {
                    const auto it = numericas.find(n->str());
                    if (it != numericas.end())
                        ADD_FAILURE() << f << ": " << n->str() << " (" << it->second
                                      << ") copies a message box style's number";
                }
            }
        }
    }
    EXPECT_GT(cajas, 150) << "the message boxes were not found";
}

// The special option fields' kinds are the table's: no source that reads a kind switches on it, compares it
// or counts from it by a bare number.
TEST(SystemNumbers, OptionKindsAreNamedByTheTable) {
    const test_support::Regex numero(
        R"(case [0-9]{2,}:|\btipo\s*(==|!=|>=|<=|<|>|-)\s*[0-9]{2,}\b|TCampoConfigRaro>?\(\s*[0-9]{2,}\s*,)");
    int leidos = 0;
    for (const auto& [f, texto] : FuentesDeLaGuarda()) {
        if (texto.find("TCampoConfigRaro") == std::string::npos) continue;
        ++leidos;
        for (test_support::RegexIterator m(texto, numero), fin; m != fin; ++m)
            ADD_FAILURE() << f << ": " << m->str();
    }
    EXPECT_GE(leidos, 2) << "the special option fields were not found";
}

// The table is the list of special kinds: each of its kinds makes a special field, and no number between or
// beside them does.
TEST(SystemNumbers, TheOptionKindsTableIsTheListOfSpecialKinds) {
    std::set<int64_t> tipos;
    for (const TNumeroNombrado& n : kNombresTiposOpcion) {
        EXPECT_TRUE(Es_Tipo_Campo_Raro(int(n.valor))) << n.nombre;
        tipos.insert(n.valor);
    }
    for (int t = -1; t <= 400; ++t) {
        if (tipos.count(t)) continue;
        EXPECT_FALSE(Es_Tipo_Campo_Raro(t)) << t;
    }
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
