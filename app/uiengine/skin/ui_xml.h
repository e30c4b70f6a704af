// TPDAUIEngineXml: the small, lenient XML tree the UI engine reads its own texts into (skin descriptions,
// pages, user controls, themes, the key file). One class is node, reader and writer: no namespaces, only
// the entities "&lt;" and "&gt;" (and those in attribute values alone), no validation.
//
// Attribute lookups by name match by prefix: the first attribute whose name begins with the requested name
// answers (with key2 listed before key, "key" finds key2). Child searches compare whole names.
//
// The reader stops at kMaxDepth nested elements and fails that parse, so a crafted file cannot exhaust the
// stack. All texts are 8-bit and are not converted.
#pragma once

#include <cstddef>
#include <string>

#include "base/dstring.h"
#include "base/vectors.h"

class TPDAUIEngineXml {
public:
    struct TAttribute {
        DString name;
        DString value;

        // Attributes read from a large page come from the reading's tree arena (base/tree_arena.h),
        // others from the heap; delete frees either.
        static void* operator new(size_t bytes);
        static void operator delete(void* p, size_t bytes);
    };

    // Deepest element nesting the reader accepts.
    static constexpr int kMaxDepth = 1000;

    TPDAUIEngineXml();
    ~TPDAUIEngineXml();
    TPDAUIEngineXml(const TPDAUIEngineXml&) = delete;
    TPDAUIEngineXml& operator=(const TPDAUIEngineXml&) = delete;

    // Nodes read from a large page come from the reading's tree arena with their texts
    // (base/tree_arena.h), others from the heap; delete frees either, from any thread.
    static void* operator new(size_t bytes);
    static void operator delete(void* p, size_t bytes);

    // Reads the first element of a writable zero-terminated text, which is changed in place (declarations,
    // comments and tabs become spaces). False when there is no element or the first element is broken.
    bool Parse(char* text);
    // Reads the element starting at text[position]; position is left on its last character.
    bool ParseElement(char* text, int& position, int length, int depth);

    int GetAttributeCount() const { return attributes.Count(); }
    TAttribute* GetAttributeAt(int index) const;
    DString GetAttribute(const char* name, const char* defaultValue) const;
    int GetAttributeNumber(const char* name, int defaultValue, float factor = 1.0f) const;
    float GetAttributeFloat(const char* name, float defaultValue) const;
    bool GetAttributeBool(const char* name, bool defaultValue) const;
    bool HasAttribute(const char* name) const;
    void SetAttribute(const char* name, const char* value);
    void AddAttribute(const char* name, const char* value);
    void CollectAttributeNames(VectorS<DString>& names) const;

    TPDAUIEngineXml* FindChild(const char* childName) const;
    // The lists must not own their items.
    void FindChildren(const char* childName, VectorP<TPDAUIEngineXml>& found) const;
    void FindDescendants(const char* childName, VectorP<TPDAUIEngineXml>& found) const;
    DString GetChildAttribute(const char* childName, const char* attributeName, const char* defaultValue) const;

    DString ToString(int depth) const;
    void MergeFrom(const TPDAUIEngineXml& other);

    // Appends child (which this node then owns) and makes this node its parent.
    void AppendChild(TPDAUIEngineXml* child);

    DString name;
    VectorP<TAttribute> attributes;
    VectorP<TPDAUIEngineXml> children;
    DString value;
    TPDAUIEngineXml* parent = nullptr;

private:
    bool tooDeep = false; // set when a parse failed on the nesting limit
    void WriteTo(std::string& out, int depth) const;
    const TAttribute* Find(const char* attributeName) const;
};
