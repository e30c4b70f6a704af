// Theme, language and display settings of the application object (see sarvik_app.h): the skin with its
// colour theme and night variant, language and font changes, the window title, the rotation, brightness
// and volume at start-up, and the window bounds and rotation the UI engine reports.
#include <cstdio>
#include <string>

#include "app/application/sarvik_app.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/skin/ui_xml.h"
#include "base/buffered_file.h"
#include "base/file_name.h"
#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "settings/config.h"

namespace {

// The colour scheme by day and under a theme override, and the night suffix of a theme.
constexpr const char* kEsquemaVerde = "green";
constexpr const char* kEsquemaGris = "gray";
constexpr const char* kNoche = "dark";
// Skin images left out of a load: the "on" set without a theme override, the "off" set with one,
// so that only one of the two sets takes part.
constexpr const char* kImagenesOff[] = {"pagemenuheaderoff", "commonoff", "commonoffpressed", "commonofffocused"};
constexpr const char* kImagenesOn[] = {"pagemenuheaderon", "commonon", "commononfocused", "commononpressed"};

} // namespace

// Builds the theme request from the settings or the override, keeps it in lastTheme and loads the
// skin with it. Returns whether the load worked; a failure is both logged and shown.
bool TSarvikApp::ApplyTheme() {
    if (!engine) return false;
    const bool night = Config().Vision_Nocturna != 0;
    TPDAUIEngineSkinSettings& skin = engine->skin;
    TPeticionTema p;
    p.skin = skin.name;
    // The exclusions live in the engine's skin, not in the request: without this, those of the
    // previous theme would add up with the new ones.
    skin.themeRules.ClearExcluded();
    if (!themeOverride.IsEmpty()) {
        p.tema = themeOverride;
        p.esquema = kEsquemaGris;
        for (const char* i : kImagenesOff)
            p.imagenes.push_back(i);
    } else {
        p.tema = Config().UITheme.d_str();
        p.esquema = kEsquemaVerde;
        for (const char* i : kImagenesOn)
            p.imagenes.push_back(i);
    }
    // The night variant is a theme of its own name: a theme "blue" is asked for as "bluedark". An
    // override gets the suffix too.
    if (night) p.tema << kNoche;
    p.tema2 = p.tema;
    for (const std::string& i : p.imagenes)
        skin.themeRules.Exclude(i.c_str());
    lastTheme = p;
    DString error;
    const bool loaded = engine->LoadSkin(p.skin.c_str(), p.tema.c_str(), p.tema2.c_str(), p.esquema.c_str(), error);
    // This happens after a failed load as well, so the page on top is rebuilt with whatever skin
    // the engine then holds.
    if (engine->TopPage()) {
        engine->TopPage()->rebuildRequested = 1;
        engine->Repaint(0);
    }
    if (!loaded) {
        DString line("ApplyTheme: ");
        line << error;
        RegistraComun(line.c_str(), true);
        ShowError(error.c_str());
    }
    return loaded;
}

// Null or an empty name drops the override, and the theme of the settings counts again. The load
// itself waits for the queued command, so the old skin is still in use when this returns.
int TSarvikApp::ChangeUITheme(const char* name) {
    themeOverride = name ? name : "";
    // The command executor re-applies the theme when the queued command reaches it.
    DString command("OrvanEngCommand:");
    command << COMANDA_APLICAR_TEMA;
    if (engine) engine->PostEngineCommand(TPDAUIEngineCommand(nullptr, command.c_str()));
    return 1;
}

void TSarvikApp::OnSkinChanged() {
    ApplyTheme();
    OnLanguageChanged();
}

// Brings the engine's language, direction and default font in line with the settings. A language
// whose extra font can't be had is given up again.
void TSarvikApp::OnLanguageChanged() {
    if (!engine) return;
    // Taken before the next line overwrites it: it is the language to go back to if the font
    // fails.
    const int previous = engine->skin.idLang;
    engine->skin.idLang = Config().num_idioma;
    engine->skin.rtl = engineInterface.GetIdioma_IsRightToLeft() ? 1 : 0;
    const char* extra = TIdiomaDefGPS::ExtraFontsName(engine->skin.idLang);
    if (!extra || !*extra) {
        engine->fontManager.SetDefaultFaceToFirst();
        return;
    }
    // A face that is already registered is reused; the font file is read just when this fails.
    if (engine->fontManager.FindRenderer(extra) >= 0 && engine->fontManager.SetDefaultFace(extra)) return;
    DString file(Config().dir_fonts_extended2.d_str());
    file << "/" << extra << ".ttf";
    if (engine->RegisterFontFile(file.c_str()) && engine->fontManager.SetDefaultFace(extra)) return;
    if (!engineInterface.Visor()) {
        // Still starting: English serves.
        Config().num_idioma = 0;
        IdiomaGPS().Cambia_Idioma_Configurado(0);
        engine->skin.idLang = 0;
        ShowError(kSinFuenteIdioma);
    } else {
        // With a viewer running, the earlier language is set again through the command, which
        // takes its number as text.
        DString text;
        text << previous;
        ExecuteCommand(COMANDA_CAMBIA_IDIOMA, text.c_str());
    }
}

void TSarvikApp::UpdateWindowTitle() {
    if (!engine) return;
    DString title(applicationName);
    if (Config().EsModoLocal()) title << " [L]";
    engine->SetWindowTitle(title);
}

int TSarvikApp::UpdateScreen() {
    if (engine) engine->SetWindowStatus(Config().WindowsMaximizeMode, false);
    return 1;
}

void TSarvikApp::ApplyHardwareSettings() {
    TConfig& c = Config();
    if (engine) {
        int orientation = c.WindowsScreenRotation;
        int current = 0;
        // The orientation handed back is kept just when the change succeeded; orientationSaved
        // tells whether savedOrientation means anything.
        if (engine->SetDisplayOrientation(&orientation, &current)) {
            savedOrientation = current;
            orientationSaved = true;
        }
        engine->SetBrightness(c.Vision_Nocturna ? int(c.BrightnessNight) : int(c.Brightness));
        engine->SetSoundVolume(c.Volumen);
    }
    engineInterface.InicializaHWSettings();
}

int TSarvikApp::CodigoRotacion(int angle) {
    switch (angle) {
    case 90:
        return 1;
    case 180:
        return 2;
    case 270:
        return 4;
    default:
        return 0;
    }
}

// Reports that come before the settings are initialised are dropped, so they can't replace the
// stored rotation. The stored code is what ApplyHardwareSettings applies.
void TSarvikApp::OnScreenRotated(int angle) {
    TConfig& c = Config();
    if (!c.inicializado || !c.AutoRotate_Screen) return;
    c.WindowsScreenRotation = CodigoRotacion(angle);
}

void TSarvikApp::StoreWindowBounds(int mode, int x, int y, int width, int height) {
    char text[80];
    // Five ints of up to 11 characters, four commas and the terminator need 60 bytes at most, so
    // 80 hold any values. A window may give "0,10,20,800,480".
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", mode, x, y, width, height);
    Config().UIWindowBounds = text;
}

// 800 x 480 gives "pageSplashNormalLandscape.qbmp", 480 x 480 the "Square" one, and 480 x 800 the
// plain name.
DString TSarvikApp::NombreImagenSplash(int width, int height) {
    DString name("pageSplashNormal");
    if (width == height)
        name << "Square";
    else if (width > height)
        name << "Landscape";
    name << ".qbmp";
    return name;
}

// Depends on the skin's width and height being set already. An empty result means there is no
// engine or no such file.
DString TSarvikApp::GetSplashImageFile() {
    if (!engine) return DString();
    DString path = TCarpetasConocidas::Busca_Path_Exe();
    path << "/symbols/internal/" << NombreImagenSplash(engine->skin.width, engine->skin.height);
    if (!TFitxUtils::Verifica_Existencia_Archivo(TStringNomFitx(path.c_str()))) return DString();
    return path;
}
