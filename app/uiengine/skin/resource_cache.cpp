// The bitmap cache read from the skin folder (see resource_cache.h).
#include "app/uiengine/skin/resource_cache.h"

#include <cstring>

#include "app/uiengine/core/engine.h"
#include "base/file_name.h"
#include "graphics/dib.h"
#include "platform/file_system.h"

namespace {

// A name stays inside the skin folder: no absolute path and no ".." step.
bool StaysInFolder(const char* name) {
    if (TStringNomFitx::EsSeparador(name[0])) return false;
    const char* p = name;
    while (*p) {
        const char* end = p;
        while (*end && !TStringNomFitx::EsSeparador(*end))
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
        p = *end ? end + 1 : end;
    }
    return true;
}

} // namespace

TPDAUIEngineResourceCache::TPDAUIEngineResourceCache(TPDAUIEngine* engine) : engine(engine) {}

TPDAUIEngineResourceCache::~TPDAUIEngineResourceCache() = default;

TDibIG* TPDAUIEngineResourceCache::GetBitmap(const char* name) {
    if (!name || !*name || !engine || !StaysInFolder(name)) return nullptr;
    auto found = bitmaps.find(name);
    if (found != bitmaps.end()) return found->second.get();
    DString path = engine->skin.skinFolder;
    path << name << "." << engine->skin.bitmapExtension;
    auto bitmap = std::make_unique<TDibIG>();
    DString error;
    if (!bitmap->ReadFile_BMP(TStringNomFitx(path.c_str()), error, nullptr)) return nullptr;
    TDibIG* kept = bitmap.get();
    bitmaps.emplace(name, std::move(bitmap));
    return kept;
}

bool TPDAUIEngineResourceCache::ReadSkinTextFile(const char* name, std::string& text, std::string& error) {
    // Page descriptions and user controls are small; a larger file is not one of them.
    constexpr int64_t kMaxTextBytes = 16 * 1024 * 1024;
    text.clear();
    if (!name || !*name || !engine || !StaysInFolder(name)) {
        error = "invalid file name";
        return false;
    }
    DString path = engine->skin.skinFolder;
    path << name;
    if (!orvan_platform::ReadWholeFile(path.c_str(), text, kMaxTextBytes)) {
        error = "file not found or unreadable";
        return false;
    }
    return true;
}

void TPDAUIEngineResourceCache::Clear() {
    bitmaps.clear();
}

int64_t TPDAUIEngineResourceCache::MemoryUsed() const {
    int64_t total = 0;
    for (const auto& entry : bitmaps)
        total += int64_t(entry.first.size()) + entry.second->MemoriaUsada();
    return total;
}
