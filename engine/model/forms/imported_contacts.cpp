// The imported contact list (imported_contacts.h).

#include "model/forms/imported_contacts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/codepages.h"
#include "base/string_format.h"
#include "base/xml.h"
#include "settings/config.h"

// Turns the text of imported contacts into a sorted list, hands the ticked ones on as invitations
// and exchanges the list with the friends service. Carga splits the text into entries, sorts them
// and makes one contact of each. GravaXML writes the contacts in list order and Lee_Encontrados
// finds them again by position, so the list must not be reloaded between the request and its
// answer. Pictures are fetched lazily: the first GetIcon of a contact starts the download, and
// Fin_Descarga announces its end.
TManagerPhoneList* TManagerPhoneList::athis_ = nullptr;

namespace {

// The prefix of the ids the social network gives with a picture number: "fb/<number>/...".
constexpr const char* kPrefijoFb = "fb/";
// The path after the id on the picture host.
constexpr const char* kSufijoFoto = "/picture";

// The id part of the picture address.
DString Id_Foto(const DString& id) {
    if (std::strncmp(id.c_str(), kPrefijoFb, 3) != 0) return id;
    DString parte(id.c_str() + 3);
    const int barra = parte.strchr('/');
    // "fb/123/x" and "fb/123" both give "123"; an id without the prefix was returned whole above.
    return barra >= 0 ? parte.Mid(0, barra) : parte;
}

// Bytes an address may carry as they are; every other is written %XX.
bool Sin_Codificar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// A whole decimal number, nothing else.
bool Lee_Entero(const DString& texto, long& valor) {
    const char* s = texto.c_str();
    // An empty text is refused first because strtol would read it as 0 with nothing left over. The
    // end test below refuses "12a", where strtol stops at the "a".
    if (*s == 0) return false;
    char* fin = nullptr;
    valor = std::strtol(s, &fin, 10);
    return *fin == 0;
}

// The non-empty parts of a text between separators; a separator inside double quotes does not split.
std::vector<DString> Parte(const DString& texto, char separador) {
    std::vector<DString> partes;
    const char* s = texto.c_str();
    const char* inicio = s;
    bool comillas = false;
    for (;; ++s) {
        // The quotes stay in the part; they just switch splitting off and on.
        if (*s == '"') comillas = !comillas;
        // The end of the text closes the last part even inside an open quote, so after an unpaired
        // quote the rest is one part.
        if (*s == 0 || (*s == separador && !comillas)) {
            // Two separators in a row, or one at either end, give no part: "a|1;;b|2;" yields
            // "a|1" and "b|2".
            if (s > inicio) {
                DString p;
                p.strncpy(inicio, int(s - inicio));
                partes.push_back(std::move(p));
            }
            if (*s == 0) break;
            inicio = s + 1;
        }
    }
    return partes;
}

// The sort key of an entry: its text with accents folded.
DString Clave_Orden(const DString& entrada) {
    // Folding is done on a copy, so the contact's own name keeps its accents. The key is the whole
    // "name|id" entry, and equal names are therefore ordered by id.
    DString clave = entrada;
    Gestor_Codepages().SimplificaAcentos(clave, -1, false);
    return clave;
}

} // namespace

// ---- TContactoTel ----

TContactoTel::TContactoTel(TElementoGPS* lista) : TElementoGPS(OBJ_SINGLETON, lista) {
    PonFlag(kFlagVisible, false);
}

void TContactoTel::Lee(const DString& entrada) {
    DString nombre;
    // A failed split may leave something in either text, so both are emptied; the empty id then
    // gives an empty picture address and no download.
    if (!entrada.Separa_en_Dos_Por(nombre, id, '|')) {
        nombre.Vacia();
        id.Vacia();
    }
    SetNombre(TStringNomFitx(nombre.c_str()));
    Direccion_Foto(id, direccion_foto);
}

void TContactoTel::Direccion_Foto(const DString& id, DString& direccion) {
    direccion.Vacia();
    if (id.IsEmpty()) return;
    direccion << "/" << Id_Foto(id) << kSufijoFoto;
}

// The whole id is used, not just the part Id_Foto picks: "+34" gives "34.jpg", "fb/12/a" gives
// "fb_12_a.jpg" and "a..b" gives "a._b.jpg".
void TContactoTel::Nombre_Fichero_Foto(const DString& id, DString& nombre) {
    nombre.Vacia();
    const char* s = id.c_str();
    if (*s == '+') ++s;
    char anterior = 0;
    for (; *s; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        char fuera = Sin_Codificar(c) || c == '+' ? char(c) : '_';
        // ".." would name the parent folder: the second dot is replaced.
        if (fuera == '.' && anterior == '.') fuera = '_';
        nombre << fuera;
        // The character written is remembered, not the one read, so a dot already replaced does
        // not count as a dot for the next.
        anterior = fuera;
    }
    nombre << ".jpg";
}

void TContactoTel::URL_Foto(DString& url) const {
    url.Vacia();
    // The stored path serves here as a sign that there is a picture. The address is built anew
    // from the id, so that the encoding touches the id and not the slashes around it.
    if (direccion_foto.IsEmpty()) return;
    DString host = Config().Social_Picture_Host.d_str();
    // Closing slashes are removed because one is added below; the length test comes first so that
    // an empty host is not indexed.
    while (host.strlen() > 0 && host[host.strlen() - 1] == '/')
        host = host.Mid(0, host.strlen() - 1);
    url << host << "/";
    const DString parte = Id_Foto(id);
    for (const char* s = parte.c_str(); *s; ++s) {
        // Unsigned, so that a byte above 127 prints as two digits: E9 becomes "%E9". As a negative
        // char it would widen to more digits than the buffer holds.
        const unsigned char c = static_cast<unsigned char>(*s);
        if (Sin_Codificar(c))
            url << char(c);
        else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            url << hex;
        }
    }
    url << kSufijoFoto;
}

// A static function, as the callback has no object of its own: the contact arrives in args->value,
// put there by GetIcon.
void TContactoTel::Fin_Descarga(TFuncEventArgs* args) {
    auto* contacto = static_cast<TContactoTel*>(args->value);
    contacto->Post_DatosModificados(contacto, static_cast<EFlgaDatosModificados>(0));
}

TDibIG* TContactoTel::GetIcon(int& indice, TStringNomFitx& fichero) {
    indice = -1;
    fichero = TStringNomFitx("");
    if (!foto) foto = std::make_unique<TDibIGurl>();
    // The isInit test keeps later calls from starting the download again while it runs.
    if (!foto->isInit() && !direccion_foto.IsEmpty()) {
        // The callback is set before the load starts, so a download that ends quickly still finds
        // it.
        foto->completion = TFuncEvent(&TContactoTel::Fin_Descarga, this);
        DString url, nombre;
        URL_Foto(url);
        Nombre_Fichero_Foto(id, nombre);
        foto->StartLoad(url.c_str(), nombre.c_str());
    }
    foto->Refresh();
    if (foto->isOk()) return foto.get();
    // A contact whose parent is not this list has no default icon and gives null.
    const auto* lista = dynamic_cast<const TManagerPhoneList*>(GetPadre());
    return lista ? lista->icono_defecto : nullptr;
}

// ---- TManagerPhoneList ----

TManagerPhoneList::~TManagerPhoneList() {
    if (athis_ == this) athis_ = nullptr;
}

TManagerPhoneList* TManagerPhoneList::Carga(const DString& texto) {
    if (!athis_) athis_ = new TManagerPhoneList;
    const std::vector<DString> entradas = Parte(texto, ';');
    if (!entradas.empty()) {
        std::vector<std::pair<DString, DString>> orden;
        orden.reserve(entradas.size());
        for (const DString& e : entradas)
            orden.emplace_back(Clave_Orden(e), e);
        // The sort ignores case, and being stable it leaves entries with equal keys in the order
        // of the text.
        std::stable_sort(orden.begin(), orden.end(),
                         [](const auto& a, const auto& b) { return Dstrcmpi(a.first.c_str(), b.first.c_str()) < 0; });
        // The old contacts go with their ticks and friend ids, so pointers to them must not be
        // kept across a call.
        athis_->contactos.Vacia();
        athis_->contactos.Reserve(int(orden.size()));
        for (const auto& e : orden) {
            auto* c = new TContactoTel(athis_);
            c->Lee(e.second);
            athis_->contactos.Inserta(c);
        }
    }
    // The list object exists by now in either case; null tells the caller there is nothing to
    // show.
    return athis_->contactos.Count() > 0 ? athis_ : nullptr;
}

TManagerPhoneList* TManagerPhoneList::getI() {
    if (!athis_) athis_ = new TManagerPhoneList;
    return athis_->contactos.Count() > 0 ? athis_ : nullptr;
}

void TManagerPhoneList::Vacia() {
    contactos.Vacia();
    TElementoGPS::Vacia();
}

bool TManagerPhoneList::Anyade_Marcados(VectorS<TInvitacionAmigo>& nuevos) const {
    for (int i = 0; i < contactos.Count(); ++i) {
        const TContactoTel* c = contactos[i];
        // The visible flag is the tick, and it starts cleared, so a contact is invited after
        // someone has ticked it.
        if (!c->TieneFlag(kFlagVisible)) continue;
        TInvitacionAmigo* n = nuevos.InsertNew(-1);
        n->id = c->id;
        n->nombre = c->Nombre().c_str();
    }
    return nuevos.Count() > 0;
}

void TManagerPhoneList::GravaXML(TItemXML& nodo) const {
    if (contactos.Count() == 0) return;
    nodo.Anyade_Item("type", "facebook");
    // All contacts are written, ticked or not, which keeps the positions in the request equal to
    // those in the list.
    for (int i = 0; i < contactos.Count(); ++i) {
        TItemXML* amigo = nodo.Nuevo_Item("exFriend");
        amigo->Anyade_Item("name", contactos[i]->Nombre().c_str());
        amigo->Anyade_Item("facebook", contactos[i]->id.c_str());
    }
}

// "0-512,2-77" gives the first contact the friend id 512 and the third 77; contacts not named keep
// the id they had.
void TManagerPhoneList::Lee_Encontrados(const DString& texto) {
    for (const DString& item : Parte(texto, ',')) {
        DString indice, id;
        if (!item.Separa_en_Dos_Por(indice, id, '-')) continue;
        long n = 0, amigo = 0;
        if (!Lee_Entero(indice, n) || !Lee_Entero(id, amigo)) continue;
        // The range is tested while the numbers are still long, before the index is used and the
        // id is narrowed to 32 bits.
        if (n < 0 || n >= contactos.Count() || amigo <= 0 || amigo > INT32_MAX) continue;
        contactos[int(n)]->id_amigo = int32_t(amigo);
    }
}

int TManagerPhoneList::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* /*params*/) {
    for (int i = 0; i < contactos.Count(); ++i)
        hijos.Inserta(contactos[i]);
    return contactos.Count();
}

// Addresses alone are compared and the element is not read, so a null or a pointer to something
// else simply gives false.
bool TManagerPhoneList::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    for (int i = 0; i < contactos.Count(); ++i)
        if (contactos[i] == elemento) return true;
    return false;
}
