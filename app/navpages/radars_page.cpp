// The radars page (see radars_page.h).
#include "app/navpages/radars_page.h"

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/navpages/data_field_boxes.h"
#include "app/navpages/status_common.h"
#include "app/uiengine/core/engine.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"

using namespace data_field_boxes;

namespace {

// Builds a page of data-field boxes from a skin layout and keeps it current with a repaint timer.
// Load finds the layout's elements, hides the template boxes, and has FillDataFields create one
// field box per slot from those templates before the timer starts. Each tick only asks for a
// repaint; Paint then calls UpdateBistables, which swaps the two alternative boxes and asks for a
// new layout when that changed something. Button presses arrive as named commands in OnCommand.
constexpr char kPagina[] = "pageRadars";
constexpr const char* kPlantillas[] = {"boxFieldTemplate1", "boxFieldTemplate2", "boxFieldTemplate3",
                                       "boxFieldTemplate4"};

} // namespace

TPageRadars::TPageRadars(TSarvikApp& app) : TPDAUIEngineElementPage(kPagina), app(app) {}

TPageRadars::~TPageRadars() {
    StopTimer();
}

bool TPageRadars::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                       const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // A node or stream goes straight to the base load: no element is looked up, no box is made and
    // the timer is not started.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPagina);
    lblTitle = FindElementById("lblTitle", true);
    boxBiestable1 = FindElementById("boxBiestable1", true);
    boxBiestable2 = FindElementById("boxBiestable2", true);
    for (int i = 0; i < 4; ++i) {
        boxFieldTemplates[i] = FindElementById(kPlantillas[i], true);
        status_pages::Muestra(boxFieldTemplates[i], false);
    }
    btnOptions = FindElementById("btnOptions", true);
    btnQuit = FindElementById("btnQuit", true);
    btnMap = FindElementById("btnMap", true);
    FillDataFields();
    timerInterval = kIntervalo;
    StartTimer();
    return loaded;
}

void TPageRadars::FillDataFields() {
    std::vector<TPDAUIEngineElement*> slots;
    ElementosDeClase(this, {kPlantillas[0], kPlantillas[1], kPlantillas[2], kPlantillas[3]}, slots);
    TEstiloCaja estilo;
    estilo.grande = true;
    estilo.conTituloGadget = false;
    estilo.copiaMargenes = true;
    estilo.camposEspeciales = false;
    size_t siguiente = 0;
    // The slot index moves only for a nonzero field id, so a zero in the list leaves no gap: for
    // 47, 0, 351 the third entry takes the second slot.
    for (int d : ListaCampos(kCampos, int(slots.size()))) {
        if (d == 0) continue;
        if (siguiente >= slots.size()) break;
        TPDAUIEngineElement* slot = slots[siguiente++];
        // The slot's class names its template; any other class takes the first.
        TPDAUIEngineElement* plantilla = boxFieldTemplates[0];
        for (int i = 1; i < 4; ++i)
            if (slot->className == kPlantillas[i]) plantilla = boxFieldTemplates[i];
        // The slot is used up even when no box comes back, so an index in boxes can be lower than
        // that of its slot.
        if (TPDAUIEngineElement* caja = CreaCajaCampo(app, plantilla, d, estilo, slot)) boxes.push_back(caja);
    }
    RequestRelayout();
}

// Compares visibility before and after, because Paint calls this each time and an unconditional
// layout request would repeat on every repaint. When an object appears, the boxes go from 1 and 0
// to 0 and 1, so relayouts grows by one; the next paint with the object still there changes
// nothing and returns false.
bool TPageRadars::UpdateBistables() {
    TValCampo v;
    const bool objeto = status_pages::LeeCampo(app, CAMPO_INFO_BALIZA_ACTUAL, v) && v.objeto != nullptr;
    const uint8_t antes1 = boxBiestable1 ? boxBiestable1->visible : 0;
    const uint8_t antes2 = boxBiestable2 ? boxBiestable2->visible : 0;
    status_pages::Muestra(boxBiestable1, !objeto);
    status_pages::Muestra(boxBiestable2, objeto);
    const bool cambio =
        (boxBiestable1 && boxBiestable1->visible != antes1) || (boxBiestable2 && boxBiestable2->visible != antes2);
    if (cambio) {
        ++relayouts;
        RequestRelayout();
    }
    return cambio;
}

void TPageRadars::Paint(IDC& dc, int x, int y) {
    // Must come before the base paint, so that the boxes are drawn by the field's present value.
    UpdateBistables();
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

void TPageRadars::OnTimer(uint32_t, uint32_t) {
    RequestRepaint();
}

void TPageRadars::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load" || n == "showStatusPageEnd") return;
    if (n == "showStatusPage") {
        // The reply is a local, so its address is good only until this branch ends.
        TPDAUIEngineCommand reply(this, "showStatusPageEnd");
        app.ExecuteCommandById(COMANDA_MENU_TRACKLOG, &reply);
    } else if (n == "options") {
        app.MuestraPagina(CreaPagina(app, "TPageMenu", {int64_t(COMANDA_MENU_OPCIONES_RADARES)}), nullptr, this, false,
                          false);
    } else if (n == "cancel") {
        Close(0);
    } else if (n == "quit") {
        app.ExecuteCommandById(COMANDA_SALIR);
    } else {
        command.handled = 0;
    }
}
