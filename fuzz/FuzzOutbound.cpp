// Outbound fuzzer: the input picks a builder and makes up its arguments and
// records (texts with quotes, backslashes, control and high bytes, of lengths
// up to and past every capacity; extreme ints, floats and doubles). Each
// result is checked against what every builder promises:
//  - NULL only where that builder may return it (a NULL record, a UUID over
//    64 characters, a car number over 63...), never otherwise;
//  - the text lies within its block (malloc_usable_size, which under
//    AddressSanitizer is the size asked for): the template form has its
//    message's block, or exactly its length plus one when it does not fit,
//    with zeros behind the text; the json-c form exactly its length plus one;
//  - the whole text is one JSON object for json-c, "Id" its first member
//    with the message's identifier, written as the form writes it;
//  - every value passed in comes out: each text byte for byte, each int
//    exactly, each float or double to six decimals.
#include <fuzzer/FuzzedDataProvider.h>
#include <json-c/json.h>
#include <malloc.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "AProtocol.h"
#include "HostServices.h"
#include "Touch.h"
#include "common/Catalogue.h"

namespace {

using aprot::catalogue::Form;
using fz::Fault;

// What the message must carry besides "Id", collected while the arguments are
// made up.
struct Expect {
    std::vector<std::string> texts;
    std::vector<long long> ints;
    std::vector<double> doubles;
    bool mustBeNull = false;  // a NULL record, or a check of the builder's own
    int id = 0;
};

// ---- making up values -------------------------------------------------------

class Source {
public:
    Source(const uint8_t *data, size_t size) : p_(data, size) {}

    bool Chance(unsigned outOf) { return p_.ConsumeIntegralInRange<unsigned>(0, outOf - 1) == 0; }

    int Int() {
        static const int kEdges[] = {0, 1, -1, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1, 9, 10, 99, 100, 255, 256,
                                     -128, 32767, 32768, 65535, 65536, -32769, 99999, 1000000000, -999999999};
        if (p_.ConsumeBool()) return kEdges[p_.ConsumeIntegralInRange<size_t>(0, std::size(kEdges) - 1)];
        return p_.ConsumeIntegral<int>();
    }

    template <class T>
    T Integral() {
        if (p_.ConsumeBool()) {
            const T edges[] = {0, 1, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), static_cast<T>(-1)};
            return edges[p_.ConsumeIntegralInRange<size_t>(0, std::size(edges) - 1)];
        }
        return p_.ConsumeIntegral<T>();
    }

    double Double() {
        static const double kEdges[] = {0.0, -0.0, 0.1, -0.1, 0.5, 1e-7, 4.9999999e-7, 5e-7, 5.000001e-7, 116.397,
                                        39.908, 1e15, 1e16, 9007199254740993.0, 1e300, -1e300, DBL_MAX, -DBL_MAX,
                                        DBL_MIN, -DBL_MIN, std::numeric_limits<double>::denorm_min(), FLT_MAX,
                                        -FLT_MAX, 123456789.987654321, 2147483647.5, -2147483648.5, Weird(0),
                                        Weird(1), Weird(2), Weird(3)};
        double d;
        if (p_.ConsumeBool()) {
            d = kEdges[p_.ConsumeIntegralInRange<size_t>(0, std::size(kEdges) - 1)];
        } else {
            const uint64_t bits = p_.ConsumeIntegral<uint64_t>();
            std::memcpy(&d, &bits, sizeof d);
        }
        return Finite(d);
    }

    float Float() {
        float f;
        if (p_.ConsumeBool()) {
            f = static_cast<float>(Double());  // may overflow to infinity: that is a float too
        } else {
            const uint32_t bits = p_.ConsumeIntegral<uint32_t>();
            std::memcpy(&f, &bits, sizeof f);
        }
        return static_cast<float>(Finite(f));
    }

    // A text of up to `max` bytes with no NUL inside (unless `nul` allows).
    std::string Text(size_t max, bool nul = false) {
        static const size_t kLengths[] = {0,   1,   2,   36,  37,  38,  39,  46,  47,  63,  64,   65,
                                          127, 128, 129, 189, 190, 191, 255, 256, 257, 511, 512,  513,
                                          1023, 1024, 4096};
        static const char kBytes[] = {'"',  '\\', '/',  '\b', '\f', '\n', '\r', '\t', '\x01', '\x1f', '\x7f',
                                      '\x80', '\xc3', '\xa9', '\xe5', '\xff', '%',  '{',  '}',  ',',    ':',
                                      ' ',  'u',  '0',  'a',  'Z'};
        std::string s;
        if (p_.ConsumeBool()) {
            s = p_.ConsumeRandomLengthString(max);
        } else {
            size_t n = kLengths[p_.ConsumeIntegralInRange<size_t>(0, std::size(kLengths) - 1)];
            if (n > max) n = max;
            const bool uniform = p_.ConsumeBool();
            const char fill = kBytes[p_.ConsumeIntegralInRange<size_t>(0, std::size(kBytes) - 1)];
            s.reserve(n);
            for (size_t i = 0; i < n; ++i)
                s.push_back(uniform || p_.remaining_bytes() == 0
                                ? fill
                                : kBytes[p_.ConsumeIntegralInRange<size_t>(0, std::size(kBytes) - 1)]);
        }
        if (s.size() > max) s.resize(max);
        if (!nul)
            for (char &c : s)
                if (c == '\0') c = '0';
        return s;
    }

    // Fills a char array: a NUL-terminated text of at most N-1 bytes, the rest
    // zero (garbage behind the NUL would be the host's own business, but
    // zeros keep the record what a host builds).
    template <size_t N>
    std::string Chars(char (&f)[N]) {
        const std::string s = Text(N - 1);
        std::memset(f, 0, N);
        std::memcpy(f, s.data(), s.size());
        return s;
    }

private:
    static double Weird(int i) {
        switch (i) {
            case 0: return std::numeric_limits<double>::infinity();
            case 1: return -std::numeric_limits<double>::infinity();
            case 2: return std::numeric_limits<double>::quiet_NaN();
            default: return -std::numeric_limits<double>::quiet_NaN();
        }
    }
    static double Finite(double d) {
#ifdef APROTOCOL_FUZZ_FINITE_ONLY
        if (!std::isfinite(d)) return 0.0;
#endif
        return d;
    }

    FuzzedDataProvider p_;
};

// ---- records: made up field by field, with what each field must give ------

// The bytes of a std::string up to its first NUL: what c_str() readers send.
std::string UpToNul(const std::string &s) { return s.substr(0, s.find('\0')); }

void Fill(tagSTUDiskInfo &r, Source &s, Expect &e) {
    r.bReady = s.Integral<uint8_t>();
    r.n32DiskType = s.Int();
    r.n32TotalSize = s.Int();
    r.n32FreeSize = s.Int();
    e.ints.insert(e.ints.end(), {r.bReady, r.n32DiskType, r.n32TotalSize, r.n32FreeSize});
    if (s.Chance(8)) {
        // A path filling all 256 bytes without a NUL is sent as those bytes.
        const std::string t = s.Text(sizeof r.szMountPath);
        std::memset(r.szMountPath, 'p', sizeof r.szMountPath);
        std::memcpy(r.szMountPath, t.data(), t.size());
        e.texts.emplace_back(r.szMountPath, sizeof r.szMountPath);
    } else {
        e.texts.push_back(s.Chars(r.szMountPath));
    }
}

void Fill(tagSTGroyAngle &r, Source &s, Expect &e) {
    r.n32Valid = s.Int();
    r.f64YawAngle = s.Double();
    r.f64PitchAngle = s.Double();
    r.f64RollAngle = s.Double();
    e.ints.push_back(r.n32Valid);
    e.doubles.insert(e.doubles.end(), {r.f64YawAngle, r.f64PitchAngle, r.f64RollAngle});
}

void Fill(tagSTGResolution &r, Source &s, Expect &e) {
    r.n32Left = s.Int();
    r.n32Top = s.Int();
    r.n32Width = s.Int();
    r.n32Height = s.Int();
    e.ints.insert(e.ints.end(), {r.n32Left, r.n32Top, r.n32Width, r.n32Height});
}

// A char array of the searches and destinations: read up to its first NUL
// but never past the array, so now and then one fills it without a NUL.
template <size_t N>
std::string Array(char (&f)[N], Source &s) {
    if (!s.Chance(16)) return s.Chars(f);
    const std::string t = s.Text(N);
    std::memset(f, 'q', N);
    std::memcpy(f, t.data(), t.size());
    return std::string(f, N);
}

void Fill(tagSTKeyWordSearchInfo &r, Source &s, Expect &e) {
    r.f32Lon = s.Float();
    r.f32Lat = s.Float();
    r.n32ResultCnt = s.Int();
    e.texts.push_back(Array(r.szKeyWord, s));
    e.texts.push_back(Array(r.szSearchCity, s));
    e.doubles.insert(e.doubles.end(), {r.f32Lon, r.f32Lat});
    e.ints.push_back(r.n32ResultCnt);
}

void Fill(tagSTAroundSearchInfo &r, Source &s, Expect &e) {
    for (float *f : {&r.f32CarLon, &r.f32CarLat, &r.f32SearchCenterLon, &r.f32SearchCenterLat}) {
        *f = s.Float();
        e.doubles.push_back(*f);
    }
    for (int32_t *i : {&r.n32Range, &r.n32SortType, &r.n32ResultCnt}) {
        *i = s.Int();
        e.ints.push_back(*i);
    }
    e.texts.push_back(Array(r.szPoiName, s));
    e.texts.push_back(Array(r.szSearchCity, s));
}

void Fill(tagSTRouteSearchInfo &r, Source &s, Expect &e) {
    r.n32SearchType = s.Int();
    r.f32Lon = s.Float();
    r.f32Lat = s.Float();
    r.u32Reserved = s.Integral<uint32_t>();  // never sent
    r.n32ResultCnt = s.Int();
    e.ints.insert(e.ints.end(), {r.n32SearchType, r.n32ResultCnt});
    e.doubles.insert(e.doubles.end(), {r.f32Lon, r.f32Lat});
}

// The destination record serves two builders with different members: the
// builder's Adjust() keeps what its message carries.
struct PoiDestTexts {
    std::string name, poiId, addr, typeCode;
};
PoiDestTexts g_poiDest;

void Fill(tagSTGPoiDestInfo &r, Source &s, Expect &e) {
    g_poiDest.name = Array(r.Name, s);
    r.Lon = s.Float();
    r.Lat = s.Float();
    r.IsEncrypt = s.Chance(2);
    r.ShowLon = s.Float();
    r.ShowLat = s.Float();
    r.ShowIsEncrypt = s.Chance(2);
    r.Policy = s.Int();
    r.MidWay = s.Chance(2);
    g_poiDest.poiId = Array(r.PoiId, s);
    g_poiDest.addr = Array(r.Addr, s);
    r.PoiType = s.Int();
    g_poiDest.typeCode = Array(r.TypeCode, s);
    r.CoordType = s.Int();
    e.doubles.insert(e.doubles.end(), {r.Lon, r.Lat, r.ShowLon, r.ShowLat});
    e.ints.insert(e.ints.end(), {r.Policy, r.PoiType});
    e.texts.push_back(g_poiDest.name);
    e.texts.push_back(g_poiDest.poiId);
    // What only 40400 carries goes last, for Adjust() to drop.
    e.ints.insert(e.ints.end(), {r.MidWay ? 1 : 0, r.CoordType, 1 /* "IsGuide" */});
    e.texts.push_back(g_poiDest.addr);
    e.texts.push_back(g_poiDest.typeCode);
}

// Account records: std::string texts, sent up to their first NUL.
void Str(std::string &f, Source &s, Expect &e) {
    f = s.Text(2048, /*nul=*/true);
    e.texts.push_back(UpToNul(f));
}

void Fill(tagSTGBindAccountReq &r, Source &s, Expect &e) {
    for (std::string *f : {&r.strSerKey, &r.strCompany, &r.strUsrId, &r.strName, &r.strHeadAddr, &r.strPhoneNum,
                           &r.strBindedAccountId})
        Str(*f, s, e);
    r.n16Year = s.Integral<int16_t>();
    r.u8Month = s.Integral<uint8_t>();
    r.u8Day = s.Integral<uint8_t>();
    r.u8Hour = s.Integral<uint8_t>();
    r.u8Minute = s.Integral<uint8_t>();
    r.u8Second = s.Integral<uint8_t>();
    e.ints.insert(e.ints.end(), {r.n16Year, r.u8Month, r.u8Day, r.u8Hour, r.u8Minute, r.u8Second});
}

void Fill(tagSTGUnregAccountReq &r, Source &s, Expect &e) {
    for (std::string *f : {&r.strSerKey, &r.strCompany, &r.strUsrId, &r.strPhoneNum}) Str(*f, s, e);
}

void Fill(tagSTGCarAccountInfo &r, Source &s, Expect &e) {
    for (std::string *f : {&r.strSerKey, &r.strCompany, &r.strSourceToken, &r.strAutoAccount, &r.strCarAccount})
        Str(*f, s, e);
    r.bIsLogin = s.Integral<uint8_t>();
    e.ints.push_back(r.bIsLogin);
}

// ---- arguments --------------------------------------------------------------

template <class T>
struct Arg;

template <>
struct Arg<int> {
    int v = 0;
    void Make(Source &s, Expect &e, std::string_view) {
        v = s.Int();
        e.ints.push_back(v);
    }
    int Get() const { return v; }
};

template <>
struct Arg<float> {
    float v = 0;
    void Make(Source &s, Expect &e, std::string_view) {
        v = s.Float();
        e.doubles.push_back(v);
    }
    float Get() const { return v; }
};

template <>
struct Arg<double> {
    double v = 0;
    void Make(Source &s, Expect &e, std::string_view) {
        v = s.Double();
        e.doubles.push_back(v);
    }
    double Get() const { return v; }
};

template <>
struct Arg<const char *> {
    std::optional<std::string> v;
    void Make(Source &s, Expect &e, std::string_view builder) {
        // NULL texts: the UUID gives NULL (documented), the wifi name is left out.
        if ((builder == "AProtocolUUIDNotify" || builder == "AProtocolWifiStatusNotify") && s.Chance(16)) {
            if (builder == "AProtocolUUIDNotify") e.mustBeNull = true;
            return;
        }
        v = s.Text(4096);
        e.texts.push_back(*v);
    }
    const char *Get() const { return v ? v->c_str() : nullptr; }
};

template <>
struct Arg<const std::string &> {
    std::string v;
    void Make(Source &s, Expect &e, std::string_view) {
        v = s.Text(4096, /*nul=*/true);
        e.texts.push_back(v);
    }
    const std::string &Get() const { return v; }
};

template <class R>
struct Arg<const R *> {
    static_assert(std::is_class_v<R>, "a builder argument type without an Arg<> in fuzz/FuzzOutbound.cpp");
    std::optional<R> v;
    void Make(Source &s, Expect &e, std::string_view) {
        // Every builder taking a record documents NULL for a NULL record.
        if (s.Chance(32)) {
            e.mustBeNull = true;
            return;
        }
        v.emplace();
        Fill(*v, s, e);
    }
    const R *Get() const { return v ? &*v : nullptr; }
};

// ---- the checks -------------------------------------------------------------

bool Close(double got, double want) {
    if (std::isnan(want)) return std::isnan(got);
    if (std::isinf(want)) return got == want;
    // Six decimals, rounded: within half a millionth, plus the double's own
    // rounding when reading a long decimal back.
    return std::fabs(got - want) <= 5e-7 + std::fabs(want) * 4 * DBL_EPSILON;
}

void CheckText(const char *p, const aprot::catalogue::Outbound &row, Expect &e) {
    const size_t len = std::strlen(p);  // ASan: the NUL must lie within the block
    fz::g_context = std::string(row.builder) + " gave " + p;
    const size_t block = malloc_usable_size(const_cast<char *>(p));
    if (len + 1 > block) Fault("text longer than its block");
    if (row.form == Form::Json) {
        if (block != len + 1) Fault("json-c form: block is not the text's length plus one");
    } else {
        const size_t want = len + 1 > row.block ? len + 1 : row.block;
        if (block != want) Fault("template form: block is neither the message's size nor the text's length plus one");
        for (size_t i = len; i < block; ++i)
            if (p[i] != '\0') Fault("template form: a byte behind the text is not zero");
    }

    // "Id" first, as each form writes it.
    const std::string head = (row.form == Form::Json ? "{ \"Id\": " : "{\"Id\":") + std::to_string(e.id);
    if (std::strncmp(p, head.c_str(), head.size()) != 0 || (p[head.size()] != ',' && p[head.size()] != ' ' &&
                                                            p[head.size()] != '}'))
        Fault("the text does not start with its \"Id\"");

    // The whole text, and nothing but it, is one JSON object.
    json_tokener *tok = json_tokener_new();
    json_object *root = json_tokener_parse_ex(tok, p, static_cast<int>(len));
    const bool whole = root != nullptr && json_tokener_get_error(tok) == json_tokener_success &&
                       json_tokener_get_parse_end(tok) == len;
    json_tokener_free(tok);
    if (!whole || !json_object_is_type(root, json_type_object)) Fault("the text is not one JSON object");

    lh_entry *first = lh_table_head(json_object_get_object(root));
    if (first == nullptr || std::strcmp(static_cast<const char *>(lh_entry_k(first)), "Id") != 0)
        Fault("\"Id\" is not the first member");
    json_object *idv = static_cast<json_object *>(lh_entry_v(first));
    if (!json_object_is_type(idv, json_type_int) || json_object_get_int64(idv) != e.id) Fault("wrong \"Id\"");

    // Every value passed in is found, each in a member of its own.
    std::vector<json_object *> members;
    for (lh_entry *m = lh_entry_next(first); m; m = lh_entry_next(m))
        members.push_back(static_cast<json_object *>(lh_entry_v(m)));
    auto take = [&](auto match) {
        for (json_object *&m : members)
            if (m != nullptr && match(m)) {
                m = nullptr;
                return true;
            }
        return false;
    };
    for (const std::string &t : e.texts)
        if (!take([&](json_object *m) {
                return json_object_is_type(m, json_type_string) &&
                       static_cast<size_t>(json_object_get_string_len(m)) == t.size() &&
                       std::memcmp(json_object_get_string(m), t.data(), t.size()) == 0;
            }))
            Fault("a text did not come out byte for byte");
    for (long long i : e.ints)
        if (!take([&](json_object *m) { return json_object_is_type(m, json_type_int) && json_object_get_int64(m) == i; }))
            Fault("an int did not come out unchanged");
    for (double d : e.doubles)
        if (!take([&](json_object *m) {
                return json_object_is_type(m, json_type_double) && Close(json_object_get_double(m), d);
            }))
            Fault("a float or double did not come out to six decimals");
    json_object_put(root);
    fz::g_context.clear();
}

// Builder-specific rules, by name; everything else follows from the Args.
void Adjust(std::string_view builder, Expect &e, const std::vector<int> &intArgs) {
    if (builder == "AProtocolUUIDNotify") {
        if (!e.texts.empty() && e.texts[0].size() > 64) e.mustBeNull = true;
    } else if (builder == "AProtocolCarNumberNotify") {
        const std::string &t = e.texts.at(0);
        if (t.size() > 63 || t.find('\0') != std::string::npos) e.mustBeNull = true;
    } else if (builder == "AProtocolPoiImportReq") {
        // The selector picks the identifier and is not a member; neither
        // are the destination's MidWay, CoordType, Addr and TypeCode, nor
        // "IsGuide"; an empty name or id is left out.
        e.id = intArgs.at(0) != 0 ? 40412 : 40408;
        e.ints.pop_back();
        if (!e.mustBeNull) {
            e.ints.resize(e.ints.size() - 3);
            e.texts.resize(e.texts.size() - 2);
            if (g_poiDest.poiId.empty()) e.texts.pop_back();
            if (g_poiDest.name.empty()) e.texts.erase(e.texts.end() - (g_poiDest.poiId.empty() ? 1 : 2));
        }
    } else if (builder == "AProtocolCarStatNotify") {
        e.ints.push_back(0);  // "FunctionId" is always 0
    }
}

template <auto F>
struct Builder;

template <class... A, char *(*F)(A...)>
struct Builder<F> {
    static void Run(const aprot::catalogue::Outbound &row, Source &s) {
        const std::string_view name = row.builder;
        Expect e;
        e.id = row.id;
        std::tuple<Arg<A>...> args;
        std::apply([&](auto &...a) { (a.Make(s, e, name), ...); }, args);
        std::vector<int> intArgs;
        std::apply(
            [&](auto &...a) {
                (
                    [&](auto &x) {
                        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, Arg<int>>) intArgs.push_back(x.v);
                    }(a),
                    ...);
            },
            args);
        Adjust(name, e, intArgs);
        char *p = std::apply([](auto &...a) { return F(a.Get()...); }, args);
        if (p == nullptr) {
            if (!e.mustBeNull) Fault("NULL where the builder promises a text");
            return;
        }
        if (e.mustBeNull) Fault("a text where the builder promises NULL");
        CheckText(p, row, e);
        std::free(p);
    }
};

struct Entry {
    const aprot::catalogue::Outbound *row;  // the first of the builder's rows
    void (*run)(const aprot::catalogue::Outbound &, Source &);
};

void SingleQuery(const aprot::catalogue::Outbound &row, Source &s) {
    Expect e;
    e.id = s.Int();
    char *p = AProtocolSingleQuery(e.id);
    if (p == nullptr) Fault("AProtocolSingleQuery gave NULL");
    CheckText(p, row, e);
    std::free(p);
}

// The bare query of any identifier, then every builder of the catalogue
// once, in the catalogue's order: each row holds its builder, so a new one
// is fuzzed as soon as its row is written.
const std::vector<Entry> &Builders() {
    static const std::vector<Entry> all = [] {
        std::vector<Entry> v{{&aprot::catalogue::kAnyQuery, &SingleQuery}};
        aprot::catalogue::ForEachOutRow([&](auto i) {
            constexpr const auto &row = aprot::catalogue::kOutRow<decltype(i)::value>;
            for (const Entry &seen : v)
                if (std::strcmp(seen.row->builder, row.builder) == 0) return;
            v.push_back({&row, &Builder<row.build>::Run});
        });
        return v;
    }();
    return all;
}

}  // namespace

namespace {
aphost::RecordingSink *g_log = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Builders log (the UUID's failures): through the recording sink, so that
    // every line is formatted.
    static aphost::RecordingSink log;
    g_log = &log;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the builder, so that the corpus keeps one family
    // of inputs per builder.
    const std::vector<Entry> &all = Builders();
    const Entry &b = all[data[0] % all.size()];
    Source s(data + 1, size - 1);
    b.run(*b.row, s);
    for (const aphost::LogRecord &r : g_log->records) fz::Touch(r.text);
    g_log->Clear();
    return 0;
}
