// The one place that speaks HTTP through libcurl: a plain GET of a document into a local file.
// Called by online/http_client.cpp; any thread, one transfer per call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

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

} // namespace platform
