// The list-row element's icon and title.
#include "model/elements/list_element.h"

#include "graphics/symbol_cache.h"
#include "platform/file_system.h"

// A picture takes precedence; indice is written only when the result is null, so callers must test
// the pointer first.
TDibIG* TListElement::GetIcon(int& indice, TStringNomFitx& fichero) {
    fichero.Vacia();
    // Once icono is set, a later change of path_icono has no effect until icono is null again.
    if (icono == nullptr && path_icono.strlen() > 0 && platform::PathExists(path_icono.c_str()))
        icono = CacheBMP::Carga_DIB_nomfitx(TStringNomFitx(path_icono.c_str()), false, false);
    if (icono != nullptr) return icono;
    switch (tipo_lista) {
    case kItem:
        indice = kIconoItem;
        break;
    case kGrupo:
        indice = TieneFlag(kFlagExpandido) ? kIconoGrupoAbierto : kIconoGrupoCerrado;
        break;
    // A row whose kind was left at 0 gets icon 35 here.
    default:
        indice = kIconoOtro;
        break;
    }
    return nullptr;
}

bool TListElement::GetTitulo(DString& titulo) {
    titulo = Nombre().c_str();
    return true;
}
