// Mail sending through the bound mail back end (mail_sending.h).
//
// The desktop back end runs the mail composer with one argument per text, never through a shell:
//   xdg-email [--subject S] [--body B] [--attach FILE] [RECIPIENT]
// and reads its exit status: 0 handed over, 2 a file named on the command line does not exist (the
// attachment), anything else a failure. The originator has no argument: the composer uses the user's
// own account.

#include "online/mail_sending.h"

#include <mutex>
#include <string>

#include "model/interfaces/gps_transfers.h"
#include "platform/program_run.h"

namespace {

// The composer's exit status for a missing file.
constexpr int kSalidaFicheroInexistente = 2;

// Guards g_backend while it is bound, copied or dropped; EnviaMail_MAPI makes the mail calls
// themselves without it.
std::mutex g_cerrojo;
std::optional<TMapiBackend> g_backend;

// Turns null into an empty text, so callers may test the first character directly.
const char* Texto(const char* t) {
    return t ? t : "";
}

TMapiBackend BackendEscritorio(const std::string& programa) {
    TMapiBackend b;
    // The composer knows no sessions: 1 is handed out and the other two calls ignore it.
    b.logon = [](uint32_t, uintptr_t& sesion) {
        sesion = 1;
        return SUCCESS_SUCCESS;
    };
    // The program path is captured by copy because the back end outlives this function. A subject
    // "Track" without body gives "--subject", "Track", then attachments, then the recipient.
    b.sendMail = [programa](uintptr_t, const TMapiMessage& m, uint32_t) {
        std::vector<std::string> args;
        if (!m.subject.IsEmpty()) args.insert(args.end(), {"--subject", m.subject.c_str()});
        if (!m.noteText.IsEmpty()) args.insert(args.end(), {"--body", m.noteText.c_str()});
        for (const TMapiFile& f : m.files)
            args.insert(args.end(), {"--attach", f.pathName.c_str()});
        for (const TMapiRecipient& r : m.recips)
            args.push_back(r.address.c_str());
        const int salida = orvan_platform::RunAndWait(programa, args);
        if (salida == 0) return SUCCESS_SUCCESS;
        // The exit status must be translated, not passed on: as a MAPI result 1 would read as a
        // user's cancel, and so as success, and 2 as the general failure.
        return salida == kSalidaFicheroInexistente ? MAPI_E_ATTACHMENT_NOT_FOUND : MAPI_E_FAILURE;
    };
    b.logoff = [](uintptr_t) { return SUCCESS_SUCCESS; };
    return b;
}

// Calling an empty std::function throws, so a back end is checked for its three calls before use.
bool Completo(const TMapiBackend& b) {
    return b.logon && b.sendMail && b.logoff;
}

// Adapts the data set's sender signature: the unnamed texts are dropped and no originator is
// given.
bool EnviaRegistrado(void*, const char* para, const char*, const char*, const char* asunto, const char* cuerpo,
                     const char* adjunto, DString& error, int flags) {
    return EnviaMail_MAPI("", "", para, asunto, cuerpo, adjunto, error, flags != 0);
}

} // namespace

bool Carga_MAPI32(DString& error) {
    std::lock_guard<std::mutex> l(g_cerrojo);
    // A failed search leaves g_backend empty, so the next send looks on PATH again.
    if (!g_backend) {
        const std::string programa = orvan_platform::FindOnPath(kProgramaMail);
        if (programa.empty()) {
            error = "Error: File MAPI32.DLL not found";
            return false;
        }
        g_backend = BackendEscritorio(programa);
    }
    if (!Completo(*g_backend)) {
        error = "Error in MAPI32.DLL.";
        return false;
    }
    return true;
}

void DescargaMAPI32() {
    std::lock_guard<std::mutex> l(g_cerrojo);
    g_backend.reset();
}

void SetMapiBackend(TMapiBackend backend) {
    std::lock_guard<std::mutex> l(g_cerrojo);
    g_backend = std::move(backend);
}

bool EnviaMail_MAPI(const char* origen, const char* nombreOrigen, const char* destino, const char* asunto,
                    const char* cuerpo, const char* adjunto, DString& error, bool dialogo) {
    TMapiMessage m;
    m.subject = Texto(asunto);
    m.noteText = Texto(cuerpo);
    m.flags = MAPI_UNREAD | MAPI_RECEIPT_REQUESTED;
    // A name without an address sets no originator.
    if (*Texto(origen)) {
        TMapiRecipient o;
        o.recipClass = MAPI_ORIG;
        o.name = Texto(nombreOrigen);
        o.address = origen;
        m.originator = o;
    }
    if (*Texto(destino)) {
        TMapiRecipient r;
        r.recipClass = MAPI_TO;
        r.address = destino;
        m.recips.push_back(r);
    }
    if (*Texto(adjunto)) {
        TMapiFile f;
        f.pathName = adjunto;
        m.files.push_back(f);
    }

    // Must run before the lock below: it takes the same mutex, which is not recursive.
    if (!Carga_MAPI32(error)) return false;
    TMapiBackend b;
    {
        std::lock_guard<std::mutex> l(g_cerrojo);
        // Sending from a copy keeps the mutex free while the user works in the composer, and a
        // rebinding meanwhile does not touch this send.
        b = *g_backend;
    }
    uintptr_t sesion = 0;
    const uint32_t logon = b.logon(MAPI_LOGON_UI | MAPI_NEW_SESSION, sesion);
    if (logon != SUCCESS_SUCCESS) {
        error = "Error in MAPILogon ";
        error << int(logon);
        return false;
    }
    const uint32_t r = b.sendMail(sesion, m, dialogo ? MAPI_DIALOG : 0);
    // A cancelled dialog counts as handled, not as an error.
    if (r == SUCCESS_SUCCESS || r == MAPI_USER_ABORT) {
        b.logoff(sesion);
        return true;
    }
    error = "Error in MAPISendMail ";
    // Two results are reported by name, the others by number, as in "Error in MAPISendMail 5".
    if (r == MAPI_E_FAILURE)
        error << "MAPI_E_FAILURE";
    else if (r == MAPI_E_ATTACHMENT_NOT_FOUND)
        error << "MAPI_E_ATTACHMENT_NOT_FOUND";
    else
        error << int(r);
    return false;
}

void RegistraMailMAPI() {
    SetEnviaMail(EnviaRegistrado, nullptr);
}
