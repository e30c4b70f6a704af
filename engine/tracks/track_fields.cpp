// The whole-track data fields of TTrack: the value query that property pages, lists, exports and the
// collections' sums read (Retorna_Val_Campo_Global2), the change the property pages make
// (Modifica_Campo_Global2) and the enclosed area behind CAMPO_AREA. Point values are in
// track_point_fields.cpp, groups, keys and menus in track_field_groups.cpp.
//
// Area: the points are projected on a transverse Mercator plane (scale 0.9996, false easting 500 km)
// whose central meridian is the first point's longitude, and the polygon they close is summed by
// trapezoids. Within a few hundred kilometres of that meridian the scale error stays below 0.1 %; a
// track that spans a continent gets the area of its projection, not of the ellipsoid.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <exception>

#include "base/program_language.h"
#include "geodesy/datums.h"
#include "geodesy/transverse_mercator.h"
#include "geodesy/units.h"
#include "graphics/line_styles.h"
#include "graphics/symbol_cache.h"
#include "model/elements/attachments.h"
#include "model/elements/element_block.h"
#include "model/fields/field_ids.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// Language texts of section "Vuelos".
constexpr int kTextoPocosPuntos = 20; // the track has too few points for the figure
constexpr int kTextoDifGlobal = 29;   // the time difference is the program's
constexpr int kTextoSinTiempo = 102;  // the track has no times
constexpr int kTextoColoreando = 319; // colours cannot change while tracks are coloured by a field
// Language text of section "Menu": the file format cannot keep the change ("%s" is the extension).
constexpr int kTextoFormatoNoGuarda = 1237;
// Language texts of section "Opciones": the two sexes.
constexpr int kTextoSexo0 = 92;
constexpr int kTextoSexo1 = 235;
// The text of any failure while a field is read.
constexpr const char* kErrorLectura = "Undef. error in TTrack::Retorna_Val_Campo_Global2";
// The area is measured on the configured datum's ellipsoid.
constexpr const char* kSinTablaDatums = "The datum table (datumsb.dat) is not loaded: no area";
// The pace unit (seconds per distance) that the pace fields show the mean speeds in.
constexpr int32_t kUnidadRitmoTrackFields = 27;
// Distances measured point to point by great circle.
constexpr int kMetodoDistancia = 1;
// The first valid altitude looks at no more than this many points.
constexpr int kPuntosAltitudValida = 10;
// Below this an altitude is unknown.
constexpr int kAltitudDesconocida = -1000;
// The signing flag of flight logs: this program signs the log again on save.
constexpr const char* kSufijoFirmaPropia = "     (Orvandal)";
// Line type -2 is a pattern of the user's, named by the text.
constexpr int kLineaPatronUsuario = -2;
// A width this large is kept: the property page cannot set it.
constexpr int kAnchoMaximoEditable = 101;
// The statistics a summary track takes from the user.
constexpr TEnumCampo kCamposResumen[] = {CAMPO_VZ_MAXIMA,      CAMPO_VZ_MINIMA,      CAMPO_DISTANCIA_RECTA,
                                         CAMPO_TIEMPO_TOTAL,   CAMPO_ALTURA_MAXIMA,  CAMPO_ALTURA_MINIMA,
                                         CAMPO_ALTITUD_SALIDA, CAMPO_ALTITUD_LLEGADA};

// Whole metres of an altitude, truncated; unknown and absurd altitudes stay in range.
int Metros(float altitud) {
    if (!std::isfinite(altitud)) return kAltitudDesconocida - 1;
    return int(std::trunc(std::clamp(altitud, -1.0e9f, 1.0e9f)));
}

// The language's word for yes or no, without the keyboard marker.
DString SiNo(bool si) {
    DString t = IdiomaGPS().windows.Boton(si ? 7 : 8);
    t.Elimina_Caracter_Todos('&');
    return t;
}

// A number the user gave as a whole number: false for one that is not a number or does not fit.
bool Entero(double v, int32_t& salida) {
    if (!std::isfinite(v) || std::fabs(v) >= 2147483647.0) return false;
    salida = int32_t(std::trunc(v));
    return true;
}

// A number the user gave as a float: false for one that is not a number or does not fit.
bool Real(double v, float& salida) {
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
    salida = float(v);
    return true;
}

// A colour word the user gave as a number (-1, "none", is the word 0xFFFFFFFF).
bool Color(double v, uint32_t& salida) {
    if (!std::isfinite(v) || v < -1.0 || v > 4294967295.0) return false;
    salida = uint32_t(int64_t(v));
    return true;
}

DString Horas(double segundos) {
    DString t;
    TDifTemps(segundos).A_str_Hora(t, true, true, true, false);
    return t;
}

// The answer to a number that is not one or does not fit.
constexpr const char* kErrorRango = "Not a number, or out of range";
// The answer to a duration that does not read as hours:minutes[:seconds]; the text follows.
constexpr const char* kErrorDuracion = "Not a duration (h:mm[:ss]): ";

bool Fuera_De_Rango(DString& error) {
    error = kErrorRango;
    return false;
}

// Durations the user types: hours:minutes[:seconds], whole numbers, blanks around; nothing else. The
// hours are bounded so that the end stays a time.
constexpr int kCifrasHoraMaximas = 6;
bool EsDuracion(const char* t) {
    auto blancos = [&]() {
        while (*t == ' ' || *t == '\t')
            ++t;
    };
    auto cifras = [&](int maximo) {
        int n = 0;
        while (*t >= '0' && *t <= '9') {
            ++t;
            ++n;
        }
        return n > 0 && n <= maximo;
    };
    blancos();
    if (!cifras(kCifrasHoraMaximas) || *t++ != ':' || !cifras(2)) return false;
    if (*t == ':' && (++t, !cifras(2))) return false;
    blancos();
    return *t == 0;
}

// A number the user typed: the whole text must read as one (a decimal comma is taken too).
bool LeeNumero(const char* texto, double& v) {
    std::string s = texto;
    std::replace(s.begin(), s.end(), ',', '.');
    char* fin = nullptr;
    v = std::strtod(s.c_str(), &fin);
    if (fin == s.c_str()) return false;
    while (*fin == ' ' || *fin == '\t')
        ++fin;
    return *fin == 0 && std::isfinite(v);
}

// The extension of a file name, without the dot.
DString Extension(const TStringNomFitx& f) {
    const char* n = f.nom_fitx_ext();
    const char* punto = std::strrchr(n, '.');
    return DString(punto != nullptr ? punto + 1 : "");
}

// The warning that the file's format cannot keep a change.
DString TextoFormatoNoGuarda(const TStringNomFitx& f) {
    std::string t = IdiomaGPS().menu[kTextoFormatoNoGuarda].c_str();
    const std::string ext = Extension(f).c_str();
    // The extension fills the text's placeholder and never acts as a format itself.
    const size_t p = t.find("%s");
    if (p != std::string::npos)
        t.replace(p, 2, ext);
    else
        t += " " + ext;
    return DString(t.c_str());
}

} // namespace

double TTrack::Area() const {
    const int n = NumPuntos();
    if (n < 3) return 0.0;
    TParamTM tm;
    tm.lon0 = puntos_[0].punto.Longitud();
    double suma = 0.0;
    bool primero = true;
    double x0 = 0.0, y0 = 0.0, xa = 0.0, ya = 0.0;
    for (const TPuntVol& p : puntos_) {
        if (!p.punto.Rellenado()) continue;
        TPuntoReal r;
        r.x = p.punto.Longitud();
        r.y = p.punto.Latitud();
        double x = 0.0, y = 0.0;
        if (!TM_Directa(r, tm, -1, x, y)) continue;
        if (primero) {
            x0 = x;
            y0 = y;
            primero = false;
        } else {
            suma += (x - xa) * (y + ya) / 2.0;
        }
        xa = x;
        ya = y;
    }
    // The closing side, from the last point back to the first.
    if (!primero) suma += (x0 - xa) * (y0 + ya) / 2.0;
    return suma;
}

bool TTrack::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    try {
        valor.texto.Vacia();
        valor.valor = 0.0;
        const TTempsLocal inicio = Inicio_Local();
        const TTempsLocal fin = Fin_Local();
        const bool tiempos_validos = inicio.Es_Valido() && fin.Es_Valido();
        const double duracion = tiempos_validos ? fin.Segs1970() - inicio.Segs1970() : 0.0;
        const bool mismo_dia = inicio.dia == fin.dia && inicio.mes == fin.mes && inicio.anyo == fin.anyo;
        double alt_max = 0.0, alt_min = 0.0;
        Limites_Altitud(alt_max, alt_min);
        const int n = NumPuntos();
        const bool pocos = n < 2;
        // The first altitude that is known, looking at the first ten points at most.
        auto primera_altitud = [&]() {
            int a = kAltitudDesconocida - 1;
            for (int i = 0; i < std::min(n, kPuntosAltitudValida) && a < kAltitudDesconocida; ++i)
                a = Metros(puntos_[size_t(i)].punto.altitude);
            return a;
        };
        auto primera = [&]() { return Metros(puntos_.front().punto.altitude); };
        auto ultima = [&]() { return Metros(puntos_.back().punto.altitude); };

        // The endings: a figure in the field's magnitude and the user's units, a text kept as it is.
        auto formato = [&]() {
            Prepara_String_Campo(campo, valor, params);
            return true;
        };
        auto numero = [&](double v) {
            valor.valor = v;
            return formato();
        };
        auto texto = [&](const DString& t) {
            valor.texto = t;
            return formato();
        };
        auto tal_cual = [&](const char* t) {
            valor.texto = t;
            return true;
        };
        auto pocos_puntos = [&]() { return tal_cual(IdiomaGPS().vuelos[kTextoPocosPuntos].c_str()); };
        auto si_no = [&](bool si) {
            valor.valor = si ? 1.0 : 0.0;
            return texto(SiNo(si));
        };

        const int c = int(campo);
        if (c >= kPrimeraCategoria && c <= kUltimaCategoria) {
            for (const TCategoriaTrack& cat : categorias) {
                if (cat.campo != c) continue;
                valor.valor = cat.valor;
                cat.A_String(valor.texto, params.bytes[2] != 0);
                return true;
            }
            return false;
        }
        switch (c) {
        case CAMPO_FICHERO_TRACK:
            return texto(DString(Nombre().c_str()));
        case CAMPO_PILOTO:
            return texto(Get_Nombre_Piloto());
        case CAMPO_DESPEGUE:
            return texto(despegue);
        case CAMPO_DIF_HORARIA: {
            const TDifTemps d = GetDifTemps();
            valor.valor = d.Segundos();
            if (con_dif_temps) return texto(Horas(d.Segundos()));
            DString t(" ");
            t << IdiomaGPS().vuelos[kTextoDifGlobal] << " " << Horas(d.Segundos()) << " ";
            return texto(t);
        }
        case CAMPO_VZ_MAXIMA:
        case CAMPO_VZ_MINIMA: {
            double maximo = 0.0, minimo = 0.0;
            Limites_Velocidad_Vertical(maximo, minimo);
            return numero(c == CAMPO_VZ_MAXIMA ? maximo : minimo);
        }
        case CAMPO_SEGUNDO_TRIPULANTE:
            return texto(segundo_tripulante);
        case CAMPO_DISTANCIA_RECTA: {
            if (pocos) return pocos_puntos();
            const double d = escala_color.distancia_recta > 0.5f
                                 ? double(escala_color.distancia_recta)
                                 : puntos_.front().punto.Distancia(puntos_.back().punto, kMetodoDistancia);
            return numero(d);
        }
        case CAMPO_TIEMPO_TOTAL:
            valor.valor = duracion;
            if (!tiempos_validos) return tal_cual(IdiomaGPS().vuelos[kTextoSinTiempo].c_str());
            return texto(Horas(duracion));
        case CAMPO_FECHA_TRACK: {
            if (sin_tiempos) return tal_cual(IdiomaGPS().vuelos[kTextoSinTiempo].c_str());
            valor.valor = inicio.Segs1970();
            DString t;
            inicio.A_str_dd_mm_aaaa(t);
            return texto(t);
        }
        case CAMPO_INICIO_TRACK: {
            valor.valor = inicio.Segs1970();
            DString t;
            inicio.A_str_Hora(t, true, true, true, false);
            return texto(t);
        }
        case CAMPO_FIN_TRACK: {
            DString t;
            if (mismo_dia)
                fin.A_str_Hora(t, true, true, true, false);
            else
                fin.A_str_dd_mm_aaaa_Hora(t);
            return texto(t);
        }
        case CAMPO_LONGITUD_TRACK:
        case CAMPO_LONGITUD_3D: {
            // Only the distances are asked: the summary's other figures would cost a pass over the points.
            TResumenTrack r;
            r.distancia_2d = distancia_2d;
            r.distancia_3d = distancia_3d;
            return Valor_Resumen(r, campo, valor, params);
        }
        case CAMPO_DESCRIPCION_TRACK:
            return texto(descripcion);
        case CAMPO_MODELO_GPS:
            return texto(producto_logger);
        case CAMPO_SERIE_GPS:
            return texto(extension_logger);
        case CAMPO_PUNTOS_TRACK:
        case CAMPO_NUM_PUNTOS:
            return numero(n);
        case CAMPO_DURACION_TRACK: {
            // Short intervals keep their tenths; longer ones are whole seconds.
            valor.valor = tiempo_medio_puntos;
            char t[48];
            if (tiempo_medio_puntos < 2.5f)
                std::snprintf(t, sizeof t, "%.1f", double(tiempo_medio_puntos));
            else
                std::snprintf(t, sizeof t, "%d", int(std::trunc(std::min(tiempo_medio_puntos, 2.0e9f))));
            return tal_cual(t);
        }
        case CAMPO_TRACK_3D:
            return si_no(Puede_Perfil());
        case CAMPO_ALTURA_MAXIMA:
            return numero(alt_max);
        case CAMPO_ALTURA_MINIMA:
            return numero(alt_min);
        case CAMPO_DESNIVEL:
            if (pocos) return pocos_puntos();
            return numero(ultima() - primera_altitud());
        case CAMPO_RANGO_ALTURA:
            return numero(std::trunc(alt_max - alt_min));
        case CAMPO_SUBIDA:
            if (subida_cache < -1.0f) subida_cache = n > 0 ? Acumulado_Altura(0, n - 1, true) : 0.0f;
            return numero(std::trunc(subida_cache));
        case CAMPO_ALTURA_SOBRE_SALIDA:
            if (pocos) return pocos_puntos();
            if (!Perfil_Con_Alturas()) return tal_cual("0");
            return numero(std::trunc(alt_max - primera_altitud()));
        case CAMPO_VELOCIDAD_MAXIMA:
            Recalcula_Tras_Cargar(nullptr);
            return numero(velocidad_maxima);
        case CAMPO_VELOCIDAD_MEDIA:
        case CAMPO_RITMO:
            if (c == CAMPO_RITMO) valor.unidad = kUnidadRitmoTrackFields;
            return numero(Velocidad_Media(false));
        case CAMPO_TIPO_PLANEADOR:
            return texto(tipo_planeador);
        case CAMPO_ID_PLANEADOR:
            return texto(id_planeador);
        case CAMPO_NUMERO_VUELO: {
            DString t;
            t << int(escala_color.entero);
            return texto(t);
        }
        case CAMPO_NOMBRE_FICHERO_TRACK:
            return texto(DString(Nombre().nom_fitx_ext()));
        case CAMPO_CON_ALTURAS:
            return si_no(Perfil_Con_Alturas());
        case CAMPO_CON_POSICION_VALIDA:
            return si_no(con_posicion_valida != 0);
        case CAMPO_ALTITUD_SALIDA:
            if (pocos) return pocos_puntos();
            if (!Perfil_Con_Alturas()) return tal_cual("0");
            return numero(primera_altitud());
        case CAMPO_ALTITUD_LLEGADA:
            if (pocos) return pocos_puntos();
            if (!Perfil_Con_Alturas()) return tal_cual("0");
            return numero(ultima());
        case CAMPO_FIRMA: {
            const bool firma = Tiene_Firma();
            valor.valor = firma ? 1.0 : 0.0;
            DString t = SiNo(firma);
            if (estado_firma[1] != 0) t << kSufijoFirmaPropia;
            return texto(t);
        }
        case CAMPO_POLAR:
            return texto(nombre_polar);
        case CAMPO_ID_COMPETICION:
            return texto(id_competicion);
        case CAMPO_CLASE_COMPETICION:
            return texto(clase_competicion);
        case CAMPO_LONGITUD_TAREA:
            return numero(tarea_declarada ? double(tarea_declarada->Longitud_Total()) : 0.0);
        case CAMPO_DISTANCIA_MEDIA_PUNTOS:
            return numero(distancia_media_puntos);
        case CAMPO_FECHA_ULTIMO_PUNTO: {
            DString t;
            fin.A_str_dd_mm_aaaa(t);
            return texto(t);
        }
        case CAMPO_SENSOR_PRESION:
            return texto(sensor_presion);
        case CAMPO_PENDIENTE_MAXIMA:
        case CAMPO_PENDIENTE_MINIMA:
            Recalcula_Tras_Cargar(nullptr);
            return numero(c == CAMPO_PENDIENTE_MAXIMA ? pendiente_maxima : pendiente_minima);
        case CAMPO_ANCHO_LINEA:
            return numero(ancho);
        case CAMPO_TIEMPO_PARADO:
            Recalcula_Tras_Cargar(nullptr);
            valor.valor = tiempo_parado;
            return texto(Horas(tiempo_parado));
        case CAMPO_TIEMPO_MOVIMIENTO:
            Recalcula_Tras_Cargar(nullptr);
            valor.valor = duracion - tiempo_parado;
            return texto(Horas(duracion - tiempo_parado));
        case CAMPO_TIEMPO_SUBIENDO:
            valor.valor = tiempo_subiendo;
            return texto(Horas(tiempo_subiendo));
        case CAMPO_AREA:
            if (!DatumExiste(-1)) {
                valor.texto = kSinTablaDatums;
                return false;
            }
            return numero(std::fabs(Area()));
        case CAMPO_COLOR_TRACK:
            return numero(double(color.col));
        case CAMPO_ICONO_3D:
            return tal_cual(icono_3d.c_str());
        case CAMPO_CAMPOS_EXTRA: {
            DString t;
            for (const TCampoPuntVol& e : vuelo.extensiones) {
                DString nombre;
                Nombre_Campo(TEnumCampo(e.campo), nombre);
                t << nombre << ", ";
            }
            return texto(t);
        }
        case CAMPO_ANCHO_METROS:
            return numero(ancho_real < 0.0f ? 0.0 : double(ancho_real));
        case CAMPO_ATERRIZAJE:
            return texto(aterrizaje);
        case CAMPO_ENERGIA:
            return numero(escala_color.energia > 0.0f ? double(escala_color.energia) : energia_total);
        case CAMPO_TIPO_LINEA: {
            valor.valor = tipo_linea;
            valor.texto = nombre_patron;
            if (!nombre_patron.IsEmpty()) {
                valor.bitmap = CacheBMP::FindByName(nombre_patron.c_str());
                return true;
            }
            const bool de_adjuntos = GetValorStringCampo(campo, valor);
            if (valor.bitmap == nullptr)
                valor.bitmap = TStandardIDCStyles::GetInstance().GetStyleBitmap(tipo_linea, -1);
            if (de_adjuntos) return true;
            return formato();
        }
        case CAMPO_POTENCIA_MEDIA: {
            const double e = escala_color.energia > 0.0f ? double(escala_color.energia) : energia_metodo_total;
            return numero(duracion > 1.0 ? e / duracion : 0.0);
        }
        case CAMPO_POTENCIA_SUBIDA_MEDIA:
            return numero(tiempo_subiendo > 1.0 ? energia_metodo_subiendo / tiempo_subiendo : 0.0);
        case CAMPO_MASA:
            return numero(masa);
        case CAMPO_COEFICIENTE_ARRASTRE:
            return numero(coeficiente_arrastre);
        case CAMPO_CADENCIA_MEDIA:
        case CAMPO_CADENCIA_MAXIMA:
        case CAMPO_PULSO_MEDIO:
        case CAMPO_PULSO_MAXIMO:
            return numero(estadisticas_sensor[c - CAMPO_CADENCIA_MEDIA + 2]);
        case CAMPO_TITULO:
        case CAMPO_NOMBRE:
            return texto(nombre_track);
        case CAMPO_BAJADA:
            if (bajada_cache < -1.0f) bajada_cache = n > 0 ? Acumulado_Altura(0, n - 1, false) : 0.0f;
            return numero(std::trunc(bajada_cache));
        case CAMPO_VZ_MEDIA:
            if (pocos) return pocos_puntos();
            return numero(duracion > 1.0 ? double(ultima() - primera()) / duracion : 0.0);
        case CAMPO_TRACK_X1:
        case CAMPO_TRACK_X2:
        case CAMPO_TRACK_X3:
            return texto(DString("x"));
        case CAMPO_PLANEO:
        case CAMPO_PLANEO_RECTO: {
            if (pocos) return pocos_puntos();
            const double h = double(primera() - ultima());
            if (std::fabs(h) <= 1.0) return numero(0.0);
            const double l = c == CAMPO_PLANEO
                                 ? double(Longitud_Total())
                                 : puntos_.front().punto.Distancia(puntos_.back().punto, kMetodoDistancia);
            return numero(l / h);
        }
        case CAMPO_POTENCIA_SUBIDA:
            return numero(n > 0 ? Potencia_Subida(0, n - 1) : 0.0f);
        case CAMPO_PENDIENTE_MEDIA: {
            if (pocos) return pocos_puntos();
            const double h = double(primera() - ultima());
            const double l = Longitud_Total();
            return numero(std::fabs(l) > 1.0 ? -(h / l) : 0.0);
        }
        case CAMPO_VELOCIDAD_SENSOR_MEDIA:
        case CAMPO_VELOCIDAD_SENSOR_MAXIMA:
            return numero(estadisticas_sensor[c - CAMPO_VELOCIDAD_SENSOR_MEDIA]);
        case CAMPO_VELOCIDAD_MOVIMIENTO:
        case CAMPO_RITMO_MOVIMIENTO:
            if (c == CAMPO_RITMO_MOVIMIENTO) valor.unidad = kUnidadRitmoTrackFields;
            return numero(Velocidad_Media(true));
        case CAMPO_ENERGIA_SUBIDAS:
            return numero(energia_subiendo);
        case CAMPO_ENERGIA_ESTIMADA:
            return numero(energia_metodo_total);
        case CAMPO_ENERGIA_ESTIMADA_SUBIDAS:
            return numero(energia_metodo_subiendo);
        case CAMPO_EDAD: {
            valor.valor = edad;
            DString t;
            t << int(edad);
            return texto(t);
        }
        case CAMPO_SEXO:
            valor.valor = sexo;
            return texto(IdiomaGPS().opciones[sexo != 0 ? kTextoSexo1 : kTextoSexo0]);
        case CAMPO_VO2MAX:
            return numero(vo2max);
        case CAMPO_COLOR_RELLENO:
            return numero(double(color_relleno));
        case CAMPO_DEFINICION_PERFIL: {
            DString t = definicion_perfil;
            IdiomaGPS().Sustituye_Id_Idioma(t);
            return texto(t);
        }
        case CAMPO_DISTANCIA: {
            TPuntoCoord centro;
            if (n == 0 || !GetCoordProximityCenter(centro)) return false;
            const double d = centro.Distancia(puntos_.front().punto, kMetodoDistancia);
            if (d < 0.0) return tal_cual("?");
            return numero(d);
        }
        case CAMPO_ADJUNTOS:
            if (TContenedor* cont = GetContenedor(-1)) {
                valor.texto = cont->Lista_Nombres();
                valor.objeto = cont;
            }
            return true;
        case CAMPO_PALABRA_STREAM:
            return numero(palabra_stream);
        case CAMPO_NUM_TRACKS:
            return numero(1.0);
        case CAMPO_MEMORIA:
            return numero(MemoriaUsada());
        case CAMPO_VISIBLE:
            return numero(TieneFlag(kFlagVisible) ? 1.0 : 0.0);
        case CAMPO_ENLACE_REMOTO:
            return texto(enlace);
        case CAMPO_ICONO_TRACK:
            return false;
        default:
            // The element's own fields (names, bearings) and the list points' common fields.
            return TTrackRutaBase::Retorna_Val_Campo_Global2(campo, valor, params);
        }
    } catch (const std::exception&) {
        valor.texto = kErrorLectura;
        return false;
    }
}

bool TTrack::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    const int c = int(campo);
    const char* texto = valor.texto.c_str();
    const double numero = valor.valor;
    // The mean speed re-times the whole track. It may ask the user first, so it runs before the block
    // below: the drawing thread must not wait on the question.
    if (c == CAMPO_VELOCIDAD_MEDIA) {
        float velocidad = 0.0f;
        // No speed of zero or less times a track.
        if (!Real(numero, velocidad) || !(velocidad > 0.0f)) return Fuera_De_Rango(error);
        Asigna_Velocidad_Tramo(-1, -1, velocidad);
    }
    // The drawing thread reads style and points while they change.
    TThreadBlockElem bloque(this, true, "TTrack::Modifica_Campo_Global2");
    // Step 1: the members every track takes.
    switch (c) {
    case CAMPO_PILOTO:
        nombre_piloto = texto;
        break;
    case CAMPO_DESPEGUE:
        despegue = texto;
        break;
    case CAMPO_SEGUNDO_TRIPULANTE:
        segundo_tripulante = texto;
        break;
    case CAMPO_DESCRIPCION_TRACK:
        descripcion = texto;
        break;
    case CAMPO_VELOCIDAD_MEDIA:
        break; // re-timed above
    case CAMPO_TIPO_PLANEADOR:
        tipo_planeador = texto;
        break;
    case CAMPO_ID_PLANEADOR:
        id_planeador = texto;
        break;
    case CAMPO_ID_COMPETICION:
        id_competicion = texto;
        break;
    case CAMPO_CLASE_COMPETICION:
        clase_competicion = texto;
        break;
    case CAMPO_ANCHO_LINEA: {
        int32_t w = 0;
        if (!Entero(numero, w)) return Fuera_De_Rango(error);
        if (ancho < kAnchoMaximoEditable) ancho = w;
        break;
    }
    case CAMPO_COLOR_TRACK: {
        if (int(Config().Colorear) != -1) {
            error = IdiomaGPS().vuelos[kTextoColoreando];
            return false;
        }
        const uint32_t antes = color.col;
        uint32_t nuevo = 0;
        if (!Color(numero, nuevo)) return Fuera_De_Rango(error);
        color = TColorIG(nuevo);
        if (!puntos_.empty() && puntos_.front().tramo) puntos_.front().tramo->color = int32_t(color.col);
        if (color.col != antes && Nombre().es_extension("GPX")) {
            error = TextoFormatoNoGuarda(Nombre());
            return false;
        }
        break;
    }
    case CAMPO_ANCHO_METROS:
        if (!Real(numero, ancho_real)) return Fuera_De_Rango(error);
        break;
    case CAMPO_ATERRIZAJE:
        aterrizaje = texto;
        break;
    case CAMPO_TIPO_LINEA:
        if (!Entero(std::round(numero), tipo_linea)) return Fuera_De_Rango(error);
        nombre_patron.Vacia();
        if (tipo_linea == kLineaPatronUsuario) nombre_patron = texto;
        break;
    case CAMPO_MASA:
        if (!std::isfinite(numero)) return Fuera_De_Rango(error);
        masa = numero;
        estadisticas_pendientes = 1;
        break;
    case CAMPO_COEFICIENTE_ARRASTRE:
        if (!std::isfinite(numero)) return Fuera_De_Rango(error);
        coeficiente_arrastre = numero;
        estadisticas_pendientes = 1;
        break;
    case CAMPO_TITULO:
        nombre_track = texto;
        break;
    case CAMPO_EDAD:
    case CAMPO_SEXO:
        if (!Entero(numero, c == CAMPO_EDAD ? edad : sexo)) return Fuera_De_Rango(error);
        estadisticas_pendientes = 1;
        break;
    case CAMPO_VO2MAX:
        if (!std::isfinite(numero)) return Fuera_De_Rango(error);
        vo2max = numero;
        estadisticas_pendientes = 1;
        break;
    case CAMPO_COLOR_RELLENO:
        if (!Color(numero, color_relleno)) return Fuera_De_Rango(error);
        break;
    case CAMPO_VISIBLE:
        PonFlag(kFlagVisible, numero > 0.5);
        return true;
    case CAMPO_ENLACE_REMOTO:
        enlace = texto;
        break;
    default:
        if (c < kPrimeraCategoria || c > kUltimaCategoria) {
            // Fields the track does not take itself: the list points' and the element's answer.
            if (!Es_Resumen() ||
                std::find(std::begin(kCamposResumen), std::end(kCamposResumen), c) == std::end(kCamposResumen))
                return TTrackRutaBase::Modifica_Campo_Global2(campo, valor, error);
        } else {
            bool cambiada = false;
            for (TCategoriaTrack& cat : categorias) {
                if (cat.campo != c) continue;
                if (cat.conjunto) {
                    DString antes, despues;
                    cat.A_String(antes, true);
                    cat.De_String(texto);
                    cat.A_String(despues, true);
                    cambiada = std::strcmp(antes.c_str(), despues.c_str()) != 0;
                } else {
                    int32_t nuevo = 0;
                    if (!Entero(numero, nuevo)) return Fuera_De_Rango(error);
                    cambiada = cat.valor != nuevo;
                    cat.valor = nuevo;
                }
                break;
            }
            if (cambiada && (Nombre().es_extension("GPX") || Nombre().es_extension("IGC"))) {
                error = TextoFormatoNoGuarda(Nombre());
                return false;
            }
        }
        break;
    }

    // Step 2: a track that stands for a summary (its first and last point) takes its statistics.
    if (Es_Resumen()) {
        if (std::find(std::begin(kCamposResumen), std::end(kCamposResumen), c) == std::end(kCamposResumen))
            return false;
        double v = numero;
        if (!valor.texto.IsEmpty() && std::fabs(v) < 0.0001 && c != CAMPO_TIEMPO_TOTAL && !LeeNumero(texto, v))
            return Fuera_De_Rango(error);
        if (!std::isfinite(v)) return Fuera_De_Rango(error);
        v = Unidades().Convierte_a_Metrico(v, Magnitud_Campo(campo), -1);
        // Nothing changes for a figure that does not fit where it goes.
        float real = 0.0f;
        int32_t entero = 0;
        const bool es_real = Real(v, real);
        const bool es_entero = Entero(v, entero);
        TPuntVol& a = puntos_[0];
        TPuntVol& b = puntos_[1];
        switch (c) {
        case CAMPO_VZ_MAXIMA:
        case CAMPO_VZ_MINIMA:
        case CAMPO_DISTANCIA_RECTA:
        case CAMPO_ALTITUD_SALIDA:
        case CAMPO_ALTITUD_LLEGADA:
            if (!es_real) return Fuera_De_Rango(error);
            (c == CAMPO_VZ_MAXIMA         ? escala_color.vz_maxima
             : c == CAMPO_VZ_MINIMA       ? escala_color.vz_minima
             : c == CAMPO_DISTANCIA_RECTA ? escala_color.distancia_recta
             : c == CAMPO_ALTITUD_SALIDA  ? a.punto.altitude
                                          : b.punto.altitude) = real;
            break;
        case CAMPO_TIEMPO_TOTAL: {
            // A text that is not a time span is refused: the track keeps its times and stays unmarked.
            TDifTemps d;
            if (!EsDuracion(texto) || !d.Lee_Hora(texto)) {
                error = kErrorDuracion;
                error << texto;
                return false;
            }
            b.tiempo = a.tiempo + d.Segundos();
            break;
        }
        case CAMPO_ALTURA_MAXIMA:
        case CAMPO_ALTURA_MINIMA:
            if (!es_entero) return Fuera_De_Rango(error);
            (c == CAMPO_ALTURA_MAXIMA ? altitud_maxima_fija : escala_color.altitud_minima) = entero;
            break;
        default:
            return false;
        }
    }

    // Step 3: marked modified and recalculated.
    TeModifique(static_cast<TeModifiqueParam>(0));
    Recalculate(true, estadisticas_pendientes != 0, true, nullptr);
    return true;
}
