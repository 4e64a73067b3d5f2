// The receive-handler pattern and the two kinds of registration function.
//
// Every handler: read its slot; without a callback write the level-8 line
// "Vela Rcv <words> Failed : Callback Unregister" and return its no-callback
// result; with one write its Ok line(s), then call the callback with the
// handler's arguments unchanged and return its result.
#ifndef APROTOCOL_RECEIVE_H
#define APROTOCOL_RECEIVE_H

#include <utility>

#include "common/Log.h"

namespace aprot {

// Plain registration: stores whatever it is given; NULL empties the slot.
template <class Cb>
inline void Register(Cb &slot, Cb cb) {
    slot = cb;
}

// NULL-refusing registration: NULL returns 2 and keeps the old callback.
template <class Cb>
inline int RegisterNonNull(Cb &slot, Cb cb) {
    if (cb == nullptr) return 2;
    slot = cb;
    return 0;
}

// A handler given a NULL record by the host (only the host can pass one):
// with a callback registered there is nothing to log or pass on, so the
// level-8 line "Vela Rcv <words> Failed : <what> is Null" is written and the
// callback is not called. Without one the usual failure line follows.
inline bool RefuseNullRecord(const void *record, bool registered, const char *words, const char *what = "Info",
                             const char *file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (record != nullptr || !registered) return false;
    Log(8, file, line)("Vela Rcv %s Failed : %s is Null", words, what);
    return true;
}

// What a handler says when its slot is empty. The words follow "Vela Rcv "
// (a label chosen at run time, such as ZoomIn or ZoomOut, is fine); the file
// and line are the handler's. Silent() handlers write nothing.
class Rcv {
public:
    explicit Rcv(const char *words, const char *file = __builtin_FILE(), int line = __builtin_LINE())
        : words_(words), file_(file), line_(line) {}
    static Rcv Silent(const char *file = __builtin_FILE(), int line = __builtin_LINE()) {
        return Rcv(nullptr, file, line);
    }

    void Unregistered() const {
        if (words_) Log(8, file_, line_)("Vela Rcv %s Failed : Callback Unregister", words_);
    }

private:
    const char *words_;
    const char *file_;
    int line_;
};

// Writes the Ok line(s) through `ok`, then calls `cb` with `args`; or writes
// the failure line when `cb` is NULL. Returns whether the callback ran. The
// callback gets the arguments as they are: a list passed by value reaches it
// as its own copy.
template <class Cb, class Ok, class... A>
bool Deliver(Cb cb, const Rcv &rcv, Ok &&ok, A &&...args) {
    if (cb == nullptr) {
        rcv.Unregistered();
        return false;
    }
    ok();
    cb(std::forward<A>(args)...);
    return true;
}

// The same for handlers that return their callback's result, or `none`
// without a callback.
template <class Cb, class Ok, class... A>
int DeliverResult(Cb cb, const Rcv &rcv, int none, Ok &&ok, A &&...args) {
    if (cb == nullptr) {
        rcv.Unregistered();
        return none;
    }
    ok();
    return cb(std::forward<A>(args)...);
}

// For handlers without an Ok line.
inline void NoLog() {}

}  // namespace aprot

#endif
