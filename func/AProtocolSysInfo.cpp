// Vehicle and system state reports, the application's requests for facts the
// head unit holds, and positioning data.
#include <cstring>

#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/FieldText.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

// ---- vehicle and system state reports -------------------------------------

char *AProtocolUUIDNotify(const char *uuid) {
    // This test must come first, because strnlen reads through the pointer.
    if (uuid == nullptr) return nullptr;
    // Counting stops at 65: a runaway text is refused without being walked.
    if (strnlen(uuid, 65) > 64) {
        // A text of exactly 64 bytes passes and one of 65 or more ends here. The log line tells
        // this refusal from the allocation failure below, since both return nullptr.
        Log(8)("Vela Snd UUID Failed : Length Beyond 64");
        return nullptr;
    }
    // With a text and matching values, NULL can only mean the block failed.
    char *msg = BuildTemplate(catalogue::kOut<40000>, {uuid});
    // A null uuid returns silently, so this line in the log means that a text of acceptable length
    // was given and still no message came back.
    if (msg == nullptr) Log(8)("Vela Snd UUID Failed : Memory Malloc");
    return msg;
}

char *AProtocolIllumiStatusNotify(int illumiStatus) {
    return BuildTemplate(catalogue::kOut<40001>, {illumiStatus});
}

// The parameter order differs from the order in the message, so the values are rearranged by hand.
// Alert is the only %d among three %f, and swapping it with percent would no longer match the
// template.
char *AProtocolOilStatusNotify(int alert, float percent, float dtg, float crusingDis) {
    // The text puts "Percent" before "Alert".
    return BuildTemplate(catalogue::kOut<40002>, {percent, alert, dtg, crusingDis});
}

// FunctionId is fixed at 0 and the caller chooses only the status: status 3 gives
// {"Id":40003,"FunctionId":0,"Status":3}.
char *AProtocolCarStatNotify(int status) { return BuildTemplate(catalogue::kOut<40003>, {0, status}); }

char *AProtocolUDiskInfoNotify(const tagSTUDiskInfo *info) {
    if (info == nullptr) return nullptr;
    // A named local keeps the FieldText object in scope until BuildTemplate has returned, so the
    // pointer from get() is not left dangling while the text is formatted.
    const FieldText path(info->szMountPath);
    // The order is that of the template: Ready, DiskType, MountPath, TotalSize, FreeSize. bReady
    // is cast so that it arrives as an int for its %d.
    return BuildTemplate(catalogue::kOut<40004>, {static_cast<int>(info->bReady), info->n32DiskType, path.get(),
                                                  info->n32TotalSize, info->n32FreeSize});
}

// An empty car number passes both checks, since its size is 0 and memchr over zero bytes finds
// nothing, and it goes out as an empty string.
char *AProtocolCarNumberNotify(const std::string &carNumber) {
    // size() counts bytes, not characters, so a number in a multi-byte encoding reaches the limit
    // with fewer characters. 63 bytes pass and 64 are refused.
    if (carNumber.size() > 63) return nullptr;
    // A NUL inside would cut the car number short in the text.
    if (std::memchr(carNumber.data(), '\0', carNumber.size()) != nullptr) return nullptr;
    // c_str() points into the caller's string, which the reference keeps usable for the length of
    // this call.
    return BuildTemplate(catalogue::kOut<40009>, {carNumber.c_str()});
}

char *AProtocolSysTimeNotify(int sysTime) { return BuildTemplate(catalogue::kOut<40100>, {sysTime}); }

char *AProtocolLanguageChange(int lang) { return BuildTemplate(catalogue::kOut<40105>, {lang}); }

char *AProtocolSpeedNotify(float speed, int timeStamp) {
    return BuildTemplate(catalogue::kOut<40106>, {speed, timeStamp});
}

char *AProtocolGroyAngleNotify(const tagSTGroyAngle *angle) {
    if (angle == nullptr) return nullptr;
    // n32Valid is only reported, not acted on: the three angles are sent whatever its value. They
    // follow the template as yaw, pitch, roll.
    return BuildTemplate(catalogue::kOut<40107>,
                         {angle->n32Valid, angle->f64YawAngle, angle->f64PitchAngle, angle->f64RollAngle});
}

char *AProtocolHardKeyPub(int keyId, int state) { return BuildTemplate(catalogue::kOut<40701>, {keyId, state}); }

// A query without values needs no template row of its own kind: the identifier is the whole
// content, so 40101 goes out as {"Id":40101}.
char *AProtocolFactoryResetReq(void) { return AProtocolSingleQuery(40101); }
char *AProtocolNaviRunStatusReq(void) { return AProtocolSingleQuery(40902); }

// ---- requests from the navigation application -----------------------------

namespace {
// Some slot names differ from the functions that use them; the callback type in each declaration
// shows which registration function and handler belong to it.
Slot<AProtocolUUIDReqResponseCb> g_cbUuidReqResponse;
Slot<AProtocolUDiskInfoReqResponseCb> g_cbUDiskInfoReqResponse;
Slot<AProtocolSysTimeRcvResponseCb> g_cbSysTimeReqResponse;
Slot<AProtocolNetworkSetResponseCb> g_cbNetWorkSettingResponse;
Slot<AProtocolAutoVersionRcvCb> g_cbAutoVersionRcv;
}  // namespace

// These registration functions return void, and their catalogue rows say Registration::Plain.
// Changing one to return int without changing its row makes the static_assert in the catalogue
// fail.
void AProtocolUUIDReqCbReg(AProtocolUUIDReqResponseCb cb) { Register(g_cbUuidReqResponse, cb); }
void AProtocolUDiskInfoReqCbReg(AProtocolUDiskInfoReqResponseCb cb) { Register(g_cbUDiskInfoReqResponse, cb); }
void AProtocolSysTimeReqResponseCbReg(AProtocolSysTimeRcvResponseCb cb) { Register(g_cbSysTimeReqResponse, cb); }
void AProtocolNetworkSetResponseCbReg(AProtocolNetworkSetResponseCb cb) { Register(g_cbNetWorkSettingResponse, cb); }
void AProtocolAutoVersionRcvReg(AProtocolAutoVersionRcvCb cb) { Register(g_cbAutoVersionRcv, cb); }

// The catalogue row of this handler has no log words, so there is nothing to build a line from;
// Rcv::Silent() and NoLog take the place of the words and the lambda used by the handlers that
// log.
void AProtocolUUIDReqResponse(void) { Deliver(g_cbUuidReqResponse.Load(), Rcv::Silent(), NoLog); }

int AProtocolUDiskInfoReqResponse(void) {
    // Deliver's result becomes a status for the caller: true gives 0, false gives 2. The other
    // handlers in this part discard that result.
    return Deliver(g_cbUDiskInfoReqResponse.Load(), Rcv::Silent(), NoLog) ? 0 : 2;
}

// Words is keyed by the handler's own address, which ties the log line to the catalogue row
// holding "NaviReqSysTime"; renaming the handler therefore means changing the row as well.
void AProtocolSysTimeRcvResponse(void) {
    using W = Words<&AProtocolSysTimeRcvResponse>;
    static constexpr auto kOk = Line<W>(" Ok");
    Deliver(g_cbSysTimeReqResponse.Load(), Rcv::Of<W>(), [] { Log(1)(kOk.text); });
}

void AProtocolNetworkSetResponse(int open) {
    using W = Words<&AProtocolNetworkSetResponse>;
    static constexpr auto kOk = Line<W>(" Ok");
    // The callback receives open, but the log line does not show it, so the log alone cannot tell
    // an opening request from any other value.
    Deliver(g_cbNetWorkSettingResponse.Load(), Rcv::Of<W>(), [] { Log(1)(kOk.text); }, open);
}

void AProtocolAutoVersionRcv(const tagSTAutoVersion *version) {
    using W = Words<&AProtocolAutoVersionRcv>;
    static constexpr auto kOk = Line<W>(" Ok : soft(%s),data(%s),channel(%s)");
    // The callback is loaded once and kept, so the refusal below and the delivery after it act on
    // the same callback even if another is registered in between.
    const auto cb = g_cbAutoVersionRcv.Load();
    // A null record must end the call here, because the logging lambda reads through version
    // without testing it. The handlers for positioning data differ: they pass a null record on to
    // the callback.
    if (RefuseNullRecord(version, cb != nullptr, kInfoIsNull<W>.text)) return;
    Deliver(
        cb, Rcv::Of<W>(),
        [&] {
            // The three FieldText objects are named so that they outlive the Log call that uses
            // their pointers.
            const FieldText soft(version->szSoftVer);
            const FieldText data(version->szDataVer);
            const FieldText channel(version->szChannel);
            Log(8)(kOk.text, soft.get(), data.get(), channel.get());
        },
        version);
}

// ---- positioning data -----------------------------------------------------

char *AProtocolNmeaReq(int open) { return BuildTemplate(catalogue::kOut<40600>, {open}); }
// The value of open is neither checked nor normalised; it goes into the message as given, so 1
// yields {"Id":40602,"Open":1}.
char *AProtocolSatlliteInfoReq(int open) { return BuildTemplate(catalogue::kOut<40602>, {open}); }
char *AProtocolDrInfoReq(int open) { return BuildTemplate(catalogue::kOut<40603>, {open}); }
char *AProtocolGpsTimeReq(void) { return AProtocolSingleQuery(40104); }
char *AProtocolGpsValidTimeReq(void) { return AProtocolSingleQuery(40604); }
char *AProtocolSpeedReq(void) { return AProtocolSingleQuery(40605); }

namespace {
// These slots serve the positioning handlers below. The slot for NMEA text and the one for
// satellites are spelled differently from their handlers, so follow the callback type when looking
// for a pair.
Slot<AProtocolGPSTimeRcvCb> g_cbGpsTimeSyncRcv;
Slot<AProtocolNemaRcvCb> g_cbNmeaDtaRcv;
Slot<AProtocolSatlliteInfoRcvCb> g_cbSatilliteRcv;
Slot<AProtocolDrInfoRcvCb> g_cbDrInfoRcv;
Slot<AProtocolGpsValidTimeRcvCb> g_cbGpsValidTimeRcv;
Slot<AProtocolSpeedRcvCb> g_cbSpeedRcv;
}  // namespace

void AProtocolGPSTimeRcvCbReg(AProtocolGPSTimeRcvCb cb) { Register(g_cbGpsTimeSyncRcv, cb); }
void AProtocolNemaRcvReg(AProtocolNemaRcvCb cb) { Register(g_cbNmeaDtaRcv, cb); }
void AProtocolSatlliteInfoRcvReg(AProtocolSatlliteInfoRcvCb cb) { Register(g_cbSatilliteRcv, cb); }
void AProtocolDrInfoRcvReg(AProtocolDrInfoRcvCb cb) { Register(g_cbDrInfoRcv, cb); }
void AProtocolGPsValidTimeRcvReg(AProtocolGpsValidTimeRcvCb cb) { Register(g_cbGpsValidTimeRcv, cb); }
void AProtocolSpeedRcvReg(AProtocolSpeedRcvCb cb) { Register(g_cbSpeedRcv, cb); }

// The callback is given both valid and time, and time may be null; a callback has to test the
// pointer before reading the date.
void AProtocolGPSTimeRcv(int valid, const tagSTGpsTime *time) {
    using W = Words<&AProtocolGPSTimeRcv>;
    static constexpr auto kValid = Line<W>(" Ok : Valid(%d)");
    static constexpr auto kOk = Line<W>(" Ok : Valid(%d), (%d-%d-%d-%d-%d-%d)");
    Deliver(
        g_cbGpsTimeSyncRcv.Load(), Rcv::Of<W>(),
        [&] {
            // The return leaves only the lambda, not the handler, so the shorter log line does not
            // stop the delivery.
            if (time == nullptr) {
                Log(2)(kValid.text, valid);
                return;
            }
            // The fields are printed without padding: 5 June 2024, 07:08:09 appears as
            // (2024-6-5-7-8-9).
            Log(2)(kOk.text, valid, static_cast<int>(time->n16Year),
                   static_cast<int>(time->u8Month), static_cast<int>(time->u8Day), static_cast<int>(time->u8Hour),
                   static_cast<int>(time->u8Minute), static_cast<int>(time->u8Second));
        },
        valid, time);
}

void AProtocolNemaRcv(int ret, const char *nmea) {
    using W = Words<&AProtocolNemaRcv>;
    static constexpr auto kText = Line<W>(" Ok : (%s)");
    static constexpr auto kRet = Line<W>(" Ok : (%d)");
    Deliver(
        g_cbNmeaDtaRcv.Load(), Rcv::Of<W>(),
        [&] {
            // The log shows one of the two values, the text when there is one and otherwise ret,
            // while the callback gets both. A ret that comes with a text therefore leaves no trace
            // in the log.
            if (nmea != nullptr)
                Log(8)(kText.text, nmea);
            else
                Log(8)(kRet.text, ret);
        },
        ret, nmea);
}

void AProtocolSatlliteInfoRcv(int ret, const tagSTSatlliteInfo *info) {
    using W = Words<&AProtocolSatlliteInfoRcv>;
    static constexpr auto kRet = Line<W>(" Ok : Ret(%d)");
    static constexpr auto kOk = Line<W>(" Ok : Ret(%d),Total(%d),38db(%d),40db(%d)");
    Deliver(
        g_cbSatilliteRcv.Load(), Rcv::Of<W>(),
        [&] {
            // Without a record only ret can be logged; this test also protects the loop over
            // stData below. The null pointer still goes to the callback.
            if (info == nullptr) {
                Log(2)(kRet.text, ret);
                return;
            }
            Log(2)(kOk.text, ret, info->n32Total,
                   info->n32Cnt38db, info->n32Cnt40db);
            // Every entry, the zero ones beyond n32Total too.
            for (const tagSTSatlliteData &s : info->stData)
                Log(2)("Type(%d),Num(%d),SNR(%d)", s.n32Type, s.n32Number, s.n32CNo);
        },
        ret, info);
}

void AProtocolDrInfoRcv(int ret, const tagSTDrInfo *info) {
    using W = Words<&AProtocolDrInfoRcv>;
    static constexpr auto kRet = Line<W>(" Ok : Ret(%d)");
    // The axis letters do not stand for the same field in each triple: AceX, AceY, AceZ print
    // pitch, yaw, roll, while AngleX, AngleY, AngleZ print pitch, roll, yaw. Keep the arguments in
    // this order when changing the format.
    static constexpr auto kOk = Line<W>(
        " Ok : Ret(%d),GroyP(%f),GroyR(%f),GroyY(%f),AceX(%f),AceY(%f),AceZ(%f),AngleX(%f),AngleY(%f),AngleZ(%f)");
    Deliver(
        g_cbDrInfoRcv.Load(), Rcv::Of<W>(),
        [&] {
            // As in the satellite handler, a null record shortens the log line but is still handed
            // to the callback together with ret.
            if (info == nullptr) {
                Log(2)(kRet.text, ret);
                return;
            }
            // Pitch before roll in every triple, unlike the record's order.
            Log(2)(kOk.text, ret, info->f64GroyPitch, info->f64GroyRoll, info->f64GroyYaw,
                   static_cast<double>(info->f32AccePitch), static_cast<double>(info->f32AcceYaw),
                   static_cast<double>(info->f32AcceRoll), info->f64InstallPitch, info->f64InstallRoll,
                   info->f64InstallYaw);
        },
        ret, info);
}

void AProtocolGpsValidTimeRcv(int time) {
    using W = Words<&AProtocolGpsValidTimeRcv>;
    static constexpr auto kOk = Line<W>(" Ok : (%d)");
    Deliver(g_cbGpsValidTimeRcv.Load(), Rcv::Of<W>(), [&] { Log(8)(kOk.text, time); }, time);
}

void AProtocolSpeedRcv(float speed) {
    using W = Words<&AProtocolSpeedRcv>;
    static constexpr auto kOk = Line<W>(" Ok : %f");
    // %f takes a double, hence the cast for the log; the callback gets the float unchanged. A
    // speed of 12.5 is logged as 12.500000.
    Deliver(g_cbSpeedRcv.Load(), Rcv::Of<W>(), [&] { Log(8)(kOk.text, static_cast<double>(speed)); }, speed);
}
