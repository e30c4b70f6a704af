// The skin's bitmap cache and the search of skin files through the skin layers (see resource_cache.h).
#include "app/uiengine/skin/resource_cache.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/skin/bitmap_addresses.h"
#include "base/buffered_file.h"
#include "base/file_name.h"
#include "base/file_utils.h"
#include "graphics/dib.h"
#include "graphics/image_format.h"

namespace {

// The layer every skin falls back on last.
constexpr char kBaseSkin[] = "base";
// A compiled skin is a pack of this extension.
constexpr char kPackExtension[] = ".qskin";
// Inserted before the extension of a file's landscape variant.
constexpr char kLandscape[] = "Landscape";
// Read when the asked name has no extension and the skin's own extension gives nothing.
constexpr char kFallbackExtension[] = "png";
// Open modes of TFicheroZVK::Abre: text read (a byte-order mark skipped) and binary read.
constexpr uint32_t kReadText = TFicheroZVK::kLee | TFicheroZVK::kTexto;
constexpr uint32_t kReadBinary = TFicheroZVK::kLee | TFicheroZVK::kBinario;
// Page descriptions, style sheets and user controls are small; a larger file is not one of them.
constexpr int64_t kMaxTextBytes = 16 * 1024 * 1024;
// The largest side of a strip cell: skin cells are icons, a larger request is a damaged name.
constexpr int kMaxCellSide = 4096;
// Alpha plane byte of a fully transparent pixel.
constexpr uint8_t kTransparent = 255;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// A name stays inside the skin: no leading separator and no ".." step.
bool StaysInSkin(const std::string& name) {
    if (name.empty() || IsSeparator(name[0])) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        if (end - start == 2 && name[start] == '.' && name[start + 1] == '.') return false;
        start = end + 1;
    }
    return true;
}

size_t FileNameStart(const std::string& path) {
    size_t i = path.size();
    while (i > 0 && !IsSeparator(path[i - 1]) && path[i - 1] != '!')
        --i;
    return i;
}

// The text after the last "." of the file name; empty when none.
std::string Extension(const std::string& path) {
    const size_t start = FileNameStart(path);
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || dot < start ? std::string() : path.substr(dot + 1);
}

// The path without the extension of its file name (and without its ".").
std::string Stem(const std::string& path) {
    const size_t start = FileNameStart(path);
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || dot < start ? path : path.substr(0, dot);
}

std::string FileName(const std::string& path) {
    return path.substr(FileNameStart(path));
}

// The file name without folder and extension.
std::string BareName(const std::string& path) {
    return FileName(Stem(path));
}

std::string WithExtension(const std::string& path, const char* extension) {
    return Stem(path) + "." + extension;
}

bool SameIgnoringCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) &&
           std::equal(a.begin(), a.end(), b, [](char x, char y) { return std::tolower((unsigned char)x) == y; });
}

bool EndsWithIgnoringCase(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && SameIgnoringCase(text.substr(text.size() - n), tail);
}

// The landscape variant of a path: its stem, "Landscape", then its extension.
std::string LandscapeVariant(const std::string& path) {
    const std::string extension = Extension(path);
    return Stem(path) + kLandscape + (extension.empty() ? "" : "." + extension);
}

// How the missing list knows a name: by its bare name when it holds a folder or an extension.
std::string MissingKey(const std::string& name) {
    if (name.find_first_of("/\\.", 1) == std::string::npos) return name;
    return BareName(name);
}

// One whole decimal number filling the word (a sign allowed); false otherwise.
bool WholeNumber(const std::string& word, int& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end || end == word.c_str() || v < INT_MIN || v > INT_MAX) return false;
    value = int(v);
    return true;
}

// The parts of a strip cell name "strip[index,width,height]"; false when the name is not one.
bool ParseCellName(const std::string& name, std::string& strip, int& index, int& width, int& height) {
    const size_t open = name.find('[');
    if (open == std::string::npos || name.back() != ']' || open + 1 >= name.size()) return false;
    strip = name.substr(0, open);
    const std::string inner = name.substr(open + 1, name.size() - open - 2);
    std::vector<std::string> words;
    size_t start = 0;
    for (size_t comma; (comma = inner.find(',', start)) != std::string::npos; start = comma + 1)
        words.push_back(inner.substr(start, comma - start));
    words.push_back(inner.substr(start));
    return words.size() == 3 && WholeNumber(words[0], index) && WholeNumber(words[1], width) &&
           WholeNumber(words[2], height);
}

bool Exists(const std::string& path) {
    return TFitxUtils::Verifica_Existencia_Archivo(TStringNomFitx(path.c_str()));
}

std::unique_ptr<TDibIG> ReadBitmap(const std::string& path) {
    auto bitmap = std::make_unique<TDibIGformat>();
    DString error;
    // A skin bitmap is read whole, however wide: a strip of icons is wider than what a large image keeps
    // as tiles to read later. A vector image holds no pixels until it is painted at a size.
    if (!bitmap->Lee(TStringNomFitx(path.c_str()), error, nullptr, "/notiles") ||
        !(bitmap->Es_Ok() || bitmap->es_Vect()))
        return nullptr;
    return bitmap;
}

// The folders of the skin layers as the engine's settings give them now.
struct TSkinLayers {
    std::string skins;       // the engine's skins folder
    std::string name;        // the loaded skin
    std::string defaultName; // the skin that lends what it lacks
    bool compiled = false;   // the skin is a pack
    bool landscape = false;

    explicit TSkinLayers(const TPDAUIEngine& engine)
        : skins(engine.skinsPath.c_str()), name(engine.skin.name.c_str()),
          defaultName(engine.skin.defaultSkinName.c_str()), compiled(EndsWithIgnoringCase(name, kPackExtension)),
          landscape(engine.skin.landscape != 0) {}

    std::string Folder(const std::string& skin) const { return skins + "/" + skin + "/"; }
    // The prefix of the skin's bitmap files: a pack's members are reached with "!".
    std::string BitmapPrefix() const { return skins + "/" + name + (compiled ? "!" : "") + "/"; }
};

} // namespace

TPDAUIEngineResource::TPDAUIEngineResource(const char* name, std::unique_ptr<TDibIG> bitmap)
    : name(name), bitmap(std::move(bitmap)) {}

TPDAUIEngineResource::~TPDAUIEngineResource() = default;

TPDAUIEngineResourceCache::TPDAUIEngineResourceCache(TPDAUIEngine* engine) : engine(engine) {}

TPDAUIEngineResourceCache::~TPDAUIEngineResourceCache() = default;

TPDAUIEngineResource* TPDAUIEngineResourceCache::Find(const char* name) const {
    for (int i = 0; i < resources.Count(); ++i)
        if (resources[i]->name == name) return resources[i];
    return nullptr;
}

bool TPDAUIEngineResourceCache::IsMissing(const char* bareName) const {
    for (int i = 0; i < missing.Count(); ++i)
        if (*missing[i] == bareName) return true;
    return false;
}

void TPDAUIEngineResourceCache::RecordMissing(const char* name) {
    const DString bare(BareName(name).c_str());
    if (!IsMissing(bare.c_str())) missing.Inserta(&bare);
}

TDibIG* TPDAUIEngineResourceCache::GetBitmap(const char* name, bool noCell, bool reload) {
    if (!name || !*name) return nullptr;
    if (TPDAUIEngineBitmapAddresses::IsAddressText(name)) return TPDAUIEngineBitmapAddresses::Find(name);
    if (!noCell && std::strchr(name, '[')) {
        std::string strip;
        int index = 0, width = 0, height = 0;
        if (!ParseCellName(name, strip, index, width, height)) return nullptr;
        return GetBitmapCell(strip.c_str(), index, width, height, reload);
    }
    if (!reload) {
        if (TPDAUIEngineResource* found = Find(name)) return found->bitmap.get();
    }
    return Load(name, reload);
}

TDibIG* TPDAUIEngineResourceCache::Load(const char* asked, bool reload) {
    const std::string name = asked;
    if (!engine) return nullptr;
    // The one file outside the skin it reads: the image the download manager is handing to an element now.
    if (!engine->downloadManager.DeliveringFile().IsEmpty() && engine->downloadManager.DeliveringFile() == asked)
        return LoadDownloaded(asked, reload);
    if (!StaysInSkin(name)) return nullptr;
    if (!reload && IsMissing(MissingKey(name).c_str())) return nullptr;
    TPDAUIEngineSkinSettings& skin = engine->skin;
    const TSkinLayers layers(*engine);
    const std::string bitmapExtension = skin.bitmapExtension.c_str();
    const std::string prefix = layers.BitmapPrefix();
    if (skin.skinFolder != prefix.c_str()) skin.skinFolder = prefix.c_str();

    // A pack keeps its bitmaps at the top level: the first folder of the name goes.
    std::string relative = name;
    if (layers.compiled) {
        size_t cut = relative.find('\\');
        if (cut == std::string::npos || cut == 0) cut = relative.find('/');
        if (cut != std::string::npos && cut > 0) relative.erase(0, cut + 1);
    }
    std::string path = prefix + relative;
    if (Extension(relative).empty()) path += "." + bitmapExtension;
    if (layers.landscape) {
        const std::string variant = layers.Folder(layers.name) + LandscapeVariant(FileName(path));
        if (Exists(variant)) path = variant;
    }

    std::unique_ptr<TDibIG> bitmap;
    bool vector = false;
    const std::string extension = Extension(path);
    if (skin.svgImages && (extension.empty() || SameIgnoringCase(extension, "svg")) &&
        !IsMissing(BareName(name).c_str())) {
        const std::string svg = WithExtension(path, "svg");
        if (Exists(svg)) bitmap = ReadBitmap(svg);
        if (bitmap) {
            vector = true;
            path = svg;
        } else {
            RecordMissing(name.c_str());
        }
    }
    if (!bitmap) {
        if (SameIgnoringCase(extension, "svg")) path = WithExtension(path, layers.compiled ? "qbmp" : "png");
        bitmap = ReadBitmap(path);
    }
    if (!bitmap && !layers.compiled) {
        // The default skin, then "base", lend the file, under the name as asked.
        std::vector<std::string> candidates;
        const bool hasExtension = !Extension(name).empty();
        for (const std::string& layer : {layers.defaultName, std::string(kBaseSkin)}) {
            if (layer == layers.name) continue;
            const std::string base = layers.Folder(layer) + name;
            candidates.push_back(hasExtension ? base : base + "." + bitmapExtension);
            if (!hasExtension && bitmapExtension != kFallbackExtension)
                candidates.push_back(base + "." + kFallbackExtension);
        }
        for (const std::string& candidate : candidates) {
            if ((bitmap = ReadBitmap(candidate))) {
                path = candidate;
                break;
            }
        }
    }
    if (!bitmap) {
        RecordMissing(name.c_str());
        return nullptr;
    }

    if (!vector && !bitmap->es_Vect() && !engine->compilingSkins) {
        const std::string bare = BareName(path);
        if (!skin.themeRules.ApplyToBitmap(bare.c_str(), bitmap.get()))
            skin.theme2Rules.ApplyToBitmap(bare.c_str(), bitmap.get());
    }
    if (reload) {
        if (TPDAUIEngineResource* found = Find(asked)) {
            // The cached object takes the new pixels, so the pointers elements keep show the new image.
            found->bitmap->Swap(*bitmap);
            return found->bitmap.get();
        }
    }
    auto* resource = new TPDAUIEngineResource(asked, std::move(bitmap));
    resources.Inserta(resource);
    return resource->bitmap.get();
}

TDibIG* TPDAUIEngineResourceCache::LoadDownloaded(const char* path, bool reload) {
    std::unique_ptr<TDibIG> bitmap = ReadBitmap(path);
    if (!bitmap) return nullptr;
    if (TPDAUIEngineResource* found = Find(path)) {
        if (!reload) return found->bitmap.get();
        found->bitmap->Swap(*bitmap);
        return found->bitmap.get();
    }
    auto* resource = new TPDAUIEngineResource(path, std::move(bitmap));
    resources.Inserta(resource);
    return resource->bitmap.get();
}

TDibIG* TPDAUIEngineResourceCache::GetBitmapCell(const char* stripName, int index, int width, int height, bool reload) {
    if (!stripName || !*stripName || index < 0) return nullptr;
    if (width < 1 || height < 1 || width > kMaxCellSide || height > kMaxCellSide) return nullptr;
    DString key(stripName);
    key << "_" << index;
    if (TPDAUIEngineResource* found = Find(key.c_str())) return found->bitmap.get();
    TDibIG* strip = GetBitmap(stripName, true, reload);
    if (!strip || !strip->Es_Ok()) return nullptr;
    const int64_t left = int64_t(index) * width;
    const int stripWidth = strip->Width(), stripHeight = strip->AHeight();
    if (stripWidth < left) return nullptr;

    auto cell = std::make_unique<TDibIG>();
    cell->SetBGR(strip->GetBGR());
    if (!cell->Crea(width, strip->Height() < 0 ? -height : height, strip->Bits_Per_Pixel(),
                    strip->GetNumColorsPallete(), strip->GetPallete()))
        return nullptr;
    // Only the part of the cell that lies on the strip is copied.
    const int copiedWidth = int(std::min<int64_t>(left + width, stripWidth) - left);
    const int copiedHeight = std::min(height, stripHeight);
    if (copiedWidth > 0 && copiedHeight > 0)
        cell->StretchDIBits(TRectIG(0, 0, copiedWidth, copiedHeight),
                            TRectIG(int(left), 0, int(left) + copiedWidth, copiedHeight), *strip);
    if (uint8_t* alpha = cell->GetAlphaBuffer()) {
        const int alphaStride = TDibIG::ScanBytes(width, 16) / 2;
        for (int y = 0; y < height; ++y)
            for (int x = (y < copiedHeight ? std::max(copiedWidth, 0) : 0); x < width; ++x)
                alpha[int64_t(y) * alphaStride + x] = kTransparent;
    }
    cell->premultiplied = strip->premultiplied;
    cell->mask = strip->mask;
    auto* resource = new TPDAUIEngineResource(key.c_str(), std::move(cell));
    resources.Inserta(resource);
    return resource->bitmap.get();
}

void TPDAUIEngineResourceCache::ReloadAll() {
    for (int i = resources.Count() - 1; i >= 0; --i) {
        const DString name = resources[i]->name;
        if (!std::strchr(name.c_str(), '[')) GetBitmap(name.c_str(), false, true);
    }
}

std::string TPDAUIEngineResourceCache::ReadSkinTextFile(DString& name, DString& error) {
    const std::string asked = name.c_str();
    if (!engine || !StaysInSkin(asked)) {
        error = "Error: invalid skin file name ";
        error << asked.c_str();
        return std::string();
    }
    const TSkinLayers layers(*engine);
    const std::string landscape = LandscapeVariant(asked);
    std::vector<std::string> candidates;
    const std::string skinFolder = layers.Folder(layers.name), defaultFolder = layers.Folder(layers.defaultName),
                      baseFolder = layers.Folder(kBaseSkin);
    const bool hasDefault = layers.name != layers.defaultName;
    if (layers.landscape) candidates.push_back(skinFolder + landscape);
    candidates.push_back(skinFolder + asked);
    if (layers.landscape && hasDefault) candidates.push_back(defaultFolder + landscape);
    if (hasDefault) candidates.push_back(defaultFolder + asked);
    if (layers.landscape) candidates.push_back(baseFolder + landscape);
    candidates.push_back(baseFolder + asked);

    for (const std::string& candidate : candidates) {
        TFicheroZVK file;
        if (!file.Abre(TStringNomFitx(candidate.c_str()), kReadText, &error)) continue;
        if (file.FileSize64() > kMaxTextBytes) {
            error = "Error: ";
            error << candidate.c_str() << " is too large for a skin text file";
            return std::string();
        }
        DString text;
        file.Lee_Todo_Str(text);
        name = FileName(candidate).c_str();
        error = "";
        return std::string(text.c_str());
    }
    return std::string();
}

std::unique_ptr<TFicheroZVK> TPDAUIEngineResourceCache::OpenSkinPage(DString& page, DString& error) {
    const std::string asked = page.c_str();
    if (!engine || !StaysInSkin(asked)) {
        error = "Error: invalid skin page name ";
        error << asked.c_str();
        return nullptr;
    }
    const TSkinLayers layers(*engine);
    std::vector<std::string> candidates;
    for (const std::string& folder : {layers.Folder(layers.name), layers.Folder(layers.defaultName)}) {
        if (layers.landscape) candidates.push_back(folder + asked + kLandscape + ".qpage");
        candidates.push_back(folder + asked + ".qpage");
    }
    for (const std::string& candidate : candidates) {
        auto file = std::make_unique<TFicheroZVK>();
        if (!file->Abre(TStringNomFitx(candidate.c_str()), kReadBinary, &error)) continue;
        page = FileName(candidate).c_str();
        error = "";
        return file;
    }
    return nullptr;
}

void TPDAUIEngineResourceCache::Clear() {
    resources.Vacia();
    missing.Vacia();
}

int64_t TPDAUIEngineResourceCache::MemoryUsed() const {
    int64_t total = 0;
    for (int i = 0; i < resources.Count(); ++i)
        total += int64_t(resources[i]->name.memsize()) + resources[i]->bitmap->MemoriaUsada();
    return total;
}
