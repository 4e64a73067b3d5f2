// aprotocol: decode captured inbound messages, build any outbound message,
// list the catalogue. A host of the library like any other: it links the
// real library and exports the host services.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "Error.h"

#ifndef APROTOCOL_TOOL_VERSION
// Describes the whole command line to CLI11, parses it and hands over to the Run function of the
// one command given. Each command has an options object in main whose members are bound by
// reference: their initial values are the defaults, parsing overwrites them, and the Run function
// gets the result. Between the description and the parse, the first argument is checked by hand
// for a better message; after the parse the colour mode is set, before any command runs. Parse
// errors, ToolError and other exceptions are all turned into exit statuses here.
#define APROTOCOL_TOOL_VERSION "unknown"
#endif

namespace {

// The build command takes NAME and the builder's arguments raw, after its
// own options, so that --help after NAME and negative numbers reach the
// builder's part; its usage line says so.
class BuildFormatter : public CLI::Formatter {
public:
    // Takes CLI11's usage line, strips the newlines at its end and appends the builder's part, so
    // that NAME lands on the same line as the options.
    std::string make_usage(const CLI::App *app, std::string name) const override {
        std::string u = CLI::Formatter::make_usage(app, name);
        while (!u.empty() && u.back() == '\n') u.pop_back();
        return u + " NAME [ARGS ...]\n";
    }
};

}  // namespace

int main(int argc, char **argv) {
    using namespace aptool;
    CLI::App app{"Decodes, builds and lists the messages of the navigation link."};
    app.name("aprotocol");
    app.set_version_flag("--version", std::string("aprotocol ") + APROTOCOL_TOOL_VERSION);
    app.require_subcommand(1);
    app.footer(
        "Exit status: 0 done, 1 an input problem (a file, a value, a refused message), 2 a usage error.");

    DecodeOptions decode;
    CLI::App *dec = app.add_subcommand(
        "decode", "Decode inbound texts, one per line (blank lines and lines starting with # are skipped).");
    dec->add_option("FILE", decode.files, "Files to read; none, or -, reads standard input.");
    dec->add_option("--log-level", decode.logLevel,
                    "Show the library's log lines from this level up on standard error (default 8: failures).");
    dec->add_flag("--text", decode.text, "Compact human-readable lines instead of JSON lines.");

    int buildLogLevel = 8;
    CLI::App *bld = app.add_subcommand("build", "Build one outbound message and print its text.");
    bld->formatter(std::make_shared<BuildFormatter>());
    bld->add_option("--log-level", buildLogLevel, "Show the library's log lines from this level up (default 8).");
    bld->prefix_command();  // everything after NAME belongs to the builder
    bld->footer(
        "NAME is a builder's name, with or without the AProtocol prefix, or an outbound identifier.\n"
        "Scalar ARGS follow in the builder's order; a record argument is one JSON object of its field\n"
        "names. aprotocol build NAME --help shows a builder's arguments; aprotocol list shows the names.");

    bool asJson = false, asMarkdown = false, missing = false, records = false;
    CLI::App *lst = app.add_subcommand("list", "List every message identifier of the catalogue.");
    auto *j = lst->add_flag("--json", asJson, "As JSON.");
    auto *m = lst->add_flag("--markdown", asMarkdown, "As Markdown (docs/messages.md).")->excludes(j);
    auto *mi = lst->add_flag("--missing", missing,
                             "Only the catalogue rows this tool cannot build or print, and entries without a row "
                             "(exit status 1 if there are any).")
                   ->excludes(j)
                   ->excludes(m);
    lst->add_flag("--records", records, "The fields of every record, as the tool names them.")
        ->excludes(j)
        ->excludes(m)
        ->excludes(mi);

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

    try {
        if (dec->parsed()) return RunDecode(decode);
        if (bld->parsed()) {
            std::vector<std::string> rest = bld->remaining();
            if (rest.empty() || rest.front() == "--") {
                std::fprintf(stderr, "aprotocol build: NAME is required\nRun with --help for more information.\n");
                return kUsage;
            }
            const std::string name = rest.front();
            rest.erase(rest.begin());
            return RunBuild(name, rest, buildLogLevel);
        }
        if (lst->parsed())
            return RunList(asJson       ? ListForm::Json
                           : asMarkdown ? ListForm::Markdown
                           : missing    ? ListForm::Missing
                           : records    ? ListForm::Records
                                        : ListForm::Plain);
    } catch (const ToolError &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "aprotocol: %s\n", e.what());
        return e.code();
    } catch (const std::exception &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "aprotocol: %s\n", e.what());
        return kInput;
    }
    return kUsage;
}
