// The satellites page (see satellites_page.h).
#include "app/navpages/satellites_page.h"

#include <cmath>
#include <cstdio>

#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/image_box.h"
#include "app/elements/progress_bar.h"
#include "app/navpages/status_common.h"
#include "app/uiengine/core/engine.h"
#include "geodesy/units.h"
#include "gps/sky_view.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"

using namespace status_pages;

namespace {

// Shows GPS reception as signal bars, a sky plot and text labels, along with battery, position,
// altitude and time. Load looks up the elements by id, puts a plot gadget inside the sky box, runs
// a first Refresh and starts the timer, whose ticks run Refresh again. Refresh reads the
// application's fields, has sky turn the satellite sentences into a list, and passes that list to
// the bars and to plotted, which the plot reads through a pointer. Elements may be missing from a
// layout, so direct uses of them are guarded against null.
constexpr char kPaginaSatellitesPage[] = "pageSatellites";
constexpr char kSkinMasBarras[] = "Zunda";
constexpr char kTiraEstado[] = "pageMainSatelliteImageList";
// The plus-minus sign in the UTF-8 the page texts are written in.
constexpr char kMasMenos[] = "\xC2\xB1";
// The precision shown is three times the horizontal dilution, in metres, cut at this.
constexpr double kFactorPrecision = 3.0;
constexpr double kPrecisionMaxima = 99999.0;
// GPS states: the receiver is not connected (0, 1), has a fix (5).
constexpr int kEstadoConFix = 5;
// States run from 0 to 6; Refresh uses the upper bound both to clamp what it reads and to guard
// the status image.
constexpr int kUltimoEstadoDesconectado = 1, kUltimoEstado = 6;
// A state that sends satellites (no fix, fix, replay).
constexpr int kPrimerEstadoRecibiendo = 4;

// GetCoords fills longitude first, while the texts put latitude first. The strings are written
// only on success, so on false the caller must not use them.
bool TextosPosicionMotor(TSarvikApp& app, DString& n1, DString& v1, DString& n2, DString& v2) {
    float lon = 0.0f, lat = 0.0f;
    if (!app.engineInterface.GetCoords(lon, lat) || !std::isfinite(lon) || !std::isfinite(lat)) return false;
    char texto[32];
    n1 = "Lat";
    std::snprintf(texto, sizeof texto, "%.5f", double(lat));
    v1 = texto;
    n2 = "Lon";
    std::snprintf(texto, sizeof texto, "%.5f", double(lon));
    v2 = texto;
    return true;
}

// One provider shared by all pages of this type. It is never null, which is why Refresh calls it
// without a check.
TTextosPosicion textosPosicion = &TextosPosicionMotor;

// A missing id is no error here: the null is handed on to the caller.
TPDAUIEngineElement* Requerido(TPDAUIEngineElementPage& page, const char* id) {
    return page.FindElementById(id, true);
}

} // namespace

// Passing null puts the engine's own coordinates back as the source.
void SetTextosPosicion(TTextosPosicion textos) {
    textosPosicion = textos ? textos : &TextosPosicionMotor;
}

TPageSatellites::TPageSatellites(TSarvikApp& app)
    : TPDAUIEngineElementPage(kPaginaSatellitesPage), app(app), sky(std::make_unique<TMapaSatelites>()) {
    const TPDAUIEngine* e = app.engine;
    // Has to be settled before Load, which uses levels to decide how many bar and label ids to
    // look up.
    if (e && (e->skin.title == kSkinMasBarras || e->skin.title == "zunda")) levels = kNivelesZunda;
}

TPageSatellites::~TPageSatellites() {
    // Stops the ticks while sky and plotted still exist, since each tick runs Refresh, which uses
    // both.
    StopTimer();
}

uint32_t TPageSatellites::ColorBarra(bool used, int kind) {
    // An unused satellite is white whatever its kind, except SBAS, which has the same colour used
    // or not.
    if (!used) return kind == kSateliteSBAS ? 0x2B66C7u : 0xFFFFFFu;
    switch (kind) {
    case kSateliteSinClase:
        return 0x787878u;
    case kSateliteGPS:
        return 0x0EBD96u;
    case kSateliteGlonass:
        return 0x54C72Au;
    case kSateliteSBAS:
        return 0x2B66C7u;
    case kSateliteQZSS:
        return 0x6D2BC7u;
    default:
        return 0xB3574Bu;
    }
}

// Gives empty text for a dilution that is zero, negative or not finite. Otherwise the metres are
// truncated, not rounded: 1.5 gives 4.5 and shows as 4m. The cap comes before the conversion to
// int, so a huge value cannot overflow it: 40000 gives 120000 and shows as 99999m.
DString TPageSatellites::TextoPrecision(double hdop) {
    if (!std::isfinite(hdop) || hdop <= 0.0) return DString();
    const double metros = std::min(std::trunc(hdop * kFactorPrecision), kPrecisionMaxima);
    DString t(kMasMenos);
    t << " " << int(metros) << "m";
    return t;
}

bool TPageSatellites::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                           const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaSatellitesPage);
    boxBattery = Requerido(*this, "boxBattery");
    pgbBatteryProgressBar = Requerido(*this, "pgbBatteryProgressBar");
    lblBattery = Requerido(*this, "lblBattery");
    imgBatteryAC = Requerido(*this, "imgBatteryAC");
    boxRds = Requerido(*this, "boxRds");
    lblRdsStatus = Requerido(*this, "lblRdsStatus");
    const bool soloLectura = Config().Puertos.ConfigReadOnly;
    if (app.newStyleSkin) {
        if (auto* bar = dynamic_cast<TUserControlBottomBar*>(FindElementById("usercontrolBottomBar", true))) {
            bar->AddTool("", "cancel", "commonGoBack");
            // With a read-only configuration the settings tool is left out, just as btnSettingsGPS
            // is hidden further down.
            if (!soloLectura) bar->AddTool("", "settingsGPS", "commonOptions");
            bar->AddTool("", "gotoMap", "MainMenu/pageMenuIcon342");
        }
    }
    // Both lists start empty, so loading again does not add to the entries of an earlier load.
    bars.Vacia();
    labels.Vacia();
    // Ids count from 0, as in pgbLevel0 and lblLevel0. A missing element is not inserted, so the
    // lists can be shorter than levels and Refresh must check their counts.
    for (int i = 0; i < levels; ++i) {
        DString barra("pgbLevel"), etiqueta("lblLevel");
        barra << i;
        etiqueta << i;
        TPDAUIEngineElement* b = Requerido(*this, barra.c_str());
        TPDAUIEngineElement* l = Requerido(*this, etiqueta.c_str());
        if (b) bars.Inserta(&b);
        if (l) labels.Inserta(&l);
    }
    struct {
        TPDAUIEngineElement** element;
        const char* id;
    } const elementos[] = {
        {&lblSatellitePercentage, "lblSatellitePercentage"},
        {&boxSkyContainer, "boxSkyContainer"},
        {&boxSky, "boxSky"},
        {&imgStatusSatellite, "imgStatusSatellite"},
        {&imlSatelliteStatus1, "imlSatelliteStatus1"},
        {&imlSatelliteStatus2, "imlSatelliteStatus2"},
        {&lblStatusConnected, "lblStatusConnected"},
        {&lblStatusPrecision, "lblStatusPrecision"},
        {&lblStatusPrecisionValue, "lblStatusPrecisionValue"},
        {&lblPositionVariable1Name, "lblPositionVariable1Name"},
        {&lblPositionVariable1Value, "lblPositionVariable1Value"},
        {&lblPositionVariable2Name, "lblPositionVariable2Name"},
        {&lblPositionVariable2Value, "lblPositionVariable2Value"},
        {&lblDateHour, "lblDateHour"},
        {&lblDateDay, "lblDateDay"},
        {&lblAltitudeValue, "lblAltitudeValue"},
        {&lblAltitudeUnits, "lblAltitudeUnits"},
        {&btnConnectGPS, "btnConnectGPS"},
        {&btnSettingsGPS, "btnSettingsGPS"},
        {&btnCancel, "btnCancel"},
    };
    for (const auto& e : elementos)
        *e.element = Requerido(*this, e.id);
    // When the box is missing or of another type no plot is made, and the rest of the page works
    // without it.
    if (auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(boxSky)) {
        plot = new TGadgetMapaSatelites(app);
        // The plot takes over the box's look; the box keeps none of its images.
        plot->font = caja->font;
        for (int s = 0; s < kStateCount; ++s) {
            plot->foreground[s] = caja->foreground[s];
            plot->border[s] = caja->border[s];
            plot->background[s] = caja->background[s];
            caja->background[s] = TPDAUIEngineBackground();
        }
        plot->image = caja->image;
        plot->imageBitmap = caja->imageBitmap;
        caja->image = "";
        caja->imageBitmap = nullptr;
        caja->AddChild(plot);
        plot->flex = 1;
        // The plot keeps the address of plotted, so Refresh must refill that same vector; the plot
        // then sees new satellites without being told.
        plot->satelites = &plotted;
    }
    Muestra(boxRds, false);
    // The battery box appears only for battery type 0.
    Muestra(boxBattery, Config().BatteryType.GetValor() == 0);
    Muestra(btnSettingsGPS, !soloLectura);
    if (focusToFirstVisibleElementOnLoad && btnCancel) SetFocus(btnCancel, true);
    // Comes after all the lookups it depends on and before the timer, so the page has its values
    // without waiting for a first tick.
    Refresh();
    timerInterval = kIntervalo;
    StartTimer();
    return loaded;
}

// Unreadable data is treated in two ways. Battery, precision and reception texts are emptied,
// while position, altitude, time and date keep what they last showed.
void TPageSatellites::Refresh() {
    // Battery.
    const TBateria b = LeeBateria(app);
    const bool nivel = b.legible && !b.externa;
    // A level of 255 is not shown as a number: the bar goes to 0 and the label is emptied. On
    // external power the AC image replaces bar and label; when the battery cannot be read, all
    // three are hidden.
    PonValorBarra(pgbBatteryProgressBar, b.legible && b.nivel != 255 ? b.nivel : 0);
    PonTexto(lblBattery, b.legible && b.nivel != 255 ? ConSufijo(b.nivel, "%") : DString());
    Muestra(imgBatteryAC, b.legible && b.externa);
    Muestra(pgbBatteryProgressBar, nivel);
    Muestra(lblBattery, nivel);
    // The GPS state and the satellites of its last sentences.
    TValCampo estado;
    // The clamp goes one step past each end of the valid range, so a bad value does not pass for a
    // real state: 9 becomes 7, not 6, and fails the range checks below. An unreadable field gives
    // -1.
    const int s = LeeCampo(app, CAMPO_ESTADO_GPS, estado) ? Recorta(estado.valor, -1, kUltimoEstado + 1) : -1;
    TValCampo frases, dop;
    LeeCampo(app, CAMPO_FRASES_SATELITES, frases);
    const bool hayDop = LeeCampo(app, CAMPO_HDOP, dop) && std::isfinite(dop.valor);
    // States 4 to 6 count as receiving, but only 5 as having a fix. A dilution that is unreadable
    // or not finite is passed as 0.
    sky->Lee_Satelites(frases.texto, s == kEstadoConFix, s >= kPrimerEstadoRecibiendo && s <= kUltimoEstado,
                       hayDop ? float(dop.valor) : 0.0f);
    const VectorP<TInfoSatelite>& lista = sky->Satelites();
    plotted.clear();
    // Copies the whole list, whereas the bars stop at levels: with 20 satellites and 12 levels,
    // the last 8 appear only in the plot.
    for (int i = 0; i < lista.Count(); ++i) {
        const TInfoSatelite& sat = *lista[i];
        plotted.push_back({sat.numero, sat.elevacion, sat.azimut, sat.usado});
    }
    const bool usaSN = Config().UIPageSatellitesUseSN;
    for (int i = 0; i < levels; ++i) {
        TPDAUIEngineElement* barra = i < bars.Count() ? *bars[i] : nullptr;
        TPDAUIEngineElement* etiqueta = i < labels.Count() ? *labels[i] : nullptr;
        // A satellite needs both a bar and a label at its index. Other positions are reset, so
        // that a satellite which has dropped off the list leaves no old reading behind.
        if (i < lista.Count() && i < bars.Count() && i < labels.Count()) {
            const TInfoSatelite& sat = *lista[i];
            const int senyal = Recorta(sat.senyal, 0, 100);
            if (usaSN) {
                // Halves the signal to a scale of 0 to 50: 45 gives 22, 99 gives 49 and 100 gives
                // 50. In this mode the label shows that figure instead of the satellite number,
                // and the bar keeps its colour.
                const int sn = senyal <= 99 ? senyal / 2 : 50;
                PonValorBarra(barra, sn);
                PonTexto(etiqueta, ConSufijo(sn, ""));
            } else {
                PonValorBarra(barra, senyal);
                if (barra) barra->foreground[kStateNormal] = TColorIG(ColorBarra(sat.usado, sat.GetTipoSatelite()));
                PonTexto(etiqueta, ConSufijo(sat.numero, ""));
            }
        } else {
            PonValorBarra(barra, 0);
            PonTexto(etiqueta, DString());
        }
    }
    Muestra(boxSkyContainer, true);
    if (auto* l = dynamic_cast<TPDAUIEngineElementImageList*>(imlSatelliteStatus1))
        l->SetSelectedIndex(s == kEstadoConFix ? kImagenConFix : kImagenSinFix);
    if (auto* l = dynamic_cast<TPDAUIEngineElementImageList*>(imlSatelliteStatus2)) l->SetSelectedIndex(s);
    DString texto;
    if (TextoEstadoGPS(engine, s, texto)) {
        PonTexto(lblStatusConnected, texto);
        // Pressed mirrors the connection: states 0 and 1 release the button, 2 and up press it.
        // OnCommand relies on this to decide whether to connect.
        if (btnConnectGPS) btnConnectGPS->pressed = s > kUltimoEstadoDesconectado ? 1 : 0;
    }
    // The state picks the cell in the image strip, so values outside 0 to 6 are kept out.
    if (imgStatusSatellite && engine && s >= 0 && s <= kUltimoEstado) {
        // Before the first layout the element has only its minimum size.
        const float escala = engine->skin.scale > 0.0f ? engine->skin.scale : 1.0f;
        const int w = imgStatusSatellite->width > 0 ? imgStatusSatellite->width : imgStatusSatellite->minimumWidth;
        const int h = imgStatusSatellite->height > 0 ? imgStatusSatellite->height : imgStatusSatellite->minimumHeight;
        imgStatusSatellite->image = kTiraEstado;
        // The cell is requested in unscaled units: an element 96 wide at scale 1.5 asks for 64.
        // The fallback scale of 1 avoids dividing by zero, and an element without a size gets no
        // bitmap.
        imgStatusSatellite->imageBitmap =
            w > 0 && h > 0
                ? engine->resources.GetBitmapCell(kTiraEstado, s, int(float(w) / escala), int(float(h) / escala))
                : nullptr;
    }
    // Precision, while there is a fix.
    const double hdop = sky->hdop > 0.0 ? sky->hdop : (hayDop ? dop.valor : 0.0);
    // The dilution held by sky comes first, then the field's. With neither it is 0, which
    // TextoPrecision turns into empty text.
    PonTexto(lblStatusPrecisionValue, s == kEstadoConFix ? TextoPrecision(hdop) : DString());
    TValCampo recepcion;
    PonTexto(lblSatellitePercentage, LeeCampo(app, CAMPO_CALIDAD_SENAL, recepcion) ? recepcion.AsString() : DString());
    DString n1, v1, n2, v2;
    if (textosPosicion(app, n1, v1, n2, v2)) {
        PonTexto(lblPositionVariable1Name, n1 << ":");
        PonTexto(lblPositionVariable2Name, n2 << ":");
        PonTexto(lblPositionVariable1Value, v1);
        PonTexto(lblPositionVariable2Value, v2);
    }
    TValCampo altitud, hora, fecha;
    if (LeeCampo(app, CAMPO_ALTITUD_FIX, altitud)) {
        PonTexto(lblAltitudeValue, altitud.AsString());
        // Only a positive unit is looked up by name; otherwise, or when the lookup gives null, the
        // units label is emptied.
        const char* unidad = altitud.unidad > 0 ? Unidades().Nombre_Unidad(TEnumUnidades(altitud.unidad)) : nullptr;
        PonTexto(lblAltitudeUnits, DString(unidad ? unidad : ""));
    }
    if (LeeCampo(app, CAMPO_HORA_PC_SEGUNDOS, hora)) PonTexto(lblDateHour, hora.AsString());
    if (LeeCampo(app, CAMPO_FECHA_PC, fecha)) PonTexto(lblDateDay, fecha.AsString());
    // New texts and changed visibility can alter element sizes, so a repaint alone would not be
    // enough.
    RequestRelayout();
    RequestRepaint();
}

void TPageSatellites::OnTimer(uint32_t, uint32_t) {
    Refresh();
}

void TPageSatellites::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") return;
    if (n == "cancel") {
        Close(0);
    } else if (n == "gotoMap") {
        CierraHastaRaiz(engine);
    } else if (n == "connectGPS") {
        // Connects only when the button is not pressed; a layout without the button always sends
        // the command.
        if (!btnConnectGPS || !btnConnectGPS->pressed) app.ExecuteCommandById(COMANDA_CONECTAR_GPS);
        // Brings the button and status text in line with the actual state at once, without waiting
        // for the next tick.
        Refresh();
    } else if (n == "settingsGPS") {
        app.ExecuteCommandById(COMANDA_AJUSTES_GPS);
    } else {
        // Marks a name this page does not know as not handled; the branches above leave the flag
        // alone.
        command.handled = 0;
    }
}
