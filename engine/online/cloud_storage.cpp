// The cloud-storage client (see cloud_storage.h).
//
// Requests, after the host (api: the interface host, content: the content host):
//   POST api     /1/oauth/request_token?                    -> "oauth_token_secret=..&oauth_token=.."
//   POST api     /1/oauth/access_token?                     -> the same, for the access pair
//   GET  api     /1/metadata/dropbox<encoded path>?         -> JSON object, folders with "contents"
//   GET  content /1/files/dropbox<encoded path>?            -> the file's bytes
//   POST content /1/files/dropbox<folder>?file=<name>&      -> multipart upload, field "file"
// and the signer's parameters after each. An answer with a JSON member "error" fails with its text.
#include "online/cloud_storage.h"

#include <mutex>
#include <string>

#include "base/file_utils.h"
#include "base/program_language.h"
#include "facade/slow_processes.h"
#include "graphics/image_url.h"
#include "online/http_client.h"
#include "online/json_item.h"

namespace {

// Defaults of the process-wide settings: the service's hosts and the key and secret it issued us.
constexpr const char* kWebDefecto = "https://www.cloudstorage.example";
constexpr const char* kApiDefecto = "https://api.cloudstorage.example";
constexpr const char* kContenidoDefecto = "https://content.cloudstorage.example";
constexpr const char* kClaveDefecto = "q7d2kx9m4tr8vwz";
constexpr const char* kSecretoDefecto = "h3n6p1s5b8c2f9j";

// Language texts of the progress window: {E221} for a GET, {Q4} for a POST, {E1} the second line.
constexpr int kTextoGet = 221;
constexpr int kTextoPost = 4;
constexpr int kTextoSegundo = 1;

// Guards the three settings below. It is not recursive, so a function holding it must not call
// another one that takes it.
std::mutex g_lock;
TServidoresNube g_servidores;
std::string g_clave, g_secreto;

// Request addresses add their own "/" after the host, so "host/" is kept as "host". A text made
// only of slashes becomes empty, which selects the default host.
DString SinBarraFinal(const DString& s) {
    std::string t = s.c_str();
    while (!t.empty() && t.back() == '/')
        t.pop_back();
    return DString(t.c_str());
}

// Refuses an empty or overlong token and one holding a space, a control character or DEL. The cast
// keeps bytes from 0x80 up from counting as negative, and so as below the space, where char is
// signed.
bool TokenAceptable(const DString& t) {
    if (t.IsEmpty() || t.strlen() > TDropBoxClient::kMaxToken) return false;
    for (const char* p = t.c_str(); *p; ++p)
        if (static_cast<unsigned char>(*p) <= ' ' || *p == 0x7F) return false;
    return true;
}

// Percent-encoding of a path or name: reserved characters too, "/" stays.
DString Codifica(const char* texto) {
    // A null text is encoded as an empty one.
    DString t(texto ? texto : "");
    t.Codifica_String_url(true, true);
    return t;
}

} // namespace

// Returns a copy made under the lock, so a caller's addresses do not change under it. Each host
// falls back to its default separately: setting only api leaves web and contenido at theirs.
TServidoresNube ServidoresNube() {
    std::lock_guard<std::mutex> guard(g_lock);
    TServidoresNube s;
    s.web = g_servidores.web.IsEmpty() ? DString(kWebDefecto) : g_servidores.web;
    s.api = g_servidores.api.IsEmpty() ? DString(kApiDefecto) : g_servidores.api;
    s.contenido = g_servidores.contenido.IsEmpty() ? DString(kContenidoDefecto) : g_servidores.contenido;
    return s;
}

void SetServidoresNube(const TServidoresNube& servidores) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_servidores.web = SinBarraFinal(servidores.web);
    g_servidores.api = SinBarraFinal(servidores.api);
    g_servidores.contenido = SinBarraFinal(servidores.contenido);
}

// TDropBoxClient reads the key and the secret once, in its constructor. A later SetConsumidorNube
// therefore reaches only clients built after it.
DString ClaveConsumidorNube() {
    std::lock_guard<std::mutex> guard(g_lock);
    return DString(g_clave.empty() ? kClaveDefecto : g_clave.c_str());
}

DString SecretoConsumidorNube() {
    std::lock_guard<std::mutex> guard(g_lock);
    return DString(g_secreto.empty() ? kSecretoDefecto : g_secreto.c_str());
}

// A null or empty argument brings back the default of that value.
void SetConsumidorNube(const char* clave, const char* secreto) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_clave = clave ? clave : "";
    g_secreto = secreto ? secreto : "";
}

// Writes token and secreto only when both are acceptable, so a bad answer leaves the caller's
// values alone. The two may come in either order: "&oauth_token=" does not match
// "&oauth_token_secret=", because the "=" is part of the name searched.
bool Lee_Respuesta_Token(const DString& respuesta, DString& token, DString& secreto) {
    // The names are matched at the start of a pair, so that "oauth_token=" is not found inside
    // "xoauth_token=".
    DString t("&");
    t << respuesta;
    const DString a = t.GetUrlParam("&oauth_token=");
    const DString b = t.GetUrlParam("&oauth_token_secret=");
    if (!TokenAceptable(a) || !TokenAceptable(b)) return false;
    token = a;
    secreto = b;
    return true;
}

// ---- TDropBoxFileInfo ----------------------------------------------------------------------------

void TDropBoxFileInfo::Lee(const TJsonItem& o) {
    auto texto = [&o](const char* nombre) {
        const char* s = o.GetString(nombre);
        return DString(s ? s : "");
    };
    const TJsonItem* b = o.GetObjectItem("bytes");
    // A missing or non-numeric "bytes" reads as 0.
    bytes = b && b->Tipo() == TJsonItem::kNumber ? o.GetInt64("bytes") : 0;
    is_dir = o.GetBool("is_dir");
    thumb_exists = o.GetBool("thumb_exists");
    hash = texto("hash");
    modified = texto("modified");
    size = texto("size");
    root = texto("root");
    path = texto("path").c_str();
    icon = texto("icon");
    mime_type = texto("mime_type");
    // Dropped first, so an object read a second time keeps no entries of the earlier answer. It
    // stays null for a file and for an empty folder alike, so test it before use.
    contents.reset();
    const TJsonItem* lista = o.GetObjectItem("contents");
    const int n = lista ? lista->GetArraySize() : 0;
    if (n < 1) return;
    contents = std::make_unique<VectorP<TDropBoxFileInfo>>(n, 5, true);
    for (const TJsonItem* e = lista->Hijo(); e; e = e->Siguiente()) {
        auto entrada = std::make_unique<TDropBoxFileInfo>();
        // Lee calls itself for each entry, so nested "contents" are read as well. An element that
        // is not an object still takes a place, with the default values, which keeps the count
        // equal to the array's.
        if (e->Tipo() == TJsonItem::kObject) entrada->Lee(*e);
        contents->Inserta(entrada.release(), -1);
    }
}

// ---- TDropBoxClient ------------------------------------------------------------------------------

TDropBoxClient::TDropBoxClient(const char* token, const char* token_secret)
    : firma_(std::make_unique<TFirmaOAuth>(ClaveConsumidorNube().c_str(), SecretoConsumidorNube().c_str())) {
    firma_->SetToken(token, token_secret);
    // Both halves of the pair are needed. While this is set, GetMetadata and UploadFile return
    // false without sending anything and leave error as it was.
    needs_login_ = firma_->Token().IsEmpty() || firma_->TokenSecret().IsEmpty();
}

TDropBoxClient::~TDropBoxClient() = default;

// The result says whether a retry is worthwhile, not whether the login failed. "403" returns true,
// while "400" or "401" only set needs_login_. The codes are searched anywhere in the text, which
// may include the service's own message added by SignedRequest.
bool TDropBoxClient::CheckAuthError(const DString& error) {
    if (error.strstr("400") >= 0 || error.strstr("401") >= 0) needs_login_ = true;
    return error.strstr("403") >= 0;
}

// Signs the address in place, runs the transfer behind the progress window and looks for a service
// error in the answer. The window's text is chosen first because registro.get may change before
// the transfer.
bool TDropBoxClient::SignedRequest(TDownloadData& registro, TJsonItem& arbol, const char* metodo, DString& error) {
    const char* texto = registro.get ? IdiomaGPS().gps[kTextoGet].c_str() : IdiomaGPS().trackserver[kTextoPost].c_str();
    firma_->Firma(registro.url, nullptr, metodo, true);
    registro.get = registro.get && registro.parametros.IsEmpty();
    DString mensaje;
    bool ok = Ejecuta_Proceso_Lento(&FuncHttpDownloadData, &registro, mensaje, texto,
                                    IdiomaGPS().gps[kTextoSegundo].c_str(), true);
    if (!ok) error = mensaje;
    arbol.Clear();
    // A token answer is not JSON, so a failed parse is no failure here; PideToken reads
    // registro.respuesta itself. Requests that name a file leave arbol empty, and for those the
    // transfer's result alone decides.
    if (!registro.respuesta.IsEmpty() && registro.file.strlen() == 0) arbol.Parse(registro.respuesta);
    const char* servicio = arbol.Tipo() == TJsonItem::kObject ? arbol.GetString("error") : nullptr;
    if (servicio && *servicio) {
        // Appended rather than assigned, so the transfer's message stays in front: "403" and a
        // service text "x" give "403 x". This fails the request even when the transfer itself
        // succeeded.
        error << " " << servicio;
        return false;
    }
    return ok;
}

// Common to both token steps. The answer is read into locals, so the caller's pair and the signer
// change only after a valid answer; from then on the signer uses the new pair.
bool TDropBoxClient::PideToken(const char* ruta, DString& token, DString& secreto, DString& error) {
    TDownloadData registro;
    registro.url = ServidoresNube().api;
    registro.url << "/" << TFirmaOAuth::kVersionApi << ruta;
    registro.get = false;
    TJsonItem arbol;
    if (!SignedRequest(registro, arbol, "POST", error)) return false;
    DString t, s;
    if (!Lee_Respuesta_Token(registro.respuesta, t, s)) {
        error = "The service's token answer could not be read";
        return false;
    }
    token = t;
    secreto = s;
    needs_login_ = false;
    firma_->SetToken(t.c_str(), s.c_str());
    return true;
}

bool TDropBoxClient::GetRequestToken(const char* /*usuario*/, const DString& /*password*/, DString& token,
                                     DString& secreto, DString& error, bool reintenta) {
    // The request token is asked for with the consumer key alone, so an earlier token is removed
    // from the signer first. It is not put back if the request fails.
    firma_->SetToken("", "");
    if (PideToken("/oauth/request_token?", token, secreto, error)) return true;
    if (CheckAuthError(error) && reintenta) {
        // Cleared because SignedRequest can append to error, and a successful retry would
        // otherwise leave the first failure's text. Passing false limits this to one retry.
        error = "";
        return GetRequestToken(nullptr, DString(), token, secreto, error, false);
    }
    return false;
}

// Takes the token from the signer, so it must follow a successful GetRequestToken and come before
// GetAccessToken replaces that token.
void TDropBoxClient::GetAuthorizeUrl(DString& url) const {
    url = ServidoresNube().web;
    url << "/" << TFirmaOAuth::kVersionApi << "/oauth/authorize?";
    firma_->AppendTokenParam(url);
}

// Signed with the request token that GetRequestToken left in the signer, after the user has
// authorised it.
bool TDropBoxClient::GetAccessToken(DString& token, DString& secreto, DString& error) {
    if (!PideToken("/oauth/access_token?", token, secreto, error)) {
        // Called only for its effect on needs_login_; this step has no retry.
        CheckAuthError(error);
        return false;
    }
    return true;
}

bool TDropBoxClient::GetMetadata(const char* ruta, TDropBoxFileInfo& info, DString& error, bool reintenta) {
    if (needs_login_) return false;
    DString r(ruta ? ruta : "");
    // The path follows "dropbox" directly in the address, so it needs its leading slash: "maps/a"
    // becomes "/maps/a" and an empty path becomes "/", the root folder.
    if (r.IsEmpty() || r.c_str()[0] != '/') r.Inserta("/", 0);
    TDownloadData registro;
    registro.url = ServidoresNube().api;
    registro.url << "/" << TFirmaOAuth::kVersionApi << "/metadata/dropbox" << Codifica(r.c_str()) << "?";
    TJsonItem arbol;
    if (SignedRequest(registro, arbol, "GET", error)) {
        // Checked before Lee so that info keeps its old contents when the answer cannot be used.
        if (arbol.Tipo() != TJsonItem::kObject) {
            error = "The service's metadata answer is not a JSON object";
            return false;
        }
        info.Lee(arbol);
        return true;
    }
    if (CheckAuthError(error) && reintenta) {
        error = "";
        // The retry gets the original ruta, since the slash and the encoding are applied again.
        return GetMetadata(ruta, info, error, false);
    }
    return false;
}

bool TDropBoxClient::DownloadFile(const char* ruta, const TStringNomFitx& fichero, DString& error, bool reintenta) {
    DString r(ruta ? ruta : "");
    if (r.IsEmpty() || r.c_str()[0] != '/') r.Inserta("/", 0);
    TDownloadData registro;
    registro.url = ServidoresNube().contenido;
    registro.url << "/" << TFirmaOAuth::kVersionApi << "/files/dropbox" << Codifica(r.c_str()) << "?";
    // Naming a file sends the answer's bytes there and keeps SignedRequest from parsing them as
    // JSON.
    registro.file = fichero;
    TJsonItem arbol;
    if (SignedRequest(registro, arbol, "GET", error)) return true;
    if (CheckAuthError(error) && reintenta) {
        error = "";
        return DownloadFile(ruta, fichero, error, false);
    }
    return false;
}

bool TDropBoxClient::UploadFile(const char* nombre, const TStringNomFitx& fichero, const char* carpeta, DString& error,
                                bool reintenta) {
    if (needs_login_) return false;
    // An empty file is refused here, before any request is made.
    if (TFitxUtils::Tamanyo_Fichero(fichero) <= 0) {
        error = kErrorVacio;
        return false;
    }
    DString n = Codifica(nombre);
    n.SimplificaAcentosEnyesEtc();
    TDownloadData registro;
    registro.url = ServidoresNube().contenido;
    registro.url << "/" << TFirmaOAuth::kVersionApi << "/files/dropbox";
    // A folder "maps" gives "/files/dropbox/maps?file=..."; a null or empty one uploads to the
    // root, "/files/dropbox?file=...".
    if (carpeta && *carpeta) {
        if (carpeta[0] != '/') registro.url << "/";
        registro.url << carpeta;
    }
    // The closing "&" lets the signer's parameters follow directly.
    registro.url << "?file=" << n << "&";
    // Set before SignedRequest, which picks the progress text by it; "POST" has to be passed as
    // well, because the signature covers the method.
    registro.get = false;
    registro.file = fichero;
    registro.campoUpload = "file";
    TJsonItem arbol;
    if (SignedRequest(registro, arbol, "POST", error)) return true;
    if (CheckAuthError(error) && reintenta) {
        error = "";
        return UploadFile(nombre, fichero, carpeta, error, false);
    }
    return false;
}
