// The font manager's answers while no renderer is registered (see font_manager.h).
#include "app/uiengine/text/font_manager.h"

#include "app/uiengine/text/font_descriptor.h"

DString TPDAUIEngineFontManager::defaultFace;

int TPDAUIEngineFontManager::FitFontSize(const TPDAUIEngineFontDescriptor& font, const DString&, const TRectIG&, int,
                                         int) {
    return font.size;
}
