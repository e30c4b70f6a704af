// TPageInitialSteps ("pageInitialSteps"): the invisible page that runs the start-up step list of
// "Windows"/"UIPageInitialSteps6" after the root page opens: the about page, a video, the language chooser,
// the advice page, the question whether to resume the last navigation, the resumption, the web account
// login, the wait for default data and the category filter. Each step is a command the page sends itself;
// each ends with "nextStep", at once or when the page it opened closes. After the last step the list is
// stored back (a language step "first" becomes "never") and the page closes with 1, so the root page hears
// "showPageInitialStepsEnd". Made by the root page, owned by the page stack; UI thread only.
#pragma once

#include <string>
#include <vector>

#include "app/uiengine/element_base/page.h"
#include "base/dstring.h"
#include "model/interfaces/dispatch_numbers.h"

class TSarvikApp;

class TPageInitialSteps : public TPDAUIEngineElementPage {
public:
    // Longest step name "gotoStep:" takes.
    static constexpr size_t kMaxNombrePaso = 999;

    TPageInitialSteps(TSarvikApp& app, const char* steps);
    ~TPageInitialSteps() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // The steps joined with "," (what is stored when the sequence ends).
    std::string JoinedSteps() const;
    // The text the resume question names for a stored navigation.
    DString NavigationText(const DString& routing);

    // What the steps ask of the viewer, one virtual each so that tests answer for it.
    // Opens a video file as an attachment; false when it could not.
    virtual bool OpenVideo(const DString& file);
    // Whether the program was started by a push message (the login then waits).
    virtual bool IsPushStart();
    // Waits for the remote default data still downloading.
    virtual void WaitForDefaultData();

    TSarvikApp& app;
    TPDAUIEngineElement* lblTitle = nullptr;
    std::vector<std::string> steps;
    int current = -1;

private:
    // Sends a command to the page itself; whether it was handled.
    bool Envia(const char* name, int result = 0, TPDAUIEngineElement* sender = nullptr);
    // "nextStep": runs the following steps in a loop (a step that ends at once asks for another turn
    // rather than recursing, so a long list cannot exhaust the stack).
    void Avanza();
    // Runs a command with this page's reply; when it opens no page and answers nothing, the step goes on.
    void EjecutaConRespuesta(int number, const char* text, const char* replyName);
    // Pushes a page made by name whose return command is replyName (sender: the page, or this page).
    void MuestraConRetorno(const char* pageClass, const char* replyName, bool selfSender);
    void Termina();
    // "previousStep" and "gotoStep:<step>".
    void Retrocede();
    void VeAPaso(const std::string& n);
    // The steps and their ends, in two groups; each true when it knew the name.
    bool PasoPresentacion(const std::string& n, TPDAUIEngineCommand& command);
    bool PasoNavegacion(const std::string& n, TPDAUIEngineCommand& command);
    // The question whether to resume the stored navigation (the step goes on without one).
    void PreguntaReanudar();

    bool inLoop = false;
    int pendingNext = 0;
    DString awaitedReply; // the reply a command of a step should bring; empty once it came
};
