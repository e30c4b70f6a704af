// Three services every element type relies on for its life: late deletion of elements that may still
// be painted (TGarbage_TElementoGPS, held by the data set and purged by the engine's timer beat), the
// registry of singleton nodes deleted together at engine shutdown (TElementoGPS_Singleton), with the
// sub-fields node (TElementoSubCampos) and the table of linked element pairs (TTablaLinksElemGPS).
// All of it runs on the user-interface thread: parking from the viewer's commands, the purge from the
// timer beat, links from loading and deleting elements. Nothing here takes a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/vectors.h"
#include "model/elements/element.h"
#include "model/fields/field_lists.h"

// The elements waiting for their late deletion, in parking order; owns them.
class TGarbage_TElementoGPS {
public:
    // How long a parked element stays alive, in milliseconds of the system tick.
    static constexpr uint32_t kEsperaMs = 30000;
    using TReloj = uint32_t (*)();

    struct TElemToDelete {
        std::unique_ptr<TElementoGPS> elemento;
        uint32_t tiempo; // tick of parking
    };

    // The clock is the system tick; tests give their own.
    explicit TGarbage_TElementoGPS(TReloj reloj = nullptr);
    // Deletes every parked element at once.
    ~TGarbage_TElementoGPS();
    TGarbage_TElementoGPS(const TGarbage_TElementoGPS&) = delete;
    TGarbage_TElementoGPS& operator=(const TGarbage_TElementoGPS&) = delete;

    // Cuts the element off its tree (PreDelete) and parks it with the current tick; the list owns it
    // from then on. False for a null element.
    bool Aparca(TElementoGPS* elemento);
    // Deletes the elements parked more than kEsperaMs ago. The age is taken modulo 2^32, so the tick's
    // wrap-around neither frees a young element nor keeps an old one.
    void Purga();
    int Count() const { return lista_.Count(); }

private:
    uint32_t Ahora() const;

    TReloj reloj_;
    VectorP<TElemToDelete> lista_{10, 100, true};
};

// Base of the nodes of which the library keeps one object: type code 255 (or the one given), no parent,
// registered at construction and deleted with every other singleton by Borra_Singletons at engine shutdown.
class TElementoGPS_Singleton : public TElementoGPS {
public:
    TElementoGPS_Singleton();
    // The few singleton forms that carry a type code of their own.
    explicit TElementoGPS_Singleton(TTipoObjetoGPS tipo);
    ~TElementoGPS_Singleton() override;

    // Whether the pointer is a registered singleton or lies inside one.
    static bool Es_Singleton(const TElementoGPS* elemento);
    // Deletes the singletons from the last registered to the first, then the registry.
    static void Borra_Singletons();
};

// Shows the sub-fields of one field of an element as an element of its own: its parent is the element,
// its fields the sub-field list; values, edits and choices go to the parent.
class TElementoSubCampos : public TElementoGPS_Singleton {
public:
    ~TElementoSubCampos() override;

    // The one node (made on first use), now showing this element's field.
    static TElementoSubCampos* Muestra(TElementoGPS* elemento, TEnumCampo campo);

    void Obten_Campos_Props(TCampos& salida) override { salida = campos; }
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
    // The catalogue's magnitude, with magnitude 100 shown as 0 while oculta_100 is set.
    TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) const override;

    TCampos campos;
    bool oculta_100 = false;

private:
    TElementoSubCampos() = default;
    static TElementoSubCampos* athis;
};

// Pairs of elements that belong together (a file manager's entry and the element loaded from that
// file): when either dies, the other is told (DesvinculaLink) and the pair is dropped. Neither is owned.
class TTablaLinksElemGPS : public TElementoGPS_Singleton {
public:
    ~TTablaLinksElemGPS() override;

    // Links two elements; nothing when either is null or both are already in the same link.
    static void Linka(TElementoGPS* primero, TElementoGPS* segundo);
    // The other element of the first link that holds the element; null when none.
    static TElementoGPS* GetOtro(const TElementoGPS* elemento);
    // An element dies: every link holding it is dropped, last first, and each partner told.
    static void Deleted(TElementoGPS* elemento);
    // An element moved to another address (a list regrouping its waypoints into one block): its links
    // now hold the new address. Nobody is told: the element lives on.
    static void Mueve(const TElementoGPS* viejo, TElementoGPS* nuevo);
    static int NumLinks() { return athis ? int(athis->links_.size()) : 0; }

private:
    TTablaLinksElemGPS() { links_.reserve(32); }
    int BuscaElem(const TElementoGPS* elemento) const;

    static TTablaLinksElemGPS* athis;
    std::vector<std::pair<TElementoGPS*, TElementoGPS*>> links_;
};
