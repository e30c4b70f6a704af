// Element sets: membership, the sums of their members' counts and the questions the data tree asks.
#include "model/elements/element_set.h"

#include <string>

#include "base/program_language.h"
#include "model/commands/commands.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"

namespace {

// Keeps a group of elements as one node and answers for it by asking the children: counts are
// summed, extents merged and searches passed down, so nested sets answer through the same methods.
// File work goes through the function pointers held here, which all sets share and which start out
// null. A read fills a temporary vector first and reaches Asigna_Hijos only on success, which
// swaps it in and ties the new children to the set.
TFormatosIntercambio g_formatos;

// The context menus: the root's commands, then a submenu titled {B29} holding 509 with the argument "P";
// the commands of any other set.
constexpr int kComandosRaiz[] = {COMANDA_ABRIR_CAPAS, COMANDA_RESULTADOS_BUSQUEDA, COMANDA_CERRAR_CAPAS};
constexpr const char* kArgumentoSubmenu = "P";
constexpr int kTextoSubmenu = 29;
constexpr int kComandosConjunto[] = {COMANDA_PROPIEDADES, COMANDA_CENTRAR, COMANDA_GUARDAR_ELEMENTO,
                                     COMANDA_GUARDAR_ELEMENTO_COMO, COMANDA_CERRAR_ELEMENTO};

void SinFormatos(DString& error, const TStringNomFitx& fichero) {
    error = "No reader or writer of exchange formats is installed: ";
    error << fichero.c_str();
}

} // namespace

void SetFormatosIntercambio(const TFormatosIntercambio& formatos) {
    g_formatos = formatos;
}

const TFormatosIntercambio& FormatosIntercambio() {
    return g_formatos;
}

TConjuntoElemsGPS::TConjuntoElemsGPS(TElementoGPS* padre) : TElementoGPS(OBJ_CONJUNTO, padre) {
    SetNombre(TStringNomFitx("Profiles"));
}

TConjuntoElemsGPS::~TConjuntoElemsGPS() {
    hijos_.Vacia(hijos_.Owns());
}

void TConjuntoElemsGPS::Asigna_Hijos(TVectorElementosGPS& elementos) {
    hijos_.Swap(elementos);
    TeGuarde();
    for (int i = 0; i < hijos_.Count(); ++i) {
        TElementoGPS* h = hijos_[i];
        // The children have just become the set's content, so each starts unmodified, and those
        // that implement TMiembroFichero stop counting as files.
        h->PonFlag(kFlagModificado, false);
        h->SetPadre(this);
        if (auto* miembro = dynamic_cast<TMiembroFichero*>(h)) miembro->SetIsFile(false);
        if (h->Nombre().strlen() == 0) h->SetNombre(TStringNomFitx(Nombre().nom_fitx_ext()));
    }
}

void TConjuntoElemsGPS::Anyade_Hijo(TElementoGPS* hijo) {
    // Unlike Asigna_Hijos, this leaves the child's modified flag, file status and empty name as
    // they are.
    hijos_.Inserta(hijo);
    hijo->SetPadre(this);
}

bool TConjuntoElemsGPS::Incre_Extremos(TRectCoord& rect) {
    if (!IsVisible()) return false;
    bool alguno = false;
    for (int i = 0; i < hijos_.Count(); ++i)
        if (hijos_[i]->IsVisible() && hijos_[i]->Incre_Extremos(rect)) alguno = true;
    return alguno;
}

void TConjuntoElemsGPS::Vacia() {
    hijos_.Vacia(hijos_.Owns());
}

bool TConjuntoElemsGPS::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor,
                                                  const TParamsRetValCampo& params) {
    switch (int(campo)) {
    case CAMPO_LISTA_PUNTOS:
    case CAMPO_NUM_TRACKS:
    case CAMPO_NUM_PUNTOS: {
        // Each child answers into a fresh value, and those that answer false are left out. The sum
        // is added to what valor already holds, so it must come in at zero; children with 120 and
        // 80 points then give the text "200".
        for (int i = 0; i < hijos_.Count(); ++i) {
            TValCampo v;
            if (hijos_[i]->Retorna_Val_Campo_Global2(campo, v, params)) valor.valor += v.valor;
        }
        valor.SetString(std::to_string(static_cast<long long>(valor.valor)).c_str());
        return true;
    }
    case CAMPO_NOMBRE_FICHERO:
        valor.SetString(Nombre().c_str());
        return true;
    default:
        return false;
    }
}

bool TConjuntoElemsGPS::GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                                    const char* /*opciones*/) {
    if (g_formatos.guarda == nullptr) {
        SinFormatos(error, fichero);
        return false;
    }
    // The name changes only after a successful write, so a failed one leaves the set under its
    // former name.
    if (!g_formatos.guarda(fichero, hijos_, error, monitor)) return false;
    SetNombre(fichero);
    return true;
}

bool TConjuntoElemsGPS::LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool probe,
                              const char* /*opciones*/) {
    // Probing touches neither the members nor the set's name; without a registered tipos it
    // answers false.
    if (probe) {
        VectorS<int> tipos;
        return fichero.es_extension("gpx") && g_formatos.tipos != nullptr && g_formatos.tipos(fichero, tipos) &&
               tipos.Count() > 0;
    }
    if (g_formatos.lee == nullptr) {
        SinFormatos(error, fichero);
        return false;
    }
    TVectorElementosGPS leidos(10, 10, true);
    if (!g_formatos.lee(fichero, leidos, error, monitor) || leidos.Count() == 0) return false;
    // From here the read has succeeded with at least one element. The name must be set before
    // Asigna_Hijos, which gives it to the children that have none.
    SetNombre(fichero);
    Asigna_Hijos(leidos); // leidos now holds the previous members, deleted with it
    return true;
}

int TConjuntoElemsGPS::ObtenHijos_Adv(TVectorElementosGPS& lista, TObtenHijosParams* params) {
    if (!params) {
        for (int i = 0; i < hijos_.Count(); ++i)
            lista.Inserta(hijos_[i]);
        return hijos_.Count();
    }
    // With type -1 nothing is added. As at the end of the method, the answer is the whole length
    // of lista, including what it held on entry, whereas the call without params answers only this
    // set's own count.
    if (params->tipo == -1) return lista.Count();
    for (int i = 0; i < hijos_.Count(); ++i) {
        TElementoGPS* h = hijos_[i];
        const int tipo = h->Tipo_Obj();
        // A request for waypoint lists also brings routes. A nested set is searched only when it
        // does not match itself, so asking for OBJ_CONJUNTO gives the direct child sets without
        // looking inside them.
        if (tipo == params->tipo || (params->tipo == OBJ_LISTA_BALIZAS && tipo == OBJ_RUTA))
            lista.Inserta(h);
        else if (tipo == OBJ_CONJUNTO)
            h->ObtenHijos_Adv(lista, params);
    }
    return lista.Count();
}

TDibIG* TConjuntoElemsGPS::GetIcon(int& indice, TStringNomFitx& fichero) {
    fichero.Vacia();
    indice = raiz_ ? 44 : 45;
    return nullptr;
}

void TConjuntoElemsGPS::Obten_Campos_Props(TCampos& campos) {
    if (!raiz_) campos.Anyade(CAMPO_NOMBRE_FICHERO);
    for (TEnumCampo c : {CAMPO_LISTA_PUNTOS, CAMPO_NUM_TRACKS, CAMPO_NUM_PUNTOS, CAMPO_LONGITUD_3D})
        campos.Anyade(c);
}

bool TConjuntoElemsGPS::UnLoad() {
    // The result is held in a local and no member is used after a successful delete; only a set
    // that stays is made visible again.
    bool borrado = DeleteElement(this, 0);
    if (!borrado) PonFlag(kFlagVisible, true);
    return borrado;
}

bool TConjuntoElemsGPS::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento == this) return true;
    for (int i = 0; i < hijos_.Count(); ++i)
        if (hijos_[i]->Busca_Elemento_GPS(elemento)) return true;
    return false;
}

bool TConjuntoElemsGPS::Aceptas_Drag(TElementoGPS* elemento, bool /*bandera*/) {
    if (raiz_ || !elemento) return false;
    const int tipo = elemento->Tipo_Obj();
    return tipo == OBJ_TRACK || tipo == OBJ_RUTA || tipo == OBJ_LISTA_BALIZAS;
}

bool TConjuntoElemsGPS::Saca_Hijo(TElementoGPS* hijo) {
    if (!hijos_.Elimina_Ptr(hijo)) return false;
    TeModifique(TeModifiqueParam(0));
    return true;
}

bool TConjuntoElemsGPS::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS, int) {
    if (!raiz_) {
        for (int c : kComandosConjunto)
            comandas << c;
        return true;
    }
    for (int c : kComandosRaiz)
        comandas << c;
    TVectorComandas sub;
    sub.Anyade_Comanda(COMANDA_FICHEROS_RECIENTES, false, nullptr, kArgumentoSubmenu);
    comandas.Anyade_Popup(IdiomaGPS().windows[kTextoSubmenu].c_str(), sub);
    return false;
}
