// Voice prompts, mute state and volume.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

char *AProtocolMuteStateReq(void) { return AProtocolSingleQuery(40200); }
