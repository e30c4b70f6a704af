// The appointment and shared-expense form (appointments.h).
//
// The form's fields are registered at run time under fixed keys, so a key always gives the same
// identifier; identifiers are looked up by key whenever they are needed. The message texts it composes:
//   appointment  body  "to:" the recipients' friend ids run together, CR LF,
//                      "pos:" the place as an IGC position, CR LF, "time:" ISO 8601 UTC, CR LF,
//                      "text:" the comment (no line end after it); no parameter text
//   expense      body  the comment
//                param "val:" amount with 2 decimals ["|idmsgR:" answered id] "|pag:" payer's friend id
//                      "|rept:" split mode

#include "model/forms/appointments.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "geodesy/point.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_lists.h"
#include "model/interfaces/friends_access.h"
#include "model/interfaces/system_numbers.h"

// Holds the contents of one message being composed and offers them to the property page as fields.
// Prepara resets the state, Obten_Campos_Props lists the fields, Retorna_Val_Campo_Global2 and
// Modifica_Campo_Global2 read and write them, Get_Lista_Campo supplies the choices, and
// Genera_Mensaje checks the result and writes the texts. The member tipo decides throughout
// whether the form is an expense or an appointment. Recipients and payer are handled as positions
// in destinatarios and turned into friend ids only when the message is composed.
TManagerCita* TManagerCita::athis_ = nullptr;

namespace {

// Field keys, captions and magnitudes.
constexpr const char* kDonde = "CFriendsCita::Where";
constexpr const char* kComentario = "CFriendsCita::Comment";
constexpr const char* kImporte = "CFriendsGasto::Importe";
constexpr const char* kFoto = "CFriendsGasto::Foto";
constexpr const char* kPagador = "CFriendsGasto::Pagador";
constexpr const char* kReparto = "CFriendsGasto::Reparto";
constexpr const char* kQuien = "CFriendsCita::Who";
constexpr const char* kFecha = "CFriendsCita::WhenF";
constexpr const char* kHora = "CFriendsCita::WhenH";
constexpr TEnumTipoMagnitudes kMagLugar = TEnumTipoMagnitudes(47);
constexpr TEnumTipoMagnitudes kMagDinero = TEnumTipoMagnitudes(108);
constexpr TEnumTipoMagnitudes kMagCuenta = TEnumTipoMagnitudes(20);
constexpr TEnumTipoMagnitudes kMagFecha = TEnumTipoMagnitudes(16);
constexpr TEnumTipoMagnitudes kMagHora = TEnumTipoMagnitudes(10);
constexpr TEnumTipoMagnitudes kMagNinguna = TEnumTipoMagnitudes(0);

// The latitude word from which a place counts as having no position (the unset point holds 0x7FFFFFFF).
constexpr int32_t kSinPosicion = 0x7FFFFFF0;
// The smallest amount an expense may carry, and the smallest one shown.
constexpr double kImporteMinimo = 0.01;
constexpr double kImporteVisible = 0.001;
// Whole recipients a form can hold: more would be nobody's appointment.
constexpr int kMaxDestinatarios = 1000;

// Indexed by split mode, so the order must follow kRepartoEquitativo, kRepartoNoEquitativo and
// kPrestamo (0, 1, 2).
const char* const kNombresReparto[] = {"Reparto Equitativo", "Reparto NO Equitativo", "Prestamo"};

TEnumCampo Campo(const char* clave, const char* nombre, TEnumTipoMagnitudes magnitud) {
    return RegistraCampo(clave, nombre, magnitud, -1, -1, 1);
}
TEnumCampo CampoDonde() {
    return Campo(kDonde, "Donde?", kMagLugar);
}
TEnumCampo CampoComentario() {
    return Campo(kComentario, "Descripcion", kMagNinguna);
}
TEnumCampo CampoImporte() {
    return Campo(kImporte, "Importe", kMagDinero);
}
TEnumCampo CampoFoto() {
    return Campo(kFoto, "Foto", MAG_COMANDO);
}
TEnumCampo CampoPagador() {
    return Campo(kPagador, "Pagador", kMagNinguna);
}
TEnumCampo CampoReparto() {
    return Campo(kReparto, "Reparto", kMagCuenta);
}
TEnumCampo CampoFecha() {
    return Campo(kFecha, "Cuando? Fecha", kMagFecha);
}
TEnumCampo CampoHora() {
    return Campo(kHora, "Cuando? Hora", kMagHora);
}

// The UTC time of a local time given as seconds since 1970.
TTempsUTC UTC_De_Local(double segundos_locales) {
    TTempsUTC t;
    // The time difference is taken off the local time: with a difference of 7200 s, local second
    // 36000 (10:00) becomes 28800 (08:00 UTC).
    t.SetSegs1970(segundos_locales - Get_Diferencia_Horaria().Segundos());
    return t;
}

} // namespace

TManagerCita::TManagerCita() : TElementoGPS_Singleton(kTipo) {}

TManagerCita::~TManagerCita() {
    // Clearing the pointer lets getI make a new form instead of handing out the deleted one.
    if (athis_ == this) athis_ = nullptr;
}

TManagerCita* TManagerCita::getI() {
    if (!athis_) athis_ = new TManagerCita;
    return athis_;
}

TEnumCampo TManagerCita::Campo_Foto() {
    return CampoFoto();
}

// The key counts from 0 and the caption from 1: i = 2 gives the key "CFriendsCita::Who2" and the
// caption "Quien? (3)". Indice_Quien reads the index back from the key, so both must keep the same
// format.
TEnumCampo TManagerCita::Campo_Quien(int i) {
    DString clave(kQuien), nombre("Quien? (");
    clave << i;
    nombre << (i + 1) << ")";
    return Campo(clave.c_str(), nombre.c_str(), kMagCuenta);
}

// The limit is inclusive and tells which rows count: callers pass Count() - 1 for existing
// recipients only, or Count() to admit the blank row after them as well. With no recipients the
// first form gives a limit of -1, so nothing matches.
int TManagerCita::Indice_Quien(TEnumCampo campo, int limite) {
    const char* clave = Nombre_Campo_Registrado(campo);
    const size_t n = std::strlen(kQuien);
    // A digit is required right after the prefix because strtol by itself would also accept spaces
    // or a sign there.
    if (!clave || std::strncmp(clave, kQuien, n) != 0 || clave[n] < '0' || clave[n] > '9') return -1;
    char* fin = nullptr;
    const long i = std::strtol(clave + n, &fin, 10);
    // The number must reach the end of the key; a key with anything after the digits is not a
    // recipient field.
    return (*fin == 0 && i >= 0 && i <= limite) ? int(i) : -1;
}

// The kind of message is not touched here, so tipo has to be set by the caller. The user's own
// entry, when there is one, goes in first, which makes the initial payer index 0 mean the user.
void TManagerCita::Prepara(TElementoGPS* lista, TElementoGPS* amigo, TMensajeAmigoBase* mensaje) {
    SetPadre(lista);
    amigos = dynamic_cast<TAccesoAmigos*>(lista);
    destinatarios.Vacia();
    if (amigos && amigos->AmigoPropio()) destinatarios.Inserta(amigos->AmigoPropio());
    if (amigo) destinatarios.Inserta(amigo);
    tiempo.Set_Ahora();
    comentario.Vacia();
    importe = 0.0f;
    id_respondido = 0;
    pagador = 0;
    reparto = kRepartoEquitativo;
    foto_propia.Vacia();
    foto = &foto_propia;
    if (mensaje) {
        comentario = mensaje->TextoMensaje();
        // The form works with positive amounts, so the sign of the message's amount is dropped.
        importe = float(std::fabs(mensaje->ImporteMensaje()));
        id_respondido = mensaje->IdMensaje();
        // From here foto refers to the message's picture, not to foto_propia, and it may be null;
        // the readers of foto test for that.
        foto = mensaje->ImagenMensaje();
        tiempo = mensaje->TiempoMensaje();
    }
}

TElementoGPS* TManagerCita::Get_Destinatario() const {
    // Without a friends list there is no own entry to skip, and the first recipient is returned.
    TElementoGPS* propio = amigos ? amigos->AmigoPropio() : nullptr;
    for (int i = 0; i < destinatarios.Count(); ++i)
        if (destinatarios[i] != propio) return destinatarios[i];
    return nullptr;
}

const char* TManagerCita::Get_Fichero_Foto() const {
    // A name of a single character counts as no name.
    if (!foto || !foto->Es_Ok() || std::strlen(foto->nombre.c_str()) <= 1) return nullptr;
    return foto->nombre.c_str();
}

// The checks run in order and the first one that fails sets the error. Recipients and comment are
// needed by both kinds, the amount only by an expense and the place only by an appointment. The
// texts are written only after all the checks of that kind have passed.
bool TManagerCita::Genera_Mensaje(DString& cuerpo, DString& parametros, DString& error) const {
    if (destinatarios.Count() == 0) {
        error = "no friends selected";
        return false;
    }
    if (comentario.IsEmpty()) {
        error = "empty Comment";
        return false;
    }
    // Without a friends list every id is written as -1.
    auto id = [this](const TElementoGPS* e) { return amigos ? amigos->IdAmigo(e) : -1; };
    if (EsGasto()) {
        // The negated comparison also refuses a NaN, which a plain "less than" test would let
        // through.
        if (!(importe >= kImporteMinimo)) {
            error = "empty value";
            return false;
        }
        cuerpo = comentario;
        parametros.Vacia();
        // Two decimals rounded half away from zero.
        parametros.Dsprintf("val:%.2f", std::round(double(importe) * 100.0) / 100.0);
        if (id_respondido > 0) parametros << "|idmsgR:" << id_respondido;
        // The payer is kept as a position, so it is checked against the present number of
        // recipients before use.
        const TElementoGPS* quien = pagador >= 0 && pagador < destinatarios.Count() ? destinatarios[pagador] : nullptr;
        // An amount of 12.5 answering message 31, paid by friend 7 and split equally, gives
        // "val:12.50|idmsgR:31|pag:7|rept:0".
        parametros << "|pag:" << id(quien) << "|rept:" << reparto;
        return true;
    }
    if (lugar.coord.lat >= kSinPosicion) {
        error = "wrong geocode";
        return false;
    }
    parametros.Vacia();
    cuerpo = "to:";
    for (int i = 0; i < destinatarios.Count(); ++i)
        cuerpo << id(destinatarios[i]);
    DString texto;
    // The same text buffer serves for the position and then the time, so each is appended to the
    // body before the next is formatted.
    lugar.coord.A_PuntoReal().Formato_IGC(texto);
    cuerpo << "\r\npos:" << texto;
    tiempo.A_str_ISO8601(texto);
    cuerpo << "\r\ntime:" << texto << "\r\ntext:" << comentario;
    return true;
}

void TManagerCita::Obten_Campos_Props(TCampos& campos) {
    if (!EsGasto()) campos.Anyade(CampoDonde());
    campos.Anyade(CampoComentario());
    if (EsGasto()) {
        campos.Anyade(CampoImporte());
        campos.Anyade(CampoFoto());
        campos.Anyade(CampoPagador());
        campos.Anyade(CampoReparto());
    }
    // An appointment gets one more row than it has recipients, a blank one for adding somebody:
    // two recipients give three rows, while an expense gives two.
    const int n = destinatarios.Count() + (EsGasto() ? 0 : 1);
    for (int i = 0; i < n; ++i)
        campos.Anyade(Campo_Quien(i));
    campos.Anyade(CampoFecha());
    campos.Anyade(CampoHora());
}

bool TManagerCita::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    if (campo == CampoDonde()) {
        valor.texto.Vacia();
        lugar.A_StrTot(valor.texto, false, nullptr);
        valor.tipo = TValCampo::kTexto;
        // The value points at the form's own place, not at a copy, so it is valid only as long as
        // the form is.
        valor.objeto = &lugar;
        return true;
    }
    if (campo == CampoFecha() || campo == CampoHora()) {
        const TTempsLocal local(tiempo);
        // Date and hour fields carry the same number, the full local time in seconds since 1970;
        // only their texts differ. Modifica_Campo_Global2 expects the same kind of number back.
        valor.SetDouble(local.Segs1970());
        if (campo == CampoFecha())
            local.A_str_dd_mm_aaaa(valor.texto);
        else
            local.A_str_Hora(valor.texto);
        return true;
    }
    if (campo == CampoComentario()) {
        valor.SetString(comentario.c_str());
        return true;
    }
    if (campo == CampoImporte()) {
        valor.SetDouble(importe);
        // The number is set in any case, but an amount of practically zero shows as an empty text,
        // as in a freshly prepared form.
        if (importe < kImporteVisible)
            valor.texto.Vacia();
        else
            Prepara_String_Campo(campo, valor, params);
        return true;
    }
    if (campo == CampoFoto()) {
        if (!foto) return false;
        valor.SetString(foto->nombre.c_str());
        valor.bitmap = foto;
        return true;
    }
    if (campo == CampoPagador()) {
        if (pagador < 0 || pagador >= destinatarios.Count()) return false;
        valor.SetInteger(pagador);
        destinatarios[pagador]->Nom__Elemento(valor.texto);
        return true;
    }
    if (campo == CampoReparto()) {
        valor.SetInteger(reparto);
        valor.texto.Vacia();
        // When the catalogue has no text for the mode, its number is shown instead.
        if (!GetValorStringCampo(campo, valor)) {
            valor.texto.Vacia();
            valor.texto << reparto;
        }
        return true;
    }
    // The limit leaves out the blank row, so that field has no value and the answer is false.
    const int i = Indice_Quien(campo, destinatarios.Count() - 1);
    if (i >= 0) {
        valor.SetInteger(i);
        destinatarios[i]->Nom__Elemento(valor.texto);
        valor.objeto = destinatarios[i];
        return true;
    }
    return false;
}

bool TManagerCita::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    if (campo == CampoComentario()) {
        comentario = valor.texto;
        return true;
    }
    if (campo == CampoFecha() || campo == CampoHora()) {
        // Refuses NaN, infinities and times more than 1e11 seconds, some 3,170 years, from 1970
        // before they reach the time conversion; tiempo then stays as it was.
        if (!std::isfinite(valor.valor) || std::fabs(valor.valor) > 1e11) {
            error = "Wrong date";
            return false;
        }
        const TTempsUTC t = UTC_De_Local(valor.valor);
        // A change of date takes over only the date and keeps the hour, whereas a change of hour
        // replaces the whole instant.
        if (campo == CampoFecha())
            tiempo.Copia_Fecha(t);
        else
            tiempo = t;
        return true;
    }
    if (campo == CampoImporte()) {
        // A double beyond FLT_MAX has no defined conversion to float, so it is refused first. Zero
        // and negative amounts are accepted here and stopped later by Genera_Mensaje.
        if (!std::isfinite(valor.valor) || std::fabs(valor.valor) > FLT_MAX) {
            error = "Wrong value";
            return false;
        }
        importe = float(valor.valor);
        return true;
    }
    if (campo == CampoPagador()) {
        const int p = valor.AsInteger();
        // The payer is always one of the recipients: its friend id goes into the message.
        if (p < 0 || p >= destinatarios.Count()) {
            error = "Wrong payer";
            return false;
        }
        pagador = p;
        return true;
    }
    if (campo == CampoReparto()) {
        const int r = valor.AsInteger();
        // Keeps reparto within the modes that kNombresReparto has names for.
        if (r < kRepartoEquitativo || r > kPrestamo) {
            error = "Wrong split";
            return false;
        }
        reparto = r;
        return true;
    }
    if (campo == CampoFoto()) {
        // Loaded whole, so that it can be shrunk and sent.
        if (!foto_propia.Lee(TStringNomFitx(valor.texto.c_str()), error, nullptr, "/notiles")) return false;
        foto_propia.ReduceImageSizeMax(kLadoMaximoFoto, true);
        return true;
    }
    const int n = destinatarios.Count();
    // The limit is n, not n - 1, so the blank row is accepted too: writing to it adds a recipient.
    const int i = Indice_Quien(campo, n);
    if (i >= 0) {
        if (valor.texto.IsEmpty()) {
            // Emptying the blank row removes nobody.
            if (i < n) destinatarios.Elimina(i);
            if (pagador >= destinatarios.Count()) pagador = 0;
            return true;
        }
        // The number is a position in the friends list, as Get_Lista_Campo hands it out, not a
        // friend id. A position without a friend changes nothing and still counts as handled.
        TElementoGPS* amigo = amigos ? amigos->Amigo(valor.AsInteger()) : nullptr;
        if (!amigo) return true;
        if (i < n) {
            // Removing and inserting at the same position keeps the others in place: setting row 1
            // of A, B, C to D gives A, D, C.
            destinatarios.Elimina(i);
            destinatarios.Inserta(amigo, i);
        } else if (n < kMaxDestinatarios)
            destinatarios.Inserta(amigo);
        return true;
    }
    return false;
}

// A read-only form blocks everything and an appointment allows everything. In an expense the date,
// the hour and the existing recipients are fixed, while amount, photo, payer, split and comment
// can change.
int TManagerCita::Campo_Global_Editable(TEnumCampo campo) const {
    if (TieneFlag(kFlagSoloLectura)) return 0;
    if (!EsGasto()) return 1;
    if (campo == CampoFecha() || campo == CampoHora()) return 0;
    return Indice_Quien(campo, destinatarios.Count() - 1) >= 0 ? 0 : 1;
}

bool TManagerCita::PropiedadDeleteable(TEnumCampo campo) {
    // At least two recipients are required, so the last one is not offered for deletion; the blank
    // row is never deletable.
    return !EsGasto() && destinatarios.Count() >= 2 && Indice_Quien(campo, destinatarios.Count() - 1) >= 0;
}

// Each choice carries the number that Modifica_Campo_Global2 expects for that field: a position in
// destinatarios for the payer, the mode for the split, a position in the friends list for a
// recipient. Fields that cannot be edited, or have no choices, answer false.
bool TManagerCita::Get_Lista_Campo(IDCcoord* /*dc*/, TEnumCampo campo, VectorP<TValCampo>& lista) {
    if (!Campo_Global_Editable(campo)) return false;
    DString nombre;
    if (campo == CampoPagador()) {
        for (int i = 0; i < destinatarios.Count(); ++i) {
            destinatarios[i]->Nom__Elemento(nombre);
            auto* v = new TValCampo(i, nombre.c_str(), nullptr);
            v->objeto = destinatarios[i];
            lista.Inserta(v);
        }
        return true;
    }
    if (campo == CampoReparto()) {
        for (int r = kRepartoEquitativo; r <= kPrestamo; ++r)
            lista.Inserta(new TValCampo(r, kNombresReparto[r], nullptr));
        return true;
    }
    if (Indice_Quien(campo, destinatarios.Count()) >= 0) {
        // Without a friends list the field still counts as having choices, but none are added.
        if (!amigos) return true;
        for (int k = 0; k < amigos->NumAmigos(); ++k) {
            TElementoGPS* amigo = amigos->Amigo(k);
            // Friends already chosen are left out without renumbering the rest: of friends 0 to 3
            // with 0 and 2 chosen, the list offers 1 and 3.
            if (!amigo || destinatarios.Busca(amigo) >= 0) continue;
            amigo->Nom__Elemento(nombre);
            auto* v = new TValCampo(k, nombre.c_str(), nullptr);
            v->objeto = amigo;
            lista.Inserta(v);
        }
        return true;
    }
    return false;
}

int TManagerCita::GetComandaCampo(TEnumCampo campo, DString& /*texto*/) {
    // Only the photo field has a command of its own; -1 stands for none.
    return campo == CampoFoto() ? COMANDA_FOTO_GASTO : -1;
}
