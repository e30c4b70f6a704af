// The track point property node (track_point_properties.h).

#include "model/forms/track_point_properties.h"

#include "model/elements/attachment_manager.h"
#include "model/forms/coordinate_entry_form.h"
#include "model/fields/field_lists.h"
#include "model/forms/symbol_lists.h"
#include "model/interfaces/track_point_access.h"

// The base's SetPadre is named explicitly; the parent is already null when the base destructor
// runs.
TManagerTramos::~TManagerTramos() {
    TElementoGPS::SetPadre(nullptr);
}

// Without a track the index is ignored and the node comes back as last attached. Attaching it
// again redirects the same node for whoever still holds it.
TManagerTramos* TManagerTramos::Muestra(TElementoGPS* track, int indice) {
    static TManagerTramos instancia;
    if (track) instancia.Prepara(track, indice);
    return &instancia;
}

void TManagerTramos::Prepara(TElementoGPS* nuevo, int nuevo_indice) {
    track = nuevo;
    indice = nuevo_indice;
    SetPadre(nuevo);
    puntos = dynamic_cast<TAccesoPuntosTrack*>(nuevo);
    // Looked up once and kept until the next call, unlike the segment. It stays null when the
    // track offers no point access.
    punto = puntos ? puntos->CoordPuntoTrack(nuevo_indice) : nullptr;
}

// Asked again every time: the track remakes its segment elements whenever its segment table is rebuilt.
TElementoGPS* TManagerTramos::Tramo() const {
    return puntos && punto ? puntos->TramoDePuntoTrack(indice) : nullptr;
}

void TManagerTramos::Obten_Campos_Props(TCampos& campos) {
    for (TEnumCampo c :
         {CAMPO_ICONO_PUNTO, CAMPO_COMENTARIO, CAMPO_COORDENADAS, CAMPO_FECHA, CAMPO_HORA, CAMPO_ADJUNTOS})
        campos.Anyade(c);
}

bool TManagerTramos::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    // Asks the track itself, so a value can be answered even when puntos is null.
    return track && track->Retorna_Val_Campo_Punto(campo, indice, valor, params);
}

TElementoGPS* TManagerTramos::Retorna_Val_Campo_Elemento(TEnumCampo campo) {
    if (campo == CAMPO_COORDENADAS) return punto ? TCoordsManager::Muestra(punto, this, true, true) : nullptr;
    // The manager gets this node rather than the segment, so its calls to GetContenedor and
    // CreateContenedor come back here and find the current segment each time.
    if (campo == CAMPO_ADJUNTOS) return Tramo() ? TContenedorManager::Muestra(this, true) : nullptr;
    return nullptr;
}

TContenedor* TManagerTramos::GetContenedor(int n) {
    TElementoGPS* tramo = Tramo();
    return tramo ? tramo->GetContenedor(n) : nullptr;
}

bool TManagerTramos::CreateContenedor(TElementoGPS* elemento) {
    TElementoGPS* tramo = Tramo();
    return tramo && tramo->CreateContenedor(elemento);
}

int TManagerTramos::Campo_Global_Editable(TEnumCampo campo) const {
    return campo == CAMPO_FECHA || campo == CAMPO_HORA ? 0 : 1;
}

TEnumTipoMagnitudes TManagerTramos::Magnitud_Campo(TEnumCampo campo) const {
    // The same two fields that Retorna_Val_Campo_Elemento answers with an element; the two methods
    // must stay in step.
    if (campo == CAMPO_COORDENADAS || campo == CAMPO_ADJUNTOS) return MAG_GRUPO_CAMPOS;
    return TElementoGPS::Magnitud_Campo(campo);
}

bool TManagerTramos::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
    if (campo == CAMPO_ICONO_PUNTO) {
        // The count is not needed: the list has at least the "no icon" choice, even with an empty
        // pack.
        TListasSimbolos::FillTrackIconList(lista, false);
        return true;
    }
    return TElementoGPS::Get_Lista_Campo(dc, campo, lista);
}

// Without a track nothing is marked and error stays as the caller left it. Otherwise the track is
// told before its point changes, and the result is the setter's.
bool TManagerTramos::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    if (!track) return false;
    track->TeModifique(TeModifiqueParam(0));
    return puntos && punto && puntos->ModificaCampoPuntoTrack(indice, campo, valor, error);
}
