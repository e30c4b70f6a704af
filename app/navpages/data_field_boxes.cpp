// The data-field boxes of the trip pages (see data_field_boxes.h).
#include "app/navpages/data_field_boxes.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/navpages/data_field_item.h"
#include "app/uiengine/element_base/box.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"

namespace data_field_boxes {

namespace {

// The compass box's background: a colour at alpha 1, practically transparent.
constexpr uint32_t kFondoBrujula = 0x00FFFFu;
constexpr int kAlfaBrujula = 1;
// The elements of a card template that receive the field boxes.
constexpr char kClaseContenedor[] = "fieldContainer";

void Oculta(TPDAUIEngineElement* e) {
    if (e) e->visible = 0;
}

// What the gadget takes over from the placeholder.
void CopiaAspecto(TPDAUIEngineElement& gadget, const TPDAUIEngineElement& from, const TEstiloCaja& style) {
    // With soloPrimerPlano the gadget takes the normal-state foreground alone and keeps its own
    // font, borders, backgrounds, padding and limits.
    if (style.soloPrimerPlano) {
        gadget.foreground[kStateNormal] = from.foreground[kStateNormal];
        return;
    }
    gadget.font = from.font;
    for (int s = 0; s < kStateCount; ++s) {
        gadget.border[s] = from.border[s];
        gadget.background[s] = from.background[s];
        gadget.foreground[s] = from.foreground[s];
    }
    gadget.padding = from.padding;
    // Each limit travels as value, written form and unit together; copying one without the others
    // would leave the gadget with a limit that contradicts itself.
    gadget.minimumWidth = from.minimumWidth;
    gadget.minimumHeight = from.minimumHeight;
    gadget.minimumWidthWritten = from.minimumWidthWritten;
    gadget.minimumHeightWritten = from.minimumHeightWritten;
    gadget.minimumWidthUnit = from.minimumWidthUnit;
    gadget.minimumHeightUnit = from.minimumHeightUnit;
    // Without copiaMargenes the gadget keeps its own margin and maximums, though it has already
    // taken the placeholder's minimums.
    if (style.copiaMargenes) {
        gadget.margin = from.margin;
        gadget.maximumWidth = from.maximumWidth;
        gadget.maximumHeight = from.maximumHeight;
        gadget.maximumWidthWritten = from.maximumWidthWritten;
        gadget.maximumHeightWritten = from.maximumHeightWritten;
        gadget.maximumWidthUnit = from.maximumWidthUnit;
        gadget.maximumHeightUnit = from.maximumHeightUnit;
    }
}

} // namespace

TPDAUIEngineElement* CreaItemCampo(TSarvikApp& app, int field, bool large, int titleLabel) {
    return new TGadgetPolivalentDataItem(app, field, large, titleLabel);
}

// Returns the box already placed in the container, or null with the container unchanged when the
// template is missing or either the container or the clone is not a box.
TPDAUIEngineElement* CreaCajaCampo(TSarvikApp& app, TPDAUIEngineElement* fieldTemplate, int field,
                                   const TEstiloCaja& style, TPDAUIEngineElement* container) {
    auto* destino = dynamic_cast<TPDAUIEngineElementBox*>(container);
    TPDAUIEngineElement* clone = fieldTemplate && destino ? fieldTemplate->Clone() : nullptr;
    auto* box = dynamic_cast<TPDAUIEngineElementBox*>(clone);
    if (!box) {
        delete clone;
        return nullptr;
    }
    box->visible = 1;
    // Many clones of one template can stand on a page; with the id cleared, a search for the
    // template's id does not match them.
    box->id = "";
    // Placed first, so that the gadget put in it loads with the page.
    destino->AddChild(box);
    // The search starts at the clone, so it finds this box's own parts. A template may lack some
    // of them, hence the null checks below.
    TPDAUIEngineElement* title = box->FindElementById("lblTitle", false);
    TPDAUIEngineElement* units = box->FindElementById("lblUnits", false);
    TPDAUIEngineElement* value = box->FindElementById("boxValue", false);
    const TEnumCampo campo = TEnumCampo(field);
    // Must run before the unit is appended to this same label further down.
    if (title) Abreviacion_Campo(campo, title->label);
    TPDAUIEngineElement* gadget =
        CreaItemCampo(app, field, style.grande, style.conTituloGadget && title ? title->uniqueNumber : 0);
    gadget->onContextMenuCommand = "showContextMenu";
    gadget->flex = 1;
    gadget->tagValue = field;
    // Null when there is no placeholder or its parent is not a box; the gadget then goes at the
    // end of the clone without a copied look.
    auto* parent = value ? dynamic_cast<TPDAUIEngineElementBox*>(value->parent) : nullptr;
    if (parent) {
        CopiaAspecto(*gadget, *value, style);
        // The gadget takes the placeholder's place: with [title, value, units] the index is 1,
        // inserting gives [title, gadget, value, units], and removing value leaves [title, gadget,
        // units]. The look is copied first, while value is still in use.
        const int at = parent->IndexOfChild(value);
        parent->InsertChild(gadget, at);
        parent->RemoveChild(value);
    } else {
        box->AddChild(gadget);
    }
    box->onContextMenuCommand = "showContextMenu";
    box->flex = 1;
    box->tagValue = field;
    const char* unidad = Str_Unidad_Campo(campo);
    const bool conUnidad = unidad && *unidad;
    // An abbreviation "Vel" with unit "km/h" becomes "Vel (km/h)". The separate units label is
    // hidden here even when the field has no unit.
    if (style.unidadEnTitulo) {
        if (conUnidad && title) title->label << " (" << unidad << ")";
        Oculta(units);
    } else if (units) {
        if (conUnidad)
            units->label = unidad;
        else
            Oculta(units);
    }
    // Comes after the unit handling so that these fields end up hidden whatever was shown above.
    if (style.camposEspeciales) {
        if (field == CAMPO_NINGUNO || field == CAMPO_RUMBO_GPS_2) {
            Oculta(title);
            Oculta(units);
        }
        if (field == CAMPO_RUMBO_GPS_2) {
            box->background[kStateNormal].kind = kBackgroundColour;
            box->background[kStateNormal].colour = TColorIG(kFondoBrujula);
            box->background[kStateNormal].alpha = kAlfaBrujula;
        }
        if (field == CAMPO_MENU_346) Oculta(units);
    }
    return box;
}

// Appends to boxes and empty without clearing them, so several cards can gather into the same
// vectors.
void ConstruyeCarta(TSarvikApp& app, TPDAUIEngineElement* pageTemplate, TPDAUIEngineElement* slider,
                    TPDAUIEngineElement* fieldTemplate, const char* fields, int count, const TEstiloCaja& style,
                    std::vector<TPDAUIEngineElement*>& boxes, std::vector<TPDAUIEngineElement*>* empty) {
    auto* destino = dynamic_cast<TPDAUIEngineElementBox*>(slider);
    TPDAUIEngineElement* carta = pageTemplate && destino ? pageTemplate->Clone() : nullptr;
    if (!carta) return;
    carta->visible = 1;
    carta->id = "";
    destino->AddChild(carta);
    std::vector<TPDAUIEngineElement*> contenedores;
    // Collected once, before any box is put in, so elements of the field boxes can't be taken for
    // containers.
    ElementosDeClase(carta, {kClaseContenedor}, contenedores);
    size_t siguiente = 0;
    for (int f : ListaCampos(fields, count)) {
        if (siguiente >= contenedores.size()) break;
        // A zero uses up no container: "5,0,7" over three containers puts 5 in the first and 7 in
        // the second, and the third goes to empty.
        if (f == 0) continue;
        if (TPDAUIEngineElement* caja = CreaCajaCampo(app, fieldTemplate, f, style, contenedores[siguiente]))
            boxes.push_back(caja);
        // Advances even when no box could be made; that container is then in neither boxes nor
        // empty.
        ++siguiente;
    }
    if (empty)
        for (size_t i = siguiente; i < contenedores.size(); ++i)
            empty->push_back(contenedores[i]);
}

// count is a minimum: "12,,7" with count 5 gives 12, 0, 7 and two CAMPO_NINGUNO, while a longer
// list is not cut. Null or empty text gives only the padding.
std::vector<int> ListaCampos(const char* text, int count) {
    std::vector<int> campos;
    std::string t = text ? text : "";
    size_t inicio = 0;
    // The <= lets a trailing comma yield a last empty piece, read as 0: "12," gives 12 and 0.
    while (!t.empty() && inicio <= t.size()) {
        const size_t coma = t.find(',', inicio);
        const std::string trozo = t.substr(inicio, coma == std::string::npos ? std::string::npos : coma - inicio);
        campos.push_back(int(std::strtol(trozo.c_str(), nullptr, 10)));
        if (coma == std::string::npos) break;
        inicio = coma + 1;
    }
    // Compared as int, so a negative count adds nothing instead of turning into a huge unsigned
    // number.
    while (int(campos.size()) < count)
        campos.push_back(CAMPO_NINGUNO);
    return campos;
}

void ElementosDeClase(TPDAUIEngineElement* root, const std::vector<const char*>& classes,
                      std::vector<TPDAUIEngineElement*>& out) {
    if (!root) return;
    VectorP<TPDAUIEngineElement> todos(10, 10, false);
    root->CollectDescendants(todos, false);
    for (int i = 0; i < todos.Count(); ++i) {
        TPDAUIEngineElement* e = todos[i];
        // Stops at the first matching class, so an element is added once even if classes repeats a
        // name.
        for (const char* c : classes)
            if (e->className == c) {
                out.push_back(e);
                break;
            }
    }
}

} // namespace data_field_boxes
