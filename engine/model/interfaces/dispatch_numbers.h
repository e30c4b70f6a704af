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
    X(COMANDA_PROVEEDOR_REMOTO, 50000)           /* a remote data provider's request */                             \
    /* the rows of the viewers' command tables (general, element and device) */                                     \
    X(COMANDA_AYUDAS_MAPA, 107)                  /* the map hints setting, toggled */                               \
    X(COMANDA_MAPAS_MEDIOS_TONOS, 117)           /* the halftone map drawing setting, toggled */                    \
    X(COMANDA_ACEPTADA_127, 127)                 /* accepted without effect */                                      \
    X(COMANDA_PANTALLA_ENCENDIDA, 141)           /* switch the display power on */                                  \
    X(COMANDA_GEOCODIFICA_DIRECCION, 148)        /* a routing map, then the address question */                     \
    X(COMANDA_BUSCA_CALLE, 149)                  /* a routing map, then the street question */                      \
    X(COMANDA_FOTOS_AMIGOS_3, 156)               /* the friends photo view, mode 3 */                               \
    X(COMANDA_REFRESCAR_BRILLO, 164)             /* "Command_Vistas_Refresh_Brightness": no effect on the device */ \
    X(COMANDA_DEVICE_170, 170)                   /* accepted by the device viewer without effect */                 \
    X(COMANDA_DEVICE_171, 171)                   /* accepted by the device viewer without effect */                 \
    X(COMANDA_DEVICE_172, 172)                   /* accepted by the device viewer without effect */                 \
    X(COMANDA_LISTA_FICHEROS_BALIZAS, 177)       /* the waypoint-file collection in a list */                       \
    X(COMANDA_LISTA_RUTAS, 178)                  /* the route collection in a list */                               \
    X(COMANDA_LISTA_TRACKS, 179)                 /* the track collection in a list */                               \
    X(COMANDA_ACELERACION_PAN, 181)              /* "Command_Vistas_Pan_Acceleration": no effect on the device */   \
    X(COMANDA_MIS_DESTINOS, 186)                 /* the fleet's my-destinations list */                             \
    X(COMANDA_BUSCA_PDI_NOMBRE, 189)             /* "Zoom_POIByName": a routing map, then the POI question */       \
    X(COMANDA_PARTIR_TRACK_MOVIL, 203)           /* split the current mobile's live track */                        \
    X(COMANDA_BORRAR_TRAMO_MOVIL, 204)           /* delete the last segment of the live track */                    \
    X(COMANDA_BALIZA_EN_MOVIL, 207)              /* a new waypoint at the current mobile's position */              \
    X(COMANDA_PARTIR_TRACK_MOVIL_PROPIEDADES, 208) /* split the live track, then its properties */                  \
    X(COMANDA_TRAMO_MOVIL_COLOR_NUEVO, 209)      /* a new live-track segment with a new colour */                   \
    X(COMANDA_TRAMO_MOVIL_MISMO_COLOR, 210)      /* a new live-track segment keeping the colour */                  \
    X(COMANDA_MARCA_EN_MOVIL, 215)               /* a waypoint named by the argument at the mobile */               \
    X(COMANDA_PUNTO_SIGUIENTE, 224)              /* navigation: skip to the next point */                           \
    X(COMANDA_PUNTO_ANTERIOR, 225)               /* navigation: back to the previous point */                       \
    X(COMANDA_IR_A_BALIZA, 227)                  /* the waypoint chooser of a go-to */                              \
    X(COMANDA_BALIZA_EN_GPS, 229)                /* a new waypoint at the GPS position, its properties shown */     \
    X(COMANDA_CONMUTA_MOVIL_PROPIO, 242)         /* the own mobile on or off */                                     \
    X(COMANDA_ENVIO_GPRS, 260)                   /* the GPRS sending setting, toggled */                            \
    X(COMANDA_DONDE_ESTOY_2, 267)                /* where am I (second entry) */                                    \
    X(COMANDA_GEOCODIFICA_DESTINO, 277)          /* geocode the navigation destination */                           \
    X(COMANDA_ENVIAR_SMS_285, 285)               /* "Enviarle un SMS": accepted without effect */                   \
    X(COMANDA_TRACKLOG_CONTINUAR, 293)           /* track log: resume after the question text */                    \
    X(COMANDA_CONMUTA_MOVILES, 295)              /* "Teleseguidor": the further mobiles on or off */                \
    X(COMANDA_ABRIR_BALIZAS, 301)                /* open waypoint files */                                          \
    X(COMANDA_PROPIEDADES_MAPA_ACTIVO, 304)      /* the active map's property page */                               \
    X(COMANDA_LISTA_CAPAS_313, 313)              /* the polyline-layer list */                                      \
    X(COMANDA_MAPA_AL_FONDO_PRIMERO, 333)        /* the first map of the map set to the back */                     \
    X(COMANDA_TRANSPARENCIA_MAPA, 335)           /* the transparency of the map under the view */                   \
    X(COMANDA_DATOS_DEMO, 338)                   /* the demonstration data list */                                  \
    X(COMANDA_PROPIEDADES_MAPAS, 340)            /* the map set's property page */                                  \
    X(COMANDA_LISTA_MAPAS, 342)                  /* the map set in a list (the reference point stored) */           \
    X(COMANDA_VACIAR_CACHE_RASTER, 348)          /* release the raster cell cache */                                \
    X(COMANDA_LISTA_CAPAS_350, 350)              /* the polyline-layer list (second entry) */                       \
    X(COMANDA_MAPA_ACTIVO, 355)                  /* make the element's map the active one */                        \
    X(COMANDA_MAPA_AL_FONDO, 357)                /* the element's map to the end of the list */                     \
    X(COMANDA_MAPA_AL_FRENTE, 358)               /* the element's map to the front of the list */                   \
    X(COMANDA_RECARGAR_MAPA, 368)                /* reload the element's map */                                     \
    X(COMANDA_IR_A_POLIGONO, 375)                /* "Goto this polygon": accepted without effect */                 \
    X(COMANDA_CAPAS_MAPA, 390)                   /* the map element's layer set in a list */                        \
    X(COMANDA_CACHE_RASTER_DISCO, 397)           /* "Delete Disk Raster Cache": the second raster cache */          \
    X(COMANDA_ABRIR_FICHERO_402, 402)            /* ask for a file to open (kind 4) */                              \
    X(COMANDA_BALIZA_A_RUTA, 456)                /* "Add this waypoint to the route" */                             \
    X(COMANDA_AVISO_PRUEBA, 553)                 /* the test message box */                                         \
    X(COMANDA_EXT2, 563)                         /* "Ext2": accepted without effect */                              \
    X(COMANDA_ABRIR_RELIEVES, 601)               /* open relief files */                                            \
    X(COMANDA_RELIEVE_605, 605)                  /* accepted without effect */                                      \
    X(COMANDA_RELIEVE_654, 654)                  /* accepted without effect */                                      \
    X(COMANDA_REINICIAR, 677)                    /* "Command_Archivo_Reboot": no effect on the device */            \
    X(COMANDA_DATOS_REMOTOS, 682)                /* the remote data in a list */                                    \
    X(COMANDA_ABRIR_TRACKS, 701)                 /* open track files */                                             \
    X(COMANDA_REPRODUCIR, 706)                   /* track replay: start */                                          \
    X(COMANDA_REPRODUCIR_PAUSA, 707)             /* track replay: pause or resume */                                \
    X(COMANDA_REPRODUCIR_A, 714)                 /* track replay: the second replay flag, toggled */                \
    X(COMANDA_REPRODUCIR_B, 715)                 /* track replay: the third replay flag, toggled */                 \
    X(COMANDA_REPRODUCIR_AVANZA, 716)            /* track replay: step forward */                                   \
    X(COMANDA_REPRODUCIR_RETROCEDE, 717)         /* track replay: step back */                                      \
    X(COMANDA_ENVIAR_A_PC, 757)                  /* "Send to Orvandal-PC" */                                        \
    X(COMANDA_COLOREAR_TRACK_2, 772)             /* colour the tracks by the field of the argument (second entry) */ \
    X(COMANDA_TRAMO_CON_ANTERIOR, 781)           /* track segment operation with the previous segment */            \
    X(COMANDA_TRAMO_CON_SIGUIENTE, 782)          /* track segment operation with the next segment */                \
    X(COMANDA_ABRIR_FICHERO_RUTAS, 801)          /* open route files (the file chooser) */                          \
    X(COMANDA_SIMULAR_CONDUCCION, 808)           /* "Simular Conduccion": no effect on the device */                \
    X(COMANDA_ENVIAR_BALIZAS, 1005)              /* send the waypoints to the receiver */                           \
    X(COMANDA_ENVIAR_RUTAS, 1006)                /* send the routes to the receiver */                              \
    X(COMANDA_IDENTIFICAR_GPS, 1010)             /* read and show the receiver's identification */                  \
    X(COMANDA_HORA_DE_GPS, 1012)                 /* set the clock from the receiver */                              \
    X(COMANDA_ENVIAR_TRACKS, 1014)               /* send the tracks to the receiver */                              \
    X(COMANDA_PROPIEDADES_1251, 1251)            /* the element's property page (fifth entry) */                    \
    X(COMANDA_DEMO_TODOTERRENO, 1511)            /* demonstration drive off road */                                 \
    X(COMANDA_CERRAR_PAGINAS, 1512)              /* ask the program to close its pages */                           \
    X(COMANDA_DEMO_CARRETERA, 1513)              /* demonstration drive on road */                                  \
    X(COMANDA_DEMO_TODOTERRENO_2, 1515)          /* "Command_Ayuda_Show_Demo": demonstration drive off road */      \
    X(COMANDA_MOSTRAR_TEXTO, 1516)               /* show the argument in a message box */                           \
    X(COMANDA_BORRAR_PUNTO_ACTUAL, 1609)         /* the element's step back at the current point */                 \
    X(COMANDA_ADJUNTAR_FICHERO, 2002)            /* pick a file and attach it to the element */                     \
    X(COMANDA_FOTOS_AMIGOS_1, 2354)              /* the friends photo view, mode 1 */                               \
    X(COMANDA_FOTOS_AMIGOS_2, 2356)              /* the friends photo view, mode 2 */                               \
    X(COMANDA_SILENCIO, 2420)                    /* mute, toggled */                                                \
    X(COMANDA_RECALCULAR_RUTA, 2426)             /* recalculate the route at the next fix */                        \
    X(COMANDA_PRUEBA_SONIDO_GENERAL, 2430)       /* test sound: the click */                                        \
    X(COMANDA_PRUEBA_SONIDO_VOZ, 2431)           /* test sound: a voice */                                          \
    X(COMANDA_PRUEBA_SONIDO_ALARMA, 2432)        /* test sound: an alarm */                                         \
    X(COMANDA_SILENCIO_2, 2436)                  /* mute, toggled (second entry) */                                 \
    X(COMANDA_MOVIL_SEGUNDO_GPS, 2444)           /* reset the second receiver's mobile and show it */               \
    X(COMANDA_PRUEBA_RED_VIARIA, 2461)           /* "RECARGA CELDAS": road-network timing test */                   \
    X(COMANDA_CAMPO_MENU_2467, 2467)             /* data-field menu: reset a trip accumulator */                    \
    X(COMANDA_IR_A_GEOCACHE, 2469)               /* the geocache chooser of a go-to */                              \
    X(COMANDA_MOSTRAR_CAMPO, 2472)               /* show a data field by name */                                    \
    X(COMANDA_CAMPOS_DESTINO, 2473)              /* the mobile's data-field list ("-2") */                          \
    X(COMANDA_SIMULACION_A_MOVIL, 2481)          /* the simulated mobile to the own mobile's position */            \
    X(COMANDA_VOLVER_AL_INICIO, 2487)            /* return to the start point */                                    \
    X(COMANDA_ENTRENAMIENTO_TIEMPO, 2489)        /* training by time */                                             \
    X(COMANDA_ENTRENAMIENTO_DISTANCIA, 2490)     /* training by distance */                                         \
    X(COMANDA_ENTRENAMIENTO_CALORIAS, 2491)      /* training by calories */                                         \
    X(COMANDA_ENTRENAMIENTO_CONTRA_TRACK, 2492)  /* training against a track */                                     \
    X(COMANDA_DEVICE_2509, 2509)                 /* accepted by the device viewer without effect */                 \
    X(COMANDA_IR_A_TRACK, 2513)                  /* training: go to a track */                                      \
    X(COMANDA_REPETIR_AVISO, 2514)               /* "Repeat": the next-point announcement again */                  \
    X(COMANDA_ENVIAR_SMS, 2520)                  /* "Command_MovingMap_Enviar_SMS": no effect on the device */      \
    X(COMANDA_PROPIEDADES_EN_PUNTERO, 2521)      /* the properties of the element at the pointer */                 \
    X(COMANDA_MARCA_CON_SONIDO, 2527)            /* mark the position as a waypoint with a sound note */            \
    X(COMANDA_EVENTOS_TMC_VISIBLES, 2539)        /* the traffic events setting, toggled */                          \
    X(COMANDA_GUARDAR_DEPURACION, 2543)          /* "SaveDebug": accepted without effect */                         \
    X(COMANDA_BORRAR_EVENTOS, 2544)              /* "Delete Events": accepted without effect */                     \
    X(COMANDA_ABRIR_FICHERO_59, 2614)            /* the file chooser of kind 59 */                                  \
    X(COMANDA_ACEPTADA_2622, 2622)               /* accepted without effect */                                      \
    X(COMANDA_ABRIR_EN_EDITOR, 2628)             /* "OpenInNotepad": accepted without effect */                     \
    X(COMANDA_LISTA_CLAVES, 2630)                /* "Command_Archivo_List_All_Keys": no effect on the device */     \
    X(COMANDA_QUITAR_DE_REMOTOS, 2635)           /* remove the element's file from the remote providers */          \
    X(COMANDA_SINCRONIZAR_NUBE, 2637)            /* "Command_Archivo_Sync_Dropbox": accepted without effect */      \
    X(COMANDA_COMPARTIR_FICHERO, 2639)           /* share the element's file (saved first) */                       \
    X(COMANDA_ACEPTADA_2813, 2813)               /* accepted without effect */                                      \
    X(COMANDA_EDITAR_INI_GPS, 3019)              /* "Command_Options_Edit_GPS_ini": accepted without effect */      \
    X(COMANDA_BUSCAR_ETIQUETA, 3066)             /* "Command_Options_Search_tag": accepted without effect */        \
    X(COMANDA_DEVICE_3220, 3220)                 /* accepted by the device viewer without effect */                 \
    X(COMANDA_ACEPTADA_3222, 3222)               /* accepted without effect */                                      \
    X(COMANDA_LUGARES_SOCIAL, 3305)              /* "Command_Facebook_Places": the social-network page command */   \
    X(COMANDA_CUENTA_PETICION, 50003)            /* a web account request with the argument */                      \
    X(COMANDA_CUENTA_PETICION_2, 50004)          /* a second web account request with the argument */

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
