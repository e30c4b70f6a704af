// The user control (see user_control.h).
#include "app/uiengine/element_base/user_control.h"

#include <memory>
#include <string>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "app/uiengine/skin/resource_cache.h"
#include "app/uiengine/skin/ui_xml.h"
#include "base/buffered_file.h"
#include "base/program_log.h"

namespace {

constexpr char kUserControlTag[] = "usercontrol";
// The attribute a page sets on a user control node whose file it grafted in.
constexpr char kExpandedAttribute[] = "usercontrolexpanded";
constexpr char kOpenCaption[] = "Open userControl";

} // namespace

TPDAUIEngineElementUserControl::TPDAUIEngineElementUserControl() {
    typeName = kUserControlTag;
}

// For "usercontrol/gauge" this is "gauge", the name LoadOwnFile uses for both the compiled file
// and the description.
DString TPDAUIEngineElementUserControl::TypeName() const {
    const int slash = typeName.strchr('/');
    return slash < 0 ? typeName : typeName.SubString(slash + 1);
}

bool TPDAUIEngineElementUserControl::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                          TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                          TFicheroZVK* stream) {
    if (!TPDAUIEngineElementBox::Load(newEngine, newPage, newParent, node, stream)) return false;
    // Read from the node only without a stream, because a record carries its own flag, which
    // LoadRecord takes.
    if (!stream && node) expanded = node->GetAttributeBool(kExpandedAttribute, expanded != 0);
    // Content that came with the node or record must not be loaded a second time from the
    // control's file.
    if (expanded) return true;
    DString fileName, error;
    if (LoadOwnFile(fileName, error)) return true;
    // Only this control stays empty; the page it stands on goes on.
    DString message("Error loading ");
    message << fileName << ": " << error;
    RegistraComun(message.c_str(), true);
    if (engine) engine->ShowErrorMessage(message.c_str(), kOpenCaption);
    return true;
}

// Tries the compiled file first and the description second. Both paths call the box's Load by its
// qualified name; the control's own Load would come back here while expanded is still 0. fileName
// is set before anything can fail, so the caller's message can name the file.
bool TPDAUIEngineElementUserControl::LoadOwnFile(DString& fileName, DString& error) {
    // The resources of the page take precedence over those of the engine.
    TPDAUIEngineResourceCache* resources = page ? &page->resources : engine ? &engine->resources : nullptr;
    const DString type = TypeName();
    fileName = type;
    fileName << ".xml";
    if (!resources) {
        error = "no engine";
        return false;
    }
    DString compiledName = type;
    // While skins compile, controls are built from their descriptions only.
    std::unique_ptr<TFicheroZVK> file =
        engine && engine->compilingSkins ? nullptr : resources->OpenSkinPage(compiledName, error);
    if (file) {
        DString reason;
        std::unique_ptr<TPDAUIEngineRecordReader> reader = TPDAUIEngineRecordReader::ReadWhole(*file, reason);
        if (reader) {
            // The marker and the tag stand before the record. They are read only to move past
            // them.
            unsigned char marker = 0; // any value is accepted
            DString tag;
            *reader >> marker >> tag;
            // Makes LoadRecord stop before the expanded flag, which this file does not have. The
            // switch belongs to this one control, so user controls nested in its content still
            // read their own flags.
            readingOwnFile = true;
            const bool read =
                !reader->Failed() && TPDAUIEngineElementBox::Load(engine, page, parent, nullptr, reader.get());
            // Cleared on failure as well, otherwise a later load of this control from a page
            // record would leave its flag unread and the stream out of step.
            readingOwnFile = false;
            if (read) {
                expanded = 1;
                return true;
            }
            reason = reader->Reason();
        }
        // A damaged compiled file gives way to the description, as a damaged compiled page does.
        DString message("Error opening page ");
        message << compiledName << ": " << reason;
        RegistraComun(message.c_str(), true);
        // A read that failed halfway may have left children and a scroll bar behind. They go
        // before the description is loaded, so that the box starts empty and does not hold content
        // twice.
        RemoveAllChildren();
        delete scrollBar;
        scrollBar = nullptr;
    }
    std::string text, why;
    TPDAUIEngineXml root;
    if (!ReadPageDescription(*resources, fileName, text, root, why)) {
        error = why.c_str();
        return false;
    }
    // The control's own id and class replace those its file gives.
    root.SetAttribute("id", id.IsEmpty() ? type.c_str() : id.c_str());
    root.SetAttribute("class", className.c_str());
    // Styles are applied after the id and class are replaced, so the style sheet sees those of the
    // control and not those written in its file.
    if (engine) engine->skin.styleSheet.ApplyToXml(&root);
    TPDAUIEngineElementBox::Load(engine, page, parent, &root);
    expanded = 1;
    return true;
}

// Unlike LoadOwnFile, this goes through the control's own Load with readingOwnFile clear, so the
// flag after the children is read. If that flag is 0, Load goes on to read the control's own file.
bool TPDAUIEngineElementUserControl::LoadCompiled(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                                  TPDAUIEngineElement* newParent, const char* name) {
    TPDAUIEngineResourceCache* resources = newPage ? &newPage->resources : newEngine ? &newEngine->resources : nullptr;
    if (!resources || !name) return false;
    DString compiledName(name), error;
    std::unique_ptr<TFicheroZVK> file = resources->OpenSkinPage(compiledName, error);
    // A page that does not open is no error here and returns without a log entry; only a damaged
    // record is logged below.
    if (!file) return false;
    std::unique_ptr<TPDAUIEngineRecordReader> reader = TPDAUIEngineRecordReader::ReadWhole(*file, error);
    if (!reader) return false;
    unsigned char marker = 0;
    DString tag;
    *reader >> marker >> tag;
    if (!reader->Failed() && Load(newEngine, newPage, newParent, nullptr, reader.get())) return true;
    DString message("Error opening page ");
    message << compiledName << ": " << reader->Reason();
    RegistraComun(message.c_str(), true);
    return false;
}

void TPDAUIEngineElementUserControl::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElementBox::CopyFrom(other);
    // Another kind of element has no such flag, and expanded then keeps its value.
    if (const auto* o = dynamic_cast<const TPDAUIEngineElementUserControl*>(&other)) expanded = o->expanded;
}

bool TPDAUIEngineElementUserControl::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::SaveRecord(file)) return false;
    // The flag goes last, after the children; LoadRecord has to read in the same order.
    file << expanded;
    return true;
}

bool TPDAUIEngineElementUserControl::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::LoadRecord(file)) return false;
    if (readingOwnFile) return true;
    unsigned char flag = 0;
    // Read into a local first, so a failed read leaves expanded untouched; any value other than 0
    // counts as 1.
    file >> flag;
    if (RecordReadFailed(file)) return false;
    expanded = flag != 0;
    return true;
}
