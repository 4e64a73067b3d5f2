// aprotocol: decode captured inbound messages, report on them as a page, lint
// them, build any outbound message, list the catalogue and write its JSON
// Schema, and talk over a socket: simulate the navigation application, or be
// a host of the library. A host of the library like any other: it links the
// real library and exports the host services.
//
// This file only parses and dispatches: each command (cmd/) adds itself and
// its own options.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmd/Commands.h"
#include "text/Colour.h"
#include "text/Error.h"
#include "text/Suggest.h"

#ifndef APROTOCOL_TOOL_VERSION
#define APROTOCOL_TOOL_VERSION "unknown"
#endif

namespace {

using namespace aptool;

// The commands, in the order --help lists them.
Command (*const kCommands[])(CLI::App &) = {AddDecode, AddReport, AddInfo,     AddLint, AddBuild,
                                            AddList,   AddSchema, AddSimulate, AddHost, AddCompletionWords};

// Every option name of `app`: "--max-line", "-q", "--quiet", ...
std::vector<std::string> OptionNames(const CLI::App &app) {
    std::vector<std::string> names;
    for (const CLI::Option *o : app.get_options()) {
        if (!o->nonpositional()) continue;
        for (const std::string &n : o->get_lnames()) names.push_back("--" + n);
        for (const std::string &n : o->get_snames()) names.push_back("-" + n);
    }
    return names;
}

std::vector<std::string> CommandNames(const CLI::App &app) {
    std::vector<std::string> names;
    for (const CLI::App *sub : app.get_subcommands([](const CLI::App *c) { return !c->get_group().empty(); }))
        names.push_back(sub->get_name());
    return names;
}

enum class First { Command, None, Unknown };

// Before parsing, so that a mistyped command or option is named, with the
// nearest ones, instead of "A subcommand is required"; the global options
// before it are skipped.
First FirstWord(const CLI::App &app, int argc, char **argv) {
    int first = 1;
    while (first < argc && std::strncmp(argv[first], "--color", 7) == 0)
        first += std::strcmp(argv[first], "--color") == 0 ? 2 : 1;
    if (first >= argc) return First::None;
    std::string word = argv[first];
    if (word == "-h" || word == "--help" || word == "--help-all" || word == "--version") return First::Command;
    for (const CLI::App *sub : app.get_subcommands([](const CLI::App *) { return true; }))
        if (sub->get_name() == word) return First::Command;
    const bool option = word.rfind('-', 0) == 0;
    if (option) word = word.substr(0, word.find('='));
    std::fprintf(stderr, "aprotocol: unknown %s \"%s\"%s\nRun with --help for more information.\n",
                 option ? "option" : "command", word.c_str(),
                 DidYouMean(word, option ? OptionNames(app) : CommandNames(app)).c_str());
    return First::Unknown;
}

// CLI11's words for what it refused, as the tool's own: with its name in
// front, and an unknown option with the command's nearest ones.
std::string Refusal(const CLI::App &app, const std::vector<Command> &commands, const CLI::ParseError &e) {
    std::string why = e.what();
    if (dynamic_cast<const CLI::ExtrasError *>(&e) != nullptr) {
        const CLI::App *in = &app;
        for (const Command &c : commands)
            if (c.app->parsed()) in = c.app;
        const std::vector<std::string> extras = in->remaining();
        const std::string of = in == &app ? "" : " for " + in->get_name();
        if (!extras.empty() && extras.front().rfind('-', 0) == 0 && extras.front() != "-") {
            const std::string word = extras.front().substr(0, extras.front().find('='));
            why = "unknown option \"" + word + "\"" + of + DidYouMean(word, OptionNames(*in));
        } else if (!extras.empty()) {
            why = "unexpected argument \"" + extras.front() + "\"" + of;
        }
    }
    return "aprotocol: " + why + "\nRun with --help for more information.\n";
}

void AddColour(CLI::App &app, std::string &colour) {
    app.add_option("--color", colour,
                   "Colour identifiers, drops and failures: auto (on a terminal, unless NO_COLOR is set), always "
                   "or never (default auto).")
        ->check(CLI::IsMember({"auto", "always", "never"}));
}

int Failed(const char *what, int code) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", Painted(stderr, Paint::Failure, std::string("aprotocol: ") + what).c_str());
    return code;
}

}  // namespace

int main(int argc, char **argv) {
    CLI::App app{"Decodes, checks, builds and lists the messages of the navigation link, and carries them over a socket."};
    app.name("aprotocol");
    app.set_version_flag("--version", std::string("aprotocol ") + APROTOCOL_TOOL_VERSION);
    app.require_subcommand(1);
    std::string colour = "auto";
    AddColour(app, colour);
    app.footer(
        "Exit status: 0 done, 1 an input problem (a file, a value, a refused message), 2 a usage error,\n"
        "130 interrupted by Ctrl-C (after the summary). Options that take no value are off unless given.");

    std::vector<Command> commands;
    for (auto add : kCommands) commands.push_back(add(app));
    // --color on every command too, shown in its --help and completed there
    for (const Command &c : commands)
        if (!c.app->get_group().empty()) AddColour(*c.app, colour);

    switch (FirstWord(app, argc, argv)) {
        case First::Command: break;
        case First::None:
            // a bare aprotocol: what there is to run
            std::fputs(app.help().c_str(), stderr);
            return kUsage;
        case First::Unknown: return kUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        std::fputs(Refusal(app, commands, e).c_str(), stderr);
        return kUsage;
    }

    SetColourMode(colour == "always" ? ColourMode::Always : colour == "never" ? ColourMode::Never : ColourMode::Auto);

    try {
        for (const Command &c : commands)
            if (c.app->parsed()) return c.run();
    } catch (const ToolError &e) {
        return Failed(e.what(), e.code());
    } catch (const std::exception &e) {
        return Failed(e.what(), kInput);
    }
    return kUsage;
}
