// Search requests and results, and the parking-payment button list parser.
#include "AProtocol.h"
#include "common/JsonBuilder.h"
#include "common/Members.h"
#include "common/Receive.h"

using namespace aprot;

/* >>> section searchmap */
/* <<< section searchmap */




/* >>> section guidance */
/* <<< section guidance */
