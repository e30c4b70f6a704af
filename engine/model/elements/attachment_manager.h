// TContenedorManager: the data-tree node through which the user sees and edits the attached files of one
// object, one property field per attachment holding its path. Waypoints, waypoint files, track segments
// and the viewer's data tree ask for it with the object to show; the viewer fills the second instance,
// the list of every attachment below an object (command 2003), and the picture picker adds through it.
#pragma once

#include "model/elements/attachments.h"
#include "model/elements/element_lifetime.h"
#include "model/fields/field_catalogue.h"

// One manager retargeted to whichever object is shown, plus the apart all-attachments list. Both are
// singletons: created on first use, deleted with the other singletons at engine shutdown. The manager's
// parent is the object shown; it never owns the container it shows. User-interface thread only.
class TContenedorManager : public TElementoGPS_Singleton {
public:
    // Field 2851 + i shows attachment i; at most kMaxCampos fields are offered.
    static constexpr TEnumCampo kPrimerCampo = CAMPO_PRIMERA_ENTRADA;
    static constexpr int kMaxCampos = 10;
    // Language text {E124}: the manager's name.
    static constexpr int kTextoNombre = 124;

    // Drops the attachments held in the all-attachments list without deleting them (their own
    // containers own them), then the embedded container.
    ~TContenedorManager() override;

    // The manager (made on first use) showing the object's attachments: the object becomes its parent,
    // the object's existing container its current container (none is created here).
    static TContenedorManager* Muestra(TElementoGPS* objeto, bool editable);
    // The all-attachments instance (made on first use): no parent, its own container current, never
    // editable. The viewer empties propio without deleting (adjuntos.Vacia(false)) and appends to it.
    static TContenedorManager* Lista_General();
    // Adds a picture chosen with the picture picker to the parent's container, creating the container
    // through the parent when missing; nothing when the parent gives none.
    void Anyade_Imagen(const char* path, bool reproducido);

    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool PropiedadDeleteable(TEnumCampo campo) override;
    bool PropsGotoParentOk() override { return GetPadre() != nullptr; }
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo /*campo*/) const override { return editable ? 1 : 0; }
    // A path that names an existing file sets attachment i, or appends a new one past the end; an empty
    // text deletes attachment i. A missing file answers false with "Error: %s File not found".
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    // Command 2003 in prototype mode, except on the all-attachments instance.
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;

    TContenedor* contenedor = nullptr; // shown, not owned
    TContenedor propio{nullptr};       // the all-attachments list; its attachments are not its own
    bool editable = false;

private:
    TContenedorManager() = default;
    bool EsListaGeneral() const { return this == lista_general_; }
    // The container asked of the parent, created through it when missing; null when it gives none.
    TContenedor* ContenedorDelPadre();

    static TContenedorManager* athis_;
    static TContenedorManager* lista_general_;
};
