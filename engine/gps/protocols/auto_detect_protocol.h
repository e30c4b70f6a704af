// TProtocoloGlobal, the protocol at index 0 of the protocol list ("Auto-Detect"): connecting tries a
// set of real protocols, each at its own default rate, until one identifies a receiver; every later
// operation on that link goes to the protocol found, whose index the link carries. The index found is
// remembered in "Com"/"Last_Autodetect_Protocol" and tried first the next time.
#pragma once

#include "base/vectors.h"
#include "gps/protocols/protocol.h"

// Owned by the protocol list. The candidates are shared by every link that uses the wrapper; the link's
// index says which one serves it. No lock: one connection at a time per link.
class TProtocoloGlobal : public TProtocolo {
public:
    static constexpr int kVelocidadDefecto = 4800;
    static constexpr int kTextoVelocidades = 13; // "Comunicaciones": the rate is the receiver's

    TProtocoloGlobal();

    bool ConectaP(TProgresoComm* monitor, TPuertoCom* enlace, TDatosReceptor* receptor, int operacion, bool insistir,
                  TErrorPr& error) override;
    bool Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom* enlace, bool insistir, int operacion,
                    TErrorPr& error) override;
    void Lee_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace, bool cabeceras) override;
    void Envia_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Envia_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace) override;
    void Lee_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Envia_Rutas(TProgresoComm* monitor, TRuta& ruta, TPuertoCom* enlace) override;
    void Lee_Rutas(TProgresoComm* monitor, VectorP<TRuta>& rutas, TPuertoCom* enlace) override;
    int Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int reservado, TErrorPr& error,
                              TProgresoComm* monitor) override;
    void Operacion_Extra(TProgresoComm* monitor, TPuertoCom* enlace) override;
    void Borra_Tracks(TPuertoCom* enlace) override;
    void Borra_Balizas(TPuertoCom*) override {}
    void Borra_Rutas(TPuertoCom*) override {}
    void Pon_Fecha_Hora(TPuertoCom* enlace, const TTempsUTC& hora) override;
    // Always as NMEA sentences, whatever protocol serves the link.
    bool Envia_Posicion(TPuertoCom* enlace, const TDatosGPSActual& datos) override;
    int Velocidad_Defecto(TPuertoCom* enlace, int operacion) override;
    bool Capacidad(int consulta) override;
    void Lista_Velocidades(VectorS<int>& velocidades, int& defecto) override;
    bool Consulta_Velocidades() override { return false; }
    bool Nota_Operacion(int) override { return false; }
    DString GetNombreDatosGPS() const override { return nombreActivo_; }

    // The candidates of the last connection.
    const VectorP<TProtocolo>& Candidatos() const { return candidatos_; }

private:
    void Crea_Candidatos(int operacion, int puerto);
    // The candidate serving the link; throws a protocol error (retry 0) when its index names none.
    TProtocolo& Activo(TPuertoCom* enlace) const;

    VectorP<TProtocolo> candidatos_{10, 10, true};
    DString nombreActivo_;
};
