// The chart image of an element: a track's or route's profile chart painted over white into a bitmap
// and saved as an image file. Called by the track upload's default graph and the viewer's chart-image
// command; the charts (engine/charts, charts_hooks.cpp) fill the hook from the engine's wiring list.
#pragma once

class DString;
class TElementoGPS;
class TStringNomFitx;

// Paints elemento's chart into ancho x alto pixels and saves it as fichero (format by its extension);
// false with error set when it cannot.
using TCreadorGraficoElemento = bool (*)(TElementoGPS& elemento, int ancho, int alto, const TStringNomFitx& fichero,
                                         DString& error);
// Registers the chart image (null takes it back).
void RegistraCreadorGraficoElemento(TCreadorGraficoElemento creador);
// The registered chart image, null when none: callers then fall back to their own or fail with
// kSinGraficos.
TCreadorGraficoElemento CreadorGraficoElemento();
// The error text of a chart image asked for while nothing is registered.
inline constexpr const char* kSinGraficos = "Charts are not available";
