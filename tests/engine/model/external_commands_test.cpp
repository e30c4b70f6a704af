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
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) override {
        if (int(campo) != 99) return false;
        valor.SetDouble(velocidad);
        return true;
    }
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
    bool EjecutaComandoApiExtra(const char* comando, DString& respuesta) override {
        if (std::string(comando) != "extra") return false;
        respuesta = "mine";
        return true;
    }
};

// The data set with the test fleet; the registered fleet maker is put back once it is built.
struct ConFlota {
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
    ExternalQueries() { registro.reset(); }
    std::string Pide(const char* consulta) {
        DString respuesta = "stale";
        const char* r = datos.EjecutaComandoApi(consulta, respuesta);
        EXPECT_EQ(r, respuesta.c_str());
        return respuesta.c_str();
    }
    TFlotaPrueba& Flota() { return static_cast<TFlotaPrueba&>(datos.Flota()); }

    std::unique_ptr<ConFlota> registro = std::make_unique<ConFlota>();
    TElementoRaiz raiz;
    TDatosPrueba datos{&raiz};
};

TEST_F(ExternalQueries, EachCommandWordAnswersAsTheTableSays) {
    ASSERT_NE(dynamic_cast<TFlotaPrueba*>(&datos.Flota()), nullptr);
    auto* lista = static_cast<TBalizasBase*>(datos.GetBalizasActual());
    ASSERT_NE(lista, nullptr);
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
    const std::string comas(100000, ',');
    EXPECT_EQ(Pide(comas.c_str()), "Error:Wrong command");
    EXPECT_EQ(Pide(nullptr), "Error:Wrong command");
    EXPECT_EQ(Pide(("0" + comas).c_str()), "hello world!");
    EXPECT_EQ(Pide("4"), "0");
}

} // namespace
