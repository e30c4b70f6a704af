// The external interface's queries that the data set answers: a table of query texts and replies,
// the fleet's and the device variant's share, and bad texts that must answer without changing anything.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/data_set.h"
#include "model/element_root.h"
#include "model/field_values.h"
#include "waypoints/waypoints.h"

namespace {

// A fleet going at 10 m/s that answers the fleet's own queries with what it was asked.
class TFlotaPrueba : public TControlFlotaBase {
public:
    using TControlFlotaBase::TControlFlotaBase;
    // Only field 99 is answered; false for the rest leaves them to the caller.
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) override {
        if (int(campo) != 99) return false;
        valor.SetDouble(velocidad);
        return true;
    }
    // The whole query is echoed, so the table can show that its arguments arrive uncut. As this
    // accepts everything, an error reply to an unknown word shows that the fleet was not asked.
    bool ApiQuery(const char* consulta, DString& respuesta) override {
        respuesta = "fleet:";
        respuesta += consulta;
        return true;
    }
    double velocidad = 10.0;
};

class TDatosPrueba : public TDatos_Orvandal {
public:
    explicit TDatosPrueba(TElementoGPS* padre) : TDatos_Orvandal(padre) {}
    int Actu_Rect_Datos(int, int) override { return 0; }
    void Repinta(int, int) override {}
    void Repinta2(int, int) override {}
    // Matches the exact word only. Returning false lets the data set give its own error reply.
    bool EjecutaComandoApiExtra(const char* comando, DString& respuesta) override {
        if (std::string(comando) != "extra") return false;
        respuesta = "mine";
        return true;
    }
};

// The data set with the test fleet; the registered fleet maker is put back once it is built.
struct ConFlota {
    // The present maker is saved before the test one replaces it, so the destructor can put it
    // back.
    ConFlota() : antes(CreadorVecino(TVecinoDatos::Flota)) {
        RegistraCreadorVecino(TVecinoDatos::Flota, [](TElementoGPS* padre, TDatos_Orvandal* d) -> TElementoGPS* {
            return new TFlotaPrueba(padre, d);
        });
    }
    ~ConFlota() { RegistraCreadorVecino(TVecinoDatos::Flota, antes); }
    TCreadorVecino antes;
};

class ExternalQueries : public ::testing::Test {
protected:
    // Members are built before this body runs, so datos already has its test fleet when the former
    // maker is restored.
    ExternalQueries() { registro.reset(); }
    std::string Pide(const char* consulta) {
        // The reply starts with old text, so a query that left it alone would be noticed.
        DString respuesta = "stale";
        const char* r = datos.EjecutaComandoApi(consulta, respuesta);
        // Two char pointers are compared by address here: the returned text must be the reply's
        // own buffer.
        EXPECT_EQ(r, respuesta.c_str());
        return respuesta.c_str();
    }
    // The cast relies on the fleet having come from ConFlota's maker, which the first test checks
    // with a dynamic_cast.
    TFlotaPrueba& Flota() { return static_cast<TFlotaPrueba&>(datos.Flota()); }

    // Must stay the first member: members are built in declaration order, and the test maker has
    // to be registered before datos creates its fleet.
    std::unique_ptr<ConFlota> registro = std::make_unique<ConFlota>();
    TElementoRaiz raiz;
    TDatosPrueba datos{&raiz};
};

TEST_F(ExternalQueries, EachCommandWordAnswersAsTheTableSays) {
    ASSERT_NE(dynamic_cast<TFlotaPrueba*>(&datos.Flota()), nullptr);
    auto* lista = static_cast<TBalizasBase*>(datos.GetBalizasActual());
    ASSERT_NE(lista, nullptr);
    // Three waypoints, which query 4 has to count.
    for (int i = 0; i < 3; ++i)
        lista->Inserta(new TBaliza, -1, false);
    // The command word ends at the first comma and must match exactly: "0,ignored" is still 0, but
    // "00" is unknown and ",0" has an empty word.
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

TEST_F(ExternalQueries, SpeedsTheFleetCannotStateReadAsZero) {
    struct Caso {
        double velocidad;
        const char* respuesta;
    } casos[] = {{0.5, "1"}, {-10.0, "-36"}, {std::nan(""), "0"}, {1e300, "0"}};
    // The speed is multiplied by 3.6 and cut towards zero: 0.5 gives 1.8 and reads "1". NaN and
    // 1e300 fit no integer and read "0".
    for (const Caso& c : casos) {
        Flota().velocidad = c.velocidad;
        EXPECT_EQ(Pide("b"), c.respuesta) << c.velocidad;
    }
}

TEST_F(ExternalQueries, BadQueryTextsAnswerAnErrorAndChangeNothing) {
    const std::string comas(100000, ',');
    EXPECT_EQ(Pide(comas.c_str()), "Error:Wrong command");
    EXPECT_EQ(Pide(nullptr), "Error:Wrong command");
    // The long tail belongs to the arguments, so the word is still 0.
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

// The right side is built before the assignment, so the count is read from the old value. Strings
// are made from both pointers, so missing words have to arrive as empty texts, not null.
int Caja(void* contexto, const char* texto, const char* titulo, uint32_t estilo, int valor, TCallbackOrvan*) {
    auto* c = static_cast<TCaja*>(contexto);
    *c = {texto, titulo, estilo, valor, c->veces + 1};
    return 1;
}

TEST_F(ExternalQueries, MessageBoxCommandTakesItsWordsAndMissingOnesAreEmptyOrZero) {
    // The word before the first bar is skipped. Numbers may be hexadecimal (0x10 is 16); letters,
    // or a number too large, give 0.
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
        // A new box for each case, so the count must be exactly 1. It is registered again because
        // its address is the context.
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
    // A lambda without captures converts to a plain function pointer, so the counter travels
    // through the context.
    datos.SetCallbackCierraVentana([](void* c) { ++*static_cast<int*>(c); }, &cierres);
    // The list holds the neighbours of commands 18 and 25, with a full argument, so a wrongly
    // matched number would show a box or a closing.
    for (int numero : {0, 17, 19, 24, 26, -1, 100000})
        datos.Ejecuta_Comando_Externo(numero, "x|t|c|0|0");
    EXPECT_EQ(cierres, 0);
    EXPECT_EQ(caja.veces, 0);
    datos.Ejecuta_Comando_Externo(25, "anything");
    EXPECT_EQ(cierres, 1);
}

} // namespace
