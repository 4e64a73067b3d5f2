// Foreground and display control, account binding, and the add-favorite
// result.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/JsonBuilder.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

/* >>> section lifecycle */
/* <<< section lifecycle */




/* >>> section searchmap */
/* <<< section searchmap */
