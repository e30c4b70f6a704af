// The symbol and the voice of each manoeuvre code: navigation icons in the day and night packs, voice
// files of the current voice folder, the word lists of an instruction and of an announcement
// distance, and the announcements a detailed stretch of route gets. Called by the route detailing
// (route_detail.h), the live position's navigation and the route collection's day and night switch.
#pragma once

#include "base/file_name.h"
#include "base/vectors.h"
#include "routing/search/route_building.h"

class TBaliza;
class TRuta;
class TVecRutas;

// The voice folder's place inside the data root.
constexpr const char* kCarpetaVozActual = "symbols/sounds/current";
constexpr const char* kPackNavegacion = "navigation.zip";
constexpr const char* kPackNavegacionNoche = "navigation_night.zip";

// The voice file of a word: the data root, kCarpetaVozActual, the word and ".wav".
void RutaSonidoVoz(const char* nombre, TStringNomFitx& fichero);
// The icon path of a code inside the day or night navigation pack; false for 504 and codes without icon.
bool SimboloManiobra(int codigo, TStringNomFitx& fichero);
// The voice file of a code; false for codes without a word.
bool SonidoManiobra(int codigo, TStringNomFitx& fichero);
// Appends the voice files of an instruction (a roundabout exit: "rbcross", its direction, the exit);
// true when something was appended.
bool SonidosInstruccion(int codigo, VectorS<TStringNomFitx>& sonidos, int segundo_codigo);
// Appends "after" and the words of a distance in metres; always true.
bool SonidosDistancia(float metros, VectorS<TStringNomFitx>& sonidos);
// Swaps the navigation pack's name in a symbol path for the day or night one ("Windows"/"Vision_Nocturna").
void PackNavegacionNoche(TStringNomFitx& simbolo);
// The day or night navigation symbols on the points of the collection's calculated road routes, after the
// night view was switched; answers the points changed.
int Routing_SimbolosDiaNoche(TVecRutas& rutas);
// The point's symbols from its codes, only when every needed symbol exists.
void Routing_SimbolosPunto(TBaliza& punto);
// The announcements of the points primero..ultimo of a detailed route: symbols, voice file and the far,
// middle and near announcement distances (once per point), proximity 0.001.
void Routing_AvisosTramo(TContextoRouting& c, TRuta& ruta, int primero, int ultimo);
