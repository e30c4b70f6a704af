// Feeds the data-page list reader arbitrary text: every item's title, layout and fields are read, and the
// list written back must read again into the same list (writing is idempotent after one read). Nothing may
// crash, whatever the counts, signs, digits or quotes.
#include <cstdint>
#include <string>

#include "app/application/data_page_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    const std::vector<TItemPaginaDatos> items = LeeListaPaginasDatos(texto);
    for (const TItemPaginaDatos& item : items) {
        const int layout = item.Layout();
        if (CamposDeLayout(layout) < 1 || CajaDeLayout(layout) < 0 || CajaDeLayout(layout) > kUltimoLayout)
            __builtin_trap();
        (void)item.Titulo();
        (void)item.Campos();
        (void)item.Campo(item.entradas.size());
    }
    const std::string escrito = EscribeListaPaginasDatos(items);
    const std::string otra = EscribeListaPaginasDatos(LeeListaPaginasDatos(escrito));
    if (otra != escrito) __builtin_trap();
    return 0;
}
