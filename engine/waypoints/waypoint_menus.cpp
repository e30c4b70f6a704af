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
#include "model/commands/commands.h"
#include "model/forms/coordinate_entry_form.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_lists.h"
#include "model/elements/field_painting.h"
#include "model/fields/field_properties.h"
#include "model/fields/field_values.h"
#include "model/forms/symbol_lists.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "waypoints/geocache_visits.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// Background mode of the drawing context for the summary rows.
constexpr int kFondoTransparenteMenus = 1;

// {L n} texts of the "Balizas" section.
enum : int {
    // These numbers are indexes into the section's text table, so they have to move together with
    // the language files.
    kTextoAbrir = 70,
    kTextoAdjuntos = 71,
    kTextoEnviar = 72,
    kTextoAmigos = 73,
    kTextoEdicion = 74,
    kTextoOrdenar = 75,
    // Only the first text of the run is named; the choice list adds the frame value to it, so
    // value 3 reads text 79.
    kTextoMarcoNinguno = 76, // 76-79: no frame, frame, pin frame, as in the settings
    kTextoPosicion = 80,     // 80-84: the label positions
};
// Has to match the run of frame texts: a fifth style would read text 80, which is already the
// first label position.
constexpr int kEstilosMarco = 4;
constexpr int kPosicionesEtiquetaMenus = 5;

// The element flag of locked objects (treated like read-only).
constexpr uint8_t kFlagBloqueadoMenus = 0x80;
// The attachment kind whose first file names the opening entry of a waypoint's menu.
constexpr int kRolAdjuntoAbrir = 5;

// The type code of track points shown as elements.
constexpr int kTipoPuntoTrack = 33;

// Passes the number straight to the table with no range check of its own, so callers must stay
// within the texts listed above.
const char* TextoBalizas(int n) {
    return IdiomaGPS().balizas[n].c_str();
}

// The GPX extension names of the element's attachments, what the property definitions are chosen by.
const char* ExtensionesDe(TElementoGPS& e) {
    // An element without a container, or a container without a list, gives an empty text, so the
    // catalogue calls below never receive null.
    TContenedor* c = e.GetContenedor(0);
    const char* t = c ? c->Lista_Extensiones() : nullptr;
    return t ? t : "";
}

// The send submenu (e-mail, receiver, then sending to friends) and the friends submenu, each only when it
// holds something: the friends' commands come only while the friends service has a sending e-mail.
void AnyadeEnviar(TVectorComandas& comandas) {
    TVectorComandas enviar(TextoBalizas(kTextoEnviar));
    TVectorComandas amigos(TextoBalizas(kTextoAmigos));
    enviar << COMANDA_SUBIR_A_NUBE << COMANDA_ENVIAR_CORREO;
    // One call fills both lists, which is why it comes before either of them is tested for being
    // empty.
    TElementoGPS::AddSentToFriends(enviar, amigos);
    if (!enviar.Vacio()) comandas.Anyade_Popup(TextoBalizas(kTextoEnviar), enviar);
    if (!amigos.Vacio()) comandas.Anyade_Popup(TextoBalizas(kTextoAmigos), amigos);
}

} // namespace

// ---- TBaliza ----

bool TBaliza::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags_menu, int /*n*/) {
    // The flags are tested as bits from the narrowest menu to the widest and the first match
    // returns, so a properties-only request wins even if the full-list bit is set too.
    const int32_t f = int32_t(flags_menu);
    if (f & MENU_SOLO_PROPIEDADES) {
        comandas << COMANDA_PROPIEDADES;
        return true;
    }
    if (f & MENU_PROPIEDADES_CENTRAR) {
        comandas << COMANDA_PROPIEDADES << COMANDA_CENTRAR;
        return true;
    }
    if (f & MENU_MINIMO) {
        comandas << COMANDA_NAVEGAR_A_BALIZA << COMANDA_CENTRAR;
        return true;
    }
    if (f & MENU_FICHERO) {
        // A geocache opens its properties from here, while a plain waypoint offers navigation
        // instead.
        comandas << (EsGeocache() ? COMANDA_PROPIEDADES_BALIZA : COMANDA_NAVEGAR_A_BALIZA) << COMANDA_CENTRAR;
        return true;
    }
    if (f & MENU_REDUCIDO) {
        comandas << COMANDA_PROPIEDADES_BALIZA << COMANDA_BALIZA_POR_DIRECCION << COMANDA_CENTRAR;
        return true;
    }
    const bool completo = (f & MENU_EN_LISTA) != 0;
    // Either condition takes away deletion and the send submenus; the commands that only look or
    // navigate stay.
    const bool solo_lectura = EsSoloLectura() || TieneFlag(kFlagBloqueadoMenus);
    TElementoGPS* padre = GetPadre();
    // -1 stands for a waypoint without a parent, so the later comparisons need no null test of
    // their own.
    const int tipo_padre = padre ? int(padre->Tipo_Obj()) : -1;
    const bool en_track_ruta = tipo_padre == OBJ_TRACK || tipo_padre == OBJ_RUTA;
    const bool navionics = EsNavionics(false);
    if (completo) comandas << COMANDA_CENTRAR << COMANDA_SEPARADOR;
    comandas.Anyade_Comanda(COMANDA_PROPIEDADES_BALIZA, true);
    // Saving and closing act on a waypoint list, so points of a track or route and Navionics
    // objects do not get them.
    if (!en_track_ruta && !navionics) comandas << COMANDA_GUARDAR_BALIZAS << COMANDA_CERRAR_LISTA_BALIZAS;
    if (!solo_lectura) comandas << COMANDA_BORRAR_BALIZA;
    if (GetSubString(kEnlace).strlen() > 0) comandas.Anyade_Comanda(COMANDA_ABRIR_ENLACE, true);
    // The block needs a file of the opening kind, but what it then lists is the whole container,
    // whatever the kind of each file.
    if (contenedor_ != nullptr && tipo_padre != OBJ_TRACK && contenedor_->GetFichero(kRolAdjuntoAbrir).strlen() > 0) {
        const int n = contenedor_->Count();
        if (n == 1) {
            // The label is text 70, a space and the file name with its extension, so an attached
            // plan.pdf shows as that text followed by plan.pdf.
            DString etiqueta(TextoBalizas(kTextoAbrir));
            etiqueta << " " << (*contenedor_)[0]->Nombre().nom_fitx_ext();
            comandas.Anyade_Comanda(COMANDA_ABRIR_ADJUNTO, true, etiqueta.c_str());
        } else if (n > 1) {
            // With several files the same text appears twice: as a direct command, and as a
            // submenu with one entry per file.
            comandas.Anyade_Comanda(COMANDA_ABRIR_ADJUNTO, true, TextoBalizas(kTextoAdjuntos));
            TVectorComandas sub(TextoBalizas(kTextoAdjuntos));
            for (int i = 0; i < n; ++i) {
                const TStringNomFitx& path = (*contenedor_)[i]->Nombre();
                // The entry shows only name and extension but carries the full path, so two files
                // of the same name in different folders still open the right one.
                sub.Anyade_Comanda(COMANDA_ABRIR_ADJUNTO, false, path.nom_fitx_ext(), path.c_str());
            }
            comandas.Anyade_Popup(TextoBalizas(kTextoAdjuntos), sub);
        }
        comandas << COMANDA_SEPARADOR;
        // The caller may hand over a list that already holds the follow command, so the entries
        // are searched first to avoid showing it twice.
        bool hay_154 = false;
        for (int i = 0; i < comandas.Count(); ++i)
            if (comandas[i].command == COMANDA_SEGUIR_ELEMENTO) hay_154 = true;
        if (!hay_154) comandas << COMANDA_SEGUIR_ELEMENTO;
        comandas << COMANDA_SEPARADOR;
    }
    // Sending needs the full list menu, a writable waypoint and no suppressing flag. That flag
    // also drops the navigation command on the next line.
    if (completo && !(f & MENU_SIN_ENVIAR) && !solo_lectura) AnyadeEnviar(comandas);
    if (!(f & MENU_SIN_ENVIAR)) comandas << COMANDA_NAVEGAR_A_BALIZA;
    if (completo && tipo_padre == OBJ_RUTA) comandas << COMANDA_SUBIR_EN_LISTA << COMANDA_BAJAR_EN_LISTA;
    if (completo && tipo_padre == OBJ_LISTA_BALIZAS) {
        // The type code alone does not give access to the sort submenu. If the cast fails, the
        // submenu is left out and the text command is still added.
        if (auto* fichero = dynamic_cast<TBalizas*>(padre)) fichero->Menu_Ordenar(comandas);
        comandas << COMANDA_TEXTO_ELEMENTO;
    }
    if (!navionics && !completo) comandas << COMANDA_EDITAR_PUNTOS_BALIZA;
    return true;
}

// Picks the fields in three steps: a fixed list for track points, a short list for waypoints with
// the short-properties attribute, and otherwise the field catalogue. The first two return early
// and skip the final expansion.
void TBaliza::Obten_Campos_Props(TCampos& campos) {
    TElementoGPS* padre = GetPadre();
    const int tipo_padre = padre ? int(padre->Tipo_Obj()) : -1;
    if (tipo_padre == OBJ_TRACK || tipo_padre == kTipoPuntoTrack) {
        for (int c : {CAMPO_NOMBRE_BALIZA, CAMPO_ICONO_PUNTO, CAMPO_ALTITUD_BALIZA, CAMPO_IMAGEN_PUNTO, CAMPO_ADJUNTOS})
            campos.Anyade(TEnumCampo(c));
        return;
    }
    // The short page takes the fields of the text group one by one instead of the group itself,
    // which is what lets the link be removed from among them at the end.
    if (TieneBit(kAtrPropsCortas)) {
        AnyadeSubCampos(campos, CAMPO_GRUPO_TEXTOS);
        // A negative position means the icon is not there yet; without the test it could appear
        // twice.
        if (campos.Busca(CAMPO_ICONO_BALIZA) < 0) campos.Anyade(CAMPO_ICONO_BALIZA);
        campos.Anyade(CAMPO_ADJUNTOS);
        campos.Elimina(CAMPO_ENLACE);
        return;
    }
    // The catalogue is asked with the waypoint's own extensions, so two waypoints of one file can
    // show different pages. When it has no definition, the seven fields below are used.
    if (!CamposXML().Obten_Campos(campos, OBJ_BALIZA, -1, ExtensionesDe(*this))) {
        for (int c : {CAMPO_GRUPO_TEXTOS, CAMPO_PUNTO_BALIZA, CAMPO_GRUPO_POSICION, CAMPO_GRUPO_ASPECTO,
                      CAMPO_GRUPO_ETIQUETA, CAMPO_ADJUNTOS, CAMPO_GRUPO_OTROS})
            campos.Anyade(TEnumCampo(c));
    } else if (!EsGeocache()) {
        // Only geocaches keep the logs field. A negative code means the catalogue does not know
        // the name, so there is nothing to remove.
        const TEnumCampo logs = Campo_Por_Nombre("WPT:logs");
        if (int(logs) >= 0) campos.Elimina(logs);
    }
    // Both the catalogue's list and the fallback pass through here, after the logs field has been
    // taken out.
    InflaSubCampos(campos);
}

bool TBaliza::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
    switch (int(campo)) {
    case CAMPO_ICONO_PUNTO:
        TListasSimbolos::FillTrackIconList(lista, false);
        return true;
    case CAMPO_ICONO_BALIZA:
        TListasSimbolos::FillWaypointIconList(lista, false);
        return true;
    case CAMPO_MARCO_BALIZA:
        // The loop index is the stored value and also the offset of its text: frame value 2 shows
        // text 78.
        for (int i = 0; i < kEstilosMarco; ++i)
            lista.Inserta(new TValCampo(i, TextoBalizas(kTextoMarcoNinguno + i), nullptr));
        return true;
    case CAMPO_POSICION_ETIQUETA:
        // Same scheme as the frames: position 0 shows text 80 and position 4 shows text 84.
        for (int i = 0; i < kPosicionesEtiquetaMenus; ++i)
            lista.Inserta(new TValCampo(i, TextoBalizas(kTextoPosicion + i), nullptr));
        return true;
    case CAMPO_VISITA_TIPO:
        Lista_Tipos_Visita(VisitasGeocache(), lista);
        return true;
    default:
        return TElementoGPS::Get_Lista_Campo(dc, campo, lista);
    }
}

// The base class answers first, and the cases below are reached only when it has no element for
// the field. A null result means the field has no editor of its own.
TElementoGPS* TBaliza::Retorna_Val_Campo_Elemento(TEnumCampo campo) {
    if (TElementoGPS* e = TElementoGPS::Retorna_Val_Campo_Elemento(campo)) return e;
    const bool editable = !EsSoloLectura() && !TieneFlag(kFlagBloqueadoMenus);
    // The editor gets the address of the waypoint's own point, not a copy. The last argument says
    // whether the altitude is known: a value equal to the unknown mark counts as not known.
    if (int(campo) == CAMPO_PUNTO_BALIZA)
        return TCoordsManager::Muestra(&punto, this, editable, punto.altitude > kAltitudDesconocida);
    if (int(campo) == CAMPO_ADJUNTOS) return TContenedorManager::Muestra(this, editable);
    return nullptr;
}

// With bandera false this only answers whether a summary is configured and leaves texto untouched;
// the text is built only when it is true.
bool TBaliza::Retorna_Descripcion_Listas(DString& texto, bool bandera) {
    TCampos campos;
    campos << Config().Campos_Resumen_Waypoint.d_str().c_str();
    if (campos.Count() == 0) return false;
    if (!bandera) return true;
    Obten_String_Campos(texto, campos, false);
    return true;
}

// Reads the same setting as the text version, so both agree on whether there is a summary. With no
// fields configured it returns before touching the drawing context.
bool TBaliza::Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) {
    TCampos campos;
    campos << Config().Campos_Resumen_Waypoint.d_str().c_str();
    if (campos.Count() == 0) return false;
    dc.SetBkMode(kFondoTransparenteMenus);
    Pinta_Lista_Campos(dc, rect, campos, params);
    return true;
}

// The name is written first and the base class then works on the title already filled. The result
// is true whatever the base class answers.
bool TBaliza::GetTitulo(DString& titulo) {
    Nom__Elemento(titulo);
    TElementoGPS::GetTitulo(titulo);
    return true;
}

float TBaliza::GetHeightOnTreeView() {
    constexpr float kAltoConResumen = 2.6f;
    return Config().Campos_Resumen_Waypoint.d_str().strlen() > 0 ? kAltoConResumen : 1.0f;
}

// Replaces whatever t held with the name, then appends the values found. For a name Reef with
// limits 2 and 5 and a third value 3, the result is Reef [2...5] [3].
void TBaliza::Hint_Navionics(DString& t) {
    t = GetSubString(kNombre);
    TValCampo minimo, maximo, valdco;
    const TEnumCampo c1 = Campo_Por_Nombre("EXT/navionics:POI/DRVAL1");
    const TEnumCampo c2 = Campo_Por_Nombre("EXT/navionics:POI/DRVAL2");
    const TEnumCampo c3 = Campo_Por_Nombre("EXT/navionics:POI/VALDCO");
    // Yields false when the catalogue does not know the field, the waypoint has no container, or
    // the container lacks the value, so the texts are used only after a successful read.
    auto valor = [this](TEnumCampo c, TValCampo& v) {
        return int(c) >= 0 && contenedor_ != nullptr && contenedor_->Valor_Campo_Extension(c, v);
    };
    // The range is written only when both ends are present; a lone minimum or maximum adds
    // nothing.
    if (valor(c1, minimo) && valor(c2, maximo)) t << " [" << minimo.texto << "..." << maximo.texto << "]";
    if (valor(c3, valdco)) t << " [" << valdco.texto << "]";
}

// ---- TRkBaliza ----

float TRkBaliza::Rumbo(int64_t /*indice*/) {
    // For these marks codigo_icono holds the index of the point within its track, and the argument
    // is ignored. Without a track as parent the answer is -1.
    TElementoGPS* track = GetPadre();
    if (track == nullptr || track->Tipo_Obj() != OBJ_TRACK) return -1.0f;
    return track->Rumbo(codigo_icono);
}

// The mark's own fields come first; what it cannot answer is asked of the track, for the point it
// stands on.
bool TRkBaliza::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    if (TBaliza::Retorna_Val_Campo_Global2(campo, valor, params)) return true;
    // The track point hands these fields to its mark: asking the point back would never end.
    if (campo == CAMPO_COMENTARIO || campo == CAMPO_ICONO_PUNTO || campo == CAMPO_IMAGEN_PUNTO ||
        campo == CAMPO_ADJUNTOS)
        return false;
    TElementoGPS* track = GetPadre();
    // A negative index means the mark is tied to no point, so the track is not asked.
    if (track == nullptr || track->Tipo_Obj() != OBJ_TRACK || codigo_icono < 0) return false;
    return track->Retorna_Val_Campo_Punto(campo, codigo_icono, valor, params);
}

// Track marks show distance and time whatever the waypoint summary setting says, and so this
// reports a painted row even when that setting is empty.
bool TRkBaliza::Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) {
    TCampos campos;
    campos.Anyade(CAMPO_DISTANCIA_RECORRIDA);
    campos.Anyade(CAMPO_HORA);
    dc.SetBkMode(kFondoTransparenteMenus);
    Pinta_Lista_Campos(dc, rect, campos, params);
    return true;
}

// ---- TBalizas ----

void TBalizas::Menu_Ordenar(TVectorComandas& comandas) const {
    // These six criteria are always offered, in this order; fields specific to the file's
    // waypoints are appended after them.
    std::vector<int> campos = {CAMPO_NOMBRE_BALIZA, CAMPO_DESCRIPCION_BALIZA, CAMPO_SIMBOLO_BALIZA,
                               CAMPO_DISTANCIA,     CAMPO_FECHA_BALIZA,       CAMPO_ALTITUD_BALIZA};
    // Looks for the first waypoint with sortable fields in the catalogue and stops there. The
    // extra criteria therefore come from that one waypoint, and fields that only later ones have
    // are not offered.
    for (int i = 0; i < puntos_.Count(); ++i) {
        TBaliza* b = puntos_[i];
        if (b == nullptr) continue;
        TCampos propios;
        if (!CamposXML().Obten_Campos_Ordenables(propios, OBJ_BALIZA, -1, ExtensionesDe(*b))) continue;
        for (int j = 0; j < propios.Count(); ++j) {
            const int c = int(propios.Dato(j).campo);
            // A field already in the list is skipped. If the waypoint brings the name and one
            // extension field, only the latter is added and the submenu has seven entries.
            if (std::find(campos.begin(), campos.end(), c) == campos.end()) campos.push_back(c);
        }
        break;
    }
    comandas.Anyade_Submenu_Sort(TextoBalizas(kTextoOrdenar), campos);
}

bool TBalizas::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags_menu, int /*n*/) {
    const int32_t f = int32_t(flags_menu);
    if (f & MENU_SOLO_PROPIEDADES) {
        comandas.Anyade_Comanda(COMANDA_PROPIEDADES, true);
        return true;
    }
    if (f & MENU_MINIMO) return false;
    // The result is false although the sort submenu has been added, so a caller cannot read false
    // as an unchanged list.
    if (f & MENU_FICHERO) {
        Menu_Ordenar(comandas);
        return false;
    }
    if (f & MENU_REDUCIDO) {
        comandas << COMANDA_NUEVA_LISTA_BALIZAS << COMANDA_BALIZA_POR_DIRECCION << COMANDA_CENTRAR;
        return true;
    }
    const bool bloqueado = TieneFlag(kFlagBloqueadoMenus);
    // Saving in place needs an editable list that is neither new nor locked. Saving under another
    // name, below, only needs it not to be locked.
    const bool guardable = editable_ && !TieneFlag(kFlagNuevo) && !bloqueado;
    comandas << COMANDA_CENTRAR << COMANDA_SEPARADOR << COMANDA_PROPIEDADES;
    TVectorComandas edicion(TextoBalizas(kTextoEdicion));
    if (guardable) edicion << COMANDA_GUARDAR_BALIZAS;
    if (!bloqueado) edicion << COMANDA_GUARDAR_BALIZAS_COMO;
    // A list that cannot be edited gets the set submenu instead of the close command. It goes
    // straight into the main menu, and so stands before the edit submenu, which is attached later.
    if (editable_)
        edicion << COMANDA_CERRAR_LISTA_BALIZAS;
    else
        Anyade_Submenu_SubItem_Conjunto(comandas);
    if (!bloqueado) edicion << COMANDA_RENOMBRAR;
    if (editable_) edicion << COMANDA_BORRAR_FICHERO;
    // Emptying is offered only while this list is the active element of its parent.
    if (TElementoGPS* padre = GetPadre(); padre != nullptr && padre->IsActiveElem(this))
        edicion << COMANDA_VACIAR_ELEMENTO;
    // Attached once all the conditions above have added their commands.
    comandas.Anyade_Popup(TextoBalizas(kTextoEdicion), edicion, COMANDA_SUBMENU_ARCHIVO);
    if (guardable) comandas << COMANDA_LISTA_BALIZAS_ACTUAL;
    if (!EsSoloLectura()) comandas << COMANDA_BALIZA_POR_DIRECCION;
    comandas << COMANDA_SEPARADOR;
    AnyadeEnviar(comandas);
    comandas << COMANDA_SEPARADOR;
    if (f & MENU_EN_LISTA) {
        Menu_Ordenar(comandas);
        comandas << COMANDA_TEXTO_ELEMENTO;
    }
    return true;
}

// Handles only options containing +sortby and leaves the rest to the base class. A null menu name
// becomes an empty title.
bool TBalizas::SetMenuRaro(TVectorComandas& comandas, const char* menu, const char* opciones, bool flag) const {
    if (opciones != nullptr && std::strstr(opciones, "+sortby") != nullptr) {
        TVectorComandas orden(menu ? menu : "");
        // The sort submenu goes into a list of its own, which is then attached under the requested
        // name, so the criteria sit one level deeper than in the normal menu.
        Menu_Ordenar(orden);
        comandas.Anyade_Popup(menu ? menu : "", orden);
        return true;
    }
    return TBalizasBase::SetMenuRaro(comandas, menu, opciones, flag);
}

// Unlike a waypoint, the list asks the catalogue without extensions, so its page does not depend
// on what is attached to it.
void TBalizas::Obten_Campos_Props(TCampos& campos) {
    if (!CamposXML().Obten_Campos(campos, OBJ_LISTA_BALIZAS, -1, "")) {
        campos.Anyade(CAMPO_LISTA_NOMBRE);
        campos.Anyade(CAMPO_LISTA_PUNTOS);
        // An empty list leaves this group out, since there are no waypoints for it to act on.
        if (Count() > 0) campos.Anyade(CAMPO_GRUPO_LISTA);
        campos.Anyade(CAMPO_ADJUNTOS);
    }
    InflaSubCampos(campos);
}

bool TBalizas::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
    if (int(campo) == CAMPO_ICONO_BALIZA) {
        TListasSimbolos::FillWaypointIconList(lista, false);
        return true;
    }
    return TBalizasBase::Get_Lista_Campo(dc, campo, lista);
}

// Attachments are answered here before the base class is asked, the reverse of the order used for
// a single waypoint.
TElementoGPS* TBalizas::Retorna_Val_Campo_Elemento(TEnumCampo campo) {
    if (int(campo) == CAMPO_ADJUNTOS) return TContenedorManager::Muestra(this, !EsSoloLectura());
    return TBalizasBase::Retorna_Val_Campo_Elemento(campo);
}

TStringNomFitx TBalizas::GetPathIcons() {
    return CacheBMP::PathSymbolPack(Config().IconosBalizas_Combo_2.d_str().c_str());
}

// Reports attachments as a group of fields instead of a measured value; other fields keep the base
// class's answer.
TEnumTipoMagnitudes TBalizas::Magnitud_Campo(TEnumCampo campo) const {
    if (int(campo) == CAMPO_ADJUNTOS) return MAG_GRUPO_CAMPOS;
    return TBalizasBase::Magnitud_Campo(campo);
}
