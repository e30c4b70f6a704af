// TFirmaOAuth: OAuth 1.0 request signing with HMAC-SHA1 for the cloud-storage client (cloud_storage.h).
// The protocol parameters and the signature travel in the query of the address, never in a header or
// the body.
#pragma once

#include <cstdint>

#include "base/dstring.h"

// The application's consumer credentials and the user's token; owned by the cloud-storage client, one
// thread at a time.
//
// Signing appends, in this order (which is already the order of their names), "oauth_consumer_key",
// "oauth_nonce" (32 characters of 0-9 and A-V from the kernel's generator), "oauth_signature_method"
// (only when a signature follows), "oauth_timestamp" (UTC seconds), "oauth_token" (only when token and
// secret are both set) and "oauth_version", then "oauth_signature". The signature is HMAC-SHA1 under
// "consumer secret&token secret" of the base text: the method, "?" and the address as it stands, encoded
// by CodificaBase. The client's addresses carry at most one parameter of their own ("file"), which sorts
// before the protocol's, so that base text equals the standard's base string.
class TFirmaOAuth {
public:
    // The service's API version, the first element of every path of the client.
    static constexpr const char* kVersionApi = "1";
    // Characters of the nonce.
    static constexpr int kLongitudNonce = 32;

    TFirmaOAuth(const char* consumer_key, const char* consumer_secret);
    ~TFirmaOAuth();

    // Replaces token and secret (null: empty).
    void SetToken(const char* token, const char* token_secret);
    const DString& Token() const { return token_; }
    const DString& TokenSecret() const { return token_secret_; }

    // Appends "oauth_token=" and the token (the authorisation page's address).
    void AppendTokenParam(DString& url) const;
    // Appends the protocol parameters and the signature to url, whose query is open (it ends with "?",
    // or with "&" after parameters of its own). metodo ("GET" or "POST") enters only the signature;
    // parametros is not used. The signature is added when the token secret is set or firma_siempre.
    void Firma(DString& url, const char* parametros, const char* metodo, bool firma_siempre) const;

    // Encodes a base text in place: letters, digits, "-", "." , "_" and "~" stay, "?" becomes "&", bytes
    // from 0x80 stay in UTF-8 text, every other byte becomes "%XX" (upper-case hexadecimal).
    static void CodificaBase(DString& texto);

    // Tests: a fixed nonce and timestamp for the signatures from now on (null nonce: random again).
    static void SetValoresFijos(const char* nonce, int64_t timestamp);

private:
    DString consumer_key_;
    DString consumer_secret_;
    DString token_;
    DString token_secret_;
};
