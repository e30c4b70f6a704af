// Every app test executable starts with the UI engine's registration from the program's wiring list
// (app/startup/program_hooks.h), as the program does at start: clones are made through the element factory.
// The element makers and pages stay each test's own choice (RegisterElementMakers, RegisterNavPages ...).
#include <gtest/gtest.h>

#include "app/uiengine/core/element_factory.h"

namespace {

class UiEngineHooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RegistraHooksUiEngine(); }
};

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new UiEngineHooksEnvironment);

} // namespace
