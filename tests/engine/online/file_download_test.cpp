// Tests of the download thread against a loopback server: jobs in queue order, a stalled server that holds
// up only its own jobs, targets written through a ".temp" file, the option that skips existing targets,
// cancelling one requester, and the images by address of graphics downloading through it with the
// server's Content-Type.
#include "online/file_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "graphics/image_url.h"
#include "download_thread_end.h"
#include "test_support/loopback_http_server.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"

namespace {

using test_support::Exists;
using test_support::Slurp;
using test_support::Spit;
using Docs = std::map<std::string, std::string>;

// What the completions saw, in order.
struct Report {
    // Copies of the job's texts, so a test can read them after the completion has returned. The
    // error is empty when the completion got none.
    std::string url, file, type, error;
    bool ok;
};
// Guards the reports and the warning lists of the tests below: the download thread appends to them
// while the test thread reads.
std::mutex g_lock;
std::vector<Report> g_reports;

// Completion given to most jobs here. It ignores its first argument, so the "this" that the tests
// pass serves just to name the requester. A null error becomes "" because a std::string must not
// be built from a null pointer.
void Record(void*, TDownloadData& data, const char* error, bool ok) {
    std::lock_guard<std::mutex> l(g_lock);
    g_reports.push_back({data.url.c_str(), data.file.c_str(), data.contentType.c_str(), error ? error : "", ok});
}

// Takes the lock itself, so a caller that already holds g_lock must read g_reports directly:
// std::mutex cannot be locked twice by one thread.
size_t Reports() {
    std::lock_guard<std::mutex> l(g_lock);
    return g_reports.size();
}

class FileDownload : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        std::lock_guard<std::mutex> l(g_lock);
        // The list is a global that outlives a test; entries left from an earlier one would upset
        // the counts awaited below.
        g_reports.clear();
    }
};

TEST_F(FileDownload, JobsRunInOrderAndEndUnderTheirNames) {
    // The first map holds the bodies by path, the second the Content-Type by path. "/none" stands
    // in neither, so the third job has to fail.
    test_support::LoopbackHttpServer server({{"/one", "first"}, {"/two", "second"}}, {{"/one", "text/plain"}});
    ASSERT_TRUE(server.Ok());
    Spit(P("b.txt"), "older");
    TThreadFileDownload t;
    t.DownLoadFile(TStringNomFitx(P("a.txt").c_str()), server.Url("/one").c_str(), "", Record, this);
    t.DownLoadFile(TStringNomFitx(P("b.txt").c_str()), server.Url("/two").c_str(), "", Record, this);
    t.DownLoadFile(TStringNomFitx(P("c.txt").c_str()), server.Url("/none").c_str(), "", Record, this);
    // With three reports the three jobs have ended and nothing appends to the list any more, so
    // the checks below read it without the lock.
    ASSERT_TRUE(test_support::WaitUntil([] { return Reports() == 3; }));
    EXPECT_EQ(g_reports[0].url, server.Url("/one"));
    EXPECT_TRUE(g_reports[0].ok) << g_reports[0].error;
    EXPECT_EQ(g_reports[0].type, "text/plain");
    // The report carries the final name, although the data went through "a.txt.temp" first.
    EXPECT_EQ(g_reports[0].file, P("a.txt"));
    EXPECT_EQ(g_reports[1].url, server.Url("/two"));
    EXPECT_FALSE(g_reports[2].ok);
    EXPECT_FALSE(g_reports[2].error.empty());
    EXPECT_EQ(Slurp(P("a.txt")), "first");
    EXPECT_EQ(Slurp(P("b.txt")), "second") << "an older file is replaced";
    // A finished job renames its ".temp" file away, and the failed one must leave neither that
    // file nor a target.
    for (const char* n : {"a.txt.temp", "b.txt.temp", "c.txt.temp", "c.txt"})
        EXPECT_FALSE(Exists(P(n))) << n;
}

TEST_F(FileDownload, ExistingTargetsAreSkippedWhenAskedWithoutReport) {
    test_support::LoopbackHttpServer server(Docs{{"/one", "first"}});
    Spit(P("a.txt"), "kept");
    TThreadFileDownload t;
    // The existing target is queued first, and its option stands second in the comma-separated
    // text, so it has to be found behind another entry.
    t.DownLoadFile(TStringNomFitx(P("a.txt").c_str()), server.Url("/skipped").c_str(), "", Record, this,
                   "x,ignoreIfFileExists");
    t.DownLoadFile(TStringNomFitx(P("b.txt").c_str()), server.Url("/one").c_str(), "", Record, this);
    // Jobs of one server run in order, so a report for b.txt means that the job for a.txt has
    // already been passed over. Had that one reported too, it would be entry 0.
    ASSERT_TRUE(test_support::WaitUntil([] { return Reports() == 1; }));
    EXPECT_EQ(g_reports[0].file, P("b.txt"));
    EXPECT_EQ(Slurp(P("a.txt")), "kept");
    // An unchanged file alone would not prove the skip; the server must not have been asked
    // either.
    for (const std::string& path : server.Paths())
        EXPECT_NE(path, "/skipped");
}

// A server that does not answer holds up only its own jobs: another server's jobs are fetched beside it,
// in the order they were queued, and the stalled job is reported once its server answers.
TEST_F(FileDownload, AStalledServerHoldsUpOnlyItsOwnJobs) {
    test_support::LoopbackHttpServer lento(Docs{});
    test_support::LoopbackHttpServer rapido(Docs{{"/one", "first"}, {"/two", "second"}});
    ASSERT_TRUE(lento.Ok() && rapido.Ok());
    std::mutex m;
    std::condition_variable cv;
    // Plain bool, read and written under m. The handler runs on the server's side while the test
    // thread sets it.
    bool suelta = false;
    lento.SetHandler("/slow", [&](const test_support::LoopbackHttpServer::Request&) {
        std::unique_lock<std::mutex> l(m);
        // The predicate covers a release that comes before the wait starts, as well as spurious
        // wake-ups. The 60 seconds bound the wait if nobody releases it; the answer is then sent
        // all the same.
        cv.wait_for(l, std::chrono::seconds(60), [&] { return suelta; });
        return test_support::LoopbackHttpServer::Answer{200, "", "late", ""};
    });
    // Lets the stalled server answer, also when a check below fails (before the servers go).
    struct Suelta {
        // References to the test's own objects, so that a release through this struct reaches the
        // handler waiting on them.
        std::mutex& m;
        std::condition_variable& cv;
        bool& suelta;
        void operator()() {
            // The flag changes under the mutex. Otherwise the handler could test it, find it
            // false, and miss the notification just before it starts to sleep.
            std::lock_guard<std::mutex> l(m);
            suelta = true;
            cv.notify_all();
        }
        // Runs again after the explicit soltar() below, which is harmless: the flag is already
        // true and nobody waits.
        ~Suelta() { (*this)(); }
    } soltar{m, cv, suelta};
    TThreadFileDownload t;
    t.DownLoadFile(TStringNomFitx(P("late.txt").c_str()), lento.Url("/slow").c_str(), "", Record, this);
    // The slow request must have reached its server before the others are queued. Otherwise they
    // might simply run first, and the test would prove nothing.
    ASSERT_TRUE(test_support::WaitUntil([&] { return lento.Requests() == 1; })) << "the stalled request";
    t.DownLoadFile(TStringNomFitx(P("a.txt").c_str()), rapido.Url("/one").c_str(), "", Record, this);
    t.DownLoadFile(TStringNomFitx(P("b.txt").c_str()), rapido.Url("/two").c_str(), "", Record, this);
    ASSERT_TRUE(test_support::WaitUntil([] { return Reports() == 2; }))
        << "the other server's jobs waited for the stalled one";
    {
        // The lock is needed here because the third job is still to report.
        std::lock_guard<std::mutex> l(g_lock);
        EXPECT_EQ(g_reports[0].url, rapido.Url("/one"));
        EXPECT_EQ(g_reports[1].url, rapido.Url("/two"));
        EXPECT_TRUE(g_reports[0].ok && g_reports[1].ok) << g_reports[0].error << g_reports[1].error;
    }
    EXPECT_EQ(Slurp(P("b.txt")), "second");
    // Two reports are in, yet the instance still counts as downloading, because the state covers
    // the jobs of every server.
    EXPECT_TRUE(t.Descargando()) << "the stalled job still runs";
    soltar();
    ASSERT_TRUE(test_support::WaitUntil([] { return Reports() == 3; }));
    std::lock_guard<std::mutex> l(g_lock);
    EXPECT_EQ(g_reports[2].url, lento.Url("/slow"));
    EXPECT_TRUE(g_reports[2].ok) << g_reports[2].error;
    EXPECT_EQ(Slurp(P("late.txt")), "late");
}

TEST(FileDownloadServer, TheServerOfAnAddressIsItsSchemeHostAndPort) {
    const struct {
        const char* url;
        const char* servidor;
    } casos[] = {
        {"http://Example.ORG/a/b?c=d", "http://example.org"},
        {"https://example.org:8443/x", "https://example.org:8443"},
        {"http://ana:pw@example.org/x", "http://example.org"},
        {"http://example.org?q=a@b", "http://example.org"},
        {"http://example.org", "http://example.org"},
        {"example.org/x", "example.org"},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TThreadFileDownload::Servidor(c.url), c.servidor) << c.url;
    // A null address gives the same empty text as an empty one.
    EXPECT_EQ(TThreadFileDownload::Servidor(nullptr), "");
}

// The completion below captures nothing, so it reaches the gate as a global. It is atomic because
// the test thread opens it while the download thread polls it.
std::atomic<bool> g_gate{false};

TEST_F(FileDownload, CancelDropsOneRequestersJobsOnly) {
    test_support::LoopbackHttpServer server(Docs{{"/one", "first"}});
    TThreadFileDownload t;
    // Their addresses serve as three distinct requesters; the values are not used.
    int mine = 0, other = 0, gate = 0;
    // The first job's completion holds the thread until the others are queued and one requester cancelled.
    g_gate = false;
    t.DownLoadFile(
        TStringNomFitx(P("gate").c_str()), server.Url("/one").c_str(), "",
        [](void* u, TDownloadData& d, const char* e, bool ok) {
            while (!g_gate.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Record(u, d, e, ok);
        },
        &gate);
    for (int i = 0; i < 20; i++) {
        std::string name = P("f" + std::to_string(i));
        // Odd numbers belong to &mine and even ones to &other, ten jobs each. They go to the same
        // server as the gate job, so they queue up behind it.
        t.DownLoadFile(TStringNomFitx(name.c_str()), server.Url("/one").c_str(), "", Record, i % 2 ? &mine : &other);
    }
    // Must come before the gate opens, or some of the jobs to be cancelled could already have run.
    t.Cancel(&mine);
    g_gate = true;
    // At least 11, not exactly: if cancelled jobs ran as well, the wait still ends and the exact
    // check below names the wrong count.
    ASSERT_TRUE(test_support::WaitUntil([] { return Reports() >= 11; }));
    // Waiting until the thread is idle gives a wrongly kept job the time to report before the
    // count is checked.
    ASSERT_TRUE(test_support::WaitUntil([&] { return !t.Descargando(); }));
    EXPECT_EQ(Reports(), 11u) << "the gate and every job of the other requester, none of the cancelled one";
    EXPECT_FALSE(Exists(P("f1")));
    EXPECT_TRUE(Exists(P("f0")));
}

TEST_F(FileDownload, StateTextsAndStopping) {
    TThreadFileDownload t;
    DString s;
    t.GetStringState(s);
    // The state text carries a space on both sides, and the comparison includes them.
    EXPECT_STREQ(s.c_str(), " NoIniciado ");
    test_support::LoopbackHttpServer server(Docs{{"/one", "first"}});
    t.DownLoadFile(TStringNomFitx(P("a").c_str()), server.Url("/one").c_str(), "", Record, this);
    ASSERT_TRUE(test_support::WaitUntil([] { return Reports() == 1; }));
    // Without a requester the cancel stops the whole instance: the call that follows is accepted,
    // but its job is not run.
    t.Cancel();
    t.DownLoadFile(TStringNomFitx(P("b").c_str()), server.Url("/one").c_str(), "", Record, this);
    // Nothing signals that a job was left alone, so the test gives it a fixed time to show up. A
    // slow machine can hide an error here but cannot make a correct run fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Reports(), 1u) << "a cancelled instance transfers nothing more";
}

TEST_F(FileDownload, TargetsTravelThroughTemporaryNamesAndAnswersCanFail) {
    test_support::LoopbackHttpServer server(Docs{{"/pic", "new picture"}, {"/quota", "ERROR=quota"}});
    server.SetStatus("/broken", 500);
    Spit(P("a.jpg"), "old picture");
    TThreadFileDownload t;
    t.DownLoadFile(TStringNomFitx(P("a.jpg").c_str()), server.Url("/pic").c_str(), "", Record, this);
    t.DownLoadFile(TStringNomFitx(P("b.jpg").c_str()), server.Url("/broken").c_str(), "", Record, this);
    // With an empty target name the body is not written to a file. A body of the form
    // "ERROR=quota" turns the job into a failure whose error is the text after the "=".
    t.DownLoadFile(TStringNomFitx(), server.Url("/quota").c_str(), "", Record, this);
    ASSERT_TRUE(test_support::WaitUntil([] { return Reports() == 3; }, std::chrono::seconds(20)));
    std::lock_guard<std::mutex> l(g_lock);
    EXPECT_TRUE(g_reports[0].ok) << g_reports[0].error;
    EXPECT_EQ(g_reports[0].file, P("a.jpg"));
    EXPECT_EQ(Slurp(P("a.jpg")), "new picture");
    EXPECT_FALSE(g_reports[1].ok);
    EXPECT_EQ(g_reports[1].error, "Error HTTP Head: 500");
    EXPECT_FALSE(g_reports[2].ok);
    EXPECT_EQ(g_reports[2].error, "quota");
    // Only the finished target is left: no ".temp" nor ".temp.part" file.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"a.jpg"});
}

struct Fired {
    // Atomic, as the test thread polls it while the download thread fires the event.
    std::atomic<int> count{0};
    // Starts at -1 so that a field nobody wrote differs from both results, 1 for success and 0 for
    // failure.
    int code = -1, flag = -1;
    std::string text1, text2;
};

TEST_F(FileDownload, WithoutACompletionTheContinuationIsFired) {
    test_support::LoopbackHttpServer server(Docs{{"/doc", "answer"}});
    TThreadFileDownload t;
    Fired ok, bad;
    TFuncEvent event([](TFuncEventArgs* a) {
        auto* f = static_cast<Fired*>(a->value);
        f->code = a->code;
        f->flag = a->event->flag;
        f->text1 = a->event->text1.c_str();
        f->text2 = a->event->text2.c_str();
        // Raised last: a test that sees the new count can then read the plain fields above, whose
        // writes came before it.
        ++f->count;
    });
    event.value = &ok;
    // The null in the completion's place makes the job fire the event. With no target name either,
    // the body travels in text1; a failure puts its error in text2.
    t.DownLoadFile(TStringNomFitx(), server.Url("/doc").c_str(), "", nullptr, this, nullptr, &event);
    event.value = &bad; // the job holds its own copy
    t.DownLoadFile(TStringNomFitx(), server.Url("/none").c_str(), "", nullptr, this, nullptr, &event);
    ASSERT_TRUE(test_support::WaitUntil([&] { return ok.count == 1 && bad.count == 1; }));
    EXPECT_EQ(ok.code, 1);
    EXPECT_EQ(ok.flag, 1);
    EXPECT_EQ(ok.text1, "answer");
    EXPECT_EQ(bad.code, 0);
    EXPECT_EQ(bad.flag, 0);
    EXPECT_EQ(bad.text2, "Error HTTP Head: 404");
}

// Filled by a receiver without captures, hence global; guarded by g_lock.
std::vector<std::pair<int, std::string>> g_cancelWarnings;

TEST_F(FileDownload, ACancelThatIsNotObeyedInTimeIsWarned) {
    // The transfer's partial file is a FIFO nobody reads: opening it blocks the download thread where it
    // cannot look at the cancel, so the wait surely runs out whatever the machine's load. Opening the FIFO
    // for reading afterwards lets the transfer go on, see the cancel and end.
    test_support::LoopbackHttpServer server(Docs{{"/slow", std::string(200000, 's')}});
    server.SetTrickle("/slow", 1000, 20);
    // Must be exactly the partial name that the transfer opens, the target plus ".temp.part". With
    // another name the thread would not block on the FIFO.
    const std::string part = P("slow") + ".temp.part";
    ASSERT_EQ(::mkfifo(part.c_str(), 0600), 0);
    Warning_Orvandal_SetReceiver(
        [](void*, int code, const char* text, int) {
            std::lock_guard<std::mutex> l(g_lock);
            g_cancelWarnings.emplace_back(code, text);
        },
        nullptr);
    // Shortens the wait of Cancel. The setting is static and not part of t, so it is put back
    // after the block.
    TThreadFileDownload::SetEsperaCancel(1, 1);
    // Lives outside the block so that the read end stays open until t has joined its thread.
    // Closing it earlier would make a write to the FIFO fail with a broken pipe.
    int reader = -1;
    {
        TThreadFileDownload t;
        // Declared after t so that it runs first: even a failed assertion lets the thread go before the join.
        struct ReleaseFifo {
            const std::string& path;
            int& fd;
            ~ReleaseFifo() {
                // The test fills fd on the normal way, and then nothing is opened here. O_NONBLOCK
                // lets a read-only open of a FIFO return at once even if no writer has come. The
                // descriptor lands in the outer variable, which is closed after the block.
                if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            }
        } release{part, reader};
        t.DownLoadFile(TStringNomFitx(P("slow").c_str()), server.Url("/slow").c_str(), "", Record, this);
        // Cancelling a job that is still queued would not put the wait to the test, so the
        // transfer has to be under way first.
        ASSERT_TRUE(test_support::WaitUntil([&] {
            DString state;
            t.GetStringState(state);
            return std::string(state.c_str()) == " Descargando ";
        }));
        t.Cancel();
        {
            // Held for this block alone: the warning receiver takes the same lock, and a thread
            // with a warning to raise would otherwise wait here.
            std::lock_guard<std::mutex> l(g_lock);
            EXPECT_EQ(g_cancelWarnings.size(), 1u) << "the warning comes while the transfer is still held";
        }
        // A blocked writer's open returns once a reader is there; the writer gives up after its first piece,
        // well within the pipe's buffer.
        reader = ::open(part.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
    }
    if (reader >= 0) ::close(reader);
    TThreadFileDownload::SetEsperaCancel(0, 0);
    Warning_Orvandal_SetReceiver(nullptr, nullptr);
    // By now the block has ended and t is gone, so the transfer had its chance to report and the
    // empty list below is final.
    std::lock_guard<std::mutex> l(g_lock);
    ASSERT_FALSE(g_cancelWarnings.empty());
    EXPECT_EQ(g_cancelWarnings[0].first, TThreadFileDownload::kWarnNoPara);
    EXPECT_EQ(g_cancelWarnings[0].second, "TThreadFileDownload::Cancel() thread freezed acabar 0");
    EXPECT_TRUE(g_reports.empty()) << "a cancelled transfer is not reported";
}

TEST(FileDownloadInstance, NothingIsQueuedAfterDeleteGlobals) {
    // In a child process: the process's instance never comes back once deleted.
    EXPECT_EXIT(
        {
            TThreadFileDownload::Init();
            TThreadFileDownload::Init();
            bool ok = TThreadFileDownload::GetInst() != nullptr;
            TThreadFileDownload::DeleteGlobals();
            TThreadFileDownload::DeleteGlobals();
            TThreadFileDownload::Init();
            ok = ok && TThreadFileDownload::GetInst() == nullptr;
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(FileDownloadInstance, AForkedChildDownloadsThroughAnInstanceOfItsOwn) {
    // The parent's download thread stays in the parent: a child that used the parent's instance would queue
    // jobs no thread runs, and its DeleteGlobals would wait for that thread for ever.
    EXPECT_EXIT(
        {
            ::alarm(60);
            TThreadFileDownload* heredada = TThreadFileDownload::GetInst();
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::alarm(30); // not inherited: a hang here ends the child, not the test
                TThreadFileDownload* propia = TThreadFileDownload::GetInst();
                // The pointer copied by the fork must be replaced: the child's instance has to
                // exist and differ from it.
                bool ok = heredada != nullptr && propia != nullptr && propia != heredada;
                test_support::LoopbackHttpServer server(Docs{{"/a", "hello"}});
                // Static, so that the lambdas below can use it without capturing. 0 means pending,
                // 1 the right body and 2 a wrong end, so a failed download stops the wait at once
                // instead of letting it run out.
                static std::atomic<int> fin{0};
                if (ok)
                    propia->DownLoadFile(
                        TStringNomFitx(), server.Url("/a").c_str(), "",
                        [](void*, TDownloadData& d, const char*, bool bien) {
                            // No target name was given, so the body arrives in respuesta.
                            fin = bien && std::string(d.respuesta.c_str()) == "hello" ? 1 : 2;
                        },
                        nullptr);
                ok = ok && test_support::WaitUntil([] { return fin != 0; }) && fin == 1;
                // Part of the check: it has to return in the child. If it hung, the alarm would
                // kill the child and WIFEXITED would be false in the parent.
                TThreadFileDownload::DeleteGlobals();
                // The exit code is the child's one answer to the parent. _Exit skips static
                // destructors and exit handlers, which belong to the process that was copied.
                std::_Exit(ok ? 0 : 1);
            }
            int estado = 0;
            const bool hijoBien =
                pid > 0 && ::waitpid(pid, &estado, 0) == pid && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
            TThreadFileDownload::DeleteGlobals();
            std::_Exit(hijoBien ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// ---- Images by address through the process's download thread

std::vector<int> g_warnings;
// Not set back between tests, so the time that warnings see keeps rising through the whole run.
double g_clock = 0;

class ImageByAddress : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        // Pictures are downloaded into the temporary folder; pointing it at the test's own folder
        // lets a test check where they landed.
        TCarpetasConocidas::Set_this_Path_Temp(dir.c_str());
        g_warnings.clear();
        // Every reading moves the time on by 100, so the spacing of warnings does not depend on
        // the machine's speed.
        Warning_Orvandal_SetClock([] { return g_clock += 100; });
        Warning_Orvandal_SetReceiver(
            [](void*, int code, const char*, int) {
                // A warning may come from the download thread, hence the lock.
                std::lock_guard<std::mutex> l(g_lock);
                g_warnings.push_back(code);
            },
            nullptr);
    }
    void TearDown() override {
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        Warning_Orvandal_SetClock(nullptr);
        TCarpetasConocidas::Set_this_Path_Temp("");
    }
    static std::string Data(const char* name) { return Slurp(std::string(ORVAN_TEST_DATA) + "/images/" + name); }
};

TEST_F(ImageByAddress, ServersTypeChoosesTheReaderAndFailuresAreReported) {
    const std::string gif = Data("gif/c16.gif"), png = Data("png/grey.png"), jpg = Data("jpeg/baseline.jpg");
    test_support::LoopbackHttpServer server(
        {{"/pic", gif}, {"/p.png", png}, {"/evil", jpg}, {"/bad", "not a picture"}},
        {{"/pic", "image/gif"}, {"/p.png", "image/png"}, {"/evil", "image/../../x"}, {"/bad", "image/png"}});
    ASSERT_TRUE(server.Ok());
    struct Case {
        const char* path;
        // kPendiente stands for a picture that is ready for Refresh, kCargando for one that could
        // not be read, kError for a failed download.
        int state; // once the download has ended
        const char* ext;
    } cases[] = {
        {"/pic", TDibIGurl::kPendiente, "gif"}, // no extension in the address: the type gives it
        {"/p.png", TDibIGurl::kPendiente, "png"},
        {"/evil", TDibIGurl::kPendiente, "jpg"}, // the type is no plain extension
        {"/bad", TDibIGurl::kCargando, "png"},   // unreadable: the state stays
        {"/missing", TDibIGurl::kError, nullptr},
    };
    for (const Case& c : cases) {
        // A new image for each case, so neither state nor file name carries over from the one
        // before.
        auto img = std::make_unique<TDibIGurl>();
        std::atomic<int> fired{0};
        img->completion.callback = [](TFuncEventArgs* a) { ++*static_cast<std::atomic<int>*>(a->value); };
        img->completion.value = &fired;
        img->StartLoad(server.Url(c.path).c_str());
        // A failed download is awaited through the state; the other cases, the unreadable picture
        // included, through the completion.
        const bool failure = c.state == TDibIGurl::kError;
        ASSERT_TRUE(test_support::WaitUntil([&] {
            return failure ? img->State() == TDibIGurl::kError : fired.load() == 1;
        })) << c.path;
        EXPECT_EQ(img->State(), c.state) << c.path;
        if (c.ext) {
            EXPECT_STREQ(img->TempFile().extension(), c.ext) << c.path;
            // rfind with position 0 matches at the start alone, so 0 means that the path begins
            // with the folder. For "/evil" this shows that the "../.." of the type did not become
            // part of the path.
            EXPECT_EQ(std::string(img->TempFile().npath().c_str()).rfind(dir, 0), 0u) << "inside the temporary folder";
        }
        // Refresh brings a pending picture into the image, so isOk is asked after it. In the other
        // two states it must leave the image without a picture.
        img->Refresh();
        EXPECT_EQ(img->isOk(), c.state == TDibIGurl::kPendiente) << c.path;
        if (img->isOk()) {
            EXPECT_GT(img->Width(), 0) << c.path;
        }
    }
    std::lock_guard<std::mutex> l(g_lock);
    // Two of the five cases go wrong, "/bad" and "/missing", and each of these two codes must have
    // come exactly once.
    EXPECT_EQ(std::count(g_warnings.begin(), g_warnings.end(), 53004), 1);
    EXPECT_EQ(std::count(g_warnings.begin(), g_warnings.end(), 53001), 1);
}

TEST_F(ImageByAddress, DestroyingTheImageCancelsItsJobs) {
    test_support::LoopbackHttpServer server({{"/pic", Data("gif/c16.gif")}}, {{"/pic", "image/gif"}});
    // Many images queued and destroyed at once: no completion may reach a destroyed one (the sanitizer
    // reports any that does).
    for (int round = 0; round < 5; round++) {
        std::vector<std::unique_ptr<TDibIGurl>> images;
        for (int i = 0; i < 10; i++) {
            images.push_back(std::make_unique<TDibIGurl>());
            images.back()->StartLoad(server.Url("/pic").c_str());
        }
        // The jobs may be queued, running or just completing at this point, and destroying the
        // images has to deal with each of these. Five rounds of ten raise the chance of meeting
        // them all.
        images.clear();
    }
    // The thread still serves a later image.
    TDibIGurl img;
    std::atomic<int> fired{0};
    img.completion.callback = [](TFuncEventArgs* a) { ++*static_cast<std::atomic<int>*>(a->value); };
    img.completion.value = &fired;
    img.StartLoad(server.Url("/pic").c_str());
    // One completion is expected although 50 earlier jobs were dropped; a thread stopped by those
    // cancels would let this wait run out.
    ASSERT_TRUE(test_support::WaitUntil([&] { return fired.load() == 1; }));
    EXPECT_EQ(img.State(), TDibIGurl::kPendiente);
}

} // namespace
