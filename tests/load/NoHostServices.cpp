// A process that exports none of the host services must not get the library
// loaded: it would die at the first log line instead. Asks for lazy binding
// on purpose; the library itself insists on binding at load time.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    void *lib = dlopen(argv[1], RTLD_LAZY | RTLD_LOCAL);
    if (lib != nullptr) {
        std::fprintf(stderr, "loaded without the host services\n");
        dlclose(lib);
        return 1;
    }
    const char *error = dlerror();
    for (const char *service : {"VELALogDetail", "G_base64Decode", "ZtStrlcpy"}) {
        if (error != nullptr && std::strstr(error, service) != nullptr) {
            std::printf("refused: %s\n", error);
            return 0;
        }
    }
    std::fprintf(stderr, "refused for another reason: %s\n", error ? error : "(none)");
    return 1;
}
