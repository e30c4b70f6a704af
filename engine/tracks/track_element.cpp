// The track record beyond its points: construction with its default categories and style, inserting
// points with the extent and altitude extremes, the times and distances the common interface answers,
// the field extremes, the element behaviour (file names, drops, children, searches, icons, clearing and
// unloading) and the point access of the point property page.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/program_language.h"
#include "geodesy/projection.h"
#include "geodesy/units.h"
#include "model/elements/element_block.h"
#include "model/elements/element_lifetime.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint_plugins.h"

namespace {

// Icons of the element: a track, and the track being recorded.
constexpr int kIconoTrack = 3;
constexpr int kIconoGrabando = 26;
// Height of a data-tree row that shows a summary line under the name.
constexpr float kAltoFilaResumen = 2.6f;
// The clipboard operation bits are 1 copy and 2 cut; a track whose points may change allows a cut when
// asked for one.
constexpr int kPeticionCortar = 2;
// Latitude words at or above this are no position (the unset marker and its neighbours).
constexpr int32_t kLatitudSinPosicion = 0x7FFFFFF0;
// Initial values of the seven categories (the activity's comes from the settings).
constexpr int kCategoriasIniciales[][2] = {
    {kCategoriaIdioma, -1},      {kCategoriaDificultad, 2}, {kCategoriaActividad, -1}, {kCategoriaRating, 3},
    {kCategoriaCiclabilidad, 0}, {kCategoriaCircular, 2},   {kCategoriaTerreno, 0}};

} // namespace

TTrack::TTrack(TElementoGPS* padre) : TTrack(padre, TSoloLectura{}) {
    color = TColoresIG::Siguiente_Color_Predeterminado_NoW();
}

TTrack::TTrack(TElementoGPS* padre, TSoloLectura) : TTrackRutaBase(OBJ_TRACK, padre) {
    PonFlag(kFlagNuevo, false);
    PonFlag(kFlagExpandido, false);
    for (const auto& c : kCategoriasIniciales) {
        TCategoriaTrack cat;
        cat.Asigna(c[0], c[0] == kCategoriaActividad ? TCategoriaTrack::Valor_Defecto(c[0]) : c[1], false);
        categorias.push_back(cat);
    }
}

void TTrack::Proyecta_Stock(TPuntVol& p) const {
    if (proyeccion_stock == 0) return;
    TProyeccionStock proy(proyeccion_stock);
    double xy[2];
    if (proy.Proyecta_Punto(p.punto, xy)) {
        p.x = float(xy[0]);
        p.y = float(xy[1]);
    }
}

int TTrack::Anyade_Punto(const TPuntVol& punto, int indice, bool actualiza) {
    if (indice < 0 || indice > NumPuntos()) indice = NumPuntos();
    Olvida_Asentados(indice);
    puntos_.insert(puntos_.begin() + indice, punto);
    TPuntVol& p = puntos_[size_t(indice)];
    Proyecta_Stock(p);
    con_posicion_valida = 1;
    if (actualiza) {
        if (p.punto.Rellenado()) extension.Incrementa(p.punto);
        const float a = p.punto.altitude;
        if (NumPuntos() < 2) {
            altitud_maxima = a;
            if (a > kAltitudMinimaValida) altitud_minima = a;
        } else {
            altitud_maxima = std::max(altitud_maxima, a);
            if (a > kAltitudMinimaValida) altitud_minima = std::min(altitud_minima, a);
        }
        TeModifique(static_cast<TeModifiqueParam>(0));
    }
    return indice;
}

void TTrack::Tiempo_Inicio(TTempsUTC& t) const {
    t.Vacia();
    const TPuntVol* p = Punto(0);
    if (p != nullptr && p->Tiempo_Valido())
        t.SetSegs1970(p->tiempo);
    else if (!inicio_guardado.Es_Vacio())
        t = inicio_guardado;
}

void TTrack::Tiempo_Fin(TTempsUTC& t) const {
    t.Vacia();
    const TPuntVol* p = Punto(Ultimo_Activo());
    if (p != nullptr && p->Tiempo_Valido())
        t.SetSegs1970(p->tiempo);
    else if (!fin_guardado.Es_Vacio())
        t = fin_guardado;
}

void TTrack::Tiempo_Punto(TTempsUTC& t, int indice) const {
    t.Vacia();
    if (NumPuntos() == 0) return;
    const TPuntVol* p = Punto(std::clamp(indice, 0, NumPuntos() - 1));
    if (p->Tiempo_Valido()) t.SetSegs1970(p->tiempo);
}

float TTrack::Distancia_En_Perfil(int indice) const {
    if (indice < 0 || NumPuntos() < 2) return 0.0f;
    return Punto(std::min(indice, NumPuntos() - 1))->distancia;
}

DString TTrack::Nombre_Punto(int indice) const {
    const TPuntVol* p = Punto(indice);
    if (p == nullptr) return DString();
    // The mark's attached files speak for the point over its segment's name.
    if (const TContenedor* c = p->Contenedor_Baliza()) return c->Texto();
    return p->tramo ? p->tramo->nombre : DString();
}

bool TTrack::Retorna_Extremos_Campo(TEnumCampo campo, double& minimo, double& maximo, bool bruto, int primero,
                                    int ultimo) {
    TThreadBlockElem bloque(this, false, "TTrack::Retorna_Extremos_Campo");
    if (campo == CAMPO_ALTITUD && primero < 0 && ultimo < 0) {
        minimo = altitud_minima;
        maximo = altitud_maxima;
        if (!bruto) {
            TUnidades u;
            minimo = u.Convierte_a_Usuario(minimo, TEnumTipoMagnitudes(2));
            maximo = u.Convierte_a_Usuario(maximo, TEnumTipoMagnitudes(2));
        }
        return true;
    }
    const int n = NumPuntos();
    if (primero < 0) primero = 0;
    if (ultimo < 0 || ultimo >= n) ultimo = n - 1;
    bool alguno = false;
    TParamsRetValCampo params(bruto, false, 0, 0, 0);
    // Over a good part of the track the slopes come from one pass.
    std::vector<float> pendientes;
    const bool pasada = int(campo) == CAMPO_PENDIENTE_PUNTO && int64_t(ultimo - primero + 1) * 4 >= n;
    if (pasada) Pendientes_Puntos(pendientes);
    for (int i = primero; i <= ultimo; ++i) {
        TValCampo v;
        if (!(pasada ? Val_Campo_Punto(campo, i, v, params, &pendientes)
                     : Retorna_Val_Campo_Punto(campo, i, v, params)))
            continue;
        const double x = v.AsDouble();
        if (!std::isfinite(x)) continue;
        if (!alguno || x < minimo) minimo = x;
        if (!alguno || x > maximo) maximo = x;
        alguno = true;
    }
    return alguno;
}

TStringNomFitx TTrack::Get_Nom_Guardar_Como() const {
    TStringNomFitx f = Nombre();
    if (f.es_extension("PLT") || f.es_extension("CMP")) f.Cambia_Ext("TRK");
    return f;
}

bool TTrack::Aceptas_Drag(TElementoGPS* elemento, bool copia) {
    if (TieneFlag(kFlagSoloLectura) || elemento == nullptr) return false;
    const int tipo = int(elemento->Tipo_Obj());
    if (tipo == OBJ_FICHERO_ADJUNTO) return true;
    if (!copia) return false;
    return tipo == 0 || tipo == 2 || tipo == 3 || tipo == 17 || tipo == 36 || tipo == 51;
}

int TTrack::PuedeCopiarCortarPegarBorrar(int peticion, int /*opcion*/) {
    if (!Editable()) return 1;
    return peticion == kPeticionCortar && !SaveProhibido() ? kPeticionCortar : 0;
}

const TPuntoCoord* TTrack::CoordPtr(int64_t indice) {
    if (indice == -1) {
        for (const TPuntVol& p : puntos_)
            if (p.punto.lat < kLatitudSinPosicion) return &p.punto;
        return nullptr;
    }
    const TPuntVol* p = indice >= 0 && indice < NumPuntos() ? Punto(int(indice)) : nullptr;
    return p != nullptr ? &p->punto : nullptr;
}

// ---- Element behaviour ----

void TTrack::PreDelete() {
    TTablaLinksElemGPS::Deleted(this);
    TTrackRutaBase::PreDelete();
    puntos_.clear();
}

void TTrack::Vacia() {
    TThreadBlockElem bloque(this, true, "TTrack::Vacia");
    puntos_.clear();
    nombre_track.Vacia();
    descripcion.Vacia();
    TTrackRutaBase::Vacia();
}

TContenedor* TTrack::GetContenedor(int n) {
    if (const TPuntVol* p = Punto(n)) return p->Contenedor_Baliza();
    return contenedor_.get();
}

int TTrack::TieneHijos() const {
    TThreadBlockElem bloque(const_cast<TTrack*>(this), false, "TTrack::TieneHijos");
    int n = tarea_declarada ? 1 : 0;
    for (const TPuntVol& p : puntos_)
        if (p.baliza) ++n;
    return n + Num_Tramos() + (contenedor_ ? contenedor_->Count() : 0);
}

int TTrack::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    const int tipo = params ? params->tipo : -1;
    // Byte 7 asks for the children's children too.
    const bool recursivo = params != nullptr && params->bytes[7];
    if (tarea_declarada && (tipo < 0 || tipo == int(tarea_declarada->Tipo_Obj()))) hijos.Inserta(tarea_declarada.get());
    std::vector<TTramoTrack*> lista;
    {
        TThreadBlockElem bloque(this, false, "TTrack::ObtenHijos_Adv");
        lista.reserve(tramos.size());
        for (const auto& t : tramos)
            lista.push_back(t.get());
    }
    for (TTramoTrack* t : lista) {
        if (tipo < 0 || tipo == OBJ_TRAMO_TRACK) hijos.Inserta(t);
        if (recursivo) t->ObtenHijos_Adv(hijos, params);
    }
    if (!lista.empty()) {
        // With segments the marks are listed under the segment that holds their point.
        if ((tipo < 0 || tipo == OBJ_FICHERO_ADJUNTO) && contenedor_)
            for (int i = 0; i < contenedor_->Count(); ++i)
                hijos.Inserta((*contenedor_)[i]);
        return hijos.Count();
    }
    // The marks, in the order of their points.
    if (tipo < 0 || tipo == OBJ_BALIZA)
        for (TPuntVol& p : puntos_)
            if (p.baliza) hijos.Inserta(p.baliza.get());
    if ((tipo < 0 || tipo == OBJ_FICHERO_ADJUNTO) && contenedor_)
        for (int i = 0; i < contenedor_->Count(); ++i)
            hijos.Inserta((*contenedor_)[i]);
    return hijos.Count();
}

TDibIG* TTrack::GetIcon(int& indice, TStringNomFitx& fichero) {
    fichero.Vacia();
    indice = track_log_ ? kIconoGrabando : kIconoTrack;
    return nullptr;
}

bool TTrack::NombreElemNatural() const {
    const TStringNomFitx& f = Nombre();
    if (f.es_extension("DGN") || f.es_extension("DXF") || f.es_extension("SHP")) return false;
    // A file a format plug-in reads is named by what the plug-in gives, not by the file.
    TLectorPlugInBalizas* plugins = LectorPlugInBalizas();
    return plugins == nullptr || !plugins->AceptaFichero(f);
}

bool TTrack::RequierePreguntarProy(const TStringNomFitx& f) const {
    return f.es_extension("DGN") || f.es_extension("DXF") || f.es_extension("SHP") || f.es_extension("DWG") ||
           f.es_extension("CSV");
}

bool TTrack::UnLoad() {
    if (track_log_) Config().ReengancharConElAnterior = false;
    PonFlag(kFlagVisible, false);
    // A successful delete may free this track: nothing of it is touched afterwards.
    if (DeleteElement(this, 0)) return true;
    PonFlag(kFlagVisible, true);
    return false;
}

bool TTrack::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento == nullptr) return false;
    if (elemento == this) return true;
    TThreadBlockElem bloque(const_cast<TTrack*>(this), false, "TTrack::Busca_Elemento_GPS");
    if (tarea_declarada && elemento == tarea_declarada.get()) return true;
    if (contenedor_ && contenedor_->Busca_Elemento_GPS(elemento)) return true;
    for (const auto& t : tramos)
        if (elemento == t.get()) return true;
    for (const TPuntVol& p : puntos_) {
        if (p.baliza) {
            if (elemento == p.baliza.get()) return true;
            if (const TContenedor* c = p.Contenedor_Baliza(); c && c->Busca_Elemento_GPS(elemento)) return true;
        }
        if (p.tramo && p.tramo->contenedor && p.tramo->contenedor->Busca_Elemento_GPS(elemento)) return true;
    }
    return false;
}

bool TTrack::GetTitulo(DString& titulo) {
    Nom__Elemento(titulo);
    return true;
}

float TTrack::GetHeightOnTreeView() {
    return Config().Campos_Resumen_Track_.d_str().strlen() > 0 ? kAltoFilaResumen : 1.0f;
}

bool TTrack::GetElemTime(TTempsUTC& tiempo) {
    Tiempo_Inicio(tiempo);
    return !tiempo.Es_Vacio();
}

// ---- One point seen by the point property node ----

TPuntoCoord* TTrack::CoordPuntoTrack(int indice) {
    TPuntVol* p = PuntoMod(indice);
    return p != nullptr ? &p->punto : nullptr;
}

TElementoGPS* TTrack::TramoDePuntoTrack(int indice) {
    const TPuntVol* p = Punto(indice);
    if (p == nullptr || !p->tramo) return nullptr;
    // A point given segment data since the last rebuild starts no segment element yet.
    if (TTramoTrack* t = Tramo_De_Punto(indice); t != nullptr && t->primero == indice) return t;
    {
        TThreadBlockElem bloque(this, true, "TTrack::TramoDePuntoTrack");
        Rehace_Tramos(false);
    }
    TTramoTrack* t = Tramo_De_Punto(indice);
    return t != nullptr && t->primero == indice ? t : nullptr;
}

bool TTrack::ModificaCampoPuntoTrack(int indice, TEnumCampo campo, const TValCampo& valor, DString& error) {
    TPuntVol* p = PuntoMod(indice);
    if (p == nullptr) {
        error = "No such track point";
        return false;
    }
    if (int(campo) == 24) {
        // The coordinate form writes the position in place: the mark follows it, and a position out of
        // range leaves the point invalid rather than wrong.
        p->Asigna_Posicion(p->punto);
        p->Pon_Flag(kPuntoValido, true);
        p->Verifica_Rango();
        return true;
    }
    const bool ok = p->Modifica_Campo(campo, valor, nullptr);
    // A mark made for the edit belongs to this track.
    if (p->baliza && p->baliza->GetPadre() == nullptr) p->baliza->SetPadre(this);
    return ok;
}
