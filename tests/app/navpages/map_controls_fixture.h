// The map screen's information controls in the map page of the program's own skin, over the map pages'
// application, with the engine's answers set by the test: field values with their objects, lane icons, the
// navigated file, the geocode of the position and the replayed track. What the controls asked of the engine
// is recorded.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/navpages/map_controls_services.h"
#include "app/navpages/navpages_registration.h"
#include "graphics/dib.h"
#include "model/dataset/geocode_results.h"
#include "model/elements/element.h"
#include "tests/app/elements/widget_fixture.h"
#include "tests/app/navpages/map_fixture.h"

namespace mapctl {

// A data object with a name and, when asked, attachments (field 742).
class ObjetoPrueba : public TElementoGPS {
public:
    ObjetoPrueba(const char* nombre, bool adjuntos) : TElementoGPS(TTipoObjetoGPS(1), nullptr), nombre(nombre) {
        if (adjuntos) adjunto = std::make_unique<ObjetoPrueba>("attachments", false);
    }
    void Nom__Elemento(DString& texto) const override { texto = nombre.c_str(); }
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& p) override {
        if (int(campo) == 742) {
            valor.objeto = adjunto.get();
            return adjunto != nullptr;
        }
        return TElementoGPS::Retorna_Val_Campo_Global2(campo, valor, p);
    }
    std::string nombre;
    std::unique_ptr<ObjetoPrueba> adjunto;
};

class ServiciosPrueba : public TServiciosControlesMapa {
public:
    struct Valor {
        double numero = 0.0;
        std::string texto;
        void* objeto = nullptr;
    };
    bool Campo(TSarvikApp&, int field, TValCampo& value, bool first) override {
        primeraBandera[field] = first;
        auto it = campos.find(field);
        if (it == campos.end()) return false;
        value.valor = it->second.numero;
        value.texto = it->second.texto.c_str();
        value.objeto = it->second.objeto;
        return true;
    }
    // Letters have a wide icon (8 x 24), parentheses a narrow one (4 x 24), digits none; with
    // iconosDelPrograma the program's own lane icons.
    TDibIG* IconoCarril(TSarvikApp& app, char letra) override {
        if (iconosDelPrograma) return TServiciosControlesMapa::IconoCarril(app, letra);
        if (letra == '(' || letra == ')') return &estrecho;
        if ((letra >= 'a' && letra <= 'z') || (letra >= 'A' && letra <= 'Z')) return &ancho;
        return nullptr;
    }
    bool NombreFicheroActual(TSarvikApp&, DString& name) override {
        if (fichero.empty()) return false;
        name = fichero.c_str();
        return true;
    }
    bool GeocodeActual(TSarvikApp&, int, TGeoCode& g) override {
        if (!hayGeocode) return false;
        g.pais = pais.c_str();
        g.ciudad = ciudad.c_str();
        g.calle = calle.c_str();
        return true;
    }
    TElementoGPS* PistaAnimacion(TSarvikApp&, bool& animando, double& tiempo) override {
        animando = animacion;
        tiempo = tiempoAnimacion;
        return pistaAnimada;
    }
    void AbreAdjuntos(TSarvikApp&, TElementoGPS* objeto) override { adjuntosAbiertos.push_back(objeto); }
    bool DescargaAdjuntoMensaje(TSarvikApp&, TFrMessage* m) override {
        descargas.push_back(m);
        return true;
    }
    bool PuedeMenuContexto(TSarvikApp&) override { return menuContexto; }
    void EstadoMapa(TSarvikApp&, int estado) override { estadosMapa.push_back(estado); }

    void Numero(int field, double v) { campos[field] = {v, "", nullptr}; }
    void Texto(int field, const char* t) { campos[field] = {0.0, t, nullptr}; }
    void Objeto(int field, TElementoGPS* o) { campos[field] = {0.0, "", o}; }

    ServiciosPrueba() {
        EXPECT_TRUE(ancho.Crea(8, 24, 24));
        EXPECT_TRUE(estrecho.Crea(4, 24, 24));
        // A wide lane blue between white edges, a narrow one white.
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 8; ++x)
                ancho.SetPixel(x, y, x == 0 || x == 7 ? TColorIG(0xF0, 0xF0, 0xF0) : TColorIG(0x30, 0x80, 0xF0), -1);
            for (int x = 0; x < 4; ++x)
                estrecho.SetPixel(x, y, TColorIG(0xF0F0F0u), -1);
        }
    }

    std::map<int, Valor> campos;
    std::map<int, bool> primeraBandera;
    TDibIG ancho, estrecho;
    std::string fichero;
    bool hayGeocode = false;
    std::string pais, ciudad, calle;
    bool animacion = false;
    double tiempoAnimacion = -1.0;
    TElementoGPS* pistaAnimada = nullptr;
    std::vector<TElementoGPS*> adjuntosAbiertos;
    std::vector<TFrMessage*> descargas;
    bool menuContexto = true;
    std::vector<int> estadosMapa;
    bool iconosDelPrograma = false;
};

class MapControls : public maptest::MapPages {
protected:
    void SetUp() override {
        MapPages::SetUp();
        RegisterNavPages();
        SetServiciosControlesMapa(&servicios);
        TConfig& c = Config();
        c.AutoRouting = false;
        c.UIPageMapHideAttachmentButtons = false;
        c.UIPageMapReplaceInfoCurrentCompassByCurrentFileName = false;
        c.UIInfoNextMaxLines = 3;
        c.Draw_Lane_Info = true;
        c.SpeedAlertType = 0;
        c.UIPageMapBigSpeedIcon = false;
        c.Graficas_Zooming_Axis = 0;
        // Text measures and draws with DejaVu Sans under the skin's face name.
        EXPECT_TRUE(
            engine->fontManager.RegisterFontFile(widgettest::kDejaVu, "/usr/share/fonts/truetype/dejavu", "arial"));
        Start();
        ASSERT_NE(Map(), nullptr);
    }
    void TearDown() override {
        MapPages::TearDown();
        SetServiciosControlesMapa(nullptr);
    }
    // A control of the map page by id.
    template <class C> C* Control(const char* id) {
        auto* c = dynamic_cast<C*>(Map()->FindElementById(id, false));
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    static bool Shown(const TPDAUIEngineElement* e) { return e && e->visible; }

    ServiciosPrueba servicios;
};

} // namespace mapctl
