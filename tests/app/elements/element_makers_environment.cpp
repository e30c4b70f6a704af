// The element library's tests make widgets by tag, as pages do: the makers are registered once for the
// whole executable, as the program does at start.
#include <gtest/gtest.h>

#include "app/elements/elements_registration.h"

namespace {

class ElementMakersEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RegisterElementMakers(); }
};

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ElementMakersEnvironment);

} // namespace
