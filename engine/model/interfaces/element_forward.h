// Names that the element base passes on without looking into them: types and enumerations of the field
// catalogue, the viewer, the facade, graphics and terrain, declared here so that the element's operations
// can name them. Each is defined by the subsystem that uses it; an enumeration declared here keeps the
// underlying type given (int32_t) where it is defined.
#pragma once

#include <cstdint>

// Field identifiers: fixed numbers and, from 10000, numbers registered at run time; -1 no field.
enum TEnumCampo : int32_t;
// Passed unchanged by TElementoGPS::TeModifique up the tree.
enum TeModifiqueParam : int32_t;
// The kind of change announced by TElementoGPS::Post_DatosModificados.
enum EFlgaDatosModificados : int32_t;
// Switches of an element move (TElementoGPS::Desplaza_a).
enum EFlagsDesplazaObj : int32_t;
// Where a view of an element prefers to stand (TElementoGPS::GetCoordsView).
enum EPreferedPosView : int32_t;
// Switches of an element's context menu.
enum EFlagsContextMenuElemGPS : int32_t;

class IDC;
class IDCcoord;
class TAltServer;
class TCampos;
class TColorIG;
class TContenedor;
class TDatosPintaElem;
class TDibIG;
class TDibIGyMask;
class TDifTemps;
class TFicheroZVK;
class TMonitorProc;
class TParamsRetValCampo;
struct TParamsSubTDib;
class TProyeccion;
class TPuntoCoord;
class TRectCoord;
class TTElementoGPS_Sels;
class TTempsUTC;
class TValCampo;
class TItemComanda;
class TVectorComandas;
class TstringConfig;
struct vector2D;
