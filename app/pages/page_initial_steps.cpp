// The start-up steps page (see page_initial_steps.h).
#include "app/pages/page_initial_steps.h"

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/pages/page_notices.h"
#include "app/uiengine/core/engine.h"
#include "base/program_log.h"
#include "settings/config.h"

namespace {

constexpr char kPagina[] = "pageInitialSteps";
constexpr char kPasoConsejo[] = "stepShowPageAdvice";
constexpr char kPasoConsejoFin[] = "stepShowPageAdviceEnd";

} // namespace

// Splits the text at commas and drops empty pieces: "a,,b" gives "a" and "b". The final zero
// counts as a separator too, so the last step is stored; a null text gives no steps.
TPageInitialSteps::TPageInitialSteps(TSarvikApp& app, const char* text) : TPDAUIEngineElementPage(kPagina), app(app) {
    std::string paso;
    for (const char* c = text ? text : "";; ++c) {
        if (*c == ',' || *c == '\0') {
            if (!paso.empty()) steps.push_back(paso);
            paso.clear();
            if (*c == '\0') break;
        } else {
            paso += *c;
        }
    }
}

TPageInitialSteps::~TPageInitialSteps() = default;

bool TPageInitialSteps::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                             const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    const bool loaded = TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    // Set after the base load so that its values cannot override these.
    visible = 0;
    fullScreen = 0;
    return loaded;
}

void TPageInitialSteps::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    // Runs a command on this page at once and tells whether it was taken. Only the last line of
    // OnCommand clears handled, so a new command must start with it set.
    auto envia = [this](const char* name) {
        TPDAUIEngineCommand c(this, name);
        OnCommand(c);
        return c.handled != 0;
    };
    if (n == "load") {
        visible = 0;
        // current is -1 only until the first step, so a repeated "load" does not advance the list.
        if (current < 0) envia("nextStep");
        return;
    }
    // A step that is taken stops the loop and must send "nextStep" itself when done. With
    // "x,stepShowPageAdvice", index 0 is not taken and index 1 is, so the loop returns there.
    if (n == "nextStep") {
        // Steps this page does not know are skipped.
        for (++current; current < int(steps.size()); ++current)
            if (envia(steps[size_t(current)].c_str())) return;
        if (!closing) Close(1);
        return;
    }
    if (n == kPasoConsejo) {
        if (!bool(Config().Show_Warning)) {
            // The sender is then this page, the cast below gives null, and the list simply goes
            // on.
            envia(kPasoConsejoFin);
            return;
        }
        TPDAUIEngineElementPage* consejo = CreaPagina(app, "TPageAdvice", {});
        // The advice page is named as sender so that the end step can read its answer.
        TPDAUIEngineCommand fin(consejo, kPasoConsejoFin);
        app.MuestraPagina(consejo, &fin, nullptr, false, false);
        return;
    }
    if (n == kPasoConsejoFin) {
        const auto* consejo = dynamic_cast<const TPageAdvice*>(command.sender);
        if (consejo && consejo->answer == "cancel") {
            // The user refused the advice: the program ends.
            if (app.StopRealTime()) {
                RegistraComun("----> SHUTDOWN TPageMain::OnCommand showPageAdviceEnd", true);
                if (engine) engine->Quit();
                Close(1);
            }
            return;
        }
        envia("nextStep");
        return;
    }
    command.handled = 0;
}
