// The serial-port records of section "Com": one record per configured GPS source (port, protocol,
// speed, auxiliary ports, receiver datum), at most twelve, stored as "config0", "config1" ... The
// option pages and the GPS input fetch, change and save them through the settings table (config.h).
#pragma once

#include "base/dstring.h"
#include "base/vectors.h"
#include "settings/typed_settings.h"

class TConfiguracion;

// The name of the GPS protocol at a position of the GPS input's protocol list (null or empty: none).
// The description of a record whose protocol name is empty needs it. The GPS input (engine/gps)
// registers its list when it loads; until then a short table of the protocols every build has answers.
using TNombreProtocolo = const char* (*)(int indice);
void SetNombresProtocolos(TNombreProtocolo nombres);
TNombreProtocolo NombresProtocolos();
const char* NombreProtocolo(int indice);

// One serial-port record. Plain value; the list that holds it guards it.
//
// Stored text, the pieces separated by ",":
//   0 "1" (ignored when read)   1 port   2 protocol index   3 speed   4 auxiliary input port
//   5 auxiliary output port     6 datum  7 value (one decimal)        8 protocol name   9 flag (0/1)
//   10 auxiliary input speed (read when present, never written)
// Records of eight or nine pieces (older programs) keep their protocol index and the default name.
class TConfigPuerto {
public:
    // Port numbers that are not serial ports.
    static constexpr int kPuertoInterno = -101; // the device's built-in receiver
    static constexpr int kPuertoUSB = -102;
    static constexpr int kPuertoInternet = -103;
    static constexpr int kPiezasMinimas = 8;
    static constexpr int kPiezasConNombre = 10;
    static constexpr int kPiezasConVelocidadAux = 11;

    explicit TConfigPuerto(TConfiguracion* propietario);
    TConfigPuerto(const TConfigPuerto&) = default;
    TConfigPuerto& operator=(const TConfigPuerto&) = default;

    // Reads record n; false (the record unchanged) when it is missing, empty or has fewer than eight
    // pieces.
    bool Read(int n);
    // Writes the record as record n (only when the text changes).
    void Write(int n);
    // "<protocol> on COMn" in the user's language (out is also returned).
    DString Description(DString& texto) const;
    // The stored text of the record.
    DString Texto() const;

    TConfiguracion* propietario;
    int puerto = 0;
    int indice_protocolo = 0;
    int puerto_actual = -1; // set whenever the record is read; not stored
    int velocidad = -1;     // baud; -1 the protocol's default
    DString nota;           // not stored
    int puerto_aux_entrada = -2;
    int puerto_aux_salida = -2;
    int datum = 0;
    double valor = 0.0;
    DString nombre_protocolo{"NMEA"};
    bool flag = true;
    int velocidad_aux_entrada = -1; // below 1: the main speed
};

// The port list of the settings table: "Com"/"ConfigReadOnly", "Com"/"total_puertos" and the records
// (positions may be empty). Any thread may call it: it holds the settings file's lock, the one its two
// settings take too. The records it hands out stay valid until the list is loaded again or the position
// is set anew.
class TConfigPuertos {
public:
    static constexpr int kMaxPuertos = 12;

    explicit TConfigPuertos(TConfiguracion& propietario);
    ~TConfigPuertos();

    void Load();
    TConfigPuerto* Get(int n);
    void Set(TConfigPuerto* registro, int n);
    void Save();
    int Count() { return total_puertos; }
    // Positions of the list, empty ones included.
    int Posiciones();
    bool Existe(int n);

    TboolConfig ConfigReadOnly;
    TConfiguracion* propietario;
    TintConfig total_puertos;

private:
    VectorP<TConfigPuerto> registros_{5, 5, true};
};
