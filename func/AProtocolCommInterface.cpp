// Common interface: the generic single query, navigation status and
// navigation operations.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

char *AProtocolSingleQuery(int id) {
    return BuildTemplate(id, catalogue::kBare, 64, {});
}

/* >>> section guidance */
/* <<< section guidance */




/* >>> section lifecycle */
/* <<< section lifecycle */
