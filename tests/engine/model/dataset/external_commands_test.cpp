// The external interface's queries that the data set answers: a table of query texts and replies,
// the fleet's and the device variant's share, and bad texts that must answer without changing anything.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/geodesy/datum_table.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_root.h"
#include "model/fields/field_values.h"
#include "test_support/temp_folder.h"
#include "waypoints/waypoints.h"

namespace {

// A mobile that keeps the icon it is given.
class TMovilPrueba : public TElementoGPS {
public:
    TMovilPrueba() : TElementoGPS(OBJ_SINGLETON, nullptr) {}
    // Field 903 is the one field this mobile takes; for others it returns false and keeps its
    // icon. The text is copied into a std::string, so a test can still read it after the command's
    // own text is gone.
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString&) override {
        if (int(campo) != 903) return false;
        icono = valor.texto.c_str();
        return true;
    }
    std::string icono;
};

// A fleet going at 10 m/s that answers the fleet's own queries with what it was asked, with one mobile
// named "Bus".
class TFlotaPrueba : public TControlFlotaBase {
public:
    using TControlFlotaBase::TControlFlotaBase;
    // The match is exact, so "Car" or "bus" gives null. The mobile is a member of the fleet, so
    // the returned pointer is valid as long as the fleet is and must not be deleted; the
    // const_cast is needed because the lookup is const but its result is not.
    TElementoGPS* MovilPorNombre(const char* nombre) const override {
        return std::string(nombre) == "Bus" ? const_cast<TMovilPrueba*>(&movil) : nullptr;
    }
    TMovilPrueba movil;
    // Field 99 gives the speed in m/s, from which the data set makes its answer to query "b": 10.0
    // here is read there as 36.
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) override {
        if (int(campo) != 99) return false;
        valor.SetDouble(velocidad);
        return true;
    }
    // Echoing the whole text behind a prefix shows both that a query was handed to the fleet and
    // that it arrived uncut, with its command number and commas.
    bool ApiQuery(const char* consulta, DString& respuesta) override {
        respuesta = "fleet:";
        respuesta += consulta;
        return true;
    }
    double velocidad = 10.0;
};

// The data set under test with its repainting switched off. It counts the rectangle updates and
// knows one command word of its own, which shows where a derived data set's commands come in.
class TDatosPrueba : public TDatos_Orvandal {
public:
    explicit TDatosPrueba(TElementoGPS* padre) : TDatos_Orvandal(padre) {}
    int Actu_Rect_Datos(int, int) override {
        ++rectangulos;
        return 0;
    }
    int rectangulos = 0;
    void Repinta(int, int) override {}
    void Repinta2(int, int) override {}
    // Returning false leaves the word unanswered, and the data set then replies "Error:Wrong
    // command"; true makes the text set here the reply.
    bool EjecutaComandoApiExtra(const char* comando, DString& respuesta) override {
        if (std::string(comando) != "extra") return false;
        respuesta = "mine";
        return true;
    }
};

// The data set with the test fleet; the registered fleet maker is put back once it is built.
struct ConFlota {
    // The initialiser reads the current maker before the body replaces it. Reading it after the
    // registration would save the test maker, and the destructor would then restore the wrong one.
    ConFlota() : antes(CreadorVecino(TVecinoDatos::Flota)) {
        RegistraCreadorVecino(TVecinoDatos::Flota, [](TElementoGPS* padre, TDatos_Orvandal* d) -> TElementoGPS* {
            return new TFlotaPrueba(padre, d);
        });
    }
    ~ConFlota() { RegistraCreadorVecino(TVecinoDatos::Flota, antes); }
    TCreadorVecino antes;
};

// Builds a data set around the test fleet for each test. The test maker is registered just while
// the members are constructed, and the fixture's constructor body then takes it out again.
class ExternalQueries : public ::testing::Test {
protected:
    ExternalQueries() {
        // The members are already built when this body runs, so the data set has its test fleet
        // and the previous maker can return before a test starts.
        registro.reset();
        Carga_Tabla_Datums();
    }
    TBalizasBase& Lista() { return *static_cast<TBalizasBase*>(datos.GetBalizasActual()); }
    // One waypoint of the current list in the interface's form.
    std::string Baliza(int i) { return Pide(("5," + std::to_string(i)).c_str()); }
    // The reply starts as "stale", so a query that leaves it untouched is noticed. The returned
    // pointer must be the reply's own buffer, not some other string with the same text.
    std::string Pide(const char* consulta) {
        DString respuesta = "stale";
        const char* r = datos.EjecutaComandoApi(consulta, respuesta);
        EXPECT_EQ(r, respuesta.c_str());
        return respuesta.c_str();
    }
    // The unchecked cast relies on the fleet coming from the test maker; the first test below
    // confirms that with a dynamic_cast.
    TFlotaPrueba& Flota() { return static_cast<TFlotaPrueba&>(datos.Flota()); }

    // The declaration order matters: the maker must be registered before the data set is
    // constructed, and the root must exist before its address is passed on. Destruction runs the
    // other way, so the data set goes before its root.
    std::unique_ptr<ConFlota> registro = std::make_unique<ConFlota>();
    TElementoRaiz raiz;
    TDatosPrueba datos{&raiz};
};

// The word before the first comma must match as a whole: "0,ignored" is command 0, while "00" and
// ",0" are errors. Words the data set doesn't answer itself go to the fleet ("2", "8") or to the
// derived class ("extra").
TEST_F(ExternalQueries, EachCommandWordAnswersAsTheTableSays) {
    ASSERT_NE(dynamic_cast<TFlotaPrueba*>(&datos.Flota()), nullptr);
    auto* lista = static_cast<TBalizasBase*>(datos.GetBalizasActual());
    ASSERT_NE(lista, nullptr);
    // Three waypoints make query "4" answer 3, and the count after the table shows that no query
    // added or removed one.
    for (int i = 0; i < 3; ++i)
        lista->Inserta(new TBaliza, -1, false);
    struct Caso {
        const char* consulta;
        const char* respuesta;
    } casos[] = {
        {"0", "hello world!"},
        {"0,ignored", "hello world!"},
        {"4", "3"},
        {"a", "-1"},
        {"b", "36"},
        {"2,x,y", "fleet:2,x,y"},
        {"8", "fleet:8"},
        {"extra", "mine"},
        {"nonsense", "Error:Wrong command"},
        {"", "Error:Wrong command"},
        {",0", "Error:Wrong command"},
        {"00", "Error:Wrong command"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Pide(c.consulta), c.respuesta) << c.consulta;
    EXPECT_EQ(lista->Count(), 3);
}

// The speed is multiplied by 3.6 and cut, not rounded: 0.5 m/s is 1.8 and reads as "1", and -10
// gives "-36". NaN and 1e300 don't fit an integer, so they read as "0".
TEST_F(ExternalQueries, SpeedsTheFleetCannotStateReadAsZero) {
    struct Caso {
        double velocidad;
        const char* respuesta;
    } casos[] = {{0.5, "1"}, {-10.0, "-36"}, {std::nan(""), "0"}, {1e300, "0"}};
    for (const Caso& c : casos) {
        Flota().velocidad = c.velocidad;
        EXPECT_EQ(Pide("b"), c.respuesta) << c.velocidad;
    }
}

TEST_F(ExternalQueries, BadQueryTextsAnswerAnErrorAndChangeNothing) {
    // A very long run of separators has an empty first word, so it is a wrong command like the
    // null text; placed after a "0" it is just ignored arguments.
    const std::string comas(100000, ',');
    EXPECT_EQ(Pide(comas.c_str()), "Error:Wrong command");
    EXPECT_EQ(Pide(nullptr), "Error:Wrong command");
    EXPECT_EQ(Pide(("0" + comas).c_str()), "hello world!");
    EXPECT_EQ(Pide("4"), "0");
}

// What the message box was asked to show.
struct TCaja {
    std::string texto, titulo;
    uint32_t estilo = 0;
    int valor = 0;
    int veces = 0;
};

int Caja(void* contexto, const char* texto, const char* titulo, uint32_t estilo, int valor, TCallbackOrvan*) {
    // The new record is built from the old count before the assignment, so the texts are replaced
    // while the number of calls keeps growing.
    auto* c = static_cast<TCaja*>(contexto);
    *c = {texto, titulo, estilo, valor, c->veces + 1};
    return 1;
}

// The word before the first bar is skipped; text, title, style and value follow. Numbers that
// can't be read become 0, as does a value too large for an int, while the style also accepts
// hexadecimal: "0x10" is 16.
TEST_F(ExternalQueries, MessageBoxCommandTakesItsWordsAndMissingOnesAreEmptyOrZero) {
    struct Caso {
        const char* argumento;
        const char* texto;
        const char* titulo;
        uint32_t estilo;
        int valor;
    } casos[] = {
        {"x|Hello|Title|4|7", "Hello", "Title", 4, 7},
        {"x|Only", "Only", "", 0, 0},
        {"", "", "", 0, 0},
        {"x|t|c|abc|-3", "t", "c", 0, -3},
        {"x|t|c|0x10|99999999999999999999", "t", "c", 16, 0},
        {"|||||", "", "", 0, 0},
    };
    for (const Caso& c : casos) {
        // Each case registers a box of its own before the command runs, because the previous one
        // has left its scope by then. A fresh box also makes the expected count 1 each time.
        TCaja caja;
        datos.SetCallbackMessageBox(Caja, &caja);
        datos.Ejecuta_Comando_Externo(18, c.argumento);
        EXPECT_EQ(caja.veces, 1) << c.argumento;
        EXPECT_EQ(caja.texto, c.texto) << c.argumento;
        EXPECT_EQ(caja.titulo, c.titulo) << c.argumento;
        EXPECT_EQ(caja.estilo, c.estilo) << c.argumento;
        EXPECT_EQ(caja.valor, c.valor) << c.argumento;
    }
}

TEST_F(ExternalQueries, CloseCommandAsksTheWindowHookAndOtherNumbersDoNothing) {
    TCaja caja;
    datos.SetCallbackMessageBox(Caja, &caja);
    datos.Ejecuta_Comando_Externo(25, nullptr); // no hook yet: nothing
    int cierres = 0;
    // The lambda captures nothing, so it can serve as a plain function pointer; the counter
    // reaches it through the context argument.
    datos.SetCallbackCierraVentana([](void* c) { ++*static_cast<int*>(c); }, &cierres);
    // The numbers include the neighbours of 18 and 25, a negative and a large one, all with a
    // valid message box text, so a command matched too loosely would show in one of the two
    // counters.
    for (int numero : {0, 17, 19, 24, 26, -1, 100000})
        datos.Ejecuta_Comando_Externo(numero, "x|t|c|0|0");
    EXPECT_EQ(cierres, 0);
    EXPECT_EQ(caja.veces, 0);
    datos.Ejecuta_Comando_Externo(25, "anything");
    EXPECT_EQ(cierres, 1);
}

// The rows share one list and depend on their order. Longitude comes before latitude, and a new
// waypoint needs at least both, an altitude and a name. In "5,1099511627776" the index is 2 to the
// power 40, whose low 32 bits are zero; cut to an int it would wrongly pick waypoint 0.
TEST_F(ExternalQueries, WaypointQueriesReadAddAndDeleteInTheCurrentList) {
    struct Caso {
        const char* consulta;
        const char* respuesta;
        int cuantas; // waypoints in the list afterwards
    } casos[] = {
        {"5,0", "Error:Out of Range", 0},
        {"6,2.5,41.25,812.34,Peak,High point,Summit", "ok", 1},
        {"5,0", "2.50000000,41.25000000,812.3,Peak,High point,Summit", 1},
        {"6,-3.125,-10.5,0,Hut", "ok", 2},
        {"5,1", "-3.12500000,-10.50000000,0.0,Hut,,", 2},
        {"4", "2", 2},
        {"5,2", "Error:Out of Range", 2},
        {"5,-1", "Error:Out of Range", 2},
        {"5,1099511627776", "Error:Out of Range", 2},
        {"6,1,2,3", "Error:Wrong Parameters", 2},
        {"6", "Error:Wrong Parameters", 2},
        {"6,,,,", "Error:Wrong Parameters", 2},
        {"6,abc,2,3,X", "Error:Wrong Parameters", 2},
        {"6,nan,2,3,X", "Error:Wrong Parameters", 2},
        {"6,1,inf,3,X", "Error:Wrong Parameters", 2},
        {"6,181,2,3,X", "Error:Wrong Parameters", 2},
        {"6,1,2,nan,X", "ok", 3}, // an altitude that is no number reads as 0
        {"5,2", "1.00000000,2.00000000,0.0,X,,", 3},
        {"7,Nobody", "ok", 3},
        {"7,peak", "ok", 2}, // letter case ignored
        {"5,0", "-3.12500000,-10.50000000,0.0,Hut,,", 2},
        {"7,", "ok", 2},
    };
    // Coordinates agree within the resolution of a point word (1.7e-7 degree); the rest exactly.
    auto Coincide = [](const std::string& dada, const std::string& esperada) {
        // Replies without a comma are counts, "ok" or error texts, and these must match to the
        // letter.
        if (esperada.find(',') == std::string::npos) return dada == esperada;
        double lon1, lat1, lon2, lat2;
        char resto1[200] = "", resto2[200] = "";
        // Two coordinates are enough for a match because the rest may be missing; it then stays
        // the empty string it was set to. The width 199 leaves room for the terminator.
        if (sscanf(dada.c_str(), "%lf,%lf,%199[^\n]", &lon1, &lat1, resto1) < 2) return false;
        if (sscanf(esperada.c_str(), "%lf,%lf,%199[^\n]", &lon2, &lat2, resto2) < 2) return false;
        return std::fabs(lon1 - lon2) < 2e-7 && std::fabs(lat1 - lat2) < 2e-7 && std::string(resto1) == resto2;
    };
    for (const Caso& c : casos) {
        const std::string r = Pide(c.consulta);
        EXPECT_TRUE(Coincide(r, c.respuesta)) << c.consulta << " -> " << r;
        EXPECT_EQ(Lista().Count(), c.cuantas) << c.consulta;
    }
}

// The rows build on each other here too. Command 12 adds from name, description, longitude,
// latitude and altitude, with symbol and alarm radius optional; 16 moves a named waypoint and
// takes exactly four words; 13 deletes by name. A malformed command must leave the list as the row
// before left it.
TEST_F(ExternalQueries, WaypointCommandsAddDeleteAndMoveAndIgnoreMalformedWords) {
    struct Caso {
        int numero;
        const char* argumento;
        const char* despues; // the list as "name@lon/lat/alt" items, in order
    } casos[] = {
        {12, "A,desc,1.5,2.5,100,flag,250", "A@1.5/2.5/100"},
        {12, "B,,3,4,5", "A@1.5/2.5/100 B@3/4/5"},
        {12, "C,,3,4", "A@1.5/2.5/100 B@3/4/5"},     // too few words
        {12, "C,,x,4,5", "A@1.5/2.5/100 B@3/4/5"},   // no longitude
        {12, "C,,3,-91,5", "A@1.5/2.5/100 B@3/4/5"}, // latitude out of range
        {16, "B,7,8,9", "A@1.5/2.5/100 B@7/8/9"},
        {16, "B,7,8", "A@1.5/2.5/100 B@7/8/9"}, // not exactly four words
        {16, "B,7,8,9,10", "A@1.5/2.5/100 B@7/8/9"},
        {16, "Z,1,1,1", "A@1.5/2.5/100 B@7/8/9"}, // no such waypoint
        {16, "B,nan,8,9", "A@1.5/2.5/100 B@7/8/9"},
        {13, "Z", "A@1.5/2.5/100 B@7/8/9"},
        {13, "A", "B@7/8/9"},
        {13, "", "B@7/8/9"},
        {12, nullptr, "B@7/8/9"},
        {16, nullptr, "B@7/8/9"},
    };
    for (const Caso& c : casos) {
        datos.Ejecuta_Comando_Externo(c.numero, c.argumento);
        std::string lista;
        for (int i = 0; i < Lista().Count(); ++i) {
            const TBaliza* b = Lista().At(i);
            char item[128];
            // %g prints six significant digits, which hides the small rounding of stored
            // coordinates, so 1.5 compares as "1.5".
            snprintf(item, sizeof item, "%s%s@%g/%g/%g", i ? " " : "", b->GetSubString(TBaliza::kNombre).c_str(),
                     b->punto.Longitud(), b->punto.Latitud(), double(b->altitud));
            lista += item;
        }
        EXPECT_EQ(lista, c.despues) << c.numero << " " << (c.argumento ? c.argumento : "(null)");
    }
    // The table leaves just B, which was added with five words and so has no symbol. D is then
    // added with all seven and at 0/0, a valid position.
    EXPECT_STREQ(Lista().At(0)->GetSubString(TBaliza::kSimbolo).c_str(), "");
    datos.Ejecuta_Comando_Externo(12, "D,d,0,0,0,flag,250");
    const TBaliza* d = Lista().At(Lista().Count() - 1);
    EXPECT_STREQ(d->GetSubString(TBaliza::kSimbolo).c_str(), "flag");
    EXPECT_STREQ(d->GetSubString(TBaliza::kDescripcion).c_str(), "d");
    EXPECT_EQ(d->radio_alarma, 250);
    EXPECT_GT(datos.rectangulos, 0);
}

// The mobile keeps its icon from one case to the next, so the case that succeeds comes last;
// before it, an empty icon shows that the missing file, the unknown mobile and the missing word
// were each refused.
TEST_F(ExternalQueries, IconCommandGivesTheNamedMobileAnExistingIcon) {
    test_support::TempFolder carpeta;
    const std::string icono = carpeta.Path("bus.png");
    // The contents are not a picture, yet the last case takes the file: the command looks at
    // whether it exists, not at what is in it.
    test_support::Spit(icono, "not really a picture");
    struct Caso {
        std::string argumento;
        const char* icono;
    } casos[] = {
        {"Bus," + carpeta.Path("missing.png"), ""},
        {"Car," + icono, ""},
        {"Bus", ""},
        {"Bus," + icono, icono.c_str()},
    };
    for (const Caso& c : casos) {
        datos.Ejecuta_Comando_Externo(31, c.argumento.c_str());
        EXPECT_EQ(Flota().movil.icono, c.icono) << c.argumento;
    }
}

} // namespace
