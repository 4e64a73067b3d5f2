// Foreground and display control, account binding, and the add-favorite
// result.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/JsonBuilder.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

namespace {
// Callbacks for the display and account messages. The CbReg functions fill the slots, and the
// receive functions load them when a message arrives. The slot for the favorite result stands
// further down, next to its functions.
Slot<AProtocolResolutionChangeRcvCb> g_cbResolutionChangeRcv;
Slot<AProtocolNaviQueryAccountRcvCb> g_cbNaviQueryAccountRcv;
Slot<AProtocolUnregRcvCb> g_cbUnregRcv;
Slot<AProtocolAccountInfoRcvCb> g_cbAccountInfoRcv;
Slot<AProtocolLogoutRcvCb> g_cbLogoutRcv;
Slot<AProtocolUnBindRcvCb> g_cbUnBindRcv;
Slot<AProtocolRegisterRcvCb> g_cbRegisterRcv;
}  // namespace

// ---- display area and retro ------------------------------------------------

char *AProtocolResolutionChangeReq(const tagSTGResolution *r) {
    // The record is read just below, so null ends here with a null result instead of a message.
    if (r == nullptr) return nullptr;
    // The values are matched by position, in the order left, top, width, height. All four are
    // numbers, so a swapped pair would still compile and send a wrong area.
    return BuildTemplate(catalogue::kOut<40702>, {r->n32Left, r->n32Top, r->n32Width, r->n32Height});
}

// The value is passed on unchanged. Nothing here limits it to 0 and 1.
char *AProtocolRetroNotify(int retro) { return BuildTemplate(catalogue::kOut<40703>, {retro}); }

void AProtocolResolutionChangeReqCbReg(AProtocolResolutionChangeRcvCb cb) { Register(g_cbResolutionChangeRcv, cb); }

// The record is not const, unlike in most receive functions, and the callback gets the caller's
// own pointer. A null record returns 0 before the log lambda can read it.
int AProtocolResolutionChangeRcv(int ret, tagSTGResolution *r) {
    using W = Words<&AProtocolResolutionChangeRcv>;
    // This message has a null text of its own that names the resolution, where
    // AProtocolAccountInfoRcv takes the shared kInfoIsNull.
    static constexpr auto kNull = Line<W>(" Failed : Resolution is Null");
    static constexpr auto kOk = Line<W>(" OK : Result(%d), left(%d),top(%d),w(%d),h(%d)");
    const auto cb = g_cbResolutionChangeRcv.Load();
    if (RefuseNullRecord(r, cb != nullptr, kNull.text)) return 0;
    // The int from DeliverResult is returned as it is, not turned into 1 or 0 as with Deliver. ret
    // is logged and passed to the callback but not tested here.
    return DeliverResult(
        cb, Rcv::Of<W>(), 0, [&] { Log(1)(kOk.text, ret, r->n32Left, r->n32Top, r->n32Width, r->n32Height); }, ret, r);
}

// ---- accounts -------------------------------------------------------------

char *AProtocolBindAccountReq(const tagSTGBindAccountReq *r) {
    // No message is made for a null record, so the caller has to be ready for a null result.
    if (r == nullptr) return nullptr;
    // The c_str() pointers belong to the strings of the record, so the record has to stay
    // unchanged until Finish returns. The date and time parts are sent as separate numbers and are
    // not checked for range.
    return JsonMessage(40704)
        .Text("SerKey", r->strSerKey.c_str())
        .Text("Company", r->strCompany.c_str())
        .Text("UsrId", r->strUsrId.c_str())
        .Text("Name", r->strName.c_str())
        .Text("HeadAddr", r->strHeadAddr.c_str())
        .Int("Year", r->n16Year)
        .Int("Month", r->u8Month)
        .Int("Day", r->u8Day)
        .Int("Hour", r->u8Hour)
        .Int("Minute", r->u8Minute)
        .Int("Second", r->u8Second)
        .Text("PhoneNum", r->strPhoneNum.c_str())
        .Text("BindedAccountId", r->strBindedAccountId.c_str())
        .Finish();
}

// Needs only four fields to name the account, under the same keys as in AProtocolBindAccountReq. A
// null record gives null.
char *AProtocolUnregVelaAccountReq(const tagSTGUnregAccountReq *r) {
    if (r == nullptr) return nullptr;
    return JsonMessage(40705)
        .Text("SerKey", r->strSerKey.c_str())
        .Text("Company", r->strCompany.c_str())
        .Text("UsrId", r->strUsrId.c_str())
        .Text("PhoneNum", r->strPhoneNum.c_str())
        .Finish();
}

// Of the keys used for binding, only SerKey and Company appear again. The accounts and the token
// have their own keys, and bIsLogin is sent as a number.
char *AProtocolCarAccoutNotify(const tagSTGCarAccountInfo *r) {
    if (r == nullptr) return nullptr;
    return JsonMessage(40706)
        .Text("SerKey", r->strSerKey.c_str())
        .Text("Company", r->strCompany.c_str())
        .Text("SourceToken", r->strSourceToken.c_str())
        .Text("AutoAccount", r->strAutoAccount.c_str())
        .Text("CarAccount", r->strCarAccount.c_str())
        .Int("IsLogin", r->bIsLogin)
        .Finish();
}

void AProtocolNaviQueryAccountCbReg(AProtocolNaviQueryAccountRcvCb cb) { Register(g_cbNaviQueryAccountRcv, cb); }

// The message has no content, so Deliver gets no arguments after the lambda. The lambda captures
// nothing, as kOk is static.
int AProtocolNaviQueryAccountRcv(void) {
    using W = Words<&AProtocolNaviQueryAccountRcv>;
    static constexpr auto kOk = Line<W>(" OK");
    Deliver(g_cbNaviQueryAccountRcv.Load(), Rcv::Of<W>(), [] { Log(1)(kOk.text); });
    return 1;
}

void AProtocolUnregRcvCbReg(AProtocolUnregRcvCb cb) { Register(g_cbUnregRcv, cb); }

// Returns 1 for every ret, so a failed result reaches the callback but does not show in the return
// value.
int AProtocolUnregRcv(int ret) {
    using W = Words<&AProtocolUnregRcv>;
    static constexpr auto kOk = Line<W>(" OK : (%d)");
    Deliver(g_cbUnregRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, ret); }, ret);
    return 1;
}

void AProtocolRcvAccountInfoCbReg(AProtocolAccountInfoRcvCb cb) { Register(g_cbAccountInfoRcv, cb); }

// A refused null record also returns 1, where AProtocolPoiInfoRcv returns 0. The return value
// therefore does not tell whether the record was accepted.
int AProtocolAccountInfoRcv(tagSTGVelaAccountInfo *info) {
    using W = Words<&AProtocolAccountInfoRcv>;
    static constexpr auto kOk =
        Line<W>(" OK : un32ImageSize(%d), strName(%s),strAutoAccount(%s),bBindSuccess(%d),eTrigger(%d)");
    const auto cb = g_cbAccountInfoRcv.Load();
    if (RefuseNullRecord(info, cb != nullptr, kInfoIsNull<W>.text)) return 1;
    Deliver(
        cb, Rcv::Of<W>(),
        [&] {
            // For the image just its size goes into the log. The casts give %d the int it
            // requires.
            Log(1)(kOk.text, static_cast<int>(info->un32ImageSize), info->strName.c_str(), info->strAutoAccount.c_str(),
                   static_cast<int>(info->bBindSuccess), info->eTrigger);
        },
        info);
    return 1;
}

void AProtocolLogoutRcvCbReg(AProtocolLogoutRcvCb cb) { Register(g_cbLogoutRcv, cb); }

// The status and the account go to the callback in the same order as in the log line, and the
// result of Deliver is dropped.
int AProtocolLogoutRcv(int status, const std::string &account) {
    using W = Words<&AProtocolLogoutRcv>;
    static constexpr auto kOk = Line<W>(" OK : eStatus(%d), strAccount(%s)");
    Deliver(g_cbLogoutRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, status, account.c_str()); }, status, account);
    return 1;
}

void AProtocolUnBindRcvCbReg(AProtocolUnBindRcvCb cb) { Register(g_cbUnBindRcv, cb); }

// Both accounts have the same type, so swapping them would compile unnoticed. The car account
// comes first in the parameters, the log line and the call.
int AProtocolUnBindRcv(const std::string &carAccount, const std::string &autoAccount) {
    using W = Words<&AProtocolUnBindRcv>;
    static constexpr auto kOk = Line<W>(" OK : strCarAct(%s), strAutoAct(%s)");
    Deliver(g_cbUnBindRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, carAccount.c_str(), autoAccount.c_str()); },
            carAccount, autoAccount);
    return 1;
}

void AProtocolRegisterRcvCbReg(AProtocolRegisterRcvCb cb) { Register(g_cbRegisterRcv, cb); }

// Like AProtocolNaviQueryAccountRcv, this passes on the bare event without any values.
int AProtocolRegisterRcv(void) {
    using W = Words<&AProtocolRegisterRcv>;
    static constexpr auto kOk = Line<W>(" OK");
    Deliver(g_cbRegisterRcv.Load(), Rcv::Of<W>(), [] { Log(1)(kOk.text); });
    return 1;
}


// The peer expects the blank before "ForceRepalace" (kept in the catalogue).
char *AProtocolAddFavorite(int favType, int forceReplace) {
    // favType fills the first place of the template and forceReplace the second.
    return BuildTemplate(catalogue::kOut<40304>, {favType, forceReplace});
}

char *AProtocolCancleAddFarvorite(int favType) { return BuildTemplate(catalogue::kOut<40305>, {favType}); }

namespace {
Slot<AProtocolAddFavoriteRcvCb> g_cbAddFavouriteRcv;
}  // namespace

void AProtocolAddFavoriteCbReg(AProtocolAddFavoriteRcvCb cb) { Register(g_cbAddFavouriteRcv, cb); }

// Returns 0 in every case, while the account functions above return 1. The result code is visible
// in the log and to the callback only.
int AProtocolAddFavoriteRcv(int result) {
    using W = Words<&AProtocolAddFavoriteRcv>;
    static constexpr auto kOk = Line<W>(" OK : Result(%d)");
    Deliver(g_cbAddFavouriteRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, result); }, result);
    return 0;
}
