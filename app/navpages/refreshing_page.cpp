// TPaginaRefrescada (see refreshing_page.h).
#include "app/navpages/refreshing_page.h"

#include "app/elements/bottom_bar.h"

// Gives derived pages a common life cycle: load a named layout, let Prepara fill it, then tick on
// a timer until destruction.
TPaginaRefrescada::TPaginaRefrescada(TSarvikApp& app, const char* pagina)
    : TPDAUIEngineElementPage(pagina), app(app), pagina_(pagina) {}

TPaginaRefrescada::~TPaginaRefrescada() {
    StopTimer();
}

bool TPaginaRefrescada::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                             const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, pagina_);
    // Runs before StartTimer, so the elements are looked up before ticks begin. It runs even when
    // LoadPage returned false, so Prepara must cope with missing elements.
    Prepara();
    timerInterval = kIntervalo;
    StartTimer();
    return loaded;
}

void TPaginaRefrescada::BuscaElementos(std::initializer_list<TEnlace> enlaces) {
    for (const TEnlace& e : enlaces)
        *e.element = FindElementById(e.id, true);
}

TUserControlBottomBar* TPaginaRefrescada::BarraInferior() {
    // The cast also gives null when the id belongs to an element of another type.
    return dynamic_cast<TUserControlBottomBar*>(FindElementById("usercontrolBottomBar", true));
}
