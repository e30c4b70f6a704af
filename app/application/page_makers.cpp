// The page makers by class name and the placeholder page (see page_makers.h).
#include "app/application/page_makers.h"

#include <map>
#include <utility>

namespace {

// The map is built on first use, so a maker can be registered at any point of the start-up. Being
// keyed by std::string, it compares the names' text, not their pointers.
std::map<std::string, TCreadorPagina>& Creadores() {
    static std::map<std::string, TCreadorPagina> creadores;
    return creadores;
}

} // namespace

void RegistraCreadorPagina(const char* clase, TCreadorPagina creador) {
    if (!clase) return;
    if (creador)
        Creadores()[clase] = creador;
    else
        Creadores().erase(clase);
}

// Adding a record can move the others in memory, so pages keep an index and not a pointer to their
// record.
std::vector<TRegistroPagina>& RegistroPaginasProvisionales() {
    static std::vector<TRegistroPagina> registro;
    return registro;
}

TPDAUIEngineElementPage* CreaPagina(TSarvikApp& app, const char* clase, TArgsPagina args) {
    if (!clase) return nullptr;
    TPDAUIEngineElementPage* page = nullptr;
    auto it = Creadores().find(clase);
    if (it != Creadores().end()) page = it->second(app, args);
    // Also reached when a registered maker returns null. The arguments can be moved here because
    // the maker only saw them by const reference.
    if (!page) page = new TPaginaProvisional(clase, std::move(args));
    // Set after construction, so a page's constructor cannot rely on it yet; EsPaginaDeClase
    // compares this name.
    page->pageClass = clase;
    return page;
}

bool EsPaginaDeClase(const TPDAUIEngineElementPage* page, const char* clase) {
    return page && clase && page->pageClass == clase;
}

TPaginaProvisional::TPaginaProvisional(const char* clase, TArgsPagina args) : TPDAUIEngineElementPage(nullptr) {
    auto& registro_global = RegistroPaginasProvisionales();
    // Taken before the push, the size is the new record's index: with two records already there it
    // is 2. Clearing the list makes the index of a living page stale.
    registro = registro_global.size();
    TRegistroPagina r;
    r.clase = clase;
    r.args = std::move(args);
    registro_global.push_back(std::move(r));
}

void TPaginaProvisional::OnCommand(TPDAUIEngineCommand& command) {
    if (command.name == "ok") {
        Close(1);
    } else if (command.name == "cancel") {
        Close(0);
    } else {
        TPDAUIEngineElementPage::OnCommand(command);
    }
}

TArgsPagina ArgsCajaMensaje(int kind, const char* text, int yesNumber, const char* title, int seconds, bool modal,
                            const char* yesCommand, const char* yesArgument, const char* cancelCommand,
                            const char* cancelArgument) {
    // Null texts become empty ones, as std::string must not be built from null.
    auto t = [](const char* s) { return std::string(s ? s : ""); };
    // The order is fixed, since the values carry no names. The casts select the number alternative
    // of the variant, so modal travels as 0 or 1.
    return {int64_t(kind),  t(text),       int64_t(yesNumber), t(title),         int64_t(seconds),
            int64_t(modal), t(yesCommand), t(yesArgument),     t(cancelCommand), t(cancelArgument)};
}
