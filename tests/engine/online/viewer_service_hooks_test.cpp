// The online services behind the viewer's account, logout and social-network commands: the logout command
// through the viewer's executor clears the stored session, a remote provider forgets what it had read, and a
// screenshot reaches the viewer's social-network element.
#include "online/viewer_service_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/dib.h"
#include "model/interfaces/dispatch_numbers.h"
#include "online/remote_elements.h"
#include "online/social_network.h"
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

// A social-network element whose client works: it records what it was asked to post.
class ElementoSocialGrabado : public TFacebookElem {
public:
    using TFacebookElem::TFacebookElem;
    bool SendToMyWall(TDibIG* imagen, const DString& texto, DString& /*error*/) override {
        publicada = imagen;
        textos.emplace_back(texto.c_str());
        return true;
    }
    TDibIG* publicada = nullptr;
    std::vector<std::string> textos;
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

TEST_F(ViewerServiceHooks, AScreenshotGoesToTheSocialElementWithoutACaption) {
    VisorHooksServicios v;
    TDibIG captura;
    // Without the element nothing is tried and nothing is shown.
    v.Click_Command_Facebook_ScreenshotWall(&captura);
    EXPECT_TRUE(v.boxes.empty());
    // This program's element has no working client: the post is refused and its error shown.
    v.elemento_social = {new TFacebookElem(&v), [](TFacebookElem* e) { delete e; }};
    v.Click_Command_Facebook_ScreenshotWall(&captura);
    ASSERT_EQ(v.boxes.size(), 1u);
    EXPECT_EQ(v.boxes[0].text, "POR IMPLEMENTAR FacebookClient::SendToMyWall !!!");
    // A working client is handed the bitmap and no text the user did not write.
    auto* grabado = new ElementoSocialGrabado(&v);
    v.elemento_social = {grabado, [](TFacebookElem* e) { delete e; }};
    v.Click_Command_Facebook_ScreenshotWall(&captura);
    EXPECT_EQ(grabado->publicada, &captura);
    EXPECT_EQ(grabado->textos, std::vector<std::string>{""});
    EXPECT_EQ(v.boxes.size(), 1u) << "a post that went through shows nothing";
}

} // namespace
