// Map view control, favorites, and the wifi and cellular network reports.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

char *AProtocolCurCityNameReq(void) { return AProtocolSingleQuery(40309); }

/* >>> section vehicle */
/* <<< section vehicle */
