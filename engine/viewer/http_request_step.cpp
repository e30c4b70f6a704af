// The viewer's HTTP request step (see http_request_step.h).
#include "viewer/http_request_step.h"

#include "base/file_backends.h"

// Sends one HTTP request through the registered client; the slow process's step unpacks its
// request structure and hands it to the plain function, which fails with a text when no client is
// registered.
bool PideHttpVisor(const std::string& url, const char* fichero, DString& respuesta, DString& error,
                   TMonitorProc* monitor) {
    THttpRequestFn peticion = TFicheroZVK_http::Requester();
    if (!peticion) {
        error = "No HTTP client";
        return false;
    }
    THttpPeticion q;
    q.url = url.c_str();
    q.file = fichero;
    q.response = &respuesta;
    return peticion(q, &error, monitor);
}

bool PasoPeticionHttpVisor(void* peticion, DString& error, TMonitorProc* monitor) {
    // The pointer must be a TPeticionHttpVisor, since the cast checks nothing.
    auto* p = static_cast<TPeticionHttpVisor*>(peticion);
    return PideHttpVisor(p->url, p->fichero.empty() ? nullptr : p->fichero.c_str(), p->respuesta, error, monitor);
}
