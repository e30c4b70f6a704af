// Tests of the image by address against a stand-in download thread that serves local files with a
// chosen Content-Type: naming of temporary files, the reader chosen by the server's type, the states,
// warnings and completion event, and the cancel on destruction.
#include "graphics/image_url.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_log.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Spit;

// What the stand-in server answers for an address: a local file and a type, or a failure.
struct Answer {
    // A non-empty error makes RunJobs pass over the answer. Its text is not forwarded, so "404"
    // here still reaches the image as "404 Not Found".
    std::string url, source, type, error;
};
struct Job {
    TStringNomFitx file;
    std::string url;
    TDibIGurl::TFuncEndDownload end;
    void* user;
};
std::vector<Answer> g_answers;
std::vector<Job> g_jobs;

void Queue(const TStringNomFitx& file, const char* url, TDibIGurl::TFuncEndDownload end, void* user) {
    g_jobs.push_back({file, url, end, user});
}
// The user pointer identifies the owner: jobs queued with the same pointer go together, whatever
// their file or address.
void Cancel(void* user) {
    std::erase_if(g_jobs, [user](const Job& j) { return j.user == user; });
}

// Runs the queued jobs as the download thread would.
void RunJobs() {
    std::vector<Job> jobs;
    // Taking the list first leaves g_jobs empty while the callbacks run, so a callback that queues
    // or cancels cannot disturb the loop. A job already taken is out of Cancel's reach.
    jobs.swap(g_jobs);
    for (Job& j : jobs) {
        TDownloadData data;
        data.url = j.url.c_str();
        data.file = j.file;
        bool ok = false;
        std::string error = "404 Not Found";
        // ok stays false both when no answer matches and when the copy fails, and the two cases
        // report the same 404 text.
        for (const Answer& a : g_answers)
            if (a.url == j.url && a.error.empty()) {
                ok = TFitxUtils::Copy_File(TStringNomFitx(a.source.c_str()), j.file, false);
                data.contentType = a.type.c_str();
            }
        j.end(j.user, data, ok ? "" : error.c_str(), ok);
    }
}

std::vector<int> g_warnings;
double g_clock = 0;

class ImageUrl : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        TCarpetasConocidas::Set_this_Path_Temp(dir.c_str());
        TDibIGurl::SetDownloader({&Queue, &Cancel});
        // Each reading is 100 above the last and SetUp does not reset the clock, so no two
        // readings are equal, even across tests.
        Warning_Orvandal_SetClock([] { return g_clock += 100; });
        Warning_Orvandal_SetReceiver([](void*, int code, const char*, int) { g_warnings.push_back(code); }, nullptr);
        g_warnings.clear();
        g_jobs.clear();
        // One GIF is served under an address ending in .png and under one without an extension, so
        // a reader chosen from the address would differ from one chosen by Content-Type.
        std::string gif = std::string(ORVAN_TEST_DATA) + "/images/gif/c16.gif";
        std::string junk = P("junk.bin");
        Spit(junk, "not a picture");
        g_answers = {{"http://h/a.png", gif, "image/gif", ""},
                     {"http://h/pic", gif, "image/gif", ""},
                     {"http://h/evil", gif, "image/../../x", ""},
                     {"http://h/bad", junk, "image/png", ""},
                     {"http://h/missing", "", "", "404"}};
    }
    // These hooks are shared by the whole process and would otherwise still be in force for the
    // next test.
    void TearDown() override {
        TDibIGurl::SetDownloader({});
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        Warning_Orvandal_SetClock(nullptr);
        TCarpetasConocidas::Set_this_Path_Temp("");
    }
};

TEST_F(ImageUrl, OnlyWebAddressesStartADownload) {
    TDibIGurl img;
    img.StartLoad("ftp://h/a.png");
    EXPECT_EQ(img.State(), TDibIGurl::kNada);
    EXPECT_TRUE(g_jobs.empty());
}

TEST_F(ImageUrl, UnnamedDownloadsAreNumberedWithTheAddressExtension) {
    TDibIGurl a, b;
    a.StartLoad("http://h/a.png");
    b.StartLoad("https://h/pic");
    ASSERT_EQ(g_jobs.size(), 2u);
    std::string na = g_jobs[0].file.nom_fitx_ext(), nb = g_jobs[1].file.nom_fitx_ext();
    // stoi stops at the dot, so 12.png gives 12. The first number depends on earlier downloads, so
    // only the step of one to the next name is checked.
    int n = std::stoi(na);
    EXPECT_EQ(na, std::to_string(n) + ".png");
    EXPECT_EQ(nb, std::to_string(n + 1) + ".jpg");
    EXPECT_EQ(std::string(g_jobs[0].file.c_str()), dir + "/" + na);
    EXPECT_EQ(a.State(), TDibIGurl::kCargando);
}

TEST_F(ImageUrl, GoodDownloadIsReadByTheServersTypeAndShownOnRefresh) {
    TDibIGurl img;
    TDibIG placeholder;
    ASSERT_TRUE(placeholder.Crea(3, 3, 24));
    img.SetLoadingImg(&placeholder);
    int fired = 0;
    img.completion.callback = [](TFuncEventArgs* args) { ++*static_cast<int*>(args->value); };
    img.completion.value = &fired;
    img.StartLoad("http://h/pic", "p.jpg");
    img.Refresh(); // still loading: nothing
    EXPECT_EQ(img.Width(), 3);
    // The end of the job changes the extension of p.jpg to gif and fires the event, but the
    // picture waits in kPendiente until Refresh; that is why the width is still the placeholder's
    // 3.
    RunJobs();
    EXPECT_EQ(fired, 1);
    EXPECT_STREQ(img.TempFile().extension(), "gif");
    EXPECT_EQ(img.State(), TDibIGurl::kPendiente);
    EXPECT_EQ(img.Width(), 3);
    img.Refresh();
    EXPECT_TRUE(img.isOk());
    EXPECT_NE(img.Width(), 3);
    EXPECT_TRUE(g_warnings.empty());
}

TEST_F(ImageUrl, ServerTypeCannotLeaveTheTemporaryFolder) {
    TDibIGurl img;
    img.StartLoad("http://h/evil", "e.png");
    RunJobs();
    // The subtype ../../x is not taken as an extension: jpg replaces it, and e.png becomes e.jpg.
    EXPECT_STREQ(img.TempFile().nom_fitx_ext(), "e.jpg");
    EXPECT_FALSE(TFitxUtils::Verifica_Existencia_Archivo(TStringNomFitx(P("x").c_str())));
    EXPECT_STREQ(ExtensionDescarga("png").c_str(), "png");
    // A plus sign, nine letters or an empty text each fall back to jpg.
    EXPECT_STREQ(ExtensionDescarga("svg+xml").c_str(), "jpg");
    EXPECT_STREQ(ExtensionDescarga("abcdefghi").c_str(), "jpg");
    EXPECT_STREQ(ExtensionDescarga("").c_str(), "jpg");
}

TEST_F(ImageUrl, FailedDownloadWarnsAndSetsStateTwo) {
    TDibIGurl img;
    int fired = 0;
    img.completion.callback = [](TFuncEventArgs* args) { ++*static_cast<int*>(args->value); };
    img.completion.value = &fired;
    img.StartLoad("http://h/missing");
    RunJobs();
    EXPECT_EQ(img.State(), TDibIGurl::kError);
    EXPECT_STREQ(img.LastError().c_str(), "404 Not Found");
    EXPECT_EQ(g_warnings, std::vector<int>{53001});
    EXPECT_EQ(fired, 0);
    img.Refresh();
    EXPECT_EQ(img.State(), TDibIGurl::kError);
}

TEST_F(ImageUrl, UnreadableFileWarnsKeepsLoadingAndFiresTheEvent) {
    TDibIGurl img;
    int fired = 0;
    img.completion.callback = [](TFuncEventArgs* args) { ++*static_cast<int*>(args->value); };
    img.completion.value = &fired;
    // The copy succeeds, so the download counts as good and the failure comes from reading plain
    // text as a picture. It has its own code, 53004, and the event fires all the same: a listener
    // has to check isOk.
    img.StartLoad("http://h/bad", "b.jpg");
    RunJobs();
    EXPECT_EQ(img.State(), TDibIGurl::kCargando);
    EXPECT_EQ(g_warnings, std::vector<int>{53004});
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(img.isOk());
}

TEST_F(ImageUrl, DestroyingTheImageCancelsItsJob) {
    {
        TDibIGurl img;
        img.StartLoad("http://h/pic", "gone.jpg");
        EXPECT_EQ(g_jobs.size(), 1u);
    }
    EXPECT_TRUE(g_jobs.empty());
    // Had the job survived, this would call back with the pointer of a destroyed image.
    RunJobs();
}

// A picture whose download nobody can run (no downloader registered) fails at once with the reason, instead
// of showing "loading" for ever.
TEST_F(ImageUrl, WithoutADownloaderTheLoadFailsWithTheReason) {
    // Undoes the registration made in SetUp before the load starts. The error then shows without
    // RunJobs, under the same code 53001 as a failed download.
    TDibIGurl::SetDownloader({});
    TDibIGurl img;
    img.StartLoad("http://h/pic");
    EXPECT_EQ(img.State(), TDibIGurl::kError);
    EXPECT_STREQ(img.LastError().c_str(), TDibIGurl::kSinDescargador);
    EXPECT_EQ(g_warnings, std::vector<int>{53001});
}

} // namespace
