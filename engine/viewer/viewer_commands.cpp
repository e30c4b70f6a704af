// The common viewer's command executors (viewer.h): the general table (Ejecuta_Comanda) and the element
// table (Ejecuta_Comanda_Elemento), with the commands whose whole effect lies here: setting toggles, the
// NMEA log switch, volume steps, the setting command 566, the fit and pan entries and the element's own
// load, refresh and clipboard operations. Every other row hands its record to the handler group that owns
// it (Ejecuta_Grupo_Comanda).
#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/string_format.h"
#include "base/vectors.h"
#include "graphics/idc.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/shell_services.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "viewer/viewer.h"
#include "viewer/viewer_services.h"

namespace {

using G = TVisor_Orvandal_Comun::TGrupoComanda;

// The friends message kind that command 3208 sends.
constexpr int kMensajeAvisoViewerCommands = 2;

// Pairs a command number with the handler group that serves it. Both tables are arrays of these
// rows and are searched by halving, so the rows must stand in ascending order of number. A row out
// of place can make its own command, or a neighbour's, look unknown.
struct TFilaComanda {
    int32_t comanda;
    // kPropio is -1 cast to the group type. Ejecuta_Grupo_Comanda has no branch for it, so both
    // executors test for it and do not pass such rows on.
    G grupo;
};

// The rows of the general table, by command number; kPropio rows complete here.
constexpr G kPropio = G(-1);
// clang-format off
constexpr TFilaComanda kGeneral[] = {
    {COMANDA_ACERCAR, G::kVista},
    {COMANDA_ALEJAR, G::kVista},
    {COMANDA_HERRAMIENTA_ZOOM, G::kVista},
    {COMANDA_HERRAMIENTA_PAN, G::kVista},
    {COMANDA_VER_TODO, G::kAjuste},
    {COMANDA_AYUDAS_MAPA, kPropio},
    {COMANDA_VISTA_3D_2, G::kNavegacion},
    {COMANDA_GIRAR_MAPA, G::kAjuste},
    {COMANDA_MAPAS_MEDIOS_TONOS, kPropio},
    {COMANDA_ZOOM_200, G::kVista},
    {COMANDA_ZOOM_100, G::kVista},
    {COMANDA_ZOOM_50, G::kVista},
    {COMANDA_ZOOM_25, G::kVista},
    {COMANDA_ZOOM_75, G::kVista},
    {COMANDA_ACEPTADA_127, kPropio},
    {COMANDA_MODO_NOCTURNO, G::kVista},
    {COMANDA_CURSOR_TECLAS, G::kAjuste},
    {COMANDA_CURSOR_ARRIBA, G::kAjuste},
    {COMANDA_CURSOR_ABAJO, G::kAjuste},
    {COMANDA_CURSOR_IZQUIERDA, G::kAjuste},
    {COMANDA_CURSOR_DERECHA, G::kAjuste},
    {COMANDA_HERRAMIENTA_GIRO, G::kVista},
    {COMANDA_GIRA_IZQUIERDA, G::kVista},
    {COMANDA_GIRA_DERECHA, G::kVista},
    {COMANDA_SEGUIR_ELEMENTO, G::kSeguimiento},
    {COMANDA_SEGUIR_MOVIL_ACTUAL, G::kOnline},
    {COMANDA_CURSOR_ARRIBA_IZQUIERDA, G::kAjuste},
    {COMANDA_CURSOR_ABAJO_IZQUIERDA, G::kAjuste},
    {COMANDA_CURSOR_ARRIBA_DERECHA, G::kAjuste},
    {COMANDA_CURSOR_ABAJO_DERECHA, G::kAjuste},
    {COMANDA_VISION_NOCTURNA_REAPLICA, G::kVista},
    {COMANDA_TIEMPO_METEOROLOGICO, G::kOnline},
    {COMANDA_BENCHMARK_PINTADO, kPropio},
    {COMANDA_LOGIN_CUENTA_WEB, G::kOnline},
    {COMANDA_REGISTRO_TRACK, G::kNavegacion},
    {COMANDA_PARTIR_TRACK_MOVIL, G::kOnline},
    {COMANDA_BORRAR_TRAMO_MOVIL, G::kMovil},
    {COMANDA_MARCAR_BALIZA, G::kEdicion},
    {COMANDA_MAPAS_AUTOMATICOS, kPropio},
    {COMANDA_PARTIR_TRACK_MOVIL_PROPIEDADES, G::kOnline},
    {COMANDA_TRAMO_MOVIL_COLOR_NUEVO, G::kMovil},
    {COMANDA_TRAMO_MOVIL_MISMO_COLOR, G::kMovil},
    {COMANDA_VECTORES_VELOCIDAD, kPropio},
    {COMANDA_CERRAR_ULTIMO_TRAMO, G::kOnline},
    {COMANDA_MARCA_EN_MOVIL, G::kDatos},
    {COMANDA_CENTRAR_SIEMPRE, kPropio},
    {COMANDA_CENTRAR_ADELANTADO, kPropio},
    {COMANDA_NORTE_ARRIBA, G::kVista},
    {COMANDA_PUNTO_SIGUIENTE, G::kNavegacion},
    {COMANDA_PUNTO_ANTERIOR, G::kNavegacion},
    {COMANDA_LINEA_ELASTICA, kPropio},
    {COMANDA_IR_A_RUTA, G::kOnline},
    {COMANDA_MAPAS_AUTOMATICOS_2, kPropio},
    {COMANDA_LOG_NMEA, kPropio},
    {COMANDA_PARAR_NAVEGACION, G::kNavegacion},
    {COMANDA_CAMPO_RESET, G::kMovil},
    {COMANDA_CAMPO_RESET_TOTAL1, G::kMovil},
    {COMANDA_CAMPO_MENU_245, G::kMovil},
    {COMANDA_CAMPO_MENU_246, G::kMovil},
    {COMANDA_CERRAR_AQUI_ULTIMO_TRAMO, G::kOnline},
    {COMANDA_CAMPO_MENU_251, G::kMovil},
    {COMANDA_ENVIO_GPRS, kPropio},
    {COMANDA_DONDE_ESTOY, G::kNavegacion},
    {COMANDA_DONDE_ESTOY_2, G::kNavegacion},
    {COMANDA_VISTA_3D, G::kNavegacion},
    {COMANDA_AUTOZOOM, G::kVista},
    {COMANDA_IR_A_CASA, G::kNavegacion},
    {COMANDA_GEOCODIFICA_DESTINO, G::kNavegacion},
    {COMANDA_NAVEGAR_A_POSICION_ACTUAL, G::kNavegacion},
    {COMANDA_TRACKLOG_GRABAR, G::kNavegacion},
    {COMANDA_TRACKLOG_PARAR, G::kNavegacion},
    {COMANDA_TRACKLOG_PAUSAR, G::kNavegacion},
    {COMANDA_TRACKLOG_CONTINUAR, G::kNavegacion},
    {COMANDA_ABRIR_BALIZAS, G::kFicheros},
    {COMANDA_CERRAR_MAPAS, G::kFicheros},
    {COMANDA_PROPIEDADES_MAPA_ACTIVO, G::kAjuste},
    {COMANDA_RELIEVE, G::kVista},
    {COMANDA_ABRIR_MAPA_INDICE, G::kFicheros},
    {COMANDA_RECUADROS_MAPAS, kPropio},
    {COMANDA_MAPA_AUTOMATICO, G::kFicheros},
    {COMANDA_TODOS_MAPAS_AQUI, G::kFicheros},
    {COMANDA_MAPA_AL_FONDO_PRIMERO, G::kMapas},
    {COMANDA_TRANSPARENCIA_MAPA, G::kVista},
    {COMANDA_DATOS_DEMO, G::kVisor},
    {COMANDA_VACIAR_CACHE_RASTER, G::kMapas},
    {COMANDA_CACHE_RASTER_DISCO, G::kMapas},
    {COMANDA_CERRAR_LISTA_BALIZAS, G::kCierre},
    {COMANDA_GUARDAR_BALIZAS, G::kFicheros},
    {COMANDA_GUARDAR_BALIZAS_COMO, G::kOnline},
    {COMANDA_ALTITUDES_BALIZAS, G::kEdicion},
    {COMANDA_NUEVA_LISTA_BALIZAS, G::kEdicion},
    {COMANDA_CERRAR_LISTAS_BALIZAS, G::kFicheros},
    {COMANDA_GUARDAR_FICHEROS, G::kFicheros},
    {COMANDA_CERRAR_TODO, G::kVisor},
    {COMANDA_FICHERO_RECIENTE, G::kFicheros},
    {COMANDA_FICHERO_RECIENTE + 1, G::kFicheros},
    {COMANDA_FICHERO_RECIENTE + 2, G::kFicheros},
    {COMANDA_FICHERO_RECIENTE + 3, G::kFicheros},
    {COMANDA_FICHERO_RECIENTE + 4, G::kFicheros},
    {COMANDA_FICHERO_RECIENTE + 5, G::kFicheros},
    {COMANDA_FICHERO_RECIENTE + 6, G::kFicheros},
    {COMANDA_FICHERO_RECIENTE + 7, G::kFicheros},
    {COMANDA_FICHERO_RECIENTE + 8, G::kFicheros},
    {COMANDA_FICHERO_RECIENTE + 9, G::kFicheros},
    {COMANDA_CONMUTA_AJUSTE, G::kAjustes},
    {COMANDA_RESETEAR_MENUS, G::kVisor},
    {COMANDA_ABRIR_RELIEVES, G::kFicheros},
    {COMANDA_RELIEVE_605, kPropio},
    {COMANDA_RELIEVE_TODO, kPropio},
    {COMANDA_INFORME_ESTADO, G::kVisor},
    {COMANDA_DESCARGAR_RADARES, G::kOnline},
    {COMANDA_BORRAR_PERFIL, G::kPerfiles},
    {COMANDA_COPIAR_PERFIL, G::kPerfiles},
    {COMANDA_REINICIAR_PERFIL, G::kPerfiles},
    {COMANDA_CREAR_PERFIL, G::kPerfiles},
    {COMANDA_ABRIR_TRACKS, G::kFicheros},
    {COMANDA_REPRODUCIR, G::kNavegacion},
    {COMANDA_REPRODUCIR_PAUSA, G::kMovil},
    {COMANDA_PARAR_REPRODUCCION, G::kNavegacion},
    {COMANDA_CERRAR_TODOS_TRACKS, G::kFicheros},
    {COMANDA_COLOREAR_TRACK, G::kAjustes},
    {COMANDA_REPRODUCIR_A, G::kNavegacion},
    {COMANDA_REPRODUCIR_B, G::kNavegacion},
    {COMANDA_REPRODUCIR_AVANZA, G::kNavegacion},
    {COMANDA_REPRODUCIR_RETROCEDE, G::kNavegacion},
    {COMANDA_MODO_TRAMOS, G::kAjustes},
    {COMANDA_COLOREAR_TRACK_2, G::kAjustes},
    {COMANDA_ABRIR_FICHERO_RUTAS, G::kFicheros},
    {COMANDA_CERRAR_RUTAS, G::kFicheros},
    {COMANDA_ABRIR_CAPAS, G::kFicheros},
    {COMANDA_GUARDAR_ESPACIO_TRABAJO_COMO, G::kFicheros},
    {COMANDA_RESULTADOS_BUSQUEDA, G::kSeleccion},
    {COMANDA_CERRAR_CAPAS, G::kFicheros},
    {COMANDA_RECIBIR_TRACKS, G::kEdicion},
    {COMANDA_RECIBIR_BALIZAS, G::kEdicion},
    {COMANDA_RECIBIR_RUTAS, G::kEdicion},
    {COMANDA_ENVIAR_BALIZAS, G::kDatos},
    {COMANDA_ENVIAR_RUTAS, G::kDatos},
    {COMANDA_IDENTIFICAR_GPS, G::kOnline},
    {COMANDA_CONECTAR_GPS_2, G::kMovil},
    {COMANDA_HORA_DE_GPS, G::kOnline},
    {COMANDA_ENVIAR_TRACKS, G::kDatos},
    {COMANDA_INFO_PUERTO_GPS, G::kOnline},
    {COMANDA_VISTA_ESTEREO, kPropio},
    {COMANDA_SOMBREADO, G::kVista},
    {COMANDA_MODO_RENDER_3D, G::kVista},
    {COMANDA_PROPORCION_Z, G::kVista},
    {COMANDA_ACERCAR_2, G::kVista},
    {COMANDA_ALEJAR_2, G::kVista},
    {COMANDA_GIRA_IZQUIERDA_2, G::kVista},
    {COMANDA_GIRA_DERECHA_2, G::kVista},
    {COMANDA_INCLINA_MENOS, G::kVista},
    {COMANDA_INCLINA_MAS, G::kVista},
    {COMANDA_ALABEO_MAS, G::kVista},
    {COMANDA_ALABEO_MENOS, G::kVista},
    {COMANDA_CAMARA_BAJA, G::kVista},
    {COMANDA_CAMARA_SUBE, G::kVista},
    {COMANDA_MOSTRAR_TEXTO, G::kOnline},
    {COMANDA_CAMBIA_IDIOMA, G::kOnline},
    {COMANDA_BORRAR_PUNTO_ACTUAL, G::kSeleccion},
    {COMANDA_SILENCIO, G::kSonido},
    {COMANDA_RECALCULAR_RUTA, G::kMovil},
    {COMANDA_PRUEBA_SONIDO_GENERAL, G::kSonido},
    {COMANDA_PRUEBA_SONIDO_VOZ, G::kSonido},
    {COMANDA_PRUEBA_SONIDO_ALARMA, G::kSonido},
    {COMANDA_PRUEBA_CLICK, G::kSonido},
    {COMANDA_VOLUMEN_MAS, kPropio},
    {COMANDA_VOLUMEN_MENOS, kPropio},
    {COMANDA_SILENCIO_2, G::kSonido},
    {COMANDA_OBJETIVO_ALCANZADO, G::kEntrenamiento},
    {COMANDA_LLEGADA_SIMULACION, G::kEntrenamiento},
    {COMANDA_PERFILES, G::kPerfiles},
    {COMANDA_CAMPO_MENU_2456, G::kMovil},
    {COMANDA_RECALCULAR_SI_OPCIONES, G::kNavegacion},
    {COMANDA_CAMPO_MENU_2466, G::kMovil},
    {COMANDA_CAMPO_MENU_2467, G::kMovil},
    {COMANDA_CAMPO_MENU_2471, G::kMovil},
    {COMANDA_CAMPO_MENU_2474, G::kMovil},
    {COMANDA_CAMPO_MENU_2475, G::kMovil},
    {COMANDA_SIMULACION_A_MOVIL, G::kMovil},
    {COMANDA_MODO_EMERGENCIA, kPropio},
    {COMANDA_ENTRENAMIENTO_LIBRE, G::kEntrenamiento},
    {COMANDA_ENTRENAMIENTO_TIEMPO, G::kEntrenamiento},
    {COMANDA_ENTRENAMIENTO_DISTANCIA, G::kEntrenamiento},
    {COMANDA_ENTRENAMIENTO_CALORIAS, G::kEntrenamiento},
    {COMANDA_ENTRENAMIENTO_CONTRA_TRACK, G::kEntrenamiento},
    {COMANDA_RUTA_MAS_RAPIDA, G::kNavegacion},
    {COMANDA_RUTA_MAS_CORTA, G::kNavegacion},
    {COMANDA_EVITAR_AUTOPISTAS, G::kNavegacion},
    {COMANDA_EVITAR_PEAJES, G::kNavegacion},
    {COMANDA_RUTA_CARRETERA, G::kNavegacion},
    {COMANDA_VEHICULO_0, G::kNavegacion},
    {COMANDA_VEHICULO_3, G::kNavegacion},
    {COMANDA_VEHICULO_1, G::kNavegacion},
    {COMANDA_VEHICULO_2, G::kNavegacion},
    {COMANDA_RECENTRAR_GPS, G::kSeguimiento},
    {COMANDA_IR_A_TRACK, G::kEntrenamiento},
    {COMANDA_REPETIR_AVISO, G::kMovil},
    {COMANDA_CAMPO_RESET_TOTAL2, G::kMovil},
    {COMANDA_CAMPO_MENU_2525, G::kMovil},
    {COMANDA_CAMPO_MENU_2526, G::kMovil},
    {COMANDA_MARCA_CON_SONIDO, G::kEdicion},
    {COMANDA_PARAR_REGISTRO_TRACK, G::kEntrenamiento},
    {COMANDA_VEHICULO_1_MODO_1, G::kNavegacion},
    {COMANDA_VEHICULO_2_MODO_1, G::kNavegacion},
    {COMANDA_VEHICULO_0_MODO_1, G::kNavegacion},
    {COMANDA_VEHICULO_1_MODO_0, G::kNavegacion},
    {COMANDA_VEHICULO_2_MODO_0, G::kNavegacion},
    {COMANDA_VEHICULO_0_MODO_0, G::kNavegacion},
    {COMANDA_RUTA_RAPIDA_O_CORTA, G::kNavegacion},
    {COMANDA_CAMPO_MENU_2537, G::kMovil},
    {COMANDA_TRAFICO_EN_RUTA, G::kNavegacion},
    {COMANDA_EVENTOS_TMC_VISIBLES, kPropio},
    {COMANDA_ROUTING_AUTOMATICO, G::kNavegacion},
    {COMANDA_GUARDAR_DEPURACION, kPropio},
    {COMANDA_BORRAR_EVENTOS, kPropio},
    {COMANDA_CAMPO_MENU_2545, G::kMovil},
    {COMANDA_CAMPO_MENU_2546, G::kMovil},
    {COMANDA_CAMPO_MENU_2547, G::kMovil},
    {COMANDA_CAMPO_MENU_2548, G::kMovil},
    {COMANDA_CAMPO_MENU_2549, G::kMovil},
    {COMANDA_FIN_VUELTA, G::kEntrenamiento},
    {COMANDA_ZOOM_TRACK_GRABADO, G::kAjuste},
    {COMANDA_ZOOM_RUTA_PENDIENTE, G::kAjuste},
    {COMANDA_ZOOM_INICIO, G::kAjuste},
    {COMANDA_ZOOM_FIN, G::kAjuste},
    {COMANDA_DEBUG_TEXTO, kPropio},
    {COMANDA_ABRIR_FICHERO_59, G::kFicheros},
    {COMANDA_SUBIR_A_NUBE, G::kOnline},
    {COMANDA_SINCRONIZAR_NUBE, kPropio},
    {COMANDA_COMPARTIR_FICHERO, G::kOnline},
    {COMANDA_EDITAR_INI_GPS, kPropio},
    {COMANDA_ABRIR_DIRECCION, kPropio},
    {COMANDA_BORRAR_RECIENTES, kPropio},
    {COMANDA_BUSCAR_ETIQUETA, kPropio},
    {COMANDA_CERRAR_SESION, G::kOnline},
    {COMANDA_AMIGO_NUEVO, G::kOnline},
    {COMANDA_AMIGOS_TELEFONO, G::kOnline},
    {COMANDA_AMIGOS_PROPIEDADES, G::kOnline},
    {COMANDA_AMIGOS_BAJA, G::kOnline},
    {COMANDA_MENSAJE_SERVICIO, G::kOnline},
    {COMANDA_AMIGOS_DESCONECTAR, G::kOnline},
    {COMANDA_FOTO_GENERAL, G::kOnline},
    {COMANDA_ACTIVIDAD_AMIGOS, G::kOnline},
    {COMANDA_PAGINA_FACEBOOK, G::kOnline},
    {COMANDA_LOGIN_FACEBOOK, G::kOnline},
    {COMANDA_LOGIN_FACEBOOK_2, G::kOnline},
    {COMANDA_CAPTURA_AL_MURO, G::kOnline},
    {COMANDA_LUGARES_SOCIAL, G::kOnline},
    {COMANDA_PROVEEDOR_REMOTO, G::kOnline},
    {COMANDA_CUENTA_PETICION, G::kOnline},
    {COMANDA_CUENTA_PETICION_2, G::kOnline},
};
// Consulted only when the record carries an element, and then before kGeneral. A command in both
// tables, such as COMANDA_GUARDAR_BALIZAS, therefore takes its row from here when it has an
// element and from kGeneral when it has none. The same ascending order is required.
constexpr TFilaComanda kElemento[] = {
    {COMANDA_MOSTRAR_ELEMENTO, G::kAjuste},
    {COMANDA_ABRIR_ADJUNTO, G::kEdicion},
    {COMANDA_PROPIEDADES, G::kSeleccion},
    {COMANDA_CACHE_TESELAS_TRACK, G::kOnline},
    {COMANDA_SEGUIR_ELEMENTO, G::kSeguimiento},
    {COMANDA_CENTRAR, G::kAjuste},
    {COMANDA_MOVIL_ACTUAL, G::kSeguimiento},
    {COMANDA_ELIMINAR_MOVIL, G::kCierre},
    {COMANDA_SEGUIR_MOVIL, G::kSeleccion},
    {COMANDA_ENVIAR_SMS_285, kPropio},
    {COMANDA_MENSAJE_MOVIL, G::kNavegacion},
    {COMANDA_NAVEGAR_A_PUNTO_PULSADO, G::kNavegacion},
    {COMANDA_CERRAR_MAPA, G::kCierre},
    {COMANDA_PROPIEDADES_MAPA, G::kSeleccion},
    {COMANDA_MAPA_ACTIVO, G::kFicheros},
    {COMANDA_MAPA_AL_FONDO, G::kFicheros},
    {COMANDA_MAPA_AL_FRENTE, G::kFicheros},
    {COMANDA_ABRIR_FICHERO_ELEMENTO, G::kFicheros},
    {COMANDA_RECARGAR_MAPA, G::kOnline},
    {COMANDA_GUARDAR_ELEMENTO_PROXIMIDAD, G::kFicheros},
    {COMANDA_IR_A_POLIGONO, kPropio},
    {COMANDA_TESELAS_MAPA, G::kFicheros},
    {COMANDA_CERRAR_LISTA_BALIZAS, G::kCierre},
    {COMANDA_GUARDAR_BALIZAS, G::kFicheros},
    {COMANDA_GUARDAR_BALIZAS_COMO, G::kOnline},
    {COMANDA_ORDENAR_LISTA, G::kEdicion},
    {COMANDA_LISTA_BALIZAS_ACTUAL, G::kSeleccion},
    {COMANDA_PROPIEDADES_BALIZA, G::kSeleccion},
    {COMANDA_BORRAR_BALIZA, G::kFicheros},
    {COMANDA_NAVEGAR_A_BALIZA, G::kNavegacion},
    {COMANDA_ENVIAR_BALIZAS_GPS, G::kOnline},
    {COMANDA_EDITAR_PUNTOS_BALIZA, G::kAjuste},
    {COMANDA_ENVIAR_CORREO, G::kOnline},
    {COMANDA_GUARDAR_ELEMENTO, G::kFicheros},
    {COMANDA_GUARDAR_ELEMENTO_COMO, G::kFicheros},
    {COMANDA_ABRIR_ENLACE, G::kFicheros},
    {COMANDA_CARGAR_ELEMENTO, kPropio},
    {COMANDA_BORRAR_FICHERO, G::kFicheros},
    {COMANDA_RENOMBRAR, G::kFicheros},
    {COMANDA_CERRAR_RELIEVE, G::kCierre},
    {COMANDA_PROPIEDADES_RELIEVE, G::kSeleccion},
    {COMANDA_RELIEVE_654, kPropio},
    {COMANDA_REFRESCAR_ELEMENTO, kPropio},
    {COMANDA_DESCARGAR_RADARES, G::kOnline},
    {COMANDA_CERRAR_TRACK, G::kCierre},
    {COMANDA_PROPIEDADES_TRACK, G::kSeleccion},
    {COMANDA_GUARDAR_TRACK, G::kFicheros},
    {COMANDA_GUARDAR_TRACK_COMO, G::kOnline},
    {COMANDA_TRACK_A_RUTA, G::kEdicion},
    {COMANDA_ENVIAR_TRACK_GPS, G::kOnline},
    {COMANDA_REPRODUCIR_TRACK, G::kNavegacion},
    {COMANDA_REPRODUCIR_TRACK_DESDE_PUNTO, G::kNavegacion},
    {COMANDA_TRAMO_TRACK, G::kOnline},
    {COMANDA_PARTIR_TRACK, G::kEdicion},
    {COMANDA_BORRAR_TRAMO, G::kEdicion},
    {COMANDA_PUBLICAR, G::kMovil},
    {COMANDA_TRAMO_CON_ANTERIOR, G::kOnline},
    {COMANDA_TRAMO_CON_SIGUIENTE, G::kOnline},
    {COMANDA_CERRAR_OTROS_TRACKS, G::kFicheros},
    {COMANDA_VUELTAS_TRACK, G::kOnline},
    {COMANDA_GUARDAR_TRAMO, G::kOnline},
    {COMANDA_UNIR_TRAMO_ANTERIOR, G::kEdicion},
    {COMANDA_UNIR_TRAMO_SIGUIENTE, G::kEdicion},
    {COMANDA_EDITAR_PUNTOS_RUTA, G::kAjuste},
    {COMANDA_PROPIEDADES_RUTA, G::kSeleccion},
    {COMANDA_CERRAR_RUTA, G::kCierre},
    {COMANDA_NAVEGAR_RUTA, G::kNavegacion},
    {COMANDA_INVERTIR_RUTA, G::kMovil},
    {COMANDA_ENVIAR_RUTA_GPS, G::kOnline},
    {COMANDA_GUARDAR_RUTA, G::kFicheros},
    {COMANDA_SELECCIONAR_PUNTO_RUTA, G::kEdicion},
    {COMANDA_GUARDAR_RUTA_COMO, G::kFicheros},
    {COMANDA_RUTA_DESDE_PUNTO, G::kVisor},
    {COMANDA_PROPIEDADES_1251, G::kSeleccion},
    {COMANDA_BORRAR_PUNTO_ACTUAL, G::kSeleccion},
    {COMANDA_ABRIR_ADJUNTO_ELEMENTO, G::kOnline},
    {COMANDA_QUITAR_DE_VISTA, kPropio},
    {COMANDA_ADJUNTAR_FICHERO, G::kOnline},
    {COMANDA_LISTA_ADJUNTOS, G::kOnline},
    {COMANDA_RELLENAR_ALTITUDES, G::kEdicion},
    {COMANDA_RECORTAR_EXTREMOS, G::kEdicion},
    {COMANDA_REDUCIR_PUNTOS, G::kEdicion},
    {COMANDA_DAR_TIEMPOS, G::kEdicion},
    {COMANDA_LIMPIAR_TRACK, G::kEdicion},
    {COMANDA_INVERTIR_TRACK, G::kEdicion},
    {COMANDA_VER_FOTO, G::kOnline},
    {COMANDA_SUBIR_EN_LISTA, G::kEdicion},
    {COMANDA_BAJAR_EN_LISTA, G::kEdicion},
    {COMANDA_CERRAR_ELEMENTO, G::kCierre},
    {COMANDA_MOSTRAR_EN_EXPLORADOR, G::kOnline},
    {COMANDA_BORRAR_ELEMENTO, G::kFicheros},
    {COMANDA_SUBIR_A_NUBE, G::kOnline},
    {COMANDA_VACIAR_ELEMENTO, G::kEdicion},
    {COMANDA_ACEPTADA_2622, kPropio},
    {COMANDA_ALTITUDES_TRACK, G::kEdicion},
    {COMANDA_AMIGOS_ELEMENTO, G::kOnline},
    {COMANDA_ABRIR_EN_EDITOR, kPropio},
    {COMANDA_COMPARTIR_CON_AMIGOS, G::kOnline},
    {COMANDA_TEXTO_ELEMENTO, G::kOnline},
    {COMANDA_QUITAR_DE_REMOTOS, G::kOnline},
    {COMANDA_COPIAR_RUTA_FICHERO, kPropio},
    {COMANDA_COMPARTIR_FICHERO, G::kOnline},
    {COMANDA_ACEPTADA_2813, kPropio},
    {COMANDA_VACIAR_TESELAS, G::kOnline},
    {COMANDA_EDITAR_INI_GPS, kPropio},
    {COMANDA_CERRAR_SESION, G::kOnline},
    {COMANDA_AMIGO_QUITAR, G::kOnline},
    {COMANDA_AMIGO_MENSAJE, G::kOnline},
    {COMANDA_ENVIAR_MENSAJE, G::kOnline},
    {COMANDA_CITA, G::kOnline},
    {COMANDA_AMIGO_CHAT, G::kOnline},
    {COMANDA_DESCARGAR_ADJUNTO, G::kOnline},
    {COMANDA_VER_FOTO_AMIGO, G::kOnline},
    {COMANDA_BORRAR_MENSAJES, G::kOnline},
    {COMANDA_ACEPTADA_3222, kPropio},
    {COMANDA_NAVEGAR_A_AMIGO, G::kNavegacion},
    {COMANDA_REENVIAR_MENSAJE, G::kOnline},
    {COMANDA_NUEVO_GASTO, G::kOnline},
    {COMANDA_LISTA_GASTOS, G::kOnline},
    {COMANDA_BORRAR_MENSAJE, G::kOnline},
    {COMANDA_CREAR_GRUPO, G::kOnline},
    {COMANDA_LIQUIDAR, G::kOnline},
    {COMANDA_CANCELAR_GASTO, G::kOnline},
    {COMANDA_MODIFICAR_GASTO, G::kOnline},
    {COMANDA_AMIGOS_SIN_ACCION, kPropio},
    {COMANDA_AMIGOS_SIN_ACCION_2, kPropio},
    {COMANDA_FOTO_GASTO, G::kOnline},
};
// clang-format on

const TFilaComanda* Fila(const TFilaComanda* ini, const TFilaComanda* fin, int32_t comanda) {
    // Finds the first row whose number is not below the wanted one. With rows 10, 20 and 30,
    // asking for 20 lands on 20, asking for 25 lands on 30, and asking for 40 lands on fin.
    const auto* f = std::lower_bound(ini, fin, comanda, [](const TFilaComanda& a, int32_t c) { return a.comanda < c; });
    // The end test must come first, since fin cannot be read. The equality test then turns a near
    // hit, such as 30 found for 25, into nullptr, which callers take as "not in this table".
    return f != fin && f->comanda == comanda ? f : nullptr;
}

// A setting of the settings file by section and key, as a number; 0 when the file binds none.
int LeeAjuste(const char* seccion, const char* clave) {
    // The result of GetValorStr decides, so a key that is not bound gives 0 and looks the same as
    // a stored "0". A caller that must tell the two apart has to call GetValorStr itself, as
    // Conmuta_Config does.
    DString t;
    return Config().GetValorStr(seccion, clave, t) ? t.atoi() : 0;
}

// Settings are exchanged as text, so the number is formatted first and handed over as a string: 70
// goes in as "70", which LeeAjuste turns back into 70 with atoi. No range is checked here; callers
// clamp beforehand, as the volume commands do.
void EscribeAjuste(const char* seccion, const char* clave, int valor) {
    DString t;
    t << valor;
    Config().SetValorStr(seccion, clave, t.c_str());
}

// Flips a setting between 0 and 1 by reading it and writing it back. Every nonzero value counts as
// on, so a stored 2 becomes 0 and the next call makes it 1, not 2. An unbound key reads as 0, so 1
// is what gets handed to the settings.
void ConmutaAjuste(const char* seccion, const char* clave) {
    EscribeAjuste(seccion, clave, LeeAjuste(seccion, clave) != 0 ? 0 : 1);
}

// The setting toggles that complete in the dispatcher: section, key, and what follows.
struct TConmutador {
    // Must also have a row in kGeneral: Ejecuta_Comanda looks the number up there before it walks
    // the toggles, and returns false when it is missing.
    int32_t comanda;
    const char* seccion;
    const char* clave;
    // Set where the map picture depends on the setting; the view is repainted after the new value
    // is written, so the repaint can already see it.
    bool repinta;
    // Set where Actu_Checks must run after the change. It is independent of repinta:
    // COMANDA_LINEA_ELASTICA asks for this alone, COMANDA_RECUADROS_MAPAS for the repaint alone,
    // and COMANDA_ENVIO_GPRS for neither.
    bool checks;
};
// Adding a plain on/off setting takes one row here and a kPropio row at its sorted place in
// kGeneral. The order of this table is free, because it is walked from start to end and the first
// match ends the command.
constexpr TConmutador kConmutadores[] = {
    {COMANDA_AYUDAS_MAPA, "Windows", "Ver_Hints_Mapa", false, true},
    {COMANDA_MAPAS_MEDIOS_TONOS, "Mapa", "Pintar_mapas_halftone", true, true},
    {COMANDA_VECTORES_VELOCIDAD, "TiempoReal", "Mostrar_Vectores_Vel_Accel", true, true},
    {COMANDA_LINEA_ELASTICA, "TiempoReal", "Elastic_Line", false, true},
    {COMANDA_ENVIO_GPRS, "GPRS", "GPRS_Sending_Enabled", false, false},
    {COMANDA_RECUADROS_MAPAS, "Mapa", "Pintar_RecuadrosMapas", true, false},
    {COMANDA_RELIEVE_TODO, "DEM", "Pintar_Grid_Todo__DEM", true, false},
    {COMANDA_EVENTOS_TMC_VISIBLES, "TiempoReal", "Show_TMC_Events", true, false},
};

// Volume steps of 2434 and 2435, held to 0..100.
constexpr int kPasoVolumen = 10;
// Upper end of the clamp in the volume commands. With steps of 10, a stored 95 goes up to 105 and
// is held at 100.
constexpr int kVolumenMax = 100;
// Pending input kind and prompt of the debug command; language text {E1} is the title.
constexpr const char* kTextoDebug = "Debug Command";
// Index into the language text list IdiomaGPS().gps. It serves as the title of the debug prompt
// and also of the error box shown when a message could not be sent.
constexpr int kTextoTituloViewerCommands = 1;
// Argument of the animated fit of 123 and 157, compared exactly.
constexpr const char* kArgumentoAnimacion = "forceAnimation";
// Key codes the pan and cursor commands hand to the key move.
constexpr int kArriba = 38, kAbajo = 40, kIzquierda = 37, kDerecha = 39;

} // namespace

// Entry for callers that have loose values instead of a record. It goes through the element
// executor, which falls back to the general one when elemento is null or the command has no
// element row, so callers need not know which table holds the command.
bool TVisor_Orvandal_Comun::Ejecuta_Comanda(int comanda, TElementoGPS* elemento, const char* argumento) {
    // The record lives only for this call. Whatever a handler writes back into it, such as a
    // changed element, is lost to the caller; one that needs it must build its own record and call
    // the overload that takes it.
    TCommandOrvandaladv r(comanda, argumento, elemento);
    return Ejecuta_Comanda_Elemento(r);
}

// Offers the record to handlers one after another until one answers true. A false answer normally
// means "not mine" and lets the search go on, so the order of the tests decides who wins when two
// handlers know the same command. Groups without a branch of their own, such as kSonido, kMovil or
// kDatos, drop straight to the handlers at the end that ignore the group.
bool TVisor_Orvandal_Comun::Ejecuta_Grupo_Comanda(TGrupoComanda grupo, TCommandOrvandaladv& comanda) {
    if (grupo == TGrupoComanda::kVista && Ejecuta_Comanda_Vista(comanda)) return true;
    if (grupo == TGrupoComanda::kAjuste && Ejecuta_Comanda_Ajuste(comanda)) return true;
    // File commands pass the closing handler before the file handler further down, so a close
    // command filed under kFicheros, such as COMANDA_CERRAR_MAPAS, is offered here first. Commands
    // of kCierre that are refused here continue to the handlers that ignore the group.
    if ((grupo == TGrupoComanda::kCierre || grupo == TGrupoComanda::kFicheros) && Ejecuta_Comanda_Cierre(comanda))
        return true;
    if (grupo == TGrupoComanda::kPerfiles && Ejecuta_Comanda_Perfiles(comanda)) return true;
    if (grupo == TGrupoComanda::kSeguimiento && Ejecuta_Comanda_Seguimiento(comanda)) return true;
    // Second stop for the file group. If this handler refuses too, the record still goes to the
    // opening and the automatic map handlers below, which also serve kVisor.
    if (grupo == TGrupoComanda::kFicheros && Ejecuta_Comanda_Ficheros(comanda)) return true;
    if ((grupo == TGrupoComanda::kFicheros || grupo == TGrupoComanda::kVisor) && Ejecuta_Comanda_Abrir(comanda))
        return true;
    if ((grupo == TGrupoComanda::kFicheros || grupo == TGrupoComanda::kVisor) && Ejecuta_Comanda_Automapas(comanda))
        return true;
    // Returned directly, so a false answer ends the search here: no later handler sees the command
    // and no "not available" line is logged for it.
    if (grupo == TGrupoComanda::kVisor && comanda.comanda == COMANDA_RUTA_DESDE_PUNTO)
        return Pide_Nueva_Ruta_Desde_Punto(comanda.elemento, false);
    // Needs nothing from the record and has no failure to report, so it answers true once the
    // report call returns. It stands ahead of the online handler, which is also offered the kVisor
    // group.
    if (grupo == TGrupoComanda::kVisor && comanda.comanda == COMANDA_INFORME_ESTADO) {
        Crea_Informe_Estado();
        return true;
    }
    if (grupo == TGrupoComanda::kOnline && Ejecuta_Comanda_Transferencias(comanda)) return true;
    // Recognised by number and not by group: its element row says kMovil, which has no branch
    // here. Without this test the command would go to the handlers at the end.
    if (comanda.comanda == COMANDA_PUBLICAR) {
        PublicaElemento(comanda.elemento, comanda.argumento.c_str());
        return true;
    }
    // The friends service may be absent. The null test then skips it, and the online command
    // carries on to the handlers below instead of failing here.
    if (grupo == TGrupoComanda::kOnline && servicio_amigos_ && servicio_amigos_->Ejecuta_Comanda_Amigos(comanda))
        return true;
    // The waypoint mark answers its handler's own result: whether it made a waypoint.
    if (grupo == TGrupoComanda::kEdicion && comanda.comanda == COMANDA_MARCAR_BALIZA)
        return Ejecuta_Comanda_Edicion(comanda);
    // The other editing commands treat false as "not mine" and go on to the handlers at the end.
    // COMANDA_MARCAR_BALIZA must be caught before this line, or its honest "no waypoint made"
    // would start that search and end in a log line.
    if (grupo == TGrupoComanda::kEdicion && Ejecuta_Comanda_Edicion(comanda)) return true;
    // Closing the live track's last segment answers whether a segment was closed.
    if (comanda.comanda == COMANDA_CERRAR_ULTIMO_TRAMO || comanda.comanda == COMANDA_CERRAR_AQUI_ULTIMO_TRAMO) {
        // The handler's return value is not used. The record is passed by reference, and the
        // answer is taken from the element it holds after the call.
        Ejecuta_Comanda_Entrenamiento(comanda);
        return comanda.elemento != nullptr;
    }
    // Navigation commands refused here fall through to the handlers at the end, which include the
    // one for playback.
    if (grupo == TGrupoComanda::kNavegacion && Ejecuta_Comanda_Navegacion(comanda)) return true;
    // Training commands are offered to the navigation handler first and reach their own handler
    // only further down, when navigation refuses them.
    if (grupo == TGrupoComanda::kEntrenamiento && Ejecuta_Comanda_Navegacion(comanda)) return true;
    if ((grupo == TGrupoComanda::kOnline || grupo == TGrupoComanda::kVisor) && Ejecuta_Comanda_Online(comanda))
        return true;
    if (grupo == TGrupoComanda::kOnline && Ejecuta_Comanda_Operaciones(comanda)) return true;
    // From here on the group no longer matters: each of these five handlers is asked in turn for
    // whatever is still unclaimed. A handler placed here must answer true only for commands it
    // knows, since it also sees leftovers of every other group.
    if (Ejecuta_Comanda_Destinos(comanda)) return true;
    if (Ejecuta_Comanda_Reproduccion(comanda)) return true;
    if (Ejecuta_Comanda_Entrenamiento(comanda)) return true;
    if (Ejecuta_Comanda_General(comanda)) return true;
    if (Ejecuta_Comanda_Servicios(comanda)) return true;
    // Reached when no handler claimed the command. For command 500 in group 3 the text is "command
    // 500: not available yet (group 3)". The number and the group together show which table row
    // led here.
    DString linea("command ");
    linea << int(comanda.comanda) << ": not available yet (group " << int(grupo) << ")";
    RegistraComun(linea.c_str(), true);
    return false;
}

// This implementation opens nothing: it logs the address and returns false. A null address is
// logged as an empty one, so the call needs no check beforehand.
bool TVisor_Orvandal_Comun::Abre_URL(const char* direccion) {
    DString linea("Abre_URL: no shell opens ");
    linea << (direccion ? direccion : "");
    RegistraComun(linea.c_str(), true);
    return false;
}

// Runs a command through the general table. False means the number has no row there, or that one
// of the three commands listed at the end reports its own failure. For all others true says that
// the command was accepted, not that it had an effect.
bool TVisor_Orvandal_Comun::Ejecuta_Comanda(TCommandOrvandaladv& r) {
    const TFilaComanda* fila = Fila(std::begin(kGeneral), std::end(kGeneral), r.comanda);
    if (!fila) return false;
    // Points into the record's own string, so it is valid only while r lives and its argument is
    // left unchanged.
    const char* arg = r.argumento.c_str();
    // Toggles are served before the switch and leave the method at once. The setting is written
    // first, then come the repaint and the check marks, so that both follow the new value.
    for (const TConmutador& c : kConmutadores) {
        if (c.comanda != r.comanda) continue;
        ConmutaAjuste(c.seccion, c.clave);
        if (c.repinta) Repinta_Visor();
        if (c.checks) Actu_Checks();
        // Only the map frames toggle also sends a notification, with no element named. The table
        // has no column for it, hence the test by number.
        if (r.comanda == COMANDA_RECUADROS_MAPAS) Notifica(nullptr);
        return true;
    }
    switch (r.comanda) {
    case COMANDA_MAPAS_AUTOMATICOS:
    case COMANDA_MAPAS_AUTOMATICOS_2: {
        const int preferencia = r.comanda == COMANDA_MAPAS_AUTOMATICOS ? 1 : 2;
        // The preference is written only when it differs from the stored one, which spares a
        // needless write to the settings.
        if (LeeAjuste("TiempoReal", "AutomapasPreference") != preferencia)
            EscribeAjuste("TiempoReal", "AutomapasPreference", preferencia);
        ConmutaAjuste("TiempoReal", "AutomapasON");
        Actu_Checks();
        return true;
    }
    case COMANDA_CENTRAR_SIEMPRE:
    case COMANDA_CENTRAR_ADELANTADO: {
        // The two commands share one setting, so choosing one replaces the other, and repeating
        // the active one switches it off. With 2 stored, COMANDA_CENTRAR_SIEMPRE writes 3; the
        // same command again finds 3 and writes 0.
        const int modo = r.comanda == COMANDA_CENTRAR_SIEMPRE ? 3 : 2;
        EscribeAjuste("TiempoReal", "CenterMode_MovingMap",
                      LeeAjuste("TiempoReal", "CenterMode_MovingMap") == modo ? 0 : modo);
        Actu_Checks();
        return true;
    }
    case COMANDA_MODO_EMERGENCIA:
        // Without an argument the mode flips; with one it is set to that number, so a caller can
        // demand a state without knowing the present one. An argument of "0" switches it off
        // however often it is sent.
        if (r.argumento.IsEmpty())
            ConmutaAjuste("TiempoReal", "Modo_Emergencia");
        else
            EscribeAjuste("TiempoReal", "Modo_Emergencia", r.argumento.atoi());
        Repinta_Visor();
        return true;
    case COMANDA_BENCHMARK_PINTADO:
        // Held in a member of this viewer and not written to the settings here.
        benchmark_pintado_ = !benchmark_pintado_;
        return true;
    case COMANDA_LOG_NMEA: {
        // The flag is read and written through load and store, and the new value is kept in a
        // local so that the log line reports exactly what was stored.
        const bool on = !Config().log_nmea.load();
        Config().log_nmea.store(on);
        RegistraComun(on ? "Log NMEA on" : "Log NMEA off", true);
        return true;
    }
    case COMANDA_VISTA_ESTEREO:
        // Belongs to IDC and not to this viewer, so the change reaches whatever else reads the
        // same flag.
        IDC::stereo_on = !IDC::stereo_on;
        return true;
    case COMANDA_VOLUMEN_MAS:
    case COMANDA_VOLUMEN_MENOS: {
        // An unbound volume reads as 0, so the first step up gives 10. The sum may leave the range
        // for a moment: 5 minus 10 is -5, which the clamp below turns into 0 before anything is
        // stored.
        const int v =
            LeeAjuste("Vistas", "Volumen") + (r.comanda == COMANDA_VOLUMEN_MAS ? kPasoVolumen : -kPasoVolumen);
        EscribeAjuste("Vistas", "Volumen", std::clamp(v, 0, kVolumenMax));
        // A sound test command is built and run after the new volume is stored, so a handler that
        // reads the setting gets the new level. Its answer is ignored: the volume change counts as
        // done even if no handler takes the test.
        TCommandOrvandaladv prueba(COMANDA_PRUEBA_CLICK, nullptr, nullptr);
        Ejecuta_Grupo_Comanda(G::kSonido, prueba);
        Notifica(nullptr);
        return true;
    }
    case COMANDA_DEBUG_TEXTO:
        PideTexto(kPeticionDebug, nullptr, IdiomaGPS().gps[kTextoTituloViewerCommands].c_str(), kTextoDebug, "");
        return true;
    case COMANDA_ABRIR_DIRECCION:
        // The result is dropped, so the command counts as handled even though Abre_URL returned
        // false; the log line is the only trace.
        Abre_URL(arg);
        return true;
    case COMANDA_BORRAR_RECIENTES:
        // Two separate lists are emptied, the recent cities and the recent files. No repaint or
        // check mark update follows.
        Config().Recent_Cities.Clear();
        Config().RecentFiles.Recent.Clear();
        return true;
    case COMANDA_CONMUTA_AJUSTE:
        Conmuta_Config(arg);
        return true;
    // Its row says kOnline, but this case answers before the group is used, so the online handlers
    // do not get the command from here.
    case COMANDA_FOTO_GENERAL:
        PideFoto(kFotoFichero, nullptr);
        return true;
    case COMANDA_CURSOR_ARRIBA:
    case COMANDA_CURSOR_ABAJO:
    case COMANDA_CURSOR_IZQUIERDA:
    case COMANDA_CURSOR_DERECHA:
    case COMANDA_CURSOR_ARRIBA_IZQUIERDA:
    case COMANDA_CURSOR_ABAJO_IZQUIERDA:
    case COMANDA_CURSOR_ARRIBA_DERECHA:
    case COMANDA_CURSOR_ABAJO_DERECHA:
        // The comma operator discards the handler's answer and returns true, so a cursor key that
        // moved nothing still counts as handled.
        return Ejecuta_Grupo_Comanda(G::kAjuste, r), true;
    default:
        break;
    }
    // Reached by kPropio rows that have no toggle and no case above, such as COMANDA_ACEPTADA_127.
    // Returning true keeps callers from treating them as unknown.
    if (fila->grupo == kPropio) return true; // accepted without effect
    const bool hecho = Ejecuta_Grupo_Comanda(fila->grupo, r);
    // Only these three commands pass on the handler's result, because their callers need to know
    // whether something was made or closed. For the others a false has already been logged by
    // Ejecuta_Grupo_Comanda, or was returned on purpose, and is not reported.
    return r.comanda == COMANDA_MARCAR_BALIZA || r.comanda == COMANDA_CERRAR_ULTIMO_TRAMO ||
                   r.comanda == COMANDA_CERRAR_AQUI_ULTIMO_TRAMO
               ? hecho
               : true;
}

// Changes any bound setting from a text argument split at "|". "Mapa|Clave" flips between 0 and 1,
// "Mapa|Clave|5" stores 5, and "Mapa|Clave|a|b" alternates between a and b. Parts after the fourth
// are ignored. The early returns leave the setting and the view untouched.
void TVisor_Orvandal_Comun::Conmuta_Config(const char* argumento) {
    DString a(argumento ? argumento : "");
    VectorS<DString> partes;
    a.Separa_En_Palabras("|", partes, -1, true);
    if (partes.Count() < 2) return;
    // Both pointers refer to text held by partes, so the vector must not be changed or destroyed
    // while they are in use.
    const char* seccion = partes[0]->c_str();
    const char* clave = partes[1]->c_str();
    DString actual;
    // An unbound key stops here. LeeAjuste would report it as 0 and the toggle would then try to
    // write 1, so the result of the lookup is tested directly.
    if (!Config().GetValorStr(seccion, clave, actual)) return;
    if (partes.Count() == 2) {
        EscribeAjuste(seccion, clave, actual.atoi() != 0 ? 0 : 1);
    } else if (partes.Count() == 3) {
        Config().SetValorStr(seccion, clave, partes[2]->c_str());
    } else {
        // Compared as exact text, so "1" and "01" differ. Any value other than the first choice
        // leads to the first: with choices a and b, a gives b, b gives a, and a stored c also
        // gives a.
        const bool es_primero = std::strcmp(actual.c_str(), partes[2]->c_str()) == 0;
        Config().SetValorStr(seccion, clave, es_primero ? partes[3]->c_str() : partes[2]->c_str());
    }
    // Any setting may have changed, so the view, the check marks and the data area are all
    // updated, even when the value written equals the old one.
    Repinta_Visor();
    Actu_Checks();
    Actu_Rect_Datos(false, nullptr, 0);
}

// Runs a command on the element in the record. Without an element, or without a row in kElemento,
// the record goes on to the general table, whose answer is returned. Once a row is found the
// answer is always true, and failures are left to error_comanda_, message boxes or the log.
bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Elemento(TCommandOrvandaladv& r) {
    TElementoGPS* e = r.elemento;
    if (!e) return Ejecuta_Comanda(r);
    const TFilaComanda* fila = Fila(std::begin(kElemento), std::end(kElemento), r.comanda);
    if (!fila) return Ejecuta_Comanda(r);
    // Cleared only after a row was found, so commands passed on to the general table leave the
    // text of the last element command standing.
    error_comanda_.Vacia();
    switch (r.comanda) {
    case COMANDA_MOSTRAR_ELEMENTO:
    case COMANDA_CENTRAR:
        // The argument must match the animation word exactly, capitals included; anything else, an
        // empty argument too, gives the fit without animation.
        Zoom_To_Elemento_Ex(e, -1.0, 100.0, std::strcmp(r.argumento.c_str(), kArgumentoAnimacion) == 0);
        break;
    case COMANDA_TESELAS_MAPA:
        Dibuja_Tiles_Mapa(e, -1);
        // Runs after the tiles call, and its answer is ignored.
        Ejecuta_Grupo_Comanda(G::kFicheros, r); // the map becomes the active one
        break;
    case COMANDA_CARGAR_ELEMENTO:
        // Loading comes first, so the handlers of the kVisor group receive the element after its
        // load has been tried. The result of neither call is looked at.
        e->Load();
        Ejecuta_Grupo_Comanda(G::kVisor, r);
        break;
    case COMANDA_REFRESCAR_ELEMENTO:
        // Listeners are told only when Refresh answers true, which avoids updates for an element
        // that did not change its answer.
        if (e->Refresh()) Notifica(e);
        break;
    case COMANDA_COPIAR_RUTA_FICHERO: {
        const TElementoGPS* p = e->GetPersistentElem();
        // Without a persistent element there is no text to copy, and the clipboard keeps what it
        // had.
        if (!p) break;
        DString texto;
        // The cast is needed because GetPersistentElem hands out a const pointer while
        // Nom__Elemento is not a const method.
        const_cast<TElementoGPS*>(p)->Nom__Elemento(texto);
        Clipboard_SetTextBuf(texto);
        break;
    }
    case COMANDA_ENVIAR_MENSAJE: {
        const bool ok = Envia_Mensaje(e, r.argumento.c_str(), error_comanda_);
        // The box needs all three: a failure, a text to show and a data set to show it. A failure
        // without text stays silent, and the command still answers true.
        if (!ok && !error_comanda_.IsEmpty() && Datos())
            Datos()->MessageBox(error_comanda_.c_str(), IdiomaGPS().gps[kTextoTituloViewerCommands].c_str(),
                                MENSAJE_ERROR);
        break;
    }
    case COMANDA_CITA:
        // Appointments and expenses share one operation and differ only in the message kind passed
        // to it.
        Click_Command_Friends_Send_Cita(e, kMensajeCita);
        break;
    case COMANDA_NUEVO_GASTO:
        Click_Command_Friends_Send_Cita(e, kMensajeGasto);
        break;
    case COMANDA_MODIFICAR_GASTO:
        Click_Command_Friends_ModifyGasto(e);
        break;
    case COMANDA_LISTA_GASTOS:
        Click_Command_Friends_Gastos(e);
        break;
    case COMANDA_FOTO_GASTO:
        // The command comes from the photo field of the expense form: the picked file goes back to it.
        PideFoto(kFotoFichero, e);
        break;
    default:
        // Element rows marked kPropio without a case above, such as COMANDA_ACEPTADA_2622, end
        // here with no effect. For the rest the group's answer is dropped, so an unclaimed command
        // shows up only in the log.
        if (fila->grupo != kPropio) Ejecuta_Grupo_Comanda(fila->grupo, r);
        break;
    }
    return true;
}

// Overload for callers that use double values and do not choose a heading. It narrows both numbers
// to float and calls the five-argument overload; the extra false is what selects that one, so
// dropping it would make this method call itself.
void TVisor_Orvandal_Comun::Zoom_To_Elemento_Ex(TElementoGPS* elemento, double escala, double margen, bool animado) {
    // The fit itself (the view part, viewer_view.cpp); the view keeps its heading.
    Zoom_To_Elemento_Ex(elemento, float(escala), float(margen), animado, false);
}

bool TVisor_Orvandal_Comun::Envia_Mensaje(TElementoGPS* elemento, const char* /*texto*/, DString& error) {
    // No element means nothing to do and counts as success, with error left as it was.
    if (elemento == nullptr) return true;
    TElementoGPS* amigo = elemento->Tipo_Obj() == TTipoObjetoGPS(kTipoAmigo) ? elemento : nullptr;
    // The friends service's rule for every message: an empty body to a friend is not sent.
    if (amigo != nullptr) return true;
    // Without the service the call fails with a text, which COMANDA_ENVIAR_MENSAJE then shows in a
    // message box.
    if (!servicio_amigos_) {
        error = "No friends service";
        return false;
    }
    // Success is read from the returned pointer: null means failure. The error string is handed to
    // the service by reference, so any reason it writes there reaches the caller.
    return servicio_amigos_->EnviaMensaje(nullptr, "", kMensajeAvisoViewerCommands, nullptr, nullptr, nullptr, error) !=
           nullptr;
}
