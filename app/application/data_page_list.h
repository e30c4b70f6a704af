// The data-page list setting: its one reader and writer. The moving-map page's data bar, the data-field
// pages, their editor, the field chooser and the field-removal command all read and write the text through
// these functions, so that they agree on it. UI thread only (the settings object is the UI thread's).
//
//   list   := item { ";" item }        empty pieces are dropped (";;" is one separator)
//   item   := [ prefix ":" ] fields    without ":" the whole item is the field list, layout 1
//   prefix := title [ "_" layout ]     layout: blanks, a sign, then the leading decimal digits; default 1
//   fields := field { "," field }      decimal field ids; -1 an empty slot; 0 takes no slot
//
// Item 0 holds the fields of the moving-map page's data bar; items 1, 2 ... are the data pages. A ";" or ","
// inside double quotes does not split (a quote left open runs to the end of the text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TstringConfig;

// The default list of the normal key, as the settings table holds it.
constexpr const char* kListaPaginasDatosDefecto =
    "{R137}_0:41,301,21,86;{H166}_11:86,19,340,341,346,323,65,124;{H220}_10:300,301,307,22,317,47,311;"
    "{H221}_8:59,383,373,337,338";
// The text the editor stores for a list with nothing in it.
constexpr const char* kListaPaginasVacia = "-";
// The field a new data page starts with.
constexpr int kCampoPaginaNueva = 86;
// The highest layout number with a box of its own; other numbers use box 0.
constexpr int kUltimoLayout = 12;
// A slot left empty on purpose.
constexpr int kCampoVacio = -1;

// One item of the list.
struct TItemPaginaDatos {
    std::string prefijo;               // the text before the first ":" (empty without ":")
    bool conPrefijo = false;           // the item had a ":"
    std::vector<std::string> entradas; // the field list's entries as written (empty pieces dropped)

    // The title: the prefix up to its first "_" (may be a text id such as "{H166}").
    std::string Titulo() const;
    // The layout number of the prefix (1 without "_" or without ":").
    int Layout() const;
    // Entry i as a field id (decimal; a text that is no number gives 0); -1 beyond the list.
    int Campo(size_t i) const;
    std::vector<int> Campos() const;
    // The field list joined by ",".
    std::string TextoCampos() const;
    // The item as written: prefix and ":" when it had a prefix, then the field list; "," for an item with
    // neither, so that it reads back as an item.
    std::string Texto() const;
};

// Splits at the separator, dropping empty pieces; separators inside double quotes do not split.
std::vector<std::string> PartesListaDatos(std::string_view texto, char separador);
// The item of a text.
TItemPaginaDatos LeeItemPaginaDatos(std::string_view texto);
// Every item of a list text.
std::vector<TItemPaginaDatos> LeeListaPaginasDatos(std::string_view texto);
// The items written back, joined by ";".
std::string EscribeListaPaginasDatos(const std::vector<TItemPaginaDatos>& items);

// The number of fields a layout takes (8 for a number outside 0 to 12).
int CamposDeLayout(int layout);
// The number of the layout box a layout uses ("boxPageTemplate" followed by it).
int CajaDeLayout(int layout);
// The slot the editors mark as the main one (counting from 0), -1 for none.
int CampoPrincipalDeLayout(int layout);
// The integer read as a layout number is read: blanks, a sign, the leading decimal digits (saturating at the
// 32-bit range); 0 when there are none.
int32_t EnteroInicial(std::string_view texto);

// The setting that holds the list: the ANT+ key when that mode is set, else the normal key.
TstringConfig& AjusteListaPaginasDatos();
