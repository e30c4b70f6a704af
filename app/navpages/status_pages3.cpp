// TPageStatus3, the status page of the new-style skins: one row per status field (see status_pages.h).
#include "app/navpages/status_pages.h"

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/vscrollbar.h"
#include "app/navpages/status_common.h"
#include "app/uiengine/core/engine.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"

using namespace status_pages;

namespace {

constexpr char kPaginaStatusPages3[] = "pageStatus3";
constexpr char kCargando[] = "{E245}";
constexpr char kTituloRecepcion[] = "{H1404}";
constexpr char kTextoAmigos[] = "{R89}";
constexpr char kIconoAmigos[] = "Amigos_Status/pagemainFriendsStatus";
constexpr char kIconoActividad[] = "sports-activity/activity";
constexpr char kIconoSilencio[] = "Other_Status/pagemainAudioStatus1";
// The order matters: BuildItems and UpdateItem pair entry k with entry k of their own element
// lists, so 554 goes with the heart elements, 555 with cadence and 556 with speed.
constexpr int kCamposSensores[] = {554, 555, 556};
// The one GPS state in which the reception row swaps the state's text for a percentage and a bar.
constexpr int kEstadoConFixStatusPages3 = 5;

// Joins the field number to a fixed prefix, so field 12 gives "buttons_campos/buttonsCampo12".
DString Icono(int field) {
    DString t("buttons_campos/buttonsCampo");
    t << field;
    return t;
}

// Gives null when the row isn't a box or has no such child, so a layout may leave elements out.
// Results must be tested before they are dereferenced.
TPDAUIEngineElement* En(TPDAUIEngineElement* row, const char* id) {
    auto* box = dynamic_cast<TPDAUIEngineElementBox*>(row);
    return box ? box->FindElementById(id, false) : nullptr;
}

// Returns 0 when the field can't be read. The limits keep the value well inside the range of an
// int.
int Numero(TSarvikApp& app, int field) {
    TValCampo v;
    return LeeCampo(app, field, v) ? Recorta(v.valor, -1000000, 1000000) : 0;
}

} // namespace

TPageStatus3::TPageStatus3(TSarvikApp& app) : TPaginaRefrescada(app, kPaginaStatusPages3) {}

// The steps depend on each other: the field list must be filled before BuildItems makes the rows
// from it, and the rows must exist before UpdateItems can fill them.
void TPageStatus3::Prepara() {
    BuscaElementos({{&boxContainer, "boxContainer"},
                    {&boxStatusItems, "boxStatusItems"},
                    {&boxStatusItemTemplate, "boxStatusItemTemplate"}});
    bottomBar = BarraInferior();
    if (bottomBar) {
        bottomBar->AddTool("", "cancel", "commonGoBack");
        bottomBar->AddTool("", "showToolsMenu", "commonOptions");
        btnScrollUp = bottomBar->AddTool("", "scrollUp", "commonScrollUp");
        btnScrollDown = bottomBar->AddTool("", "scrollDown", "commonScrollDown");
    }
    if (auto* bar = dynamic_cast<TPDAUIEngineElementVScrollBar*>(BarraDe(boxContainer))) bar->showArrows = 0;
    counter = 0;
    TCampos status;
    status.Set_Campos_Status();
    // Emptied first, so that running Prepara again doesn't list the fields twice.
    fields.Vacia();
    for (int i = 0; i < status.Count(); ++i) {
        const int32_t f = int32_t(status[i]->campo);
        fields.Inserta(&f);
    }
    BuildItems();
    UpdateItems();
}

// UpdateItems later pairs child i of the box with fields[i], so rows must be added in the order of
// the fields and nothing else may be put in this box. Old rows are removed first, which lets the
// method be run again.
void TPageStatus3::BuildItems() {
    auto* filas = dynamic_cast<TPDAUIEngineElementBox*>(boxStatusItems);
    if (!filas || !boxStatusItemTemplate) return;
    filas->RemoveAllChildren();
    for (int i = 0; i < fields.Count(); ++i) {
        const int f = *fields[i];
        TPDAUIEngineElement* row = boxStatusItemTemplate->Clone();
        if (!row) continue;
        // Without its id the copy can't be taken for the template, or for another row, in a search
        // by id.
        row->id = "";
        filas->AddChild(row);
        // This field's row stands for three sensors, so it takes three icons and a title label of
        // its own.
        if (f == CAMPO_ANT) {
            const char* imagenes[] = {"imgStatusItemHeart", "imgStatusItemCad", "imgStatusItemSpeed"};
            for (int k = 0; k < 3; ++k)
                if (TPDAUIEngineElement* img = En(row, imagenes[k]))
                    img->imageBitmap = app.GetFieldIcon(kCamposSensores[k]);
            DString nombre;
            Nombre_Campo(TEnumCampo(f), nombre);
            PonTexto(En(row, "lblStatusThreeSensorsTitle"), nombre);
        } else {
            if (TPDAUIEngineElement* img = En(row, "imgStatusItemIcon")) img->imageBitmap = app.GetFieldIcon(f);
            DString nombre;
            Nombre_Campo(TEnumCampo(f), nombre);
            PonTexto(En(row, "lblStatusItemTitle"), nombre);
        }
        UpdateItem(row, f);
        // Shown last, once the row has its icon, title and first values.
        row->visible = 1;
    }
}

void TPageStatus3::UpdateItems() {
    auto* filas = dynamic_cast<TPDAUIEngineElementBox*>(boxStatusItems);
    if (!filas) return;
    // Stops at the shorter of the two lists, so neither is read past its end.
    for (int i = 0; i < filas->GetChildCount() && i < fields.Count(); ++i)
        UpdateItem(filas->ChildAt(i), *fields[i]);
}

// Fills one row from current readings and sets the command it sends when chosen; those names must
// match the ones tested in OnCommand. A field with no case here keeps the icon and title from
// BuildItems and gets no command from this method.
void TPageStatus3::UpdateItem(TPDAUIEngineElement* row, int field) {
    if (!row) return;
    TPDAUIEngineElement* valor = En(row, "lblStatusItemValue");
    TPDAUIEngineElement* icono = En(row, "imgStatusItemIcon");
    TPDAUIEngineElement* boxStatus = En(row, "boxStatus");
    TPDAUIEngineElement* pgbStatus = En(row, "pgbStatus");
    TPDAUIEngineElement* titulo = En(row, "lblStatusItemTitle");
    switch (field) {
    case CAMPO_BATERIA: {
        row->onCommand = "showPageBattery";
        PonImagen(icono, Icono(field).c_str());
        const TBateria b = LeeBateria(app);
        if (b.legible && b.externa) {
            // Charging: the bar fills by itself, restarting once it reaches the level.
            timerInterval = kIntervaloAnimacion;
            // With a level of 7 the bar shows 0, 2, 4 and 6; the next value, 8, has passed the
            // level and starts again from 0. With a level of 255 the counter climbs to 126, the
            // next step wraps to -128 in its 8 bits, and the test for a negative value restarts
            // it.
            if (counter >= b.nivel || counter < 0) counter = 0;
            PonValorBarra(pgbStatus, counter);
            PonTexto(valor, Traduce(engine, kCargando));
        } else {
            // Puts back the normal pace; otherwise the page would go on refreshing at the
            // animation's rate after the charger is unplugged.
            timerInterval = kIntervalo;
            const bool nivel = b.legible && b.nivel != 255;
            PonValorBarra(pgbStatus, nivel ? b.nivel : 0);
            PonTexto(valor, nivel ? ConSufijo(b.nivel, " %") : DString());
        }
        break;
    }
    case CAMPO_CALIDAD_SENAL: {
        row->onCommand = "showPageSatellites";
        PonImagen(icono, Icono(field).c_str());
        // Hidden first and shown again only in the state that has a percentage, so a bar from an
        // earlier refresh doesn't stay beside a text state.
        Muestra(pgbStatus, false);
        TValCampo estado;
        // A failed read becomes -1, and other values are held between -1 and 7 before the text is
        // looked up.
        const int s = LeeCampo(app, CAMPO_ESTADO_GPS, estado) ? Recorta(estado.valor, -1, 7) : -1;
        DString texto;
        TextoEstadoGPS(engine, s, texto);
        if (s == kEstadoConFixStatusPages3) {
            TValCampo r;
            const int recepcion = LeeCampo(app, CAMPO_CALIDAD_SENAL, r) ? Recorta(r.valor, 0, 100) : 0;
            Muestra(pgbStatus, true);
            PonValorBarra(pgbStatus, recepcion);
            texto = ConSufijo(recepcion, " %");
        }
        PonTexto(valor, texto);
        // Replaces the field's catalogue name, which BuildItems put in this label.
        PonTexto(titulo, Traduce(engine, kTituloRecepcion));
        break;
    }
    case CAMPO_ESTADO_AMIGOS: {
        row->onCommand = "showPageAmigos";
        Muestra(boxStatus, false);
        Muestra(titulo, false);
        TValCampo v;
        DString nombre(kIconoAmigos);
        // The value's text completes the icon's name. A zero or unreadable value uses the icon
        // ending in 1.
        if (LeeCampo(app, CAMPO_ESTADO_AMIGOS, v) && v.valor != 0.0)
            nombre << v.AsString().c_str();
        else
            nombre << "1";
        PonImagen(icono, nombre.c_str());
        PonTexto(valor, Traduce(engine, kTextoAmigos));
        break;
    }
    case CAMPO_ESTADO_CONTROL: {
        row->onCommand = "showPageControl";
        Muestra(boxStatus, false);
        // When there is no view for the stored state, the row keeps the text and icon it had.
        if (const TVistaGrabacion* vista = VistaGrabacion(Config().GravarTrack_MovingMap.GetValor())) {
            PonTexto(valor, Traduce(engine, vista->estado));
            PonImagen(icono, vista->icono);
        }
        break;
    }
    case CAMPO_ESTADO_APAGAR:
        row->onCommand = "showPagePower";
        PonImagen(icono, Icono(field).c_str());
        Muestra(icono, true);
        Muestra(boxStatus, false);
        Muestra(valor, false);
        break;
    case CAMPO_ESTADO_BRILLO: {
        row->onCommand = "showPageBrightness";
        PonImagen(icono, Icono(field).c_str());
        const int b = engine ? engine->GetBrightness() : -1;
        // The label is tested against -1 before the clamp and stays empty without a reading, while
        // the bar on the next line gets 0.
        PonTexto(valor, b == -1 ? DString() : ConSufijo(Recorta(b, 0, 100), "%"));
        PonValorBarra(pgbStatus, Recorta(b, 0, 100));
        break;
    }
    case CAMPO_ESTADO_VOLUMEN: {
        row->onCommand = "showPageVolume";
        const int v = engine ? Recorta(engine->GetSoundVolume(), 0, 100) : 0;
        PonTexto(valor, ConSufijo(v, "%"));
        PonValorBarra(pgbStatus, v);
        // The temporary name from Icono lives until the call ends, so its c_str() can be used here
        // but mustn't be kept in a variable.
        PonImagen(icono, engine && engine->GetSoundMute() ? kIconoSilencio : Icono(field).c_str());
        break;
    }
    case CAMPO_ANT: {
        row->onCommand = "showPageANT";
        // Swaps the usual parts of the row for the block with the three sensor bars.
        Muestra(En(row, "boxStatusItemUp"), false);
        Muestra(En(row, "boxStat"), false);
        Muestra(En(row, "boxStatusThreeSensors"), true);
        const char* barras[] = {"pgbStatusOnOffHeart", "pgbStatusOnOffCadence", "pgbStatusOnOffSpeed"};
        for (int k = 0; k < 3; ++k)
            PonValorBarra(En(row, barras[k]), Numero(app, kCamposSensores[k]));
        break;
    }
    case CAMPO_BLUETOOTH: {
        row->onCommand = "showPageBluetooth";
        Muestra(pgbStatus, false);
        Muestra(valor, false);
        TPDAUIEngineElement* onOff = En(row, "pgbStatusOnOff");
        Muestra(onOff, true);
        // The field's number goes straight to the on/off bar, and an unreadable field shows as 0.
        PonValorBarra(onOff, Numero(app, CAMPO_BLUETOOTH));
        break;
    }
    case CAMPO_ESTADO_PERFIL: {
        row->onCommand = "goToProfilePage";
        Muestra(pgbStatus, false);
        Muestra(valor, false);
        TPDAUIEngineElement* perfil = En(row, "lblStatusItemValueProfile");
        Muestra(perfil, true);
        DString definicion = Config().ProfileDefinition.d_str();
        // The profile's text may contain language ids, which are replaced in this local string
        // before it is shown.
        app.engineInterface.Sustituye_Id_Idioma(definicion);
        PonTexto(perfil, definicion);
        DString nombre(kIconoActividad);
        nombre << Config().ProfileActivity.GetValor();
        PonImagen(icono, nombre.c_str());
        break;
    }
    default:
        break;
    }
    RequestRepaint();
}

// Rows are drawn before the step, so a restarted animation shows 0 first. The counter also moves
// while nothing is charging, so an animation may begin partway; the test in the battery case
// brings it back within the level.
void TPageStatus3::OnTimer(uint32_t, uint32_t) {
    UpdateItems();
    counter = int8_t(counter + kPasoAnimacion);
}

void TPageStatus3::Paint(IDC& dc, int x, int y) {
    // Done before the base class paints, so the scroll buttons are up to date in the same frame.
    BotonesScroll(*this, boxContainer, btnScrollUp, btnScrollDown);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

void TPageStatus3::Relayout() {
    ReglaConBarra(*this, boxContainer, btnScrollUp, btnScrollDown);
}

void TPageStatus3::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    // The layout depends on the page's size, so both loading and resizing work it out again.
    if (n == "load" || n == "pageSizeChanged") {
        Relayout();
        return;
    }
    const struct {
        const char* nombre;
        int comanda;
        // Sent along with the command. It tells the ANT+ and Bluetooth rows apart, as both run the
        // same command number.
        const char* texto;
    } conRespuesta[] = {{"showPageBattery", COMANDA_OPCIONES_BATERIA, nullptr},
                        {"showPageANT", COMANDA_CAMPO_AJUSTE, "ANT+"},
                        {"showPageBluetooth", COMANDA_CAMPO_AJUSTE, "Bluetooth"},
                        {"showPageVolume", COMANDA_OPCIONES_AUDIO, nullptr},
                        {"showPageBrightness", COMANDA_BRILLO_PANTALLA, nullptr},
                        {"showPageSatellites", COMANDA_PAGINA_SATELITES, nullptr}};
    for (const auto& c : conRespuesta) {
        if (n == c.nombre) {
            // Brings the page back through the "refresh" branch below, so the rows show what was
            // changed on the opened page.
            TPDAUIEngineCommand reply(this, "refresh");
            app.ExecuteCommandById(c.comanda, &reply, -1.0, c.texto);
            return;
        }
    }
    if (n == "showPageControl") {
        // This row and the friends row pass the page's closeCommand instead of a refresh reply.
        app.ExecuteCommandById(COMANDA_PAGINA_CONTROL, &closeCommand);
    } else if (n == "showPageAmigos") {
        app.ExecuteCommandById(COMANDA_LISTA_AMIGOS, &closeCommand);
    } else if (n == "showPagePower") {
        app.ExecuteCommandById(COMANDA_SALIR);
    } else if (n == "refresh" || n == "orvanEngine_datosModificados" || EjecutaComandoGrabacion(app, n)) {
        // Also reached when the condition above has just carried out a recording command, so the
        // control row shows the new state without waiting for the timer.
        UpdateItems();
    } else if (n == "returnToMap") {
        // Set before the pages are closed, so that the new name is in place when closing makes use
        // of the command.
        closeCommand.name = "refresh";
        CierraHastaRaiz(engine);
    } else if (n == "cancel") {
        Close(0);
    } else if (n == "showToolsMenu") {
        app.MuestraPagina(CreaPagina(app, "TPageToolsMenu", {int64_t(kFlagsHerramientas)}), nullptr, this, false,
                          false);
    } else if (n == "goToProfilePage") {
        app.ExecuteCommandById(COMANDA_ARBOL_PERFILES);
    } else if (EsComandoScroll(n)) {
        PasaABarra(boxContainer, command);
    } else {
        command.handled = 0;
    }
}
