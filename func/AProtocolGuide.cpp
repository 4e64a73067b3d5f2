// Route guidance: destinations and routes, guidance information, parking
// payment, and the CPP information of the map.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

char *AProtocolCancelGuideReq(void) { return AProtocolSingleQuery(40401); }
char *AProtocolGuideRemainReq(void) { return AProtocolSingleQuery(40404); }
char *AProtocolHomeCompanySettingReq(void) { return AProtocolSingleQuery(40405); }
char *AProtocolCancelPayByNoPasswdReq(void) { return AProtocolSingleQuery(40411); }

/* >>> section searchmap */
/* <<< section searchmap */
