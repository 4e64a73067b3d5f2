// The inbound side: AProtocolParase, the decoders of the messages it reads
// itself, and the three range parsers (map, guidance, positioning).
#include <array>
#include <cstdlib>
#include <cstring>
#include <json-c/json.h>
#include <new>
#include <string>
#include <vector>

#include "AProtocol.h"
#include "AProtocolHostServices.h"
#include "common/Catalogue.h"
#include "common/Log.h"
#include "common/Members.h"
#include "common/Receive.h"

using namespace aprot;

namespace {

Slot<AProtocolDebugCb> g_funcDebug;

// The decoder of inbound identifier Id: reads its members and calls its
// handler. Every row of the catalogue routed here needs one; a row without
// it picks this deleted template and does not compile.
template <int Id>
void Decode(json_object *root) = delete;

// The member a row names as required, or NULL when the message lacks it:
// such a message calls no handler.
template <int Id>
json_object *Required(json_object *root) {
    static constexpr Keys kKeys{catalogue::kIn<Id>.required};
    static_assert(contract::IndexOf(contract::kMembers<Id>, catalogue::kIn<Id>.required) < contract::kMembers<Id>.size(),
                  "a required member the contract does not name");
    return Scan(root, kKeys)[0];
}

// Making a message's texts or lists can run out of memory. The message is
// then dropped whole with the failure line of handler H (the Nth row of a
// handler that serves several), never
// delivered in part: an exception leaving AProtocolParase would cross the
// host's C interface and leave the parsed document allocated.
template <auto H, std::size_t Nth = 0, class F>
bool Decoded(F &&decode, const char *file = __builtin_FILE(), int line = __builtin_LINE()) {
    try {
        decode();
        return true;
    } catch (const std::bad_alloc &) {
        if constexpr (detail::RowOfHandler<H, Nth>().said.how == catalogue::Carried::AsArgument)
            Log(8, file, line)(kMemoryMalloc<Labelled>.text, Label<H, Nth>::kWords);
        else
            Log(8, file, line)(kMemoryMalloc<Words<H, Nth>>.text);
        return false;
    }
}

// "Id" is nearly always the first member; walking the members finds it
// sooner than hashing the key.
json_object *FindId(json_object *root) {
    for (lh_entry *e = lh_table_head(json_object_get_object(root)); e; e = lh_entry_next(e)) {
        const char *k = static_cast<const char *>(lh_entry_k(e));
        if (k[0] == 'I' && k[1] == 'd' && k[2] == '\0') return static_cast<json_object *>(lh_entry_v(e));
    }
    return nullptr;
}

}  // namespace

// ==== vehicle and system: the application's requests, GPS time, positioning ====
namespace {

// 30000 and 30101 carry nothing but their identifier.
template <>
void Decode<30000>(json_object *) { AProtocolUUIDReqResponse(); }
template <>
void Decode<30101>(json_object *) { AProtocolSysTimeRcvResponse(); }

// 30100: the GPS time.
template <>
void Decode<30100>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30100>);
    const auto m = Scan(root, kKeys);
    tagSTGpsTime t{};
    // Narrowed to the fields' widths: the low 16 or 8 bits.
    if (m[1]) Store(t.n16Year, m[1]);
    if (m[2]) Store(t.u8Month, m[2]);
    if (m[3]) Store(t.u8Day, m[3]);
    if (m[4]) Store(t.u8Hour, m[4]);
    if (m[5]) Store(t.u8Minute, m[5]);
    if (m[6]) Store(t.u8Second, m[6]);
    AProtocolGPSTimeRcv(Flag(m[0], 0), &t);
}

// 30702: the network setting request.
template <>
void Decode<30702>(json_object *root) {
    if (json_object *open = Required<30702>(root)) AProtocolNetworkSetResponse(Flag(open, 0));
}

// A version text is copied only when it is not empty; an empty one leaves
// its field empty without a copy.
template <auto M>
void CopyVersion(tagSTAutoVersion &v, json_object *member) {
    const char *s = json_object_get_string(member);
    if (s != nullptr && *s != '\0') ZtStrlcpy(v.*M, s, sizeof(v.*M));
}
template <auto M>
constexpr Put<tagSTAutoVersion> VersionText{CopyVersion<M>, PutField<M>.kind, PutField<M>.bytes};

// 31002: the version texts.
template <>
void Decode<31002>(json_object *root) {
    static constexpr Fields<tagSTAutoVersion, 3> kVersion{
        contract::kMembers<31002>,
        {VersionText<&tagSTAutoVersion::szChannel>, VersionText<&tagSTAutoVersion::szSoftVer>,
         VersionText<&tagSTAutoVersion::szDataVer>}};
    tagSTAutoVersion v{};
    Fill(root, v, kVersion);
    // Only the data version ends at its first line.
    if (char *nl = std::strchr(v.szDataVer, '\n')) *nl = '\0';
    AProtocolAutoVersionRcv(&v);
}

// ---- positioning, 30600-30699 ----------------------------------------------

// 30600: NMEA data (the text only with a result of 0).
template <>
void Decode<30600>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30600>);
    const auto m = Scan(root, kKeys);
    const int ret = Int(m[0], -1);
    // The text points into the document, which outlives the handler.
    AProtocolNemaRcv(ret, ret == 0 ? Text(m[1], nullptr) : nullptr);
}

// 30603: the satellite report.
template <>
void Decode<30603>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30603>);
    static constexpr Fields<tagSTSatlliteData, 3> kSatellite{
        contract::kSatellite,
        {PutField<&tagSTSatlliteData::n32Type>, PutField<&tagSTSatlliteData::n32Number>,
         PutField<&tagSTSatlliteData::n32CNo>}};
    constexpr int kEntries = static_cast<int>(contract::kMembers<30603>[3].limit);
    static_assert(kEntries == sizeof(tagSTSatlliteInfo::stData) / sizeof(tagSTSatlliteData), "the list's limit");
    const auto m = Scan(root, kKeys);
    const int ret = Int(m[0], -1);
    if (ret != 0) {
        AProtocolSatlliteInfoRcv(ret, nullptr);
        return;
    }
    tagSTSatlliteInfo info{};
    if (m[1]) Store(info.n32Cnt38db, m[1]);
    if (m[2]) Store(info.n32Cnt40db, m[2]);
    // A "Data" that is not an array is an empty list. An element that is not
    // an object keeps its place as a zero entry, so entry i is element i.
    if (json_object_is_type(m[3], json_type_array)) {
        const std::size_t n = json_object_array_length(m[3]);
        const int count = n < static_cast<std::size_t>(kEntries) ? static_cast<int>(n) : kEntries;
        for (int i = 0; i < count; ++i)
            Fill(json_object_array_get_idx(m[3], static_cast<std::size_t>(i)), info.stData[i], kSatellite);
        info.n32Total = count;
    }
    AProtocolSatlliteInfoRcv(0, &info);
}

// 30604: dead reckoning.
template <>
void Decode<30604>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30604>);
    static constexpr Put<tagSTDrInfo> kSet[] = {
        PutField<&tagSTDrInfo::f64GroyRoll>,    PutField<&tagSTDrInfo::f64GroyPitch>,
        PutField<&tagSTDrInfo::f64GroyYaw>,     PutField<&tagSTDrInfo::f32AcceRoll>,
        PutField<&tagSTDrInfo::f32AccePitch>,   PutField<&tagSTDrInfo::f32AcceYaw>,
        PutField<&tagSTDrInfo::f64InstallRoll>, PutField<&tagSTDrInfo::f64InstallPitch>,
        PutField<&tagSTDrInfo::f64InstallYaw>,
    };
    static_assert(sizeof kSet / sizeof kSet[0] + 1 == kKeys.size(), "one setter per key after Ret");
    static_assert(SameKinds(contract::Part<1, 9>(contract::kMembers<30604>), kSet), "the fields' kinds");
    // One pass for "Ret" and the nine values together.
    const auto m = Scan(root, kKeys);
    const int ret = Int(m[0], -1);
    if (ret != 0) {
        AProtocolDrInfoRcv(ret, nullptr);
        return;
    }
    tagSTDrInfo dr{};
    for (std::size_t i = 0; i + 1 < kKeys.size(); ++i)
        if (m[i + 1]) kSet[i].set(dr, m[i + 1]);
    AProtocolDrInfoRcv(0, &dr);
}

// 30605: the GPS valid time.
template <>
void Decode<30605>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30605>);
    AProtocolGpsValidTimeRcv(Int(Scan(root, kKeys)[0], 0));
}

// 30606: the speed.
template <>
void Decode<30606>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30606>);
    AProtocolSpeedRcv(Float(Scan(root, kKeys)[0], 0.0f));
}

}  // namespace

// ==== lifecycle and display, sound and volume, accounts ====
namespace {

// ---- sound and volume (30201-30204) ----

// 30201: a voice prompt.
template <>
void Decode<30201>(json_object *root) {
    // Only a prompt that is there is spoken; a number arrives as its text.
    if (json_object *text = Required<30201>(root)) AProtocolNaviTextRcvResponse(json_object_get_string(text));
}

// 30202: the mute state.
template <>
void Decode<30202>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30202>);
    AProtocolMuteStateRcv(Int(Scan(root, kKeys)[0], -1));
}

// 30203: the volume query.
template <>
void Decode<30203>(json_object *) { AProtocolNaviQuerySysVolum(); }

// 30204: the volume levels.
template <>
void Decode<30204>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30204>);
    const auto m = Scan(root, kKeys);
    AProtocolNaviVolumRcv(Int(m[0], 0), Int(m[1], 0));
}

// ---- foreground, display area, heartbeat, operations (30700-30703, 309xx) ----

// 30700: the foreground switch result.
template <>
void Decode<30700>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30700>);
    const auto m = Scan(root, kKeys);
    AProtocolNaviForeGroundStatusRcv(Int(m[0], -1), Int(m[1], 0));
}

// 30701: the foreground request.
template <>
void Decode<30701>(json_object *root) {
    if (json_object *v = Required<30701>(root)) AProtocolNaviForeGroundResponse(JsonInt(v));
}

// "Ret", then the area.
constexpr Fields<tagSTGResolution, 4> kResolution{
    contract::Part<1, 4>(contract::kMembers<30703>),
    {PutField<&tagSTGResolution::n32Left>, PutField<&tagSTGResolution::n32Top>, PutField<&tagSTGResolution::n32Width>,
     PutField<&tagSTGResolution::n32Height>}};

// 30703: the display area change.
template <>
void Decode<30703>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::Part<0, 1>(contract::kMembers<30703>));
    // Success unless the application says 0.
    const int ret = Flag(Scan(root, kKeys)[0], 1);
    tagSTGResolution r;
    Fill(root, r, kResolution);
    AProtocolResolutionChangeRcv(ret, &r);
}

// 30900: the heartbeat.
template <>
void Decode<30900>(json_object *root) {
    if (json_object *v = Required<30900>(root)) AProtocolHeartBeatRcv(JsonInt(v));
}

// 30904: a navigation operation.
template <>
void Decode<30904>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30904>);
    const auto m = Scan(root, kKeys);
    AProtocolNaviOperateNotifyRcv(static_cast<ENaviOpeType_>(Int(m[0], E_NAVI_OPE_TYPE_UNKNOWN)), Int(m[1], 0));
}

// ---- accounts (30704-30709) ----

// 30704: the account query.
template <>
void Decode<30704>(json_object *) { AProtocolNaviQueryAccountRcv(); }

// 30705: the unregistration result.
template <>
void Decode<30705>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30705>);
    AProtocolUnregRcv(Flag(Scan(root, kKeys)[0], 0));
}

void CopyText(std::string &to, json_object *v) {
    if (v != nullptr) Store(to, v);
}

// Frees the decoded image once the handler is done with it, however the
// handler leaves (the callback is the host's code).
struct ImageRelease {
    tagSTGVelaAccountInfo &info;
    ~ImageRelease() {
        std::free(info.pImageData);
        info.pImageData = nullptr;
    }
};

// 30706: the account information.
template <>
void Decode<30706>(json_object *root) {
    enum { kAutoAccount, kName, kImage, kImageSize, kBindSuccess, kTrigger };
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30706>);
    const auto m = Scan(root, kKeys);
    tagSTGVelaAccountInfo info;
    if (!Decoded<&AProtocolAccountInfoRcv>([&] {
            CopyText(info.strAutoAccount, m[kAutoAccount]);
            CopyText(info.strName, m[kName]);
        }))
        return;
    ImageRelease release{info};
    // The stated size goes to the decoder as it is; the decoder decides what
    // it means.
    if (const char *image = Text(m[kImage], nullptr))
        G_base64Decode(image, Int(m[kImageSize], 0), &info.pImageData, &info.un32ImageSize);
    if (m[kBindSuccess] != nullptr) info.bBindSuccess = JsonInt(m[kBindSuccess]) != 0;
    if (m[kTrigger] != nullptr) info.eTrigger = JsonInt(m[kTrigger]);
    AProtocolAccountInfoRcv(&info);
}

// 30707: the logout.
template <>
void Decode<30707>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30707>);
    const auto m = Scan(root, kKeys);
    std::string account;
    if (Decoded<&AProtocolLogoutRcv>([&] { CopyText(account, m[1]); })) AProtocolLogoutRcv(Int(m[0], 0), account);
}

// 30708: the unbinding.
template <>
void Decode<30708>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30708>);
    const auto m = Scan(root, kKeys);
    std::string autoAccount, carAccount;
    // The car's account comes first.
    if (Decoded<&AProtocolUnBindRcv>([&] {
            CopyText(autoAccount, m[0]);
            CopyText(carAccount, m[1]);
        }))
        AProtocolUnBindRcv(carAccount, autoAccount);
}

// 30709: the registration.
template <>
void Decode<30709>(json_object *) { AProtocolRegisterRcv(); }

}  // namespace

// ==== search results and the map parser ====
namespace {

// The places of "Data", made right in the handler's by-value parameter: the
// handler owns its list, the dispatcher destroys it after the handler
// returns, and the callback gets a copy of its own. A further copy of a list
// that is discarded right away would buy nothing, and with 50 places (about
// 49 KB a list) three lists alive at once make the allocator give the heap
// back and take it again on every message.
//
// When memory runs out while a list or a text is made or copied the message
// is dropped whole (Decoded), before or instead of its callback: never
// delivered in part, nothing left allocated.
std::vector<tagSTPoiInfo> Places(json_object *data) {
    std::vector<tagSTPoiInfo> list;
    ParseSearchResult(data, list);
    return list;
}

// 30500 and 30501: the search kind is 0 for the first, 1 for the second.
template <int Kind>
void DecodeSearchResult(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30500 + Kind>);
    const auto m = Scan(root, kKeys);
    Decoded<&AProtocolSearchResultRcv, Kind>([&] { AProtocolSearchResultRcv(Int(m[0], 0), Places(m[1]), Kind); });
}
template <>
void Decode<30500>(json_object *root) {
    DecodeSearchResult<0>(root);
}
template <>
void Decode<30501>(json_object *root) {
    DecodeSearchResult<1>(root);
}

// 30502: the route search result.
template <>
void Decode<30502>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30502>);
    const auto m = Scan(root, kKeys);
    Decoded<&AProtocolRouteSearchResultRcv>(
        [&] { AProtocolRouteSearchResultRcv(Int(m[0], 0), Int(m[1], 99), Places(m[2])); });
}

// 30300: "Ret" and the record in one pass over the members.
struct CppMessage {
    int32_t ret = 0;
    tagSTCppInfo info;
};
template <auto M>
void StoreInInfo(CppMessage &msg, json_object *v) {
    Store(msg.info.*M, v);
}
template <auto M>
constexpr Put<CppMessage> InInfo{StoreInInfo<M>, PutField<M>.kind, PutField<M>.bytes};
// "Lon" and "Lat" are integers: json-c cuts a real number to its integer part.
constexpr Fields<CppMessage, 9> kCpp{
    contract::kMembers<30300>,
    {PutField<&CppMessage::ret>, InInfo<&tagSTCppInfo::f32Lon>, InInfo<&tagSTCppInfo::f32Lat>,
     InInfo<&tagSTCppInfo::szAddr>, InInfo<&tagSTCppInfo::szTel>, InInfo<&tagSTCppInfo::szName>,
     InInfo<&tagSTCppInfo::szProvince>, InInfo<&tagSTCppInfo::szCity>, InInfo<&tagSTCppInfo::szDistrict>}};

// 30300: the CPP information.
template <>
void Decode<30300>(json_object *root) {
    CppMessage msg;
    Fill(root, msg, kCpp);
    AProtocolCppInfoRcv(msg.ret, &msg.info);
}

// 30301: the zoom answer.
template <>
void Decode<30301>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30301>);
    const auto m = Scan(root, kKeys);
    AProtocolZoomMapResponse(Flag(m[0], 0), Flag(m[1], 0), Flag(m[2], 0));
}

// 30303: the overview switch.
template <>
void Decode<30303>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30303>);
    AProtocolOverViewSwitchRcv(Int(Scan(root, kKeys)[0], 0));
}

// 30305: the go-to-map answer.
template <>
void Decode<30305>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30305>);
    const auto m = Scan(root, kKeys);
    AProtocolGoToMapRcv(Int(m[1], -1), Flag(m[0], 0));
}

// 30306: a function switched on or off.
template <>
void Decode<30306>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30306>);
    const auto m = Scan(root, kKeys);
    AProtocolFuncOnOffResponse(Int(m[0], -1), Int(m[1], 5));
}

// 30307: the favorites.
template <>
void Decode<30307>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30307>);
    const auto m = Scan(root, kKeys);
    Decoded<&AProtocolFavoriteRcv>([&] { AProtocolFavoriteRcv(Int(m[0], 0), Int(m[1], -1), Places(m[2])); });
}

// 30308: the map scale status.
template <>
void Decode<30308>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30308>);
    AProtocolMapScaleStatusRcv(Int(Scan(root, kKeys)[0], -1));
}

// 30309: the current city name.
template <>
void Decode<30309>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30309>);
    const char *text = Text(Scan(root, kKeys)[0], "");
    Decoded<&AProtocolCurCityNameRcv>([&] { AProtocolCurCityNameRcv(std::string(text ? text : "")); });
}

}  // namespace

// ==== route guidance: the guide parser ====
namespace {
// ---- destinations and routes (30400-30403, 30406, 30411, 30413, 30414) ----

// 30400, 30402, 30403: one result, and no message without it.
template <>
void Decode<30400>(json_object *root) {
    if (json_object *ret = Required<30400>(root)) AProtocolDestSetResultResponse(static_cast<uint32_t>(JsonInt(ret)));
}

template <>
void Decode<30402>(json_object *root) {
    if (json_object *ret = Required<30402>(root)) AProtocolGoHomeRcv(JsonInt(ret));
}

template <>
void Decode<30403>(json_object *root) {
    if (json_object *ret = Required<30403>(root)) AProtocolGoOfficeRcv(JsonInt(ret));
}

// "MidWay", "TypeCode", "Dev" and "CoordType" are not read: those fields keep
// their defaults.
constexpr Fields<tagSTGPoiDestInfo, 9> kPoiInfo{
    contract::kMembers<30406>,
    {PutField<&tagSTGPoiDestInfo::Name>, PutField<&tagSTGPoiDestInfo::Lon>, PutField<&tagSTGPoiDestInfo::Lat>,
     PutField<&tagSTGPoiDestInfo::ShowLon>, PutField<&tagSTGPoiDestInfo::ShowLat>,
     PutField<&tagSTGPoiDestInfo::Policy>, PutField<&tagSTGPoiDestInfo::PoiId>, PutField<&tagSTGPoiDestInfo::Addr>,
     PutField<&tagSTGPoiDestInfo::PoiType>}};

// 30406: the destination information.
template <>
void Decode<30406>(json_object *root) {
    tagSTGPoiDestInfo rec;
    Fill(root, rec, kPoiInfo);
    AProtocolPoiInfoRcv(&rec);
}

// 30411: the home and office setting.
template <>
void Decode<30411>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30411>);
    AProtocolHomeCompanySettingRcv(Int(Scan(root, kKeys)[0], -1));
}

// 30413: the place label.
template <>
void Decode<30413>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30413>);
    AProtocolPoiLabelRcv(Int(Scan(root, kKeys)[0], -1));
}

// 30414: the route preference result.
template <>
void Decode<30414>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30414>);
    const auto m = Scan(root, kKeys);
    AProtocolRoutePreferSeRcv(Int(m[0], 0), Int(m[1], 0));
}

// ---- guidance information (30404, 30408-30410) -----------------------------

// 30404: the remaining distance and time.
template <>
void Decode<30404>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30404>);
    static_assert(kKeys[0] == std::string_view(catalogue::kIn<30404>.required), "the required member first");
    const auto m = Scan(root, kKeys);
    if (m[0] == nullptr) return;
    tagSTGuideInfo rec;  // empty strings: nothing to allocate
    if (m[1]) Store(rec.u32TotalArrivalTime, m[1]);
    if (m[2]) Store(rec.u32TotalRemainDis, m[2]);
    AProtocolGuidRemainResult(Flag(m[0], 0), &rec);
}

// 30408: the navigation status.
template <>
void Decode<30408>(json_object *root) {
    static constexpr Keys kKeys = KeysOf(contract::kMembers<30408>);
    const auto m = Scan(root, kKeys);
    // ENaviStatus_ has int as its fixed type: every int is a value of it.
    AProtocolNaviStatRcv(static_cast<ENaviStatus_>(Int(m[0], -1)), Int(m[1], 0));
}

// The keys, seven of them not spelled like their fields, are the contract's.
constexpr Fields<tagSTGuideInfo, 27> kTbt{contract::kMembers<30409>, {
    PutField<&tagSTGuideInfo::uType>,
    PutField<&tagSTGuideInfo::szCurRoadName>,
    PutField<&tagSTGuideInfo::szNextRoadName>,
    PutField<&tagSTGuideInfo::u32SapaDistance>,
    PutField<&tagSTGuideInfo::u32SapaType>,
    PutField<&tagSTGuideInfo::u32CameraDstance>,
    PutField<&tagSTGuideInfo::u32CameraType>,
    PutField<&tagSTGuideInfo::u32CameraSpeed>,
    PutField<&tagSTGuideInfo::u32CameraIndex>,
    PutField<&tagSTGuideInfo::u32TurnId>,
    PutField<&tagSTGuideInfo::u32TotalRemainDis>,
    PutField<&tagSTGuideInfo::u32TotalArrivalTime>,
    PutField<&tagSTGuideInfo::u32SegmentRemainDis>,
    PutField<&tagSTGuideInfo::u32SegmentArrivalTime>,
    PutField<&tagSTGuideInfo::u32CarDirection>,
    PutField<&tagSTGuideInfo::u32LimitedSpeed>,
    PutField<&tagSTGuideInfo::u32SegmentNum>,
    PutField<&tagSTGuideInfo::u32CurPointNum>,
    PutField<&tagSTGuideInfo::u32Roung_About_Num>,
    PutField<&tagSTGuideInfo::u32TotalAllDis>,
    PutField<&tagSTGuideInfo::u32TotalAllTime>,
    PutField<&tagSTGuideInfo::u32CarSpeed>,
    PutField<&tagSTGuideInfo::u32TrafficLightNum>,
    PutField<&tagSTGuideInfo::u32SapaNum>,
    PutField<&tagSTGuideInfo::szSapaName>,
    PutField<&tagSTGuideInfo::u32CurRoadType>,
    PutField<&tagSTGuideInfo::bArriveStatus>,
}};

// 30409: turn-by-turn guidance.
template <>
void Decode<30409>(json_object *root) {
    tagSTGuideInfo rec;
    if (Decoded<&AProtocolTBTNotify>([&] { Fill(root, rec, kTbt); })) AProtocolTBTNotify(&rec);
}

constexpr Fields<tagSTGLastMileInfo, 3> kLastMile{
    contract::kMembers<30410>,
    {PutField<&tagSTGLastMileInfo::strName>, PutField<&tagSTGLastMileInfo::Lon>, PutField<&tagSTGLastMileInfo::Lat>}};

// 30410: the last mile.
template <>
void Decode<30410>(json_object *root) {
    tagSTGLastMileInfo rec;
    Fill(root, rec, kLastMile);
    AProtocolLastMileInfoRcv(&rec);
}

// ---- parking payment (30412) -------------------------------------------------

// The record's list starts empty, so the buttons of "Button" become the list.
void StoreButtons(tagSTGPackPayInfo &rec, json_object *v) { ParseTextResult(v, rec.vecBtnTips); }
constexpr Put<tagSTGPackPayInfo> kButtons{StoreButtons, contract::Kind::List};

constexpr Fields<tagSTGPackPayInfo, 15> kParkPay{contract::kMembers<30412>, {
    PutField<&tagSTGPackPayInfo::eParkMode>,
    PutField<&tagSTGPackPayInfo::strParkName>,
    PutField<&tagSTGPackPayInfo::strTitle>,
    PutField<&tagSTGPackPayInfo::strContent>,
    kButtons,
    PutField<&tagSTGPackPayInfo::bIsPayByNoPasswd>,
    PutField<&tagSTGPackPayInfo::f32TotalFee>,
    PutField<&tagSTGPackPayInfo::f32UnPayFee>,
    PutField<&tagSTGPackPayInfo::Year>,
    PutField<&tagSTGPackPayInfo::Mon>,
    PutField<&tagSTGPackPayInfo::Day>,
    PutField<&tagSTGPackPayInfo::Hour>,
    PutField<&tagSTGPackPayInfo::Minute>,
    PutField<&tagSTGPackPayInfo::Second>,
    PutField<&tagSTGPackPayInfo::un32StayTime>,
}};

// 30412: the parking payment notice.
template <>
void Decode<30412>(json_object *root) {
    tagSTGPackPayInfo rec;
    if (Decoded<&AProtocolParkPayInfoRcv>([&] { Fill(root, rec, kParkPay); })) AProtocolParkPayInfoRcv(&rec);
}

// ---- routing ----------------------------------------------------------------

// One decoder per routed row of the catalogue, found by identifier.
using DecodeFn = void (*)(json_object *);
struct Route {
    int id;
    catalogue::Decoder decoder;
    DecodeFn decode;
};

template <std::size_t I>
constexpr Route RouteOf() {
    constexpr const catalogue::Inbound &row = catalogue::kRow<I>;
    if constexpr (row.decoder == catalogue::Decoder::HostOnly)
        return Route{0, row.decoder, nullptr};
    else
        return Route{row.id, row.decoder, &Decode<row.id>};
}

template <std::size_t... I>
constexpr std::array<Route, sizeof...(I)> AllRoutes(std::index_sequence<I...>) {
    return {RouteOf<I>()...};
}
constexpr auto kRoutes = AllRoutes(std::make_index_sequence<catalogue::kRowCount>{});

// A range parser's hundred, indexed by the identifier's last two digits.
using Hundred = std::array<DecodeFn, 100>;
constexpr Hundred HundredOf(catalogue::Decoder d) {
    Hundred h{};
    for (const Route &r : kRoutes)
        if (r.decoder == d) h[static_cast<std::size_t>(r.id % 100)] = r.decode;
    return h;
}

int Within(const Hundred &h, int id, json_object *root) {
    if (DecodeFn f = h[static_cast<std::size_t>(id % 100)]) f(root);
    return 1;
}

// 30300-30399; the identifiers without a row (30302, 30304, 30310 and up)
// are accepted and ignored.
int ParaseMap(int id, json_object *root) {
    static constexpr Hundred kMap = HundredOf(catalogue::Decoder::Map);
    return Within(kMap, id, root);
}

// 30400-30499; the identifiers without a row (30401, 30405, 30407, 30415 and
// up) do nothing.
int ParaseGuideInfo(int id, json_object *root) {
    static constexpr Hundred kGuide = HundredOf(catalogue::Decoder::Guide);
    return Within(kGuide, id, root);
}

// 30600-30699; 30601, 30602 and 30607-30699 carry no message.
int ParaseLocData(int id, json_object *root) {
    static constexpr Hundred kLocation = HundredOf(catalogue::Decoder::Location);
    return Within(kLocation, id, root);
}

// The rows the dispatcher decodes itself, by identifier, for a binary search.
template <std::size_t N>
constexpr std::size_t CountOwn(const std::array<Route, N> &all) {
    std::size_t n = 0;
    for (const Route &r : all) n += r.decoder == catalogue::Decoder::Dispatcher;
    return n;
}
constexpr std::array<Route, CountOwn(kRoutes)> OwnRoutes() {
    std::array<Route, CountOwn(kRoutes)> own{};
    std::size_t n = 0;
    for (const Route &r : kRoutes) {
        if (r.decoder != catalogue::Decoder::Dispatcher) continue;
        std::size_t i = n++;
        for (; i > 0 && own[i - 1].id > r.id; --i) own[i] = own[i - 1];
        own[i] = r;
    }
    return own;
}
constexpr auto kOwn = OwnRoutes();

// The messages that the dispatcher decodes itself; an identifier without a
// row is seen only by the debug hook.
void DecodeOwn(int id, json_object *root) {
    std::size_t lo = 0, hi = kOwn.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (kOwn[mid].id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < kOwn.size() && kOwn[lo].id == id) kOwn[lo].decode(root);
}

}  // namespace

int AProtocolParase(const char *text) {
    if (text == nullptr || text[0] == '\0') return 1;
    json_object *root = json_tokener_parse(text);
    if (root == nullptr) return 1;
    if (!json_object_is_type(root, json_type_object)) {
        json_object_put(root);
        return 1;
    }
    json_object *idv = FindId(root);
    if (idv == nullptr) {  // absent, or JSON null
        json_object_put(root);
        return 1;
    }
    // json-c's conversion on purpose: doubles truncate, "30900" scans.
    const int id = JsonInt(idv);
    switch (id / 100) {
        case 303: ParaseMap(id, root); break;
        case 304: ParaseGuideInfo(id, root); break;
        case 306: ParaseLocData(id, root); break;
        default: DecodeOwn(id, root); break;
    }
    if (AProtocolDebugCb hook = g_funcDebug.Load()) hook(text);
    json_object_put(root);
    return 1;
}

void AProtocolDebugCbReg(AProtocolDebugCb cb) { Register(g_funcDebug, cb); }
