// Word lists over DString texts: the in-place word index TPalabrasStr, the global pool of small
// string buffers TPoolDString and the name=value list TListaParametros. Used by data file readers,
// protocol parsers, settings, language files and the XML tree.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/threads.h"
#include "base/vectors.h"

// Splits a DString in place: separators become zeros and the words are pointers into that string's
// buffer, so the string must stay unchanged while the list is used. Allocates nothing for up to 50
// words. Not synchronised.
class TPalabrasStr {
public:
    static constexpr int kInlineWords = 50;

    TPalabrasStr() = default;
    TPalabrasStr(DString& text, const char* separators, int max_words = -1, bool empty_words = false) {
        Lee(text, separators, max_words, empty_words);
    }
    TPalabrasStr(const TPalabrasStr&) = delete;
    TPalabrasStr& operator=(const TPalabrasStr&) = delete;

    // Splits text at any of the separators; max_words > 0 leaves later separators inside the last
    // word. Answers the number of words.
    int Lee(DString& text, const char* separators, int max_words = -1, bool empty_words = false);
    // View of word i (no range check).
    CDString operator[](int i) const { return CDString(Words()[i]); }
    int Numero() const { return count; }
    void Vacia();
    // True while the words are held in the heap array (more than 50 words).
    bool UsaArrayHeap() const { return heap_words != nullptr; }

private:
    char* const* Words() const { return heap_words ? heap_words.get() : inline_words; }

    int32_t count = -1;
    char* inline_words[kInlineWords] = {};
    std::unique_ptr<char*[]> heap_words;
};

// Global pool that recycles DString buffers of at most 256 bytes, last in first out, at most 256 of
// them. Used from any thread; its slots change only under its lock.
class TPoolDString {
public:
    static constexpr int kMaxBuffers = 256;
    static constexpr int kMaxCapacity = 256;

    // The one pool of the process.
    static TPoolDString& Global();

    // Resets the count (the pool is ready as soon as it exists).
    void Crea();
    // A new empty string (delete it through Devuelve); it takes the most recently returned buffer
    // when one is held, keeping the code page and decimals recorded in that buffer.
    DString* Obten();
    // Keeps the string's buffer when it is small and the pool has room, then deletes the string.
    void Devuelve(DString* s);
    // Frees every pooled buffer (engine shutdown). The pool stays usable afterwards.
    void Vacia();
    int Numero();

    TPoolDString() = default;
    ~TPoolDString();
    TPoolDString(const TPoolDString&) = delete;
    TPoolDString& operator=(const TPoolDString&) = delete;

private:
    TCriticalSectionZVK lock;
    int32_t count = 0;
    char* slots[kMaxBuffers] = {};
};

// One name=value item of a parameter list.
class TItemDicc {
public:
    TItemDicc() = default;
    TItemDicc(const DString& n, const DString& v) : nombre(n), valor(v) {}
    DString nombre;
    DString valor;
};

// List of name=value items read from a text or a file; owns its items. Not synchronised.
class TListaParametros : public VectorP<TItemDicc> {
public:
    TListaParametros() : VectorP<TItemDicc>(10, 10, true) {}

    // Empties the list, then adds one item per line "name<assign>value" (lines split at any of the
    // line separators). Lines shorter than 3, without the assignment character, starting with it or
    // with an empty name are skipped. The name is trimmed of spaces and tabs, the value is not.
    void Lee(const DString& text, const char* line_separators = "\r\n", char assign = '=');
    // Value of the first item whose name equals name; empty when there is none.
    DString Valor(const char* name) const;
    // Reads the whole file and parses it with the default separators and '='; false when the file
    // cannot be opened or is empty (the list is then unchanged).
    bool LeeFichero(const char* file_name, DString* error = nullptr);

    char Asignacion() const { return asignacion; }

private:
    char asignacion = '=';
};
