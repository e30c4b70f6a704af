// The system's shared numbers, each named once: the command numbers of TComandasOrvandal that the engine's
// menus, command states and handlers use, the switches of an element's context menu, the button sets and
// answers of the message boxes (the system's bits and the program's own), the program's own window messages
// and the kinds of the special option fields. Menus, viewers, the facade and the application include it; each
// kind is one table below (name, number), which the enumeration and the table test both read.
#pragma once

#include <cstdint>

// A named number of one of the tables, for the table test and for log texts.
struct TNumeroNombrado {
    const char* nombre;
    int64_t valor;
};

// ---- Commands (TComandasOrvandal) ----
// Only the numbers the engine's code asks for by name; the catalogue of names and icons holds them all.
// clang-format off
#define ORVAN_COMANDAS(X)                                                                                             \
    X(COMANDA_SEPARADOR, 10)                     /* the separator of menus and tool bars */                         \
    X(COMANDA_MOSTRAR_ELEMENTO, 123)             /* fit the view to the element */                                  \
    X(COMANDA_ABRIR_ADJUNTO, 150)                /* play the attachments of the point or waypoint */                \
    X(COMANDA_PROPIEDADES, 151)                  /* the element's property page */                                  \
    X(COMANDA_CACHE_TESELAS_TRACK, 153)          /* cache the remote map tiles along the track */                   \
    X(COMANDA_SEGUIR_ELEMENTO, 154)              /* follow or centre on the element */                              \
    X(COMANDA_CENTRAR, 157)                      /* fit the view to the element (the centring entry) */             \
    X(COMANDA_VISTA_3D, 269)                     /* the 3D view switch; its pressed image follows the mode */     \
    X(COMANDA_TESELAS_MAPA, 396)                 /* show a map's tile files */                                      \
    X(COMANDA_CERRAR_LISTA_BALIZAS, 403)         /* close the element's waypoint list */                            \
    X(COMANDA_GUARDAR_BALIZAS, 406)              /* save the element or its waypoint list */                        \
    X(COMANDA_GUARDAR_BALIZAS_COMO, 407)         /* save the waypoint list as */                                    \
    X(COMANDA_BALIZA_POR_DIRECCION, 408)         /* a new waypoint of the element's list from an address */         \
    X(COMANDA_NUEVA_LISTA_BALIZAS, 413)          /* ask for the name of a new waypoint list */                      \
    X(COMANDA_LISTA_BALIZAS_ACTUAL, 418)         /* make the element's waypoint list the current one */             \
    X(COMANDA_PROPIEDADES_BALIZA, 451)           /* the waypoint's property page */                                 \
    X(COMANDA_BORRAR_BALIZA, 452)                /* delete the waypoint, asking first */                            \
    X(COMANDA_NAVEGAR_A_BALIZA, 453)             /* navigate to the waypoint */                                     \
    X(COMANDA_EDITAR_PUNTOS_BALIZA, 461)         /* select the element for point editing */                         \
    X(COMANDA_FICHEROS_RECIENTES, 509)           /* the recent files submenu */                                     \
    X(COMANDA_BLOQUEO_TECLAS, 548)               /* the key lock; also what a tap on the locked screen runs */      \
    X(COMANDA_BLOQUEO_PANTALLA_APAGADA, 549)     /* key lock with the screen switched off */                        \
    X(COMANDA_BLOQUEO_TECLAS_PANTALLA, 551)      /* key lock with the screen on, or its release */                  \
    X(COMANDA_CONMUTA_AJUSTE, 566)               /* toggle the setting named by the argument */                     \
    X(COMANDA_ESTADO_UIENGINE, 577)              /* the UI engine's status page */                                  \
    X(COMANDA_ENVIAR_CORREO, 580)                /* mail the element's file */                                      \
    X(COMANDA_GUARDAR_ELEMENTO, 581)             /* save the element */                                             \
    X(COMANDA_GUARDAR_ELEMENTO_COMO, 582)        /* save the element as */                                          \
    X(COMANDA_ABRIR_ENLACE, 583)                 /* open the file the waypoint links */                             \
    X(COMANDA_BORRAR_FICHERO, 598)               /* delete the element's file from the disk */                      \
    X(COMANDA_RENOMBRAR, 599)                    /* rename the element's file */                                    \
    X(COMANDA_COLOREAR_TRACK, 711)               /* colour the track by the field of the argument */                \
    X(COMANDA_CERRAR_TRACK, 750)                 /* close the element's track */                                    \
    X(COMANDA_PROPIEDADES_TRACK, 751)            /* the track's property page */                                    \
    X(COMANDA_GUARDAR_TRACK, 752)                /* save the element's track */                                     \
    X(COMANDA_GUARDAR_TRACK_COMO, 753)           /* save the element's track as */                                  \
    X(COMANDA_TRACK_A_RUTA, 754)                 /* make a route of the track */                                    \
    X(COMANDA_MOSTRAR_EN_LISTA, 755)             /* show the track in its list */                                   \
    X(COMANDA_REPRODUCIR_TRACK, 758)             /* replay the track from its first point */                        \
    X(COMANDA_PERFIL_TRACK, 760)                 /* the track's profile */                                          \
    X(COMANDA_REPRODUCIR_TRACK_DESDE_PUNTO, 761) /* replay the track from the current point */                      \
    X(COMANDA_EDITAR_TRACK, 762)                 /* edit the track's points */                                      \
    /* the live position's commands: a mobile's menu and its alarms (engine/gps/live) */                            \
    X(COMANDA_CENTRAR_MOVIL, 247)                /* centre the view on the mobile */                                \
    X(COMANDA_MOVIL_ACTUAL, 280)                 /* make the mobile the current one */                              \
    X(COMANDA_ELIMINAR_MOVIL, 281)               /* remove the mobile */                                            \
    X(COMANDA_SEGUIR_MOVIL, 282)                 /* follow the mobile */                                            \
    X(COMANDA_MENSAJE_MOVIL, 286)                /* send the mobile a message */                                    \
    X(COMANDA_LLEGADA_SIMULACION, 2449)          /* the simulation mobile reached its destination */                \
    X(COMANDA_FIN_VUELTA, 2550)                  /* a lap of the training ended */                                  \
    X(COMANDA_TRAMO_TRACK, 767)                  /* track segment operation at the current point */                 \
    X(COMANDA_PARTIR_TRACK, 768)                 /* split the track at the current point */                         \
    X(COMANDA_BORRAR_TRAMO, 769)                 /* delete the segment at the current point */                      \
    X(COMANDA_PUBLICAR, 780)                     /* publish the element to the web provider of the argument */      \
    X(COMANDA_CERRAR_OTROS_TRACKS, 786)          /* close every track but the element's */                          \
    X(COMANDA_VUELTAS_TRACK, 787)                /* the list of the track's laps */                                 \
    X(COMANDA_GUARDAR_TRAMO, 788)                /* save the segment as a new track */                              \
    X(COMANDA_UNIR_TRAMO_ANTERIOR, 795)          /* join the leg with the previous one */                           \
    X(COMANDA_UNIR_TRAMO_SIGUIENTE, 796)         /* join the leg with the next one */                               \
    X(COMANDA_ABRIR_RUTAS, 803)                  /* open route files */                                             \
    X(COMANDA_EDITAR_PUNTOS_RUTA, 850)           /* select the route for point editing */                           \
    X(COMANDA_PROPIEDADES_RUTA, 851)             /* the route's property page */                                    \
    X(COMANDA_CERRAR_RUTA, 852)                  /* close the route */                                              \
    X(COMANDA_NAVEGAR_RUTA, 853)                 /* navigate along the element's route or track */                  \
    X(COMANDA_INVERTIR_RUTA, 854)                /* reverse the route */                                            \
    X(COMANDA_INSERTAR_PUNTO_RUTA, 856)          /* insert a route point here */                                    \
    X(COMANDA_GUARDAR_RUTA, 860)                 /* save the route */                                               \
    X(COMANDA_SELECCIONAR_PUNTO_RUTA, 861)       /* select the route point the viewer points at */                  \
    X(COMANDA_PERFIL_RUTA, 865)                  /* the route's profile */                                          \
    X(COMANDA_GUARDAR_RUTA_COMO, 866)            /* save the route as */                                            \
    X(COMANDA_RUTA_DEL_ELEMENTO, 870)            /* a route through the element */                                  \
    X(COMANDA_ABRIR_CAPAS, 901)                  /* open layer files */                                             \
    X(COMANDA_RESULTADOS_BUSQUEDA, 903)          /* select the first search result */                               \
    X(COMANDA_CERRAR_CAPAS, 904)                 /* close every layer */                                            \
    X(COMANDA_INFO_PUERTO_GPS, 1025)             /* show the GPS port information */                                \
    X(COMANDA_COPIAR_TEXTO, 1906)                /* copy the element's text */                                      \
    X(COMANDA_PEGAR_TEXTO, 1907)                 /* paste into the element's text */                                \
    X(COMANDA_ABRIR_ADJUNTO_ELEMENTO, 2000)      /* play the attachment, or open the file element */                \
    X(COMANDA_QUITAR_DE_VISTA, 2001)             /* remove the element from the view */                             \
    X(COMANDA_LISTA_ADJUNTOS, 2003)              /* the attachment list as a property page */                       \
    X(COMANDA_RELLENAR_ALTITUDES, 2202)          /* fill the track's altitudes */                                   \
    X(COMANDA_RECORTAR_EXTREMOS, 2206)           /* trim the track's ends */                                        \
    X(COMANDA_REDUCIR_PUNTOS, 2207)              /* reduce the track's points */                                    \
    X(COMANDA_DAR_TIEMPOS, 2208)                 /* give the track times from a speed */                            \
    X(COMANDA_LIMPIAR_TRACK, 2209)               /* clean the track */                                              \
    X(COMANDA_INVERTIR_TRACK, 2215)              /* reverse the track */                                            \
    X(COMANDA_FOTO_NUEVA, 2301)                  /* photos: new photo */                                            \
    X(COMANDA_FOTO_CAMARA, 2305)                 /* photos: the camera */                                           \
    X(COMANDA_FOTO_GALERIA, 2306)                /* photos: the gallery */                                          \
    X(COMANDA_VER_FOTO, 2350)                    /* show a photo element */                                         \
    X(COMANDA_PAGINA_APAGADO, 2439)              /* the power key's shutdown page */                                \
    X(COMANDA_OBJETIVO_ALCANZADO, 2442)          /* training goal reached (run by the goal alarm) */                \
    X(COMANDA_SUBIR_EN_LISTA, 2601)              /* move the element one place up */                                \
    X(COMANDA_BAJAR_EN_LISTA, 2602)              /* move the element one place down */                              \
    X(COMANDA_CERRAR_ELEMENTO, 2604)             /* close the element */                                            \
    X(COMANDA_MOSTRAR_EN_EXPLORADOR, 2609)       /* show the element's file in the file explorer */                 \
    X(COMANDA_BORRAR_ELEMENTO, 2617)             /* delete the element, asking first */                             \
    X(COMANDA_SUBIR_A_NUBE, 2619)                /* upload the element's file to the cloud folder */                \
    X(COMANDA_VACIAR_ELEMENTO, 2621)             /* empty the element, keeping its file name */                     \
    X(COMANDA_AMIGOS_ELEMENTO, 2626)             /* friends request for the element */                              \
    X(COMANDA_COMPARTIR_CON_AMIGOS, 2631)        /* share the element's file with friends */                        \
    X(COMANDA_TEXTO_ELEMENTO, 2634)              /* the element's own text operation */                             \
    X(COMANDA_DEBUG, 3015)                       /* the prototype "Debug" submenu */                              \
    X(COMANDA_ABRIR_DIRECCION, 3027)             /* shell-open the argument */                                      \
    X(COMANDA_SUBMENU_ARCHIVO, 3062)             /* id of the file submenu */                                       \
    X(COMANDA_SUBMENU_EDICION, 3065)             /* id of the edit submenu */                                       \
    X(COMANDA_CERRAR_SESION, 3067)               /* log out of the service of the argument */                       \
    X(COMANDA_AMIGO_NUEVO, 3201)                 /* add a friend */                                                 \
    X(COMANDA_AMIGOS_TELEFONO, 3202)             /* ask for the own phone */                                        \
    X(COMANDA_LISTA_AMIGOS, 3204)                /* the friends list ("0...": switch the service on) */             \
    X(COMANDA_AMIGO_QUITAR, 3205)                /* remove the friend */                                            \
    X(COMANDA_AMIGOS_PROPIEDADES, 3206)          /* the friends service's property page */                          \
    X(COMANDA_AMIGO_MENSAJE, 3207)               /* send the friend a message */                                    \
    X(COMANDA_AMIGOS_BAJA, 3209)                 /* unregister from the friends service */                          \
    X(COMANDA_AMIGO_CHAT, 3211)                  /* the chat with the friend */                                     \
    X(COMANDA_MENSAJE_SERVICIO, 3212)            /* send the service a message */                                   \
    X(COMANDA_AMIGOS_DESCONECTAR, 3214)          /* disconnect from the friends service */                          \
    X(COMANDA_DESCARGAR_ADJUNTO, 3216)           /* download the message's attachment */                            \
    X(COMANDA_VER_FOTO_AMIGO, 3217)              /* show the friend's picture */                                    \
    X(COMANDA_BORRAR_MENSAJES, 3218)             /* "delete_all_Messages" */                                        \
    X(COMANDA_NAVEGAR_A_AMIGO, 3223)             /* navigate to the friend's position */                            \
    X(COMANDA_REENVIAR_MENSAJE, 3224)            /* send a failed message again */                                  \
    X(COMANDA_BORRAR_MENSAJE, 3227)              /* "Delete_Msg" */                                                 \
    X(COMANDA_CREAR_GRUPO, 3228)                 /* "Create_Group" */                                               \
    X(COMANDA_LIQUIDAR, 3229)                    /* "Liquidar": settle the expenses */                              \
    X(COMANDA_CANCELAR_GASTO, 3230)              /* "Cancelar_Gasto" */                                             \
    X(COMANDA_ACTIVIDAD_AMIGOS, 3235)            /* "Activdad": the friends' activity */                            \
    X(COMANDA_PAGINA_FACEBOOK, 3301)             /* the "Facebook" page */                                          \
    X(COMANDA_LOGIN_FACEBOOK, 3302)              /* log in with "Facebook" */                                       \
    X(COMANDA_LOGIN_FACEBOOK_2, 3303)            /* log in with "Facebook" (second entry) */                        \
    X(COMANDA_CITA, 3210)                        /* appointment with a friend */                                    \
    X(COMANDA_FOTO_GENERAL, 3215)                /* image picker, from anywhere */                                  \
    X(COMANDA_NUEVO_GASTO, 3225)                 /* "Anyadir Gasto" */                                              \
    X(COMANDA_LISTA_GASTOS, 3226)                /* "Lista de Gastos" */                                            \
    X(COMANDA_MODIFICAR_GASTO, 3231)             /* "Modificar_Gasto" */                                            \
    X(COMANDA_AMIGOS_SIN_ACCION, 3232)           /* a friends element command that does nothing */                  \
    X(COMANDA_AMIGOS_SIN_ACCION_2, 3233)         /* a second one */                                                 \
    X(COMANDA_FOTO_GASTO, 3234)                  /* image picker for the expense photo */                           \
    X(COMANDA_HW_BATERIA, 167)                   /* apply the battery pack setting (hardware start) */              \
    X(COMANDA_HW_RETROILUMINACION, 168)          /* apply the backlight time-out (hardware start) */                \
    X(COMANDA_APLICAR_TEMA, 169)                 /* apply the colour theme again (skin reload) */                   \
    X(COMANDA_CAMBIA_IDIOMA, 1517)               /* switch to the language numbered by the text */                  \
    X(COMANDA_CAMPO_ALARMA, 234)                 /* the field's alarm page (argument: the field id) */              \
    X(COMANDA_CAMPO_RESET, 238)                  /* data-field menu: reset the counter */                           \
    X(COMANDA_CAMPO_RESET_TOTAL1, 239)           /* data-field menu: reset total counter 1 */                       \
    X(COMANDA_CAMPO_MENU_240, 240)               /* data-field menu: the entry after the separator */               \
    X(COMANDA_CAMPO_MENU_245, 245)               /* data-field menu of field 71 */                                  \
    X(COMANDA_CAMPO_MENU_246, 246)               /* data-field menu of field 72 */                                  \
    X(COMANDA_CAMPO_MENU_251, 251)               /* data-field menu of field 357 */                                 \
    X(COMANDA_TRACKLOG_GRABAR, 290)              /* track log: record (also in the menu of field 346) */            \
    X(COMANDA_TRACKLOG_PARAR, 291)               /* track log: stop (also in the menu of field 346) */              \
    X(COMANDA_TRACKLOG_PAUSAR, 292)              /* track log: pause, or resume when paused (menu of field 346) */  \
    X(COMANDA_CAMPO_AJUSTE, 561)                 /* data-field menu: the setting named by the argument */           \
    X(COMANDA_CAMPO_CAMBIAR, 2464)               /* data-field menu: its first entry */                             \
    X(COMANDA_CAMPO_MENU_2456, 2456)             /* data-field menu of field 186 */                                 \
    X(COMANDA_CAMPO_MENU_2466, 2466)             /* data-field menu: the entry after the field's own */             \
    X(COMANDA_CAMPO_MENU_2471, 2471)             /* data-field menu of field 306 */                                 \
    X(COMANDA_CAMPO_MENU_2474, 2474)             /* data-field menu of field 83 */                                  \
    X(COMANDA_CAMPO_MENU_2475, 2475)             /* data-field menu of field 85 */                                  \
    X(COMANDA_CAMPO_RESET_TOTAL2, 2515)          /* data-field menu: reset total counter 2 */                       \
    X(COMANDA_CAMPO_DISTANCIA, 2516)             /* data-field menu: enter the counter's distance */                \
    X(COMANDA_CAMPO_DISTANCIA_TOTAL1, 2517)      /* data-field menu: enter total counter 1 */                       \
    X(COMANDA_CAMPO_DISTANCIA_TOTAL2, 2518)      /* data-field menu: enter total counter 2 */                       \
    X(COMANDA_CAMPO_MENU_2525, 2525)             /* data-field menu of field 342 */                                 \
    X(COMANDA_CAMPO_MENU_2526, 2526)             /* data-field menu of field 344 */                                 \
    X(COMANDA_CAMPO_MENU_2537, 2537)             /* data-field menu of field 346 */                                 \
    X(COMANDA_CAMPO_MENU_2545, 2545)             /* data-field menu of field 124 */                                 \
    X(COMANDA_CAMPO_MENU_2546, 2546)             /* data-field menu of field 325 */                                 \
    X(COMANDA_CAMPO_MENU_2547, 2547)             /* data-field menu of field 326 */                                 \
    X(COMANDA_CAMPO_MENU_2548, 2548)             /* data-field menu of field 327 */                                 \
    X(COMANDA_CAMPO_MENU_2549, 2549)             /* data-field menu of field 328 */                                 \
    X(COMANDA_ZOOM_PERFIL_XY, 3500)              /* profile graph zoom, both axes */                                \
    X(COMANDA_ZOOM_PERFIL_X, 3501)               /* profile graph zoom, horizontal */                               \
    X(COMANDA_ZOOM_PERFIL_Y, 3502)               /* profile graph zoom, vertical */                                 \
    X(COMANDA_ZOOM_PERFIL_TOTAL, 3504)           /* profile graph: the whole graph */

// ---- Switches of an element's context menu (EFlagsContextMenuElemGPS) ----
// Who asks sets them; each element reads them in its own order (the first switch set decides).
#define ORVAN_FLAGS_MENU(X)                                                                                           \
    X(MENU_EN_LISTA, 0x02)          /* asked by a list page or the data tree: list entries, sort submenu */        \
    X(MENU_SIN_ENVIAR, 0x04)        /* no sending and no map entry */                                              \
    X(MENU_FICHERO, 0x08)           /* the short entry of a file; collections add nothing */                       \
    X(MENU_NINGUNO, 0x10)           /* the device viewer's popup: no entries at all */                             \
    X(MENU_REDUCIDO, 0x40)          /* the short menu of lists: fewer commands */                                  \
    X(MENU_MINIMO, 0x80)            /* navigation and showing only */                                              \
    X(MENU_SIN_COMANDAS, 0x100)     /* the element adds no commands; the viewer's popup is restricted */           \
    X(MENU_PROPIEDADES_CENTRAR, 0x200) /* properties, showing in the list and centring */                          \
    X(MENU_SOLO_PROPIEDADES, 0x400) /* the properties entry only */                                                \
    X(MENU_CENTRADO, 0x800)         /* the map's tool menu: the element is centred already (no "show in list"), */ \
                                    /* the viewer's popup is the short one, the device's the graph zoom entries */ \
    X(MENU_UNICO, 0x1000)           /* the device viewer's popup: its one entry 4600 */

// ---- Message boxes: button sets and icons (combined with |), and the answers ----
#define ORVAN_BOTONES_MENSAJE(X)                                                                                       \
    X(MENSAJE_SIMPLE, 0)             /* one OK button */                                                               \
    X(MENSAJE_OK_CANCELAR, 1)        /* OK and cancel */                                                               \
    X(MENSAJE_SI_NO_CANCELAR, 3)     /* yes, no and cancel */                                                          \
    X(MENSAJE_SI_NO, 4)              /* yes and no */                                                                  \
    X(MENSAJE_ERROR, 16)             /* the error icon */                                                              \
    X(MENSAJE_PREGUNTA, 32)          /* the question icon */                                                           \
    X(MENSAJE_INFORMACION, 64)       /* the information icon */                                                        \
    X(MENSAJE_MODAL_SISTEMA, 4096)   /* above every window; the program pushes it (CAJA_EMPUJADA) */                   \
    X(MENSAJE_SIN_CAJA, 0x40000000)  /* no box and nothing logged: the data set answers 1 at once */                   \
    X(MENSAJE_MASCARA_BOTONES, 0x0F) /* the bits of the button set */                                                  \
    /* the button sets with their icons, as the boxes ask for them */                                                  \
    X(MENSAJE_ERROR_OK_CANCELAR, MENSAJE_OK_CANCELAR | MENSAJE_ERROR)            /* 17 */                              \
    X(MENSAJE_ERROR_SI_NO, MENSAJE_SI_NO | MENSAJE_ERROR)                        /* 20 */                              \
    X(MENSAJE_PREGUNTA_SI_NO_CANCELAR, MENSAJE_SI_NO_CANCELAR | MENSAJE_PREGUNTA) /* 35 */                             \
    X(MENSAJE_PREGUNTA_SI_NO, MENSAJE_SI_NO | MENSAJE_PREGUNTA)                  /* 36 */                              \
    X(MENSAJE_AVISO_SISTEMA, MENSAJE_MODAL_SISTEMA | MENSAJE_ERROR)              /* 4112: an error notice in front */  \
    X(MENSAJE_PREGUNTA_SI_NO_CANCELAR_SISTEMA, MENSAJE_PREGUNTA_SI_NO_CANCELAR | MENSAJE_MODAL_SISTEMA) /*4131*/       \
    X(MENSAJE_INFORMACION_SISTEMA, MENSAJE_MODAL_SISTEMA | MENSAJE_INFORMACION)  /* 4160 */
// The program's own boxes (TSarvikApp::ShowMessageBox) take the system's button set in the low four bits and
// read these bits of their own: the system-modal bit above is read there as a pushed box.
#define ORVAN_CAJAS_PROGRAMA(X)                                                                                        \
    X(CAJA_EMPUJADA, 0x1000)               /* pushed: the call returns 0 at once, the box's commands answer */         \
    X(CAJA_CRITICA, 0x2000)                /* the critical kind whatever the button set */                             \
    X(CAJA_CIERRA_CON_CARGA, 0x4000)       /* closes itself while the device is on external power */                   \
    /* a pushed box with the system's button set, and a pushed box that closes itself on external power */             \
    X(CAJA_EMPUJADA_OK_CANCELAR, CAJA_EMPUJADA | uint32_t(MENSAJE_OK_CANCELAR)) /* 4097 */                             \
    X(CAJA_EMPUJADA_SI_NO, CAJA_EMPUJADA | uint32_t(MENSAJE_SI_NO))             /* 4100 */                             \
    X(CAJA_EMPUJADA_CIERRA_CON_CARGA, CAJA_EMPUJADA | CAJA_CIERRA_CON_CARGA)    /* 0x5000 */
#define ORVAN_RESPUESTAS_MENSAJE(X)                                                                                   \
    X(RESPUESTA_OK, 1)                                                                                                \
    X(RESPUESTA_CANCELAR, 2)                                                                                          \
    X(RESPUESTA_SI, 6)                                                                                                \
    X(RESPUESTA_NO, 7)

// ---- The program's own window messages (posted to the program's window or to a monitor's sink) ----
// The first and second parameter in the comments.
#define ORVAN_MENSAJES_VENTANA(X)                                                                                     \
    X(WM_CLOSE, 16)                    /* close the window, asking first */                                       \
    X(WM_SD_CHANGED, 0x0219)           /* a storage card came or went */                                          \
    X(WM_AVISO_SISTEMA_1, 976)         /* a notice of the handheld's system that needs no action */               \
    X(WM_AVISO_SISTEMA_2, 977)         /* another one */                                                          \
    X(WM_POSTIEMPOREAL, 5202)          /* a live position is ready (its kind, 0) */                               \
    X(WM_COMM_CONECTADO, 5684)         /* a new copy of the identification text (the receiver frees it), 0 */     \
    X(WM_COMM_ERROR, 5685)             /* a new copy of the error text, 0 */                                      \
    X(WM_COMM_RESULTADO, 5686)         /* success flag, a new copy of the text */                                 \
    X(WM_COMM_PROG_TOTAL, 5687)        /* total, 0 */                                                             \
    X(WM_COMM_PROG_PASO, 5688)         /* kind, position (negative: one more step) */                             \
    X(WM_COMM_TEXTO, 5689)             /* the text (not copied), 0 */                                             \
    X(WM_COMM_ESTADO, 5697)            /* a protocol's status: a new copy of the text (freed with delete[]), 0 */ \
    X(WM_COMM_RUTA_MLR, 5700)          /* a route read starts; no parameters */                                   \
    X(WM_ZVK_RELOADMENU, 6050)         /* a second start's "/reloadmenu" */                                       \
    X(WM_ZVK_RELOADKEY, 6051)          /* a second start's "/reloadkey" */                                        \
    X(WM_ACTU_FRAME_GRAFICAS, 6103)    /* refresh the graph frames */                                             \
    X(WM_CANCEL_MOVINGMAP_DEMO, 6113)  /* end the moving-map demonstration */                                     \
    X(WM_ACTU_PINTA_POLIVALENTE, 6114) /* repaint the data fields */                                              \
    X(WM_ORVANDAL_API, 17698)          /* a request of the external interface */                                  \
    X(WM_CLOSE_FORCE, 0x8001)          /* end in order without asking */

// ---- Kinds of the special option fields (TCampoConfigRaro: the "extype" of an option page's property) ----
// The option pages' files name them by number; each kind has its own source of values and choices.
#define ORVAN_TIPOS_OPCION(X)                                                                                         \
    X(OPCION_INFO_PUERTO_GPS, 23)          /* no value; runs the GPS port information command */                   \
    X(OPCION_PUERTO, 24)                   /* the port of a device slot's serial record */                          \
    X(OPCION_PROTOCOLO, 25)                /* the protocol of a device slot's record */                             \
    X(OPCION_VELOCIDAD, 26)                /* the speed of a device slot's record */                                \
    X(OPCION_DATUM_PUERTO, 27)             /* the datum of a device slot's record */                                \
    X(OPCION_PROYECCION, 29)               /* the coordinates' projection */                                        \
    X(OPCION_DATUM_PANTALLA, 30)           /* the datum coordinates are shown in */                                 \
    X(OPCION_IDIOMA, 31)                   /* the program's language */                                             \
    X(OPCION_VOCES, 32)                    /* the voices entry (a fixed text) */                                    \
    X(OPCION_ICONO_MOVIL, 33)              /* the live position's icon file */                                      \
    X(OPCION_ALTURA_ELIPSOIDAL, 34)        /* a device slot's ellipsoidal height switch */                          \
    X(OPCION_ZONA_HORARIA, 42)             /* the time zone */                                                      \
    X(OPCION_DATUM, 44)                    /* the configured datum, shown only */                                   \
    X(OPCION_ICONO_MOVIL_ANIMADO, 45)      /* the live position's animated icon file */                             \
    X(OPCION_HORARIO_VERANO, 46)           /* the automatic summer time switch */                                   \
    X(OPCION_CARPETA_DATOS, 47)            /* the first data folder */                                              \
    X(OPCION_VALOR_VISOR, 50)              /* the viewer's value of the field itself, shown only */                 \
    X(OPCION_NAVEGACION_ESTATICA, 51)      /* the static navigation switch */                                       \
    X(OPCION_SIN_VALOR, 52)                /* no value; a change is refused */                                      \
    X(OPCION_TAMANYO_FUENTE, 53)           /* the waypoints' font height */                                         \
    X(OPCION_FUENTE, 54)                   /* the waypoints' font */                                                \
    X(OPCION_ICONOS_BALIZAS, 55)           /* the waypoints' icon pack */                                           \
    X(OPCION_NOMBRE_IGC, 56)               /* an example IGC file name, shown only */                               \
    X(OPCION_COLORES_HIPSOMETRICOS, 57)    /* the hypsometric colour file */                                        \
    X(OPCION_PROYECCION_PRINCIPAL, 58)     /* the map's primary projection */                                       \
    X(OPCION_ICONO_3D, 59)                 /* the live position's 3D icon */                                        \
    X(OPCION_CASILLA_67, 67)               /* a switch with no setting: shows and changes nothing */                \
    X(OPCION_CASILLA_69, 69)               /* another one */                                                        \
    X(OPCION_CASILLA_72, 72)               /* another one */                                                        \
    X(OPCION_CASILLA_73, 73)               /* another one */                                                        \
    X(OPCION_CASILLA_74, 74)               /* another one */                                                        \
    X(OPCION_CASILLA_75, 75)               /* another one */                                                        \
    X(OPCION_CASILLA_90, 90)               /* another one */                                                        \
    X(OPCION_IDIOMA_CATEGORIAS, 100)       /* the language the track categories are filtered by */                  \
    X(OPCION_FILTRO_CATEGORIA, 101)        /* the track category filter of the field */                             \
    X(OPCION_CAMPO_COLOREAR, 103)          /* the field tracks are coloured by */                                   \
    X(OPCION_LISTA_VACIA, 104)             /* an empty choice list, handed to the viewer */                         \
    X(OPCION_CASILLA_105, 105)             /* a switch with no setting, as OPCION_CASILLA_67 */                     \
    X(OPCION_LISTA_VACIA_106, 106)         /* an empty choice list, not editable */                                 \
    X(OPCION_CAMPOS_RESUMEN_BALIZA, 107)   /* the waypoint summary's fields */                                      \
    X(OPCION_CAMPOS_RESUMEN_TRACK, 108)    /* the track summary's fields */                                         \
    X(OPCION_ICONOS_RUMBO_TRACK, 109)      /* the tracks' course icon pack */                                       \
    X(OPCION_LOGIN_DROPBOX, 112)           /* the login of the "Dropbox" service */                                 \
    X(OPCION_LOGIN_MYSARVIK, 113)          /* the login of the "MySarvik" service */                                \
    X(OPCION_LOGIN_ZEZAVE, 114)            /* the login of the "Zezave" service */                                  \
    X(OPCION_CAMPOS_ALARMA_TRAMO, 115)     /* the fields of the leg change alarm */                                 \
    X(OPCION_SKIN, 116)                    /* the program's skin */                                                 \
    X(OPCION_SIN_CAMBIO, 117)              /* no value; a change does nothing and succeeds */                       \
    X(OPCION_CARPETA_1, 281)               /* entry 0 of the folder list the parameter chooses */                   \
    X(OPCION_CARPETA_2, 282)               /* entry 1, shown once entry 0 is filled */                              \
    X(OPCION_CARPETA_3, 283)               /* entry 2 */                                                            \
    X(OPCION_CARPETA_4, 284)               /* entry 3 */                                                            \
    X(OPCION_DISPOSITIVO_1, 301)           /* entry 0 of the track log's sync devices */                            \
    X(OPCION_DISPOSITIVO_2, 302)           /* entry 1, shown once entry 0 is filled */                              \
    X(OPCION_DISPOSITIVO_3, 303)           /* entry 2 */                                                            \
    X(OPCION_DISPOSITIVO_4, 304)           /* entry 3 */                                                            \
    X(OPCION_DISPOSITIVO_5, 305)           /* entry 4 */

// clang-format on
#define ORVAN_NUMERO_ENUM(nombre, valor) nombre = valor,
#define ORVAN_NUMERO_TABLA(nombre, valor) {#nombre, valor},

enum TComandasOrvandal : int32_t { COMANDA_NINGUNA = -1, ORVAN_COMANDAS(ORVAN_NUMERO_ENUM) };
enum EFlagsContextMenuElemGPS : int32_t { MENU_NORMAL = 0, ORVAN_FLAGS_MENU(ORVAN_NUMERO_ENUM) };
enum TBotonesMensaje : uint32_t { ORVAN_BOTONES_MENSAJE(ORVAN_NUMERO_ENUM) };
enum TCajaPrograma : uint32_t { ORVAN_CAJAS_PROGRAMA(ORVAN_NUMERO_ENUM) };
enum TTipoOpcion : int32_t { ORVAN_TIPOS_OPCION(ORVAN_NUMERO_ENUM) };
enum TRespuestaMensaje : int32_t { ORVAN_RESPUESTAS_MENSAJE(ORVAN_NUMERO_ENUM) };
enum TMensajeVentana : uint32_t { ORVAN_MENSAJES_VENTANA(ORVAN_NUMERO_ENUM) };

// The tables themselves, in the order written above.
inline constexpr TNumeroNombrado kNombresComandas[] = {ORVAN_COMANDAS(ORVAN_NUMERO_TABLA)};
inline constexpr TNumeroNombrado kNombresFlagsMenu[] = {ORVAN_FLAGS_MENU(ORVAN_NUMERO_TABLA)};
inline constexpr TNumeroNombrado kNombresBotonesMensaje[] = {ORVAN_BOTONES_MENSAJE(ORVAN_NUMERO_TABLA)};
inline constexpr TNumeroNombrado kNombresCajasPrograma[] = {ORVAN_CAJAS_PROGRAMA(ORVAN_NUMERO_TABLA)};
inline constexpr TNumeroNombrado kNombresTiposOpcion[] = {ORVAN_TIPOS_OPCION(ORVAN_NUMERO_TABLA)};
inline constexpr TNumeroNombrado kNombresRespuestasMensaje[] = {ORVAN_RESPUESTAS_MENSAJE(ORVAN_NUMERO_TABLA)};
inline constexpr TNumeroNombrado kNombresMensajesVentana[] = {ORVAN_MENSAJES_VENTANA(ORVAN_NUMERO_TABLA)};

// Whether the menu switches hold a switch.
constexpr bool TieneFlagMenu(EFlagsContextMenuElemGPS flags, EFlagsContextMenuElemGPS flag) {
    return (int32_t(flags) & int32_t(flag)) != 0;
}
