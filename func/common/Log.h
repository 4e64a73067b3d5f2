// Log calls with the call site's file and line, as the host's log sink
// expects them.
#ifndef APROTOCOL_LOG_H
#define APROTOCOL_LOG_H

#include <type_traits>

#include "AProtocol.h"
#include "AProtocolHostServices.h"

namespace aprot {

// Log(1)("Vela Rcv GoHome Ok : (%d)", ret) logs at level 1 with the file and
// line where Log was constructed.
class Log {
public:
    constexpr explicit Log(int level, const char *file = __builtin_FILE(), int line = __builtin_LINE())
        : level_(level), file_(file), line_(line) {}

    template <class... A>
    void operator()(const char *format, A... args) const {
        // Only what printf's %d, %f and %s read may go through the ellipsis.
        static_assert(((std::is_same_v<A, int> || std::is_same_v<A, unsigned> || std::is_same_v<A, double> ||
                        std::is_same_v<A, const char *> || std::is_same_v<A, char *>) && ...),
                      "log arguments must be int, unsigned, double or a C string");
        VELALogDetail(level_, file_, line_, format, args...);
    }

private:
    int level_;
    const char *file_;
    int line_;
};

}  // namespace aprot

#endif
