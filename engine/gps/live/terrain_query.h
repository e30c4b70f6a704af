// The data set's terrain query that the live depth fields (385 to 387) read: two values at a place, of
// which the fields keep the smaller. The set of loaded maps answers it through its charts; until it is
// registered the fields show no data.
#pragma once

class TDatos_Orvandal;
class TPuntoCoord;

// Fills the two values at the place (the mobile's data set, null for a mobile without one); false when
// nothing there answers.
using TConsultaTerreno = bool (*)(TDatos_Orvandal* datos, const TPuntoCoord& lugar, float& primero, float& segundo);

// Registers the query (null: none) and forgets the values and refresh times of the fields. Process-wide.
void SetConsultaTerreno(TConsultaTerreno consulta);
TConsultaTerreno ConsultaTerreno();
