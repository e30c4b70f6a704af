// Listings of the folder and file managers: which folders are scanned and which entries become nodes, the month
// groups of folders with many dated files, when a listing is stale, and the summary of each track file read as a
// job on the shared job thread. The data tree calls Obten_Hijos (through ObtenHijos_Adv) from the thread that
// asks for children; summary completions come back on the UI thread.
//
// A summary job shares a TTokenResumen with its node: the job reads into its own record and never touches the
// node; its completion, on the UI thread, looks the node up through the token, which the node's destructor
// empties. So a node deleted while its job runs, or after it finished and before the completion ran, is never
// touched again.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/folder_iterator.h"
#include "base/program_log.h"
#include "base/threads_jobs.h"
#include "model/elements/element_lifetime.h"
#include "model/interfaces/element_types.h"
#include "model/dataset/file_kinds.h"
#include "model/dataset/folder_managers.h"
#include "settings/config.h"

namespace {

constexpr double kLimiteGeneracionSeg = 1.0;     // a listing whose generation changed is rebuilt after this
constexpr double kLimiteListadoSeg = 31536000.0; // any listing is rebuilt after a year
constexpr int kMinimoFicherosAgrupar = 10;       // more files than this in one folder are grouped by month
constexpr int kProfundidadMaximaGrupos = 2;      // groups go down to days
constexpr int kAnyoMinimo = 1900;
constexpr int kAnyoMaximo = 2100;
constexpr int kWarningResumen = 66002;
constexpr int kSegundoTipoRadares = 71;        // the speed-camera listing
constexpr int32_t kModificadoReordena = 0xa00; // data-modified flags: the parent's order must be rebuilt
constexpr int32_t kModificadoNodo = 0x400;     // data-modified flags: the node changed
constexpr int32_t kBloqueBusqueda = 65536;     // bytes read at a time when searching a file's text

std::atomic<int> g_generacion{0};
std::atomic<TLectorResumenTrack> g_lector{nullptr};
std::atomic<TContieneTipoFichero> g_contiene{nullptr};
std::atomic<double (*)()> g_reloj{nullptr};

double Ahora() {
    if (auto r = g_reloj.load()) return r();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Whether the file's bytes hold the text, read a block at a time.
bool FicheroContieneTexto(const TStringNomFitx& fichero, const char* buscado) {
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kBinario)) return false;
    const size_t largo = std::strlen(buscado);
    std::string ventana;
    std::vector<char> bloque(kBloqueBusqueda);
    for (;;) {
        int32_t leidos = 0;
        f.LeeTokenBin(bloque.data(), kBloqueBusqueda, nullptr, 0, &leidos);
        if (leidos <= 0) return false;
        ventana.append(bloque.data(), static_cast<size_t>(leidos));
        if (ventana.find(buscado) != std::string::npos) return true;
        // Keep the tail that may hold the start of the text.
        if (ventana.size() > largo) ventana.erase(0, ventana.size() - largo);
        if (leidos < kBloqueBusqueda) return false;
    }
}

// The plain-text search used until the exchange-format code registers its own.
bool ContieneTipo(const TStringNomFitx& fichero, int tipo) {
    if (auto f = g_contiene.load()) return f(fichero, tipo);
    const bool kml = fichero.es_extension("KML");
    if (fichero.es_extension("GPX")) {
        if (tipo == OBJ_TRACK) return FicheroContieneTexto(fichero, "<trk");
        if (tipo == OBJ_RUTA) return FicheroContieneTexto(fichero, "<rte");
        if (tipo == OBJ_LISTA_BALIZAS) return FicheroContieneTexto(fichero, "<wpt");
        return false;
    }
    if (kml) {
        if (tipo == OBJ_TRACK) return FicheroContieneTexto(fichero, "<LineString>");
        if (tipo == OBJ_LISTA_BALIZAS) return FicheroContieneTexto(fichero, "<Point>");
    }
    return false;
}

// A setting's folder as a path, for comparing with listed entries (relative settings lie in the data root).
TStringNomFitx Carpeta(TstringConfig& ajuste) {
    return TStringNomFitx(TConfig::ResolveDataRootFolder(ajuste.d_str()).c_str());
}

bool EsCarpetaAjuste(const TStringNomFitx& ruta, TstringConfig& ajuste) {
    DString v = ajuste.d_str();
    return v.strlen() > 0 && ruta == Carpeta(ajuste);
}

// The job of one summary: the node's path is copied in, the result waits here for the completion.
class TTrabajoResumen : public TThreadPost {
public:
    std::shared_ptr<TTokenResumen> token;
    TStringNomFitx fichero;
    TResultadoResumen resultado;
    DString error;
    bool ok = false;
};

} // namespace

TLectorResumenTrack SetLectorResumenTrack(TLectorResumenTrack lector) {
    return g_lector.exchange(lector);
}

void SetContieneTipoFichero(TContieneTipoFichero funcion) {
    g_contiene = funcion;
}

TContieneTipoFichero ContieneTipoFichero() {
    return g_contiene.load();
}

int GeneracionListados() {
    return g_generacion.load();
}

void IncrementaGeneracionListados() {
    ++g_generacion;
}

void SetRelojListados(double (*reloj)()) {
    g_reloj = reloj;
}

// ---- Children for the data tree ----------------------------------------------------------------------------

int TManagerFiles::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    const bool arbol = params ? params->bytes[6] : true;
    return Obten_Hijos(hijos, arbol, params ? params->monitor : nullptr);
}

int TManagerFiles::Obten_Hijos(TVectorElementosGPS& lista, bool arbol, TMonitorProc* monitor) {
    if (listado && tipo_nodo != kGrupoFecha && !listado_remoto) {
        const double edad = Ahora() - ultimo_listado;
        double limite = kLimiteListadoSeg;
        // The new generation is taken when the listing is rebuilt (Lista_Ficheros), not when it is first seen:
        // a change seen less than a second after a listing must still rebuild it on a later query.
        if (generacion_vista != GeneracionListados()) limite = kLimiteGeneracionSeg;
        if (edad > limite) {
            listado = false;
            TCriticalSectionZVKEntra guard(&cerrojo_);
            hijos_.Vacia(true);
        }
    }
    if (!listado) Lista_Ficheros(monitor);

    TElementoGPS* datos = GetMain();
    const bool quita_cargados = main_ && main_->link_loaded && datos && datos != this;
    TCriticalSectionZVKEntra guard(&cerrojo_);
    for (int i = 0; i < hijos_.Count(); ++i) {
        TManagerFiles* h = hijos_[i];
        if (quita_cargados && h->tipo_nodo == kFichero && datos->Busca_Elemento_GPS_nom(h->Nombre())) continue;
        if (h->tipo_nodo != kFichero && !arbol) {
            h->Obten_Hijos(lista, false, nullptr);
            continue;
        }
        if ((!main_ || main_->AceptaFichero(h->Nombre())) && !h->excluido) lista.Inserta(h);
    }
    return lista.Count();
}

void TManagerFiles::Lista_Ficheros(TMonitorProc* monitor) {
    if (listado) return;
    {
        // The nodes of the last listing wait here to be reused; date groups are undone so that the files
        // inside them are reused too.
        TCriticalSectionZVKEntra guard(&cerrojo_);
        previos_.Vacia(true);
        while (hijos_.Count() > 0) {
            TManagerFiles* h = hijos_[0];
            hijos_.Extrae(0);
            if (h->tipo_nodo == kGrupoFecha) {
                std::vector<TManagerFiles*> dentro;
                h->Desagrupa(dentro);
                for (TManagerFiles* d : dentro)
                    previos_.Inserta(d);
                delete h;
            } else {
                previos_.Inserta(h);
            }
        }
        agrupado = false;
    }
    if (tipo_nodo == kCarpeta) {
        Escanea_Carpetas(Nombre().c_str(), monitor);
    } else if (tipo_nodo == kRaiz) {
        TFolderListConfig& datos = Config().Data;
        datos.Parse(false);
        for (int i = 0; i < datos.Numero(); ++i)
            Escanea_Carpetas(datos.Carpeta(i).c_str(), monitor);
    }
    listado = true;
    ultimo_listado = Ahora();
    generacion_vista = GeneracionListados();
    TCriticalSectionZVKEntra guard(&cerrojo_);
    previos_.Vacia(true);
}

bool TManagerFiles::Top() const {
    const TElementoGPS* p = TElementoGPS::GetPadre();
    return p == nullptr || p->Tipo_Obj() != OBJ_LISTADO_FICHEROS;
}

void TManagerFiles::Escanea_Carpetas(const char* carpetas, TMonitorProc* monitor) {
    std::string lista = carpetas ? carpetas : "";
    size_t at = 0;
    while (at <= lista.size()) {
        size_t coma = lista.find(',', at);
        if (coma == std::string::npos) coma = lista.size();
        std::string carpeta = lista.substr(at, coma - at);
        carpeta.erase(std::remove_if(carpeta.begin(), carpeta.end(), [](char c) { return c == ' ' || c == '\t'; }),
                      carpeta.end());
        if (!carpeta.empty()) EscaneaCarpeta(TStringNomFitx(carpeta.c_str()), monitor);
        if (TMonitorProc::HayStop(monitor)) return;
        at = coma + 1;
    }
}

void TManagerFiles::EscaneaCarpeta(const TStringNomFitx& carpeta, TMonitorProc* monitor) {
    if (!main_) return;
    TStringNomFitx patron = carpeta;
    patron.Set_Final_Slash();
    patron << "*.*";
    if (monitor) monitor->texto = patron.c_str();
    TConfig& config = Config();
    DString carpeta_grabados;
    const TStringNomFitx grabados(config.TracksFolder(carpeta_grabados));
    TStringNomFitx grabados_barra = grabados;
    grabados_barra.Set_Final_Slash();
    TElementoGPS* datos = GetMain();
    if (datos == this) datos = nullptr;
    int ficheros = 0;

    TIteradorFitx it(patron, monitor);
    while (it.Siguiente()) {
        if (TMonitorProc::HayStop(monitor)) break;
        const TStringNomFitx ruta = it.actual;
        if (monitor) {
            DString detalle("Scanning: ");
            detalle << ruta.nom_fitx_ext();
            monitor->detalle = detalle.c_str();
        }
        if ((ruta == grabados && main_->tipo_main != OBJ_TRACK) || EsCarpetaAjuste(ruta, config.SpeedCams) ||
            EsCarpetaAjuste(ruta, config.POIs) || ruta == TStringNomFitx(config.TracksBackupFolder(carpeta_grabados)))
            continue;
        const bool carpeta_entrada = it.is_folder;
        int tipo = carpeta_entrada ? -1 : FileKindByExtension(ruta, -1, -1, true);
        if (tipo == OBJ_FICHERO_GPX && main_->tipo_main >= 0 && ContieneTipo(ruta, main_->tipo_main))
            tipo = main_->tipo_main;
        const bool segundo = main_->segundo_tipo != -1 && tipo == main_->segundo_tipo;

        bool aceptado = true;
        if (carpeta_entrada && (config.Hide_Recorded_Tracks || main_->tipo_main != OBJ_TRACK)) {
            TStringNomFitx con_barra = ruta;
            con_barra.Set_Final_Slash();
            if (std::strcmp(con_barra.c_str(), grabados_barra.c_str()) == 0 || con_barra == grabados_barra)
                aceptado = false;
        }
        TManagerFiles* nodo = Nodo_Hijo(ruta);
        nodo->SetNombre(ruta);
        nodo->SetPadre(this);
        if (!carpeta_entrada && tipo == OBJ_TRACK && main_->tipo_main == OBJ_TRACK) {
            if (!nodo->resumen && nodo->estado_resumen == kSinResumen) nodo->estado_resumen = kResumenPendiente;
        }
        if (main_->segundo_tipo == kSegundoTipoRadares)
            aceptado = aceptado && tipo == OBJ_LISTA_BALIZAS && std::strstr(ruta.nom_fitx_ext(), "-FixSpeedcam");
        if (!aceptado || !(tipo == main_->tipo_main || carpeta_entrada || segundo)) {
            delete nodo;
            continue;
        }
        {
            TCriticalSectionZVKEntra guard(&cerrojo_);
            hijos_.Inserta(nodo);
        }
        nodo->texto = ruta.nom_fitx_ext();
        nodo->tipo_fichero = segundo ? main_->segundo_tipo : main_->tipo_main;
        if (carpeta_entrada) {
            nodo->tipo_nodo = kCarpeta;
            if (!nodo->TieneFlag(kFlagExpandido) && (TieneFlag(kFlagExpandido) || Top())) {
                // Scanned at once, so that folders holding nothing to show are left out.
                nodo->Lista_Ficheros(nullptr);
                int cuenta = nodo->NumHijos();
                if (cuenta == 1 && nodo->Hijo(0)->tipo_nodo == kCarpeta) {
                    TManagerFiles* unico = nodo->Hijo(0);
                    unico->Lista_Ficheros(nullptr);
                    cuenta = unico->NumHijos();
                }
                if (cuenta == 0) {
                    TCriticalSectionZVKEntra guard(&cerrojo_);
                    hijos_.Remove(nodo);
                }
            }
        } else {
            nodo->tipo_nodo = kFichero;
            ++ficheros;
            TElementoGPS* cargado = datos ? datos->Busca_Elemento_GPS_nom(ruta) : nullptr;
            if (cargado) {
                nodo->vinculado = cargado;
                TTablaLinksElemGPS::Linka(nodo, cargado);
            }
        }
    }
    if (ficheros > kMinimoFicherosAgrupar) {
        agrupado = false;
        Agrupa_Por_Fecha(1, 1, true);
    }
}

void TManagerFiles::Desagrupa(std::vector<TManagerFiles*>& fuera) {
    TCriticalSectionZVKEntra guard(&cerrojo_);
    while (hijos_.Count() > 0) {
        TManagerFiles* h = hijos_[0];
        hijos_.Extrae(0);
        if (h->tipo_nodo == kGrupoFecha) {
            h->Desagrupa(fuera);
            delete h;
        } else {
            h->SetPadre(this->TElementoGPS::GetPadre());
            fuera.push_back(h);
        }
    }
}

// ---- Date groups -------------------------------------------------------------------------------------------

int TManagerFiles::Fecha_Nombre(const DString& texto, int profundidad, bool con_anyo, DString& etiqueta) {
    const std::string t = texto.c_str();
    auto numero = [&t](size_t desde, size_t largo) -> int {
        if (t.size() < desde + largo) return -1;
        for (size_t i = desde; i < desde + largo; ++i)
            if (t[i] < '0' || t[i] > '9') return -1;
        return std::atoi(t.substr(desde, largo).c_str());
    };
    if (con_anyo || profundidad == 0) {
        const int anyo = numero(0, 4);
        if (anyo < kAnyoMinimo || anyo > kAnyoMaximo) return -1;
        etiqueta = t.substr(0, 4).c_str();
        if (profundidad == 1) {
            const int mes = numero(5, 2);
            if (mes < 0) return -1;
            etiqueta << "-" << t.substr(5, 2).c_str();
            return anyo * 12 + mes;
        }
        return anyo;
    }
    if (profundidad == 1 || profundidad == 2) {
        const size_t desde = profundidad == 1 ? 5 : 8;
        const int n = numero(desde, 2);
        if (n < 0) return -1;
        etiqueta = t.substr(desde, 2).c_str();
        return n;
    }
    return -1;
}

void TManagerFiles::Agrupa_Por_Fecha(int profundidad, int profundidad_max, bool etiquetas_simples) {
    TCriticalSectionZVKEntra guard(&cerrojo_);
    if (agrupado) return;
    std::vector<TManagerFiles*> orden;
    for (int i = 0; i < hijos_.Count(); ++i)
        orden.push_back(hijos_[i]);
    std::stable_sort(orden.begin(), orden.end(),
                     [](TManagerFiles* a, TManagerFiles* b) { return a->Nombre() < b->Nombre(); });
    std::vector<TManagerFiles*> grupos, resto;
    for (TManagerFiles* h : orden) {
        DString etiqueta;
        const int clave = Fecha_Nombre(h->texto, profundidad, etiquetas_simples, etiqueta);
        if (clave <= 0) {
            resto.push_back(h);
            continue;
        }
        if (grupos.empty() || grupos.back()->clave_grupo != clave) {
            TManagerFiles* g = new TManagerFiles(main_, this);
            g->tipo_nodo = kGrupoFecha;
            g->profundidad_grupo = profundidad;
            g->clave_grupo = clave;
            g->listado = true;
            g->tipo_fichero = h->tipo_fichero;
            if (!etiquetas_simples) {
                g->SetNombre(Nombre());
                if (profundidad >= 1) g->texto << texto.c_str() << "-";
            }
            g->texto << etiqueta.c_str();
            grupos.push_back(g);
        }
        grupos.back()->hijos_.Inserta(h);
        h->SetPadre(grupos.back());
    }
    while (hijos_.Count() > 0)
        hijos_.Extrae(hijos_.Count() - 1);
    for (TManagerFiles* g : grupos)
        hijos_.Inserta(g);
    for (TManagerFiles* h : resto)
        hijos_.Inserta(h);
    for (TManagerFiles* g : grupos) {
        if (g->hijos_.Count() > kMinimoFicherosAgrupar && profundidad < kProfundidadMaximaGrupos &&
            (profundidad_max < 0 || profundidad_max >= profundidad + 1))
            g->Agrupa_Por_Fecha(profundidad + 1, profundidad_max, false);
    }
    agrupado = true;
}

// ---- Summaries ---------------------------------------------------------------------------------------------

void TManagerFiles::Carga_Cabecera() {
    if (estado_resumen != kResumenPendiente) return;
    if (!g_lector.load()) {
        estado_resumen = kSinResumen;
        return;
    }
    auto* job = new TTrabajoResumen;
    job->token = token_;
    job->fichero = Nombre();
    job->owner = token_.get();
    job->autoDelete = true;
    job->work = TFuncEvent(&TManagerFiles::TrabajoResumen, nullptr, reinterpret_cast<intptr_t>(job));
    job->done = TFuncEvent(&TManagerFiles::FinResumen, nullptr, reinterpret_cast<intptr_t>(job));
    estado_resumen = kResumenCargando;
    TThreadColaPost::Post(job);
}

void TManagerFiles::TrabajoResumen(TFuncEventArgs* args) {
    auto* job = reinterpret_cast<TTrabajoResumen*>(args->event->value2);
    TLectorResumenTrack lector = g_lector.load();
    if (!lector || job->token->nodo.load() == nullptr) return;
    // A reader that fails with the engine's thrown error texts gives the file no summary and says why.
    try {
        job->ok = lector(job->fichero, &job->token->monitor, job->resultado, job->error);
    } catch (const char* e) {
        job->ok = false;
        job->error = e ? e : "";
        job->error << " (" << job->fichero.c_str() << ")";
    }
}

void TManagerFiles::FinResumen(TFuncEventArgs* args) {
    auto* job = reinterpret_cast<TTrabajoResumen*>(args->event->value2);
    TManagerFiles* nodo = job->token->nodo.load();
    if (!nodo) return;
    if (!job->ok) {
        if (job->error.strlen() > 0) Warning_Orvandal(kWarningResumen, job->error.c_str(), 0);
    } else if (!job->resultado.listable) {
        nodo->excluido = true;
    } else {
        nodo->excluido = false;
        nodo->resumen = std::move(job->resultado.resumen);
        if (job->resultado.primero.Rellenado()) nodo->posicion = job->resultado.primero;
    }
    nodo->estado_resumen = kSinResumen;
    const int32_t flags = nodo->IsReorderNeeded() ? kModificadoReordena : kModificadoNodo;
    nodo->Post_DatosModificados(nodo, static_cast<EFlgaDatosModificados>(flags));
}
