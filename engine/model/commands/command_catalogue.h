// The command catalogue: for each command number of TComandasOrvandal its display name, its tool-bar
// icon, whether it repeats while its button is held and whether running it from a menu closes the
// menu; the commands the two tool-bar editors offer, and the order of command lists by name. Free
// functions, pure lookups of the number and the current language; called by menus, tool bars, the
// command lists and the viewer on any thread.
#pragma once

#include <cstdint>

#include "base/dstring.h"

template <class T> class VectorS;

// The command's name in the current language; "_!!!!" for a number the catalogue does not name. The
// argument text is accepted and not used.
void NomComanda(int32_t comanda, DString& texto, const char* argumento);
// The name given to numbers the catalogue does not name.
inline constexpr const char* kNombreComandaDesconocida = "_!!!!";
// The command's cell in the skin's tool-bar icon strip, -1 for none. Eight commands answer another
// cell for their "on" state; the spare flag has no effect.
int IDiconComanda(int32_t comanda, bool activo, bool reservado);
// Commands that repeat while their button is held (zoom, pan, rotation, steps).
bool ComandaRepetitiva(int32_t comanda);
// False for the commands after which a menu stays open (their change shows in the open menu).
bool ComandaCierraMenu(int32_t comanda);
// The properties commands of the kinds of data objects.
bool EsComandaPropiedades(int32_t comanda);
// Orders two commands by their names (byte order; an empty name first): -1, 0 or 1.
int CompareNomComanda(int32_t a, int32_t b);
// Appends the commands the first and the second tool bar's editors offer (-1 the empty slot), then
// sorts the whole list by name. The second adds 233 in prototype mode.
void Set_Comandas_Disponibles_ToolBar_Sarvik_1(VectorS<int>& comandas);
void Set_Comandas_Disponibles_ToolBar_Sarvik_2(VectorS<int>& comandas);
// Whether the catalogue holds the number (named or number only).
bool ComandaEnCatalogo(int32_t comanda);
// The name for the model's command fields (SetNombreComandaCampos): false for unnamed numbers.
bool NombreComandaCampos(int comanda, DString& nombre);
