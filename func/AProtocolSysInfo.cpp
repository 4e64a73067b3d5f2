// Vehicle and system state reports, the application's requests for facts the
// head unit holds, and positioning data.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

char *AProtocolFactoryResetReq(void) { return AProtocolSingleQuery(40101); }
char *AProtocolNaviRunStatusReq(void) { return AProtocolSingleQuery(40902); }
char *AProtocolGpsTimeReq(void) { return AProtocolSingleQuery(40104); }
char *AProtocolGpsValidTimeReq(void) { return AProtocolSingleQuery(40604); }
char *AProtocolSpeedReq(void) { return AProtocolSingleQuery(40605); }
