// The menu pages over the dialog pages' stand-in application: a main command list the test builds, the
// engine's menu answers (context menus, tools, selection) from a table the test fills, and helpers that
// tap an element through the engine's pointer path.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/pages/menus/menu_services.h"
#include "app/pages/menus/page_bottom_menu.h"
#include "app/pages/menus/page_context_menu.h"
#include "app/pages/menus/page_list_menu.h"
#include "app/pages/menus/page_main_menu.h"
#include "app/pages/menus/page_tools_menu.h"
#include "dialog_fixture.h"
#include "model/commands/commands.h"

namespace menutest {

using namespace dialogtest;

struct Motor {
    TVectorComandas* principal = nullptr;
    bool rutables = false;
    int selecciones = 0;
    int seleccionesQuitadas = 0;
    TVectorComandas mapa, campo, tools;
    std::vector<uint32_t> flagsMapa, flagsTools;
    std::vector<int> campos;
};

inline Motor& M() {
    static Motor m;
    return m;
}

inline const TServiciosMenus& ServiciosPrueba() {
    static const TServiciosMenus s{[](TSarvikApp&) { return M().principal; },
                                   [](TSarvikApp&) { return M().rutables; },
                                   [](TSarvikApp&) -> TElementoGPS* {
                                       ++M().selecciones;
                                       return nullptr;
                                   },
                                   [](TSarvikApp&) { ++M().seleccionesQuitadas; },
                                   [](TSarvikApp&, TVectorComandas& l, uint32_t f, TElementoGPS*) {
                                       M().flagsMapa.push_back(f);
                                       l.Anyade(M().mapa);
                                   },
                                   [](TSarvikApp&, TVectorComandas& l, int field) {
                                       M().campos.push_back(field);
                                       l.Anyade(M().campo);
                                   },
                                   [](TSarvikApp&, TVectorComandas& l, TElementoGPS*, uint32_t f) {
                                       M().flagsTools.push_back(f);
                                       l.Anyade(M().tools);
                                   }};
    return s;
}

// A list of n commands from first on, each labelled "C<i>".
inline std::unique_ptr<TVectorComandas> Lista(int n, int first = 7000) {
    auto l = std::make_unique<TVectorComandas>();
    for (int i = 0; i < n; ++i) {
        const std::string label = "C" + std::to_string(i);
        l->Anyade_Comanda(first + i, false, label.c_str());
    }
    return l;
}

class Menus : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        // A list's assignment appends: the test's lists are emptied by hand.
        M().mapa.Vacia();
        M().campo.Vacia();
        M().tools.Vacia();
        M().rutables = false;
        M().selecciones = M().seleccionesQuitadas = 0;
        M().flagsMapa.clear();
        M().flagsTools.clear();
        M().campos.clear();
        main = std::make_unique<TVectorComandas>();
        M().principal = main.get();
        SetServiciosMenus(&ServiciosPrueba());
        Config().WindowsMenus = 0;
        Config().UIPageMenuHideExitButton = false;
        Config().OffRoadOnRoadMode2 = 0;
        AppDialogos& a = App();
        a.states.clear();
        a.viewer = true;
        a.viewerAnswer = true;
        a.viewerCalls.clear();
        a.mode3D = 0;
        a.newStyleSkin = false;
        a.stops = 0;
    }
    void TearDown() override {
        Dialogs::TearDown();
        SetServiciosMenus(nullptr);
        M().principal = nullptr;
        main.reset();
    }
    template <class T> T* Menu(const char* clase, TArgsPagina args, const char* reply = "refresh") {
        return Abre<T>(clase, std::move(args), reply);
    }
    // The entries shown by item boxes of the container, in order (null for filler boxes and the next icon).
    static std::vector<const TItemComanda*> Entradas(TPageMenu* m, TPDAUIEngineElement* container) {
        std::vector<const TItemComanda*> r;
        auto* b = dynamic_cast<TPDAUIEngineElementBox*>(container);
        for (int i = 0; b && i < b->GetChildCount(); ++i)
            r.push_back(m->EntryOf(b->ChildAt(i)));
        return r;
    }
    static int Hijos(TPDAUIEngineElement* container) {
        auto* b = dynamic_cast<TPDAUIEngineElementBox*>(container);
        return b ? b->GetChildCount() : -1;
    }
    static TPDAUIEngineElement* Hijo(TPDAUIEngineElement* container, int i) {
        auto* b = dynamic_cast<TPDAUIEngineElementBox*>(container);
        return b && i < b->GetChildCount() ? b->ChildAt(i) : nullptr;
    }
    // The item box of the entry with the command on the current page, or null.
    static TPDAUIEngineElement* Caja(TPageMenu* m, TPDAUIEngineElement* container, int command) {
        auto* b = dynamic_cast<TPDAUIEngineElementBox*>(container);
        for (int i = 0; b && i < b->GetChildCount(); ++i) {
            const TItemComanda* e = m->EntryOf(b->ChildAt(i));
            if (e && e->command == command) return b->ChildAt(i);
        }
        return nullptr;
    }
    // A tap in the middle of the element through the engine's pointer path.
    void Toca(TPDAUIEngineElement* e) {
        ASSERT_NE(e, nullptr);
        if (TPDAUIEngineElementPage* p = engine->TopPage()) p->Relayout();
        const TRectIG r = e->GetScreenRect();
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        engine->OnMouseDown(x, y, 0, 0, 0);
        engine->OnMouseUp(x, y, 0);
    }
    // A command raised by the element as a tap would raise it.
    static void Raise(TPDAUIEngineElement* e) {
        ASSERT_NE(e, nullptr);
        const DString n(e->onCommand);
        e->RaiseCommand(n.c_str(), 0, 0, false, 0);
    }
    std::unique_ptr<TVectorComandas> main;
};

} // namespace menutest
