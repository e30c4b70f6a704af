// The terrain query the live depth fields read, answered by the set of loaded maps: the depth range that
// the format plug-in of a chart map gives at a place. Registered at start by the GPS input's hooks.
#pragma once

class TCjtoCharts;
class TDatos_Orvandal;
class TPuntoCoord;
class TStringNomFitx;

// The radius, in the plug-in's units, of the chart data asked around a place.
constexpr double kRadioProfundidadCarta = 15.0;

// The depth range of a chart file at a place (configured datum) through its format plug-in: the items
// the plug-in reads there are fields named by the item's name, with the value text in its description.
// "EXT/navionics:POI/DRVAL1" and "EXT/navionics:POI/DRVAL2" together give the shallow and the deep
// value; "EXT/navionics:POI/VALDCO" gives both. False when the read fails or no depth field came back;
// the values are then left as they were.
bool ProfundidadCarta(const TStringNomFitx& fichero, const TPuntoCoord& lugar, float& somero, float& profundo);

// The maps in use, in their order, that cover the place and are served by a map plug-in (the whole
// type word TMapa::kTipoDirecciones) are asked in turn; true at the first that answers.
bool ProfundidadEnMapas(TCjtoCharts& mapas, const TPuntoCoord& lugar, float& somero, float& profundo);

// The live fields' terrain query (TConsultaTerreno): the depth range at the place over the maps of the
// data set; false without a data set or a map set.
bool ConsultaTerrenoMapas(TDatos_Orvandal* datos, const TPuntoCoord& lugar, float& somero, float& profundo);
