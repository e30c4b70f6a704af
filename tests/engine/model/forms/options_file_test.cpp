// The shipped options file data/options.qxml: well-formed for xmllint, every general option bound to a
// setting of the settings table of a class its type can show (never an enciphered one), every special
// kind known and each used, every language reference present in both languages, every option text the
// option's own (no text that the rest of the program names with another meaning), the sections other
// parts of the program ask for present, and a walk over every page that reads every value and choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "base/xml.h"
#include "model/fields/field_lists.h"
#include "model/forms/options_model.h"
#include "platform/serial_devices.h"
#include "settings/config.h"
#include "settings/drawing_settings.h"
#include "settings/secret_settings.h"
#include "settings/time_settings.h"
#include "test_support/regex.h"
#include "test_support/temp_folder.h"

namespace {

const std::string kFichero = std::string(ORVAN_SOURCE_DIR) + "/data/options.qxml";
const std::string kTextos = std::string(ORVAN_SOURCE_DIR) + "/tools/language/texts.txt";

// The language file's sections in reference-letter order (A the languages themselves).
const char* const kSecciones[] = {
    "Idiomas", "Windows", "Printer",     "Macros",    "DezorOZI",  "Competicion",     "Opciones",
    "Menu",    "Vuelos",  "Rutas",       "Mapas",     "Balizas",   "Comunicaciones",  "Relieves",
    "Race",    "OLC",     "TrackServer", "MovingMap", "Graphs",    "OrvanDuvariComm", "Layers",
    "3D",      "Fotos",   "Video",       "Project1",  "RadIrevare"};

// The sections other parts of the program open by name.
const char* const kSeccionesPedidas[] = {
    "GPS",   "brightness", "audio",     "autonomy",  "create_profile_template", "create_profile_copy", "mapelements",
    "slope", "legmode",    "Bluetooth", "catfilters"};

// Every "Property" element of the tree, in document order.
void Propiedades(const TItemXML& nodo, std::vector<const TItemXML*>& out) {
    for (int i = 0; i < nodo.Numero_Items(); ++i) {
        const TItemXML& h = nodo.Item(i);
        if (h.nom == "Property") out.push_back(&h);
        if (h.Numero_Items() > 0) Propiedades(h, out);
    }
}

TvarConfig* Ajuste(const char* seccion, const char* clave) {
    for (TvarConfig* v : Config().Vinculados())
        if (v->GetSeccion() && v->GetClau() && std::string(v->GetSeccion()) == seccion &&
            std::string(v->GetClau()) == clave)
            return v;
    return nullptr;
}

// Whether a setting's class suits the general option's type.
bool ClaseValida(int tipo, TvarConfig* v) {
    const bool entero = dynamic_cast<TintConfig*>(v) != nullptr && dynamic_cast<TcolorConfig*>(v) == nullptr;
    const bool real = dynamic_cast<TfloatConfig*>(v) != nullptr;
    auto* texto = dynamic_cast<TstringConfig*>(v);
    const bool texto_simple = texto != nullptr && dynamic_cast<TCryptStringConfig*>(v) == nullptr &&
                              dynamic_cast<TClaveConfig*>(v) == nullptr && dynamic_cast<TFontConfig*>(v) == nullptr &&
                              dynamic_cast<TTempsConfig*>(v) == nullptr && dynamic_cast<TDifTempsConfig*>(v) == nullptr;
    switch (tipo) {
    case 1:
    case 2:
    case 10:
        return entero || real;
    case 4:
        return entero;
    case 6:
        return dynamic_cast<TboolConfig*>(v) != nullptr;
    case 11:
        return dynamic_cast<TcolorConfig*>(v) != nullptr;
    case 12:
        return dynamic_cast<TTempsConfig*>(v) != nullptr || dynamic_cast<TDifTempsConfig*>(v) != nullptr;
    case 3:
    case 5:
    case 8:
    case 9:
    case 13:
        return texto_simple;
    default:
        return false;
    }
}

// The language source's texts: section title -> number -> the texts of each language.
using TTextos = std::map<std::string, std::map<int, std::vector<std::string>>>;

TTextos LeeTextos() {
    TTextos textos;
    std::ifstream f(kTextos);
    EXPECT_TRUE(f.good()) << kTextos;
    std::string linea, seccion;
    const test_support::Regex entrada(R"(^\s*(\d+)\s*=(.*)$)");
    while (std::getline(f, linea)) {
        if (!linea.empty() && linea[0] == '[') {
            seccion = linea.substr(1, linea.find(']') - 1);
            continue;
        }
        test_support::RegexMatch m;
        if (!test_support::RegexMatches(linea, m, entrada)) continue;
        std::string resto = test_support::RegexReplace(m[2].str(), test_support::Regex(R"(\\\|)"), "\x01");
        std::vector<std::string> partes;
        size_t a = 0;
        while (true) {
            size_t b = resto.find('|', a);
            std::string t = resto.substr(a, b == std::string::npos ? std::string::npos : b - a);
            t.erase(0, t.find_first_not_of(' '));
            t.erase(t.find_last_not_of(' ') + 1);
            partes.push_back(t);
            if (b == std::string::npos) break;
            a = b + 1;
        }
        textos[seccion][std::stoi(m[1].str())] = partes;
    }
    return textos;
}

class ShippedOptions : public ::testing::Test {
protected:
    void SetUp() override {
        TParserXML parser;
        DString error;
        ASSERT_TRUE(parser.Lee_Fichero(TStringNomFitx(kFichero.c_str()), raiz, &error)) << error.c_str();
        Propiedades(raiz, propiedades);
    }
    TItemXML raiz;
    std::vector<const TItemXML*> propiedades;
};

TEST_F(ShippedOptions, IsWellFormedForXmllint) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(std::system(("xmllint --noout '" + kFichero + "'").c_str()), 0);
}

TEST_F(ShippedOptions, GeneralOptionsAreBoundToSettingsOfTheirClass) {
    int generales = 0;
    for (const TItemXML* p : propiedades) {
        if (p->Atributo("extype").atoi() != 0) continue;
        const int tipo = p->Atributo("type").atoi();
        const std::string donde = std::string(p->Atributo("name").c_str()) + " " + p->Atributo("c1").c_str() + "/" +
                                  p->Atributo("c2").c_str();
        if (tipo == TCampoConfigAdv::kTipoUnidad) {
            EXPECT_TRUE(p->Atributo("c1").IsEmpty()) << donde;
            continue;
        }
        ++generales;
        TvarConfig* v = Ajuste(p->Atributo("c1").c_str(), p->Atributo("c2").c_str());
        ASSERT_NE(v, nullptr) << "not in the settings table: " << donde;
        EXPECT_TRUE(ClaseValida(tipo, v)) << "type " << tipo << " cannot show " << donde;
        EXPECT_EQ(dynamic_cast<TCryptStringConfig*>(v), nullptr) << "enciphered setting offered: " << donde;
    }
    EXPECT_GT(generales, 50);
}

TEST_F(ShippedOptions, SpecialKindsAreKnownAndEachIsUsed) {
    std::set<int> usados;
    for (const TItemXML* p : propiedades) {
        const int tipo = p->Atributo("extype").atoi();
        if (tipo == 0) continue;
        EXPECT_TRUE(Es_Tipo_Campo_Raro(tipo)) << tipo;
        usados.insert(tipo);
    }
    for (int tipo = 1; tipo < 400; ++tipo)
        if (Es_Tipo_Campo_Raro(tipo)) {
            EXPECT_TRUE(usados.count(tipo)) << "kind " << tipo << " is not used";
        }
}

TEST_F(ShippedOptions, LanguageReferencesExistInBothLanguages) {
    const TTextos textos = LeeTextos();
    std::ifstream x(kFichero);
    const std::string contenido((std::istreambuf_iterator<char>(x)), std::istreambuf_iterator<char>());
    const test_support::Regex referencia(R"(\{([A-Z])(\d+)\})");
    int n = 0;
    for (auto it = test_support::RegexIterator(contenido, referencia); it != test_support::RegexIterator(); ++it, ++n) {
        const std::string titulo = kSecciones[(*it)[1].str()[0] - 'A'];
        const int numero = std::stoi((*it)[2].str());
        auto s = textos.find(titulo);
        ASSERT_NE(s, textos.end()) << it->str();
        auto t = s->second.find(numero);
        ASSERT_NE(t, s->second.end()) << it->str() << " missing";
        ASSERT_EQ(t->second.size(), 2u) << it->str();
        EXPECT_FALSE(t->second[0].empty()) << it->str();
        EXPECT_FALSE(t->second[1].empty()) << it->str();
    }
    EXPECT_GT(n, 100);
}

// Every text of section G that the program names outside the options file, with where it is named: the
// references in braces and the lookups by letter and number in the sources and the other shipped data,
// and the constants a source reads the section by (IdiomaGPS().opciones[k]). Plain searches: expressions
// over every source take long under the sanitizers.
bool Digito(char c) {
    return c >= '0' && c <= '9';
}
bool Letra(char c) {
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || Digito(c);
}

// The number that starts at i (after blanks), -1 when none.
int NumeroEn(const std::string& t, size_t i) {
    while (i < t.size() && t[i] == ' ')
        ++i;
    size_t j = i;
    while (j < t.size() && Digito(t[j]))
        ++j;
    return j > i && j - i < 6 ? std::stoi(t.substr(i, j - i)) : -1;
}

std::map<int, std::string> TextosGDelPrograma() {
    namespace fs = std::filesystem;
    std::map<int, std::string> nombrados;
    for (const char* carpeta : {"engine", "app", "data", "tools"}) {
        for (const auto& e : fs::recursive_directory_iterator(fs::path(ORVAN_SOURCE_DIR) / carpeta)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || e.path() == fs::path(kFichero)) continue;
            if (ext != ".cpp" && ext != ".h" && ext != ".qxml" && ext != ".xml") continue;
            std::ifstream f(e.path());
            const std::string t((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            const std::string donde = fs::relative(e.path(), ORVAN_SOURCE_DIR).string();
            auto anota = [&](int n) {
                if (n >= 0) nombrados.emplace(n, donde);
            };
            // "{G156}"
            for (size_t i = t.find("{G"); i != std::string::npos; i = t.find("{G", i + 2)) {
                const int n = NumeroEn(t, i + 2);
                size_t fin = i + 2;
                while (fin < t.size() && Digito(t[fin]))
                    ++fin;
                if (fin < t.size() && t[fin] == '}') anota(n);
            }
            // TextoIdioma('G', 33), {1803, "TXT", 'G', 274, ...}
            for (size_t i = t.find("'G',"); i != std::string::npos; i = t.find("'G',", i + 4))
                anota(NumeroEn(t, i + 4));
            // IdiomaGPS().opciones[sexo != 0 ? kTextoSexo1 : kTextoSexo0], with "constexpr int kTextoSexo1 = 235;"
            for (size_t i = t.find(".opciones["); i != std::string::npos; i = t.find(".opciones[", i + 10)) {
                const size_t fin = t.find(']', i);
                if (fin == std::string::npos) break;
                const std::string dentro = t.substr(i + 10, fin - i - 10);
                for (size_t a = 0; a < dentro.size();) {
                    if (!Letra(dentro[a]) || Digito(dentro[a])) {
                        ++a;
                        continue;
                    }
                    size_t b = a;
                    while (b < dentro.size() && Letra(dentro[b]))
                        ++b;
                    const std::string nombre = dentro.substr(a, b - a);
                    const size_t def = t.find(" " + nombre + " = ");
                    if (def != std::string::npos) anota(NumeroEn(t, def + nombre.size() + 4));
                    a = b;
                }
            }
        }
    }
    return nombrados;
}

// What a text of the options file labels: the element, its binding and which attribute.
std::string Etiquetado(const TItemXML& e, const char* atributo) {
    std::string s = std::string(e.nom.c_str()) + " " + atributo;
    for (const char* a : {"id", "c1", "c2", "extype", "aux", "mag"})
        if (!e.Atributo(a).IsEmpty()) s += std::string(" ") + a + "=" + e.Atributo(a).c_str();
    return s;
}

void TextosDeOpciones(const TItemXML& nodo, const std::string& padre, std::multimap<int, std::string>& out) {
    const test_support::Regex referencia(R"(^\{G(\d+)\}$)");
    for (const char* atributo : {"name", "description", "Text"}) {
        const std::string v = nodo.Atributo(atributo).c_str();
        test_support::RegexMatch m;
        if (test_support::RegexMatches(v, m, referencia))
            out.emplace(std::stoi(m[1].str()),
                        Etiquetado(nodo, atributo) + (nodo.nom == "Value" ? " of " + padre : ""));
        else
            EXPECT_TRUE(v.find('{') == std::string::npos) << "a text other than one reference of section G: " << v;
    }
    for (int i = 0; i < nodo.Numero_Items(); ++i) {
        const TItemXML& h = nodo.Item(i);
        if (h.nom == "TConfigManager" || h.nom == "Property" || h.nom == "Value")
            TextosDeOpciones(h, Etiquetado(nodo, "name"), out);
    }
}

// Each page, option and choice reads a text of its own: no two labels of the file share a number, and no
// number is one the rest of the program names (a command, a page title, a message), whose wording follows
// that meaning; the root's title is the options command's own "Options", the one text both mean alike.
TEST_F(ShippedOptions, EveryOptionReadsATextOfItsOwn) {
    std::multimap<int, std::string> usados;
    TextosDeOpciones(raiz, "", usados);
    ASSERT_GT(usados.size(), 200u);
    const std::map<int, std::string> programa = TextosGDelPrograma();
    ASSERT_GT(programa.size(), 40u) << "the walk over the sources found too few texts";
    const TTextos textos = LeeTextos();
    const auto& g = textos.at("Opciones");
    for (const auto& [numero, etiqueta] : usados) {
        EXPECT_EQ(usados.count(numero), 1u) << "{G" << numero << "} labels two things, one is " << etiqueta;
        auto p = programa.find(numero);
        const bool raiz_opciones = numero == 0 && etiqueta == "TConfigManager name";
        if (p != programa.end() && !raiz_opciones)
            ADD_FAILURE() << "{G" << numero << "} (" << etiqueta << ") is named with its own meaning by " << p->second;
        auto t = g.find(numero);
        ASSERT_NE(t, g.end()) << "{G" << numero << "} missing for " << etiqueta;
        ASSERT_EQ(t->second.size(), 2u) << numero;
        EXPECT_FALSE(t->second[0].empty() || t->second[1].empty()) << numero;
    }
    // The program's own texts of the section are there in both languages too.
    for (const auto& [numero, donde] : programa) {
        auto t = g.find(numero);
        ASSERT_NE(t, g.end()) << "{G" << numero << "} named by " << donde << " has no text";
        EXPECT_EQ(t->second.size(), 2u) << numero;
    }
}

// The name a row shows in a language (0 English, 1 Spanish): its section G text, or the name as it stands.
std::string NombreFila(const TItemXML& e, const std::map<int, std::vector<std::string>>& g, size_t idioma) {
    const std::string v = e.Atributo("name").c_str();
    test_support::RegexMatch m;
    static const test_support::Regex referencia(R"(^\{G(\d+)\}$)");
    if (!test_support::RegexMatches(v, m, referencia)) return v;
    auto t = g.find(std::stoi(m[1].str()));
    return t != g.end() && idioma < t->second.size() ? t->second[idioma] : v;
}

void FilasRepetidas(const TItemXML& pagina, const std::map<int, std::vector<std::string>>& g) {
    for (size_t idioma : {0u, 1u}) {
        std::map<std::string, std::string> vistas; // the name shown -> the row that showed it first
        for (int i = 0; i < pagina.Numero_Items(); ++i) {
            const TItemXML& h = pagina.Item(i);
            if (h.nom != "Property" && h.nom != "TConfigManager") continue;
            if (h.Atributo("visible") == "0") continue;
            const std::string nombre = NombreFila(h, g, idioma);
            if (nombre.empty()) continue;
            const auto [donde, nueva] = vistas.emplace(nombre, Etiquetado(h, "name"));
            EXPECT_TRUE(nueva) << "\"" << nombre << "\" names two rows of the page " << NombreFila(pagina, g, 0) << ": "
                               << donde->second << " and " << Etiquetado(h, "name");
        }
    }
    for (int i = 0; i < pagina.Numero_Items(); ++i)
        if (pagina.Item(i).nom == "TConfigManager") FilasRepetidas(pagina.Item(i), g);
}

// No two rows of a page read the same name, in either language: a page that showed "Data folder" twice, for
// the same folder, left the user guessing which row did what.
TEST_F(ShippedOptions, NoTwoRowsOfAPageReadTheSameName) {
    const TTextos textos = LeeTextos();
    FilasRepetidas(raiz, textos.at("Opciones"));
}

// A condition names a row of its page by position ("i4": the fourth row, "I1": the row before): every such row
// is another row of the page, and one tested alone ("i4", shown while it is on) is a check box. A row taken out
// or put in moves the rows after it; the conditions that named them then decide on another row.
void CondicionesDePagina(const TItemXML& pagina) {
    std::vector<const TItemXML*> filas;
    for (int i = 0; i < pagina.Numero_Items(); ++i)
        if (pagina.Item(i).nom == "Property" && pagina.Item(i).Atributo("proto").atoi() == 0)
            filas.push_back(&pagina.Item(i));
    static const test_support::Regex termino(R"(([iIsS])(\d+)(==|!=)?)");
    for (size_t fila = 0; fila < filas.size(); ++fila) {
        const std::string condicion = filas[fila]->Atributo("visible").c_str();
        for (test_support::RegexIterator it(condicion, termino), fin; it != fin; ++it) {
            const char letra = (*it)[1].str()[0];
            const int n = std::stoi((*it)[2].str());
            const int objetivo = letra == 'i' || letra == 's' ? n - 1 : int(fila) - n;
            const std::string donde = Etiquetado(*filas[fila], "name") + " visible=" + condicion;
            if (objetivo < 0 || objetivo >= int(filas.size()) || objetivo == int(fila)) {
                ADD_FAILURE() << donde << " names no other row of its page";
                continue;
            }
            if (letra == 'i' && (*it)[3].str().empty()) {
                EXPECT_EQ(filas[size_t(objetivo)]->Atributo("type").atoi(), 6)
                    << donde << " tests " << Etiquetado(*filas[size_t(objetivo)], "name") << ", which is no check box";
            }
        }
    }
    for (int i = 0; i < pagina.Numero_Items(); ++i)
        if (pagina.Item(i).nom == "TConfigManager") CondicionesDePagina(pagina.Item(i));
}

TEST_F(ShippedOptions, EveryConditionNamesAnotherRowOfItsKind) {
    CondicionesDePagina(raiz);
}

// The rows of the settings a user changes most read their own words in both languages.
TEST_F(ShippedOptions, RowsReadTheirOwnWords) {
    struct Caso {
        const char* clave; // c2, or the page's id
        const char* ingles;
        const char* espanyol;
    } const casos[] = {
        {"Algorithm_Shortest_Route", "Route algorithm", "Algoritmo de ruta"},
        {"Vehicle_Type", "Vehicle", "Vehículo"},
        {"AutoRouting", "Automatic routing", "Ruta automática"},
        {"End_Navigation_Dist", "End of navigation distance", "Distancia de fin de navegación"},
        {"Volumen_Mute", "Mute", "Silencio"},
        {"Volumen", "Volume", "Volumen"},
        {"Advanced_Level", "Options level", "Nivel de opciones"},
        {"BatteryManagementON", "Battery management", "Gestión de batería"},
        {"DisconectGPSwhenStop", "Disconnect GPS when stopped", "Desconectar el GPS parado"},
        {"Modo_Grados_Min_Seg", "Degrees format", "Formato de grados"},
        {"Espesor__Track_Movingmap", "Track width", "Grosor del track"},
        {"audio", "Sound", "Sonido"},
        {"brightness", "Brightness", "Brillo"},
    };
    std::multimap<int, std::string> usados;
    TextosDeOpciones(raiz, "", usados);
    const TTextos textos = LeeTextos();
    const auto& g = textos.at("Opciones");
    for (const Caso& c : casos) {
        const std::string busca = std::string("=") + c.clave;
        int hallados = 0;
        for (const auto& [numero, etiqueta] : usados) {
            const std::string palabras = etiqueta + " ";
            const bool fila = etiqueta.rfind("Property name", 0) == 0 || etiqueta.rfind("TConfigManager name", 0) == 0;
            if (!fila || (palabras.find(" c2" + busca + " ") == std::string::npos &&
                          palabras.find(" id" + busca + " ") == std::string::npos))
                continue;
            ++hallados;
            const auto& t = g.at(numero);
            EXPECT_EQ(t[0], c.ingles) << c.clave;
            EXPECT_EQ(t[1], c.espanyol) << c.clave;
        }
        EXPECT_EQ(hallados, 1) << c.clave;
    }
}

// The viewer's value of the fields kind 50 shows.
class TVisorCampos : public TElementoGPS {
public:
    TVisorCampos() : TElementoGPS(OBJ_VISOR, nullptr) {}
    bool Retorna_Val_Campo_Global1(TEnumCampo, TValCampo& valor, bool, bool) override {
        valor.valor = -1;
        return true;
    }
};

void Recorre(TConfigManager& p, int& campos) {
    TCampos entradas;
    p.Obten_Campos_Props(entradas);
    for (int i = 0; i < p.NumCampos(); ++i) {
        TCampoConfigBase* c = p.Campo(i);
        TValCampo v;
        EXPECT_TRUE(p.Retorna_Val_Campo_Global2(c->campo, v, TParamsRetValCampo()))
            << Nombre_Campo_Registrado(c->campo);
        VectorP<TValCampo> lista(10, 10, true);
        p.Get_Lista_Campo(nullptr, c->campo, lista);
        p.Campo_Global_Editable(c->campo);
        p.PropiedadDeleteable(c->campo);
        ++campos;
    }
    for (int i = 0; i < p.NumPaginas(); ++i)
        Recorre(*p.Pagina(i), campos);
}

class ShippedOptionsWalk : public test_support::TempFolderTest {};

TEST_F(ShippedOptionsWalk, EveryPageReadsEveryValueAndChoice) {
    orvan_platform::SetSerialDeviceFolder(dir.c_str());
    TVisorCampos visor;
    for (int proto : {0, TConfig::kCodigoModoProto}) {
        Config().Modo_Proto = proto;
        TConfigManager raiz(nullptr, &visor);
        raiz.SetNombre(kFichero.c_str());
        DString error;
        ASSERT_TRUE(raiz.LeeXML(error)) << error.c_str();
        int campos = 0;
        Recorre(raiz, campos);
        EXPECT_GT(campos, 100);
        for (const char* nombre : kSeccionesPedidas) {
            TConfigManager otra(nullptr, &visor);
            otra.SetNombre(kFichero.c_str());
            ASSERT_TRUE(otra.LeeXML(error));
            EXPECT_NE(otra.Busca_Seccion(nombre), nullptr) << nombre;
        }
    }
    Config().Modo_Proto = 0;
    orvan_platform::SetSerialDeviceFolder("");
}

// The first general option of the tree bound to a setting.
TCampoConfigAdv* OpcionDe(TConfigManager& p, const char* seccion, const char* clave) {
    for (int i = 0; i < p.NumCampos(); ++i) {
        auto* c = dynamic_cast<TCampoConfigAdv*>(p.Campo(i));
        if (c != nullptr && c->seccion == seccion && c->clave == clave) return c;
    }
    for (int i = 0; i < p.NumPaginas(); ++i)
        if (TCampoConfigAdv* c = OpcionDe(*p.Pagina(i), seccion, clave)) return c;
    return nullptr;
}

// The speed alert's margin is kilometres per hour added to the speed (-1 switches it off): it shows as
// the number it holds in every unit system, never converted as if it were a speed in metres per second.
TEST_F(ShippedOptionsWalk, TheSpeedAlertMarginShowsTheNumberItHolds) {
    TVisorCampos visor;
    TConfigManager raiz(nullptr, &visor);
    raiz.SetNombre(kFichero.c_str());
    DString error;
    ASSERT_TRUE(raiz.LeeXML(error)) << error.c_str();
    TCampoConfigAdv* opcion = OpcionDe(raiz, "TiempoReal", "SpeedAlertRadar");
    ASSERT_NE(opcion, nullptr);
    const TEnumUnidades antes = Unidades().Unidad_Por_Defecto(MAG_VELOCIDAD);
    const float margen = Config().SpeedAlertRadar;
    for (TEnumUnidades unidad : {UNI_KM_H, UNI_MPH, UNI_NUDOS}) {
        Unidades().Cambia_Default_Unit(MAG_VELOCIDAD, unidad);
        for (float valor : {-1.0f, 5.0f}) {
            Config().SpeedAlertRadar = valor;
            TValCampo v;
            ASSERT_TRUE(opcion->GetValor(v, false));
            EXPECT_EQ(std::string(v.AsString().c_str()), valor < 0 ? "-1" : "5") << unidad;
        }
        TValCampo tecleado;
        tecleado.SetString("7");
        tecleado.valor = 7.0;
        DString error;
        ASSERT_TRUE(opcion->SetValor(tecleado, error)) << error.c_str();
        EXPECT_FLOAT_EQ(float(Config().SpeedAlertRadar), 7.0f) << unidad;
    }
    Config().SpeedAlertRadar = margen;
    Unidades().Cambia_Default_Unit(MAG_VELOCIDAD, antes);
}

} // namespace
