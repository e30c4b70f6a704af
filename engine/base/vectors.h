// The engine's container templates: pointer vectors (VectorI, VectorP, VectorS, VectorO, VectorPO),
// the owned/shown pair VectorPw and the block-or-pointer VectorQ. Used by every subsystem.
//
// Every misuse (index outside the vector, empty slot, null item, a fixed-size vector that would
// have to grow, failed allocation) goes through Error_Vectores_DG_x, which logs the first reports
// and throws the report text as a `char*`. Containers never return error codes.
//
// The containers have no lock: a vector shared between threads is guarded by its owner.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "base/tree_arena.h"

// Reports a container error: formats "VDGerr:<code>-<tag>-<a>,<b>,<c>,<d> <thread>", logs the first
// 255 reports with a time stamp and throws the text (type char*, valid until the next report on the
// same thread). The pointer family passes an empty tag and (count, position, capacity, step);
// VectorQ passes "q" and (count, index, capacity, -1).
[[noreturn]] void Error_Vectores_DG_x(int code, const char* tag, int a, int b, int c, int d);

// Every allocation of a slot array, a block or an item is checked here: null reports error 15 with
// the item size and the item count.
void Verifica_Ptr(const void* p, int item_size, int count);

// Number of container errors reported so far in this process.
int Vectores_Error_Count();

// Error codes of Error_Vectores_DG_x.
enum : int {
    kVecErrFixedSize = 6,  // Crece on a full vector whose step is 0
    kVecErrIndex = 7,      // operator[] / Ultimo: position outside [0, count)
    kVecErrEmpty = 8,      // operator[] / Ultimo: empty slot
    kVecErrElemIndex = 9,  // Elemento: position outside [0, count)
    kVecErrElemEmpty = 10, // Elemento: empty slot
    kVecErrInsertaS = 12,  // VectorS::Inserta: index before the base
    kVecErrInsertNew = 13, // InsertNew: index before the base
    kVecErrInsertaP = 14,  // VectorP::Inserta: index before the base
    kVecErrAlloc = 15,     // allocation failed
    kVecErrNullItem = 16,  // Inserta of a null item or value
};

namespace vectors_detail {

// Items told about a move between the block and separate allocations (waypoints re-parent their
// attachments) declare these two operations; other item types are simply moved.
template <class T> void TellDestroying(T& item) {
    if constexpr (requires(T & t) { t.VectorQ_Destroying(); }) item.VectorQ_Destroying();
}
template <class T> void TellReAllocked(T& item) {
    if constexpr (requires(T & t) { t.VectorQ_ReAllocked(); }) item.VectorQ_ReAllocked();
}

} // namespace vectors_detail

// ---------------------------------------------------------------------------------------------------
// VectorI: array of pointers to separately allocated items. Slots below the count may be null
// (holes). Index arguments are reduced by the base to give the slot position; "position"
// arguments are raw slots. Owned by its holder; items are deleted only when `owns` is set.
template <class T> class VectorI {
public:
    explicit VectorI(int capacity = 10, int step = 10, bool owns = true);
    virtual ~VectorI();
    VectorI(const VectorI&) = delete;
    VectorI& operator=(const VectorI&) = delete;

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    int Step() const { return step_; }
    int Base() const { return base_; }
    bool Owns() const { return owns_; }

    // Deletes every item when asked (and owned), frees the slot array; a step below 1 becomes the
    // old capacity so that an emptied fixed vector can grow again.
    void Vacia(bool delete_items = true);
    // Adds n null slots at the end.
    void Crece(int n);
    // Room for n items without changing the count.
    void Reserve(int n);

    T* operator[](int index) const; // errors 7, 8
    T* Elemento(int index) const;   // errors 9, 10
    T* Ultimo() const;              // errors 7, 8
    bool Existe(int index) const;   // never raises
    int Busca(const T* item) const; // index of this very pointer, -1 when absent

    // A new default item at the index (negative appends), later slots move up.
    T* InsertNew(int index = -1);

    void Extrae(int position);       // removes the slot without deleting the item
    void Elimina(int index);         // removes the slot, deletes the item when owning
    void DeleteAt(int index);        // deletes (when owning) and nulls the slot, nothing moves
    bool Remove(const T* item);      // first slot holding item, as Elimina
    bool Elimina_Ptr(const T* item); // first slot holding item, never deletes
    void Deja_Primero();             // removes every item but the first, last first
    void Compact(bool force = false);
    void Swap(VectorI& other);
    bool SwapItems(int i, int j);

    // Sorts the positions first..last inclusive; compare(a, b, user) returns <0, 0 or >0.
    // Not stable. Positions are raw slots: sort all with (0, Count() - 1).
    template <class F, class U = void*> void QuickSort(int first, int last, F compare, U user = U());

protected:
    [[noreturn]] void Raise(int code, int position) const;
    void Grow(int n);           // Crece without the n <= 0 shortcut
    void ShiftUp(int position); // slot at position freed, count unchanged (caller grew)
    static T** NewSlots(int n);
    // Frees a slot array of n slots, from the heap or from a tree arena (the XML reader keeps the
    // trimmed child lists of a document there).
    static void FreeSlots(T** p, int n);

    VectorI* self_;
    bool owns_;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t step_;
    int32_t base_ = 0;
    T** slots_ = nullptr;
};

// VectorP: pointers the caller allocated; deleted on removal when owning.
template <class T> class VectorP : public VectorI<T> {
public:
    explicit VectorP(int capacity = 10, int step = 10, bool owns = true) : VectorI<T>(capacity, step, owns) {}

    // Stores the pointer at the index: negative appends, an index past the end adds null holes up
    // to it, an occupied slot moves later slots up, a hole takes it without moving anything.
    // Returns the position. Errors 16 (null item), 14 (index before the base).
    int Inserta(T* item, int index = -1);
};

// VectorS: heap copies of values, always owning.
template <class T> class VectorS : public VectorI<T> {
public:
    explicit VectorS(int capacity = 10, int step = 10) : VectorI<T>(capacity, step, true) {}

    // Stores a new copy of *value at the index (negative appends), later slots move up.
    // Errors 16 (null value), 12 (index before the base).
    virtual int Inserta(const T* value, int index = -1);
    // Empties this vector and copies the other's values and base into new cells.
    void CopyFrom(const VectorI<T>& other);
};

// VectorO: heap copies kept in ascending order of operator<; an equal value goes before its
// equals. The index of Inserta is ignored.
template <class T> class VectorO : public VectorS<T> {
public:
    explicit VectorO(int capacity = 10, int step = 10) : VectorS<T>(capacity, step) {}
    int Inserta(const T* value, int index = -1) override;
};

// VectorPO: pointers kept in ascending order (operator< and operator== of T) when inserted with a
// negative index; a non-negative index is taken as given.
template <class T> class VectorPO : public VectorP<T> {
public:
    explicit VectorPO(int capacity = 10, int step = 10, bool owns = true) : VectorP<T>(capacity, step, owns) {}
    int Inserta(T* item, int index = -1);
    // Position at which item would be inserted in order.
    int OrderedPosition(const T* item) const;
};

// VectorPw: a list that owns its items and a list that shows some of them (not owning).
template <class T> class VectorPw {
public:
    explicit VectorPw(int capacity = 10, int step = 10) : owned(capacity, step, true), shown(capacity, step, false) {}
    virtual ~VectorPw() = default;
    VectorPw(const VectorPw&) = delete;
    VectorPw& operator=(const VectorPw&) = delete;

    // Clears the owned list (destroying its items), then the shown list.
    virtual void Vacia() {
        owned.Vacia(true);
        shown.Vacia(false);
    }
    // Takes the item at a shown-list index out of both lists, destroying it when asked.
    void Elimina(int shown_index, bool destroy);

    VectorP<T> owned;
    VectorP<T> shown;
};

// ---------------------------------------------------------------------------------------------------
// VectorQ: items either side by side in one block (bit 0 of the flags; every index below the count
// present) or one allocation per item in pointer slots (holes allowed). Bit 1: the pointed-to items
// are not owned. A block is never larger than kVectorQMaxBlockBytes.
constexpr int64_t kVectorQMaxBlockBytes = 300000000;

template <class T> class VectorQ {
public:
    static constexpr uint8_t kBlock = 0x01;
    static constexpr uint8_t kNotOwned = 0x02;

    explicit VectorQ(bool owns = true) : flags_(owns ? 0 : kNotOwned) {}
    virtual ~VectorQ() { Vacia((flags_ & kNotOwned) == 0); }
    VectorQ(const VectorQ&) = delete;
    VectorQ& operator=(const VectorQ&) = delete;

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    uint8_t Flags() const { return flags_; }
    bool IsBlock() const { return (flags_ & kBlock) != 0; }
    bool Owns() const { return (flags_ & kNotOwned) == 0; }

    // Adds n null pointer slots (a block vector is first converted); a negative slack means 1000.
    void Crece(int n, int slack);
    // Prepares for n items; in one block when asked, when allowed and when it fits.
    void Reserve(int n, bool block);
    // A new default item at the end.
    T* AppendNew();
    // Converts block storage to one allocation per item, keeping the order.
    void A_Punteros();
    // Squeezes out holes, into one block when asked.
    void Compacta(bool to_block);
    void RemoveAt(int index);
    void Elimina(int index, bool compact = true, bool delete_item = true);
    bool Existe(int index) const;
    T* operator[](int index) const; // errors 7, 8 (tag "q")
    T* Elemento(int index) const;   // errors 9, 10
    int Busca(const T* item) const;
    // Stores the pointer (owned unless bit 1): negative appends, past the end adds holes, an
    // occupied slot moves later slots up. Error 16 for null.
    int Inserta(T* item, int index = -1);
    void Swap(VectorQ& other);
    void Vacia(bool delete_items = true);

private:
    [[noreturn]] void Raise(int code, int index) const;
    T* At(int i) const { return IsBlock() ? &block_[i] : ptrs_[i]; }
    void GrowPointers(int new_capacity);
    void FreeStorage(bool delete_items);

    int32_t count_ = 0;
    int32_t capacity_ = 0;
    T* block_ = nullptr; // block mode
    T** ptrs_ = nullptr; // pointer mode
    uint8_t flags_;
};

// ===================================================================================================
// VectorI

template <class T> VectorI<T>::VectorI(int capacity, int step, bool owns) : self_(this), owns_(owns), step_(step) {
    if (capacity > 0) {
        slots_ = NewSlots(capacity);
        capacity_ = capacity;
    }
}

template <class T> VectorI<T>::~VectorI() {
    if (owns_) {
        for (int i = 0; i < count_; i++)
            delete slots_[i];
    }
    FreeSlots(slots_, capacity_);
    slots_ = nullptr;
    count_ = 0;
    capacity_ = -1;
}

template <class T> T** VectorI<T>::NewSlots(int n) {
    T** p = new (std::nothrow) T*[n]();
    Verifica_Ptr(p, static_cast<int>(sizeof(T*)), n);
    return p;
}

template <class T> void VectorI<T>::FreeSlots(T** p, int n) {
    if (p != nullptr && TreeArena::Contains(p))
        TreeArena::Release(p, sizeof(T*) * static_cast<size_t>(n));
    else
        delete[] p;
}

template <class T> void VectorI<T>::Raise(int code, int position) const {
    Error_Vectores_DG_x(code, "", count_, position, capacity_, step_);
}

template <class T> void VectorI<T>::Vacia(bool delete_items) {
    if (delete_items && owns_) {
        for (int i = 0; i < count_; i++) {
            T* p = slots_[i];
            slots_[i] = nullptr;
            delete p;
        }
    }
    FreeSlots(slots_, capacity_);
    slots_ = nullptr;
    count_ = 0;
    if (step_ < 1) step_ = capacity_;
    capacity_ = 0;
}

template <class T> void VectorI<T>::Grow(int n) {
    if (capacity_ < count_ + n) {
        if (step_ == 0) Error_Vectores_DG_x(kVecErrFixedSize, "", count_, n, capacity_, step_);
        int new_capacity = count_ + n + step_ + 2;
        T** p = NewSlots(new_capacity);
        for (int i = 0; i < count_; i++)
            p[i] = slots_[i];
        FreeSlots(slots_, capacity_);
        slots_ = p;
        capacity_ = new_capacity;
    }
    count_ += n;
}

template <class T> void VectorI<T>::Crece(int n) {
    if (n > 0) Grow(n);
}

template <class T> void VectorI<T>::Reserve(int n) {
    if (n <= count_ || capacity_ >= n) return;
    int new_capacity = n + 3;
    T** p = NewSlots(new_capacity);
    for (int i = 0; i < count_; i++)
        p[i] = slots_[i];
    FreeSlots(slots_, capacity_);
    slots_ = p;
    capacity_ = new_capacity;
}

template <class T> T* VectorI<T>::operator[](int index) const {
    int pos = index - base_;
    if (pos < 0 || pos >= count_) Raise(kVecErrIndex, pos);
    if (slots_[pos] == nullptr) Raise(kVecErrEmpty, pos);
    return slots_[pos];
}

template <class T> T* VectorI<T>::Elemento(int index) const {
    int pos = index - base_;
    if (pos < 0 || pos >= count_) Raise(kVecErrElemIndex, pos);
    if (slots_[pos] == nullptr) Raise(kVecErrElemEmpty, pos);
    return slots_[pos];
}

template <class T> T* VectorI<T>::Ultimo() const {
    int pos = count_ - 1;
    if (pos < 0) Raise(kVecErrIndex, pos);
    if (slots_[pos] == nullptr) Raise(kVecErrEmpty, pos);
    return slots_[pos];
}

template <class T> bool VectorI<T>::Existe(int index) const {
    int pos = index - base_;
    return pos >= 0 && pos < count_ && slots_[pos] != nullptr;
}

template <class T> int VectorI<T>::Busca(const T* item) const {
    for (int i = 0; i < count_; i++) {
        if (slots_[i] == item) return i + base_;
    }
    return -1;
}

template <class T> void VectorI<T>::ShiftUp(int position) {
    // The count already includes the new slot at the end.
    for (int i = count_ - 1; i > position; i--)
        slots_[i] = slots_[i - 1];
    slots_[position] = nullptr;
}

template <class T> T* VectorI<T>::InsertNew(int index) {
    int pos = index < 0 ? count_ : index - base_;
    if (pos < 0) Raise(kVecErrInsertNew, pos);
    if (pos > count_) Grow(pos - count_);
    T* item = new (std::nothrow) T();
    Verifica_Ptr(item, static_cast<int>(sizeof(T)), 1);
    try {
        Grow(1);
    } catch (...) {
        delete item;
        throw;
    }
    ShiftUp(pos);
    slots_[pos] = item;
    return item;
}

template <class T> void VectorI<T>::Extrae(int position) {
    // Out-of-range positions would move memory outside the slot array: ignored.
    if (position < 0 || position >= count_) return;
    for (int i = position; i < count_ - 1; i++)
        slots_[i] = slots_[i + 1];
    slots_[count_ - 1] = nullptr;
    count_--;
}

template <class T> void VectorI<T>::Elimina(int index) {
    int pos = index - base_;
    if (pos < 0 || pos >= count_) return;
    T* item = slots_[pos];
    Extrae(pos);
    if (owns_) delete item;
}

template <class T> void VectorI<T>::DeleteAt(int index) {
    int pos = index - base_;
    if (pos < 0 || pos >= count_) return;
    T* item = slots_[pos];
    slots_[pos] = nullptr;
    if (owns_) delete item;
    if (pos == count_ - 1) {
        while (count_ > 0 && slots_[count_ - 1] == nullptr)
            count_--;
    }
}

template <class T> bool VectorI<T>::Remove(const T* item) {
    for (int i = 0; i < count_; i++) {
        if (slots_[i] == item) {
            T* p = slots_[i];
            Extrae(i);
            if (owns_) delete p;
            return true;
        }
    }
    return false;
}

template <class T> bool VectorI<T>::Elimina_Ptr(const T* item) {
    for (int i = 0; i < count_; i++) {
        if (slots_[i] == item) {
            Extrae(i);
            return true;
        }
    }
    return false;
}

template <class T> void VectorI<T>::Deja_Primero() {
    for (int i = count_ - 1; i >= 1; i--)
        Elimina(i + base_);
}

template <class T> void VectorI<T>::Compact(bool force) {
    if (count_ >= capacity_ && !force) return;
    int old_count = count_;
    T** p = nullptr;
    if (old_count > 0) p = NewSlots(old_count);
    int n = 0;
    for (int i = 0; i < count_; i++) {
        if (slots_[i] != nullptr) p[n++] = slots_[i];
    }
    FreeSlots(slots_, capacity_);
    slots_ = p;
    count_ = n;
    capacity_ = old_count;
}

template <class T> void VectorI<T>::Swap(VectorI& other) {
    std::swap(owns_, other.owns_);
    std::swap(count_, other.count_);
    std::swap(capacity_, other.capacity_);
    std::swap(step_, other.step_);
    std::swap(base_, other.base_);
    std::swap(slots_, other.slots_);
}

template <class T> bool VectorI<T>::SwapItems(int i, int j) {
    if (i == j) return false;
    // Positions outside the slots would corrupt memory: nothing done.
    if (i < 0 || j < 0 || i >= count_ || j >= count_) return false;
    std::swap(slots_[i], slots_[j]);
    return true;
}

template <class T> template <class F, class U> void VectorI<T>::QuickSort(int first, int last, F compare, U user) {
    if (first < 0 || last >= count_) return;
    while (first < last) {
        T* pivot = slots_[(first + last) / 2];
        int i = last;
        int j = first;
        do {
            while (compare(slots_[j], pivot, user) < 0)
                j++;
            while (compare(slots_[i], pivot, user) > 0)
                i--;
            if (i < j) break;
            std::swap(slots_[j], slots_[i]);
            i--;
            j++;
        } while (i >= j);
        QuickSort(first, i, compare, user);
        first = j;
    }
}

// ===================================================================================================
// VectorP, VectorS, VectorO, VectorPO, VectorPw

template <class T> int VectorP<T>::Inserta(T* item, int index) {
    if (item == nullptr) Error_Vectores_DG_x(kVecErrNullItem, "", this->count_, index, this->capacity_, this->step_);
    int pos;
    if (index < 0) {
        pos = this->count_;
        this->Grow(1);
    } else {
        pos = index - this->base_;
        if (pos < 0) this->Raise(kVecErrInsertaP, pos);
        if (pos < this->count_) {
            if (this->slots_[pos] != nullptr) {
                this->Grow(1);
                this->ShiftUp(pos);
            }
        } else {
            this->Grow(pos - this->count_ + 1);
        }
    }
    this->slots_[pos] = item;
    return pos;
}

template <class T> int VectorS<T>::Inserta(const T* value, int index) {
    if (value == nullptr) Error_Vectores_DG_x(kVecErrNullItem, "", this->count_, index, this->capacity_, this->step_);
    int pos = index < 0 ? this->count_ : index - this->base_;
    if (pos < 0) this->Raise(kVecErrInsertaS, pos);
    // A position past the end leaves null holes up to it, as in VectorP.
    if (pos > this->count_) this->Grow(pos - this->count_);
    T* item = new (std::nothrow) T(*value);
    Verifica_Ptr(item, static_cast<int>(sizeof(T)), 1);
    try {
        this->Grow(1);
    } catch (...) {
        delete item;
        throw;
    }
    this->ShiftUp(pos);
    this->slots_[pos] = item;
    return pos;
}

template <class T> void VectorS<T>::CopyFrom(const VectorI<T>& other) {
    if (&other == this) return;
    this->Vacia(this->owns_);
    this->base_ = other.Base();
    int n = other.Count();
    this->Crece(n);
    for (int i = 0; i < n; i++) {
        if (!other.Existe(i + other.Base())) continue;
        const T& value = *other[i + other.Base()];
        if (this->slots_[i] != nullptr) {
            *this->slots_[i] = value;
        } else {
            T* item = new (std::nothrow) T(value);
            Verifica_Ptr(item, static_cast<int>(sizeof(T)), 1);
            this->slots_[i] = item;
        }
    }
}

template <class T> int VectorO<T>::Inserta(const T* value, int) {
    if (value == nullptr) Error_Vectores_DG_x(kVecErrNullItem, "", this->count_, -1, this->capacity_, this->step_);
    int old_count = this->count_;
    int pos = 0;
    while (pos < old_count && this->slots_[pos] != nullptr && *this->slots_[pos] < *value)
        pos++;
    T* item = new (std::nothrow) T(*value);
    Verifica_Ptr(item, static_cast<int>(sizeof(T)), 1);
    try {
        this->Grow(1);
    } catch (...) {
        delete item;
        throw;
    }
    this->ShiftUp(pos);
    this->slots_[pos] = item;
    return pos;
}

template <class T> int VectorPO<T>::OrderedPosition(const T* item) const {
    T* const* s = this->slots_;
    int n = this->count_;
    if (n < 1) return 0;
    int lo = 0;
    int hi = n - 1;
    bool first = true;
    while (lo < hi) {
        if (hi - lo < 2 || first) {
            if (*item < *s[lo] || *item == *s[lo]) return lo;
            if (*s[hi] < *item) return hi + 1;
            if (*item == *s[hi] || hi - lo < 2) return hi;
            first = false;
        }
        int mid = (lo + hi) / 2;
        if (*s[mid] < *item)
            lo = mid;
        else if (*item < *s[mid])
            hi = mid;
        else
            return mid;
    }
    return (*item == *s[lo] || *item < *s[lo]) ? lo : lo + 1;
}

template <class T> int VectorPO<T>::Inserta(T* item, int index) {
    if (item == nullptr) Error_Vectores_DG_x(kVecErrNullItem, "", this->count_, index, this->capacity_, this->step_);
    if (index >= 0) return VectorP<T>::Inserta(item, index);
    int pos = OrderedPosition(item);
    this->Grow(1);
    this->ShiftUp(pos);
    this->slots_[pos] = item;
    return pos;
}

template <class T> void VectorPw<T>::Elimina(int shown_index, bool destroy) {
    if (!shown.Existe(shown_index)) return;
    T* item = shown[shown_index];
    shown.Elimina(shown_index);
    owned.Elimina_Ptr(item);
    if (destroy) delete item;
}

// ===================================================================================================
// VectorQ

template <class T> void VectorQ<T>::Raise(int code, int index) const {
    Error_Vectores_DG_x(code, "q", count_, index, capacity_, -1);
}

template <class T> void VectorQ<T>::GrowPointers(int new_capacity) {
    T** p = new (std::nothrow) T*[new_capacity]();
    Verifica_Ptr(p, static_cast<int>(sizeof(T*)), new_capacity);
    for (int i = 0; i < count_; i++)
        p[i] = ptrs_[i];
    delete[] ptrs_;
    ptrs_ = p;
    capacity_ = new_capacity;
}

template <class T> void VectorQ<T>::FreeStorage(bool delete_items) {
    if (IsBlock()) {
        delete[] block_;
        block_ = nullptr;
        flags_ &= static_cast<uint8_t>(~kBlock);
    } else {
        if (delete_items && Owns()) {
            for (int i = 0; i < count_; i++) {
                T* p = ptrs_[i];
                ptrs_[i] = nullptr;
                delete p;
            }
        }
        delete[] ptrs_;
        ptrs_ = nullptr;
    }
    count_ = 0;
    capacity_ = 0;
}

template <class T> void VectorQ<T>::Vacia(bool delete_items) {
    FreeStorage(delete_items);
}

template <class T> void VectorQ<T>::Crece(int n, int slack) {
    if (n <= 0) return;
    if (IsBlock()) A_Punteros();
    if (slack < 0) slack = 1000;
    if (capacity_ < count_ + n) GrowPointers(count_ + n + slack + 2);
    count_ += n;
}

template <class T> void VectorQ<T>::A_Punteros() {
    if (!IsBlock()) return;
    int n = count_;
    T** p = new (std::nothrow) T*[n + 3]();
    Verifica_Ptr(p, static_cast<int>(sizeof(T*)), n + 3);
    for (int i = 0; i < n; i++) {
        vectors_detail::TellDestroying(block_[i]);
        T* item = new (std::nothrow) T(std::move(block_[i]));
        if (item == nullptr) {
            for (int k = 0; k < i; k++)
                delete p[k];
            delete[] p;
            Verifica_Ptr(nullptr, static_cast<int>(sizeof(T)), 1);
        }
        vectors_detail::TellReAllocked(*item);
        p[i] = item;
    }
    delete[] block_;
    block_ = nullptr;
    ptrs_ = p;
    capacity_ = n + 3;
    count_ = n;
    // The new items were made here from the vector's own block: nobody else can free them.
    flags_ &= static_cast<uint8_t>(~(kBlock | kNotOwned));
}

template <class T> void VectorQ<T>::Reserve(int n, bool block) {
    if (n < 0) return;
    if (n == 0 && count_ == 0) {
        FreeStorage(false);
        return;
    }
    bool may_block = block && (count_ == 0 || IsBlock()) &&
                     static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(T)) <= kVectorQMaxBlockBytes;
    if (may_block) {
        if (IsBlock() && (n == count_ || (count_ > 0 && n <= capacity_))) return;
        if (n < count_) n = count_;
        T* b = new (std::nothrow) T[n];
        Verifica_Ptr(b, static_cast<int>(sizeof(T)), n);
        int keep = 0;
        if (IsBlock() && count_ > 0) {
            // Items already in the block move to the new one instead of being lost.
            keep = count_;
            for (int i = 0; i < keep; i++) {
                vectors_detail::TellDestroying(block_[i]);
                b[i] = std::move(block_[i]);
                vectors_detail::TellReAllocked(b[i]);
            }
        }
        FreeStorage(Owns());
        block_ = b;
        capacity_ = n;
        count_ = keep;
        flags_ |= kBlock;
        return;
    }
    if (IsBlock()) A_Punteros();
    if (n > count_ && capacity_ < n) GrowPointers(n + 3);
}

template <class T> T* VectorQ<T>::AppendNew() {
    if (IsBlock()) {
        if (count_ < capacity_) return &block_[count_++];
        A_Punteros();
    }
    T* item = new (std::nothrow) T();
    Verifica_Ptr(item, static_cast<int>(sizeof(T)), 1);
    try {
        Crece(1, 1000);
    } catch (...) {
        delete item;
        throw;
    }
    ptrs_[count_ - 1] = item;
    return item;
}

template <class T> void VectorQ<T>::Compacta(bool to_block) {
    if (IsBlock()) return;
    int k = 0;
    for (int i = 0; i < count_; i++) {
        if (ptrs_[i] != nullptr) k++;
    }
    if (k == capacity_) return;
    if (k == 0) {
        FreeStorage(false);
        return;
    }
    if (to_block && static_cast<int64_t>(k) * static_cast<int64_t>(sizeof(T)) <= kVectorQMaxBlockBytes) {
        T* b = new (std::nothrow) T[k];
        Verifica_Ptr(b, static_cast<int>(sizeof(T)), k);
        int n = 0;
        for (int i = 0; i < count_; i++) {
            T* p = ptrs_[i];
            if (p == nullptr) continue;
            vectors_detail::TellDestroying(*p);
            if (Owns())
                b[n] = std::move(*p);
            else
                b[n] = *p;
            vectors_detail::TellReAllocked(b[n]);
            n++;
        }
        FreeStorage(true);
        block_ = b;
        count_ = k;
        capacity_ = k;
        flags_ |= kBlock;
        return;
    }
    T** p = new (std::nothrow) T*[k]();
    Verifica_Ptr(p, static_cast<int>(sizeof(T*)), k);
    int n = 0;
    for (int i = 0; i < count_; i++) {
        if (ptrs_[i] != nullptr) p[n++] = ptrs_[i];
    }
    delete[] ptrs_;
    ptrs_ = p;
    count_ = k;
    capacity_ = k;
}

template <class T> void VectorQ<T>::RemoveAt(int index) {
    if (index < 0 || index >= count_) return;
    if (IsBlock()) A_Punteros();
    for (int i = index; i < count_ - 1; i++)
        ptrs_[i] = ptrs_[i + 1];
    ptrs_[count_ - 1] = nullptr;
    count_--;
}

template <class T> void VectorQ<T>::Elimina(int index, bool compact, bool delete_item) {
    if (index < 0 || index >= count_) return;
    if (IsBlock()) {
        if (index == count_ - 1) {
            // The dropped item is reset so that a later AppendNew hands out a fresh one.
            if constexpr (std::is_move_assignable_v<T> && std::is_default_constructible_v<T>) block_[index] = T();
            count_--;
            return;
        }
        A_Punteros();
    }
    T* item = ptrs_[index];
    if (compact)
        RemoveAt(index);
    else
        ptrs_[index] = nullptr;
    if (delete_item && Owns()) delete item;
    if (!compact && index == count_ - 1) {
        while (count_ > 0 && ptrs_[count_ - 1] == nullptr)
            count_--;
    }
}

template <class T> bool VectorQ<T>::Existe(int index) const {
    return index >= 0 && index < count_ && (IsBlock() || ptrs_[index] != nullptr);
}

template <class T> T* VectorQ<T>::operator[](int index) const {
    if (index < 0 || index >= count_) Raise(kVecErrIndex, index);
    T* p = At(index);
    if (p == nullptr) Raise(kVecErrEmpty, index);
    return p;
}

template <class T> T* VectorQ<T>::Elemento(int index) const {
    if (index < 0 || index >= count_) Raise(kVecErrElemIndex, index);
    T* p = At(index);
    if (p == nullptr) Raise(kVecErrElemEmpty, index);
    return p;
}

template <class T> int VectorQ<T>::Busca(const T* item) const {
    for (int i = 0; i < count_; i++) {
        if (At(i) == item) return i;
    }
    return -1;
}

template <class T> int VectorQ<T>::Inserta(T* item, int index) {
    if (item == nullptr) Raise(kVecErrNullItem, index);
    if (IsBlock()) A_Punteros();
    int pos;
    if (index < 0) {
        pos = count_;
        Crece(1, 1000);
    } else {
        pos = index;
        if (pos < count_) {
            if (ptrs_[pos] != nullptr) {
                Crece(1, 1000);
                for (int i = count_ - 1; i > pos; i--)
                    ptrs_[i] = ptrs_[i - 1];
            }
        } else {
            Crece(pos - count_ + 1, 1000);
        }
    }
    ptrs_[pos] = item;
    return pos;
}

template <class T> void VectorQ<T>::Swap(VectorQ& other) {
    std::swap(count_, other.count_);
    std::swap(capacity_, other.capacity_);
    std::swap(block_, other.block_);
    std::swap(ptrs_, other.ptrs_);
    std::swap(flags_, other.flags_);
}
