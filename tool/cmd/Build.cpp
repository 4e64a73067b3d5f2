// aprotocol build NAME [ARGS ...]: calls one builder and prints its text.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>

#include "bind/Builders.h"
#include "cmd/Commands.h"
#include "cmd/Options.h"
#include "text/Error.h"
#include "text/LogSink.h"

namespace aptool {

namespace {

// The build command takes NAME and the builder's arguments raw, after its
// own options, so that --help after NAME and negative numbers reach the
// builder's part; its usage line says so.
class BuildFormatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App *app, std::string name) const override {
        std::string u = CLI::Formatter::make_usage(app, name);
        while (!u.empty() && u.back() == '\n') u.pop_back();
        return u + " NAME [ARGS ...]\n";
    }
};

// `rest` holds the builder's arguments as given (a --help among them asks
// for the builder's help).
int RunBuild(const std::string &name, const std::vector<std::string> &rest, int logLevel) {
    Built built;
    {
        StderrLog log(logLevel);
        built = BuildFromArgs(name, rest);
    }
    if (built.text == nullptr) return kOk;  // the help was asked for
    std::printf("%s\n", built.text);
    std::free(built.text);
    return kOk;
}

int Run(CLI::App &bld, int logLevel) {
    std::vector<std::string> rest = bld.remaining();
    if (rest.empty() || rest.front() == "--") {
        std::fprintf(stderr, "aprotocol: build: NAME is required\nRun with --help for more information.\n");
        return kUsage;
    }
    const std::string name = rest.front();
    rest.erase(rest.begin());
    return RunBuild(name, rest, logLevel);
}

}  // namespace

Command AddBuild(CLI::App &tool) {
    auto logLevel = std::make_shared<int>(8);
    CLI::App *bld = tool.add_subcommand("build", "Build one outbound message and print its text.");
    bld->formatter(std::make_shared<BuildFormatter>());
    options::AddLog(bld, *logLevel);
    bld->prefix_command();  // everything after NAME belongs to the builder
    bld->footer(
        "NAME is a builder's name, with or without the AProtocol prefix, or an outbound identifier.\n"
        "Scalar ARGS follow in the builder's order; a record argument is one JSON object of its field\n"
        "names. aprotocol build NAME --help shows a builder's arguments; aprotocol list shows the names.");
    return {bld, [bld, logLevel] { return Run(*bld, *logLevel); }};
}

}  // namespace aptool
