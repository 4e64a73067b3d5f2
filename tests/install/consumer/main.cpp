// Builds one message through the installed library. The host services are
// this program's own, exported for the library to bind at load time, and
// declared by the library's small header for hosts without declarations.
#include <AProtocol.h>
#include <AProtocolHostServices.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" void VELALogDetail(int, const char *, int, const char *, ...) {}
extern "C" void G_base64Decode(const char *, int, unsigned char **data, unsigned int *length) {
    *data = nullptr;
    *length = 0;
}
extern "C" void ZtStrlcpy(char *dst, const char *src, unsigned int size) {
    if (size == 0) return;
    std::strncpy(dst, src, size - 1);
    dst[size - 1] = '\0';
}

int main() {
    char *text = AProtocolGoHomeReq(1);
    const bool ok = text && std::strcmp(text, "{\"Id\":40402,\"IsGuide\":1}") == 0;
    std::printf("%s\n", text ? text : "(null)");
    std::free(text);
    return ok ? 0 : 1;
}
