// The navigation application's life cycle: heartbeat, foreground and
// background.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

/* >>> section lifecycle */
/* <<< section lifecycle */
