// The engine's 8-bit string family: CDString (read-only view), DString (owning text with a code page)
// and BMString (pattern prepared for repeated searches). Used by every subsystem and by the
// application program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/string_format.h"

class DString;
class BMString;
class TFicheroZVK;
template <class T> class VectorS;

// Code page identifiers with a meaning of their own.
constexpr int CP_UTF8_ORVAN = 65001;  // UTF-8
constexpr int CP_UTF16_ORVAN = 1200;  // UTF-16 (the 8-bit side is really UTF-16)
constexpr int CP_SYSTEM_ANSI = 1;     // the system's ANSI code page
constexpr int CP_PROGRAM_DEFAULT = 2; // the program default (as are negative values)

// Process-wide program default code page: 65001 when the library loads, then the language's code page.
int GetProgramDefaultCodepage();
void SetProgramDefaultCodepage(int cp);

// Special object appended to a DString: kind 1 empties the string, kind 2 appends `text` after a
// separator (AddCommaSical), other kinds do nothing.
struct TDStringAppendObj {
    int kind = 0;
    const char* text = nullptr;
};

// Read-only view of a zero-terminated text: one pointer, never owning. A null pointer is the empty text.
// Copying copies the pointer. Not synchronised.
class CDString {
public:
    CDString() = default;
    CDString(const char* s) : str(const_cast<char*>(s)) {}
    CDString(const CDString&) = default;
    CDString& operator=(const CDString&) = default;

    // The shared, never-freed empty text handed out in place of a missing buffer.
    static const char* Get_str_null();

    void Swap(CDString& other);
    CDString& operator++();

    // Access.
    const char* c_str() const { return str ? str : Get_str_null(); }
    operator const char*() const { return c_str(); }
    const char* nom_total() const { return c_str(); }
    int strlen() const;
    bool is_null() const { return !str || !*str; }
    bool IsEmpty() const { return strlen() == 0; }
    bool IsFull() const { return strlen() > 1; }
    char operator[](int i) const;
    char fastget(int i) const { return str[i]; }
    char Ultimo_Caracter() const;

    // Comparison: null and "" are the same text everywhere.
    int Strcmp(const char* s) const;
    int Strcmpi(const char* s) const;
    int CompareNoCase(const char16_t* w) const;
    int strncmp(const char* s, int n = -1) const;
    bool StartsWith(const char* s) const;
    bool EndsWith(const char* s) const;
    bool operator==(const CDString& s) const { return Strcmp(s.str) == 0; }
    bool operator==(const char* s) const { return Strcmp(s) == 0; }
    bool operator!=(const CDString& s) const { return Strcmp(s.str) != 0; }
    bool operator!=(const char* s) const { return Strcmp(s) != 0; }
    bool operator<(const CDString& s) const { return Strcmp(s.str) < 0; }
    bool operator<(const char* s) const { return Strcmp(s) < 0; }
    bool operator>(const CDString& s) const { return Strcmp(s.str) > 0; }
    bool operator>(const char* s) const { return Strcmp(s) > 0; }
    // These two answer exactly as < and > (false for equal texts); callers rely on it.
    bool operator<=(const CDString& s) const { return Strcmp(s.str) < 0; }
    bool operator<=(const char* s) const { return Strcmp(s) < 0; }
    bool operator>=(const CDString& s) const { return Strcmp(s.str) > 0; }
    bool operator>=(const char* s) const { return Strcmp(s) > 0; }

    // Search: byte positions, -1 when absent.
    int strchr(char c) const;
    int strchr(int from, char c) const;
    int strchr_single(int from, char c) const;
    int strchr_inv(char c) const;
    int strchr_inv(int from, char c) const;
    int strchrs(int from, const char* set) const;
    int strstr(const char* s) const;
    int strstri(const char* s) const;
    int strstr_inv(const char* s) const;
    // First occurrence of s at or after from; word: whole words only; upper: text bytes upper-cased
    // (ASCII) before comparing; plain: text bytes accent-folded with code page cp before comparing.
    int strstrpos(const char* s, int from = 0, bool word = false, bool upper = false, bool plain = false,
                  int cp = 0) const;
    int memchr(char c, int n) const;
    int memstr(const void* p, int len, int n) const;
    int search(const char* s) const;
    int search(const BMString& bm) const;
    int Cuenta_Caracter(char c) const;
    int Obten_Siguiente_Palabra(const char* separators) const;
    bool Busca_Parentesis_Internos(int& open, int& close) const;
    bool ishex() const;
    bool is_numeric() const;
    bool is_alphanumeric() const;
    bool Es_String_Corchetes() const;

    // Text into numbers.
    int32_t atoi() const;
    int64_t atoi64() const;
    int32_t ahextoi(int n = 0) const;
    int64_t ahextoi64() const;
    double atof(bool comma = false) const;
    double atof_formula() const;
    int LeeArrayInts(const char* separators, int* out, int n) const;

    // Splitting into words (word_list.cpp). Quotes group words and stay in them; max_words < 0 means
    // no limit, and words past the limit stay in the last word. Each word records code page cp.
    bool Separa_En_Palabras(const char* separators, VectorS<DString>& list, int max_words = -1,
                            bool empty_words = false, int cp = 0) const;
    // The same, but each word made at a separator ends with that separator.
    bool Separa_En_Palabras_Y_Mantiene(const char* separators, VectorS<DString>& list, int max_words = -1,
                                       bool empty_words = false, int cp = 0) const;
    // Empty words kept when empty_switch is non-zero; leading and trailing spaces removed from every word.
    bool Separa_En_Palabras_SinEspacios(const char* separators, VectorS<DString>& list, int max_words,
                                        int empty_switch) const;

protected:
    char* str = nullptr;
};

// Owning 8-bit text with its code page and float decimals. The text pointer points just after an
// 8-byte header (capacity 32-bit, code page 16-bit, decimals 16-bit) inside one heap block, so a
// DString is one pointer wide. Not synchronised: one thread uses a string at a time.
class DString : public CDString {
public:
    DString() = default;
    DString(const char* s);
    DString(const unsigned char* s) : DString(reinterpret_cast<const char*>(s)) {}
    DString(const CDString& s);
    DString(const DString& s);
    DString(DString&& s) noexcept;
    DString(const char16_t* w);
    ~DString();
    void Deletea();

    // Assignment.
    DString& operator=(const char* s);
    DString& operator=(const unsigned char* s) { return *this = reinterpret_cast<const char*>(s); }
    DString& operator=(const CDString& s);
    DString& operator=(const DString& s);
    DString& operator=(DString&& s) noexcept;
    DString& operator=(const char16_t* w);
    DString& operator=(int v);
    DString& strncpy(const char* s, int n);
    DString& rellena(char ch, int n);
    bool memcpy(const void* data, int n);
    void memcat(int pos, const void* data, int n);
    DString& operator>>(DString& dst);
    DString& operator>>(char& c);
    void Vacia();
    void reset();
    void Empty();

    // Appending.
    DString& operator<<(char c);
    DString& operator<<(unsigned char c) { return *this << static_cast<char>(c); }
    DString& operator<<(const char* s);
    DString& operator<<(const unsigned char* s) { return *this << reinterpret_cast<const char*>(s); }
    DString& operator<<(const CDString& s) { return *this << s.c_str(); }
    DString& operator<<(const DString& s);
    DString& operator<<(const char16_t* w);
    DString& operator<<(char16_t w);
    DString& operator<<(bool v) { return *this << static_cast<int>(v); }
    DString& operator<<(short v) { return *this << static_cast<int>(v); }
    DString& operator<<(int v);
    DString& operator<<(unsigned v) { return *this << static_cast<int>(v); }
    // `long` is 64-bit on this platform; it is appended as a 64-bit value.
    DString& operator<<(long v) { return *this << static_cast<long long>(v); }
    DString& operator<<(unsigned long v) { return *this << static_cast<long long>(v); }
    DString& operator<<(long long v);
    DString& operator<<(unsigned long long v) { return *this << static_cast<long long>(v); }
    DString& operator<<(double v);
    DString& operator<<(float v) { return *this << static_cast<double>(v); }
    DString& operator<<(const TDStringAppendObj& o);
    // Other pointers would silently append as bool.
    DString& operator<<(const void*) = delete;
    template <class T> void operator+=(const T& v) { *this << v; }
    DString& strcatnum(int v) { return *this << v; }
    DString& AddCommaSical(const char* sep = ",");
    DString operator+(const DString& s) const;
    DString operator+(char c) const;
    DString operator+(const char* s) const;

    // Access to the buffer.
    char operator[](int i) const { return CDString::operator[](i); }
    char& operator[](int i); // grows to i + 1; a negative i raises "Error DString n<0"
    char Ultimo_Caracter() const { return CDString::Ultimo_Caracter(); }
    char& Ultimo_Caracter();
    char* pchar(int n, bool terminate = true);
    char* pcharF(int n);
    int32_t& lentot();
    int clentot() const;
    int memsize() const;
    int prec_floatC() const;
    int f_codepageC() const;
    void Set_prec_float(int n);
    DString& SetPrecision_Floats(int n);
    bool is_NULL() const;
    bool CheckValidate() const;

    // Code pages.
    int GetCodepage() const;
    void SetCodepage(int cp);
    void Set_codepage(int cp) { SetCodepage(cp); }
    void SetCodepage(int cp, int target);
    void ChangeCodepage(int cp);
    DString& Lee_Unicode(const char16_t* w, int n = -1);
    DString& Lee_Ansi(const char* s);
    static unsigned char KeyFromUTFToCodepage(char16_t key, int cp);
    bool IsUTF8();
    DString GetNextChar(int i) const;

    using CDString::strstrpos;
    int strstrpos(const char* s, int from, bool word, bool upper, bool plain) const {
        return CDString::strstrpos(s, from, word, upper, plain, GetCodepage());
    }
    DString SubStringBetween(const char* a, const char* b) const;

    // Splitting with this string's own code page (see CDString).
    bool Separa_En_Palabras(const char* separators, VectorS<DString>& list, int max_words = -1,
                            bool empty_words = false) const;
    bool Separa_En_Palabras(const char* separators, VectorS<DString>& list, int max_words, bool empty_words,
                            int cp) const {
        return CDString::Separa_En_Palabras(separators, list, max_words, empty_words, cp);
    }
    bool Separa_En_Palabras_Y_Mantiene(const char* separators, VectorS<DString>& list, int max_words = -1,
                                       bool empty_words = false) const;
    // Passes the code page as the switch: since a code page is never 0, empty words are always kept.
    bool Separa_En_Palabras_SinEspacios(const char* separators, VectorS<DString>& list, int max_words = -1) const;
    bool Separa_En_Palabras_SinEspacios(const char* separators, VectorS<DString>& list, int max_words,
                                        int empty_switch) const {
        return CDString::Separa_En_Palabras_SinEspacios(separators, list, max_words, empty_switch);
    }

    // Editing.
    void Inserta(const char* s, int pos);
    void Elimina(int pos, int n);
    bool Elimina_Caracter(char c);
    int Elimina_Caracter_Todos(char c);
    int Elimina_Caracteres_Todos(const char* set);
    const char* Elimina_Umpersand();
    bool Elimina_Frase(const char* s);
    void Elimina_Ultimo();
    void SkipFirsts(int n);
    void SkipLasts(int n);
    bool SkipStartsWith(const char* s);
    bool MoveThisToStart(const char* s);
    int Sustituye(char c, char d, int from = 0);
    int Sustituye(const char* s, const char* t, bool word = false);
    int Caracter_Final(char c);
    int Caracter_Final_inv(char c);
    int Caracteres_Final(const char* s);
    int Caracteres_Final_inv(const char* s);
    void Reverse(int from = 0, int to = -1);
    DString Mid(int start, int n) const;
    DString Mid2(int start, int end = -1) const;
    DString SubString(int start, int end) const;
    DString SubString(int start) const;
    bool Separa_en_Dos_Por(DString& a, DString& b, char c) const;
    bool Separa_Por_Asignacion(DString& a, DString& b) const { return Separa_en_Dos_Por(a, b, '='); }
    DString GetParam(const char* start, const char* end) const;
    void Lee_Palabra_Space(DString& word);
    void Primera_Letra_Mayusculas();
    void ProperCase();
    void A_Mayusculas(bool all = true);
    void A_Minusculas(bool whole = true);
    bool SimplificaAcentosEnyesEtc(bool strict = false);
    bool Elimina_Caracteres_128();
    bool ExpandeEnyesStrassenEtc();

    // Trimming and framing.
    void Saca_Espacios_AntesDespues();
    void Saca_EspaciosTabs_AntesDespues();
    void Trim() { Saca_EspaciosTabs_AntesDespues(); }
    void TrimLeft();
    void Saca_Returns_AntesDespues();
    void Saca_Returns();
    void Saca_Espacios_Duplicados();
    bool Saca_Comillas(char q = '"');
    void Pon_Comillas(char q = '"');
    bool Saca_Corchetes();
    bool Saca_Parententesis();
    bool Saca_Comillas_MayorMenor();

    // Record on a runtime stream: 16-bit length, the bytes, a line feed.
    bool Grava(FILE* stream) const;
    bool Lee(FILE* stream, int max);
    // With the program's file class: reads when the file is open for reading, else writes; both
    // return the file position at which the string starts.
    int64_t Serialize(TFicheroZVK& file);
    int64_t Read(TFicheroZVK& file);

    // Formatting (see string_format.h for the free functions).
    int Dsprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Dsnprintf(const char* format, ...);
    void Format(const char* sep, int group);
    // Text = the present items of the list joined with sep ("," when sep is empty).
    DString& VectorToString(const VectorS<DString>& list, DString sep);
    DString& itoa(int v);
    DString& Print_Float_Cifras(double x, int figures);
    DString& Print_Float_NoZeros(double x);

    // Number text out of the string.
    DString& operator>>(short& v);
    DString& operator>>(int& v);
    DString& operator>>(uint32_t& v);
    DString& operator>>(bool& v);
    DString& operator>>(float& v);
    DString& operator>>(double& v);

    // Hexadecimal, field and URL encodings.
    DString& PasaHex(int n = -1);
    DString PasaHexL(int n = -1) const;
    bool SacaHex(int& count);
    int Padding(char fill, int block);
    void CodificaComasRet();
    void DescodificaComasRet();
    void Codifica_String_url(bool reserved, bool subdelims);
    void URLEncode();
    void URLDecode();
    DString GetUrlParam(const char* marker) const;
    bool Select_Body_url();

    static int GetDefaultCodepage() { return GetProgramDefaultCodepage(); }

private:
    friend class TPoolDString;
    friend class TreeArena; // places the texts of a tree it reads in its own blocks
    void Incre_A(int n, bool generous);
    void AppendBytes(const char* s, int n);
    void SetLength(int n);
};

// Pattern prepared for repeated searches. The pattern text is not copied: the caller keeps it alive.
// The search answers the first match, as a Boyer-Moore scan does; it is the C library's memmem, whose
// vectorised scan runs several times faster than a byte loop over skip tables.
class BMString {
public:
    BMString() = default;
    explicit BMString(const char* pattern) { Init(pattern); }
    void Init(const char* pattern);
    // First position of the pattern in the n bytes of text; -1 when absent or the pattern is empty.
    int Search(const char* text, int n) const;
    int Length() const { return len; }

private:
    int32_t len = 0;
    const char* pattern = nullptr;
};
