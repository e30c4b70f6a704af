// The online services behind the viewer's account and logout commands: the logout command through the
// viewer's executor clears the stored session, and a remote provider forgets what it had read.
#include "online/viewer_service_hooks.h"

#include <gtest/gtest.h>

#include "model/interfaces/dispatch_numbers.h"
#include "online/remote_elements.h"
#include "online/web_account.h"
#include "settings/config.h"
#include "viewer/service_commands.h"
#include "web_account_service.h"

namespace {

// The test viewer of the account tests, with the command groups run for real.
class VisorHooksServicios : public web_account_test::Viewer {
public:
    bool Ejecuta_Grupo_Comanda(TGrupoComanda grupo, TCommandOrvandaladv& c) override {
        return TVisor_OrvandalDuvari::Ejecuta_Grupo_Comanda(grupo, c);
    }
};

class ViewerServiceHooks : public ::testing::Test {
protected:
    void SetUp() override { RegistraServiciosComandasVisor(); }
    void TearDown() override {
        TConfig& c = Config();
        c.MySarvikPass = "";
        c.MySarvikToken = "";
        c.MySarvikSecretToken = "";
    }
    static void Sesion() {
        TConfig& c = Config();
        c.MySarvikPass = "pw";
        c.MySarvikToken = "t";
        c.MySarvikSecretToken = "s";
    }
};

TEST_F(ViewerServiceHooks, LogoutCommandClearsTheStoredSessionOnlyWhenConfirmed) {
    TConfig& c = Config();
    VisorHooksServicios v;
    Cuenta_Web_Visor(v);
    Sesion();
    v.answer = 7; // no
    TCommandOrvandaladv r(COMANDA_CERRAR_SESION, "MySarvik", nullptr);
    EXPECT_TRUE(v.Ejecuta_Comanda_Elemento(r));
    EXPECT_EQ(v.boxes.size(), 1u);
    EXPECT_STREQ(c.MySarvikToken.d_str().c_str(), "t");
    EXPECT_TRUE(v.cuenta_web);

    v.answer = 6; // yes
    TCommandOrvandaladv r2(COMANDA_CERRAR_SESION, "MySarvik", nullptr);
    EXPECT_TRUE(v.Ejecuta_Comanda_Elemento(r2));
    EXPECT_TRUE(c.MySarvikPass.d_str().IsEmpty());
    EXPECT_TRUE(c.MySarvikToken.d_str().IsEmpty());
    EXPECT_TRUE(c.MySarvikSecretToken.d_str().IsEmpty());
    EXPECT_FALSE(v.cuenta_web);
}

TEST_F(ViewerServiceHooks, AProviderForgetsWhatItRead) {
    TServiciosOnlineVisor& s = ServiciosComandasVisorOnline();
    TRemoteProvider proveedor(nullptr);
    proveedor.children.Inserta(new TElementoGPS(OBJ_SINGLETON, nullptr));
    proveedor.loaded = true;
    EXPECT_TRUE(s.OlvidaProveedor(&proveedor, "Dropbox"));
    EXPECT_EQ(proveedor.children.Count(), 0);
    EXPECT_FALSE(proveedor.loaded);
    TElementoGPS otro(OBJ_SINGLETON, nullptr);
    EXPECT_FALSE(s.OlvidaProveedor(&otro, "Dropbox"));
    EXPECT_FALSE(s.HayDescargaRadares(&otro));
}

} // namespace
