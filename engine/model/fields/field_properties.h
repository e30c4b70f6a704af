// Field property definitions: which fields an element type shows, edits, sorts by, names itself and
// takes its icon from, read from the "properties*.qxml" files of the program folder (or a map's own
// "Properties" section). Asked by the element types when they build their field lists.
#pragma once

#include <memory>
#include <vector>

#include "base/dstring.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_lists.h"

class TFicheroZVK;
class TItemXML;

// A set of property definitions. One global set serves the engine (CamposXML()); a map owns another
// for its own section. Loaded and read on the user-interface thread; no lock.
class TCamposXML {
public:
    // Warning when no definition file could be read.
    static constexpr int kWarningSinDefiniciones = 39001;
    static constexpr const char* kRaiz = "OrvandalPropertiesDef";
    static constexpr const char* kRaizMapa = "Properties";
    // Element type a map's own definition is given.
    static constexpr int kTipoMapa = 8;

    // One definition: the fields of an element type, optionally narrowed to a subtype and to elements
    // whose GPX extension text carries a prefix.
    class TCamposTypeXML {
    public:
        int tipo = 0;
        int subtipo = -1; // -1 matches any subtype
        TCampos campos;
        DString gpxext_pref; // empty: matches only elements without extension text
        TEnumCampo campo_principal = CAMPO_NINGUNO;
        TEnumCampo campo_icono = CAMPO_NINGUNO;
    };

    TCamposXML() = default;
    TCamposXML(const TCamposXML&) = delete;
    TCamposXML& operator=(const TCamposXML&) = delete;

    // Appends a deep copy of every top-level entry of the matching definition; false when none matches.
    bool Obten_Campos(TCampos& campos, int tipo, int subtipo, const char* gpxext);
    // The sub-fields of the first top-level entry of the group field in the matching definition (fields
    // only); false when nothing matches or the entry has no sub-list. Does not load.
    bool Obten_Campos_Tipo(TEnumCampo grupo, TCampos& campos, int tipo, int subtipo, const char* gpxext) const;
    // Top-level sortable fields, and the sortable sub-fields of top-level entries that are not sortable.
    bool Obten_Campos_Ordenables(TCampos& campos, int tipo, int subtipo, const char* gpxext);
    // -1 when no definition matches.
    TEnumCampo Campo_Principal(int tipo, int subtipo, const char* gpxext);
    TEnumCampo Campo_Icono(int tipo, int subtipo, const char* gpxext);
    // The editable flag of the first entry of the field in any definition, depth first. Does not load.
    bool Campo_Editable(TEnumCampo campo) const;
    // Reads one definition with the root "Properties" from an open file at its position; it becomes a
    // map's definition (type 8).
    bool Lee_Properties(TFicheroZVK& fichero, DString& error);
    // Destroys every definition; they are not loaded again.
    void Vacia();

    // Loads the definition files once (queries do it themselves).
    void Carga();
    bool Cargado() const { return cargado_; }
    int Numero_Definiciones() const { return int(definiciones_.size()); }
    const TCamposTypeXML& Definicion(int i) const { return *definiciones_[size_t(i)]; }

    // The folder searched for the definition files; empty (the default) is the program folder.
    DString carpeta;

private:
    const TCamposTypeXML* Busca(int tipo, int subtipo, const char* gpxext) const;
    void LeeDefinicion(const TItemXML& item, TCamposTypeXML& def);
    void LeePropiedad(const TItemXML& item, TCampos& campos, TCamposTypeXML& def);

    bool cargado_ = false;
    std::vector<std::unique_ptr<TCamposTypeXML>> definiciones_;
};

// The engine's global definitions; Borra_CamposXML empties them at engine shutdown.
TCamposXML& CamposXML();
void Borra_CamposXML();
