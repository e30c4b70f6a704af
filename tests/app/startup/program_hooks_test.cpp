// The program's wiring list (app/startup/program_hooks.h): run on emptied hooks it fills the element factory
// that clones go through and the element library's makers, and a second run changes nothing.
#include "app/startup/program_hooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/element_base/element.h"

namespace {

TEST(ProgramHooks, TheListFillsTheFactoryAndTheElementMakers) {
    // What the program needs from the UI engine and the element library, emptied as if nothing had run.
    const char* const kEtiquetas[] = {"label", "vscrollbar", "listbox", "repeateritem"};
    TPDAUIEngineElement::SetElementFactory(nullptr);
    for (const char* t : kEtiquetas)
        ASSERT_TRUE(RegistraCreadorElementoUI(t, nullptr)) << t;
    for (const char* t : kEtiquetas)
        ASSERT_EQ(std::unique_ptr<TPDAUIEngineElement>(CreateElement(nullptr, t)), nullptr) << t;

    RegistraHooksPrograma();

    for (const char* t : kEtiquetas)
        EXPECT_NE(std::unique_ptr<TPDAUIEngineElement>(CreateElement(nullptr, t)), nullptr) << t;
    std::unique_ptr<TPDAUIEngineElement> etiqueta(CreateElement(nullptr, "label"));
    ASSERT_NE(etiqueta, nullptr);
    std::unique_ptr<TPDAUIEngineElement> copia(etiqueta->Clone());
    ASSERT_NE(copia, nullptr) << "clones are made through the factory the list hands over";
    EXPECT_EQ(std::string(copia->typeName.c_str()), std::string(etiqueta->typeName.c_str()));

    RegistraHooksPrograma();
    for (const char* t : kEtiquetas)
        EXPECT_NE(std::unique_ptr<TPDAUIEngineElement>(CreateElement(nullptr, t)), nullptr) << t;
    EXPECT_NE(std::unique_ptr<TPDAUIEngineElement>(etiqueta->Clone()), nullptr);
}

} // namespace
