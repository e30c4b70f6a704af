// The map page of the program's own skin with the element map services answered by the test: field values,
// command states, whether the element is off centre or alive, the radar bar and its record. What the
// controls and the show-in-map page asked (viewer states, commands with their arguments, the end of the
// properties flow, centring pauses, focus requests) is recorded.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/navpages/element_map_services.h"
#include "model/fields/field_values.h"
#include "tests/app/navpages/map_controls_fixture.h"

namespace elemmap {

class ServiciosPrueba : public TServiciosMapaElemento {
public:
    struct Comanda {
        int numero;
        const TElementoGPS* elemento;
        std::string argumento;
    };
    void EstadoVisor(TSarvikApp&, int e) override {
        estados.push_back(e);
        estado = e;
    }
    int EstadoVisorActual(TSarvikApp&) override { return estado; }
    bool ComandaElemento(TSarvikApp&, int c, TElementoGPS* e, const char* a) override {
        comandas.push_back({c, e, a ? a : ""});
        return true;
    }
    bool ComandaVisor(TSarvikApp&, int c) override {
        comandas.push_back({c, nullptr, ""});
        if (c == 130) cursor = !cursor;
        return true;
    }
    bool EstadoComanda(TSarvikApp&, int c, int& valor, bool& habilitado) override {
        valor = c == 130 && cursor ? 1 : 0;
        habilitado = deshabilitadas.count(c) == 0;
        return true;
    }
    bool Descentrado(TSarvikApp&, TElementoGPS*) override { return descentrado; }
    bool ExisteElemento(TSarvikApp&, const TElementoGPS* e) override { return e && vivos.count(e) > 0; }
    void FinPropiedades(TSarvikApp&, TElementoGPS* e, int r) override { fines.push_back({e, r}); }
    void PausaCentrado(TSarvikApp&, bool p) override { pausas.push_back(p); }
    void FocoEnPuntero(TSarvikApp&) override { ++focos; }
    bool BarraRadar(TSarvikApp&, TRegistroBarraRadar& r) override {
        r = radar;
        return barraVisible;
    }
    bool Campo(TSarvikApp&, int field, TValCampo& v) override {
        auto it = campos.find(field);
        if (it == campos.end()) return false;
        v = it->second;
        return true;
    }

    void Numero(int field, double valor, const char* texto = "", int alerta = 0, int unidad = UNI_NULA) {
        TValCampo v;
        v.valor = valor;
        v.texto = texto;
        v.reservado = alerta;
        v.unidad = unidad;
        campos[field] = v;
    }
    // The commands run with that number, in order.
    std::vector<Comanda> De(int numero) const {
        std::vector<Comanda> r;
        for (const Comanda& c : comandas)
            if (c.numero == numero) r.push_back(c);
        return r;
    }

    int estado = 0;
    std::vector<int> estados;
    std::vector<Comanda> comandas;
    bool cursor = false;
    std::set<int> deshabilitadas;
    bool descentrado = false;
    std::set<const TElementoGPS*> vivos;
    std::vector<std::pair<const TElementoGPS*, int>> fines;
    std::vector<bool> pausas;
    int focos = 0;
    bool barraVisible = true;
    TRegistroBarraRadar radar;
    std::map<int, TValCampo> campos;
};

class ElementMap : public mapctl::MapControls {
protected:
    void SetUp() override {
        MapControls::SetUp();
        SetServiciosMapaElemento(&mapa);
        TConfig& c = Config();
        zoomAntes = bool(c.UIPageMapShowZoomButtons);
        menuAntes = bool(c.UIPageMapCanShowContextMenu);
        vistaAntes = int(c.Show_Route_Overview);
        trackAntes = int(c.GravarTrack_MovingMap);
        c.UIPageMapShowZoomButtons = true;
        c.UIPageMapCanShowContextMenu = true;
        c.Show_Route_Overview = 0;
        c.GravarTrack_MovingMap = 0;
    }
    void TearDown() override {
        SetServiciosMapaElemento(nullptr);
        TConfig& c = Config();
        c.UIPageMapShowZoomButtons = zoomAntes;
        c.UIPageMapCanShowContextMenu = menuAntes;
        c.Show_Route_Overview = vistaAntes;
        c.GravarTrack_MovingMap = trackAntes;
        engine->skin.name = "default";
        engine->skin.svgImages = 0;
        MapControls::TearDown();
    }
    // A control made by the application's factory from its type name, loaded into the map page and placed.
    template <class C> C* Place(const char* type, int w = 120, int h = 60) {
        std::string name = std::string("usercontrol/") + type;
        TPDAUIEngineElementUserControl* e = App().CreateUserControlByName(name.c_str());
        auto* c = dynamic_cast<C*>(e);
        EXPECT_NE(c, nullptr) << type;
        if (!c) {
            delete e;
            return nullptr;
        }
        Map()->AddChild(c);
        c->SetBounds(0, 0, w, h);
        return c;
    }
    // Paints the element alone on the white canvas (its place in the page is its place on the canvas).
    void Paint(TPDAUIEngineElement* e) { e->Paint(canvas.device.dc, 0, 0); }

    static maptest::AppMapa& App() { return maptest::App(); }
    ServiciosPrueba mapa;
    // The settings the tests change, as they were.
    bool zoomAntes = false, menuAntes = false;
    int vistaAntes = 0, trackAntes = 0;
    widgettest::Canvas canvas{800, 480};
};

} // namespace elemmap
