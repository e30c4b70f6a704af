// Tests of the image download manager against a loopback HTTP server: temporary names, MIME types and
// extensions, the reload flag, the page's "imageAsyncEnd", failures and damaged answers, a page closed
// before the end, commas in the type and in the folder, and the clean-up at the engine's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/uiengine/element_base/element_fixture.h"
#include "app/uiengine/input/download_manager.h"
#include "graphics/dib.h"
#include "test_support/loopback_http_server.h"
#include "test_support/regex.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so a wrong data path shows up as a failing download and not as an error here.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string& Png() {
    static const std::string bytes = ReadAll(std::string(ORVAN_TEST_DATA) + "/uiengine/skins/test/shared.png");
    return bytes;
}

const std::string& Jpeg() {
    static const std::string bytes = ReadAll(std::string(ORVAN_TEST_DATA) + "/bitmaps/kodak-dc210.jpg");
    return bytes;
}

// A PNG header that claims 20000 x 20000 pixels, then ends.
std::string HugePngHeader() {
    // The first 33 bytes of a PNG are its 8-byte signature and the 25-byte IHDR chunk. Width and
    // height lie at offsets 16 and 20 as big-endian 32-bit numbers, so the bytes 00 00 4E 20 say
    // 0x4E20 = 20000 for each.
    std::string png = Png().substr(0, 33);
    const unsigned char size[8] = {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20};
    png.replace(16, 8, reinterpret_cast<const char*>(size), 8);
    return png;
}

// A page that records the commands and their targets.
class TargetPage : public TPDAUIEngineElementPage {
public:
    TargetPage() : TPDAUIEngineElementPage("pageDownloads") {}
    void OnCommand(TPDAUIEngineCommand& command) override {
        names.push_back(command.name.c_str());
        // The pointer is kept for comparison with the expected element. It must not be followed
        // once that element has left the page.
        targets.push_back(command.target);
    }
    std::vector<std::string> names;
    std::vector<TPDAUIEngineElement*> targets;
};

// An engine that counts the repaints asked for.
class CountingEngine : public elementtest::BareEngine {
public:
    void RepaintElement(TPDAUIEngineElement*) override { ++repaints; }
    int repaints = 0;
};

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Ok());
        server.SetDocument("/a.png", Png());
        server.SetDocument("/photo.jpeg", Jpeg());
        // The type table of the server calls this an image/png too, so the failure has to be found
        // in the bytes and not in the reply's header.
        server.SetDocument("/garbage.png", std::string(3000, 'x'));
        server.SetDocument("/cut.png", Png().substr(0, Png().size() / 2));
        server.SetDocument("/huge.png", HugePngHeader());
        server.SetStatus("/missing.png", 404);
        server.DropConnection("/dropped.png");
        // The answer sends the client back to the same address each time, so this download ends
        // when the client gives up following redirects.
        server.SetHandler("/loop.png", [](const test_support::LoopbackHttpServer::Request&) {
            test_support::LoopbackHttpServer::Answer answer;
            answer.status = 302;
            answer.headers = "Location: /loop.png\r\n";
            return answer;
        });
        // The engine gets its temporary folder before any download, the page is loaded into the
        // engine, and the element is added last, to a page that is already live.
        engine = std::make_unique<CountingEngine>();
        engine->tempPath = folder.Root().c_str();
        page.Load(engine.get(), nullptr, nullptr);
        engine->pages.Inserta(&page);
        element = new elementtest::PlainElement;
        page.AddChild(element);
    }
    void TearDown() override {
        // Tests that end the engine themselves leave the pointer null, and a second EndEngine
        // would use it.
        if (engine) EndEngine();
    }
    void EndEngine() {
        // The page is a member of the fixture and outlives the engine, so it is taken out of the
        // list first. Its children go while the engine still exists, and the engine is destroyed
        // last. After this, element points to nothing usable.
        engine->pages.Elimina_Ptr(&page);
        page.RemoveAllChildren();
        engine.reset();
    }
    // Waits for the completion to be queued and runs the queue.
    bool Complete() {
        // The download ends on its own thread and queues a command; DispatchCommands then runs it
        // on the test's thread, where the page and the element are changed. False means that
        // nothing was queued before the wait ran out.
        const bool queued = test_support::WaitUntil([&] { return engine->QueuedCommandCount() > 0; });
        engine->DispatchCommands();
        return queued;
    }
    std::vector<std::string> FilesInFolder(const std::string& root) const {
        std::vector<std::string> out;
        // The order of a directory listing is not defined, so callers check a single name or
        // search the list.
        for (const auto& entry : fs::directory_iterator(root))
            out.push_back(entry.path().filename().string());
        return out;
    }
    PDAUIEngineDownloadManager& Manager() { return engine->downloadManager; }

    test_support::TempFolder folder;
    // The first table, the documents, is filled in SetUp. The second gives the content types;
    // /photo.jpeg is left out of it on purpose, so its type has to come from the address.
    test_support::LoopbackHttpServer server{{},
                                            {{"/a.png", "image/png"},
                                             {"/garbage.png", "image/png"},
                                             {"/cut.png", "image/png"},
                                             {"/huge.png", "image/png"}}};
    std::unique_ptr<CountingEngine> engine;
    TargetPage page;
    TPDAUIEngineElement* element = nullptr;
};

TEST_F(DownloadTest, EmptyTargetGivesATemporaryNameAndAPngIsShown) {
    Manager().Download(element, server.Url("/a.png").c_str(), DString(), false);
    ASSERT_TRUE(Complete());
    const std::vector<std::string> files = FilesInFolder(folder.Root());
    ASSERT_EQ(files.size(), 1u);
    // The name is the prefix, the element's number, eight digits of base 32 (0-9, then A-V) and
    // the extension. Element 7 could get "tempuiedm70000001A.png".
    const std::string expected = "tempuiedm" + std::to_string(element->uniqueNumber) + "[0-9A-V]{8}\\.png";
    EXPECT_TRUE(test_support::RegexMatches(files[0], test_support::Regex(expected))) << files[0];
    ASSERT_NE(element->imageBitmap, nullptr);
    EXPECT_GT(element->imageBitmap->Width(), 0);
    EXPECT_EQ(page.names, (std::vector<std::string>{"imageAsyncEnd"}));
    EXPECT_EQ(page.targets.back(), element);
    EXPECT_EQ(page.relayoutRequested, 1);
    EXPECT_GT(engine->repaints, 0);
    EXPECT_EQ(Manager().PendingJobs(), 0);
}

TEST_F(DownloadTest, MimeTypeComesFromTheReplyOrTheAddress) {
    // A given content type wins and is passed on unchanged, comma included. Without one the
    // extension in the path decides, whatever its case: the query "?x=1.gif" does not count, nor
    // does ".png" in the host name, and an extension outside the known ones gives an empty type.
    struct Case {
        const char* contentType;
        const char* url;
        const char* expected;
    } cases[] = {
        {"", "http://h/p/photo.jpeg", "image/jpg"},
        {"", "http://h/p/photo.JPG", "image/jpg"},
        {"", "http://h/a.png?x=1.gif", "image/png"},
        {"", "http://h/a.gif", ""},
        {"", "http://h.png/file", ""},
        {"image/png", "http://h/a.jpeg", "image/png"},
        {"image/x,weird", "http://h/a", "image/x,weird"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(PDAUIEngineDownloadManager::MimeTypeOf(DString(c.contentType), DString(c.url)).c_str()),
                  c.expected)
            << c.url;
}

TEST_F(DownloadTest, JpegAddressWithoutContentTypeEndsAsJpg) {
    Manager().Download(element, server.Url("/photo.jpeg").c_str(), DString(), false);
    ASSERT_TRUE(Complete());
    const std::vector<std::string> files = FilesInFolder(folder.Root());
    ASSERT_EQ(files.size(), 1u);
    // The extension follows the type, not the address: ".jpeg" gives "image/jpg", and that gives
    // ".jpg".
    EXPECT_EQ(fs::path(files[0]).extension(), ".jpg");
    ASSERT_NE(element->imageBitmap, nullptr);
    EXPECT_EQ(element->imageBitmap->Width(), 640);
}

TEST_F(DownloadTest, ReloadFlagReadsTheNewPixelsIntoTheSameImage) {
    const std::string target = folder.Path("banner");
    Manager().Download(element, server.Url("/a.png").c_str(), DString(target.c_str()), false);
    ASSERT_TRUE(Complete());
    TDibIG* first = element->imageBitmap;
    ASSERT_NE(first, nullptr);
    const int firstWidth = first->Width();
    // The same target again with other pixels: without reload the cached image answers, with reload the
    // cached object takes the file's new pixels.
    server.SetDocument("/a.png", ReadAll(std::string(ORVAN_TEST_DATA) + "/uiengine/skins/test/icons.png"));
    Manager().Download(element, server.Url("/a.png").c_str(), DString(target.c_str()), false);
    ASSERT_TRUE(Complete());
    // The file now holds the new picture, but the object and its width are the old ones: the
    // answer came from the cache.
    EXPECT_EQ(element->imageBitmap, first);
    EXPECT_EQ(first->Width(), firstWidth);
    Manager().Download(element, server.Url("/a.png").c_str(), DString(target.c_str()), true);
    ASSERT_TRUE(Complete());
    EXPECT_EQ(element->imageBitmap, first);
    // The width changed from firstWidth to 72 inside the same object, so others that hold the
    // pointer see the new picture without being told.
    EXPECT_EQ(first->Width(), 72);
}

TEST_F(DownloadTest, CommasInTheFolderAndTheTypeLoadTheRightFile) {
    // The folder's name looks like a list of arguments. A completion that carried the path in its
    // text and split it at commas would open the wrong file.
    const std::string odd = folder.MakeFolder("a,b,1,image");
    server.SetDocument("/typed", Png());
    // Content types are given when a server is built, so the odd type needs a server of its own.
    test_support::LoopbackHttpServer typed({{"/typed", Png()}}, {{"/typed", "image/png,1"}});
    // The type is not one of the image types: the file keeps its name and is read as it is.
    Manager().Download(element, typed.Url("/typed").c_str(), DString((odd + "/pic,0.png").c_str()), false);
    ASSERT_TRUE(Complete());
    ASSERT_NE(element->imageBitmap, nullptr);
    EXPECT_TRUE(fs::exists(odd + "/pic,0.png"));
    EXPECT_EQ(page.names, (std::vector<std::string>{"imageAsyncEnd"}));
    // A plain PNG into the odd folder is renamed there, with its extension.
    Manager().Download(element, server.Url("/a.png").c_str(), DString((odd + "/x,1,y").c_str()), false);
    ASSERT_TRUE(Complete());
    EXPECT_TRUE(fs::exists(odd + "/x,1,y.png"));
}

TEST_F(DownloadTest, FailedOrDamagedDownloadsKeepTheImageAndTellThePage) {
    TDibIG keep;
    ASSERT_TRUE(keep.Crea(4, 4, 24));
    // The cases are an error status, a cut connection, a body that is no image, half an image, a
    // header without pixels and an endless redirect. Each must give exactly one "imageAsyncError"
    // and leave the earlier bitmap in place.
    for (const char* path : {"/missing.png", "/dropped.png", "/garbage.png", "/cut.png", "/huge.png", "/loop.png"}) {
        element->imageBitmap = &keep;
        page.names.clear();
        Manager().Download(element, server.Url(path).c_str(), DString(), false);
        ASSERT_TRUE(Complete()) << path;
        EXPECT_EQ(element->imageBitmap, &keep) << path;
        EXPECT_EQ(page.names, (std::vector<std::string>{"imageAsyncError"})) << path;
    }
    // A failed download has to release its job as well as a good one does.
    EXPECT_EQ(Manager().PendingJobs(), 0);
}

TEST_F(DownloadTest, CompletionForAnElementThatLeftIsDropped) {
    Manager().Download(element, server.Url("/a.png").c_str(), DString(), false);
    // The element goes before the queue is run. The completion still arrives, so Complete is true,
    // but it has to find out that its target is gone without touching it.
    page.RemoveChild(element);
    element = nullptr;
    ASSERT_TRUE(Complete());
    EXPECT_TRUE(page.names.empty());
    EXPECT_EQ(Manager().PendingJobs(), 0);
}

TEST_F(DownloadTest, ForgedCompletionsAreIgnored) {
    for (const char* text : {"PDAUIEngineDownloadManager.GetBitmapAsyncEndInUIThread(99,1)",
                             "PDAUIEngineDownloadManager.GetBitmapAsyncEndInUIThread(1,1,/etc/passwd,image/png,1)",
                             "PDAUIEngineDownloadManager.GetBitmapAsyncEndInUIThread(",
                             "PDAUIEngineDownloadManager."
                             "GetBitmapAsyncEndInUIThread"}) {
        // No download was started, so no job matches these texts: unknown numbers, a path and type
        // in the argument list, an open bracket, and no arguments. Accepting the second would show
        // a file chosen by the command's text.
        TPDAUIEngineCommand command(nullptr, text);
        engine->PostEngineCommand(command);
        engine->DispatchCommands();
    }
    EXPECT_TRUE(page.names.empty());
    EXPECT_EQ(element->imageBitmap, nullptr);
}

TEST_F(DownloadTest, EngineEndRemovesTheTemporaryFilesOfItsFolderOnly) {
    Manager().Download(element, server.Url("/a.png").c_str(), DString(), false);
    ASSERT_TRUE(Complete());
    // No download made this file. It goes all the same, because the clean-up works by the prefix
    // and the folder, not by a list of its own files; keep.png lacks the prefix and stays.
    std::ofstream(folder.Path("tempuiedm-left-behind")) << "x";
    std::ofstream(folder.Path("keep.png")) << "x";
    // A file of the same prefix in the working folder is not the engine's.
    const fs::path elsewhere = fs::current_path() / ("tempuiedm" + std::to_string(::getpid()));
    std::ofstream(elsewhere) << "x";
    EndEngine();
    EXPECT_EQ(FilesInFolder(folder.Root()), (std::vector<std::string>{"keep.png"}));
    EXPECT_TRUE(fs::exists(elsewhere));
    fs::remove(elsewhere);
}

TEST_F(DownloadTest, EngineEndedWhileDownloadingLeavesNoFileBehind) {
    // Complete is not called, so the engine may end at any stage of the transfer, before or after
    // the file is created.
    Manager().Download(element, server.Url("/a.png").c_str(), DString(), false);
    EndEngine(); // the thread is stopped before the clean-up, so its file cannot come after it
    EXPECT_TRUE(FilesInFolder(folder.Root()).empty());
}

TEST_F(DownloadTest, EmptyTempPathUsesTheProgramsTemporaryFolder) {
    engine->tempPath = "";
    // Copied into a string, since the folder is listed once more after the engine and its manager
    // are gone.
    const std::string folderUsed = Manager().TempFolder().c_str();
    EXPECT_FALSE(folderUsed.empty());
    EXPECT_NE(fs::path(folderUsed), fs::current_path());
    Manager().Download(element, server.Url("/a.png").c_str(), DString(), false);
    ASSERT_TRUE(Complete());
    ASSERT_NE(element->imageBitmap, nullptr);
    bool found = false;
    // Other programs may use this folder too, so the test looks for the prefix and does not count
    // files.
    for (const std::string& name : FilesInFolder(folderUsed))
        found = found || name.rfind("tempuiedm", 0) == 0;
    EXPECT_TRUE(found);
    EndEngine();
    for (const std::string& name : FilesInFolder(folderUsed))
        EXPECT_NE(name.rfind("tempuiedm", 0), 0u) << name;
}

} // namespace
