// The datum choice list of the settings pages: the recently used datums first, then the whole datum
// table sorted by name, each choice carrying its datum index.
#include "geodesy/datums.h"
#include "model/fields/field_values.h"
#include "settings/config.h"

namespace {
// The value that separates the recent datums from the table.
constexpr double kSeparador = -1.0;
constexpr const char* kTextoSeparador = "-----------";
} // namespace

void Rellena_Lista_Datums(VectorP<TValCampo>& lista) {
    TConfigRecent& recientes = Config().Recent_Datums;
    bool alguno = false;
    for (int i = 0; i < recientes.Numero(); ++i) {
        const DString nombre = recientes.Item(i);
        if (nombre.IsEmpty()) continue;
        const int indice = DatumIndicePorNombre(nombre.c_str());
        if (indice < 0) continue;
        lista.Inserta(new TValCampo(indice, nombre.c_str(), nullptr));
        alguno = true;
    }
    if (alguno) lista.Inserta(new TValCampo(kSeparador, kTextoSeparador, nullptr));

    VectorP<TValCampo> todos(100, 100, true);
    for (int i = 0; i < ListaDatums().Numero(); ++i)
        if (DatumExiste(i)) todos.Inserta(new TValCampo(i, DatumPorIndice(i).nombre.c_str(), nullptr));
    TValCampo::OrdenaValCampo(todos);
    while (todos.Count() > 0) {
        TValCampo* v = todos[0];
        todos.Extrae(0);
        lista.Inserta(v);
    }
}
