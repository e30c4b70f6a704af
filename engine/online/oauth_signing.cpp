// OAuth 1.0 HMAC-SHA1 signing of the cloud-storage requests (see oauth_signing.h).
#include "online/oauth_signing.h"

#include <ctime>
#include <mutex>
#include <string>

#include "base/digest.h"
#include "base/random_values.h"

namespace {

// Signs an address by appending the protocol parameters to its open query, then a signature
// computed over the whole address so far. SetToken supplies the user's half of the key, and Firma
// builds the base text, has CodificaBase encode it and hashes it. The fixed nonce and timestamp
// are shared by all signers, so this lock guards them as a pair.
std::mutex g_fijos_lock;
std::string g_nonce_fijo; // empty: a random nonce
int64_t g_timestamp_fijo = 0;

bool Sencillo(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

TFirmaOAuth::TFirmaOAuth(const char* consumer_key, const char* consumer_secret)
    : consumer_key_(consumer_key ? consumer_key : ""), consumer_secret_(consumer_secret ? consumer_secret : "") {}

TFirmaOAuth::~TFirmaOAuth() = default;

void TFirmaOAuth::SetToken(const char* token, const char* token_secret) {
    token_ = token ? token : "";
    token_secret_ = token_secret ? token_secret : "";
}

void TFirmaOAuth::AppendTokenParam(DString& url) const {
    url << "oauth_token=" << token_;
}

void TFirmaOAuth::SetValoresFijos(const char* nonce, int64_t timestamp) {
    std::lock_guard<std::mutex> guard(g_fijos_lock);
    g_nonce_fijo = nonce ? nonce : "";
    g_timestamp_fijo = timestamp;
}

void TFirmaOAuth::Firma(DString& url, const char* /*parametros*/, const char* metodo, bool firma_siempre) const {
    DString nonce;
    int64_t timestamp;
    {
        std::lock_guard<std::mutex> guard(g_fijos_lock);
        nonce = g_nonce_fijo.c_str();
        timestamp = g_timestamp_fijo;
    }
    // A fixed nonce brings its fixed timestamp along; otherwise both are made anew for this
    // request.
    if (nonce.IsEmpty()) {
        Rand::RandomText(nonce, kLongitudNonce);
        timestamp = static_cast<int64_t>(std::time(nullptr));
    }
    const bool firma = !token_secret_.IsEmpty() || firma_siempre;
    url << "oauth_consumer_key=" << consumer_key_;
    url << "&oauth_nonce=" << nonce;
    if (firma) url << "&oauth_signature_method=HMAC-SHA1";
    url << "&oauth_timestamp=" << timestamp;
    if (!token_.IsEmpty() && !token_secret_.IsEmpty()) url << "&oauth_token=" << token_;
    url << "&oauth_version=1.0";
    if (!firma) return;

    DString clave(consumer_secret_);
    // The "&" stays even when the token secret is empty, giving "secret&" as the key.
    clave << "&" << token_secret_;
    DString base(metodo ? metodo : "GET");
    base << "?" << url;
    CodificaBase(base);
    DString firma_texto;
    HmacSha1_Base64(clave, base.c_str(), base.strlen(), firma_texto);
    // Base64 may hold "+", "/" and "=", which have their own meaning in a query.
    firma_texto.Codifica_String_url(true, true);
    url << "&oauth_signature=" << firma_texto;
}

void TFirmaOAuth::CodificaBase(DString& texto) {
    static const char kHex[] = "0123456789ABCDEF";
    const int n = texto.strlen();
    const bool utf8 = texto.GetCodepage() == CP_UTF8_ORVAN;
    std::string out;
    // A byte grows to three characters at most, so the text is not reallocated while it is built.
    out.reserve(static_cast<size_t>(n) * 3);
    const char* s = texto.c_str();
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (Sencillo(c) || (c >= 0x80 && utf8)) {
            out += static_cast<char>(c);
        } else if (c == '?') {
            out += '&';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    texto = out.c_str();
}
