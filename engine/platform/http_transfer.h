// The one place that speaks HTTP through libcurl: a plain GET of a document into a local file or into
// memory, and the upload of a file as a multipart form.
// Called by online/http_client.cpp; any thread, one transfer per call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvan_platform {

// Progress of a transfer: bytes received and the total announced by the server (0 when unknown).
// Answering false stops the transfer.
using HttpProgressFn = std::function<bool(int64_t done, int64_t total)>;

// Fetches url (http or https only, redirects followed within those schemes) with a plain GET and
// writes the response body into path, which is created or truncated. True only when the server
// answered with a success status and the whole body was written; otherwise error holds the reason
// and path may hold a partial body. content_type, when given, receives the answer's Content-Type
// (empty when the server sent none).
bool HttpGetToFile(const char* url, const char* path, std::string& error, const HttpProgressFn& progress,
                   std::string* content_type = nullptr);

// Fetches url (http or https only) with a plain GET into body; the same rules as HttpGetToFile. body is
// cut at max_bytes (the transfer then fails).
bool HttpGetToString(const char* url, std::string& body, std::string& error, const HttpProgressFn& progress,
                     size_t max_bytes = size_t(64) << 20);

// One multipart/form-data upload: the body sent is preamble, the bytes of the file at path and closing, in
// this order, with the header lines given (each without line end). Progress counts the bytes sent. No
// redirect is followed (a form must not be re-sent elsewhere). True only for a success status; the
// answer's body goes into response (cut at 1 MB).
bool HttpPostMultipart(const char* url, const std::string& preamble, const char* path, const std::string& closing,
                       const std::vector<std::string>& headers, std::string& response, std::string& error,
                       const HttpProgressFn& progress);

} // namespace orvan_platform
