// The download side of the remote-data client (remote_data.h): an item's files placed in the user's
// folders, zip archives unpacked, files opened in the viewer; cloud-storage files; the speed-camera data;
// the cloud upload.
//
// Download members of a result entry (one entry per file; entries share the item's "Id"):
//   "Url"  text     address of the file
//   "File" text     file name, optionally below sub-folders separated by "/"
//   "Type" text     "Map", "Track", "Route", "Wpts", "Radars", "POIs" pick the folder; anything else: Downloads
//   "Path" text     with an empty "Type": "/documents/Maps/", "/documents/Radars/", "/documents/Data/" + sub-folders
//   "Size" integer  expected bytes (negative, fractional or beyond 2^53: unknown)
//   "Optional", "DownloadOnce", "DisableAutoOpen"  flags (only the literal true sets them)
//   "msg"  text     shown after the download (never for a hidden provider)
// Every name from the server is a relative path below its folder: absolute paths, drive letters, "." and ".."
// parts and control bytes are refused, never resolved.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/zip_utils.h"
#include "graphics/image_url.h"
#include "model/dataset/file_kinds.h"
#include "model/interfaces/shell_services.h"
#include "model/interfaces/element_types.h"
#include "model/elements/element_lifetime.h"
#include "model/interfaces/system_numbers.h"
#include "online/cloud_storage.h"
#include "online/credentials.h"
#include "online/http_client.h"
#include "online/json_item.h"
#include "online/remote_elements.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "viewer/viewer.h"

namespace {

// The longest part of a path and the longest whole target accepted from the server.
constexpr size_t kMaxParte = 255;
// Both limits apply to the relative text from the server, before the local folder is put in front
// of it. After a known "Path" prefix, only the rest is measured.
constexpr size_t kMaxRuta = 4000;
// The largest size a JSON number holds exactly.
constexpr double kMaxTamanyo = 9007199254740992.0; // 2^53
// FileKindByExtension's hint that prefers neither tracks nor waypoints.
constexpr int kSinPreferencia = -1;

// Pairs a "Type" value with the folder macro it selects. The value must match exactly, upper and
// lower case included.
struct TTipoCarpeta {
    const char* tipo;
    const char* macro;
};
constexpr TTipoCarpeta kCarpetasTipo[] = {
    {"Map", "$(OrvandalMaps)"},  {"Track", "$(OrvandalTracks)"},          {"Route", "$(OrvandalRoutes)"},
    {"Wpts", "$(OrvandalWpts)"}, {"Radars", "$(OrvandalRadarsDownload)"}, {"POIs", "$(OrvandalPOIs)"},
};
constexpr const char* kMacroDescargas = "$(OrvandalDownloads)";
// GetFilePath recognises the speed-camera folder by comparing its macro with this text, so the
// "Radars" row of the table above must hold exactly the same one.
constexpr const char* kMacroRadaresDescarga = "$(OrvandalRadarsDownload)";
// The final slash belongs to the match. What follows a prefix is therefore already a relative
// path: "/documents/Maps/Spain/a.map" leaves "Spain/a.map".
constexpr const char* kPrefijoMapas = "/documents/Maps/";
constexpr const char* kPrefijoRadares = "/documents/Radars/";
constexpr const char* kPrefijoDatos = "/documents/Data/";

// Kinds of file that are opened after a download (FileKindByExtension).
bool SeAbre(int tipo) {
    // Photos are not in this set; the cloud-storage download adds OBJ_FOTO to it for itself.
    return tipo == OBJ_TRACK || tipo == OBJ_LISTA_BALIZAS || tipo == OBJ_RELIEVE || tipo == OBJ_MAPA ||
           tipo == OBJ_ESPACIO_TRABAJO || tipo == OBJ_FICHERO_GPX;
}

// The kind of a file by its extension alone, no kind preferred (a ".txt" is a text, not a track log).
int TipoFichero(const TStringNomFitx& f) {
    return FileKindByExtension(f, -1, kSinPreferencia, true);
}

// Gives "" for a null object and for a missing or non-text member, so callers can compare,
// dereference or append the result without testing for null.
const char* TextoRemoteDownloads(const TJsonItem* o, const char* nombre) {
    const char* t = o ? o->GetString(nombre) : nullptr;
    return t ? t : "";
}

bool EsRemoteDownloads(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// Returns -1 for an unknown size. That value never lets DownloadFile skip an optional file and
// never counts as a match for "DownloadOnce". A "Size" of 2048 gives 2048; 12.5 and -3 both give
// -1.
int64_t Tamanyo(const TJsonItem* r) {
    const TJsonItem* s = r->GetObjectItem("Size");
    if (!s || s->Tipo() != TJsonItem::kNumber) return -1;
    const double v = s->ValorDouble();
    // The range is tested before the cast because converting a double that does not fit into
    // int64_t is undefined behaviour.
    if (!std::isfinite(v) || v < 0 || v > kMaxTamanyo || v != std::floor(v)) return -1;
    return int64_t(v);
}

// The folder a macro stands for, with a final separator; false when it is not set.
bool Resuelve(const char* macro, TStringNomFitx& carpeta) {
    // A macro counts as not set in three cases: the expansion fails, it gives an empty text, or it
    // gives the macro back unchanged. The argument is overwritten even when the result is false.
    carpeta = macro;
    if (!Config().Decodifica_MacrosOrvandal(carpeta) || carpeta.strlen() == 0 || carpeta == TStringNomFitx(macro))
        return false;
    carpeta.Set_Final_Slash();
    return true;
}

// Appends the sub-folders (a relative path, already checked) to the folder.
void AnyadeSubcarpetas(TStringNomFitx& carpeta, const DString& sub) {
    // Without sub-folders the folder is left exactly as it came. Otherwise "/u/Tracks/" with
    // "alps\day1" becomes "/u/Tracks/alps/day1/", whichever separator the server used.
    if (sub.IsEmpty()) return;
    std::string s(sub.c_str());
    for (char& c : s)
        if (c == '\\') c = '/';
    carpeta.Set_Final_Slash();
    carpeta << s.c_str();
    carpeta.Set_Final_Slash();
}

// The text before the last separator ("a/b/c.gpx" -> "a/b"), and the last part.
void Separa(const char* texto, DString& carpeta, DString& nombre) {
    // The text must not belong to the output carpeta, which is assigned while ultimo still points
    // into the text. A text ending in a separator, such as "a/b/", gives an empty name, which
    // DownloadFile refuses.
    const char* ultimo = nullptr;
    for (const char* p = texto; *p; ++p)
        if (*p == '/' || *p == '\\') ultimo = p;
    if (!ultimo) {
        carpeta = "";
        nombre = texto;
        return;
    }
    carpeta = std::string(texto, size_t(ultimo - texto)).c_str();
    nombre = ultimo + 1;
}

} // namespace

// Checks the path in one pass, part by part, and changes nothing. An empty text is accepted, so a
// caller that needs a file name must test for that itself, as DownloadFile does.
bool RutaRelativaSegura(const char* ruta) {
    if (!ruta) return false;
    const size_t n = std::strlen(ruta);
    if (n > kMaxRuta) return false;
    if (n > 0 && (ruta[0] == '/' || ruta[0] == '\\')) return false;
    size_t inicio = 0;
    // The loop runs one step past the last character so that the final part is closed by the same
    // code as the others. In "a/bc", i = 1 closes "a" and i = 4 closes "bc".
    for (size_t i = 0; i <= n; ++i) {
        // The byte is taken as unsigned; with a signed char, the bytes of a UTF-8 name above 0x7F
        // would be negative and be refused as control bytes.
        const unsigned char c = i < n ? static_cast<unsigned char>(ruta[i]) : 0;
        if (i < n && (c < 0x20 || c == 0x7F || c == ':')) return false; // control bytes, drives, streams
        if (i == n || c == '/' || c == '\\') {
            const size_t largo = i - inicio;
            if (largo > kMaxParte) return false;
            // Only parts that are exactly "." or ".." are refused. Names that merely begin with a
            // dot, such as ".gpx" or "...", pass.
            if (largo == 1 && ruta[inicio] == '.') return false;
            if (largo == 2 && ruta[inicio] == '.' && ruta[inicio + 1] == '.') return false;
            // An empty part is refused only when a separator closes it, so "a//b" fails while "a/"
            // passes with an empty last part.
            if (largo == 0 && i < n) return false; // "a//b"
            inicio = i + 1;
        }
    }
    return true;
}

// ---- Target folders ------------------------------------------------------------------------------------

bool TDownloadRemoteData::GetFilePath(const char* file, const char* type, TStringNomFitx& folder, const char* path,
                                      DString& error) {
    // Works out the folder only: it neither creates it nor appends the file name, and DownloadFile
    // does both afterwards. "Path" counts only while "Type" is empty; with both given, "Type"
    // decides.
    file = file ? file : "";
    type = type ? type : "";
    path = path ? path : "";
    DString sub, nombre;
    if (!*type && *path) {
        DString texto(path);
        // Path and file are joined before the prefix is looked for, so a path needs its own final
        // slash. "/documents/Maps/Spain/" with "a.map" gives the sub-folder "Spain"; without that
        // slash the last part would merge into the file name and be lost as a folder.
        texto << file;
        struct {
            const char* prefijo;
            int cual;
        } const kPrefijos[] = {{kPrefijoMapas, 0}, {kPrefijoRadares, 1}, {kPrefijoDatos, 2}};
        int cual = -1;
        DString resto;
        for (const auto& p : kPrefijos) {
            if (texto.StartsWith(p.prefijo)) {
                cual = p.cual;
                resto = texto.c_str() + std::strlen(p.prefijo);
                break;
            }
        }
        // In this case the sub-folders named in the path or the file are not added. The file is
        // still checked, because DownloadFile takes its last part as the local name.
        if (cual < 0) {
            // No known prefix: the downloads folder itself.
            if (!RutaRelativaSegura(file)) {
                error = kErrNombreRechazado;
                error << file;
                return false;
            }
            if (!Resuelve(kMacroDescargas, folder)) {
                error = "No downloads folder is set";
                return false;
            }
            return true;
        }
        // The rest is checked, not the whole text: the known prefixes begin with "/", which
        // RutaRelativaSegura refuses as an absolute path.
        if (!RutaRelativaSegura(resto.c_str())) {
            error = kErrNombreRechazado;
            error << texto;
            return false;
        }
        // Only the sub-folders are used here. DownloadFile splits the "File" text again to get the
        // name.
        Separa(resto.c_str(), sub, nombre);
        DString base = cual == 0   ? Config().MapsListEntryText(false)
                       : cual == 1 ? Config().SpeedCams.d_str()
                                   : Config().ListEntryText(false);
        if (base.IsEmpty()) {
            error = "No folder is set for ";
            error << path;
            return false;
        }
        folder = base.c_str();
        Config().Decodifica_MacrosOrvandal(folder);
        folder.Set_Final_Slash();
        AnyadeSubcarpetas(folder, sub);
        return true;
    }
    if (!RutaRelativaSegura(file)) {
        error = kErrNombreRechazado;
        error << file;
        return false;
    }
    Separa(file, sub, nombre);
    // An unknown or empty type keeps this default, since no row of the table replaces it.
    const char* macro = kMacroDescargas;
    for (const TTipoCarpeta& t : kCarpetasTipo)
        if (EsRemoteDownloads(type, t.tipo)) macro = t.macro;
    // Comparing through string_view compares the characters; two const char* would compare
    // addresses. While a staging folder is set, the macro is not resolved at all, so UpdateRadars
    // can fill a separate folder and leave the configured one alone.
    if (std::string_view(macro) == kMacroRadaresDescarga && !carpeta_radares_.IsEmpty()) {
        folder = carpeta_radares_.c_str();
        folder.Set_Final_Slash();
    } else if (!Resuelve(macro, folder)) {
        error = "No folder is set for ";
        error << macro;
        return false;
    }
    AnyadeSubcarpetas(folder, sub);
    return true;
}

// ---- One file --------------------------------------------------------------------------------------------

bool TDownloadRemoteData::DownloadFile(const char* url, DString& file, const char* type, const char* path,
                                       bool optional, int64_t size, DString& error, TMonitorProc* monitor) {
    // The parameter file goes in as the server's name and comes out as the full local path. False
    // with an empty error text is not a failure but "nothing fetched": an optional file already
    // has the expected size, or the entry has no name or no address.
    error.Vacia();
    if (file.IsEmpty() || !url || !*url) return false;
    TStringNomFitx carpeta;
    if (!GetFilePath(file.c_str(), type, carpeta, path, error)) return false;
    DString sub, nombre;
    Separa(file.c_str(), sub, nombre);
    if (nombre.IsEmpty() || !RutaRelativaSegura(nombre.c_str())) {
        error = kErrNombreRechazado;
        error << file;
        return false;
    }
    TStringNomFitx destino;
    destino.Set_Path_y_Fitx(carpeta.c_str(), nombre.c_str());
    // Set before the size test and the transfer, so the caller has the local path even when either
    // of them ends the call.
    file = destino.c_str();
    // Only the size is compared, not the content. An optional entry of 2048 bytes is left alone if
    // the file on disk has 2048 bytes; an unknown size (-1) always downloads, and so does an "imp"
    // file.
    if (optional && size >= 0 && orvan_platform::FileSizeOf(destino.c_str()) == size && !destino.es_extension("imp"))
        return false;
    if (!orvan_platform::MakeFolders(carpeta.c_str())) {
        error = "Error creating folder ";
        error << carpeta.c_str();
        return false;
    }
    TDownloadData registro;
    registro.url = url;
    // The answer lands beside the target under a fresh name of its own, made exclusively (the transfer
    // itself writes into that name + ".part" first).
    std::string temporal;
    orvan_platform::RemoveStaleTempsBeside(destino.c_str());
    if (!orvan_platform::CreateTempBeside(destino.c_str(), false, temporal)) {
        error = "Error creating file ";
        error << destino.c_str();
        return false;
    }
    registro.file = temporal.c_str();
    registro.displayName = destino.c_str();
    const DString parcial = DString(registro.file.c_str()) << ".part";
    // Until this transfer succeeds, the target has not been touched; the steps that change it come
    // only after this block.
    if (!GetResponse(registro, error, false, monitor)) {
        // Whatever came stays out of the user's folder; the old file is untouched.
        orvan_platform::RemoveFile(registro.file.c_str());
        orvan_platform::RemoveFile(parcial.c_str());
        // The text must not stay empty, because DownloadFilesFromProvider reads false without a
        // text on an optional entry as a file already in place.
        if (error.IsEmpty()) error = "Download failed";
        return false;
    }
    // The read-only mark is removed only once the new content is complete, so a failed transfer
    // leaves the old file's attributes as they were too.
    if (orvan_platform::IsRegularFile(destino.c_str())) orvan_platform::ClearReadOnly(destino.c_str());
    if (!orvan_platform::ReplaceFile(registro.file.c_str(), destino.c_str())) {
        orvan_platform::RemoveFile(registro.file.c_str());
        error = "Error renaming file ";
        error << destino.c_str();
        return false;
    }
    return true;
}

// ---- An item's files -------------------------------------------------------------------------------------

// What the slow process of DownloadFiles works on.
struct TTrabajoDescarga {
    // The job lives on the stack of DownloadFiles and owns neither the client nor the element. The
    // slow process must have ended before that function goes on to read ficheros.
    TDownloadRemoteData* cliente = nullptr;
    DString proveedor;
    DString id;
    TElementoGPS* elemento = nullptr;
    VectorS<TStringNomFitx> ficheros;
};

// The job pointer must be a TTrabajoDescarga; the cast does not check it.
bool TDownloadRemoteData::CallbackDownloadFilesFromProvider(void* job, DString& error, TMonitorProc* monitor) {
    auto* t = static_cast<TTrabajoDescarga*>(job);
    return t->cliente->DownloadFilesFromProvider(t->id.c_str(), t->ficheros, monitor, error);
}

bool TDownloadRemoteData::DownloadFilesFromProvider(const char* id, VectorS<TStringNomFitx>& files,
                                                    TMonitorProc* monitor, DString& error) {
    // Uses the results tree of the last data answer, so the item must have been listed before. One
    // entry in place is enough for success; files collects what is to be opened, and the caller
    // opens it.
    const TJsonItem* res = Miembro_Resultados();
    bool alguno = false;
    // Every entry of the item (an item may have several); the array walked member by member.
    for (const TJsonItem* r = res && res->Tipo() == TJsonItem::kArray ? res->Hijo() : nullptr; r; r = r->Siguiente()) {
        // A stop is looked for between entries. Files already placed stay, and if there is at
        // least one, the call still returns true and the cancel text is cleared at the end.
        if (TMonitorProc::HayStop(monitor)) {
            error = "Operation canceled";
            break;
        }
        if (!EsRemoteDownloads(TextoRemoteDownloads(r, "Id"), id)) continue;
        const char* url = TextoRemoteDownloads(r, "Url");
        DString fichero(TextoRemoteDownloads(r, "File"));
        const char* tipo = TextoRemoteDownloads(r, "Type");
        const char* ruta = TextoRemoteDownloads(r, "Path");
        const int64_t tamanyo = Tamanyo(r);
        const bool opcional = r->GetBool("Optional");
        const bool sin_abrir = r->GetBool("DisableAutoOpen");
        // With an expected 5000 bytes, a file of 5000 is kept, one of 4800 is logged and fetched
        // again, and a missing one is fetched without a log line.
        if (r->GetBool("DownloadOnce") && !fichero.IsEmpty()) {
            TStringNomFitx carpeta;
            DString e;
            // A refusal is dropped here on purpose of order only: DownloadFile below runs the same
            // check and reports the error.
            if (GetFilePath(fichero.c_str(), tipo, carpeta, ruta, e)) {
                DString sub, nombre;
                Separa(fichero.c_str(), sub, nombre);
                TStringNomFitx destino;
                destino.Set_Path_y_Fitx(carpeta.c_str(), nombre.c_str());
                const int64_t actual = orvan_platform::FileSizeOf(destino.c_str());
                // The test for actual >= 0 is needed because a missing file and an unknown size
                // can both be negative, and equal values would then pass for a file in place.
                if (actual >= 0 && actual == tamanyo) {
                    alguno = true; // already in place
                    continue;
                }
                if (actual >= 0) {
                    DString linea("DownloadOnce: size differs ");
                    linea << destino.c_str() << " " << (long long)actual << " " << (long long)tamanyo;
                    RegistraComun(linea, true);
                }
            }
        }
        DString e;
        if (!DownloadFile(url, fichero, tipo, ruta, opcional, tamanyo, e, monitor)) {
            if (e.IsEmpty() && opcional) {
                alguno = true; // an optional file of the expected size stays as it is
            } else if (!e.IsEmpty()) {
                // A later error replaces an earlier one, and it reaches the caller only if no
                // entry succeeded.
                error = e;
            }
            continue;
        }
        alguno = true;
        const TStringNomFitx destino(fichero.c_str());
        // An archive is unpacked into the folder where it was placed and is deleted only after a
        // complete extraction. If that fails, the archive stays, the reason goes to the log, and
        // the entry still counts as downloaded.
        if (destino.es_extension("zip")) {
            VectorS<TStringNomFitx> extraidos;
            const TStringNomFitx carpeta = destino.Obten_Carpeta();
            DString ez;
            if (Desenzipa_Todo(destino, carpeta, ez, monitor, &extraidos)) {
                orvan_platform::RemoveFile(destino.c_str());
            } else {
                DString linea("Remote data: zip not extracted ");
                linea << destino.c_str() << ": " << ez;
                RegistraComun(linea, true);
            }
            for (int k = 0; !sin_abrir && k < extraidos.Count(); ++k) {
                const TStringNomFitx* f = extraidos[k];
                if (f && SeAbre(TipoFichero(*f))) files.Inserta(f);
            }
        } else if (!sin_abrir && SeAbre(TipoFichero(destino))) {
            files.Inserta(&destino);
        }
    }
    // One success hides the errors of the item's other entries.
    if (alguno) error.Vacia();
    return alguno;
}

bool TDownloadRemoteData::DownloadFiles(const char* provider, const char* id, DString& error, TElementoGPS* element) {
    // For a normal provider the id is looked up in the current results tree; for the cloud storage
    // it is the remote path of the file.
    bool extra = false;
    if (!GetProviderType(provider, extra, error)) return false;
    bool ok;
    if (extra) {
        ok = DownloadFilesFromExtraProvider(provider, id, error);
    } else {
        TTrabajoDescarga trabajo;
        trabajo.cliente = this;
        trabajo.proveedor = provider;
        trabajo.id = id;
        trabajo.elemento = element;
        ok = ServiciosFachada().Ejecuta_Proceso_Lento(&CallbackDownloadFilesFromProvider, &trabajo, error,
                                                      IdiomaGPS().menu[218].c_str(), IdiomaGPS().gps[1].c_str());
        // Runs whether or not the download succeeded, and before the files are opened.
        ShowDownloadMessageIfAny(provider, id);
        if (ok) Visor_OpenDowloadedData(trabajo.ficheros, element);
    }
    if (ok) {
        DString nombre, e;
        if (!GetProviderName(provider, nombre, e) || nombre.IsEmpty()) nombre = provider;
        // Built as JSON, so a name with quotes or backslashes stays one text.
        TJsonItem* objeto = TJsonItem::CreateObject();
        objeto->AddStringToObject("Provider", nombre.c_str());
        std::string texto;
        objeto->Print(texto);
        delete objeto;
        ServiciosVisorRemoto().ReportaUso(visor_, "RemoteFileDownloaded", texto.c_str());
    }
    return ok;
}

void TDownloadRemoteData::Visor_OpenDowloadedData(const VectorS<TStringNomFitx>& files, TElementoGPS* element) {
    if (!visor_ || files.Count() == 0) return;
    TServiciosVisorRemoto& s = ServiciosVisorRemoto();
    // The link is made only for a single file with a known element. Several files, or one file
    // without an element, are opened unlinked below.
    if (files.Count() == 1 && element) {
        TElementoGPS* abierto = s.AbreYVincula(*visor_, files[0]->c_str(), element, "/OpenView");
        if (abierto) {
            TTablaLinksElemGPS::Linka(element, abierto);
            // A TRemoteElement also keeps the opened element in its own field, besides the entry
            // in the link table.
            if (auto* r = dynamic_cast<TRemoteElement*>(element)) r->linked = abierto;
        }
        return;
    }
    VectorS<DString> lista;
    for (int i = 0; i < files.Count(); ++i) {
        const DString f(files[i]->c_str());
        lista.Inserta(&f);
    }
    s.AbreArchivos(*visor_, lista);
}

void TDownloadRemoteData::ShowDownloadMessageIfAny(const char* provider, const char* id) {
    // A provider that is not in the list does not count as hidden, so its messages are shown.
    const TJsonItem* p = BuscaProveedor(provider);
    if (p && p->GetBool("Hidden")) return;
    if (!visor_) return;
    const TJsonItem* res = Miembro_Resultados();
    for (const TJsonItem* r = res && res->Tipo() == TJsonItem::kArray ? res->Hijo() : nullptr; r; r = r->Siguiente()) {
        // Each matching entry shows its own box: an item of three entries, two of them with a
        // "msg", shows two.
        if (EsRemoteDownloads(TextoRemoteDownloads(r, "Id"), id) && *TextoRemoteDownloads(r, "msg"))
            ServiciosVisorRemoto().Mensaje(*visor_, TextoRemoteDownloads(r, "msg"), IdiomaGPS().gps[1].c_str());
    }
}

// ---- Cloud storage ---------------------------------------------------------------------------------------

bool TDownloadRemoteData::DownloadFilesFromExtraProvider(const char* provider, const char* path, DString& error) {
    if (!EsRemoteDownloads(provider, kIdNube) || !visor_ || !visor_->cliente_nube) return false;
    // Only the last part of the remote path is used locally; its folders are not rebuilt.
    // "/trips/alps.gpx" is saved as "alps.gpx" directly in the tracks folder.
    const TStringNomFitx remoto(path ? path : "");
    const char* nombre = remoto.nom_fitx_ext();
    if (!nombre || !*nombre || !RutaRelativaSegura(nombre)) {
        error = kErrNombreRechazado;
        error << (path ? path : "");
        return false;
    }
    // The kind is taken from the name before the transfer, because it selects the target folder.
    const int tipo = TipoFichero(TStringNomFitx(nombre));
    const char* macro = kMacroDescargas;
    if (tipo == OBJ_TRACK || tipo == OBJ_FICHERO_GPX)
        macro = "$(OrvandalTracks)";
    else if (tipo == OBJ_RUTA)
        macro = "$(OrvandalRoutes)";
    else if (tipo == OBJ_LISTA_BALIZAS)
        macro = "$(OrvandalWpts)";
    else if (tipo == OBJ_RELIEVE || tipo == OBJ_MAPA || tipo == OBJ_ESPACIO_TRABAJO)
        macro = "$(OrvandalMaps)";
    TStringNomFitx carpeta;
    if (!Resuelve(macro, carpeta) || !orvan_platform::MakeFolders(carpeta.c_str())) {
        error = "No folder is set for ";
        error << macro;
        return false;
    }
    TStringNomFitx destino;
    destino.Set_Path_y_Fitx(carpeta.c_str(), nombre);
    if (!visor_->cliente_nube->DownloadFile(path, destino, error)) return false;
    if (SeAbre(tipo) || tipo == OBJ_FOTO) {
        ServiciosVisorRemoto().AbreArchivo(*visor_, destino.c_str());
        return true;
    }
    // The file has been saved by now and stays in its folder; false with this text reports a kind
    // that is not opened.
    error = kErrTipoNube;
    return false;
}

DString TextoComandaSubida(const char* file) {
    DString t(" /command=");
    t << COMANDA_SUBIR_A_NUBE << " /fitx=" << (file ? file : "") << "!@";
    return t;
}

bool DropBoxUploadFile(TDropBoxClient* client, const char* file, const char* remoteFolder, DString& error) {
    // Makes at most two attempts: one with the present session and, only if the client then asks
    // for a login, a second after a successful one. Other failures are returned at once.
    if (!client) return false;
    DString carpeta(remoteFolder ? remoteFolder : "");
    if (carpeta.IsEmpty()) carpeta = Config().DropBoxPath.d_str();
    const TStringNomFitx fichero(file ? file : "");
    const bool ok = client->UploadFile(fichero.nom_fitx_ext(), fichero, carpeta.c_str(), error);
    if (ok || !client->NeedsLogin()) return ok;
    Credentials cred(TDownloadRemoteData::kIdNube, client->visor);
    DString e;
    if (!cred.ServiceAuth(TextoComandaSubida(file).c_str(), nullptr, false, false, e)) {
        error = e;
        return false;
    }
    // Clears the text of the first attempt so that it cannot remain beside a successful second
    // one.
    error.Vacia();
    return client->UploadFile(fichero.nom_fitx_ext(), fichero, carpeta.c_str(), error);
}

// ---- Speed cameras ---------------------------------------------------------------------------------------

bool TDownloadRemoteData::DownloadRadars() {
    // Does not request the provider list, which must have been loaded earlier.
    if (!providers_) return false;
    const TJsonItem* lista = Miembro_Proveedores();
    const int n = lista ? lista->GetArraySize() : 0;
    bool alguno = false;
    for (int i = 0; i < n; ++i) {
        const TJsonItem* p = lista->GetArrayItem(i);
        DString id(TextoRemoteDownloads(p, "Id"));
        DString mayus(id);
        mayus.A_Mayusculas();
        // The id matches in upper or lower case, so "Radars" and "radars" both count, but a
        // provider that is not hidden is passed over.
        if (!(mayus == "RADARS") || !p->GetBool("Hidden")) continue;
        TVectorElementosGPS items(10, 10, true);
        bool flag = false;
        DString error;
        // This call makes the provider's answer the current results tree, which DownloadFiles
        // searches below. The items must be downloaded before the next provider is asked, as its
        // answer takes the place of this one.
        if (!GetDataFromProvider(id.c_str(), "", items, flag, error, nullptr, nullptr)) continue;
        for (int k = 0; k < items.Count(); ++k) {
            auto* item = dynamic_cast<TListElement*>(items[k]);
            // Folders and notifications are skipped; for an item, texto1 is the id handed to
            // DownloadFiles.
            if (!item || item->tipo_lista != kItem) continue;
            DString e;
            if (DownloadFiles(id.c_str(), item->texto1.c_str(), e, nullptr)) alguno = true;
        }
    }
    return alguno;
}

namespace {

DString SinFinal(const char* carpeta) {
    std::string s(carpeta ? carpeta : "");
    // Without the final separators, "/data/radars/" plus ".download" names the neighbour
    // "/data/radars.download" and not a child of the folder. A lone "/" is kept, and UpdateRadars
    // refuses it by its length.
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\'))
        s.pop_back();
    return DString(s.c_str());
}

// Whether a lies inside b or is b ("/a/b" inside "/a").
bool Dentro(const DString& a, const DString& b) {
    // An empty folder would give the prefix "/" below and so seem to contain every absolute path.
    if (b.IsEmpty()) return false;
    if (a == b.c_str()) return true;
    DString prefijo(b);
    // The added slash keeps "/a/bc" from counting as inside "/a/b". The comparison is on the text
    // alone.
    prefijo << "/";
    return a.StartsWith(prefijo.c_str());
}

} // namespace

bool TRemoteData::UpdateRadars(DString& error) {
    // Downloads into a neighbouring folder and swaps it in by renaming, so the present data stays
    // in use until a new set has arrived.
    TStringNomFitx r(kMacroRadaresDescarga);
    if (!Config().Decodifica_MacrosOrvandal(r) || r == TStringNomFitx(kMacroRadaresDescarga)) {
        error = "No speed-camera folder is set";
        return false;
    }
    const DString carpeta = SinFinal(r.c_str());
    // The folder is replaced as a whole: it must not be, nor hold, a data or maps root.
    TConfig& c = Config();
    const DString raices[] = {SinFinal(c.MacroFolder(1).c_str()), SinFinal(c.MacroFolder(2).c_str()),
                              SinFinal(c.MacroFolder(11).c_str()), SinFinal(c.ListEntryText(false).c_str()),
                              SinFinal(c.MapsListEntryText(false).c_str())};
    bool peligro = carpeta.strlen() <= 1 || !TStringNomFitx(carpeta.c_str()).Path_Absoluto();
    // The test goes one way only: a root inside the speed-camera folder is refused, while a
    // speed-camera folder inside a root is allowed. With the root "/data", the folder
    // "/data/radars" passes and "/data" does not.
    for (const DString& raiz : raices)
        if (Dentro(raiz, carpeta)) peligro = true;
    if (peligro) {
        error = "The speed-camera folder is a data or maps folder and is not replaced: ";
        error << carpeta;
        return false;
    }
    DString nueva(carpeta), vieja(carpeta);
    nueva << ".download";
    vieja << ".old";
    // Clears what an interrupted run may have left, so old files do not mix with the new set.
    orvan_platform::RemoveFolderTree(nueva.c_str());
    if (!orvan_platform::MakeFolders(nueva.c_str())) {
        error = "Error creating folder ";
        error << nueva;
        return false;
    }
    client.SetCarpetaRadares(nueva.c_str());
    const bool ok = client.DownloadRadars();
    // Reset before the result is looked at, so that no way out leaves later downloads going to the
    // staging folder.
    client.SetCarpetaRadares(nullptr);
    if (!ok) {
        // The old data stays as it was.
        orvan_platform::RemoveFolderTree(nueva.c_str());
        error = "No speed-camera data was downloaded";
        return false;
    }
    // A leftover ".old" folder with files in it would make the rename below fail.
    orvan_platform::RemoveFolderTree(vieja.c_str());
    // On a first run there is no folder to move aside, and so none to put back or delete later.
    const bool habia = orvan_platform::IsDirectory(carpeta.c_str());
    if (habia && std::rename(carpeta.c_str(), vieja.c_str()) != 0) {
        orvan_platform::RemoveFolderTree(nueva.c_str());
        error = "Error renaming file ";
        error << carpeta;
        return false;
    }
    if (std::rename(nueva.c_str(), carpeta.c_str()) != 0) {
        // The new folder could not take its place, so the old one gets its name back before the
        // staged copy is removed.
        if (habia) std::rename(vieja.c_str(), carpeta.c_str());
        orvan_platform::RemoveFolderTree(nueva.c_str());
        error = "Error renaming file ";
        error << nueva;
        return false;
    }
    // The old data is deleted last, once the new folder carries the final name.
    if (habia) orvan_platform::RemoveFolderTree(vieja.c_str());
    return true;
}
