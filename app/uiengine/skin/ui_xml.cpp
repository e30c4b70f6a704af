// The UI engine's XML tree (see ui_xml.h).
#include "app/uiengine/skin/ui_xml.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/tree_arena.h"

namespace {

// Pages from this size on are read into a tree arena: their trees take a few hundred kilobytes in
// thousands of small blocks. Smaller texts keep to the heap, so that a small tree kept for long holds
// no arena chunk.
constexpr int kArenaText = 32 * 1024;

void* NewBlock(size_t bytes, size_t alignment) {
    if (TreeArena* arena = TreeArena::Current())
        if (void* p = arena->Allocate(bytes, alignment)) return p;
    return ::operator new(bytes);
}

void FreeBlock(void* p, size_t bytes) {
    if (TreeArena::Contains(p))
        TreeArena::Release(p, bytes);
    else
        ::operator delete(p, bytes);
}

// Gives the n bytes at text to s, which has no buffer yet, in a block of the reading's arena; false
// when there is no arena or no block.
bool InArena(DString& s, const char* text, int n) {
    TreeArena* arena = TreeArena::Current();
    return arena && s.clentot() == 0 && arena->AsignaTexto(s, text, n);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Slots a node's attribute and child lists grow by.
constexpr int kListStep = 10;

// Makes the run text[from, to) the text of s.
void SetRun(DString& s, const char* text, int from, int to) {
    const int n = to - from;
    if (n <= 0) {
        s.Vacia();
        return;
    }
    if (InArena(s, text + from, n)) return;
    char* out = s.pcharF(n + 1);
    std::memcpy(out, text + from, static_cast<size_t>(n));
    out[n] = 0;
}

// Makes the attribute value text[from, to) the text of s, with "&lt;" and "&gt;" decoded.
void SetValue(DString& s, const char* text, int from, int to) {
    const int n = to - from;
    if (n <= 0) {
        s.Vacia();
        return;
    }
    const char* in = text + from;
    if (!std::memchr(in, '&', static_cast<size_t>(n))) {
        SetRun(s, text, from, to);
        return;
    }
    // Decoding only shortens: the references are replaced in a copy of the raw value, front to back.
    SetRun(s, text, from, to);
    in = s.c_str();
    char* out = s.pcharF(n + 1);
    int w = 0;
    for (int i = 0; i < n; ++i) {
        if (in[i] == '&' && i + 3 < n && in[i + 2] == 't' && in[i + 3] == ';' &&
            (in[i + 1] == 'l' || in[i + 1] == 'g')) {
            out[w++] = in[i + 1] == 'l' ? '<' : '>';
            i += 3;
        } else {
            out[w++] = in[i];
        }
    }
    out[w] = 0;
}

// Whether the run text[from, to) spells s exactly.
bool RunIs(const char* text, int from, int to, const DString& s) {
    const int n = to > from ? to - from : 0;
    return n == s.strlen() && (n == 0 || std::memcmp(text + from, s.c_str(), static_cast<size_t>(n)) == 0);
}

} // namespace

// The lists get their slots on the first insertion: most nodes of a page have no children, many no
// attributes.
TPDAUIEngineXml::TPDAUIEngineXml() : attributes(0, kListStep), children(0, kListStep) {}
TPDAUIEngineXml::~TPDAUIEngineXml() = default;

void* TPDAUIEngineXml::operator new(size_t bytes) {
    return NewBlock(bytes, alignof(TPDAUIEngineXml));
}

void TPDAUIEngineXml::operator delete(void* p, size_t bytes) {
    FreeBlock(p, bytes);
}

void* TPDAUIEngineXml::TAttribute::operator new(size_t bytes) {
    return NewBlock(bytes, alignof(TAttribute));
}

void TPDAUIEngineXml::TAttribute::operator delete(void* p, size_t bytes) {
    FreeBlock(p, bytes);
}

bool TPDAUIEngineXml::Parse(char* text) {
    if (!text) return false;
    const int length = static_cast<int>(std::strlen(text));
    bool blanking = false;
    for (int i = 1; i < length; ++i) {
        if (!blanking && (text[i] == '!' || text[i] == '?') && text[i - 1] == '<') {
            text[i - 1] = ' ';
            blanking = true;
        }
        if (blanking) {
            const bool end = text[i] == '>';
            text[i] = ' ';
            if (end) blanking = false;
        } else if (text[i] == '\t') {
            text[i] = ' ';
        }
    }
    if (length > 0 && text[0] == '\t') text[0] = ' ';
    int position = 0;
    while (position < length && text[position] != '<')
        ++position;
    TreeArena arena;
    TreeArena::Scope inArena(length >= kArenaText ? &arena : nullptr);
    return ParseElement(text, position, length, 0);
}

bool TPDAUIEngineXml::ParseElement(char* text, int& position, int length, int depth) {
    if (depth > kMaxDepth) {
        tooDeep = true;
        return false;
    }
    int& p = position;
    if (p < 0 || p >= length || text[p] != '<') return false;
    ++p;
    const int nameStart = p;
    while (p < length && text[p] != ' ' && text[p] != '/' && text[p] != '>' && !IsBlank(text[p]))
        ++p;
    SetRun(name, text, nameStart, p);

    while (p < length && text[p] != '>' && text[p] != '/') {
        while (p < length && IsBlank(text[p]))
            ++p;
        if (p < length && text[p] != '>' && text[p] != '/') {
            const int attrStart = p;
            while (p < length && text[p] != '=' && text[p] != '>' && text[p] != '/')
                ++p;
            int attrEnd = p;
            // The stopping character, blanks, then the opening quote whatever it is.
            if (p < length) ++p;
            while (p < length && (text[p] == ' ' || text[p] == '\n' || text[p] == '\r'))
                ++p;
            if (p < length) ++p;
            const int valueStart = p;
            while (p < length && text[p] != '"')
                ++p;
            const int valueEnd = p;
            int a = attrStart;
            while (a < attrEnd && (text[a] == ' ' || text[a] == '\t'))
                ++a;
            while (attrEnd > a && (text[attrEnd - 1] == ' ' || text[attrEnd - 1] == '\t'))
                --attrEnd;
            auto* attribute = new TAttribute;
            attributes.Inserta(attribute);
            SetRun(attribute->name, text, a, attrEnd);
            SetValue(attribute->value, text, valueStart, valueEnd);
        }
        if (p >= length || text[p] == '>') break;
        ++p; // the closing quote, or a '/'
        if (p < length && text[p] == '>') break;
    }

    while (p < length && text[p] != '>')
        ++p;
    if (p < length && p > 0 && text[p - 1] == '/') return true;

    ++p;
    // A first text run waits here until something follows it: alone, it becomes the value without
    // passing through a "#text" child.
    int firstRunStart = -1;
    int firstRunEnd = -1;
    auto keepFirstRun = [&] {
        if (firstRunStart < 0) return;
        auto* run = new TPDAUIEngineXml;
        AppendChild(run);
        SetRun(run->name, "#text", 0, 5);
        SetRun(run->value, text, firstRunStart, firstRunEnd);
        firstRunStart = -1;
    };
    while (p < length) {
        if (text[p] == '<' && p + 1 < length && text[p + 1] == '/') {
            const int endStart = p + 2;
            int q = endStart;
            while (q < length && text[q] != '>')
                ++q;
            // An end tag may have blanks before its ">" ("</page >").
            int nameEnd = q;
            while (nameEnd > endStart && IsBlank(text[nameEnd - 1]))
                --nameEnd;
            if (!RunIs(text, endStart, nameEnd, name)) {
                keepFirstRun();
                p = q;
                return false;
            }
            p = q;
            break;
        }
        if (text[p] == '<') {
            auto* child = new TPDAUIEngineXml;
            if (child->ParseElement(text, p, length, depth + 1)) {
                keepFirstRun();
                AppendChild(child);
                ++p;
            } else {
                const bool deep = child->tooDeep;
                delete child;
                if (deep) {
                    keepFirstRun();
                    // Give up on the whole text rather than re-reading the same deep run at every level.
                    tooDeep = true;
                    return false;
                }
            }
            continue;
        }
        const int runStart = p;
        bool content = false;
        while (p < length && text[p] != '<') {
            if (!IsBlank(text[p])) content = true;
            ++p;
        }
        if (content) {
            if (children.Count() == 0 && firstRunStart < 0) {
                firstRunStart = runStart;
                firstRunEnd = p;
            } else {
                keepFirstRun();
                auto* run = new TPDAUIEngineXml;
                AppendChild(run);
                SetRun(run->name, "#text", 0, 5);
                SetRun(run->value, text, runStart, p);
            }
        }
    }

    if (firstRunStart >= 0) {
        SetRun(value, text, firstRunStart, firstRunEnd);
    } else if (children.Count() == 1 && children[0]->name == "#text") {
        value.Swap(children[0]->value);
        children.Elimina(0);
    }
    return true;
}

void TPDAUIEngineXml::AppendChild(TPDAUIEngineXml* child) {
    child->parent = this;
    // The list grows by a fixed step; doubling its room at each power of two keeps a parent of very
    // many children (a long key file, a big list page) from copying its slots again on every step.
    const int n = children.Count();
    if (n >= 64 && (n & (n - 1)) == 0) children.Reserve(2 * n);
    children.Inserta(child);
}

const TPDAUIEngineXml::TAttribute* TPDAUIEngineXml::Find(const char* attributeName) const {
    const size_t n = std::strlen(attributeName);
    for (int i = 0; i < attributes.Count(); ++i) {
        const TAttribute* a = attributes[i];
        if (std::strncmp(a->name.c_str(), attributeName, n) == 0) return a;
    }
    return nullptr;
}

TPDAUIEngineXml::TAttribute* TPDAUIEngineXml::GetAttributeAt(int index) const {
    if (index < 0 || index >= attributes.Count()) return nullptr;
    return attributes[index];
}

DString TPDAUIEngineXml::GetAttribute(const char* attributeName, const char* defaultValue) const {
    const TAttribute* a = Find(attributeName);
    return a ? a->value : DString(defaultValue);
}

int TPDAUIEngineXml::GetAttributeNumber(const char* attributeName, int defaultValue, float factor) const {
    const TAttribute* a = Find(attributeName);
    if (!a || a->value.IsEmpty()) return static_cast<int>(defaultValue * factor);
    const long n = std::strtol(a->value.c_str(), nullptr, 10);
    return static_cast<int>(static_cast<float>(n) * factor);
}

float TPDAUIEngineXml::GetAttributeFloat(const char* attributeName, float defaultValue) const {
    const TAttribute* a = Find(attributeName);
    if (!a || a->value.IsEmpty()) return defaultValue;
    return std::strtof(a->value.c_str(), nullptr);
}

bool TPDAUIEngineXml::GetAttributeBool(const char* attributeName, bool defaultValue) const {
    const TAttribute* a = Find(attributeName);
    if (!a || a->value.IsEmpty()) return defaultValue;
    return a->value == "True" || a->value == "true";
}

bool TPDAUIEngineXml::HasAttribute(const char* attributeName) const {
    return Find(attributeName) != nullptr;
}

void TPDAUIEngineXml::SetAttribute(const char* attributeName, const char* newValue) {
    if (auto* a = const_cast<TAttribute*>(Find(attributeName))) {
        a->value = newValue;
        return;
    }
    AddAttribute(attributeName, newValue);
}

void TPDAUIEngineXml::AddAttribute(const char* attributeName, const char* newValue) {
    auto* a = new TAttribute;
    a->name = attributeName;
    a->value = newValue;
    attributes.Inserta(a);
}

void TPDAUIEngineXml::CollectAttributeNames(VectorS<DString>& names) const {
    for (int i = 0; i < attributes.Count(); ++i)
        names.Inserta(&attributes[i]->name);
}

TPDAUIEngineXml* TPDAUIEngineXml::FindChild(const char* childName) const {
    for (int i = 0; i < children.Count(); ++i)
        if (children[i]->name == childName) return children[i];
    return nullptr;
}

void TPDAUIEngineXml::FindChildren(const char* childName, VectorP<TPDAUIEngineXml>& found) const {
    for (int i = 0; i < children.Count(); ++i)
        if (children[i]->name == childName) found.Inserta(children[i]);
}

void TPDAUIEngineXml::FindDescendants(const char* childName, VectorP<TPDAUIEngineXml>& found) const {
    for (int i = 0; i < children.Count(); ++i) {
        if (children[i]->name == childName) found.Inserta(children[i]);
        children[i]->FindDescendants(childName, found);
    }
}

DString TPDAUIEngineXml::GetChildAttribute(const char* childName, const char* attributeName,
                                           const char* defaultValue) const {
    const TPDAUIEngineXml* child = FindChild(childName);
    return child ? child->GetAttribute(attributeName, defaultValue) : DString(defaultValue);
}

DString TPDAUIEngineXml::ToString(int depth) const {
    std::string out;
    WriteTo(out, depth);
    return DString(out.c_str());
}

void TPDAUIEngineXml::WriteTo(std::string& out, int depth) const {
    const std::string indent(static_cast<size_t>(depth) * 4, ' ');
    out += indent;
    out += '<';
    out += name.c_str();
    for (int i = 0; i < attributes.Count(); ++i) {
        const char* n = attributes[i]->name.c_str();
        const TAttribute* a = Find(n);
        out += ' ';
        out += n;
        out += "=\"";
        out += a ? a->value.c_str() : "";
        out += '"';
    }
    if (children.Count() > 0) {
        out += ">\n";
        for (int i = 0; i < children.Count(); ++i)
            children[i]->WriteTo(out, depth + 1);
    } else if (!value.IsEmpty()) {
        out += ">\n";
        out += indent;
        out += "    ";
        out += value.c_str();
        out += '\n';
    } else {
        out += "/>\n";
        return;
    }
    out += indent;
    out += "</";
    out += name.c_str();
    out += ">\n";
}

void TPDAUIEngineXml::MergeFrom(const TPDAUIEngineXml& other) {
    for (int i = 0; i < other.attributes.Count(); ++i) {
        const char* n = other.attributes[i]->name.c_str();
        const TAttribute* a = other.Find(n);
        SetAttribute(n, a ? a->value.c_str() : "");
    }
    for (int i = 0; i < other.children.Count(); ++i) {
        auto* copy = new TPDAUIEngineXml;
        copy->name = other.children[i]->name;
        AppendChild(copy);
        copy->MergeFrom(*other.children[i]);
    }
}
