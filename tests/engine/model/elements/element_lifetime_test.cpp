// Late deletion of parked elements (with the tick near 0 and across its wrap-around), the singleton
// registry and its shutdown order, the sub-fields node, and the table of linked elements.
#include "model/elements/element_lifetime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_language.h"
#include "model/fields/field_values.h"

namespace {

// The test moves this tick by hand, so thirty seconds pass without waiting. Reloj is a plain
// function because the garbage list takes its clock as a function pointer.
uint32_t reloj_prueba = 0;
uint32_t Reloj() {
    return reloj_prueba;
}

// Names of destroyed elements in the order they died. It is shared by all tests here, so SetUp
// empties it.
std::vector<std::string> muertos;

// Reports its own death and notes the unlink calls it receives. The two vectors run in parallel:
// entry i of mismos belongs to entry i of desvinculados.
class TRegistrado : public TElementoGPS {
public:
    explicit TRegistrado(const char* nombre) : TElementoGPS(OBJ_BALIZA, nullptr) { SetNombre(nombre); }
    ~TRegistrado() override { muertos.push_back(Nombre().c_str()); }
    void DesvinculaLink(TElementoGPS* otro, bool mismo) override {
        desvinculados.push_back(otro);
        mismos.push_back(mismo);
    }
    std::vector<TElementoGPS*> desvinculados;
    std::vector<bool> mismos;
};

class TSingletonPrueba : public TElementoGPS_Singleton {
public:
    explicit TSingletonPrueba(const char* nombre, TElementoGPS* dentro = nullptr) : dentro(dentro) {
        SetNombre(nombre);
    }
    // "+" when it is still registered as it dies.
    ~TSingletonPrueba() override {
        muertos.push_back(std::string(Nombre().c_str()) + (Es_Singleton(this) ? "+" : "-"));
    }
    bool Busca_Elemento_GPS(const TElementoGPS* e) const override { return e == dentro; }
    TElementoGPS* dentro;
};

class ElementLifetime : public ::testing::Test {
protected:
    void SetUp() override { muertos.clear(); }
    // The registry outlives a test, so whatever singletons it left, the link table among them, are
    // deleted before the next one starts.
    void TearDown() override { TElementoGPS_Singleton::Borra_Singletons(); }
};

TEST_F(ElementLifetime, ParkedElementsLiveThirtySecondsWhateverTheTick) {
    // The last two starts make the unsigned tick wrap while the elements wait: 0xFFFFFFFF + 1000
    // is 999, and 0xFFFFFFFF - 10000 + 30000 is 19999. Comparing a stored deadline with the tick
    // would go wrong there, whereas the unsigned difference from the parking time stays right.
    for (uint32_t inicio : {100000u, 5u, 0xFFFFFFFFu - 10000u, 0xFFFFFFFFu}) {
        muertos.clear();
        reloj_prueba = inicio;
        TGarbage_TElementoGPS basura(&Reloj);
        ASSERT_TRUE(basura.Aparca(new TRegistrado("a")));
        reloj_prueba = inicio + 1000;
        ASSERT_TRUE(basura.Aparca(new TRegistrado("b")));
        basura.Purga();
        EXPECT_TRUE(muertos.empty()) << inicio;
        reloj_prueba = inicio + 29999;
        basura.Purga();
        EXPECT_TRUE(muertos.empty()) << inicio;
        reloj_prueba = inicio + 30000;
        basura.Purga();
        EXPECT_TRUE(muertos.empty()) << inicio;
        // Deletion needs more than 30000 on the clock, so exactly 30000 still keeps "a". At 30001
        // only "a" goes, because "b" was parked 1000 later and is 29001 old. It follows at 31001.
        reloj_prueba = inicio + 30001;
        basura.Purga();
        EXPECT_EQ(muertos, std::vector<std::string>{"a"}) << inicio;
        reloj_prueba = inicio + 31001;
        basura.Purga();
        EXPECT_EQ(basura.Count(), 0) << inicio;
    }
    EXPECT_FALSE(TGarbage_TElementoGPS().Aparca(nullptr));
}

TEST_F(ElementLifetime, DeletingTheListDeletesEveryParkedElementAndParkingCutsTheParent) {
    TRegistrado padre("padre");
    {
        reloj_prueba = 0;
        // The inner block makes the list die before the check while padre is still alive. The
        // clock stands at 0 throughout, so it is the list's destructor that deletes the two, not
        // their age.
        TGarbage_TElementoGPS basura(&Reloj);
        auto* hijo = new TRegistrado("hijo");
        hijo->SetPadre(&padre);
        basura.Aparca(hijo);
        EXPECT_EQ(hijo->GetPadre(), nullptr);
        basura.Aparca(new TRegistrado("otro"));
    }
    EXPECT_EQ(muertos, (std::vector<std::string>{"hijo", "otro"}));
}

TEST_F(ElementLifetime, SingletonsAreDeletedLastFirstAndKnowWhatTheyHold) {
    TRegistrado dentro("dentro"), fuera("fuera");
    EXPECT_FALSE(TElementoGPS_Singleton::Es_Singleton(&dentro));
    auto* a = new TSingletonPrueba("s1", &dentro);
    // No pointer is kept: the registry deletes this one at shutdown.
    new TSingletonPrueba("s2");
    auto* c = new TSingletonPrueba("s3");
    EXPECT_EQ(a->Tipo_Obj(), OBJ_SINGLETON);
    EXPECT_TRUE(TElementoGPS_Singleton::Es_Singleton(a));
    // dentro is no singleton itself. It counts because s1 answers for it through
    // Busca_Elemento_GPS, while nobody answers for fuera.
    EXPECT_TRUE(TElementoGPS_Singleton::Es_Singleton(&dentro));
    EXPECT_FALSE(TElementoGPS_Singleton::Es_Singleton(&fuera));
    delete c; // a singleton deleted on its own leaves the registry
    TElementoGPS_Singleton::Borra_Singletons();
    // At shutdown each leaves the registry before it is deleted.
    EXPECT_EQ(muertos, (std::vector<std::string>{"s3+", "s2-", "s1-"}));
    EXPECT_FALSE(TElementoGPS_Singleton::Es_Singleton(a));
    // Shutdown with an empty registry has to pass quietly, since TearDown runs it once more.
    TElementoGPS_Singleton::Borra_Singletons();
}

TEST_F(ElementLifetime, SubFieldsNodeIsOneNodeShowingTheLastElement) {
    DString error;
    ASSERT_TRUE(IdiomaGPS().Init2(0, error));
    TRegistrado a("a"), b("b");
    TElementoSubCampos* n1 = TElementoSubCampos::Muestra(&a, CAMPO_DISTANCIA);
    n1->oculta_100 = true;
    // The second call reuses the node: it moves from a to b and loses the oculta_100 set for a.
    TElementoSubCampos* n2 = TElementoSubCampos::Muestra(&b, TEnumCampo(2855));
    EXPECT_EQ(n1, n2);
    EXPECT_EQ(n2->GetPadre(), &b);
    EXPECT_STREQ(n2->Nombre().c_str(), "5");
    EXPECT_FALSE(n2->oculta_100);
    EXPECT_TRUE(TElementoGPS_Singleton::Es_Singleton(n2));
    n2->campos.Anyade(TEnumCampo(21));
    TCampos copia;
    n2->Obten_Campos_Props(copia);
    EXPECT_EQ(copia.Count(), 1);
    const TEnumCampo secreto = RegistraCampo("Auto::Secret", "s", MAG_STRING_ENCRIPT, -1, -1, 1);
    EXPECT_EQ(n2->Magnitud_Campo(secreto), MAG_STRING_ENCRIPT);
    // With oculta_100 set, the encrypted string field is reported as MAG_NULA instead of its real
    // magnitude.
    n2->oculta_100 = true;
    EXPECT_EQ(n2->Magnitud_Campo(secreto), MAG_NULA);
    TValCampo v;
    EXPECT_TRUE(n2->Retorna_Val_Campo_Global1(CAMPO_NOMBRE_CORTO, v, false, false));
    // The short name comes from the element shown, not from the node, whose own name is "5".
    EXPECT_STREQ(v.texto.c_str(), "b");
    // Registered fields are global and would stay visible to later tests.
    Borra_Campos_Registrados();
}

TEST_F(ElementLifetime, LinksAreKeptOnceAndDroppedWithEitherElement) {
    TRegistrado a("a"), b("b"), c("c");
    TTablaLinksElemGPS::Linka(&a, &b);
    TTablaLinksElemGPS::Linka(&a, &b);
    EXPECT_EQ(TTablaLinksElemGPS::NumLinks(), 1);
    TTablaLinksElemGPS::Linka(&a, nullptr);
    EXPECT_EQ(TTablaLinksElemGPS::NumLinks(), 1);
    TTablaLinksElemGPS::Linka(&c, &a);
    EXPECT_EQ(TTablaLinksElemGPS::NumLinks(), 2);
    // a stands first in one link and second in the other. GetOtro looks at both sides and gives
    // the earlier link, hence b and not c.
    EXPECT_EQ(TTablaLinksElemGPS::GetOtro(&a), &b);
    EXPECT_EQ(TTablaLinksElemGPS::GetOtro(&c), &a);
    // Both links go, whichever side a is on, and the partner in each is told once.
    TTablaLinksElemGPS::Deleted(&a);
    EXPECT_EQ(TTablaLinksElemGPS::NumLinks(), 0);
    EXPECT_EQ(TTablaLinksElemGPS::GetOtro(&b), nullptr);
    EXPECT_EQ(b.desvinculados, std::vector<TElementoGPS*>{&a});
    EXPECT_EQ(c.desvinculados, std::vector<TElementoGPS*>{&a});
    EXPECT_EQ(b.mismos, std::vector<bool>{false});
    // Linked to itself: it hears both tellings, the second marked as its own.
    TTablaLinksElemGPS::Linka(&c, &c);
    TTablaLinksElemGPS::Deleted(&c);
    EXPECT_EQ(c.desvinculados, (std::vector<TElementoGPS*>{&a, &c, &c}));
    EXPECT_EQ(c.mismos, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(TTablaLinksElemGPS::NumLinks(), 0);
    // The table is a singleton: shutdown deletes it, and a later lookup finds nothing.
    TElementoGPS_Singleton::Borra_Singletons();
    EXPECT_EQ(TTablaLinksElemGPS::GetOtro(&a), nullptr);
    TTablaLinksElemGPS::Deleted(&a);
}

} // namespace
