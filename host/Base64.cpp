#include <sodium.h>

#include <cstdlib>
#include <cstring>

#include "HostServices.h"

// Decodes with libsodium's constant-time, strict decoder. The output is sized
// from the text itself: `size` comes from the message and is not trusted.
// Malformed text (bad characters, bad padding, trailing garbage) gives NULL
// and 0. Line breaks and blanks inside the text are ignored, as MIME-style
// encoders insert them.
namespace {
aphost::Base64Fn g_override = nullptr;
}

aphost::Base64Fn aphost::SetBase64Override(Base64Fn fn) {
    Base64Fn old = g_override;
    g_override = fn;
    return old;
}

extern "C" void G_base64Decode(const char *text, int size, unsigned char **data, unsigned int *length) {
    if (g_override) {
        g_override(text, size, data, length);
        return;
    }
    aphost::DecodeBase64(text, size, data, length);
}

void aphost::DecodeBase64(const char *text, int size, unsigned char **data, unsigned int *length) {
    (void)size;
    if (data == nullptr || length == nullptr) return;
    *data = nullptr;
    *length = 0;
    if (text == nullptr) return;
    const std::size_t len = std::strlen(text);
    if (len == 0) return;
    const std::size_t cap = len / 4 * 3 + 3;
    unsigned char *out = static_cast<unsigned char *>(std::malloc(cap));
    if (out == nullptr) return;
    static const int kVariants[] = {sodium_base64_VARIANT_ORIGINAL, sodium_base64_VARIANT_ORIGINAL_NO_PADDING};
    for (int variant : kVariants) {
        std::size_t n = 0;
        const char *end = nullptr;
        if (sodium_base642bin(out, cap, text, len, " \t\r\n", &n, &end, variant) == 0 && end == text + len &&
            n <= 0xffffffffu) {
            if (n == 0) break;
            *data = out;
            *length = static_cast<unsigned int>(n);
            return;
        }
    }
    std::free(out);
}
