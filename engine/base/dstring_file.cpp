// DString records in the program's buffered files: the string is the file layer's string token.
#include "base/buffered_file.h"
#include "base/dstring.h"

int64_t DString::Serialize(TFicheroZVK& file) {
    int64_t start = file.PosActual64();
    if (file.modo & TFicheroZVK::kLee)
        file >> *this;
    else
        file << *this;
    return start;
}

int64_t DString::Read(TFicheroZVK& file) {
    int64_t start = file.PosActual64();
    file >> *this;
    return start;
}
