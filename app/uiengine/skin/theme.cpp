// The excluded-bitmap list of a theme (see theme.h).
#include "app/uiengine/skin/theme.h"

void TPDAUIEngineTheme::Exclude(const char* bitmapName) {
    DString name(bitmapName);
    excluded.Inserta(&name);
}

bool TPDAUIEngineTheme::IsExcluded(const char* bitmapName) const {
    for (int i = 0; i < excluded.Count(); ++i) {
        if (excluded[i]->Strcmp(bitmapName) == 0) return true;
    }
    return false;
}
