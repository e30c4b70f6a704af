// The data-page list setting's reader and writer (see data_page_list.h).
#include "app/application/data_page_list.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "settings/config.h"

namespace {

// Fields a layout takes, by layout number 0 to 12; any other number takes kCamposOtroLayout.
constexpr int kCamposLayout[kUltimoLayout + 1] = {4, 8, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8, 3};
constexpr int kCamposOtroLayout = 8;
// Used as a table index as well: entry 1 takes 8 fields.
constexpr int kLayoutSinPrefijo = 1;

} // namespace

int32_t EnteroInicial(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    bool negativo = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negativo = t[i++] == '-';
    int64_t v = 0;
    for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
        v = v * 10 + (t[i] - '0');
        // The cap is one above INT32_MAX so that, once negated, it still reaches INT32_MIN;
        // capping at every digit also keeps the 64-bit product from overflowing.
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1; // saturate; more digits change nothing
    }
    if (negativo) v = -v;
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

// Quotes stay in the pieces. A list is split twice, at ";" and then each item at ",", and the
// second pass needs them to know which commas are protected.
std::vector<std::string> PartesListaDatos(std::string_view texto, char separador) {
    std::vector<std::string> partes;
    std::string actual;
    bool entreComillas = false;
    for (char ch : texto) {
        if (ch == '"') entreComillas = !entreComillas;
        if (ch == separador && !entreComillas) {
            if (!actual.empty()) partes.push_back(std::move(actual));
            // Puts the moved-from string back into a known empty state before it collects the next
            // piece.
            actual.clear();
        } else {
            actual += ch;
        }
    }
    if (!actual.empty()) partes.push_back(std::move(actual));
    return partes;
}

std::string TItemPaginaDatos::Titulo() const {
    // Without "_" find gives npos, and substr then returns the whole prefix.
    return prefijo.substr(0, prefijo.find('_'));
}

int TItemPaginaDatos::Layout() const {
    const size_t guion = prefijo.find('_');
    if (!conPrefijo || guion == std::string::npos) return kLayoutSinPrefijo;
    // Reads from the first "_" on: "{H166}_11" gives 11, while a title with an earlier "_" gives 0
    // unless digits follow that one. The result may be negative or above kUltimoLayout; the layout
    // lookups below handle that range.
    return EnteroInicial(std::string_view(prefijo).substr(guion + 1));
}

int TItemPaginaDatos::Campo(size_t i) const {
    return i < entradas.size() ? EnteroInicial(entradas[i]) : kCampoVacio;
}

// One id per entry, in order, so positions match entradas; text without a number becomes 0 rather
// than being skipped.
std::vector<int> TItemPaginaDatos::Campos() const {
    std::vector<int> campos;
    campos.reserve(entradas.size());
    for (size_t i = 0; i < entradas.size(); ++i)
        campos.push_back(Campo(i));
    return campos;
}

std::string TItemPaginaDatos::TextoCampos() const {
    std::string t;
    for (size_t i = 0; i < entradas.size(); ++i) {
        if (i > 0) t += ',';
        t += entradas[i];
    }
    return t;
}

std::string TItemPaginaDatos::Texto() const {
    // Tests the flag, not the prefix text, so an item such as ":5,6" keeps its leading colon.
    if (conPrefijo) return prefijo + ":" + TextoCampos();
    // An item of nothing would be an empty piece, which reading drops, and the items after it would move
    // up a place: a lone "," is the empty field list that reads back as this item.
    return entradas.empty() ? std::string(1, ',') : TextoCampos();
}

TItemPaginaDatos LeeItemPaginaDatos(std::string_view texto) {
    TItemPaginaDatos item;
    // The first ":" splits the item, even inside quotes; later ones remain in the entries.
    // "{H221}_8:59,383" gives prefix "{H221}_8" and entries 59 and 383.
    const size_t dos = texto.find(':');
    std::string_view campos = texto;
    if (dos != std::string_view::npos) {
        item.conPrefijo = true;
        item.prefijo = std::string(texto.substr(0, dos));
        campos = texto.substr(dos + 1);
    }
    item.entradas = PartesListaDatos(campos, ',');
    return item;
}

std::vector<TItemPaginaDatos> LeeListaPaginasDatos(std::string_view texto) {
    std::vector<TItemPaginaDatos> items;
    for (const std::string& parte : PartesListaDatos(texto, ';'))
        items.push_back(LeeItemPaginaDatos(parte));
    return items;
}

// An empty vector gives an empty string, which reads back as no items.
std::string EscribeListaPaginasDatos(const std::vector<TItemPaginaDatos>& items) {
    std::string t;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) t += ';';
        t += items[i].Texto();
    }
    return t;
}

int CamposDeLayout(int layout) {
    return layout >= 0 && layout <= kUltimoLayout ? kCamposLayout[layout] : kCamposOtroLayout;
}

int CajaDeLayout(int layout) {
    // Box and field count fall back separately: layout 20 uses box 0 but takes 8 fields, not the 4
    // of layout 0.
    return layout >= 0 && layout <= kUltimoLayout ? layout : 0;
}

// Each slot returned lies below its layout's field count, for example slot 5 of the 7 in layout
// 10; a change to the table must keep that.
int CampoPrincipalDeLayout(int layout) {
    switch (layout) {
    case 5:
    case 8:
    case 12:
        return 2;
    case 7:
        return 3;
    case 10:
        return 5;
    default:
        return -1;
    }
}

TstringConfig& AjusteListaPaginasDatos() {
    TConfig& c = Config();
    // The mode is read on every call, so a reference kept across a mode change still points to the
    // earlier key.
    return bool(c.IsANTPlus) ? c.Campos_Status_MovingMap_OnOffRoadANTPlus11 : c.Campos_Status_MovingMap_OnOffRoad11;
}
