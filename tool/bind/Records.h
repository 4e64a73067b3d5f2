// The field list of every record that crosses the library boundary, in the
// header's order and spelled as the header spells them. Each list serves both
// directions: printing what a callback received and filling a builder's input
// record from a JSON object. A misspelt field does not compile; the
// record_fields test compares these lists with the header's records.
#ifndef APROTOCOL_TOOL_RECORDS_H
#define APROTOCOL_TOOL_RECORDS_H

#include <type_traits>

#include "AProtocol.h"

namespace aptool {

// APTOOL_RECORD(T) { FIELD(a); FIELD(b); } defines VisitFields for T (and
// const T), calling v("a", r.a), v("b", r.b).
#define APTOOL_RECORD(T)                                                  \
    inline constexpr const char *RecordName(const T *) { return #T; }     \
    template <class R, class V>                                           \
    std::enable_if_t<std::is_same_v<std::remove_const_t<R>, T>> VisitFields(R &r, V &v)
#define FIELD(m) v(#m, r.m)
// A buffer with its byte count in another field.
#define FIELD_BYTES(p, n) v.Bytes(#p, r.p, #n, r.n)

// ---- vehicle and system state, positioning
APTOOL_RECORD(tagSTUDiskInfo) {
    FIELD(bReady); FIELD(n32DiskType); FIELD(szMountPath); FIELD(n32TotalSize); FIELD(n32FreeSize);
}
APTOOL_RECORD(tagSTGroyAngle) {
    FIELD(n32Valid); FIELD(f64YawAngle); FIELD(f64PitchAngle); FIELD(f64RollAngle);
}
APTOOL_RECORD(tagSTAutoVersion) {
    FIELD(szSoftVer); FIELD(szDataVer); FIELD(szChannel);
}
APTOOL_RECORD(tagSTGpsTime) {
    FIELD(n16Year); FIELD(u8Month); FIELD(u8Day); FIELD(u8Hour); FIELD(u8Minute); FIELD(u8Second);
}
APTOOL_RECORD(tagSTSatlliteData) {
    FIELD(n32Type); FIELD(n32Number); FIELD(n32CNo);
}
APTOOL_RECORD(tagSTSatlliteInfo) {
    FIELD(n32Cnt38db); FIELD(n32Cnt40db); FIELD(n32Total); FIELD(stData);
}
APTOOL_RECORD(tagSTDrInfo) {
    FIELD(f64GroyRoll); FIELD(f64GroyPitch); FIELD(f64GroyYaw);
    FIELD(f32AcceRoll); FIELD(f32AccePitch); FIELD(f32AcceYaw);
    FIELD(f64InstallYaw); FIELD(f64InstallPitch); FIELD(f64InstallRoll);
}

// ---- lifecycle, display area, accounts
APTOOL_RECORD(tagSTGResolution) {
    FIELD(n32Left); FIELD(n32Top); FIELD(n32Width); FIELD(n32Height);
}
APTOOL_RECORD(tagSTGBindAccountReq) {
    FIELD(strSerKey); FIELD(strCompany); FIELD(strUsrId); FIELD(strName); FIELD(strHeadAddr);
    FIELD(n16Year); FIELD(u8Month); FIELD(u8Day); FIELD(u8Hour); FIELD(u8Minute); FIELD(u8Second);
    FIELD(strPhoneNum); FIELD(strBindedAccountId);
}
APTOOL_RECORD(tagSTGUnregAccountReq) {
    FIELD(strSerKey); FIELD(strCompany); FIELD(strUsrId); FIELD(strPhoneNum);
}
APTOOL_RECORD(tagSTGCarAccountInfo) {
    FIELD(strSerKey); FIELD(strCompany); FIELD(strSourceToken); FIELD(strAutoAccount); FIELD(strCarAccount);
    FIELD(bIsLogin);
}
APTOOL_RECORD(tagSTGVelaAccountInfo) {
    FIELD_BYTES(pImageData, un32ImageSize);
    FIELD(strName); FIELD(strAutoAccount); FIELD(bBindSuccess); FIELD(eTrigger);
}

// ---- search, map, favorites
APTOOL_RECORD(tagSTKeyWordSearchInfo) {
    FIELD(f32Lon); FIELD(f32Lat); FIELD(n32ResultCnt); FIELD(szKeyWord); FIELD(szSearchCity);
}
APTOOL_RECORD(tagSTAroundSearchInfo) {
    FIELD(f32CarLon); FIELD(f32CarLat); FIELD(f32SearchCenterLon); FIELD(f32SearchCenterLat);
    FIELD(n32Range); FIELD(n32SortType); FIELD(n32ResultCnt); FIELD(szPoiName); FIELD(szSearchCity);
}
APTOOL_RECORD(tagSTRouteSearchInfo) {
    FIELD(n32SearchType); FIELD(f32Lon); FIELD(f32Lat); FIELD(u32Reserved); FIELD(n32ResultCnt);
}
APTOOL_RECORD(tagSTPoiInfo) {
    FIELD(f32Lon); FIELD(f32Lat); FIELD(f32ShowLon); FIELD(f32ShowLat); FIELD(szReserved);
    FIELD(szName); FIELD(szAddr); FIELD(szTel); FIELD(szReName); FIELD(strPoiId); FIELD(n32Dis);
}
APTOOL_RECORD(tagSTCppInfo) {
    FIELD(f32Lon); FIELD(f32Lat); FIELD(szName); FIELD(szAddr); FIELD(szTel); FIELD(szSpCode);
    FIELD(szProvince); FIELD(szCity); FIELD(szDistrict);
}

// ---- guidance
APTOOL_RECORD(tagSTGPoiDestInfo) {
    FIELD(Name); FIELD(Lon); FIELD(Lat); FIELD(IsEncrypt); FIELD(ShowLon); FIELD(ShowLat);
    FIELD(ShowIsEncrypt); FIELD(Policy); FIELD(MidWay); FIELD(PoiId); FIELD(Addr); FIELD(PoiType);
    FIELD(TypeCode); FIELD(CoordType);
}
APTOOL_RECORD(tagSTGuideInfo) {
    FIELD(uType); FIELD(szCurRoadName); FIELD(szNextRoadName); FIELD(u32SapaDistance); FIELD(u32SapaType);
    FIELD(u32CameraDstance); FIELD(u32CameraType); FIELD(u32CameraSpeed); FIELD(u32CameraIndex);
    FIELD(u32TurnId); FIELD(u32TotalRemainDis); FIELD(u32TotalArrivalTime); FIELD(u32SegmentRemainDis);
    FIELD(u32SegmentArrivalTime); FIELD(u32CarDirection); FIELD(u32LimitedSpeed); FIELD(u32SegmentNum);
    FIELD(u32CurPointNum); FIELD(u32Roung_About_Num); FIELD(u32TotalAllDis); FIELD(u32TotalAllTime);
    FIELD(u32CarSpeed); FIELD(u32TrafficLightNum); FIELD(u32SapaNum); FIELD(szSapaName);
    FIELD(u32CurRoadType); FIELD(bArriveStatus); FIELD(u32Reserved1); FIELD(u32Reserved2);
}
APTOOL_RECORD(tagSTGLastMileInfo) {
    FIELD(strName); FIELD(Lon); FIELD(Lat); FIELD(IsEncrypt);
}
APTOOL_RECORD(tagSTGBtnTips) {
    FIELD(eType); FIELD(strContent);
}
APTOOL_RECORD(tagSTGPackPayInfo) {
    FIELD(eParkMode); FIELD(strParkName); FIELD(strTitle); FIELD(strContent); FIELD(vecBtnTips);
    FIELD(bIsPayByNoPasswd); FIELD(f32TotalFee); FIELD(f32UnPayFee); FIELD(Year); FIELD(Mon); FIELD(Day);
    FIELD(Hour); FIELD(Minute); FIELD(Second); FIELD(un32StayTime);
}

// Every record above, for aprotocol list --records (which the record_fields
// test compares with the header). A record missing here stops the build
// where a callback or a builder first uses it (kListedRecord).
#define APTOOL_ALL_RECORDS                                                                              \
    tagSTUDiskInfo, tagSTGroyAngle, tagSTAutoVersion, tagSTGpsTime, tagSTSatlliteData, tagSTSatlliteInfo, \
        tagSTDrInfo, tagSTGResolution, tagSTGBindAccountReq, tagSTGUnregAccountReq, tagSTGCarAccountInfo, \
        tagSTGVelaAccountInfo, tagSTKeyWordSearchInfo, tagSTAroundSearchInfo, tagSTRouteSearchInfo,       \
        tagSTPoiInfo, tagSTCppInfo, tagSTGPoiDestInfo, tagSTGuideInfo, tagSTGLastMileInfo, tagSTGBtnTips,  \
        tagSTGPackPayInfo

template <class T, class... R>
inline constexpr bool kOneOf = (std::is_same_v<T, R> || ...);
// T is one of APTOOL_ALL_RECORDS.
template <class T>
inline constexpr bool kListedRecord = kOneOf<std::remove_const_t<T>, APTOOL_ALL_RECORDS>;

#undef FIELD_BYTES
#undef FIELD
#undef APTOOL_RECORD

}  // namespace aptool

#endif
