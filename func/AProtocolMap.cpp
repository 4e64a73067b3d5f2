// Map view control, favorites, and the wifi and cellular network reports.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

char *AProtocolCurCityNameReq(void) { return AProtocolSingleQuery(40309); }

/* >>> section vehicle */
char *AProtocolWifiStatusNotify(int connectStatus, int strength, const char *name) {
    const catalogue::Outbound &m = catalogue::kOut<40800>;
    // The name pointer alone picks the form: an empty name still sends "Name".
    if (name == nullptr) return BuildTemplate(m.id, m.templ2, m.block, {connectStatus, strength});
    return BuildTemplate(m, {connectStatus, strength, name});
}

char *AProtocolCellularNetStatusNotify(int connectStatus, int netType, int strength) {
    return BuildTemplate(catalogue::kOut<40802>, {connectStatus, netType, strength});
}
/* <<< section vehicle */
