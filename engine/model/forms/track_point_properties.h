// TManagerTramos: one point of a track shown and edited in the property page as if it were an element of
// its own (icon, comment, position, date, time and, at a segment start, the segment's attachments). The
// viewer's command for the selected point of a track attaches it; the values live in the track point,
// which the node reaches through the track's TAccesoPuntosTrack (track_point_access.h).
#pragma once

#include "model/elements/element.h"
#include "model/fields/field_values.h"

class TAccesoPuntosTrack;

// One node for the whole program (a function-local static, alive until the program ends). It never owns
// the track it is attached to, which must outlive the property page's use of the node. User-interface
// thread only.
class TManagerTramos : public TElementoGPS {
public:
    // Forgets the track without telling it: it may be gone by the time the program ends.
    ~TManagerTramos() override;

    // The node, attached to the track and point first when a track is given.
    static TManagerTramos* Muestra(TElementoGPS* track, int indice);
    // Stores the track and the index, makes the track the parent and takes the point at the index.
    void Prepara(TElementoGPS* track, int indice);

    bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
    // Answered by the track for the point (its Retorna_Val_Campo_Punto).
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    // Field 24: the coordinate form on the point; 717: the attachment manager, only at a segment start.
    TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo) override;
    void Obten_Campos_Props(TCampos& campos) override;
    // Every field but the date and the time.
    int Campo_Global_Editable(TEnumCampo campo) const override;
    // The track is marked modified first, then the point's setter answers.
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) const override;
    // The attachments of the segment the point starts, so that the attachment manager shown for this
    // node lists and adds the segment's files.
    TContenedor* GetContenedor(int n) override;
    bool CreateContenedor(TElementoGPS* elemento) override;

    TElementoGPS* track = nullptr;        // not owned
    TAccesoPuntosTrack* puntos = nullptr; // the track's points; null when the track gives none
    TPuntoCoord* punto = nullptr;         // the point record at the index; not owned
    int indice = -1;

private:
    TManagerTramos() : TElementoGPS(OBJ_SINGLETON, nullptr) {}
    TElementoGPS* Tramo() const;
};
