// The track's pilot, logger and time data (from the settings and the recording device), its local
// clock, its colour, the state of the signature of signed flight logs, and the answers the track gives
// to the common interface of tracks and routes from that data.
#include <cstdio>
#include <memory>

#include "graphics/color.h"
#include "settings/config.h"
#include "tracks/igc_writer.h"
#include "tracks/tracks.h"

namespace {

// The security record of a track whose signature is being computed.
constexpr const char* kRegistroGNuevo = "G___";

} // namespace

// ---- Pilot, logger and time data ----

void TTrack::Lee_Datos_IGC_Config() {
    TConfig& c = Config();
    despegue = c.Defecto_Nombre_Despegue.d_str();
    nombre_piloto = c.Defecto_Nombre_Piloto.d_str();
    tipo_planeador = c.Defecto_Glider_Type.d_str();
    id_planeador = c.Default_glider_id.d_str();
    clase_competicion = c.Default_competition_class.d_str();
    id_competicion = c.Default_competition_id.d_str();
    masa = double(int(c.Peso_Piloto)) + double(int(c.Peso_Equipamiento));
    edad = int(c.Edad_Piloto);
    sexo = bool(c.Sexo_Piloto) ? 1 : 0;
    vo2max = double(float(c.VO2max_Piloto));
    definicion_perfil = c.ProfileDefinition.d_str();
}

void TTrack::SetDatos_IGC(const char* producto, const char* version, const char* extension, const char* piloto,
                          const char* identidad) {
    producto_logger = producto ? producto : "";
    producto_logger << "  " << (version ? version : "");
    extension_logger = extension ? extension : "";
    id_logger = identidad ? identidad : "";
    if (piloto && piloto[0]) nombre_piloto = piloto;
}

void TTrack::Texto_Perfil(DString& texto) const {
    char numeros[128];
    std::snprintf(numeros, sizeof numeros, "%.6f,%d,%d,%.6f,", masa, int(edad), int(sexo), vo2max);
    texto = numeros;
    texto << definicion_perfil.c_str();
}

void TTrack::SetDifTemps(const TDifTemps& dif, int aviso) {
    dif_temps = dif;
    con_dif_temps = 1;
    if (aviso) TeModifique(TeModifiqueParam(aviso));
}

TDifTemps TTrack::GetDifTemps() const {
    return con_dif_temps ? dif_temps : Get_Diferencia_Horaria();
}

TTempsLocal TTrack::Inicio_Local() const {
    TTempsUTC t;
    Tiempo_Inicio(t);
    return TTempsLocal(t, GetDifTemps());
}

TTempsLocal TTrack::Fin_Local() const {
    TTempsUTC t;
    Tiempo_Fin(t);
    return TTempsLocal(t, GetDifTemps());
}

void TTrack::Tiempo_Local_Punto(TTempsLocal& t, int indice) const {
    TTempsUTC utc;
    Tiempo_Punto(utc, indice);
    t = TTempsLocal(utc, GetDifTemps());
}

void TTrack::Nuevo_Color() {
    color = TColoresIG::Siguiente_Color_Predeterminado_NoW();
}

// ---- Signature state ----
// estado_firma[0] is the G-record flag and [1] the signing flag the IGC reader sets and the writer
// obeys (igc_writer.cpp); the tags and the salt are settings (EsFirmaIGC).

bool TTrack::Tiene_Firma() const {
    return !registro_g.IsEmpty() || (!texto_igc.IsEmpty() && estado_firma[0] != 0);
}

void TTrack::Borra_Firma() {
    texto_igc.Vacia();
    registro_g.Vacia();
    cabeceras_igc[0].Vacia();
    estado_firma[0] = 0;
    estado_firma[1] = 0;
}

void TTrack::Inicia_Firma() {
    if (estado_firma[2] != 0) return;
    if (estado_firma[0] != 0 && estado_firma[1] == 0) return;
    texto_igc.Vacia();
    estado_firma[0] = 1;
    estado_firma[1] = 1;
    cabeceras_igc[0].Vacia();
    registro_g = kRegistroGNuevo;
    firmando = std::make_unique<TFirmaIGC>();
}

bool TTrack::G_Es_Firma() const {
    return EsFirmaIGC(registro_g.c_str());
}

int TTrack::Tipo_Firma() const {
    if (!Tiene_Firma()) return 0;
    return estado_firma[1] != 0 ? 1 : 2;
}

bool TTrack::Cancela_Firma(int modo) {
    if (modo == 1) {
        if (estado_firma[1] == 0)
            Borra_Firma();
        else
            Inicia_Firma();
    } else if (modo == 2) {
        Borra_Firma();
    }
    return true;
}

// ---- Answers to the common interface ----

bool TTrack::Perfil_Con_Alturas() const {
    if (con_altitud[0] != 0 || con_altitud[1] != 0) return true;
    if (NumPuntos() > 0 && puntos_.back().punto.altitude > 0.0f) {
        con_altitud[1] = 1;
        return true;
    }
    return false;
}

bool TTrack::Valor_Campo_Perfil(TEnumCampo campo, int /*posicion*/, int en_grupo, TValCampo& valor,
                                const TParamsRetValCampo& params) {
    return Retorna_Val_Campo_Punto(campo, en_grupo, valor, params);
}
