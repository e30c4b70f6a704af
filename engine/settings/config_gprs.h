// Settings of "gps.ini", sections "GPRS", "Bitmaps", "DEM", "Marcas", "Internet", "AutoOpen", "Navigation": position
// sharing and the small sections. One base of the settings table TConfig (config.h) per section, its members in the
// order the table binds them.
#pragma once

#include "settings/composite_settings.h"
#include "settings/secret_settings.h"
#include "settings/typed_settings.h"

class TConfiguracion;

// Section "GPRS": position sharing with friends.
struct TAjustesGPRS {
    explicit TAjustesGPRS(TConfiguracion* c);

    // Campo_Ordenar, Sentido_Ordenar, Coords_Ordenar, KindPos_Ordenar: the list of friends.
    TSortConfig Amigos_Ordenar;
    TstringConfig GPRS_Friends_Sending_Host__;
    TboolConfig GPRS_Sending_Enabled; // in memory only, pinned at construction
    TintConfig GPRS_Sending_Port;
    TintConfig GPRS_Sending_Timing;
    TstringConfig GPRS_Sending_Id;
    TintConfig GPRS_Sending_PointsPerPacket;
    TstringConfig GPRS_User_Name;
    TCryptStringConfig GPRS_User_Password; // enciphered; a text stored in clear is migrated
    TintConfig GPRS_Last_Time;
    TstringConfig GPRS_Sending_Nick;
    TCryptStringConfig GPRS_Sending_Email; // the login identity, enciphered; a text stored in clear is migrated
    TboolConfig GPRS_Sending_Config_Ok;
    TintConfig GPRS_Kbyte_reconnect;
    TintConfig GPRS_Envia_por_web;
    TboolConfig GPRS_ActivateFriends_at_Start;
    TstringConfig GPRS_iOS_pushToken;
    TboolConfig GPSR_pushToken_sent;
    TCryptStringConfig Password_Private_Channel; // enciphered; a text stored in clear is migrated
    TintConfig GPRS_parameter;
    // The host of the social network's picture service, where imported contacts' pictures are fetched.
    TstringConfig Social_Picture_Host;
};

// Section "Bitmaps": bitmap caches.
struct TAjustesBitmaps {
    explicit TAjustesBitmaps(TConfiguracion* c);

    TintConfig Max_ECW_Cache;
};

// Section "DEM": elevation models.
struct TAjustesDEM {
    explicit TAjustesDEM(TConfiguracion* c);

    TboolConfig Autorelieves_Editando;
    TboolConfig Pinter_Recuadros_DEM;
    TboolConfig Pintar_Grid_Todo__DEM;
    TfloatConfig Salto_Color_Todo_DEM;
    TintConfig Sombreado_Todo_DEM;
    TboolConfig Pintar_Curvas_Nivel_DEM;
};

// Section "Marcas": marks.
struct TAjustesMarcas {
    explicit TAjustesMarcas(TConfiguracion* c);

    TfloatConfig Proporcion_Nivel_Zoom;
};

// Section "Internet": connection.
struct TAjustesInternet {
    explicit TAjustesInternet(TConfiguracion* c);

    TboolConfig Local_Emulation;
    TintConfig Connection;
    TintConfig Activate_Broadcast;
};

// Section "AutoOpen": files opened at start.
struct TAjustesAutoOpen {
    explicit TAjustesAutoOpen(TConfiguracion* c);

    TstringConfig Tracks;
    TstringConfig Marcas;
    TstringConfig Mapas;
};

// Section "Navigation": road routing.
struct TAjustesNavigation {
    explicit TAjustesNavigation(TConfiguracion* c);

    TintConfig Short_Distance_Algorithm;
};
