// The command numbers that only the command switches and popup menus of the viewers and the program's
// executor rows use by number, named once: the second part of the commands' table of
// model/interfaces/system_numbers.h (which the field identifiers, and so nearly every file, include). No
// number here has a name there too; the table test reads both. Then the message codes of the external
// programming interface.
#pragma once

#include "model/interfaces/system_numbers.h"

// clang-format off
#define ORVAN_COMANDAS_DESPACHO(X)                                                                                    \
    X(COMANDA_NUEVA_BALIZA, 11)                  /* a new waypoint (the open page cancelled first) */               \
    X(COMANDA_NUEVA_BALIZA_AQUI, 12)             /* a new waypoint here (the main menu's row) */                    \
    X(COMANDA_ACERCAR, 101)                      /* zoom in */                                                      \
    X(COMANDA_ALEJAR, 102)                       /* zoom out */                                                     \
    X(COMANDA_HERRAMIENTA_ZOOM, 104)             /* the zoom rectangle tool */                                      \
    X(COMANDA_HERRAMIENTA_PAN, 105)              /* the pan tool */                                                 \
    X(COMANDA_VER_TODO, 106)                     /* fit the view to all data */                                     \
    X(COMANDA_MAPA_GENERAL, 111)                 /* the overview map */                                             \
    X(COMANDA_VISTA_3D_2, 112)                   /* the 3D view switch (second entry) */                            \
    X(COMANDA_BARRA_DATOS, 115)                  /* the data bar: the map page changes its view */                  \
    X(COMANDA_GIRAR_MAPA, 116)                   /* the map turned */                                               \
    X(COMANDA_ZOOM_200, 119)                     /* the map at 200 % */                                             \
    X(COMANDA_ZOOM_100, 120)                     /* the map at 100 % */                                             \
    X(COMANDA_ZOOM_50, 121)                      /* the map at 50 % */                                              \
    X(COMANDA_ZOOM_25, 122)                      /* the map at 25 % */                                              \
    X(COMANDA_ZOOM_75, 124)                      /* the map at 75 % */                                              \
    X(COMANDA_ARBOL_DATOS, 126)                  /* the data tree on the viewer */                                  \
    X(COMANDA_PANTALLA_COMPLETA, 128)            /* full screen or the window back */                               \
    X(COMANDA_MODO_NOCTURNO, 129)                /* the night view switch */                                        \
    X(COMANDA_CURSOR_TECLAS, 130)                /* the map cursor keys on or off */                                \
    X(COMANDA_CURSOR_ARRIBA, 132)                /* the map cursor, or the view, up */                              \
    X(COMANDA_CURSOR_ABAJO, 133)                 /* the map cursor, or the view, down */                            \
    X(COMANDA_CURSOR_IZQUIERDA, 134)             /* the map cursor, or the view, left */                            \
    X(COMANDA_CURSOR_DERECHA, 135)               /* the map cursor, or the view, right */                           \
    X(COMANDA_ATRAS, 136)                        /* back; the root page shows full screen */                        \
    X(COMANDA_CARPETA_MAPAS, 140)                /* the maps folder */                                              \
    X(COMANDA_HERRAMIENTA_GIRO, 142)             /* the rotation tool */                                            \
    X(COMANDA_PULSACION_LARGA, 143)              /* the long press: a repaint and the checks */                     \
    X(COMANDA_GIRA_IZQUIERDA, 145)               /* turn the heading left */                                        \
    X(COMANDA_GIRA_DERECHA, 146)                 /* turn the heading right */                                       \
    X(COMANDA_CURSOR_ARRIBA_IZQUIERDA, 158)      /* the map cursor, or the view, up and left */                     \
    X(COMANDA_CURSOR_ABAJO_IZQUIERDA, 159)       /* the map cursor, or the view, down and left */                   \
    X(COMANDA_CURSOR_ARRIBA_DERECHA, 160)        /* the map cursor, or the view, up and right */                    \
    X(COMANDA_CURSOR_ABAJO_DERECHA, 161)         /* the map cursor, or the view, down and right */                  \
    X(COMANDA_VISION_NOCTURNA_REAPLICA, 166)     /* the night view applied again */                                 \
    X(COMANDA_TIEMPO_METEOROLOGICO, 174)         /* the weather at the proximity centre */                          \
    X(COMANDA_BENCHMARK_PINTADO, 176)            /* the viewer's paint benchmark on or off */                       \
    X(COMANDA_CALIBRAR_PANTALLA, 183)            /* calibrate the touch screen, asking first */                     \
    X(COMANDA_GIRAR_PANTALLA, 184)               /* the display orientation */                                      \
    X(COMANDA_CASA_EN_MAPA, 185)                 /* the home place on its own map */                                \
    X(COMANDA_BRILLO_PANTALLA, 187)              /* the screen brightness options */                                \
    X(COMANDA_BUSCAR_3D, 190)                    /* search, in the 3D views only */                                 \
    X(COMANDA_PANORAMA_FUERA, 191)               /* the panorama out, in the 3D views only */                       \
    X(COMANDA_GIRAR_VISTA, 192)                  /* the view turned by the pointer (unless pointer mode 2) */       \
    X(COMANDA_PAGINA_DATOS, 193)                 /* the data page (polyvalent data) */                              \
    X(COMANDA_ESCALA_INTERFAZ, 194)              /* the user interface's scale */                                   \
    X(COMANDA_TECLADO_LETRAS, 197)               /* the keyboard's letter layout */                                 \
    X(COMANDA_AVISO_ROADBOOK, 198)               /* the road book alarm text with field 19 */                       \
    X(COMANDA_CONECTAR_GPS, 201)                 /* the moving map on or off (GPS connect) */                       \
    X(COMANDA_REGISTRO_TRACK, 202)               /* the moving map's track log on or off */                         \
    X(COMANDA_MARCAR_BALIZA, 205)                /* mark a waypoint (with its photo) */                             \
    X(COMANDA_MAPAS_AUTOMATICOS, 206)            /* automatic maps, preference 1 */                                 \
    X(COMANDA_ANILLO_VARIABLE, 211)              /* the variable ring on or off */                                  \
    X(COMANDA_ANILLO_FIJO, 212)                  /* the fixed ring on or off */                                     \
    X(COMANDA_VECTORES_VELOCIDAD, 213)           /* the speed and acceleration vectors on or off */                 \
    X(COMANDA_CERRAR_ULTIMO_TRAMO, 214)          /* close the live track's last leg */                              \
    X(COMANDA_CENTRAR_SIEMPRE, 216)              /* moving-map centring mode 3 */                                   \
    X(COMANDA_CENTRAR_ADELANTADO, 217)           /* moving-map centring mode 2 (ahead) */                           \
    X(COMANDA_NORTE_ARRIBA, 221)                 /* north up */                                                     \
    X(COMANDA_NAVEGACION, 223)                   /* the navigation entry (always checked) */                        \
    X(COMANDA_LINEA_ELASTICA, 226)               /* the elastic line on or off */                                   \
    X(COMANDA_IR_A_RUTA, 228)                    /* choose a route to navigate */                                   \
    X(COMANDA_MAPAS_AUTOMATICOS_2, 231)          /* automatic maps, preference 2 */                                 \
    X(COMANDA_LOG_NMEA, 233)                     /* NMEA logging on or off */                                       \
    X(COMANDA_CERRAR_AQUI_ULTIMO_TRAMO, 249)     /* close the live track's last leg here */                         \
    X(COMANDA_CANALES_BROADCAST, 258)            /* the position broadcast channels */                              \
    X(COMANDA_DONDE_ESTOY, 263)                  /* where am I (with an active fleet) */                            \
    X(COMANDA_AUTOZOOM, 270)                     /* the automatic zoom on or off */                                 \
    X(COMANDA_IR_A_CASA, 271)                    /* go home, or ask to set the home place */                        \
    X(COMANDA_BUSCAR_DIRECCION, 272)             /* the address search (routing map needed) */                      \
    X(COMANDA_PUNTO_EN_MAPA, 275)                /* map window state 19: a point on the map */                      \
    X(COMANDA_BUSCAR_DIRECCION_2, 278)           /* the address search, second entry */                             \
    X(COMANDA_RELIEVE, 308)                      /* the relief on or off */                                         \
    X(COMANDA_LISTA_CAPAS_POLILINEA, 312)        /* the polyline-layer list (a routing map first) */                \
    X(COMANDA_CUADRICULA_MAPA, 316)              /* the map grid (hidden) */                                        \
    X(COMANDA_ABRIR_MAPA_INDICE, 323)            /* open the index map */                                           \
    X(COMANDA_BUSCAR_MAPAS, 327)                 /* search for maps */                                              \
    X(COMANDA_RECUADROS_MAPAS, 329)              /* the map outlines on or off */                                   \
    X(COMANDA_MAPA_AUTOMATICO, 330)              /* the automatic map */                                            \
    X(COMANDA_TODOS_MAPAS_AQUI, 331)             /* all the maps here */                                            \
    X(COMANDA_RECUADROS_MAPAS_VISIBLE, 339)      /* shown while the map outlines are painted */                     \
    X(COMANDA_MOSTRAR_MAPAS_CONMUTA, 343)        /* all maps shown: toggle */                                       \
    X(COMANDA_MOSTRAR_MAPAS_SI, 344)             /* all maps shown: on */                                           \
    X(COMANDA_MOSTRAR_MAPAS_NO, 345)             /* all maps shown: off */                                          \
    X(COMANDA_MAPA_EN_PUNTO, 351)                /* the automatic map at the last tapped point */                   \
    X(COMANDA_PROPIEDADES_MAPA, 354)             /* the map's property page */                                      \
    X(COMANDA_INDICE_MAPAS, 359)                 /* the map index (a real map, nothing running) */                  \
    X(COMANDA_BUSQUEDA_MAPA, 365)                /* search in the map (a real map, nothing running) */              \
    X(COMANDA_MAPA_REAL_389, 389)                /* a map command (a real map, nothing running) */                  \
    X(COMANDA_OPCIONES_ELEMENTOS_MAPA, 401)      /* the options of the map's elements */                            \
    X(COMANDA_ARBOL_BALIZAS, 405)                /* the data tree on the waypoints */                               \
    X(COMANDA_ENVIAR_BALIZAS_GPS, 454)           /* send the waypoints to the receiver */                           \
    X(COMANDA_OPCIONES, 501)                     /* the options */                                                  \
    X(COMANDA_GUARDAR_FICHEROS, 502)             /* save files (and quit, or close) */                              \
    X(COMANDA_CERRAR_TODO, 503)                  /* close all files */                                              \
    X(COMANDA_ESPACIO_TRABAJO_504, 504)          /* a workspace command (the plan view with a list) */              \
    X(COMANDA_GUARDAR_ESPACIO_TRABAJO, 505)      /* save the workspace (the plan view with a list) */               \
    X(COMANDA_SALIR, 506)                        /* exit the program, asking first */                               \
    X(COMANDA_LOGIN, 545)                        /* the login page with the option text */                          \
    X(COMANDA_BLOQUEO, 547)                      /* the key lock's main command */                                  \
    X(COMANDA_CAPTURA_PANTALLA, 550)             /* a screenshot */                                                 \
    X(COMANDA_OPCIONES_AUDIO, 562)               /* the audio options */                                            \
    X(COMANDA_MINIMIZAR, 564)                    /* the window minimised */                                         \
    X(COMANDA_ARBOL_ABIERTOS, 578)               /* the data tree on the open elements */                           \
    X(COMANDA_RESETEAR_MENUS, 595)               /* reset the menus, asking first */                                \
    X(COMANDA_OPCIONES_BATERIA, 596)             /* the battery options */                                          \
    X(COMANDA_CARGAR_ELEMENTO, 597)              /* load the element */                                             \
    X(COMANDA_MENU_TRACKLOG, 600)                /* the track-log menu page */                                      \
    X(COMANDA_RESETEAR_MENUS_2, 612)             /* reset the menus, asking first (without the viewer) */           \
    X(COMANDA_PAGINA_CONTROL, 615)               /* the control or status page */                                   \
    X(COMANDA_CAPAS_RELIEVE, 658)                /* the relief layers */                                            \
    X(COMANDA_PERFIL_RELIEVE, 659)               /* the relief profile */                                           \
    X(COMANDA_AJUSTES_RELIEVE, 661)              /* the relief settings */                                          \
    X(COMANDA_BATERIA_BAJA, 671)                 /* the battery is low */                                           \
    X(COMANDA_DESENCHUFAR, 672)                  /* the external power can be unplugged */                          \
    X(COMANDA_BATERIA_AVISO, 673)                /* the battery warning */                                          \
    X(COMANDA_BATERIA_CARGADA, 674)              /* the battery is charged */                                       \
    X(COMANDA_SALIR_YA, 675)                     /* exit now */                                                     \
    X(COMANDA_AVISO_TEXTO, 680)                  /* a message box with the command's text */                        \
    X(COMANDA_REFRESCAR_ELEMENTO, 683)           /* refresh the element */                                          \
    X(COMANDA_ARBOL_TRACKS, 702)                 /* the data tree on the tracks */                                  \
    X(COMANDA_CERRAR_TODOS_TRACKS, 709)          /* close all tracks (with tracks open) */                          \
    X(COMANDA_MODO_TRAMOS, 732)                  /* the track leg mode the argument names */                        \
    X(COMANDA_ENVIAR_TRACK_GPS, 756)             /* send the track to the receiver */                               \
    X(COMANDA_ESTADISTICAS_VUELTA, 789)          /* the lap statistics */                                           \
    X(COMANDA_TRAMOS_790, 790)                   /* a leg command (leg mode 0 only) */                              \
    X(COMANDA_TRAMOS_791, 791)                   /* a leg command (leg mode 0 only) */                              \
    X(COMANDA_TRAMOS_792, 792)                   /* a leg command (leg mode 0 only) */                              \
    X(COMANDA_TRAMOS_793, 793)                   /* a leg command (leg mode 0 only) */                              \
    X(COMANDA_TRAMOS_797, 797)                   /* a leg command (leg mode 0 only) */                              \
    X(COMANDA_ARBOL_RUTAS, 802)                  /* the data tree on the routes */                                  \
    X(COMANDA_SIMULADOR_RUTA, 807)               /* the route simulator */                                          \
    X(COMANDA_NUEVA_RUTA, 809)                   /* a new empty route */                                            \
    X(COMANDA_ENVIAR_RUTA_GPS, 855)              /* send the route to the receiver */                               \
    X(COMANDA_ENVIAR_FECHA_GPS, 1009)            /* send the date to the GPS (prototype mode only) */               \
    X(COMANDA_CONECTAR_GPS_2, 1011)              /* the moving map on or off (device entry) */                      \
    X(COMANDA_AJUSTES_GPS, 1013)                 /* the GPS options */                                              \
    X(COMANDA_NUEVO_FAVORITO, 1101)              /* a new favourite at the cursor */                                \
    X(COMANDA_VISTA_ESTEREO, 1305)               /* the stereo view switch */                                       \
    X(COMANDA_SOMBREADO, 1306)                   /* the relief shading on or off */                                 \
    X(COMANDA_MODO_RENDER_3D, 1310)              /* the 3D render mode */                                           \
    X(COMANDA_PROPORCION_Z, 1315)                /* the 3D height proportion */                                     \
    X(COMANDA_ACERCAR_2, 1324)                   /* zoom in (second entry) */                                       \
    X(COMANDA_ALEJAR_2, 1325)                    /* zoom out (second entry) */                                      \
    X(COMANDA_GIRA_IZQUIERDA_2, 1326)            /* turn the heading left (second entry) */                         \
    X(COMANDA_GIRA_DERECHA_2, 1327)              /* turn the heading right (second entry) */                        \
    X(COMANDA_INCLINA_MENOS, 1336)               /* tilt the camera down */                                         \
    X(COMANDA_INCLINA_MAS, 1337)                 /* tilt the camera up */                                           \
    X(COMANDA_ALABEO_MAS, 1344)                  /* roll the camera one way */                                      \
    X(COMANDA_ALABEO_MENOS, 1345)                /* roll the camera the other way */                                \
    X(COMANDA_CAMARA_BAJA, 1357)                 /* the 3D camera down */                                           \
    X(COMANDA_CAMARA_SUBE, 1358)                 /* the 3D camera up */                                             \
    X(COMANDA_ESTADO_NORMAL, 1903)               /* map window state 0 */                                           \
    X(COMANDA_SELECCION_ZONA, 1904)              /* map window state 18: select by zone */                          \
    X(COMANDA_ARRASTRAR_OBJETOS, 1905)           /* map window state 21: dragging objects, toggled */               \
    X(COMANDA_ARBOL_FOTOS, 2302)                 /* the data tree on the photos */                                  \
    X(COMANDA_SIN_THREAD_ARRANQUE, 2425)         /* the stored start command back to none */                        \
    X(COMANDA_PRUEBA_CLICK, 2433)                /* the click sound played as a test */                             \
    X(COMANDA_VOLUMEN_MAS, 2434)                 /* volume up */                                                    \
    X(COMANDA_VOLUMEN_MENOS, 2435)               /* volume down */                                                  \
    X(COMANDA_FILTRO_ARBOL, 2437)                /* the data tree's filter */                                       \
    X(COMANDA_ARBOL_AUDIO, 2438)                 /* the data tree on the sounds */                                  \
    X(COMANDA_PROPIEDADES_CAMPO_356, 2443)       /* the property page of the object field 356 gives */              \
    X(COMANDA_MENU_HERRAMIENTAS, 2445)           /* the tools menu */                                               \
    X(COMANDA_CENTRAR_O_DATOS, 2447)             /* centre, or the data page */                                     \
    X(COMANDA_PERFILES, 2451)                    /* the user profiles (day and night rows) */                       \
    X(COMANDA_ARBOL_PERFILES, 2452)              /* the data tree on the user profiles */                           \
    X(COMANDA_PDI_POR_CATEGORIA, 2463)           /* points of interest by category */                               \
    X(COMANDA_ITINERARIO, 2465)                  /* the itinerary (routing map needed) */                           \
    X(COMANDA_NAVEGAR_OBJETIVO, 2480)            /* navigate to the argument's target */                            \
    X(COMANDA_MODO_EMERGENCIA, 2482)             /* the emergency mode: "0" writes 0, empty toggles */              \
    X(COMANDA_TRACKBACK, 2485)                   /* back along the recorded track */                                \
    X(COMANDA_TICK_TIEMPO_REAL, 2486)            /* the viewer's real-time tick */                                  \
    X(COMANDA_EVITAR_AUTOPISTAS, 2503)           /* avoid motorways (route parameter bit 0x1) */                    \
    X(COMANDA_EVITAR_PEAJES, 2504)               /* avoid tolls (route parameter bit 0x2) */                        \
    X(COMANDA_RUTA_CARRETERA, 2505)              /* road route (route parameter bit 0x10) */                        \
    X(COMANDA_PDI_POR_MAPA, 2508)                /* points of interest of a map (routing map needed) */             \
    X(COMANDA_PDI_POR_NOMBRE, 2528)              /* points of interest by name (routing map needed) */              \
    X(COMANDA_PARAR_REGISTRO_TRACK, 2529)        /* stop the track log (with an active fleet) */                    \
    X(COMANDA_VEHICULO_1_MODO_1, 2530)           /* vehicle type 1, routing mode 1 */                               \
    X(COMANDA_VEHICULO_2_MODO_1, 2531)           /* vehicle type 2, routing mode 1 */                               \
    X(COMANDA_VEHICULO_0_MODO_1, 2532)           /* vehicle type 0, routing mode 1 */                               \
    X(COMANDA_VEHICULO_1_MODO_0, 2533)           /* vehicle type 1, routing mode 0 */                               \
    X(COMANDA_VEHICULO_2_MODO_0, 2534)           /* vehicle type 2, routing mode 0 */                               \
    X(COMANDA_VEHICULO_0_MODO_0, 2535)           /* vehicle type 0, routing mode 0 */                               \
    X(COMANDA_BUSCAR_TRAFICO_AHORA, 2541)        /* search the traffic now */                                       \
    X(COMANDA_ZOOM_TRACK_GRABADO, 2551)          /* fit the view to the recorded track */                           \
    X(COMANDA_ZOOM_RUTA_PENDIENTE, 2552)         /* fit the view to the route still to go */                        \
    X(COMANDA_ZOOM_INICIO, 2553)                 /* fit the view to the start */                                    \
    X(COMANDA_ZOOM_FIN, 2554)                    /* fit the view to the end */                                      \
    X(COMANDA_DEBUG_TEXTO, 2603)                 /* the debug text input */                                         \
    X(COMANDA_ALMACENAMIENTO_CAMBIADO, 2611)     /* the storage card changed */                                     \
    X(COMANDA_COPIAR_RUTA_FICHERO, 2636)         /* copy the element's file path */                                 \
    X(COMANDA_MENU_NAVEGAR, 3001)                /* the navigate-to menu */                                         \
    X(COMANDA_MENU_PRINCIPAL, 3007)              /* the main menu */                                                \
    X(COMANDA_MENU_ACERCAR, 3014)                /* the zoom-to menu */                                             \
    X(COMANDA_BORRAR_RECIENTES, 3060)            /* clear the recent files and cities */                            \
    X(COMANDA_ANT_PLUS, 3061)                    /* shown with ANT+ sensors */                                      \
    X(COMANDA_CAMBIAR_VISTA_MAPA, 3068)          /* switch the map view */                                          \
    X(COMANDA_MOSTRAR_AMIGOS, 3203)              /* the friends (never checked) */                                  \
    X(COMANDA_ENVIAR_MENSAJE, 3208)              /* send the element a message; a failure's text shown once */      \
    X(COMANDA_TOKEN_PUSH, 3219)                  /* the push token of the device */                                 \
    X(COMANDA_NOTIFICACION_AMIGO, 3221)          /* a friend notification with the argument */                      \
    X(COMANDA_CAPTURA_AL_MURO, 3304)             /* a screenshot to the wall */                                     \
    X(COMANDA_ALERTA_DESCARGA, 4700)             /* the download alert */                                           \
    X(COMANDA_PAGINA_VOLUMEN, 4701)              /* the volume page */                                              \
    X(COMANDA_PAGINA_BRILLO, 4702)               /* the brightness page */                                          \
    X(COMANDA_PAGINA_TRANSPARENCIA, 4703)        /* the transparency page */                                        \
    /* the routing options, the navigation entries and the closing commands of the common viewer */                 \
    X(COMANDA_RUTA_MAS_RAPIDA, 2501)             /* the fastest route (algorithm 0) */                              \
    X(COMANDA_RUTA_MAS_CORTA, 2502)              /* the shortest route (algorithm 1) */                             \
    X(COMANDA_VEHICULO_0, 2506)                  /* vehicle type 0 */                                               \
    X(COMANDA_VEHICULO_3, 2507)                  /* vehicle type 3 */                                               \
    X(COMANDA_VEHICULO_1, 2510)                  /* vehicle type 1 */                                               \
    X(COMANDA_VEHICULO_2, 2511)                  /* vehicle type 2 */                                               \
    X(COMANDA_RUTA_RAPIDA_O_CORTA, 2536)         /* the fastest and the shortest route exchanged */                 \
    X(COMANDA_TRAFICO_EN_RUTA, 2538)             /* traffic used for routing on or off */                           \
    X(COMANDA_ROUTING_AUTOMATICO, 2542)          /* automatic routing on or off */                                  \
    X(COMANDA_ENTRENAMIENTO_LIBRE, 2488)         /* a free training with the argument */                            \
    X(COMANDA_NAVEGAR_A_PUNTO_PULSADO, 288)      /* navigate to the point under the last press */                   \
    X(COMANDA_NAVEGAR_A_POSICION_ACTUAL, 289)    /* navigate to the current mobile's position */                    \
    X(COMANDA_CERRAR_MAPA, 353)                  /* close the element's map or elevation layer */                   \
    X(COMANDA_CERRAR_MAPAS, 302)                 /* close all maps */                                               \
    X(COMANDA_CERRAR_LISTAS_BALIZAS, 414)        /* close all waypoint lists */                                     \
    X(COMANDA_CERRAR_RUTAS, 806)                 /* close all routes */                                             \
    /* the entries of the map's and the elements' popup menu */                                                     \
    X(COMANDA_SUBMENU_POPUP, 3063)               /* id of the popup menu's submenu */                               \
    X(COMANDA_BALIZA_EN_PUNTO_PULSADO, 450)      /* a new waypoint at the last tapped point */                      \
    X(COMANDA_RUTA_DESDE_PUNTO, 868)             /* a new route from the element's point */                         \
    X(COMANDA_PEDIR_TEXTO_ELEMENTO, 2214)        /* ask a text for the element */                                   \
    X(COMANDA_SEGUIR_MOVIL_ACTUAL, 155)          /* follow the current mobile again */                              \
    X(COMANDA_RECALCULAR_NAVEGACION, 805)        /* recalculate the navigated element's track */                    \
    /* the commands of the file, editing and profile handlers, the map index and the program's pages */             \
    X(COMANDA_LOGIN_CUENTA_WEB, 200)             /* the web account's login (the account entry's option) */         \
    X(COMANDA_EDITOR_PAGINAS_DATOS, 230)         /* the data pages' editor at the panel of the argument */          \
    X(COMANDA_PAGINA_SATELITES, 232)             /* the satellites page */                                          \
    X(COMANDA_PARAR_NAVEGACION, 235)             /* stop navigating and clear the target */                         \
    X(COMANDA_ABRIR_FICHERO_ELEMENTO, 361)       /* open the element's file (the map index's entry) */              \
    X(COMANDA_RECARGAR_MAPAS, 364)               /* reload the view's maps and the map set's lists */               \
    X(COMANDA_GUARDAR_ELEMENTO_PROXIMIDAD, 374)  /* save the element (the proximity entry) */                       \
    X(COMANDA_RECARGAR_MAPAS_VISTA, 395)         /* reload the view's maps */                                       \
    X(COMANDA_ORDENAR_LISTA, 409)                /* sort the element's list by the field of the argument */         \
    X(COMANDA_ALTITUDES_BALIZAS, 412)            /* the current waypoint list's altitudes from the relief */        \
    X(COMANDA_FICHERO_RECIENTE, 510)             /* the first recent file; the Nth is this plus N */                \
    X(COMANDA_ABRIR_FICHERO, 554)                /* open the file of the argument, or ask for one */                \
    X(COMANDA_RELIEVE_TODO, 652)                 /* the relief painted over the whole map on or off */              \
    X(COMANDA_VERIFICAR_ALMACENAMIENTO, 676)     /* check the mass-storage link (not logged) */                     \
    X(COMANDA_CERRAR_RELIEVE, 650)               /* close the element's relief layer */                             \
    X(COMANDA_PROPIEDADES_RELIEVE, 653)          /* the relief's property page */                                   \
    X(COMANDA_INFORME_ESTADO, 681)               /* create the status report */                                     \
    X(COMANDA_DESCARGAR_RADARES, 684)            /* download the speed-camera data again */                         \
    X(COMANDA_BORRAR_PERFIL, 685)                /* delete the activity profile of the argument */                  \
    X(COMANDA_COPIAR_PERFIL, 686)                /* copy an activity profile */                                     \
    X(COMANDA_REINICIAR_PERFIL, 687)             /* the active profile again from its template */                   \
    X(COMANDA_CREAR_PERFIL, 688)                 /* create a profile (a copy of the argument's) */                  \
    X(COMANDA_PARAR_REPRODUCCION, 708)           /* stop the track replay */                                        \
    X(COMANDA_GUARDAR_ESPACIO_TRABAJO_COMO, 902) /* save the workspace under an asked name */                       \
    X(COMANDA_RECIBIR_TRACKS, 1001)              /* receive the tracks from the receiver */                         \
    X(COMANDA_RECIBIR_BALIZAS, 1002)             /* receive the waypoints from the receiver */                      \
    X(COMANDA_RECIBIR_RUTAS, 1003)               /* receive the routes from the receiver */                         \
    X(COMANDA_IDIOMA, 1514)                      /* the language choice */                                          \
    X(COMANDA_PEGAR, 1908)                       /* paste the clipboard into the text box */                        \
    X(COMANDA_AVISO_APLICACION, 2359)            /* a text the program acts on (profiles) */                        \
    X(COMANDA_RECALCULAR_SI_OPCIONES, 2462)      /* recalculate when the routing options changed */                 \
    X(COMANDA_RECENTRAR_GPS, 2512)               /* centre the moving map on the GPS again */                       \
    X(COMANDA_GESTOR_FAVORITOS, 2519)            /* the favourites manager */                                       \
    X(COMANDA_EVENTOS_TMC, 2522)                 /* the traffic events page */                                      \
    X(COMANDA_PARAR_TIEMPO_REAL, 2613)           /* stop the live processing (save and close) */                    \
    X(COMANDA_ALTITUDES_TRACK, 2624)             /* the track's altitudes from the relief */                        \
    X(COMANDA_VACIAR_TESELAS, 2816)              /* empty the element's map tile list */                            \
    X(COMANDA_SUBMENU_SALIDA, 3006)              /* the submenu after which 2462 runs */                            \
    X(COMANDA_ZOOM_PERFIL_4, 3505)               /* profile graph zoom mode 4 */                                    \
    X(COMANDA_ZOOM_PERFIL_5, 3506)               /* profile graph zoom mode 5 */                                    \
    X(COMANDA_MENU_OPCIONES_RADARES, 3059)       /* the options menu of the speed-camera page */                    \
    X(COMANDA_MENU_UNICO, 4600)                  /* the only command of a menu asked with switch 0x1000 */          \
    X(COMANDA_PROVEEDOR_REMOTO, 50000)           /* a remote data provider's request */

// The message codes of the external programming interface (another program of the same user drives the
// navigator): the ones the device viewer acts on itself and the ones its API executor runs. Codes whose
// action has no description are named by their number.
#define ORVAN_CODIGOS_API(X)                                                                                          \
    X(API_ACEPTA_NMEA, 2)                        /* NMEA input accepted from now on */                              \
    X(API_NMEA, 3)                               /* one NMEA sentence, read whatever the flag says */               \
    X(API_ABRIR_FICHERO, 6)                      /* open the file of the text */                                    \
    X(API_COMANDA, 8)                            /* "number[,text]": that command to the program */                 \
    X(API_CODIGO_12, 12)                                                                                            \
    X(API_CODIGO_13, 13)                                                                                            \
    X(API_CENTRAR_VISTA, 14)                     /* longitude, latitude, scale: the view centred */                 \
    X(API_PAQUETE, 15)                           /* a data packet with its letter command */                        \
    X(API_CODIGO_16, 16)                                                                                            \
    X(API_NAVEGAR_A_LUGAR, 17)                   /* longitude, latitude[,,,name]: navigate there */                 \
    X(API_CODIGO_18, 18)                                                                                            \
    X(API_NAVEGAR_A_DIRECCION, 19)               /* place parameters: navigate to the place */                      \
    X(API_CENTRAR_EN_DIRECCION, 20)              /* place parameters: the view centred on the place */              \
    X(API_SALIR, 25)                             /* quit, asking about unsaved files first */                       \
    X(API_AJUSTE_RUTA, 26)                       /* section, key, value: a route setting */                         \
    X(API_NAVEGAR_FICHERO, 28)                   /* the file's track or route navigated */                          \
    X(API_CODIGO_29, 29)                                                                                            \
    X(API_QUITAR_FICHERO, 30)                    /* the loaded element of the file removed */
// clang-format on

enum TComandasDespacho : int32_t { ORVAN_COMANDAS_DESPACHO(ORVAN_NUMERO_ENUM) };

inline constexpr TNumeroNombrado kNombresComandasDespacho[] = {ORVAN_COMANDAS_DESPACHO(ORVAN_NUMERO_TABLA)};

enum TCodigosApi : uint32_t { ORVAN_CODIGOS_API(ORVAN_NUMERO_ENUM) };

inline constexpr TNumeroNombrado kNombresCodigosApi[] = {ORVAN_CODIGOS_API(ORVAN_NUMERO_TABLA)};
