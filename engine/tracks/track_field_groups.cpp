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
#include "model/dataset/commands.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_painting.h"
#include "model/fields/field_properties.h"
#include "model/dataset/shell_services.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// The export keys of the track fields.
struct TClaveCampo {
    int campo;
    const char* clave;
};
constexpr TClaveCampo kClaves[] = {
    {100, "track_file_name"},
    {101, "user_name"},
    {102, "departure_name"},
    {103, "utc_to_lc"},
    {104, "max_vertical_speed"},
    {105, "min_vertical_speed"},
    {106, "passenger"},
    {107, "linear_distance"},
    {108, "duration"},
    {110, "depart"},
    {111, "arrival"},
    {112, "projected_distances"},
    {113, "track_comments"},
    {114, "gps_model"},
    {115, "gps_serial_number"},
    {116, "points_number"},
    {117, "recording_interval"},
    {118, "3d_track"},
    {119, "maximum_height"},
    {121, "minimum_height"},
    {122, "height_departure_diff"},
    {123, "maximum_height_diff"},
    {124, "accumulate_climb"},
    {125, "height_above_departure"},
    {126, "maximum_speed"},
    {127, "mean_speed"},
    {137, "departure_altitude"},
    {138, "arrival_altitude"},
    {139, "icg_digital_signature"},
    {149, "icon"},
    {153, "distance_with_height"},
    {158, "max_slope"},
    {159, "min_slope"},
    {160, "thickness"},
    {161, "stop_time"},
    {162, "movement_time"},
    {164, "area"},
    {165, "lineal_average_speed"},
    {169, "color"},
    {170, "3d_icon"},
    {171, "extra_fields"},
    {172, "real_width"},
    {174, "energy"},
    {175, "line_type"},
    {176, "mean_power"},
    {177, "climbing_mean_power"},
    {178, "mass"},
    {179, "campvol_k_aire"},
    {180, "mean_rpm"},
    {181, "maximum_rpm"},
    {182, "mean_heart_beat"},
    {183, "maximum_heart_beat"},
    {184, "title"},
    {186, "accumulate_desc"},
    {188, "general"},
    {189, "datetime"},
    {190, "trackpoints"},
    {191, "view"},
    {192, "GPS"},
    {193, "distances"},
    {194, "speeds"},
    {195, "altitudes"},
    {197, "energy"},
    {219, "mean_speed_sensor"},
    {220, "max_speed_sensor"},
    {221, "sensor"},
    {223, "pace"},
    {227, "mean_mov_speed"},
    {228, "pace_in_movement"},
    {231, "energia_subidas"},
    {232, "energia_estimada"},
    {233, "energia_estimada_subidas"},
    {2708, "visible"},
};

// The field groups of the property tree, in display order; the fields that only a track recording
// cadence or heart rate shows follow separately.
struct TGrupoCampos {
    int grupo;
    std::vector<int> campos;
};
const TGrupoCampos kGrupos[] = {
    {188, {133, 184, 101, 106, 102, 173, 113, 252, 401, 402, 403, 404, 405, 406, 407, 839, 2718}},
    {189, {109, 110, 111, 108, 103, 161, 162, 163}},
    {190, {116, 117, 171}},
    {191, {160, 172, 169, 175, 149, 170, 2708}},
    {192, {114, 157, 115, 139}},
    {193, {112, 153, 107, 164}},
    {194, {127, 227, 126, 223, 228, 104, 105}},
    {195, {118, 119, 121, 137, 138, 125, 122, 123, 124, 186, 158, 159}},
    {196, {128, 129, 141, 142}},
    {197, {178, 179, 234, 235, 236, 232, 176, 177}},
    {221, {219, 220, 180, 181, 182, 183}},
    {224, {401, 402, 403, 404, 405, 406, 407}},
};
// The property page's groups in order, then the attachments.
constexpr int kCamposProps[] = {188, 189, 190, 191, 192, 193, 195, 194, 196, 717};

// Fields the user may edit whatever the track.
constexpr int kEditables[] = {101, 102, 106, 113, 128,  129,  140,  141, 142, 149, 160, 169, 170, 172, 173, 175,
                              178, 179, 184, 188, 189,  190,  191,  192, 193, 194, 195, 196, 197, 221, 224, 234,
                              235, 236, 238, 717, 2707, 2708, 2718, 401, 402, 403, 404, 405, 406, 407};
// Statistics the user may edit on a track whose statistics are editable.
constexpr int kEditablesResumen[] = {104, 105, 107, 108, 110, 119, 121, 137, 138};

// The element flag that keeps a track from being saved from menus.
constexpr uint8_t kFlagSinGuardar = 0x80;

// The track tools submenu after its laps entry.
constexpr int kCmdHerramientas[] = {COMANDA_TRAMO_TRACK, COMANDA_PARTIR_TRACK, COMANDA_BORRAR_TRAMO,
                                    COMANDA_GUARDAR_TRAMO, COMANDA_SEPARADOR};
constexpr int kTextoHerramientas = 216; // "Vuelos"
// The sort submenu: its title ("DezorOZI") and fields.
constexpr int kTextoOrdenar = 163;
const std::vector<int> kCamposOrden = {713, 133, 110, 112, 124, 108, 227};
// The colouring submenu's title ("Menu").
constexpr int kTextoColorear = 65;
// The question before times change ("Vuelos") and its caption ("DezorOZI").
constexpr int kTextoCambioTiempos = 223;
constexpr int kTextoTitulo = 1;

// The list line: field 185 is a sample of the track's line, this long (times the screen scale) and at
// most this wide, with a gap before the texts.
constexpr float kLargoMuestraLinea = 30.0f;
constexpr int kAnchoMuestraMaximo = 16;
constexpr int kSeparacionMuestra = 4;
constexpr int kFondoTransparente = 1;

// The no-value marker of summary figures.
constexpr double kToleranciaSinValor = 0.0001;
constexpr int32_t kUnidadRitmo = 27;

} // namespace

void TTrack::Nom__Elemento(DString& texto) const {
    texto = Nombre().nom_fitx_ext();
    if (!nombre_track.IsEmpty()) texto = nombre_track;
    if (Es_Grabacion() && !sin_marca_modificado) texto << " *";
}

const char* TTrack::Clave_Campo(TEnumCampo campo) {
    for (const TClaveCampo& c : kClaves)
        if (c.campo == int(campo)) return c.clave;
    return "";
}

bool TTrack::AnyadeSubCampos(TCampos& campos, TEnumCampo campo) {
    const auto g = std::find_if(std::begin(kGrupos), std::end(kGrupos),
                                [&](const TGrupoCampos& x) { return x.grupo == int(campo); });
    if (g == std::end(kGrupos)) return TTrackRutaBase::AnyadeSubCampos(campos, campo);
    // The property definitions may give a group fields of their own.
    if (CamposXML().Obten_Campos_Tipo(campo, campos, OBJ_TRACK, -1, "")) return true;
    for (int c : g->campos)
        campos.Anyade(TEnumCampo(c));
    auto registrado = [&](int c) {
        return std::any_of(vuelo.extensiones.begin(), vuelo.extensiones.end(),
                           [&](const TCampoPuntVol& e) { return e.campo == c; });
    };
    if (g->grupo == CAMPO_GRUPO_VELOCIDADES && registrado(CAMPO_CADENCIA)) {
        campos.Anyade(TEnumCampo(180));
        campos.Anyade(TEnumCampo(181));
    }
    if (g->grupo == CAMPO_GRUPO_ENERGIA && registrado(CAMPO_PULSO)) {
        campos.Anyade(TEnumCampo(182));
        campos.Anyade(TEnumCampo(183));
    }
    return true;
}

void TTrack::Obten_Campos_Props(TCampos& campos) {
    if (!CamposXML().Obten_Campos(campos, OBJ_TRACK, -1, ""))
        for (int c : kCamposProps)
            campos.Anyade(TEnumCampo(c));
    InflaSubCampos(campos);
}

void TTrack::Obten_Campos_Listas(TCampos& campos) {
    Obten_Campos_Props(campos);
    campos.Anyade(CAMPO_NOMBRE_FICHERO_TRACK);
}

int TTrack::Campo_Global_Editable(TEnumCampo campo) const {
    const int c = int(campo);
    if (std::find(std::begin(kEditables), std::end(kEditables), c) != std::end(kEditables)) return 1;
    if (c == 103 || c == 252) return 0;
    if (c == 109) return estadisticas_editables ? 1 : 0;
    if (c == 127) return Es_Grabacion() ? 0 : 1;
    if (std::find(std::begin(kEditablesResumen), std::end(kEditablesResumen), c) != std::end(kEditablesResumen))
        return estadisticas_editables ? 1 : 0;
    return TTrackRutaBase::Campo_Global_Editable(campo);
}

bool TTrack::Retorna_Descripcion_Listas(DString& texto, bool /*bandera*/) {
    TCampos campos;
    campos << Config().Campos_Resumen_Track_.d_str().c_str();
    Obten_String_Campos(texto, campos, false);
    return true;
}

bool TTrack::Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) {
    TCampos campos;
    campos << Config().Campos_Resumen_Track_.d_str().c_str();
    TRectIG texto = rect;
    if (campos.Busca(CAMPO_MUESTRA_LINEA) >= 0) {
        const int largo = int(kLargoMuestraLinea * dc.screen_scale);
        const int y = (rect.top + rect.bottom) / 2;
        dc.SetPen(color, std::min(ancho, kAnchoMuestraMaximo), tipo_linea,
                  nombre_patron.IsEmpty() ? nullptr : CacheBMP::FindByName(nombre_patron.c_str()));
        dc.MoveTo(rect.left, y);
        dc.LineTo(rect.left + largo, y);
        texto.left = rect.left + largo + kSeparacionMuestra;
        while (campos.Busca(CAMPO_MUESTRA_LINEA) >= 0)
            campos.Elimina(CAMPO_MUESTRA_LINEA);
    }
    dc.SetBkMode(kFondoTransparente);
    Pinta_Lista_Campos(dc, texto, campos, params);
    return true;
}

bool TTrack::Obten_Estado_Boton(const TItemComanda& comando, int& tipo, int& valor, bool& visible, bool& habilitado) {
    const bool guardable = (Flags() & kFlagSinGuardar) == 0 && !SaveProhibido();
    const bool solo_lectura = TieneFlag(kFlagSoloLectura);
    switch (comando.comando) {
    case COMANDA_CERRAR_TRACK:
    case COMANDA_CERRAR_OTROS_TRACKS:
        habilitado = Editable();
        break;
    case COMANDA_GUARDAR_TRACK:
        habilitado = Editable() && guardable;
        break;
    case COMANDA_GUARDAR_TRACK_COMO:
        habilitado = guardable;
        break;
    case COMANDA_EDITAR_TRACK:
        habilitado = !solo_lectura && !Es_Grabacion();
        break;
    case COMANDA_RELLENAR_ALTITUDES:
        habilitado = !solo_lectura;
        break;
    default:
        return TTrackRutaBase::Obten_Estado_Boton(comando, tipo, valor, visible, habilitado);
    }
    tipo = 0;
    return true;
}

bool TTrack::Valor_Resumen(const TResumenTrack& r, TEnumCampo campo, TValCampo& valor,
                           const TParamsRetValCampo& params) const {
    auto tiempo = [](double s) {
        TTempsUTC t;
        t.SetSegs1970(s);
        return t;
    };
    const int c = int(campo);
    double x = 0.0;
    switch (c) {
    case 108: {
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
    case 109:
    case 110:
    case 239: {
        valor.valor = r.inicio;
        valor.texto.Vacia();
        const TTempsUTC t = tiempo(r.inicio);
        if (c == 109)
            t.A_str_dd_mm_aaaa(valor.texto);
        else if (c == 110)
            t.A_str_Hora(valor.texto, true, true, true, false);
        else
            t.A_str_aaaa_mm_dd_Hora(valor.texto, false);
        return true;
    }
    case 112:
        x = r.distancia_2d;
        break;
    case 153:
        x = r.distancia_3d;
        break;
    case 124:
        x = r.subida;
        break;
    case 186:
        x = r.bajada;
        break;
    case 127:
    case 223:
        x = r.velocidad_media;
        break;
    case 227:
    case 228:
        x = r.velocidad_movimiento;
        break;
    case 161:
        x = r.tiempo_parado;
        break;
    default:
        return false;
    }
    valor.valor = x;
    if (std::fabs(x - double(TResumenTrack::kSinValor)) < kToleranciaSinValor) {
        valor.texto = "n/a";
        return true;
    }
    if (c == 223 || c == 228) valor.unidad = kUnidadRitmo;
    Prepara_String_Campo(campo, valor, params);
    return true;
}

double TTrack::Velocidad_Media(bool movimiento) const {
    double duracion = Duracion().Segundos();
    if (movimiento) duracion -= tiempo_parado;
    if (!(duracion > 1.0)) return 0.0;
    return double(Longitud_Total()) / duracion;
}

void TTrack::Limites_Velocidad_Vertical(double& maximo, double& minimo) const {
    // A user limit counts when its whole part lies between 1 and 9999 m/s either way.
    auto fijado = [](float v) {
        const double e = std::fabs(std::trunc(double(v)));
        return e >= 1.0 && e < 10000.0;
    };
    maximo = fijado(escala_color.vz_maxima) ? escala_color.vz_maxima : velocidad_vertical_maxima;
    minimo = fijado(escala_color.vz_minima) ? escala_color.vz_minima : velocidad_vertical_minima;
}

void TTrack::Limites_Altitud(double& maximo, double& minimo) const {
    maximo = altitud_maxima_fija >= 1 ? double(altitud_maxima_fija) : double(altitud_maxima);
    minimo = escala_color.altitud_minima >= 1 ? double(escala_color.altitud_minima) : double(altitud_minima);
}

void TTrack::Menu_Ordenar(TVectorComandas& comandas) const {
    comandas.Anyade_Submenu_Sort(IdiomaGPS().gps[kTextoOrdenar].c_str(), kCamposOrden);
}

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
        const std::string id = std::to_string(int(o.valor));
        sub.Anyade_Comanda(COMANDA_COLOREAR_TRACK, false, o.texto.c_str(), nullptr, id.c_str());
    }
    comandas.Anyade_Popup(IdiomaGPS().menu[kTextoColorear].c_str(), sub);
}

bool TTrack::Confirma_Cambio_Tiempos() const {
    if (sin_tiempos || !(Duracion().Segundos() > 1.0)) return true;
    const int r = ServiciosFachada().MensajeUsuario(IdiomaGPS().vuelos[kTextoCambioTiempos].c_str(),
                                                    IdiomaGPS().gps[kTextoTitulo].c_str(), MENSAJE_SI_NO);
    return r == RESPUESTA_SI;
}
