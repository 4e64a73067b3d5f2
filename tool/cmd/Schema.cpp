// aprotocol schema [IDS ...]: the JSON Schema of every message, or of the
// ones named, to standard output or a file.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "cmd/Commands.h"
#include "contract/Schema.h"
#include "io/Output.h"
#include "text/Error.h"
#include "text/IdList.h"
#include "text/Suggest.h"

namespace aptool {

namespace {

struct SchemaOptions {
    std::vector<std::string> ids;  // lists as --id takes them, each part naming a message
    std::string output;            // empty or "-": standard output
};

// The identifiers the lists name, each part at least one of them; throws a
// usage error naming the first part that names none.
std::vector<int> Named(const std::vector<std::string> &lists) {
    const std::vector<int> &known = contract::SchemaIds();
    std::vector<int> ids;
    for (const std::string &list : lists) {
        IdList::Parse(list);  // a fault is named in its whole list
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = list.find(',', start);
            const std::string part = list.substr(start, comma == std::string::npos ? comma : comma - start);
            const IdList one = IdList::Parse(part);
            bool any = false;
            for (int id : known)
                if (one.Contains(id)) {
                    ids.push_back(id);
                    any = true;
                }
            if (!any) {
                const std::string range = one.Describe();
                if (range.find('-') != std::string::npos)
                    throw ToolError(kUsage, "no message has an identifier in " + range + " (aprotocol list shows them)");
                std::vector<std::string> words;
                for (int id : known) words.push_back(std::to_string(id));
                throw ToolError(kUsage, "no message has the identifier " + range + DidYouMean(range, words) +
                                            " (aprotocol list shows them)");
            }
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return ids;
}

int Run(const SchemaOptions &o) {
    const std::string text = contract::SchemaText(Named(o.ids));
    if (o.output.empty() || o.output == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? kOk : kInput;
    }
    output::WriteWhole(o.output, text);
    return kOk;
}

}  // namespace

Command AddSchema(CLI::App &tool) {
    auto o = std::make_shared<SchemaOptions>();
    CLI::App *sch = tool.add_subcommand("schema", "Print the JSON Schema of every message, or of the ones named.");
    sch->add_option("IDS", o->ids,
                    "Identifiers or ranges (30409, 30600-30699, or a comma-separated list of them) whose messages "
                    "the schema describes; each must name at least one (default: every message).")
        ->type_name("IDS");
    sch->add_option("-o,--output", o->output, "The file to write (default: standard output).")->type_name("FILE");
    sch->footer(
        "A JSON Schema (draft 2020-12) made from the library's own tables: each inbound member its decoder\n"
        "reads, of the types and in the ranges that arrive unchanged, each outbound member its builder\n"
        "writes; no other member. A text is checked by its \"Id\". What JSON Schema cannot say is in\n"
        "annotations: x-aprotocol-maxBytes (a char array's bytes), x-aprotocol-cut, x-aprotocol-kind,\n"
        "x-aprotocol-field.");
    return {sch, [o] { return Run(*o); }};
}

}  // namespace aptool
