// The attachment manager node of the data tree (attachment_manager.h).

#include "model/elements/attachment_manager.h"

#include <algorithm>

#include "base/buffered_file.h"
#include "base/file_utils.h"
#include "base/program_language.h"
#include "model/commands/commands.h"
#include "model/commands/definition_conditions.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"

// Maps a run of field numbers starting at kPrimerCampo onto positions in the current container, so
// reading, deleting and editing a field all begin with the same subtraction. Muestra or
// Lista_General must run first, because they set the parent, the container and the editable flag
// that the field methods rely on. Muestra hands out the same instance on each call, so a pointer
// kept from an earlier call shows the newest object. Edits go straight to the container, which is
// created through the parent at the first edit when the object has none.
TContenedorManager* TContenedorManager::athis_ = nullptr;
TContenedorManager* TContenedorManager::lista_general_ = nullptr;

// The body runs before propio is destroyed, and a container's destructor deletes whatever its list
// still holds. The list therefore has to be emptied here, or attachments owned by other containers
// would be deleted twice.
TContenedorManager::~TContenedorManager() {
    // Clearing the static pointer makes the next Muestra build a new manager instead of using a
    // deleted one.
    if (athis_ == this) athis_ = nullptr;
    if (lista_general_ == this) lista_general_ = nullptr;
    // The list only borrows the attachments it shows: their own containers delete them.
    propio.adjuntos.Vacia(false);
    // The object shown may be gone by the time the singletons are deleted: it is not told.
    TElementoGPS::SetPadre(nullptr);
}

TContenedorManager* TContenedorManager::Muestra(TElementoGPS* objeto, bool editable) {
    if (!athis_) athis_ = new TContenedorManager;
    athis_->SetPadre(objeto);
    // The container may be null here, either without an object or when the object has no
    // attachments yet; the field methods test for that.
    athis_->contenedor = objeto ? objeto->GetContenedor(-1) : nullptr;
    athis_->editable = editable;
    athis_->SetNombre(IdiomaGPS().gps[kTextoNombre].c_str());
    return athis_;
}

TContenedorManager* TContenedorManager::Lista_General() {
    if (!lista_general_) lista_general_ = new TContenedorManager;
    lista_general_->SetPadre(nullptr);
    lista_general_->contenedor = &lista_general_->propio;
    lista_general_->editable = false;
    lista_general_->SetNombre(IdiomaGPS().gps[kTextoNombre].c_str());
    return lista_general_;
}

TContenedor* TContenedorManager::ContenedorDelPadre() {
    TElementoGPS* padre = GetPadre();
    if (!padre) return nullptr;
    TContenedor* c = padre->GetContenedor(-1);
    // Creation goes through the parent, so the parent holds the new container; asking again
    // fetches it, and the answer is still null if the parent made none.
    if (!c) {
        padre->CreateContenedor(nullptr);
        c = padre->GetContenedor(-1);
    }
    return c;
}

void TContenedorManager::Anyade_Imagen(const char* path, bool reproducido) {
    TContenedor* c = ContenedorDelPadre();
    if (!c) return;
    contenedor = c;
    // The flag belongs to the whole container, not to this picture: while it is true, a filtered
    // Busca_Tipo finds nothing.
    c->reproducido = reproducido;
    c->Anyade_Fichero(path, nullptr, ADJ_SIN_CLASIFICAR);
    c->TeModifique(TeModifiqueParam(0));
}

bool TContenedorManager::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor,
                                                   const TParamsRetValCampo& params) {
    const int i = campo - kPrimerCampo;
    if (contenedor && i >= 0 && i < contenedor->Count())
        return (*contenedor)[i]->Retorna_Val_Campo_Global2(CAMPO_NOMBRE_FICHERO, valor, params);
    // A field without an attachment, such as the extra one offered for adding, reads as empty text
    // and still counts as answered.
    valor.SetString("");
    return true;
}

bool TContenedorManager::PropiedadDeleteable(TEnumCampo campo) {
    const int i = campo - kPrimerCampo;
    return contenedor && i >= 0 && i < contenedor->Count();
}

void TContenedorManager::Obten_Campos_Props(TCampos& campos) {
    // An editable manager offers one field beyond the attachments, where a new path can be typed.
    // With 3 attachments it gives 4 fields; with 12 it gives kMaxCampos, 10, and no extra one.
    int n = editable ? 1 : 0;
    if (contenedor) n = std::min(n + contenedor->Count(), kMaxCampos);
    for (int i = 0; i < n; ++i)
        campos.Anyade(TEnumCampo(kPrimerCampo + i));
}

bool TContenedorManager::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    const int i = campo - kPrimerCampo;
    // The all-attachments list borrows every attachment it shows: it never edits.
    if (i < 0 || i >= kMaxCampos || EsListaGeneral()) return false;
    if (!contenedor) contenedor = ContenedorDelPadre();
    if (!contenedor) return false;
    if (!valor.texto.IsEmpty()) {
        const TStringNomFitx path(valor.texto.c_str());
        // The file is checked before anything changes, so a wrong path leaves the attachments as
        // they were.
        if (!TFitxUtils::Verifica_Existencia_Archivo(path)) {
            TFicheroZVK::ComposeStringError(&error, false, valor.texto.c_str());
            return false;
        }
        if (i < contenedor->Count()) {
            TFitxCont* a = (*contenedor)[i];
            a->SetNombre(path);
            // The kind was taken from the old file; the new one is classified afresh.
            a->tipo = ADJ_SIN_CLASIFICAR;
            a->fragmento = "";
        } else {
            // A field past the end appends whatever its number: with 2 attachments, a path given
            // to position 5 becomes the third.
            auto* a = new TFitxCont(contenedor, GetPadre());
            a->SetNombre(path);
            contenedor->adjuntos.Inserta(a);
        }
    } else if (i < contenedor->Count()) {
        contenedor->adjuntos.Elimina(i);
    }
    contenedor->TeModifique(TeModifiqueParam(0));
    return true;
}

bool TContenedorManager::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS, int) {
    if (Modo_Prototipo() && !EsListaGeneral()) comandas << COMANDA_LISTA_ADJUNTOS;
    return !comandas.Vacio();
}
