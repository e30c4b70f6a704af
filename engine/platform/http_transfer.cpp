// libcurl implementation of the HTTP download used by the engine's HTTP client.
#include "platform/http_transfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <curl/curl.h>

#include "platform/file_system.h"

namespace orvan_platform {

namespace {

constexpr long kMaxRedirects = 10;
constexpr long kConnectTimeoutSeconds = 30;
// A transfer that delivers less than 1 byte/s for this long is considered dead.
constexpr long kLowSpeedTimeSeconds = 60;

struct Transfer {
    FILE* out = nullptr;
    std::string* memory = nullptr; // the body goes here when out is null
    size_t max_memory = 0;
    bool write_failed = false;
    const HttpProgressFn* progress = nullptr;
    bool stopped = false;
    bool upload = false;
    // Upload body: the preamble, the file, the closing text.
    const std::string* preamble = nullptr;
    FILE* file = nullptr;
    const std::string* closing = nullptr;
    size_t sent_preamble = 0;
    size_t sent_closing = 0;
    bool read_failed = false;
};

size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t room = size * count;
    if (t->sent_preamble < t->preamble->size()) {
        size_t n = std::min(room, t->preamble->size() - t->sent_preamble);
        std::memcpy(buffer, t->preamble->data() + t->sent_preamble, n);
        t->sent_preamble += n;
        return n;
    }
    if (t->file) {
        size_t n = std::fread(buffer, 1, room, t->file);
        if (n > 0) return n;
        if (std::ferror(t->file)) {
            t->read_failed = true;
            return CURL_READFUNC_ABORT;
        }
        t->file = nullptr; // the file is closed by its opener
    }
    size_t n = std::min(room, t->closing->size() - t->sent_closing);
    std::memcpy(buffer, t->closing->data() + t->sent_closing, n);
    t->sent_closing += n;
    return n;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (!t->out) {
        if (t->memory->size() + n > t->max_memory) {
            t->write_failed = true;
            return 0;
        }
        t->memory->append(data, n);
        return n;
    }
    if (n && std::fwrite(data, 1, n, t->out) != n) {
        t->write_failed = true;
        return 0; // makes curl stop with CURLE_WRITE_ERROR
    }
    return n;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    if (t->upload) {
        dltotal = ultotal;
        dlnow = ulnow;
    }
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

// The options every request shares.
void OpcionesComunes(CURL* curl, const char* url, char* curl_error, Transfer& t) {
    curl_easy_setopt(curl, CURLOPT_URL, url ? url : "");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curl_error);
    // Only web addresses: a document name from a file must not reach local files or other protocols.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

// What a download adds: redirects followed up to a limit, an HTTP error status fails the transfer.
void OpcionesDescarga(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
}

// The outcome of a finished transfer as the callers report it.
bool Resultado(CURLcode rc, long status, const Transfer& t, const char* curl_error, std::string& error) {
    if (t.stopped) {
        error = "Operation canceled";
        return false;
    }
    if (t.read_failed) {
        error = "Error reading the file to send";
        return false;
    }
    if (rc != CURLE_OK) {
        if (t.write_failed)
            error = "Error storing the answer";
        else
            error = curl_error[0] ? curl_error : curl_easy_strerror(rc);
        return false;
    }
    if (status < 200 || status >= 300) {
        error = "HTTP status " + std::to_string(status);
        return false;
    }
    return true;
}

} // namespace

bool HttpGetToString(const char* url, std::string& body, std::string& error, const HttpProgressFn& progress,
                     size_t max_bytes) {
    GlobalInit();
    body.clear();
    Transfer t;
    t.progress = &progress;
    t.memory = &body;
    t.max_memory = max_bytes;
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "HTTP client not available";
        return false;
    }
    char curl_error[CURL_ERROR_SIZE] = {0};
    OpcionesComunes(curl, url, curl_error, t);
    OpcionesDescarga(curl);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return Resultado(rc, status, t, curl_error, error);
}

bool HttpPostMultipart(const char* url, const std::string& preamble, const char* path, const std::string& closing,
                       const std::vector<std::string>& headers, std::string& response, std::string& error,
                       const HttpProgressFn& progress) {
    GlobalInit();
    response.clear();
    Transfer t;
    t.progress = &progress;
    t.memory = &response;
    t.max_memory = size_t(1) << 20;
    t.upload = true;
    t.preamble = &preamble;
    t.closing = &closing;
    t.file = OpenStream(path, "rb");
    if (!t.file) {
        error = std::string("Cannot open ") + (path ? path : "");
        return false;
    }
    FILE* file = t.file;
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size < 0) {
        CloseStream(file);
        error = std::string("Cannot read ") + (path ? path : "");
        return false;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        CloseStream(file);
        error = "HTTP client not available";
        return false;
    }
    char curl_error[CURL_ERROR_SIZE] = {0};
    OpcionesComunes(curl, url, curl_error, t);
    curl_slist* lista = nullptr;
    for (const std::string& h : headers)
        lista = curl_slist_append(lista, h.c_str());
    lista = curl_slist_append(lista, "Expect:"); // the whole body at once, no wait for a go-ahead
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lista);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &t);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(preamble.size() + closing.size()) + static_cast<curl_off_t>(size));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(lista);
    CloseStream(file);
    return Resultado(rc, status, t, curl_error, error);
}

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
    OpcionesComunes(curl, url, curl_error, t);
    OpcionesDescarga(curl);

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

} // namespace orvan_platform
