// TOpcionesEntradaTexto: the options record that TSarvikApp::ShowInputTextEx hands to the text input page
// (app/pages/dialogs/page_input_box.h) instead of a continuation. The page keeps its own copy for as long as it is
// open, and whoever opened it reads the record back with the text typed.
#pragma once

#include <cstdint>

#include "base/dstring.h"

struct TOpcionesEntradaTexto {
    void* objeto = nullptr; // the opener's object; not owned
    DString texto1, texto2;
    int32_t valor1 = 0, valor2 = 0, valor3 = 0;
    bool bandera1 = false, bandera2 = false, bandera3 = false;
    int32_t valor4 = 0;
};
