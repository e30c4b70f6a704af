// Progress monitors and the process-wide monitor lock that guards their texts and links.
#include "base/progress_monitor.h"

#include <algorithm>
#include <atomic>

#include "base/threads.h"
#include "platform/thread_platform.h"

namespace {

// Upper limit of the default slice, and so of how long a default Sleep takes to notice a stop or
// quit.
constexpr int kDefaultSleepSliceMs = 100;

// Null until MonitorLock first makes the lock, and null again after DeleteGlobals.
std::atomic<TCriticalSectionZVK*> g_monitorLock{nullptr};

// Made by the first operation that needs it (safely when two threads need it first at once).
TCriticalSectionZVK* MonitorLock() {
    TCriticalSectionZVK* lock = g_monitorLock.load(std::memory_order_acquire);
    if (lock) return lock;
    auto* made = new TCriticalSectionZVK;
    // If another thread stored its lock first, the exchange fails and loads that one into lock;
    // the spare is deleted and both threads use the same object.
    if (g_monitorLock.compare_exchange_strong(lock, made, std::memory_order_acq_rel)) return made;
    delete made;
    return lock;
}

// Holds the monitor lock for a scope. The methods here nest it (Texto_Proceso holds it while
// texto.Get takes it again), so the lock has to be re-entrant for the thread that owns it.
class MonitorLockEntra {
public:
    MonitorLockEntra() : entra(MonitorLock()) {}

private:
    TCriticalSectionZVKEntra entra;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------

DStringMPcs::DStringMPcs(const DStringMPcs& other) : text(other.Get()) {}

DStringMPcs& DStringMPcs::operator=(const DStringMPcs& other) {
    // The text is copied out under one hold of the lock and stored under another.
    if (this != &other) *this = other.Get();
    return *this;
}

DStringMPcs& DStringMPcs::operator=(const DString& value) {
    MonitorLockEntra lock;
    text = value;
    return *this;
}

DStringMPcs& DStringMPcs::operator=(const char* value) {
    MonitorLockEntra lock;
    text = value;
    return *this;
}

DString DStringMPcs::Get() const {
    MonitorLockEntra lock;
    // The copy is made while the lock is still held; a reference would let the caller read the
    // text after another thread had changed it.
    return DString(text);
}

bool DStringMPcs::IsEmpty() const {
    MonitorLockEntra lock;
    return text.IsEmpty();
}

void DStringMPcs::Deletea() {
    MonitorLockEntra lock;
    text.Deletea();
}

// ---------------------------------------------------------------------------------------------------------------

TMonitorProc::TMonitorProc() {
    Reset();
}

TMonitorProc::TMonitorProc(const TMonitorProc& other) {
    *this = other;
}

// Takes the links one way: the copy points at the parent and child, but they go on pointing at the
// original. That is why the unlinking code compares with this before clearing a link. finished is
// not copied.
TMonitorProc& TMonitorProc::operator=(const TMonitorProc& other) {
    if (this == &other) return *this;
    // Atomics cannot be copied as a whole, so each is loaded and stored by itself; the counters
    // are no joint snapshot if a worker is counting meanwhile.
    done = other.done.load();
    total = other.total.load();
    stop = other.stop.load();
    texto = other.texto;
    detalle = other.detalle;
    quit = other.quit.load();
    MonitorLockEntra lock;
    parent = other.parent;
    child = other.child;
    share = other.share;
    versionMark = other.versionMark;
    cancelData = other.cancelData;
    cancelFunc = other.cancelFunc;
    noAnimation = other.noAnimation;
    return *this;
}

TMonitorProc::~TMonitorProc() {
    MonitorLockEntra lock;
    // First, under the lock: a watch that reads now has finished, one that reads later finds it gone.
    if (vivo) *vivo = false;
    DeleteStr();
    if (parent) {
        // The child's share becomes done units of the parent. With parent done 50 and share 100,
        // done becomes 150, however far the child itself had counted.
        parent->done += share;
        // A newer child may have taken the place meanwhile: only this child's link is cleared.
        if (parent->child == this) parent->child = nullptr;
        // The child's stop state replaces the parent's, so a stop requested on the child shows at
        // the parent's next HayStop.
        parent->stop = stop.load();
    }
    // A child that outlives this monitor would otherwise walk into freed memory in HayStop.
    if (child && child->parent == this) child->parent = nullptr;
}

// Leaves share, the cancel function and its data, finished, noAnimation and vivo as they are, so
// watches stay valid over a Reset.
void TMonitorProc::Reset() {
    MonitorLockEntra lock;
    done = -1;
    total = 10;
    texto.Deletea();
    detalle.Deletea();
    stop = false;
    quit = false;
    // Unlink both ways, so that neither side keeps a pointer to a monitor that no longer knows it.
    if (parent && parent->child == this) parent->child = nullptr;
    if (child && child->parent == this) child->parent = nullptr;
    parent = nullptr;
    child = nullptr;
}

void TMonitorProc::Start(int64_t n) {
    // Zeroed before total changes, so that the old count is not measured against the new total.
    done = 0;
    // Clears this monitor's flag alone; a stop further up the parent chain still makes HayStop
    // true.
    stop = false;
    total = n;
}

void TMonitorProc::Start(TMonitorProc* monitor, int64_t n) {
    if (monitor) monitor->Start(n);
}

bool TMonitorProc::Incre(int64_t n) {
    done += n;
    return !HayStop();
}

bool TMonitorProc::Incre(TMonitorProc* monitor, int64_t n) {
    return monitor ? monitor->Incre(n) : false;
}

// Sets the absolute count and, unlike Incre, asks for a refresh; it does not report a stop.
void TMonitorProc::SetNpasos(int64_t n) {
    done = n;
    Actu();
}

bool TMonitorProc::HayStop() const {
    // The own flag needs no lock. The parents do, because links may change and a parent may be
    // destroyed on another thread.
    if (stop) return true;
    MonitorLockEntra lock;
    for (const TMonitorProc* up = parent; up; up = up->parent)
        if (up->stop) return true;
    return false;
}

bool TMonitorProc::HayStop(TMonitorProc* monitor) {
    return monitor && monitor->HayStop();
}

void TMonitorProc::Cancelar() {
    // Set before waiting for the lock, so the worker can see the stop even while another thread
    // holds it.
    stop = true;
    MonitorLockEntra lock;
    // Runs with the monitor lock held: the function must not wait for a thread that needs any
    // monitor's text or links.
    if (cancelFunc) cancelFunc(cancelData);
    if (child) child->Cancelar();
}

float TMonitorProc::Porcentaje() const {
    MonitorLockEntra lock;
    try {
        float whole = static_cast<float>(total.load());
        // Avoids the division by zero when total is 0.
        if (whole <= 0.0f) return 0.0f;
        float childPart = 0.0f;
        if (child) {
            float childPercent = std::max(child->Porcentaje(), 0.0f);
            // Turns the child's percentage into units of this monitor. With total 200, done 50 and
            // a child at 40 percent of share 100, the part is 40 and the result (50 + 40) / 200,
            // or 45 percent.
            childPart = childPercent * 0.01f * static_cast<float>(child->share);
        }
        float result = (static_cast<float>(done.load()) + childPart) / whole;
        // Before Start, done is -1 of 10, which would show as -10 percent.
        if (result < 0.0f) result = 0.0f;
        return result * 100.0f;
    } catch (...) {
        return 0.0f;
    }
}

DString TMonitorProc::Texto_Proceso(bool withChildren) const {
    // Held for the whole composition, so the step, the detail and the child's text belong to the
    // same moment and the child cannot be destroyed meanwhile.
    MonitorLockEntra lock;
    DString out = texto.Get();
    DString detail = detalle.Get();
    if (!detail.IsEmpty()) out << "  " << detail;
    if (withChildren && child) {
        DString childText = child->Texto_Proceso(true);
        if (!childText.IsEmpty()) out << " " << childText;
    }
    return out;
}

void TMonitorProc::Sleep(int ms, int slice, bool show) {
    // A slice of 0 would never get through the time; it means the default slice.
    if (slice < 1) slice = std::min(ms, kDefaultSleepSliceMs);
    // The sleep takes over the monitor's text and counters, and a stop set earlier on this monitor
    // is cleared.
    if (show) {
        texto = "TMonitorProc::Sleep";
        total = ms;
        done = 0;
        stop = false;
    }
    for (;;) {
        if (ms < 1 || HayStop() || quit) return;
        // The last piece is slept after the loop. 250 ms with the default slice is 100, 100 and
        // then 50; with show, done stands at 200 during the last 50.
        if (slice >= ms) break;
        orvan_platform::SleepMs(static_cast<uint32_t>(slice));
        ms -= slice;
        if (show) Incre(slice);
    }
    orvan_platform::SleepMs(static_cast<uint32_t>(ms));
}

void TMonitorProc::Sleep(TMonitorProc* monitor, int ms, int slice, bool show) {
    if (monitor)
        monitor->Sleep(ms, slice, show);
    else if (ms > 0)
        orvan_platform::SleepMs(static_cast<uint32_t>(ms));
}

void TMonitorProc::DeleteStr() {
    MonitorLockEntra lock;
    texto.Deletea();
    detalle.Deletea();
}

void TMonitorProc::SetFuncCancel(TFuncCancel func, void* data) {
    // Function and data change together, so Cancelar cannot call the new function with the old
    // data.
    MonitorLockEntra lock;
    cancelFunc = func;
    cancelData = data;
}

// No other thread may be using a monitor now, since it could still hold the lock being deleted. A
// later use makes a new lock.
void TMonitorProc::DeleteGlobals() {
    delete g_monitorLock.exchange(nullptr, std::memory_order_acq_rel);
}

// ---------------------------------------------------------------------------------------------------------------

TMonitorProcHijo::TMonitorProcHijo(TMonitorProc* parentMonitor, int64_t partOfParent) {
    MonitorLockEntra lock;
    parent = parentMonitor;
    share = partOfParent;
    if (parent) {
        // A child made after a stop begins stopped.
        stop = parent->stop.load();
        // A parent has one child link: a newer child replaces an older one in the percentage and
        // the text.
        parent->child = this;
    }
}

void TMonitorProcHijo::Actu() {
    // Keeps the parent from being destroyed during the call; an Actu overridden further up
    // therefore runs under the monitor lock.
    MonitorLockEntra lock;
    if (parent) parent->Actu();
}

// ---------------------------------------------------------------------------------------------------------------

TVigiaMonitor::TVigiaMonitor(TMonitorProc* m) : monitor(m) {
    if (!m) return;
    MonitorLockEntra lock;
    // The first watch makes the flag and later ones share it; the lock keeps two simultaneous
    // first watches from making two.
    if (!m->vivo) m->vivo = std::make_shared<std::atomic<bool>>(true);
    vivo = m->vivo;
}

// The answer may be outdated as soon as the lock is released, so Lee and Cancela test the flag
// again under their own lock.
bool TVigiaMonitor::Vivo() const {
    if (!monitor || !vivo) return false;
    MonitorLockEntra lock;
    return vivo->load();
}

bool TVigiaMonitor::Lee(TLecturaMonitor& out) const {
    if (!monitor || !vivo) return false;
    MonitorLockEntra lock;
    // The destructor must take this lock before it clears the flag, so a monitor found alive here
    // stays valid until the reads are done.
    if (!vivo->load()) return false;
    out.posicion = monitor->done.load();
    out.porcentaje = monitor->Porcentaje();
    out.texto = monitor->Texto_Proceso(true);
    out.terminado = monitor->finished.load() != 0;
    out.noAnimation = monitor->noAnimation;
    return true;
}

bool TVigiaMonitor::Cancela() const {
    if (!monitor || !vivo) return false;
    MonitorLockEntra lock;
    if (!vivo->load()) return false;
    monitor->Cancelar();
    return true;
}

// Drops this watch's hold on the flag; the monitor and other watches are unaffected.
void TVigiaMonitor::Suelta() {
    monitor = nullptr;
    vivo.reset();
}
