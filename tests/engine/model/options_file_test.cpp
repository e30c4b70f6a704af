// The shipped options file data/options.qxml: well-formed for xmllint, every general option bound to a
// setting of the settings table of a class its type can show (never an enciphered one), every special
// kind known and each used, every language reference present in both languages, the sections other
// parts of the program ask for present, and a walk over every page that reads every value and choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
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
#include "test_support/temp_folder.h"

namespace {

// Reads the options file in three ways. The ShippedOptions fixture parses it into a tree and
// flattens its properties, which the tests then hold against the settings table and the known
// field kinds. The language test searches the raw text instead, so it finds references wherever
// they stand. The walk loads the file through TConfigManager under two values of Modo_Proto and
// visits the pages recursively, changing global state that it sets back at the end.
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
    // A property is added before those nested inside it. The pointers refer to nodes of the tree
    // itself, so the tree must outlive the list and stay unchanged.
    for (int i = 0; i < nodo.Numero_Items(); ++i) {
        const TItemXML& h = nodo.Item(i);
        if (h.nom == "Property") out.push_back(&h);
        if (h.Numero_Items() > 0) Propiedades(h, out);
    }
}

// Gives the first setting whose section and key both match exactly, case included, or nullptr.
// Settings without a section or key are passed over, because building a std::string from a null
// pointer is undefined.
TvarConfig* Ajuste(const char* seccion, const char* clave) {
    for (TvarConfig* v : Config().Vinculados())
        if (v->GetSeccion() && v->GetClau() && std::string(v->GetSeccion()) == seccion &&
            std::string(v->GetClau()) == clave)
            return v;
    return nullptr;
}

// Whether a setting's class suits the general option's type.
bool ClaseValida(int tipo, TvarConfig* v) {
    // dynamic_cast also accepts derived classes, so colours are excluded by hand; otherwise one
    // could pass as a plain number for types 1, 2, 4 and 10.
    const bool entero = dynamic_cast<TintConfig*>(v) != nullptr && dynamic_cast<TcolorConfig*>(v) == nullptr;
    const bool real = dynamic_cast<TfloatConfig*>(v) != nullptr;
    auto* texto = dynamic_cast<TstringConfig*>(v);
    // Plain text is what remains once the string settings with a meaning of their own are taken
    // out; times, for example, belong to type 12 alone.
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
        // A type without a case is refused, so a new type used by general options needs one here.
        // The unit type never gets this far, as the test skips it first.
        return false;
    }
}

class ShippedOptions : public ::testing::Test {
protected:
    void SetUp() override {
        TParserXML parser;
        DString error;
        // A fatal failure here keeps the test body from running on a half-read tree.
        ASSERT_TRUE(parser.Lee_Fichero(TStringNomFitx(kFichero.c_str()), raiz, &error)) << error.c_str();
        Propiedades(raiz, propiedades);
    }
    // The pointers in propiedades lead into this tree, so it must not be read again or altered
    // after SetUp.
    TItemXML raiz;
    std::vector<const TItemXML*> propiedades;
};

TEST_F(ShippedOptions, IsWellFormedForXmllint) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    // Only the exit status counts, and the quotes keep a path with spaces in one argument.
    EXPECT_EQ(std::system(("xmllint --noout '" + kFichero + "'").c_str()), 0);
}

TEST_F(ShippedOptions, GeneralOptionsAreBoundToSettingsOfTheirClass) {
    int generales = 0;
    for (const TItemXML* p : propiedades) {
        if (p->Atributo("extype").atoi() != 0) continue;
        const int tipo = p->Atributo("type").atoi();
        const std::string donde = std::string(p->Atributo("name").c_str()) + " " + p->Atributo("c1").c_str() + "/" +
                                  p->Atributo("c2").c_str();
        // A unit entry is bound to no setting: its section must be empty, and it is left out of
        // the count.
        if (tipo == TCampoConfigAdv::kTipoUnidad) {
            EXPECT_TRUE(p->Atributo("c1").IsEmpty()) << donde;
            continue;
        }
        ++generales;
        TvarConfig* v = Ajuste(p->Atributo("c1").c_str(), p->Atributo("c2").c_str());
        ASSERT_NE(v, nullptr) << "not in the settings table: " << donde;
        EXPECT_TRUE(ClaseValida(tipo, v)) << "type " << tipo << " cannot show " << donde;
        // The text types already refuse enciphered settings in ClaseValida; this check applies
        // whatever the type and states the reason in its message.
        EXPECT_EQ(dynamic_cast<TCryptStringConfig*>(v), nullptr) << "enciphered setting offered: " << donde;
    }
    // The floor keeps the test from passing when the loop found few or no general options.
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
    // The reverse check asks about each number from 1 to 399, so a kind numbered 400 or above
    // would need a higher bound to be covered.
    for (int tipo = 1; tipo < 400; ++tipo)
        if (Es_Tipo_Campo_Raro(tipo)) {
            EXPECT_TRUE(usados.count(tipo)) << "kind " << tipo << " is not used";
        }
}

TEST_F(ShippedOptions, LanguageReferencesExistInBothLanguages) {
    // section title -> number -> texts
    std::map<std::string, std::map<int, std::vector<std::string>>> textos;
    std::ifstream f(kTextos);
    ASSERT_TRUE(f.good());
    std::string linea, seccion;
    const std::regex entrada(R"(^\s*(\d+)\s*=(.*)$)");
    while (std::getline(f, linea)) {
        if (!linea.empty() && linea[0] == '[') {
            // For "[Menu]" the bracket is found at 5, and substr(1, 4) gives "Menu".
            seccion = linea.substr(1, linea.find(']') - 1);
            continue;
        }
        std::smatch m;
        if (!std::regex_match(linea, m, entrada)) continue;
        // An escaped bar belongs to the text, so it becomes a byte that the split below ignores.
        // It is not turned back, since only the number of parts and whether they are empty matter.
        std::string resto = std::regex_replace(m[2].str(), std::regex(R"(\\\|)"), "\x01");
        std::vector<std::string> partes;
        size_t a = 0;
        while (true) {
            size_t b = resto.find('|', a);
            std::string t = resto.substr(a, b == std::string::npos ? std::string::npos : b - a);
            t.erase(0, t.find_first_not_of(' '));
            // For a part of blanks alone the first erase removes everything, and npos + 1 wraps to
            // 0 here, so the part ends up empty and is caught by the checks below.
            t.erase(t.find_last_not_of(' ') + 1);
            partes.push_back(t);
            if (b == std::string::npos) break;
            a = b + 1;
        }
        // A number repeated within a section keeps its last line.
        textos[seccion][std::stoi(m[1].str())] = partes;
    }
    std::ifstream x(kFichero);
    const std::string contenido((std::istreambuf_iterator<char>(x)), std::istreambuf_iterator<char>());
    const std::regex referencia(R"(\{([A-Z])(\d+)\})");
    int n = 0;
    for (auto it = std::sregex_iterator(contenido.begin(), contenido.end(), referencia); it != std::sregex_iterator();
         ++it, ++n) {
        // "{G12}" gives index 6, hence section "Opciones" and number 12. The pattern admits only A
        // to Z and the table has 26 titles, so the index stays in range.
        const std::string titulo = kSecciones[(*it)[1].str()[0] - 'A'];
        const int numero = std::stoi((*it)[2].str());
        auto s = textos.find(titulo);
        ASSERT_NE(s, textos.end()) << it->str();
        auto t = s->second.find(numero);
        ASSERT_NE(t, s->second.end()) << it->str() << " missing";
        // One part per language: a line without a bar gives one part, and an unescaped bar inside
        // a text gives three.
        ASSERT_EQ(t->second.size(), 2u) << it->str();
        EXPECT_FALSE(t->second[0].empty()) << it->str();
        EXPECT_FALSE(t->second[1].empty()) << it->str();
    }
    EXPECT_GT(n, 100);
}

// The viewer's value of the fields kind 50 shows.
class TVisorCampos : public TElementoGPS {
public:
    TVisorCampos() : TElementoGPS(OBJ_VISOR, nullptr) {}
    bool Retorna_Val_Campo_Global1(TEnumCampo, TValCampo& valor, bool, bool) override {
        // Answers every field with success, so the walk needs no real viewer behind it.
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
        // This is the only result the walk checks; the three calls below merely have to complete
        // for each field.
        EXPECT_TRUE(p.Retorna_Val_Campo_Global2(c->campo, v, TParamsRetValCampo()))
            << Nombre_Campo_Registrado(c->campo);
        VectorP<TValCampo> lista(10, 10, true);
        p.Get_Lista_Campo(nullptr, c->campo, lista);
        p.Campo_Global_Editable(c->campo);
        p.PropiedadDeleteable(c->campo);
        // The counter is passed by reference through the recursion, so it ends as the total over
        // all nested pages.
        ++campos;
    }
    for (int i = 0; i < p.NumPaginas(); ++i)
        Recorre(*p.Pagina(i), campos);
}

class ShippedOptionsWalk : public test_support::TempFolderTest {};

TEST_F(ShippedOptionsWalk, EveryPageReadsEveryValueAndChoice) {
    // Points the device lookup at the test's folder, so the choices do not depend on the serial
    // ports of the machine.
    platform::SetSerialDeviceFolder(dir.c_str());
    TVisorCampos visor;
    for (int proto : {0, TConfig::kCodigoModoProto}) {
        // Set before the manager is built and loaded, so that both steps already run under this
        // mode.
        Config().Modo_Proto = proto;
        TConfigManager raiz(nullptr, &visor);
        raiz.SetNombre(kFichero.c_str());
        DString error;
        ASSERT_TRUE(raiz.LeeXML(error)) << error.c_str();
        int campos = 0;
        Recorre(raiz, campos);
        EXPECT_GT(campos, 100);
        for (const char* nombre : kSeccionesPedidas) {
            // A fresh manager for each name keeps the search independent of the walk and of
            // earlier searches.
            TConfigManager otra(nullptr, &visor);
            otra.SetNombre(kFichero.c_str());
            ASSERT_TRUE(otra.LeeXML(error));
            EXPECT_NE(otra.Busca_Seccion(nombre), nullptr) << nombre;
        }
    }
    // The configuration and the device folder outlive the test, so later tests in the same process
    // would otherwise inherit them.
    Config().Modo_Proto = 0;
    platform::SetSerialDeviceFolder("");
}

} // namespace
