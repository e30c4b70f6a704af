// The speed limit control (see speed_limit.h).
#include "app/navpages/speed_limit.h"

#include <cmath>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/navpages/map_controls_services.h"
#include "app/uiengine/core/engine.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "settings/config.h"

namespace {

// A value read as a number; NaN and infinities count as no value.
bool Numero(TSarvikApp& app, int field, double& out) {
    // On false, out is left as it was, so callers choose their own fallback value beforehand.
    TValCampo v;
    if (!ServiciosControlesMapa().Campo(app, field, v, false) || !std::isfinite(v.valor)) return false;
    out = v.valor;
    return true;
}

// Truncation toward zero, clamped to the int range.
int Trunca(double v) {
    // The limits are tested before the cast, because converting a double outside the int range is
    // undefined in C++. Inside it, 50.9 gives 50 and -3.9 gives -3.
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int(v);
}

} // namespace

TUserControlMaxVelocity::TUserControlMaxVelocity(TSarvikApp& app)
    : TUserControlOrvan(app, "usercontrolMaxVelocity"), sarvik(app) {}

TUserControlMaxVelocity::~TUserControlMaxVelocity() {
    StopTimer();
    // Must run before the ownership test below, so that a page already closed is no longer
    // referred to.
    ForgetClosedAlert();
    // A page created but not yet shown has no other owner, so it is deleted here. One that was
    // shown belongs to the engine's stack.
    if (alertPage && !alertShown) delete alertPage;
}

bool TUserControlMaxVelocity::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                   const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    lblMaxVelocityValue = Bind("lblMaxVelocityValue");
    lblMaxVelocityBigValue = Bind("lblMaxVelocityBigValue");
    const bool big = bool(Config().UIPageMapBigSpeedIcon);
    // Exactly one of the two labels is visible, though Update writes the text and enabled flag of
    // both.
    Show(lblMaxVelocityBigValue, big);
    Show(lblMaxVelocityValue, !big);
    return true;
}

TPDAUIEngineElement* TUserControlMaxVelocity::HitTest(int x, int y) {
    // A hidden sign gives no hit, so it can't take clicks while nothing is drawn.
    return shown ? TUserControlOrvan::HitTest(x, y) : nullptr;
}

void TUserControlMaxVelocity::ForgetClosedAlert() {
    // The order of the tests matters: the page may already be deleted, so its closing flag is read
    // only after the stack search has found the pointer. A page not yet shown is skipped, since it
    // isn't on the stack and would look closed.
    if (alertPage && alertShown && (!engine || engine->pages.Busca(alertPage) < 0 || alertPage->closing)) {
        alertPage = nullptr;
        alertShown = false;
    }
}

void TUserControlMaxVelocity::Update() {
    const int tipo = Config().SpeedAlertType;
    double limite = 0.0;
    shown = false;
    const bool hayLimite = Numero(sarvik, limitField, limite);
    // A limit under 1 counts as no sign. With alerts off the sign is hidden too, and exceeded then
    // stays false.
    if (tipo != kSinAlerta) shown = hayLimite && limite >= 1.0;
    // The limit is rounded but the speed below is truncated: a limit of 49.7 becomes 50, and a
    // speed of 50.9 becomes 50, which is not above it. The alert starts at 51.
    const int limit = hayLimite ? Trunca(limite + 0.5) : 0;
    double velocidad = 0.0;
    const int speed = Numero(sarvik, CAMPO_VELOCIDAD_MOVIL, velocidad) ? Trunca(velocidad) : 0;
    DString texto;
    if (limit > 0) texto << limit;
    for (TPDAUIEngineElement* l : {lblMaxVelocityValue, lblMaxVelocityBigValue})
        if (l) l->label = texto;
    exceeded = shown && limit < speed;
    const bool apagadas = exceeded && (tipo == kAlertaEstilo || tipo == kAlertaEstilo2);
    for (TPDAUIEngineElement* l : {lblMaxVelocityValue, lblMaxVelocityBigValue})
        if (l) l->enabled = apagadas ? 0 : 1;
    // Done before the test for a new page, so that a page the user has closed no longer blocks the
    // next alert.
    ForgetClosedAlert();
    if (tipo == kAlertaPagina && exceeded && !alertPage) {
        alertPage = CreaPagina(sarvik, "TPageSpeedAlert");
        alertShown = false;
        // Paint calls Update, so the page is only created here and a 1 ms timer leaves showing it
        // to OnTimer, outside the painting.
        timerInterval = 1;
        StartTimer();
    }
}

void TUserControlMaxVelocity::OnTimer(uint32_t, uint32_t) {
    // Replaces the 1 ms start interval. Update comes after it and may set 1 again when it creates
    // a page.
    timerInterval = kIntervaloAlerta;
    Update();
    if (!alertPage) {
        StopTimer();
        return;
    }
    if (!alertShown) {
        if (engine) {
            // Ownership passes to the engine's stack here, so the destructor no longer deletes the
            // page. Without an engine the page stays pending and is tried again at the next tick.
            alertShown = true;
            engine->ShowPage(alertPage, nullptr, false);
        }
    } else if (!exceeded) {
        // The pointer is dropped straight after the close request, since the stack disposes of the
        // page.
        alertPage->Close(1);
        alertPage = nullptr;
        alertShown = false;
        StopTimer();
    }
}

void TUserControlMaxVelocity::Paint(IDC& dc, int x, int y) {
    Update();
    if (!shown) return;
    const int b = border[kStateNormal].width;
    // Height left for the sign inside padding and border: 50 high with 3 of padding above and
    // below and a border of 1 leaves 50 - 6 - 2 = 42, under 43, so the small sign loses its
    // background.
    const int contenido = height - padding.topPixels - padding.bottomPixels - 2 * b;
    if (contenido < kAltoSenyalPequenya && lblMaxVelocityValue) {
        TPDAUIEngineBackground& normal = lblMaxVelocityValue->background[kStateNormal];
        TPDAUIEngineBackground& apagado = lblMaxVelocityValue->background[kStateDisabled];
        // These must be copies: normal and apagado are references into the label, which the next
        // lines blank for this one paint. Both states are covered because Update may have disabled
        // the label.
        const TPDAUIEngineBackground guardaNormal = normal, guardaApagado = apagado;
        normal = TPDAUIEngineBackground();
        apagado = TPDAUIEngineBackground();
        TUserControlOrvan::Paint(dc, x, y);
        normal = guardaNormal;
        apagado = guardaApagado;
        return;
    }
    TUserControlOrvan::Paint(dc, x, y);
}
