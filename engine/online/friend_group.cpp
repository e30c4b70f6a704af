// Groups of friends and the loading placeholder of the friends list (friends_list.h).
#include <cstdio>
#include <cstring>

#include "base/progress_monitor.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "online/friends_list.h"

using namespace campos_amigos;

namespace {
// Magnitude of the member position fields.
constexpr TEnumTipoMagnitudes kMagnitudWho = static_cast<TEnumTipoMagnitudes>(20);
} // namespace

// A group starts with an empty name and no members of its own making; Valida refuses it until it
// has a name and at least two members.
TFriendGroup::TFriendGroup(TElementoGPS* padre) : TFriend(padre, OBJ_FRIEND_GROUP) {
    SetNombre(TStringNomFitx(""));
}

// The field for member position k, counted from 0. Missing fields are registered on demand up to
// k, so asking for k = 2 on an empty table registers Who0, Who1 and Who2, titled 1 to 3. Fields
// stand for positions, not people: the table never shrinks when members leave. k must not be
// negative.
TEnumCampo TFriendGroup::CampoWho(int k) {
    while (int(who.size()) <= k) {
        const int n = int(who.size());
        char clave[48], titulo[32];
        std::snprintf(clave, sizeof clave, "CFriendsGrup::Who%d", n);
        std::snprintf(titulo, sizeof titulo, "Quien? (%d)", n + 1);
        who.push_back(RegistraCampo(clave, titulo, kMagnitudWho, -1, -1, 1));
    }
    return who[size_t(k)];
}

// Inverse of CampoWho, but it registers nothing: a field this group has not yet handed out gives
// -1, which callers take as "not a member field".
int TFriendGroup::PosicionWho(TEnumCampo campo) const {
    int posicion = -1;
    for (size_t k = 0; k < who.size(); ++k)
        if (who[k] == campo) posicion = int(k);
    return posicion;
}

bool TFriendGroup::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    if (campo == CAMPO_NOMBRE) {
        valor.SetString(Nombre().c_str());
        return true;
    }
    if (TFriend::Retorna_Val_Campo_Global2(campo, valor, params)) return true;
    const int k = PosicionWho(campo);
    if (k < 0 || k >= int(members.size())) return false;
    const TMember& m = members[size_t(k)];
    // The integer is the member's id, whereas the choices of Get_Lista_Campo carry list indices.
    valor.SetInteger(m.mid);
    TFriends* lista = GetFriends();
    TFriend* amigo = lista ? lista->FindFriend(m.mid) : nullptr;
    if (amigo) {
        valor.texto = amigo->GetDisplayName();
    } else {
        // A member absent from the user's own friends list is shown by the name stored in the
        // group, marked with a leading space.
        valor.texto = " ";
        valor.texto << m.name.c_str();
    }
    return true;
}

void TFriendGroup::Obten_Campos_Props(TCampos& campos) {
    campos.Anyade(CAMPO_NOMBRE);
    campos.Anyade(CAMPO_FOTO_PROPIA);
    // The bound is inclusive: three members give four fields, the last being the empty slot
    // through which a member is added.
    for (int k = 0; k <= int(members.size()); ++k)
        campos.Anyade(CampoWho(k));
}

int TFriendGroup::Campo_Global_Editable(TEnumCampo campo) const {
    if (campo == CAMPO_NOMBRE || campo == CAMPO_FOTO_PROPIA) return 1;
    // Of the member fields only the empty slot after the last member can be edited.
    return PosicionWho(campo) == int(members.size()) ? 1 : 0;
}

// The empty slot cannot be deleted, nor can the sole remaining member.
bool TFriendGroup::PropiedadDeleteable(TEnumCampo campo) {
    const int k = PosicionWho(campo);
    return k >= 0 && k < int(members.size()) && members.size() > 1;
}

bool TFriendGroup::Get_Lista_Campo(IDCcoord* /*dc*/, TEnumCampo campo, VectorP<TValCampo>& lista) {
    if (!Campo_Global_Editable(campo) || PosicionWho(campo) < 0) return false;
    TFriends* amigos = GetFriends();
    if (!amigos) return false;
    for (int i = 0; i < amigos->friends.Count(); ++i) {
        if (!amigos->friends.Existe(i)) continue;
        TFriend* f = amigos->friends[i];
        if (IsMember(f->mid)) continue;
        // The value is the index i in the friends list, gaps included, because
        // Modifica_Campo_Global2 looks the friend up by that index.
        auto* v = new TValCampo(i, f->Nombre().c_str(), nullptr);
        v->objeto = f;
        lista.Inserta(v);
    }
    return true;
}

bool TFriendGroup::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    TFriends* lista = GetFriends();
    if (campo == CAMPO_NOMBRE) {
        SetNombre(TStringNomFitx(valor.texto.c_str()));
        TeModifique(static_cast<TeModifiqueParam>(0));
        return lista ? lista->CommitFriendsChanges(error) : true;
    }
    const int k = PosicionWho(campo);
    // k equal to the member count is accepted here: it is the adding slot.
    if (k < 0 || k > int(members.size())) return false;
    if (valor.texto.IsEmpty()) {
        if (k < int(members.size())) members.erase(members.begin() + k);
    } else {
        const int indice = valor.AsInteger();
        // A choice that no longer exists in the list is ignored without reporting an error.
        if (!lista || !lista->friends.Existe(indice)) return true;
        TFriend* f = lista->friends[indice];
        if (k < int(members.size())) {
            if (k == int(members.size()) - 1)
                members.pop_back();
            else
                members[size_t(k)] = TMember{};
        }
        // The name stays empty; the shown one is found through the id.
        members.push_back(TMember{f->mid, DString()});
    }
    // Without a positive id the member change stays local, neither notified nor committed. A name
    // change above is committed regardless.
    if (mid < 1) return true;
    TeModifique(static_cast<TeModifiqueParam>(0));
    return lista ? lista->CommitFriendsChanges(error) : true;
}

// Only the first failure is reported, members before name; error is untouched on success.
bool TFriendGroup::Valida(DString& error) {
    if (members.size() < 2) {
        error = kErrorMiembros;
        return false;
    }
    if (Nombre().strlen() == 0) {
        error = kErrorNombre;
        return false;
    }
    return true;
}

bool TFriendGroup::IsMember(int32_t id) const {
    for (const TMember& m : members)
        if (m.mid == id) return true;
    return false;
}

// Can return true with an empty name, as for members added by Modifica_Campo_Global2.
bool TFriendGroup::GetMemberName(int32_t id, DString& nombre) const {
    for (const TMember& m : members)
        if (m.mid == id) {
            nombre = m.name.c_str();
            return true;
        }
    return false;
}

TFriendLoading::TFriendLoading(TElementoGPS* padre) : TFriend(padre) {
    kind = kCargando;
    SetNombre(TStringNomFitx("{H784}"));
}

bool TFriendLoading::Retorna_Descripcion_Listas(DString& texto, bool /*bandera*/) {
    texto = "";
    // Without a monitor the text is left empty; otherwise it is read afresh at each call, so the
    // row follows the progress.
    if (!monitor) return false;
    texto = monitor->Texto_Proceso(false);
    return true;
}
