// What the GPX and TCX writers share (gpx_documents.cpp, tcx_documents.cpp): child elements with a text,
// numbers in a fixed format, ISO 8601 times, and the writing of a finished tree to its file.
#pragma once

#include "base/dstring.h"
#include "base/file_name.h"

class TItemXML;

// XML Schema instance namespace, which both formats name for their schema locations.
constexpr const char* kEspacioXsiXML = "http://www.w3.org/2001/XMLSchema-instance";

// A new child element nombre of padre with the text valor (none for null).
TItemXML* Elemento_XML(TItemXML& padre, const char* nombre, const char* valor);
// v in a printf format holding one floating-point conversion ("%.6f").
DString Numero_XML(const char* formato, double v);
// Altitudes at or below this (the unknown -9999 of every point kind) are not written.
constexpr double kAltitudMinimaEscribible = -1000.0;
// Whether an altitude is one a document may hold: finite and above kAltitudMinimaEscribible.
bool Altitud_Escribible(double altitud);
// A child element nombre with the UTC time of segundos (seconds since 1970) in ISO 8601, with
// milliseconds when the time has a fraction of a second.
void Tiempo_XML(TItemXML& padre, const char* nombre, double segundos);
// Writes the tree through the XML writer (a temporary copy that replaces the file only when written
// whole); false with the writer's message, or the file error text when it gives none.
bool Escribe_Documento_XML(const TItemXML& raiz, const TStringNomFitx& fichero, DString& mensaje);
