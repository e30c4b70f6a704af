// DUString: the engine's owning UTF-16 text, for system calls, the clipboard and text drawing, with the
// visual reordering that right-to-left texts need before a left-to-right renderer draws them.
#pragma once

#include <cstdint>

class DString;

// Owning, zero-terminated UTF-16 text (surrogate pairs count as two units); no text is the empty text.
// Converts from and to DString through the code page service. Not synchronised: one thread uses an
// object at a time.
class DUString {
public:
    DUString() = default;
    // n below 1: no text; else room for n + 10 units and an empty text.
    explicit DUString(int n);
    // s of length n (n < 0: up to its zero) in code page cp (0: the program default; 1200: s is UTF-16).
    DUString(const char* s, int n, int cp);
    DUString(const char16_t* w) { Set(w); }
    DUString(const DUString& w) { Set(w.text); }
    DUString(DUString&& w) noexcept;
    ~DUString();

    void Set(const char16_t* w);
    void Set(const char* s, int n, int cp);
    // Converted from the program default code page.
    DUString& operator=(const char* s);
    DUString& operator=(const DUString& w);
    DUString& operator=(DUString&& w) noexcept;
    // New DString in the program default code page.
    operator DString() const;

    static int wcslen(const char16_t* w);
    int strlen() const { return text ? wcslen(text) : 0; }
    int SizeBytes() const { return (strlen() + 1) * 2; }
    int Capacity() const { return capacity; }
    // The text, or a shared empty text when there is none.
    const char16_t* c_str() const;
    // Copies the text with its terminator into out (room for SizeBytes()).
    void to_UTF16(char16_t* out) const;

    // An index outside 0..capacity - 1, or no text, raises the text "Error DUString".
    char16_t operator[](int i) const;
    char16_t& operator[](int i);

    // Positions in units; -1 when absent.
    int strchr(int from, char16_t c) const;
    int IndexOf(char16_t c, int from = 0) const;
    int strchr_inv(int from, char16_t c) const;

    DUString& operator<<(const char16_t* w);
    DUString& operator<<(const DUString& w) { return *this << w.text; }
    // Converted from the string's own code page.
    DUString& operator<<(const DString& s);
    DUString& operator<<(int v);

    // Units a to b inclusive, clipped to the text.
    DUString SubString(int a, int b) const;
    // Inserts w at i; nothing when i is outside the text (i equal to the length appends).
    void Inserta(const char16_t* w, int i);
    void insertAt(int i, char16_t c);
    // Removes n units at i; when i + n reaches the length the text is cut at i.
    void Elimina(int i, int n);
    // Reverses the units a to b (b below 0 or past the end: the last unit); answers the length.
    int Reverse(int a, int b);

    // Visual order of a right-to-left text for a left-to-right renderer: the whole text, or the units
    // a to b (one line of a multi-line text).
    void ReverseFrase();
    void ReverseFrase(int a, int b);
    // Reverses the Hebrew runs of a left-to-right text.
    void HebrewizeTextWhenLeftToRight();

private:
    void Incre_A(int n);
    void Libera();

    char16_t* text = nullptr;
    int32_t capacity = 0;
};
