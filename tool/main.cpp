// aprotocol: decode captured inbound messages, report on them as a page, build any outbound message,
// list the catalogue, and talk over a socket: simulate the navigation
// application, or be a host of the library. A host of the library like any other: it links the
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

#ifndef APROTOCOL_TOOL_VERSION
#define APROTOCOL_TOOL_VERSION "unknown"
#endif

namespace {

using namespace aptool;

// The commands, in the order --help lists them.
Command (*const kCommands[])(CLI::App &) = {AddDecode, AddReport,   AddBuild,          AddList,
                                            AddSimulate, AddHost, AddCompletionWords};

// Before parsing, so that a mistyped command or option is named instead of
// "A subcommand is required"; the global options before it are skipped.
bool KnownFirst(const CLI::App &app, int argc, char **argv) {
    int first = 1;
    while (first < argc && std::strncmp(argv[first], "--color", 7) == 0)
        first += std::strcmp(argv[first], "--color") == 0 ? 2 : 1;
    if (first >= argc) return true;
    const std::string word = argv[first];
    bool known = word == "-h" || word == "--help" || word == "--help-all" || word == "--version";
    for (const CLI::App *sub : app.get_subcommands([](const CLI::App *) { return true; }))
        known = known || sub->get_name() == word;
    if (!known)
        std::fprintf(stderr, "aprotocol: unknown %s \"%s\"\nRun with --help for more information.\n",
                     word.rfind('-', 0) == 0 ? "option" : "command", word.c_str());
    return known;
}

int Failed(const char *what, int code) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", Painted(stderr, Paint::Failure, std::string("aprotocol: ") + what).c_str());
    return code;
}

}  // namespace

int main(int argc, char **argv) {
    CLI::App app{"Decodes, builds and lists the messages of the navigation link, and carries them over a socket."};
    app.name("aprotocol");
    app.set_version_flag("--version", std::string("aprotocol ") + APROTOCOL_TOOL_VERSION);
    app.require_subcommand(1);
    std::string colour = "auto";
    app.add_option("--color", colour,
                   "Colour identifiers, drops and failures: auto (on a terminal, unless NO_COLOR is set), always "
                   "or never (default auto).")
        ->check(CLI::IsMember({"auto", "always", "never"}));
    app.footer(
        "Exit status: 0 done, 1 an input problem (a file, a value, a refused message), 2 a usage error,\n"
        "130 interrupted by Ctrl-C (after the summary). Options that take no value are off unless given.");

    std::vector<Command> commands;
    for (auto add : kCommands) commands.push_back(add(app));
    // --color may also follow a command's name; not build's, where all
    // after NAME is the builder's, nor the completions' own
    for (const Command &c : commands)
        if (c.app->get_name() != "build" && !c.app->get_group().empty()) c.app->fallthrough();

    if (!KnownFirst(app, argc, argv)) return kUsage;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        app.exit(e);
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
