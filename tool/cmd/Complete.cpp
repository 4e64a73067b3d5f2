// aprotocol completion-words: what the shell completions offer, asked of the
// tool when Tab is pressed, so that they never keep a copy of a command, an
// option or a message name. Not shown in --help: it is for the completion
// scripts, not for people. One record a line, fields separated by tabs:
//
//   command  NAME  DESCRIPTION
//   option   COMMAND  NAMES  TYPE  DESCRIPTION   (COMMAND empty: the tool's own;
//                                                 NAMES -q,--quiet; TYPE empty: a flag)
//   argument COMMAND  NAME  TYPE
//   builder  ID  NAME     (an outbound row)
//   handler  ID  NAME     (an inbound row; ID 0 for one without an identifier)
//
// TYPE is the value's name as --help shows it (FILE, ADDRESS, INT,
// TEXT:{a,b}); the completions complete a FILE with a file name, IDS (a
// list of identifiers) with identifiers, NAME with handler and builder names.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "bind/Index.h"
#include "cmd/Commands.h"
#include "text/Error.h"

namespace aptool {

namespace {

// A field on one line: tabs and line breaks become blanks.
std::string Field(std::string s) {
    for (char &c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

void Options(const CLI::App &app, const std::string &command) {
    for (const CLI::Option *o : app.get_options()) {
        if (o->get_group().empty()) continue;  // hidden
        const std::string type = o->get_expected_max() == 0 ? "" : o->get_type_name();
        if (o->nonpositional())
            std::printf("option\t%s\t%s\t%s\t%s\n", command.c_str(), Field(o->get_name(false, true)).c_str(),
                        Field(type).c_str(), Field(o->get_description()).c_str());
        else
            std::printf("argument\t%s\t%s\t%s\n", command.c_str(), Field(o->get_name(true)).c_str(),
                        Field(type).c_str());
    }
}

int RunCompletionWords(const CLI::App &app) {
    Options(app, "");
    for (const CLI::App *sub : app.get_subcommands([](const CLI::App *s) { return !s->get_group().empty(); })) {
        std::printf("command\t%s\t%s\n", sub->get_name().c_str(), Field(sub->get_description()).c_str());
        Options(*sub, sub->get_name());
    }
    for (const index::Out &o : index::Outbound()) std::printf("builder\t%d\t%s\n", o.row->id, o.row->builder);
    for (const index::In &i : index::Inbound()) std::printf("handler\t%d\t%s\n", i.row->id, i.row->handler);
    return std::fflush(stdout) == 0 ? 0 : kInput;
}

}  // namespace

Command AddCompletionWords(CLI::App &tool) {
    CLI::App *words = tool.add_subcommand("completion-words", "The words the shell completions offer.");
    words->group("");  // no group: --help does not show it
    return {words, [&tool] { return RunCompletionWords(tool); }};
}

}  // namespace aptool
