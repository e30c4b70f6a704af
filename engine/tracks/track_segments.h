// TTramoTrack and TTramoTrackLand: one stretch of a track's points (a segment or an automatic lap) shown
// as an element of its own with its statistics and name. The track (tracks.h) makes and owns them in its
// segment table (track_laps.cpp); track_segments.cpp computes them.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/time_values.h"
#include "geodesy/point.h"
#include "model/elements/element.h"

class TTrack;
class TDatosTramoTrack;

// A stretch first..last of a track's points with what is measured over it. Owned by the track's segment
// table; the track is its parent and is not owned. Read and rebuilt under the track's block; painted on
// the drawing thread, edited and listed on the user-interface thread.
class TTramoTrack : public TElementoGPS {
public:
    // Kinds.
    static constexpr int kTramo = 200;           // made from the points' segment data
    static constexpr int kVueltaDistancia = 201; // a lap of a fixed distance
    static constexpr int kVueltaTiempo = 202;    // a lap of a fixed duration

    explicit TTramoTrack(TTrack* track);
    ~TTramoTrack() override = default;

    // What Calcula_Tramo sums over the points: the extremes of their vertical speeds (-1000 and 1000
    // before any) and the climb and descent (TTrack::Acumulado_Altura).
    struct TSumasTramo {
        double vz_maxima = -1000.0, vz_minima = 1000.0;
        double ascenso = 0.0, descenso = 0.0;
    };
    // Recomputes everything for the points a..b with the number; clears the read-only flag.
    void Calcula_Tramo(int a, int b, int numero);
    // The same with the sums over the points given (a growing recording keeps them as it goes).
    void Calcula_Tramo(int a, int b, int numero, const TSumasTramo& sumas);
    // The segment data of the first point, null without one.
    TDatosTramoTrack* Datos() const;
    // The segment without data of its own that starts the track speaks for the whole track's style.
    bool Habla_Por_Track() const { return track != nullptr && primero == 0 && Datos() == nullptr; }
    // The time of the first and the last point; unset without the track or the point.
    void Tiempo_Inicio(TTempsUTC& t) const;
    void Tiempo_Fin(TTempsUTC& t) const;

    // ---- Element behaviour ----
    // The track's points first..last drawn over the track in the segment's colour inverted; nothing
    // without a track or when the selection state asks for no highlight.
    void Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* sels) override;
    // The own name, else the track texts' word for a segment, a blank and the number, with " (disabled)"
    // and the segment data's name (first line, at most 50 characters).
    void Nom__Elemento(DString& texto) const override;
    bool Incre_Extremos(TRectCoord& rect) override;
    // The attachments of the segment data; made on request while the segment has data.
    TContenedor* GetContenedor(int n) override;
    bool CreateContenedor(TElementoGPS* elemento) override;
    // The segment's measured values by track field; texts for times, indexes, names and colours. The
    // style fields of a segment without data that starts the track are the track's.
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    // The fields of "Campos_Resumen_Tramo_" as one line, and painted (without the line sample).
    bool Retorna_Descripcion_Listas(DString& texto, bool bandera) override;
    bool Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) override;
    // The track's marks on points of the range, then the attached files.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override;
    // Attached files only.
    bool Aceptas_Drag(TElementoGPS* elemento, bool copia) override;
    bool Saca_Hijo(TElementoGPS* hijo) override;
    float GetHeightOnTreeView() override;
    // Called for every segment when the track draws; nothing here.
    virtual void Pinta_Tramo() {}

    int32_t tipo = kTramo;
    TTrack* track; // not owned
    int32_t primero = -1;
    int32_t ultimo = -1;
    double velocidad_vertical = 0.0;
    double velocidad_vertical_maxima = 0.0;
    double velocidad_vertical_minima = 0.0;
    double planeo = 0.0;
    double duracion = 0.0;
    double distancia = 0.0;
    double distancia_recta = 0.0;
    double velocidad_media = 0.0;
    double desnivel = 0.0;
    double rumbo = 0.0;
    double ascenso = 0.0;
    double descenso = 0.0;
    double exceso_vuelta = 0.0; // what a lap ran past its interval, carried into the next
    TPuntoCoord posicion_inicio;
    TPuntoCoord posicion_fin;
    int32_t numero = 0;
};

// The segment element the track makes (kind 200), with what the data tree, the property page and the
// context menu need of it.
class TTramoTrackLand : public TTramoTrack {
public:
    // Makes the segment under the track and computes it.
    TTramoTrackLand(TTrack* track, int a, int b, int numero);
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    // Field 717 opens the attachments (editable unless the segment is read-only).
    TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo) override;
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    // Name, re-timing by average speed, style, enabled flag and attachments go into the segment data;
    // a segment without data takes them only when it starts the track (the track takes them then).
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    int PuedeCopiarCortarPegarBorrar(int /*peticion*/, int /*opcion*/) override { return 1; }
    int Dragable(int, int) const override { return kArrastre; }
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int indice) override;
    // The points of the segment as a new track without parent (flagged new), named after the track and
    // the segment; the caller owns it.
    TElementoGPS* CreaElementoToCopy(const char* opciones) override;

private:
    // What the data tree may do with a dragged segment.
    static constexpr int kArrastre = 7;
};
