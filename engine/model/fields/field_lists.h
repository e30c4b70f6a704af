// Field lists: the ordered lists of fields that data-field pages, status pages, property pages, element
// lists, charts, hints and alarms are made of, their text form in settings and files, and the fixed
// lists the engine offers (moving-map fields, status fields, track colouring fields). An entry may hold
// a sub-list, so a list can be a two-level menu. Each list belongs to its owner (a page, a setting's
// reader, an element) and is used by the owner's thread; reading a text may register fields.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/vectors.h"
#include "model/fields/field_catalogue.h"

class TCampos;

// One entry of a field list: the field and the few settings of its display. Owns its sub-list.
class TDatosCampo {
public:
    TDatosCampo() = default;
    explicit TDatosCampo(TEnumCampo campo) : campo(campo) {}
    TDatosCampo(const TDatosCampo& otro);
    ~TDatosCampo();
    // Copies everything but texto_propio; the sub-list becomes a deep copy of the other's (or none).
    TDatosCampo& operator=(const TDatosCampo& otro);

    // The sub-list, created empty on first call.
    TCampos& GetCampos();
    TCampos* SubCampos() const { return sub_; }
    // Appends an entry for the field to the sub-list.
    void Anyade(TEnumCampo campo);
    // Drops the sub-list.
    void BorraSubCampos();

    // The display name of group i of the moving-map offer (language references replaced); texto is left
    // as it was when the setting has no group i.
    static void GetDescripcionGrupo(int grupo, DString& texto);

    TEnumCampo campo = CAMPO_NINGUNO;
    int32_t reservado1 = 0; // kept and copied for the application's data-field pages
    int32_t reservado2 = 0;
    int32_t opcion = -1;    // a number written after the field in the text form
    bool ordenable = false; // the field can sort a list of objects
    bool editable = false;  // the user can edit the value in a property page
    int32_t mostrar = 1;
    int32_t grupo = -1;   // the group the entry was read in, -1 none
    DString texto1;       // kept and copied for the application
    DString titulo;       // caption given by the code that built the list
    DString texto_propio; // kept by the entry, never copied by assignment

private:
    TCampos* sub_ = nullptr; // owned
};

// An ordered, owning list of field entries. Not copyable except by the deep operator=.
class TCampos : public VectorP<TDatosCampo> {
public:
    TCampos() : VectorP<TDatosCampo>(0, 10, true) {}
    TCampos(const TCampos&) = delete;
    TCampos& operator=(const TCampos& otro);

    // A new entry for the field with the caption (null: none) at a position (-1 appends).
    TDatosCampo& Anyade(TEnumCampo campo, const char* titulo = nullptr, int posicion = -1);
    // Top level only; -1 when absent.
    int Busca(TEnumCampo campo) const;
    TCampos* BuscaSubM(TEnumCampo campo) const;
    // Depth first: an entry, then its sub-list, then the next entry.
    TDatosCampo* BuscaDatoCampo(TEnumCampo campo) const;
    // Removes the first top-level entry of the field.
    void Elimina(TEnumCampo campo);
    void Elimina_Posicion(int posicion);
    void Swap(int a, int b);
    // Sorts positions primero..ultimo (-1, -1: the whole list) by group, then full name in byte order.
    // The flag has no effect.
    void ReordenaAlpha(int primero = -1, int ultimo = -1, bool bandera = false);
    // Moves every sub-list's entries right after their entry (one level).
    void Cancela_Forma_Arbol();

    // Appends the fields of a field-list text ("3,14:2," or "label:1,2;label:3"). Never fails.
    TCampos& operator<<(const char* texto);
    // Appends the list's text form.
    const TCampos& operator>>(DString& texto) const;

    // The fields the moving-map data pages may offer (flags bit 0 and 1: the two built-in halves).
    void Set_Campos_Disponibles_MovingMap(int flags);
    // The fields of the status page.
    void Set_Campos_Status();
    // Appends the fields by which a track can be coloured.
    void Set_Campos_Disponibles_Colorv();

    // Entry i (zero-based), no checks beyond the vector's.
    TDatosCampo& Dato(int i) const { return *(*this)[i + Base()]; }
};
