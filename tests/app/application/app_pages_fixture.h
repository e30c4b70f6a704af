// What the tests of the application's own pages (settings, device) share: an element with one field that
// takes a value or refuses it with an error, and the pages over the executor's application in the program's
// own skin at 800 x 480 with the element makers, the application's page makers and user controls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/application/user_control_factory.h"
#include "app/elements/elements_registration.h"
#include "model/elements/element.h"
#include "tests/app/application/executor_fixture.h"

namespace apppagestest {

// The field's value is read back as its number and text; a write is recorded, then refused with fallo when
// that is set; the field's command is comanda with textoComanda.
class CampoPrueba : public TElementoGPS {
public:
    CampoPrueba(int valor, const char* textoComanda)
        : TElementoGPS(TTipoObjetoGPS(1), nullptr), valor(valor), textoComanda(textoComanda) {}
    bool Retorna_Val_Campo_Global2(TEnumCampo, TValCampo& v, const TParamsRetValCampo&) override {
        v.valor = valor;
        v.texto = "";
        v.texto << valor;
        return true;
    }
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& v, DString& error) override {
        escritos.push_back({int(campo), int(v.valor)});
        if (!fallo.empty()) {
            error = fallo.c_str();
            return false;
        }
        valor = int(v.valor);
        return true;
    }
    int GetComandaCampo(TEnumCampo, DString& texto) override {
        texto = textoComanda.c_str();
        return comanda;
    }
    int valor;
    int comanda = -1;
    std::string textoComanda;
    std::string fallo;
    std::vector<std::pair<int, int>> escritos;
};

class AppPages : public executor_test::Executor {
protected:
    void SetUp() override {
        Executor::SetUp();
        RegisterElementMakers();
        RegistraPaginasAplicacion();
        InstalaFactoriaUserControls(executor_test::App(), *engine);
        engine->skinsPath = (std::string(ORVAN_DATA_DIR) + "/symbols/skins").c_str();
        engine->skin.name = "default";
        engine->skin.defaultSkinName = "default";
        engine->skin.bitmapExtension = "png";
        engine->skin.screenPageTransitionsEnabled = 0;
        engine->OnResize(0, 0, 800, 480);
    }
    template <class P> P* Show(P* page) {
        engine->ShowPage(page, nullptr, false);
        return page;
    }
    static void Send(TPDAUIEngineElementPage* page, const char* name, TPDAUIEngineElement* sender = nullptr,
                     int result = 0) {
        TPDAUIEngineCommand c(sender, name);
        c.result = uint8_t(result);
        page->OnCommand(c);
    }
};

} // namespace apppagestest
