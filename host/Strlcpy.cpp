#include <cstring>

#include "AProtocol.h"

// At most size-1 bytes, always NUL-terminated when size > 0; the cut falls on
// a byte whatever the encoding.
extern "C" void ZtStrlcpy(char *dst, const char *src, unsigned int size) {
    if (dst == nullptr || size == 0) return;
    if (src == nullptr) {
        dst[0] = '\0';
        return;
    }
    const char *nul = static_cast<const char *>(std::memchr(src, '\0', size - 1));
    const std::size_t n = nul ? static_cast<std::size_t>(nul - src) : size - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}
