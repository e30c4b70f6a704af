// The data-field boxes the trip computer, destination and radars pages build from their skin templates: a
// clone of a field template ("lblTitle", "lblUnits" and the placeholder "boxValue") whose placeholder is
// replaced by a data-field item gadget showing the field's live value. CreaItemCampo is the one place that
// makes that gadget. UI thread only.
#pragma once

#include <vector>

#include "base/vectors.h"

class TPDAUIEngineElement;
class TSarvikApp;

namespace data_field_boxes {

// Fields with a look of their own: none (CAMPO_NINGUNO, an empty box), the compass (CAMPO_RUMBO_GPS_2: no
// title, no units, a transparent background), the main value (CAMPO_MENU_346: no units).

// How a page builds its boxes.
struct TEstiloCaja {
    bool grande = false;          // the gadget's large style
    bool conTituloGadget = true;  // the gadget is told the title label's number
    bool copiaMargenes = false;   // the gadget takes the placeholder's margins and maximum sizes too
    bool soloPrimerPlano = false; // of the placeholder's colours and look only the normal foreground
    bool unidadEnTitulo = false;  // the unit joins the title as " (unit)" instead of filling "lblUnits"
    bool camposEspeciales = true; // fields -1, 47 and 346 get their own look
};

// A new data-field item gadget for the field, owned by the caller.
TPDAUIEngineElement* CreaItemCampo(TSarvikApp& app, int field, bool large, int titleLabel);

// A visible clone of the template for the field appended to the container (a box, which owns it), its
// placeholder replaced by the field's gadget; null when the template cannot be cloned or the container is
// not a box.
TPDAUIEngineElement* CreaCajaCampo(TSarvikApp& app, TPDAUIEngineElement* fieldTemplate, int field,
                                   const TEstiloCaja& style, TPDAUIEngineElement* container);

// A card of field boxes: a visible clone of the page template appended to the slider, its "fieldContainer"
// elements filled in order from the field list padded to count entries (entries 0 take no container). The
// boxes made and, when asked, the containers left empty are appended to the lists.
void ConstruyeCarta(TSarvikApp& app, TPDAUIEngineElement* pageTemplate, TPDAUIEngineElement* slider,
                    TPDAUIEngineElement* fieldTemplate, const char* fields, int count, const TEstiloCaja& style,
                    std::vector<TPDAUIEngineElement*>& boxes, std::vector<TPDAUIEngineElement*>* empty);

// The field numbers of a text of numbers separated by ",", padded with -1 up to count entries.
std::vector<int> ListaCampos(const char* text, int count);

// The elements under root (all depths, visible or not) whose class is one of the names, in tree order.
void ElementosDeClase(TPDAUIEngineElement* root, const std::vector<const char*>& classes,
                      std::vector<TPDAUIEngineElement*>& out);

} // namespace data_field_boxes
