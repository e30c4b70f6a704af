// The choice, time, loading, notice and device pages over the dialog pages' application (dialog_fixture.h),
// with their engine answers (EndAskRadio, the language code) recorded or given by the test, and a page
// found on the stack by its class.
#pragma once

#include <string>
#include <vector>

#include "app/pages/dialogs/page_choice.h"
#include "app/pages/dialogs/page_key_lock.h"
#include "app/pages/dialogs/page_loading.h"
#include "app/pages/dialogs/page_notices.h"
#include "app/pages/dialogs/page_time_input.h"
#include "app/pages/online/page_weather.h"
#include "dialog_fixture.h"

namespace noticetest {

using dialogtest::App;
using dialogtest::R;

struct RespuestaRadio {
    int accepted;
    int index;
    const TFuncEvent* next;
};

struct Avisos {
    std::vector<RespuestaRadio> radios;
    std::string idioma = "en";
};

inline Avisos& A() {
    static Avisos a;
    return a;
}

inline const TServiciosAvisos& ServiciosAvisosPrueba() {
    static const TServiciosAvisos s{[](TSarvikApp&, int accepted, int index, TFuncEvent* next) {
                                        A().radios.push_back({accepted, index, next});
                                    },
                                    [](TSarvikApp&) { return A().idioma.c_str(); }};
    return s;
}

class Notices : public dialogtest::Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        A() = Avisos();
        SetServiciosAvisos(&ServiciosAvisosPrueba());
    }
    void TearDown() override {
        Dialogs::TearDown();
        SetServiciosAvisos(nullptr);
    }
    // The topmost page of that type, or null.
    template <class T> T* Arriba() {
        for (int i = engine->pages.Count() - 1; i >= 0; --i)
            if (auto* p = dynamic_cast<T*>(engine->pages[i])) return p;
        return nullptr;
    }
    static bool Visible(const TPDAUIEngineElement* e) { return e && e->visible; }
};

} // namespace noticetest
