// What the tests of the serial receiver protocols share: the program's language texts loaded once, a
// receiver played on a pseudo-terminal with the program's link to it opened at a rate, and the small text
// helpers their checks use. Header only.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/dstring.h"
#include "base/program_language.h"
#include "gps/protocols/serial_link.h"
#include "test_support/pseudo_terminal.h"
#include "test_support/temp_folder.h"

namespace test_support {

// Loads the program's language once per process; false when it does not load.
inline bool CargaIdiomaGPS() {
    static const bool cargado = [] {
        DString error;
        return IdiomaGPS().Init2(0, error);
    }();
    return cargado;
}

// Text n of the language section "Comunicaciones" ("" when missing).
inline std::string TextoComm(int n) {
    const char* t = Texto_Idioma_Seccion("Comunicaciones", n);
    return t != nullptr ? t : "";
}

inline std::string Texto(const DString& d) {
    return d.c_str();
}

// A receiver on a pseudo-terminal (pty, the receiver's side) and the program's link to it (enlace, serial
// port 0), opened by AbreEnlace in the derived fixture's SetUp. A fixture whose receiver answers through
// PseudoTerminal::Atiende with an object of its own calls pty.Atiende(nullptr) in its TearDown: the
// pseudo-terminal outlives the derived fixture's members.
class ReceptorEnPty : public TempFolderTest {
protected:
    void AbreEnlace(int velocidad) {
        ASSERT_TRUE(CargaIdiomaGPS());
        ASSERT_TRUE(pty.Ok());
        ASSERT_TRUE(enlace.TRscombase::Abre(0, velocidad, true));
    }

    PseudoTerminal pty{dir};
    TPuertoCom enlace;
};

} // namespace test_support
