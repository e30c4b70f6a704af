// Opening a track by the file's extension (TTrack::LeeEx): the program's TRK and BTRK files, the IGC/IGZ
// flight logs, PLT, and the first track of a GPX, KML, KMZ, TCX or CRS exchange document. The data set,
// the folder listings and the viewer call it; track_saving.cpp is the save side.
#include "tracks/tracks.h"

#include <cstring>
#include <memory>

#include "model/interfaces/element_types.h"
#include "tracks/igc_reader.h"
#include "tracks/xml_documents.h"

namespace {

// Extensions read through the exchange formats.
bool EsIntercambio(const TStringNomFitx& f) {
    return f.es_extension("GPX") || f.es_extension("KML") || f.es_extension("KMZ") || f.es_extension("TCX") ||
           f.es_extension("CRS");
}

} // namespace

bool TTrack::LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool probe,
                   const char* opciones) {
    TTrack leido(nullptr, TSoloLectura{});
    // A file that names no colour leaves the track's.
    leido.color = color;
    // An exchange document that holds more than the track read (LeeEx saves it under a TRK name).
    bool mas_elementos = false;
    const bool de_vuelo = fichero.es_extension("IGC") || fichero.es_extension("IGZ") || fichero.es_extension("PLT");
    if (fichero.es_extension("IGC") || fichero.es_extension("IGZ")) {
        if (!(fichero.es_extension("IGZ") ? Lee_IGZ(fichero, leido, error, monitor)
                                          : Lee_IGC(fichero, leido, error, nullptr, monitor)))
            return false;
    } else if (fichero.es_extension("PLT")) {
        if (!leido.Lee_PLT(fichero, error, monitor, false)) return false;
    } else if (fichero.es_extension("TRK")) {
        // The categories a file can set are the track's own (the file only gives their values).
        leido.categorias = categorias;
        if (!leido.Lee_TRK(fichero, error, monitor, probe)) return false;
        Toma_Datos_Vuelo(leido);
        Toma_Cabecera_TRK(leido);
    } else if (EsIntercambio(fichero)) {
        // Recalculated below, once, as every track read.
        TDatosXMLGPS estado;
        TVectorElementosGPS elementos(10, 10, true);
        if (!Lee_Fichero_XML_GPS(estado, fichero, "", elementos, error, monitor, nullptr, kSinRecalculo)) return false;
        // The first track; the file may hold more.
        TTrackRutaBase* fuente = nullptr;
        for (int i = 0; i < elementos.Count() && fuente == nullptr; ++i)
            if (elementos[i]->Tipo_Obj() == OBJ_TRACK) fuente = dynamic_cast<TTrackRutaBase*>(elementos[i]);
        if (fuente == nullptr) {
            error = kErrorSinTrk;
            return false;
        }
        mas_elementos = elementos.Count() > 1;
        leido.IntercambiaPuntos(*fuente);
    } else if (fichero.es_extension("BTRK")) {
        leido.categorias = categorias;
        if (!leido.Lee_BTRK(fichero, error, monitor, probe)) return false;
        Toma_Datos_Vuelo(leido);
        Toma_Cabecera_TRK(leido);
    } else {
        error = kErrorFormato;
        error << fichero.c_str();
        return false;
    }
    if (de_vuelo) Toma_Datos_Vuelo(leido);
    puntos_.swap(leido.puntos_);
    nombres_puntos_.clear();
    // Marks and segment attachments a reader made belong to this track now: the reading track dies here.
    for (TPuntVol& p : puntos_) {
        if (p.baliza) p.baliza->SetPadre(this);
        if (p.tramo && p.tramo->contenedor) p.tramo->contenedor->SetPadre(this);
    }
    contenedor_ = std::move(leido.contenedor_);
    if (contenedor_) contenedor_->SetPadre(this);
    SetNombre(fichero);
    if (mas_elementos) {
        // A later save must not overwrite the other elements of the document.
        TStringNomFitx propio = fichero;
        propio.Cambia_Ext("trk");
        SetNombre(propio);
    }
    // Distances, statistics, markers and segments are derived from the points read.
    recalcular = 1;
    if (!probe && (opciones == nullptr || std::strstr(opciones, kSinRecalculo) == nullptr)) {
        estadisticas_pendientes = 1;
        Recalcula_Tras_Cargar(monitor);
    }
    PonFlag(kFlagModificado, false);
    PonFlag(kFlagNuevo, false);
    return true;
}
