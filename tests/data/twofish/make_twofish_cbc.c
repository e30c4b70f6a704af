/* Writes twofish_cbc.txt with libgcrypt's Twofish (256-bit key), the independent peer of the
 * Twofish tests. Made with:
 *   cc make_twofish_cbc.c -lgcrypt -o /tmp/make_twofish_cbc && /tmp/make_twofish_cbc > twofish_cbc.txt
 * Each line: key (32 bytes), vector (16 bytes), plain text, CBC cipher text, all in hex. The bytes
 * come from a fixed linear congruential sequence, so the file is the same on every run. */
#include <gcrypt.h>
#include <stdio.h>

static unsigned state = 12345u;
static unsigned char next_byte(void) {
    state = state * 1103515245u + 12345u;
    return (unsigned char)(state >> 16);
}

static void hex(const unsigned char* p, int n) {
    for (int i = 0; i < n; i++) printf("%02x", p[i]);
}

int main(void) {
    static const int lengths[] = {16, 32, 48, 160, 1024};
    gcry_check_version(NULL);
    for (int c = 0; c < 5; c++) {
        unsigned char key[32], iv[16], plain[1024], cipher[1024];
        int n = lengths[c];
        for (int i = 0; i < 32; i++) key[i] = next_byte();
        for (int i = 0; i < 16; i++) iv[i] = next_byte();
        for (int i = 0; i < n; i++) plain[i] = next_byte();
        gcry_cipher_hd_t h;
        if (gcry_cipher_open(&h, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_CBC, 0)) return 1;
        if (gcry_cipher_setkey(h, key, 32) || gcry_cipher_setiv(h, iv, 16)) return 1;
        if (gcry_cipher_encrypt(h, cipher, n, plain, n)) return 1;
        gcry_cipher_close(h);
        hex(key, 32);
        printf(" ");
        hex(iv, 16);
        printf(" ");
        hex(plain, n);
        printf(" ");
        hex(cipher, n);
        printf("\n");
    }
    return 0;
}
