// TPaginaRefrescada: what the status and trip pages (status_pages.h, trip_pages.h) share: a page of the
// application that loads its layout under its own name, finds and fills its elements, then refreshes on its
// own timer every second, and stops the timer when it goes. Made through the application's page makers;
// owned by the page stack once shown; UI thread only.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "app/uiengine/element_base/page.h"

class TSarvikApp;
class TUserControlBottomBar;

class TPaginaRefrescada : public TPDAUIEngineElementPage {
public:
    static constexpr uint32_t kIntervalo = 1000;

    // pagina: the layout's name, which lives as long as the program (a constant of the page's file).
    TPaginaRefrescada(TSarvikApp& app, const char* pagina);
    // The page's own timer stops while the page is whole.
    ~TPaginaRefrescada() override;
    // From a node or a stream: the plain page's load. Otherwise loads the named layout, runs Prepara, and
    // starts the timer at kIntervalo.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;

    TSarvikApp& app;

protected:
    // Finds the page's elements and fills them, once the layout has loaded.
    virtual void Prepara() = 0;

    // An element field of the page and the id it is found by.
    struct TEnlace {
        TPDAUIEngineElement** element;
        const char* id;
    };
    // Finds each element by its id anywhere in the page (null when missing).
    void BuscaElementos(std::initializer_list<TEnlace> enlaces);
    // The layout's bottom bar, null when it has none.
    TUserControlBottomBar* BarraInferior();

private:
    const char* pagina_;
};
