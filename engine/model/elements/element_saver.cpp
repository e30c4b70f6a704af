// The element saver and the numbered names of new elements (see element_saver.h).
#include "model/elements/element_saver.h"

#include <climits>
#include <exception>
#include <mutex>
#include <string>

#include "base/file_utils.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/system_helpers.h"
#include "model/elements/element.h"
#include "model/interfaces/shell_services.h"

namespace {

// Language texts: "Saving %s" ({E122}), "Reading %s" ({E82}), "Error writing %s file." ({E51}), and the
// save dialog's titles for waypoint files ({H16}), maps ({K17}) and tracks ({I8}).
constexpr int kTextoGuardando = 122;
constexpr int kTextoLeyendo = 82;
constexpr int kTextoErrorEscribiendo = 51;
// The three title numbers index different language tables: menu, mapas and vuelos, as
// Titulo_Guardar_Como reads them.
constexpr int kTituloBalizas = 16;
constexpr int kTituloMapas = 17;
constexpr int kTituloTrack = 8;

// How many numbers one call of SetNewNameAutoNumeric tries before it gives up (a folder holding this many
// numbered files is not a folder anyone saves into by hand).
constexpr int kMaxNumerosNombre = 100000;

// The option that carries the save dialog's file subtype.
constexpr const char* kOpcionSubtipo = "/subtipo=";

// Guards the counter below, both in its accessors and through the whole search for a free name.
std::mutex g_cerrojo_nombres;
int g_contador_nombres = 1;

// The language text with its first "%s" replaced by the argument (no other directive is read, so a
// file name cannot act as a format).
DString Formatea(const DString& formato, const char* argumento) {
    // "Saving %s" with "a.trk" has the mark at 7, so the result is the first 7 characters, the
    // argument and whatever follows position 9. A null argument counts as empty, and a text
    // without the mark comes back unchanged.
    const std::string f = formato.c_str();
    const size_t at = f.find("%s");
    if (at == std::string::npos) return formato;
    return DString((f.substr(0, at) + (argumento ? argumento : "") + f.substr(at + 2)).c_str());
}

const char* Titulo() {
    return IdiomaGPS().gps[kTextoTituloMensajes].c_str();
}

// A leading "@" marks a message that is worth showing even though the save succeeded. An empty
// text is handled too, as its first character is the terminator.
bool EmpiezaPorArroba(const char* t) {
    return t && t[0] == '@';
}

// One save or read, built on the stack of the operation.
struct TPeticion {
    // Single saves and reads set elemento and fichero; a vector save sets elementos and leaves
    // those two at their defaults. The slow process receives only the address, so it must be done
    // with the request before the function that built it returns.
    TElementoGPS* elemento = nullptr;
    TVectorElementosGPS* elementos = nullptr;
    TStringNomFitx fichero;
    DString opciones;
};

// When a failed save left no message, the user is still told which file was not written.
void ErrorPorDefecto(DString& error, const TStringNomFitx& fichero) {
    if (error.IsEmpty()) error = Formatea(IdiomaGPS().gps[kTextoErrorEscribiendo], fichero.nom_total());
}

// Saves one element under a name; the flags follow the outcome.
bool GuardaUno(TElementoGPS* e, const TStringNomFitx& fichero, const char* opciones, DString& error,
               TMonitorProc* monitor) {
    // Stays false unless GravateComo reports success, so a forbidden save and an exception both
    // take the failure branch below.
    bool ok = false;
    if (e->SaveProhibido()) {
        error = TGuardaElementos::kErrorSaveProhibido;
    } else {
        try {
            ok = e->GravateComo(fichero, error, monitor, opciones);
        } catch (...) {
            // The exception ends here as an ordinary error, so a vector save can go on with its
            // next element.
            error = TGuardaElementos::kErrorExcepcionGuardando;
            error << fichero.nom_total();
            ok = false;
        }
    }
    if (ok) {
        // Success lets the element mark itself saved. Failure clears the autosave flag instead, so
        // that autosave does not keep retrying a file that cannot be written.
        e->TeGuarde();
    } else {
        e->PonFlag(TElementoGPS::kFlagGuardarAuto, false);
        ErrorPorDefecto(error, fichero);
    }
    return ok;
}

bool CuerpoGuardaElemento(void* argumento, DString& error, TMonitorProc* monitor) {
    TPeticion& p = *static_cast<TPeticion*>(argumento);
    return GuardaUno(p.elemento, p.fichero, p.opciones.c_str(), error, monitor);
}

bool CuerpoGuardaVector(void* argumento, DString& error, TMonitorProc* monitor) {
    TPeticion& p = *static_cast<TPeticion*>(argumento);
    bool todo = true;
    DString errores, aviso;
    for (int i = 0; i < p.elementos->Count(); ++i) {
        // Positions without an element are skipped and do not count as failures; a vector with
        // none at all succeeds.
        if (!p.elementos->Existe(i)) continue;
        TElementoGPS* e = (*p.elementos)[i];
        // A fresh message for each element: GuardaUno adds its default text only when the message
        // is empty, so an earlier error must not be carried over.
        DString uno;
        if (GuardaUno(e, e->Nombre(), p.opciones.c_str(), uno, monitor)) {
            // Only the last "@" notice is kept, and it reaches the user only if every element was
            // saved. Other success texts are dropped.
            if (EmpiezaPorArroba(uno.c_str())) aviso = uno;
            continue;
        }
        todo = false;
        // Separates the messages with a line break, with none before the first.
        if (!errores.IsEmpty()) errores << "\r\n";
        errores << uno;
    }
    error = todo ? aviso : errores;
    return todo;
}

bool CuerpoLee(void* argumento, DString& error, TMonitorProc* monitor) {
    TPeticion& p = *static_cast<TPeticion*>(argumento);
    // A web address is refused before LeeEx is called, and error stays as the caller gave it.
    if (p.fichero.Es_URL_http()) return false;
    return p.elemento->LeeEx(p.fichero, error, monitor, false, p.opciones.c_str());
}

} // namespace

// ---- Numbered names -----------------------------------------------------------------------------

int Contador_Nombres_Auto() {
    std::lock_guard<std::mutex> g(g_cerrojo_nombres);
    return g_contador_nombres;
}

void Pon_Contador_Nombres_Auto(int valor) {
    std::lock_guard<std::mutex> g(g_cerrojo_nombres);
    // The next search starts at this very number, as SetNewNameAutoNumeric uses the counter before
    // it raises it.
    g_contador_nombres = valor;
}

bool TElementoGPS::SetNewNameAutoNumeric(const char* patron) {
    const std::string p = patron ? patron : "";
    // Only the first "%d" is replaced, by plain text replacement, so other directives in the
    // pattern stay as they are. A null pattern counts as empty and fails here.
    const size_t at = p.find("%d");
    if (at == std::string::npos) return false;
    // Held until a name is chosen, file checks included, so two threads cannot be given the same
    // number. Contador_Nombres_Auto takes the same non-recursive mutex and must not be called from
    // inside this loop.
    std::lock_guard<std::mutex> g(g_cerrojo_nombres);
    // Stopping below INT_MAX keeps the increment from overflowing.
    for (int usados = 0; usados < kMaxNumerosNombre && g_contador_nombres < INT_MAX; ++usados) {
        const std::string nombre = p.substr(0, at) + std::to_string(g_contador_nombres) + p.substr(at + 2);
        // The number is used up even if its name turns out to be taken. With "Track%d.trk", the
        // counter at 7 and Track7.trk on disk, the element becomes Track8.trk and the counter ends
        // at 9.
        ++g_contador_nombres;
        const TStringNomFitx f(nombre.c_str());
        // A name that exists is never handed out: the save would overwrite that file unasked.
        if (TFitxUtils::Verifica_Existencia_Archivo(f) || TFitxUtils::Existe_Carpeta(f)) continue;
        nom_ = f;
        return true;
    }
    // Reached when the attempts or the numbers run out; the element keeps its old name and the
    // pattern goes to the log.
    DString t("SetNewNameAutoNumeric: no free name for ");
    t << p.c_str();
    RegistraComun(t.c_str(), true);
    return false;
}

// ---- Messages -----------------------------------------------------------------------------------

void TGuardaElementos::SetCallback(TFuncMensaje funcion, void* contexto) {
    callback_ = funcion;
    contexto_ = contexto;
}

int TGuardaElementos::Mensaje(const char* texto, const char* titulo, uint32_t tipo) {
    // With a callback the application is in charge: neither the log nor the guard against nested
    // boxes applies.
    if (callback_) return callback_(contexto_, texto, titulo, tipo, 0, 0);
    // exchange sets the flag and returns its former value in one step, so only the call that found
    // it false opens the box. The others return at once without logging their text.
    if (mensaje_abierto_.exchange(true)) return RESPUESTA_OK;
    DString linea("Message: ");
    linea << (titulo ? titulo : "") << ": " << (texto ? texto : "");
    RegistraComun(linea.c_str(), true);
    const int r = MessageBoxStr(nullptr, texto, titulo, tipo);
    mensaje_abierto_ = false;
    return r;
}

void TGuardaElementos::Mensaje_Info(const char* texto, const char* titulo) {
    const char* t = texto ? texto : "";
    // "@Done" is shown as "Done"; only one "@" is removed.
    Mensaje(EmpiezaPorArroba(t) ? t + 1 : t, titulo, MENSAJE_INFORMACION);
}

void TGuardaElementos::Informa_Resultado(bool exito, const char* texto) {
    if (!texto || !*texto) return;
    if (exito) {
        // The text goes on with its "@", which Mensaje_Info strips.
        if (EmpiezaPorArroba(texto)) Mensaje_Info(texto, Titulo());
        return;
    }
    Mensaje(texto, Titulo(), MENSAJE_ERROR);
}

// ---- Saving -------------------------------------------------------------------------------------

bool TGuardaElementos::Guarda(TElementoGPS* elemento) {
    if (!elemento) return false;
    // Tested before the name, so an empty new element does not open the save dialog.
    if (elemento->Es_Vacio()) return true;
    if (elemento->Nombre().strlen() == 0 || elemento->TieneFlag(TElementoGPS::kFlagNuevo))
        return Guarda_Como(elemento, -1);
    return Guarda_Elemento(elemento->Nombre(), elemento, "");
}

bool TGuardaElementos::Guarda_Como(TElementoGPS* elemento, int tipo_fichero) {
    // Cancelling the dialog returns before any SetNombre, so the element keeps its name.
    if (!elemento) return false;
    TStringNomFitx anterior, nuevo;
    int subtipo = -1;
    if (!Pregunta_Nombre(elemento, anterior, nuevo, tipo_fichero, "", subtipo)) return false;
    DString opciones;
    // A subtype of 2 is passed on as "/subtipo=2"; if it stays at -1, no option is added.
    if (subtipo >= 0) opciones << kOpcionSubtipo << subtipo;
    const bool ok = Guarda_Elemento(nuevo, elemento, opciones.c_str());
    // Saved under the new name, the element is that file from now on.
    elemento->SetNombre(ok && elemento->NombreElemNatural() ? nuevo : anterior);
    return ok;
}

bool TGuardaElementos::Guarda_Elemento(const TStringNomFitx& fichero, TElementoGPS* elemento, const char* opciones) {
    if (!elemento) return false;
    TPeticion p;
    p.elemento = elemento;
    p.fichero = fichero;
    p.opciones = opciones ? opciones : "";
    // The progress text shows the name without its folder, while an error names the full path.
    const DString progreso = Formatea(IdiomaGPS().gps[kTextoGuardando], fichero.nom_fitx_ext());
    DString error;
    const bool ok =
        ServiciosFachada().Ejecuta_Proceso_Lento(CuerpoGuardaElemento, &p, error, progreso.c_str(), Titulo());
    // The outcome is shown only after the slow process has returned, not from inside its body.
    Informa_Resultado(ok, error.c_str());
    return ok;
}

bool TGuardaElementos::Guarda_Vector(TVectorElementosGPS& elementos, const char* opciones) {
    TPeticion p;
    // Only the address is kept; the vector stays the caller's and must not change while the
    // process runs.
    p.elementos = &elementos;
    p.opciones = opciones ? opciones : "";
    DString error;
    const bool ok =
        ServiciosFachada().Ejecuta_Proceso_Lento(CuerpoGuardaVector, &p, error, kTextoGuardandoFicheros, Titulo());
    Informa_Resultado(ok, error.c_str());
    return ok;
}

bool TGuardaElementos::Guarda_Elementos(TVectorElementosGPS& elementos, bool pregunta_nombres, const char* opciones) {
    // The two ways differ on failure: Guarda_Vector goes on to the end and reports all errors
    // together, whereas the loop below stops at the first failure. A cancelled dialog counts as
    // one, so later elements stay unsaved.
    if (!pregunta_nombres) return Guarda_Vector(elementos, opciones);
    for (int i = 0; i < elementos.Count(); ++i)
        if (elementos.Existe(i) && !Guarda(elementos[i])) return false;
    return true;
}

// ---- Reading ------------------------------------------------------------------------------------

bool TGuardaElementos::Lee_Directo(TElementoGPS* elemento, const TStringNomFitx& fichero, const char* opciones,
                                   DString& error, TMonitorProc* monitor) {
    if (!elemento) return false;
    // Exceptions from LeeEx pass through to the caller here; Lee_Elemento is the one that turns
    // them into an error text.
    return elemento->LeeEx(fichero, error, monitor, false, opciones ? opciones : "");
}

bool TGuardaElementos::Lee_Elemento(TElementoGPS* elemento, const TStringNomFitx& fichero, DString& error,
                                    bool progreso, const char* opciones, TMonitorProc* monitor) {
    if (!elemento) return false;
    try {
        // Without progress the read runs directly in this call, with whatever monitor was given,
        // even null.
        if (!progreso) return Lee_Directo(elemento, fichero, opciones, error, monitor);
        TPeticion p;
        p.elemento = elemento;
        p.fichero = fichero;
        p.opciones = opciones ? opciones : "";
        // A caller that brings its own monitor gets the read inside this call, without starting
        // another slow process.
        if (monitor) return CuerpoLee(&p, error, monitor);
        const DString texto = Formatea(IdiomaGPS().gps[kTextoLeyendo], fichero.nom_fitx_ext());
        return ServiciosFachada().Ejecuta_Proceso_Lento(CuerpoLee, &p, error, texto.c_str(), Titulo());
    } catch (...) {
        // Replaces any partial message. Unlike the saves, a read shows nothing to the user: the
        // caller receives error and decides.
        error = kErrorExcepcionLeyendo;
        error << fichero.nom_total();
        return false;
    }
}

// ---- The save dialog ----------------------------------------------------------------------------

int TGuardaElementos::Tipo_Fichero_Defecto(const TElementoGPS* elemento) {
    if (!elemento) return -1;
    const TStringNomFitx& n = elemento->Nombre();
    // Switches on the numeric type code. For types 6 and 8 the extension of the current name also
    // decides: type 8 gives 21 for an "mpv" file and 2 otherwise. Since 0 is a valid file kind,
    // "none" has to be -1.
    switch (static_cast<int>(elemento->Tipo_Obj())) {
    case 0:
        return 0;
    case 1:
        return 5;
    case 2:
    case 7:
    case 9:
    case 39:
        return 49;
    case 3:
        return 4;
    case 6:
        return n.es_extension("3dr") ? 13 : 14;
    case 23:
        return 14;
    case 8:
        return n.es_extension("mpv") ? 21 : 2;
    case 20:
        return 21;
    case 13:
        return 33;
    case 31:
        return 53;
    case 36:
        return 50;
    case 59:
        return 57;
    default:
        return -1;
    }
}

void TGuardaElementos::Titulo_Guardar_Como(const TElementoGPS* elemento, DString& titulo) {
    if (!elemento) return;
    switch (elemento->Tipo_Obj()) {
    case OBJ_LISTA_BALIZAS:
        titulo = IdiomaGPS().menu[kTituloBalizas];
        break;
    case OBJ_MAPA:
        titulo = IdiomaGPS().mapas[kTituloMapas];
        break;
    case OBJ_TRACK:
        titulo = IdiomaGPS().vuelos[kTituloTrack];
        // In menu texts "&" marks the shortcut letter; in a dialog title it would appear as a
        // plain character.
        titulo.Elimina_Caracter_Todos('&');
        break;
    default:
        break;
    }
}

bool TGuardaElementos::Pregunta_Nombre(TElementoGPS* elemento, TStringNomFitx& anterior, TStringNomFitx& nuevo,
                                       int tipo_fichero, const char* titulo, int& subtipo) {
    if (!elemento) return false;
    // nuevo goes into the dialog as the proposed name and comes out as the chosen one. After a
    // cancel it may still hold the proposal, so callers must go by the return value.
    nuevo = elemento->Get_Nom_Guardar_Como();
    if (tipo_fichero == -1) tipo_fichero = Tipo_Fichero_Defecto(elemento);
    DString t(titulo ? titulo : "");
    // A title given by the caller wins; the one for the element's type only fills an empty title.
    if (t.IsEmpty()) Titulo_Guardar_Como(elemento, t);
    if (!ServiciosFachada().PideNombreFichero(tipo_fichero, nuevo, TServiciosFachada::kPideGuardar, t.c_str(), subtipo))
        return false;
    // Filled only after confirmation, so that Guarda_Como can put this name back if the save
    // fails.
    anterior = elemento->Nombre();
    return true;
}

DString TGuardaElementos::Nom_Fitx_Ext(const TElementoGPS* elemento) {
    // A null element gives an empty string.
    return elemento ? DString(elemento->Nombre().nom_fitx_ext()) : DString();
}

TGuardaElementos& GuardaElementos() {
    // Built on the first call, which C++ makes safe against simultaneous first calls, and kept
    // until the program ends.
    static TGuardaElementos saver;
    return saver;
}
