// A record's char-array text field as a C string, read up to its first NUL
// but never past its array: the host fills these records, and one that fills
// an array without a NUL must not make the library read the bytes behind it.
#ifndef APROTOCOL_FIELDTEXT_H
#define APROTOCOL_FIELDTEXT_H

#include <cstddef>
#include <cstring>

#include "AProtocol.h"

namespace aprot {

template <std::size_t N>
class FieldText {
public:
    // Copies only when the field holds no NUL; otherwise points at it. A
    // field the library filled ends in a NUL, so one byte usually tells.
    explicit FieldText(const char (&field)[N]) : text_(field) {
        if (field[N - 1] != '\0' && std::memchr(field, '\0', N) == nullptr) {
            std::memcpy(copy_, field, N);
            copy_[N] = '\0';
            text_ = copy_;
        }
    }
    FieldText(const FieldText &) = delete;
    FieldText &operator=(const FieldText &) = delete;

    const char *get() const { return text_; }
    bool empty() const { return text_[0] == '\0'; }

private:
    const char *text_;
    char copy_[N + 1];
};

// The texts of a place, bounded, for its log line.
struct PlaceTexts {
    explicit PlaceTexts(const tagSTPoiInfo &p)
        : name(p.szName), addr(p.szAddr), tel(p.szTel), reName(p.szReName), poiId(p.strPoiId) {}
    FieldText<sizeof tagSTPoiInfo::szName> name;
    FieldText<sizeof tagSTPoiInfo::szAddr> addr;
    FieldText<sizeof tagSTPoiInfo::szTel> tel;
    FieldText<sizeof tagSTPoiInfo::szReName> reName;
    FieldText<sizeof tagSTPoiInfo::strPoiId> poiId;
};

}  // namespace aprot

#endif
