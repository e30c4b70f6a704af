// Feeds the options definitions reader (TConfigManager::LeeXML) a file, then walks what it built: every
// field's value, choices and answers, every page's entries and "visible" expressions. Checks that a
// failed reading leaves no partial tree and that a good one can be read twice to the same shape.
#include <string>

#include "fuzz_support.h"
#include "model/fields/field_lists.h"
#include "model/forms/options_model.h"
#include "platform/serial_devices.h"

namespace {

int Recorre(TConfigManager& p, int profundidad) {
    int n = p.NumCampos();
    TCampos entradas;
    p.Obten_Campos_Props(entradas);
    for (int i = 0; i < p.NumCampos(); ++i) {
        TCampoConfigBase* c = p.Campo(i);
        TValCampo v;
        p.Retorna_Val_Campo_Global2(c->campo, v, TParamsRetValCampo());
        VectorP<TValCampo> lista(10, 10, true);
        p.Get_Lista_Campo(nullptr, c->campo, lista);
        p.Campo_Global_Editable(c->campo);
        if (!c->condicion.IsEmpty()) p.Evalua_Condicion(c->condicion.c_str(), i);
    }
    for (int i = 0; i < p.NumPaginas(); ++i)
        n += Recorre(*p.Pagina(i), profundidad + 1);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kind 24 lists serial devices: keep it to an empty folder of the scratch area.
    static const bool preparado = [] {
        platform::SetSerialDeviceFolder(fuzz::FreshFolder("dev").c_str());
        return true;
    }();
    (void)preparado;
    const std::string path = fuzz::WriteFile("options.qxml", std::string(reinterpret_cast<const char*>(data), size));
    TConfigManager raiz(nullptr, nullptr);
    raiz.SetNombre(path.c_str());
    DString error;
    if (!raiz.LeeXML(error)) {
        FUZZ_CHECK(!error.IsEmpty(), "a failed reading gave no error text");
        FUZZ_CHECK(raiz.NumCampos() == 0 && raiz.NumPaginas() == 0 && raiz.Orden().empty(),
                   "a failed reading kept part of the tree");
        return 0;
    }
    const int campos = Recorre(raiz, 0);
    TConfigManager otra(nullptr, nullptr);
    otra.SetNombre(path.c_str());
    FUZZ_CHECK(otra.LeeXML(error), "a file read once could not be read again");
    FUZZ_CHECK(Recorre(otra, 0) == campos, "two readings of one file built different trees");
    return 0;
}
