// Track sharing (see track_upload.h): the provider list and its icons, the share commands, and the upload
// of command 780 with its temporary files.
#include "online/track_upload.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "base/busy_indicator.h"
#include "base/digest.h"
#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/time_values.h"
#include "model/interfaces/chart_image.h"
#include "model/commands/commands.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/dataset/device_id.h"
#include "model/elements/element.h"
#include "model/interfaces/shell_services.h"
#include "model/interfaces/system_numbers.h"
#include "online/file_download.h"
#include "online/http_client.h"
#include "online/json_item.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "tracks/track_reduction.h"
#include "tracks/tracks.h"
#include "online/web_account.h"
#include "viewer/viewer.h"

namespace {

// Keeps a downloaded list of track providers, makes share commands from it and carries such a
// command through to an upload. The list is parsed on arrival, replaces the stored file as a whole
// and is read back from disk when a menu is built. A command carries its parameters as text, which
// Lee_Texto_Compartir takes apart when Comparte_Track runs. Comparte_Track authenticates, chooses
// the file to post, makes the pictures from a temporary copy of the track and sends one generated
// document. TServiciosCompartirTrack supplies the steps that touch the account, the open elements,
// the messages and the browser.
constexpr const char* kFicheroProveedores = "ptp.dat";
constexpr const char* kCarpetaIconos = "trackproviders";
// The limit given to ReadWholeFile for the stored list: 4 << 20 is 4194304 bytes.
constexpr int64_t kMaxProveedores = int64_t(4) << 20;
constexpr const char* kServicioCuenta = "MySarvik";

std::mutex g_carpeta_lock;
std::string g_carpeta; // empty: the application-data folder

// Folds only the ASCII letters, so the result does not depend on the locale and the bytes of UTF-8
// text pass unchanged.
std::string Minusculas(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The value after marker up to fin (the rest when fin does not follow); empty when marker is absent.
std::string Param(const std::string& texto, const char* marca, const char* fin) {
    size_t a = texto.find(marca);
    if (a == std::string::npos) return "";
    // With the text "/provider=abc /formats=gpx|", the marker "/provider=" and the end " ", a
    // moves from 0 to 10 and b is 13, which gives "abc".
    a += std::char_traits<char>::length(marca);
    size_t b = texto.find(fin, a);
    return texto.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// Empty pieces are dropped, so "gpx|trk|" gives gpx and trk. After the closing "|" a equals the
// text's size, which find and substr accept, and the loop ends there.
std::vector<std::string> Formatos(const std::string& texto) {
    std::vector<std::string> out;
    size_t a = 0;
    while (a <= texto.size()) {
        size_t b = texto.find('|', a);
        std::string f = texto.substr(a, b == std::string::npos ? std::string::npos : b - a);
        if (!f.empty()) out.push_back(f);
        if (b == std::string::npos) break;
        a = b + 1;
    }
    return out;
}

// A language text with its "%s" places filled from the arguments (never handed to printf: the texts come
// from language files).
std::string Texto(const char* seccion, int numero, std::initializer_list<std::string> args = {}) {
    const char* t = Texto_Idioma_Seccion(seccion, numero);
    std::string s = t ? t : "";
    auto it = args.begin();
    // The search goes on after the inserted text, so a "%s" inside an argument is not filled in
    // turn. Places beyond the last argument keep their "%s", and arguments beyond the last place
    // are ignored.
    for (size_t p = s.find("%s"); p != std::string::npos && it != args.end(); p = s.find("%s", p)) {
        s.replace(p, 2, *it);
        p += it->size();
        ++it;
    }
    return s;
}

const char* Titulo() {
    const char* t = Texto_Idioma_Seccion("DezorOZI", kTextoTituloMensajes);
    return t ? t : "";
}

// A new temporary file name with extension ext in the private temporary folder (mode 0700), no file of
// that name left; the placeholder the system made for the name is removed. Empty on failure.
TStringNomFitx Temporal(const char* ext) {
    TStringNomFitx f;
    if (!f.SetTempFile()) return TStringNomFitx();
    TFitxUtils::Delete_File(f);
    f.Cambia_Ext(ext);
    if (TFitxUtils::Existe_Fichero(f)) TFitxUtils::Delete_File(f);
    return f;
}

// The temporary files of one upload, removed on every way out.
class TTemporales {
public:
    // The list may hold empty names, from a failed Temporal, and names whose file was never
    // written; both are passed over.
    ~TTemporales() {
        for (const TStringNomFitx& f : ficheros)
            if (f.strlen() > 0 && TFitxUtils::Existe_Fichero(f)) TFitxUtils::Delete_File(f);
    }
    // The reference stays valid: a deque does not move its items when it grows at the end.
    const TStringNomFitx& Anyade(const TStringNomFitx& f) {
        ficheros.push_back(f);
        return ficheros.back();
    }

private:
    std::deque<TStringNomFitx> ficheros;
};

// Has to be called after the file is written, since it does nothing for a file that is not there
// yet.
void Protege(const TStringNomFitx& f) {
    if (TFitxUtils::Existe_Fichero(f)) orvan_platform::MakeOwnerOnly(f.c_str());
}

std::string Extension(const TStringNomFitx& f) {
    const char* e = f.extension();
    return Minusculas(e ? e : "");
}

} // namespace

// ---- The provider list

bool Valor_Proveedor_Seguro(const std::string& v) {
    // The id and the name go into an icon file name and into a command text, so the marks of both
    // are refused: path separators, "@", which ends the name in the command, and " /", which
    // starts the next parameter. ".." is refused anywhere: "a..b" fails, "a.b" passes.
    if (v.empty() || v.size() > 128) return false;
    if (v == "." || v.find("..") != std::string::npos) return false;
    if (v.find(" /") != std::string::npos || v.find('@') != std::string::npos) return false;
    // The bytes are read as unsigned, so those of UTF-8 letters, 128 and up, are not mistaken for
    // values below 32.
    for (unsigned char c : v)
        if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

// Expects an object "TrackProviders" holding an array "Providers". The output is cleared first, so
// it is empty after a parse failure or a missing array, while an empty array answers true. The
// values are not checked here: whoever puts them into a file name or a command text must pass them
// through Valor_Proveedor_Seguro first.
bool Lee_Proveedores_Track(const std::string& texto, std::vector<TProveedorTrack>& proveedores) {
    proveedores.clear();
    TJsonItem raiz;
    if (!raiz.Parse(texto.c_str(), texto.size())) return false;
    TJsonItem* tp = raiz.GetObjectItem("TrackProviders");
    TJsonItem* lista = tp ? tp->GetObjectItem("Providers") : nullptr;
    if (!lista || lista->Tipo() != TJsonItem::kArray) return false;
    for (int i = 0; i < lista->GetArraySize(); i++) {
        const TJsonItem* p = lista->GetArrayItem(i);
        TProveedorTrack v;
        auto texto_de = [&](const char* nombre) {
            const char* s = p->GetString(nombre);
            return std::string(s ? s : "");
        };
        v.id = texto_de("Id");
        v.nombre = texto_de("Name");
        v.imagen = texto_de("Image");
        v.credenciales = texto_de("Credentials");
        if (const TJsonItem* f = p->GetObjectItem("Formats"))
            for (int k = 0; k < f->GetArraySize(); k++)
                v.formatos.push_back(f->GetArrayItem(k)->GetValueString());
        proveedores.push_back(std::move(v));
    }
    return true;
}

TStringNomFitx Fichero_Icono_Proveedor(const TProveedorTrack& p) {
    // An empty name means that the provider gets no icon; Guarda_Proveedores_Track then skips the
    // download.
    if (!Valor_Proveedor_Seguro(p.id) || !Valor_Proveedor_Seguro(p.nombre)) return TStringNomFitx();
    // The extension: the text after the image address's last ".", from a short list of pictures.
    const size_t punto = p.imagen.rfind('.');
    if (punto == std::string::npos) return TStringNomFitx();
    // "logos/abc.PNG" gives png. "abc.png?v=2" gives "png?v=2", which is not in the list and is
    // refused, so nothing but these four endings reaches the file name.
    const std::string ext = Minusculas(p.imagen.substr(punto + 1));
    if (ext != "png" && ext != "jpg" && ext != "gif" && ext != "bmp") return TStringNomFitx();
    DString carpeta = TCarpetasConocidas::Ret_Path_Temp();
    if (carpeta.IsEmpty()) return TStringNomFitx();
    TStringNomFitx f;
    // A provider with the name Abc, the id 12 and a png image gets "rtpfiAbc12.png" in the
    // trackproviders folder under the temporary folder.
    f.Set_Path_y_Fitx((std::string(carpeta.c_str()) + "/" + kCarpetaIconos).c_str(),
                      ("rtpfi" + p.nombre + p.id + "." + ext).c_str());
    return f;
}

// The id abc, the name "My Abc" and the formats gpx and trk give "/provider=abc /formats=gpx|trk|
// /providerName=My Abc@". The name ends in "@" because it may hold spaces. Lee_Texto_Compartir
// looks for these same marks, so the two must change together.
std::string Texto_Comanda_Compartir(const TProveedorTrack& p) {
    std::string t = "/provider=" + p.id + " /formats=";
    for (const std::string& f : p.formatos)
        t += f + "|";
    t += " /providerName=" + p.nombre + "@";
    // The login is asked for by this id alone; the Credentials value read from the list plays no
    // part here.
    if (p.id == "orvandal") t += " /credentials=MySarvik";
    return t;
}

TStringNomFitx Fichero_Proveedores_Track() {
    std::string carpeta;
    {
        // The folder is copied out, so the path is built without holding the lock.
        std::lock_guard<std::mutex> guard(g_carpeta_lock);
        carpeta = g_carpeta;
    }
    TStringNomFitx f(kFicheroProveedores);
    if (carpeta.empty())
        TCarpetasConocidas::Set_Path_AppData(f);
    else
        f.Set_Path_y_Fitx(carpeta.c_str(), kFicheroProveedores);
    return f;
}

void SetCarpetaProveedoresTrack(const char* carpeta) {
    std::lock_guard<std::mutex> guard(g_carpeta_lock);
    g_carpeta = carpeta ? carpeta : "";
}

bool Guarda_Proveedores_Track(const std::string& texto, DString& error, TThreadFileDownload* hilo) {
    std::vector<TProveedorTrack> proveedores;
    // Parsing comes before any write, so a broken answer leaves the stored list and the icons as
    // they were.
    if (!Lee_Proveedores_Track(texto, proveedores)) {
        error = "The track provider list is not valid";
        return false;
    }
    // The old list stays until the new one is wholly on disk.
    const TStringNomFitx destino = Fichero_Proveedores_Track();
    orvan_platform::RemoveStaleTempsBeside(destino.c_str());
    // Stays empty when no temporary file could be made, which the clean-up after a failure tests
    // for.
    std::string temporal;
    FILE* f = orvan_platform::CreateTempBeside(destino.c_str(), false, temporal)
                  ? orvan_platform::OpenStream(temporal.c_str(), "wb")
                  : nullptr;
    bool ok = f != nullptr;
    if (f) {
        ok = std::fwrite(texto.data(), 1, texto.size(), f) == texto.size();
        // CloseStream stands to the left of the && so that the file is closed even after a short
        // write. A failed close counts as a failed write, because buffered bytes may be lost
        // there.
        ok = orvan_platform::CloseStream(f) && ok;
    }
    if (!ok || !orvan_platform::ReplaceFile(temporal.c_str(), destino.c_str())) {
        if (!temporal.empty()) orvan_platform::RemoveFile(temporal.c_str());
        error = "Error writing ";
        error << destino.c_str();
        return false;
    }
    // From here on the list counts as saved: without a download thread, or with an icon that
    // cannot be named, the result is still true.
    TThreadFileDownload* descargas = hilo ? hilo : TThreadFileDownload::GetInst();
    for (const TProveedorTrack& p : proveedores) {
        if (p.imagen.empty()) continue;
        const TStringNomFitx icono = Fichero_Icono_Proveedor(p);
        if (icono.strlen() == 0 || !descargas) continue;
        TFitxUtils::Crea_Carpeta(icono, true);
        descargas->DownLoadFile(icono, p.imagen.c_str(), "", nullptr, nullptr);
    }
    return true;
}

void Recibe_Proveedores_Track(void* usuario, TDownloadData& datos, const char* /*error*/, bool ok) {
    if (!ok) return; // a failed request keeps the list of an earlier start
    DString error;
    // usuario is the hilo handed to Actualiza_Proveedores_Track. It may be null, and
    // Guarda_Proveedores_Track then turns to the global download thread. The error text is not
    // shown, so a refused list leaves the earlier one without notice.
    Guarda_Proveedores_Track(datos.respuesta.c_str(), error, static_cast<TThreadFileDownload*>(usuario));
}

void Actualiza_Proveedores_Track(TThreadFileDownload* hilo) {
    DString param("version=");
    param << GetVersionNumber() << "&Device_product=Sarvik&lang=" << int(Config().num_idioma);
    DString url = GetUrlOrvanWeb(kUrlProveedoresTrack);
    url << param.c_str();
    if (TThreadFileDownload* t = hilo ? hilo : TThreadFileDownload::GetInst())
        t->DownLoadFile(TStringNomFitx(), url.c_str(), "", Recibe_Proveedores_Track, hilo);
}

bool Anyade_Comandas_Compartir(const TTrack& /*track*/, TVectorComandas& menu, TVectorComandas* segundo, bool submenu) {
    std::vector<TProveedorTrack> proveedores;
    std::string texto;
    const TStringNomFitx fichero = Fichero_Proveedores_Track();
    if (orvan_platform::ReadWholeFile(fichero.c_str(), texto, kMaxProveedores))
        Lee_Proveedores_Track(texto, proveedores);
    // A list that is unreadable, invalid or without providers ends here, with the one plain
    // publish command as the menu's only addition.
    if (proveedores.empty()) {
        menu.Anyade_Comanda(COMANDA_PUBLICAR);
        return false;
    }
    TVectorComandas lista_subida, lista_proveedores;
    // Both names refer to the list that will receive the commands. With submenu they are local
    // lists that become two popups, and segundo is not used. Without it the upload commands go
    // straight into menu and the providers into segundo, or, when that is null, into a local list
    // appended to menu at the end.
    TVectorComandas& subida = submenu ? lista_subida : menu;
    TVectorComandas& prov = submenu ? lista_proveedores : (segundo ? *segundo : lista_proveedores);
    subida.Anyade_Comanda(COMANDA_SUBIR_A_NUBE);
    subida.Anyade_Comanda(COMANDA_ENVIAR_CORREO);
    for (const TProveedorTrack& p : proveedores) {
        // Values that would leave their place in a file name or in the command text get no command.
        if (!Valor_Proveedor_Seguro(p.id) || !Valor_Proveedor_Seguro(p.nombre)) continue;
        // A space would end the format list in the command text, and "|" would split one format
        // into two. A single such format drops the whole provider, not just the format.
        bool formatos_ok = std::all_of(p.formatos.begin(), p.formatos.end(), [](const std::string& f) {
            return f.find_first_of(" |@/\\") == std::string::npos;
        });
        if (!formatos_ok) continue;
        prov.Anyade_Comanda(COMANDA_PUBLICAR, false, p.nombre.c_str(), Texto_Comanda_Compartir(p).c_str());
    }
    TElementoGPS::AddSentToFriends(subida, prov);
    if (submenu) {
        const char* e96 = Texto_Idioma_Seccion("DezorOZI", 96);
        const char* h855 = Texto_Idioma_Seccion("Menu", 855);
        menu.Anyade_Popup(e96 ? e96 : "", subida);
        menu.Anyade_Popup(h855 ? h855 : "", prov);
    } else if (!segundo) {
        menu.Anyade(prov);
    }
    return true;
}

// ---- The upload

TParamsCompartir Lee_Texto_Compartir(const char* datos) {
    TParamsCompartir p;
    const std::string t = datos ? datos : "";
    // No text selects these defaults, which ask for no login because credenciales stays empty. In
    // a text that is given, a missing parameter is left empty instead.
    if (t.empty()) {
        p.formatos = "gpx|trk";
        p.proveedor = "gpx-view";
        p.nombre_proveedor = "gpx-view";
        return p;
    }
    p.formatos = Param(t, "/formats=", " ");
    // The "=" is part of the marker, so "/provider=" cannot match inside "/providerName=".
    p.proveedor = Param(t, "/provider=", " ");
    p.nombre_proveedor = Param(t, "/providerName=", "@");
    p.credenciales = Param(t, "/credentials=", " ");
    return p;
}

// Has the signature that Ejecuta_Proceso_Lento calls, so registro must point to a
// TDatosEnvioTrack. Only the result of UploadFile counts; the answer text is dropped.
bool Envia_Fichero_Track(void* registro, DString& error, TMonitorProc* monitor) {
    auto* d = static_cast<TDatosEnvioTrack*>(registro);
    TClienteHttp cliente("", "", 0);
    DString respuesta;
    if (!cliente.UploadFile(d->direccion.c_str(), d->fichero.c_str(), d->campos.c_str(), d->nombre_campo.c_str(),
                            respuesta, nullptr, monitor)) {
        error = "Error uploading the file.";
        return false;
    }
    return true;
}

bool Autentica_Proveedor_Track(TServiciosCompartirTrack& servicios, const char* credenciales, TElementoGPS* elemento,
                               const char* opciones) {
    // Any other value, the empty one included, needs no login and passes at once.
    if (std::string(credenciales ? credenciales : "") != kServicioCuenta) return true;
    TCuentaWebTrack* cuenta = servicios.Cuenta();
    if (!cuenta) return false;
    if (cuenta->IsLoggedIn()) return true;
    // A user who has cancelled is not asked again through this account object.
    if (cuenta->userHasCancelled()) return false;
    DString o(" /service=MySarvik  /command=");
    o << COMANDA_PUBLICAR << " /fitx=" << (elemento ? elemento->Nombre().c_str() : "");
    DString error;
    if (!cuenta->ServiceAuth(o.c_str(), opciones ? opciones : "", error)) return false;
    // Success of ServiceAuth alone is not enough: the account is asked once more whether the user
    // is really logged in.
    return cuenta->IsLoggedIn();
}

// The account is made on first use and then kept, so a login or a cancellation is remembered for
// the life of this object. Without a current viewer the answer is null, even when the account
// already exists.
TCuentaWebTrack* TServiciosCompartirTrack::Cuenta() {
    TVisor_Orvandal_Comun* visor = TVisor_Orvandal_Comun::Viewer_Actual();
    if (!visor) return nullptr;
    if (!cuenta_) cuenta_ = std::make_unique<TCuentaWebMySarvik>(visor);
    return cuenta_.get();
}

// Frees what was opened through Abre_Archivo and not closed since.
TServiciosCompartirTrack::~TServiciosCompartirTrack() {
    for (TElementoGPS* e : abiertos_)
        delete e;
}

TElementoGPS* TServiciosCompartirTrack::Abre_Archivo(const TStringNomFitx& fichero, const char* /*opciones*/) {
    auto track = std::make_unique<TTrack>();
    DString error;
    if (!track->LeeEx(fichero, error, nullptr, false, "")) return nullptr;
    // The list owns the track from here on, and the returned pointer is good until Cierra_Elemento
    // or the destructor. It is added before the release so that a push_back that throws does not
    // leak it.
    abiertos_.push_back(track.get());
    return track.release();
}

// Closes only what Abre_Archivo opened; another element is left alone and answers false. It leaves
// the list before it is deleted, so the destructor does not free it again.
bool TServiciosCompartirTrack::Cierra_Elemento(TElementoGPS* elemento) {
    auto it = std::find(abiertos_.begin(), abiertos_.end(), elemento);
    if (it == abiertos_.end()) return false;
    abiertos_.erase(it);
    delete elemento;
    return true;
}

bool TServiciosCompartirTrack::Guarda_Elemento(TElementoGPS* elemento, DString& error) {
    return elemento->GravateComo(elemento->Nombre(), error, nullptr, "");
}

bool TServiciosCompartirTrack::CreateGraph(TTrack& track, int ancho, int alto, const TStringNomFitx& fichero,
                                           DString& error) {
    // The charts' image when they are there; the least profile chart otherwise.
    if (TCreadorGraficoElemento creador = CreadorGraficoElemento()) return creador(track, ancho, alto, fichero, error);
    return Grafico_Perfil_Track(track, ancho, alto, fichero, error);
}

void TServiciosCompartirTrack::Reduce_Track(TElementoGPS* elemento, int puntos) {
    // An element that is not a TTrack is left as it is.
    if (auto* t = dynamic_cast<TTrack*>(elemento)) TReduccionTrack(t).Reduce_Puntos(puntos);
}

namespace {
std::mutex g_abre_lock;
TFuncAbreDireccion g_abre = nullptr;
} // namespace

void SetAbreDireccion(TFuncAbreDireccion funcion) {
    std::lock_guard<std::mutex> guard(g_abre_lock);
    g_abre = funcion;
}

void TServiciosCompartirTrack::Abre_Direccion(const char* direccion) {
    TFuncAbreDireccion f;
    {
        std::lock_guard<std::mutex> guard(g_abre_lock);
        // The pointer is copied under the lock and called after it, so the function may itself
        // call SetAbreDireccion without a deadlock.
        f = g_abre;
    }
    if (f) {
        f(COMANDA_ABRIR_DIRECCION, direccion);
        return;
    }
    // With no function set, the user gets the address in the message instead.
    const std::string texto = std::string(kErrorSinNavegador) + (direccion ? direccion : "");
    Mensaje(texto.c_str(), MENSAJE_ERROR);
}

int TServiciosCompartirTrack::Mensaje(const char* texto, uint32_t botones) {
    return ServiciosFachada().MensajeUsuario(texto, Titulo(), botones);
}

namespace {

void Error(TServiciosCompartirTrack& s, const std::string& texto) {
    s.Mensaje(texto.c_str(), MENSAJE_ERROR);
}

// Writes track under fichero and gives it back its own name.
bool Escribe_Como(TTrack& track, const TStringNomFitx& fichero, DString& error) {
    const TStringNomFitx antes = track.Nombre();
    const bool ok = track.GravateComo(fichero, error, nullptr, "");
    // The name goes back after a failed write too, so the track never stays tied to a temporary
    // file.
    track.SetNombre(antes);
    Protege(fichero);
    return ok;
}

// The file to post: the track's own, or the file of an enclosing document of an accepted format, saved
// first when it has changes. aceptado tells whether the file is of an accepted format; false when the
// save failed (the user was told).
bool Elige_Fichero(TServiciosCompartirTrack& servicios, TTrack& track, const TParamsCompartir& p,
                   const std::vector<std::string>& formatos, TStringNomFitx& fichero, bool& aceptado) {
    TElementoGPS* elegido = &track;
    fichero = track.Nombre();
    aceptado = false;
    for (const std::string& f : formatos) {
        const std::string ext = Minusculas(f);
        if (Extension(track.Nombre()) == ext) aceptado = true;
        // The walk does not stop at a match, so for one format the outermost enclosing document
        // wins, and a later format overrides an earlier one. With the formats gpx and trk, a track
        // a.trk inside b.gpx posts b.gpx, although its own file would be accepted.
        for (TElementoGPS* a = track.GetPadre(); a; a = a->GetPadre())
            if (a->Nombre().strlen() > 0 && Extension(a->Nombre()) == ext) {
                elegido = a;
                fichero = a->Nombre();
                aceptado = true;
            }
    }
    // When no format matched, elegido is still the track itself. It has to be saved then as well,
    // because Comparte_Track copies its file from disk.
    if (!elegido->SavedOk()) {
        servicios.Mensaje(Texto("Menu", 1155).c_str(), MENSAJE_INFORMACION);
        DString error;
        if (!servicios.Guarda_Elemento(elegido, error)) {
            Error(servicios, Texto("DezorOZI", 50, {p.proveedor, p.formatos}));
            return false;
        }
        // The name is read again in case the save changed it.
        fichero = elegido->Nombre();
    }
    return true;
}

// No accepted file: the copy is written in the first format that can be written, and that file becomes the
// one posted; false when none could be written (the user was told).
bool Convierte_Copia(TServiciosCompartirTrack& servicios, TTrack& copia_track, const TParamsCompartir& p,
                     const std::vector<std::string>& formatos, TTemporales& temporales, TStringNomFitx& fichero) {
    for (const std::string& f : formatos) {
        // The name is registered before the write, so a file left half written by a format that
        // failed is removed as well. With an empty format list nothing is tried and the user gets
        // the message below.
        const TStringNomFitx& convertido = temporales.Anyade(Temporal(f.c_str()));
        DString error;
        if (convertido.strlen() > 0 && Escribe_Como(copia_track, convertido, error)) {
            fichero = convertido;
            return true;
        }
    }
    std::string lista;
    for (const std::string& f : formatos)
        lista += (lista.empty() ? "" : ", ") + f;
    Error(servicios, Texto("Menu", 426, {p.proveedor, lista}));
    return false;
}

// The pictures that go with the track: its graph (grafico) and its line reduced to 500 points as GPX
// (mapa); false with the error when either cannot be written.
bool Prepara_Graficos(TServiciosCompartirTrack& servicios, TTrack& copia_track, TTemporales& temporales,
                      const TStringNomFitx*& grafico, const TStringNomFitx*& mapa, DString& error) {
    // grafico and mapa point into temporales and are valid only while it lives.
    grafico = &temporales.Anyade(Temporal("png"));
    if (!servicios.CreateGraph(copia_track, 600, 300, *grafico, error)) return false;
    Protege(*grafico);
    mapa = &temporales.Anyade(Temporal("gpx"));
    if (!Escribe_Como(copia_track, *mapa, error)) return false;
    // The line is first written in full and then opened again as a separate track, so the
    // reduction does not touch copia_track. When it cannot be opened, the full line stays in mapa
    // and the result is still true.
    if (TElementoGPS* reducido = servicios.Abre_Archivo(*mapa, "/norecent")) {
        servicios.Reduce_Track(reducido, 500);
        TFitxUtils::Delete_File(*mapa);
        if (auto* t = dynamic_cast<TTrack*>(reducido)) Escribe_Como(*t, *mapa, error);
        reducido->PonFlag(TElementoGPS::kFlagModificado, false);
        servicios.Cierra_Elemento(reducido);
    }
    return true;
}

// The document's name: a temporary name, the time and the digest of the device identifier.
TStringNomFitx Nombre_Documento() {
    TStringNomFitx documento = Temporal("json");
    DString id;
    GetDeviceId(id);
    uint8_t md5[17] = {};
    TMd5::Calcula(id.c_str(), id.strlen(), md5);
    char hex[40] = {};
    // Each call writes two digits and a terminator that the next call overwrites; the 16 bytes end
    // as 32 digits and one terminator, within the 40 of hex.
    for (int i = 0; i < 16; i++)
        std::snprintf(hex + 2 * i, 3, "%02X", md5[i]);
    TTemps ahora;
    ahora.Set_Ahora();
    char segs[32];
    std::snprintf(segs, sizeof segs, "%.1f", ahora.Segs1970());
    std::string nombre = documento.nom_fitx_ext();
    // rfind cuts off the temporary name's own extension: "tmp1.json" at 1700000000.5 becomes
    // "tmp1" + "1700000000.5" + the 32 digits + ".json". Tras_Subida later passes this name to the
    // public page.
    nombre = nombre.substr(0, nombre.rfind('.')) + segs + hex + ".json";
    documento.Set_nom_fitx_ext(nombre.c_str());
    return documento;
}

// After a successful upload: the usage report and the track's public page.
void Tras_Subida(TServiciosCompartirTrack& servicios, const TParamsCompartir& p, const std::string& nombre_documento) {
    // Without a reporter only the page is opened.
    if (TReportadorUsoBase* r = servicios.Reportador()) {
        std::unique_ptr<TJsonItem> o(TJsonItem::CreateObject());
        o->AddStringToObject("Provider", p.nombre_proveedor.c_str());
        std::string json;
        o->Print(json);
        r->Reporta("TrackUploaded", json.c_str());
    }
    DString nombre(nombre_documento.c_str());
    // Encoded before it is joined to the address, so that its characters cannot be read as part of
    // the query.
    nombre.Codifica_String_url(true, true);
    DString publica = GetUrlOrvanWeb(kUrlPublicaTrack);
    publica << "jname=";
    publica << nombre;
    servicios.Abre_Direccion(publica.c_str());
}

} // namespace

bool Comparte_Track(TServiciosCompartirTrack& servicios, TElementoGPS* elemento, const char* datos) {
    if (!elemento) return false;
    TRelojTierra reloj;
    auto* track = dynamic_cast<TTrack*>(const_cast<TElementoGPS*>(elemento->GetPersistentElem()));
    if (!track) return false;
    const TParamsCompartir p = Lee_Texto_Compartir(datos);
    // The login comes before any file work, so a refusal leaves no file saved, copied or
    // converted.
    if (!Autentica_Proveedor_Track(servicios, p.credenciales.c_str(), track, "")) return false;
    const std::vector<std::string> formatos = Formatos(p.formatos);

    TStringNomFitx fichero;
    bool aceptado = false;
    // Must run before the copy is made: it may save the track, and the copy is taken from the file
    // on disk.
    if (!Elige_Fichero(servicios, *track, p, formatos, fichero, aceptado)) return false;

    // Declared before cierre_copia and so destroyed after it: the copy track is closed before its
    // file is removed.
    TTemporales temporales;
    // The copy keeps the track's extension, so that it is opened as the same kind of file.
    const TStringNomFitx& copia = temporales.Anyade(Temporal(Extension(track->Nombre()).c_str()));
    if (copia.strlen() == 0 || !TFitxUtils::Copy_File(track->Nombre(), copia, true)) {
        Error(servicios, "Error copying the track file");
        return false;
    }
    Protege(copia);
    TTrack* copia_track = dynamic_cast<TTrack*>(servicios.Abre_Archivo(copia, "/norecent"));
    if (!copia_track) {
        Error(servicios, Texto("Menu", 426, {p.proveedor, p.formatos}));
        return false;
    }
    // Closes what was opened here on every way out.
    struct TCierre {
        // A null e disarms the guard, which is how the normal path below takes over the closing.
        TServiciosCompartirTrack& s;
        TElementoGPS* e;
        ~TCierre() {
            if (e) s.Cierra_Elemento(e);
        }
    } cierre_copia{servicios, copia_track};

    // When the file is accepted, fichero stays the user's own file; otherwise it becomes a
    // converted one that temporales removes.
    if (!aceptado && !Convierte_Copia(servicios, *copia_track, p, formatos, temporales, fichero)) return false;

    DString error;
    const TStringNomFitx* grafico = nullptr;
    const TStringNomFitx* mapa = nullptr;
    if (!Prepara_Graficos(servicios, *copia_track, temporales, grafico, mapa, error)) {
        Error(servicios, error.c_str());
        return false;
    }

    const TStringNomFitx documento = Nombre_Documento();
    // Registered before it is written, so a document left behind by a failed
    // Genera_Documento_Subida is removed too.
    temporales.Anyade(documento);
    const DString direccion = GetUrlOrvanWeb(kUrlSubidaTrack);
    // Login identifiers travel only over https (or to this machine).
    const bool con_cuenta = p.credenciales == kServicioCuenta;
    // Shares without a login are not held to this. The test stands before the document is
    // generated, so on a refusal the login is not written to disk either.
    if (con_cuenta && !Direccion_Admite_Credenciales(direccion.c_str())) {
        Error(servicios, "The upload service address is not secure: the login is not sent over it.");
        return false;
    }
    if (!Genera_Documento_Subida(*copia_track, documento, fichero, p.proveedor.c_str(), *grafico, *mapa,
                                 p.credenciales.c_str(), servicios.Cuenta(), error)) {
        Error(servicios, error.c_str());
        return false;
    }
    Protege(documento);

    TDatosEnvioTrack envio;
    envio.direccion = direccion;
    envio.fichero = documento.c_str();
    envio.nombre_campo = "nom_fitxer";
    const std::string progreso = Texto("Menu", 960, {fichero.nom_fitx_ext(), p.proveedor});
    DString error_envio;
    const bool enviado =
        ServiciosFachada().Ejecuta_Proceso_Lento(Envia_Fichero_Track, &envio, error_envio, progreso.c_str(), Titulo());
    const std::string nombre_documento = documento.nom_fitx_ext();
    // The temporary files go now; the copy track is closed.
    cierre_copia.e = nullptr;
    // The guard is disarmed just before, so the copy is closed only once, here, where the result
    // can be tested.
    const bool cerrada = servicios.Cierra_Elemento(copia_track);
    // A copy that cannot be closed makes the share fail even though the upload went through: there
    // is then no usage report and no public page. When both went wrong, the upload's error is the
    // one shown.
    if (!enviado || !cerrada) {
        Error(servicios, enviado ? "Error closing the track copy" : error_envio.c_str());
        return false;
    }
    Tras_Subida(servicios, p, nombre_documento);
    return true;
}
