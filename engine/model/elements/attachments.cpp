// Attached files and their container: classification into kinds, the lookups the rest of the engine
// uses and the proximity notices of route guidance.
#include "model/elements/attachments.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "graphics/image_format.h"
#include "graphics/symbol_cache.h"
#include "model/commands/commands.h"
#include "model/elements/element_clone.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "model/elements/gpx_extensions.h"
#include "base/xml.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"

namespace {

// Calls f for every ";"-separated word of the list until f answers true.
template <class F> bool CadaExtension(const char* lista, F f) {
    // A null list counts as empty. The words are walked in order and empty ones skipped, so "a;;b"
    // calls f for "a" and "b"; the answer is false once no word satisfied f.
    std::string_view resto(lista ? lista : "");
    while (true) {
        size_t fin = resto.find(';');
        // The word is copied because f takes a null-terminated string, which a piece of a
        // string_view is not.
        std::string palabra(resto.substr(0, fin));
        if (!palabra.empty() && f(palabra.c_str())) return true;
        if (fin == std::string_view::npos) return false;
        resto.remove_prefix(fin + 1);
    }
}

bool EsExtension(const TFitxCont& a, const char* lista) {
    return CadaExtension(lista, [&](const char* e) { return a.Nombre().es_extension(e); });
}

} // namespace

// ---- TFitxCont ----

TFitxCont::TFitxCont(TContenedor* contenedor, TElementoGPS* padre)
    : TElementoGPS(OBJ_FICHERO_ADJUNTO, padre), contenedor(contenedor) {}

// Looks only at the name and never opens the file; whatever matches no list becomes a document.
// Calcula_Tipo uses it when the picture header cannot be read.
int TFitxCont::Tipo_Por_Extension() const {
    if (EsExtension(*this, "jpg;png;tif;gif;svg;qbmp")) return ADJ_IMAGEN;
    if (EsExtension(*this, "wav;mp3;qwav;ogg")) return ADJ_SONIDO;
    if (EsExtension(*this, "3di;3ds")) return ADJ_3D;
    if (EsExtension(*this, "avi;wmv;mpg;mpeg;asf;vob")) return ADJ_VIDEO;
    if (EsExtension(*this, "HTM;HTML;XHTML")) return ADJ_HTML;
    return ADJ_DOCUMENTO;
}

void TFitxCont::Calcula_Tipo() {
    int ancho = 0, alto = 0, bits = 0;
    // The file's header is tried before its extension, so a readable picture is classified by its
    // size even under an unexpected extension.
    if (TDibIGformat::Lee_Cabecera_File(Nombre(), ancho, alto, bits, "/OnlyHeader") && ancho >= 0) {
        // Widen before abs: a bottom-up bitmap's height is negative, and INT_MIN has no int opposite.
        int64_t suma = int64_t(ancho) + std::llabs(int64_t(alto));
        // Width plus height decides: 32 x 32 gives 64, an icon; 33 x 32 gives 65 and 150 x 149
        // gives 299, both small pictures; 150 x 150 gives 300, a full picture.
        tipo = suma < 65 ? ADJ_ICONO : suma < 300 ? ADJ_IMAGEN_PEQUENYA : ADJ_IMAGEN;
        return;
    }
    int t = Tipo_Por_Extension();
    // Reaching this point means no header could be read, so a picture extension marks an
    // unreadable picture and GetImagen does not take it for a real one.
    tipo = t == ADJ_IMAGEN ? ADJ_IMAGEN_ILEGIBLE : t;
}

// These role numbers are separate from the kind numbers of Busca_Tipo: 4 asks for a small picture
// here and for an "exe" there. Role 4 reads the stored kind without working it out, so it finds
// nothing until the attachment has been classified.
bool TFitxCont::Cumple_Tipo(int rol) const {
    switch (rol) {
    case 3:
        return EsExtension(*this, "wav;ogg");
    case 4:
        return tipo == ADJ_IMAGEN_PEQUENYA;
    case 5:
        // Role 5 accepts whatever is attached, so GetFichero(5) answers with the first attachment.
        return true;
    case 10:
        return EsExtension(*this, "bmp;png");
    default:
        return false;
    }
}

bool TFitxCont::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    switch (int(campo)) {
    case CAMPO_NOMBRE_FICHERO:
        return TElementoGPS::Retorna_Val_Campo_Global2(campo, valor, params);
    case CAMPO_NOTA:
        valor.SetString(texto.c_str());
        return true;
    case CAMPO_ADJUNTO_MARCA:
        valor.SetString("_!!!!!!");
        return true;
    case CAMPO_ADJUNTO_TIPO:
        valor.SetInteger(tipo);
        valor.SetString(std::to_string(tipo).c_str());
        return true;
    case CAMPO_ADJUNTO_FRAGMENTO:
        valor.SetString(fragmento.c_str());
        return true;
    default:
        // Other fields are refused here and not passed on to the base class.
        return false;
    }
}

void TFitxCont::Obten_Campos_Props(TCampos& campos) {
    campos.Anyade(CAMPO_NOMBRE_FICHERO);
    campos.Anyade(CAMPO_NOTA);
}

int TFitxCont::Campo_Global_Editable(TEnumCampo campo) const {
    // Has to name the same fields as Modifica_Campo_Global2. The file name is listed among the
    // properties but cannot be edited here; the manager node changes it.
    return campo == CAMPO_NOTA || campo == CAMPO_ADJUNTO_TIPO || campo == CAMPO_ADJUNTO_FRAGMENTO ? 1 : 0;
}

bool TFitxCont::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& /*error*/) {
    if (campo == CAMPO_NOTA)
        texto = valor.texto.c_str();
    else if (campo == CAMPO_ADJUNTO_TIPO)
        tipo = int32_t(valor.AsDouble()); // truncated
    else if (campo == CAMPO_ADJUNTO_FRAGMENTO)
        fragmento = valor.texto.c_str();
    else
        return false;
    // Reached only when a field was set: an unknown field returns earlier and reports no change.
    TeModifique(TeModifiqueParam(0));
    return true;
}

bool TFitxCont::Clonate(TParamsClonate& params) const {
    if (params.tipo != OBJ_FICHERO_ADJUNTO) return false;
    // Both the requested type and the real type of the destination must be an attachment;
    // otherwise the answer is false and nothing has been written.
    auto* destino = dynamic_cast<TFitxCont*>(params.destino);
    if (destino == nullptr) return false;
    // Only contents are copied: the destination keeps its own container and parent.
    destino->SetNombre(Nombre());
    destino->aux = aux;
    destino->tipo = tipo;
    destino->texto = texto;
    return true;
}

TDibIG* TFitxCont::GetIcon(int& indice, TStringNomFitx& fichero) {
    // Icons of the kinds in the data tree's icon strip.
    constexpr int kIconoSonido = 22, kIconoImagen = 8, kIcono3D = 21, kIconoVideo = 53, kIconoOtro = 54;
    // There are two kinds of answer. A null bitmap goes with an index into the icon strip, while
    // index -1 means the returned bitmap, made from the attached file itself, is the icon.
    switch (TipoEfectivo()) {
    case ADJ_SONIDO:
        indice = kIconoSonido;
        return nullptr;
    case ADJ_IMAGEN:
        indice = kIconoImagen;
        return nullptr;
    case ADJ_3D:
        indice = kIcono3D;
        return nullptr;
    case ADJ_VIDEO:
        indice = kIconoVideo;
        return nullptr;
    case ADJ_ICONO:
        indice = -1;
        // Only the icon kind also reports its file name; the other kinds leave fichero as the
        // caller passed it.
        fichero = Nombre();
        return CacheBMP::GetCommonBitmap(Nombre().c_str());
    case ADJ_IMAGEN_PEQUENYA:
        indice = -1;
        return CacheBMP::GetCommonBitmap(Nombre().c_str());
    default:
        indice = kIconoOtro;
        return nullptr;
    }
}

TDibIG* TContenedor::GetIcon(int& indice, TStringNomFitx& fichero) {
    TFitxCont* icono = Busca_Tipo(ADJ_ICONO, false);
    // Without an icon attachment the answer is null and neither output parameter is touched, so
    // the caller's values stand.
    return icono ? icono->GetIcon(indice, fichero) : nullptr;
}

float TFitxCont::GetHeightOnTreeView() {
    int t = TipoEfectivo();
    return t == ADJ_ICONO ? 2.0f : t == ADJ_IMAGEN_PEQUENYA ? 4.0f : -1.0f;
}

unsigned TFitxCont::MemoriaUsada() {
    return unsigned(sizeof(*this) + texto.strlen() + Nombre().strlen());
}

// ---- TContenedor ----

TContenedor::TContenedor(TElementoGPS* propietario) : TElementoGPS(OBJ_CONTENEDOR, propietario) {}

TContenedor::~TContenedor() {
    // The container owns its attachments and deletes them here. A container that merely borrows
    // them must have its list emptied with Vacia(false) first.
    adjuntos.Vacia(true);
    delete extensiones_;
}

TFitxCont* TContenedor::Anyade_Fichero(const char* path, const char* texto, int tipo) {
    // The attachment's parent is the container's parent, not the container, which is kept in its
    // own field. SetPadre and Inserta_Hijo keep to the same rule.
    auto* a = new TFitxCont(this, GetPadre());
    a->SetNombre(TStringNomFitx(path ? path : ""));
    a->tipo = tipo;
    if (texto) a->texto = texto;
    adjuntos.Inserta(a);
    // The container owns the returned attachment; the pointer lets callers fill in further fields.
    // No change is reported here, so callers that edit on the user's behalf call TeModifique
    // themselves.
    return a;
}

void TContenedor::Calcula_Tipos() {
    // A kind already set, whether read from a record or worked out before, is kept; only
    // attachments with kind 0 have their files looked at.
    for (int i = 0; i < adjuntos.Count(); ++i)
        if (adjuntos[i]->tipo == 0) adjuntos[i]->Calcula_Tipo();
}

TStringNomFitx TContenedor::GetFichero(int rol) const {
    for (int i = 0; i < adjuntos.Count(); ++i)
        if (adjuntos[i]->Cumple_Tipo(rol)) return adjuntos[i]->Nombre();
    // No match gives an empty name and not an error.
    return {};
}

TFitxCont* TContenedor::Busca_Por_Extensiones(const char* lista) const {
    TFitxCont* hallado = nullptr;
    // The extension list is the outer loop, so its order outranks that of the attachments: with
    // "wav;ogg" and the attachments a.ogg and b.wav, the answer is b.wav.
    CadaExtension(lista, [&](const char* e) {
        for (int i = 0; i < adjuntos.Count(); ++i)
            if (adjuntos[i]->Nombre().es_extension(e)) {
                hallado = adjuntos[i];
                return true;
            }
        return false;
    });
    return hallado;
}

TStringNomFitx TContenedor::GetFicheroExtensiones(const char* lista) const {
    TFitxCont* a = Busca_Por_Extensiones(lista);
    return a ? a->Nombre() : TStringNomFitx();
}

TFitxCont* TContenedor::GetImagen() const {
    // The first "jpg" wins by its name alone, without opening a file, even when another picture
    // stands before it.
    for (int i = 0; i < adjuntos.Count(); ++i)
        if (adjuntos[i]->Nombre().es_extension("jpg")) return adjuntos[i];
    for (int i = 0; i < adjuntos.Count(); ++i) {
        TFitxCont* a = adjuntos[i];
        // Classifies on demand and stores the result, so the file is not looked at again once its
        // kind is set. The method is const, yet the attachments it points to can change.
        if (a->tipo == 0) a->Calcula_Tipo();
        if (a->tipo == ADJ_IMAGEN) return a;
    }
    return nullptr;
}

TFitxCont* TContenedor::Busca_Tipo(int tipo, bool filtrado) const {
    // A filtered search finds nothing once the container is marked as played.
    if (filtrado && reproducido) return nullptr;
    DString alarma;
    if (filtrado) alarma = Config().AlarmWithoutAsk.c_str();
    for (int i = 0; i < adjuntos.Count(); ++i) {
        TFitxCont* a = adjuntos[i];
        if (a->tipo != tipo) continue;
        // A filtered search passes over the configured alarm file, compared by name and extension
        // without regard to case or folder.
        if (filtrado && alarma.Strcmpi(a->Nombre().nom_fitx_ext()) == 0) continue;
        return a;
    }
    // No attachment has the stored kind asked for, so some kinds are searched again by extension.
    // This also finds files that have not been classified yet.
    switch (tipo) {
    case 1:
        return Busca_Por_Extensiones("wav;ogg;qwav");
    case 2:
        return Busca_Por_Extensiones("jpg;bmp;gif;png");
    case 4:
        return Busca_Por_Extensiones("exe");
    case 5:
        return Busca_Por_Extensiones("3di;3ds");
    case 7:
        return Busca_Por_Extensiones("avi;wmv;mpg;mpeg;asf;vob");
    case 8:
        for (int i = 0; i < adjuntos.Count(); ++i)
            if (adjuntos[i]->tipo != ADJ_ICONO && adjuntos[i]->Nombre().es_extension("bmp")) return adjuntos[i];
        return nullptr;
    default:
        return nullptr;
    }
}

TStringNomFitx TContenedor::GetFicheroTipo(int tipo) const {
    // Mostly goes by extension, so it works before classification, and its lists differ from those
    // of Busca_Tipo: "mp4" is accepted as kind 7 only here. Kinds 2 and 8 use their own searches,
    // which also consult the stored kind.
    switch (tipo) {
    case 1:
        return GetFicheroExtensiones("wav;ogg;qwav");
    case 2: {
        TFitxCont* a = GetImagen();
        return a ? a->Nombre() : TStringNomFitx();
    }
    case 4:
        return GetFicheroExtensiones("exe");
    case 5:
        return GetFicheroExtensiones("3di;3ds");
    case 6:
        return GetFicheroExtensiones("htm;html;doc;psw;pxl;mp3;pdf;exe");
    case 7:
        return GetFicheroExtensiones("avi;wmv;mpg;mpeg;asf;vob;mp4");
    case 8: {
        TFitxCont* a = Busca_Tipo(8, false);
        return a ? a->Nombre() : TStringNomFitx();
    }
    case 10:
        return GetFicheroExtensiones("txt");
    case 11:
        return GetFicheroExtensiones("HTM;HTML;XHTML");
    default:
        return {};
    }
}

TFitxCont* TContenedor::Unico_Adjunto() const {
    TFitxCont* unico = nullptr;
    for (int i = 0; i < adjuntos.Count(); ++i) {
        TFitxCont* a = adjuntos[i];
        if (a->tipo == ADJ_ICONO || a->tipo == ADJ_IMAGEN_PEQUENYA) continue;
        // Null means either no candidate or more than one. A document with two icons gives the
        // document; two documents give null.
        if (unico) return nullptr;
        unico = a;
    }
    return unico;
}

bool TContenedor::Hay_Otros_Tipos(int tipo) const {
    for (int i = 0; i < adjuntos.Count(); ++i)
        if (adjuntos[i]->tipo != ADJ_ICONO && adjuntos[i]->tipo != tipo) return true;
    return false;
}

TFitxCont* TContenedor::Busca_Fichero(const char* path) const {
    // The comparison is exact, including case and slashes; a null path matches only an attachment
    // with an empty name.
    for (int i = 0; i < adjuntos.Count(); ++i)
        if (std::string_view(adjuntos[i]->Nombre().c_str()) == std::string_view(path ? path : "")) return adjuntos[i];
    return nullptr;
}

DString TContenedor::Lista_Nombres() const {
    std::string s;
    for (int i = 0; i < adjuntos.Count(); ++i) {
        if (i) s += ", ";
        // Folders are left out, so two attachments read like "a.jpg, b.wav".
        s += adjuntos[i]->Nombre().nom_fitx_ext();
    }
    return DString(s.c_str());
}

DString TContenedor::Primer_Texto() const {
    for (int i = 0; i < adjuntos.Count(); ++i)
        if (!adjuntos[i]->texto.IsEmpty()) return adjuntos[i]->texto;
    return DString("");
}

DString TContenedor::Texto() const {
    DString t = Primer_Texto();
    // A written text takes precedence over file names, which serve as the description when no
    // attachment has one.
    return t.IsEmpty() ? Lista_Nombres() : t;
}

void TContenedor::Copia(const TContenedor& otro) {
    // Copying onto itself has to stop here, because the next step deletes the attachments that
    // would then be read.
    if (&otro == this) return;
    adjuntos.Vacia(true);
    for (int i = 0; i < otro.adjuntos.Count(); ++i) {
        const TFitxCont* o = otro.adjuntos[i];
        // New attachments are made instead of sharing the pointers, so each container deletes its
        // own and the copies get this container and its parent.
        TFitxCont* a = Anyade_Fichero(o->Nombre().c_str(), o->texto.c_str(), o->tipo);
        a->aux = o->aux;
    }
    avisos.Vacia(true);
    for (int i = 0; i < otro.avisos.Count(); ++i)
        avisos.Inserta(otro.avisos[i]);
    if (otro.extensiones_ != nullptr) {
        // Waiting records would be lost in the copy: load them first.
        const_cast<TContenedor&>(otro).Carga_Extensiones();
        if (extensiones_ == nullptr) extensiones_ = new VectorP<TExtensionGPXcont>(1, 3, true);
        extensiones_->Vacia(true);
        for (int i = 0; i < otro.extensiones_->Count(); ++i) {
            const TExtensionGPXcont* e = (*otro.extensiones_)[i];
            // Records that hold no element are left out; the others are cloned, so the two
            // containers share none.
            if (e->elemento) extensiones_->Inserta(e->Clona());
        }
    }
}

// Speed unknown: every notice whose threshold was passed is taken at once, the nearest one's code kept.
// Otherwise the notices due within the look-ahead (the speed times the advance setting, or the speed alone
// for the last notice) plus half a second's margin are taken, and the answer is the distance of the last
// one taken, provided it is not behind the look-ahead window by more than the margin.
bool TContenedor::Siguiente_Aviso(float& distancia, uint8_t& codigo, float velocidad) {
    if (avisos.Count() == 0) return false;
    // Written as a negation so that NaN counts as unknown speed, just like a negative value.
    if (!(velocidad >= 0.0f)) {
        bool tomado = false;
        // Distances are what is left to travel, and only the front of the list is looked at, so
        // the notices must be ordered from farthest to nearest.
        while (avisos.Count() > 0 && avisos[0]->distancia > distancia) {
            codigo = avisos[0]->codigo;
            avisos.Elimina(0);
            tomado = true;
        }
        // This branch reports only the code; distancia keeps the caller's value.
        return tomado;
    }
    // Half a second of travel, but at least 5: a speed of 4 gives 5, a speed of 20 gives 10.
    float margen = std::max(velocidad / 2.0f, 5.0f);
    float avance = avisos.Count() == 1 ? velocidad : velocidad * float(Config().Avanzar_Avisos_Maniobras);
    // With distance 500, speed 20, an advance setting of 3 and several notices, the window starts
    // at 500 - 60 = 440. A notice at 435 is taken, as 435 + 10 is above 440, and later accepted,
    // as 435 - 10 is not above it.
    float ventana = distancia - avance;
    bool tomado = false;
    float d = 0.0f;
    while (avisos.Count() > 0 && avisos[0]->distancia + margen > ventana) {
        codigo = avisos[0]->codigo;
        d = avisos[0]->distancia;
        avisos.Elimina(0);
        tomado = true;
        // The last notice waits longer, since its look-ahead is the speed alone: in the same
        // example the window moves from 440 to 480.
        if (avisos.Count() == 1) ventana = distancia - velocidad;
    }
    // Even when the answer is false, notices taken above stay removed and codigo may have changed;
    // only distancia is left alone.
    if (!tomado || d - margen > ventana) return false;
    distancia = d;
    return true;
}

bool TContenedor::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    // The container counts as part of itself; attachments are compared by address, not by content.
    if (elemento == this) return true;
    for (int i = 0; i < adjuntos.Count(); ++i)
        if (adjuntos[i] == elemento) return true;
    return false;
}

TElementoGPS* TContenedor::Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& /*params*/, DString& /*error*/) {
    auto* a = dynamic_cast<TFitxCont*>(hijo);
    // Only attachments are accepted. Other objects are refused with null before anything changes,
    // so the caller still has them.
    if (!a) return nullptr;
    adjuntos.Inserta(a);
    a->contenedor = this;
    // The newcomer is tied to this container and to its parent, as if Anyade_Fichero had made it.
    a->SetPadre(GetPadre());
    TeModifique(TeModifiqueParam(0));
    return a;
}

bool TContenedor::Saca_Hijo(TElementoGPS* hijo) {
    auto* a = dynamic_cast<TFitxCont*>(hijo);
    // An object that is no attachment, or is not in this list, gives false and no change is
    // reported.
    if (!a || !adjuntos.Elimina_Ptr(a)) return false;
    TeModifique(TeModifiqueParam(0));
    return true;
}

unsigned TContenedor::MemoriaUsada() {
    // Size of the object itself plus the text and notices it keeps outside it; attachments and
    // extensions are added below.
    unsigned total = unsigned(sizeof(*this) + titulo.strlen() + avisos.Count() * sizeof(TAvisoProximidad));
    for (int i = 0; i < adjuntos.Count(); ++i)
        total += adjuntos[i]->MemoriaUsada();
    for (int i = 0; i < Numero_Extensiones(); ++i) {
        const TExtensionGPXcont* e = Extension(i);
        total += unsigned(sizeof(*e) + e->nombre.strlen());
        if (e->elemento) total += unsigned(e->elemento->Memoria_Usada());
    }
    total += unsigned(nombres_ext_.strlen());
    return total;
}

void TContenedor::SetPadre(TElementoGPS* padre) {
    TElementoGPS::SetPadre(padre);
    // The attachments follow the container to its new parent, because they hold the parent
    // directly. On a list of borrowed attachments this would move them away from their real
    // owners.
    for (int i = 0; i < adjuntos.Count(); ++i)
        adjuntos[i]->SetPadre(padre);
}

namespace {

// The attachment's context menu: the attachment (checked in the full menu), its properties unless the menu
// asks for the minimum, and the editing commands of an attachment that may be changed; the properties-only
// and reduced menus hold the attachment alone.
constexpr int kComandosEdicionAdjunto[] = {COMANDA_QUITAR_DE_VISTA, COMANDA_SEPARADOR, COMANDA_COPIAR_TEXTO,
                                           COMANDA_PEGAR_TEXTO};

} // namespace

bool TFitxCont::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int) {
    // Either flag is enough, and this test comes first, so it prevails over the minimum flag.
    if ((flags & (MENU_SOLO_PROPIEDADES | MENU_REDUCIDO)) != 0) {
        comandas << COMANDA_ABRIR_ADJUNTO_ELEMENTO;
        return true;
    }
    if ((flags & MENU_MINIMO) == 0) comandas << COMANDA_PROPIEDADES;
    comandas.Anyade_Comanda(COMANDA_ABRIR_ADJUNTO_ELEMENTO, true);
    // A read-only attachment can still be opened and have its properties shown, but gets none of
    // the editing commands.
    if (!EsSoloLectura())
        for (int c : kComandosEdicionAdjunto)
            comandas << c;
    return true;
}
