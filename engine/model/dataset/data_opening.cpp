// The data set's side of files: opening maps and exchange files, the track log, renaming, listing and
// saving modified elements, the automatic save and dropping files a removed storage card took away.
// Called by the map viewer's file commands, the engine interface and the live position's track log,
// on the user-interface thread. Reading and writing each format belong to the element's own class.
#include <memory>
#include <string>

#include "base/program_language.h"
#include "model/dataset/data_set.h"
#include "base/program_log.h"
#include "model/elements/element_block.h"
#include "model/elements/element_saver.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace {

// {E14}: a file of that name exists, replace it? (the file name fills its "%s"); {E1}: the caption.
constexpr int kTextoExisteFichero = 14;
constexpr int kTextoCaption = 1;
// JSON string contents: quotes, backslashes and control characters escaped.
void AnyadeJson(std::string& out, const char* texto) {
    static const char kHex[] = "0123456789abcdef";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(texto ? texto : ""); *p; ++p) {
        if (*p == '"' || *p == '\\') {
            out += '\\';
            out += char(*p);
        } else if (*p < 0x20) {
            out += "\\u00";
            out += kHex[*p >> 4];
            out += kHex[*p & 15];
        } else {
            out += char(*p);
        }
    }
}

// Fills the first "%s" of a language text with a file name (the name never acts as a format).
DString ConNombre(const char* formato, const char* nombre) {
    std::string t(formato ? formato : "");
    const size_t at = t.find("%s");
    if (at != std::string::npos)
        t.replace(at, 2, nombre);
    else
        t += std::string(t.empty() ? "" : " ") + nombre;
    return DString(t.c_str());
}

} // namespace

// ---- Maps -------------------------------------------------------------------------------------

TElementoGPS* TDatos_Orvandal::Abrir_Archivo_Chart(const TStringNomFitx& fichero, DString& error, int argumento,
                                                   const char* opciones) {
    TThreadBlockElem bloqueo(mapas_.get(), true, "TDatos_Orvandal::Abrir_Archivo_Chart");
    std::unique_ptr<TElementoGPS> mapa(CreaElementoGPS(OBJ_MAPA, mapas_.get()));
    if (!mapa) {
        error = "Maps cannot be opened: no map reader is installed: ";
        error << fichero.c_str();
        return nullptr;
    }
    bool leido = mapa->LeeEx(fichero, error, nullptr, false, opciones ? opciones : "");
    if (!leido) {
        TStringNomFitx indexado(fichero);
        if (mapas_->BuscaFicheroMapa(indexado) && Dstrcmpi(indexado.c_str(), fichero.c_str()) != 0) {
            DString otro_error; // the second attempt's text is not kept
            leido = mapa->LeeEx(indexado, otro_error, nullptr, false, opciones ? opciones : "");
        }
    }
    if (!leido || !mapas_->Anyade_Mapa(mapa.get(), error)) return nullptr;
    TElementoGPS* m = mapa.release(); // the map set keeps it
    if (reportador_) {
        std::string json = "{\"Map\":\"";
        AnyadeJson(json, m->Nombre().nom_fitx_ext());
        json += "\",\"MapId\":" + std::to_string(static_cast<long long>(mapas_->IdMapa(m))) + "}";
        reportador_->Reporta("MapOpened", json.c_str());
    }
    if (opciones == nullptr || std::string(opciones).find(kOpcionSinIndice) == std::string::npos)
        mapas_->Indexa_Mapa(m, argumento);
    return m;
}

void TDatos_Orvandal::Reactiva_Mapa(TElementoGPS* e) {
    if (e == nullptr || e->Tipo_Obj() != OBJ_MAPA) return;
    if (Config().PrimaryMapMode != 1) mapas_->Activa_Mapa(e);
    mapas_->Recarga_Multicapa(e);
}

// ---- Exchange files ---------------------------------------------------------------------------

TElementoGPS* TDatos_Orvandal::Abre_Fichero_XML(const TStringNomFitx& fichero, DString& error,
                                                int32_t /*argumento_lector*/, int /*argumento*/) {
    const TFormatosIntercambio& formatos = FormatosIntercambio();
    if (formatos.lee == nullptr) {
        error = "No exchange format reader is installed: ";
        error << fichero.c_str();
        return nullptr;
    }
    TVectorElementosGPS leidos(10, 10, true);
    if (!formatos.lee(fichero, leidos, error, nullptr) || leidos.Count() == 0) return nullptr;
    if (leidos.Count() == 1) {
        TElementoGPS* e = leidos[0];
        leidos.Extrae(0);
        e->SetNombre(fichero);
        e->PonFlag(TElementoGPS::kFlagModificado, false);
        if (!Anyade_Objeto(e, error)) {
            delete e;
            return nullptr;
        }
        Actu_Rect_Datos(0, 0);
        return e;
    }
    auto* conjunto = new TConjuntoElemsGPS(&conjuntos_);
    conjunto->SetNombre(fichero);
    conjuntos_.Anyade_Hijo(conjunto);
    conjunto->Asigna_Hijos(leidos); // leidos is left empty: the set had no members
    Registra_Conjunto(conjunto);
    Actu_Rect_Datos(0, 0);
    return conjunto;
}

// ---- Track log --------------------------------------------------------------------------------

TElementoGPS* TDatos_Orvandal::GetTrackLog(const TStringNomFitx& fichero, bool& anyadido) {
    anyadido = false;
    if (TElementoGPS* t = tracks_->Busca_Por_Fichero(fichero)) return t;
    std::unique_ptr<TElementoGPS> track(CreaElementoGPS(OBJ_TRACK, tracks_.get()));
    if (!track) return nullptr;
    track->SetNombre(fichero);
    // The line widths, IGC header data, IGC recording ("Tracks"/"DefaultTrackFormat" 2) and the track's
    // own time (its last point's after a read) are set when the track subsystem carries them.
    track->PonFlag(TElementoGPS::kFlagVisible, Config().Show_Current_Track_In_Map);
    if (orvan_platform::PathExists(fichero.c_str())) {
        DString error;
        if (!track->Lee(fichero, error, nullptr)) RegistraComun(error.c_str(), true);
    }
    if (auto* miembro = dynamic_cast<TMiembroFichero*>(track.get())) miembro->MarcaTrackLog();
    TElementoGPS* t = track.release();
    tracks_->Anyade(t, -1, true);
    anyadido = true;
    return t;
}

// ---- Renaming ---------------------------------------------------------------------------------

bool TDatos_Orvandal::Renombra_Fichero(TElementoGPS* e, const char* nuevo) {
    if (e == nullptr || nuevo == nullptr || nuevo[0] == 0) return false;
    if (!e->PermisoBorrarArchivo() || e->EsSoloLectura()) return false;
    const TStringNomFitx viejo = e->Nombre();
    TStringNomFitx nombre(viejo);
    nombre.Set_nom_fitx_ext(nuevo);
    bool ok = true;
    if (e->IsFile()) {
        if (TStringNomFitx(nuevo).extension()[0] == 0) nombre.Cambia_Ext(viejo.extension());
        const bool mismo = Dstrcmpi(nombre.c_str(), viejo.c_str()) == 0;
        if (!mismo && orvan_platform::PathExists(nombre.c_str())) {
            const DString texto = ConNombre(IdiomaGPS().gps[kTextoExisteFichero].c_str(), nombre.c_str());
            if (MessageBox(texto.c_str(), IdiomaGPS().gps[kTextoCaption].c_str(), MENSAJE_SI_NO) != RESPUESTA_SI)
                return false;
        }
        ok = GuardaElementos().Guarda_Elemento(nombre, e, "");
        e->SetNombre(ok ? nombre : viejo);
        if (ok && !mismo) orvan_platform::RemoveFile(viejo.c_str());
    } else {
        e->SetNombre(nombre);
        e->TeModifique(static_cast<TeModifiqueParam>(0));
    }
    Vacia_Listas_Carpetas();
    return ok;
}

// ---- Saving -----------------------------------------------------------------------------------

void TDatos_Orvandal::GetElemParaGuardar(TVectorElementosGPS& v) {
    for (int i = 0; i < balizas_->Count(); ++i)
        if ((*balizas_)[i]->Modificado()) v.Inserta((*balizas_)[i]);
    for (int i = 0; i < tracks_->Count(); ++i) {
        TElementoGPS* t = (*tracks_)[i];
        const auto* miembro = dynamic_cast<const TMiembroFichero*>(t);
        if (t->Modificado() && !(miembro && miembro->EsTrackLog())) v.Inserta(t);
    }
    for (int i = 0; i < rutas_->Count(); ++i)
        if ((*rutas_)[i]->Modificado()) v.Inserta((*rutas_)[i]);
    for (int i = 0; i < mapas_->NumMapas(); ++i)
        if (TElementoGPS* m = mapas_->Mapa(i); m && m->Modificado()) v.Inserta(m);
}

bool TDatos_Orvandal::Guarda_Elementos(TVectorElementosGPS& v, bool uno_a_uno) {
    return GuardaElementos().Guarda_Elementos(v, uno_a_uno, "");
}

bool TDatos_Orvandal::Guarda_Elementos_autoguardar() {
    TVectorElementosGPS v(10, 10, false);
    GetElemParaGuardar(v);
    for (int i = v.Count() - 1; i >= 0; --i)
        if (!v[i]->TieneFlag(TElementoGPS::kFlagGuardarAuto)) v.Extrae(i);
    if (v.Count() == 0) return false;
    const bool ok = Guarda_Elementos(v, false);
    if (ok) Vacia_Listas_Carpetas();
    return ok;
}

void TDatos_Orvandal::Quita_Ficheros_Perdidos() {
    // Never saved or modified elements stay: dropping them would lose what exists only in memory.
    auto perdido = [](const TElementoGPS* e) {
        return e->Nombre().strlen() > 0 && !e->TieneFlag(TElementoGPS::kFlagNuevo) && !e->Modificado() &&
               !orvan_platform::PathExists(e->Nombre().c_str());
    };
    for (TListaFicheros* c : {balizas_.get(), tracks_.get(), rutas_.get()})
        for (int i = c->Count() - 1; i >= 0; --i)
            if (perdido((*c)[i])) c->Elimina(i);
    for (int i = mapas_->NumMapas() - 1; i >= 0; --i)
        if (TElementoGPS* m = mapas_->Mapa(i); m && perdido(m)) mapas_->Quita_Mapa(m);
}

void TDatos_Orvandal::Vacia_Listas_Carpetas() {
    if (funcion_vacia_listas_) funcion_vacia_listas_(contexto_vacia_listas_, this);
}
