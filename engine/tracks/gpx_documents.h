// The GPX 1.1 documents the system writes: one waypoint list, one track, one route, or a list of
// elements, built as XML node trees and written by the engine's XML writer, with the element writers
// they share. Called by the XML document saving (xml_documents.h) and the waypoint and route files.
#pragma once

#include "base/dstring.h"
#include "base/file_name.h"

class TBaliza;
class TBalizasBase;
class TVectorElementosGPS;
class TItemXML;
class TMonitorProc;
class TPuntVol;
class TRuta;
class TTrack;

// The documents. Each writes through a temporary copy that replaces the file only when written whole,
// and answers false with the writer's message (or for a stopped monitor). A waypoint whose attachments
// hold files leaves the warning "@" + language text 369 of "Menu" in the message; the answer stays true.
bool Guarda_GPX_Balizas(TBalizasBase& lista, const TStringNomFitx& fichero, DString& mensaje, TMonitorProc* monitor);
bool Guarda_GPX_Track(TTrack& track, const TStringNomFitx& fichero, DString& mensaje, TMonitorProc* monitor);
bool Guarda_GPX_Ruta(TRuta& ruta, const TStringNomFitx& fichero, DString& mensaje, TMonitorProc* monitor);
// Root without metadata; then every waypoint of the waypoint lists, the routes and the tracks, each
// kind in the order of the list (GPX 1.1 wants wpt before rte before trk); other elements are skipped.
bool Guarda_GPX_Lista(const TVectorElementosGPS& elementos, const TStringNomFitx& fichero, DString& mensaje,
                      TMonitorProc* monitor);

// The "gpx" root with its attributes.
void Raiz_GPX(TItemXML& raiz);
// One waypoint element ("wpt" or "rtept") per waypoint of the list; the monitor counts them and a stop
// answers false.
bool Anyade_Balizas_GPX(TBalizasBase& lista, TItemXML& padre, const char* nombre, DString& mensaje,
                        TMonitorProc* monitor);
bool Anyade_Baliza_GPX(TBaliza& baliza, TItemXML& padre, const char* nombre, DString& mensaje);
void Anyade_Track_GPX(TTrack& track, TItemXML& padre);
void Anyade_Punto_GPX(const TPuntVol& punto, TItemXML& padre);
void Anyade_Ruta_GPX(TRuta& ruta, TItemXML& padre);

// Degrees with 6 decimals, rounded half away from zero.
DString Grados_GPX(double grados);
// Whether a time (seconds since 1970 UTC) is a date the documents write: year 1971 to 9998.
bool Tiempo_Escribible(double tiempo);
// A track point's time is written when it was read or measured (not interpolated) and is writable.
bool Tiempo_Punto_Escribible(const TPuntVol& p);
