// How a track presents itself in lists, trees and property pages: its display name, the keys its
// statistics are exported under, its field groups and property lists, which fields the user may edit,
// the summary figures as field values, its command states and submenus, and the list description line.
// Called by the data tree, the property pages, the menus and the track upload on the user-interface
// thread.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "graphics/idc.h"
#include "graphics/symbol_cache.h"
#include "model/commands/commands.h"
#include "model/fields/field_lists.h"
#include "model/elements/field_painting.h"
#include "model/fields/field_properties.h"
#include "model/interfaces/shell_services.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// The export keys of the track fields.
struct TClaveCampo {
    // Held as a plain int and compared with the requested field cast to int, so one table can hold
    // single fields and whole groups.
    int campo;
    const char* clave;
};
// Clave_Campo reads this from top to bottom and the first match wins. A key does not identify a
// field on its own: "energy" stands for both CAMPO_ENERGIA and CAMPO_GRUPO_ENERGIA. The strings
// are what the statistics are exported under, so changing one changes the exported data.
constexpr TClaveCampo kClaves[] = {
    {CAMPO_FICHERO_TRACK, "track_file_name"},
    {CAMPO_PILOTO, "user_name"},
    {CAMPO_DESPEGUE, "departure_name"},
    {CAMPO_DIF_HORARIA, "utc_to_lc"},
    {CAMPO_VZ_MAXIMA, "max_vertical_speed"},
    {CAMPO_VZ_MINIMA, "min_vertical_speed"},
    {CAMPO_SEGUNDO_TRIPULANTE, "passenger"},
    {CAMPO_DISTANCIA_RECTA, "linear_distance"},
    {CAMPO_TIEMPO_TOTAL, "duration"},
    {CAMPO_INICIO_TRACK, "depart"},
    {CAMPO_FIN_TRACK, "arrival"},
    {CAMPO_LONGITUD_TRACK, "projected_distances"},
    {CAMPO_DESCRIPCION_TRACK, "track_comments"},
    {CAMPO_MODELO_GPS, "gps_model"},
    {CAMPO_SERIE_GPS, "gps_serial_number"},
    {CAMPO_PUNTOS_TRACK, "points_number"},
    {CAMPO_DURACION_TRACK, "recording_interval"},
    {CAMPO_TRACK_3D, "3d_track"},
    {CAMPO_ALTURA_MAXIMA, "maximum_height"},
    {CAMPO_ALTURA_MINIMA, "minimum_height"},
    {CAMPO_DESNIVEL, "height_departure_diff"},
    {CAMPO_RANGO_ALTURA, "maximum_height_diff"},
    {CAMPO_SUBIDA, "accumulate_climb"},
    {CAMPO_ALTURA_SOBRE_SALIDA, "height_above_departure"},
    {CAMPO_VELOCIDAD_MAXIMA, "maximum_speed"},
    {CAMPO_VELOCIDAD_MEDIA, "mean_speed"},
    {CAMPO_ALTITUD_SALIDA, "departure_altitude"},
    {CAMPO_ALTITUD_LLEGADA, "arrival_altitude"},
    {CAMPO_FIRMA, "icg_digital_signature"},
    {CAMPO_ICONO_TRACK, "icon"},
    {CAMPO_LONGITUD_3D, "distance_with_height"},
    {CAMPO_PENDIENTE_MAXIMA, "max_slope"},
    {CAMPO_PENDIENTE_MINIMA, "min_slope"},
    {CAMPO_ANCHO_LINEA, "thickness"},
    {CAMPO_TIEMPO_PARADO, "stop_time"},
    {CAMPO_TIEMPO_MOVIMIENTO, "movement_time"},
    {CAMPO_AREA, "area"},
    {CAMPO_VELOCIDAD_MEDIA_LINEAL, "lineal_average_speed"},
    {CAMPO_COLOR_TRACK, "color"},
    {CAMPO_ICONO_3D, "3d_icon"},
    {CAMPO_CAMPOS_EXTRA, "extra_fields"},
    {CAMPO_ANCHO_METROS, "real_width"},
    {CAMPO_ENERGIA, "energy"},
    {CAMPO_TIPO_LINEA, "line_type"},
    {CAMPO_POTENCIA_MEDIA, "mean_power"},
    {CAMPO_POTENCIA_SUBIDA_MEDIA, "climbing_mean_power"},
    {CAMPO_MASA, "mass"},
    {CAMPO_COEFICIENTE_ARRASTRE, "campvol_k_aire"},
    {CAMPO_CADENCIA_MEDIA, "mean_rpm"},
    {CAMPO_CADENCIA_MAXIMA, "maximum_rpm"},
    {CAMPO_PULSO_MEDIO, "mean_heart_beat"},
    {CAMPO_PULSO_MAXIMO, "maximum_heart_beat"},
    {CAMPO_TITULO, "title"},
    {CAMPO_BAJADA, "accumulate_desc"},
    {CAMPO_GRUPO_GENERAL, "general"},
    {CAMPO_GRUPO_FECHAS, "datetime"},
    {CAMPO_GRUPO_PUNTOS, "trackpoints"},
    {CAMPO_GRUPO_VISTA, "view"},
    {CAMPO_GRUPO_GPS, "GPS"},
    {CAMPO_GRUPO_DISTANCIAS, "distances"},
    {CAMPO_GRUPO_VELOCIDADES, "speeds"},
    {CAMPO_GRUPO_ALTITUDES, "altitudes"},
    {CAMPO_GRUPO_ENERGIA, "energy"},
    {CAMPO_VELOCIDAD_SENSOR_MEDIA, "mean_speed_sensor"},
    {CAMPO_VELOCIDAD_SENSOR_MAXIMA, "max_speed_sensor"},
    {CAMPO_GRUPO_SENSOR, "sensor"},
    {CAMPO_RITMO, "pace"},
    {CAMPO_VELOCIDAD_MOVIMIENTO, "mean_mov_speed"},
    {CAMPO_RITMO_MOVIMIENTO, "pace_in_movement"},
    {CAMPO_ENERGIA_SUBIDAS, "energia_subidas"},
    {CAMPO_ENERGIA_ESTIMADA, "energia_estimada"},
    {CAMPO_ENERGIA_ESTIMADA_SUBIDAS, "energia_estimada_subidas"},
    {CAMPO_VISIBLE, "visible"},
};

// The field groups of the property tree, in display order; the fields that only a track recording
// cadence or heart rate shows follow separately.
struct TGrupoCampos {
    // The group's own field number. Groups and fields share one numbering, which is why a group
    // can sit in a TCampos list until it is expanded.
    int grupo;
    std::vector<int> campos;
};
// AnyadeSubCampos finds a group here by number, so only the order of the fields inside a group
// reaches the caller; the order of the groups on the property page comes from kCamposProps. The
// seven category fields stand both under CAMPO_GRUPO_GENERAL and under CAMPO_GRUPO_CATEGORIAS, so
// a new category has to be entered in both, and in kEditables if the user may change it.
const TGrupoCampos kGrupos[] = {
    {CAMPO_GRUPO_GENERAL,
     {CAMPO_NOMBRE_FICHERO_TRACK, CAMPO_TITULO, CAMPO_PILOTO, CAMPO_SEGUNDO_TRIPULANTE, CAMPO_DESPEGUE,
      CAMPO_ATERRIZAJE, CAMPO_DESCRIPCION_TRACK, CAMPO_DEFINICION_PERFIL, CAMPO_CATEGORIA_IDIOMA,
      CAMPO_CATEGORIA_DIFICULTAD, CAMPO_CATEGORIA_ACTIVIDAD, CAMPO_CATEGORIA_VALORACION, CAMPO_CATEGORIA_CICLABILIDAD,
      CAMPO_CATEGORIA_CIRCULAR, CAMPO_CATEGORIA_TERRENO,
      839, // the word the binary element stream reader sets (no catalogue entry)
      CAMPO_ENLACE_REMOTO}},
    {CAMPO_GRUPO_FECHAS,
     {CAMPO_FECHA_TRACK, CAMPO_INICIO_TRACK, CAMPO_FIN_TRACK, CAMPO_TIEMPO_TOTAL, CAMPO_DIF_HORARIA,
      CAMPO_TIEMPO_PARADO, CAMPO_TIEMPO_MOVIMIENTO, CAMPO_TIEMPO_SUBIENDO}},
    {CAMPO_GRUPO_PUNTOS, {CAMPO_PUNTOS_TRACK, CAMPO_DURACION_TRACK, CAMPO_CAMPOS_EXTRA}},
    {CAMPO_GRUPO_VISTA,
     {CAMPO_ANCHO_LINEA, CAMPO_ANCHO_METROS, CAMPO_COLOR_TRACK, CAMPO_TIPO_LINEA, CAMPO_ICONO_TRACK, CAMPO_ICONO_3D,
      CAMPO_VISIBLE}},
    {CAMPO_GRUPO_GPS, {CAMPO_MODELO_GPS, CAMPO_SENSOR_PRESION, CAMPO_SERIE_GPS, CAMPO_FIRMA}},
    {CAMPO_GRUPO_DISTANCIAS, {CAMPO_LONGITUD_TRACK, CAMPO_LONGITUD_3D, CAMPO_DISTANCIA_RECTA, CAMPO_AREA}},
    {CAMPO_GRUPO_VELOCIDADES,
     {CAMPO_VELOCIDAD_MEDIA, CAMPO_VELOCIDAD_MOVIMIENTO, CAMPO_VELOCIDAD_MAXIMA, CAMPO_RITMO, CAMPO_RITMO_MOVIMIENTO,
      CAMPO_VZ_MAXIMA, CAMPO_VZ_MINIMA}},
    {CAMPO_GRUPO_ALTITUDES,
     {CAMPO_TRACK_3D, CAMPO_ALTURA_MAXIMA, CAMPO_ALTURA_MINIMA, CAMPO_ALTITUD_SALIDA, CAMPO_ALTITUD_LLEGADA,
      CAMPO_ALTURA_SOBRE_SALIDA, CAMPO_DESNIVEL, CAMPO_RANGO_ALTURA, CAMPO_SUBIDA, CAMPO_BAJADA, CAMPO_PENDIENTE_MAXIMA,
      CAMPO_PENDIENTE_MINIMA}},
    {CAMPO_GRUPO_IGC, {CAMPO_TIPO_PLANEADOR, CAMPO_ID_PLANEADOR, CAMPO_ID_COMPETICION, CAMPO_CLASE_COMPETICION}},
    {CAMPO_GRUPO_ENERGIA,
     {CAMPO_MASA, CAMPO_COEFICIENTE_ARRASTRE, CAMPO_EDAD, CAMPO_SEXO, CAMPO_VO2MAX, CAMPO_ENERGIA_ESTIMADA,
      CAMPO_POTENCIA_MEDIA, CAMPO_POTENCIA_SUBIDA_MEDIA}},
    {CAMPO_GRUPO_SENSOR,
     {CAMPO_VELOCIDAD_SENSOR_MEDIA, CAMPO_VELOCIDAD_SENSOR_MAXIMA, CAMPO_CADENCIA_MEDIA, CAMPO_CADENCIA_MAXIMA,
      CAMPO_PULSO_MEDIO, CAMPO_PULSO_MAXIMO}},
    {CAMPO_GRUPO_CATEGORIAS,
     {CAMPO_CATEGORIA_IDIOMA, CAMPO_CATEGORIA_DIFICULTAD, CAMPO_CATEGORIA_ACTIVIDAD, CAMPO_CATEGORIA_VALORACION,
      CAMPO_CATEGORIA_CICLABILIDAD, CAMPO_CATEGORIA_CIRCULAR, CAMPO_CATEGORIA_TERRENO}},
};
// The property page's groups in order, then the attachments.
constexpr int kCamposProps[] = {
    CAMPO_GRUPO_GENERAL,    CAMPO_GRUPO_FECHAS,    CAMPO_GRUPO_PUNTOS,      CAMPO_GRUPO_VISTA, CAMPO_GRUPO_GPS,
    CAMPO_GRUPO_DISTANCIAS, CAMPO_GRUPO_ALTITUDES, CAMPO_GRUPO_VELOCIDADES, CAMPO_GRUPO_IGC,   CAMPO_ADJUNTOS};

// Fields the user may edit whatever the track.
constexpr int kEditables[] = {CAMPO_PILOTO,
                              CAMPO_DESPEGUE,
                              CAMPO_SEGUNDO_TRIPULANTE,
                              CAMPO_DESCRIPCION_TRACK,
                              CAMPO_TIPO_PLANEADOR,
                              CAMPO_ID_PLANEADOR,
                              CAMPO_POLAR,
                              CAMPO_ID_COMPETICION,
                              CAMPO_CLASE_COMPETICION,
                              CAMPO_ICONO_TRACK,
                              CAMPO_ANCHO_LINEA,
                              CAMPO_COLOR_TRACK,
                              CAMPO_ICONO_3D,
                              CAMPO_ANCHO_METROS,
                              CAMPO_ATERRIZAJE,
                              CAMPO_TIPO_LINEA,
                              CAMPO_MASA,
                              CAMPO_COEFICIENTE_ARRASTRE,
                              CAMPO_TITULO,
                              CAMPO_GRUPO_GENERAL,
                              CAMPO_GRUPO_FECHAS,
                              CAMPO_GRUPO_PUNTOS,
                              CAMPO_GRUPO_VISTA,
                              CAMPO_GRUPO_GPS,
                              CAMPO_GRUPO_DISTANCIAS,
                              CAMPO_GRUPO_VELOCIDADES,
                              CAMPO_GRUPO_ALTITUDES,
                              CAMPO_GRUPO_IGC,
                              CAMPO_GRUPO_ENERGIA,
                              CAMPO_GRUPO_SENSOR,
                              CAMPO_GRUPO_CATEGORIAS,
                              CAMPO_EDAD,
                              CAMPO_SEXO,
                              CAMPO_VO2MAX,
                              CAMPO_COLOR_RELLENO,
                              CAMPO_ADJUNTOS,
                              CAMPO_NOMBRE_CORTO,
                              CAMPO_VISIBLE,
                              CAMPO_ENLACE_REMOTO,
                              CAMPO_CATEGORIA_IDIOMA,
                              CAMPO_CATEGORIA_DIFICULTAD,
                              CAMPO_CATEGORIA_ACTIVIDAD,
                              CAMPO_CATEGORIA_VALORACION,
                              CAMPO_CATEGORIA_CICLABILIDAD,
                              CAMPO_CATEGORIA_CIRCULAR,
                              CAMPO_CATEGORIA_TERRENO};
// Statistics the user may edit on a track whose statistics are editable.
constexpr int kEditablesResumen[] = {CAMPO_VZ_MAXIMA,     CAMPO_VZ_MINIMA,      CAMPO_DISTANCIA_RECTA,
                                     CAMPO_TIEMPO_TOTAL,  CAMPO_INICIO_TRACK,   CAMPO_ALTURA_MAXIMA,
                                     CAMPO_ALTURA_MINIMA, CAMPO_ALTITUD_SALIDA, CAMPO_ALTITUD_LLEGADA};

// The element flag that keeps a track from being saved from menus.
constexpr uint8_t kFlagSinGuardar = 0x80;

// The track tools submenu after its laps entry.
constexpr int kCmdHerramientas[] = {COMANDA_TRAMO_TRACK, COMANDA_PARTIR_TRACK, COMANDA_BORRAR_TRAMO,
                                    COMANDA_GUARDAR_TRAMO, COMANDA_SEPARADOR};
constexpr int kTextoHerramientas = 216; // "Vuelos"
// The sort submenu: its title ("DezorOZI") and fields.
constexpr int kTextoOrdenar = 163;
// The order here is the order handed to the sort submenu; Menu_Ordenar passes the list on as it
// is.
const std::vector<int> kCamposOrden = {
    CAMPO_DISTANCIA, CAMPO_NOMBRE_FICHERO_TRACK, CAMPO_INICIO_TRACK,        CAMPO_LONGITUD_TRACK,
    CAMPO_SUBIDA,    CAMPO_TIEMPO_TOTAL,         CAMPO_VELOCIDAD_MOVIMIENTO};
// The colouring submenu's title ("Menu").
constexpr int kTextoColorear = 65;
// The question before times change ("Vuelos") and its caption ("DezorOZI").
constexpr int kTextoCambioTiemposTrackFieldGroups = 223;
constexpr int kTextoTitulo = 1;

// The list line: CAMPO_MUESTRA_LINEA is a sample of the track's line, this long (times the screen scale) and at
// most this wide, with a gap before the texts.
constexpr float kLargoMuestraLinea = 30.0f;
// Caps the pen width of the sample only: a track 40 wide is sampled at 16, one 3 wide at 3. The
// track's own width is not changed.
constexpr int kAnchoMuestraMaximo = 16;
// Added as it stands, without the screen scale that the sample's length is multiplied by.
constexpr int kSeparacionMuestra = 4;
constexpr int kFondoTransparente = 1;

// The no-value marker of summary figures.
constexpr double kToleranciaSinValor = 0.0001;
// Put into valor.unidad by Valor_Resumen for the two pace fields, whose number is a speed.
constexpr int32_t kUnidadRitmo = 27;

} // namespace

// The title wins over the file name, and the recording mark goes on whichever was chosen. A
// recording track in "a.trk" reads "a.trk *", and with the title "Morning" it reads "Morning *".
void TTrack::Nom__Elemento(DString& texto) const {
    texto = Nombre().nom_fitx_ext();
    if (!nombre_track.IsEmpty()) texto = nombre_track;
    // Has to come after the title is chosen, since that assignment replaces the whole text and
    // would drop the mark.
    if (Es_Grabacion() && !sin_marca_modificado) texto << " *";
}

// Returns a pointer to a string literal, so it stays valid for the whole run and the caller must
// not free it.
const char* TTrack::Clave_Campo(TEnumCampo campo) {
    for (const TClaveCampo& c : kClaves)
        if (c.campo == int(campo)) return c.clave;
    // A field without a key, such as CAMPO_EDAD, gives an empty string and not null, so callers
    // test for an empty key.
    return "";
}

// Appends the fields of one group to campos, from the first source that knows it: the property
// definitions, or else the table kGrupos plus the fields that depend on the recorded sensors.
// Nothing already in campos is removed here.
bool TTrack::AnyadeSubCampos(TCampos& campos, TEnumCampo campo) {
    const auto g = std::find_if(std::begin(kGrupos), std::end(kGrupos),
                                [&](const TGrupoCampos& x) { return x.grupo == int(campo); });
    // A number that is not a group of this table is left to the base class, and this happens
    // before the property definitions are asked.
    if (g == std::end(kGrupos)) return TTrackRutaBase::AnyadeSubCampos(campos, campo);
    // The property definitions may give a group fields of their own.
    if (CamposXML().Obten_Campos_Tipo(campo, campos, OBJ_TRACK, -1, "")) return true;
    // Reached only when the definitions gave nothing for the group. When they did, the sensor
    // fields below are not added either, so the definitions have full control of the group's
    // content.
    for (int c : g->campos)
        campos.Anyade(TEnumCampo(c));
    // Tells whether the flight data lists an extra field among its extensions. It looks at the
    // list of fields and not at the points, so a listed sensor counts even if its readings are all
    // zero.
    auto registrado = [&](int c) {
        return std::any_of(vuelo.extensiones.begin(), vuelo.extensiones.end(),
                           [&](const TCampoPuntVol& e) { return e.campo == c; });
    };
    // Cadence goes with the speeds and heart rate with the energy figures. CAMPO_GRUPO_SENSOR
    // lists the same four fields without this condition.
    if (g->grupo == CAMPO_GRUPO_VELOCIDADES && registrado(CAMPO_CADENCIA)) {
        campos.Anyade(CAMPO_CADENCIA_MEDIA);
        campos.Anyade(CAMPO_CADENCIA_MAXIMA);
    }
    if (g->grupo == CAMPO_GRUPO_ENERGIA && registrado(CAMPO_PULSO)) {
        campos.Anyade(CAMPO_PULSO_MEDIO);
        campos.Anyade(CAMPO_PULSO_MAXIMO);
    }
    return true;
}

// The property definitions decide the page if they have one for tracks; kCamposProps is only the
// fallback. A group added to kCamposProps therefore does not show while the definitions supply the
// page.
void TTrack::Obten_Campos_Props(TCampos& campos) {
    if (!CamposXML().Obten_Campos(campos, OBJ_TRACK, -1, ""))
        for (int c : kCamposProps)
            campos.Anyade(TEnumCampo(c));
    // Done last and for both sources, so that groups from the definitions and groups from
    // kCamposProps are treated alike.
    InflaSubCampos(campos);
}

// Lists offer what the property page shows, with the file name added at the end so that it is
// available even when the definitions leave it out.
void TTrack::Obten_Campos_Listas(TCampos& campos) {
    Obten_Campos_Props(campos);
    campos.Anyade(CAMPO_NOMBRE_FICHERO_TRACK);
}

// Returns 1 or 0 from the first rule that matches, and the base class decides only for fields no
// rule names. With estadisticas_editables off, CAMPO_ALTURA_MAXIMA gives 0 here without the base
// being asked, while CAMPO_SUBIDA, which is in neither table, goes to the base.
int TTrack::Campo_Global_Editable(TEnumCampo campo) const {
    const int c = int(campo);
    // The table also holds the group numbers, so a group row answers 1 even when some of the
    // fields under it answer 0.
    if (std::find(std::begin(kEditables), std::end(kEditables), c) != std::end(kEditables)) return 1;
    // Refused here so that the base class has no say on these two.
    if (c == CAMPO_DIF_HORARIA || c == CAMPO_DEFINICION_PERFIL) return 0;
    if (c == CAMPO_FECHA_TRACK) return estadisticas_editables ? 1 : 0;
    // The mean speed does not depend on estadisticas_editables as the other figures do: it is open
    // on any track except one being recorded.
    if (c == CAMPO_VELOCIDAD_MEDIA) return Es_Grabacion() ? 0 : 1;
    if (std::find(std::begin(kEditablesResumen), std::end(kEditablesResumen), c) != std::end(kEditablesResumen))
        return estadisticas_editables ? 1 : 0;
    return TTrackRutaBase::Campo_Global_Editable(campo);
}

// Uses the same setting as Pinta_Descripcion_Listas, so the text of a list line and its painted
// form are built from the same choice of fields.
bool TTrack::Retorna_Descripcion_Listas(DString& texto, bool /*bandera*/) {
    TCampos campos;
    campos << Config().Campos_Resumen_Track_.d_str().c_str();
    Obten_String_Campos(texto, campos, false);
    return true;
}

// Paints the line sample first, if the setting asks for it, and then the remaining fields as text
// to its right. The sample takes the left edge wherever CAMPO_MUESTRA_LINEA stands in the setting.
bool TTrack::Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) {
    TCampos campos;
    campos << Config().Campos_Resumen_Track_.d_str().c_str();
    // A copy, because the sample is placed from the original rectangle while the text area loses
    // its left part.
    TRectIG texto = rect;
    if (campos.Busca(CAMPO_MUESTRA_LINEA) >= 0) {
        const int largo = int(kLargoMuestraLinea * dc.screen_scale);
        const int y = (rect.top + rect.bottom) / 2;
        // A null pattern means the track names none, and the pen then has only colour, width and
        // line type.
        dc.SetPen(color, std::min(ancho, kAnchoMuestraMaximo), tipo_linea,
                  nombre_patron.IsEmpty() ? nullptr : CacheBMP::FindByName(nombre_patron.c_str()));
        dc.MoveTo(rect.left, y);
        dc.LineTo(rect.left + largo, y);
        // With a left edge of 10 and a screen scale of 1.5 the sample is 45 long, so the text
        // begins at 10 + 45 + 4 = 59.
        texto.left = rect.left + largo + kSeparacionMuestra;
        // The setting is free text and may name the sample more than once; every occurrence has to
        // go, or the text painter would receive a field that has already been drawn.
        while (campos.Busca(CAMPO_MUESTRA_LINEA) >= 0)
            campos.Elimina(CAMPO_MUESTRA_LINEA);
    }
    dc.SetBkMode(kFondoTransparente);
    Pinta_Lista_Campos(dc, texto, campos, params);
    return true;
}

// Answers for the commands listed here and passes the others to the base class. For its own
// commands it sets habilitado and tipo only; valor and visible keep what the caller put in them.
bool TTrack::Obten_Estado_Boton(const TItemComanda& comando, int& tipo, int& valor, bool& visible, bool& habilitado) {
    // Either the element flag or SaveProhibido is enough to block saving under the current name
    // and under a new one.
    const bool guardable = (Flags() & kFlagSinGuardar) == 0 && !SaveProhibido();
    const bool solo_lectura = TieneFlag(kFlagSoloLectura);
    switch (comando.command) {
    case COMANDA_CERRAR_TRACK:
    case COMANDA_CERRAR_OTROS_TRACKS:
        habilitado = Editable();
        break;
    case COMANDA_GUARDAR_TRACK:
        habilitado = Editable() && guardable;
        break;
    case COMANDA_GUARDAR_TRACK_COMO:
        // Unlike a plain save, saving under another name does not require the track to be
        // editable, so a track that cannot be changed can still be copied out.
        habilitado = guardable;
        break;
    case COMANDA_EDITAR_TRACK:
        // A track being recorded is closed to editing, while filling in altitudes below asks only
        // that it is not read-only.
        habilitado = !solo_lectura && !Es_Grabacion();
        break;
    case COMANDA_RELLENAR_ALTITUDES:
        habilitado = !solo_lectura;
        break;
    default:
        return TTrackRutaBase::Obten_Estado_Boton(comando, tipo, valor, visible, habilitado);
    }
    // Only the cases that end in a break get here; the default has already returned the base
    // class's answer.
    tipo = 0;
    return true;
}

// Turns one figure of a ready summary into a field value, reading only r and no track data. Times
// write their own text and return at once; the other figures go into x and share the ending. False
// means the summary has no such figure, and valor is then untouched, so the caller can look
// elsewhere.
bool TTrack::Valor_Resumen(const TResumenTrack& r, TEnumCampo campo, TValCampo& valor,
                           const TParamsRetValCampo& params) const {
    // Reads the number as seconds since the start of 1970, in UTC.
    auto tiempo = [](double s) {
        TTempsUTC t;
        t.SetSegs1970(s);
        return t;
    };
    const int c = int(campo);
    double x = 0.0;
    switch (c) {
    case CAMPO_TIEMPO_TOTAL: {
        // Zero or less marks an end as not set, and both ends are needed. A start of 1000 and an
        // end of 4600 give 3600 s, shown as a time; a start of 0 gives the value 0 and the text
        // "--".
        const bool valida = r.inicio > 0.0 && r.fin > 0.0;
        valor.valor = valida ? r.fin - r.inicio : 0.0;
        if (!valida) {
            valor.texto = "--";
            return true;
        }
        valor.texto.Vacia();
        TDifTemps(valor.valor).A_str_Hora(valor.texto, true, true, true, false);
        return true;
    }
    case CAMPO_FECHA_TRACK:
    case CAMPO_INICIO_TRACK:
    // These three share the start time as their number and differ only in the text. No time
    // difference is applied here: the text is formatted straight from r.inicio.
    case CAMPO_TITULO_SUSTITUTO: {
        valor.valor = r.inicio;
        valor.texto.Vacia();
        const TTempsUTC t = tiempo(r.inicio);
        if (c == CAMPO_FECHA_TRACK)
            t.A_str_dd_mm_aaaa(valor.texto);
        else if (c == CAMPO_INICIO_TRACK)
            t.A_str_Hora(valor.texto, true, true, true, false);
        else
            t.A_str_aaaa_mm_dd_Hora(valor.texto, false);
        return true;
    }
    case CAMPO_LONGITUD_TRACK:
        x = r.distancia_2d;
        break;
    case CAMPO_LONGITUD_3D:
        x = r.distancia_3d;
        break;
    case CAMPO_SUBIDA:
        x = r.subida;
        break;
    case CAMPO_BAJADA:
        x = r.bajada;
        break;
    case CAMPO_VELOCIDAD_MEDIA:
    // Pace takes the same speed figure as the mean speed; only the field and the unit set at the
    // end tell them apart.
    case CAMPO_RITMO:
        x = r.velocidad_media;
        break;
    case CAMPO_VELOCIDAD_MOVIMIENTO:
    case CAMPO_RITMO_MOVIMIENTO:
        x = r.velocidad_movimiento;
        break;
    case CAMPO_TIEMPO_PARADO:
        x = r.tiempo_parado;
        break;
    default:
        // Must stay ahead of any write to valor, so that a refusal leaves the caller's value as it
        // was.
        return false;
    }
    // Stored before the test for a missing figure, so a field shown as "n/a" still carries the
    // marker as its number. Code that sorts or adds up these values has to allow for it.
    valor.valor = x;
    if (std::fabs(x - double(TResumenTrack::kSinValor)) < kToleranciaSinValor) {
        valor.texto = "n/a";
        return true;
    }
    // Has to come before Prepara_String_Campo, which receives valor with the unit already in it.
    if (c == CAMPO_RITMO || c == CAMPO_RITMO_MOVIMIENTO) valor.unidad = kUnidadRitmo;
    Prepara_String_Campo(campo, valor, params);
    return true;
}

// Length divided by duration, with the stopped time taken off when movimiento is set. A length of
// 30000 over 3600 s gives 8.33 per second; with 600 s stopped it gives 30000 / 3000 = 10.
double TTrack::Velocidad_Media(bool movimiento) const {
    double duracion = Duracion().Segundos();
    if (movimiento) duracion -= tiempo_parado;
    // Written as a negated test so that NaN is refused too. It also covers tracks of one second or
    // less and a stopped time that uses up the whole duration, so the division never sees zero or
    // a negative number.
    if (!(duracion > 1.0)) return 0.0;
    return double(Longitud_Total()) / duracion;
}

// Each limit is chosen on its own: the user's if it counts, otherwise the one measured on the
// track. A user maximum can therefore be paired with a measured minimum, and the two are not
// compared with each other.
void TTrack::Limites_Velocidad_Vertical(double& maximo, double& minimo) const {
    // A user limit counts when its whole part lies between 1 and 9999 m/s either way.
    auto fijado = [](float v) {
        // Cutting off the decimals first sets the exact borders: 0.9 becomes 0 and does not count,
        // -3.5 becomes 3 and does, 9999.9 still counts and 10000 does not. NaN fails both
        // comparisons, so the measured value is used.
        const double e = std::fabs(std::trunc(double(v)));
        return e >= 1.0 && e < 10000.0;
    };
    maximo = fijado(escala_color.vz_maxima) ? escala_color.vz_maxima : velocidad_vertical_maxima;
    minimo = fijado(escala_color.vz_minima) ? escala_color.vz_minima : velocidad_vertical_minima;
}

// A user altitude counts from 1 upwards, so 0 means not set and a level below the sea cannot be
// fixed: a user minimum of -50 leaves the measured one in use. The fixed maximum is kept in the
// track itself and the fixed minimum in its colour scale.
void TTrack::Limites_Altitud(double& maximo, double& minimo) const {
    maximo = altitud_maxima_fija >= 1 ? double(altitud_maxima_fija) : double(altitud_maxima);
    minimo = escala_color.altitud_minima >= 1 ? double(escala_color.altitud_minima) : double(altitud_minima);
}

void TTrack::Menu_Ordenar(TVectorComandas& comandas) const {
    comandas.Anyade_Submenu_Sort(IdiomaGPS().gps[kTextoOrdenar].c_str(), kCamposOrden);
}

// Adds nothing to a minimal menu or for a read-only track. In a list the submenu has only the laps
// entry; elsewhere the tools of kCmdHerramientas follow it, in that order.
void TTrack::Menu_Track(TVectorComandas& comandas, int flags) const {
    if ((flags & MENU_MINIMO) != 0 || TieneFlag(kFlagSoloLectura)) return;
    TVectorComandas sub;
    sub << COMANDA_VUELTAS_TRACK;
    if ((flags & MENU_EN_LISTA) == 0)
        for (int c : kCmdHerramientas)
            sub << c;
    if (!sub.Vacio()) comandas.Anyade_Popup(IdiomaGPS().vuelos[kTextoHerramientas].c_str(), sub);
}

void TTrack::Menu_Colorear(TVectorComandas& comandas) const {
    // The same choices as the colouring option list: "no colouring" (-1), then the fields by name.
    std::vector<TValCampo> opciones;
    Opciones_Colorear(opciones);
    TVectorComandas sub;
    for (const TValCampo& o : opciones) {
        // All choices send the same command, and this text is what tells them apart: the field
        // number in decimal, or "-1" for no colouring.
        const std::string id = std::to_string(int(o.valor));
        sub.Anyade_Comanda(COMANDA_COLOREAR_TRACK, false, o.texto.c_str(), id.c_str());
    }
    comandas.Anyade_Popup(IdiomaGPS().menu[kTextoColorear].c_str(), sub);
}

// True means the change may go ahead. The question is put only when there are times to lose: a
// track marked as having none, or lasting one second or less, is accepted without asking.
bool TTrack::Confirma_Cambio_Tiempos() const {
    if (sin_tiempos || !(Duracion().Segundos() > 1.0)) return true;
    const int r = ServiciosFachada().MensajeUsuario(IdiomaGPS().vuelos[kTextoCambioTiemposTrackFieldGroups].c_str(),
                                                    IdiomaGPS().gps[kTextoTitulo].c_str(), MENSAJE_SI_NO);
    // Any answer other than yes counts as a refusal, so the times stay as they are unless the user
    // clearly agrees.
    return r == RESPUESTA_SI;
}
