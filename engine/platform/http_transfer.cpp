// libcurl implementation of the HTTP exchanges of the engine's HTTP client. libcurl and what it pulls in
// (TLS, Kerberos, LDAP, SSH ...) are loaded by the first session (on_demand_library.h), not at start-up.
#include "platform/http_transfer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>

// The functions are called through the table below, so the header's type-checking macros are not wanted.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "platform/on_demand_library.h"

namespace orvan_platform {

namespace {

// The libcurl functions this file calls, bound once by the first session.
struct Curl {
    // Each pointer takes its type from the libcurl header, so calls through the table have the
    // same signatures, variadic ones included, as direct calls. They stay null until bound, so
    // nothing may be called through the table unless ok is true.
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_reset) easy_reset = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_free) free = nullptr;
    bool ok = false;
    std::string error; // why it could not be loaded
};

// libcurl, loaded and initialised the first time; ok false (with the reason) when it cannot be loaded.
const Curl& CurlApi() {
    // The static's initialiser runs once even when several threads make their first session
    // together. A failed load is kept as well: later calls get the same ok false and the same
    // reason, with no second attempt.
    static const Curl api = [] {
        // Static, so it outlives this lambda as the bound pointers do.
        static OnDemandLibrary lib("libcurl.so.4");
        Curl c;
        // The chain stops at the first step that fails, so ok means that every pointer is set.
        c.ok = lib.Load() && lib.Bind(c.global_init, "curl_global_init") && lib.Bind(c.easy_init, "curl_easy_init") &&
               lib.Bind(c.easy_cleanup, "curl_easy_cleanup") && lib.Bind(c.easy_reset, "curl_easy_reset") &&
               lib.Bind(c.easy_setopt, "curl_easy_setopt") && lib.Bind(c.easy_getinfo, "curl_easy_getinfo") &&
               lib.Bind(c.easy_perform, "curl_easy_perform") && lib.Bind(c.easy_strerror, "curl_easy_strerror") &&
               lib.Bind(c.slist_append, "curl_slist_append") && lib.Bind(c.slist_free_all, "curl_slist_free_all") &&
               lib.Bind(c.url, "curl_url") && lib.Bind(c.url_set, "curl_url_set") &&
               lib.Bind(c.url_get, "curl_url_get") && lib.Bind(c.url_cleanup, "curl_url_cleanup") &&
               lib.Bind(c.free, "curl_free");
        if (c.ok) {
            // libcurl's global set-up has to come before the first easy handle. Doing it inside
            // this one-time initialiser gives that order to every session.
            c.global_init(CURL_GLOBAL_DEFAULT);
        } else {
            c.error = lib.Error();
        }
        return c;
    }();
    return api;
}

constexpr long kMaxRedirects = 10;
constexpr long kConnectTimeoutSeconds = 30;
// A transfer that delivers less than 1 byte/s for this long is considered dead.
constexpr long kLowSpeedTimeSeconds = 60;

// While this is nonzero, Perform fails with it before touching the network or even needing
// libcurl.
std::atomic<int> g_forcedError{kHttpOk};

std::mutex g_authoritiesLock;
std::string g_authorities; // PEM file of the trusted authorities; empty: the system's

// Answers a copy made under the lock, so a transfer can go on using it while another thread sets a
// new file.
std::string TrustedAuthorities() {
    std::lock_guard<std::mutex> lock(g_authoritiesLock);
    return g_authorities;
}

// The state of one Perform call, passed to the callbacks as their user pointer. libcurl reports a
// callback that gives up only with a general code, so the flags here keep the real reason for
// Perform to read afterwards.
struct Estado {
    HttpExchange* x = nullptr;
    CURL* curl = nullptr;
    std::string headers;         // of the answer being read
    bool headerEnd = false;      // its blank line came
    bool announced = false;      // on_headers was called
    bool endedByHeaders = false; // on_headers asked to end
    bool headerTooLong = false;
    // How much of each of the three parts of an upload OnRead has already handed over.
    size_t sentPreamble = 0, sentClosing = 0;
    int64_t sentFile = 0;
    bool fileDone = false;
    bool readFailed = false;
    int64_t bodyBytes = 0; // of the answer being read
    bool tooLarge = false;
};

// The status code of a status line ("HTTP/1.1 206 Partial Content"), 0 when it has none.
long StatusOf(const std::string& headers) {
    // For "HTTP/1.1 206 Partial Content" the first space is at 8; the digits after it build 2, 20,
    // 206 and the next space ends the loop.
    size_t sp = headers.find(' ');
    if (sp == std::string::npos) return 0;
    long v = 0;
    for (size_t i = sp + 1; i < headers.size() && std::isdigit(static_cast<unsigned char>(headers[i])); i++)
        v = v * 10 + (headers[i] - '0');
    return v;
}

// Publishes the status and headers, at most once per Perform. It waits for the first body bytes,
// or for the end of an answer without body, because a header block alone may belong to a redirect
// or a 1xx answer that another one follows. False means on_headers wants no body.
bool Anuncia(Estado& e) {
    if (e.announced) return true;
    e.announced = true;
    e.x->headers_in = true;
    long status = 0;
    CurlApi().easy_getinfo(e.curl, CURLINFO_RESPONSE_CODE, &status);
    e.x->status = status ? status : StatusOf(e.headers);
    // A copy taken now: trailer lines that arrive after the body still go to e.headers but do not
    // change what the caller was given.
    e.x->raw_headers = e.headers;
    if (e.x->on_headers && !e.x->on_headers(e.x->status, e.x->raw_headers)) {
        e.endedByHeaders = true;
        return false;
    }
    return true;
}

// libcurl calls this with one header line at a time. Returning anything but the line's length
// makes it end the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& e = *static_cast<Estado*>(user);
    size_t n = size * count;
    if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) { // a new answer: an earlier one was a redirect or 1xx
        e.headers.clear();
        e.headerEnd = false;
    }
    // The limit is for one answer's headers, since each status line empties the buffer. It is
    // checked before appending, so the buffer never grows past it.
    if (e.headers.size() + n > kHttpMaxHeaderBytes) {
        e.headerTooLong = true;
        return 0;
    }
    e.headers.append(data, n);
    if (n <= 2 && (n == 0 || data[0] == '\r' || data[0] == '\n')) e.headerEnd = true;
    return n;
}

// Announces the headers before the first bytes go to on_body. Each return of 0 for a nonempty
// block ends the transfer, with a flag set beforehand to say why.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& e = *static_cast<Estado*>(user);
    size_t n = size * count;
    if (!Anuncia(e)) return 0;
    // An answer without Content-Length (or one that lies) is bounded here, as it comes.
    e.bodyBytes += static_cast<int64_t>(n);
    // The block that crosses the limit is dropped whole: with a limit of 1000 and 900 bytes
    // received, a block of 200 makes 1100 and on_body sees none of it. With decode_content the
    // bytes counted are the decompressed ones.
    if (e.x->max_body_bytes > 0 && e.bodyBytes > e.x->max_body_bytes) {
        e.tooLarge = true;
        return 0;
    }
    if (n && e.x->on_body && !e.x->on_body(data, n)) {
        e.x->stopped = true;
        return 0;
    }
    return n;
}

// Feeds the upload in order: preamble, file, closing. A call serves one part only and may fill
// less than the room. With a preamble of 100 bytes, a file of 20000 and room for 16384, the calls
// return 100, 16384, 3616, then the closing and at last 0, which tells libcurl the body has ended.
// Empty parts are skipped, so 0 is not returned early.
size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
    auto& e = *static_cast<Estado*>(user);
    HttpExchange& x = *e.x;
    size_t room = size * count;
    if (x.preamble && e.sentPreamble < x.preamble->size()) {
        size_t n = std::min(room, x.preamble->size() - e.sentPreamble);
        std::memcpy(buffer, x.preamble->data() + e.sentPreamble, n);
        e.sentPreamble += n;
        return n;
    }
    if (!e.fileDone && x.file && e.sentFile < x.file_size) {
        // Never reads past file_size, so a file that has grown since it was measured does not
        // exceed the length given to libcurl.
        size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(room), x.file_size - e.sentFile));
        size_t n = std::fread(buffer, 1, want, x.file);
        if (n == 0) { // the file is shorter than announced or unreadable
            e.readFailed = true;
            return CURL_READFUNC_ABORT;
        }
        e.sentFile += static_cast<int64_t>(n);
        return n;
    }
    e.fileDone = true;
    if (x.closing && e.sentClosing < x.closing->size()) {
        size_t n = std::min(room, x.closing->size() - e.sentClosing);
        std::memcpy(buffer, x.closing->data() + e.sentClosing, n);
        e.sentClosing += n;
        return n;
    }
    return 0;
}

// libcurl also calls this while no data moves, so keep_going can stop a stalled transfer. A
// nonzero return aborts it.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto& e = *static_cast<Estado*>(user);
    if (e.x->keep_going && !e.x->keep_going(static_cast<int64_t>(ulnow))) {
        e.x->stopped = true;
        return 1;
    }
    return 0;
}

// Reached only for failures that Perform's flags do not explain.
int Traduce(CURLcode rc) {
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
        return kHttpErrTimeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return kHttpErrNameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return kHttpErrCannotConnect;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return kHttpErrConnectionReset;
    // A redirect to a scheme that CURLOPT_REDIR_PROTOCOLS_STR does not allow, such as https to
    // http, ends here too.
    case CURLE_UNSUPPORTED_PROTOCOL: // the scheme was checked before: an answer that is not HTTP
    case CURLE_URL_MALFORMAT:
        return kHttpErrInvalidUrl;
    case CURLE_WEIRD_SERVER_REPLY:
        return kHttpErrInvalidHeader;
    case CURLE_TOO_MANY_REDIRECTS:
        return kHttpErrRedirect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return kHttpErrSecurity;
    default:
        return kHttpErrInternal;
    }
}

// The host of url without port or brackets, lower case; empty when url has none.
std::string HostOf(const std::string& url) {
    std::string host;
    const Curl& c = CurlApi();
    CURLU* u = c.url();
    char* h = nullptr;
    // Without flags a url that lacks a scheme is refused, and host stays empty. The text libcurl
    // returns is its own allocation, so it is copied before being released with libcurl's free.
    if (u && c.url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        c.url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h)
        host = h;
    c.free(h);
    c.url_cleanup(u);
    for (char& c : host)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // A final dot only marks a fully qualified name. Dropping it lets "Shop.Example." compare as
    // "shop.example".
    while (!host.empty() && host.back() == '.')
        host.pop_back();
    return host;
}

// The placeholder service hosts: no name is ever looked up for them.
bool HostDeEjemplo(const std::string& host) {
    const std::string sufijo = ".example";
    // The size test asks for at least one character before the suffix: "shop.example" has 12, so
    // the last 8 are compared from position 4. "myexample" does not match, as the dot is part of
    // the suffix.
    return host == "example" ||
           (host.size() > sufijo.size() && host.compare(host.size() - sufijo.size(), sufijo.size(), sufijo) == 0);
}

} // namespace

void SetHttpForcedError(int error) {
    g_forcedError = error;
}

// A constructor cannot answer a failure here, so the handle is left null and Perform reports the
// reason.
HttpSession::HttpSession() {
    const Curl& c = CurlApi();
    handle = c.ok ? c.easy_init() : nullptr;
}

HttpSession::~HttpSession() {
    if (handle) CurlApi().easy_cleanup(static_cast<CURL*>(handle));
}

// Runs one exchange and blocks until it ends. False with error still kHttpOk means that a callback
// of the caller stopped it; true does not mean a 2xx status, which the caller reads in x.status.
bool HttpSession::Perform(HttpExchange& x) {
    x.error = kHttpOk;
    x.headers_in = x.stopped = false;
    x.status = 0;
    x.raw_headers.clear();
    x.error_text.clear();
    x.applied_connect_ms = x.applied_send_ms = x.applied_receive_ms = 0;
    if (int forced = g_forcedError.load()) {
        x.error = forced;
        return false;
    }
    CURL* curl = static_cast<CURL*>(handle);
    const Curl& c = CurlApi();
    // Must come before HostOf, which calls through the table: its pointers may be null when
    // libcurl did not load.
    if (!curl) {
        x.error = kHttpErrInternal;
        x.error_text = c.ok ? "the HTTP session could not be made" : c.error;
        return false;
    }
    const bool https = x.url.compare(0, 8, "https://") == 0;
    if (!https && x.url.compare(0, 7, "http://") != 0) {
        x.error = kHttpErrUnknownScheme;
        return false;
    }
    if (HostDeEjemplo(HostOf(x.url))) {
        x.error = kHttpErrNameNotResolved;
        return false;
    }
    // The reset also clears every option of the previous exchange, so all that this one needs is
    // set again below.
    c.easy_reset(curl); // keeps the connections of the session
    Estado e;
    e.x = &x;
    e.curl = curl;
    char curlError[CURL_ERROR_SIZE] = {0};
    const std::string authorities = TrustedAuthorities();
    c.easy_setopt(curl, CURLOPT_URL, x.url.c_str());
    if (!authorities.empty()) c.easy_setopt(curl, CURLOPT_CAINFO, authorities.c_str());
    c.easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    c.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leaves https.
    c.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    c.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, x.follow_redirects ? 1L : 0L);
    c.easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Keeps libcurl from using signals for its timeouts, which would not suit a process with
    // several threads.
    c.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (x.timeout_ms > 0) {
        // The low-speed time is in whole seconds and 0 would switch the check off, hence the
        // minimum: 2500 ms gives 2 and 400 ms gives 1.
        long s = std::max(1L, x.timeout_ms / 1000);
        c.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, x.timeout_ms);
        c.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        c.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, s);
        x.applied_connect_ms = x.applied_send_ms = x.applied_receive_ms = x.timeout_ms;
    } else {
        c.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        c.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        c.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeSeconds);
    }
    // Set after the defaults so that the caller's own limits replace them.
    if (x.low_speed_bytes > 0 && x.low_speed_seconds > 0) {
        c.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, x.low_speed_bytes);
        c.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, x.low_speed_seconds);
    }
    // Bounds the whole exchange, however steadily data arrives, unlike the limits above.
    if (x.deadline_ms > 0) c.easy_setopt(curl, CURLOPT_TIMEOUT_MS, x.deadline_ms);
    // Lets libcurl refuse an answer by its announced length, before any body is read; OnBody
    // covers the rest.
    if (x.max_body_bytes > 0) c.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(x.max_body_bytes));
    if (x.decode_content) c.easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip,deflate");
    if (!x.agent.empty()) c.easy_setopt(curl, CURLOPT_USERAGENT, x.agent.c_str());
    if (!x.user.empty()) {
        c.easy_setopt(curl, CURLOPT_USERNAME, x.user.c_str());
        c.easy_setopt(curl, CURLOPT_PASSWORD, x.password.c_str());
        c.easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        c.easy_setopt(curl, CURLOPT_PROXYUSERNAME, x.user.c_str());
        c.easy_setopt(curl, CURLOPT_PROXYPASSWORD, x.password.c_str());
        c.easy_setopt(curl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }
    curl_slist* lista = nullptr;
    for (const std::string& h : x.headers)
        lista = c.slist_append(lista, h.c_str());
    // A name with nothing after the colon removes the header libcurl would add by itself.
    if (x.post) lista = c.slist_append(lista, "Expect:"); // the whole body at once, no wait for a go-ahead
    if (lista) c.easy_setopt(curl, CURLOPT_HTTPHEADER, lista);
    if (x.post) {
        c.easy_setopt(curl, CURLOPT_POST, 1L);
        if (x.file || x.preamble || x.closing) {
            // The length announced must be the sum of what OnRead delivers: 120 of preamble, 1000
            // of file and 40 of closing make 1160.
            curl_off_t total = static_cast<curl_off_t>(x.file_size);
            if (x.preamble) total += static_cast<curl_off_t>(x.preamble->size());
            if (x.closing) total += static_cast<curl_off_t>(x.closing->size());
            c.easy_setopt(curl, CURLOPT_READFUNCTION, OnRead);
            c.easy_setopt(curl, CURLOPT_READDATA, &e);
            c.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, total);
        } else {
            // libcurl keeps this pointer without copying the text, so x.form must not change until
            // the transfer ends. The explicit size lets it hold zero bytes.
            c.easy_setopt(curl, CURLOPT_POSTFIELDS, x.form.c_str());
            c.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(x.form.size()));
        }
    }
    c.easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    c.easy_setopt(curl, CURLOPT_HEADERDATA, &e);
    c.easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    c.easy_setopt(curl, CURLOPT_WRITEDATA, &e);
    c.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    c.easy_setopt(curl, CURLOPT_XFERINFODATA, &e);
    // Progress reports are off by default, and without this line OnProgress would not be called.
    c.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    CURLcode rc = c.easy_perform(curl);
    if (rc == CURLE_OK && !x.stopped) Anuncia(e); // an answer without body
    // libcurl holds the list by pointer, so the handle lets go of it before it is freed.
    c.easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    c.slist_free_all(lista);
    // The flags are read before rc, because a callback that gave up also leaves rc with an error.
    // Ending at the headers is a success: the status and headers are valid and only the body was
    // not wanted.
    if (e.endedByHeaders) return true;
    if (x.stopped) return false;
    if (e.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        x.error = kHttpErrTooLarge;
        x.error_text = "answer longer than " + std::to_string(x.max_body_bytes) + " bytes";
        return false;
    }
    if (e.headerTooLong) {
        x.error = kHttpErrInvalidHeader;
        x.error_text = "answer headers too long";
        return false;
    }
    if (e.readFailed) {
        x.error = kHttpErrInternal;
        x.error_text = "the file to send could not be read";
        return false;
    }
    if (rc != CURLE_OK) {
        x.error = Traduce(rc);
        // The buffer has the details of this failure when libcurl wrote any; otherwise the general
        // text for the code is used.
        x.error_text = curlError[0] ? curlError : c.easy_strerror(rc);
        return false;
    }
    return true;
}

// Applies to exchanges that start afterwards, since Perform takes its copy at the beginning. An
// empty name goes back to the system's authorities.
void SetHttpTrustedAuthorities(const std::string& pemFile) {
    std::lock_guard<std::mutex> lock(g_authoritiesLock);
    g_authorities = pemFile;
}

} // namespace orvan_platform
