// The field catalogue: the identifiers of every value shown about a data object (TEnumCampo), each with
// its display name in three lengths, abbreviation, hint, magnitude, unit, icon and IGC extension code;
// and the registry of fields created at run time (identifiers from 10000) by property definitions,
// field-list texts, settings and IGC files. Pages, lists, alarms, charts and files call these functions
// from any thread; the value of a field for an object is element_fields.cpp and its owners.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "geodesy/units.h"
#include "model/interfaces/element_forward.h"
#include "model/fields/field_ids.h"

// The first identifier the registry hands out; the registry's records follow in registration order.
inline constexpr int32_t kPrimerCampoRegistrado = 10000;
// Magnitudes of fields that the units service does not name: a command field and a group of sub-fields.
inline constexpr TEnumTipoMagnitudes MAG_COMANDO = TEnumTipoMagnitudes(26);
inline constexpr TEnumTipoMagnitudes MAG_GRUPO_CAMPOS = TEnumTipoMagnitudes(27);

// ---- Fixed catalogue (fixed table, then the registry) ----

// The display name; forma 0 the full name, 1 the short one, 2 the shortest. Never fails: a field without
// a name gets "Error (" id ")".
void Nombre_Campo(TEnumCampo campo, DString& texto, int forma = 0);
// The text put in front of a value in compact rows.
void Abreviacion_Campo(TEnumCampo campo, DString& texto);
// The hint text; a registered field adds "  [" key "]".
void Hint_Campo(TEnumCampo campo, DString& texto);
// Magnitude 0 for a field that is neither fixed nor registered.
TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo);
// The unit the field is shown in: the user's unit of its magnitude but for a few fields.
TEnumUnidades Unidad_Campo(TEnumCampo campo);
// The long name of that unit (owned by the units service).
const char* Str_Unidad_Campo(TEnumCampo campo);
// The cell of the field-icon strip: 0 none, -1 for field 39.
int IDicon_Campo(TEnumCampo campo);
// Whether the identifier is one of the fixed fields in use.
bool Es_Campo_Fijo(TEnumCampo campo);

// ---- Registry ----

// The identifier registered under the key; a new key gets the next free identifier, a known key keeps
// its own (a different magnitude replaces the stored one). A key "Prefix:name" with prefix "TrkPnt",
// "Wpt" or "Trk" gets object type 33, 2 or 0 whatever tipo_objeto says. Null key or name count as "".
TEnumCampo RegistraCampo(const char* clave, const char* nombre, TEnumTipoMagnitudes magnitud, int tipo_objeto,
                         int comanda, int mostrar);
// -1 when the field is not registered.
int GetCommandCampoReg(TEnumCampo campo);
// 1 when the field is not registered.
int GetShowCampoReg(TEnumCampo campo);
// The number a text starts with, else the field registered under that key, else -1.
TEnumCampo Campo_Por_Nombre(const char* texto);
// The key of a registered field, null otherwise. Keys never change while the program runs, so the
// pointer stays good until Borra_Campos_Registrados.
const char* Nombre_Campo_Registrado(TEnumCampo campo);
// Whether the field is registered, with its object type (-1 untied).
bool Tipo_Campo_Registrado(TEnumCampo campo, int& tipo_objeto);
// The display name of a registered field (a command's name for an unnamed command field); nothing
// when not registered.
void Texto_Campo_Registrado(TEnumCampo campo, DString& texto);
// The full name followed by "  [" key "]".
void Hint_Campo_Registrado(TEnumCampo campo, DString& texto);
// Appends every registered field of that object type.
void Campos_Registrados_Por_Tipo(TCampos& campos, int tipo_objeto);
// Translates the display names given as language references again (after a change of language).
void Retraduce_Campos_Registrados();
// Engine shutdown (and tests): forgets every registered field.
void Borra_Campos_Registrados();

// The name of a numbered command, for command fields registered without a name. The command catalogue
// lies above this subsystem; engine/facade fills it at start-up. Until then such fields have no name.
using TNombreComanda = bool (*)(int comanda, DString& nombre);
void SetNombreComandaCampos(TNombreComanda funcion);

// ---- IGC fix extensions ----

// The field of a three-letter IGC extension code; -1 for a code not in the table.
TEnumCampo Codigo_IGC_Campo(const char* codigo);
// The code written for a field; "XXX" when it has none.
void Campo_Codigo_IGC(TEnumCampo campo, DString& codigo);
// "LXOV FIELD:" key "," full name "," magnitude: declares a registered field in an IGC file.
void Linea_IGC_Campo(TEnumCampo campo, DString& linea);
// Registers the field that such a line declares; -1 (nothing registered) with fewer than three parts.
TEnumCampo Lee_Linea_IGC_Campo(const char* linea);

// The file kind the file chooser offers for a field whose value is a file: 56 attachment files, 46
// sound files, 43 all files.
int Tipo_Fichero_Campo(TEnumCampo campo);
