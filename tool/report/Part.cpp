/*
 * Writes a collector's state to a string of bytes and reads it back. The Members overloads list
 * each kind's members once, and Put and Get both walk that list, so the order there is the format
 * and the two directions cannot drift apart. SaveParts writes lines, counts per identifier and the
 * parts; LoadParts reads the same sequence into locals and merges them only when every byte has
 * been used.
 */
#include "report/Part.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <type_traits>
#include <utility>

namespace aptool::report {

namespace {

// The members of each kind kept, in one order for both ways: `io` puts
// them or gets them, `v` is the kind or a const one (the last argument picks
// the kind).
template <class IO, class V>
void Members(IO &io, V &p, const Point *) {
    io(p.x), io(p.v);
}

// The unnamed pointer only selects the overload; `s` itself is const when writing and not when
// reading, hence the free type V.
template <class IO, class V>
void Members(IO &io, V &s, const Stretch *) {
    io(s.x), io(s.t), io(s.file), io(s.line), io(s.step), io(s.from);
}

template <class IO, class V>
void Members(IO &io, V &e, const Event *) {
    io(e.x), io(e.t), io(e.file), io(e.line), io(e.dir), io(e.id);
    io(e.what), io(e.name), io(e.values), io(e.raw), io(e.cut);
}

template <class IO, class V>
void Members(IO &io, V &c, const IdCounts *) {
    io(c.read), io(c.delivered), io(c.dropped);
}

// A part's charts have their series already (their labels are the
// collector's): only the points travel.
template <class IO, class V>
void Members(IO &io, V &p, const Part *) {
    // The number of series is not written, so the receiving part must already have as many as the
    // sender's. A member added to this list is saved and loaded at once; one left out silently
    // comes back with its default.
    auto &f = p.f;
    io(f.lines), io(f.timed), io(f.haveTime), io(f.first), io(f.last), io(f.firstX), io(f.lastX);
    io(f.files), io(f.stretches), io(f.inX), io(f.outX);
    for (auto *chart : {&f.speed, &f.route, &f.sats})
        for (auto &s : chart->series) io(s.pts);
    io(f.track), io(f.events), io(f.eventsSeen);
    for (auto &h : f.heardAt) io(h);
    io(p.clock), io(p.offset), io(p.haveRoad), io(p.road);
}

// Appends values to `bytes`, choosing the overload by type. The plain overloads for bool, Dir and
// string win over the templates, and vector and map over the general class one, which hands over
// to Members.
class Put {
public:
    std::string bytes;

    template <class T>
    std::enable_if_t<std::is_arithmetic_v<T>> operator()(T v) {
        bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
    }
    void operator()(bool b) { (*this)(static_cast<unsigned char>(b)); }
    void operator()(capture::Dir d) { (*this)(static_cast<int>(d)); }
    // The length goes first as 64 bits, so "abc" takes 8 + 3 = 11 bytes and may hold any byte,
    // zero included.
    void operator()(const std::string &s) {
        Count(s.size());
        bytes += s;
    }
    template <class T>
    void operator()(const std::vector<T> &v) {
        Count(v.size());
        for (const T &e : v) (*this)(e);
    }
    template <class K, class T>
    void operator()(const std::map<K, T> &m) {
        Count(m.size());
        for (const auto &[k, v] : m) (*this)(k.first), (*this)(k.second), (*this)(v);
    }
    template <class V>
    std::enable_if_t<std::is_class_v<V>> operator()(const V &v) {
        Members(*this, v, &v);
    }
    void Count(std::size_t n) { (*this)(static_cast<std::uint64_t>(n)); }
};

// Reads what Put wrote, in the same order. The first failure clears ok_ for good, and reads after
// it take nothing, so a caller can read everything and ask once at the end.
class Get {
public:
    explicit Get(std::string_view bytes) : rest_(bytes) {}
    // Everything read, and nothing left over.
    bool Whole() const { return ok_ && rest_.empty(); }
    bool Good() const { return ok_; }

    template <class T>
    std::enable_if_t<std::is_arithmetic_v<T>> operator()(T &v) {
        // Copied with memcpy because a value may start at any offset, not just at one aligned for
        // its type.
        if (const char *b = Take(sizeof v)) std::memcpy(&v, b, sizeof v);
    }
    void operator()(bool &b) {
        unsigned char c = 0;
        (*this)(c);
        // Only 0 and 1 are written for a bool, so another value means the bytes are damaged.
        ok_ = ok_ && c <= 1;
        b = c != 0;
    }
    void operator()(capture::Dir &d) {
        int n = 0;
        (*this)(n);
        ok_ = ok_ && (n == static_cast<int>(capture::Dir::In) || n == static_cast<int>(capture::Dir::Out));
        d = static_cast<capture::Dir>(n);
    }
    void operator()(std::string &s) {
        const std::size_t n = Count();
        if (const char *b = Take(n)) s.assign(b, n);
    }
    template <class T>
    void operator()(std::vector<T> &v) {
        v.clear();
        // Count is read once, in the loop's initialiser, and a failure inside an element ends the
        // loop.
        for (std::size_t i = 0, n = Count(); i < n && ok_; ++i) (*this)(v.emplace_back());
    }
    template <class K, class T>
    void operator()(std::map<K, T> &m) {
        for (std::size_t i = 0, n = Count(); i < n && ok_; ++i) {
            K k{};
            (*this)(k.first), (*this)(k.second);
            (*this)(m[k]);
        }
    }
    template <class V>
    std::enable_if_t<std::is_class_v<V>> operator()(V &v) {
        Members(*this, v, &v);
    }
    // A count of things each of at least a byte: no more than the bytes left.
    std::size_t Count() {
        std::uint64_t n = 0;
        (*this)(n);
        // With 20 bytes left a count of 21 cannot be true, so a damaged length is refused before
        // anything is allocated for it.
        if (n > rest_.size()) ok_ = false;
        return ok_ ? static_cast<std::size_t>(n) : 0;
    }

private:
    // The next `n` bytes, or null when fewer are left.
    const char *Take(std::size_t n) {
        if (!ok_ || n > rest_.size()) {
            ok_ = false;
            return nullptr;
        }
        const char *b = rest_.data();
        rest_.remove_prefix(n);
        return b;
    }

    std::string_view rest_;
    bool ok_ = true;
};

}  // namespace

std::string SaveParts(const Findings &all, const std::vector<Part> &parts) {
    Put put;
    put(all.lines), put(all.perId);
    put.Count(parts.size());
    for (const Part &p : parts) put(p);
    return std::move(put.bytes);
}

bool LoadParts(std::string_view saved, Findings &all, std::vector<Part> &parts) {
    Get get(saved);
    long lines = 0;
    std::map<std::pair<capture::Dir, int>, IdCounts> perId;
    get(lines), get(perId);
    std::vector<Part> got;
    for (std::size_t i = 0, n = get.Count(); i < n && get.Good(); ++i) {
        Part &p = got.emplace_back();
        // The series have to be in place before the read, since Members fills the points of those
        // it finds.
        p.f.speed = all.speed, p.f.route = all.route, p.f.sats = all.sats;
        get(p);
    }
    // Up to here only locals have changed, which is what leaves `all` and `parts` as they were on
    // failure.
    if (!get.Whole()) return false;
    all.lines += lines;
    for (const auto &[key, c] : perId) {
        IdCounts &to = all.perId[key];
        to.read += c.read, to.delivered += c.delivered, to.dropped += c.dropped;
    }
    parts.insert(parts.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
    return true;
}

}  // namespace aptool::report
