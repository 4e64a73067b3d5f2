// The library's catalogue as the tool reaches it: this room alone includes
// the library's own table; every other room comes through here.
#ifndef APROTOCOL_TOOL_BIND_CATALOGUE_H
#define APROTOCOL_TOOL_BIND_CATALOGUE_H
#include "common/Catalogue.h"


namespace aptool {
namespace cat = aprot::catalogue;
}  // namespace aptool

#endif
