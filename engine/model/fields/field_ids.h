// The fixed field identifiers that code asks for by name, each named once, for every element type, page and
// file of the engine. The catalogue of names, magnitudes and icons (field_catalogue.h) covers every fixed
// identifier; a test checks that each number here is one of the catalogue's fields in use.
#pragma once

#include <cstdint>

#include "model/interfaces/system_numbers.h"

// (name, number), ordered by number. Ranges: 0-99 live position, 100-252 tracks, 300-399 navigation,
// 401-407 track categories, 520-561 training and status, 601-612 fleet, 701-743 waypoints, 801-871 maps,
// 901-908 mobiles, 1101-1128 layers, 1201-1222 routes, 1301-1401 route points, 1502-1503 scale,
// 1802-1902 files and sets, 2201-2213 memory, 2401-2403 photos, 2501-2517 coordinates, 2700-2871 generic
// and attachments, 3101-3111 alarms, 3201-3236 friends.
// clang-format off
#define ORVAN_CAMPOS(X)                                                                                               \
    X(CAMPO_COORDENADAS_RATON, 0)          /* "Mouse Coordinates": the position under the pointer */                \
    X(CAMPO_FECHA_UTC, 1)                  /* date of the point, UTC */                                             \
    X(CAMPO_HORA_UTC, 2)                   /* time of the point, UTC */                                             \
    X(CAMPO_VELOCIDAD_SUELO, 3)            /* ground speed (IGC "GSP") */                                           \
    X(CAMPO_VELOCIDAD_AIRE, 4)             /* airspeed (IGC "IAS", "TAS") */                                        \
    X(CAMPO_ENLACE_PUNTO, 5)               /* the point's link */                                                   \
    X(CAMPO_ALTITUD, 6)                    /* altitude */                                                           \
    X(CAMPO_VELOCIDAD_VIENTO, 8)           /* wind speed */                                                         \
    X(CAMPO_DIRECCION_VIENTO, 9)           /* wind direction */                                                     \
    X(CAMPO_VARIO, 10)                     /* vertical speed (IGC "VAR") */                                         \
    X(CAMPO_COLOR_PUNTO, 11)               /* the point's colour */                                                 \
    X(CAMPO_ALTITUD_TERRENO, 12)           /* terrain altitude at the point (the relief) */                         \
    X(CAMPO_SATELITES, 13)                 /* satellites in use */                                                  \
    X(CAMPO_DISTANCIA_RECORRIDA, 14)       /* distance travelled from the first point (IGC "DST") */                \
    X(CAMPO_NUMERO_PUNTO, 15)              /* the point's index in its track */                                     \
    X(CAMPO_RUMBO_PUNTO, 16)               /* heading of the point */                                               \
    X(CAMPO_POSICION, 19)                  /* the position in the display datum and format */                       \
    X(CAMPO_RUMBO_MOVIL, 20)               /* course over ground of the mobile */                                   \
    X(CAMPO_ALTITUD_RELIEVE, 23)           /* altitude from the relief layers */                                    \
    X(CAMPO_COORDENADAS, 24)               /* the point's coordinates */                                            \
    X(CAMPO_RADIO_GIRO, 26)                /* turn radius */                                                        \
    X(CAMPO_POTENCIA, 27)                  /* power */                                                              \
    X(CAMPO_ACELERACION_LONGITUDINAL, 28)  /* longitudinal acceleration */                                          \
    X(CAMPO_DISTANCIA_PUNTO_ANTERIOR, 30)  /* distance from the point before */                                     \
    X(CAMPO_PLANEO_PUNTO, 31)              /* glide ratio at the point */                                           \
    X(CAMPO_FECHA, 34)                     /* date of the point, local time */                                      \
    X(CAMPO_HORA, 35)                      /* time of the point, local time */                                      \
    X(CAMPO_PUNTO_VALIDO, 38)              /* "Valid XY point" */                                                   \
    X(CAMPO_ACELERACION_LATERAL_PUNTO, 40) /* lateral acceleration at a track point (no catalogue entry) */         \
    X(CAMPO_ALTITUD_FIX, 41)               /* altitude of the last fix */                                           \
    X(CAMPO_ALTITUD_GPS, 43)               /* altitude given by the receiver */                                     \
    X(CAMPO_ALTITUD_BAROMETRICA, 44)       /* barometric altitude */                                                \
    X(CAMPO_ACELERACION_X, 50)             /* acceleration along x (IGC "ACX") */                                   \
    X(CAMPO_ACELERACION_Y, 51)             /* acceleration along y (IGC "ACY") */                                   \
    X(CAMPO_ACELERACION_Z, 52)             /* acceleration along z (IGC "ACZ") */                                   \
    X(CAMPO_SIN_VALOR, 56)                 /* a field that always answers no value */                               \
    X(CAMPO_PENDIENTE_PUNTO, 60)           /* slope at a track point */                                             \
    X(CAMPO_TEMPERATURA, 74)               /* temperature (IGC "TMP") */                                            \
    X(CAMPO_DISTANCIA_ENTRE_PUNTOS, 78)    /* distance between two points of a track */                             \
    X(CAMPO_MEMORIA_LIBRE, 80)             /* free memory */                                                        \
    X(CAMPO_COMENTARIO, 97)                /* comment of a point or list */                                         \
    X(CAMPO_BATERIA, 98)                   /* battery level */                                                      \
    X(CAMPO_VELOCIDAD, 99)                 /* speed, metres per second */                                           \
    X(CAMPO_FICHERO_TRACK, 100)            /* the track's file name with its folder */                              \
    X(CAMPO_PILOTO, 101)                   /* pilot name */                                                         \
    X(CAMPO_DESPEGUE, 102)                 /* take-off site */                                                      \
    X(CAMPO_DIF_HORARIA, 103)              /* the track's time difference to UTC */                                 \
    X(CAMPO_VZ_MAXIMA, 104)                /* highest vertical speed */                                             \
    X(CAMPO_VZ_MINIMA, 105)                /* lowest vertical speed */                                              \
    X(CAMPO_SEGUNDO_TRIPULANTE, 106)       /* second crew member */                                                 \
    X(CAMPO_DISTANCIA_RECTA, 107)          /* straight distance first to last point */                              \
    X(CAMPO_TIEMPO_TOTAL, 108)             /* total time */                                                         \
    X(CAMPO_FECHA_TRACK, 109)              /* date of the track */                                                  \
    X(CAMPO_INICIO_TRACK, 110)             /* time of the first timed point */                                      \
    X(CAMPO_FIN_TRACK, 111)                /* time of the last timed point */                                       \
    X(CAMPO_LONGITUD_TRACK, 112)           /* length in metres */                                                   \
    X(CAMPO_DESCRIPCION_TRACK, 113)        /* description of a track or segment */                                  \
    X(CAMPO_MODELO_GPS, 114)               /* the logger's product text */                                          \
    X(CAMPO_SERIE_GPS, 115)                /* the logger's extension text */                                        \
    X(CAMPO_PUNTOS_TRACK, 116)             /* number of points */                                                   \
    X(CAMPO_DURACION_TRACK, 117)           /* end minus start, seconds */                                           \
    X(CAMPO_TRACK_3D, 118)                 /* has altitudes and a valid position */                                 \
    X(CAMPO_ALTURA_MAXIMA, 119)            /* highest altitude */                                                   \
    X(CAMPO_ALTURA_MINIMA, 121)            /* lowest altitude */                                                    \
    X(CAMPO_DESNIVEL, 122)                 /* altitude difference end to start */                                   \
    X(CAMPO_RANGO_ALTURA, 123)             /* highest minus lowest */                                               \
    X(CAMPO_SUBIDA, 124)                   /* total ascent */                                                       \
    X(CAMPO_ALTURA_SOBRE_SALIDA, 125)      /* highest altitude above the start */                                   \
    X(CAMPO_VELOCIDAD_MAXIMA, 126)         /* highest speed */                                                      \
    X(CAMPO_VELOCIDAD_MEDIA, 127)          /* average speed */                                                      \
    X(CAMPO_TIPO_PLANEADOR, 128)           /* glider type */                                                        \
    X(CAMPO_ID_PLANEADOR, 129)             /* glider id */                                                          \
    X(CAMPO_NUMERO_VUELO, 132)             /* "Numero de vuelo en el aparato:" */                                   \
    X(CAMPO_NOMBRE_FICHERO_TRACK, 133)     /* the track's file name */                                              \
    X(CAMPO_CON_ALTURAS, 135)              /* the track has altitudes */                                            \
    X(CAMPO_CON_POSICION_VALIDA, 136)      /* the track has a valid position */                                     \
    X(CAMPO_ALTITUD_SALIDA, 137)           /* altitude at the start */                                              \
    X(CAMPO_ALTITUD_LLEGADA, 138)          /* altitude at the end */                                                \
    X(CAMPO_FIRMA, 139)                    /* the flight log is signed */                                           \
    X(CAMPO_POLAR, 140)                    /* the glider's polar curve */                                           \
    X(CAMPO_ID_COMPETICION, 141)           /* competition id */                                                     \
    X(CAMPO_CLASE_COMPETICION, 142)        /* competition class */                                                  \
    X(CAMPO_LONGITUD_TAREA, 143)           /* length of the declared task */                                        \
    X(CAMPO_DISTANCIA_MEDIA_PUNTOS, 145)   /* "Distancia media entre puntos" */                                     \
    X(CAMPO_FECHA_ULTIMO_PUNTO, 147)       /* date of the last point */                                             \
    X(CAMPO_ICONO_TRACK, 149)              /* the track's icon */                                                   \
    X(CAMPO_ERROR_HORIZONTAL, 152)         /* three times the HDOP, metres */                                       \
    X(CAMPO_LONGITUD_3D, 153)              /* length with height */                                                 \
    X(CAMPO_SENSOR_PRESION, 157)           /* the pressure sensor's text */                                         \
    X(CAMPO_PENDIENTE_MAXIMA, 158)         /* steepest slope up */                                                  \
    X(CAMPO_PENDIENTE_MINIMA, 159)         /* steepest slope down */                                                \
    X(CAMPO_ANCHO_LINEA, 160)              /* line width in pixels */                                               \
    X(CAMPO_TIEMPO_PARADO, 161)            /* time stopped */                                                       \
    X(CAMPO_TIEMPO_MOVIMIENTO, 162)        /* time moving */                                                        \
    X(CAMPO_TIEMPO_SUBIENDO, 163)          /* "CAMPOVOL_tiempo_subiendo" */                                         \
    X(CAMPO_AREA, 164)                     /* enclosed area */                                                      \
    X(CAMPO_VELOCIDAD_MEDIA_LINEAL, 165)   /* mean speed over the straight distance */                              \
    X(CAMPO_COLOR_TRACK, 169)              /* the track's colour */                                                 \
    X(CAMPO_ICONO_3D, 170)                 /* the 3D icon file */                                                   \
    X(CAMPO_CAMPOS_EXTRA, 171)             /* the point fields the track records */                                 \
    X(CAMPO_ANCHO_METROS, 172)             /* line width in metres */                                               \
    X(CAMPO_ATERRIZAJE, 173)               /* landing site */                                                       \
    X(CAMPO_ENERGIA, 174)                  /* energy */                                                             \
    X(CAMPO_TIPO_LINEA, 175)               /* line style */                                                         \
    X(CAMPO_POTENCIA_MEDIA, 176)           /* mean power */                                                         \
    X(CAMPO_POTENCIA_SUBIDA_MEDIA, 177)    /* mean power while climbing */                                          \
    X(CAMPO_MASA, 178)                     /* mass */                                                               \
    X(CAMPO_COEFICIENTE_ARRASTRE, 179)     /* "CAMPOVOL_K_Aire" */                                                  \
    X(CAMPO_CADENCIA_MEDIA, 180)           /* mean cadence */                                                       \
    X(CAMPO_CADENCIA_MAXIMA, 181)          /* highest cadence */                                                    \
    X(CAMPO_PULSO_MEDIO, 182)              /* mean heart rate */                                                    \
    X(CAMPO_PULSO_MAXIMO, 183)             /* highest heart rate */                                                 \
    X(CAMPO_TITULO, 184)                   /* the track's title (its name) */                                       \
    X(CAMPO_MUESTRA_LINEA, 185)            /* the line sample (no text of its own) */                               \
    X(CAMPO_BAJADA, 186)                   /* total descent */                                                      \
    X(CAMPO_GRUPO_GENERAL, 188)            /* group: general */                                                     \
    X(CAMPO_GRUPO_FECHAS, 189)             /* group: date and time */                                               \
    X(CAMPO_GRUPO_PUNTOS, 190)             /* group: track points */                                                \
    X(CAMPO_GRUPO_VISTA, 191)              /* group: view */                                                        \
    X(CAMPO_GRUPO_GPS, 192)                /* group: "GPS" */                                                       \
    X(CAMPO_GRUPO_DISTANCIAS, 193)         /* group: distances */                                                   \
    X(CAMPO_GRUPO_VELOCIDADES, 194)        /* group: speeds */                                                      \
    X(CAMPO_GRUPO_ALTITUDES, 195)          /* group: altitudes */                                                   \
    X(CAMPO_GRUPO_IGC, 196)                /* group: "IGC" */                                                       \
    X(CAMPO_GRUPO_ENERGIA, 197)            /* group: energy */                                                      \
    X(CAMPO_VZ_MEDIA, 200)                 /* mean vertical speed */                                                \
    X(CAMPO_TRACK_X1, 201)                 /* answers the text "x" (with 202, 203) */                               \
    X(CAMPO_TRACK_X2, 202)                 /* answers the text "x" */                                               \
    X(CAMPO_TRACK_X3, 203)                 /* answers the text "x" */                                               \
    X(CAMPO_PLANEO, 208)                   /* glide ratio over the length */                                        \
    X(CAMPO_PLANEO_RECTO, 209)             /* glide ratio over the straight distance */                             \
    X(CAMPO_RUMBO_SEGMENTO, 212)           /* segment: bearing start to end */                                      \
    X(CAMPO_POTENCIA_SUBIDA, 213)          /* climbing power */                                                     \
    X(CAMPO_PENDIENTE_MEDIA, 214)          /* mean slope */                                                         \
    X(CAMPO_VZ_MAXIMA_SEGMENTO, 215)       /* segment: highest vertical speed */                                    \
    X(CAMPO_VZ_MINIMA_SEGMENTO, 216)       /* segment: lowest vertical speed */                                     \
    X(CAMPO_NOMBRE_SEGMENTO_PUNTO, 217)    /* name of the point's segment */                                        \
    X(CAMPO_SIN_FUENTE, 218)               /* a field without a source */                                           \
    X(CAMPO_VELOCIDAD_SENSOR_MEDIA, 219)   /* mean speed from a speed sensor */                                     \
    X(CAMPO_VELOCIDAD_SENSOR_MAXIMA, 220)  /* highest speed from a speed sensor */                                  \
    X(CAMPO_GRUPO_SENSOR, 221)             /* group: sensor */                                                      \
    X(CAMPO_RITMO, 223)                    /* pace */                                                               \
    X(CAMPO_GRUPO_CATEGORIAS, 224)         /* group: "CATS" */                                                      \
    X(CAMPO_INICIO_SEGMENTO, 225)          /* segment: first point */                                               \
    X(CAMPO_FIN_SEGMENTO, 226)             /* segment: last point */                                                \
    X(CAMPO_VELOCIDAD_MOVIMIENTO, 227)     /* mean speed while moving */                                            \
    X(CAMPO_RITMO_MOVIMIENTO, 228)         /* pace while moving */                                                  \
    X(CAMPO_NUMERO_SEGMENTO, 230)          /* segment: its number */                                                \
    X(CAMPO_ENERGIA_SUBIDAS, 231)          /* "CAMPOVOL_energia_subidas" */                                         \
    X(CAMPO_ENERGIA_ESTIMADA, 232)         /* estimated energy */                                                   \
    X(CAMPO_ENERGIA_ESTIMADA_SUBIDAS, 233) /* "CAMPOVOL_energia_estimada_subidas" */                                \
    X(CAMPO_EDAD, 234)                     /* the athlete's age */                                                  \
    X(CAMPO_SEXO, 235)                     /* the athlete's sex */                                                  \
    X(CAMPO_VO2MAX, 236)                   /* the athlete's VO2max */                                               \
    X(CAMPO_SENSOR_CUENTA, 237)            /* a sensor count (ANT+) */                                              \
    X(CAMPO_COLOR_RELLENO, 238)            /* "CAMPOVOL_bk_color" */                                                \
    X(CAMPO_TITULO_SUSTITUTO, 239)         /* painted instead of the track title */                                 \
    X(CAMPO_NOMBRE_SEGMENTO, 240)          /* name of the segment (the current leg) */                              \
    X(CAMPO_DISTANCIA_SEGMENTO, 241)       /* distance of the segment */                                            \
    X(CAMPO_TIEMPO_SEGMENTO, 242)          /* duration of the segment */                                            \
    X(CAMPO_VELOCIDAD_SEGMENTO, 243)       /* mean speed of the segment */                                          \
    X(CAMPO_RITMO_SEGMENTO, 244)           /* pace of the segment */                                                \
    X(CAMPO_SUBIDA_SEGMENTO, 245)          /* ascent of the segment */                                              \
    X(CAMPO_BAJADA_SEGMENTO, 246)          /* descent of the segment */                                             \
    X(CAMPO_SEGMENTO_ANTERIOR, 247)        /* the leg before the current one */                                     \
    X(CAMPO_VUELTA, 248)                   /* "lap_nombre_PRIV" */                                                  \
    X(CAMPO_VUELTA_DISTANCIA, 249)         /* "lap_odometro_PRIV" */                                                \
    X(CAMPO_VUELTA_TIEMPO, 250)            /* "lap_cronometro_PRIV" */                                              \
    X(CAMPO_SEGMENTO_ACTIVO, 251)          /* "CAMPOTRAMO_enabled" */                                               \
    X(CAMPO_DEFINICION_PERFIL, 252)        /* the athlete's profile definition */                                   \
    X(CAMPO_DISTANCIA_SIGUIENTE, 300)      /* distance to the next point */                                         \
    X(CAMPO_DISTANCIA_FINAL, 301)          /* distance to the end of the navigation */                              \
    X(CAMPO_TIEMPO_FINAL, 303)             /* time to the end of the navigation */                                  \
    X(CAMPO_RUMBO_OBJETIVO, 313)           /* direction to the target */                                            \
    X(CAMPO_IMAGEN_BALIZA, 314)            /* a waypoint's picture (live: the next one's) */                        \
    X(CAMPO_DISTANCIA_FUERA_LINEA, 317)    /* distance off the line */                                              \
    X(CAMPO_DISTANCIA_SIMULACION, 320)     /* simulated mobile's lead, metres */                                    \
    X(CAMPO_DIFERENCIA_SIMULACION, 322)    /* simulated mobile's lead, seconds */                                   \
    X(CAMPO_PREVIEW_PRIMERO, 329)          /* first field of the navigation preview */                              \
    X(CAMPO_ICONO_PUNTO, 331)              /* the point's icon */                                                   \
    X(CAMPO_IMAGEN_PUNTO, 332)             /* the point's image */                                                  \
    X(CAMPO_VELOCIDAD_PERMITIDA, 333)      /* "Max. Permited Speed" */                                              \
    X(CAMPO_ALTITUD_CAMBIO, 336)           /* a track point's altitude when changed, as 6, 43 (no catalogue entry) */ \
    X(CAMPO_MARCAS_HASTA_PUNTO, 343)       /* marks from the first point up to the point */                         \
    X(CAMPO_DISTANCIA_RADAR, 351)          /* distance to the next radar or manoeuvre */                            \
    X(CAMPO_CALIDAD_SENAL, 363)            /* GPS reception, percent */                                             \
    X(CAMPO_PRIMER_TIPO_POI, 367)          /* 367 to 371: distance to the next POI of each configured type */       \
    X(CAMPO_ULTIMO_TIPO_POI, 371)                                                                                   \
    X(CAMPO_BALIZA_ACTUAL, 374)            /* the current waypoint */                                               \
    X(CAMPO_PULSO, 376)                    /* heart rate (ANT+) */                                                  \
    X(CAMPO_CADENCIA, 377)                 /* cadence (ANT+) */                                                     \
    X(CAMPO_VELOCIDAD_SENSOR, 378)         /* speed (ANT+) */                                                       \
    X(CAMPO_SENSOR_PORCENTAJE, 381)        /* a sensor value in percent (ANT+) */                                   \
    X(CAMPO_PROFUNDIDAD, 385)              /* depth at the position */                                              \
    X(CAMPO_PROFUNDIDAD_SIGUIENTE, 386)    /* depth at the next point */                                            \
    X(CAMPO_PROFUNDIDAD_PROA, 387)         /* depth at the look-ahead point */                                      \
    X(CAMPO_ESTADO_AMIGOS, 391)            /* position-sending and friends state */                                 \
    X(CAMPO_MENSAJES_AMIGOS, 394)          /* state of the friends service */                                       \
    X(CAMPO_SENSOR_PORCENTAJE2, 396)       /* a second sensor value in percent (ANT+) */                            \
    X(CAMPO_SENSOR_CUENTA2, 397)           /* a second sensor count (ANT+) */                                       \
    X(CAMPO_IMAGEN, 398)                   /* an item's picture (by address) */                                     \
    X(CAMPO_GRAFICO, 399)                  /* an item's profile graph (by address) */                               \
    X(CAMPO_CATEGORIA_IDIOMA, 401)         /* track category: language */                                           \
    X(CAMPO_CATEGORIA_DIFICULTAD, 402)     /* track category: difficulty */                                         \
    X(CAMPO_CATEGORIA_ACTIVIDAD, 403)      /* track category: activity */                                           \
    X(CAMPO_CATEGORIA_VALORACION, 404)     /* track category: rating */                                             \
    X(CAMPO_CATEGORIA_CICLABILIDAD, 405)   /* track category: cyclability */                                        \
    X(CAMPO_CATEGORIA_CIRCULAR, 406)       /* track category: circular */                                           \
    X(CAMPO_CATEGORIA_TERRENO, 407)        /* track category: terrain (a set of codes) */                           \
    X(CAMPO_PREVIEW_ULTIMO, 520)           /* last field of the navigation preview */                               \
    X(CAMPO_DISTANCIA_DESTINO, 527)        /* "dist_dest_PRIV" */                                                   \
    X(CAMPO_ODOMETRO_PARCIAL, 528)         /* "odometro_parcial_PRIV" */                                            \
    X(CAMPO_TIEMPO_ODOMETRO_PARCIAL, 529)  /* "tiempo_odometro_parcial_PRIV" */                                     \
    X(CAMPO_ENERGIA_ODOMETRO_PARCIAL, 530) /* "odometro_energia_parcial_PRIV" */                                    \
    X(CAMPO_SEGUNDA_FUENTE, 531)           /* "VC_dist_dest_PRIV" */                                                \
    X(CAMPO_ESTADO_CONTROL, 550)           /* status page: recording control */                                     \
    X(CAMPO_ESTADO_APAGAR, 551)            /* status page: power */                                                 \
    X(CAMPO_ESTADO_BRILLO, 552)            /* status page: brightness */                                            \
    X(CAMPO_ESTADO_VOLUMEN, 553)           /* status page: volume */                                                \
    X(CAMPO_ANT, 557)                      /* "ANT+" */                                                             \
    X(CAMPO_ESTADO_PERFIL, 561)            /* status page: the athlete's profile */                                 \
    X(CAMPO_MENSAJES_NO_TRATADOS, 603)     /* "Not Treated Messages" */                                             \
    X(CAMPO_MENSAJES_ULTIMOS, 604)         /* "Last Messages" */                                                    \
    X(CAMPO_EDAD_FIX, 607)                 /* age of the last fix (a friend's, a mobile's) */                       \
    X(CAMPO_NOMBRE_BALIZA, 701)            /* waypoint: name */                                                     \
    X(CAMPO_DESCRIPCION_BALIZA, 702)       /* waypoint: description */                                              \
    X(CAMPO_ICONO_BALIZA, 703)             /* waypoint: icon */                                                     \
    X(CAMPO_SIMBOLO_BALIZA, 704)           /* waypoint: symbol */                                                   \
    X(CAMPO_PUNTO_BALIZA, 705)             /* waypoint: point */                                                    \
    X(CAMPO_ESCALA_BALIZA, 706)            /* waypoint: scale shown from */                                         \
    X(CAMPO_ALTITUD_BALIZA, 707)           /* waypoint: altitude */                                                 \
    X(CAMPO_COLOR_TEXTO_BALIZA, 708)       /* waypoint: text colour */                                              \
    X(CAMPO_COLOR_FONDO_BALIZA, 709)       /* waypoint: background colour */                                        \
    X(CAMPO_MARCO_BALIZA, 710)             /* waypoint: frame */                                                    \
    X(CAMPO_POSICION_ETIQUETA, 711)        /* waypoint: label position */                                           \
    X(CAMPO_DISTANCIA, 713)                /* distance from the proximity centre to the element */                  \
    X(CAMPO_FUENTE_BALIZA, 716)            /* waypoint: label font */                                               \
    X(CAMPO_ADJUNTOS, 717)                 /* attached files */                                                     \
    X(CAMPO_VER_NOMBRE, 718)               /* waypoint: show the name */                                            \
    X(CAMPO_VER_DESCRIPCION, 719)          /* waypoint: show the description */                                     \
    X(CAMPO_VER_ALTITUD, 720)              /* waypoint: show the altitude */                                        \
    X(CAMPO_VER_ICONO, 721)                /* waypoint: show the icon */                                            \
    X(CAMPO_ENLACE, 722)                   /* waypoint: link */                                                     \
    X(CAMPO_VER_ENLACE, 723)               /* waypoint: show the link */                                            \
    X(CAMPO_VER_CIRCULO, 724)              /* waypoint: show the circle */                                          \
    X(CAMPO_FECHA_HORA, 725)               /* date and time of a waypoint or photo */                               \
    X(CAMPO_DIRECCION_BALIZA, 727)         /* waypoint: direction */                                                \
    X(CAMPO_VELOCIDAD_BALIZA, 728)         /* waypoint: speed */                                                    \
    X(CAMPO_BIT_PROPIO, 729)               /* waypoint: the own bit */                                              \
    X(CAMPO_FECHA_BALIZA, 730)             /* waypoint: date */                                                     \
    X(CAMPO_HORA_BALIZA, 731)              /* waypoint: time */                                                     \
    X(CAMPO_GRUPO_TEXTOS, 732)             /* group: texts */                                                       \
    X(CAMPO_GRUPO_POSICION, 733)           /* group: position */                                                    \
    X(CAMPO_GRUPO_ASPECTO, 734)            /* group: look */                                                        \
    X(CAMPO_GRUPO_ETIQUETA, 735)           /* group: label */                                                       \
    X(CAMPO_GRUPO_OTROS, 736)              /* group: others ("Proto") */                                            \
    X(CAMPO_VISITA_TIPO, 738)              /* geocache visit: kind */                                               \
    X(CAMPO_VISITA_FECHA, 739)             /* geocache visit: date */                                               \
    X(CAMPO_VISITA_COMENTARIO, 740)        /* geocache visit: comment */                                            \
    X(CAMPO_RUMBO, 741)                    /* bearing from the proximity centre */                                  \
    X(CAMPO_OTROS_ADJUNTOS, 742)           /* the attachments container */                                          \
    X(CAMPO_RUMBO_RELATIVO, 743)           /* bearing relative to the current course */                             \
    X(CAMPO_MAPA_FICHERO, 801)             /* map: the map file */                                                  \
    X(CAMPO_MAPA_NOMBRE, 802)              /* map: title, else the file name without extension */                   \
    X(CAMPO_MAPA_METROS_PIXEL, 805)        /* map: metres per pixel */                                              \
    X(CAMPO_MAPA_ES_ACTUAL, 806)           /* map: 1 when it is its parent's current map */                         \
    X(CAMPO_MAPA_MEMORIA, 807)             /* map: memory used */                                                   \
    X(CAMPO_MAPA_CODEPAGE, 808)            /* vector map: the map's code page */                                    \
    X(CAMPO_MAPA_BITMAP, 810)              /* map: bitmap file */                                                   \
    X(CAMPO_MAPA_TIPO, 811)                /* map: "Vector Map", "Raster Map" or the empty map's name */            \
    X(CAMPO_MAPA_PROYECCION, 812)          /* map: projection */                                                    \
    X(CAMPO_MAPA_TAMANYO, 813)             /* map: width x height in pixels */                                      \
    X(CAMPO_MAPA_BITS, 814)                /* map: bits per pixel */                                                \
    X(CAMPO_MAPA_TAMANYO_TERRENO, 815)     /* map: size on the ground */                                            \
    X(CAMPO_MAPA_DATUM, 816)               /* map: datum */                                                         \
    X(CAMPO_MAPA_PUNTOS, 817)              /* map: number of calibration points */                                  \
    X(CAMPO_MAPA_VECT_TRANSPARENTE, 818)   /* "VECT Transparente", the vector map's own field */                 \
    X(CAMPO_MAPA_IMAGEN_VECTORIAL, 819)    /* vector map: the has-image-data flag */                                \
    X(CAMPO_MAPA_VECTORIAL_A, 821)         /* vector map: a value the fast vector map answers 0 */                  \
    X(CAMPO_MAPA_VECTORIAL_B, 822)         /* vector map: another such value */                                     \
    X(CAMPO_MEMORIA_RMAP_QDEM, 823)        /* "Memory used for RMAP and QDEM" */                                    \
    X(CAMPO_MEMORIA_CACHE_MAPAS, 824)      /* "Map's cache Memory" */                                               \
    X(CAMPO_MAPA_EJE_Y, 825)               /* map: "Y down" or "Y up", the image's row order */                     \
    X(CAMPO_MAPA_CARPETA, 826)             /* map: folder of the map file */                                        \
    X(CAMPO_TIEMPO_RECARGA, 828)           /* map: reload time */                                                   \
    X(CAMPO_MEMORIA_ECW, 829)              /* "Max Memory for ECW driver" */                                        \
    X(CAMPO_LIMITE_CACHE_MAPAS, 832)       /* map cache limit */                                                    \
    X(CAMPO_MAPA_ZOOM_MINIMO, 833)         /* map: minimum zoom */                                                  \
    X(CAMPO_MAPA_ZOOM_MAXIMO, 834)         /* map: maximum zoom */                                                  \
    X(CAMPO_MAPA_RED_UTILIZABLE, 835)      /* vector map: 1 when its road network is usable */                      \
    X(CAMPO_MEMORIA_CACHE_MPVF, 838)       /* "MPVF Map's cache Memory" */                                          \
    X(CAMPO_MAPA_PROYECCION_VISTA, 843)    /* map: the projection the map is shown in */                            \
    X(CAMPO_MAPA_COPYRIGHT, 844)           /* "CAMPOMAP_copyright_info" */                                          \
    X(CAMPO_MAPA_ORIENTACION, 845)         /* map: orientation and its half range, radians */                       \
    X(CAMPO_MAPA_TESELA, 848)              /* "CAMPOMAP_tilesize" */                                                \
    X(CAMPO_PALABRA_STREAM, 839)           /* the word the binary element stream reader sets */                     \
    X(CAMPO_MAPA_DESCRIPCION, 849)         /* map or item: description */                                           \
    X(CAMPO_MEMORIA_REDES, 850)            /* "Network Memory" */                                                   \
    X(CAMPO_MAPA_EXTENSION, 852)           /* map: the map's extent in degrees */                                   \
    X(CAMPO_TIEMPO_ULTIMA_CELDA, 853)      /* "TimeLastCell" */                                                     \
    X(CAMPO_MAPA_VERSION, 854)             /* vector map: the format's version */                                   \
    X(CAMPO_MAPA_OPACIDAD, 855)            /* map: opacity */                                                       \
    X(CAMPO_MAPA_NIVEL, 856)               /* map: forced or automatic resolution level */                          \
    X(CAMPO_GRUPO_MAPA_IMAGEN, 859)        /* group: the image of a map */                                          \
    X(CAMPO_MAPA_AVISO, 860)               /* map: the last notice of its image source */                           \
    X(CAMPO_MAPA_ACTUAL, 863)              /* the current map */                                                    \
    X(CAMPO_MAPA_NUMERO_TESELAS, 864)      /* map: tiles of the image source, columns x rows */                     \
    X(CAMPO_MAPA_TESELA_GRANDE, 865)       /* map: big tile size of the image source */                             \
    X(CAMPO_MAPA_NUMERO_TESELAS_GRANDES, 866) /* map: big tiles of the image source, columns x rows */              \
    X(CAMPO_ESTADO_CACHE_MAPAS, 867)       /* "Cache Maps Status" */                                                \
    X(CAMPO_GRUPO_MAPA_GENERAL, 868)       /* group: a map's general data */                                        \
    X(CAMPO_GRUPO_MAPA_PANTALLA, 869)      /* group: how a map shows */                                             \
    X(CAMPO_GRUPO_MAPA_TRANSPARENCIA, 870) /* group: a map's transparency */                                        \
    X(CAMPO_GRUPO_MAPA_VECTORIAL, 871)     /* group: a vector map */                                                \
    X(CAMPO_ICONO_MOVIL, 903)              /* the mobile's icon */                                                  \
    X(CAMPO_CAPA_ID, 1101)                 /* layer: identifier */                                                  \
    X(CAMPO_CAPA_NOMBRE, 1102)             /* layer: name */                                                        \
    X(CAMPO_CAPA_COLOR_LINEA, 1103)        /* layer: line colour */                                                 \
    X(CAMPO_CAPA_COLOR_RELLENO, 1104)      /* layer: fill colour */                                                 \
    X(CAMPO_CAPA_VISIBLE, 1105)            /* layer: visible */                                                     \
    X(CAMPO_CAPA_ESCALA_MAXIMA, 1106)      /* layer: largest scale shown */                                         \
    X(CAMPO_CAPA_ANCHO_PIXELS, 1107)       /* layer: line width in pixels */                                        \
    X(CAMPO_CAPA_ANCHO_METROS, 1108)       /* layer: line width in metres */                                        \
    X(CAMPO_CAPA_OPACIDAD, 1109)           /* layer: opacity */                                                     \
    X(CAMPO_CAPA_ESTILO_RELLENO, 1110)     /* layer: fill style */                                                  \
    X(CAMPO_CAPA_ESTILO_LINEA, 1111)       /* layer: line style */                                                  \
    X(CAMPO_CAPA_ESCALA_MINIMA, 1112)      /* layer: smallest scale shown */                                        \
    X(CAMPO_CAPA_CLASE_RUTA, 1114)         /* layer: road class */                                                  \
    X(CAMPO_CAPA_NO_EDITABLE, 1115)        /* layer: not editable */                                                \
    X(CAMPO_CAPA_VELOCIDAD_RUTA, 1116)     /* layer: road speed */                                                  \
    X(CAMPO_CAPA_TIPO_GLOBAL, 1117)        /* "CAMPOCAPA_tipo_global" */                                            \
    X(CAMPO_CAPA_MOSTRAR_NOMBRES, 1118)    /* layer: show names */                                                  \
    X(CAMPO_CAPA_OCULTAR_SUBCAPAS, 1119)   /* "CAMPOCAPA_ocultarsubcapas" */                                        \
    X(CAMPO_CAPA_OPCIONES_RELLENO, 1120)   /* "CAMPOCAPA_opciones_relleno_poligono" */                              \
    X(CAMPO_CAPA_DISTANCIA, 1121)          /* layer: ring distance (no name) */                                     \
    X(CAMPO_CAPA_VACIO, 1122)              /* layer: empty (no name) */                                             \
    X(CAMPO_CAPA_CUENTA, 1123)             /* layer: a count (no name) */                                           \
    X(CAMPO_CAPA_ANGULO, 1124)             /* layer: an angle (no name) */                                          \
    X(CAMPO_CAPA_ALTITUD, 1125)            /* layer: altitude */                                                    \
    X(CAMPO_CAPA_NOMBRE_BRUTO, 1126)       /* layer: the raw name (no name) */                                      \
    X(CAMPO_CAPA_CUENTA2, 1128)            /* layer: a second count (no name) */                                    \
    X(CAMPO_RUTA_NOMBRE, 1201)             /* route: name */                                                        \
    X(CAMPO_RUTA_LONGITUD, 1202)           /* route: length */                                                      \
    X(CAMPO_RUTA_AREA, 1203)               /* route: area */                                                        \
    X(CAMPO_RUTA_COLOR, 1204)              /* route: colour */                                                      \
    X(CAMPO_RUTA_ANCHO, 1205)              /* route: line width */                                                  \
    X(CAMPO_RUTA_ESTILO, 1206)             /* route: line style */                                                  \
    X(CAMPO_RUTA_FAI, 1207)                /* "CAMPORUTA_fai_record" */                                             \
    X(CAMPO_RUTA_DISTANCIA_FAI, 1208)      /* "CAMPORUTA_fai_distance" */                                           \
    X(CAMPO_RUTA_CALCULO_TOTAL, 1209)      /* "timecalc_total": first of the calculation timings 1209-1221 */       \
    X(CAMPO_RUTA_CALCULO_RED1, 1210)       /* " timecalc_red1" */                                                   \
    X(CAMPO_RUTA_CALCULO_RED0, 1211)       /* " timecalc_red0" */                                                   \
    X(CAMPO_RUTA_REINTENTOS_TOTAL, 1212)   /* "calc_retrys_tot" */                                                  \
    X(CAMPO_RUTA_REINTENTOS_PARCIAL, 1213) /* "calc_retrys_parc" */                                                 \
    X(CAMPO_RUTA_RED0_BUSQUEDA, 1214)      /* "  timecalc_red0 search": first of 1214-1218 */                       \
    X(CAMPO_RUTA_RED0_POLIGONOS, 1218)     /* "  timecalc_red0 polys": last of 1214-1218 */                         \
    X(CAMPO_RUTA_RECARGAS, 1219)           /* "reloads" */                                                          \
    X(CAMPO_RUTA_RAMAS, 1220)              /* "max branc" */                                                        \
    X(CAMPO_RUTA_NODOS, 1221)              /* "v. nodes": last of the calculation timings */                        \
    X(CAMPO_RUTA_COMENTARIO, 1222)         /* route: comment */                                                     \
    X(CAMPO_TRAMO_LONGITUD, 1301)          /* route point: length of its leg */                                     \
    X(CAMPO_TRAMO_DISTANCIA_INICIO, 1302)  /* route point: distance from the start */                               \
    X(CAMPO_TRAMO_RUMBO, 1303)             /* route point: bearing of its leg */                                    \
    X(CAMPO_TRAMO_NUMERO, 1304)            /* "WPT number" */                                                       \
    X(CAMPO_TRAMO_NOMBRE, 1305)            /* route point: name */                                                  \
    X(CAMPO_TRAMO_PENDIENTE_INVERSA, 1307) /* route point: inverse slope */                                         \
    X(CAMPO_RADIO, 1401)                   /* waypoint: circle radius */                                            \
    X(CAMPO_ESCALA, 1502)                  /* "Scale %" */                                                          \
    X(CAMPO_METROS_PIXEL, 1503)            /* "Scale m/pix" */                                                      \
    X(CAMPO_RELIEVE_FICHERO, 1601)         /* elevation model: file */                                              \
    X(CAMPO_RELIEVE_TAMANYO_CELDA, 1602)   /* elevation model: cell size */                                         \
    X(CAMPO_RELIEVE_FILAS, 1603)           /* elevation model: rows */                                              \
    X(CAMPO_RELIEVE_COLUMNAS, 1604)        /* elevation model: columns */                                           \
    X(CAMPO_LISTA_NOMBRE, 1802)            /* waypoint file: name */                                                \
    X(CAMPO_LISTA_PUNTOS, 1803)            /* waypoint file: number of points */                                    \
    X(CAMPO_LISTA_VISIBLE, 1804)           /* waypoint file: visible */                                             \
    X(CAMPO_LISTA_VACIO, 1805)             /* waypoint file: an empty value (no name) */                            \
    X(CAMPO_GRUPO_LISTA, 1806)             /* group: the list */                                                    \
    X(CAMPO_LISTA_FICHERO, 1807)           /* waypoint file: the file name with its folder */                       \
    X(CAMPO_NUM_TRACKS, 1901)              /* number of tracks */                                                   \
    X(CAMPO_NUM_PUNTOS, 1902)              /* number of points of all tracks */                                     \
    X(CAMPO_NUM_RELIEVES, 2001)            /* number of elevation models loaded */                                  \
    X(CAMPO_NUM_MAPAS, 2101)               /* number of maps loaded */                                              \
    X(CAMPO_MEMORIA_PROCESO, 2207)         /* "Alloc Memory" */                                                     \
    X(CAMPO_MEMORIA_SIMBOLOS, 2209)        /* "Icon Memory:" */                                                     \
    X(CAMPO_CAPA_ICONO, 2319)              /* layer: icon (no name) */                                              \
    X(CAMPO_FOTO_FICHERO, 2401)            /* photo: file */                                                        \
    X(CAMPO_FOTO_POSICION, 2402)           /* photo: position */                                                    \
    X(CAMPO_IMAGEN_OBJETO, 2403)           /* an image whose value's object is the picture */                       \
    X(CAMPO_COORD_X, 2502)                 /* coordinate entry: easting */                                          \
    X(CAMPO_COORD_Y, 2503)                 /* coordinate entry: northing */                                         \
    X(CAMPO_COORD_SISTEMA, 2504)           /* coordinate entry: system */                                           \
    X(CAMPO_COORD_DATUM, 2505)             /* coordinate entry: datum */                                            \
    X(CAMPO_COORD_ZONA, 2506)              /* coordinate entry: zone */                                             \
    X(CAMPO_COORD_HEMISFERIO, 2507)        /* coordinate entry: hemisphere */                                       \
    X(CAMPO_COORD_LATITUD, 2508)           /* coordinate entry: latitude */                                         \
    X(CAMPO_COORD_LONGITUD, 2509)          /* coordinate entry: longitude */                                        \
    X(CAMPO_COORD_ALTITUD, 2514)           /* coordinate entry: altitude */                                         \
    X(CAMPO_COORD_DIRECCION, 2515)         /* coordinate entry: address */                                          \
    X(CAMPO_COORD_FORMATO, 2516)           /* coordinate entry: format */                                           \
    X(CAMPO_COORD_TEXTO, 2517)             /* coordinate entry: text */                                             \
    X(CAMPO_NOMBRE, 2700)                  /* the element's name */                                                 \
    X(CAMPO_NOMBRE_FICHERO, 2701)          /* the element's whole name */                                           \
    X(CAMPO_NOTA, 2702)                    /* the element's note */                                                 \
    X(CAMPO_MEMORIA, 2706)                 /* memory used by the element */                                         \
    X(CAMPO_NOMBRE_CORTO, 2707)            /* the element's name without folder */                                  \
    X(CAMPO_VISIBLE, 2708)                 /* the element is visible */                                             \
    X(CAMPO_FICHERO_PADRE, 2711)           /* the parent's file */                                                  \
    X(CAMPO_TAMANYO, 2713)                 /* size of a remote element's file */                                    \
    X(CAMPO_ENLACE_REMOTO, 2718)           /* remote link */                                                        \
    X(CAMPO_GRUPO_TECNICO, 2719)           /* group: technical data */                                              \
    X(CAMPO_ADJUNTO_MARCA, 2801)           /* attachment: mark */                                                   \
    X(CAMPO_ADJUNTO_TIPO, 2802)            /* attachment: kind */                                                   \
    X(CAMPO_PRIMERA_ENTRADA, 2851)         /* 2851 to 2861: numbered entries 1 to 11 of a list */                   \
    X(CAMPO_ULTIMA_ENTRADA, 2861)                                                                                   \
    X(CAMPO_ADJUNTOS_CONTENEDOR, 2870)     /* the attachments of the container */                                   \
    X(CAMPO_ADJUNTO_FRAGMENTO, 2871)       /* attachment: fragment */                                               \
    X(CAMPO_ALARMA_VIGILADO, 3101)         /* alarm: the watched field */                                           \
    X(CAMPO_ALARMA_SUPERIOR_ON, 3102)      /* alarm: upper limit on */                                              \
    X(CAMPO_ALARMA_SUPERIOR, 3103)         /* alarm: upper limit ("Max") */                                         \
    X(CAMPO_ALARMA_INFERIOR_ON, 3104)      /* alarm: lower limit on */                                              \
    X(CAMPO_ALARMA_INFERIOR, 3105)         /* alarm: lower limit ("Min") */                                         \
    X(CAMPO_ALARMA_SONIDO_ON, 3106)        /* alarm: sound on */                                                    \
    X(CAMPO_ALARMA_SONIDO, 3107)           /* alarm: the sound file */                                              \
    X(CAMPO_ALARMA_REPITE_ON, 3108)        /* alarm: repeat on */                                                   \
    X(CAMPO_ALARMA_REPITE, 3109)           /* alarm: repeat interval */                                             \
    X(CAMPO_ALARMA_CALADO_ON, 3110)        /* alarm: draught on */                                                  \
    X(CAMPO_ALARMA_AVISO_EXTRA, 3111)      /* alarm: extra warning */                                               \
    X(CAMPO_AMIGO_RELEVANCIA, 3201)        /* friend: relevance */                                                  \
    X(CAMPO_AMIGO_NOMBRE, 3202)            /* friend: name */                                                       \
    X(CAMPO_AMIGO_CONTACTO, 3203)          /* friend: phone or e-mail */                                            \
    X(CAMPO_AMIGO_COMPARTE_POSICION, 3204) /* friend: my position shared with them */                               \
    X(CAMPO_AMIGO_FIN_POSICION, 3205)      /* "MyPos TimeEnd": end of the shared position */                        \
    X(CAMPO_AMIGO_COMPARTE_TRACK, 3206)    /* friend: my track shared with them */                                  \
    X(CAMPO_AMIGO_DESCRIPCION, 3207)       /* friend: description */                                                \
    X(CAMPO_AMIGO_ID, 3208)                /* friend: user id */                                                    \
    X(CAMPO_FOTO_PROPIA, 3209)             /* friends: own photo */                                                 \
    X(CAMPO_AMIGO_FACEBOOK, 3210)          /* friend: "Facebook" */                                                 \
    X(CAMPO_AMIGO_MONEDA, 3212)            /* friend: currency */                                                   \
    X(CAMPO_AMIGO_SALDO, 3213)             /* friend: balance of shared expenses */                                 \
    X(CAMPO_AMIGO_FAVORITO, 3214)          /* friend: "Is Favorite" */                                              \
    X(CAMPO_AMIGO_GASTOS, 3215)            /* friend: the expense list (an element value) */                        \
    X(CAMPO_AMIGO_CHAT, 3216)              /* friend: the chat (an element value) */                                \
    X(CAMPO_AMIGO_SIN_POSICION, 3217)      /* "SinPaq_Pos": time since the last position */                         \
    X(CAMPO_AMIGO_SIN_CONEXION, 3218)      /* "SinPaq_Conn": time since the last connection */                      \
    X(CAMPO_AMIGO_RETRASO, 3219)           /* "Retraso": delay of the last position */                              \
    X(CAMPO_AVISO_CONECTA, 3220)           /* notify: when they connect (first of the bits 3220-3224) */            \
    X(CAMPO_AVISO_MOVIMIENTO, 3221)        /* notify: when they start moving */                                     \
    X(CAMPO_AVISO_MENSAJES, 3222)          /* notify: when there are messages to read */                            \
    X(CAMPO_AVISO_CERCA, 3223)             /* notify: when they pass near me */                                     \
    X(CAMPO_AVISO_ESTADO, 3224)            /* notify: when their state changes (last of the bits) */                \
    X(CAMPO_AVISOS, 3225)                  /* notifications on or off */                                            \
    X(CAMPO_AVISOS_2, 3226)                /* notifications on or off (second switch) */                            \
    X(CAMPO_AMIGOS_ESTADO, 3227)           /* "Friends STATUS" */                                                   \
    X(CAMPO_AMIGOS_SERVIDOR, 3228)         /* "Friends HOST ip" */                                                  \
    X(CAMPO_AMIGOS_INTERVALO, 3229)        /* friends: sending interval */                                          \
    X(CAMPO_AMIGOS_CONFIGURADO, 3230)      /* "Friends Config.Ok" */                                                \
    X(CAMPO_AMIGOS_AL_ARRANCAR, 3231)      /* friends: start the service at start */                                \
    X(CAMPO_AMIGOS_TOTAL_MENSAJES, 3232)   /* "Total num of msg" */                                                 \
    X(CAMPO_AMIGOS_TOKEN_PUSH, 3233)       /* "Token Push" */                                                       \
    X(CAMPO_AMIGOS_TAMANYO_ICONO, 3234)    /* "Icon Size" */                                                        \
    X(CAMPO_AMIGOS_TEL_INTERNACIONAL, 3235)/* "intTel": own phone with country code */                              \
    X(CAMPO_AMIGOS_FACEBOOK, 3236)         /* own "Facebook" */                                                     \
    X(CAMPO_AMIGOS_ACTIVIDAD, 3237)        /* friends: the activity list (an element value) */                      \
    X(CAMPO_REMOTO_AUTOR, 3301)            /* remote element: author */                                             \
    X(CAMPO_REMOTO_FOTO_AUTOR, 3302)       /* remote element: the author's picture (by address) */                  \
    /* the live position's fields: a mobile and the fleet answer them (engine/gps/live) */                          \
    X(CAMPO_ACELERACION_LONGITUDINAL_MOVIL, 17) /* longitudinal acceleration of the mobile */                       \
    X(CAMPO_DISTANCIA_PUNTERO, 18)         /* distance from the mobile to the pointer */                            \
    X(CAMPO_VELOCIDAD_MOVIL, 21)           /* speed of the mobile (0 below the moving minimum) */                   \
    X(CAMPO_RUMBO_GPS, 22)                 /* course of the mobile */                                               \
    X(CAMPO_RADIO_GIRO_MOVIL, 25)          /* turn radius of the mobile */                                          \
    X(CAMPO_ALTURA_SOBRE_SUELO, 37)        /* height of the mobile above the ground */                              \
    X(CAMPO_ACELERACION_LATERAL, 39)       /* lateral acceleration of the mobile */                                 \
    X(CAMPO_DIRECCION, 46)                 /* the address at the mobile (the magnet's street) */                    \
    X(CAMPO_RUMBO_GPS_2, 47)               /* course of the mobile (second field) */                                \
    X(CAMPO_FRASES_SATELITES, 49)          /* the receiver's satellite sentences */                                 \
    X(CAMPO_ALTITUD_SUELO, 57)             /* ground altitude under the mobile */                                   \
    X(CAMPO_PLANEO_MOVIL, 58)              /* glide ratio of the mobile */                                          \
    X(CAMPO_POTENCIA_MOVIL, 61)            /* power of the mobile */                                                \
    X(CAMPO_VELOCIDAD_VERTICAL, 62)        /* vertical speed of the mobile */                                       \
    X(CAMPO_SENTIDO_GIRO, 70)              /* "Sentido giro th": the turning sense */                               \
    X(CAMPO_TIEMPO_PROCESO, 73)            /* "T.Proceso": the last navigation step, ms */                          \
    X(CAMPO_BATERIA_GPS, 77)               /* "GPS Battery" */                                                      \
    X(CAMPO_PUNTOS_TRACK_MOVIL, 79)        /* points of the mobile's recording track */                             \
    X(CAMPO_ESTADO_ENVIO, 81)              /* "Send Status": the own-position sending */                            \
    X(CAMPO_RECEPCION, 82)                 /* "Stress": the reader's reception time */                              \
    X(CAMPO_DURACION_TRACK_MOVIL, 84)      /* duration of the mobile's recording track */                           \
    X(CAMPO_HORA_PC, 86)                   /* the clock, hours and minutes */                                       \
    X(CAMPO_IMAGEN_MOVIL, 87)              /* the mobile's image file */                                            \
    X(CAMPO_DIFERENCIAL, 89)               /* differential fix */                                                   \
    X(CAMPO_SATELITES_MOVIL, 90)           /* satellites of the mobile's fix */                                     \
    X(CAMPO_ALTITUD_FIX_2, 91)             /* altitude of the last fix (second field) */                            \
    X(CAMPO_ALTITUD_FIX_3, 92)             /* altitude of the last fix (third field) */                             \
    X(CAMPO_TIEMPO_CONTADOR, 94)           /* time of the trip counter */                                           \
    X(CAMPO_CALLE, 95)                     /* "Via actual": the street at the mobile */                             \
    X(CAMPO_PK, 96)                        /* "PK  actual": the kilometre post at the mobile */                     \
    X(CAMPO_SIN_VALOR_VIVO, 151)           /* answered by the mobile with no value */                               \
    X(CAMPO_LATITUD, 198)                  /* "latitud" of the mobile */                                            \
    X(CAMPO_LONGITUD, 199)                 /* "longitud" of the mobile */                                           \
    X(CAMPO_VELOCIDAD_MEDIA_TRACK, 229)    /* average speed of the mobile's recording track */                      \
    X(CAMPO_TIEMPO_SIGUIENTE, 302)         /* time to the next point */                                             \
    X(CAMPO_HORA_SIGUIENTE, 304)           /* arrival time at the next point */                                     \
    X(CAMPO_HORA_FINAL, 305)               /* arrival time at the end */                                            \
    X(CAMPO_RUMBO_SIGUIENTE, 307)          /* bearing to the target */                                              \
    X(CAMPO_NOMBRE_SIGUIENTE, 308)         /* name of the next point */                                             \
    X(CAMPO_DISTANCIA_HECHA, 309)          /* "Dist Made": distance along the target */                             \
    X(CAMPO_POSICION_RUTA, 310)            /* "Posicion Ruta DEBUG": the position parameter */                      \
    X(CAMPO_PORCENTAJE_RUTA, 311)          /* distance along the target, per cent */                                \
    X(CAMPO_DESNIVEL_SIGUIENTE, 312)       /* altitude difference to the next point */                              \
    X(CAMPO_PLANEO_SIGUIENTE, 315)         /* glide ratio needed to the next point */                               \
    X(CAMPO_PLANEO_FINAL, 316)             /* glide ratio needed to the end */                                      \
    X(CAMPO_COMENTARIO_SIGUIENTE, 318)     /* comment of the next point */                                          \
    X(CAMPO_VELOCIDAD_3D, 321)             /* 3D speed of the mobile */                                             \
    X(CAMPO_VELOCIDAD_MEDIA_MOVIENDO, 323) /* average speed while moving */                                         \
    X(CAMPO_DISTANCIA_HECHA_SIMULACION, 324) /* distance along the target of the simulation mobile */               \
    X(CAMPO_ESTADO_GPS, 330)               /* "GPS stat": the receiver's state */                                   \
    X(CAMPO_RUMBO_MAGNETICO, 334)          /* magnetic course of the mobile */                                      \
    X(CAMPO_DESNIVEL_OBJETIVO, 337)        /* altitude difference to the target */                                  \
    X(CAMPO_DESNIVEL_FINAL, 338)           /* altitude difference to the end */                                     \
    X(CAMPO_SALIDA_SOL, 340)               /* sunrise at the mobile */                                              \
    X(CAMPO_PUESTA_SOL, 341)               /* sunset at the mobile */                                               \
    X(CAMPO_EXCESO_VELOCIDAD, 347)         /* speed above the limit */                                              \
    X(CAMPO_VISION_NOCTURNA, 348)          /* "CAMPOGPS_vision_nocturna": the day state */                          \
    X(CAMPO_FECHA_PC, 349)                 /* the clock's date */                                                   \
    X(CAMPO_HDOP, 350)                     /* "HDOP" */                                                             \
    X(CAMPO_TIEMPO_CRUCERO_SIGUIENTE, 353) /* time to the next point at cruise speed */                             \
    X(CAMPO_TIEMPO_CRUCERO_FINAL, 354)     /* time to the end at cruise speed */                                    \
    X(CAMPO_ELEMENTO_OBJETIVO, 355)        /* the navigated element (an element value) */                           \
    X(CAMPO_TRACK_GRABACION, 356)          /* the mobile's recording track (an element value) */                    \
    X(CAMPO_COMENTARIO_SIGUIENTE_2, 364)   /* comment of the next point, road-route form */                         \
    X(CAMPO_HORA_PC_SEGUNDOS, 366)         /* the clock with seconds */                                             \
    X(CAMPO_IMAGEN_SEGUNDO_PUNTO, 372)     /* image of the point after next */                                      \
    X(CAMPO_PUNTO_SIGUIENTE, 380)          /* the next point (an element value) */                                  \
    X(CAMPO_VELOCIDAD_MEDIA_2, 388)        /* average speed (second field) */                                       \
    X(CAMPO_VELOCIDAD_MEDIA_MOVIENDO_2, 389) /* average speed while moving (second field) */                        \
    X(CAMPO_VELOCIDAD_MOVIL_2, 390)        /* speed of the mobile ("--" below the moving minimum) */                \
    X(CAMPO_VDOP, 392)                     /* "VDOP" */                                                             \
    X(CAMPO_PDOP, 393)                     /* "PDOP" */                                                             \
    X(CAMPO_DIRECCION_AHORA, 395)          /* the address at the mobile, asked now */                               \
    X(CAMPO_PARADO, 548)                   /* "Parado": the mobile stands still */                                  \
    X(CAMPO_HORA_NMEA, 549)                /* "Hora NMEA": the receiver's time */                                   \
    X(CAMPO_TIEMPO_SIN_PAQUETES, 601)      /* "Time without paquets (global)" */                                    \
    X(CAMPO_MOVIL_ELEGIDO, 602)            /* "Selected Moving": the current mobile */                              \
    X(CAMPO_ID_MOVIL, 605)                 /* "Id" of the mobile */                                                 \
    X(CAMPO_NOMBRE_MOVIL, 606)             /* "APRS Message": the mobile's name */                                  \
    X(CAMPO_HORA_UTC_FIX, 608)             /* time of the last fix, UTC */                                          \
    X(CAMPO_HORA_LOCAL_FIX, 609)           /* time of the last fix, local */                                        \
    X(CAMPO_CANAL, 611)                    /* "Canal" of the mobile */                                              \
    X(CAMPO_FLOTA, 612)                    /* "Flota" of the mobile */                                              \
    X(CAMPO_ETIQUETA_MOVIL, 904)           /* label of the mobile */                                                \
    X(CAMPO_MATRICULA, 905)                /* "Matricula" of the mobile */                                          \
    X(CAMPO_COLOR_TRACK_MOVIL, 906)        /* colour of the mobile's track */                                       \
    X(CAMPO_EMAIL_MOVIL, 907)              /* "Email" of the mobile */                                              \
    X(CAMPO_TRACK_VISIBLE, 908)            /* "Track Visible" of the mobile */                                      \
    X(CAMPO_VELOCIDAD_AGUA, 2601)          /* speed through the water */                                            \
    X(CAMPO_TEMPERATURA_AGUA, 2602)        /* water temperature */                                                  \
    X(CAMPO_PROFUNDIDAD_AGUA, 2603)        /* water depth */                                                        \
    X(CAMPO_VELOCIDAD_VIENTO_REAL, 2604)   /* true wind speed */                                                    \
    X(CAMPO_VIENTO_RELATIVO, 2605)         /* relative wind */                                                      \
    X(CAMPO_NAUTICO_FIJO_1, 2607)          /* a nautical field answered with a fixed value */                       \
    X(CAMPO_NAUTICO_FIJO_2, 2608)          /* a nautical field answered with a fixed value */                       \
    X(CAMPO_COMPAS, 2609)                  /* compass heading */                                                    \
    X(CAMPO_ANGULO_VIENTO, 2610)           /* wind angle */                                                         \
    X(CAMPO_DIRECCION_VIENTO_REAL, 2611)   /* true wind direction */                                                \
    X(CAMPO_PENDIENTE, 59)                 /* slope (its menu sets the slope display) */                            \
    X(CAMPO_CONTADOR_TOTAL1, 64)           /* distance counter, total 1 */                                          \
    X(CAMPO_CONTADOR, 65)                  /* distance counter (the trip odometer) */                               \
    X(CAMPO_MENU_71, 71)                   /* an altitude field with its own menu entry (245) */                    \
    X(CAMPO_MENU_72, 72)                   /* a speed field with its own menu entry (246) */                        \
    X(CAMPO_MENU_83, 83)                   /* a field with its own menu entry (2474) */                             \
    X(CAMPO_MENU_85, 85)                   /* a field with its own menu entry (2475) */                             \
    X(CAMPO_MENU_306, 306)                 /* a speed field with its own menu entry (2471) */                       \
    X(CAMPO_MENU_325, 325)                 /* a field with its own menu entry (2546) */                             \
    X(CAMPO_MENU_326, 326)                 /* a field with its own menu entry (2547) */                             \
    X(CAMPO_MENU_327, 327)                 /* a field with its own menu entry (2548) */                             \
    X(CAMPO_MENU_328, 328)                 /* a field with its own menu entry (2549) */                             \
    X(CAMPO_CONTADOR_TOTAL2, 335)          /* distance counter, total 2 */                                          \
    X(CAMPO_MENU_342, 342)                 /* a field with its own menu entry (2525) */                             \
    X(CAMPO_MENU_344, 344)                 /* a field with its own menu entry (2526) */                             \
    X(CAMPO_MENU_346, 346)                 /* a field with its own menu entries (2537, 290-292) */                  \
    X(CAMPO_MENU_357, 357)                 /* a distance field with its own menu entry (251) */                     \
    X(CAMPO_GRAFICO_PERFIL, 373)           /* the profile graph (its menu zooms) */                                 \
    X(CAMPO_PENDIENTE_2, 382)              /* slope fields 382 to 384, like 59 */                                   \
    X(CAMPO_PENDIENTE_3, 383)                                                                                       \
    X(CAMPO_PENDIENTE_4, 384)                                                                                       \
    X(CAMPO_MEMORIA_INDICE_MAPAS, 831)     /* memory of the map index, kB */                                        \
    X(CAMPO_MEMORIA_UI, 2213)              /* memory of the user-interface engine, Kb */                            \
    X(CAMPO_VIEWER_SIN_VALOR, 29)          /* answered by the viewer with no value */                               \
    X(CAMPO_VALOR_EXTERNO_1, 554)          /* 554 to 556: values set from outside the engine */                     \
    X(CAMPO_VALOR_EXTERNO_3, 556)                                                                                   \
    X(CAMPO_INFO_BALIZA_ACTUAL, 319)       /* the current proximity waypoint's own field 319 */                     \
    X(CAMPO_VELOCIDAD_BALIZA_ACTUAL, 352)  /* the current proximity waypoint's speed (its field 728) */             \
    X(CAMPO_BLUETOOTH, 560)                /* the Bluetooth state ("Vistas" / "BluetoothEnabled") */                \
    X(CAMPO_PORCENTAJE_DESCARGA_MAPAS, 2103) /* the map set's download percentage, over a progress bar */           \
    X(CAMPO_ESTADO_VENTANA_MAPA, 2205)     /* the map window's state number */                                      \
    X(CAMPO_PROGRESO_CARGA, 2206)          /* the route calculation's or the start-up's progress, text and number */

// clang-format on
// Field identifiers: fixed numbers 0 to 3502, registered ones from kPrimerCampoRegistrado, -1 none.
// Only the numbers that code asks for by name are listed; any other int32_t is a valid value.
enum TEnumCampo : int32_t { CAMPO_NINGUNO = -1, ORVAN_CAMPOS(ORVAN_NUMERO_ENUM) };

inline constexpr TNumeroNombrado kNombresCampos[] = {ORVAN_CAMPOS(ORVAN_NUMERO_TABLA)};
