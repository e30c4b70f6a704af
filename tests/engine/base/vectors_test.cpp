// Tests of the container templates and their error report.
#include "base/vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/program_log.h"
#include "test_support/program_log_capture.h"

namespace {

// Counts live instances so that tests can see which container deleted what.
struct Counted {
    static int alive;
    int value = 0;
    Counted() { alive++; }
    explicit Counted(int v) : value(v) { alive++; }
    Counted(const Counted& o) : value(o.value) { alive++; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { alive--; }
};
// The counter outlives each test, so a test that reads it sets it to 0 first and then compares
// against a known start.
int Counted::alive = 0;

// Runs f and returns the text of the container error it raised ("" when none).
template <class F> std::string ErrorOf(F f) {
    // Only a thrown char* is caught. The handler does not match a const char* or an exception
    // object, so a throw of another type passes through and fails the test instead of looking like
    // a container error.
    try {
        f();
    } catch (char* text) {
        return text;
    }
    return "";
}

// The code, the tag and the four numbers of a report, without the thread text.
std::string Head(const std::string& report) {
    // Cuts at the first space: "VDGerr:7--3,5,12,10 THREAD MAIN 42" gives "VDGerr:7--3,5,12,10".
    // Without a space, find returns npos and the whole text comes back, so the "" of a call that
    // raised nothing stays "" and matches no expected head.
    return report.substr(0, report.find(' '));
}

// Give tests a way to set the base index, which only CopyFrom otherwise changes.
template <class T> struct BasedP : VectorP<T> {
    // The vector does not own its items, so a test can insert addresses of locals. The this-> is
    // required because base_ belongs to a base class that depends on T and is not found by plain
    // lookup.
    explicit BasedP(int base) : VectorP<T>(10, 10, false) { this->base_ = base; }
};
template <class T> struct BasedS : VectorS<T> {
    explicit BasedS(int base) : VectorS<T>(10, 10) { this->base_ = base; }
};

} // namespace

// Pins the report's layout on one known state: code 7, an empty tag between the two dashes, then
// count 3, requested position 5, capacity 12 and step 10. Searching with rfind from position 0 can
// match only at the start, so it works as a prefix test.
TEST(Vectors, ReportNamesCodeCountsAndMainThread) {
    VectorP<int> v(12, 10, true);
    for (int i = 0; i < 3; i++)
        v.Inserta(new int(i), -1);
    std::string text = ErrorOf([&] { (void)v[5]; });
    ASSERT_EQ(0u, text.rfind("VDGerr:7--3,5,12,10 THREAD MAIN ", 0)) << text;
    // The assertion above has proved the prefix, so cutting by its length is in range. What
    // remains must be the thread's number, digits only up to the end of the text.
    std::string id = text.substr(std::strlen("VDGerr:7--3,5,12,10 THREAD MAIN "));
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(std::string::npos, id.find_first_not_of("0123456789")) << id;
}

TEST(Vectors, ReportOffMainThreadHasNoMainMark) {
    std::string text;
    // The error has to be caught inside the thread function, because an exception leaving it would
    // end the process. The text is read only after join, which orders the thread's write before
    // the checks.
    std::thread t([&] {
        VectorQ<int> q;
        text = ErrorOf([&] { (void)q[0]; });
    });
    t.join();
    EXPECT_EQ(0u, text.rfind("VDGerr:7-q-0,0,0,-1 THREAD ", 0)) << text;
    EXPECT_EQ(std::string::npos, text.find("MAIN")) << text;
}

// Each case makes one call fail and compares the code, tag and four numbers. The cases share the
// vectors above them, so the expected counts also show that a failed call left the count as it
// was: empty still reports 0 in its third case.
TEST(Vectors, ErrorsCarryTheirCodes) {
    VectorP<int> empty(10, 10, true);
    VectorP<int> holes(10, 10, true);
    // Crece raises the count to 3 with null slots. The insertion at 1 then fills a slot that
    // already exists, which is why the reports on this vector say 3 and not 4.
    holes.Crece(3);
    holes.Inserta(new int(1), 1); // slots 0 and 2 stay null
    // Capacity 3 with step 0 is a vector that may not grow. Once it is full, Crece(1) raises code
    // 6, and the second number of that report is the 1 asked for, not a position.
    VectorP<int> fixed(3, 0, true);
    for (int i = 0; i < 3; i++)
        fixed.Inserta(new int(i), -1);
    VectorS<int> values(10, 10);
    // With base 5 the report gives the position after the base is subtracted: index 2 shows as -3,
    // index 4 as -1 and index 3 as -2. VectorP, VectorS and InsertNew each have their own code for
    // it.
    BasedP<int> based(5);
    BasedS<int> based_values(5);
    int x = 1;
    VectorQ<int> q;
    // Inserting at 2 in an empty vector makes the count 3 and leaves 0 and 1 as holes, which the
    // VectorQ cases below rely on.
    q.Inserta(new int(4), 2);

    struct Case {
        const char* name;
        // Every lambda has its own type, so std::function is what lets them share one array. They
        // capture by reference and run only in the loop below, after all the vectors are prepared.
        std::function<void()> f;
        const char* head;
    } cases[] = {
        {"index on empty", [&] { (void)empty[0]; }, "VDGerr:7--0,0,10,10"},
        {"hole left by Crece", [&] { (void)holes[0]; }, "VDGerr:8--3,0,10,10"},
        {"Elemento outside", [&] { (void)holes.Elemento(3); }, "VDGerr:9--3,3,10,10"},
        {"Elemento hole", [&] { (void)holes.Elemento(2); }, "VDGerr:10--3,2,10,10"},
        {"Ultimo on hole", [&] { (void)holes.Ultimo(); }, "VDGerr:8--3,2,10,10"},
        {"Ultimo on empty", [&] { (void)empty.Ultimo(); }, "VDGerr:7--0,-1,10,10"},
        {"fixed size must grow", [&] { fixed.Crece(1); }, "VDGerr:6--3,1,3,0"},
        {"VectorP null item", [&] { empty.Inserta(nullptr, 4); }, "VDGerr:16--0,4,10,10"},
        {"VectorS null value", [&] { values.Inserta(nullptr, -1); }, "VDGerr:16--0,-1,10,10"},
        {"VectorP before base", [&] { based.Inserta(&x, 2); }, "VDGerr:14--0,-3,10,10"},
        {"VectorS before base", [&] { based_values.Inserta(&x, 4); }, "VDGerr:12--0,-1,10,10"},
        {"InsertNew before base", [&] { based_values.InsertNew(3); }, "VDGerr:13--0,-2,10,10"},
        {"VectorQ hole", [&] { (void)q[0]; }, "VDGerr:8-q-3,0,1005,-1"},
        {"VectorQ Elemento outside", [&] { (void)q.Elemento(3); }, "VDGerr:9-q-3,3,1005,-1"},
        {"VectorQ Elemento hole", [&] { (void)q.Elemento(1); }, "VDGerr:10-q-3,1,1005,-1"},
        {"VectorQ null", [&] { q.Inserta(nullptr, -1); }, "VDGerr:16-q-3,-1,1005,-1"},
        {"allocation failed", [&] { Verifica_Ptr(nullptr, 12, 7); }, "VDGerr:15--12,7,-1,-1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.head, Head(ErrorOf(c.f))) << c.name;
    }
}

// With capacity 2 and step 0 the third insertion must raise an error. The count has to stay at 2,
// with the earlier items still readable, so a caller may catch the error and carry on.
TEST(Vectors, FailedAccessLeavesVectorUsable) {
    VectorS<std::string> v(2, 0);
    std::string a = "a";
    v.Inserta(&a, -1);
    v.Inserta(&a, -1);
    EXPECT_FALSE(ErrorOf([&] { v.Inserta(&a, -1); }).empty());
    EXPECT_EQ(2, v.Count());
    EXPECT_EQ("a", *v[1]);
}

// Emptying brings the capacity to 0 and turns the former capacity, 3, into the step. A step of 0
// is what makes a full vector refuse to grow with code 6, so this change is what lets the vector
// be filled again.
TEST(Vectors, EmptiedFixedVectorGrowsByItsFormerCapacity) {
    VectorP<int> v(3, 0, true);
    for (int i = 0; i < 3; i++)
        v.Inserta(new int(i), -1);
    v.Vacia(true);
    EXPECT_EQ(0, v.Count());
    EXPECT_EQ(0, v.Capacity());
    EXPECT_EQ(3, v.Step());
    v.Crece(1);
    EXPECT_EQ(1, v.Count());
    EXPECT_EQ(1 + 3 + 2, v.Capacity());
    EXPECT_FALSE(v.Existe(0));
}

// When an insertion finds no room, the new capacity is the new count plus the step plus 2: the
// third item gives 3 + 5 + 2 = 10.
TEST(Vectors, GrowthAddsStepPlusTwo) {
    VectorP<int> v(2, 5, true);
    v.Inserta(new int(0), -1);
    v.Inserta(new int(1), -1);
    EXPECT_EQ(2, v.Capacity());
    v.Inserta(new int(2), -1);
    EXPECT_EQ(3 + 5 + 2, v.Capacity());
    // Reserve asks for free places beyond the items already held, so 3 items and a request for 40
    // give 43. VectorQ::Reserve with a block takes its number as the total instead.
    v.Reserve(40);
    EXPECT_EQ(43, v.Capacity());
    EXPECT_EQ(3, v.Count());
    EXPECT_EQ(2, *v[2]);
}

TEST(Vectors, InsertPastEndLeavesHolesAndHoleTakesItemInPlace) {
    VectorP<int> v(10, 10, true);
    int* a = new int(1);
    int* b = new int(2);
    v.Inserta(a, -1);
    v.Inserta(b, -1);
    int* c = new int(3);
    // The count is 2, so index 5 creates the holes 2, 3 and 4 and raises the count to 6. The
    // insertion at 3 further down lands in a hole, so nothing shifts and the count stays 6.
    EXPECT_EQ(5, v.Inserta(c, 5));
    EXPECT_EQ(6, v.Count());
    for (int i = 2; i <= 4; i++)
        EXPECT_FALSE(v.Existe(i)) << i;
    EXPECT_EQ(c, v[5]);
    int* d = new int(4);
    EXPECT_EQ(3, v.Inserta(d, 3));
    EXPECT_EQ(6, v.Count());
    EXPECT_EQ(d, v[3]);
    EXPECT_EQ(c, v[5]);
    // An occupied slot pushes the later ones up.
    int* e = new int(5);
    // Slot 0 is taken, so everything from there moves up by one, holes included: d goes from 3 to
    // 4 and c from 5 to 6. The holes in between are not used up to shorten the move.
    EXPECT_EQ(0, v.Inserta(e, 0));
    EXPECT_EQ(7, v.Count());
    EXPECT_EQ(e, v[0]);
    EXPECT_EQ(a, v[1]);
    EXPECT_EQ(b, v[2]);
    EXPECT_EQ(d, v[4]);
    EXPECT_EQ(c, v[6]);
    EXPECT_EQ(6, v.Busca(c));
    int absent = 0;
    EXPECT_EQ(-1, v.Busca(&absent));
}

// The same five items sit in an owning and a non-owning vector. Every removal from the second must
// leave the live count at 5, while the first brings it down step by step.
TEST(Vectors, OwningAndNonOwningPointerVectors) {
    Counted::alive = 0;
    // Raw pointers are kept outside both vectors, since positions shift with each removal and
    // items[n] must go on naming the same object.
    std::vector<Counted*> items;
    {
        VectorP<Counted> owning(10, 10, true);
        VectorP<Counted> viewing(10, 10, false);
        for (int i = 0; i < 5; i++) {
            items.push_back(new Counted(i));
            owning.Inserta(items.back(), -1);
            viewing.Inserta(items.back(), -1);
        }
        viewing.Elimina(0);
        viewing.Remove(items[1]);
        viewing.DeleteAt(2);
        viewing.Vacia(true); // not owning: nothing deleted even when asked
        EXPECT_EQ(5, Counted::alive);

        EXPECT_TRUE(owning.Elimina_Ptr(items[4])); // never deletes
        EXPECT_EQ(5, Counted::alive);
        // Elimina_Ptr only took the pointer out, so the test has to delete the item itself. That
        // leaves 4 alive, and the Elimina(0) that follows brings it to 3.
        delete items[4];
        owning.Elimina(0);
        EXPECT_EQ(3, Counted::alive);
        EXPECT_TRUE(owning.Remove(items[1]));
        // A second removal finds the pointer no longer in the vector and returns false, so the
        // live count drops once, from 3 to 2.
        EXPECT_FALSE(owning.Remove(items[1]));
        EXPECT_EQ(2, Counted::alive);
        owning.Elimina(7); // beyond the end: ignored
        owning.Elimina(-1);
        EXPECT_EQ(2, owning.Count());
    }
    EXPECT_EQ(0, Counted::alive); // the owning vector's destructor deleted the rest
}

// Items at 0 and 4 give a count of 5 with holes at 1 to 3. Deleting the last item lowers the count
// to just after the last slot still filled, here 1, and DeleteAt on an empty vector does nothing.
TEST(Vectors, DeleteAtLastShrinksCountPastHoles) {
    VectorP<int> v(10, 10, true);
    v.Inserta(new int(0), -1);
    v.Inserta(new int(4), 4);
    v.DeleteAt(4);
    EXPECT_EQ(1, v.Count());
    v.DeleteAt(0);
    EXPECT_EQ(0, v.Count());
    v.DeleteAt(0);
    EXPECT_EQ(0, v.Count());
}

TEST(Vectors, CompactKeepsOrderAndDropsHoles) {
    VectorP<int> v(10, 10, true);
    v.Inserta(new int(1), 1);
    v.Inserta(new int(3), 3);
    v.Inserta(new int(4), 4);
    ASSERT_EQ(5, v.Count());
    // Slots 0 and 2 are holes. The three items slide down in order, and the capacity shrinks from
    // 10 to 5.
    v.Compact(false);
    EXPECT_EQ(3, v.Count());
    EXPECT_EQ(5, v.Capacity());
    EXPECT_EQ(1, *v[0]);
    EXPECT_EQ(3, *v[1]);
    EXPECT_EQ(4, *v[2]);
}

TEST(Vectors, ExtraeAndSwapItemsIgnoreBadPositions) {
    VectorP<int> v(10, 10, true);
    for (int i = 0; i < 3; i++)
        v.Inserta(new int(i), -1);
    // Extrae takes the item out without deleting it, even from an owning vector, so its pointer
    // must be saved beforehand and deleted by the caller.
    int* first = v[0];
    v.Extrae(0);
    delete first;
    v.Extrae(5);
    v.Extrae(-1);
    EXPECT_EQ(2, v.Count());
    EXPECT_EQ(1, *v[0]);
    // A swap is refused for equal positions and for one outside the vector: the count is 2 here,
    // so position 2 is already beyond the end.
    EXPECT_FALSE(v.SwapItems(0, 0));
    EXPECT_FALSE(v.SwapItems(0, 2));
    EXPECT_TRUE(v.SwapItems(0, 1));
    EXPECT_EQ(2, *v[0]);
}

TEST(Vectors, DejaPrimeroKeepsOnlyTheFirst) {
    Counted::alive = 0;
    VectorP<Counted> v(10, 10, true);
    for (int i = 0; i < 4; i++)
        v.Inserta(new Counted(i), -1);
    // The three items dropped are deleted, not just forgotten: the live count goes from 4 to 1.
    v.Deja_Primero();
    EXPECT_EQ(1, v.Count());
    EXPECT_EQ(1, Counted::alive);
    EXPECT_EQ(0, v[0]->value);
}

// The position comes from operator< alone and the index passed in is ignored: 7 on an empty vector
// returns 0 and leaves no holes. A new value goes before its equals, so b2 lands at 1, ahead of
// b1.
TEST(Vectors, OrderedVectorPutsLaterEqualValueFirst) {
    struct Tagged {
        std::string key;
        int tag;
        bool operator<(const Tagged& o) const { return key < o.key; }
    };
    VectorO<Tagged> v(10, 10);
    Tagged b1{"b", 1}, a{"a", 2}, b2{"b", 3};
    EXPECT_EQ(0, v.Inserta(&b1, 7));
    EXPECT_EQ(0, v.Inserta(&a, -1));
    EXPECT_EQ(1, v.Inserta(&b2, -1));
    ASSERT_EQ(3, v.Count());
    EXPECT_EQ("a", v[0]->key);
    EXPECT_EQ(3, v[1]->tag);
    EXPECT_EQ(1, v[2]->tag);
    // Through the base class the virtual insertion still orders.
    VectorS<Tagged>& base = v;
    Tagged c{"0", 4};
    EXPECT_EQ(0, base.Inserta(&c, 3));
}

TEST(Vectors, OrderedPointerVectorKeepsOrderForAnySequence) {
    // A set seed repeats the same sequence on each run, so a failure can be reproduced from the
    // round number in its message.
    std::mt19937 rng(7);
    for (int round = 0; round < 50; round++) {
        // A capacity of 4 with up to 39 items forces growth in the middle of ordered insertions,
        // and values of 0 to 9 make duplicates frequent.
        VectorPO<int> v(4, 4, true);
        int n = static_cast<int>(rng() % 40);
        std::vector<int> all;
        for (int i = 0; i < n; i++) {
            int value = static_cast<int>(rng() % 10);
            all.push_back(value);
            // Called without an index, Inserta finds the ordered place and returns it. The next
            // line checks that the returned position really holds the new value.
            int pos = v.Inserta(new int(value));
            ASSERT_EQ(value, *v[pos]);
        }
        std::sort(all.begin(), all.end());
        ASSERT_EQ(n, v.Count());
        for (int i = 0; i < n; i++)
            ASSERT_EQ(all[i], *v[i]) << "round " << round << " at " << i;
    }
    VectorPO<int> v(4, 4, true);
    // An index of -1 also asks for the ordered place. Index 0 puts 10 in front of 9 and breaks the
    // order, unlike VectorO, which disregards the index.
    v.Inserta(new int(9), -1);
    EXPECT_EQ(0, v.Inserta(new int(10), 0)); // an explicit index is taken as given
}

TEST(Vectors, QuickSortSortsRanges) {
    std::mt19937 rng(3);
    for (int n : {0, 1, 2, 3, 7, 100, 1000}) {
        VectorP<int> v(10, 10, true);
        std::vector<int> all;
        for (int i = 0; i < n; i++) {
            all.push_back(static_cast<int>(rng() % 50));
            v.Inserta(new int(all.back()), -1);
        }
        int calls = 0;
        // Both bounds are inclusive, so an empty vector passes 0 and -1, a range that must be left
        // alone. The last argument is handed to each comparison as a typed pointer, here the
        // counter.
        v.QuickSort(
            0, v.Count() - 1,
            [](const int* a, const int* b, int* counter) {
                ++*counter;
                return *a - *b;
            },
            &calls);
        std::sort(all.begin(), all.end());
        for (int i = 0; i < n; i++)
            ASSERT_EQ(all[i], *v[i]) << n;
    }
    // A part of the vector: the rest stays where it was.
    VectorP<int> v(10, 10, true);
    for (int x : {5, 4, 3, 2, 1})
        v.Inserta(new int(x), -1);
    // Only positions 1 to 3 are sorted: 4, 3, 2 become 2, 3, 4 while the 5 in front and the 1
    // behind keep their places. Without a context argument the comparison must take a void
    // pointer.
    v.QuickSort(1, 3, [](const int* a, const int* b, void*) { return *a - *b; });
    std::vector<int> got;
    for (int i = 0; i < 5; i++)
        got.push_back(*v[i]);
    EXPECT_EQ((std::vector<int>{5, 2, 3, 4, 1}), got);
}

TEST(Vectors, CopyFromCopiesValuesHolesAndBase) {
    BasedP<int> source(2);
    int one = 1, three = 3;
    // With base 2, indexes 2 and 4 are the first and third slots, so the count is 3 and index 3 is
    // a hole.
    source.Inserta(&one, 2);
    source.Inserta(&three, 4);
    VectorS<int> copy(10, 10);
    int stale = 9;
    copy.Inserta(&stale, -1);
    // The copy replaces what was there, so the stale 9 goes and the base turns from 0 to 2. Values
    // are duplicated, which the last check proves by comparing addresses.
    copy.CopyFrom(source);
    EXPECT_EQ(2, copy.Base());
    EXPECT_EQ(3, copy.Count());
    EXPECT_EQ(1, *copy[2]);
    EXPECT_FALSE(copy.Existe(3));
    EXPECT_EQ(3, *copy[4]);
    EXPECT_NE(&one, copy[2]);
}

TEST(Vectors, ValueVectorInsertsCopiesAndNewItems) {
    VectorS<std::string> v(2, 2);
    std::string a = "a", b = "b";
    v.Inserta(&a, -1);
    // Inserting at 0 pushes "a" to 1. InsertNew(1) then pushes it to 2 and returns a pointer to
    // the new item for the caller to fill, giving b, new, a.
    v.Inserta(&b, 0);
    *v.InsertNew(1) = "new";
    EXPECT_EQ(3, v.Count());
    EXPECT_EQ("b", *v[0]);
    EXPECT_EQ("new", *v[1]);
    EXPECT_EQ("a", *v[2]);
    // Past the end the vector grows with holes, as VectorP does.
    EXPECT_EQ(5, v.Inserta(&a, 5));
    EXPECT_FALSE(v.Existe(3));
    EXPECT_EQ(6, v.Count());
}

TEST(Vectors, SwapExchangesContents) {
    VectorP<int> a(10, 10, true), b(3, 0, false);
    a.Inserta(new int(1), -1);
    // Ownership and step travel with the items. If the flag stayed behind, b would hold the
    // allocated int without deleting it.
    a.Swap(b);
    EXPECT_EQ(0, a.Count());
    EXPECT_EQ(0, a.Step());
    EXPECT_FALSE(a.Owns());
    EXPECT_EQ(1, b.Count());
    EXPECT_TRUE(b.Owns());
}

TEST(Vectors, PairRemovesFromBothLists) {
    Counted::alive = 0;
    {
        VectorPw<Counted> pair(10, 10);
        for (int i = 0; i < 3; i++) {
            Counted* c = new Counted(i);
            pair.owned.Inserta(c, -1);
            pair.shown.Inserta(c, -1);
        }
        // The item is in both lists but must be deleted once: the live count falls from 3 to 2 and
        // both lists lose an entry.
        pair.Elimina(1, true);
        EXPECT_EQ(2, Counted::alive);
        EXPECT_EQ(2, pair.owned.Count());
        EXPECT_EQ(2, pair.shown.Count());
        // The pointer is saved first because the removal with false takes the item from the lists
        // but leaves it alive, and the test then deletes it.
        Counted* kept = pair.shown[0];
        pair.Elimina(0, false);
        EXPECT_EQ(1, pair.owned.Count());
        delete kept;
        pair.Vacia();
        EXPECT_EQ(0, Counted::alive);
        EXPECT_EQ(0, pair.shown.Count());
    }
}

// ---------------------------------------------------------------------------------------------------
// VectorQ

namespace {

// An item that is told when it moves between the block and separate allocations.
struct Moving {
    int value = 0;
    Moving* self = this; // what a waypoint keeps: its own address, to be fixed after a move
    int moves = 0;
    Moving() = default;
    // Copies self unchanged, so after a move it points at the old place until VectorQ_ReAllocked
    // sets it. A missing call therefore shows up as self differing from the item's address.
    Moving(const Moving& o) : value(o.value), self(o.self), moves(o.moves) {}
    Moving& operator=(const Moving& o) {
        value = o.value;
        self = o.self;
        moves = o.moves;
        return *this;
    }
    // The copy constructor carries moves along, so a call made on the old item before it is copied
    // can still be seen in the new one.
    void VectorQ_Destroying() { moves++; }
    void VectorQ_ReAllocked() { self = this; }
};

} // namespace

TEST(VectorQ, AppendPastFullBlockConvertsAndKeepsOrder) {
    VectorQ<Moving> q;
    q.Reserve(3, true);
    EXPECT_TRUE(q.IsBlock());
    EXPECT_EQ(0, q.Count());
    EXPECT_EQ(3, q.Capacity());
    for (int i = 0; i < 3; i++)
        q.AppendNew()->value = i;
    EXPECT_TRUE(q.IsBlock());
    EXPECT_EQ(q[1], q[0] + 1); // side by side
    // The block holds three, so the fourth append moves every item to its own allocation first.
    // Items 0 to 2 are told of the move, while item 3 is created afterwards and has a move count
    // of 0.
    q.AppendNew()->value = 3;
    EXPECT_FALSE(q.IsBlock());
    ASSERT_EQ(4, q.Count());
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(i, q[i]->value);
        EXPECT_EQ(q[i], q[i]->self) << "item " << i << " not told it moved";
    }
    EXPECT_EQ(1, q[0]->moves);
    EXPECT_EQ(0, q[3]->moves);
}

TEST(VectorQ, BlockOverLimitFallsBackToPointers) {
    // The items are never touched, so the large block costs address space only.
    struct Big {
        char bytes[100000000];
    };
    VectorQ<Big> q;
    // A block this large is refused without an error: the vector falls back to pointers and still
    // provides the capacity. A block of 300,000,000 bytes is accepted, so the limit is not below
    // that.
    q.Reserve(4, true); // 400,000,000 bytes
    EXPECT_FALSE(q.IsBlock());
    EXPECT_EQ(0, q.Count());
    EXPECT_GE(q.Capacity(), 4);
    VectorQ<Big> fits;
    fits.Reserve(3, true); // exactly 300,000,000 bytes
    EXPECT_TRUE(fits.IsBlock());
    EXPECT_EQ(3, fits.Capacity());
}

TEST(VectorQ, ReserveOfNonEmptyPointerVectorStaysPointers) {
    VectorQ<int> q;
    *q.AppendNew() = 1;
    // The request for a block is honoured only while the vector is empty. With an item present it
    // stays on pointers, and only after Vacia does the same call give a block.
    q.Reserve(10, true);
    EXPECT_FALSE(q.IsBlock());
    EXPECT_EQ(1, q.Count());
    EXPECT_EQ(1, *q[0]);
    q.Vacia(true);
    q.Reserve(10, true); // empty again: block allowed
    EXPECT_TRUE(q.IsBlock());
}

TEST(VectorQ, ReserveKeepsItemsAlreadyInBlock) {
    VectorQ<int> q;
    q.Reserve(2, true);
    *q.AppendNew() = 5;
    *q.AppendNew() = 6;
    // A larger block replaces the first and the two items are carried over. The 10 is the total
    // capacity, not an addition to the 2 items held.
    q.Reserve(10, true);
    EXPECT_TRUE(q.IsBlock());
    ASSERT_EQ(2, q.Count());
    EXPECT_EQ(5, *q[0]);
    EXPECT_EQ(6, *q[1]);
    EXPECT_EQ(10, q.Capacity());
    // Asking for pointers converts the block instead of reading it as pointers.
    q.Reserve(20, false);
    EXPECT_FALSE(q.IsBlock());
    EXPECT_EQ(6, *q[1]);
}

TEST(VectorQ, RemovalInBlockModeDropsLastOrConverts) {
    VectorQ<Moving> q;
    q.Reserve(4, true);
    for (int i = 0; i < 4; i++)
        q.AppendNew()->value = i;
    // Removing the last item only lowers the count, so the block can stay. Its place is built anew
    // on the next append, which is why the value reads 0 and not the old 3.
    q.Elimina(3, true, true);
    EXPECT_TRUE(q.IsBlock());
    EXPECT_EQ(3, q.Count());
    EXPECT_EQ(0, q.AppendNew()->value); // the dropped place comes back fresh
    // Removing from the front would leave a gap in the block, so the vector converts to pointers
    // and closes up: 0, 1, 2, 0 becomes 1, 2, 0.
    q.Elimina(0, true, true);
    EXPECT_FALSE(q.IsBlock());
    ASSERT_EQ(3, q.Count());
    EXPECT_EQ(1, q[0]->value);
    q.Elimina(1, false, true); // no compaction: a hole
    EXPECT_EQ(3, q.Count());
    EXPECT_FALSE(q.Existe(1));
    q.Elimina(2, false, true); // the last: count drops past the hole
    EXPECT_EQ(1, q.Count());
}

TEST(VectorQ, CompactaIntoBlockKeepsOrder) {
    VectorQ<Moving> q;
    for (int i = 0; i < 5; i++) {
        Moving* m = new Moving;
        m->value = i;
        // Positions 0, 2, 4, 6 and 8 give a count of 9 with four holes. Compacting into a block
        // copies the five items side by side, and each must be told its new address.
        q.Inserta(m, i * 2);
    }
    EXPECT_EQ(9, q.Count());
    q.Compacta(true);
    EXPECT_TRUE(q.IsBlock());
    ASSERT_EQ(5, q.Count());
    EXPECT_EQ(5, q.Capacity());
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(i, q[i]->value);
        EXPECT_EQ(q[i], q[i]->self);
    }
    EXPECT_EQ(2, q.Busca(q[2]));
}

TEST(VectorQ, NotOwnedItemsSurviveClearing) {
    Counted::alive = 0;
    Counted a(1), b(2);
    {
        // The items are locals, so a single delete by this vector would be an error. Removal,
        // clearing and the destructor are each tried with an item present.
        VectorQ<Counted> q(false);
        q.Inserta(&a, -1);
        q.Inserta(&b, 0);
        EXPECT_EQ(&b, q[0]);
        q.Elimina(0, true, true);
        q.Vacia(true);
        q.Inserta(&a, -1);
    }
    EXPECT_EQ(2, Counted::alive);
    {
        // An item handed in and one made by AppendNew both belong to an owning vector, so the
        // count returns to the 2 locals after the scope.
        VectorQ<Counted> q;
        q.Inserta(new Counted(3), -1);
        q.Reserve(5, false);
        q.AppendNew();
    }
    EXPECT_EQ(2, Counted::alive);
    {
        // Block items belong to the vector even when it does not own what it is given: once moved
        // to separate allocations they must still die with it.
        VectorQ<Counted> q(false);
        q.Reserve(2, true);
        for (int i = 0; i < 3; i++)
            q.AppendNew();
        EXPECT_FALSE(q.IsBlock());
        // The false given at construction has turned into true, because the third append moved the
        // block's items to separate allocations.
        EXPECT_TRUE(q.Owns());
    }
    EXPECT_EQ(2, Counted::alive);
}

TEST(VectorQ, SwapExchangesStorageAndFlags) {
    VectorQ<int> a, b(false);
    a.Reserve(2, true);
    *a.AppendNew() = 7;
    // The block flag must move along with the storage. Otherwise b would read the items of a block
    // as an array of pointers.
    a.Swap(b);
    EXPECT_EQ(0, a.Count());
    EXPECT_FALSE(a.Owns());
    EXPECT_TRUE(b.IsBlock());
    EXPECT_EQ(7, *b[0]);
}

TEST(Vectors, OnlyTheFirst255ReportsReachTheLog) {
    test_support::TempFolder folder;
    // The count covers the whole process, so tests that ran earlier have already used some
    // numbers. Checking starts at the next one, and after this test no further report in the
    // process reaches the log.
    int first = Vectores_Error_Count() + 1;
    std::string content;
    {
        test_support::CapturedProgramLog log(folder.Path("vectors_report_log.txt"));
        // Each report carries the number it will have in the process-wide count.
        while (Vectores_Error_Count() < 300) {
            int number = Vectores_Error_Count() + 1;
            EXPECT_FALSE(ErrorOf([&] { Error_Vectores_DG_x(99, "log", number, 0, 0, 0); }).empty());
        }
        // The text is read while the capture is still open, since it ends with this scope.
        content = log.Text();
    }
    // Numbers up to 255 must be in the log and 256 to 300 must not. The dash before the number and
    // the comma after it keep 25 from matching inside 255.
    for (int number = first; number <= 300; number++) {
        bool logged =
            content.find("VDGerr:99-log-" + std::to_string(number) + ",0,0,0 THREAD MAIN ") != std::string::npos;
        EXPECT_EQ(number < 256, logged) << number;
    }
}
