// The icons of data fields, object types and list items: a skin bitmap of its own per icon when the skin
// has one, else a cell of the skin's strip image (see sarvik_app.h). The bitmaps belong to the UI engine's
// resource cache. UI thread only.
#include <cstdio>

#include "app/application/sarvik_app.h"
#include "app/uiengine/core/engine.h"
#include "base/file_name.h"
#include "model/fields/field_catalogue.h"

namespace {

constexpr char kCarpetaCampos[] = "buttons_campos\\buttonsCampo";
constexpr char kTiraCampos[] = "buttonsCampos24";
constexpr int kLadoCampo = 24;
constexpr char kFormatoTipo[] = "elements_zq\\elements_%03d";
constexpr char kTiraTipos[] = "elements32_zq";
constexpr int kLadoTipo = 32;

} // namespace

TDibIG* TSarvikApp::GetFieldIcon(int field) {
    if (!engine) return nullptr;
    DString name(kCarpetaCampos);
    name << field;
    if (TDibIG* own = engine->resources.GetBitmap(name.c_str(), true)) return own;
    return engine->resources.GetBitmapCell(kTiraCampos, IDicon_Campo(TEnumCampo(field)), kLadoCampo, kLadoCampo);
}

TDibIG* TSarvikApp::GetElementTypeIcon(int type) {
    if (!engine) return nullptr;
    char name[64];
    std::snprintf(name, sizeof name, kFormatoTipo, type);
    if (TDibIG* own = engine->resources.GetBitmap(name, true)) return own;
    return engine->resources.GetBitmapCell(kTiraTipos, type, kLadoTipo, kLadoTipo);
}

TDibIG* TSarvikApp::GetItemIcon(TElementoGPS* object) {
    if (!object) return GetElementTypeIcon(-1);
    int index = -1;
    TStringNomFitx file;
    if (TDibIG* own = object->GetIcon(index, file)) return own;
    if (index < 0) {
        if (engine && file.c_str()[0]) return engine->resources.GetBitmap(file.c_str(), true);
        return GetElementTypeIcon(-1);
    }
    return GetElementTypeIcon(index);
}
