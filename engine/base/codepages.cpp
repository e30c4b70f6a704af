// Code page service: conversions, case maps, accent folding and table files (see codepages.h).
#include "base/codepages.h"

TGestorCodepages::TGestorCodepages() : cache_(UINT64_MAX) {}

TGestorCodepages::~TGestorCodepages() = default;

TGestorCodepages& TGestorCodepages::Global() {
    static TGestorCodepages gestor;
    return gestor;
}
