// TPDAUIEngineSkinSettings: the screen values every element needs (size, scale, pixel density,
// orientation, right-to-left, language) and the values of the loaded skin, in one record. It is embedded
// in the UI engine object, which publishes its address process-wide (Current) when it is built and clears
// it when it is destroyed, so elements, widgets and pages read it without an engine pointer.
//
// Written on the UI thread only: by the engine (resize, scale, language), by a box while its children load
// (scale), by the application (version check) and by skin loading.
#pragma once

#include <cstdint>

#include "app/uiengine/skin/style_sheet.h"
#include "app/uiengine/skin/theme.h"
#include "base/dstring.h"
#include "graphics/color.h"

class TboolConfig;

// The skin version the program requires, as the program carries it: the marker word followed by six
// decimal digits (so that the number can be found and patched in the built program).
inline constexpr char kSkinRequiredVersionText[] = "SKINREQUIREDVERSION000440";
// The number of the digits after the marker word; 0 when the text does not hold the marker and six digits.
int32_t SkinRequiredVersionFromText(const char* text);

class TPDAUIEngineSkinSettings {
public:
    TPDAUIEngineSkinSettings();
    TPDAUIEngineSkinSettings(const TPDAUIEngineSkinSettings&) = delete;
    TPDAUIEngineSkinSettings& operator=(const TPDAUIEngineSkinSettings&) = delete;

    // The record of the engine that exists, null while none does.
    static TPDAUIEngineSkinSettings* Current() { return current; }
    static void SetCurrent(TPDAUIEngineSkinSettings* settings) { current = settings; }

    // The drawing library's font screen scale of this record's scale: how much text grows on this screen.
    float GetSkinFontScreenScale() const;

    uint8_t debug = 0;
    DString productName{"Sarvik"}; // caption of the engine's error boxes
    int32_t width = 240;           // the engine's screen area, set on every resize
    int32_t height = 320;
    int32_t left = 0;
    int32_t top = 0;
    float scale = 1.0f;       // element geometry read from pages is multiplied by it
    uint8_t autoScalePPI = 0; // scale follows ppi / ppiDefault
    uint8_t autoScaleRes = 0; // scale follows the smaller screen side / 240
    int32_t bpp = 16;
    float ppi = 96.0f;        // pixels per inch of the screen
    float ppiDefault = 96.0f; // pixels per inch the skins are drawn for
    uint8_t landscape = 0;
    uint8_t rtl = 0; // a right-to-left language is in use
    int32_t idLang = 0;
    DString defaultFontFamily;        // face the text renderers select by default; empty: the first registered
    int32_t rotation = 0;             // degrees: 0, 90, 180 or 270
    int32_t keyboardLetterLayout = 1; // 0 alphabetical, 1 QWERTY, 2 AZERTY
    uint8_t screenPageTransitionsEnabled = 0;
    int32_t doubleTapTime = 0; // ms between two presses of a double tap; negative: none. Set by the application
    TboolConfig* openGlSetting = nullptr; // not owned: the application's setting "UIPagesOpenGL"
    DString name{"default"};              // the loaded skin as found (a pack keeps ".qskin")
    DString skinFolder;                   // path prefix of the skin's bitmap files
    DString theme;                        // first selected theme, lower case
    DString theme2;                       // second selected theme, lower case
    DString themeList;                    // name "=" title ";" for every theme of the skin
    int32_t version = 0;
    int32_t requiredVersion = SkinRequiredVersionFromText(kSkinRequiredVersionText);
    DString defaultSkinName{"default"}; // lends missing files, style sheets and themes
    DString defaultSkinTheme;
    DString author;
    DString title;
    DString description;
    uint8_t compiled = 0; // the skin is a compiled pack
    uint8_t checkVersion = 1;
    int32_t fontSizeIncrement = 0;
    int32_t fontSizeIncrementRTL = 0;
    uint8_t svgImages = 0;
    DString embeddedFontNames; // comma-separated font files of the skin
    DString fontName{"arial"};
    DString bitmapExtension{"png"};
    DString soundButton;
    DString soundClick;
    DString soundMessageBox;
    // Percentages of the map area: x ";" y, optionally a second pair for landscape screens.
    DString carMapPosition{"50;80"};
    DString carMapPosition3D{"50;80"};
    DString carMapPositionFullScreen;
    DString carMapPosition3DFullScreen;
    TColorIG transparentColor = TColoresIG::F_Magenta(); // colour key of stretched background bitmaps
    DString soundExtension{"wav"};
    TPDAUIEngineTheme themeRules;
    TPDAUIEngineTheme theme2Rules;
    TPDAUIEngineStyleSheet styleSheet;

    // The bitmaps the standard widgets draw (a skin replaces the bitmaps, not these names).
    DString commonCheck{"commonCheck"}; // check box
    DString commonCheckBox{"commonCheckBox"};
    DString commonMoreItems{"commonMoreItems"}; // list box
    DString commonMoreItemsExpanded{"commonMoreItemsExpanded"};
    DString commonMoreItemsInverse{"commonMoreItemsInverse"};
    DString commonRadioButton{"commonRadioButton"}; // radio button
    DString commonRadioButtonChecked{"commonRadioButtonChecked"};
    DString commonRadioButtonFocus{"commonRadioButtonFocus"};
    DString commonComboBoxDown{"commonComboBoxDown"}; // combo box
    DString commonComboBoxDownPressed{"commonComboBoxDownPressed"};
    DString commonScrollBackground{"commonScrollBackground"}; // vertical scroll bar
    DString commonScrollInner{"commonScrollInner"};
    DString commonScrollUp{"commonScrollUp"};
    DString commonScrollUpPressed{"commonScrollUpPressed"};
    DString commonScrollUpLarge{"commonScrollUpLarge"};
    DString commonScrollUpLargePressed{"commonScrollUpLargePressed"};
    DString commonScrollDown{"commonScrollDown"};
    DString commonScrollDownPressed{"commonScrollDownPressed"};
    DString commonScrollDownLarge{"commonScrollDownLarge"};
    DString commonScrollDownLargePressed{"commonScrollDownLargePressed"};
    DString commonScrollTrackHeader{"commonScrollTrackHeader"};
    DString commonScrollTrack{"commonScrollTrack"};
    DString commonScrollTrackFooter{"commonScrollTrackFooter"};
    DString commonScrollTrackBack{"commonScrollTrackBack"};
    DString commonScrollTrackSimple{"commonScrollTrackSimple"};
    DString commonScrollTransparentVerticalBorder{"commonScrollTransparentVerticalBorder"};
    DString commonContextMenuAnimation{"commonContextMenuAnimation"}; // long-press animation strip

private:
    static TPDAUIEngineSkinSettings* current;
};
