// Splitting texts into words (CDString::Separa_En_Palabras and TPalabrasStr), the string buffer pool
// and the parameter list.
#include "base/word_list.h"

#include <cstdlib>
#include <cstring>

#include "base/buffered_file.h"
#include "base/dstring_internal.h"

using namespace dstring_detail;

namespace {

// The test on c is needed because strchr also finds the terminating zero of the separator string.
bool IsSeparator(const char* separators, char c) {
    return c && std::strchr(separators, c) != nullptr;
}

// The splitting walk shared by the two list forms; keep_separator ends each word made at a
// separator with that separator.
void SplitWords(const CDString& text, const char* separators, VectorS<DString>& list, int m, bool e, int cp,
                bool keep_separator) {
    list.Vacia();
    if (!separators) separators = "";
    const char* s = text.c_str();
    const int n = text.strlen();
    auto add = [&](int from, int len) {
        DString w;
        w.strncpy(s + from, len);
        w.SetCodepage(cp);
        // The list's own step is fixed (often 16): a line of many thousand words doubles the room
        // instead, so that splitting stays linear in the length of the text.
        if (list.Count() >= list.Capacity()) list.Reserve(list.Capacity() * 2 + 16);
        list.Inserta(&w);
    };
    int start = 0;
    bool quoted = false;
    for (int i = 0; i < n; ++i) {
        char c = s[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || !(m < 0 || list.Count() < m) || !IsSeparator(separators, c)) continue;
        if (i == 0 && !e) continue; // a separator in the first position stays in the first word
        int len = i - start;
        if (len > 0 || e) add(start, keep_separator ? len + 1 : len);
        start = i + 1;
    }
    // A text that ends in a separator gets no empty last word, even with e true: "a," gives just
    // "a".
    if (start >= n) return;
    if (m < 0 || list.Count() < m || list.Count() == 0) {
        add(start, n - start);
    } else if (list.Count() > 0) {
        // The limit is reached: the rest, with the separator before it, joins the last word.
        DString* last = list[list.Count() - 1 + list.Base()];
        // For "1,2,3,4" with m 2 the words so far are "1" and "2" and start is 4; copying from 3
        // brings the comma along, so the last word becomes "2,3,4".
        int from = start > 0 ? start - 1 : 0;
        if (keep_separator && start > 0) from = start; // the separator is already in the word
        *last << DString().strncpy(s + from, n - from);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Splitting into new strings

bool CDString::Separa_En_Palabras(const char* separators, VectorS<DString>& list, int max_words, bool empty_words,
                                  int cp) const {
    SplitWords(*this, separators, list, max_words, empty_words, cp, false);
    return true;
}

bool CDString::Separa_En_Palabras_Y_Mantiene(const char* separators, VectorS<DString>& list, int max_words,
                                             bool empty_words, int cp) const {
    SplitWords(*this, separators, list, max_words, empty_words, cp, true);
    return true;
}

// Trimming comes after splitting, so a word made only of spaces ends up empty but stays in the
// list, even when empty_switch is 0.
bool CDString::Separa_En_Palabras_SinEspacios(const char* separators, VectorS<DString>& list, int max_words,
                                              int empty_switch) const {
    Separa_En_Palabras(separators, list, max_words, empty_switch != 0, 0);
    for (int i = 0; i < list.Count(); ++i) {
        DString* w = list[i + list.Base()];
        if (w) w->Saca_Espacios_AntesDespues();
    }
    return true;
}

bool DString::Separa_En_Palabras(const char* separators, VectorS<DString>& list, int max_words,
                                 bool empty_words) const {
    return CDString::Separa_En_Palabras(separators, list, max_words, empty_words, GetCodepage());
}

bool DString::Separa_En_Palabras_Y_Mantiene(const char* separators, VectorS<DString>& list, int max_words,
                                            bool empty_words) const {
    return CDString::Separa_En_Palabras_Y_Mantiene(separators, list, max_words, empty_words, GetCodepage());
}

bool DString::Separa_En_Palabras_SinEspacios(const char* separators, VectorS<DString>& list, int max_words) const {
    return CDString::Separa_En_Palabras_SinEspacios(separators, list, max_words, GetCodepage());
}

int CDString::LeeArrayInts(const char* separators, int* out, int n) const {
    if (n <= 0 || !out) return 0;
    VectorS<DString> words;
    // Passing n as the limit caps the list at n words. Any surplus text is joined to the last
    // word, where atoi meets it after that word's own number.
    Separa_En_Palabras_SinEspacios(separators, words, n, 0);
    int count = words.Count();
    if (count > n) count = n;
    for (int i = 0; i < count; ++i)
        out[i] = words[i + words.Base()]->atoi();
    return count;
}

// Joins into a separate string and assigns at the end, so this string's old text stays intact
// while the items are read. Empty slots are skipped without leaving a doubled separator, and a
// null sep becomes a comma.
DString& DString::VectorToString(const VectorS<DString>& list, DString sep) {
    if (sep.is_null()) sep = ",";
    DString out;
    bool first = true;
    for (int i = 0; i < list.Count(); ++i) {
        if (!list.Existe(i + list.Base())) continue;
        const DString* item = list[i + list.Base()];
        if (!first) out << sep.c_str();
        out << item->c_str();
        first = false;
    }
    // Read before the assignment replaces the contents, then written back into the header of the
    // resulting buffer.
    int cp = f_codepageC();
    *this = out.c_str();
    if (str && cp) Wr16(str + kOffCodepage, cp);
    return *this;
}

// ---------------------------------------------------------------------------------------------------
// TPalabrasStr

int TPalabrasStr::Lee(DString& text, const char* separators, int max_words, bool empty_words) {
    // Splits in place: the word pointers lead into the text's own buffer, so the text must outlive
    // them and stay unchanged while they are used. Its separators are overwritten with zeros.
    if (!separators) separators = "";
    char* s = text.pcharF(text.strlen() + 1);
    // Measured before any zero is written, since strlen would afterwards stop at the first word.
    // Both passes rely on this length.
    const int n = static_cast<int>(std::strlen(s));
    count = 0;

    // First pass: separators become zeros, counting the words they start.
    int words = 1;
    bool prev_sep = false;
    for (int i = 0; i < n; ++i) {
        // Stopping here leaves the later separators in place, so the last word keeps the rest:
        // "a,b,c" with a limit of 2 gives "a" and "b,c".
        if (max_words > 0 && words >= max_words) break;
        if (!IsSeparator(separators, s[i])) {
            prev_sep = false;
            continue;
        }
        s[i] = 0;
        // The total is an upper bound that sizes the pointer array. For ",a" without empty words
        // it is 2, though the second pass stores one word.
        if (empty_words || !prev_sep) ++words;
        prev_sep = true;
    }

    heap_words.reset();
    if (words > kInlineWords) heap_words = std::make_unique<char*[]>(static_cast<size_t>(words));
    char** out = heap_words ? heap_words.get() : inline_words;

    // Second pass: the word starts.
    int i = 0;
    if (!empty_words)
        while (i < n && s[i] == 0)
            ++i;
    if (i >= n && !empty_words) return count; // nothing but separators
    out[count++] = s + i;
    for (++i; i < n && count < words; ++i) {
        // A word starts only right after a zero. In "a,,b" index 2 follows one but is itself zero,
        // so it counts only as an empty word; index 3 starts "b".
        if (s[i - 1] != 0) continue;
        if (!empty_words && s[i] == 0) continue;
        out[count++] = s + i;
    }
    return count;
}

void TPalabrasStr::Vacia() {
    count = 0;
    heap_words.reset();
}

// ---------------------------------------------------------------------------------------------------
// TPoolDString

TPoolDString& TPoolDString::Global() {
    static TPoolDString pool;
    return pool;
}

TPoolDString::~TPoolDString() {
    Vacia();
}

void TPoolDString::Crea() {
    TCriticalSectionZVKEntra guard(&lock);
    count = 0;
}

// Only character buffers are pooled; the DString object is new each time and belongs to the caller
// until passed to Devuelve. A reused buffer is cut to an empty text first.
DString* TPoolDString::Obten() {
    auto* s = new DString();
    TCriticalSectionZVKEntra guard(&lock);
    if (count > 0) {
        s->str = slots[--count];
        slots[count] = nullptr;
        s->str[0] = 0;
    }
    return s;
}

void TPoolDString::Devuelve(DString* s) {
    if (!s) return;
    {
        TCriticalSectionZVKEntra guard(&lock);
        // Buffers above kMaxCapacity, or arriving when the pool is full, are not kept and go with
        // the string, which bounds the memory the pool holds.
        if (s->str && s->clentot() <= kMaxCapacity && count < kMaxBuffers) {
            slots[count++] = s->str;
            // Detached so that the delete below can't free a buffer the pool now owns.
            s->str = nullptr;
        }
    }
    delete s;
}

void TPoolDString::Vacia() {
    TCriticalSectionZVKEntra guard(&lock);
    for (int i = 0; i < count; ++i) {
        DString buffer; // frees the block as its string would, wherever the block came from
        buffer.str = slots[i];
        slots[i] = nullptr;
    }
    count = 0;
}

// The number can be out of date as soon as the lock is released, if other threads use the pool.
int TPoolDString::Numero() {
    TCriticalSectionZVKEntra guard(&lock);
    return count;
}

// ---------------------------------------------------------------------------------------------------
// TListaParametros

void TListaParametros::Lee(const DString& text, const char* line_separators, char assign) {
    asignacion = assign;
    Vacia();
    if (!line_separators) line_separators = "\r\n";
    VectorS<DString> lines;
    text.Separa_En_Palabras(line_separators, lines, -1, false);
    for (int i = 0; i < lines.Count(); ++i) {
        const DString* line = lines[i + lines.Base()];
        DString name, value;
        if (!line->Separa_en_Dos_Por(name, value, assign)) continue;
        name.Saca_EspaciosTabs_AntesDespues();
        if (name.is_null()) continue;
        Inserta(new TItemDicc(name, value));
    }
}

// Searches from the front, so the first of several entries with an equal name is the one returned.
// An unknown name gives a default-constructed string.
DString TListaParametros::Valor(const char* name) const {
    for (int i = 0; i < Count(); ++i) {
        if (!Existe(i + Base())) continue;
        const TItemDicc* item = (*this)[i + Base()];
        if (item->nombre == name) return item->valor;
    }
    return DString();
}

bool TListaParametros::LeeFichero(const char* file_name, DString* error) {
    DString text;
    // Both failure tests come before Lee, so a file that can't be read or gives a null text leaves
    // the current parameters untouched. In the second case this method itself puts nothing in
    // error.
    if (!TFicheroZVK::LeeTodoAString(TStringNomFitx(file_name), text, error)) return false;
    if (text.is_null()) return false;
    Lee(text, "\r\n", '=');
    return true;
}
