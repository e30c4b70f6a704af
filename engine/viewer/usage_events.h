// The small JSON texts of the usage events ("StartNavigating" with its activity, and the like), built
// with their strings escaped so that a name with quotes, backslashes or control bytes stays one string.
// Called by the viewer's commands before they hand an event to the data set's usage reporter.
#pragma once

#include <string>

// Appends the text as the inside of a JSON string (quotes and backslashes escaped, control bytes as
// \u00XX).
void AnyadeTextoJsonUso(std::string& salida, const char* texto);
// {"key": "text"}
std::string ObjetoJsonUso(const char* clave, const char* texto);

class TReportadorUsoBase;
// The usage event of a started navigation ("StartNavigating" with {"Activity": activity}); nothing without a
// reporter.
void ReportaEvento_StartNavigating(TReportadorUsoBase* reportador, const char* actividad);
