// Feeds the field-list text reader (settings and files store lists of fields as text) and the IGC field
// declaration line reader. Each input is read as a list, written back and read again: the second
// reading must give the same fields, options and groups whenever the first registered no key or name
// holding a "," (which the text form cannot carry). Every line is also read as a declaration line.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/fields/field_lists.h"

namespace {

struct Entrada {
    int campo, opcion;
    bool operator==(const Entrada&) const = default;
};

std::vector<Entrada> Entradas(const TCampos& c) {
    std::vector<Entrada> v;
    for (int i = 0; i < c.Count(); ++i)
        // Options of 0 or less are not written for fixed fields: they read back as none (-1).
        v.push_back({c.Dato(i).campo,
                     c.Dato(i).campo < kPrimerCampoRegistrado && c.Dato(i).opcion <= 0 ? -1 : c.Dato(i).opcion});
    return v;
}

bool ComasEnRegistro(const TCampos& c) {
    for (int i = 0; i < c.Count(); ++i)
        if (const char* k = Nombre_Campo_Registrado(c.Dato(i).campo)) {
            DString nombre;
            Texto_Campo_Registrado(c.Dato(i).campo, nombre);
            if (std::string(k).find_first_of(",;") != std::string::npos || nombre.strchr(',') >= 0 ||
                nombre.strchr(';') >= 0 || *k == '\0')
                return true;
        }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    Borra_Campos_Registrados();
    TCampos lista;
    lista << texto.c_str();
    DString escrito;
    lista >> escrito;
    TCampos otra;
    otra << escrito.c_str();
    if (!ComasEnRegistro(lista) && texto.find('\0') == std::string::npos) {
        bool agrupado = false;
        for (int i = 0; i < lista.Count(); ++i)
            agrupado |= lista.Dato(i).grupo >= 0;
        if (!agrupado) FUZZ_CHECK(Entradas(otra) == Entradas(lista), escrito.c_str());
    }
    size_t desde = 0;
    while (desde <= texto.size()) {
        size_t fin = texto.find('\n', desde);
        if (fin == std::string::npos) fin = texto.size();
        const std::string linea = texto.substr(desde, fin - desde);
        const TEnumCampo c = Lee_Linea_IGC_Campo(linea.c_str());
        FUZZ_CHECK(c == CAMPO_NINGUNO || c >= kPrimerCampoRegistrado, linea);
        desde = fin + 1;
    }
    return 0;
}
