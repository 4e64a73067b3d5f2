// The one way into the catalogue for the rest of the tool: every message by
// its identifier and by its function's name, found through maps built once,
// each with the tool's binding of its function (made from the row itself, so
// every row has one). Catalogue order is kept wherever a list is handed out.
#ifndef APROTOCOL_TOOL_BIND_INDEX_H
#define APROTOCOL_TOOL_BIND_INDEX_H

#include <string>
#include <string_view>
#include <vector>

#include "bind/Bindings.h"
#include "bind/Catalogue.h"

namespace aptool::index {

// An inbound message: its catalogue row and the tool's callback for its
// registration (shared by the rows that share a registration: 30500 and
// 30501).
struct In {
    const cat::Inbound *row;
    const InboundEntry *binding;
};

// An outbound message: its catalogue row and the tool's binding of its
// builder (shared by the rows that share a builder: 40408 and 40412).
struct Out {
    const cat::Outbound *row;
    const OutboundEntry *binding;
};

// Every row, in catalogue order.
const std::vector<In> &Inbound();
const std::vector<Out> &Outbound();

// The message of an identifier, or NULL (0 is never one: the host-only
// handlers' rows carry it).
const In *InboundById(int id);
const Out *OutboundById(int id);

// The rows of a handler, a registration or a builder, by its name with or
// without the AProtocol prefix; empty when no row has it.
const std::vector<const In *> &InboundByHandler(std::string_view name);
const std::vector<const In *> &InboundByRegistration(std::string_view name);
const std::vector<const Out *> &OutboundByBuilder(std::string_view name);

// Handler names, then builder names, each once, in catalogue order.
const std::vector<const char *> &HandlerNames();
const std::vector<const char *> &BuilderNames();

// Every builder the tool calls, once each: the bare query of any identifier
// (cat::kAnyQuery, which has no row), then the rows' builders in catalogue
// order.
const std::vector<const OutboundEntry *> &Builders();
// A builder by its name with or without the AProtocol prefix, the bare
// query's included; NULL when there is none. IgnoringCase finds the one a
// misspelt name meant.
const OutboundEntry *BuilderByName(std::string_view name);
const OutboundEntry *BuilderIgnoringCase(std::string_view name);

// The names of the values that a text of identifier `id` delivers, in the
// order its callbacks receive them; empty when no callback takes it.
const std::vector<std::string> &ValueNames(int id);
// Those names and the paths inside the values (AddValuePaths in
// Values.h: "list.#.szName"); empty when no callback takes it.
const std::vector<std::string> &ValuePaths(int id);

}  // namespace aptool::index

#endif
