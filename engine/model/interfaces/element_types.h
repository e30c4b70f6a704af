// The type codes of the data elements: one shared enumeration that every data object's constructor names
// and that the element base stores in 8 bits. The subsystems that add element types add their codes here.
#pragma once

#include <cstdint>

// The type code of an element (TElementoGPS::Tipo_Obj). Codes are fixed: they are stored in workspace
// files and compared across the engine; a new type takes a free number.
enum TTipoObjetoGPS : int32_t {
    OBJ_NINGUNO = -1, // no type (a collection without a child type)
    OBJ_TRACK = 0,
    OBJ_RUTA = 1,
    OBJ_BALIZA = 2,        // waypoint
    OBJ_LISTA_BALIZAS = 3, // waypoint list (a waypoint file)
    OBJ_RELIEVE = 6,       // relief layer
    OBJ_POLILINEA = 7,
    OBJ_MAPA = 8,
    OBJ_ZONA = 10,
    OBJ_POLAR = 13,       // polar curve
    OBJ_TEXTO = 15,       // text or web page
    OBJ_TRAMO_TRACK = 17, // track segment
    OBJ_CAPA_POLILINEAS = 18,
    OBJ_ESPACIO_TRABAJO = 19, // workspace
    OBJ_MAPA_VECTORIAL = 20,  // fast vector map
    OBJ_ENTRADA_INDICE = 21,  // map-index entry
    OBJ_MODELO_ELEVACION = 23,
    OBJ_VISOR = 24,  // the map viewer, root of the shown trees
    OBJ_MAPAS = 25,  // set of loaded maps
    OBJ_TRACKS = 26, // track set
    OBJ_FICHEROS_BALIZAS = 27,
    OBJ_FICHEROS_RUTAS = 28,
    OBJ_RELIEVES = 29, // relief-layer set
    OBJ_CAPAS = 31,    // layer set
    OBJ_FOTOS = 34,    // photo set
    OBJ_CARPETA_FOTOS = 35,
    OBJ_FOTO = 36,
    OBJ_VIDEO = 37,
    OBJ_MODELO_3D = 45,
    OBJ_RADARES = 46,
    OBJ_CONTENEDOR = 48,  // attachment container
    OBJ_FICHERO_GPX = 49, // GPX, KML and KMZ files
    OBJ_LISTADO_FICHEROS = 53,
    OBJ_VISTA_OVS = 58,
    OBJ_CONJUNTO = 59, // element set
    OBJ_ITEM_LISTA = 64,
    OBJ_SONIDO = 65,
    OBJ_FICHERO_ADJUNTO = 73,
    OBJ_CONFIG_MANAGER = 74, // the options root
    OBJ_LISTA_TILES = 76,
    OBJ_VISTA_PREVIA_NAV = 77, // navigation preview
    OBJ_ALARMA_CAMPO = 81,
    OBJ_PERFILES = 83,   // the user profiles list
    OBJ_PERFIL = 84,     // one user profile
    OBJ_SINGLETON = 255, // singleton and generic nodes
};
