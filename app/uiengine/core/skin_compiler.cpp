// The skin compiler (see skin_compiler.h).
#include "app/uiengine/core/skin_compiler.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/user_control.h"
#include "app/uiengine/skin/ui_xml.h"
#include "base/buffered_file.h"
#include "base/file_name.h"
#include "base/memory_file.h"
#include "base/pack_writer.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "graphics/image_format.h"
#include "platform/file_system.h"

namespace {

constexpr char kPackExtension[] = ".qskin";
constexpr char kSkinFile[] = "skin.xml";
constexpr char kLandscape[] = "Landscape";
constexpr char kPageRoot[] = "page";
constexpr char kUserControlRoot[] = "usercontrol";
constexpr char kUserControlTagPrefix[] = "usercontrol/";
constexpr uint32_t kWriteBinary = TFicheroZVK::kEscribe | TFicheroZVK::kBinario;
// Records are built in memory blocks that grow by this much, not by the memory file's small default.
constexpr int32_t kRecordGrowth = 64 * 1024;
// Descriptions larger than this are not pages; they are packed as they are.
constexpr int64_t kMaxDescriptionBytes = 16 * 1024 * 1024;
// Image options that render an SVG at the size it gives itself.
constexpr char kOwnSize[] = "/x=0 /y=0";

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string ExtensionOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : Lower(name.substr(dot + 1));
}

std::string StemOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// One file of the skin folder: its name at the pack's top level and its path.
struct TSkinFile {
    std::string name;
    std::string path;
};

// Every regular file below folder, sorted by path, so that packs come out the same on every system.
bool ListSkinFiles(const std::string& folder, std::vector<TSkinFile>& out) {
    std::vector<std::string> folders{folder};
    while (!folders.empty()) {
        const std::string current = folders.back();
        folders.pop_back();
        const bool listed = orvan_platform::ListFolder(current.c_str(), [&](const char* name, bool isDir, int64_t) {
            const std::string path = current + "/" + name;
            if (isDir) {
                folders.push_back(path);
            } else if (orvan_platform::IsRegularFile(path.c_str())) {
                out.push_back({name, path});
            }
        });
        if (!listed) return false;
    }
    std::sort(out.begin(), out.end(), [](const TSkinFile& a, const TSkinFile& b) { return a.path < b.path; });
    return true;
}

// The root element's name of an XML file; empty when it is not readable XML.
std::string RootName(const std::string& path) {
    TFicheroZVK file;
    if (!file.Abre(TStringNomFitx(path.c_str()), TFicheroZVK::kLee | TFicheroZVK::kTexto, nullptr)) return {};
    if (file.FileSize64() > kMaxDescriptionBytes) return {};
    DString text;
    file.Lee_Todo_Str(text);
    std::string bytes(text.c_str());
    TPDAUIEngineXml root;
    if (!root.Parse(bytes.data())) return {};
    return root.name.c_str();
}

std::string Bytes(TFicheroZVKdatos& out) {
    int32_t length = 0;
    const uint8_t* data = out.Vacia_Retornando_Ptr(length);
    return std::string(reinterpret_cast<const char*>(data), size_t(length));
}

// A bitmap file converted to QBMP bytes; SVG images are rendered at the size they give themselves.
bool ToQbmp(const std::string& path, bool vector, std::string& bytes, DString& error) {
    TDibIGformat image;
    const TStringNomFitx name(path.c_str());
    if (vector) {
        // Sides of 0 ask the renderer for the document's own size (a vector image is otherwise only
        // rendered when painted).
        if (!image.Lee(name, error, nullptr, kOwnSize)) return false;
    } else if (!image.Lee(name, error)) {
        return false;
    }
    if (!image.Es_Ok()) {
        error << "cannot read the pixels of " << path.c_str();
        return false;
    }
    TFicheroZVKdatos out(kWriteBinary, kRecordGrowth);
    if (!image.Guarda_QBMP(out, error, nullptr)) return false;
    bytes = Bytes(out);
    return true;
}

// Puts the engine back as the compile found it.
class TEngineState {
public:
    explicit TEngineState(TPDAUIEngine& e)
        : engine(e), name(e.skin.name), defaultName(e.skin.defaultSkinName), scale(e.skin.scale),
          landscape(e.skin.landscape), compiling(e.compilingSkins) {}
    ~TEngineState() {
        engine.skin.name = name;
        engine.skin.defaultSkinName = defaultName;
        engine.skin.scale = scale;
        engine.skin.landscape = landscape;
        engine.compilingSkins = compiling;
    }
    TEngineState(const TEngineState&) = delete;
    TEngineState& operator=(const TEngineState&) = delete;

private:
    TPDAUIEngine& engine;
    DString name, defaultName;
    float scale;
    uint8_t landscape, compiling;
};

// Loads the page description of the base name in the orientation given and saves its compiled record.
bool CompilePage(TPDAUIEngine& engine, const std::string& base, bool landscape, std::string& bytes, DString& error) {
    engine.skin.landscape = landscape;
    TPDAUIEngineElementPage page(base.c_str());
    // The page is loaded off the stack: a failure closes it without ending the engine.
    TPDAUIEngineElementPage holder("compilerHolder");
    engine.pages.Inserta(&holder);
    const bool loaded = page.LoadPage(&engine, nullptr, base.c_str());
    engine.pages.Elimina_Ptr(&holder);
    if (!loaded) {
        error << "the page " << base.c_str() << " cannot be loaded";
        return false;
    }
    TFicheroZVKdatos out(kWriteBinary, kRecordGrowth);
    if (!page.Save(out)) {
        error << "the page " << base.c_str() << " cannot be saved";
        return false;
    }
    bytes = Bytes(out);
    return true;
}

// Loads the user control of the type from its description and saves its record as its own compiled file.
bool CompileUserControl(TPDAUIEngine& engine, const std::string& type, bool landscape, std::string& bytes,
                        DString& error) {
    engine.skin.landscape = landscape;
    TPDAUIEngineElementPage holder("compilerHolder");
    holder.Load(&engine, nullptr, nullptr);
    const std::string tag = kUserControlTagPrefix + type;
    // The application's class of the control when it has one, so that its record is the class's own.
    TPDAUIEngineElement* made = CreateElement(&engine, tag.c_str());
    auto* control = dynamic_cast<TPDAUIEngineElementUserControl*>(made);
    if (!control) {
        delete made;
        control = new TPDAUIEngineElementUserControl;
        control->typeName = tag.c_str();
    }
    control->id = "";
    holder.AddChild(control);
    if (!control->expanded) {
        error << "the user control " << type.c_str() << " cannot be loaded";
        return false;
    }
    TFicheroZVKdatos out(kWriteBinary, kRecordGrowth);
    if (!control->Save(out)) {
        error << "the user control " << type.c_str() << " cannot be saved";
        return false;
    }
    bytes = Bytes(out);
    return true;
}

} // namespace

bool CompileSkin(TPDAUIEngine& engine, const char* skinName, DString& error, TMonitorProc* monitor) {
    const std::string name = skinName ? skinName : "";
    const std::string skins = engine.skinsPath.c_str();
    const std::string folder = skins + "/" + name;
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
        error << "Error compiling skin: invalid skin name " << name.c_str();
        return false;
    }
    std::vector<TSkinFile> files;
    if (!orvan_platform::IsDirectory(folder.c_str()) || !ListSkinFiles(folder, files)) {
        error << "Error compiling skin " << name.c_str() << ": cannot read the folder " << folder.c_str();
        return false;
    }

    TEngineState restore(engine);
    engine.compilingSkins = 1;
    engine.skin.scale = 1.0f;
    DString loadError;
    if (!engine.LoadSkin(name.c_str(), "", "", "", loadError)) {
        // The layers are all the compiler needs of the skin: pages are read from its folder.
        DString note("Compiling skin ");
        note << name.c_str() << " without loading it: " << loadError;
        RegistraComun(note.c_str(), true);
    }
    engine.skin.name = name.c_str();
    engine.skin.scale = 1.0f;
    engine.compilingSkins = 1;

    if (TMonitorProc::HayStop(monitor)) {
        error << "Compiling skin " << name.c_str() << " was cancelled";
        return false;
    }
    TMonitorProc::Start(monitor, int64_t(files.size()));
    TArchivoMultipleWrite pack;
    std::vector<const TSkinFile*> asTheyAre;
    for (const TSkinFile& file : files) {
        if (TMonitorProc::HayStop(monitor)) {
            error << "Compiling skin " << name.c_str() << " was cancelled";
            return false;
        }
        TMonitorProc::Incre(monitor, 1);
        const std::string extension = ExtensionOf(file.name);
        const std::string stem = StemOf(file.name);
        DString why;
        std::string bytes;
        std::string member;
        bool compiled = false, ok = true;
        if (extension == "xml" && file.name != kSkinFile) {
            const std::string root = RootName(file.path);
            const bool landscape =
                stem.size() > sizeof kLandscape - 1 &&
                stem.compare(stem.size() - (sizeof kLandscape - 1), std::string::npos, kLandscape) == 0;
            const std::string base = landscape ? stem.substr(0, stem.size() - (sizeof kLandscape - 1)) : stem;
            if (root == kPageRoot) {
                ok = compiled = CompilePage(engine, base, landscape, bytes, why);
            } else if (root == kUserControlRoot) {
                ok = compiled = CompileUserControl(engine, base, landscape, bytes, why);
            }
            member = stem + ".qpage";
        } else if (extension == "bmp" || extension == "svg") {
            ok = compiled = ToQbmp(file.path, extension == "svg", bytes, why);
            member = stem + ".qbmp";
        }
        if (!ok) {
            error << "Error compiling skin " << name.c_str() << ": " << file.name.c_str() << ": " << why;
            return false;
        }
        if (!compiled) {
            asTheyAre.push_back(&file);
            continue;
        }
        if (pack.Contiene(member)) {
            DString note("Compiling skin ");
            note << name.c_str() << ": " << member.c_str() << " is made twice; the first is kept";
            RegistraComun(note.c_str(), true);
            continue;
        }
        pack.AnyadeDatos(member, std::move(bytes));
    }
    // Files as they are come after the compiled ones, which take the place of any of the same name.
    for (const TSkinFile* file : asTheyAre) {
        if (pack.Contiene(file->name)) {
            DString note("Compiling skin ");
            note << name.c_str() << ": " << file->path.c_str() << " is left out; " << file->name.c_str()
                 << " is in the pack already";
            RegistraComun(note.c_str(), true);
            continue;
        }
        pack.AnyadeFichero(file->name, file->path);
    }
    DString writeError;
    if (!pack.Escribe(skins + "/" + name + kPackExtension, writeError)) {
        error << "Error compiling skin " << name.c_str() << ": " << writeError;
        return false;
    }
    return true;
}

bool CompileSkins(TPDAUIEngine& engine, DString& error, TMonitorProc* monitor) {
    const std::string skins = engine.skinsPath.c_str();
    std::vector<std::string> names;
    orvan_platform::ListFolder(skins.c_str(), [&](const char* name, bool isDir, int64_t) {
        if (isDir && orvan_platform::IsRegularFile((skins + "/" + name + "/" + kSkinFile).c_str()))
            names.push_back(name);
    });
    std::sort(names.begin(), names.end());
    bool all = true;
    for (const std::string& name : names) {
        DString one;
        if (CompileSkin(engine, name.c_str(), one, monitor)) continue;
        all = false;
        if (!error.IsEmpty()) error << "\n";
        error << one;
        if (TMonitorProc::HayStop(monitor)) break;
    }
    return all;
}
