// The application's pages by class name: the page folders above this one register a maker for each page
// class they build, and the executor and the engine request bridge make pages through CreaPagina. A class
// without a maker gives a TPaginaProvisional, which records what it was asked for and closes on "ok" (1) or
// "cancel" (0), so that every command and request has a page to stand on until the real one lands.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/uiengine/element_base/page.h"

class TSarvikApp;
class TPDAUIEngineElement;

// One constructor argument after the application object: a number, a text or an object (not owned).
using TArgPagina = std::variant<int64_t, std::string, const void*>;
using TArgsPagina = std::vector<TArgPagina>;

using TCreadorPagina = TPDAUIEngineElementPage* (*)(TSarvikApp& app, const TArgsPagina& args);

// Registers (or replaces, or with null removes) the maker of a page class.
void RegistraCreadorPagina(const char* clase, TCreadorPagina creador);
// The page of that class made with the arguments; a placeholder when the class has no maker. The page's
// class name (TPDAUIEngineElementPage::pageClass) is set either way.
TPDAUIEngineElementPage* CreaPagina(TSarvikApp& app, const char* clase, TArgsPagina args = {});
// Whether the page was made as that class (by name); false for null.
bool EsPaginaDeClase(const TPDAUIEngineElementPage* page, const char* clase);

// What one placeholder page was asked for and how it was shown; kept after the page is gone.
struct TRegistroPagina {
    std::string clase;
    TArgsPagina args;
    const TPDAUIEngineElement* host = nullptr;
    bool modal = false;
    bool replace = false;
    bool shown = false;
    std::string reply; // the name of its return command when shown
};
// The placeholders made so far in this process, oldest first; tests clear it.
std::vector<TRegistroPagina>& RegistroPaginasProvisionales();

class TPaginaProvisional : public TPDAUIEngineElementPage {
public:
    TPaginaProvisional(const char* clase, TArgsPagina args);
    void OnCommand(TPDAUIEngineCommand& command) override;
    // The index of its record in RegistroPaginasProvisionales().
    size_t registro = 0;
};

// The arguments of a "TPageMessageBox": kind (-1: the page's default), text, the yes command number, title,
// countdown seconds, modal, the yes command text and argument, the cancel command text and argument.
TArgsPagina ArgsCajaMensaje(int kind, const char* text, int yesNumber = 0, const char* title = "", int seconds = 0,
                            bool modal = false, const char* yesCommand = "", const char* yesArgument = "",
                            const char* cancelCommand = "", const char* cancelArgument = "");

// The command an open attachment viewer receives for each new attachment: its parametroNativo points at
// the attachment's arguments (the key, file, text and kind a "TPageAttachmentViewer" is made with), valid
// while the command is handled.
inline constexpr const char* kComandoActualizaAdjunto = "updateAttachment";

// Registers the makers of this folder's own pages (the properties, about, power-key and volume pages);
// running it again changes nothing.
void RegistraPaginasAplicacion();
