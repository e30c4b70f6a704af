// What the program's pages ask of the viewer (device_viewer.h, viewer.h): the element lists with their
// fields and context menus, the friends pages, element lists of a pending request, rich-text files, the
// photo folder, the order of elements and a few small answers. User-interface thread.
#include <cctype>

#include "base/file_utils.h"
#include "base/program_language.h"
#include "base/rich_text.h"
#include "base/string_format.h"
#include "maps/map_set.h"
#include "model/commands/commands.h"
#include "model/dataset/data_set.h"
#include "model/dataset/file_collection.h"
#include "model/fields/field_lists.h"
#include "model/forms/options_model.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
#include "viewer/viewer_services.h"
#include "waypoints/waypoint_list.h"
#include "waypoints/waypoints.h"

namespace {

// Language texts: {M54} the text of an empty answer; {E50} a file not found; the element lists' titles
// {H5} maps, {H7} tracks, {H17} waypoints, {H19} routes, {R84} the fleet; {H783} the friends.
constexpr int kTextoVacioFront = 54;
constexpr int kTextoSinFicheroFront = 50;
constexpr int kTituloMapasFront = 5;
constexpr int kTituloTracksFront = 7;
constexpr int kTituloBalizasFront = 17;
constexpr int kTituloRutasFront = 19;
// This title is looked up in the movingmap texts, while the other list titles come from menu.
constexpr int kTituloFlotaFront = 84;
constexpr int kTituloAmigosFront = 783;

// The data fields of the element lists, by list kind.
constexpr int kCamposMapasFront[] = {802, 805, 826};
constexpr int kCamposTracksFront[] = {133, 109, 116};
constexpr int kCamposBalizasFront[] = {701, 702, 707};
constexpr int kCamposRutasFront[] = {1222, 1202};
constexpr int kCamposFlotaFront[] = {605, 904, 607};

// The lists page's kinds: the friends list, an element list, the file list of a pending request 56.
constexpr int kListaAmigosFront = 0x880;
constexpr int kListaElementoFront = 131;
constexpr int kListaFicherosFront = 135;

// The data set's refresh that chooses the maps of the view again.
constexpr int kRefrescoMapasA = 0;
constexpr int kRefrescoMapasB = 1;
constexpr int kRefrescoMapasC = 1;

// Menu texts mark the access key with "&", which a page title must not show: "&Tracks" becomes
// "Tracks".
DString SinAmpersandsFront(const DString& texto) {
    DString limpio;
    for (const char* p = texto.c_str(); *p; ++p)
        if (*p != '&') limpio << *p;
    return limpio;
}

// Changes the first byte only. The cast matters because toupper is undefined for negative char
// values.
DString PrimeraMayusculaFront(const DString& texto) {
    std::string t = texto.c_str();
    if (!t.empty()) t[0] = char(std::toupper(static_cast<unsigned char>(t[0])));
    return DString(t.c_str());
}

// The array length is deduced, so a field list can grow or shrink without a count to keep in step.
// Fields are appended; what campos already holds stays.
template <size_t N> void AnyadeCamposFront(TCampos& campos, const int (&lista)[N]) {
    for (int c : lista)
        campos.Anyade(TEnumCampo(c));
}

// The mark is set on the element itself, not on a list entry, so it outlasts the vector. Null
// elements are skipped here, which lets the loops pass on whatever a collection returns.
void AnyadeListadoFront(TVectorElementosGPS& elementos, TElementoGPS* e) {
    if (!e) return;
    e->PonFlag(TElementoGPS::kFlagMarcado, true);
    elementos.Inserta(e);
}

// The element's own entries as a list page asks for them.
void PropiasFront(TElementoGPS* elemento, TVectorComandas& lista) {
    // With no element nothing is added, so a menu asked for without a selection still gets its
    // general commands.
    if (elemento) elemento->SetMenuPopup(lista, MENU_EN_LISTA, -1);
}

// For commands that the element's own entries, added earlier by PropiasFront, may already contain.
void AnyadeSiFaltaFront(TVectorComandas& lista, int32_t comanda) {
    lista.Anyade_Comanda_norep(comanda);
}

} // namespace

// ---- The common viewer ------------------------------------------------------------------------------

bool TVisor_Orvandal_Comun::HazListaActual(TElementoGPS* elemento) {
    if (!Datos() || !elemento) return false;
    TElementoGPS* cargado = Datos()->LoadedElement(elemento);
    auto* coleccion = dynamic_cast<TVecBalizas*>(&Datos()->Balizas());
    // Membership is tested on the data set's own element, not on the one handed in, since that is
    // the one made current below.
    if (!cargado || !coleccion || !coleccion->Contiene(cargado)) return false;
    coleccion->Set_Actual(cargado);
    // Announced after the change, so whoever reacts already finds the new current list.
    // Get_Lista_Elems takes its waypoints from that list.
    Datos_Modificados(coleccion, 0);
    return true;
}

// The element plays no part; only the options reach the friends service, whose answer is returned.
// With no service registered the user gets a message, provided there is a data set to show it, and
// the result is false.
bool TVisor_Orvandal_Comun::Muestra_Arbol_Datos(TElementoGPS* /*elemento*/, const char* opciones) {
    TServicioAmigosVisor* servicio = ServicioAmigosRegistrado();
    if (servicio == nullptr) {
        if (Datos()) Datos()->MessageBox(kSinServicioAmigos, "", MENSAJE_ERROR);
        return false;
    }
    return servicio->ShowDataTree(0, opciones);
}

// ---- The device viewer: element lists ---------------------------------------------------------------

void TVisor_OrvandalDuvari::Get_Lista_Elems(int tipo, TVectorElementosGPS& elementos) {
    if (!Datos()) return;
    switch (tipo) {
    case kListaElemsMapas: {
        auto* mapas = dynamic_cast<TCjtoCharts*>(&Datos()->Mapas());
        if (!mapas) return;
        DString todos;
        Config().GetValorStr("Mapa", "Show_All_Maps", todos);
        TPuntoCoord centro;
        const bool con_centro = Centro_Vista(centro);
        for (TElementoGPS* mapa : mapas->EnUso()) {
            if (!mapa) continue;
            // A setting that reads as 0 limits the list to maps whose extent contains the centre
            // of the view; another number lists every map in use.
            if (todos.atoi() == 0) {
                TRectCoord rect;
                // The order matters: Incre_Extremos has to fill rect before Contiene tests it.
                // When the view has no centre, no map passes this filter.
                if (!con_centro || !mapa->Incre_Extremos(rect) || !rect.Contiene(centro)) continue;
            }
            AnyadeListadoFront(elementos, mapa);
        }
        return;
    }
    case kListaElemsTracks:
    case kListaElemsRutas: {
        // Tracks and routes are both file lists, so one loop serves the two kinds.
        TListaFicheros& c = tipo == kListaElemsTracks ? Datos()->Tracks() : Datos()->Rutas();
        for (int i = 0; i < c.Count(); ++i)
            AnyadeListadoFront(elementos, c[i]);
        return;
    }
    case kListaElemsBalizas: {
        auto* coleccion = dynamic_cast<TVecBalizas*>(&Datos()->Balizas());
        auto* lista = coleccion ? dynamic_cast<TBalizasBase*>(coleccion->Actual()) : nullptr;
        // The test of lista comes first because it also proves coleccion is not null. A current
        // list that the collection does not contain yields no entries.
        if (!lista || !coleccion->Contiene(coleccion->Actual())) return;
        for (int i = 0; i < lista->Count(); ++i)
            AnyadeListadoFront(elementos, lista->At(i));
        return;
    }
    case kListaElemsFlota: {
        // The fleet's children are gathered here first, then passed on one by one so that each
        // gets the mark set by AnyadeListadoFront.
        TVectorElementosGPS moviles(10, 10, false);
        Datos()->Flota().ObtenHijos_Adv(moviles, nullptr);
        for (int i = 0; i < moviles.Count(); ++i)
            AnyadeListadoFront(elementos, moviles[i]);
        return;
    }
    default:
        return;
    }
}

// Supplies the title and columns for the same kinds whose rows Get_Lista_Elems collects, so a new
// kind needs a case in both. An unknown kind leaves titulo and campos as they were.
void TVisor_OrvandalDuvari::Get_Lista_Elems_Campos(int tipo, TCampos& campos, DString& titulo) {
    switch (tipo) {
    case kListaElemsMapas:
        titulo = PrimeraMayusculaFront(IdiomaGPS().menu[kTituloMapasFront]);
        AnyadeCamposFront(campos, kCamposMapasFront);
        return;
    case kListaElemsTracks:
        titulo = SinAmpersandsFront(IdiomaGPS().menu[kTituloTracksFront]);
        AnyadeCamposFront(campos, kCamposTracksFront);
        return;
    case kListaElemsBalizas:
        titulo = SinAmpersandsFront(IdiomaGPS().menu[kTituloBalizasFront]);
        AnyadeCamposFront(campos, kCamposBalizasFront);
        return;
    case kListaElemsRutas:
        titulo = SinAmpersandsFront(IdiomaGPS().menu[kTituloRutasFront]);
        AnyadeCamposFront(campos, kCamposRutasFront);
        return;
    case kListaElemsFlota:
        titulo = IdiomaGPS().movingmap[kTituloFlotaFront];
        AnyadeCamposFront(campos, kCamposFlotaFront);
        return;
    default:
        return;
    }
}

// Entries are appended in the order written, so the order of the statements shapes the menu. The
// element may be null in every case.
void TVisor_OrvandalDuvari::Get_Context_Menu_List(int tipo, TElementoGPS* elemento, TVectorComandas& lista) {
    switch (tipo) {
    case 0: {
        // An element with relief data in the set counts as belonging to it, even if
        // ContainsElement says no. For others, or for none, the map toggle is offered in prototype
        // mode only.
        const bool del_conjunto =
            elemento && Datos() && (Datos()->ContainsElement(elemento) || Datos()->ReliefOfElement(elemento));
        if (del_conjunto) {
            PropiasFront(elemento, lista);
            lista << COMANDA_PROPIEDADES_MAPAS;
        } else if (Modo_Prototipo()) {
            lista << COMANDA_MOSTRAR_MAPAS_CONMUTA;
        }
        return;
    }
    case 1:
        PropiasFront(elemento, lista);
        // The element's own entries went in first, so these two are added without repeating a
        // command already there.
        AnyadeSiFaltaFront(lista, COMANDA_CERRAR_TODOS_TRACKS);
        AnyadeSiFaltaFront(lista, COMANDA_ABRIR_TRACKS);
        return;
    case 2:
        // Opening a file and finding an address need no selected waypoint, so they stand outside
        // the test of elemento.
        lista << COMANDA_ABRIR_FICHERO_402 << COMANDA_BALIZA_POR_DIRECCION << COMANDA_SEPARADOR;
        if (elemento) {
            PropiasFront(elemento, lista);
            AnyadeSiFaltaFront(lista, COMANDA_MOSTRAR_ELEMENTO);
        }
        lista << COMANDA_SEPARADOR << COMANDA_GUARDAR_BALIZAS << COMANDA_GUARDAR_BALIZAS_COMO
              << COMANDA_CERRAR_LISTA_BALIZAS;
        return;
    case 3:
        lista << COMANDA_ABRIR_RUTAS << COMANDA_ABRIR_FICHERO_RUTAS << COMANDA_SEPARADOR;
        PropiasFront(elemento, lista);
        lista << COMANDA_MOSTRAR_ELEMENTO;
        return;
    default:
        PropiasFront(elemento, lista);
        return;
    }
}

// The parent holds the order of its children and performs the move; an element without a parent
// cannot be moved. The liveness check must come before GetPadre, as a page may still hold a
// pointer to an element that is gone.
bool TVisor_OrvandalDuvari::Desplaza_Orden_Elements(bool fijo, TElementoGPS* elemento, int pasos) {
    if (fijo || !elemento || !Es_Elemento_Vivo(elemento, -1)) return false;
    TElementoGPS* padre = elemento->GetPadre();
    return padre && padre->Desplaza_Orden_hijo(elemento, pasos);
}

// ---- Files ------------------------------------------------------------------------------------------

bool TVisor_OrvandalDuvari::Convierte_Texto_Enriquecido(const char* fichero, DString& texto, DString& error) {
    // A null name becomes an empty one and ends in the same file-not-found answer.
    const TStringNomFitx f(fichero ? fichero : "");
    if (f.strlen() == 0 || !TFitxUtils::Verifica_Existencia_Archivo(f)) {
        const char* formato = IdiomaGPS().gps[kTextoSinFicheroFront].c_str();
        error = "";
        // The message comes from the language texts, so its conversions are checked before it
        // serves as a format. "No file %s" takes the name in place; a text that fails the check is
        // copied literally, with the name after a space.
        if (formato && FormatoConversiones(formato, "s"))
            error.Dsprintf(formato, f.nom_fitx_ext());
        else
            error << (formato ? formato : "") << " " << f.nom_fitx_ext();
        return false;
    }
    // The converter does its work on construction and leaves the result in its texto member.
    const TConversorTextoEnriquecido conversor(f);
    texto = conversor.texto;
    return true;
}

// An empty folder setting gives false without trying to open anything; otherwise success means
// Abre_Archivo returned something other than null.
bool TVisor_OrvandalDuvari::OpenPhotoFolder() {
    const DString carpeta = Config().Data.Carpeta(0);
    if (carpeta.IsEmpty()) return false;
    return Abre_Archivo(carpeta.c_str(), nullptr, nullptr, 0, -1) != nullptr;
}

// Text that already has content passes through unchanged.
void TVisor_OrvandalDuvari::Completa_Texto_Vacio(DString& texto) {
    if (texto.IsEmpty()) texto = IdiomaGPS().comm[kTextoVacioFront];
}

void TVisor_OrvandalDuvari::Recarga_Mapas_Vista(int /*argumento*/) {
    Actu_Rect_Datos(kRefrescoMapasA, kRefrescoMapasB, kRefrescoMapasC);
}

// ---- Pages ------------------------------------------------------------------------------------------

void TVisor_OrvandalDuvari::Muestra_Amigos(int /*argumento*/) {
    TElementoGPS* amigos = Amigos();
    // The data tree below is the fallback both when there is no friends list and when the list
    // page could not be shown. The -1 stands where Muestra_Elemento_Lista passes its request
    // number.
    if (amigos && Muestra_Lista_Disp(amigos, kListaAmigosFront, 0, IdiomaGPS().menu[kTituloAmigosFront].c_str(), -1))
        return;
    Muestra_Arbol_Datos(nullptr, nullptr);
}

// Only kPeticionListaFicheros selects the file list page; other requests get the plain element
// list. The request number is passed on in both cases, and a null title is given.
bool TVisor_OrvandalDuvari::Muestra_Elemento_Lista(TElementoGPS* elemento, int peticion) {
    const int tipo = peticion == kPeticionListaFicheros ? kListaFicherosFront : kListaElementoFront;
    return Muestra_Lista_Disp(elemento, tipo, 0, nullptr, peticion);
}
