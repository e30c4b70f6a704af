// Construction of the settings of sections "GPRS", "Bitmaps", "DEM", "Marcas", "Internet", "AutoOpen", "Navigation":
// class, section, key, owner, default and, where it is one, the per-profile flag of each.
#include "settings/config_gprs.h"

// One setting a line, as in a table.
// clang-format off
TAjustesGPRS::TAjustesGPRS(TConfiguracion* c)
    : Amigos_Ordenar("GPRS",
          "Campo_Ordenar", "Sentido_Ordenar", "Coords_Ordenar", "KindPos_Ordenar", *c, 3201),
      GPRS_Friends_Sending_Host__(true, "GPRS", "GPRS_Friends_Sending_Host__", c,
          "http://friends.orvanduvari.example/"),
      GPRS_Sending_Enabled(false, "GPRS", "GPRS_Sending_Enabled", c, false),
      GPRS_Sending_Port(true, "GPRS", "GPRS_Sending_Port", c, 80),
      GPRS_Sending_Timing(true, "GPRS", "GPRS_Sending_Timing", c, 15),
      GPRS_Sending_Id(true, "GPRS", "GPRS_Sending_Id", c, "0000"),
      GPRS_Sending_PointsPerPacket(true, "GPRS", "GPRS_Sending_PointsPerPacket", c, 4),
      GPRS_User_Name(true, "GPRS", "GPRS_User_Name", c, ""),
      GPRS_User_Password(true, "GPRS", "GPRS_User_Password", c, "", true),
      GPRS_Last_Time(true, "GPRS", "GPRS_Last_Time", c, 0),
      GPRS_Sending_Nick(true, "GPRS", "GPRS_Sending_Nick", c, ""),
      GPRS_Sending_Email(true, "GPRS", "GPRS_Sending_Email", c, "", true),
      GPRS_Sending_Config_Ok(true, "GPRS", "GPRS_Sending_Config_Ok", c, false),
      GPRS_Kbyte_reconnect(true, "GPRS", "GPRS_Kbyte_reconnect", c, 500),
      GPRS_Envia_por_web(true, "GPRS", "GPRS_Envia_por_web", c, 0),
      GPRS_ActivateFriends_at_Start(true, "GPRS", "GPRS_ActivateFriends_at_Start", c, false),
      GPRS_iOS_pushToken(true, "GPRS", "GPRS_iOS_pushToken", c, ""),
      GPSR_pushToken_sent(true, "GPRS", "GPSR_pushToken_sent", c, false),
      Password_Private_Channel(true, "GPRS", "Password_Private_Channel", c, "", true),
      GPRS_parameter(true, "GPRS", "GPRS_parameter", c, 0),
      Social_Picture_Host(true, "GPRS", "Social_Picture_Host", c, "https://social.orvanduvari.example") {}

// The default is one hundred million, which fits a signed 32-bit integer (at most 2147483647); a
// much larger default could overflow one.
TAjustesBitmaps::TAjustesBitmaps(TConfiguracion* c)
    : Max_ECW_Cache(true, "Bitmaps", "Max_ECW_Cache", c, 100000000) {}

// Each key repeats the spelling of its member, double underscore included. The key is what names
// the entry in the file, so renaming a member must leave the quoted text alone, or values already
// stored under the old key would no longer be found. Sombreado_Todo_DEM is an integer, so its 1 is
// a number and not a switch like the rows around it.
TAjustesDEM::TAjustesDEM(TConfiguracion* c)
    : Autorelieves_Editando(true, "DEM", "Autorelieves_Editando", c, true),
      Pinter_Recuadros_DEM(true, "DEM", "Pinter_Recuadros_DEM", c, true),
      Pintar_Grid_Todo__DEM(true, "DEM", "Pintar_Grid_Todo__DEM", c, true),
      Salto_Color_Todo_DEM(true, "DEM", "Salto_Color_Todo_DEM", c, 0.0f),
      Sombreado_Todo_DEM(true, "DEM", "Sombreado_Todo_DEM", c, 1),
      Pintar_Curvas_Nivel_DEM(true, "DEM", "Pintar_Curvas_Nivel_DEM", c, false) {}

// "Marcas" is the section here; TAjustesAutoOpen uses the same word as a key and a member, and the
// two settings are unrelated.
TAjustesMarcas::TAjustesMarcas(TConfiguracion* c)
    : Proporcion_Nivel_Zoom(true, "Marcas", "Proporcion_Nivel_Zoom", c, 1.0f) {}

// The key "Activate Broadcast" is written with a space while the member has an underscore, so a
// search for the member name does not find the entry in the file. Activate_Broadcast and
// Connection are integers with default 0; only Local_Emulation is a bool.
TAjustesInternet::TAjustesInternet(TConfiguracion* c)
    : Local_Emulation(true, "Internet", "Local_Emulation", c, false),
      Connection(true, "Internet", "Connection", c, 0),
      Activate_Broadcast(true, "Internet", "Activate Broadcast", c, 0) {}

// These short member names become members of TConfig through its bases. A member called Tracks,
// Marcas or Mapas in another section's struct would make the plain name ambiguous there.
TAjustesAutoOpen::TAjustesAutoOpen(TConfiguracion* c)
    : Tracks(true, "AutoOpen", "Tracks", c, ""),
      Marcas(true, "AutoOpen", "Marcas", c, ""),
      Mapas(true, "AutoOpen", "Mapas", c, "") {}

// The setting is an integer, not a bool, so it can hold more than two choices; 0 is the one used
// by default.
TAjustesNavigation::TAjustesNavigation(TConfiguracion* c)
    : Short_Distance_Algorithm(true, "Navigation", "Short_Distance_Algorithm", c, 0) {}
// clang-format on
