// The selection conditions of the elements of the definition files that the command files and the option
// pages read: the prototype mode, the option words, the platform and the product.
#pragma once

#include "base/dstring.h"
#include "base/vectors.h"

class TItemXML;

// The selection conditions of a definition element: "proto", and with a list of option words (the
// command files) "remove" and "add", then "platform" and "prodvers". False: the element is skipped.
bool Verifica_Condiciones_XML(const TItemXML& item, const VectorS<DString>* palabras);

// Whether the program runs in prototype mode ("General"/"Modo_Proto" holds the prototype code).
bool Modo_Prototipo();
