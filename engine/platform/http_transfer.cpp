// libcurl implementation of the HTTP download used by the engine's HTTP client.
#include "platform/http_transfer.h"

#include <cstdio>
#include <mutex>

#include <curl/curl.h>

#include "platform/file_system.h"

namespace platform {

namespace {

constexpr long kMaxRedirects = 10;
constexpr long kConnectTimeoutSeconds = 30;
// A transfer that delivers less than 1 byte/s for this long is considered dead.
constexpr long kLowSpeedTimeSeconds = 60;

struct Transfer {
    FILE* out = nullptr;
    bool write_failed = false;
    const HttpProgressFn* progress = nullptr;
    bool stopped = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (n && std::fwrite(data, 1, n, t->out) != n) {
        t->write_failed = true;
        return 0; // makes curl stop with CURLE_WRITE_ERROR
    }
    return n;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->progress && *t->progress && !(*t->progress)(static_cast<int64_t>(dlnow), static_cast<int64_t>(dltotal))) {
        t->stopped = true;
        return 1;
    }
    return 0;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

bool HttpGetToFile(const char* url, const char* path, std::string& error, const HttpProgressFn& progress,
                   std::string* content_type) {
    GlobalInit();
    if (content_type) content_type->clear();
    Transfer t;
    t.progress = &progress;
    t.out = OpenStream(path, "wb");
    if (!t.out) {
        error = std::string("Cannot create ") + (path ? path : "");
        return false;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        CloseStream(t.out);
        error = "HTTP client not available";
        return false;
    }
    char curl_error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url ? url : "");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curl_error);
    // Only web addresses: a document name from a file must not reach local files or other protocols.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* type = nullptr;
    if (content_type && curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) *content_type = type;
    curl_easy_cleanup(curl);
    bool closed = CloseStream(t.out);

    if (t.stopped) {
        error = "Operation canceled";
        return false;
    }
    if (rc != CURLE_OK) {
        if (t.write_failed)
            error = std::string("Error writing ") + (path ? path : "");
        else
            error = curl_error[0] ? curl_error : curl_easy_strerror(rc);
        return false;
    }
    if (!closed) {
        error = std::string("Error writing ") + (path ? path : "");
        return false;
    }
    if (status < 200 || status >= 300) {
        error = "HTTP status " + std::to_string(status);
        return false;
    }
    return true;
}

} // namespace platform
