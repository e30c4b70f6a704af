#!/bin/sh
# Writes the test certificate authority and the loopback server's certificate the HTTP client's https
# tests use: ca.pem (the authority the tests trust), server.pem and server.key (for 127.0.0.1 and
# localhost, signed by that authority). Test files only: the keys are public, nothing else may trust them.
# Usage: tools/tls/make_test_ca.sh [folder]   (default: tests/data/online/tls)
set -eu
out=${1:-$(dirname "$0")/../../tests/data/online/tls}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
days=36500
openssl req -x509 -newkey rsa:2048 -nodes -days "$days" -sha256 \
    -subj "/CN=Orvan test authority" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=127.0.0.1" \
    -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature,keyEncipherment" \
    "extendedKeyUsage=serverAuth" "subjectAltName=IP:127.0.0.1,DNS:localhost" > "$work/server.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
    -days "$days" -sha256 -extfile "$work/server.ext" -out "$work/server.pem" 2>/dev/null
openssl verify -CAfile "$work/ca.pem" "$work/server.pem" >/dev/null
cp "$work/ca.pem" "$work/server.pem" "$work/server.key" "$out/"
