// TStandardIDCStyles: the one set of standard drawing styles that every drawing context shares: the
// names of the built-in line styles, numbered slots of pattern bitmaps loaded from the program's
// symbol pack, three built-in alpha masks of the soft pens and the brush style names. The symbol
// cache fills the slots at start-up; the drawing context asks for minimum widths and patterns.
//
// Style ids: 0-11 built-in names, 12 and 13 unnamed, 14 and above named by their loaded pattern;
// slot index = id - 1. 1240-1242 have built-in 1 x 32 masks unless a slot of that id was loaded.
// A pattern bitmap runs along the line in x and across it in y; a slot keeps one per pattern height
// 1, 2, 4, 8, 16 and 32 (the pen width it serves).
//
// No lock: the instance is made on first use and filled and read from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "base/vectors.h"

class DString;
class TDibIG;

class TStandardIDCStyles {
public:
    // Built-in styles that a list offers before the loaded ones.
    static constexpr int kEstilosFijos = 14;
    // Size indexes of a slot: pattern heights 1 << k for k = 0 .. 5.
    static constexpr int kTamanos = 6;
    // Ids of the built-in soft-pen masks.
    static constexpr int kMascara1 = 1240;
    static constexpr int kMascaras = 3;
    // The largest minimum width a style asks of the pen.
    static constexpr int kAnchoMinimoMax = 8;
    // The largest style id a pattern may be loaded for: the slots up to it are kept as a list, and a
    // style list offers every id below it.
    static constexpr int kEstiloMaximo = 9999;

    // The pattern bitmaps of one style, one per pattern height; owns them.
    class TLineTyleSlot {
    public:
        TLineTyleSlot() = default;
        TLineTyleSlot(const TLineTyleSlot&) = delete;
        TLineTyleSlot& operator=(const TLineTyleSlot&) = delete;
        ~TLineTyleSlot();

        // The bitmap for a pen width: the single bitmap when the slot holds one; else the bitmap of
        // the width's size index, the nearest smaller one, or the nearest larger; null when empty.
        TDibIG* GetBitmap(int32_t width) const;
        // The style's name (its first bitmap's name, "" when unnamed); null without a bitmap.
        const char* GetName() const;
        // Copies the bitmap into the place of its height's size index. Returns that index; the
        // bitmap is not added when it is outside 0 .. 5 (a height that is not 1, 2, 4 ... 32).
        int AddBitmap(const TDibIG& dib);
        int32_t MinWidth() const;

    private:
        void CalculaUnico();

        TDibIG* unico_ = nullptr; // one of porTamano_ when it is the only bitmap
        std::unique_ptr<TDibIG> porTamano_[kTamanos];
    };

    static TStandardIDCStyles& GetInstance();

    TStandardIDCStyles();
    TStandardIDCStyles(const TStandardIDCStyles&) = delete;
    TStandardIDCStyles& operator=(const TStandardIDCStyles&) = delete;
    ~TStandardIDCStyles();

    // Ids a style list offers: 0 .. GetNumStyles() - 1.
    int GetNumStyles() const;
    // Null for negative ids, for 12 and 13 and for loaded ids without a slot.
    const char* GetStyleName(int id) const;
    // The pattern of a style at a pen width, or a built-in mask (1240-1242); null for id <= 0.
    TDibIG* GetStyleBitmap(int id, int32_t width);
    int32_t GetStyleMinWidth(int id) const;
    // Creates slot id - 1 when missing and copies the bitmap into it; nothing for id < 1 or above
    // kEstiloMaximo.
    void AddStyleBitmap(int id, const TDibIG& dib);
    // Empties the list and appends the brush style names "bsSolid" (0) and "bsClear" (1).
    static void GetBrushStyleNames(VectorP<DString>& names);
    // Deletes the built-in masks and every slot.
    void Clear();

    // floor(log2 n) for n > 0, -1 for n <= 0; with exact, -1 unless n is a power of two.
    static int IntLog2Check(int32_t n, bool exact);

private:
    TLineTyleSlot* Slot(int id) const;

    std::unique_ptr<TDibIG> mascaras_[kMascaras];
    VectorP<TLineTyleSlot> slots_;
};
