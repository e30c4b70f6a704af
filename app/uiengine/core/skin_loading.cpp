// Loading a skin (see engine.h, LoadSkin): finding "skin.xml" in a folder or a ".qskin" pack, the version
// check with the default skin standing in, the skin's settings, themes, style sheets and fonts.
//
// "skin.xml" (read with the UI XML model; the root's tag may be any):
//   root attribute       version (whole number, default 0), author, title, description
//   child, by exact tag  its "value" attribute holds the setting; a missing child or value gives the default
//     defaultSkinName                  skin lending missing files and themes   keeps the current one
//     fontName                         face name                               empty
//     fontSizeIncrement(RTL)           whole numbers                           0
//     bitmapExtension, sound*          extension / sound names                 keep the current ones
//     carMapPosition*                  "x;y" or "x;y;x;y" percentages          "50;50"
//     embeddedFontNames                font files of the skin, ","-separated   empty
//     screenPageTransitionsEnabled     "true"/"True" on, other text off        on
//     themes                           the skin's themes (theme.h)             none
// Whole numbers are read as decimal whole numbers: the reading stops at the first other character.
#include "app/uiengine/core/engine.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "app/uiengine/skin/theme.h"
#include "app/uiengine/skin/ui_xml.h"
#include "base/buffered_file.h"
#include "base/file_name.h"

namespace {

constexpr char kSkinDescription[] = "skin.xml";
constexpr char kPackExtensionSkinLoading[] = ".qskin";
constexpr char kDefaultSkin[] = "default";
constexpr char kBaseSkin[] = "base";
constexpr char kStyleSheet[] = "styles.css";
// The font every device has, registered when the skin brings none.
constexpr char kFallbackFont[] = "\\windows\\fonts\\arial.ttf";
// Skin names that carry vector images (case as written).
constexpr const char* kSvgSkinNames[] = {"zirudazu", "zunda", "Zunda", "vazavodez", "lunetria", "kerso", "morlecca"};
// A car position a skin leaves out: the middle of the map.
constexpr char kDefaultCarPosition[] = "50;50";
// Open mode of skin texts: text read, a byte-order mark skipped.
constexpr uint32_t kReadText = TFicheroZVK::kLee | TFicheroZVK::kTexto;
// Skin descriptions and style sheets are small; a larger file is not one of them.
constexpr int64_t kMaxTextBytes = 16 * 1024 * 1024;

// The whole text file, or false when it does not open or is too large.
bool ReadText(const std::string& path, std::string& text, DString* error) {
    TFicheroZVK file;
    if (!file.Abre(TStringNomFitx(path.c_str()), kReadText, error)) return false;
    if (file.FileSize64() > kMaxTextBytes) {
        if (error) {
            *error = "Error: ";
            *error << path.c_str() << " is too large for a skin file";
        }
        return false;
    }
    DString content;
    file.Lee_Todo_Str(content);
    text = content.c_str();
    return true;
}

// A decimal whole number as far as it goes ("4.4e2" is 4, text is 0), held to 32 bits.
int32_t WholeNumber(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > int64_t(INT_MAX) + 1) value = int64_t(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return int32_t(value);
}

// The "value" of the first child of that tag; fallback when the child or its value is missing.
DString KeyValue(const TPDAUIEngineXml& root, const char* tag, const char* fallback) {
    const TPDAUIEngineXml* child = root.FindChild(tag);
    if (!child || !child->HasAttribute("value")) return DString(fallback);
    return child->GetAttribute("value", fallback);
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// A name of a skin folder directly in the skins folder: not empty, no separator, not "." or "..".
bool IsSkinFolderName(const char* name) {
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (const char* c = name; *c; ++c)
        if (IsSeparator(*c)) return false;
    return true;
}

// A file of the skin: no leading separator and no ".." step, so that a skin names only its own files.
bool StaysInSkin(const std::string& name) {
    if (name.empty() || IsSeparator(name[0])) return false;
    for (size_t start = 0; start <= name.size();) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool Contains(const DString& text, const char* part) {
    return std::strstr(text.c_str(), part) != nullptr;
}

// The path of a sheet in the list: an entry with "\" is relative to a folder of the skins folder
// ("..\base\styles.css" is SKINS/base/styles.css), any other a file of the skin.
std::string SheetPath(const std::string& skins, const std::string& skinName, const std::string& entry) {
    if (entry.find('\\') == std::string::npos) return skins + "/" + skinName + "/" + entry;
    std::string relative = entry;
    while (relative.compare(0, 3, "..\\") == 0)
        relative.erase(0, 3);
    for (char& c : relative)
        if (c == '\\') c = '/';
    return skins + "/" + relative;
}

std::vector<std::string> SplitDropEmpty(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

bool TPDAUIEngine::LoadSkin(const char* skinName, const char* theme, const char* theme2, const char* fallbackTheme,
                            DString& error) {
    // Copies: callers pass the record's own texts (the name, the themes), which the load rewrites.
    DString name(skinName ? skinName : "");
    const DString firstTheme(theme ? theme : ""), secondTheme(theme2 ? theme2 : ""),
        fallback(fallbackTheme ? fallbackTheme : "");
    return LoadSkinFound(name, firstTheme, secondTheme, fallback, error, false);
}

bool TPDAUIEngine::LoadSkinFound(DString& name, const DString& theme, const DString& theme2,
                                 const DString& fallbackTheme, DString& error, bool replacing) {
    const std::string skins = skinsPath.c_str();
    auto descriptionOf = [&skins](const std::string& skin) { return skins + "/" + skin + "/" + kSkinDescription; };

    // 1. The first candidate that opens.
    std::string text, path;
    bool found = false;
    auto tryPath = [&](const std::string& candidate) {
        path = candidate;
        return found = ReadText(candidate, text, nullptr);
    };
    std::string asked = name.c_str();
    if (!tryPath(descriptionOf(asked))) {
        const size_t pack = asked.find(kPackExtensionSkinLoading);
        if (pack != std::string::npos) {
            std::string folder = asked;
            folder.erase(pack, std::strlen(kPackExtensionSkinLoading));
            if (tryPath(descriptionOf(folder))) name = folder.c_str();
        } else if (tryPath(descriptionOf(asked + kPackExtensionSkinLoading))) {
            name << kPackExtensionSkinLoading;
        }
        if (!found && tryPath(descriptionOf(kDefaultSkin))) name = kDefaultSkin;
        if (!found && tryPath(descriptionOf(std::string(kDefaultSkin) + kPackExtensionSkinLoading))) {
            name = kDefaultSkin;
            name << kPackExtensionSkinLoading;
        }
    }
    if (!found) {
        error = "Invalid Skin, unable to open '";
        error << path.c_str() << "' program will close.";
        return false;
    }

    // 2. The description; what does not parse gives the defaults.
    TPDAUIEngineXml root;
    root.Parse(text.data());
    const int32_t version = WholeNumber(root.GetAttribute("version", "0").c_str());

    // 3. The version must be the one the program needs. The default skin stands in for another skin once;
    // when it has the wrong version too, the load fails (the default may be found under another name, a
    // pack, so comparing names alone would stand it in for itself without end).
    if (skin.checkVersion && skin.requiredVersion != 0 && version != skin.requiredVersion) {
        if (!replacing && name != skin.defaultSkinName.c_str()) {
            DString defaultName(skin.defaultSkinName);
            const DString defaultTheme(skin.defaultSkinTheme), currentTheme2(skin.theme2);
            return LoadSkinFound(defaultName, defaultTheme, currentTheme2, fallbackTheme, error, true);
        }
        error << "Invalid Skin version '" << name.c_str() << " v." << version << "', needed '" << skin.requiredVersion
              << "'."
              << (version < skin.requiredVersion ? "\nYou must update your skins.\nProgram will close."
                                                 : "\nYou must upgrade your software.\nProgram will close.");
        return false;
    }

    // 4. The skin is taken: its fonts go, its name and themes are stored.
    ResetFonts();
    skin.version = version;
    skin.name = name;
    if (replacing) skin.defaultSkinName = name;
    skin.theme = theme;
    skin.theme.A_Minusculas();
    skin.theme2 = theme2;
    skin.theme2.A_Minusculas();
    skin.author = root.GetAttribute("author", "");
    skin.compiled = Contains(name, kPackExtensionSkinLoading);

    // 5. The key elements. A default skin name that is no folder of the skins folder is not taken: it
    // would lead the skin's layers, sheets and themes out of it.
    const DString defaultSkinName = KeyValue(root, "defaultSkinName", skin.defaultSkinName.c_str());
    if (IsSkinFolderName(defaultSkinName.c_str())) skin.defaultSkinName = defaultSkinName;
    skin.fontName = KeyValue(root, "fontName", "");
    skin.fontSizeIncrement = WholeNumber(KeyValue(root, "fontSizeIncrement", "0").c_str());
    skin.fontSizeIncrementRTL = WholeNumber(KeyValue(root, "fontSizeIncrementRTL", "0").c_str());
    skin.bitmapExtension = KeyValue(root, "bitmapExtension", skin.bitmapExtension.c_str());
    skin.soundButton = KeyValue(root, "soundButton", skin.soundButton.c_str());
    skin.soundClick = KeyValue(root, "soundClick", skin.soundClick.c_str());
    skin.soundMessageBox = KeyValue(root, "soundMessageBox", skin.soundMessageBox.c_str());
    skin.carMapPosition = KeyValue(root, "carMapPosition", kDefaultCarPosition);
    skin.carMapPosition3D = KeyValue(root, "carMapPosition3D", kDefaultCarPosition);
    skin.carMapPositionFullScreen = KeyValue(root, "carMapPositionFullScreen", kDefaultCarPosition);
    skin.carMapPosition3DFullScreen = KeyValue(root, "carMapPosition3DFullScreen", kDefaultCarPosition);
    skin.embeddedFontNames = KeyValue(root, "embeddedFontNames", "");

    // 6. Vector images for the skins drawn that way; page transitions.
    skin.svgImages = 0;
    for (const char* svgName : kSvgSkinNames)
        if (Contains(name, svgName)) skin.svgImages = 1;
    const DString transitions = KeyValue(root, "screenPageTransitionsEnabled", "");
    skin.screenPageTransitionsEnabled = transitions.IsEmpty() || transitions == "true" || transitions == "True";

    // 7. Themes, with the default skin's merged in front when the skin asks (never for a pack).
    TPDAUIEngineXml* themes = root.FindChild("themes");
    TPDAUIEngineXml defaultRoot;
    std::string defaultText;
    if (themes && !skin.compiled && themes->GetAttributeBool("inheritsFromDefaultSkin", false)) {
        // The folder of the skin.xml just read, one up, then the default skin's folder.
        const std::string skinFolder = path.substr(0, path.find_last_of("/\\"));
        const std::string defaultPath = skinFolder.substr(0, skinFolder.find_last_of("/\\") + 1) +
                                        skin.defaultSkinName.c_str() + "/" + kSkinDescription;
        // A default skin that inherits from itself would get every rule twice.
        if (defaultPath != path && ReadText(defaultPath, defaultText, nullptr) && defaultRoot.Parse(defaultText.data()))
            TPDAUIEngineTheme::MergeThemes(themes, defaultRoot.FindChild("themes"));
    }
    skin.themeRules.Load(themes, skin.theme, fallbackTheme.c_str());
    skin.theme2Rules.Load(themes, skin.theme2, fallbackTheme.c_str());

    // 8. The themes the user may choose: name "=" title ";" each.
    skin.themeList = "";
    if (themes) {
        for (int i = 0; i < themes->children.Count(); ++i) {
            const TPDAUIEngineXml* t = themes->children[i];
            if (t->name == "#text") continue;
            const DString themeName = t->GetAttribute("name", "");
            const DString title = t->GetAttribute("title", "");
            skin.themeList << themeName.c_str() << "=" << (title.IsEmpty() ? themeName : title).c_str() << ";";
        }
    }

    // 9. The bitmaps the engine holds are read again from the new skin, into the same objects.
    skin.title = root.GetAttribute("title", "");
    skin.description = root.GetAttribute("description", "");
    resources.ReloadAll();

    // 10. The style sheets of "base", the default skin and the skin, joined; none keeps the rules in force.
    std::string sheetList = "..\\base\\styles.css;";
    if (!(skin.defaultSkinName == kBaseSkin)) {
        sheetList += "..\\";
        sheetList += skin.defaultSkinName.c_str();
        sheetList += "\\styles.css;";
    }
    sheetList += kStyleSheet;
    std::string sheets;
    for (const std::string& entry : SplitDropEmpty(sheetList, ';')) {
        std::string sheet;
        if (!ReadText(SheetPath(skins, name.c_str(), entry), sheet, nullptr)) continue;
        sheets += sheet;
        sheets += '\n';
    }
    if (!sheets.empty()) skin.styleSheet.Parse(sheets.c_str());

    // 11. The skin's fonts; when no font is registered at all, the device's standard one.
    for (const std::string& font : SplitDropEmpty(skin.embeddedFontNames.c_str(), ',')) {
        if (!StaysInSkin(font)) continue;
        RegisterFontFile((skins + "/" + name.c_str() + "/" + font).c_str());
    }
    if (fontManager.RendererCount() == 0) RegisterFontFile(kFallbackFont);
    return true;
}
