// The loaded-elements node, the navigation preview and the relief-layer set.
#include "model/dataset/loaded_elements.h"

#include "base/program_language.h"
#include "base/string_format.h"
#include "model/dataset/commands.h"
#include "model/dataset/data_set.h"
#include "model/fields/field_lists.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"

namespace {

// Fields of the navigation preview.
// Training modes of the navigation mobile that choose the middle field; -1 is no training at all.
constexpr int kModosNavegacion[] = {527, 528};
constexpr int kModoEntrenamientoCampo = 529;
constexpr int kModoSinCampo = 530;
// Language text {H1082}, the preview's name.
constexpr int kTextoPreview = 1082;
// The context menu: 566 toggles the setting named by its argument "section|key" ({H926} its text); a
// submenu titled {B29} holds 509.
constexpr int kTextoRamas = 926;
constexpr const char* kAjusteRamas = "Vistas|Tree_Open_Branched";
constexpr int kTextoSubmenu = 29;

} // namespace

// ---- TLoadedElements ----

TLoadedElements::TLoadedElements(TDatos_Orvandal* datos) : TElementoGPS(OBJ_SINGLETON, nullptr), datos_(datos) {
    SetNombre(TStringNomFitx("TLoadedElements"));
    SetBitExpanded(true);
}

int TLoadedElements::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    TElementoGPS* contenedores[] = {&datos_->Mapas(), &datos_->Tracks(),    &datos_->Balizas(),
                                    &datos_->Rutas(), &datos_->Conjuntos(), datos_->Fotos()};
    const bool ramas = Config().Tree_Open_Branched;
    for (TElementoGPS* c : contenedores) {
        if (c == nullptr) continue;
        if (ramas)
            hijos.Inserta(c);
        else
            c->ObtenHijos_Adv(hijos, params);
    }
    if (datos_->Flota().EsActivo()) hijos.Inserta(&datos_->Flota());
    if (datos_->Friends() != nullptr) hijos.Inserta(datos_->Friends());
    const int n = hijos.Count();
    if (n > 0 && !expandido_una_vez_) {
        expandido_una_vez_ = true;
        SetBitExpanded(true);
    } else if (n == 0) {
        expandido_una_vez_ = false;
    }
    return n;
}

bool TLoadedElements::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS, int) {
    comandas.Anyade_Comanda(COMANDA_CONMUTA_AJUSTE, false, IdiomaGPS().menu[kTextoRamas].c_str(),
                            kAjusteRamas);
    TVectorComandas sub;
    sub << COMANDA_FICHEROS_RECIENTES;
    comandas.Anyade_Popup(IdiomaGPS().windows[kTextoSubmenu].c_str(), sub);
    return true;
}

TDibIG* TLoadedElements::GetIcon(int& indice, TStringNomFitx& /*fichero*/) {
    indice = kIcono;
    return nullptr;
}

bool TLoadedElements::Desplaza_Orden_hijo(TElementoGPS* hijo, int paso) {
    if (Config().Tree_Open_Branched || hijo == nullptr || hijo->Tipo_Obj() != OBJ_MAPA) return false;
    return datos_->Mapas().Desplaza_Orden_hijo(hijo, paso);
}

// ---- TDatosNavigationPreview ----

bool TDatosNavigationPreview::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor,
                                                        const TParamsRetValCampo& params) {
    TElementoGPS* padre = GetPadre();
    return padre != nullptr && padre->Retorna_Val_Campo_Global2(campo, valor, params);
}

void TDatosNavigationPreview::Obten_Campos_Props(TCampos& campos) {
    SetNombre(TStringNomFitx(IdiomaGPS().menu[kTextoPreview].c_str()));
    campos.Anyade(CAMPO_PREVIEW_PRIMERO);
    if (movil != nullptr) {
        const int modo = movil->ModoEntrenamiento();
        if (modo == kModosNavegacion[0] || modo == kModosNavegacion[1])
            campos.Anyade(CAMPO_DISTANCIA_FINAL);
        else if (modo == kModoEntrenamientoCampo)
            campos.Anyade(CAMPO_TIEMPO_FINAL);
        else if (modo != kModoSinCampo && modo != -1 && movil->Navegando())
            campos.Anyade(CAMPO_DISTANCIA_FINAL);
    }
    campos.Anyade(CAMPO_PREVIEW_ULTIMO);
}

// ---- TRelieves ----

TRelieves::TRelieves(TElementoGPS* padre) : TElementoGPS(OBJ_RELIEVES, padre) {
    SetNombre(TStringNomFitx("Relleus"));
}

TRelieves::~TRelieves() {
    todos_.Vacia(false);
    de_mapas_.Vacia(false);
    propios_.Vacia(true);
}

void TRelieves::Reune() {
    todos_.Vacia(false);
    for (int i = 0; i < propios_.Count(); ++i)
        todos_.Inserta(propios_[i]);
    for (int i = 0; i < de_mapas_.Count(); ++i)
        if (todos_.Busca(de_mapas_[i]) < 0) todos_.Inserta(de_mapas_[i]);
}

bool TRelieves::Anyade_Propio(TElementoGPS* relieve) {
    if (relieve == nullptr || relieve->Tipo_Obj() != OBJ_RELIEVE || todos_.Busca(relieve) >= 0) return false;
    propios_.Inserta(relieve);
    relieve->SetPadre(this);
    Reune();
    return true;
}

void TRelieves::Pon_Relieves_Mapas(const TVectorElementosGPS& relieves) {
    de_mapas_.Vacia(false);
    for (int i = 0; i < relieves.Count(); ++i)
        if (relieves[i] != nullptr) de_mapas_.Inserta(relieves[i]);
    Reune();
}

TElementoGPS* TRelieves::Busca_Por_Fichero(const TStringNomFitx& fichero) const {
    for (int i = 0; i < todos_.Count(); ++i)
        if (Dstrcmpi(todos_[i]->Nombre().c_str(), fichero.c_str()) == 0) return todos_[i];
    return nullptr;
}

void TRelieves::Vacia() {
    todos_.Vacia(false);
    de_mapas_.Vacia(false);
    propios_.Vacia(true);
}

int TRelieves::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    const int tipo = params ? params->tipo : -1;
    for (int i = 0; i < todos_.Count(); ++i)
        if (tipo < 0 || todos_[i]->Tipo_Obj() == tipo) hijos.Inserta(todos_[i]);
    return hijos.Count();
}

bool TRelieves::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento == nullptr) return false;
    if (elemento == this) return true;
    for (int i = 0; i < todos_.Count(); ++i)
        if (todos_[i] == elemento || todos_[i]->Busca_Elemento_GPS(elemento)) return true;
    return false;
}

bool TRelieves::Saca_Hijo(TElementoGPS* hijo) {
    const bool propio = propios_.Elimina_Ptr(hijo);
    const bool de_mapa = de_mapas_.Elimina_Ptr(hijo);
    if (!propio && !de_mapa) return false;
    Reune();
    return true;
}

bool TRelieves::Incre_Extremos(TRectCoord& rect) {
    bool alguno = false;
    for (int i = 0; i < todos_.Count(); ++i)
        if (todos_[i]->Incre_Extremos(rect)) alguno = true;
    return alguno;
}

void TRelieves::Cambia_Datums_Todo(int desde, int hasta) {
    for (int i = 0; i < todos_.Count(); ++i)
        todos_[i]->Cambia_Datums_Todo(desde, hasta);
}
