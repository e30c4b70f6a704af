// TJsonItem, the engine's JSON reader and writer: a tree of value nodes parsed from a text, read by member
// name and array position, built up member by member and printed back as compact text. The track upload
// and its provider list use it; any thread (one tree per thread at a time).
#pragma once

#include <cstdint>
#include <string>

#include "base/dstring.h"

class TJsonItem {
public:
    enum : int { kFalse = 0, kTrue = 1, kNull = 2, kNumber = 3, kString = 4, kArray = 5, kObject = 6 };
    // Arrays and objects nested deeper than this fail to parse (the parser recurses once per level).
    static constexpr int kMaxProfundidad = 256;

    TJsonItem() = default;
    // Frees the whole tree below and after this node (its children and its following siblings).
    ~TJsonItem();
    TJsonItem(const TJsonItem&) = delete;
    TJsonItem& operator=(const TJsonItem&) = delete;

    // ---- Reading
    // Parses text into this fresh node; leading white space skipped, text after the first value ignored.
    bool Parse(const DString& text);
    bool Parse(const char* text, size_t length);
    // The member of this object whose name equals name ignoring ASCII letter case; the first when names
    // repeat; null when this is no object or no member matches.
    TJsonItem* GetObjectItem(const char* name) const;
    // The member's text (empty for a member that is no string); null when absent.
    const char* GetString(const char* name) const;
    int32_t GetInt(const char* name) const;
    int64_t GetInt64(const char* name) const;
    double GetDouble(const char* name) const;
    bool GetBool(const char* name) const;
    // Children of an array; 0 for every other type (objects included).
    int GetArraySize() const;
    // The child at index of an array (a negative index gives the first); null past the end or for others.
    TJsonItem* GetArrayItem(int index) const;
    const char* GetValueString() const { return texto.c_str(); }

    int Tipo() const { return tipo; }
    const char* Nombre() const { return nombre.c_str(); }
    int32_t ValorInt() const { return valor_int; }
    double ValorDouble() const { return valor_double; }
    TJsonItem* Hijo() const { return hijo; }
    TJsonItem* Siguiente() const { return siguiente; }

    // ---- Building (new nodes are owned by the caller until attached)
    static TJsonItem* CreateNull();
    static TJsonItem* CreateTrue();
    static TJsonItem* CreateArray();
    static TJsonItem* CreateObject();
    static TJsonItem* CreateNumber(double v);
    static TJsonItem* CreateString(const char* s);
    static TJsonItem* CreateIntArray(const int* valores, int n);
    // Appends item at the end of the children (arrays and objects); false, item not attached, otherwise.
    bool AddItemToArray(TJsonItem* item);
    // On an object: names item and appends it; false, item not attached, otherwise.
    bool AddItemToObject(const char* name, TJsonItem* item);
    bool AddNullToObject(const char* name);
    bool AddTrueToObject(const char* name);
    bool AddNumberToObject(const char* name, double v);
    bool AddStringToObject(const char* name, const char* s);
    // Destroys the children and the following siblings; type and texts stay.
    void Clear();

    // ---- Writing
    // The tree as compact JSON (no white space), replacing text's content.
    bool Print(DString& text) const;
    void Print(std::string& out) const;

private:
    int tipo = kFalse;
    TJsonItem* siguiente = nullptr;
    TJsonItem* anterior = nullptr;
    TJsonItem* hijo = nullptr;
    TJsonItem* ultimo = nullptr; // the last child, for appending in constant time
    std::string texto;
    int32_t valor_int = 0;
    int64_t valor_int64 = 0;
    double valor_double = 0.0;
    std::string nombre;

    friend class TJsonParser;
    void Anyade_Hijo(TJsonItem* item);
};
