// The viewer's open path (the files part, TVisorFicheros in viewer_files.h): every file that the menus, the
// chooser, the command line, a workspace or the automatic maps open goes through Abre_Archivo or
// Abre_Archivos, which decide from the extension what the file becomes and hand the reading to the data set.
// A list opens as one slow process whose per-file step may run on the slow-process worker; what the user sees
// (errors, texts, pictures, other programs' files) is handed to the user-interface thread as copies through
// deferred calls. The displays a viewer overrides (texts, pictures, other programs' files) stay the viewer's.
//
// The open path never runs or loads code: program and library files are refused with a message, and files
// of other programs go to the desktop's opener with the path as its one argument, after the user confirms.
#include <cstring>
#include <memory>
#include <string>

#include "base/buffered_file.h"
#include "base/busy_indicator.h"
#include "base/deferred_calls.h"
#include "base/file_utils.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/string_format.h"
#include "base/progress_monitor.h"
#include "base/threads.h"
#include "geodesy/rect_coord.h"
#include "model/dataset/data_set.h"
#include "model/dataset/file_kinds.h"
#include "model/dataset/file_types_table.h"
#include "model/interfaces/shell_services.h"
#include "model/dataset/workspace_files.h"
#include "model/elements/attachments.h"
#include "model/fields/sound_queue.h"
#include "model/interfaces/system_numbers.h"
#include "platform/desktop_open.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "viewer/viewer.h"
#include "viewer/viewer_files.h"
#include "viewer/viewer_services.h"

namespace {

// Option switches of the open path, found anywhere in the options text.
constexpr const char* kOpcionSinRecientes = "/norecent";
constexpr const char* kOpcionOculto = "/visible=0";
constexpr const char* kOpcionSinThread = "/nothread";
constexpr const char* kOpcionAutomapasViewerFilesOpen = "/automaps";
constexpr const char* kOpcionSinError = "/noShowError";
constexpr const char* kOpcionSinDatosModifViewerFilesOpen = "/noDatosModif";
constexpr const char* kOpcionVista = "/OpenView";
constexpr const char* kOpcionTeselas = "/forcetiles";
constexpr const char* kOpcionCierraSiAbierto = "/closeIfOpen";
// The options of the dialog chain's opening step (ask_to_save.cpp): the user answered about the unsaved
// files already.
constexpr const char* kOpcionGuardadoPreguntadoViewerFilesOpen = "/saveAsked";
// A name of this prefix lies in the folder of the selected element's file.
constexpr const char* kPrefijoSeleccion = "|sel:";
// More than this many files whose first is a TIFF open as tiles.
constexpr int kTiffsParaTeselas = 5;
// Progress units of each file of a list.
constexpr int64_t kUnidadesFichero = 1000;
// The fit margin in metres, and the first element's scale "from its extent".
constexpr double kMargenEncuadre = 100.0;
constexpr double kEscalaDeExtension = -1.0;

// File kinds (element type codes) the open path tells apart.
enum : int {
    kTrack = 0,
    kRuta = 1,
    kBalizas = 3,
    kRelieve = 6,
    kMapa = 8,
    kTexto = 15,
    kWorkspace = 19,
    kCarpetaFotos = 35,
    kFoto = 36,
    kVideo = 37,
    kNada = 46,
    kIntercambio = 49,
    kRecibido = 58,
    kSonido = 65,
};

// Logged when a workspace opens without closing the open files, because some hold unsaved changes.
constexpr const char* kLogSinCerrarViewerFilesOpen = "Abre_Workspace: modified files open, nothing closed";
// The sound kind of a played file.
constexpr int kTipoSonidoFichero = 3;
// Files the open path refuses: programs and libraries (opening them would run code).
const char* const kExtensionesCodigo[] = {"EXE", "DLL", "SO"};
constexpr const char* kErrorCodigo = "Programs and libraries are not opened: ";
// Move switches of a dropped element: only asks whether it can move; moves only one without a place.
constexpr int32_t kDesplazaConsulta = 0x02;
constexpr int32_t kDesplazaSinPosicion = 0x04;
// Names with control bytes are refused before anything looks at them.
constexpr const char* kErrorNombre = "Invalid file name: ";

// Attachments: the kind by the file's extension, the markers of a name, the play modes and indexes.
constexpr int kClaseTextoAdjunto = 1;
constexpr int kClaseImagenAdjunto = 2;
constexpr int kClaseSonidoAdjunto = 3;
constexpr int kClaseOtroAdjunto = 100;
constexpr int kModoFotoAdjunto = 1;
constexpr int kExtraSonidoAdjunto = 3;
constexpr const char* kMarcaModalAdjunto = "{MODAL}";
constexpr const char* kMarcaIdiomaAdjunto = "{languageCode}";
constexpr int kModoReproduceLlegadaAdjunto = 2; // played once on arrival
constexpr int kModoReproduceTodoAdjunto = 5;    // the user asked: every entry whatever the settings
constexpr int kModoReproduceAvisoAdjunto = 11;  // sounds in the alarm kind
constexpr int kSonidoAvisoAdjunto = 3;          // the sound queue's alarm kind
constexpr int kIndiceSonidosAdjunto = -2;
constexpr int kIndiceSoloAlarmaAdjunto = -3;
constexpr int kIndiceSinAlarmaAdjunto = -4;

int Clase_Adjunto(const TStringNomFitx& f) {
    if (f.es_extension("wav")) return kClaseSonidoAdjunto;
    for (const char* e : {"jpg", "bmp", "qbmp", "png", "svg"})
        if (f.es_extension(e)) return kClaseImagenAdjunto;
    for (const char* e : {"txt", "htm", "html", "xhtml"})
        if (f.es_extension(e)) return kClaseTextoAdjunto;
    return kClaseOtroAdjunto;
}

// Removes every occurrence of the marker; whether there was one.
bool Quita_Marca_Adjunto(std::string& nombre, const char* marca) {
    bool habia = false;
    const size_t n = std::strlen(marca);
    for (size_t i = nombre.find(marca); i != std::string::npos; i = nombre.find(marca, i)) {
        nombre.erase(i, n);
        habia = true;
    }
    return habia;
}

void Sustituye_Marca_Adjunto(std::string& nombre, const char* marca, const char* valor) {
    const std::string v(valor ? valor : "");
    const size_t n = std::strlen(marca);
    for (size_t i = nombre.find(marca); i != std::string::npos; i = nombre.find(marca, i + v.size()))
        nombre.replace(i, n, v);
}

bool Tiene(const char* opciones, const char* interruptor) {
    return opciones && std::strstr(opciones, interruptor) != nullptr;
}

std::string Mayusculas(const char* t) {
    std::string s(t ? t : "");
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

std::string ExtensionMayus(const TStringNomFitx& f) {
    return Mayusculas(f.extension());
}

// Opening a workspace closes everything first. With modified files open, each is asked about through the
// dialog chain (yes saves and closes it, no closes it, cancel stops) and the workspace opens as the
// chain's last step; true when the questions were started (the opening waits for them).
bool Pregunta_Antes_De_Abrir_Workspace(TVisor_Orvandal_Comun& visor, const TStringNomFitx& fichero) {
    TDatos_Orvandal* datos = visor.Datos();
    if (datos == nullptr) return false;
    datos->Guarda_Elementos_autoguardar();
    TVectorElementosGPS lista(10, 10, false);
    datos->GetElemParaGuardar(lista);
    bool alguno = false;
    for (int i = 0; i < lista.Count(); ++i)
        if (lista[i] && lista[i]->Modificado()) alguno = true;
    if (!alguno) return false;
    visor.Empuja_Paso_Dialogo(TVisor_Orvandal_Comun::kPasoAbreFichero, nullptr, fichero.c_str());
    // The stack runs from its top: pushed from the last, the first listed is asked first.
    for (int i = lista.Count() - 1; i >= 0; --i)
        if (lista[i] && lista[i]->Modificado())
            visor.Empuja_Paso_Dialogo(TVisor_Orvandal_Comun::kPeticionGuardarPregunta, lista[i], "");
    visor.Continua_Pila_Dialogos();
    return true;
}

bool TieneControl(const char* t) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(t); *p; ++p)
        if (*p < 0x20 || *p == 0x7f) return true;
    return false;
}

std::string Recorta(const char* t) {
    std::string s(t ? t : "");
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// The file's name with extension, without its folder (for messages).
DString NombreCorto(const TStringNomFitx& f) {
    return DString(f.nom_fitx_ext());
}

// The request of one list opening, shared by the caller and the per-file step.
struct TPeticionApertura {
    const VectorS<DString>* ficheros = nullptr;
    TVectorElementosGPS abiertos{10, 10, false};
    const TPointIG* punto = nullptr;
    TVisorFicheros* visor = nullptr;
    int mostrar = 0;
    TRectCoord rect;
    DString opciones;
    int tipo = -1;
    DString error;
};

// A file that the user-interface thread shows or hands on (kinds 15, 36, 37 and sounds).
struct TAperturaDiferida {
    int tipo = 0;
    DString fichero;
};

bool EnHiloUI() {
    return TThreadZVK::InMainThreadNow();
}

// The name of a file to open as given, cleaned up: blanks taken off, a quoted name split from the argument
// text after it. False (with the error text) for a name with control bytes or of a program or library, and
// (without one) for an empty name.
bool Nombre_Apertura(const char* fichero, std::string& nombre, std::string& argumentos, DString& error) {
    nombre = Recorta(fichero);
    argumentos.clear();
    // A quoted name: the quoted text is the file, the rest its argument text.
    if (nombre.size() > 2 && nombre[0] == '"') {
        const size_t cierre = nombre.find('"', 2);
        if (cierre != std::string::npos) {
            argumentos = Recorta(nombre.substr(cierre + 1).c_str());
            nombre = nombre.substr(1, cierre - 1);
        }
    }
    if (nombre.empty()) return false;
    if (TieneControl(nombre.c_str())) {
        std::string visible = nombre;
        for (char& ch : visible)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
        error = kErrorNombre;
        error << visible.c_str();
        return false;
    }
    const TStringNomFitx f(nombre.c_str());
    const std::string ext = ExtensionMayus(f);
    for (const char* codigo : kExtensionesCodigo) {
        if (ext == codigo) {
            error = kErrorCodigo;
            error << NombreCorto(f);
            return false;
        }
    }
    return true;
}

} // namespace

TVisorFicheros::TVisorFicheros(TVisor_Orvandal_Comun& visor) : visor_(visor) {}

TVisorFicheros::~TVisorFicheros() = default;

// ---- Abre_Archivo and Abre_Archivos ----------------------------------------------------------------

TElementoGPS* TVisorFicheros::Abre_Archivo(const char* fichero, const TPointIG* punto, const char* opciones,
                                           int mostrar, int tipo) {
    if (fichero == nullptr || fichero[0] == 0) return nullptr;
    if (opciones && std::strcmp(opciones, kOpcionCierraSiAbierto) == 0 && visor_.Datos()) {
        TStringNomFitx nombre(fichero);
        if (TElementoGPS* abierto = visor_.Datos()->Busca_Por_Fichero(nombre)) {
            Elimina_Objeto(abierto, nullptr, false);
            return nullptr;
        }
    }
    VectorS<DString> lista(1, 1);
    {
        const DString uno(fichero);
        lista.Inserta(&uno);
    }
    return Abre_Archivos(lista, punto, mostrar, tipo, opciones);
}

TElementoGPS* TVisorFicheros::Abre_Archivo_SinThread(const char* fichero, const char* opciones) {
    DString o(opciones ? opciones : "");
    o << " " << kOpcionSinThread;
    return Abre_Archivo(fichero, nullptr, o.c_str(), 0, -1);
}

namespace {

// The per-file step of a list opening (the slow process's work).
bool Paso_Apertura(void* argumento, DString& /*error*/, TMonitorProc* monitor) {
    auto& p = *static_cast<TPeticionApertura*>(argumento);
    const VectorS<DString>& lista = *p.ficheros;
    const int n = lista.Count();
    if (n > 1) TMonitorProc::Start(monitor, int64_t(n) * kUnidadesFichero);
    DString opciones = p.opciones;
    if (n > kTiffsParaTeselas && ExtensionMayus(TStringNomFitx(lista[0]->c_str())) == "TIF") opciones = kOpcionTeselas;
    for (int i = 0; i < n; ++i) {
        const TStringNomFitx nombre(lista[i]->c_str());
        std::unique_ptr<TMonitorProcHijo> hijo;
        TMonitorProc* m = monitor;
        if (n > 1 && monitor) {
            monitor->texto = nombre.nom_fitx_ext();
            hijo = std::make_unique<TMonitorProcHijo>(monitor, kUnidadesFichero);
            m = hijo.get();
        }
        DString error;
        TElementoGPS* e = p.visor->Abre_Archivo_Tipo(lista[i]->c_str(), error, p.punto, m, opciones.c_str(), p.tipo);
        if (e) p.abiertos.Inserta(e);
        if (!error.IsEmpty()) {
            if (!p.error.IsEmpty()) p.error << " , ";
            p.error << error;
        }
        if (TMonitorProc::HayStop(monitor)) break;
        if (p.mostrar == TVisor_Orvandal_Comun::kMostrarRect && e) e->Incre_Extremos(p.rect);
    }
    if (p.abiertos.Count() > 0 && !p.error.IsEmpty()) {
        DString con_arroba("@");
        con_arroba << p.error;
        p.error = con_arroba;
    }
    return true;
}

} // namespace

TElementoGPS* TVisorFicheros::Abre_Archivos(const VectorS<DString>& ficheros, const TPointIG* punto, int mostrar,
                                            int tipo, const char* opciones) {
    if (ficheros.Count() == 0) return nullptr;
    const char* opc = opciones ? opciones : "";
    DString progreso = IdiomaGPS().menu[TVisor_Orvandal_Comun::kTextoAbriendo];
    if (ficheros.Count() == 1) {
        progreso = IdiomaGPS().gps[TVisor_Orvandal_Comun::kTextoAbriendoUno];
        DString con_nombre;
        const std::string f = progreso.c_str();
        const size_t at = f.find("%s");
        const TStringNomFitx uno(ficheros[0]->c_str());
        if (at != std::string::npos)
            con_nombre << f.substr(0, at).c_str() << uno.nom_fitx_ext() << f.substr(at + 2).c_str();
        else
            con_nombre << f.c_str() << " " << uno.nom_fitx_ext();
        progreso = con_nombre;
    }
    bool hay_mapas = false, en_hilo_ui = true;
    for (int i = 0; i < ficheros.Count(); ++i) {
        const int k = FileKindByExtension(TStringNomFitx(ficheros[i]->c_str()), tipo, 0, false);
        if (k == kMapa || k == kRelieve) hay_mapas = true;
        if (k == kFoto || k == kWorkspace) en_hilo_ui = false;
    }
    // The list runs on the slow-process worker unless it must stay on this thread.
    const bool en_este_hilo = Tiene(opc, kOpcionSinThread) || !EnHiloUI() || !en_hilo_ui ||
                              (hay_mapas && visor_.Datos() && visor_.Datos()->Flota().EsActivo());

    // Maps and elevation files change the view's projection: the view is kept where it is.
    TVisor_Orvandal_Comun::TEstadoVista vista;
    if (hay_mapas && EnHiloUI()) visor_.GuardaEstadoVista(vista);

    TPeticionApertura p;
    p.ficheros = &ficheros;
    p.punto = punto;
    p.visor = this;
    p.mostrar = mostrar;
    p.opciones = opc;
    p.tipo = tipo;
    DString error_proceso;
    // Data refreshes wait while the list opens; the opening refreshes once at its end.
    abriendo_ficheros_ = true;
    if (en_este_hilo) {
        TMonitorProc monitor;
        Paso_Apertura(&p, error_proceso, &monitor);
    } else {
        ServiciosFachada().Ejecuta_Proceso_Lento(&Paso_Apertura, &p, error_proceso, progreso.c_str(),
                                                 IdiomaGPS().gps[TVisor_Orvandal_Comun::kTextoTituloEstado].c_str());
    }
    abriendo_ficheros_ = false;
    TElementoGPS* primero = p.abiertos.Count() > 0 ? p.abiertos[0] : nullptr;
    const bool datos_modif = !Tiene(opc, kOpcionSinDatosModifViewerFilesOpen);
    if (primero && (hay_mapas || primero->Tipo_Obj() == OBJ_MAPA)) {
        visor_.Restaura_Vista_Mapas(vista.valido, datos_modif);
        visor_.RestauraEstadoVista(vista);
    }

    const bool muestra_error = !Tiene(opc, kOpcionSinError) && !Tiene(opc, kOpcionAutomapasViewerFilesOpen);
    if (!EnHiloUI()) {
        // The user-interface thread shows the error; nothing here touches the view.
        if (!p.error.IsEmpty()) visor_.ShowError_Diferido(p.error.c_str(), !muestra_error);
        return primero;
    }
    if (!p.error.IsEmpty() && muestra_error && (primero == nullptr || p.error.c_str()[0] == '@'))
        visor_.ShowError(p.error.c_str());
    if (mostrar != 0 && primero) {
        if (p.rect.Rellenado())
            visor_.Encuadra_Rect_Datos(p.rect, kMargenEncuadre);
        else
            visor_.Zoom_To_Elemento_Ex(primero, kEscalaDeExtension, kMargenEncuadre, false);
    }
    if (primero && datos_modif) {
        if (visor_.Datos()) visor_.Datos()->Actu_Rect_Datos(0, 0);
        visor_.Notifica(primero);
        visor_.SetObjetoSeleccionado(primero, -1);
    }
    if (primero) {
        int flags = mostrar;
        if (Tiene(opc, kOpcionVista))
            flags = (primero->Tipo_Obj() == OBJ_MAPA || primero->Tipo_Obj() == OBJ_RELIEVE)
                        ? TVisor_Orvandal_Comun::kMostrarZoomDiferido
                        : TVisor_Orvandal_Comun::kMostrarPropiedades;
        if (flags & TVisor_Orvandal_Comun::kMostrarZoomDiferido)
            visor_.Zoom_To_Elemento_Ex(primero, kEscalaDeExtension, kMargenEncuadre, true);
        if ((flags & TVisor_Orvandal_Comun::kMostrarPropiedades) && visor_.FrontEnd())
            visor_.FrontEnd()->ShowProperties(primero, primero->Nombre().c_str());
    }
    return primero;
}

void TVisor_Orvandal_Comun::Restaura_Vista_Mapas(bool vista_guardada, bool refresca) {
    if (!EnHiloUI()) return;
    Aplica_Proyeccion_Vista();
    if (refresca && Datos()) Datos()->Actu_Rect_Datos(0, 0);
    Repinta_Visor();
    if (vista_guardada || !Datos()) return;
    // All data as the fit of everything takes it: what the "Vistas" centring settings name, everything
    // when they name nothing that is loaded.
    TRectCoord todo;
    ActualizaExtension(todo, true);
    if (todo.Rellenado()) Encuadra_Rect_Datos(todo, 0.0);
}

// ---- One file -------------------------------------------------------------------------------------

TElementoGPS* TVisorFicheros::Abre_Archivo_Tipo(const char* fichero_in, DString& error, const TPointIG* punto,
                                                TMonitorProc* monitor, const char* opciones_in, int tipo) {
    if (fichero_in == nullptr || fichero_in[0] == 0) return nullptr;
    {
        DString linea(TVisor_Orvandal_Comun::kLogAbreArchivo);
        linea << fichero_in;
        RegistraComun(linea.c_str(), true);
    }
    std::string nombre, argumentos;
    if (!Nombre_Apertura(fichero_in, nombre, argumentos, error)) return nullptr;
    // The kind's extension is the one of the name as given (before the selection's folder and macros).
    const std::string ext = ExtensionMayus(TStringNomFitx(nombre.c_str()));
    DString opciones(opciones_in ? opciones_in : "");
    if (opciones.IsEmpty()) opciones = argumentos.c_str();
    const TStringNomFitx f = Fichero_Apertura(nombre);

    TDatos_Orvandal* datos = visor_.Datos();
    TElementoGPS* e = nullptr;
    // A file that could not be opened does not go into the recent files; nor does a workspace whose opening
    // waits for the save questions (the opening after them lists it).
    bool fallido = false;
    bool pendiente = false;
    if (datos && (e = datos->Busca_Por_Fichero(f)) != nullptr)
        datos->Reactiva_Mapa(e);
    else
        e = Abre_Por_Clase(f, ext, tipo, opciones, error, monitor, fallido, pendiente);
    if (e) Coloca_Abierto(e, opciones, punto);
    const bool web = std::strstr(f.c_str(), "://") != nullptr;
    if (e == nullptr && !web && !orvan_platform::PathExists(f.c_str())) fallido = true;
    if (!fallido && !pendiente && std::strncmp(f.c_str(), "http://", 7) != 0 &&
        !Tiene(opciones.c_str(), kOpcionSinRecientes))
        Anyade_Reciente(f.c_str(), "");
    if (e) {
        DString linea;
        linea << TVisor_Orvandal_Comun::kLogAbreArchivo << f.c_str() << " [MEM: " << int64_t(e->MemoriaUsada())
              << " bytes]";
        RegistraComun(linea.c_str(), true);
    }
    return e;
}

TStringNomFitx TVisorFicheros::Fichero_Apertura(const std::string& nombre) {
    TStringNomFitx f(nombre.c_str());
    if (nombre.rfind(kPrefijoSeleccion, 0) == 0) {
        const std::string resto = nombre.substr(std::strlen(kPrefijoSeleccion));
        TElementoGPS* sel = visor_.ObjetoSeleccionado();
        if (sel && sel->Nombre().strlen() > 0) {
            DString carpeta, fitx;
            sel->Nombre().Separa_Path_Fitx(carpeta, fitx);
            std::string junto = carpeta.c_str();
            if (!junto.empty() && !TStringNomFitx::EsSeparador(junto.back())) junto += '/';
            f = TStringNomFitx((junto + resto).c_str());
        }
    }
    Config().Decodifica_MacrosOrvandal(f);
    return f;
}

void TVisorFicheros::Abre_En_Hilo_UI(const TStringNomFitx& f, int clase, DString& error) {
    if (EnHiloUI()) {
        if (clase == kTexto)
            visor_.Muestra_Texto_Fichero(f.c_str());
        else if (clase == kFoto)
            visor_.Muestra_Foto_Fichero(f.c_str());
        else {
            DString e2;
            if (!visor_.Abre_Fichero_Externo(f.c_str(), e2)) error = e2;
        }
        return;
    }
    auto* copia = new TAperturaDiferida;
    copia->tipo = clase;
    copia->fichero = f.c_str();
    visor_.PostExecuteF(&TVisor_Orvandal_Comun::Abre_Diferido, copia, 0);
}

TElementoGPS* TVisorFicheros::Abre_Por_Clase(const TStringNomFitx& f, const std::string& ext, int tipo,
                                             const DString& opciones, DString& error, TMonitorProc* monitor,
                                             bool& fallido, bool& pendiente) {
    TDatos_Orvandal* datos = visor_.Datos();
    TElementoGPS* e = nullptr;
    int k = FileKindByExtension(f, tipo, 0, false);
    // Exchange files may hold tracks, routes and waypoints at once: their own reader decides.
    if (tipo < 0 && (ext == "GPX" || ext == "KML" || ext == "KMZ")) k = kIntercambio;
    switch (k) {
    case kTrack:
    case kRuta:
    case kBalizas:
    case kRelieve:
    case kCarpetaFotos:
        if (datos) e = datos->Crea_Elemento_Fichero(k, f, opciones.c_str(), error, monitor);
        fallido = e == nullptr;
        break;
    case kMapa:
        if (datos) {
            e = datos->Abrir_Archivo_Chart(f, error, 0, opciones.c_str());
            if (e) visor_.Post_DatosModificados(&datos->Indice(), EFlgaDatosModificados(0));
        }
        fallido = e == nullptr;
        break;
    case kIntercambio:
        if (datos) e = datos->Abre_Fichero_XML(f, error);
        fallido = e == nullptr;
        break;
    case kWorkspace:
        // Unsaved files are asked about first (on the user-interface thread, where questions are asked).
        if (!Tiene(opciones.c_str(), kOpcionGuardadoPreguntadoViewerFilesOpen) && EnHiloUI() &&
            Pregunta_Antes_De_Abrir_Workspace(visor_, f)) {
            pendiente = true;
            break;
        }
        fallido = !Abre_Workspace(f.c_str(), error, monitor, true);
        break;
    case kRecibido:
        // Nothing here takes a received file (a script would run): it is refused as an unknown kind.
        if (!visor_.Recibe_Fichero_Externo(f.c_str())) {
            error = IdiomaGPS().mapas[TVisor_Orvandal_Comun::kTextoNoReconocido];
            error << " " << NombreCorto(f);
            fallido = true;
        }
        break;
    case kTexto:
    case kFoto:
    case kVideo:
        Abre_En_Hilo_UI(f, k, error);
        fallido = !error.IsEmpty();
        break;
    case kSonido:
        if (ext == "WAV")
            Pitidos().Ejecuta_WAV(f, false, kTipoSonidoFichero, 0);
        else
            Abre_En_Hilo_UI(f, kVideo, error);
        break;
    case kNada:
        break;
    default:
        error = IdiomaGPS().mapas[TVisor_Orvandal_Comun::kTextoNoReconocido];
        error << " " << NombreCorto(f);
        fallido = true;
        break;
    }
    return e;
}

void TVisorFicheros::Coloca_Abierto(TElementoGPS* e, const DString& opciones, const TPointIG* punto) {
    TDatos_Orvandal* datos = visor_.Datos();
    if (Tiene(opciones.c_str(), kOpcionOculto)) e->PonFlag(TElementoGPS::kFlagVisible, false);
    if (datos && datos->Mapas().NumMapas() == 1 && (e->Tipo_Obj() == OBJ_MAPA || e->Tipo_Obj() == OBJ_RELIEVE) &&
        EnHiloUI())
        visor_.Aplica_Proyeccion_Vista();
    // Dropped on the map: an element that can take a place (a photo without one) goes where it was dropped.
    if (punto && EnHiloUI() && e->Desplaza_a(TPuntoCoord(), -1, EFlagsDesplazaObj(kDesplazaConsulta))) {
        TPuntoCoord destino;
        if (visor_.GetAltitudeAtScreenPoint(*punto, destino))
            e->Desplaza_a(destino, -1, EFlagsDesplazaObj(kDesplazaSinPosicion));
    }
}

void TVisor_Orvandal_Comun::Abre_Diferido(void* copia) {
    std::unique_ptr<TAperturaDiferida> a(static_cast<TAperturaDiferida*>(copia));
    DString error;
    if (a->tipo == kTexto)
        Muestra_Texto_Fichero(a->fichero.c_str());
    else if (a->tipo == kFoto)
        Muestra_Foto_Fichero(a->fichero.c_str());
    else if (!Abre_Fichero_Externo(a->fichero.c_str(), error))
        ShowError(error.c_str());
}

bool TVisor_Orvandal_Comun::Muestra_Texto_Fichero(const char* fichero) {
    TStringNomFitx f(fichero ? fichero : "");
    DString error;
    if (Muestra_Texto(nullptr, f, error, IdiomaGPS().gps[kTextoTituloEstado].c_str(), kModoTextoNormal)) return true;
    DString linea("No text viewer for ");
    linea << (fichero ? fichero : "");
    if (!error.IsEmpty()) linea << ": " << error.c_str();
    RegistraComun(linea.c_str(), true);
    return false;
}

bool TVisor_Orvandal_Comun::Muestra_Texto(TElementoGPS* /*elemento*/, TStringNomFitx& /*fichero*/, DString& /*error*/,
                                          const char* /*titulo*/, int /*modo*/) {
    return false;
}

bool TVisor_Orvandal_Comun::Muestra_Foto_Fichero(const char* fichero) {
    TStringNomFitx f(fichero ? fichero : "");
    DString error;
    if (Muestra_Foto(nullptr, f, error, "", kModoFotoAdjunto)) return true;
    DString linea("No picture viewer for ");
    linea << (fichero ? fichero : "");
    RegistraComun(linea.c_str(), true);
    return false;
}

bool TVisor_Orvandal_Comun::Abre_Fichero_Externo(const char* fichero, DString& error) {
    const char* f = fichero ? fichero : "";
    const bool web = orvan_platform::EsDireccionWeb(f);
    if (!web && !orvan_platform::IsRegularFile(f)) {
        error = "File not found: ";
        error << f;
        return false;
    }
    // The desktop's opener may start another program: the user says yes first.
    DString pregunta("Open with another program?\r\n");
    pregunta << f;
    const int boton =
        Datos() ? Datos()->MessageBox(pregunta.c_str(), IdiomaGPS().gps[kTextoTituloEstado].c_str(), MENSAJE_SI_NO)
                : ServiciosFachada().MensajeUsuario(pregunta.c_str(), IdiomaGPS().gps[kTextoTituloEstado].c_str(),
                                                    MENSAJE_SI_NO);
    if (boton != RESPUESTA_SI) return false;
    if (!orvan_platform::AbreConEscritorio(f)) {
        error = "No program opens ";
        error << f;
        return false;
    }
    return true;
}

bool TVisor_Orvandal_Comun::Muestra_Foto(TElementoGPS* /*elemento*/, TStringNomFitx& /*fichero*/, DString& /*error*/,
                                         const char* /*titulo*/, int /*modo*/) {
    return false;
}

// ---- Attachments ------------------------------------------------------------------------------------

bool TVisorFicheros::Ejecuta_Adjunto(TContenedor* contenedor, TStringNomFitx& fichero, DString& texto, bool entrega,
                                     int argumento_sonido, const TDifTemps* /*tiempo*/, const char* titulo_dado) {
    DString titulo(titulo_dado ? titulo_dado : "");
    if (titulo.IsEmpty() && contenedor != nullptr) contenedor->GetTitulo(titulo);
    const int clase = Clase_Adjunto(fichero);
    auto& encola = visor_.Callbacks().attachment;
    if (entrega && encola) {
        encola.funcion(encola.app, contenedor, fichero, titulo.c_str(), clase);
        return true;
    }
    std::string nombre = fichero.c_str();
    const bool modal = Quita_Marca_Adjunto(nombre, kMarcaModalAdjunto);
    const std::string copia = nombre;
    Sustituye_Marca_Adjunto(nombre, kMarcaIdiomaAdjunto, IdiomaGPS().NomCurtIdioma2(-1));
    fichero = TStringNomFitx(nombre.c_str());
    if (!nombre.empty() && !TFitxUtils::Existe_Fichero(fichero)) {
        TStringNomFitx en_datos;
        if (Config().Data.Numero() > 0) {
            en_datos.Set_Path_y_Fitx(Config().Data.Carpeta(0).c_str(), fichero.nom_fitx_ext());
            if (TFitxUtils::Existe_Fichero(en_datos)) fichero = en_datos;
        }
        if (!TFitxUtils::Existe_Fichero(fichero)) {
            nombre = copia;
            Sustituye_Marca_Adjunto(nombre, kMarcaIdiomaAdjunto, IdiomaGPS().NomCurtIdioma2(0));
            fichero = TStringNomFitx(nombre.c_str());
        }
    }
    if (contenedor != nullptr && fichero.strlen() > 0 && !TFitxUtils::Existe_Fichero(fichero))
        contenedor->Localiza_Fichero(fichero);
    switch (clase) {
    case kClaseSonidoAdjunto:
        return Pitidos().Ejecuta_WAV(fichero, false, argumento_sonido, kExtraSonidoAdjunto);
    case kClaseImagenAdjunto:
        if (contenedor == nullptr || !contenedor->IsRadar()) titulo = fichero.nom_fitx_ext();
        return visor_.Muestra_Foto(contenedor, fichero, texto, titulo.c_str(), kModoFotoAdjunto);
    case kClaseTextoAdjunto:
        return visor_.Muestra_Texto(contenedor, fichero, texto, titulo.c_str(),
                                    modal ? TVisor_Orvandal_Comun::kModoTextoModal
                                          : TVisor_Orvandal_Comun::kModoTextoNormal);
    default:
        // A file a container names is opened by the desktop only when it is a plain file: the data that
        // named it may come from anyone.
        if (contenedor != nullptr && !orvan_platform::IsRegularFile(fichero.c_str())) {
            texto = "File not found: ";
            texto << fichero.c_str();
            return false;
        }
        return visor_.Abre_Fichero_Externo(fichero.c_str(), texto);
    }
}

bool TVisorFicheros::Reproduce_Contenedor(TContenedor* contenedor, int modo, DString& texto, int indice,
                                          const TDifTemps* tiempo, const char* nombre_dado, bool entrega) {
    if (contenedor == nullptr) return false;
    DString nombre(nombre_dado ? nombre_dado : "");
    if (nombre.IsEmpty()) contenedor->GetTitulo(nombre);
    const int sonido = modo == kModoReproduceAvisoAdjunto ? kSonidoAvisoAdjunto : 0;
    if (indice >= 0) {
        if (indice >= contenedor->Count() || (*contenedor)[indice] == nullptr) return false;
        TStringNomFitx f = (*contenedor)[indice]->Nombre();
        return Ejecuta_Adjunto(contenedor, f, texto, entrega, sonido, tiempo, nombre.c_str());
    }
    if (modo == kModoReproduceLlegadaAdjunto && contenedor->reproducido) return false;
    contenedor->Calcula_Tipos();
    if (contenedor->Count() > 0 && (*contenedor)[0] != nullptr && (*contenedor)[0]->Nombre().es_extension("wav"))
        entrega = false;
    TConfig& config = Config();
    const bool todo = modo == kModoReproduceTodoAdjunto;
    const DString alarma(config.AlarmWithoutAsk.c_str());
    bool reproducido = false;
    for (int i = 0; i < contenedor->Count(); ++i) {
        TFitxCont* a = (*contenedor)[i];
        if (a == nullptr) continue;
        bool toca = false;
        switch (a->TipoEfectivo()) {
        case ADJ_SONIDO:
            toca = (bool(config.PlaySoundsAttached) || todo) && (indice != kIndiceSonidosAdjunto || todo);
            break;
        case ADJ_IMAGEN:
        case ADJ_IMAGEN_ILEGIBLE:
            toca = bool(config.PlayImagesAttached) || todo;
            break;
        case ADJ_VIDEO:
            toca = bool(config.PlayVideosAttached) || todo;
            break;
        case ADJ_TEXTO:
            toca = bool(config.PlayTextsAttached) || todo;
            break;
        case ADJ_ICONO:
            toca = todo;
            break;
        case ADJ_DOCUMENTO:
            toca = true;
            break;
        default:
            break;
        }
        if (!toca) continue;
        const bool es_alarma = Dstrcmpi(a->Nombre().nom_fitx_ext(), alarma.c_str()) == 0;
        if (indice == kIndiceSoloAlarmaAdjunto && !es_alarma) continue;
        if (indice == kIndiceSinAlarmaAdjunto && es_alarma) continue;
        TStringNomFitx f = a->Nombre();
        Ejecuta_Adjunto(contenedor, f, texto, entrega, sonido, tiempo, nombre.c_str());
        reproducido = true;
    }
    if (!contenedor->reproducido && modo == kModoReproduceLlegadaAdjunto && indice != kIndiceSoloAlarmaAdjunto &&
        reproducido)
        contenedor->reproducido = true;
    return reproducido;
}

// ---- Recent files, the chooser and reopening ------------------------------------------------------

TElementoGPS* TVisorFicheros::Reabre_Elemento(TElementoGPS* elemento) {
    if (elemento == nullptr || elemento->Nombre().strlen() == 0) return nullptr;
    const DString nombre(elemento->Nombre().c_str());
    TElementoGPS* e = Abre_Archivo(nombre.c_str(), nullptr, "", 0, -1);
    if (e) Anyade_Reciente(nombre.c_str(), "");
    return e;
}

TElementoGPS* TVisorFicheros::Abre_Reciente(int n, const char* opciones) {
    const DString nombre = Config().RecentFiles.Recent.Item(n - 1);
    if (nombre.IsEmpty()) return nullptr;
    return Abre_Archivo(nombre.c_str(), nullptr, opciones ? opciones : "", 0, -1);
}

bool TVisorFicheros::Abre_Dialogo_Fichero(const char* fichero, int tipo_fichero, const char* titulo) {
    if (fichero && fichero[0]) return Abre_Archivo(fichero, nullptr, "", 0, -1) != nullptr;
    if (!visor_.Callbacks().file_open) {
        RegistraComun("Abre_Dialogo_Fichero: no file chooser is registered", true);
        return false;
    }
    // The chooser's page reads the waiting request until it answers: a second one would replace it.
    if (peticion_abrir_) {
        RegistraComun("Abre_Dialogo_Fichero: a file chooser is open already", true);
        return false;
    }
    auto peticion = std::make_unique<TOpenFileNameOrvan>();
    if (!Prepara_OpenFileName(*peticion, tipo_fichero, "", TVisor_Orvandal_Comun::kAperturaAbrir,
                              titulo ? titulo : IdiomaGPS().menu[TVisor_Orvandal_Comun::kTextoTituloAbrir].c_str())) {
        DString linea("Abre_Dialogo_Fichero: no file kind ");
        linea << tipo_fichero;
        RegistraComun(linea.c_str(), true);
        return false;
    }
    peticion_abrir_ = std::move(peticion);
    visor_.SetPeticionPendiente(TVisor_Orvandal_Comun::kPeticionAbrir, nullptr);
    visor_.Callbacks().file_open.funcion(visor_.Callbacks().file_open.app, *peticion_abrir_);
    return false;
}

bool TVisorFicheros::Ejecuta_Comanda_Abrir(TCommandOrvandaladv& r) {
    // The chooser's kind and its title (text of the "Menu" section; -1: the chooser's own title) by command.
    struct TAbrir {
        int32_t comanda, tipo_fichero, titulo;
    };
    static constexpr TAbrir kAbrir[] = {{301, 2, 3}, {402, 4, 12}, {554, 41, -1}, {601, 12, 62},
                                        {701, 0, 6}, {801, 5, 18}, {901, 11, 25}};
    for (const TAbrir& a : kAbrir) {
        if (a.comanda != r.comanda) continue;
        // 554 opens the file its argument names, when it names one.
        if (r.comanda == COMANDA_ABRIR_FICHERO && !r.argumento.IsEmpty()) {
            Abre_Dialogo_Fichero(r.argumento.c_str(), a.tipo_fichero, nullptr);
            return true;
        }
        const DString titulo = a.titulo >= 0 ? IdiomaGPS().menu[a.titulo] : DString();
        Abre_Dialogo_Fichero("", a.tipo_fichero, a.titulo >= 0 ? titulo.c_str() : nullptr);
        return true;
    }
    return false;
}

void TVisorFicheros::Respuesta_Abre_Dialogo(int resultado, const char* ficheros) {
    visor_.SetPeticionPendiente(0, nullptr);
    peticion_abrir_.reset();
    if (resultado <= 0 || ficheros == nullptr || ficheros[0] == 0) return;
    VectorS<DString> lista(10, 10);
    std::string todo(ficheros);
    size_t a = 0;
    while (a <= todo.size()) {
        size_t b = todo.find('|', a);
        if (b == std::string::npos) b = todo.size();
        const std::string uno = todo.substr(a, b - a);
        if (!uno.empty()) {
            const DString d(uno.c_str());
            lista.Inserta(&d);
        }
        a = b + 1;
    }
    Filtra_Lista_Ficheros(lista);
    Abre_Archivos(lista, nullptr, TVisor_Orvandal_Comun::kMostrarRect, -1, "");
}

void TVisorFicheros::Filtra_Lista_Ficheros(VectorS<DString>& lista) {
    const int base = lista.Base();
    const int n = lista.Count();
    for (int i = 0; i < n; ++i) {
        DString* uno = lista[base + i];
        if (uno == nullptr || uno->IsEmpty() || uno->c_str()[0] == '*') continue;
        for (int j = 0; j < i; ++j) {
            const DString* antes = lista[base + j];
            if (antes != nullptr && std::strcmp(antes->c_str(), uno->c_str()) == 0) {
                *uno = DString("*") + uno->c_str();
                break;
            }
        }
    }
    for (int i = n; i-- > 0;) {
        const DString* uno = lista[base + i];
        if (uno != nullptr && uno->c_str()[0] == '*') lista.Elimina(base + i);
    }
}

// ---- Workspaces ------------------------------------------------------------------------------------

bool TVisorFicheros::Abre_Workspace(const char* fichero, DString& error, TMonitorProc* /*monitor*/, bool limpiar) {
    TStringNomFitx f(fichero ? fichero : "");
    const std::string ext = ExtensionMayus(f);
    if (ext == "GPX" || ext == "KMZ" || ext == "KML")
        return visor_.Datos() && visor_.Datos()->Abre_Fichero_XML(f, error) != nullptr;
    // A workspace that cannot be read leaves what is open as it is.
    TEspacioTrabajo espacio;
    if (!espacio.Lee(f, error)) return false;
    if (limpiar) {
        // What is open is replaced, but never unsaved changes: those the user was not asked about (or
        // whose save failed) keep everything open and the workspace opens beside them.
        TVectorElementosGPS modificados(10, 10, false);
        visor_.Ficheros_Modificados(modificados);
        if (modificados.Count() == 0)
            visor_.Clear_All(false);
        else
            RegistraComun(kLogSinCerrarViewerFilesOpen, true);
    }
    return Abre_Contenido_Workspace(espacio);
}

namespace {

// A workspace name in full: an absolute name as it is, else in the base folder; macros expanded.
TStringNomFitx NombreWorkspace(const TStringNomFitx& nombre, const DString& base) {
    TStringNomFitx f(nombre);
    Config().Decodifica_MacrosOrvandal(f);
    if (f.c_str()[0] == '/' || base.IsEmpty() || std::strstr(f.c_str(), "://")) return f;
    std::string junto = base.c_str();
    if (!TStringNomFitx::EsSeparador(junto.back())) junto += '/';
    return TStringNomFitx((junto + f.c_str()).c_str());
}

bool Existe(const TStringNomFitx& f) {
    return orvan_platform::PathExists(f.c_str());
}

} // namespace

bool TVisorFicheros::Abre_Contenido_Workspace(TEspacioTrabajo& w) {
    TConfig& c = Config();
    const DString carpeta_datos = c.ListEntryText(false);
    const DString carpeta_mapas = c.MapsListEntryText(false);
    VectorS<DString> lista(20, 20);
    // Entries whose files are gone are not opened; the user is told about them in one message.
    DString faltan;
    auto anyade = [&](const TStringNomFitx& f) {
        if (f.strlen() == 0) return;
        if (!Existe(f)) {
            if (!faltan.IsEmpty()) faltan << " , ";
            faltan << f.c_str();
            return;
        }
        const DString d(f.c_str());
        lista.Inserta(&d);
    };
    for (int i = 0; i < w.mapas.Count(); ++i) {
        TStringNomFitx f(w.mapas[i]->nom);
        c.Decodifica_MacrosOrvandal(f);
        anyade(f);
    }
    for (int i = 0; i < w.tracks.Count(); ++i)
        anyade(NombreWorkspace(w.tracks[i]->nom, carpeta_datos));
    TStringNomFitx primera_balizas;
    for (int i = 0; i < w.balizas.Count(); ++i) {
        if (w.balizas[i]->nom.strlen() == 0) continue;
        const TStringNomFitx f = NombreWorkspace(w.balizas[i]->nom, carpeta_datos);
        if (primera_balizas.strlen() == 0) primera_balizas = f;
        anyade(f);
    }
    for (int i = 0; i < w.relieves.Count(); ++i)
        if (w.relieves[i]->nom.strlen() > 0) anyade(NombreWorkspace(w.relieves[i]->nom, carpeta_mapas));
    for (int i = 0; i < w.rutas.Count(); ++i)
        if (w.rutas[i]->nom.extension() && w.rutas[i]->nom.extension()[0])
            anyade(NombreWorkspace(w.rutas[i]->nom, carpeta_datos));
    for (int i = 0; i < w.espacios.Count(); ++i)
        anyade(NombreWorkspace(w.espacios[i]->nom, carpeta_datos));
    if (visor_.Datos() && visor_.Datos()->Fotos())
        for (int i = 0; i < w.fotos.Count(); ++i)
            anyade(NombreWorkspace(w.fotos[i]->nom, carpeta_datos));

    visor_.Restaura_Vista_Workspace(w);
    visor_.Actu_Checks();
    Abre_Archivos(lista, nullptr, 0, -1, kOpcionSinRecientes);
    if (!faltan.IsEmpty()) {
        DString texto;
        TFicheroZVK::ComposeStringError(&texto, false, faltan.c_str());
        // A workspace opened by the slow-process worker has its message shown by the user-interface thread.
        if (EnHiloUI())
            visor_.ShowError(texto.c_str());
        else
            visor_.ShowError_Diferido(texto.c_str(), false);
    }
    // The first waypoint file listed is the one shown: the collection shows the first visible file, and the
    // workspace opens it before the others. The file that takes new waypoints stays the collection's choice
    // (with "Use_Active_WPT_File" the default file, which the start makes sure of).
    // Entries hidden or with a display value: the loaded element takes them.
    auto aplica = [&](VectorP<TFitxPerfil>& entradas, const DString& base, bool es_mapa) {
        if (!visor_.Datos()) return;
        for (int i = 0; i < entradas.Count(); ++i) {
            const TFitxPerfil& en = *entradas[i];
            if (en.visible && en.transparencia < 0) continue;
            TStringNomFitx f = es_mapa ? en.nom : NombreWorkspace(en.nom, base);
            if (es_mapa) c.Decodifica_MacrosOrvandal(f);
            TElementoGPS* e = visor_.Datos()->Busca_Por_Fichero(f);
            if (!e) continue;
            e->PonFlag(TElementoGPS::kFlagVisible, en.visible);
        }
    };
    aplica(w.mapas, carpeta_mapas, true);
    aplica(w.tracks, carpeta_datos, false);
    aplica(w.balizas, carpeta_datos, false);
    aplica(w.relieves, carpeta_mapas, false);
    aplica(w.rutas, carpeta_datos, false);
    visor_.Restaura_Vista_Workspace(w);
    return true;
}
