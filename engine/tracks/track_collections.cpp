// The route and track collections of the data set: listing, statistics, the itinerary route and the
// taking over of tracks received from a GPS receiver (cut at gaps, named, trimmed, recalculated).
#include "tracks/track_collections.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/program_language.h"
#include "base/string_format.h"
#include "geodesy/rect_coord.h"
#include "model/commands/commands.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/tracks.h"

namespace {

// Bytes of TObtenHijosParams (null parameters are the defaults): 3 the folder listing's files too, 5 leave out the live
// track logs, 6 keep the subfolders as nodes.
constexpr int kByteFicherosCarpeta = 3;
constexpr int kByteSinVivos = 5;
constexpr int kByteCarpetasComoNodos = 6;
// Icons of the collections in the data tree.
constexpr int kIconoRutas = 30;
constexpr int kIconoTracks = 28;
// The element kind, besides tracks, routes, segments and layers, that a drop may bring.
constexpr int kTipoDropExtra = 41;
// {I224}: some received tracks carry no times.
constexpr int kTextoSinTiempos = 224;
// The folder listing's kind text; the name of the listed file that is kept first.
constexpr const char* kTextoGrabados = "Recorded";
constexpr const char* kTracklog = "Tracklog";
// Flight numbers tried when naming a received track: 1 up to this, exclusive.
constexpr int kVueloMaximo = 99;
// Suffixes tried once every flight number of a date is taken.
constexpr int kSufijoMaximo = 100000;
// "Default_Naming_Track": 1 the language text (no flight number), 2 the short flight-log name, else the
// long one.
constexpr int kNombreTexto = 1;
constexpr int kNombreIGCCorto = 2;
// The split kind of TTrack::Divide that cuts at time gaps.
constexpr int kDividirHuecos = 0;

void Texto_Monitor(TMonitorProc* monitor, const char* texto) {
    if (monitor) monitor->texto = texto;
}

void Limpia_Valor(TValCampo& valor) {
    valor.texto = "";
    valor.valor = 0.0;
}

// A flight log that carries a signature must stay as the logger wrote it.
bool Es_Log_Firmado(const TTrack& t) {
    return !t.registro_g.IsEmpty() || (!t.texto_igc.IsEmpty() && t.Tipo_Firma() != 0);
}

// The default file name of a received track with flight number n (the recording name rule; the flight
// number is what the flight-log name styles number).
TStringNomFitx Nombre_Vuelo(TTrack& t, const TStringNomFitx& original, int n) {
    t.SetNombre(original);
    t.Nombre_Fichero_Grabacion(nullptr);
    TStringNomFitx f = t.Nombre();
    const int modo = Config().Default_Naming_Track;
    const bool origen_propio = t.nombre_origen.IsEmpty() || t.nombre_origen == "ACTIVE LOG";
    if (modo != kNombreTexto && origen_propio) {
        DString base = modo == kNombreIGCCorto ? t.Nombre_IGC_Corto(n) : t.Nombre_IGC_Largo(n);
        base << "." << f.extension();
        f.Set_nom_fitx_ext(base.c_str());
    }
    return f;
}

} // namespace

// ---- TManagerFilesRtes ----

TManagerFilesRtes::TManagerFilesRtes(TVecRutas* coleccion) : TManagerFilesMain(coleccion, OBJ_RUTA) {
    tipo_nodo = kCarpeta;
    texto_main = kTextoGrabados;
    link_loaded = true;
    SetNombre(TStringNomFitx(Config().ListEntryText(false).c_str()));
}

bool TManagerFilesRtes::Menu_Nodo(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, TManagerFiles&) {
    if ((flags & MENU_FICHERO) != 0) return false;
    comandas << COMANDA_ABRIR_RUTAS;
    return true;
}

// ---- TVecRutas ----

TVecRutas::TVecRutas(TElementoGPS* padre)
    : TListaFicheros(OBJ_FICHEROS_RUTAS, OBJ_RUTA, padre), manager_(std::make_unique<TManagerFilesRtes>(this)) {
    SetNombre(TStringNomFitx(kNombre));
}

TVecRutas::~TVecRutas() {
    // The listing would otherwise tell this collection, half destroyed, that it goes.
    manager_->SetPadre(nullptr);
}

bool TVecRutas::Acepta(const TElementoGPS* elemento) const {
    return dynamic_cast<const TRuta*>(elemento) != nullptr;
}

TRuta* TVecRutas::Ruta(int i) const {
    return i >= 0 && i < Count() ? static_cast<TRuta*>((*this)[i]) : nullptr;
}

TRuta* TVecRutas::Ruta_Calculada() const {
    for (int i = 0; i < Count(); ++i)
        if (Ruta(i)->Tiene_Tramos_OnRoad()) return Ruta(i);
    return nullptr;
}

int TVecRutas::Actualiza_Simbolos_Dia_Noche(const std::function<void(TStringNomFitx&)>& sustituye) {
    int cambiados = 0;
    for (int i = 0; i < Count(); ++i) {
        TRuta* ruta = Ruta(i);
        if (ruta == nullptr || !ruta->Tiene_Tramos_OnRoad()) continue;
        for (int j = 0; j < ruta->Count(); ++j) {
            TBaliza* punto = ruta->At(j);
            if (punto == nullptr) continue;
            const DString antes = punto->GetSubString(TBaliza::kSimbolo);
            TStringNomFitx simbolo(antes.c_str());
            TStringNomFitx superpuesto(punto->GetSubString(TBaliza::kOverlay).c_str());
            sustituye(simbolo);
            sustituye(superpuesto);
            if (std::strcmp(simbolo.c_str(), antes.c_str()) == 0) continue;
            punto->SetSimbolo(simbolo.c_str());
            punto->SetSubString(TBaliza::kOverlay, superpuesto.c_str());
            punto->icono = nullptr;
            ++cambiados;
        }
    }
    return cambiados;
}

TRuta* TVecRutas::Busca_Ruta_Itinerario() const {
    for (int i = 0; i < Count(); ++i)
        if (std::strcmp(Ruta(i)->Nombre().c_str(), kRutaItinerario) == 0) return Ruta(i);
    return nullptr;
}

TRuta* TVecRutas::Obten_Ruta_Itinerario() {
    if (TRuta* r = Busca_Ruta_Itinerario()) return r;
    auto* r = new TRuta(this);
    r->SetNombre(TStringNomFitx(kRutaItinerario));
    Anyade(r, -1, true);
    return r;
}

bool TVecRutas::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) {
    Limpia_Valor(valor);
    if (campo == CAMPO_MEMORIA) {
        const unsigned memoria = MemoriaUsada();
        valor.SetDouble(double(memoria));
        valor.texto.Dsprintf("%u", memoria);
    }
    return false;
}

int TVecRutas::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    if (params != nullptr && params->tipo != -1 && params->tipo != OBJ_RUTA && params->tipo != OBJ_LISTA_BALIZAS)
        return 0;
    for (int i = 0; i < Count(); ++i)
        if (!Ruta(i)->Tiene_Tramos_OnRoad()) hijos.Inserta(Ruta(i));
    if (params != nullptr && params->bytes[kByteFicherosCarpeta]) manager_->Obten_Hijos(hijos, true, nullptr);
    return hijos.Count();
}

TDibIG* TVecRutas::GetIcon(int& indice, TStringNomFitx& fichero) {
    indice = kIconoRutas;
    fichero.Vacia();
    return nullptr;
}

bool TVecRutas::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    return TListaFicheros::Busca_Elemento_GPS(elemento) || (elemento && manager_->Busca_Elemento_GPS(elemento));
}

bool TVecRutas::Aceptas_Drag(TElementoGPS* elemento, bool bandera) {
    if (elemento == nullptr) return false;
    if (elemento->Tipo_Obj() == OBJ_BALIZA) return Count() <= 1;
    if (elemento->Tipo_Obj() == OBJ_TRACK) return bandera;
    return false;
}

bool TVecRutas::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int) {
    if ((flags & MENU_FICHERO) != 0) return false;
    comandas << COMANDA_ABRIR_RUTAS << COMANDA_PROPIEDADES;
    return true;
}

unsigned TVecRutas::MemoriaUsada() {
    unsigned total = 0;
    for (int i = 0; i < Count(); ++i)
        total += (*this)[i]->MemoriaUsada();
    return total;
}

// ---- TCjtoVuelos ----

TCjtoVuelos::TCjtoVuelos(TElementoGPS* padre, TDatos_Orvandal* datos)
    : TListaFicheros(OBJ_TRACKS, OBJ_TRACK, padre), datos(datos) {
    SetNombre(TStringNomFitx("Tracks"));
}

bool TCjtoVuelos::Acepta(const TElementoGPS* elemento) const {
    return dynamic_cast<const TTrack*>(elemento) != nullptr;
}

TTrack* TCjtoVuelos::Track(int i) const {
    return i >= 0 && i < Count() ? static_cast<TTrack*>((*this)[i]) : nullptr;
}

// ---- TVecVuelos ----

TVecVuelos::TVecVuelos(TElementoGPS* padre, TDatos_Orvandal* datos)
    : TCjtoVuelos(padre, datos), manager_(std::make_unique<TManagerFilesMain>(this, OBJ_TRACK)) {
    manager_->tipo_nodo = TManagerFiles::kCarpeta;
    manager_->texto_main = kTextoGrabados;
    DString carpeta;
    Config().TracksFolder(carpeta);
    manager_->SetNombre(TStringNomFitx(carpeta.c_str()));
}

TVecVuelos::~TVecVuelos() {
    // The listing would otherwise tell this collection, half destroyed, that it goes.
    manager_->SetPadre(nullptr);
}

bool TVecVuelos::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    Limpia_Valor(valor);
    if (campo == CAMPO_MEMORIA) {
        const unsigned memoria = MemoriaUsada();
        valor.SetDouble(double(memoria));
        valor.texto.Dsprintf("%u", memoria);
        return true;
    }
    if (campo != CAMPO_NUM_TRACKS && campo != CAMPO_NUM_PUNTOS && campo != CAMPO_SUBIDA && campo != CAMPO_BAJADA &&
        campo != CAMPO_LONGITUD_3D)
        return false;
    // Single-precision track values are summed as doubles.
    double suma = 0.0;
    for (int i = 0; i < Count(); ++i) {
        const TTrack* t = Track(i);
        const int ultimo = t->NumPuntos() - 1;
        if (campo == CAMPO_NUM_TRACKS)
            suma += 1.0;
        else if (campo == CAMPO_NUM_PUNTOS)
            suma += t->NumPuntos();
        else if (campo == CAMPO_LONGITUD_3D)
            suma += double(t->Longitud_Total_3D());
        else if (ultimo >= 0)
            suma += double(t->Acumulado_Altura(0, ultimo, campo == CAMPO_SUBIDA));
    }
    valor.SetDouble(suma);
    Prepara_String_Campo(campo, valor, params);
    return true;
}

int TVecVuelos::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    if (params != nullptr && params->tipo != -1 && params->tipo != OBJ_TRACK && params->tipo != OBJ_LISTA_BALIZAS)
        return 0;
    const bool sin_vivos = params != nullptr && params->bytes[kByteSinVivos];
    for (int i = 0; i < Count(); ++i) {
        TTrack* t = Track(i);
        if (!t->IsFile() || (sin_vivos && t->EsTrackLog())) continue;
        hijos.Inserta(t);
    }
    if (params != nullptr && params->bytes[kByteFicherosCarpeta]) {
        // A sorted listing wants the files of the subfolders among the others, not folder nodes.
        params->bytes[kByteCarpetasComoNodos] = campo_orden_ == -1;
        const int n = hijos.Count();
        manager_->Obten_Hijos(hijos, campo_orden_ == -1, nullptr);
        if (campo_orden_ == -1) {
            // The live log file leads the folder's files.
            int ultimo = -1;
            for (int i = n; i < hijos.Count(); ++i)
                if (std::strcmp(hijos[i]->Nombre().nom_fitx_sinext().c_str(), kTracklog) == 0) ultimo = i;
            if (ultimo > n) {
                TElementoGPS* e = hijos[ultimo];
                hijos.Extrae(ultimo);
                hijos.Inserta(e, n);
            }
        }
    }
    if (campo_orden_ != -1) {
        TPuntoCoord centro;
        const TPuntoCoord* referencia = nullptr;
        if (campo_orden_ == CAMPO_DISTANCIA) {
            if (!GetCoordProximityCenter(centro)) return hijos.Count();
            referencia = &centro;
        }
        Ordena_Por_Campo(hijos, TEnumCampo(campo_orden_), sentido_orden_, referencia);
        if (params != nullptr) params->campo_orden = campo_orden_;
    }
    return hijos.Count();
}

TDibIG* TVecVuelos::GetIcon(int& indice, TStringNomFitx& fichero) {
    indice = kIconoTracks;
    fichero.Vacia();
    return nullptr;
}

void TVecVuelos::Obten_Campos_Props(TCampos& campos) {
    for (TEnumCampo c : {CAMPO_NUM_TRACKS, CAMPO_NUM_PUNTOS, CAMPO_LONGITUD_3D, CAMPO_SUBIDA})
        campos.Anyade(c);
}

bool TVecVuelos::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    return TListaFicheros::Busca_Elemento_GPS(elemento) || (elemento && manager_->Busca_Elemento_GPS(elemento));
}

bool TVecVuelos::Aceptas_Drag(TElementoGPS* elemento, bool bandera) {
    if (elemento == nullptr) return false;
    switch (int(elemento->Tipo_Obj())) {
    case OBJ_RUTA:
    case OBJ_TRACK:
        return true;
    case OBJ_CAPA_POLILINEAS:
    case OBJ_TRAMO_TRACK:
    case kTipoDropExtra:
        return bandera;
    default:
        return false;
    }
}

bool TVecVuelos::Saca_Hijo(TElementoGPS* hijo) {
    if (dynamic_cast<TTrack*>(hijo) == nullptr) return false;
    return TListaFicheros::Saca_Hijo(hijo);
}

bool TVecVuelos::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int) {
    if ((flags & MENU_FICHERO) != 0) return false;
    comandas << COMANDA_PROPIEDADES;
    return true;
}

void TVecVuelos::SortBy(TEnumCampo campo, int sentido, const TPuntoCoord*) {
    campo_orden_ = int(campo);
    sentido_orden_ = sentido;
}

TTrack* TVecVuelos::Primer_Track() const {
    if (Count() == 0) return nullptr;
    TTempsUTC mejor;
    Track(0)->Tiempo_Inicio(mejor);
    TTrack* primero = nullptr;
    for (int i = 0; i < Count(); ++i) {
        TTrack* t = Track(i);
        TTempsUTC inicio;
        t->Tiempo_Inicio(inicio);
        if (t->NumPuntos() == 0 || !inicio.Es_Valido() || t->Sin_Tiempos()) continue;
        if (primero == nullptr || inicio < mejor) {
            primero = t;
            mejor = inicio;
        }
    }
    return primero;
}

void TVecVuelos::Elimina_Tracks_Vivos() {
    for (int i = Count() - 1; i >= 0; --i)
        if (Track(i)->EsTrackLog()) Elimina(i);
}

void TVecVuelos::Anyade_Tracks_Recibidos(bool recibido, std::vector<std::unique_ptr<TTrack>>& tracks, DString& informe,
                                         TMonitorProc* progreso) {
    Texto_Monitor(progreso, "...");
    informe = "";
    for (size_t i = tracks.size(); i-- > 0;)
        if (!recibido || tracks[i] == nullptr || tracks[i]->NumPuntos() == 0) tracks.erase(tracks.begin() + long(i));
    if (tracks.empty()) return;

    bool sin_tiempos = false, hueco = false;
    for (auto& t : tracks) {
        if (t->Sin_Tiempos()) sin_tiempos = true;
        if (!t->con_dif_temps) t->SetDifTemps(Get_Diferencia_Horaria(), 0);
        t->PonFlag(kFlagNuevo, true);
        if (t->Tiene_Hueco()) hueco = true;
    }
    if (sin_tiempos) informe << IdiomaGPS().vuelos[kTextoSinTiempos].c_str();
    const bool separa = hueco && bool(Config().Separate_Downloaded_Tracks);

    // The work list holds the tracks in the reverse order of reception, each one's pieces in order.
    std::vector<std::unique_ptr<TTrack>> trabajo;
    for (size_t i = tracks.size(); i-- > 0;) {
        // A track without gaps is kept as received (its colour and name stay); a split one is destroyed.
        if (!separa || !tracks[i]->Tiene_Hueco() || !tracks[i]->Divide(kDividirHuecos, trabajo, 0))
            trabajo.push_back(std::move(tracks[i]));
    }
    tracks.clear();

    // Names: flight numbers count up over the tracks of one date. A name is taken by a loaded track, a file
    // on disk (a name without a folder is looked for in the first data folder too) or a track named
    // earlier in this download (tracks of one date need not come one after the other).
    const TStringNomFitx carpeta_datos(Config().ListEntryText(false).c_str());
    std::vector<TStringNomFitx> dados;
    auto tomado = [&](const TStringNomFitx& nombre) {
        for (const TStringNomFitx& d : dados)
            if (Dstrcmpi(d.c_str(), nombre.c_str()) == 0) return true;
        if (Busca_Por_Fichero(nombre) != nullptr || orvan_platform::IsRegularFile(nombre.c_str())) return true;
        if (nombre.Path_Absoluto()) return false;
        TStringNomFitx en_datos;
        en_datos.Set_Path_y_Fitx(carpeta_datos.c_str(), nombre.c_str());
        return Busca_Por_Fichero(en_datos) != nullptr || orvan_platform::IsRegularFile(en_datos.c_str());
    };
    int numero = 1;
    TTempsLocal fecha_anterior;
    bool hay_anterior = false;
    for (auto& t : trabajo) {
        if (t->Nombre().strlen() > 0 && orvan_platform::IsRegularFile(t->Nombre().c_str())) continue;
        const TTempsLocal inicio = t->Inicio_Local();
        const bool misma_fecha = hay_anterior && inicio.anyo == fecha_anterior.anyo &&
                                 inicio.mes == fecha_anterior.mes && inicio.dia == fecha_anterior.dia;
        if (!misma_fecha) numero = 1;
        const TStringNomFitx original = t->Nombre();
        TStringNomFitx nombre;
        bool libre = false;
        while (!libre && numero < kVueloMaximo)
            libre = !tomado(nombre = Nombre_Vuelo(*t, original, numero++));
        // Every flight number of the date is taken: a suffix after the last name makes it new.
        if (!libre) nombre = Nombre_Vuelo(*t, original, kVueloMaximo - 1);
        for (int sufijo = 2; !libre && sufijo < kSufijoMaximo; ++sufijo) {
            TStringNomFitx otro = nombre;
            DString base = nombre.nom_fitx_sinext();
            base << "_" << sufijo << "." << nombre.extension();
            otro.Set_nom_fitx_ext(base.c_str());
            if (!tomado(otro)) {
                nombre = otro;
                libre = true;
            }
        }
        t->SetNombre(nombre);
        dados.push_back(nombre);
        fecha_anterior = inicio;
        hay_anterior = true;
    }

    // Flights lose their stationary start and end; signed flight logs stay as the logger wrote them.
    if (Config().Trim_Downloaded_Tracks)
        for (auto& t : trabajo)
            if (!Es_Log_Firmado(*t)) t->Recorta_Vuelo(false);

    for (size_t i = trabajo.size(); i-- > 0;)
        if (trabajo[i]->NumPuntos() < 2) trabajo.erase(trabajo.begin() + long(i));

    for (auto& t : trabajo) {
        if (t->texto_igc.IsEmpty()) t->Inicia_Firma();
        t->recalcular = 1;
        t->Recalculate(true, true, true, nullptr);
        Anyade(t.release(), -1, true);
    }
}
