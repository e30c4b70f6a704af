// The GPS state record and the record list of a real-time reader (gps_state.h).
#include "gps/gps_state.h"

#include <algorithm>

#include "tracks/tracks.h"

namespace {

// A track point's course byte counts steps of 2 degrees.
constexpr double kPasosRumboPorRadian = 0.5 * 57.29578;

} // namespace

TDatosGPSActual::TDatosGPSActual()
    : horaValida(true), simulado(false), fixValido(false), satelites(-1), diferencial(false), velocidad(-1.0f),
      reservadoA(0), rumbo(-1.0f), rumboMagnetico(-1.0f), hdop(-1.0f), vdop(-1.0f), pdop(-1.0f), calidadSenyal(-1),
      estadoEnlace(kEnlaceConectando), fechaValida(false), instrumentos{}, rumboVerdadero(-1.0f), velocidadAgua(0),
      temperaturaAgua(0), profundidad(0), vientoRelativoVelocidad(0), vientoRelativoAngulo(0),
      aceleracionLongitudinal(0), aceleracionLateral(0), radioGiro(0), amigo(nullptr), tomable(true), presencias{},
      externas(false) {
    posicion.altitude = kSinAltitud;
}

TDatosGPSActual* TDatosGPSActual::GetDatosGPSActual() {
    return new TDatosGPSActual();
}

void TDatosGPSActual::A_PuntVol(TPuntVol& punto) const {
    punto.punto = posicion;
    punto.tiempo = hora.Segs1970();
    punto.satelites = static_cast<int8_t>(satelites); // the low byte
    // A NaN course counts as none; a course beyond 255 steps (past a full turn) is held at 255.
    if (rumbo >= 0.0f) punto.rumbo = static_cast<uint8_t>(std::min(double(rumbo) * kPasosRumboPorRadian, 255.0));
}

void TDatosGPSActual::Inicia_Satelites_Sirf_ZVK() {
    frasesGSA.Vacia();
    frasesSatelites = "$ZVKSIRFGSV,";
    frasesSatelites << "0,12,";
}

void TDatosGPSActual::Anyade_Satelite_Sirf_ZVK(int numero, float elevacion, float azimut, float calidad, bool usado) {
    frasesSatelites << numero << ',' << elevacion << ',' << azimut << ',' << calidad << ',' << (usado ? 1 : 0) << ',';
}

// The list grows by large steps: a burst of remote records may arrive in one poll.
TListaDatosGPS::TListaDatosGPS() : VectorP<TDatosGPSActual>(20, 1000, true) {
    Inserta(TDatosGPSActual::GetDatosGPSActual());
}
