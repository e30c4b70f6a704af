// The start-up steps page (see page_initial_steps.h).
#include "app/pages/start/page_initial_steps.h"

#include <cstring>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/pages/data/page_data_tree.h"
#include "app/pages/dialogs/page_notices.h"
#include "app/uiengine/core/engine.h"
#include "base/file_name.h"
#include "base/program_log.h"
#include "facade/engine_interface.h"
#include "model/dataset/geocode_results.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/viewer.h"

namespace {

// Runs a comma-separated list of start-up steps by sending each one to the page itself as a
// command. OnCommand passes a step to PasoPresentacion and then to PasoNavegacion, which either
// finish it at once with "nextStep" or open something whose reply, a later command, does so.
// Avanza moves current forward and turns nested "nextStep" commands into loop turns through inLoop
// and pendingNext. awaitedReply tells a reply still due from one that comes too late. Termina
// stores the list and closes the page.
constexpr char kPaginaPageInitialSteps[] = "pageInitialSteps";
constexpr char kSiguiente[] = "nextStep";
constexpr char kAnterior[] = "previousStep";
constexpr char kIrA[] = "gotoStep:";
constexpr char kPasoSplash[] = "stepShowSplash";
constexpr char kPasoVideo[] = "stepShowVideo:";
constexpr char kPasoIdioma[] = "stepShowPageIdioma:";
// The colon keeps the two language prefixes apart: "stepShowPageIdiomaEnd:first" does not begin
// with "stepShowPageIdioma:".
constexpr char kPasoIdiomaFin[] = "stepShowPageIdiomaEnd:";
constexpr char kPasoConsejo[] = "stepShowPageAdvice";
constexpr char kPasoReanudar[] = "stepShowContinueOrNewNavigation";
constexpr char kPasoLogin[] = "stepLoginMySarvik";
constexpr char kPasoDatos[] = "stepWaitForDefaultData";
constexpr char kPasoCategorias[] = "stepShowSelectCategoriesFilter";
constexpr char kPasoNavegar[] = "stepNavigateTo:";
// Added to a step's name to make its reply: "stepShowSplash" gives "stepShowSplashEnd".
constexpr char kFin[] = "End";
constexpr char kIdiomaNunca[] = "never";
constexpr char kIdiomaPrimera[] = "first";
constexpr char kIdiomaSiempre[] = "always";
constexpr char kNavegacionPrevia[] = "previous";
constexpr char kHistorico[] = "#HISTORIC";
constexpr char kTextoReanudar[] = "{R197}";
constexpr char kGrupoCategorias[] = "catfilters";
// Markers of a stored navigation's kind, dropped from the text shown.
constexpr const char* kMarcasRuta[] = {"N>", "W>", "T>", "R>"};

bool Empieza(const std::string& s, const char* prefix) {
    // A text shorter than the prefix compares unequal, so it needs no length check.
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// The part of a step before its first ":".
std::string Nombre(const std::string& step) {
    // Without a colon find gives npos and the whole step is returned.
    return step.substr(0, step.find(':'));
}

} // namespace

TPageInitialSteps::TPageInitialSteps(TSarvikApp& app, const char* text)
    : TPDAUIEngineElementPage(kPaginaPageInitialSteps), app(app) {
    std::string paso;
    // The terminating zero is handled like a comma, so the last part is stored too. Empty parts
    // are dropped: "a,,b" gives two steps, and a null text gives none.
    for (const char* c = text ? text : "";; ++c) {
        if (*c == ',' || *c == '\0') {
            if (!paso.empty()) steps.push_back(paso);
            paso.clear();
            if (*c == '\0') break;
        } else {
            paso += *c;
        }
    }
    Config().AskReRoutingAtStart = std::strstr(text ? text : "", kPasoReanudar) != nullptr;
}

TPageInitialSteps::~TPageInitialSteps() = default;

bool TPageInitialSteps::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                             const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    bool loaded = false;
    if (node || stream) {
        loaded = TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    } else {
        loaded = LoadPage(newEngine, newParent, kPaginaPageInitialSteps);
        lblTitle = FindElementById("lblTitle", false);
    }
    visible = 0;
    fullScreen = 0;
    return loaded;
}

std::string TPageInitialSteps::JoinedSteps() const {
    std::string s;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i) s += ',';
        s += steps[i];
    }
    return s;
}

bool TPageInitialSteps::OpenVideo(const DString& file) {
    // The viewer's attachment player is not part of this program yet: the step is logged and passed.
    DString line("Start-up video not played: ");
    line << file;
    RegistraComun(line.c_str(), true);
    return false;
}

bool TPageInitialSteps::IsPushStart() {
    return false;
}

void TPageInitialSteps::WaitForDefaultData() {
    if (TVisor_OrvandalDuvari* visor = app.engineInterface.Visor()) visor->WaitForRemoteDataDownloaded();
}

// The command goes straight into OnCommand, so its work is done, or its page asked for, before
// this returns.
bool TPageInitialSteps::Envia(const char* name, int result, TPDAUIEngineElement* sender) {
    TPDAUIEngineCommand c(sender ? sender : this, name);
    c.result = uint8_t(result);
    OnCommand(c);
    return c.handled != 0;
}

void TPageInitialSteps::Termina() {
    Config().UIPageInitialSteps6 = JoinedSteps().c_str();
    if (!closing) Close(1);
}

void TPageInitialSteps::Avanza() {
    // A step that ends at once sends "nextStep" from inside the Envia call below and lands here;
    // the turn is only counted, and the outer loop takes it.
    if (inLoop) {
        ++pendingNext;
        return;
    }
    inLoop = true;
    // One turn for this call. If step 0 ends at once, pendingNext goes 1, 0, 1 and the loop runs
    // step 1; if it opens a page, the count stays 0, the loop ends, and the page's reply calls
    // Avanza again.
    pendingNext = 1;
    while (pendingNext > 0 && !closing) {
        --pendingNext;
        // current stops at the list's size: with three steps it goes from -1 through 0, 1 and 2 to
        // 3, where Termina runs.
        if (current < int(steps.size())) ++current;
        if (current >= int(steps.size())) {
            Termina();
            break;
        }
        // A step this page does not know is skipped.
        if (!Envia(steps[size_t(current)].c_str())) ++pendingNext;
    }
    // Turns left when the page closes are dropped, so they cannot carry over into a later call.
    pendingNext = 0;
    inLoop = false;
}

void TPageInitialSteps::MuestraConRetorno(const char* pageClass, const char* replyName, bool selfSender) {
    TPDAUIEngineElementPage* p = CreaPagina(app, pageClass, {});
    // A page that cannot be made must not stop the sequence, so the step counts as done.
    if (!p) {
        Envia(kSiguiente);
        return;
    }
    // With selfSender false the reply names the opened page as its sender, which lets the advice
    // step read that page's answer.
    TPDAUIEngineCommand fin(selfSender ? static_cast<TPDAUIEngineElement*>(this) : p, replyName);
    app.MuestraPagina(p, &fin, nullptr, false, false);
}

void TPageInitialSteps::EjecutaConRespuesta(int number, const char* text, const char* replyName) {
    // Set before the command runs, because the reply may come during the call and clears it.
    awaitedReply = replyName;
    TPDAUIEngineCommand reply(this, replyName);
    app.ExecuteCommandById(number, &reply, -1.0, text);
    // A command that opened no page and brought no reply would leave the sequence waiting for ever.
    if (!awaitedReply.IsEmpty() && !closing && (!engine || engine->TopPage() == this)) {
        awaitedReply = "";
        Envia(kSiguiente);
    }
}

DString TPageInitialSteps::NavigationText(const DString& routing) {
    if (routing == kHistorico) {
        TGeoCode geo;
        if (app.engineInterface.GetGeocode(geo, kGeoCodeHistorico)) return geo.A_StrCurt();
        return DString();
    }
    std::string s = routing.c_str();
    // After an erase the search resumes at the same position, since the rest has moved left.
    // "N>home>W>work" becomes "home>work", and the cut at the first ">" below leaves "home".
    for (const char* marca : kMarcasRuta)
        for (size_t at = s.find(marca); at != std::string::npos; at = s.find(marca, at))
            s.erase(at, std::strlen(marca));
    const std::string primera = s.substr(0, s.find('>'));
    return DString(TStringNomFitx(primera.c_str()).nom_fitx_ext());
}

void TPageInitialSteps::Retrocede() {
    if (current > 0) --current;
    // A video is passed over on the way back: from step 2 with a video at 1, current becomes 0. A
    // video at 0 has nothing before it and runs again.
    if (current >= 0 && current < int(steps.size()) && Empieza(steps[size_t(current)], kPasoVideo) && current > 0)
        --current;
    if (current < 0 || current >= int(steps.size())) return;
    if (!Envia(steps[size_t(current)].c_str())) {
        // In a list of fewer than 1000 steps this lies past the end, so "nextStep" leads to
        // Termina instead of trying further steps.
        current = 1000;
        Envia(kSiguiente);
    }
}

void TPageInitialSteps::VeAPaso(const std::string& n) {
    const std::string nombre = n.substr(std::strlen(kIrA), kMaxNombrePaso);
    // Only the part before the colon is compared, so "stepNavigateTo:previous" finds a listed
    // "stepNavigateTo:" step with another argument.
    const std::string buscado = Nombre(nombre);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (Nombre(steps[i]) != buscado) continue;
        current = int(i);
        break;
    }
    // The step runs with the argument asked for, not the listed one. If the list has no such step,
    // current is unchanged and the sequence later goes on from there.
    Envia(nombre.c_str());
}

bool TPageInitialSteps::PasoPresentacion(const std::string& n, TPDAUIEngineCommand& command) {
    TConfig& cfg = Config();
    if (n == kPasoSplash) {
        MuestraConRetorno("TPageHelpAbout", (std::string(kPasoSplash) + kFin).c_str(), false);
    } else if (n == std::string(kPasoSplash) + kFin) {
        Envia(kSiguiente);
    } else if (Empieza(n, kPasoVideo)) {
        OpenVideo(DString(n.c_str() + std::strlen(kPasoVideo)));
        Envia(kSiguiente);
    } else if (Empieza(n, kPasoIdioma)) {
        // The mode travels in the reply's name: "stepShowPageIdioma:first" comes back as
        // "stepShowPageIdiomaEnd:first". The chooser also knows by the start of that name that it
        // must hide its back tool.
        const std::string modo = n.substr(std::strlen(kPasoIdioma));
        if (modo == kIdiomaNunca)
            Envia(kSiguiente);
        else
            MuestraConRetorno("TPageChooseLanguage", (std::string(kPasoIdiomaFin) + modo).c_str(), false);
    } else if (Empieza(n, kPasoIdiomaFin)) {
        const std::string modo = n.substr(std::strlen(kPasoIdiomaFin));
        // Only the list in memory changes here; the settings get it when Termina runs.
        if (modo == kIdiomaPrimera && current >= 0 && current < int(steps.size()))
            steps[size_t(current)] = std::string(kPasoIdioma) + kIdiomaNunca;
        if (modo == kIdiomaSiempre) cfg.Filtro_Categoria_Idioma3 = cfg.num_idioma.GetValor();
        Envia(kSiguiente);
    } else if (n == kPasoConsejo) {
        // With the warning off the end command is sent at once. Its sender is this page, so the
        // cast to TPageAdvice gives null and the sequence goes on.
        if (!bool(cfg.Show_Warning))
            Envia((std::string(kPasoConsejo) + kFin).c_str());
        else
            MuestraConRetorno("TPageAdvice", (std::string(kPasoConsejo) + kFin).c_str(), false);
    } else if (n == std::string(kPasoConsejo) + kFin) {
        const auto* consejo = dynamic_cast<const TPageAdvice*>(command.sender);
        if (consejo && consejo->answer == "cancel") {
            // The user refused the advice: the program ends when the live position lets it.
            if (app.StopRealTime()) {
                DString line("----> SHUTDOWN TPageMain::OnCommand showPageAdviceEnd");
                RegistraComun(line.c_str(), true);
                if (engine) engine->Quit();
                // This way out does not pass through Termina, so the step list is not stored.
                Close(1);
            }
        } else {
            Envia(kSiguiente);
        }
    } else {
        // False lets OnCommand try the navigation steps next.
        return false;
    }
    return true;
}

void TPageInitialSteps::PreguntaReanudar() {
    const DString ruta = Config().IsRoutingNow.d_str();
    if (ruta.IsEmpty()) {
        Envia(kSiguiente);
        return;
    }
    const DString formato = engine ? engine->TranslateText(DString(kTextoReanudar)) : DString(kTextoReanudar);
    // The translated text is a format with one text placeholder; only "%s" is filled.
    std::string texto = formato.c_str();
    const size_t at = texto.find("%s");
    if (at != std::string::npos) texto.replace(at, 2, NavigationText(ruta).c_str());
    app.ShowMessageBox(texto.c_str(), "", CAJA_EMPUJADA_OK_CANCELAR, 0, nullptr,
                       (std::string(kPasoReanudar) + kFin).c_str());
}

bool TPageInitialSteps::PasoNavegacion(const std::string& n, TPDAUIEngineCommand& command) {
    TConfig& cfg = Config();
    if (n == kPasoReanudar) {
        PreguntaReanudar();
    } else if (n == std::string(kPasoReanudar) + kFin) {
        // Result 0 forgets the stored navigation, so a later start finds nothing to resume. Any
        // other result jumps to the navigation step, passing over the steps between.
        if (command.result == 0) {
            cfg.IsRoutingNow = "";
            Envia(kSiguiente);
        } else {
            Envia((std::string(kIrA) + kPasoNavegar + kNavegacionPrevia).c_str());
        }
    } else if (n == kPasoLogin) {
        // No reply is asked for, so the sequence goes on without waiting for the login's outcome.
        if (bool(cfg.UIShowMySarvikLogin) && !IsPushStart()) app.ExecuteCommandById(COMANDA_LOGIN_CUENTA_WEB);
        Envia(kSiguiente);
    } else if (n == kPasoDatos) {
        WaitForDefaultData();
        Envia(kSiguiente);
    } else if (n == kPasoCategorias) {
        EjecutaConRespuesta(COMANDA_CAMPO_AJUSTE, kGrupoCategorias, (std::string(kPasoCategorias) + kFin).c_str());
    } else if (n == std::string(kPasoCategorias) + kFin) {
        // A reply that comes after the step went on without it changes nothing.
        if (awaitedReply.IsEmpty()) return true;
        // Cleared before "nextStep", because the next step may set it for a reply of its own.
        awaitedReply = "";
        Envia(kSiguiente);
    } else if (Empieza(n, kPasoNavegar)) {
        const std::string argumento = n.substr(std::strlen(kPasoNavegar));
        // Any argument other than "previous" takes the default navigation.
        const DString direccion =
            argumento == kNavegacionPrevia ? cfg.IsRoutingNow.d_str() : cfg.Default_Navigation.d_str();
        if (direccion.IsEmpty())
            Envia(kSiguiente);
        else
            EjecutaConRespuesta(COMANDA_NAVEGAR_OBJETIVO, direccion.c_str(),
                                (std::string("stepNavigateTo") + kFin).c_str());
    } else if (n == std::string("stepNavigateTo") + kFin) {
        if (awaitedReply.IsEmpty()) return true;
        awaitedReply = "";
        const auto* arbol = dynamic_cast<const TPageArbolDeDatos*>(command.sender);
        // Only a data tree page that answers 0 leads back a step; with any other sender the cast
        // is null and the sequence goes on.
        Envia(arbol && command.result == 0 ? kAnterior : kSiguiente);
    } else {
        return false;
    }
    return true;
}

void TPageInitialSteps::OnCommand(TPDAUIEngineCommand& command) {
    const std::string n = command.name.c_str();
    if (n == "load") {
        visible = 0;
        // Only the first "load" starts the sequence; a later one finds current at 0 or above and
        // leaves the running step alone.
        if (current < 0) Envia(kSiguiente);
    } else if (n == kSiguiente) {
        Avanza();
    } else if (n == kAnterior) {
        Retrocede();
    } else if (Empieza(n, kIrA)) {
        VeAPaso(n);
    } else if (!PasoPresentacion(n, command) && !PasoNavegacion(n, command)) {
        // Envia reports this as false, which is how Avanza knows to skip an unknown step.
        command.handled = 0;
    }
}
