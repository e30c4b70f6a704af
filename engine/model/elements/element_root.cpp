// The root element and the registration of the viewer's answers (see element_root.h).
#include "model/elements/element_root.h"

#include <atomic>

namespace {

// Atomic because requests may come from any thread while the viewer registers itself.
std::atomic<TVisorRaiz*> g_visor{nullptr};

} // namespace

// Release here pairs with acquire in GetVisorRaiz: a thread that sees the pointer also sees the
// viewer as it was set up before. Storing null does not wait for calls already running, so the
// viewer must outlive them.
void SetVisorRaiz(TVisorRaiz* visor) {
    g_visor.store(visor, std::memory_order_release);
}

TVisorRaiz* GetVisorRaiz() {
    return g_visor.load(std::memory_order_acquire);
}

TElementoRaiz::TElementoRaiz() : TElementoGPS(OBJ_VISOR, nullptr) {}

bool TElementoRaiz::GarbageDelete(TElementoGPS* elemento) {
    // Loaded once into a local, so the pointer tested is the pointer called.
    TVisorRaiz* v = GetVisorRaiz();
    return v ? v->GarbageDelete(elemento) : false;
}

void TElementoRaiz::Destroying(TElementoGPS* elemento) {
    if (TVisorRaiz* v = GetVisorRaiz()) v->Destroying(elemento);
}

void TElementoRaiz::Post_DatosModificados(TElementoGPS* elemento, EFlgaDatosModificados tipo) {
    if (TVisorRaiz* v = GetVisorRaiz()) v->Post_DatosModificados(elemento, tipo);
}

bool TElementoRaiz::GetCoordProximityCenter(TPuntoCoord& centro) {
    // Without a viewer the result is false and centro is not written.
    TVisorRaiz* v = GetVisorRaiz();
    return v ? v->GetCoordProximityCenter(centro) : false;
}

bool TElementoRaiz::GetCurrentBearing(float& rumbo) {
    TVisorRaiz* v = GetVisorRaiz();
    return v ? v->GetCurrentBearing(rumbo) : false;
}
