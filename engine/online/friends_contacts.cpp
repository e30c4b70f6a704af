// The imported contacts as the friends commands read them (friends_commands.h): each ticked contact is an
// invitation (TInvitacionAmigo), read here into the pairs the friends commands send.
#include <string>
#include <utility>
#include <vector>

#include "model/forms/imported_contacts.h"
#include "online/friends_commands.h"

bool ContactosMarcadosAmigos(std::vector<std::pair<DString, DString>>& marcados) {
    TManagerPhoneList* lista = TManagerPhoneList::getI();
    if (!lista) return false;
    VectorS<TInvitacionAmigo> nuevos;
    lista->Anyade_Marcados(nuevos);
    for (int i = 0; i < nuevos.Count(); ++i)
        if (nuevos.Existe(i)) marcados.emplace_back(nuevos[i]->id, nuevos[i]->nombre);
    return true;
}

void VaciaContactosAmigos() {
    if (TManagerPhoneList* lista = TManagerPhoneList::getI()) lista->Vacia();
}
