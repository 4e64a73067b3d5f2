// The inbound side: AProtocolParase, the decoders of the messages it reads
// itself, and the three range parsers (map, guidance, positioning).
#include <json-c/json.h>

#include <cstring>

#include "AProtocol.h"
#include "common/Members.h"

using namespace aprot;

namespace {

AProtocolDebugCb g_funcDebug = nullptr;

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

/* >>> section vehicle */
namespace {
void DecodeUuidRequest(json_object *) {}
void DecodeGpsTime(json_object *) {}
void DecodeSysTimeRequest(json_object *) {}
void DecodeNetworkSetting(json_object *) {}
void DecodeAutoVersion(json_object *) {}
int ParaseLocData(int, json_object *) { return 1; }
}  // namespace
/* <<< section vehicle */




/* >>> section lifecycle */
namespace {
void DecodeNaviText(json_object *) {}
void DecodeMuteState(json_object *) {}
void DecodeQuerySysVolum(json_object *) {}
void DecodeNaviVolum(json_object *) {}
void DecodeForeGroundStatus(json_object *) {}
void DecodeForeGroundRequest(json_object *) {}
void DecodeResolutionChange(json_object *) {}
void DecodeQueryAccount(json_object *) {}
void DecodeUnreg(json_object *) {}
void DecodeAccountInfo(json_object *) {}
void DecodeLogout(json_object *) {}
void DecodeUnBind(json_object *) {}
void DecodeRegister(json_object *) {}
void DecodeHeartBeat(json_object *) {}
void DecodeNaviOperate(json_object *) {}
}  // namespace
/* <<< section lifecycle */




/* >>> section searchmap */
namespace {
void DecodeSearchResult(int, json_object *) {}
void DecodeRouteSearchResult(json_object *) {}
int ParaseMap(int, json_object *) { return 1; }
}  // namespace
/* <<< section searchmap */




/* >>> section guidance */
namespace {
int ParaseGuideInfo(int, json_object *) { return 1; }
}  // namespace
/* <<< section guidance */




namespace {

// The messages that the dispatcher decodes itself.
void DecodeOwn(int id, json_object *root) {
    switch (id) {
        case 30000: DecodeUuidRequest(root); break;
        case 30100: DecodeGpsTime(root); break;
        case 30101: DecodeSysTimeRequest(root); break;
        case 30201: DecodeNaviText(root); break;
        case 30202: DecodeMuteState(root); break;
        case 30203: DecodeQuerySysVolum(root); break;
        case 30204: DecodeNaviVolum(root); break;
        case 30500:
        case 30501: DecodeSearchResult(id, root); break;
        case 30502: DecodeRouteSearchResult(root); break;
        case 30700: DecodeForeGroundStatus(root); break;
        case 30701: DecodeForeGroundRequest(root); break;
        case 30702: DecodeNetworkSetting(root); break;
        case 30703: DecodeResolutionChange(root); break;
        case 30704: DecodeQueryAccount(root); break;
        case 30705: DecodeUnreg(root); break;
        case 30706: DecodeAccountInfo(root); break;
        case 30707: DecodeLogout(root); break;
        case 30708: DecodeUnBind(root); break;
        case 30709: DecodeRegister(root); break;
        case 30900: DecodeHeartBeat(root); break;
        case 30904: DecodeNaviOperate(root); break;
        case 31002: DecodeAutoVersion(root); break;
        default: break;  // no handler: only the debug hook sees it
    }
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
    const int id = json_object_get_int(idv);
    switch (id / 100) {
        case 303: ParaseMap(id, root); break;
        case 304: ParaseGuideInfo(id, root); break;
        case 306: ParaseLocData(id, root); break;
        default: DecodeOwn(id, root); break;
    }
    if (AProtocolDebugCb hook = g_funcDebug) hook(text);
    json_object_put(root);
    return 1;
}

void AProtocolDebugCbReg(AProtocolDebugCb cb) { g_funcDebug = cb; }
