// The element factory: a new, empty element of the class a tag names ("box", "label" ...), for the box
// loader, for Clone and for pages that build elements in code. The engine's own tags are tested in a fixed
// order, case-sensitively; the classes of the element library register their makers for their tags in
// RegisterElementMakers (app/elements/elements_registration.h). Both registrations run from the program's
// wiring list at start (app/startup/program_hooks.h). Tags beginning "usercontrol" go to the application's
// createElementHook. UI thread.
#pragma once

class TPDAUIEngine;
class TPDAUIEngineElement;

using TElementMaker = TPDAUIEngineElement* (*)();

// A new element owned by the caller, or null for a tag nobody makes. Every element made takes the next
// number of the engine's element counter into its default id: the tag followed by that number.
TPDAUIEngineElement* CreateElement(TPDAUIEngine* engine, const char* tagName);

// Fills the maker of one of the engine's tags; false for a tag outside the table. Called by the element
// library's registration.
bool RegistraCreadorElementoUI(const char* tagName, TElementMaker maker);

// The UI engine's registration: hands the factory to TPDAUIEngineElement::SetElementFactory, through which
// Clone makes its copies (without it no clone is made). Running it again changes nothing.
void RegistraHooksUiEngine();

// The tags of the table, in the order they are tested.
int ElementTagCount();
const char* ElementTagAt(int index);
