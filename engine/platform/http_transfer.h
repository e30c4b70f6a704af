// The one place that speaks HTTP through libcurl: one exchange (a GET, a form POST or a streamed POST)
// on a session that keeps its connections between exchanges. Failures come back as the error numbers
// the HTTP client's messages show.
// Called by online/http_client.cpp; a session is used by one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace orvan_platform {

// Error numbers of an exchange that did not run to its end.
enum HttpError : int {
    kHttpOk = 0,
    kHttpErrInternal = 12004,
    kHttpErrInvalidUrl = 12005,
    kHttpErrUnknownScheme = 12006,
    kHttpErrTimeout = 12002,
    kHttpErrNameNotResolved = 12007,
    kHttpErrCannotConnect = 12029,
    kHttpErrConnectionReset = 12031,
    kHttpErrHeaderNotFound = 12150,
    kHttpErrInvalidHeader = 12153,
    kHttpErrRedirect = 12156,
    kHttpErrSecurity = 12157,
    kHttpErrTooLarge = 12199, // the answer's body is longer than the exchange allows (this system's own number)
};

// Answer headers longer than this end the exchange with kHttpErrInvalidHeader.
constexpr size_t kHttpMaxHeaderBytes = 64 * 1024;

struct HttpExchange {
    // What to send.
    std::string url;                  // http:// or https:// only
    bool post = false;                // POST of form, or of preamble + file + closing when file is given
    std::vector<std::string> headers; // extra request header lines, without line end
    std::string agent;                // the User-Agent (a "User-Agent:" line in headers replaces it)
    std::string user, password;       // HTTP authentication, when user is not empty
    long timeout_ms = 0;              // connect, send and receive time-outs; 0 keeps the defaults
    bool follow_redirects = true;     // never from https to http
    bool decode_content = false;      // a gzip or deflate answer is handed on decoded
    // Bounds of the answer: a body longer than max_body_bytes ends the exchange with kHttpErrTooLarge (refused
    // at once when its Content-Length says so); the whole exchange may last deadline_ms; a body that comes
    // slower than low_speed_bytes a second for low_speed_seconds ends it (both kHttpErrTimeout). 0: unbounded,
    // and for the speed 1 byte a second over 60 s (or over the time-out when one is given).
    int64_t max_body_bytes = 0;
    long deadline_ms = 0;
    long low_speed_bytes = 0, low_speed_seconds = 0;
    std::string form; // the body of a form POST
    const std::string* preamble = nullptr;
    FILE* file = nullptr; // streamed from its current position, file_size bytes
    int64_t file_size = 0;
    const std::string* closing = nullptr;

    // Called once the final answer's headers are in (before its body); false ends the exchange there
    // (not counted as a failure).
    std::function<bool(long status, const std::string& headers)> on_headers;
    // The answer's body as it comes; false stops the exchange (stopped is set).
    std::function<bool(const char* data, size_t n)> on_body;
    // Called while the exchange runs (at least once a second, also while it waits); sent counts the
    // bytes of the request body sent so far. False stops the exchange (stopped is set).
    std::function<bool(int64_t sent)> keep_going;

    // What came back.
    int error = kHttpOk;     // an HttpError; kHttpOk when the exchange ran to its end
    bool headers_in = false; // the final answer's headers arrived
    bool stopped = false;    // a callback stopped the exchange
    long status = 0;
    std::string raw_headers; // of the final answer, status line first, CR LF separated
    std::string error_text;  // the library's explanation, for the log
    // The time-outs given to the library (0: its defaults kept).
    long applied_connect_ms = 0, applied_send_ms = 0, applied_receive_ms = 0;
};

// One client's HTTP session: connections are kept open between its exchanges.
class HttpSession {
public:
    HttpSession();
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Runs x; true when it ran to its end, whatever the status (then x.error is kHttpOk).
    bool Perform(HttpExchange& x);

private:
    void* handle = nullptr;
};

// Tests: every exchange fails at once with this error number (kHttpOk: normal work again).
void SetHttpForcedError(int error);

// The certificate authorities https servers are checked against, a PEM file; empty: the system's.
// Certificates are always checked; this only says whom to trust (a test authority, a company's own).
void SetHttpTrustedAuthorities(const std::string& pemFile);

} // namespace orvan_platform
