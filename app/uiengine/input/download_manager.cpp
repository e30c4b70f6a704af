// The image download manager (see download_manager.h).
#include "app/uiengine/input/download_manager.h"

#include <cstring>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "base/file_name.h"
#include "base/file_utils.h"
#include "base/folder_iterator.h"
#include "base/known_folders.h"
#include "base/random_values.h"
#include "graphics/image_url.h"
#include "online/file_download.h"

namespace {

struct TTypeExtension {
    const char* mime;
    const char* extension;
};
// Image types whose file takes an extension, so that the image reader knows it.
constexpr TTypeExtension kTypeExtensions[] = {
    {"image/jpg", ".jpg"},
    {"image/jpeg", ".jpg"},
    {"image/png", ".png"},
    {"image/bmp", ".bmp"},
};

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The extension of the address's file part, without query or fragment, in lower case; empty when none.
DString AddressExtension(const DString& url) {
    std::string text(url.c_str());
    // The query and fragment go first, so that their dots and slashes are not taken for those of
    // the file: "a/b.PNG?v=1.5" becomes "a/b.PNG" and gives "png".
    const size_t end = text.find_first_of("?#");
    if (end != std::string::npos) text.erase(end);
    const size_t slash = text.find_last_of('/');
    const size_t dot = text.rfind('.');
    // A dot before the last slash belongs to a folder or host name, not to the file.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return DString();
    DString extension(text.substr(dot + 1).c_str());
    extension.A_Minusculas();
    return extension;
}

} // namespace

PDAUIEngineDownloadManager::PDAUIEngineDownloadManager(TPDAUIEngine* engine) : engine(engine) {}

// Does nothing when no download was ever started. The next Download creates a new thread.
void PDAUIEngineDownloadManager::StopTransfers() {
    if (!thread) return;
    thread->Cancel(this);
    thread->Cancel();
    thread.reset();
}

PDAUIEngineDownloadManager::~PDAUIEngineDownloadManager() {
    // The thread goes first: a transfer still running would write its file after the clean-up.
    StopTransfers();
    const DString folder = TempFolder();
    if (folder.IsEmpty()) return;
    VectorS<DString> names(16, 16);
    TIteradorFitx::Lista_Ficheros(TStringNomFitx(folder.c_str()), names);
    for (int i = 0; i < names.Count(); ++i) {
        const DString& name = *names[i];
        // The folder may be shared with other programs, so only names with the manager's prefix
        // are deleted. Files renamed with an image extension still begin with it and go too.
        if (std::strncmp(name.c_str(), kTempPrefix, std::strlen(kTempPrefix)) != 0) continue;
        // A name with a separator could lead out of the folder that was listed.
        if (std::strchr(name.c_str(), '/') || std::strchr(name.c_str(), '\\')) continue;
        DString path(folder);
        path << "/" << name;
        TFitxUtils::Delete_File(TStringNomFitx(path.c_str()));
    }
}

// The engine's own temporary path comes first, the system's folder second. Callers append "/"
// themselves, so trailing separators are removed.
DString PDAUIEngineDownloadManager::TempFolder() const {
    DString folder = engine && !engine->tempPath.IsEmpty() ? engine->tempPath : TCarpetasConocidas::Ret_Path_Temp();
    std::string text(folder.c_str());
    // Stops at one character so that a root folder "/" does not become empty, which the destructor
    // takes as no folder.
    while (text.size() > 1 && IsSeparator(text.back()))
        text.pop_back();
    return DString(text.c_str());
}

DString PDAUIEngineDownloadManager::MimeTypeOf(const DString& contentType, const DString& url) {
    // The type the server reports wins; the address is consulted only without one. Both types
    // returned below are in kTypeExtensions, so the file gets its extension; any other ending
    // gives an empty type.
    if (!contentType.IsEmpty()) return contentType;
    const DString extension = AddressExtension(url);
    if (extension == "jpg" || extension == "jpeg") return DString("image/jpg");
    if (extension == "png") return DString("image/png");
    return DString();
}

void PDAUIEngineDownloadManager::Download(TPDAUIEngineElement* element, const char* url, const DString& targetFile,
                                          bool reload) {
    if (!element || !url || !*url) return;
    if (!thread) thread = std::make_unique<TThreadFileDownload>();
    DString target = targetFile;
    if (target.IsEmpty()) {
        DString random;
        // The random part keeps two downloads for the same element from writing to one file.
        Rand::RandomText(random, kRandomChars);
        target = TempFolder();
        target << "/" << kTempPrefix << int(element->uniqueNumber) << random;
    }
    const int32_t job = ++lastJob;
    // The job is stored before the transfer starts, so its completion can find it. It keeps the
    // element's unique number and not a pointer, because the element may be deleted before the
    // download ends.
    jobs[job] = TJob{element->uniqueNumber, target, reload};
    DString userText;
    userText << int(job);
    thread->DownLoadFile(TStringNomFitx(target.c_str()), url, userText.c_str(), &OnDownloadFinished, this);
}

// Leaves the job table and the elements alone and only posts a command to the engine. The job
// number that Download passed as user text comes back in parametros: for job 12 the command is
// kCompletionName followed by "(12,1)" on success or "(12,0)" on failure.
void PDAUIEngineDownloadManager::OnDownloadFinished(void* user, TDownloadData& data, const char*, bool ok) {
    auto* manager = static_cast<PDAUIEngineDownloadManager*>(user);
    if (!manager || !manager->engine) return;
    DString name(kCompletionName);
    name << "(" << data.parametros << "," << (ok ? "1" : "0") << ")";
    TPDAUIEngineCommand command(nullptr, name.c_str());
    command.argument = MimeTypeOf(data.contentType, data.url);
    manager->engine->PostEngineCommand(command);
}

void PDAUIEngineDownloadManager::GetBitmapAsyncEndInUIThread(int32_t jobNumber, bool ok, const char* mimeType) {
    const auto found = jobs.find(jobNumber);
    if (found == jobs.end() || !engine) return;
    // Copied before the entry is erased, as erasing ends the life of what found refers to. With
    // the entry gone, a second completion with the same number does nothing.
    const TJob job = found->second;
    jobs.erase(found);
    TPDAUIEngineElementPage* page = nullptr;
    TPDAUIEngineElement* element = nullptr;
    // Looks through the pages on the stack for the element's number and stops at the first that
    // has it. If the element has left them all, the result is dropped without a command.
    for (int i = 0; i < engine->pages.Count() && !element; ++i) {
        element = engine->pages[i]->FindByNumber(job.element);
        if (element) page = engine->pages[i];
    }
    if (!element) return;
    // Used only from here on, where both element and page are known to be set.
    auto fails = [&] {
        TPDAUIEngineCommand command(nullptr, kImageErrorCommand);
        command.target = element;
        page->OnCommand(command);
        page->RequestRepaint();
    };
    if (!ok) {
        fails();
        return;
    }
    DString file = job.target;
    for (const TTypeExtension& t : kTypeExtensions) {
        // The type must match exactly. With a null or unlisted type the file keeps its name
        // without an added extension; "image/png" turns a target "x" into "x.png".
        if (!mimeType || std::strcmp(mimeType, t.mime) != 0) continue;
        DString renamed(file);
        renamed << t.extension;
        // A download of the same target before left its renamed file behind.
        if (TFitxUtils::Existe_Fichero(TStringNomFitx(renamed.c_str())))
            TFitxUtils::Delete_File(TStringNomFitx(renamed.c_str()));
        TFitxUtils::Move_File(TStringNomFitx(file.c_str()), TStringNomFitx(renamed.c_str()));
        file = renamed;
        break;
    }
    // Holds the file name only during the GetBitmap call and is emptied right after it, before any
    // command reaches the page.
    delivering = file;
    // A name with "[" is a file here, never a strip cell.
    TDibIG* bitmap = page->resources.GetBitmap(file.c_str(), true, job.reload);
    delivering = DString();
    if (!bitmap) {
        DString text("Downloaded image cannot be read: ");
        text << file;
        engine->DebugLog(text.c_str(), 0);
        fails();
        return;
    }
    // The bitmap is in place before the command is sent, so a handler already finds it. The layout
    // is requested as well as the repaint, since the new image may differ in size from what the
    // element showed before.
    element->imageBitmap = bitmap;
    TPDAUIEngineCommand command(nullptr, kImageEndCommand);
    command.target = element;
    page->OnCommand(command);
    page->RequestRelayout();
    page->RequestRepaint();
}
