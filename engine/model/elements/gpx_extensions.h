// GPX extension elements kept with a data object: one record per element of another program's
// namespace (a geocache's details and the like), kept in the object's attachment container so that the
// element is shown as fields, edited and written back unchanged. The container's operations on them are
// declared with TContenedor (model/elements/attachments.h) and defined in gpx_extensions.cpp.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"

class TItemXML;

// One extension element. Either holds the element (inicio < 0, or once loaded) or only its name and the
// byte range [inicio, fin) of its text in the file it was read from, to be parsed again on first need.
// Owned by its container's extension list; the container's thread.
class TExtensionGPXcont {
public:
    // Keeps a deep copy of the element when inicio is negative (the caller keeps its own), else none.
    TExtensionGPXcont(const TItemXML& elemento, int inicio, int fin);
    ~TExtensionGPXcont();
    TExtensionGPXcont(const TExtensionGPXcont&) = delete;
    TExtensionGPXcont& operator=(const TExtensionGPXcont&) = delete;

    // A new record holding a deep copy of this record's element (none while it waits), with no range.
    TExtensionGPXcont* Clona() const;

    std::unique_ptr<TItemXML> elemento; // null while the element waits to be loaded
    DString nombre;                     // the element's tag name
    int inicio = -1;
    int fin = -1;
    // Size and last write of the source file when the range was taken (-1 unknown): a file changed since
    // then would hand other bytes to a delayed load.
    int64_t tam_fichero = -1;
    int64_t hora_fichero = -1;
};
