// A host whose platform headers declare the three host services returning
// int: it declares and defines them so, includes the library's header beside
// its own, and the library binds and uses them (the results are ignored).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// As a head unit's platform header would declare them.
extern "C" {
int VELALogDetail(int level, const char *file, int line, const char *format, ...);
int G_base64Decode(const char *text, int size, unsigned char **data, unsigned int *length);
int ZtStrlcpy(char *dst, const char *src, unsigned int size);
}

#include <AProtocol.h>

namespace {
// The service stubs and the callbacks below have no other way to report back, so they leave their
// traces in these globals, and main compares them once all calls are done.
int g_lines = 0, g_decodes = 0, g_copies = 0;
char g_last[256];
unsigned g_imageSize = 0;
char g_softVer[64];

int Fail(const char *what) {
    std::fprintf(stderr, "int host services: %s\n", what);
    return 1;
}
}  // namespace

// Every call overwrites g_last, so only the newest line survives, cut to 255 characters and a NUL
// if it is longer.
extern "C" int VELALogDetail(int, const char *, int, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(g_last, sizeof g_last, format, ap);
    va_end(ap);
    return ++g_lines;
}

// The text is ignored and three fixed bytes are handed out. They come from malloc because the
// receiver releases the buffer with free().
extern "C" int G_base64Decode(const char *, int, unsigned char **data, unsigned int *length) {
    ++g_decodes;
    *data = static_cast<unsigned char *>(std::malloc(3));
    if (*data == nullptr) return -1;
    std::memcpy(*data, "abc", 3);
    *length = 3;
    return 3;
}

// Returns the full source length, even when the copy was cut. The size check also keeps size - 1,
// an unsigned value, from wrapping round at 0.
extern "C" int ZtStrlcpy(char *dst, const char *src, unsigned int size) {
    ++g_copies;
    const std::size_t n = std::strlen(src);
    if (size > 0) {
        const std::size_t k = n < size - 1 ? n : size - 1;
        std::memcpy(dst, src, k);
        dst[k] = '\0';
    }
    return static_cast<int>(n);
}

int main() {
    AProtocolRcvAccountInfoCbReg([](tagSTGVelaAccountInfo *info) { g_imageSize = info->un32ImageSize; });
    AProtocolAutoVersionRcvReg([](const tagSTAutoVersion *v) { std::memcpy(g_softVer, v->szSoftVer, sizeof g_softVer); });
    AProtocolParase(R"({"Id":30706,"Image":"YWJj","ImageSize":3})");
    AProtocolParase(R"({"Id":31002,"SoftVer":"1.2.3"})");
    // The check of g_last at the end expects this call's line, so the calls after it must log
    // nothing.
    AProtocolParase(R"({"Id":30900,"HeartBeat":1})");  // no callback: a failure line
    char *text = AProtocolCarAccoutNotify(nullptr);
    std::free(text);
    tagSTGCarAccountInfo car;
    car.strSerKey = "k";
    text = AProtocolCarAccoutNotify(&car);
    const bool built = text != nullptr && std::strstr(text, "\"SerKey\": \"k\"") != nullptr;
    std::free(text);

    if (g_decodes != 1 || g_imageSize != 3) return Fail("the image did not go through G_base64Decode");
    if (std::strcmp(g_softVer, "1.2.3") != 0) return Fail("the version did not go through ZtStrlcpy");
    // The SoftVer message accounts for one copy, so a count of two or more means that the builder
    // made one as well.
    if (!built || g_copies < 2) return Fail("the json-c builder's copy did not go through ZtStrlcpy");
    if (std::strcmp(g_last, "Vela Rcv HearBeat Failed : Callback Unregister") != 0)
        return Fail("the failure line did not reach VELALogDetail");
    std::printf("int host services: %d lines, %d decodes, %d copies\n", g_lines, g_decodes, g_copies);
    return 0;
}
