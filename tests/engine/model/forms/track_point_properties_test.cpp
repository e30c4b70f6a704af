// The track point node: its fields, what it lets the page edit, where its values and sub-elements come
// from, and that an edit marks the track modified.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/elements/attachment_manager.h"
#include "model/elements/attachments.h"
#include "model/forms/coordinate_entry_form.h"
#include "model/fields/field_lists.h"
#include "model/interfaces/track_point_access.h"
#include "model/forms/track_point_properties.h"

namespace {

// A segment element that carries attachments.
class TTramoPrueba : public TElementoGPS {
public:
    TTramoPrueba() : TElementoGPS(OBJ_TRAMO_TRACK, nullptr) {}
    // The index is ignored, so whichever container is asked for, the answer is the same member,
    // which line-up checks can compare by address.
    TContenedor* GetContenedor(int) override { return &adjuntos; }
    TContenedor adjuntos{this};
};

// A track of three points whose first point starts a segment; its point setter answers what the test
// says and records the fields it was given.
class TTrackPrueba : public TElementoGPS, public TAccesoPuntosTrack {
public:
    // Sized once here and not resized afterwards, so the addresses handed out by CoordPuntoTrack
    // stay valid for the track's life.
    TTrackPrueba() : TElementoGPS(OBJ_TRACK, nullptr) { puntos_.resize(3); }
    int NumPuntosTrack() const override { return int(puntos_.size()); }
    TPuntoCoord* CoordPuntoTrack(int i) override {
        // The sign is tested before the cast to size_t. With three points, 0 to 2 give an address,
        // while -1 or 7 give null.
        return i >= 0 && i < NumPuntosTrack() ? &puntos_[size_t(i)] : nullptr;
    }
    TElementoGPS* TramoDePuntoTrack(int i) override { return i == 0 ? &tramo : nullptr; }
    bool ModificaCampoPuntoTrack(int i, TEnumCampo campo, const TValCampo&, DString& error) override {
        // Recorded before the answer is decided, so a refused edit leaves its entry too.
        cambios.push_back({i, campo});
        if (!acepta) error = "refused";
        return acepta;
    }
    bool Retorna_Val_Campo_Punto(TEnumCampo campo, int64_t i, TValCampo& valor, const TParamsRetValCampo&) override {
        // Encodes both the field and the point in one number: field 34 of point 1 gives 34 * 100 +
        // 1 = 3401, so a wrong index shows as clearly as a wrong field.
        valor.SetInteger(int(campo) * 100 + int(i));
        return true;
    }

    TTramoPrueba tramo;
    bool acepta = true;
    std::vector<std::pair<int, int>> cambios;

private:
    std::vector<TPuntoCoord> puntos_;
};

TEST(TrackPointNode, ListsItsSixFieldsAndKeepsDateAndTimeReadOnly) {
    TTrackPrueba track;
    TManagerTramos* n = TManagerTramos::Muestra(&track, 1);
    TCampos campos;
    n->Obten_Campos_Props(campos);
    std::vector<int> lista;
    for (int i = 0; i < campos.Count(); ++i)
        lista.push_back(campos.Dato(i).campo);
    // Comparing whole vectors fixes the order and the count as well as the members.
    EXPECT_EQ(lista, (std::vector<int>{331, 97, 24, 34, 35, 717}));
    for (int c : lista)
        EXPECT_EQ(n->Campo_Global_Editable(TEnumCampo(c)), c == 34 || c == 35 ? 0 : 1) << c;
    // The node answers the group magnitude for the two fields that open sub-elements; 331 below
    // must agree with the general function of the same name.
    EXPECT_EQ(n->Magnitud_Campo(TEnumCampo(24)), MAG_GRUPO_CAMPOS);
    EXPECT_EQ(n->Magnitud_Campo(TEnumCampo(717)), MAG_GRUPO_CAMPOS);
    EXPECT_EQ(n->Magnitud_Campo(TEnumCampo(331)), Magnitud_Campo(TEnumCampo(331)));
    // Values come from the track, for the attached point.
    TValCampo v;
    ASSERT_TRUE(n->Retorna_Val_Campo_Global2(TEnumCampo(34), v, TParamsRetValCampo()));
    EXPECT_EQ(v.valor, 3401);
    EXPECT_EQ(n->GetPadre(), &track);
    EXPECT_EQ(TManagerTramos::Muestra(nullptr, 0), n); // recognised, still attached
    EXPECT_EQ(n->indice, 1);
    // Muestra hands back the same node from call to call, so it must let go of this local track
    // before the track is destroyed.
    n->SetPadre(nullptr);
}

TEST(TrackPointNode, AttachmentsOpenOnlyAtASegmentStart) {
    TTrackPrueba track;
    TManagerTramos* n = TManagerTramos::Muestra(&track, 1);
    // Point 1 starts no segment, so TramoDePuntoTrack gives null and there is no container to
    // open.
    EXPECT_EQ(n->Retorna_Val_Campo_Elemento(TEnumCampo(717)), nullptr);
    EXPECT_EQ(n->GetContenedor(-1), nullptr);

    // Moves the same node to point 0 without detaching it first.
    n = TManagerTramos::Muestra(&track, 0);
    TElementoGPS* e = n->Retorna_Val_Campo_Elemento(TEnumCampo(717));
    ASSERT_NE(e, nullptr);
    auto* manager = dynamic_cast<TContenedorManager*>(e);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetPadre(), n);
    EXPECT_EQ(manager->contenedor, &track.tramo.adjuntos);
    EXPECT_TRUE(manager->editable);
    // The manager hangs from the node, so it is released before the node leaves the track.
    manager->SetPadre(nullptr);
    n->SetPadre(nullptr);
}

TEST(TrackPointNode, CoordinateFieldOpensTheFormOnThePointItself) {
    TTrackPrueba track;
    TManagerTramos* n = TManagerTramos::Muestra(&track, 2);
    auto* form = dynamic_cast<TCoordsManager*>(n->Retorna_Val_Campo_Elemento(TEnumCampo(24)));
    ASSERT_NE(form, nullptr);
    // Compares addresses: the form holds the track's stored point, not a copy of it.
    EXPECT_EQ(form->punto, track.CoordPuntoTrack(2));
    EXPECT_EQ(form->GetPadre(), n);
    EXPECT_TRUE(form->editable);
    EXPECT_TRUE(form->muestra_altitud);
    EXPECT_EQ(n->Retorna_Val_Campo_Elemento(TEnumCampo(97)), nullptr);
    // A point past the end gives no form.
    n = TManagerTramos::Muestra(&track, 7);
    // Muestra accepts index 7 and still returns a node; the null comes later, when the track has
    // no such point.
    EXPECT_EQ(n->Retorna_Val_Campo_Elemento(TEnumCampo(24)), nullptr);
    form->SetPadre(nullptr);
    n->SetPadre(nullptr);
}

TEST(TrackPointNode, AnEditMarksTheTrackModifiedEvenWhenThePointRefusesIt) {
    for (bool acepta : {true, false}) {
        // A new track for each pass, since the first edit leaves the modified mark set.
        TTrackPrueba track;
        track.acepta = acepta;
        TManagerTramos* n = TManagerTramos::Muestra(&track, 2);
        ASSERT_FALSE(track.Modificado());
        DString error;
        EXPECT_EQ(n->Modifica_Campo_Global2(TEnumCampo(97), TValCampo(0, "comment", nullptr), error), acepta);
        EXPECT_TRUE(track.Modificado()) << acepta;
        // Stops the test here if nothing was recorded, because the next line reads the first
        // entry.
        ASSERT_EQ(track.cambios.size(), 1u);
        EXPECT_EQ(track.cambios[0], std::make_pair(2, 97));
        n->SetPadre(nullptr);
    }
}

} // namespace
