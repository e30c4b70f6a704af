// The data tree's children: a slow node gets a placeholder and a worker, the page's end function runs on
// the user-interface thread (the deferred-call beat), a page that closed is not called, a node that died
// is not touched, and a quick node answers at once with its selection.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/deferred_calls.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "model/dataset/device_data_set.h"
#include "tracks/route.h"
#include "waypoints/waypoint_list.h"
#include "test_support/wait_until.h"
#include "viewer/data_tree.h"
#include "viewer/device_viewer.h"

namespace {

// A node whose children come from a worker: each listing waits until the test lets it go.
class TNodoLento : public TElementoGPS {
public:
    explicit TNodoLento(TElementoGPS* padre, bool lento = true) : TElementoGPS(OBJ_SINGLETON, padre), lento_(lento) {
        SetNombre(TStringNomFitx("node"));
        for (int i = 0; i < 3; ++i)
            hijos_.push_back(std::make_unique<TElementoGPS>(OBJ_SINGLETON, this));
    }
    bool CanDoObtenHijos_Adv_Delayed() override { return lento_; }
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams*) override {
        ++listados;
        while (lento_ && !suelta.load())
            std::this_thread::yield();
        for (auto& h : hijos_)
            hijos.Inserta(h.get());
        ++terminados;
        return hijos.Count();
    }
    std::atomic<int> listados{0};
    std::atomic<int> terminados{0};
    std::atomic<bool> suelta{false};
    std::vector<std::unique_ptr<TElementoGPS>> hijos_;

private:
    bool lento_;
};

struct Fin {
    int llamadas = 0;
    void* usuario = nullptr;
    TElementoGPS* elemento = nullptr;
    int resultado = 0;
};
void AlFin(void* usuario, TElementoGPS* elemento, int resultado) {
    auto* f = static_cast<Fin*>(usuario);
    ++f->llamadas;
    f->usuario = usuario;
    f->elemento = elemento;
    f->resultado = resultado;
}

struct Avisos {
    std::vector<std::pair<int, std::string>> lista;
    const std::string* Texto(int codigo) const {
        for (const auto& a : lista)
            if (a.first == codigo) return &a.second;
        return nullptr;
    }
};
double g_reloj = 0.0;
double Reloj() {
    return g_reloj += 60.0;
}
void Recibe(void* datos, int codigo, const char* texto, int) {
    static_cast<Avisos*>(datos)->lista.emplace_back(codigo, texto ? texto : "");
}
std::atomic<uint32_t> g_tick{1000};
uint32_t Tick() {
    return g_tick.load();
}
int g_datos_modificados = 0;
void DatosModificados(void*, TElementoGPS*, EFlgaDatosModificados) {
    ++g_datos_modificados;
}

class DataTree : public ::testing::Test {
protected:
    DataTree() : datos(&visor) {}
    void SetUp() override {
        visor.SetDatos(&datos);
        Warning_Orvandal_SetClock(&Reloj);
        Warning_Orvandal_SetReceiver(&Recibe, &avisos);
        g_tick = 1000;
        GetTickCountAdv_SetSource(&Tick);
        g_datos_modificados = 0;
        visor.CallbacksDevice().datos_modif.Set(&DatosModificados, nullptr);
    }
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        Warning_Orvandal_SetClock(nullptr);
    }
    // Beats the deferred calls until no load is pending (bounded).
    bool Termina() {
        return test_support::WaitUntil([&] {
            TBasePostExecute::BeatTimer();
            return visor.CargasPendientes() == 0;
        });
    }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    Avisos avisos;
};

TEST_F(DataTree, ASlowNodeExpandedTwiceGetsOnePlaceholderAndOneWorker) {
    TNodoLento nodo(&visor);
    Fin primero, segundo;
    TVectorElementosGPS a(10, 10, false), b(10, 10, false);
    EXPECT_TRUE(visor.Tree_Obten_Hijos(&nodo, a, nullptr, &AlFin, &primero));
    // The worker is inside the node now: the user-interface thread must not wait for it.
    ASSERT_TRUE(test_support::WaitUntil([&] { return nodo.listados.load() == 1; }));
    EXPECT_TRUE(visor.Tree_Obten_Hijos(&nodo, b, nullptr, &AlFin, &segundo));
    TNodoLento rapido(&visor, false);
    TVectorElementosGPS c(10, 10, false);
    EXPECT_FALSE(visor.Tree_Obten_Hijos(&rapido, c, nullptr, &AlFin, &segundo));
    EXPECT_EQ(c.Count(), 3);
    ASSERT_EQ(a.Count(), 1);
    ASSERT_EQ(b.Count(), 1);
    EXPECT_EQ(a[0], b[0]) << "the same placeholder";
    EXPECT_EQ(visor.CargasPendientes(), 1);
    int icono = 0;
    TStringNomFitx f;
    a[0]->GetIcon(icono, f);
    EXPECT_EQ(icono, TElementoGPSLoading::kIcono);

    nodo.suelta = true;
    ASSERT_TRUE(Termina());
    EXPECT_EQ(nodo.listados.load(), 1) << "one worker";
    EXPECT_EQ(primero.llamadas, 1);
    EXPECT_EQ(primero.elemento, &nodo);
    EXPECT_EQ(primero.resultado, 1);
    EXPECT_EQ(segundo.llamadas, 0) << "only the first request's end function runs";
}

TEST_F(DataTree, APageClosedWhileItLoadsIsNotCalled) {
    TNodoLento nodo(&visor);
    Fin pagina;
    TVectorElementosGPS hijos(10, 10, false);
    ASSERT_TRUE(visor.Tree_Obten_Hijos(&nodo, hijos, nullptr, &AlFin, &pagina));
    visor.Tree_Obten_Hijos_ClosedView(&pagina);
    nodo.suelta = true;
    ASSERT_TRUE(Termina());
    EXPECT_EQ(pagina.llamadas, 0);
    EXPECT_NE(avisos.Texto(TVisor_Orvandal_Comun::kWarningCargaSinPagina), nullptr);
    EXPECT_GE(g_datos_modificados, 1) << "the program is told the data changed";
}

TEST_F(DataTree, AQuickNodeAnswersAtOnceAndSelectsTheChildAtTheIndex) {
    TNodoLento nodo(&visor, false);
    TVectorElementosGPS hijos(10, 10, false);
    TObtenHijosParams params;
    params.ultima = 2;
    Fin pagina;
    EXPECT_FALSE(visor.Tree_Obten_Hijos(&nodo, hijos, &params, &AlFin, &pagina));
    ASSERT_EQ(hijos.Count(), 3);
    EXPECT_EQ(visor.ObjetoSeleccionado(), hijos[2]);
    EXPECT_EQ(visor.CargasPendientes(), 0);
    // Without an end function a slow node answers at once too.
    TNodoLento lento(&visor);
    lento.suelta = true;
    TVectorElementosGPS otros(10, 10, false);
    EXPECT_FALSE(visor.Tree_Obten_Hijos(&lento, otros, nullptr, nullptr, nullptr));
    EXPECT_EQ(otros.Count(), 3);
}

TEST_F(DataTree, ASlowLoadIsLoggedWithItsDurationAndTheNodesName) {
    TNodoLento nodo(&visor);
    Fin pagina;
    TVectorElementosGPS hijos(10, 10, false);
    ASSERT_TRUE(visor.Tree_Obten_Hijos(&nodo, hijos, nullptr, &AlFin, &pagina));
    g_tick = 2500;
    nodo.suelta = true;
    ASSERT_TRUE(Termina());
    const std::string* texto = avisos.Texto(TVisor_Orvandal_Comun::kWarningCargaLenta);
    ASSERT_NE(texto, nullptr);
    EXPECT_NE(texto->find("TElementoGPSLoading, dt=1500 elem= node"), std::string::npos) << *texto;
}

TEST_F(DataTree, ANodeThatDiesBeforeTheEndIsNotTouched) {
    auto nodo = std::make_unique<TNodoLento>(&visor);
    nodo->suelta = true;
    Fin pagina;
    TVectorElementosGPS hijos(10, 10, false);
    ASSERT_TRUE(visor.Tree_Obten_Hijos(nodo.get(), hijos, nullptr, &AlFin, &pagina));
    // Wait for the worker's end, then let the node go before the user-interface thread runs the end.
    ASSERT_TRUE(test_support::WaitUntil([&] { return nodo->listados.load() == 1; }));
    ASSERT_TRUE(test_support::WaitUntil([&] { return TBasePostExecute::PendingCount() > 0; }));
    nodo.reset();
    ASSERT_TRUE(Termina());
    EXPECT_EQ(pagina.llamadas, 1);
    EXPECT_EQ(pagina.elemento, nullptr) << "the dead node's address is not handed on";
}

TEST_F(DataTree, AViewerDeletedWhileALoadRunsLeavesTheWorkerSafe) {
    TNodoLento nodo(nullptr);
    {
        TVisor_OrvandalDuvari otro;
        nodo.SetPadre(&otro);
        Fin pagina;
        TVectorElementosGPS hijos(10, 10, false);
        ASSERT_TRUE(otro.Tree_Obten_Hijos(&nodo, hijos, nullptr, &AlFin, &pagina));
        nodo.SetPadre(nullptr);
    }
    // The worker still runs: it finishes and posts nothing to the viewer that went.
    nodo.suelta = true;
    ASSERT_TRUE(test_support::WaitUntil([&] { return nodo.terminados.load() == 1; }));
    TBasePostExecute::BeatTimer();
}

// The data tree on the viewer: the data set's containers are its children, and the files under them that
// the tree loads and unloads have a check box.
TEST_F(DataTree, TheViewerListsTheDataSetsContainersAndFilesHaveCheckBoxes) {
    EXPECT_GT(visor.TieneHijos(), 0);
    TVectorElementosGPS hijos(10, 10, false);
    ASSERT_EQ(visor.ObtenHijos_Adv(hijos, nullptr), 6);
    const std::vector<TElementoGPS*> esperados{&datos.Mapas(), &datos.Tracks(), &datos.Balizas(),
                                               &datos.POIs(),  &datos.Rutas(),  &datos.Relieves()};
    for (size_t i = 0; i < esperados.size(); ++i)
        EXPECT_EQ(hijos[int(i)], esperados[i]) << i;

    TBalizas balizas;
    TRuta ruta;
    TElementoGPS nodo(OBJ_SINGLETON, nullptr);
    EXPECT_TRUE(balizas.Load_Modificable()) << "a waypoint file";
    EXPECT_TRUE(ruta.Load_Modificable()) << "a route";
    EXPECT_FALSE(nodo.Load_Modificable()) << "a plain node";
}

} // namespace
