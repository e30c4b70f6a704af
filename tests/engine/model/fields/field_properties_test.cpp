// Property definition files: matching by type, subtype and GPX extension text, refused fields, fields
// registered by the definitions, sortable fields, a missing or broken file, sorted file order, and a
// map's own "Properties" section.
#include "model/fields/field_properties.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/program_log.h"
#include "base/xml.h"
#include "test_support/temp_folder.h"

using test_support::Spit;
using test_support::TempFolder;
using test_support::TempFolderTest;

namespace {

// Lists the fields of the top level; sub-lists are checked separately.
std::vector<int> Campos(const TCampos& c) {
    std::vector<int> v;
    for (int i = 0; i < c.Count(); ++i)
        v.push_back(c.Dato(i).campo);
    return v;
}

// Warnings in order of arrival, as code and text. It is a global because the receiver is a lambda
// without captures and cannot reach the fixture.
std::vector<std::pair<int, std::string>> gAvisos;

// Each test writes its definition files into a temporary folder. The definitions are read at the
// first query, so files may still be written after SetUp.
class Propiedades : public TempFolderTest {
protected:
    void SetUp() override {
        gAvisos.clear();
        Warning_Orvandal_SetClock(nullptr);
        Warning_Orvandal_SetReceiver(
            [](void*, int code, const char* text, int) {
                gAvisos.push_back({code, text});
            },
            nullptr);
        defs.carpeta = dir.c_str();
    }
    // The receiver is taken away again, so that warnings from elsewhere do not land in this test's
    // record.
    void TearDown() override { Warning_Orvandal_SetReceiver(nullptr, nullptr); }
    // Puts the XML header and the root element around the body, so a test gives only the
    // definitions themselves.
    void Escribe(const char* nombre, const std::string& cuerpo) {
        Spit(P(nombre), "<?xml version=\"1.0\"?>\n<OrvandalPropertiesDef>\n" + cuerpo + "</OrvandalPropertiesDef>\n");
    }
    TCamposXML defs;
};

TEST_F(Propiedades, DefinitionMatchesByTypeThenSubtypeThenExtensionPrefix) {
    Escribe("properties.qxml", R"(
      <ElementProperties type="2" stype="3"><Property field="1" main="1"/></ElementProperties>
      <ElementProperties type="2" gpxextPref="groundspeak"><Property field="2" main="1"/></ElementProperties>
      <ElementProperties type="2"><Property field="3" main="1"/></ElementProperties>
      <ElementProperties type="0"><Property field="4" main="1"/></ElementProperties>)");
    // Type, subtype and extension text of an element, then the main field expected for it, with -1
    // for no match.
    const struct {
        int tipo, subtipo;
        const char* ext;
        int principal;
    } casos[] = {
        {2, 3, "", 1},          {2, 5, "", 3}, {2, 5, "<groundspeak:cache id=\"1\"/>", 2},
        {2, 5, "<other/>", -1}, // a plain definition matches only an empty extension text
        {2, 5, nullptr, 3},     {0, 0, "", 4}, {1, 0, "", -1},
    };
    // For type 2 with subtype 3 both the first and the third definition fit, and the first
    // answers. Subtype 5 leaves the third. The groundspeak text goes to the second, although it
    // begins with "<" and the definition's prefix does not. A null text counts as an empty one.
    for (const auto& c : casos)
        EXPECT_EQ(defs.Campo_Principal(c.tipo, c.subtipo, c.ext), c.principal) << c.tipo << " " << c.subtipo;
    // Finding no definition for an element is a normal answer and gives no warning.
    EXPECT_TRUE(gAvisos.empty());
}

TEST_F(Propiedades, RefusedFieldsAreSkippedWithTheirChildren) {
    Escribe("properties.qxml", R"(
      <ElementProperties type="2">
        <Property field="716"><Property field="5"/></Property>
        <Property field="722"/><Property field="2718"/>
        <Property field="6" editable="1" sort="1"/>
      </ElementProperties>)");
    TCampos c;
    ASSERT_TRUE(defs.Obten_Campos(c, 2, 0, ""));
    // Field 5 is missing only because its parent 716 is refused: the whole branch is dropped and
    // the child does not move up.
    EXPECT_EQ(Campos(c), std::vector<int>{6});
    EXPECT_TRUE(c.Dato(0).editable);
    // This asks about a field over the definitions, without naming an element type.
    EXPECT_TRUE(defs.Campo_Editable(TEnumCampo(6)));
    EXPECT_FALSE(defs.Campo_Editable(TEnumCampo(5)));
}

TEST_F(Propiedades, NewPropertiesRegisterFieldsAndGroups) {
    Escribe("properties.qxml", R"(
      <ElementProperties type="2">
        <Property name="Cache" id="Test::Cache" magn="5" icon="1">
          <Property name="Unnamed" magn="3" sort="1"/>
          <Property field="7" sort="1"/>
          <Property name="Go" command="7" magn="3"/>
        </Property>
        <Property><name>Child element</name><id>Test::AsChild</id><main>1</main></Property>
      </ElementProperties>)");
    TCampos c;
    ASSERT_TRUE(defs.Obten_Campos(c, 2, 0, ""));
    ASSERT_EQ(c.Count(), 2);
    const TEnumCampo grupo = c.Dato(0).campo;
    EXPECT_EQ(grupo, Campo_Por_Nombre("Test::Cache"));
    // The definition says magnitude 5, but a property with children becomes a group, and that
    // replaces the given value.
    EXPECT_EQ(Magnitud_Campo(grupo), MAG_GRUPO_CAMPOS);
    int tipo = 0;
    ASSERT_TRUE(Tipo_Campo_Registrado(grupo, tipo));
    // The key "Test::Cache" has no prefix that names an object type, so the field stays without
    // one.
    EXPECT_EQ(tipo, -1);
    ASSERT_NE(c.Dato(0).SubCampos(), nullptr);
    // This refers to the sub-list inside c, so c has to stay unchanged while it is used.
    const TCampos& sub = *c.Dato(0).SubCampos();
    ASSERT_EQ(sub.Count(), 3);
    // Only the range is checked, because this fixture does not empty the registry and fields from
    // other tests may already hold the first numbers.
    EXPECT_GE(sub.Dato(0).campo, kPrimerCampoRegistrado);
    const char* clave = Nombre_Campo_Registrado(sub.Dato(0).campo);
    ASSERT_NE(clave, nullptr);
    // A property without an id gets a made-up key that begins with "Auto::".
    EXPECT_EQ(std::string(clave).rfind("Auto::", 0), 0u) << clave;
    // The command attribute wins over the given magnitude 3: the field becomes MAG_COMANDO and
    // keeps 7 as its command.
    EXPECT_EQ(Magnitud_Campo(sub.Dato(2).campo), MAG_COMANDO);
    EXPECT_EQ(GetCommandCampoReg(sub.Dato(2).campo), 7);
    EXPECT_EQ(defs.Campo_Icono(2, 0, ""), grupo);
    // Name, id and main were given as child elements here; they count the same as attributes.
    EXPECT_EQ(defs.Campo_Principal(2, 0, ""), Campo_Por_Nombre("Test::AsChild"));

    TCampos ordenables;
    // Sortable fields are gathered from inside the groups into one flat list, in file order. "Go"
    // has no sort mark and is left out.
    ASSERT_TRUE(defs.Obten_Campos_Ordenables(ordenables, 2, 0, ""));
    EXPECT_EQ(Campos(ordenables), (std::vector<int>{sub.Dato(0).campo, 7}));
    TCampos del_grupo;
    ASSERT_TRUE(defs.Obten_Campos_Tipo(grupo, del_grupo, 2, 0, ""));
    EXPECT_EQ(Campos(del_grupo), (std::vector<int>{sub.Dato(0).campo, 7, sub.Dato(2).campo}));
    TCampos nada;
    // The second property has no children, so there is nothing to list and the answer is false.
    EXPECT_FALSE(defs.Obten_Campos_Tipo(c.Dato(1).campo, nada, 2, 0, ""));
}

TEST_F(Propiedades, NoReadableFileWarnsOnceAndNothingMatches) {
    // The first case is an empty folder; the second has only a file that breaks off in the middle
    // of a tag.
    const struct {
        const char* fichero;
        const char* contenido;
        bool error_parser;
    } casos[] = {{nullptr, nullptr, false}, {"properties_a.qxml", "<OrvandalPropertiesDef><ElementProperties", true}};
    for (const auto& c : casos) {
        TempFolder otra;
        // A new object for each case, since one that has already tried to load would not warn
        // again.
        TCamposXML d;
        d.carpeta = otra.Root().c_str();
        if (c.fichero) Spit(otra.Path(c.fichero), c.contenido);
        gAvisos.clear();
        TCampos campos;
        EXPECT_FALSE(d.Obten_Campos(campos, 2, 0, ""));
        EXPECT_EQ(d.Campo_Principal(2, 0, ""), -1);
        EXPECT_EQ(d.Campo_Icono(2, 0, ""), -1);
        // Three queries were made but one warning came, so a failed load is remembered and not
        // tried again at each query.
        ASSERT_EQ(gAvisos.size(), 1u);
        EXPECT_EQ(gAvisos[0].first, TCamposXML::kWarningSinDefiniciones);
        // If a file was found but could not be parsed, the parser's message is given in place of
        // the "not found" text.
        if (c.error_parser)
            EXPECT_NE(gAvisos[0].second, "properties.qxml not found");
        else
            EXPECT_EQ(gAvisos[0].second, "properties.qxml not found");
    }
}

TEST_F(Propiedades, FilesAreReadInNameOrderAndBrokenOnesSkipped) {
    // Written before properties_a.qxml, so that the order of creation cannot give the right result
    // by chance.
    Escribe("properties_b.qxml", R"(<ElementProperties type="2"><Property field="2" main="1"/></ElementProperties>)");
    Escribe("properties_a.qxml", R"(<ElementProperties type="2"><Property field="1" main="1"/></ElementProperties>)");
    // This name sorts first, so the reading must go on after a broken file. No warning follows,
    // because other files could be read.
    Spit(P("properties_0.qxml"), "<OrvandalPropertiesDef><broken");
    // A valid file whose name does not begin with "properties"; it must not be read, so the count
    // stays at 2.
    Escribe("other.qxml", R"(<ElementProperties type="2"><Property field="9" main="1"/></ElementProperties>)");
    EXPECT_EQ(defs.Campo_Principal(2, 0, ""), 1);
    EXPECT_EQ(defs.Numero_Definiciones(), 2);
    EXPECT_TRUE(gAvisos.empty());
}

TEST_F(Propiedades, MapSectionBecomesAMapDefinition) {
    // A map's section has neither an XML header nor the root element of the definition files.
    Spit(P("map.txt"), R"(<Properties type="2"><Property field="11" main="1"/></Properties>)");
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(P("map.txt").c_str(), TFicheroZVK::kLee | TFicheroZVK::kTexto));
    DString error;
    ASSERT_TRUE(defs.Lee_Properties(f, error)) << error.c_str();
    // The section counts as loaded definitions, so the queries below do not go looking for files
    // in the folder, which would end in a warning.
    EXPECT_TRUE(defs.Cargado());
    // The type 2 written in the section is not used: the definition is filed under type 8, and
    // type 2 finds nothing.
    EXPECT_EQ(defs.Campo_Principal(8, 0, ""), 11);
    EXPECT_EQ(defs.Campo_Principal(2, 0, ""), -1);
    EXPECT_TRUE(gAvisos.empty());
}

} // namespace

// ---- The shipped file data/properties.qxml ----

namespace {

const std::string kShipped = std::string(ORVAN_SOURCE_DIR) + "/data/properties.qxml";
const std::string kCache = std::string(ORVAN_TEST_DATA) + "/xml/GC7FA4.gpx";

// Collects the properties at every depth, parent before child. The pointers lead into the tree, so
// the tree must outlive the list.
void ListaPropiedades(const TItemXML& nodo, std::vector<const TItemXML*>& out) {
    for (int i = 0; i < nodo.Numero_Items(); ++i) {
        const TItemXML& h = nodo.Item(i);
        if (h.nom == "Property") out.push_back(&h);
        if (h.Numero_Items() > 0) ListaPropiedades(h, out);
    }
}

// Whether the "/"-separated tag path (after "EXT", without a final "ALL") leads from a child of nodo down
// through the tree.
bool HayCamino(const TItemXML& nodo, const std::vector<std::string>& tags, size_t d) {
    // The list of tags must not be empty. Siblings may share a name, so when one branch fails
    // below, the search goes on with the next sibling.
    for (int i = 0; i < nodo.Numero_Items(); ++i) {
        const TItemXML& h = nodo.Item(i);
        if (h.nom != tags[d].c_str()) continue;
        // The last tag ends the search before the recursive call, so the index never passes the
        // end of the list.
        if (d + 1 == tags.size() || HayCamino(h, tags, d + 1)) return true;
    }
    return false;
}

} // namespace

TEST_F(Propiedades, ShippedFileLoadsWithoutWarning) {
    // The check with xmllint runs only where that command is installed; without it the test relies
    // on the program's own parser.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout '" + kShipped + "'").c_str()), 0);
    }
    TCamposXML d;
    d.carpeta = (std::string(ORVAN_SOURCE_DIR) + "/data").c_str();
    // Loaded by an explicit call, so the warning check below concerns the loading alone and not a
    // later query.
    d.Carga();
    EXPECT_TRUE(gAvisos.empty());
    for (int tipo : {0, 1, 2, 36}) {
        TCampos c;
        EXPECT_TRUE(d.Obten_Campos(c, tipo, 0, "")) << tipo;
        EXPECT_GT(c.Count(), 0) << tipo;
        EXPECT_NE(d.Campo_Principal(tipo, 0, ""), CAMPO_NINGUNO) << tipo;
    }
    // The extension text is given here as a tag name with ";" and without "<", and must match as
    // well. Name and icon then come from fields registered for the extension, not from fixed ones.
    const TEnumCampo nombre_cache = d.Campo_Principal(2, 0, "groundspeak:cache;");
    EXPECT_EQ(nombre_cache, Campo_Por_Nombre("EXT/groundspeak:cache/groundspeak:name"));
    EXPECT_EQ(d.Campo_Icono(2, 0, "groundspeak:cache;"), Campo_Por_Nombre("EXT/groundspeak:cache/groundspeak:type"));
}

TEST_F(Propiedades, ShippedFieldsAreKnownIdsUniqueAndExtensionPathsExist) {
    TItemXML raiz, cache;
    TParserXML parser;
    DString error;
    ASSERT_TRUE(parser.Lee_Fichero(TStringNomFitx(kShipped.c_str()), raiz, &error)) << error.c_str();
    ASSERT_TRUE(parser.Lee_Fichero(TStringNomFitx(kCache.c_str()), cache, &error)) << error.c_str();
    // The result points into the tree of the sample file, so that tree has to live as long as the
    // paths are checked.
    TItemXML* wpt = cache.Busca_Item("wpt");
    ASSERT_NE(wpt, nullptr);
    std::vector<const TItemXML*> props;
    ListaPropiedades(raiz, props);
    ASSERT_FALSE(props.empty());
    std::set<std::string> ids;
    int caminos = 0;
    for (const TItemXML* p : props) {
        const std::string campo = p->Atributo("field").c_str(), id = p->Atributo("id").c_str();
        // A property with a field number must name a fixed field in use. It has no key to
        // register, so the checks on ids do not apply to it.
        if (!campo.empty()) {
            EXPECT_TRUE(Es_Campo_Fijo(TEnumCampo(std::stoi(campo)))) << campo;
            continue;
        }
        // The insertion reports false for a repeated id. A missing id reads as an empty text, so a
        // second property without field and id would also fail here.
        EXPECT_TRUE(ids.insert(id).second) << "repeated id " << id;
        if (id.rfind("EXT/", 0) != 0) continue;
        std::vector<std::string> tags;
        // Starts after "EXT/" and cuts at each "/". For "EXT/a/b", seven characters long, a=4
        // gives "a", a=6 finds no further slash and takes "b" up to the end, and a=8 stops the
        // loop.
        for (size_t a = 4, b; a <= id.size(); a = b + 1) {
            b = id.find('/', a);
            if (b == std::string::npos) b = id.size();
            tags.push_back(id.substr(a, b - a));
        }
        // A final "ALL" is not an element of the sample file, so the path is checked only up to
        // its parent.
        if (tags.back() == "ALL") tags.pop_back();
        EXPECT_TRUE(HayCamino(*wpt, tags, 0)) << id;
        ++caminos;
    }
    // Without a minimum the test would also pass if no extension path had been found at all.
    EXPECT_GE(caminos, 5);
}
