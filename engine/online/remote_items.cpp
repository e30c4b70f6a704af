// The remote-data tree's data items (remote_elements.h: TRemoteElement): their details as fields, their
// pictures, their icon by file kind, and the download and opening of their files.
#include <cmath>
#include <cstring>

#include "base/program_log.h"
#include "graphics/symbol_cache.h"
#include "model/commands/commands.h"
#include "model/dataset/file_kinds.h"
#include "model/elements/element_lifetime.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"
#include "online/remote_elements.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace {

// Units of the position: degrees times 2^31 / 360.
constexpr double kUnidadesPorGrado = 2147483648.0 / 360.0;
// Marks a position as not set: CoordPtr returns null once lat reaches this value in either
// direction. UnidadesRemoteItems also returns it for degrees that it can't convert.
constexpr int32_t kLatitudSinPoner = 0x7FFFFFF0;
// Size texts: below this many bytes in bytes, below the next in Kb, else in Mb.
constexpr int64_t kLimiteBytes = 2048;
constexpr int64_t kLimiteKb = 2097152;

// Standard icons of an item by the kind of its file.
constexpr int kIconoTrack = 56;
constexpr int kIconoRuta = 58;
constexpr int kIconoWaypoints = 57;
constexpr int kIconoRelieve = 61;
constexpr int kIconoMapa = 13;
constexpr int kIconoWorkspace = 59;
constexpr int kIconoFicheroOtro = 55;

// Kinds of file (FileKindByExtension), with no kind preferred.
constexpr int kSinPreferencia = -1;
constexpr int kTipoTrack = OBJ_TRACK;
constexpr int kTipoRuta = OBJ_RUTA;
constexpr int kTipoWaypoints = OBJ_LISTA_BALIZAS;
constexpr int kTipoRelieve = OBJ_RELIEVE;
constexpr int kTipoMapa = OBJ_MAPA;
constexpr int kTipoWorkspace = OBJ_ESPACIO_TRABAJO;
constexpr int kTipoGpx = OBJ_FICHERO_GPX;

// The tag travels with the queued download and comes back in DescargaAcabada, which picks the
// bitmap member by comparing the text. The three must stay different from each other.
constexpr const char* kTagImagen = "image";
constexpr const char* kTagGrafico = "graph";
constexpr const char* kTagAutor = "author";

// Converts degrees to position units, for example 90 to 536870912 and 41.5 to 247557142. The range
// is checked before the cast, because converting a double that doesn't fit in an int32_t is
// undefined. Infinite, not-a-number and too large values, such as 360 degrees (2147483648 units),
// give kLatitudSinPoner.
int32_t UnidadesRemoteItems(double grados) {
    const double u = grados * kUnidadesPorGrado;
    if (!std::isfinite(u) || std::fabs(u) >= double(kLatitudSinPoner)) return kLatitudSinPoner;
    return int32_t(u); // truncated toward zero
}

} // namespace

TRemoteElement::TRemoteElement(TElementoGPS* padre) : TRemoteListElement(padre) {
    position.lat = kLatitudSinPoner;
    position.lon = 0;
}

TRemoteElement::~TRemoteElement() {
    CancelaDescargas();
    TTablaLinksElemGPS::Deleted(this);
}

// Climbs the whole parent chain, since an item may lie several folders below its provider. Null
// when there is no provider above it.
TRemoteProvider* TRemoteElement::GetProvider() {
    for (TElementoGPS* p = GetPadre(); p; p = p->GetPadre())
        if (auto* r = dynamic_cast<TRemoteProvider*>(p)) return r;
    return nullptr;
}

// Looks at the direct parent alone, unlike GetProvider: the answer that lists this item is held by
// the client of the container it hangs from, not by that of a provider further up.
TDownloadRemoteData* TRemoteElement::GetDownloader() {
    auto* c = dynamic_cast<TRemoteContainer*>(GetPadre());
    return c ? &c->client : nullptr;
}

// Asks the parent's client for the details until one call succeeds; after that the stored fields
// serve every later call. A failure leaves detailsLoaded false, so the next call tries again. The
// client's error text is dropped here, and callers see just the result.
bool TRemoteElement::LoadDetails(bool listing) {
    if (detailsLoaded) return true;
    TRemoteProvider* proveedor = GetProvider();
    TDownloadRemoteData* cliente = GetDownloader();
    if (!proveedor || !cliente) return false;
    DString error;
    detailsLoaded = cliente->GetDataDetails(proveedor->texto1.c_str(), texto1.c_str(), this, listing, error);
    return detailsLoaded;
}

// The single mapping from field code to text member, shared by reading, writing and the property
// list. A field added here can be read and set at once, but is shown among the properties only if
// Obten_Campos_Props names it too.
DString* TRemoteElement::Texto(int campo) {
    switch (campo) {
    case CAMPO_FOTO_FICHERO:
        return &name;
    case CAMPO_MAPA_DESCRIPCION:
        return &description;
    case CAMPO_NOMBRE_FICHERO:
        return &fileName;
    case CAMPO_REMOTO_AUTOR:
        return &author;
    case CAMPO_CATEGORIA_VALORACION:
        return &rating;
    case CAMPO_LONGITUD_TRACK:
        return &distance;
    case CAMPO_LONGITUD_3D:
        return &distanceAlt;
    case CAMPO_VELOCIDAD_MEDIA:
        return &meanSpeed;
    case CAMPO_RITMO:
        return &pace;
    case CAMPO_PULSO_MEDIO:
        return &meanHR;
    case CAMPO_ENERGIA:
        return &energy;
    case CAMPO_SUBIDA:
        return &cumClimb;
    case CAMPO_TIEMPO_TOTAL:
        return &duration;
    case CAMPO_CATEGORIA_ACTIVIDAD:
        return &activity;
    case CAMPO_CATEGORIA_DIFICULTAD:
        return &difficulty;
    case CAMPO_CATEGORIA_TERRENO:
        return &terrain;
    case CAMPO_ENLACE_REMOTO:
        return &externalUrl;
    default:
        return nullptr;
    }
}

// Returns the address of the bitmap pointer, so a null result means that the code isn't a picture
// field, while a null pointer behind the address means that no picture has been loaded for it.
TDibIG** TRemoteElement::Imagen(int campo) {
    switch (campo) {
    case CAMPO_IMAGEN:
        return &imageBitmap;
    case CAMPO_GRAFICO:
        return &graphBitmap;
    case CAMPO_REMOTO_FOTO_AUTOR:
        return &authorBitmap;
    default:
        return nullptr;
    }
}

// Stores one detail. Texts are copied as they come, numbers are converted, and a picture field
// keeps its address and starts the download; its bitmap appears later, through DescargaAcabada.
// The result is false for every field, so it doesn't tell whether the value was taken.
bool TRemoteElement::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& /*error*/) {
    const int c = int(campo);
    if (DString* t = Texto(c)) {
        *t = valor.texto;
    } else if (c == CAMPO_COORD_LATITUD) {
        position.lat = UnidadesRemoteItems(valor.AsDouble());
    } else if (c == CAMPO_COORD_LONGITUD) {
        position.lon = UnidadesRemoteItems(valor.AsDouble());
        // CoordPtr tests lat alone, so a longitude that can't be converted has to mark lat as
        // well.
        if (position.lon == kLatitudSinPoner) position.lat = kLatitudSinPoner;
    } else if (c == CAMPO_TAMANYO) {
        const double v = valor.AsDouble();
        // Sizes beyond what a double holds exactly, negative or not a number stay unknown.
        size = (std::isfinite(v) && v >= 0 && v <= 9007199254740992.0) ? int64_t(v) : -1;
    } else if (c == CAMPO_CATEGORIA_CIRCULAR) {
        // Collapses any nonzero number to 1. The initial -1 remains only while the field has never
        // been set, which keeps it out of the property list.
        circular = valor.AsDouble() != 0 ? 1 : 0;
    } else if (c == CAMPO_IMAGEN || c == CAMPO_GRAFICO || c == CAMPO_REMOTO_FOTO_AUTOR) {
        DString& direccion = c == CAMPO_IMAGEN ? image : c == CAMPO_GRAFICO ? graph : authorPicture;
        direccion = valor.texto;
        // An empty address queues nothing. The temporary name isn't kept, because the completion
        // receives the file.
        if (!direccion.IsEmpty()) {
            TStringNomFitx temporal;
            QueueDownload(direccion.c_str(),
                          c == CAMPO_IMAGEN    ? kTagImagen
                          : c == CAMPO_GRAFICO ? kTagGrafico
                                               : kTagAutor,
                          temporal);
        }
    }
    return false;
}

// Loads the finished picture into the member its tag names. A gif is not loaded, and a failed load
// leaves the earlier pointer as it was. The bitmaps belong to the cache, so nothing is freed here
// when one is replaced.
void TRemoteElement::DescargaAcabada(const char* tag, const TStringNomFitx& fichero, bool ok) {
    if (ok && !fichero.es_extension("gif")) {
        TDibIG* bitmap = CacheBMP::Carga_DIB_nomfitx(fichero, false, false);
        if (bitmap) {
            if (std::strcmp(tag, kTagAutor) == 0)
                authorBitmap = bitmap;
            else if (std::strcmp(tag, kTagGrafico) == 0)
                graphBitmap = bitmap;
            else if (std::strcmp(tag, kTagImagen) == 0)
                imageBitmap = bitmap;
        }
    }
    // Runs on every path, also after a failed download or a skipped gif, so the temporary file
    // doesn't outlive its completion.
    orvan_platform::RemoveFile(fichero.c_str());
}

// Answers from the details, loading them first if needed; without them no field is answered. A
// picture field returns true even while its bitmap is still null, so callers must check the
// pointer.
bool TRemoteElement::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    if (!LoadDetails(params.bytes[kByteListando] != 0)) return false;
    const int c = int(campo);
    if (DString* t = Texto(c)) {
        valor.SetString(t->c_str());
        return true;
    }
    if (TDibIG** b = Imagen(c)) {
        valor.bitmap = *b;
        return true;
    }
    if (c == CAMPO_CATEGORIA_CIRCULAR) {
        valor.SetString(TDownloadRemoteData::TextoIdioma(circular != 0 ? "{B7}" : "{B8}").c_str());
        return true;
    }
    // The division drops the fraction: 2047 gives "2047 bytes", 3000 gives "2 Kb" and 2097152
    // gives "2 Mb".
    if (c == CAMPO_TAMANYO) {
        DString t;
        if (size < kLimiteBytes)
            t << (long long)size << " bytes";
        else if (size < kLimiteKb)
            t << (long long)(size / 1024) << " Kb";
        else
            t << (long long)(size / 1048576) << " Mb";
        valor.SetString(t.c_str());
        return true;
    }
    return false;
}

// Lists just the fields that hold something, in the order of the calls below. The result of
// LoadDetails isn't checked: if it fails, members that are still empty simply add nothing.
void TRemoteElement::Obten_Campos_Props(TCampos& campos) {
    LoadDetails(false);
    auto texto = [&](int c) {
        if (DString* t = Texto(c); t && !t->IsEmpty()) campos.Anyade(TEnumCampo(c));
    };
    // Dereferences without a null check, so it may be called only with the three codes that Imagen
    // knows.
    auto imagen = [&](int c) {
        if (*Imagen(c)) campos.Anyade(TEnumCampo(c));
    };
    texto(2401);
    texto(849);
    texto(2701);
    if (size >= 0) campos.Anyade(TEnumCampo(CAMPO_TAMANYO));
    texto(CAMPO_REMOTO_AUTOR);
    imagen(CAMPO_REMOTO_FOTO_AUTOR);
    for (int c : {112, 153, 127, 223, 182, 174, 124, 108, 403, 404, 402, 407})
        texto(c);
    if (circular >= 0) campos.Anyade(TEnumCampo(CAMPO_CATEGORIA_CIRCULAR));
    texto(CAMPO_ENLACE_REMOTO);
    imagen(CAMPO_GRAFICO);
    imagen(CAMPO_IMAGEN);
}

// The pointer leads to the member itself, so it is valid only as long as the element lives.
const TPuntoCoord* TRemoteElement::CoordPtr(int64_t /*indice*/) {
    return position.lat >= kLatitudSinPoner || position.lat <= -kLatitudSinPoner ? nullptr : &position;
}

// Tries the element's name, then texto1, then the file name, and stops at the first whose
// extension gives a known kind. It doesn't load the details, so fileName counts only once they
// have been filled in. With no kind found, the result is kIconoFicheroOtro.
int TRemoteElement::IconoTipo() {
    int tipo = -1;
    for (const char* n : {Nombre().c_str(), texto1.c_str(), fileName.c_str()}) {
        if (!n || !*n) continue;
        tipo = FileKindByExtension(TStringNomFitx(n), -1, kSinPreferencia, true);
        if (tipo != -1) break;
    }
    switch (tipo) {
    case kTipoTrack:
    case kTipoGpx:
        return kIconoTrack;
    case kTipoRuta:
        return kIconoRuta;
    case kTipoWaypoints:
        return kIconoWaypoints;
    case kTipoRelieve:
        return kIconoRelieve;
    case kTipoMapa:
        return kIconoMapa;
    case kTipoWorkspace:
        return kIconoWorkspace;
    default:
        return kIconoFicheroOtro;
    }
}

// The icon is given by its index alone: no bitmap is returned and the file name is emptied.
TDibIG* TRemoteElement::GetIcon(int& indice, TStringNomFitx& fichero) {
    fichero.Vacia();
    indice = IconoTipo();
    return nullptr;
}

// Forgets the opened element when that one is named or when otro is null; a call about some other
// element changes nothing.
void TRemoteElement::DesvinculaLink(TElementoGPS* otro, bool /*mismo*/) {
    if (otro == linked || otro == nullptr) linked = nullptr;
}

// Hands this element to the client along with the provider's and the item's texto1. A failed
// download shows a warning with the client's text, whereas a missing provider or container returns
// false silently.
bool TRemoteElement::Load() {
    TRemoteProvider* proveedor = GetProvider();
    TDownloadRemoteData* cliente = GetDownloader();
    if (!proveedor || !cliente) return false;
    DString error;
    const bool ok = cliente->DownloadFiles(proveedor->texto1.c_str(), texto1.c_str(), error, this);
    if (!ok) Warning_Orvandal(TDownloadRemoteData::kWarnDescarga, error.c_str(), 1);
    return ok;
}

bool TRemoteElement::UnLoad() {
    if (linked) return linked->UnLoad();
    return TRemoteListElement::UnLoad(); // hides the item itself
}

bool TRemoteElement::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    const int32_t f = int32_t(flags);
    if (f & (MENU_EN_LISTA | MENU_REDUCIDO)) comandas.Anyade_Comanda(COMANDA_CARGAR_ELEMENTO, true);
    if (!(f & MENU_MINIMO)) comandas.Anyade_Comanda(COMANDA_PROPIEDADES);
    // The address arrives with the details, so this entry is absent until they have brought one.
    if (!externalUrl.IsEmpty())
        comandas.Anyade_Comanda(COMANDA_ABRIR_DIRECCION, false, TDownloadRemoteData::TextoIdioma("{H1186}").c_str(),
                                externalUrl.c_str());
    return true;
}

DString TRemoteElement::CamposLista() const {
    return Config().Fields_List_RemoteElement.d_str();
}
