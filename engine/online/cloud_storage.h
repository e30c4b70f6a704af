// TDropBoxClient: the client of the cloud-storage service "Dropbox" (version 1 of its programming
// interface): the three-step OAuth 1.0 authorisation, file and folder metadata, downloads and uploads, each
// an OAuth-signed HTTP request (oauth_signing.h) run as a slow process. The credentials code
// (credentials.h) drives the authorisation; the viewer owns one client.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "online/oauth_signing.h"

class TJsonItem;
class TVisor_Orvandal_Comun;
struct TDownloadData;

// The metadata of one file or folder as the service describes it. Owns the entries of a folder.
struct TDropBoxFileInfo {
    TDropBoxFileInfo() = default;
    TDropBoxFileInfo(const TDropBoxFileInfo&) = delete;
    TDropBoxFileInfo& operator=(const TDropBoxFileInfo&) = delete;

    bool thumb_exists = false; // "thumb_exists"
    int64_t bytes = 0;         // "bytes"
    TStringNomFitx path;       // "path"
    bool is_dir = false;       // "is_dir"
    DString size;              // "size": the size for display
    DString root;              // "root"
    DString modified;          // "modified", as the service sends it
    DString hash;              // "hash"
    DString icon;              // "icon"
    DString mime_type;         // "mime_type"
    // The entries of a folder ("contents"); null unless the answer listed at least one.
    std::unique_ptr<VectorP<TDropBoxFileInfo>> contents;

    // Fills the record from a JSON object (member names in any case; members of other types read as
    // empty, 0 or false). Folders nested deeper than the JSON reader's limit cannot reach here.
    void Lee(const TJsonItem& objeto);
};

// Where the service lives and who the application is: process-wide settings, defaults the service's.
struct TServidoresNube {
    DString web;       // the authorisation page's host, with its scheme
    DString api;       // token and metadata requests
    DString contenido; // file transfers
};
TServidoresNube ServidoresNube();
// Empty members: back to their defaults. No "/" at the end.
void SetServidoresNube(const TServidoresNube& servidores);
// The application's consumer key and secret issued by the service; null or empty: the defaults.
DString ClaveConsumidorNube();
DString SecretoConsumidorNube();
void SetConsumidorNube(const char* clave, const char* secreto);

// Reads "oauth_token=" and "oauth_token_secret=" of a token answer. False, outputs untouched, unless both
// are present, not empty, at most kMaxToken characters and free of control bytes and blanks.
bool Lee_Respuesta_Token(const DString& respuesta, DString& token, DString& secreto);

// Owned by the viewer (or a test); one thread at a time. Requests block the caller; each runs as a slow
// process with the progress window.
class TDropBoxClient {
public:
    // The longest token or token secret accepted from the service.
    static constexpr int kMaxToken = 1024;
    static constexpr const char* kErrorVacio = "Empty file";

    TDropBoxClient(const char* token, const char* token_secret);
    ~TDropBoxClient();
    TDropBoxClient(const TDropBoxClient&) = delete;
    TDropBoxClient& operator=(const TDropBoxClient&) = delete;

    // First step: a request token (the signer then holds it). usuario and password are not sent; the
    // caller's password is left as it is.
    bool GetRequestToken(const char* usuario, const DString& password, DString& token, DString& secreto, DString& error,
                         bool reintenta = true);
    // The address of the authorisation page for the request token held.
    void GetAuthorizeUrl(DString& url) const;
    // Third step: the access pair for the authorised request token.
    bool GetAccessToken(DString& token, DString& secreto, DString& error);
    // Metadata of a file or folder; false at once while a login is needed.
    bool GetMetadata(const char* ruta, TDropBoxFileInfo& info, DString& error, bool reintenta = true);
    // Downloads the remote file into fichero (resumed through fichero + ".part").
    bool DownloadFile(const char* ruta, const TStringNomFitx& fichero, DString& error, bool reintenta = true);
    // Uploads fichero as nombre into carpeta (null or empty: the root); false at once while a login is
    // needed, "Empty file" for a file of no bytes.
    bool UploadFile(const char* nombre, const TStringNomFitx& fichero, const char* carpeta, DString& error,
                    bool reintenta = true);
    // Sets needs login for an answer holding "400" or "401"; whether it holds "403".
    bool CheckAuthError(const DString& error);
    // Signs and runs the record; its answer parsed into arbol. False with error.
    bool SignedRequest(TDownloadData& registro, TJsonItem& arbol, const char* metodo, DString& error);

    bool NeedsLogin() const { return needs_login_; }
    const TFirmaOAuth& Firma() const { return *firma_; }

    TVisor_Orvandal_Comun* visor = nullptr; // not owned

private:
    bool PideToken(const char* ruta, DString& token, DString& secreto, DString& error);

    std::unique_ptr<TFirmaOAuth> firma_;
    bool needs_login_;
};
