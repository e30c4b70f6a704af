// Code page service: conversions between 8-bit code pages and UTF-16, the UTF-8 codec, case maps,
// accent folding, Arabic shaping and charset names. DString, DUString, the file layer and XML call it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class DString;

// Code page identifiers the service treats specially.
constexpr int32_t kCodepageUTF8 = 65001;
constexpr int32_t kCodepageUTF16 = 1200;      // the 8-bit side of a DString holding UTF-16
constexpr int32_t kCodepageUTF16File = 65000; // how the file layer marks UTF-16 text files
constexpr int32_t kCodepageLatin1 = 28591;
constexpr int32_t kCodepageWestern = 1252;
constexpr int32_t kCodepageTurkish = 1254;
constexpr int32_t kCodepageHebrew = 1255;
constexpr int32_t kCodepageArabic = 1256;
constexpr int32_t kCodepageSystemAnsi = 1; // the system's ANSI code page

// Replacement character of invalid UTF-8.
constexpr char16_t kUnicodeReplacement = 0xFFFD;

// One loaded code page table: byte <-> UTF-16 for bytes 0x80-0xFF and the per-byte maps.
// Plain record; the service owns the tables and never changes one after publishing it.
struct TCodePageOrvan {
    static constexpr int kBytesPerBlock = 128;
    static constexpr int kMaxBlocks = 5;
    static constexpr int kMaxUnits = kBytesPerBlock * kMaxBlocks + 1;

    int32_t codepage = -1;
    int32_t bloques = 1; // 1 plain, 5 with Arabic contextual forms
    // Block 0: unit of byte 0x80 + i; blocks 1-3: initial, medial, final form of that byte's letter;
    // block 4: further forms, reached only by the reverse search.
    char16_t unidades[kMaxUnits] = {};
    uint8_t simplifica[256] = {};          // accent folding, normal mode
    uint8_t simplifica_estricto[256] = {}; // accent folding, strict mode
    uint8_t mayusculas[256] = {};
    uint8_t minusculas[256] = {};

    int NumUnidades() const { return kBytesPerBlock * bloques + 1; }
};

// UTF-8 codec (RFC 3629). Encode writes 1 to 4 bytes and answers the count (0 for a code point
// above U+10FFFF). Decode reads one sequence of at most n bytes and answers the bytes used (at least 1
// when n > 0); an invalid sequence gives U+FFFD and uses one byte. Overlong forms are accepted.
int UTF8_Codifica(uint32_t codepoint, char* out);
int UTF8_Decodifica(const char* s, int n, uint32_t& codepoint);

// The process-wide code page service. Tables are loaded once at start-up (Carga_Codepages) and never
// replaced; every other operation may run on any thread at any time.
class TGestorCodepages {
public:
    static constexpr int kMaxTablas = 64;

    TGestorCodepages();
    ~TGestorCodepages();
    TGestorCodepages(const TGestorCodepages&) = delete;
    TGestorCodepages& operator=(const TGestorCodepages&) = delete;

    // Loads every "codepage*.dat" of the folder "symbols/codepages" in the program's data folder;
    // answers the number of files seen (also logged).
    int Carga_Codepages();
    // The same for an explicit folder.
    int Carga_Codepages(const char* carpeta);
    // Reads one table file; false (and nothing kept) when it is not a valid table.
    bool Carga_Codepage(const char* fichero);
    int NumTablas() const { return num_tablas_.load(std::memory_order_acquire); }
    const TCodePageOrvan* Tabla(int index) const;

    // Index of the table of a code page (0 means 1252), or -1.
    int Busca_Codepage(int32_t codepage) const;

    // Bytes -> UTF-16. Answers the units produced plus one (the terminator), 0 on failure; n <= 0
    // gives an empty output and 1. Without output (null) it answers the room needed the same way.
    int A_UTF16(int32_t codepage, const char* s, int32_t n, char16_t* out, int32_t room) const;
    // UTF-16 -> bytes. n < 0 converts up to the terminator. Answers the bytes produced plus one (the
    // terminator), 0 on failure; n == 0 gives an empty output and 1. Without output (null) it answers
    // a room that is never too small.
    int De_UTF16(int32_t codepage, const char16_t* w, int32_t n, char* out, int32_t room) const;

    // Per-byte maps of a single-byte code page.
    uint8_t Simplifica_Caracter(uint8_t c, int32_t codepage, bool estricto) const;
    uint8_t Mayuscula_Caracter(uint8_t c, int32_t codepage, bool extendido) const;
    uint8_t Minuscula_Caracter(uint8_t c, int32_t codepage, bool extendido) const;

    // Whole texts in place; 65001 texts are mapped per code point (they may grow or shrink).
    // Mayusculas: todas maps accented letters too; Minusculas: entera false keeps the first character.
    void Mayusculas(DString& s, int32_t codepage, bool todas) const;
    void Minusculas(DString& s, int32_t codepage, bool entera) const;
    // Accent folding; codepage < 0 means the program default. True when a byte changed.
    bool SimplificaAcentos(DString& s, int32_t codepage, bool estricto) const;
    // Appends the variants of the letters (A -> Æ, N -> Ñ ...); true when the text is not empty after.
    bool Expande(DString& s, int32_t codepage) const;

    // The same on std::string, for code that has no DString.
    void Mayusculas(std::string& s, int32_t codepage, bool todas) const;
    void Minusculas(std::string& s, int32_t codepage, bool entera) const;
    bool SimplificaAcentos(std::string& s, int32_t codepage, bool estricto) const;
    bool Expande(std::string& s, int32_t codepage) const;

    // Byte of a UTF-16 key in a code page (keyboard input).
    uint8_t Tecla_Desde_UTF16(char16_t unidad, int32_t codepage) const;

    static bool EsRightToLeft(int32_t codepage);
    // "UTF-8" for 65001, empty otherwise (XML declarations, web request headers).
    static DString Nombre_Codepage(int32_t codepage);
    // Case-insensitive: "UTF-8" -> 65001, "ISO-8859-1" -> 28591, anything else -1.
    static int32_t Codepage_De_Nombre(const char* nombre);

    bool ArabicShaping() const { return arabic_shaping_.load(std::memory_order_relaxed); }
    void SetArabicShaping(bool on) { arabic_shaping_.store(on, std::memory_order_relaxed); }

    // The process-wide instance, created on first use and kept until the process ends.
    static TGestorCodepages& Global();
    // Drops the loaded tables at engine shutdown, when no other thread converts any more.
    static void DeleteGlobals();

private:
    bool Lee_Tabla(const std::string& datos, TCodePageOrvan& tabla) const;
    void Llena_Mapas_Internos(TCodePageOrvan& tabla) const;
    void Descarga_Tablas();

    std::atomic<bool> arabic_shaping_{true};
    // Tables are published by incrementing the count after they are complete; they are never
    // changed afterwards, so readers need no lock. Loading itself is serialised.
    std::unique_ptr<TCodePageOrvan> tablas_[kMaxTablas];
    std::atomic<int> num_tablas_{0};
    std::mutex carga_;
    // One-entry lookup cache: code page in the high 32 bits, index in the low 32 bits, updated as one
    // atomic value so that a reader never pairs one code page with another's index.
    mutable std::atomic<uint64_t> cache_;
};

// Shorthand for TGestorCodepages::Global().
inline TGestorCodepages& Gestor_Codepages() {
    return TGestorCodepages::Global();
}
