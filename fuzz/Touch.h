// Reading every byte of what a callback receives, so that AddressSanitizer
// sees a dangling, short or unterminated buffer the moment a callback would
// use it. The inbound fuzzer registers one callback per callback type, made
// from the registration function's own parameter type, and each of them
// passes its arguments through Touch().
#ifndef APROTOCOL_FUZZ_TOUCH_H
#define APROTOCOL_FUZZ_TOUCH_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "AProtocol.h"

namespace fz {

// Folded into a volatile, so that the compiler cannot drop the reads.
inline volatile unsigned g_fold = 0;

// What the harness is at, printed with a fault: the builder and its text.
inline std::string g_context;

[[noreturn]] inline void Fault(const char *what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    if (!g_context.empty()) std::fprintf(stderr, "fuzz: while checking: %s\n", g_context.c_str());
    std::abort();
}

inline void Bytes(const void *p, std::size_t n) {
    const unsigned char *b = static_cast<const unsigned char *>(p);
    unsigned f = 0;
    for (std::size_t i = 0; i < n; ++i) f = f * 31u + b[i];
    g_fold = g_fold + f;
}

// A C text: every byte up to and including its NUL.
inline void Touch(const char *s) {
    if (s != nullptr) Bytes(s, std::strlen(s) + 1);
}
inline void Touch(char *s) { Touch(static_cast<const char *>(s)); }

// A fixed-capacity text field must end within its capacity: a field that
// does not would send the host's strlen past the record.
template <std::size_t N>
inline void Field(const char (&f)[N]) {
    if (std::memchr(f, '\0', N) == nullptr) Fault("text field without a NUL within its capacity");
    Touch(f);
}

inline void Touch(const std::string &s) { Bytes(s.c_str(), s.size() + 1); }

template <class T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>, int> = 0>
inline void Touch(T v) {
    Bytes(&v, sizeof v);
}

// Records: their own bytes, then what they point to.
template <class T, std::enable_if_t<std::is_class_v<T>, int> = 0>
inline void Record(const T &r) {
    static_assert(std::is_trivially_copyable_v<T>,
                  "a record with strings or lists needs its own Touch overload in fuzz/Touch.h");
    Bytes(&r, sizeof r);
}

// ---- one overload per record a callback can receive -----------------------
// (plain records with fixed text fields check that every field ends in it)

inline void Touch(const tagSTAutoVersion &r) {
    Record(r);
    Field(r.szSoftVer);
    Field(r.szDataVer);
    Field(r.szChannel);
}

inline void Touch(const tagSTGVelaAccountInfo &r) {
    Bytes(&r.un32ImageSize, sizeof r.un32ImageSize);
    Touch(r.strName);
    Touch(r.strAutoAccount);
    Touch(r.bBindSuccess);
    Touch(r.eTrigger);
    // The decoded image must hold the bytes the record says it holds.
    if (r.pImageData != nullptr) Bytes(r.pImageData, r.un32ImageSize);
}

inline void Touch(const tagSTPoiInfo &r) {
    Record(r);
    Field(r.szReserved);
    Field(r.szName);
    Field(r.szAddr);
    Field(r.szTel);
    Field(r.szReName);
    Field(r.strPoiId);
}

inline void Touch(const tagSTCppInfo &r) {
    Record(r);
    Field(r.szName);
    Field(r.szAddr);
    Field(r.szTel);
    Field(r.szSpCode);
    Field(r.szProvince);
    Field(r.szCity);
    Field(r.szDistrict);
}

inline void Touch(const tagSTGPoiDestInfo &r) {
    Record(r);
    Field(r.Name);
    Field(r.PoiId);
    Field(r.Addr);
    Field(r.TypeCode);
}

inline void Touch(const tagSTGLastMileInfo &r) {
    Record(r);
    Field(r.strName);
}

inline void Touch(const tagSTGuideInfo &r) {
    for (const uint32_t *v : {&r.uType, &r.u32SapaDistance, &r.u32SapaType, &r.u32CameraDstance, &r.u32CameraType,
                              &r.u32CameraSpeed, &r.u32CameraIndex, &r.u32TurnId, &r.u32TotalRemainDis,
                              &r.u32TotalArrivalTime, &r.u32SegmentRemainDis, &r.u32SegmentArrivalTime,
                              &r.u32CarDirection, &r.u32LimitedSpeed, &r.u32SegmentNum, &r.u32CurPointNum,
                              &r.u32Roung_About_Num, &r.u32TotalAllDis, &r.u32TotalAllTime, &r.u32CarSpeed,
                              &r.u32TrafficLightNum, &r.u32SapaNum, &r.u32CurRoadType, &r.u32Reserved1,
                              &r.u32Reserved2})
        Touch(*v);
    Touch(r.szCurRoadName);
    Touch(r.szNextRoadName);
    Touch(r.szSapaName);
    Touch(r.bArriveStatus);
}

inline void Touch(const tagSTGBtnTips &r) {
    Touch(r.eType);
    Touch(r.strContent);
}

template <class T>
inline void Touch(const std::vector<T> &v);

inline void Touch(const tagSTGPackPayInfo &r) {
    Touch(r.eParkMode);
    Touch(r.strParkName);
    Touch(r.strTitle);
    Touch(r.strContent);
    Touch(r.vecBtnTips);
    Touch(r.bIsPayByNoPasswd);
    Touch(r.f32TotalFee);
    Touch(r.f32UnPayFee);
    Touch(r.Year);
    Touch(r.Mon);
    Touch(r.Day);
    Touch(r.Hour);
    Touch(r.Minute);
    Touch(r.Second);
    Touch(r.un32StayTime);
}

// Any other plain record: all of its bytes.
template <class T, std::enable_if_t<std::is_class_v<T>, int> = 0>
inline void Touch(const T &r) {
    Record(r);
}

template <class T>
inline void Touch(const std::vector<T> &v) {
    if constexpr (std::is_trivially_copyable_v<T>) Bytes(v.data(), v.size() * sizeof(T));
    for (const T &e : v) Touch(e);
}

template <class T>
inline void Touch(T *p) {
    if (p != nullptr) Touch(*p);
}

// The callback of one callback type: reads every argument, returns 0 where
// the type returns a value.
template <class R, class... A>
struct Sink {
    static R Call(A... args) {
        (Touch(args), ...);
        return R();
    }
};

// Registers the Sink of the registration function's callback type. Both
// kinds of registration function fit: plain (void) and NULL-refusing (int).
template <class Ret, class R, class... A>
inline void Register(Ret (*reg)(R (*)(A...))) {
    reg(&Sink<R, A...>::Call);
}

}  // namespace fz

#endif
