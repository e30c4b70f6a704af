// TResultadoSelector: what a chooser page hands back when it closes (the chosen file's full path, the chosen
// folder, the composed coordinate text). The file, folder and coordinate pages of app/pages implement it; the
// property grid of app/navpages, which opens them by class name, reads it from the closing page that sends
// it its close command. UI thread only.
#pragma once

#include "base/dstring.h"

class TResultadoSelector {
public:
    virtual ~TResultadoSelector() = default;
    // The page's answer; empty when the page was cancelled or gave none.
    virtual DString TextoElegido() = 0;
};
