// Bump allocation for the many small pieces of a document tree read in one go (the XML reader's
// nodes, child lists and texts, engine/base/xml_reader.cpp), instead of one heap block each.
//
// The blocks come from chunks of one address range reserved once for the process. Each block is
// still freed one at a time by whoever owns it (`delete` of a node, a DString's destructor), from
// any thread: a chunk counts its live blocks and goes back to the free chunks, its pages to the
// system, when the last one is freed. So a node or text taken out of a tree may outlive the tree
// and the reading; it merely keeps its chunk. Owners tell an arena block from a heap block by its
// address (TreeArena::Contains).
#pragma once

#include <cstddef>
#include <cstdint>

class DString;

// One reading's allocator: owned by the reader, used by its thread only. Freeing a block needs no
// arena (TreeArena::Release).
class TreeArena {
public:
    // Blocks above this size are left to the heap.
    static constexpr size_t kBloqueMax = 4096;

    TreeArena() = default;
    ~TreeArena();
    TreeArena(const TreeArena&) = delete;
    TreeArena& operator=(const TreeArena&) = delete;

    // bytes at the given alignment (a power of two up to 16); nullptr when the block is too large
    // or no chunk can be had (the caller then uses the heap).
    void* Allocate(size_t bytes, size_t alignment);

    // Gives the text of n bytes (no zero among them) to s in a block of this arena, with the header
    // a new DString gets, replacing its old buffer; false, with s unchanged, when no block can be had.
    bool AsignaTexto(DString& s, const char* texto, int32_t n);

    // Whether p points into the address range of the arenas.
    static bool Contains(const void* p);
    // Frees one block of `bytes` bytes (the size it was allocated with) that Contains.
    static void Release(void* p, size_t bytes);

    // Gives the pages of the free chunks kept for the next trees back to the system, as malloc_trim
    // does for the heap.
    static void Trim();

    // The arena that the node and child-list classes of the XML tree allocate from on this thread;
    // null outside a reading.
    static TreeArena* Current();

    // Makes an arena the thread's current one for its lifetime, and puts back the previous one.
    class Scope {
    public:
        explicit Scope(TreeArena* arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TreeArena* previous_;
    };

private:
    // A chunk being filled. Texts (alignment 1) and objects fill separate chunks, so that no
    // padding goes between a text and the node after it.
    struct Cursor {
        char* chunk = nullptr; // null before the first block
        size_t used = 0;       // bytes of the chunk taken, its header included
        int32_t blocks = 0;    // blocks handed out from the chunk
        size_t mapped = 0;     // bytes of the chunk whose pages are mapped in
    };
    static void Retire(Cursor& c);

    Cursor texts_;
    Cursor objects_;
};
