// The receive-handler pattern, the callback slots and the two kinds of
// registration function.
//
// Every handler: read its slot once; without a callback write the level-8
// line "Vela Rcv <words> Failed : Callback Unregister" and return its
// no-callback result; with one write its Ok line(s), then call the callback
// with the handler's arguments unchanged and return its result.
//
// A handler's words are those of its catalogue row. Its log formats are made
// from them at compile time, so that each line reaches VELALogDetail with
// the format the protocol gives it, words included (a host that tells lines
// apart by their format sees one format per line), while the words are
// written once:
//
//   using W = Words<&AProtocolGoHomeRcv>;
//   static constexpr auto kOk = Line<W>(" Ok : (%d)");  // "Vela Rcv GoHome Ok : (%d)"
//
// The few handlers whose words a value picks (ZoomIn or ZoomOut) have their
// lines given as "Vela Rcv %s ..." with the words as the argument:
// Line<Labelled>(...) is that format, Label<...>::kWords the argument.
#ifndef APROTOCOL_RECEIVE_H
#define APROTOCOL_RECEIVE_H

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "common/Catalogue.h"
#include "common/Log.h"

namespace aprot {

// ---- slots and registration -----------------------------------------------

// One callback pointer. A registration may come from another thread while a
// message of the kind is handled: the handler reads the slot once and calls
// what it read, the old callback or the new one, never a torn pointer.
// Relaxed order: nothing else is published through a slot, and relaxed loads
// and stores of a pointer are plain moves on x86_64 and ARM.
template <class Cb>
class Slot {
public:
    Cb Load() const { return cb_.load(std::memory_order_relaxed); }
    void Store(Cb cb) { cb_.store(cb, std::memory_order_relaxed); }

private:
    std::atomic<Cb> cb_{nullptr};
    static_assert(std::atomic<Cb>::is_always_lock_free, "a slot is a plain pointer move");
};

// Plain registration: stores whatever it is given; NULL empties the slot.
template <class Cb>
inline void Register(Slot<Cb> &slot, Cb cb) {
    slot.Store(cb);
}

// NULL-refusing registration: NULL returns 2 and keeps the old callback.
template <class Cb>
inline int RegisterNonNull(Slot<Cb> &slot, Cb cb) {
    if (cb == nullptr) return 2;
    slot.Store(cb);
    return 0;
}

// ---- words and formats ------------------------------------------------------

// A format made at compile time; `text` is the format itself.
template <std::size_t N>
struct Format {
    char text[N];
};

constexpr std::size_t Length(const char *s) {
    std::size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}

namespace detail {

// The row of the Nth catalogue row whose handler is H.
template <auto H, std::size_t Nth>
constexpr const catalogue::Inbound &RowOfHandler() {
    const catalogue::Inbound *found = nullptr;
    std::size_t seen = 0;
    std::apply(
        [&](const auto &...row) {
            auto one = [&](const auto &r) {
                if constexpr (std::is_same_v<decltype(r.handle), decltype(H)>)
                    if (found == nullptr && r.handle == H && seen++ == Nth) found = &r;
            };
            (one(row), ...);
        },
        catalogue::kRows);
    if (found == nullptr) throw "no catalogue row has this handler";
    return *found;
}

template <auto H, std::size_t Nth, bool Other, catalogue::Carried How>
struct RowWords {
    static constexpr const catalogue::Said kSaid = RowOfHandler<H, Nth>().said;
    static constexpr const char *kWords = Other ? kSaid.other : kSaid.words;
    static_assert(kWords != nullptr, "the row gives this handler no words");
    static_assert(kSaid.how == How, "the row carries these words otherwise");
};

}  // namespace detail

// The words of handler H's row (the Nth row of a handler that serves
// several), written into its formats; Other picks the row's second words.
template <auto H, std::size_t Nth = 0, bool Other = false>
struct Words : detail::RowWords<H, Nth, Other, catalogue::Carried::InFormat> {};

// The same for a row whose words go to "Vela Rcv %s ..." formats as the
// argument, as the protocol gives those lines.
template <auto H, std::size_t Nth = 0, bool Other = false>
struct Label : detail::RowWords<H, Nth, Other, catalogue::Carried::AsArgument> {};

// The words of the "Vela Rcv %s ..." formats.
struct Labelled {
    static constexpr const char *kWords = "%s";
};

inline constexpr char kRcvHead[] = "Vela Rcv ";

// "Vela Rcv " + W's words + tail.
template <class W, std::size_t T>
constexpr Format<sizeof kRcvHead - 1 + Length(W::kWords) + T> Line(const char (&tail)[T]) {
    Format<sizeof kRcvHead - 1 + Length(W::kWords) + T> f{};
    std::size_t n = 0;
    for (std::size_t i = 0; kRcvHead[i] != '\0'; ++i) f.text[n++] = kRcvHead[i];
    for (std::size_t i = 0; W::kWords[i] != '\0'; ++i) f.text[n++] = W::kWords[i];
    for (std::size_t i = 0; i < T; ++i) f.text[n++] = tail[i];
    return f;
}

// The failure lines every handler may write.
template <class W>
inline constexpr auto kUnregistered = Line<W>(" Failed : Callback Unregister");
template <class W>
inline constexpr auto kInfoIsNull = Line<W>(" Failed : Info is Null");
template <class W>
inline constexpr auto kMemoryMalloc = Line<W>(" Failed : Memory Malloc");

// ---- the handler pattern ----------------------------------------------------

// A handler given a NULL record by the host (only the host can pass one):
// with a callback registered there is nothing to log or pass on, so the
// level-8 line `format` ("Vela Rcv <words> Failed : <what> is Null") is
// written and the callback is not called. Without one the usual failure line
// follows.
inline bool RefuseNullRecord(const void *record, bool registered, const char *format,
                             const char *file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (record != nullptr || !registered) return false;
    Log(8, file, line)(format);
    return true;
}

// What a handler says when its slot is empty: its kUnregistered line, with
// the handler's file and line. Silent() handlers write nothing.
class Rcv {
public:
    template <class W>
    static Rcv Of(const char *file = __builtin_FILE(), int line = __builtin_LINE()) {
        return Rcv(kUnregistered<W>.text, nullptr, file, line);
    }
    // "Vela Rcv %s Failed : Callback Unregister" with `label`.
    static Rcv Of(const char *label, const char *file = __builtin_FILE(), int line = __builtin_LINE()) {
        return Rcv(kUnregistered<Labelled>.text, label, file, line);
    }
    static Rcv Silent(const char *file = __builtin_FILE(), int line = __builtin_LINE()) {
        return Rcv(nullptr, nullptr, file, line);
    }

    void Unregistered() const {
        if (format_ == nullptr) return;
        if (label_ != nullptr)
            Log(8, file_, line_)(format_, label_);
        else
            Log(8, file_, line_)(format_);
    }

private:
    Rcv(const char *format, const char *label, const char *file, int line)
        : format_(format), label_(label), file_(file), line_(line) {}
    const char *format_;
    const char *label_;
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
