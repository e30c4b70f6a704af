// What every libjpeg-turbo user of the engine shares: the error record whose callback jumps back
// (longjmp) to the frame that called setjmp instead of ending the process, the premature end of the data
// taken as an error (a damaged file, not grey rows), and the bound on the pixels a file's bytes can hold
// (a Huffman-coded file spends at least one bit on every 8 x 8 block of its full-size component: at most
// 512 pixels a byte, counted with a margin). Header only: its users link libjpeg themselves.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include <jerror.h>

struct TErrorJpeg {
    jpeg_error_mgr mgr;
    std::jmp_buf salto;
    char texto[JMSG_LENGTH_MAX];
};

namespace jpeg_errores {

// Pixels a byte of a Huffman-coded file can give (with the margin), and the pixels any file may
// declare regardless of its length.
constexpr int64_t kPixelesPorByte = 1024;
constexpr int64_t kPixelesLibres = int64_t(1) << 16;

[[noreturn]] inline void SaleConError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<TErrorJpeg*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->texto);
    std::longjmp(e->salto, 1);
}

inline void Mensaje(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) SaleConError(cinfo);
}

// Whether a Huffman-coded file of the length may hold that many pixels.
inline bool PixelesCreibles(int64_t pixeles, size_t longitud) {
    return pixeles <= int64_t(longitud) * kPixelesPorByte + kPixelesLibres;
}

} // namespace jpeg_errores

// Makes the record libjpeg's error manager with the jumping callbacks.
inline void PreparaErrorJpeg(TErrorJpeg& e) {
    jpeg_std_error(&e.mgr);
    e.mgr.error_exit = jpeg_errores::SaleConError;
    e.mgr.emit_message = jpeg_errores::Mensaje;
    e.texto[0] = 0;
}
