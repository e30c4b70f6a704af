// The data tree and object list pages over the dialog pages' stand-in application: a tree of test elements
// (names, types, loadable or not, slow branches that answer with a placeholder until the test completes
// them), and the engine's answers to the pages from a table that records what the pages asked and answered.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/elements/list_box.h"
#include "app/pages/data/data_tree_services.h"
#include "app/pages/data/page_data_tree.h"
#include "app/pages/data/page_object_list.h"
#include "base/program_language.h"
#include "menu_fixture.h"
#include "model/fields/field_lists.h"
#include "model/elements/field_painting.h"
#include "model/fields/field_values.h"

namespace treetest {

using namespace menutest;

struct Nodo;

// What the engine's stand-in holds and recorded.
struct Estado {
    std::unordered_set<const TElementoGPS*> vivos;
    struct Respuesta {
        TElementoGPS* raiz;
        int resultado;
        TElementoGPS* elegido;
        const TFuncEvent* evento;
    };
    std::vector<Respuesta> respuestas;
    bool mantenerAbierta = false;
    std::vector<TElementoGPS*> selecciones;
    TElementoGPS* seleccionado = nullptr;
    TVectorComandas menu, tools;
    std::vector<uint32_t> flagsMenu;
    // Pending slow loads: the node, the page's end function and page, the placeholder shown.
    struct Carga {
        TElementoGPS* nodo;
        TVisor_Orvandal_Comun::TFuncFinHijos fin;
        void* usuario;
        std::unique_ptr<Nodo> placeholder;
    };
    std::vector<Carga> cargas;
    std::vector<void*> cerradas;
    int peticiones = 0;
};

inline Estado& A() {
    static Estado a;
    return a;
}

// A test element: its children are other nodes (not owned); loadable ones load and unload through their
// flag; slow ones give their children through a placeholder.
struct Nodo : TElementoGPS {
    explicit Nodo(const std::string& nombre, int tipo = 1, TElementoGPS* padre = nullptr)
        : TElementoGPS(TTipoObjetoGPS(tipo), padre), texto(nombre) {
        SetNombre(TStringNomFitx(nombre.c_str()));
        PonFlag(kFlagVisible, false);
        A().vivos.insert(this);
    }
    ~Nodo() override { A().vivos.erase(this); }
    // The whole name, "/" included.
    void Nom__Elemento(DString& t) const override { t = texto.c_str(); }
    int ObtenHijos_Adv(TVectorElementosGPS& v, TObtenHijosParams*) override {
        for (Nodo* h : hijos)
            v.Inserta(h);
        return v.Count();
    }
    int TieneHijos() const override { return int(hijos.size()); }
    bool CanDoObtenHijos_Adv_Delayed() override { return lento; }
    bool Load_Modificable() override { return cargable; }
    bool IsLoadChecked() const override { return TieneFlag(kFlagVisible); }
    bool Load() override {
        ++cargas;
        PonFlag(kFlagVisible, true);
        return true;
    }
    bool UnLoad() override {
        ++descargas;
        if (!descargaOk) return false;
        PonFlag(kFlagVisible, false);
        return true;
    }
    bool HideElement() override { return oculto; }
    bool Retorna_Descripcion_Listas(DString& t, bool) override {
        t = descripcion.c_str();
        return !descripcion.empty();
    }
    // With pintaDescripcion, the node paints its description itself and keeps the fonts it was handed.
    bool Pinta_Descripcion_Listas(IDC&, const TRectIG&, const TParamsPintaDescr& params) override {
        if (!pintaDescripcion) return false;
        fuentesPintadas = {params.fuente ? params.fuente->lf.lfHeight : -1,
                           params.fuente_negrita ? params.fuente_negrita->lf.lfHeight : -1};
        negritaPintada = params.fuente_negrita && params.fuente_negrita->lf.lfWeight != 0 && params.fuente &&
                         params.fuente->lf.lfWeight == 0;
        return true;
    }
    void Obten_Campos_Listas(TCampos& campos) override {
        for (int c : camposLista)
            campos.Inserta(new TDatosCampo(TEnumCampo(c)));
    }
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& v, const TParamsRetValCampo&) override {
        v.texto = (texto + "#" + std::to_string(int(campo)) + "=" + std::to_string(valor)).c_str();
        return true;
    }
    // Appends a new child that the node keeps (and the test owns through the node).
    Nodo* Hijo(const std::string& nombre, int tipo = 1) {
        propios.push_back(std::make_unique<Nodo>(nombre, tipo, this));
        hijos.push_back(propios.back().get());
        return propios.back().get();
    }
    std::string texto, descripcion;
    bool pintaDescripcion = false;
    std::pair<int32_t, int32_t> fuentesPintadas{-1, -1}; // the regular and bold fonts' heights
    bool negritaPintada = false;
    std::vector<Nodo*> hijos;
    std::vector<std::unique_ptr<Nodo>> propios;
    std::vector<int> camposLista;
    bool lento = false, cargable = false, descargaOk = true, oculto = false;
    int cargas = 0, descargas = 0, valor = 0;
};

inline const TServiciosArbol& ServiciosArbolPrueba() {
    static const TServiciosArbol s{
        [](TSarvikApp&, TElementoGPS* e, TVectorElementosGPS& v, TObtenHijosParams* p,
           TVisor_Orvandal_Comun::TFuncFinHijos fin, void* usuario) {
            ++A().peticiones;
            for (auto& c : A().cargas)
                if (c.nodo == e) {
                    v.Inserta(c.placeholder.get());
                    return true;
                }
            if (fin && e->CanDoObtenHijos_Adv_Delayed()) {
                auto ph = std::make_unique<Nodo>("Loading...", 255, e);
                v.Inserta(ph.get());
                A().cargas.push_back({e, fin, usuario, std::move(ph)});
                return true;
            }
            e->ObtenHijos_Adv(v, p);
            return false;
        },
        [](TSarvikApp&, void* usuario) {
            A().cerradas.push_back(usuario);
            for (auto& c : A().cargas)
                if (c.usuario == usuario) c.usuario = nullptr;
        },
        [](TSarvikApp&, TElementoGPS*, std::unordered_set<const TElementoGPS*>& v) { v = A().vivos; },
        [](TSarvikApp&, TElementoGPS* e) { return A().vivos.count(e) > 0; },
        [](TSarvikApp&, TElementoGPS* raiz, int r, TElementoGPS* elegido, bool& mantener, TFuncEvent* ev) {
            A().respuestas.push_back({raiz, r, elegido, ev});
            mantener = A().mantenerAbierta;
        },
        [](TSarvikApp&, TVectorComandas* l, TElementoGPS*, uint32_t) {
            if (l) l->Anyade(A().tools);
            return A().tools.Count() > 0;
        },
        [](TSarvikApp&, TVectorComandas& l, uint32_t f, TElementoGPS*) {
            A().flagsMenu.push_back(f);
            l.Anyade(A().menu);
        },
        [](TSarvikApp&, TVectorComandas& l, int, TElementoGPS*) { l.Anyade(A().menu); },
        [](TSarvikApp&) { return false; },
        [](TSarvikApp&, TElementoGPS* e) { A().selecciones.push_back(e); },
        [](TSarvikApp&) { return A().seleccionado; },
        nullptr,
        [](TSarvikApp&) -> TElementoGPS* { return nullptr; }};
    return s;
}

class Trees : public Menus {
protected:
    void SetUp() override {
        Menus::SetUp();
        Estado& a = A();
        a.respuestas.clear();
        a.mantenerAbierta = false;
        a.selecciones.clear();
        a.seleccionado = nullptr;
        a.menu.Vacia();
        a.tools.Vacia();
        a.flagsMenu.clear();
        a.cargas.clear();
        a.cerradas.clear();
        a.peticiones = 0;
        SetServiciosArbol(&ServiciosArbolPrueba());
        Config().UIPageArbolDeDatosFilter = "";
        // The English texts, translated as the program does.
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
        engine->translateTextHook = [](TPDAUIEngineApplication*, DString& text, int) {
            IdiomaGPS().Sustituye_Id_Idioma(text);
        };
        raiz = std::make_unique<Nodo>("root", 1);
    }
    void TearDown() override {
        Menus::TearDown();
        A().cargas.clear();
        raiz.reset();
        SetServiciosArbol(nullptr);
    }
    // A data tree on the root, shown as its openers show it.
    TPageArbolDeDatos* Arbol(int modo = 0, bool chooser = false, bool filaRaiz = false, const char* reply = nullptr,
                             TElementoGPS* r = nullptr) {
        return Abre<TPageArbolDeDatos>("TPageArbolDeDatos",
                                       {static_cast<const void*>(r ? r : raiz.get()), int64_t(modo),
                                        static_cast<const void*>(nullptr), int64_t(chooser), std::string(),
                                        int64_t(filaRaiz)},
                                       reply);
    }
    static TPDAUIEngineElementListBox* L(TPageArbolDeDatos* p) { return p->List(); }
    static std::vector<std::string> Filas(TPageArbolDeDatos* p, bool soloVisibles = true) {
        std::vector<std::string> r;
        for (int i = 0; i < p->List()->items.Count(); ++i) {
            TTreeItem* t = p->Row(i);
            if (soloVisibles && !t->visible) continue;
            r.push_back(std::string(size_t(std::max(0, t->level)) * 2, ' ') + t->label.c_str());
        }
        return r;
    }
    // Selects the row showing the element as the list box does (which tells the page).
    void Elige(TPageArbolDeDatos* p, const TElementoGPS* e) {
        const int i = p->RowOfElement(e);
        ASSERT_GE(i, 0);
        p->List()->selectedIndex = i;
        Envia(p, "listboxSelectedIndexChanged");
    }
    void ListaRaise(TPageArbolDeDatos* p, const char* name) { p->List()->RaiseCommand(name, 0, 0, false, 0); }
    // Completes the oldest slow load as the viewer does: the page is called (unless it went), then the
    // placeholder is deleted.
    void CompletaCarga() {
        ASSERT_FALSE(A().cargas.empty());
        Estado::Carga c = std::move(A().cargas.front());
        A().cargas.erase(A().cargas.begin());
        if (c.usuario && c.fin) c.fin(c.usuario, c.nodo, 1);
    }
    std::unique_ptr<Nodo> raiz;
};

} // namespace treetest
