// Feeds the login page's reader of the option text of command 545. The first byte splits the input into
// the option text and a typed value; checks that the answer built from the options and the value gives the
// value back to the web account client's reading as password, name and surname, and that the engine's own
// values come back as they were read.
#include <string>

#include "app/pages/online/page_login.h"
#include "fuzz_support.h"
#include "online/login_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t cut = size > 1 ? data[0] % size : 0;
    std::string options(reinterpret_cast<const char*>(data) + 1, cut > 0 ? cut - 1 : 0);
    std::string typed(reinterpret_cast<const char*>(data) + (cut > 0 ? cut : 1), size - (cut > 0 ? cut : 1));
    // Texts end at their first zero byte, as they do in the program.
    options = options.c_str();
    typed = typed.c_str();
    const TOpcionesLogin o = TOpcionesLogin::Lee(DString(options.c_str()));
    TDatosLogin d;
    d.password = typed.c_str();
    d.name = typed.c_str();
    d.surname = typed.c_str();
    d.registration = true;
    const DString answer = ComponeRespuestaLogin(o, d);
    FUZZ_CHECK(LeeValorLogin(answer, "/pwd=", " ") == d.password, "password changed on its way");
    FUZZ_CHECK(LeeValorLogin(answer, "/name=", "!@") == d.name, "name changed on its way");
    FUZZ_CHECK(LeeValorLogin(answer, "/surname=", "!@") == d.surname, "surname changed on its way");
    FUZZ_CHECK(answer.GetParam("/fitx=", "!@") == o.file, "file text changed on its way");
    return 0;
}
