// What every inbound message is read from: each member its decoder reads,
// the kind of field the value lands in, and where it lands in what the
// callback receives. The decoders take their keys from these tables and
// check their fields against them when they compile, so a key is written
// once; the tool derives the message contract (the JSON Schema, the lint
// rules, the documentation of the members) from the same tables.
//
// Only constants: nothing here is compiled into the library but the keys
// the decoders' own tables are built from.
#ifndef APROTOCOL_CONTRACT_H
#define APROTOCOL_CONTRACT_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "AProtocol.h"
#include "common/Catalogue.h"

namespace aprot::contract {

// How json-c's value becomes the field's.
enum class Kind : unsigned char {
    Int,     // an int: json-c's int, unchanged from -2147483648 to 2147483647
    UInt,    // a uint32_t read through json-c's int: 0 to 2147483647 arrive
             // unchanged, a negative keeps its bit pattern
    Int16,   // the low 16 bits of json-c's int
    UInt8,   // the low 8 bits of json-c's int
    Flag,    // json-c's int compared with 0: 0 or 1, or a boolean
    Real32,  // json-c's double narrowed to a float
    Real64,  // json-c's double
    Text,    // the member's text (a non-string's JSON text), whole
    Chars,   // the member's text cut to a char array: at most bytes - 1 bytes
    List,    // an array of objects, each read by the list's element members
};

// Where a char array's text ends besides its capacity.
enum class Cut : unsigned char { Bytes, FirstLine };
// What a list does with an element that is not an object.
enum class NonObject : unsigned char { Skipped, ZeroEntry };

struct Member {
    std::string_view key;
    Kind kind;
    // Where the value lands among the callback's values ("time.u8Month");
    // in a list's element, the element's field. Empty for a member that is
    // read but not delivered as such (an image's stated size).
    std::string_view value;
    unsigned bytes = 0;  // Chars: the array's size
    Cut cut = Cut::Bytes;
    const Member *elements = nullptr;  // List: the members of one element
    std::size_t elementCount = 0;
    unsigned limit = 0;  // List: the entries kept, 0 for all
    NonObject nonObject = NonObject::Skipped;
    // The key of a member that must read as 0 for this one to be read at
    // all; empty when it is always read.
    std::string_view onlyWhenZero{};
};

constexpr Member In(std::string_view key, Kind kind, std::string_view value) { return Member{key, kind, value}; }
constexpr Member InChars(std::string_view key, std::size_t bytes, std::string_view value, Cut cut = Cut::Bytes) {
    return Member{key, Kind::Chars, value, static_cast<unsigned>(bytes), cut};
}
// A member read only when `gate` reads as 0 ("Ret": a result).
constexpr Member WhenZero(std::string_view gate, Member m) {
    m.onlyWhenZero = gate;
    return m;
}
template <std::size_t N>
constexpr Member InList(std::string_view key, const std::array<Member, N> &elements, std::string_view value,
                        unsigned limit = 0, NonObject nonObject = NonObject::Skipped) {
    return Member{key, Kind::List, value, 0, Cut::Bytes, elements.data(), N, limit, nonObject};
}

// The elements of the lists.
inline constexpr std::array<Member, 7> kPlace{{
    In("Lon", Kind::Real32, "f32Lon"),
    In("Lat", Kind::Real32, "f32Lat"),
    In("Distance", Kind::Int, "n32Dis"),
    InChars("PoiName", sizeof tagSTPoiInfo::szName, "szName"),
    InChars("PoiId", sizeof tagSTPoiInfo::strPoiId, "strPoiId"),
    InChars("PoiAddr", sizeof tagSTPoiInfo::szAddr, "szAddr"),
    InChars("PoiTel", sizeof tagSTPoiInfo::szTel, "szTel"),
}};
inline constexpr std::array<Member, 3> kSatellite{{
    In("Type", Kind::Int, "n32Type"),
    In("Number", Kind::Int, "n32Number"),
    In("CNo", Kind::Int, "n32CNo"),
}};
inline constexpr std::array<Member, 2> kButton{{
    In("BtnType", Kind::Int, "eType"),
    In("Text", Kind::Text, "strContent"),
}};

// The members of inbound message Id, in the order a sender writes them.
// A message of its identifier alone has none.
template <int Id>
struct Message {
    static constexpr std::array<Member, 0> kMembers{};
};

template <>
struct Message<30100> {
    static constexpr std::array<Member, 7> kMembers{{
        In("GpsValid", Kind::Flag, "valid"),
        In("Year", Kind::Int16, "time.n16Year"),
        In("Month", Kind::UInt8, "time.u8Month"),
        In("Day", Kind::UInt8, "time.u8Day"),
        In("Hour", Kind::UInt8, "time.u8Hour"),
        In("Minute", Kind::UInt8, "time.u8Minute"),
        In("Second", Kind::UInt8, "time.u8Second"),
    }};
};
template <>
struct Message<30201> {
    static constexpr std::array<Member, 1> kMembers{{In("SoundText", Kind::Text, "text")}};
};
template <>
struct Message<30202> {
    static constexpr std::array<Member, 1> kMembers{{In("MuteState", Kind::Int, "muteState")}};
};
template <>
struct Message<30204> {
    static constexpr std::array<Member, 2> kMembers{{
        In("CurLevel", Kind::Int, "curLevel"),
        In("TotalLevel", Kind::Int, "totalLevel"),
    }};
};
// "Lon" and "Lat" are integers despite their fields' prefix.
template <>
struct Message<30300> {
    static constexpr std::array<Member, 9> kMembers{{
        In("Ret", Kind::Int, "ret"),
        In("Lon", Kind::Int, "info.f32Lon"),
        In("Lat", Kind::Int, "info.f32Lat"),
        InChars("Addr", sizeof tagSTCppInfo::szAddr, "info.szAddr"),
        InChars("Tel", sizeof tagSTCppInfo::szTel, "info.szTel"),
        InChars("PoiName", sizeof tagSTCppInfo::szName, "info.szName"),
        InChars("Province", sizeof tagSTCppInfo::szProvince, "info.szProvince"),
        InChars("City", sizeof tagSTCppInfo::szCity, "info.szCity"),
        InChars("District", sizeof tagSTCppInfo::szDistrict, "info.szDistrict"),
    }};
};
template <>
struct Message<30301> {
    static constexpr std::array<Member, 3> kMembers{{
        In("Zoom", Kind::Flag, "zoom"),
        In("Ret", Kind::Flag, "ret"),
        In("Scale", Kind::Flag, "scale"),
    }};
};
template <>
struct Message<30303> {
    static constexpr std::array<Member, 1> kMembers{{In("Ret", Kind::Int, "ret")}};
};
template <>
struct Message<30305> {
    static constexpr std::array<Member, 2> kMembers{{
        In("Ret", Kind::Flag, "result"),
        In("FunctionId", Kind::Int, "functionId"),
    }};
};
template <>
struct Message<30306> {
    static constexpr std::array<Member, 2> kMembers{{
        In("FunctionId", Kind::Int, "functionId"),
        In("Ret", Kind::Int, "ret"),
    }};
};
template <>
struct Message<30307> {
    static constexpr std::array<Member, 3> kMembers{{
        In("Ret", Kind::Int, "ret"),
        In("FunctionId", Kind::Int, "favType"),
        InList("Data", kPlace, "list"),
    }};
};
template <>
struct Message<30308> {
    static constexpr std::array<Member, 1> kMembers{{In("ScaleStatus", Kind::Int, "scale")}};
};
template <>
struct Message<30309> {
    static constexpr std::array<Member, 1> kMembers{{In("CurCityName", Kind::Text, "name")}};
};
// The code passes through a uint32_t to a callback of an int: any int.
template <>
struct Message<30400> {
    static constexpr std::array<Member, 1> kMembers{{In("Ret", Kind::Int, "code")}};
};
template <>
struct Message<30402> {
    static constexpr std::array<Member, 1> kMembers{{In("Ret", Kind::Int, "ret")}};
};
template <>
struct Message<30403> {
    static constexpr std::array<Member, 1> kMembers{{In("Ret", Kind::Int, "ret")}};
};
template <>
struct Message<30404> {
    static constexpr std::array<Member, 3> kMembers{{
        In("Ret", Kind::Flag, "flag"),
        In("RemainTime", Kind::UInt, "info.u32TotalArrivalTime"),
        In("RemainDis", Kind::UInt, "info.u32TotalRemainDis"),
    }};
};
// "MidWay", "TypeCode", "Dev" and "CoordType" are not read.
template <>
struct Message<30406> {
    static constexpr std::array<Member, 9> kMembers{{
        InChars("PoiName", sizeof tagSTGPoiDestInfo::Name, "info.Name"),
        In("Lon", Kind::Real32, "info.Lon"),
        In("Lat", Kind::Real32, "info.Lat"),
        In("ShowLon", Kind::Real32, "info.ShowLon"),
        In("ShowLat", Kind::Real32, "info.ShowLat"),
        In("RoutingPolicy", Kind::Int, "info.Policy"),
        InChars("PoiId", sizeof tagSTGPoiDestInfo::PoiId, "info.PoiId"),
        InChars("PoiAddr", sizeof tagSTGPoiDestInfo::Addr, "info.Addr"),
        In("PoiType", Kind::Int, "info.PoiType"),
    }};
};
template <>
struct Message<30408> {
    static constexpr std::array<Member, 2> kMembers{{
        In("NaviInfoMessage", Kind::Int, "status"),
        In("NaviInfo", Kind::Int, "second"),
    }};
};
// Seven keys are not spelled like their fields.
template <>
struct Message<30409> {
    static constexpr std::array<Member, 27> kMembers{{
        In("Type", Kind::UInt, "info.uType"),
        In("CurRoadName", Kind::Text, "info.szCurRoadName"),
        In("NextRoadName", Kind::Text, "info.szNextRoadName"),
        In("u32SapaDistance", Kind::UInt, "info.u32SapaDistance"),
        In("u32SapaType", Kind::UInt, "info.u32SapaType"),
        In("u32CameraDstance", Kind::UInt, "info.u32CameraDstance"),
        In("u32CameraType", Kind::UInt, "info.u32CameraType"),
        In("u32CameraSpeed", Kind::UInt, "info.u32CameraSpeed"),
        In("u32CameraIndex", Kind::UInt, "info.u32CameraIndex"),
        In("TurnId", Kind::UInt, "info.u32TurnId"),
        In("u32TotalRemainDis", Kind::UInt, "info.u32TotalRemainDis"),
        In("u32TotalArrivalTime", Kind::UInt, "info.u32TotalArrivalTime"),
        In("NextDis", Kind::UInt, "info.u32SegmentRemainDis"),
        In("u32SegmentArrivalTime", Kind::UInt, "info.u32SegmentArrivalTime"),
        In("u32CarDirection", Kind::UInt, "info.u32CarDirection"),
        In("u32LimitedSpeed", Kind::UInt, "info.u32LimitedSpeed"),
        In("u32SegmentNum", Kind::UInt, "info.u32SegmentNum"),
        In("u32CurPointNum", Kind::UInt, "info.u32CurPointNum"),
        In("RoundaboutId", Kind::UInt, "info.u32Roung_About_Num"),
        In("u32TotalAllDis", Kind::UInt, "info.u32TotalAllDis"),
        In("u32TotalAllTime", Kind::UInt, "info.u32TotalAllTime"),
        In("u32CarSpeed", Kind::UInt, "info.u32CarSpeed"),
        In("u32TrafficLightNum", Kind::UInt, "info.u32TrafficLightNum"),
        In("u32SapaNum", Kind::UInt, "info.u32SapaNum"),
        In("srSapaName", Kind::Text, "info.szSapaName"),
        In("u32CurRoadType", Kind::UInt, "info.u32CurRoadType"),
        In("bArriveStatus", Kind::Flag, "info.bArriveStatus"),
    }};
};
template <>
struct Message<30410> {
    static constexpr std::array<Member, 3> kMembers{{
        InChars("DestName", sizeof tagSTGLastMileInfo::strName, "info.strName"),
        In("Lon", Kind::Real32, "info.Lon"),
        In("Lat", Kind::Real32, "info.Lat"),
    }};
};
template <>
struct Message<30411> {
    static constexpr std::array<Member, 1> kMembers{{In("Setting", Kind::Int, "setting")}};
};
template <>
struct Message<30412> {
    static constexpr std::array<Member, 15> kMembers{{
        In("Scene", Kind::Int, "info.eParkMode"),
        In("ParkName", Kind::Text, "info.strParkName"),
        In("Title", Kind::Text, "info.strTitle"),
        In("Content", Kind::Text, "info.strContent"),
        InList("Button", kButton, "info.vecBtnTips"),
        In("PayStatus", Kind::Flag, "info.bIsPayByNoPasswd"),
        In("TotalFee", Kind::Real32, "info.f32TotalFee"),
        In("UnPayFee", Kind::Real32, "info.f32UnPayFee"),
        In("Year", Kind::Int16, "info.Year"),
        In("Month", Kind::UInt8, "info.Mon"),
        In("Day", Kind::UInt8, "info.Day"),
        In("Hour", Kind::UInt8, "info.Hour"),
        In("Minute", Kind::UInt8, "info.Minute"),
        In("Second", Kind::UInt8, "info.Second"),
        In("StayTime", Kind::UInt, "info.un32StayTime"),
    }};
};
template <>
struct Message<30413> {
    static constexpr std::array<Member, 1> kMembers{{In("PoiLabel", Kind::Int, "label")}};
};
template <>
struct Message<30414> {
    static constexpr std::array<Member, 2> kMembers{{
        In("Ret", Kind::Int, "ret"),
        In("Err", Kind::Int, "err"),
    }};
};
// The keyword and the around search read the same members.
template <>
struct Message<30500> {
    static constexpr std::array<Member, 2> kMembers{{
        In("Ret", Kind::Int, "ret"),
        InList("Data", kPlace, "list"),
    }};
};
template <>
struct Message<30501> : Message<30500> {};
template <>
struct Message<30502> {
    static constexpr std::array<Member, 3> kMembers{{
        In("Ret", Kind::Int, "ret"),
        In("SearchType", Kind::Int, "searchType"),
        InList("Data", kPlace, "list"),
    }};
};
// The text only with a result of 0.
template <>
struct Message<30600> {
    static constexpr std::array<Member, 2> kMembers{{
        In("Ret", Kind::Int, "ret"),
        WhenZero("Ret", In("NmeaData", Kind::Text, "nmea")),
    }};
};
// The counts and the list only with a result of 0; a "Data" element that is
// not an object keeps its place as a zero entry.
template <>
struct Message<30603> {
    static constexpr std::array<Member, 4> kMembers{{
        In("Ret", Kind::Int, "ret"),
        WhenZero("Ret", In("38dbCnt", Kind::Int, "info.n32Cnt38db")),
        WhenZero("Ret", In("40dbCnt", Kind::Int, "info.n32Cnt40db")),
        WhenZero("Ret", InList("Data", kSatellite, "info.stData",
                               static_cast<unsigned>(sizeof tagSTSatlliteInfo::stData / sizeof(tagSTSatlliteData)),
                               NonObject::ZeroEntry)),
    }};
};
// The values only with a result of 0.
template <>
struct Message<30604> {
    static constexpr std::array<Member, 10> kMembers{{
        In("Ret", Kind::Int, "ret"),
        WhenZero("Ret", In("GroyRoll", Kind::Real64, "info.f64GroyRoll")),
        WhenZero("Ret", In("GroyPitch", Kind::Real64, "info.f64GroyPitch")),
        WhenZero("Ret", In("GroyYaw", Kind::Real64, "info.f64GroyYaw")),
        WhenZero("Ret", In("AcceRoll", Kind::Real32, "info.f32AcceRoll")),
        WhenZero("Ret", In("AccePitch", Kind::Real32, "info.f32AccePitch")),
        WhenZero("Ret", In("AcceYaw", Kind::Real32, "info.f32AcceYaw")),
        WhenZero("Ret", In("InstallRoll", Kind::Real64, "info.f64InstallRoll")),
        WhenZero("Ret", In("InstallPitch", Kind::Real64, "info.f64InstallPitch")),
        WhenZero("Ret", In("InstallYaw", Kind::Real64, "info.f64InstallYaw")),
    }};
};
template <>
struct Message<30605> {
    static constexpr std::array<Member, 1> kMembers{{In("Time", Kind::Int, "time")}};
};
template <>
struct Message<30606> {
    static constexpr std::array<Member, 1> kMembers{{In("Speed", Kind::Real32, "speed")}};
};
template <>
struct Message<30700> {
    static constexpr std::array<Member, 2> kMembers{{
        In("Status", Kind::Int, "status"),
        In("Ret", Kind::Int, "ret"),
    }};
};
template <>
struct Message<30701> {
    static constexpr std::array<Member, 1> kMembers{{In("ForeGroundReq", Kind::Int, "request")}};
};
template <>
struct Message<30702> {
    static constexpr std::array<Member, 1> kMembers{{In("WifiOpenReq", Kind::Flag, "open")}};
};
// The application writes the area's keys in lower case ("Left" is not read).
template <>
struct Message<30703> {
    static constexpr std::array<Member, 5> kMembers{{
        In("Ret", Kind::Flag, "ret"),
        In("left", Kind::Int, "resolution.n32Left"),
        In("top", Kind::Int, "resolution.n32Top"),
        In("width", Kind::Int, "resolution.n32Width"),
        In("height", Kind::Int, "resolution.n32Height"),
    }};
};
template <>
struct Message<30705> {
    static constexpr std::array<Member, 1> kMembers{{In("Ret", Kind::Flag, "ret")}};
};
// The image is base64; its stated size goes to the host's decoder.
template <>
struct Message<30706> {
    static constexpr std::array<Member, 6> kMembers{{
        In("AutoAccount", Kind::Text, "info.strAutoAccount"),
        In("Name", Kind::Text, "info.strName"),
        In("Image", Kind::Text, "info.pImageData"),
        In("ImageSize", Kind::Int, ""),
        In("BindSuccess", Kind::Flag, "info.bBindSuccess"),
        In("Trigger", Kind::Int, "info.eTrigger"),
    }};
};
template <>
struct Message<30707> {
    static constexpr std::array<Member, 2> kMembers{{
        In("Ret", Kind::Int, "status"),
        In("Account", Kind::Text, "account"),
    }};
};
template <>
struct Message<30708> {
    static constexpr std::array<Member, 2> kMembers{{
        In("AutoAccount", Kind::Text, "autoAccount"),
        In("CarAccount", Kind::Text, "carAccount"),
    }};
};
template <>
struct Message<30900> {
    static constexpr std::array<Member, 1> kMembers{{In("HeartBeat", Kind::Int, "heartBeat")}};
};
template <>
struct Message<30904> {
    static constexpr std::array<Member, 2> kMembers{{
        In("OpeType", Kind::Int, "type"),
        In("Ret", Kind::Int, "ret"),
    }};
};
// Only the data version ends at its first line.
template <>
struct Message<31002> {
    static constexpr std::array<Member, 3> kMembers{{
        InChars("Channel", sizeof tagSTAutoVersion::szChannel, "version.szChannel"),
        InChars("SoftVer", sizeof tagSTAutoVersion::szSoftVer, "version.szSoftVer"),
        InChars("DataVer", sizeof tagSTAutoVersion::szDataVer, "version.szDataVer", Cut::FirstLine),
    }};
};

template <int Id>
inline constexpr const auto &kMembers = Message<Id>::kMembers;

// Members From .. From + Count of a table, for a decoder that reads them in
// two parts.
template <std::size_t From, std::size_t Count, std::size_t N>
constexpr std::array<Member, Count> Part(const std::array<Member, N> &all) {
    static_assert(From + Count <= N, "a part of the table");
    std::array<Member, Count> part{};
    for (std::size_t i = 0; i < Count; ++i) part[i] = all[From + i];
    return part;
}

// The index of `key` in a table, or N.
template <std::size_t N>
constexpr std::size_t IndexOf(const std::array<Member, N> &all, std::string_view key) {
    std::size_t i = 0;
    while (i < N && all[i].key != key) ++i;
    return i;
}

// A message's members as the tool walks them, every decoded row's.
struct Table {
    int id;
    const Member *members;
    std::size_t count;
};

namespace detail {
template <std::size_t I>
constexpr Table TableOf() {
    constexpr const catalogue::Inbound &row = catalogue::kRow<I>;
    if constexpr (row.decoder == catalogue::Decoder::HostOnly) {
        return Table{0, nullptr, 0};
    } else {
        constexpr const auto &m = kMembers<row.id>;
        // the member a row requires is one its decoder reads
        if constexpr (row.required != nullptr)
            static_assert(IndexOf(m, std::string_view(row.required)) < m.size(),
                          "a required member missing from the message's members");
        return Table{row.id, m.data(), m.size()};
    }
}
template <std::size_t... I>
constexpr std::array<Table, sizeof...(I)> AllTables(std::index_sequence<I...>) {
    return {TableOf<I>()...};
}
}  // namespace detail

// One entry per inbound row in catalogue order; the host-only rows have
// identifier 0 and no members.
inline constexpr std::array<Table, catalogue::kRowCount> kTables =
    detail::AllTables(std::make_index_sequence<catalogue::kRowCount>{});

}  // namespace aprot::contract

#endif
