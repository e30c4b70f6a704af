// The option pages' model: the keys option fields register under, the "visible" expressions, the
// selection conditions of definitions, reading and writing general options by magnitude, the special
// kinds, the actions and sections of pages, and definitions files that are damaged or lying.
#include "model/forms/options_model.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/xml.h"
#include "geodesy/datums.h"
#include "geodesy/units.h"
#include "model/elements/element_root.h"
#include "model/fields/field_lists.h"
#include "model/interfaces/option_services.h"
#include "platform/serial_devices.h"
#include "settings/config.h"
#include "settings/serial_port_table.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Spit;
using test_support::TempFolder;

// The viewer's services as a test sees them: settings are stored in the table, the GPS restart sets the
// root's request, the restart message and the commands are counted.
class TServiciosPrueba : public TServiciosOpciones {
public:
    // Declaring one of these in a test is enough to install it, and it has to exist before the
    // page acts on the viewer. The destructor installs null, not whatever was there before, so two
    // of them must not overlap in one test.
    TServiciosPrueba() { SetServiciosOpciones(this); }
    ~TServiciosPrueba() override { SetServiciosOpciones(nullptr); }
    void Reinicia_GPS(TElementoGPS*) override {
        // raiz is filled only by the tests that look at the restart request; with the default null
        // a restart is simply ignored.
        if (raiz) raiz->reinicio_gps = true;
    }
    void Aviso_Reinicio_Programa(TElementoGPS*) override { ++avisos; }
    void Ejecuta_Comanda(TElementoGPS*, int comanda, const char* argumento) override {
        // Each command is appended as "number:argument;", so one string comparison checks the
        // numbers, the arguments, their order and how many were sent. The argument is joined to a
        // std::string and so must not be null.
        comandas += std::to_string(comanda) + ":" + argumento + ";";
    }
    bool Login_Servicio(TElementoGPS*, const char* servicio, DString& login) override {
        // An empty usuario plays the part of nobody being logged in: the call then answers false
        // and leaves login as it was.
        if (std::string(servicio) != "Dropbox" || usuario.empty()) return false;
        login = usuario.c_str();
        return true;
    }
    // Not owned; the test sets it to a root page that it holds itself.
    TConfigManagerMain* raiz = nullptr;
    int avisos = 0;
    std::string comandas;
    std::string usuario;
};

// Records the last setting text stored through the viewer, then stores it.
class TGuarda : public TServiciosOpciones {
public:
    TGuarda() { SetServiciosOpciones(this); }
    ~TGuarda() override { SetServiciosOpciones(nullptr); }
    bool Modifica_Config(TElementoGPS* visor, const char* s, const char* k, const char* t) override {
        // Written as "section/key=text" and overwritten at each store, so a test compares it right
        // after the change it is interested in. The base class is still called, which lets the
        // tests read the new value back from the settings.
        texto = std::string(s) + "/" + k + "=" + t;
        return TServiciosOpciones::Modifica_Config(visor, s, k, t);
    }
    std::string texto;
};

// A page built from a definitions text; fails the test when it does not build.
std::unique_ptr<TConfigManager> Pagina(const std::string& xml, TElementoGPS* visor = nullptr) {
    // The checks below are EXPECT and not ASSERT because ASSERT returns without a value and cannot
    // be used in a function that returns one. The parsed tree is a local, so the page returned
    // outlives the XML it was read from.
    auto p = std::make_unique<TConfigManager>(nullptr, visor);
    TItemXML raiz;
    TParserXML parser;
    DString error;
    EXPECT_TRUE(parser.Lee_String(xml.c_str(), raiz, &error)) << error.c_str();
    EXPECT_TRUE(p->Lee_Elemento(raiz)) << xml;
    return p;
}

// A field whose identifier has no registered key gives "", since a std::string must not be built
// from a null pointer.
std::string Clave(TCampoConfigBase* c) {
    const char* k = Nombre_Campo_Registrado(c->campo);
    return k ? k : "";
}

// Reads straight from the field, while Cambia below goes through the page and finds the field by
// its identifier.
TValCampo Valor(TConfigManager& p, int i) {
    TValCampo v;
    EXPECT_TRUE(p.Campo(i)->GetValor(v, false));
    return v;
}

// The texts of the choices field i offers, in their order.
std::vector<std::string> TextosDeLista(TConfigManager& p, int i) {
    // The texts are copied into strings, so the result stays valid after the list is gone.
    VectorP<TValCampo> lista(10, 10, true);
    EXPECT_TRUE(p.Get_Lista_Campo(nullptr, p.Campo(i)->campo, lista));
    std::vector<std::string> textos;
    for (int k = 0; k < lista.Count(); ++k)
        textos.push_back(lista[k]->texto.c_str());
    return textos;
}

// The value is built without a unit, so a test that needs one builds its own TValCampo and calls
// the field directly. The error text is copied out even when the change succeeds.
bool Cambia(TConfigManager& p, int i, double numero, const char* texto, DString* error = nullptr) {
    TValCampo v(numero, texto, nullptr);
    DString e;
    const bool ok = p.Modifica_Campo_Global2(p.Campo(i)->campo, v, e);
    if (error) *error = e;
    return ok;
}

// The entries are worked out from the current settings at each call, so tests call this again
// after changing a setting instead of keeping the result.
std::vector<TEnumCampo> Entradas(TConfigManager& p) {
    TCampos campos;
    p.Obten_Campos_Props(campos);
    std::vector<TEnumCampo> v;
    for (int i = 0; i < campos.Count(); ++i)
        v.push_back(campos.Dato(i).campo);
    return v;
}

// ---- Keys ----

TEST(OptionFields, RegisterUnderKeysBuiltFromTheirDefinition) {
    auto p = Pagina(R"(<TConfigManager>
        <Property name="Scale" type="1" c1="Mapa" c2="Escala"/>
        <Property name="Scale x" type="1" c1="Mapa" c2="Escala" c3="x"/>
        <Property name="Run" type="1" c1="Mapa" c2="Escala" command="711" param="abc,d"/>
        <Property name="Unit" type="7" mag="1"/>
        <Property name="Port" extype="24" aux="1"/>
        <Property name="Lang" extype="31"/>
        <Property name="Fixed" extype="50" campo="98"/>
    </TConfigManager>)");
    ASSERT_EQ(p->NumCampos(), 7);
    // General options are keyed by c1/c2, with c3 added as a third part when the definition has
    // one. That is how several fields can share a c1 and c2 and still be told apart.
    EXPECT_EQ(Clave(p->Campo(0)), "CnfA::Mapa/Escala");
    EXPECT_EQ(Clave(p->Campo(1)), "CnfA::Mapa/Escala/x");
    // The command and its param become part of the key, so this field does not share an identifier
    // with the first one, although c1 and c2 are equal.
    EXPECT_EQ(Clave(p->Campo(2)), "CnfA::Mapa/Escala/c=711,abc,d");
    // A unit field has no c1 or c2; its magnitude alone makes the key.
    EXPECT_EQ(Clave(p->Campo(3)), "CnfU::1");
    // For the special kinds the aux digit follows the kind: extype 24 with aux 1 gives 241, and
    // extype 31 without aux stays 31.
    EXPECT_EQ(Clave(p->Campo(4)), "CnfR::241");
    EXPECT_EQ(Clave(p->Campo(5)), "CnfR::31");
    // A campo attribute fixes the identifier itself, so the field takes 98 as it stands and
    // nothing is registered under a key for it.
    EXPECT_EQ(p->Campo(6)->campo, TEnumCampo(98));
    EXPECT_EQ(Nombre_Campo_Registrado(TEnumCampo(98)), nullptr);
    // The same definition read twice keeps its identifier; the command splits at the first comma.
    auto q = Pagina(R"(<TConfigManager><Property name="Scale" type="1" c1="Mapa" c2="Escala"/></TConfigManager>)");
    EXPECT_EQ(q->Campo(0)->campo, p->Campo(0)->campo);
    DString arg;
    EXPECT_EQ(p->Campo(2)->GetComanda(arg), 711);
    EXPECT_STREQ(arg.c_str(), "abc,d");
    EXPECT_EQ(GetCommandCampoReg(p->Campo(2)->campo), 711);
    EXPECT_EQ(Magnitud_Campo(p->Campo(5)->campo), TEnumTipoMagnitudes(50));
}

// ---- Conditions ----

TEST(OptionPages, VisibleExpressionsFollowTheirRules) {
    // The expressions below are worked out against these three values: the first field is the
    // number 2, the second an empty text and the third the text "x".
    Config().MapsMaxNumber = 2;
    auto p = Pagina(R"(<TConfigManager>
        <Property name="a" type="4" c1="Mapa" c2="MapsMaxNumber"/>
        <Property name="b" type="5" c1="Mapa" c2="DefaultCountry"/>
        <Property name="c" type="5" c1="Mapa" c2="Index_Map"/>
    </TConfigManager>)");
    Config().SetValorStr("Mapa", "DefaultCountry", "");
    Config().SetValorStr("Mapa", "Index_Map", "x");
    // Small letters count the page's fields from 1; capitals count backwards from posicion, where
    // -1 stands for a sub-page. "i" takes the number and "s" the text; alone they ask for non-zero
    // or non-empty. "+" is or, "*" is and: "i1==3+s2" is 2==3 or an empty text, so false, while
    // "i1!=0*s3==x" is 2!=0 and "x"=="x", so true. A reference to an unknown letter or a missing
    // field counts as true, which keeps the entry visible.
    struct Caso {
        const char* expresion;
        int posicion;
        bool esperado;
    } casos[] = {
        {"", 0, true},
        {"0", 0, false},
        {"i1==2+s3", -1, true},
        {"i1==3+s3", -1, true},  // the third field has a text
        {"i1==3+s2", -1, false}, // neither
        {"i1!=0*i3==1", -1, false},
        {"i1!=0*s3==x", -1, true},
        {"i1==2*s2", -1, false},
        {"s3!=x", -1, false},
        {"i1", -1, true},
        {"0+i1==2", -1, true},
        {"q7==1", -1, true}, // unknown letter
        {"i9==1", -1, true}, // missing field
        {"i1>=2", -1, true}, // other comparisons
        {"I1==2", 1, true},  // the field before the second is the first
        {"S1", 2, false},    // the field before the third is the second, empty
        {"S2", 2, false},    // two before the third: the first, a number without text
        {"I2==2", 2, true},
        {"I1==2", -1, true}, // a sub-page has no field before it
        {"I5==0", 1, true},  // before the first field: none
    };
    for (const Caso& c : casos)
        EXPECT_EQ(p->Evalua_Condicion(c.expresion, c.posicion), c.esperado) << c.expresion << " @" << c.posicion;
}

TEST(OptionPages, ConditionsAndHiddenSubPagesDecideTheEntries) {
    // With 0 here both "i1" and "i1==3" are false. The second field has its own c3, so changing
    // MapsMaxNumber moves the first field only.
    Config().MapsMaxNumber = 0;
    auto p = Pagina(R"(<TConfigManager name="Top">
        <Property name="a" type="4" c1="Mapa" c2="MapsMaxNumber"/>
        <Property name="b" type="4" c1="Mapa" c2="MapsMaxNumber" c3="b" visible="i1"/>
        <TConfigManager name="Hidden" visible="0"/>
        <TConfigManager name="Shown" visible="i1==3"/>
        <Property name="d" type="4" c1="Mapa" c2="Escala" c3="d" adv="2"/>
    </TConfigManager>)");
    Config().Advanced_Level = 1;
    // Only "a" is left: "b" and "Shown" fail their conditions, "Hidden" is fixed at 0, and "d"
    // asks for advanced level 2 while the level is 1.
    EXPECT_EQ(Entradas(*p).size(), 1u);
    Config().MapsMaxNumber = 3;
    // The conditions are evaluated again without reading the page again. The entries keep the
    // order of the definition, sub-pages among the fields.
    EXPECT_EQ(Entradas(*p), (std::vector<TEnumCampo>{p->Campo(0)->campo, p->Campo(1)->campo, p->Pagina(1)->campo}));
    Config().Advanced_Level = 2;
    EXPECT_EQ(Entradas(*p).size(), 4u);
    TVectorElementosGPS hijos;
    // The children follow the same conditions as the entries: "Hidden" still exists as Pagina(0),
    // but it is not handed out as a child.
    EXPECT_EQ(p->ObtenHijos_Adv(hijos, nullptr), 1);
    EXPECT_EQ(hijos[0], p->Pagina(1));
    EXPECT_FALSE(p->Pagina(0)->TieneFlag(TElementoGPS::kFlagVisible));
    // The settings are shared by the tests of the program, so what was changed is put back.
    Config().Advanced_Level = 0;
    Config().MapsMaxNumber = 0;
}

// ---- Selection ----

TEST(OptionPages, SelectionConditionsPickTheDefinitions) {
    Config().Modo_Proto = 0;
    auto p = Pagina(R"(<TConfigManager>
        <Property name="p1" type="4" c1="Mapa" c2="Escala" c3="p1" platform="1"/>
        <Property name="p2" type="4" c1="Mapa" c2="Escala" c3="p2" platform="2"/>
        <Property name="p3" type="4" c1="Mapa" c2="Escala" c3="p3" platform="3"/>
        <Property name="v12" type="4" c1="Mapa" c2="Escala" c3="v12" prodvers="12"/>
        <Property name="v4" type="4" c1="Mapa" c2="Escala" c3="v4" prodvers="4"/>
        <Property name="v1" type="4" c1="Mapa" c2="Escala" c3="v1" prodvers="1"/>
        <Property name="pr" type="4" c1="Mapa" c2="Escala" c3="pr" proto="1"/>
        <TConfigManager name="protopage" proto="1"/>
    </TConfigManager>)");
    std::vector<std::string> nombres;
    for (int i = 0; i < p->NumCampos(); ++i) {
        DString n;
        Nombre_Campo(p->Campo(i)->campo, n);
        nombres.push_back(n.c_str());
    }
    // platform behaves as a set of bits: 2 and 3 (2+1) are taken and 1 is not. prodvers cannot be
    // read as one required bit, because 12 (8+4) is dropped while 4 is taken. The proto
    // definitions go because the mode is off while the page is read.
    EXPECT_EQ(nombres, (std::vector<std::string>{"p2", "p3", "v4"}));
    EXPECT_EQ(p->NumPaginas(), 0);
    // The mode has to be set before the page is read, because definitions that do not apply are
    // dropped on reading and do not come back later.
    Config().Modo_Proto = TConfig::kCodigoModoProto;
    auto q =
        Pagina(R"(<TConfigManager><Property name="pr" type="4" c1="Mapa" c2="Escala" proto="1"/></TConfigManager>)");
    EXPECT_EQ(q->NumCampos(), 1);
    EXPECT_EQ(Entradas(*q).size(), 1u);
    Config().Modo_Proto = 0;
    // proto is checked a second time when the entries are listed: the field read while the mode
    // was on stays in the page, but is no longer offered.
    EXPECT_TRUE(Entradas(*q).empty());
}

TEST(OptionPages, WordListsOfCommandFilesAddAndRemove) {
    VectorS<DString> palabras;
    DString gps("gps"), bici("bike");
    palabras.Inserta(&gps);
    palabras.Inserta(&bici);
    // The list holds "gps" and "bike". One matching word in remove is enough to refuse: "car,
    // bike" is split at the comma, the blank is trimmed and "bike" matches. add needs at least one
    // match, so "car" fails and "car , gps" passes. An empty add sets no condition.
    struct Caso {
        const char* xml;
        bool tomado;
    } casos[] = {
        {"<a/>", true},
        {"<a remove=\"car, bike\"/>", false},
        {"<a remove=\"car\"/>", true},
        {"<a add=\"car\"/>", false},
        {"<a add=\"car , gps\"/>", true},
        {"<a add=\"\"/>", true},
    };
    for (const Caso& c : casos) {
        TItemXML item;
        TParserXML parser;
        ASSERT_TRUE(parser.Lee_String(c.xml, item, nullptr));
        EXPECT_EQ(Verifica_Condiciones_XML(item, &palabras), c.tomado) << c.xml;
        // Without a word list, add and remove are not looked at, so each of the rows is taken.
        EXPECT_TRUE(Verifica_Condiciones_XML(item, nullptr)) << c.xml;
    }
}

TEST(OptionPages, ValueChoicesFollowTheUsersUnit) {
    const TUnidades u;
    // The default unit is changed through a const object, yet it applies beyond it: the page picks
    // it up without being given u. It is therefore remembered here and restored at the end.
    const TEnumUnidades antes = u.Unidad_Por_Defecto(MAG_DISTANCIA);
    u.Cambia_Default_Unit(MAG_DISTANCIA, UNI_KM);
    auto p = Pagina(R"(<TConfigManager><Property name="d" type="2" c1="Mapa" c2="Escala" mag="1">
        <Value id="1000" Text="1 km" unit="11"/><Value id="1609.344" Text="1 mi" unit="12"/>
        <Value id="5" Text="any"/><Value id="" Text="no id"/><Value id="7" Text=""/>
    </Property></TConfigManager>)");
    VectorP<TValCampo> lista(10, 10, true);
    ASSERT_TRUE(p->Get_Lista_Campo(nullptr, p->Campo(0)->campo, lista));
    // Two of the five values are left: unit 11 agrees with kilometres and unit 12 does not, a
    // value without a unit is offered under any unit, and those with a blank id or a blank Text
    // are dropped.
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_STREQ(lista[0]->texto.c_str(), "1 km");
    EXPECT_STREQ(lista[1]->texto.c_str(), "any");
    u.Cambia_Default_Unit(MAG_DISTANCIA, antes);
}

// ---- Values ----

TEST(OptionFields, ColourReadsHexAndWritesItBack) {
    auto p = Pagina(R"(<TConfigManager><Property name="c" type="11" c1="Balizas" c2="Color"/></TConfigManager>)");
    Config().SetValorStr("Balizas", "Color", "0x000000FF");
    EXPECT_EQ(Valor(*p, 0).valor, 255);
    // Created only now because reading stores nothing; from here on it catches the text of each
    // change.
    TGuarda guarda;
    ASSERT_TRUE(Cambia(*p, 0, 255, ""));
    // The number is written as 0x and eight upper-case hex digits, padded with zeros: 255 becomes
    // 0x000000FF.
    EXPECT_EQ(guarda.texto, "Balizas/Color=0x000000FF");
    EXPECT_EQ(Config().Color.AsInt(), 255u);
    // Three different bytes, so a swapped order of the colour's parts would show, which 255 with
    // its single non-zero byte in one place would show less fully.
    ASSERT_TRUE(Cambia(*p, 0, 0x00123456, ""));
    EXPECT_EQ(guarda.texto, "Balizas/Color=0x00123456");
    EXPECT_EQ(Config().Color.AsInt(), 0x00123456u);
    EXPECT_EQ(Valor(*p, 0).valor, 0x00123456);
}

TEST(OptionFields, DistanceInMilesIsStoredInMetres) {
    auto p = Pagina(
        R"(<TConfigManager><Property name="d" type="5" c1="Mapa" c2="Resolucion_Pant_mmPIX" mag="1"/></TConfigManager>)");
    TValCampo v(1.0, "", nullptr);
    v.unidad = UNI_MILLAS;
    DString e;
    TGuarda guarda;
    // Called on the field directly because the value carries a unit, and because the test looks at
    // v afterwards: SetValor converts it in place.
    EXPECT_TRUE(p->Campo(0)->SetValor(v, e));
    // The units' own mile; 7 decimals of metres.
    const double metros = TUnidades().Convierte(1.0, MAG_DISTANCIA, UNI_MILLAS, UNI_METROS);
    // Makes sure that the conversion really turned miles into metres before its result is used to
    // build the expected text.
    ASSERT_NEAR(metros, 1609.3, 0.1);
    char esperado[64];
    std::snprintf(esperado, sizeof esperado, "Mapa/Resolucion_Pant_mmPIX=%.7f", metros);
    EXPECT_EQ(guarda.texto, esperado);
    // The caller's value comes back in the unit it was stored in, not in the one it was given in.
    EXPECT_EQ(v.unidad, UNI_METROS);
}

TEST(OptionFields, DefaultMagnitudesFollowTheType) {
    // Indexed by the type attribute, 0 to 13. A new type needs a new entry here and a higher limit
    // in the loop.
    const int esperado[] = {0, 20, 0, 0, 20, 0, 22, 0, 28, 29, 36, 14, 0, 102};
    for (int tipo = 0; tipo <= 13; ++tipo)
        EXPECT_EQ(TCampoConfigAdv::Magnitud_Por_Defecto(tipo), esperado[tipo]) << tipo;
    auto p = Pagina(R"(<TConfigManager><Property name="b" type="6" c1="Mapa" c2="Escala" c3="m"/>
        <Property name="b" type="6" c1="Mapa" c2="Escala" c3="m2" mag="20"/></TConfigManager>)");
    EXPECT_EQ(p->Magnitud_Campo(p->Campo(0)->campo), TEnumTipoMagnitudes(22));
    // A mag given in the definition wins over the default of its type: type 6 alone gives 22, with
    // mag="20" it gives 20.
    EXPECT_EQ(p->Magnitud_Campo(p->Campo(1)->campo), TEnumTipoMagnitudes(20));
}

TEST(OptionFields, FilteringMatchesNameSectionOrKey) {
    Borra_Campos_Registrados(); // the names are the ones the fields are first registered with
    auto p = Pagina(R"(<TConfigManager><Property name="Night Vision" type="6" c1="Windows" c2="Vision_Nocturna"/>
        <Property name="Lang" extype="31"/></TConfigManager>)");
    // The search ignores case and accepts a part of a word: "nocturna" is found inside the key
    // Vision_Nocturna and "windows" is the section. The special field has neither section nor key
    // in its definition, so only its name can match.
    struct Caso {
        const char* busqueda;
        bool general, especial;
    } casos[] = {{"", true, true},          {"night", true, false}, {"windows", true, false},
                 {"nocturna", true, false}, {"lang", false, true},  {"zzz", false, false}};
    for (const Caso& c : casos) {
        EXPECT_EQ(p->Campo(0)->Filtra(c.busqueda), c.general) << c.busqueda;
        EXPECT_EQ(p->Campo(1)->Filtra(c.busqueda), c.especial) << c.busqueda;
        // Mostrar takes no search text: it repeats the answer of the last Filtra on the same
        // field, so the order of these calls matters.
        EXPECT_EQ(p->Campo(0)->Mostrar(nullptr), c.general);
    }
}

TEST(OptionFields, UnboundSettingReadsEmptyAndChangesNothing) {
    auto p = Pagina(R"(<TConfigManager><Property name="x" type="5" c1="Nowhere" c2="Nothing"/></TConfigManager>)");
    // A definition that names an unknown setting does not make the page fail; the field exists,
    // reads as an empty text and refuses to be changed.
    TValCampo v = Valor(*p, 0);
    EXPECT_TRUE(v.texto.IsEmpty());
    EXPECT_FALSE(Cambia(*p, 0, 0, "text"));
}

// ---- Special kinds ----

class OptionSpecial : public test_support::TempFolderTest {
protected:
    // The test's folder stands for the program's folder until the guard goes.
    struct CarpetaDelPrograma {
        // The old folder is saved in the initialiser, before the body replaces it. Being a guard,
        // it also restores the folder when an ASSERT leaves the test early.
        explicit CarpetaDelPrograma(const std::string& programa) : antes(TCarpetasConocidas::Ret_Path_Exe().c_str()) {
            TCarpetasConocidas::Set_this_Path_Exe(programa.c_str());
        }
        // The setter takes a program's path and keeps its folder: the folder read before is given a name.
        ~CarpetaDelPrograma() { TCarpetasConocidas::Set_this_Path_Exe((antes + "/program").c_str()); }
        std::string antes;
    };
};

TEST_F(OptionSpecial, FolderListRefusesMissingFoldersAndShowsOneMore) {
    // The text and the parsed list are two things: after assigning the text directly, Parse has to
    // run or the list would still hold the old folders.
    Config().Maps2.texto = "";
    Config().Maps2.Parse(true);
    auto p = Pagina(R"(<TConfigManager><Property name="f1" extype="281" aux="1"/>
        <Property name="f2" extype="282" aux="1"/></TConfigManager>)");
    const std::string uno = folder.MakeFolder("uno"), dos = folder.MakeFolder("dos");
    EXPECT_EQ(Entradas(*p).size(), 1u); // no folder yet: the second is not offered
    DString error;
    const std::string falta = P("missing");
    EXPECT_FALSE(Cambia(*p, 0, 0, falta.c_str(), &error));
    // A refused folder gives an error that names it, and the list stays as it was.
    EXPECT_EQ(std::string(error.c_str()), "Folder does not exist: " + falta);
    EXPECT_EQ(Config().Maps2.Numero(), 0);
    ASSERT_TRUE(Cambia(*p, 0, 0, uno.c_str()));
    EXPECT_EQ(Entradas(*p).size(), 2u);
    // The second entry is shown but still empty, so there is nothing to delete until a folder is
    // stored in it.
    EXPECT_FALSE(p->PropiedadDeleteable(p->Campo(1)->campo));
    ASSERT_TRUE(Cambia(*p, 1, 0, dos.c_str()));
    EXPECT_TRUE(p->PropiedadDeleteable(p->Campo(1)->campo));
    EXPECT_EQ(std::string(Config().Maps2.texto.c_str()), uno + ";" + dos);
    ASSERT_TRUE(Cambia(*p, 1, 0, "")); // clearing the second drops it
    EXPECT_EQ(std::string(Config().Maps2.texto.c_str()), uno);
    Config().Maps2.texto = "";
    Config().Maps2.Parse(true);
}

// The 3D model of the replay's position is chosen among the models of the program folder.
TEST_F(OptionSpecial, TheReplaysThreeDModelIsChosenAmongTheProgramsModels) {
    test_support::Spit(P("TrianguloNav_3.3di"), "model");
    // The upper-case extension checks that models are recognised whatever the case of their
    // extension.
    test_support::Spit(P("Arrow.3DI"), "model");
    test_support::Spit(P("notes.txt"), "not a model");
    // No file called "program" is created: only the folder part of this path is used.
    const CarpetaDelPrograma programa(P("program"));
    auto p = Pagina(R"(<TConfigManager><Property name="model" extype="59"/></TConfigManager>)");
    std::vector<std::string> textos = TextosDeLista(*p, 0);
    // Sorted so that the test does not depend on the order in which the folder is read.
    std::sort(textos.begin(), textos.end());
    EXPECT_EQ(textos, (std::vector<std::string>{"Arrow.3DI", "TrianguloNav_3.3di"}));
    ASSERT_TRUE(Cambia(*p, 0, 0, (dir + "/Arrow.3DI").c_str()));
    EXPECT_STREQ(Config().Nom_3DIcon_MovingMap_Anim.c_str(), "Arrow.3DI") << "stored without its folder";
}

// The skin is chosen among the skins the program ships as it loads them: its skin folders and packs, a folder
// that a pack of its name stands for left out; each by the title its skin.xml gives, stored by its name. Only
// packs were looked for, so the program's own skin folders left a blank text box where the choice belongs.
TEST_F(OptionSpecial, TheSkinIsChosenAmongTheShippedSkinsByTitleAndStoredByName) {
    const std::string skins = folder.MakeFolder("symbols/skins");
    // "notaskin" gets no skin.xml below, which is why it must not be offered.
    for (const char* carpeta : {"alpine", "default", "packed", "plain", "notaskin"})
        folder.MakeFolder((std::string("symbols/skins/") + carpeta).c_str());
    Spit(skins + "/alpine/skin.xml", R"(<skin version="3" title="Alpine"/>)");
    Spit(skins + "/default/skin.xml", R"(<skin title="Standard"/>)");
    Spit(skins + "/packed/skin.xml", R"(<skin title="Unpacked"/>)");
    Spit(skins + "/plain/skin.xml", "<skin/>");
    // "packed" now exists both as a folder and as a pack. The pack stands for it, so the title
    // "Unpacked" must not appear.
    Spit(skins + "/packed.qskin", "a pack");
    Spit(skins + "/readme.txt", "not a skin");
    const CarpetaDelPrograma programa(P("program"));
    const std::string guardado = Config().UISkin_Name2.c_str();
    Config().UISkin_Name2 = "";
    auto p = Pagina(R"(<TConfigManager><Property name="skin" extype="116"/></TConfigManager>)");
    // Titles come from skin.xml. "plain" has a skin.xml without a title and is shown by its
    // folder's name, and the pack is shown by its file name.
    EXPECT_EQ(TextosDeLista(*p, 0), (std::vector<std::string>{"Alpine", "Standard", "packed.qskin", "plain"}));
    EXPECT_STREQ(Valor(*p, 0).texto.c_str(), "Standard") << "no skin set: the one the program falls back to";
    ASSERT_TRUE(Cambia(*p, 0, 0, "Alpine"));
    EXPECT_STREQ(Config().UISkin_Name2.c_str(), "alpine");
    const TValCampo v = Valor(*p, 0);
    EXPECT_STREQ(v.texto.c_str(), "Alpine");
    // The number that goes with the text is 0, the place of "Alpine" in the list above.
    EXPECT_EQ(v.valor, 0);
    Config().UISkin_Name2 = guardado.c_str();
}

TEST_F(OptionSpecial, PortChoicesComeFromTheDeviceFolder) {
    int maestro = -1, esclavo = -1;
    char nombre[256] = {};
    // A pseudo-terminal stands for a serial port, so the test needs no hardware. openpty writes
    // the path of the slave side into nombre.
    ASSERT_EQ(openpty(&maestro, &esclavo, nombre, nullptr, nullptr), 0);
    // The link gives the terminal a serial device's name inside the test's folder, and the choices
    // show this name and not the terminal's own path.
    std::filesystem::create_symlink(nombre, P("ttyUSB0"));
    // From here on devices are looked for in the test's folder; the empty text at the end undoes
    // it.
    orvan_platform::SetSerialDeviceFolder(dir.c_str());
    Config().Dispositivos_Puertos = "";
    auto p = Pagina(R"(<TConfigManager><Property name="port" extype="24" aux="3"/></TConfigManager>)");
    VectorP<TValCampo> lista(10, 10, true);
    ASSERT_TRUE(p->Get_Lista_Campo(nullptr, p->Campo(0)->campo, lista));
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_EQ(lista[0]->valor, 0);
    EXPECT_EQ(std::string(lista[0]->texto.c_str()), P("ttyUSB0"));
    ASSERT_TRUE(Cambia(*p, 0, 0, lista[0]->texto.c_str()));
    // aux="3" selects the port that is changed, and the choice is stored as a number, here 0, with
    // the device's path kept beside it.
    EXPECT_EQ(Config().GetComPort(3)->puerto, 0);
    EXPECT_EQ(std::string(Config().DescripcionPuerto.c_str()), P("ttyUSB0"));
    EXPECT_EQ(std::string(Valor(*p, 0).texto.c_str()), P("ttyUSB0"));
    orvan_platform::SetSerialDeviceFolder("");
    Config().Dispositivos_Puertos = "";
    // Both ends stay open until the port is no longer used: once the master is closed, the slave
    // behaves as a terminal that has hung up.
    close(maestro);
    close(esclavo);
}

TEST(OptionSpecialKinds, IgcNameIsCleanedBeforeTheExample) {
    auto p = Pagina(R"(<TConfigManager><Property name="igc" extype="56"/></TConfigManager>)");
    // Only plain letters and digits stay, at most four of them, and names shorter than three are
    // filled up with Y: "a-b" becomes "ab" and then "abY", "X(1)_2" becomes "X12", and the two
    // bytes above 127 vanish from the last one, leaving "QZ" and then "QZY".
    struct Caso {
        const char* antes;
        const char* despues;
    } casos[] = {{"ab", "abY"},      {"a-b", "abY"},    {"", "YYY"},
                 {"ABCDEF", "ABCD"}, {"X(1)_2", "X12"}, {"Q\xAA\xB7Z", "QZY"}};
    for (const Caso& c : casos) {
        Config().Default_IGC_Name = c.antes;
        // The result is not used: reading the value is what cleans the name, and the cleaned name
        // is written back to the settings.
        Valor(*p, 0);
        EXPECT_STREQ(Config().Default_IGC_Name.c_str(), c.despues) << c.antes;
    }
    EXPECT_EQ(p->Campo_Global_Editable(p->Campo(0)->campo), 0);
}

// Only shown: the waypoints' font keeps its face whatever is typed, so its face name is no box to type in.
TEST(OptionSpecialKinds, TheWaypointsFontIsShownNotEdited) {
    auto p = Pagina(R"(<TConfigManager><Property name="font" extype="54"/></TConfigManager>)");
    EXPECT_EQ(p->Campo_Global_Editable(p->Campo(0)->campo), 0);
    EXPECT_FALSE(std::string(Valor(*p, 0).texto.c_str()).empty()) << "the face name";
}

TEST(OptionSpecialKinds, DatumChoiceIsRecordedAsRecent) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    // The test chooses the datum with index 1, so the table needs at least two.
    ASSERT_GE(ListaDatums().Numero(), 2);
    auto p = Pagina(R"(<TConfigManager><Property name="d" extype="30"/></TConfigManager>)");
    const DString nombre = DatumPorIndice(1).nombre;
    ASSERT_TRUE(Cambia(*p, 0, 0, nombre.c_str()));
    EXPECT_EQ(int(Config().DatumDisplay), 1);
    // The choice goes to the front of the recent ones.
    EXPECT_STREQ(Config().Recent_Datums.Item(0).c_str(), nombre.c_str());
    TValCampo v = Valor(*p, 0);
    EXPECT_EQ(v.valor, 1);
    DString error;
    // The separator is offered in the list as a text but is no datum, so choosing it must fail and
    // leave the current datum in place.
    EXPECT_FALSE(Cambia(*p, 0, 0, "-----------", &error)); // the separator of the recent ones
    EXPECT_EQ(int(Config().DatumDisplay), 1);
    Config().DatumDisplay = 0;
}

TEST(OptionSpecialKinds, SummerTimeSwitchLeavesTheHostZoneAlone) {
    test_support::ScopedEnv tz("TZ", std::string("Europe/Madrid"));
    auto p = Pagina(R"(<TConfigManager><Property name="s" extype="46"/></TConfigManager>)");
    const bool antes = Config().TimeZoneAutoSummer;
    // The switch is turned to the opposite of its current state, so the change is a real one
    // whatever the setting was before.
    ASSERT_TRUE(Cambia(*p, 0, antes ? 0 : 1, ""));
    EXPECT_EQ(bool(Config().TimeZoneAutoSummer), !antes);
    EXPECT_STREQ(getenv("TZ"), "Europe/Madrid");
    // Turned back through the same field; this only restores the setting, so its answer is not
    // checked.
    Cambia(*p, 0, antes ? 1 : 0, "");
}

TEST(OptionSpecialKinds, LoginsAreShownAndLoggedOutThroughTheViewer) {
    TServiciosPrueba s;
    auto p = Pagina(
        R"(<TConfigManager><Property name="l" extype="112"/><Property name="m" extype="113"/></TConfigManager>)");
    DString h980("{H980}");
    // The expected text is taken from the language table too, so the test holds whatever language
    // is loaded.
    IdiomaGPS().Sustituye_Id_Idioma(h980);
    EXPECT_STREQ(Valor(*p, 0).texto.c_str(), h980.c_str());
    EXPECT_FALSE(p->PropiedadDeleteable(p->Campo(0)->campo));
    s.usuario = "me@example.org";
    EXPECT_STREQ(Valor(*p, 0).texto.c_str(), "me@example.org");
    EXPECT_TRUE(p->PropiedadDeleteable(p->Campo(0)->campo));
    // Storing an empty text is how a login is given up. The settings are not touched by the test
    // here; the viewer receives a command naming the service.
    EXPECT_TRUE(Cambia(*p, 0, 0, ""));
    EXPECT_TRUE(Cambia(*p, 1, 0, ""));
    // Two fields were cleared but a single command was sent: clearing the one without a login
    // succeeds and does nothing.
    EXPECT_EQ(s.comandas, "3067:Dropbox;");
}

TEST(OptionSpecialKinds, SyncDevicesAreFilledOneAfterAnother) {
    Config().TrackLog_SyncDevices = "";
    auto p = Pagina(R"(<TConfigManager><Property name="a" extype="301"/><Property name="b" extype="302"/>
        <Property name="c" extype="303"/></TConfigManager>)");
    // With no devices stored, only the first free place is offered.
    EXPECT_EQ(Entradas(*p).size(), 1u);
    ASSERT_TRUE(Cambia(*p, 0, 0, "dev1"));
    ASSERT_TRUE(Cambia(*p, 2, 0, "dev2")); // beyond the end: appended
    EXPECT_STREQ(Config().TrackLog_SyncDevices.c_str(), "dev1;dev2");
    // Two places are filled and the next free one follows them, hence three.
    EXPECT_EQ(Entradas(*p).size(), 3u);
    Config().TrackLog_SyncDevices = "";
}

TEST(OptionSpecialKinds, FieldListsShowNamesAndNameTheirSettings) {
    auto p = Pagina(R"(<TConfigManager><Property name="w" extype="107"/></TConfigManager>)");
    Config().Campos_Resumen_Waypoint = "743,713";
    DString a, b;
    Nombre_Campo(TEnumCampo(743), a);
    Nombre_Campo(TEnumCampo(713), b);
    // The setting holds field numbers; the value shown has their names in the same order, with a
    // comma between them.
    EXPECT_EQ(std::string(Valor(*p, 0).texto.c_str()), std::string(a.c_str()) + "," + b.c_str());
    TstringConfig *lista = nullptr, *seleccion = nullptr;
    ASSERT_TRUE(p->Get_DataField_List(p->Campo(0)->campo, &lista, &seleccion));
    // The addresses are compared, not the texts: the caller gets the settings themselves and can
    // change them through these pointers.
    EXPECT_EQ(lista, &Config().Fields_List_Waypoint);
    EXPECT_EQ(seleccion, &Config().Campos_Resumen_Waypoint);
}

TEST(OptionSpecialKinds, UnknownKindAnswersNothing) {
    // Built directly because a page refuses an unknown kind while it is read, so such a field
    // could not be obtained from a definition.
    TCampoConfigRaro raro(9999, 0, "x", CAMPO_NINGUNO, nullptr);
    TValCampo v;
    DString e;
    VectorP<TValCampo> lista(10, 10, true);
    EXPECT_FALSE(raro.GetValor(v, false));
    EXPECT_FALSE(raro.SetValor(v, e));
    EXPECT_FALSE(raro.GetLista(lista));
}

// ---- Actions and sections ----

TEST(OptionPages, ActionsReachTheViewer) {
    TServiciosPrueba s;
    // Pagina builds a plain page, and the restart request is a member of the main one, so the tree
    // is read by hand here.
    TConfigManagerMain raiz(nullptr);
    s.raiz = &raiz;
    TItemXML xml;
    TParserXML parser;
    ASSERT_TRUE(parser.Lee_String(R"(<TConfigManager>
        <Property name="g" type="4" c1="Mapa" c2="MapsMaxNumber" auxparam="restartGPS"/>
        <Property name="s" type="4" c1="Mapa" c2="MapsMaxNumber" c3="s" auxparam="x restartSW"/>
        <Property name="c" extype="103"/></TConfigManager>)",
                                  xml, nullptr));
    ASSERT_TRUE(raiz.Lee_Elemento(xml));
    EXPECT_TRUE(Cambia(raiz, 0, 4, ""));
    EXPECT_TRUE(raiz.reinicio_gps);
    EXPECT_EQ(s.avisos, 0);
    // The action is found among other words of auxparam, here after "x".
    EXPECT_TRUE(Cambia(raiz, 1, 5, ""));
    EXPECT_EQ(s.avisos, 1);
    // This field stores no setting: changing it sends command 711 with an empty argument.
    EXPECT_TRUE(Cambia(raiz, 2, -1, ""));
    EXPECT_EQ(s.comandas, "711:;");
    DString error;
    // An identifier that belongs to none of the page's fields is refused.
    EXPECT_FALSE(raiz.Modifica_Campo_Global2(TEnumCampo(123456), TValCampo(), error));
}

TEST(OptionPages, SectionIsFoundDepthFirstAndDetached) {
    TElementoRaiz visor;
    auto raiz = std::make_unique<TConfigManagerMain>(&visor);
    TItemXML xml;
    TParserXML parser;
    ASSERT_TRUE(parser.Lee_String(R"(<TConfigManager>
        <TConfigManager name="A"><TConfigManager name="GPS" id="deep"/></TConfigManager>
        <TConfigManager name="GPS" id="shallow" upok="1"/>
    </TConfigManager>)",
                                  xml, nullptr));
    ASSERT_TRUE(raiz->Lee_Elemento(xml));
    // Checked before the search, because finding the section cuts its link to the parent and
    // changes this answer.
    EXPECT_TRUE(raiz->Pagina(0)->Pagina(0)->PropsGotoParentOk());
    // Two pages are called GPS. The one inside "A" is found first, because the contents of "A" are
    // searched before the page that follows "A".
    TConfigManager* s = raiz->Busca_Seccion("GPS");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->id.c_str(), "deep");
    EXPECT_EQ(s->GetPadre(), nullptr);
    EXPECT_FALSE(s->upok);
    EXPECT_FALSE(s->PropsGotoParentOk());
    EXPECT_TRUE(raiz->Busca_Elemento_GPS(s)); // still owned by the tree
    // Names are compared with their case, and a name that is not found gives null.
    EXPECT_EQ(raiz->Busca_Seccion("gps"), nullptr);
    EXPECT_EQ(raiz->Busca_Seccion("nothing"), nullptr);
    raiz.reset(); // the detached section dies with the tree, quietly
}

// A page titled by a language text is opened by the identifier the program knows it by, and its entry in
// the parent page reads as its title.
TEST(OptionPages, APageTitledInTheUsersLanguageIsFoundByItsIdentifier) {
    TElementoRaiz visor;
    auto raiz = std::make_unique<TConfigManagerMain>(&visor);
    TItemXML xml;
    TParserXML parser;
    ASSERT_TRUE(parser.Lee_String(R"(<TConfigManager>
        <TConfigManager name="Display"><TConfigManager id="audio" name="Sound"/></TConfigManager>
    </TConfigManager>)",
                                  xml, nullptr));
    ASSERT_TRUE(raiz->Lee_Elemento(xml));
    // The sub-page has an identifier of its own, under which the parent page lists it; it is taken
    // now, while the page still hangs from its parent.
    const TEnumCampo entrada = raiz->Pagina(0)->Pagina(0)->campo;
    DString titulo;
    Nombre_Campo(entrada, titulo, 0);
    EXPECT_STREQ(titulo.c_str(), "Sound");
    // The page is found by its id although its name differs, whereas the GPS pages of the previous
    // test were found by name: the search accepts either.
    TConfigManager* s = raiz->Busca_Seccion("audio");
    ASSERT_NE(s, nullptr);
    DString nombre;
    s->Nom__Elemento(nombre);
    EXPECT_STREQ(nombre.c_str(), "Sound");
}

TEST(OptionPages, LanguagePageHasOneLanguageField) {
    Borra_Campos_Registrados(); // the field's name is the one it is first registered with
    TConfigManager p(nullptr, nullptr);
    p.Crea_Seleccion_Idioma();
    ASSERT_EQ(p.NumCampos(), 1);
    auto* raro = dynamic_cast<TCampoConfigRaro*>(p.Campo(0));
    ASSERT_NE(raro, nullptr);
    // The same kind that a definition asks for with extype="31".
    EXPECT_EQ(raro->tipo, 31);
    DString nombre, e1("{E1}");
    Nombre_Campo(raro->campo, nombre);
    EXPECT_STREQ(nombre.c_str(), "Select Language");
    IdiomaGPS().Sustituye_Id_Idioma(e1);
    p.Nom__Elemento(nombre);
    // The page's title comes from the language table, while its field is registered with a fixed
    // English name.
    EXPECT_STREQ(nombre.c_str(), e1.c_str());
    EXPECT_TRUE(p.upok);
}

// ---- Bad input ----

class OptionFiles : public test_support::TempFolderTest {
protected:
    // The page reads the file that its own name points to, so the name has to be set before
    // LeeXML. The same file name serves for each case.
    bool Lee(const std::string& contenido, DString& error, TConfigManager& p) {
        Spit(P("options.qxml"), contenido);
        p.SetNombre(P("options.qxml").c_str());
        return p.LeeXML(error);
    }
};

TEST_F(OptionFiles, DamagedOrLyingFilesAreRefusedWhole) {
    // Well-formed but nested 10000 deep: the parser has to refuse it with its own error.
    std::string profundo;
    for (int i = 0; i < 10000; ++i)
        profundo += "<TConfigManager>";
    for (int i = 0; i < 10000; ++i)
        profundo += "</TConfigManager>";
    // Placed before the faulty part in most cases, so that a field and a sub-page have already
    // been read when the error turns up. The zero counts below then show that they are dropped
    // again.
    const std::string bueno = R"(<Property name="ok" type="4" c1="Mapa" c2="Escala"/><TConfigManager name="sub"/>)";
    struct Caso {
        std::string nombre, contenido;
        bool error_propio; // "Error reading xml options" rather than the parser's text
    } casos[] = {
        {"not xml", "this is not xml <<<", false},
        {"empty", "", false},
        {"wrong root", "<Options>" + bueno + "</Options>", true},
        {"deep", profundo, false},
        {"unknown type", "<TConfigManager>" + bueno + R"(<Property type="99" c1="a" c2="b"/></TConfigManager>)", true},
        {"unknown kind", "<TConfigManager>" + bueno + R"(<Property extype="7777"/></TConfigManager>)", true},
        {"mag range",
         "<TConfigManager>" + bueno + R"(<Property type="4" c1="a" c2="b" mag="100000"/></TConfigManager>)", true},
        {"negative mag", "<TConfigManager>" + bueno + R"(<Property type="4" c1="a" c2="b" mag="-3"/></TConfigManager>)",
         true},
        {"text number", "<TConfigManager>" + bueno + R"(<Property type="four" c1="a" c2="b"/></TConfigManager>)", true},
        {"value id",
         "<TConfigManager>" + bueno +
             R"(<Property type="4" c1="a" c2="b"><Value id="one" Text="x"/></Property></TConfigManager>)",
         true},
        {"nested bad",
         "<TConfigManager>" + bueno + R"(<TConfigManager><Property extype="-1"/></TConfigManager>)" +
             "</TConfigManager>",
         true},
    };
    for (const Caso& c : casos) {
        // A new page for each case, so nothing left from an earlier one can influence the counts.
        TConfigManager p(nullptr, nullptr);
        DString error;
        EXPECT_FALSE(Lee(c.contenido, error, p)) << c.nombre;
        EXPECT_FALSE(error.IsEmpty()) << c.nombre;
        // The parser's own texts are not fixed here; for those cases it is enough that there is
        // one.
        if (c.error_propio) {
            EXPECT_STREQ(error.c_str(), TConfigManager::kErrorLectura) << c.nombre;
        }
        EXPECT_EQ(p.NumCampos(), 0) << c.nombre;
        EXPECT_EQ(p.NumPaginas(), 0) << c.nombre;
        EXPECT_TRUE(p.Orden().empty()) << c.nombre;
    }
    TConfigManager p(nullptr, nullptr);
    DString error;
    // The good part alone is accepted, so the refusals above come from what was added to it.
    EXPECT_TRUE(Lee("<TConfigManager>" + bueno + "</TConfigManager>", error, p)) << error.c_str();
    EXPECT_EQ(p.NumCampos(), 1);
    p.SetNombre(P("missing.qxml").c_str());
    EXPECT_FALSE(p.LeeXML(error));
    // A failed read also empties a page that had been read well before: the field counted above is
    // gone.
    EXPECT_EQ(p.NumCampos(), 0);
}

} // namespace
