// The usage events' JSON texts (usage_events.h).
#include "viewer/usage_events.h"

#include "model/dataset/data_set_neighbours.h"

void AnyadeTextoJsonUso(std::string& salida, const char* texto) {
    static const char kHex[] = "0123456789abcdef";
    for (const char* p = texto ? texto : ""; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            salida += '\\';
            salida += char(c);
        } else if (c < 0x20) {
            salida += "\\u00";
            salida += kHex[c >> 4];
            salida += kHex[c & 15];
        } else {
            salida += char(c);
        }
    }
}

std::string ObjetoJsonUso(const char* clave, const char* texto) {
    std::string json = "{\"";
    AnyadeTextoJsonUso(json, clave);
    json += "\": \"";
    AnyadeTextoJsonUso(json, texto);
    json += "\"}";
    return json;
}

void ReportaEvento_StartNavigating(TReportadorUsoBase* reportador, const char* actividad) {
    if (reportador == nullptr) return;
    // The name is escaped: a quote or backslash in it must not end the JSON text early.
    const std::string json = ObjetoJsonUso("Activity", actividad);
    reportador->Reporta("StartNavigating", json.c_str());
}
