// The addresses of the maker's web services by kind (GetUrlOrvanWeb), the program version they are sent,
// and the check that keeps account data off plain connections. Every caller that talks to the maker's
// services (the viewer's downloads, the usage reports, the web account, the track upload) builds its
// address here and appends its own query parameters.
#pragma once

#include "base/dstring.h"

// The program's version text ("3.0") and its three-digit number (300).
const char* GetVersionString();
int GetVersionNumber();

// Kinds of the maker's web-service addresses.
enum TEnumUrlOrvanWeb : int {
    kUrlServidorWeb = 0,
    kUrlPlugIns = 1,
    kUrlLogin = 2,
    kUrlDescargaDatos = 3,
    kUrlUpdate = 5,
    kUrlSubidaTrack = 12,
    kUrlPublicaTrack = 13,
    kUrlProveedoresTrack = 14,
    kUrlCondicionesAmigos = 15,
    kUrlTiendaAmigos = 16,
    kUrlRegistroPush = 17,
    kUrlNotaLegal = 18,
    kUrlDatosDemo = 19,
    kUrlActualizacion = 20,
    kUrlInsertaTrackServer = 21,
    kUrlInsertaTrackServerDispositivos = 22,
    kUrlCanalesBroadcast = 23,
    kUrlBroadcast = 26,
    kUrlStatusInformation = 28,
    kUrlPerfil = 29,
    kUrlAsistente = 32,
    kUrlAsistenteMail = 33,
};

// The address of a kind: scheme, host and path joined. The scheme is the kind's setting
// ("WebServices" / "Scheme<kind>", "https" by default, "http" the only other value taken); the host is the
// web server, the device-services host, the friends server or the main web site, and for kinds 32 and
// 33 the parameter, which every other kind ignores. The device-services host is "WebServices" /
// "DeviceServicesHost" when set, the friends server "FriendsServer", the main site "MainWebSite". Kind 16 ends with the
// language number. An empty text for a kind outside the table. Any thread.
DString GetUrlOrvanWeb(int tipo, const char* param = "");
// The web server's scheme and host (the base that SetBaseUrlOrvanWeb replaces).
DString GetBaseUrlOrvanWeb();
// Replaces scheme and host of the web-server kinds ("http://127.0.0.1:8080", no "/" at its end); null or
// empty: back to the settings.
void SetBaseUrlOrvanWeb(const char* base);
// Replaces the scheme setting of a kind ("http" or "https"; anything else reads as "https").
void SetEsquemaUrlOrvanWeb(int tipo, const char* esquema);
// Whether account data, passwords and tokens may travel to url: https, or plain http to a loopback host.
bool Direccion_Admite_Credenciales(const char* url);
