// Mail handed to the desktop's mail program: EnviaMail_MAPI builds the Simple MAPI message record and
// gives it to the bound mail back end. The back end is the desktop's mail composer, "xdg-email", found on
// PATH on first use; tests bind a recording back end. The online services register EnviaMail_MAPI as the
// data set's mail sender (online_hooks.cpp); the friends list's invitations call it too.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/dstring.h"

// Simple MAPI values the message and the calls carry.
constexpr uint32_t MAPI_UNREAD = 0x1;
constexpr uint32_t MAPI_RECEIPT_REQUESTED = 0x2;
constexpr uint32_t MAPI_ORIG = 0;
constexpr uint32_t MAPI_TO = 1;
constexpr uint32_t MAPI_LOGON_UI = 0x1;
constexpr uint32_t MAPI_NEW_SESSION = 0x2;
constexpr uint32_t MAPI_DIALOG = 0x8;
constexpr uint32_t SUCCESS_SUCCESS = 0;
constexpr uint32_t MAPI_USER_ABORT = 1;
constexpr uint32_t MAPI_E_FAILURE = 2;
constexpr uint32_t MAPI_E_ATTACHMENT_NOT_FOUND = 11;

// The program the desktop back end starts, looked up on PATH.
constexpr const char* kProgramaMail = "xdg-email";

// One recipient or the originator.
struct TMapiRecipient {
    uint32_t reserved = 0;
    uint32_t recipClass = MAPI_TO;
    DString name;
    DString address;
};

// One attached file; position -1: not placed in the text.
struct TMapiFile {
    uint32_t reserved = 0;
    uint32_t flags = 0;
    int32_t position = -1;
    DString pathName;
    DString fileName;
};

// The message record handed to the back end.
struct TMapiMessage {
    uint32_t reserved = 0;
    DString subject;
    DString noteText;
    uint32_t flags = 0;
    std::optional<TMapiRecipient> originator;
    std::vector<TMapiRecipient> recips;
    std::vector<TMapiFile> files;
};

// The three entry points of a mail back end. Any thread; one call at a time per back end.
struct TMapiBackend {
    // (flags, session out) -> result
    std::function<uint32_t(uint32_t, uintptr_t&)> logon;
    // (session, message, flags) -> result
    std::function<uint32_t(uintptr_t, const TMapiMessage&, uint32_t)> sendMail;
    // (session) -> result
    std::function<uint32_t(uintptr_t)> logoff;
};

// Binds the mail back end once: true when bound. Without the mail program on PATH, false with
// "Error: File MAPI32.DLL not found"; a back end lacking an entry point gives "Error in MAPI32.DLL.".
bool Carga_MAPI32(DString& error);
// Forgets the binding (engine shutdown, tests): the next send binds again.
void DescargaMAPI32();
// Binds this back end in place of the desktop's (tests record the messages with it).
void SetMapiBackend(TMapiBackend backend);

// Hands one mail over: originator address and name, recipient address, subject, body, attachment path
// (every text may be empty or null) and whether the mail program's dialog is asked for. True when handed
// over or when the user cancelled the dialog; false with the error text.
bool EnviaMail_MAPI(const char* origen, const char* nombreOrigen, const char* destino, const char* asunto,
                    const char* cuerpo, const char* adjunto, DString& error, bool dialogo);

// Registers EnviaMail_MAPI as the data set's mail sender (SetEnviaMail); the first recipient text is
// the recipient and a non-zero flag asks for the dialog.
void RegistraMailMAPI();
