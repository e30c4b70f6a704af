/* Writes cipher_texts.txt with libgcrypt's Twofish (256-bit key, CBC) and zlib, the independent peer of
 * the cipher facade tests. Made with:
 *   cc make_cipher_texts.c -lgcrypt -lz -o /tmp/make_cipher_texts && /tmp/make_cipher_texts > cipher_texts.txt
 * Each line: algorithm, key text, plain text (both in hex), then the enciphered text as the facade writes
 * it: the 16-byte vector and the CBC blocks in upper-case hex ("TwoFish") or Base64 of the vector and the
 * blocks of the zlib stream padded with 1 to 16 zero bytes ("ZipTwoFishBase64"). Vectors come from a fixed
 * linear congruential sequence, so the file is the same on every run. */
#include <gcrypt.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

static unsigned state = 4242u;
static unsigned char next_byte(void) {
    state = state * 1103515245u + 12345u;
    return (unsigned char)(state >> 16);
}

static void hex(const unsigned char* p, int n, int upper) {
    for (int i = 0; i < n; i++) printf(upper ? "%02X" : "%02x", p[i]);
}

static void base64(const unsigned char* p, int n) {
    static const char a[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < n; i += 3) {
        unsigned v = p[i] << 16 | (i + 1 < n ? p[i + 1] << 8 : 0) | (i + 2 < n ? p[i + 2] : 0);
        putchar(a[v >> 18]);
        putchar(a[(v >> 12) & 63]);
        putchar(i + 1 < n ? a[(v >> 6) & 63] : '=');
        putchar(i + 2 < n ? a[v & 63] : '=');
    }
}

static void one(const char* algorithm, const char* key_text, const char* plain) {
    unsigned char key[32] = {0}, buf[4096 + 64] = {0}, vector[16];
    size_t kl = strlen(key_text), pl = strlen(plain), n;
    memcpy(key, key_text, kl > 32 ? 32 : kl);
    for (int i = 0; i < 16; i++) vector[i] = next_byte();
    int zip = strcmp(algorithm, "ZipTwoFishBase64") == 0;
    if (zip) {
        uLongf zl = sizeof buf - 32;
        compress(buf, &zl, (const Bytef*)plain, pl);
        n = zl + (16 - zl % 16);
    } else {
        memcpy(buf, plain, pl);
        n = (pl / 16 + 1) * 16;
    }
    gcry_cipher_hd_t h;
    gcry_cipher_open(&h, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_CBC, 0);
    gcry_cipher_setkey(h, key, 32);
    gcry_cipher_setiv(h, vector, 16);
    gcry_cipher_encrypt(h, buf, n, NULL, 0);
    gcry_cipher_close(h);
    unsigned char out[4096 + 80];
    memcpy(out, vector, 16);
    memcpy(out + 16, buf, n);
    printf("%s ", algorithm);
    hex((const unsigned char*)key_text, (int)kl, 0);
    printf(" ");
    hex((const unsigned char*)plain, (int)pl, 0);
    printf(" ");
    if (zip)
        base64(out, (int)(16 + n));
    else
        hex(out, (int)(16 + n), 1);
    printf("\n");
}

int main(void) {
    gcry_check_version(NULL);
    const char* key31 = "OrvanDuvari:ajustes#7Qm2Lx9Tz4W";
    one("TwoFish", key31, "-");
    one("TwoFish", key31, "fifteen bytes..");
    one("TwoFish", key31, "sixteen bytes...");
    one("TwoFish", "k", "a short key is followed by zero bytes");
    one("TwoFish", "0123456789abcdef0123456789abcdef", "a key of exactly thirty-two bytes");
    one("ZipTwoFishBase64", key31, "usage report usage report usage report usage report");
    return 0;
}
