// One segment element (TTramoTrack, track_segments.h): its statistics computed from the track's points
// over its range, its name, field values and settings, its highlight over the track, its children and
// menu, and its copy as a new track. The track's segment table (track_laps.cpp) makes and recomputes
// them; the data tree, the property page and the map viewer reach them as elements.
#include "tracks/track_segments.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "base/program_language.h"
#include "base/time_values.h"
#include "geodesy/idc_coord.h"
#include "graphics/color.h"
#include "graphics/idc.h"
#include "model/elements/attachment_manager.h"
#include "model/elements/attachments.h"
#include "model/commands/commands.h"
#include "model/elements/element_block.h"
#include "model/elements/element_selection.h"
#include "model/interfaces/element_types.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_properties.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// The track texts' word for a segment.
constexpr int kTextoTramo = 302;
// Altitude changes up to this give no glide ratio.
constexpr double kDesnivelMinimo = 0.01;
// Durations up to this give no speeds.
constexpr double kDuracionMinima = 0.1;
// The longest part of the segment data's name a segment's name shows.
constexpr int kLargoNombre = 50;
constexpr int kIconoTramo = 20;
// Height of a data-tree row that shows a summary line under the name.
constexpr float kAltoFilaResumen = 2.6f;
// The pace form of a speed (the value's unit).
constexpr int32_t kUnidadRitmo = 27;
// Background mode of the drawing context that leaves the background under texts alone.
constexpr int kFondoTransparente = 1;
// The segment data's colour that shows the track's own.
constexpr int32_t kColorDelTrack = -1;

// The fields of the segment's property page when the property definitions give none.
constexpr TEnumCampo kCamposProps[] = {CAMPO_TIEMPO_TOTAL,
                                       CAMPO_LONGITUD_TRACK,
                                       CAMPO_VELOCIDAD_MEDIA,
                                       CAMPO_SUBIDA,
                                       CAMPO_BAJADA,
                                       CAMPO_RANGO_ALTURA,
                                       CAMPO_RUMBO_SEGMENTO,
                                       CAMPO_VZ_MAXIMA_SEGMENTO,
                                       CAMPO_VZ_MINIMA_SEGMENTO,
                                       CAMPO_VZ_MEDIA};
constexpr TEnumCampo kCamposPropsTramo[] = {CAMPO_COLOR_TRACK, CAMPO_TIPO_LINEA, CAMPO_ANCHO_LINEA, CAMPO_ANCHO_METROS};
constexpr TEnumCampo kCamposPropsFinal[] = {CAMPO_INICIO_SEGMENTO, CAMPO_FIN_SEGMENTO, CAMPO_DESCRIPCION_TRACK,
                                            CAMPO_ADJUNTOS};
// The fields a segment that is not read-only lets the user edit.
constexpr TEnumCampo kEditables[] = {CAMPO_DESCRIPCION_TRACK, CAMPO_VELOCIDAD_MEDIA, CAMPO_ANCHO_LINEA,
                                     CAMPO_COLOR_TRACK,       CAMPO_ANCHO_METROS,    CAMPO_TIPO_LINEA,
                                     CAMPO_SEGMENTO_ACTIVO,   CAMPO_ADJUNTOS};

// The track's one-byte state cleared while the track answers for a segment; put back afterwards.
class TEstadoLimpio {
public:
    explicit TEstadoLimpio(TTrack& t) : track_(t), antes_(t.estado) { t.estado = 0; }
    ~TEstadoLimpio() { track_.estado = antes_; }
    TEstadoLimpio(const TEstadoLimpio&) = delete;
    TEstadoLimpio& operator=(const TEstadoLimpio&) = delete;

private:
    TTrack& track_;
    uint8_t antes_;
};

// A number the user gave for a 16-bit setting: false for one that is not a number or does not fit.
bool Entero16(double v, int16_t& salida) {
    if (!std::isfinite(v) || v < -32768.0 || v >= 32768.0) return false;
    salida = int16_t(std::trunc(v));
    return true;
}

constexpr const char* kErrorRango = "Not a number, or out of range";

} // namespace

TTramoTrack::TTramoTrack(TTrack* t) : TElementoGPS(OBJ_TRAMO_TRACK, t), track(t) {}

TDatosTramoTrack* TTramoTrack::Datos() const {
    if (track == nullptr) return nullptr;
    const TPuntVol* p = track->Punto(primero);
    return p != nullptr ? p->tramo.get() : nullptr;
}

void TTramoTrack::Calcula_Tramo(int a, int b, int n) {
    TSumasTramo sumas;
    if (track != nullptr && track->Punto(a) != nullptr && track->Punto(b) != nullptr) {
        for (int i = a; i <= b; ++i) {
            const double vz = track->Velocidad_Vertical_Punto(i);
            sumas.vz_maxima = std::max(sumas.vz_maxima, vz);
            sumas.vz_minima = std::min(sumas.vz_minima, vz);
        }
        if (b > a) {
            sumas.ascenso = track->Acumulado_Altura(a, b, true);
            sumas.descenso = track->Acumulado_Altura(a, b, false);
        }
    }
    Calcula_Tramo(a, b, n, sumas);
}

void TTramoTrack::Calcula_Tramo(int a, int b, int n, const TSumasTramo& sumas) {
    PonFlag(kFlagSoloLectura, false);
    primero = a;
    ultimo = b;
    numero = n;
    velocidad_vertical = velocidad_vertical_maxima = velocidad_vertical_minima = 0.0;
    planeo = duracion = distancia = distancia_recta = velocidad_media = desnivel = rumbo = 0.0;
    ascenso = descenso = 0.0;
    posicion_inicio = posicion_fin = TPuntoCoord();
    const TPuntVol* pa = track != nullptr ? track->Punto(a) : nullptr;
    const TPuntVol* pb = track != nullptr ? track->Punto(b) : nullptr;
    if (pa == nullptr || pb == nullptr) return;
    duracion = pb->tiempo - pa->tiempo;
    desnivel = double(pb->punto.altitude) - pa->punto.altitude;
    distancia = double(pb->distancia) - pa->distancia;
    distancia_recta = pa->punto.Distancia(pb->punto, 1);
    if (duracion > kDuracionMinima) {
        velocidad_media = distancia / duracion;
        velocidad_vertical = desnivel / duracion;
    }
    planeo = std::fabs(desnivel) > kDesnivelMinimo ? std::fabs(distancia_recta / desnivel) : 0.0;
    velocidad_vertical_maxima = sumas.vz_maxima <= -999.0 || b < a ? 0.0 : sumas.vz_maxima;
    velocidad_vertical_minima = sumas.vz_minima >= 1000.0 ? 0.0 : sumas.vz_minima;
    if (b > a) {
        ascenso = sumas.ascenso;
        descenso = sumas.descenso;
    }
    posicion_inicio = pa->punto;
    posicion_fin = pb->punto;
    rumbo = pa->punto.Rumbo(pb->punto, false);
}

void TTramoTrack::Nom__Elemento(DString& texto) const {
    if (Nombre().c_str()[0] != 0) {
        TElementoGPS::Nom__Elemento(texto);
        return;
    }
    texto = IdiomaGPS().vuelos[kTextoTramo];
    texto << " " << int(numero);
    const TDatosTramoTrack* datos = Datos();
    if (datos == nullptr) return;
    if (datos->visible == 0) texto << " (disabled)";
    const char* nombre = datos->nombre.c_str();
    if (nombre[0] == 0) return;
    size_t largo = std::strcspn(nombre, "\r\n");
    if (largo > size_t(kLargoNombre)) largo = kLargoNombre;
    texto << "  " << std::string(nombre, largo).c_str();
}

bool TTramoTrack::Incre_Extremos(TRectCoord& rect) {
    return track != nullptr && track->Extension_Rango(rect, primero, ultimo);
}

bool TTramoTrack::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    valor.SetString("");
    valor.SetDouble(0.0);
    auto numero_campo = [&](double v) {
        valor.SetDouble(v);
        Prepara_String_Campo(campo, valor, params);
        return true;
    };
    auto texto_entero = [&](int v) {
        DString t;
        t << v;
        valor.SetString(t.c_str());
        valor.SetDouble(v);
        return true;
    };
    // The style fields of a segment without data that starts the track are the track's own.
    const int c = int(campo);
    if ((c == CAMPO_ANCHO_LINEA || c == CAMPO_COLOR_TRACK || c == CAMPO_ANCHO_METROS || c == CAMPO_TIPO_LINEA ||
         c == CAMPO_DESCRIPCION_TRACK) &&
        Habla_Por_Track()) {
        if (c == CAMPO_ANCHO_LINEA || c == CAMPO_ANCHO_METROS)
            return track->Retorna_Val_Campo_Global2(campo, valor, params);
        TEstadoLimpio limpio(*track);
        return track->Retorna_Val_Campo_Global2(campo, valor, params);
    }
    const TDatosTramoTrack* datos = Datos();
    switch (c) {
    case CAMPO_DISTANCIA_RECORRIDA: {
        const TPuntVol* p = track != nullptr ? track->Punto(primero) : nullptr;
        return numero_campo(p != nullptr ? p->distancia : 0.0);
    }
    case CAMPO_PENDIENTE_PUNTO:
    case CAMPO_CADENCIA_MEDIA:
    case CAMPO_PULSO_MEDIO: {
        // Slope, cadence and heart rate: the track's averages over the range, weighted by time.
        if (track == nullptr) return false;
        const TEnumCampo del_punto = c == CAMPO_PENDIENTE_PUNTO  ? CAMPO_PENDIENTE_PUNTO
                                     : c == CAMPO_CADENCIA_MEDIA ? CAMPO_CADENCIA
                                                                 : CAMPO_PULSO;
        TThreadBlockElem bloque(track, false, "TTramoTrack::Retorna_Val_Campo_Global2");
        return track->Promedio_Campo(primero, ultimo, del_punto, valor, params, true);
    }
    case CAMPO_DISTANCIA_RECTA:
        return numero_campo(distancia_recta);
    case CAMPO_TIEMPO_TOTAL:
    case CAMPO_TIEMPO_SEGMENTO:
    case CAMPO_VUELTA_TIEMPO: {
        DString t;
        TDifTemps(duracion).A_str_Hora(t);
        valor.SetString(t.c_str());
        valor.SetDouble(duracion);
        return true;
    }
    case CAMPO_LONGITUD_TRACK:
    case CAMPO_LONGITUD_3D:
    case CAMPO_DISTANCIA_SEGMENTO:
    case CAMPO_VUELTA_DISTANCIA:
        return numero_campo(distancia);
    case CAMPO_DESNIVEL:
    case CAMPO_RANGO_ALTURA:
        return numero_campo(desnivel);
    case CAMPO_SUBIDA:
    case CAMPO_SUBIDA_SEGMENTO:
        return numero_campo(ascenso);
    case CAMPO_VELOCIDAD_MEDIA:
    case CAMPO_VELOCIDAD_MOVIMIENTO:
    case CAMPO_VELOCIDAD_SEGMENTO:
        return numero_campo(velocidad_media);
    case CAMPO_RITMO:
    case CAMPO_RITMO_MOVIMIENTO:
    case CAMPO_RITMO_SEGMENTO:
        valor.unidad = kUnidadRitmo;
        return numero_campo(velocidad_media);
    case CAMPO_ANCHO_LINEA:
        if (datos == nullptr) return false;
        if (datos->ancho >= 1) return texto_entero(datos->ancho);
        return numero_campo(datos->ancho);
    case CAMPO_COLOR_TRACK: {
        if (datos == nullptr) return false;
        // A record without a colour of its own shows the track's.
        const uint32_t col =
            datos->color != kColorDelTrack || track == nullptr ? uint32_t(datos->color) : track->color.col;
        return numero_campo(double(col));
    }
    case CAMPO_ANCHO_METROS:
        if (datos == nullptr) return false;
        numero_campo(datos->ancho_metros);
        if (datos->ancho_metros >= 1.0f) {
            DString t;
            t << datos->ancho_metros;
            valor.SetString(t.c_str());
        }
        return true;
    case CAMPO_TIPO_LINEA:
        if (datos == nullptr) return false;
        return numero_campo(datos->tipo_linea);
    case CAMPO_BAJADA:
    case CAMPO_BAJADA_SEGMENTO:
        return numero_campo(descenso);
    case CAMPO_VZ_MEDIA:
        return numero_campo(velocidad_vertical);
    case CAMPO_RUMBO_SEGMENTO:
        return numero_campo(posicion_inicio.Rumbo(posicion_fin, false));
    case CAMPO_VZ_MAXIMA_SEGMENTO:
        return numero_campo(velocidad_vertical_maxima);
    case CAMPO_VZ_MINIMA_SEGMENTO:
        return numero_campo(velocidad_vertical_minima);
    case CAMPO_INICIO_SEGMENTO:
        return texto_entero(primero);
    case CAMPO_FIN_SEGMENTO:
        return texto_entero(ultimo);
    case CAMPO_NUMERO_SEGMENTO:
        return texto_entero(numero);
    case CAMPO_DESCRIPCION_TRACK:
        valor.SetString(datos != nullptr ? datos->nombre.c_str() : "");
        return datos != nullptr;
    case CAMPO_NOMBRE_SEGMENTO:
    case CAMPO_VUELTA:
    case CAMPO_NOMBRE: {
        // The segment's and the lap's name fields ask for a form of the name; a segment's name has one form.
        DString t;
        Nom__Elemento(t);
        valor.SetString(t.c_str());
        return true;
    }
    case CAMPO_SEGMENTO_ACTIVO:
        if (datos == nullptr) return false;
        return texto_entero(datos->visible != 0 ? 1 : 0);
    case CAMPO_ADJUNTOS:
        if (datos == nullptr) return false;
        if (datos->contenedor) {
            valor.texto = datos->contenedor->Lista_Nombres();
            valor.objeto = datos->contenedor.get();
        }
        return true;
    default:
        return false;
    }
}

void TTramoTrack::Tiempo_Inicio(TTempsUTC& t) const {
    t.Vacia();
    const TPuntVol* p = track != nullptr ? track->Punto(primero) : nullptr;
    if (p != nullptr && p->Tiempo_Valido()) t.SetSegs1970(p->tiempo);
}

void TTramoTrack::Tiempo_Fin(TTempsUTC& t) const {
    t.Vacia();
    const TPuntVol* p = track != nullptr ? track->Punto(ultimo) : nullptr;
    if (p != nullptr && p->Tiempo_Valido()) t.SetSegs1970(p->tiempo);
}

void TTramoTrack::Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* /*sub*/, TTElementoGPS_Sels* sels) {
    if (track == nullptr) return;
    // A selection state that is neither selected nor hovered asks for no highlight.
    if (sels != nullptr && (sels->flags & (TTElementoGPS_Sels::kSeleccionado | TTElementoGPS_Sels::kSeleccion2)) == 0)
        return;
    TColorIG color = track->color;
    {
        TThreadBlockElem bloque(track, false, "TTramoTrack::Pinta_Elemento");
        if (const TDatosTramoTrack* d = Datos(); d != nullptr && d->color != kColorDelTrack)
            color = TColorIG(uint32_t(d->color));
    }
    color.Negative2();
    TTrack::TParamsPintaTrack params;
    TTrack::Inicia_Parametros_Pintado(params);
    params.primero = params.resalte_primero = float(primero);
    params.ultimo = params.resalte_ultimo = float(ultimo);
    params.color_forzado = &color;
    track->Pinta(dc, params);
}

TContenedor* TTramoTrack::GetContenedor(int /*n*/) {
    TDatosTramoTrack* d = Datos();
    return d != nullptr ? d->contenedor.get() : nullptr;
}

bool TTramoTrack::CreateContenedor(TElementoGPS* /*elemento*/) {
    TDatosTramoTrack* d = Datos();
    if (d == nullptr) return false;
    // The container lives with the point's data, which outlives this element (the table is rebuilt after
    // every change): the track owns the points, so it is the container's owner.
    if (!d->contenedor) d->contenedor = std::make_unique<TContenedor>(track);
    return true;
}

bool TTramoTrack::Retorna_Descripcion_Listas(DString& texto, bool /*bandera*/) {
    TCampos campos;
    campos << Config().Campos_Resumen_Tramo_.d_str().c_str();
    Obten_String_Campos(texto, campos, false);
    return true;
}

bool TTramoTrack::Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) {
    TCampos campos;
    campos << Config().Campos_Resumen_Tramo_.d_str().c_str();
    while (campos.Busca(CAMPO_MUESTRA_LINEA) >= 0)
        campos.Elimina(CAMPO_MUESTRA_LINEA);
    dc.SetBkMode(kFondoTransparente);
    Pinta_Lista_Campos(dc, rect, campos, params);
    return true;
}

int TTramoTrack::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    const int tipo = params ? params->tipo : -1;
    if (track != nullptr && (tipo < 0 || tipo == OBJ_BALIZA)) {
        TThreadBlockElem bloque(track, false, "TTramoTrack::ObtenHijos_Adv");
        for (const TTrack::TMarcaTrack& m : track->marcas)
            if (m.indice >= primero && m.indice <= ultimo && m.baliza != nullptr) hijos.Inserta(m.baliza);
    }
    if (tipo < 0 || tipo == OBJ_FICHERO_ADJUNTO)
        if (TContenedor* c = GetContenedor(-1))
            for (int i = 0; i < c->Count(); ++i)
                hijos.Inserta((*c)[i]);
    return hijos.Count();
}

int TTramoTrack::TieneHijos() const {
    if (track == nullptr) return 0;
    TThreadBlockElem bloque(track, false, "TTramoTrack::TieneHijos");
    const TDatosTramoTrack* d = Datos();
    if (d != nullptr && d->contenedor) return 1;
    for (int i = std::max(primero, 0); i <= ultimo; ++i) {
        const TPuntVol* p = track->Punto(i);
        if (p == nullptr) break;
        if (p->Datos_Extra()) return 1;
    }
    return 0;
}

bool TTramoTrack::Aceptas_Drag(TElementoGPS* elemento, bool /*copia*/) {
    return elemento != nullptr && elemento->Tipo_Obj() == OBJ_FICHERO_ADJUNTO;
}

bool TTramoTrack::Saca_Hijo(TElementoGPS* hijo) {
    TContenedor* c = GetContenedor(-1);
    return c != nullptr && c->Saca_Hijo(hijo);
}

float TTramoTrack::GetHeightOnTreeView() {
    return Config().Campos_Resumen_Tramo_.d_str().strlen() > 0 ? kAltoFilaResumen : 1.0f;
}

TTramoTrackLand::TTramoTrackLand(TTrack* t, int a, int b, int n) : TTramoTrack(t) {
    tipo = kTramo;
    Calcula_Tramo(a, b, n);
}

TDibIG* TTramoTrackLand::GetIcon(int& indice, TStringNomFitx& /*fichero*/) {
    indice = kIconoTramo;
    return nullptr;
}

TElementoGPS* TTramoTrackLand::Retorna_Val_Campo_Elemento(TEnumCampo campo) {
    if (campo != CAMPO_ADJUNTOS) return nullptr;
    return TContenedorManager::Muestra(this, !TieneFlag(kFlagSoloLectura));
}

void TTramoTrackLand::Obten_Campos_Props(TCampos& campos) {
    if (CamposXML().Obten_Campos(campos, OBJ_TRAMO_TRACK, -1, "")) return;
    for (TEnumCampo c : kCamposProps)
        campos.Anyade(c);
    if (tipo == kTramo)
        for (TEnumCampo c : kCamposPropsTramo)
            campos.Anyade(c);
    for (TEnumCampo c : kCamposPropsFinal)
        campos.Anyade(c);
}

int TTramoTrackLand::Campo_Global_Editable(TEnumCampo campo) const {
    if (!TieneFlag(kFlagSoloLectura) &&
        std::find(std::begin(kEditables), std::end(kEditables), campo) != std::end(kEditables))
        return 1;
    return TTramoTrack::Campo_Global_Editable(campo);
}

bool TTramoTrackLand::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    if (track == nullptr) return false;
    const int c = int(campo);
    if (Datos() == nullptr) {
        // Only the segment that starts the track has a say without data: the track's own style.
        return primero == 0 && track->Modifica_Campo_Global2(campo, valor, error);
    }
    const double numero = valor.valor;
    auto fuera = [&] {
        error = kErrorRango;
        return false;
    };
    if (c == CAMPO_VELOCIDAD_MEDIA) {
        // Re-timing may ask the user: no block is held while it does, and the track takes its own.
        float velocidad = 0.0f;
        if (!std::isfinite(numero) || !(numero > 0.0) || numero > 3.0e38) return fuera();
        velocidad = float(numero);
        // The re-timing recalculates the track, which may make its segment elements again (laps always):
        // nothing of this element is touched after it.
        TeModifique(static_cast<TeModifiqueParam>(0));
        TTrack* t = track;
        const int a = primero, b = ultimo;
        t->Asigna_Velocidad_Tramo(a, b, velocidad);
        return true;
    }
    {
        // The drawing thread reads the style while it changes.
        TThreadBlockElem bloque(track, true, "TTramoTrackLand::Modifica_Campo_Global2");
        TDatosTramoTrack* d = Datos();
        if (d == nullptr) return false;
        switch (c) {
        case CAMPO_DESCRIPCION_TRACK:
            d->nombre = valor.texto;
            break;
        case CAMPO_ANCHO_LINEA:
            if (!Entero16(numero, d->ancho)) return fuera();
            break;
        case CAMPO_COLOR_TRACK:
            if (!std::isfinite(numero) || numero < -1.0 || numero > 4294967295.0) return fuera();
            d->color = int32_t(uint32_t(int64_t(numero)));
            break;
        case CAMPO_ANCHO_METROS:
            if (!std::isfinite(numero) || std::fabs(numero) > 3.0e38) return fuera();
            d->ancho_metros = float(numero);
            break;
        case CAMPO_TIPO_LINEA:
            if (!Entero16(std::round(numero), d->tipo_linea)) return fuera();
            break;
        case CAMPO_SEGMENTO_ACTIVO:
            d->visible = numero != 0.0 ? 1 : 0;
            break;
        case CAMPO_ADJUNTOS:
            // The value carries the container the segment takes over (as waypoints take theirs).
            if (valor.objeto != d->contenedor.get()) {
                d->contenedor.reset(static_cast<TContenedor*>(valor.objeto));
                if (d->contenedor) d->contenedor->SetPadre(track);
            }
            break;
        default:
            return false;
        }
    }
    TeModifique(static_cast<TeModifiqueParam>(0));
    return true;
}

bool TTramoTrackLand::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*indice*/) {
    const int32_t f = int32_t(flags);
    if (f & MENU_SOLO_PROPIEDADES) {
        comandas.Anyade_Comanda(COMANDA_PROPIEDADES);
        return true;
    }
    if (f & (MENU_MINIMO | MENU_REDUCIDO)) return false;
    comandas.Anyade_Comanda(COMANDA_PROPIEDADES);
    comandas.Anyade_Comanda(COMANDA_GUARDAR_TRAMO);
    comandas.Anyade_Comanda(COMANDA_MOSTRAR_ELEMENTO);
    if (tipo == kTramo) {
        comandas.Anyade_Comanda(COMANDA_BORRAR_TRAMO);
        comandas.Anyade_Comanda(COMANDA_UNIR_TRAMO_ANTERIOR);
        comandas.Anyade_Comanda(COMANDA_UNIR_TRAMO_SIGUIENTE);
    }
    comandas.Anyade_Comanda(COMANDA_TEXTO_ELEMENTO);
    return true;
}

TElementoGPS* TTramoTrackLand::CreaElementoToCopy(const char* /*opciones*/) {
    if (track == nullptr) return nullptr;
    auto copia = std::make_unique<TTrack>(nullptr);
    copia->Copia_Puntos(*track, primero, ultimo, true);
    copia->SetNombre(track->Nombre());
    copia->Simplifica_Tramos();
    DString nombre_tramo;
    Nom__Elemento(nombre_tramo);
    DString base = track->Nombre().nom_fitx_sinext();
    base << " " << nombre_tramo.c_str();
    TStringNomFitx nombre = copia->Nombre();
    nombre.Set_nom_fitx_sinext(base.c_str());
    copia->SetNombre(nombre);
    copia->PonFlag(kFlagNuevo, true);
    return copia.release();
}
