// The engine's one XML reader and writer: the node tree (TItemXML, TItemsGPX), the reader/writer
// options TParserXML with the streaming callbacks for large files, the entity decoder and the
// HTML-to-plain-text cleaner. GPX, KML, TCX, settings models, command files, workspaces, web replies
// and the rich-text converter all go through here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"

class TFicheroZVK;
class TItemXML;
class TMonitorProc;
class TTemps;
class TTempsUTC;
class TTemps64_UTC;

// The child list of a node: owns its nodes. Keeps insertion order; the attributes of a node read
// from a file come first, in reading order.
class TItemsGPX : public VectorP<TItemXML> {
public:
    static constexpr int kCapacidadInicial = 20;
    static constexpr int kCrecimiento = 1000;

    TItemsGPX() : VectorP<TItemXML>(kCapacidadInicial, kCrecimiento, true) {}
    ~TItemsGPX() override;

    // Lists made while a reading builds a tree come from the reading's arena (base/tree_arena.h),
    // others from the heap; delete frees either.
    static void* operator new(size_t bytes);
    static void operator delete(void* p, size_t bytes);

    // Frees the slots past the last child: the reader trims every list it completes (a read track
    // point then holds 4 slots instead of 20). A list past the growth step keeps its slots: doubling
    // leaves it at most one free slot per child.
    void Ajusta();
    // Room for one more child: a trimmed list grows back to the usual start, and past the growth step
    // a list doubles, so that a segment of a million points is not copied a thousand times over.
    void Sitio();
};

// One XML node: element, attribute, text item or declaration. Attributes are child nodes like
// elements; a childless child with `atributo` set is written as an attribute of its parent.
// Owned by its parent's child list (or by whoever made the root); one thread at a time.
class TItemXML {
public:
    explicit TItemXML(const char* nombre = nullptr);
    ~TItemXML();
    TItemXML(const TItemXML&) = delete;
    TItemXML& operator=(const TItemXML&) = delete;

    // Nodes made while a reading builds a tree come from the reading's arena (base/tree_arena.h),
    // with their names and texts, others from the heap; delete frees either, from any thread.
    static void* operator new(size_t bytes);
    static void operator delete(void* p, size_t bytes);

    // Deletes the children, empties name and text, and resets the flags as the constructor sets them.
    void Vacia();

    int Numero_Items() const { return items ? items->Count() : 0; }
    // The child at the index, with the index errors of VectorP::operator[].
    TItemXML& Item(int index) const;
    bool Existe_Item(int index) const { return items && items->Existe(index); }
    // Text of the first child (attribute or element) with exactly this name; empty when none.
    CDString Atributo(const char* nombre) const;
    int Cuenta_Items(const char* nombre) const;
    // Depth-first pre-order search of the subtree, this node first; exact name; null when absent.
    TItemXML* Busca_Item(const char* nombre);
    static TItemXML* Busca_Item(TItemXML* nodo, const char* nombre) {
        return nodo ? nodo->Busca_Item(nombre) : nullptr;
    }

    // Building.
    TItemXML* Nuevo_Item(const char* nombre);
    // The parent owns the node from then on.
    void Anyade_Hijo(TItemXML* hijo);
    // Unless forced, a null or empty value adds nothing. A negative index appends; otherwise the
    // child goes in as VectorP::Inserta places it.
    void Anyade_Item(const char* nombre, const char* valor, bool atributo = true, int index = -1, bool forzar = false);
    void Anyade_Item_Int(const char* nombre, int valor, bool atributo = true, int index = -1);
    void Anyade_Item_Hex(const char* nombre, int valor, bool atributo = true, int index = -1);
    void Anyade_Item_Float(const char* nombre, float valor, int decimales, bool atributo = true);
    void Anyade_Item_Temps(const char* nombre, const TTempsUTC& t, bool atributo = true);
    void Anyade_Item_Temps64(const char* nombre, const TTemps64_UTC& t, bool atributo = true);
    // ISO 8601 text of the first node of that name in the subtree; false when absent or unreadable.
    bool Lee_Temps(const char* nombre, TTemps& t);

    // Deep copy into destino (name, text, attribute and declaration flags, children); destino's old
    // children are deleted.
    void Copia(TItemXML& destino) const;
    // Swaps name, text, the two flags, the children and the user data.
    void Intercambia(TItemXML& otro);
    // Html_A_Texto on the text of every node of the subtree.
    void Limpia_Html();
    // Name and text buffers plus 20 bytes a node, over the subtree.
    int Memoria_Usada() const;

    // (In this order a node takes 32 bytes: a large track holds millions of them.)
    DString nom;                // element or attribute name; empty for text items
    DString valor;              // element text or attribute value, in the program's default code page
    TItemsGPX* items = nullptr; // created on the first insertion, owned
    int32_t user_data = 0;      // what the start-element callback answered (streaming only)
    bool atributo = true;       // a childless node with this flag is written as an attribute
    bool declaracion = false;   // read from a tag opened by "<?"
    bool de_atributo = false;   // made by the reader from an attribute

private:
    TItemsGPX& Hijos();
    void Agrega(TItemXML* hijo);
};

class TFuenteXML;

// The reader's and writer's options and callbacks. Made by the caller for one reading or writing;
// one thread at a time.
//
// Streaming: when `inicio_elemento` is set, it is called for every element as soon as its name is
// read, with the user data of the parent (0 at the top); a non-zero answer claims the element. The
// attributes and completed children of a claimed element go to `elemento_completo` (keep flag preset
// to true: the parser deletes the node afterwards unless the callback clears it and takes the node);
// a completed claimed element whose parent is not claimed goes to `libera_elemento` and is deleted.
// Unclaimed elements stay in the tree.
class TParserXML {
public:
    using TFuncInicio = int32_t (*)(void* contexto, int32_t user_padre, TItemXML* nodo);
    using TFuncCompleto = void (*)(void* contexto, int32_t user, TItemXML* nodo, bool* mantener, int32_t inicio,
                                   int32_t fin);
    using TFuncLibera = void (*)(void* contexto, int32_t user);

    // Syntax error numbers of the format text.
    static constexpr int kErrNombre = 1;         // "/", ">" or a lone quote after "<"
    static constexpr int kErrBarra = 2;          // "/" in a start tag not followed by ">"
    static constexpr int kErrCierre = 4;         // end tag of another element
    static constexpr int kErrCierreSinMayor = 5; // end tag name not followed by ">"
    static constexpr int kErrAtributoSinIgual = 7;
    static constexpr int kErrAtributoSinComillas = 8;
    static constexpr int kErrProfundidad = 9;     // elements nested deeper than kProfundidadMax
    static constexpr int kErrDemasiadoLargo = 10; // one token longer than kTokenMax bytes

    static constexpr int kProfundidadMax = 1000;
    static constexpr int32_t kTokenMax = 1 << 30;

    TParserXML() = default;

    // Reads a whole file into raiz (the first element that is not a declaration).
    bool Lee_Fichero(const TStringNomFitx& fichero, TItemXML& raiz, DString* error, TMonitorProc* monitor = nullptr);
    // Reads XML held in a text.
    bool Lee_String(const char* texto, TItemXML& raiz, DString* error, TMonitorProc* monitor = nullptr);
    // Reads a document from an open file at its position.
    bool Lee_Items(TFicheroZVK& fichero, TItemXML& raiz, DString* error, TMonitorProc* monitor = nullptr);
    // Reads one element with its content from an open file positioned at its "<". The file is left
    // just after the element.
    bool Lee_Item(TFicheroZVK& fichero, TItemXML& nodo, DString* error, int32_t user_padre = 0);

    // Writes the tree as UTF-8 through a temporary copy, committed on success.
    bool Guarda_Fichero(const TStringNomFitx& fichero, const TItemXML& raiz, DString* error);
    bool Guarda_String(DString& salida, const TItemXML& raiz);
    // Declaration line (when escribe_declaracion) and the tree; answers true.
    bool Escribe_Documento(TFicheroZVK& fichero, const TItemXML& raiz);
    // One node and its subtree, indented two blanks per depth level.
    void Escribe_Item(TFicheroZVK& fichero, const TItemXML& nodo, int profundidad);

    void* contexto = nullptr;
    TFuncInicio inicio_elemento = nullptr;
    TFuncCompleto elemento_completo = nullptr;
    TFuncLibera libera_elemento = nullptr;
    bool escribe_declaracion = true;
    bool mantiene_texto_mixto = false; // text before a child element moves into a nameless child
    TMonitorProc* monitor = nullptr;
    int32_t codepage = 65001; // of the texts being read; the declaration's encoding sets it

private:
    bool LeeDocumento(TFuenteXML& fuente, TItemXML& raiz, TMonitorProc* mon);
    bool LeeItem(TFuenteXML& fuente, TItemXML& nodo, int32_t user_padre, int profundidad);
    bool LeeContenido(TFuenteXML& fuente, TItemXML& nodo, int profundidad);
    bool Lee_Etiqueta(TFuenteXML& fuente, TItemXML& nodo, int32_t user_padre, bool& vacio);
    bool LeeCabecera(TFuenteXML& fuente, TItemXML& nodo, int32_t user_padre, bool& vacio, bool declaracion);
    bool LeeAtributo(TFuenteXML& fuente, TItemXML& nodo);
    bool Salta_Declaracion(TFuenteXML& fuente);
    void Lee_Encoding(const TItemXML& decl);
    void PonTexto(DString& destino, const char* texto, int32_t n, bool decodifica = true);
};

// Replaces the three message texts of all readers (cancel, end of file, format). The pointers are
// kept, not copied: they must stay alive. The end-of-file text takes the file name through one
// "%s"; the format text an error number ("%i") and the file name ("%s").
void Pon_Textos_Error_XML(const char* cancelado, const char* fin_fichero, const char* formato);

// Replaces every entity and character reference in the text, in one pass from the start; a
// reference without a later ";" ends the decoding. The characters go in the program's default code
// page.
void Decodifica_Entidades_XML(DString& texto);

// HTML to plain text, in place: line breaks and paragraph ends become line feeds, other tags go,
// entities are decoded and blanks tidied.
void Html_A_Texto(DString& texto);
