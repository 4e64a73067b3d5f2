// Foreground and display control, account binding, and the add-favorite
// result.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/JsonBuilder.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

namespace {
AProtocolResolutionChangeRcvCb g_cbResolutionChangeRcv = nullptr;
AProtocolNaviQueryAccountRcvCb g_cbNaviQueryAccountRcv = nullptr;
AProtocolUnregRcvCb g_cbUnregRcv = nullptr;
AProtocolAccountInfoRcvCb g_cbAccountInfoRcv = nullptr;
AProtocolLogoutRcvCb g_cbLogoutRcv = nullptr;
AProtocolUnBindRcvCb g_cbUnBindRcv = nullptr;
AProtocolRegisterRcvCb g_cbRegisterRcv = nullptr;
}  // namespace

// ---- display area and retro ------------------------------------------------

char *AProtocolResolutionChangeReq(const tagSTGResolution *r) {
    if (r == nullptr) return nullptr;
    return BuildTemplate(catalogue::kOut<40702>, {r->n32Left, r->n32Top, r->n32Width, r->n32Height});
}

char *AProtocolRetroNotify(int retro) { return BuildTemplate(catalogue::kOut<40703>, {retro}); }

void AProtocolResolutionChangeReqCbReg(AProtocolResolutionChangeRcvCb cb) { Register(g_cbResolutionChangeRcv, cb); }

int AProtocolResolutionChangeRcv(int ret, tagSTGResolution *r) {
    if (RefuseNullRecord(r, g_cbResolutionChangeRcv != nullptr, "ResolutionChange", "Resolution")) return 0;
    return DeliverResult(
        g_cbResolutionChangeRcv, Rcv("ResolutionChange"), 0,
        [&] {
            Log(1)("Vela Rcv ResolutionChange OK : Result(%d), left(%d),top(%d),w(%d),h(%d)", ret, r->n32Left, r->n32Top,
                   r->n32Width, r->n32Height);
        },
        ret, r);
}

// ---- accounts -------------------------------------------------------------

char *AProtocolBindAccountReq(const tagSTGBindAccountReq *r) {
    if (r == nullptr) return nullptr;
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

char *AProtocolUnregVelaAccountReq(const tagSTGUnregAccountReq *r) {
    if (r == nullptr) return nullptr;
    return JsonMessage(40705)
        .Text("SerKey", r->strSerKey.c_str())
        .Text("Company", r->strCompany.c_str())
        .Text("UsrId", r->strUsrId.c_str())
        .Text("PhoneNum", r->strPhoneNum.c_str())
        .Finish();
}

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

int AProtocolNaviQueryAccountRcv(void) {
    Deliver(g_cbNaviQueryAccountRcv, Rcv("NaviQueryAccount"), [] { Log(1)("Vela Rcv NaviQueryAccount OK"); });
    return 1;
}

void AProtocolUnregRcvCbReg(AProtocolUnregRcvCb cb) { Register(g_cbUnregRcv, cb); }

int AProtocolUnregRcv(int ret) {
    Deliver(g_cbUnregRcv, Rcv("Unreg"), [&] { Log(1)("Vela Rcv Unreg OK : (%d)", ret); }, ret);
    return 1;
}

void AProtocolRcvAccountInfoCbReg(AProtocolAccountInfoRcvCb cb) { Register(g_cbAccountInfoRcv, cb); }

int AProtocolAccountInfoRcv(tagSTGVelaAccountInfo *info) {
    if (RefuseNullRecord(info, g_cbAccountInfoRcv != nullptr, "AccountInfo")) return 1;
    Deliver(
        g_cbAccountInfoRcv, Rcv("AccountInfo"),
        [&] {
            Log(1)("Vela Rcv AccountInfo OK : un32ImageSize(%d), strName(%s),strAutoAccount(%s),bBindSuccess(%d),"
                   "eTrigger(%d)",
                   static_cast<int>(info->un32ImageSize), info->strName.c_str(), info->strAutoAccount.c_str(),
                   static_cast<int>(info->bBindSuccess), info->eTrigger);
        },
        info);
    return 1;
}

void AProtocolLogoutRcvCbReg(AProtocolLogoutRcvCb cb) { Register(g_cbLogoutRcv, cb); }

int AProtocolLogoutRcv(int status, const std::string &account) {
    Deliver(g_cbLogoutRcv, Rcv("Logout"),
            [&] { Log(1)("Vela Rcv Logout OK : eStatus(%d), strAccount(%s)", status, account.c_str()); }, status,
            account);
    return 1;
}

void AProtocolUnBindRcvCbReg(AProtocolUnBindRcvCb cb) { Register(g_cbUnBindRcv, cb); }

int AProtocolUnBindRcv(const std::string &carAccount, const std::string &autoAccount) {
    Deliver(g_cbUnBindRcv, Rcv("UnBind"),
            [&] {
                Log(1)("Vela Rcv UnBind OK : strCarAct(%s), strAutoAct(%s)", carAccount.c_str(), autoAccount.c_str());
            },
            carAccount, autoAccount);
    return 1;
}

void AProtocolRegisterRcvCbReg(AProtocolRegisterRcvCb cb) { Register(g_cbRegisterRcv, cb); }

int AProtocolRegisterRcv(void) {
    Deliver(g_cbRegisterRcv, Rcv("Register"), [] { Log(1)("Vela Rcv Register OK"); });
    return 1;
}


// The peer expects the blank before "ForceRepalace" (kept in the catalogue).
char *AProtocolAddFavorite(int favType, int forceReplace) {
    return BuildTemplate(catalogue::kOut<40304>, {favType, forceReplace});
}

char *AProtocolCancleAddFarvorite(int favType) { return BuildTemplate(catalogue::kOut<40305>, {favType}); }

namespace {
AProtocolAddFavoriteRcvCb g_cbAddFavouriteRcv = nullptr;
}  // namespace

void AProtocolAddFavoriteCbReg(AProtocolAddFavoriteRcvCb cb) { Register(g_cbAddFavouriteRcv, cb); }

int AProtocolAddFavoriteRcv(int result) {
    Deliver(g_cbAddFavouriteRcv, Rcv("AddFavorite"), [&] { Log(1)("Vela Rcv AddFavorite OK : Result(%d)", result); },
            result);
    return 0;
}
