// TGraficas_2011B: the exported chart object of the graph pages and the viewer's chart image. It owns
// one chart (charts/charts.h), turns a track or route into a curve of chart points and passes the
// user's gestures, zoom requests, markers and view state on to the chart.
#pragma once

#include "base/vectors.h"
#include "charts/charts.h"

class TTrackRutaBase;
class TBaliza;
class IDC;
class TStringNomFitx;

// Created, driven and deleted on the user-interface thread by the graph user control, the track-graph
// page or the viewer's chart-image command. Reads the charted element under its read blocks: one for the
// count and one per point, so a thread appending to a recorded track is held off only briefly. The
// element must outlive the chart's use of it.
class TGraficas_2011B {
public:
    // Base colour of an element that is not a track.
    static constexpr uint32_t kColorBase = 0x00F2F2u;
    // Colour of the odd automatic laps (light blue).
    static constexpr uint32_t kColorVueltaImpar = 0xFFC8C8u;
    // Widest pen a track's line width gives the curve.
    static constexpr int kAnchoPenMaximo = 8;

    TGraficas_2011B() = default;
    ~TGraficas_2011B() = default;
    TGraficas_2011B(const TGraficas_2011B&) = delete;
    TGraficas_2011B& operator=(const TGraficas_2011B&) = delete;

    void setFont(const TFontIG& etiquetas, const TFontIG& titulos) { chart_.setFont(etiquetas, titulos); }
    void setSelIniPos(int x, int y) { chart_.setSelIniPos(x, y); }
    void setSelFinPos(int x, int y) { chart_.setSelFinPos(x, y); }
    void setPintaSelect(bool v) { chart_.setPintaSelect(v); }
    void zoomToSelection() { chart_.zoomToSelection(); }
    void setPintaBolita(bool v) { chart_.setPintaBolita(v); }
    void setActualCoords(int x, int y) { chart_.setActualCoords(x, y); }
    void setZoom(float dx, float dy, bool centrado, int cx, int cy) { chart_.setZoom(dx, dy, centrado, cx, cy); }
    void setDeslizador(TElementoGPS* e, double valor, bool porTiempo) { chart_.setDeslizador(e, valor, porTiempo); }
    void setBGColor(TColorIG c) { chart_.setBGColor(c); }
    void setViewMode(int modo) { chart_.setViewMode(modo); }
    void updateAdditionalDeslizador(bool visible, double valor, int id, TColorIG color) {
        chart_.updateAdditionalDeslizador(visible, valor, id, color);
    }
    void activaPivot(const TPuntoGraf& p, bool activo) { chart_.activaPivot(p, activo); }
    void setZoomMode(int modo) { chart_.setZoomMode(modo); }
    TPuntoGraf findPuntoCoords(int x, int y, bool conY) const { return chart_.findPuntoCoords(x, y, conY); }
    void activaHint(const TPuntoGraf& p, bool activo) { chart_.activaHint(p, activo); }
    void resetZoom(bool quitaZoom) { chart_.resetZoom(quitaZoom); }
    // Panning and pointing turn waypoint highlighting on.
    void setMove(int dx, int dy);
    void pintaMosca(TElementoGPS* elemento, int indice);
    void resaltaWP(bool activo) { chart_.setResaltaWP(activo); }
    // Clears the pointed point, the cursor dot, the hint and the highlighting, then the cursor.
    void mouseLeave();
    int getWidth() const { return chart_.getWidth(); }
    int getHeight() const { return chart_.getHeight(); }
    GraficasState getState() const;
    void setState(const GraficasState& estado) { chart_.setState(estado); }

    // Charts the element as a curve; balizas[k] stands at the element's point indices[k]. Answers the
    // curve's index, or -1 when no field is configured for charts (the chart is left unchanged). With
    // incremental, appends to curve 0 the points it does not hold yet.
    int addVuelo(TTrackRutaBase* elemento, const VectorP<TBaliza>& balizas, const VectorS<int>& indices,
                 bool incremental);
    // Starts the chart anew with the element (null: the chart stays empty).
    void setActualTrack(TTrackRutaBase* elemento);
    // Appends the points of a track that grew, keeping colours, zoom and selection.
    void updateTrackData(TTrackRutaBase* elemento);

    // Paints the chart into rect of dc: 0, or 1 to be painted again soon; 2 to 8 when the status message
    // was painted instead (see TOrvanCharts::OnPaint).
    int Pinta(IDC& dc, TRectIG rect) { return chart_.OnPaint(&dc, rect); }

    // The chart image of a track or route: charted alone, painted over white into ancho x alto pixels
    // (16-bit) and saved as fichero by its extension (TDibIGformat::Guarda). False with error set for an
    // element that is not a track or route, a size the bitmap refuses, or a failed save.
    static bool Guarda_Grafico(TElementoGPS& elemento, int ancho, int alto, const TStringNomFitx& fichero,
                               DString& error);

    // The chart, for painting and for the callers that read its fields.
    TOrvanCharts& chart() { return chart_; }
    const TOrvanCharts& chart() const { return chart_; }

private:
    TOrvanCharts chart_;
};
