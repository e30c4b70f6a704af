// Shared by the compiled-record tests: an element's record as bytes, and the ids of a box's children.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/element.h"
#include "base/buffered_file.h"
#include "base/memory_file.h"

namespace recordtest {

// A memory file written in binary, as records are.
constexpr uint32_t kWriteBinary = TFicheroZVK::kEscribe | TFicheroZVK::kBinario;

// The record Save writes for e, as bytes; a failed save fails the test.
inline std::string Saved(TPDAUIEngineElement& e) {
    TFicheroZVKdatos out(kWriteBinary, 0);
    EXPECT_TRUE(e.Save(out));
    int32_t length = 0;
    const uint8_t* data = out.Vacia_Retornando_Ptr(length);
    return std::string(reinterpret_cast<const char*>(data), size_t(length));
}

// The ids of the box's children, in their order.
inline std::vector<std::string> ChildIds(const TPDAUIEngineElementBox& box) {
    std::vector<std::string> ids;
    for (int i = 0; i < box.GetChildCount(); ++i)
        ids.push_back(box.ChildAt(i)->id.c_str());
    return ids;
}

} // namespace recordtest
