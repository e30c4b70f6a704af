// Progress and cancel monitors of long operations: the worker reports totals, progress and texts and sleeps
// through the monitor; the user interface reads the percentage and text and cancels. Used by the whole engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/dstring.h"

// A DString whose assignment and reading take the process-wide monitor lock, so that another thread may read
// it at any time.
class DStringMPcs {
public:
    DStringMPcs() = default;
    DStringMPcs(const DStringMPcs& other);
    DStringMPcs& operator=(const DStringMPcs& other);
    DStringMPcs& operator=(const DString& text);
    DStringMPcs& operator=(const char* text);

    // A copy of the text.
    DString Get() const;
    bool IsEmpty() const;
    // Frees the text.
    void Deletea();

private:
    DString text;
};

// Progress and cancel monitor of one long operation. Made and owned by the caller of the operation; the worker
// running the operation starts, advances, sleeps and sets texts; any thread reads the percentage and the text
// and may cancel. Texts and parent/child links are guarded by the process-wide monitor lock; the counters and
// flags are plain atomic words.
//
// An operation's monitor may be absent: the static forms taking a monitor pointer accept null.
class TMonitorProc {
public:
    // The version mark of monitors that carry the cancel function.
    static constexpr int32_t kVersionMark = 0xABCE;

    using TFuncCancel = void (*)(void* data);

    TMonitorProc();
    TMonitorProc(const TMonitorProc& other);
    TMonitorProc& operator=(const TMonitorProc& other);
    virtual ~TMonitorProc();

    // Refresh request; empty here, a child forwards it to its parent.
    virtual void Actu() {}

    // done = -1, total = 10, texts empty, stop and quit cleared, unlinked from parent and child.
    void Reset();
    // Starts counting: done = 0, stop cleared.
    void Start(int64_t total);
    static void Start(TMonitorProc* monitor, int64_t total);
    // Adds n to done; false when a stop was requested here or up the parent chain.
    bool Incre(int64_t n);
    static bool Incre(TMonitorProc* monitor, int64_t n);
    void SetNpasos(int64_t n);
    bool HayStop() const;
    static bool HayStop(TMonitorProc* monitor);
    // Requests a stop: calls the cancel function and cancels the running child, recursively.
    void Cancelar();
    // 0 ... 100: done plus the running child's part, of total.
    float Porcentaje() const;
    // The step text, two blanks and the detail (when any), and with children a blank and the running child's
    // text (when any), recursively.
    DString Texto_Proceso(bool withChildren) const;
    // Sleeps ms in slices of slice ms (default min(ms, 100)), returning early when a stop is requested or quit
    // is set. With show the monitor shows the sleep as its progress.
    void Sleep(int ms, int slice = -1, bool show = false);
    // A plain sleep without a monitor.
    static void Sleep(TMonitorProc* monitor, int ms, int slice = -1, bool show = false);
    void DeleteStr();
    bool VersionFuncCancel() const { return versionMark == kVersionMark; }
    void ActualizaBarras() {}
    // Registers the function Cancelar calls with data.
    void SetFuncCancel(TFuncCancel func, void* data);

    // Deletes the process-wide monitor lock (engine shutdown).
    static void DeleteGlobals();

    // Finished flag: set by whoever ran the operation on a worker thread when it has ended.
    std::atomic<int32_t> finished{0};
    // Progress units done; -1 before Start (-2 is used by callers for "cancellable, no measurable progress").
    std::atomic<int64_t> done{-1};
    std::atomic<int64_t> total{10};
    std::atomic<bool> stop{false};
    DStringMPcs texto;   // the current step's name
    DStringMPcs detalle; // a detail shown after the step text
    // When set, Sleep returns at once.
    std::atomic<bool> quit{false};

protected:
    friend class TMonitorProcHijo;
    // Links and share are read and written under the monitor lock.
    TMonitorProc* parent = nullptr;
    TMonitorProc* child = nullptr;
    int64_t share = 0; // a child's part of its parent's total
    int32_t versionMark = kVersionMark;
    void* cancelData = nullptr;
    TFuncCancel cancelFunc = nullptr;

public:
    // A further word for the user interface (no animation), 0 by default.
    int32_t noAnimation = 0;

private:
    friend class TVigiaMonitor;
    // Made by the first watch (TVigiaMonitor) and cleared under the monitor lock when the monitor is freed;
    // never copied with the monitor.
    std::shared_ptr<std::atomic<bool>> vivo;
};

// What the user interface reads of a monitor at one time.
struct TLecturaMonitor {
    int64_t posicion = -1; // the monitor's done count: -2 and -1 are the callers' "no measurable progress"
    float porcentaje = 0;
    DString texto; // Texto_Proceso with the running child's text
    bool terminado = false;
    int32_t noAnimation = 0;
};

// A watch on a monitor that its owner (the engine) may free at any time while a page still shows it: the
// page reads and cancels through the watch, which does nothing once the monitor is gone. Made on the thread
// that knows the monitor is alive; read on any thread (the reads take the monitor lock, so the monitor cannot
// be freed while one runs).
class TVigiaMonitor {
public:
    TVigiaMonitor() = default;
    explicit TVigiaMonitor(TMonitorProc* monitor);

    bool Vigila() const { return monitor != nullptr; }
    // False (out untouched) once the monitor has been freed, or without one.
    bool Lee(TLecturaMonitor& out) const;
    // TMonitorProc::Cancelar while the monitor lives; false once it is gone.
    bool Cancela() const;
    bool Vivo() const;
    // Lets go of the monitor.
    void Suelta();

private:
    TMonitorProc* monitor = nullptr;
    std::shared_ptr<std::atomic<bool>> vivo;
};

// A child monitor: counts for share units of its parent's total while it exists, takes the parent's stop state
// and hands its own back when destroyed. Made on the stack of the step that runs a sub-operation.
class TMonitorProcHijo : public TMonitorProc {
public:
    TMonitorProcHijo(TMonitorProc* parent, int64_t share);
    // Passes the refresh request to the parent.
    void Actu() override;
};
