// TListElement: the base of the data objects that stand for one row of a browsable list (the online
// services' remote providers, their groups, entries and notices; folder listings): a title (the
// element's name), a kind (item or group), two free texts its users fill and an icon that is either a
// picture file or a standard icon of the data tree. Owned by its parent list; user-interface thread.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "model/elements/element.h"

class TListElement : public TElementoGPS {
public:
    // The kinds of row.
    static constexpr int32_t kItem = 1;
    static constexpr int32_t kGrupo = 2; // has children
    // The data tree's standard icons: an item, an open and a closed group, anything else.
    static constexpr int kIconoItem = 54;
    static constexpr int kIconoGrupoAbierto = 63;
    static constexpr int kIconoGrupoCerrado = 9;
    static constexpr int kIconoOtro = 35;

    explicit TListElement(TElementoGPS* padre) : TListElement(OBJ_ITEM_LISTA, padre) {}
    TListElement(TTipoObjetoGPS tipo, TElementoGPS* padre) : TElementoGPS(tipo, padre) {}

    // A group answers that it has children even before it holds any.
    int TieneHijos() const override { return tipo_lista == kGrupo ? 1 : 0; }
    // The picture of the icon path (loaded through the symbol cache once the file exists; a missing
    // file is looked for again next time), else null with the standard icon number of the kind.
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    // The element's name; true.
    bool GetTitulo(DString& titulo) override;

    int32_t tipo_lista = 0;  // kItem, kGrupo, 0 not set
    DString texto1;          // a path or an identifier
    DString texto2;          // a description
    TDibIG* icono = nullptr; // the symbol cache's, not owned
    DString path_icono;      // the picture file of the icon
};
