// What the data tree, the property pages and the context menus ask of waypoints and waypoint files:
// the commands of their menus and the sort submenu, the fields of their property pages, the value lists
// of their choice fields, the elements that edit a field of their own, and the summary row under a
// waypoint in the lists. The map viewer and the program's pages call these on the user-interface thread.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/program_language.h"
#include "graphics/idc.h"
#include "graphics/symbol_cache.h"
#include "model/elements/attachment_manager.h"
#include "model/elements/attachments.h"
#include "model/dataset/commands.h"
#include "model/forms/coordinate_entry_form.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_painting.h"
#include "model/fields/field_properties.h"
#include "model/fields/field_values.h"
#include "model/forms/symbol_lists.h"
#include "settings/config.h"
#include "waypoints/geocache_visits.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// Flags of the context-menu request.
constexpr int32_t kMenuCompleto = 0x02;    // the full menu of the map view
constexpr int32_t kMenuSinEnviar = 0x04;   // no sending, no removal
constexpr int32_t kMenuOrdenar = 0x08;     // only the sort submenu (files), go-to entries (waypoints)
constexpr int32_t kMenuCorto = 0x40;       // the short menu of lists
constexpr int32_t kMenuSinNada = 0x80;     // files add nothing
constexpr int32_t kMenuConCentrar = 0x200; // properties and centring only
constexpr int32_t kMenuSoloProps = 0x400;  // properties only

// Background mode of the drawing context for the summary rows.
constexpr int kFondoTransparente = 1;

// Command numbers of the command table.
enum : int {
    kSeparador = 10,
    kCmdAbrirAdjunto = 150,
    kCmdPropiedades = 151,
    kCmdVerAdjuntos = 154,
    kCmdCentrar = 157,
    kCmdCopiar = 403,
    kCmdGuardar = 406,
    kCmdGuardarComo = 407,
    kCmdCerrar = 408,
    kCmdMostrarLista = 413,
    kCmdGuardarCopia = 418,
    kCmdIrA = 451,
    kCmdEditar = 452,
    kCmdNavegar = 453,
    kCmdBorrar = 461,
    kCmdEnviarGps = 580,
    kCmdEnlace = 583,
    kCmdRenombrar = 598,
    kCmdPropiedadesFichero = 599,
    kCmdInsertarAntes = 2601,
    kCmdInsertarDespues = 2602,
    kCmdEnviarCorreo = 2619,
    kCmdActivar = 2621,
    kCmdAnyadirARuta = 2634,
    kSubmenuEdicion = 3062,
};

// {L n} texts of the "Balizas" section.
enum : int {
    kTextoAbrir = 70,
    kTextoAdjuntos = 71,
    kTextoEnviar = 72,
    kTextoAmigos = 73,
    kTextoEdicion = 74,
    kTextoOrdenar = 75,
    kTextoMarcoNinguno = 76, // 76-79: no frame, frame, pin frame, as in the settings
    kTextoPosicion = 80,     // 80-84: the label positions
};
constexpr int kEstilosMarco = 4;
constexpr int kPosicionesEtiqueta = 5;

// The element flag of locked objects (treated like read-only).
constexpr uint8_t kFlagBloqueado = 0x80;
// The attachment kind whose first file names the opening entry of a waypoint's menu.
constexpr int kRolAdjuntoAbrir = 5;

// Fields of the waypoint's property page and of its groups.
enum : int {
    kCampoNombre = 701,
    kCampoDescripcion = 702,
    kCampoIcono = 703,
    kCampoSimbolo = 704,
    kCampoPunto = 705,
    kCampoAltitud = 707,
    kCampoPosicion = 711,
    kCampoDistancia = 713,
    kCampoAdjuntos = 717,
    kCampoEnlace = 722,
    kCampoFecha = 730,
    kGrupoTextos = 732,
    kGrupoPosicion = 733,
    kGrupoAspecto = 734,
    kGrupoEtiqueta = 735,
    kGrupoOtros = 736,
    kCampoVisitaTipo = 738,
    kCampoIconoTrack = 331,
    kCampoImagen = 332,
    kCampoMarco = 710,
    kCampoNombreFichero = 1802,
    kCampoNumeroBalizas = 1803,
    kGrupoLista = 1806,
    kCampoPuntoVelocidad = 14,
    kCampoPuntoAltitud = 35,
};
// The type code of track points shown as elements.
constexpr int kTipoPuntoTrack = 33;

const char* TextoBalizas(int n) {
    return IdiomaGPS().balizas[n].c_str();
}

// The GPX extension names of the element's attachments, what the property definitions are chosen by.
const char* ExtensionesDe(TElementoGPS& e) {
    TContenedor* c = e.GetContenedor(0);
    const char* t = c ? c->Lista_Extensiones() : nullptr;
    return t ? t : "";
}

// The send submenu (e-mail, receiver, then sending to friends) and the friends submenu, each only when it
// holds something: the friends' commands come only while the friends service has a sending e-mail.
void AnyadeEnviar(TVectorComandas& comandas) {
    TVectorComandas enviar(TextoBalizas(kTextoEnviar));
    TVectorComandas amigos(TextoBalizas(kTextoAmigos));
    enviar << kCmdEnviarCorreo << kCmdEnviarGps;
    TElementoGPS::AddSentToFriends(enviar, amigos);
    if (!enviar.Vacio()) comandas.Anyade_Popup(TextoBalizas(kTextoEnviar), enviar);
    if (!amigos.Vacio()) comandas.Anyade_Popup(TextoBalizas(kTextoAmigos), amigos);
}

} // namespace

// ---- TBaliza ----

bool TBaliza::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags_menu, int /*n*/) {
    const int32_t f = int32_t(flags_menu);
    if (f & kMenuSoloProps) {
        comandas << kCmdPropiedades;
        return true;
    }
    if (f & kMenuConCentrar) {
        comandas << kCmdPropiedades << kCmdCentrar;
        return true;
    }
    if (f & kMenuSinNada) {
        comandas << kCmdNavegar << kCmdCentrar;
        return true;
    }
    if (f & kMenuOrdenar) {
        comandas << (EsGeocache() ? kCmdIrA : kCmdNavegar) << kCmdCentrar;
        return true;
    }
    if (f & kMenuCorto) {
        comandas << kCmdIrA << kCmdCerrar << kCmdCentrar;
        return true;
    }
    const bool completo = (f & kMenuCompleto) != 0;
    const bool solo_lectura = EsSoloLectura() || TieneFlag(kFlagBloqueado);
    TElementoGPS* padre = GetPadre();
    const int tipo_padre = padre ? int(padre->Tipo_Obj()) : -1;
    const bool en_track_ruta = tipo_padre == OBJ_TRACK || tipo_padre == OBJ_RUTA;
    const bool navionics = EsNavionics(false);
    if (completo) comandas << kCmdCentrar << kSeparador;
    comandas.Anyade_Comanda(kCmdIrA, true);
    if (!en_track_ruta && !navionics) comandas << kCmdGuardar << kCmdCopiar;
    if (!solo_lectura) comandas << kCmdEditar;
    if (GetSubString(kEnlace).strlen() > 0) comandas.Anyade_Comanda(kCmdEnlace, true);
    if (contenedor_ != nullptr && tipo_padre != OBJ_TRACK && contenedor_->GetFichero(kRolAdjuntoAbrir).strlen() > 0) {
        const int n = contenedor_->Count();
        if (n == 1) {
            DString etiqueta(TextoBalizas(kTextoAbrir));
            etiqueta << " " << (*contenedor_)[0]->Nombre().nom_fitx_ext();
            comandas.Anyade_Comanda(kCmdAbrirAdjunto, true, etiqueta.c_str());
        } else if (n > 1) {
            comandas.Anyade_Comanda(kCmdAbrirAdjunto, true, TextoBalizas(kTextoAdjuntos));
            TVectorComandas sub(TextoBalizas(kTextoAdjuntos));
            for (int i = 0; i < n; ++i) {
                const TStringNomFitx& path = (*contenedor_)[i]->Nombre();
                sub.Anyade_Comanda(kCmdAbrirAdjunto, false, path.nom_fitx_ext(), nullptr, path.c_str());
            }
            comandas.Anyade_Popup(TextoBalizas(kTextoAdjuntos), sub);
        }
        comandas << kSeparador;
        bool hay_154 = false;
        for (int i = 0; i < comandas.Count(); ++i)
            if (comandas[i].comando == kCmdVerAdjuntos) hay_154 = true;
        if (!hay_154) comandas << kCmdVerAdjuntos;
        comandas << kSeparador;
    }
    if (completo && !(f & kMenuSinEnviar) && !solo_lectura) AnyadeEnviar(comandas);
    if (!(f & kMenuSinEnviar)) comandas << kCmdNavegar;
    if (completo && tipo_padre == OBJ_RUTA) comandas << kCmdInsertarAntes << kCmdInsertarDespues;
    if (completo && tipo_padre == OBJ_LISTA_BALIZAS) {
        if (auto* fichero = dynamic_cast<TBalizas*>(padre)) fichero->Menu_Ordenar(comandas);
        comandas << kCmdAnyadirARuta;
    }
    if (!navionics && !completo) comandas << kCmdBorrar;
    return true;
}

void TBaliza::Obten_Campos_Props(TCampos& campos) {
    TElementoGPS* padre = GetPadre();
    const int tipo_padre = padre ? int(padre->Tipo_Obj()) : -1;
    if (tipo_padre == OBJ_TRACK || tipo_padre == kTipoPuntoTrack) {
        for (int c : {kCampoNombre, kCampoIconoTrack, kCampoAltitud, kCampoImagen, kCampoAdjuntos})
            campos.Anyade(TEnumCampo(c));
        return;
    }
    if (TieneBit(kAtrPropsCortas)) {
        AnyadeSubCampos(campos, TEnumCampo(kGrupoTextos));
        if (campos.Busca(TEnumCampo(kCampoIcono)) < 0) campos.Anyade(TEnumCampo(kCampoIcono));
        campos.Anyade(TEnumCampo(kCampoAdjuntos));
        campos.Elimina(TEnumCampo(kCampoEnlace));
        return;
    }
    if (!CamposXML().Obten_Campos(campos, OBJ_BALIZA, -1, ExtensionesDe(*this))) {
        for (int c :
             {kGrupoTextos, kCampoPunto, kGrupoPosicion, kGrupoAspecto, kGrupoEtiqueta, kCampoAdjuntos, kGrupoOtros})
            campos.Anyade(TEnumCampo(c));
    } else if (!EsGeocache()) {
        const TEnumCampo logs = Campo_Por_Nombre("WPT:logs");
        if (int(logs) >= 0) campos.Elimina(logs);
    }
    InflaSubCampos(campos);
}

bool TBaliza::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
    switch (int(campo)) {
    case kCampoIconoTrack:
        TListasSimbolos::FillTrackIconList(lista, false);
        return true;
    case kCampoIcono:
        TListasSimbolos::FillWaypointIconList(lista, false);
        return true;
    case kCampoMarco:
        for (int i = 0; i < kEstilosMarco; ++i)
            lista.Inserta(new TValCampo(i, TextoBalizas(kTextoMarcoNinguno + i), nullptr));
        return true;
    case kCampoPosicion:
        for (int i = 0; i < kPosicionesEtiqueta; ++i)
            lista.Inserta(new TValCampo(i, TextoBalizas(kTextoPosicion + i), nullptr));
        return true;
    case kCampoVisitaTipo:
        for (int i = 0; i < GeocacheVisits::NumeroTipos(); ++i)
            lista.Inserta(new TValCampo(i, GeocacheVisits::Tipo(i), nullptr));
        return true;
    default:
        return TElementoGPS::Get_Lista_Campo(dc, campo, lista);
    }
}

TElementoGPS* TBaliza::Retorna_Val_Campo_Elemento(TEnumCampo campo) {
    if (TElementoGPS* e = TElementoGPS::Retorna_Val_Campo_Elemento(campo)) return e;
    const bool editable = !EsSoloLectura() && !TieneFlag(kFlagBloqueado);
    if (int(campo) == kCampoPunto)
        return TCoordsManager::Muestra(&punto, this, editable, punto.altitude > kAltitudDesconocida);
    if (int(campo) == kCampoAdjuntos) return TContenedorManager::Muestra(this, editable);
    return nullptr;
}

bool TBaliza::Retorna_Descripcion_Listas(DString& texto, bool bandera) {
    TCampos campos;
    campos << Config().Campos_Resumen_Waypoint.d_str().c_str();
    if (campos.Count() == 0) return false;
    if (!bandera) return true;
    Obten_String_Campos(texto, campos, false);
    return true;
}

bool TBaliza::Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) {
    TCampos campos;
    campos << Config().Campos_Resumen_Waypoint.d_str().c_str();
    if (campos.Count() == 0) return false;
    dc.SetBkMode(kFondoTransparente);
    Pinta_Lista_Campos(dc, rect, campos, params);
    return true;
}

bool TBaliza::GetTitulo(DString& titulo) {
    Nom__Elemento(titulo);
    TElementoGPS::GetTitulo(titulo);
    return true;
}

float TBaliza::GetHeightOnTreeView() {
    constexpr float kAltoConResumen = 2.6f;
    return Config().Campos_Resumen_Waypoint.d_str().strlen() > 0 ? kAltoConResumen : 1.0f;
}

void TBaliza::Hint_Navionics(DString& t) {
    t = GetSubString(kNombre);
    TValCampo minimo, maximo, valdco;
    const TEnumCampo c1 = Campo_Por_Nombre("EXT/navionics:POI/DRVAL1");
    const TEnumCampo c2 = Campo_Por_Nombre("EXT/navionics:POI/DRVAL2");
    const TEnumCampo c3 = Campo_Por_Nombre("EXT/navionics:POI/VALDCO");
    auto valor = [this](TEnumCampo c, TValCampo& v) {
        return int(c) >= 0 && contenedor_ != nullptr && contenedor_->Valor_Campo_Extension(c, v);
    };
    if (valor(c1, minimo) && valor(c2, maximo)) t << " [" << minimo.texto << "..." << maximo.texto << "]";
    if (valor(c3, valdco)) t << " [" << valdco.texto << "]";
}

// ---- TRkBaliza ----

float TRkBaliza::Rumbo(int64_t /*indice*/) {
    TElementoGPS* track = GetPadre();
    if (track == nullptr || track->Tipo_Obj() != OBJ_TRACK) return -1.0f;
    return track->Rumbo(codigo_icono);
}

bool TRkBaliza::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    if (TBaliza::Retorna_Val_Campo_Global2(campo, valor, params)) return true;
    TElementoGPS* track = GetPadre();
    if (track == nullptr || track->Tipo_Obj() != OBJ_TRACK || codigo_icono < 0) return false;
    return track->Retorna_Val_Campo_Punto(campo, codigo_icono, valor, params);
}

bool TRkBaliza::Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) {
    TCampos campos;
    campos.Anyade(TEnumCampo(kCampoPuntoVelocidad));
    campos.Anyade(TEnumCampo(kCampoPuntoAltitud));
    dc.SetBkMode(kFondoTransparente);
    Pinta_Lista_Campos(dc, rect, campos, params);
    return true;
}

// ---- TBalizas ----

void TBalizas::Menu_Ordenar(TVectorComandas& comandas) const {
    std::vector<int> campos = {kCampoNombre,    kCampoDescripcion, kCampoSimbolo,
                               kCampoDistancia, kCampoFecha,       kCampoAltitud};
    for (int i = 0; i < puntos_.Count(); ++i) {
        TBaliza* b = puntos_[i];
        if (b == nullptr) continue;
        TCampos propios;
        if (!CamposXML().Obten_Campos_Ordenables(propios, OBJ_BALIZA, -1, ExtensionesDe(*b))) continue;
        for (int j = 0; j < propios.Count(); ++j) {
            const int c = int(propios.Dato(j).campo);
            if (std::find(campos.begin(), campos.end(), c) == campos.end()) campos.push_back(c);
        }
        break;
    }
    comandas.Anyade_Submenu_Sort(TextoBalizas(kTextoOrdenar), campos);
}

bool TBalizas::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags_menu, int /*n*/) {
    const int32_t f = int32_t(flags_menu);
    if (f & kMenuSoloProps) {
        comandas.Anyade_Comanda(kCmdPropiedades, true);
        return true;
    }
    if (f & kMenuSinNada) return false;
    if (f & kMenuOrdenar) {
        Menu_Ordenar(comandas);
        return false;
    }
    if (f & kMenuCorto) {
        comandas << kCmdMostrarLista << kCmdCerrar << kCmdCentrar;
        return true;
    }
    const bool bloqueado = TieneFlag(kFlagBloqueado);
    const bool guardable = editable_ && !TieneFlag(kFlagNuevo) && !bloqueado;
    comandas << kCmdCentrar << kSeparador << kCmdPropiedades;
    TVectorComandas edicion(TextoBalizas(kTextoEdicion));
    if (guardable) edicion << kCmdGuardar;
    if (!bloqueado) edicion << kCmdGuardarComo;
    if (editable_)
        edicion << kCmdCopiar;
    else
        Anyade_Submenu_SubItem_Conjunto(comandas);
    if (!bloqueado) edicion << kCmdPropiedadesFichero;
    if (editable_) edicion << kCmdRenombrar;
    if (TElementoGPS* padre = GetPadre(); padre != nullptr && padre->IsActiveElem(this)) edicion << kCmdActivar;
    comandas.Anyade_Popup(TextoBalizas(kTextoEdicion), edicion, kSubmenuEdicion);
    if (guardable) comandas << kCmdGuardarCopia;
    if (!EsSoloLectura()) comandas << kCmdCerrar;
    comandas << kSeparador;
    AnyadeEnviar(comandas);
    comandas << kSeparador;
    if (f & kMenuCompleto) {
        Menu_Ordenar(comandas);
        comandas << kCmdAnyadirARuta;
    }
    return true;
}

bool TBalizas::SetMenuRaro(TVectorComandas& comandas, const char* menu, const char* opciones, bool flag) const {
    if (opciones != nullptr && std::strstr(opciones, "+sortby") != nullptr) {
        TVectorComandas orden(menu ? menu : "");
        Menu_Ordenar(orden);
        comandas.Anyade_Popup(menu ? menu : "", orden);
        return true;
    }
    return TBalizasBase::SetMenuRaro(comandas, menu, opciones, flag);
}

void TBalizas::Obten_Campos_Props(TCampos& campos) {
    if (!CamposXML().Obten_Campos(campos, OBJ_LISTA_BALIZAS, -1, "")) {
        campos.Anyade(TEnumCampo(kCampoNombreFichero));
        campos.Anyade(TEnumCampo(kCampoNumeroBalizas));
        if (Count() > 0) campos.Anyade(TEnumCampo(kGrupoLista));
        campos.Anyade(TEnumCampo(kCampoAdjuntos));
    }
    InflaSubCampos(campos);
}

bool TBalizas::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
    if (int(campo) == kCampoIcono) {
        TListasSimbolos::FillWaypointIconList(lista, false);
        return true;
    }
    return TBalizasBase::Get_Lista_Campo(dc, campo, lista);
}

TElementoGPS* TBalizas::Retorna_Val_Campo_Elemento(TEnumCampo campo) {
    if (int(campo) == kCampoAdjuntos) return TContenedorManager::Muestra(this, !EsSoloLectura());
    return TBalizasBase::Retorna_Val_Campo_Elemento(campo);
}

TStringNomFitx TBalizas::GetPathIcons() {
    return CacheBMP::PathSymbolPack(Config().IconosBalizas_Combo_2.d_str().c_str());
}

TEnumTipoMagnitudes TBalizas::Magnitud_Campo(TEnumCampo campo) const {
    if (int(campo) == kCampoAdjuntos) return MAG_GRUPO_CAMPOS;
    return TBalizasBase::Magnitud_Campo(campo);
}
