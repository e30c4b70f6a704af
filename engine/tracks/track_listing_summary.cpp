// Gives the folder listings (model/dataset/folder_managers.h) their track summaries: the reader that the summary job
// runs on the job thread opens the file as a temporary track, applies the track listing test and keeps the
// track's summary. Registered when the engine library loads.
#include <memory>

#include "model/dataset/folder_managers.h"
#include "tracks/track_summary.h"
#include "tracks/tracks.h"

namespace {

// A track's summary as a listing node holds it.
class TResumenTrackListado : public TResumenListado {
public:
    explicit TResumenTrackListado(const TResumenTrack& r) : resumen(r) {}
    bool Val_Campo(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override {
        return Val_Campo_Resumen(resumen, campo, valor, params);
    }
    TResumenTrack resumen;
};

bool LeeResumen(const TStringNomFitx& fichero, TMonitorProc* monitor, TResultadoResumen& out, DString& error) {
    TTrack track;
    if (!track.LeeEx(fichero, error, monitor, false, "")) return false;
    out.listable = track.Visible_Modificable();
    if (!out.listable) return true;
    TResumenTrack r;
    track.Resumen(r);
    out.primero = r.primero;
    out.resumen = std::make_unique<TResumenTrackListado>(r);
    return true;
}

const bool kRegistrado = [] {
    SetLectorResumenTrack(&LeeResumen);
    return true;
}();

} // namespace
