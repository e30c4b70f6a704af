// TPageAdviceFriends: the friends service's notice, fetched from the maker's web site, which the user
// accepts with a check box before the program connects to the service. The executor shows it modally for
// command 3204 and deletes it afterwards; it goes on only when the page closed with 1. UI thread, but for
// the download's completion (see LeeAviso).
#pragma once

#include <mutex>

#include "app/pages/dialogs/dialog_page.h"
#include "base/deferred_calls.h"
#include "base/dstring.h"

class TSarvikApp;
struct TDownloadData;

// What an answer of the notice address gives: ok with the notice, or the reason it is no notice.
struct TAvisoAmigos {
    bool ok = false;
    DString text;
    // Shown notices are cut at this many bytes (at a character boundary): a notice is a page of text.
    static constexpr int kMaxAviso = 64 * 1024;
    static constexpr const char* kCabecera = "STATUS=OK";
    static constexpr const char* kSinCabecera = "The answer is not a notice";
};
// Reads the answer: it must begin with "STATUS=OK", which is dropped with one CR and one LF after it when
// present; the rest is the notice.
TAvisoAmigos LeeAviso(const char* answer, int length);

class TPageAdviceFriends : public TBasePostExecute, public TPaginaDialogo {
public:
    explicit TPageAdviceFriends(TSarvikApp& app);
    // Withdraws the pending download first, so that no completion reaches a deleted page.
    ~TPageAdviceFriends() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // The download's completion, on the download thread: keeps the result and asks the UI thread to show
    // it (MuestraDescarga).
    static void FinDescarga(void* user, TDownloadData& data, const char* error, bool ok);
    void MuestraDescarga(void*);
    // Withdraws this page's download.
    void CancelaDescarga();

    TSarvikApp& app;
    DString url;
    DString notice;
    bool noticeLoaded = false;
    bool downloading = false;
    TPDAUIEngineElement *lblTitle = nullptr, *lblAdvice = nullptr, *chkCheckBox = nullptr,
                        *usercontrolBottomBar = nullptr, *boxContainer = nullptr, *okTool = nullptr;

private:
    // Written by the download thread, read by the UI thread.
    std::mutex lock;
    bool resultReady = false;
    TAvisoAmigos descarga;
};
