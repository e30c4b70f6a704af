// The Garmin "D" data records: conversion between the receiver's records (named by their type number,
// D108 waypoint, D301 track point, D800 PVT ...) and the program's waypoints, routes, tracks, track points,
// times and GPS state records. TProtocoloGarmin (garmin_protocol.h) picks the type from the capability
// record and puts the bytes into packets. Every failure throws TErrorPr with retry 1. Any thread.
// Layouts: garmin_records.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "graphics/color.h"

class TBaliza;
class TDatosGPSActual;
class TPuntVol;
class TRuta;
class TTemps;
class TTrack;

// A record's bytes and its type number. Received: a copy of a packet's data. To send: allocated by the
// writer at the type's size.
struct TRegistroGarmin {
    TRegistroGarmin() = default;
    explicit TRegistroGarmin(int tipo) : tipo(tipo) {}
    TRegistroGarmin(int tipo, std::vector<uint8_t> bytes) : bytes(std::move(bytes)), tipo(tipo) {}
    int Longitud() const { return int(bytes.size()); }

    std::vector<uint8_t> bytes;
    int tipo = 0;
};

// Pseudo type of the satellite records handed to Lee_PVT_Garmin.
constexpr int kTipoSatelitesGarmin = 800114;
// Seconds from 1970-01-01 to the Garmin epoch 1989-12-31 00:00:00 UTC.
constexpr double kEpocaGarmin = 631065600.0;

// Fixed size and variable maximum of a type to send; an unknown type throws
// "Estructura Garmin desconocida D<n>".
void Tamanyo_Registro_Garmin(int tipo, int& fijo, int& variable);

void Lee_Waypoint_Garmin(const TRegistroGarmin& registro, TBaliza& baliza);
void Escribe_Waypoint_Garmin(TRegistroGarmin& registro, const TBaliza& baliza);

void Lee_Cabecera_Ruta_Garmin(const TRegistroGarmin& registro, TRuta& ruta);
void Escribe_Cabecera_Ruta_Garmin(TRegistroGarmin& registro, const TRuta& ruta);
void Escribe_Link_Ruta_Garmin(TRegistroGarmin& registro);

// Reads a track point; answers the record's new-segment flag (the point starts a new segment, so the
// point before it is not linked to it).
bool Lee_Punto_Track_Garmin(const TRegistroGarmin& registro, TPuntVol& punto);
// nuevo_tramo: the point starts a segment (the first point, or the point before it is not linked).
void Escribe_Punto_Track_Garmin(TRegistroGarmin& registro, const TPuntVol& punto, bool nuevo_tramo);

void Lee_Cabecera_Track_Garmin(const TRegistroGarmin& registro, TTrack& track);
// indice: the track's 16-bit index (D311).
void Escribe_Cabecera_Track_Garmin(TRegistroGarmin& registro, const TTrack& track, int indice);

void Lee_Fecha_Garmin(const TRegistroGarmin& registro, TTemps& fecha);
void Escribe_Fecha_Garmin(TRegistroGarmin& registro, const TTemps& fecha);

// D700 into the record's position.
void Lee_Posicion_Garmin(const TRegistroGarmin& registro, TDatosGPSActual& datos);
// D800 or the satellite records (kTipoSatelitesGarmin). ahora: the clock (seconds since 1970) that
// undoes the week-number rollover of old receivers; 0 or less: the system's clock.
void Lee_PVT_Garmin(const TRegistroGarmin& registro, TDatosGPSActual& datos, double ahora = 0.0);
// A lap record: start (Garmin seconds) and calories.
void Lee_Vuelta_Garmin(const TRegistroGarmin& registro, uint32_t& inicio, uint16_t& calorias);

// Name and comment as zero-terminated strings, then two empty strings; answers the bytes written.
int Str_a_GarminVarios(uint8_t* destino, int espacio, const char* nombre, const char* comentario);
// A fixed-length text field: cut at the first ".", upper case, ANSI, padded with blanks, no terminator.
void Texto_Garmin_Fijo(const char* texto, uint8_t* destino, int longitud);
// A fixed-length text field read: up to the length or a zero, trimmed, converted from ANSI.
DString Texto_Desde_Garmin(const uint8_t* datos, int longitud);
TColorIG Color_Desde_Garmin(int codigo);
int Color_A_Garmin(TColorIG color);
// Seconds since 1970 of a Garmin time.
double Tiempo_Desde_Garmin(uint32_t segundos);
