// aprotocol: decode captured inbound messages, report on them as a page, build any outbound message,
// list the catalogue, and talk over a socket: simulate the navigation
// application, or be a host of the library. A host of the library like any other: it links the
// real library and exports the host services.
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

// What the commands that read lines or send to a peer bound alike.
const CLI::Range kLineBytes(std::size_t{16}, std::size_t{64} * 1024 * 1024);
const CLI::Range kQueueBytes(std::size_t{1}, std::size_t{1024} * 1024 * 1024);
const char *const kTextForm = "Compact human-readable lines instead of JSON lines (default: JSON lines).";

// --log-level and -q, the same on every command that runs the library.
void AddLogOptions(CLI::App *cmd, int &level) {
    auto *l = cmd->add_option("--log-level", level,
                              "Show the library's log lines from this level up on standard error (default " +
                                  std::to_string(level) + "). The "
                              "library logs at 1 (a routine receipt), 2 (high-rate data), 4 (one line per place of a "
                              "search result) and 8 (failures and a few receipts).");
    cmd->add_flag_callback(
           "-q,--quiet", [&level] { level = aptool::kNoLibraryLog; }, "Show none of the library's log lines.")
        ->excludes(l);
}

}  // namespace

int main(int argc, char **argv) {
    using namespace aptool;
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

    DecodeOptions decode;
    CLI::App *dec = app.add_subcommand(
        "decode", "Decode a capture: untimed inbound texts and timed records of both directions, one per line "
                  "(blank lines and lines starting with # are skipped).");
    dec->add_option("FILE", decode.files, "Files to read; none, or -, reads standard input.")->type_name("FILE");
    AddLogOptions(dec, decode.logLevel);
    dec->add_flag("--text", decode.text, kTextForm);
    dec->add_flag("--follow,-f", decode.follow,
                  "Go on reading what is appended to FILE, as tail -f does, until interrupted (exit status 130).");
    dec->add_option("--max-line", decode.maxLine, "Longest line in bytes (default 65536); longer ones are dropped.")
        ->check(kLineBytes);
    dec->add_option("--id", decode.ids,
                    "Only these identifiers: a list of identifiers and ranges, 30409,30600-30699 (default: all).")
        ->type_name("IDS");
    dec->add_option("--dir", decode.dir, "Only the texts of one direction: in (received) or out (sent) (default: both).")
        ->type_name("TEXT:{in,out}");
    dec->add_option("--handler", decode.handlers,
                    "Only the deliveries of this handler, or the texts of this builder (repeatable; with or without "
                    "the AProtocol prefix; default: all).")
        ->type_name("NAME")
        ->allow_extra_args(false);

    ReportOptions report;
    CLI::App *rep = app.add_subcommand(
        "report", "Write one self-contained HTML page that shows captures: summary, charts, track and events.");
    rep->add_option("CAPTURE", report.files, "Captures to read, as decode reads them; - reads standard input.")
        ->required()
        ->type_name("FILE");
    rep->add_option("-o,--output", report.output, "The HTML file to write.")->required()->type_name("FILE");
    rep->add_option("--gap", report.gap,
                    "Seconds of silence in a stream (guidance, speed, positioning, heartbeat) that count as a gap "
                    "(default 3; and longer than twice the stream's usual interval).")
        ->check(CLI::Range(0.0, 1e9))
        ->type_name("SECONDS");
    rep->add_option("--dygraphs", report.dygraphs,
                    "Directory of dygraph.min.js and dygraph.min.css, inlined into the page (default "
                    "/usr/share/javascript/dygraphs, from Debian's libjs-dygraphs).")
        ->type_name("DIR");

    int buildLogLevel = 8;
    CLI::App *bld = app.add_subcommand("build", "Build one outbound message and print its text.");
    bld->formatter(std::make_shared<BuildFormatter>());
    AddLogOptions(bld, buildLogLevel);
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

    SimulateOptions sim;
    CLI::App *simc = app.add_subcommand(
        "simulate", "Play the navigation application on a socket: answer requests, stream a capture.");
    simc->add_option("--listen", sim.listen, "unix:PATH, a PATH, or tcp:HOST:PORT (on a loopback address unless --allow-remote).")
        ->required()
        ->type_name("ADDRESS");
    simc->add_option("--scenario", sim.scenario,
                     "Rules and stream in JSON lines (default: the built-in examples/default-scenario.jsonl).")
        ->type_name("FILE");
    simc->add_option("--rate", sim.rate, "Lines per second of the stream's untimed lines, in place of the scenario's rate "
                     "(default: the scenario's; the built-in one's is 10); timed records keep their own gaps.")
        ->check(CLI::Range(0.001, 100000.0));
    simc->add_option("--replay", sim.replay,
                     "Send each host the in texts of this capture at its own pace, in place of the scenario's "
                     "stream; without --scenario no rule answers (the capture holds its answers) (default: none).")
        ->type_name("FILE");
    simc->add_option("--speed", sim.speed,
                     "Scale the stream's timing: 2 twice as fast, 0 as fast as the host reads (default 1).")
        ->check(CLI::Range(0.0, 1000.0));
    simc->add_option("--record", sim.record,
                     "Record each host's conversation as a timed capture, seen from the host: FILE for the first "
                     "host, then FILE.2, FILE.3, ... (before an extension: s.2.log) (default: none).")
        ->type_name("FILE");
    simc->add_option("--max-line", sim.maxLine,
                     "Longest request line in bytes; longer ones are skipped (default " +
                         std::to_string(sim.maxLine) + ").")
        ->check(kLineBytes);
    simc->add_option("--max-queue", sim.maxQueue,
                     "Bytes waiting for a host before its requests wait too (default " +
                         std::to_string(sim.maxQueue) + ").")
        ->check(kQueueBytes);
    simc->add_flag("--allow-remote", sim.allowRemote, "Listen on a TCP address that is not a loopback one (default: loopback only).");
    auto *serve = simc->add_option("--serve", sim.serve, "Stop after this many hosts have come and gone (default: run until "
                                           "interrupted).")
        ->check(CLI::PositiveNumber);
    simc->add_flag("--once", sim.once,
                   "Serve one host, run the scenario's steps and exit when they are through or the host leaves: "
                   "status 0 when every step passed, 1 when one failed or never ran, 2 for a usage or scenario "
                   "error (default: serve hosts until interrupted).")
        ->excludes(serve);
    // needs --once, checked by simulate itself: CLI11's "Needs:" column
    // would hide the description
    simc->add_option("--junit", sim.junit, "With --once: write a JUnit XML report of the steps to this file (default: none).")
        ->type_name("FILE");
    simc->footer(
        "Log on standard error: one line per text received (<) and sent (>), per host that comes or goes, and\n"
        "per step's outcome. A scenario line is a rule, {\"on\": 40402, \"send\": {\"Id\":30402,\"Ret\":0}}\n"
        "(optional \"delay\" in seconds, \"close\": true), the stream, {\"stream\": \"drive.jsonl\", \"rate\": 10}\n"
        "(optional \"speed\", \"loop\", \"close\"; a timed capture's in records keep their own gaps), or a\n"
        "step, run in file order for each host: {\"send\": TEXT}, {\"expect\": WHAT, \"where\": {\"Member\": VALUE},\n"
        "\"within\": 5}, {\"expect_none\": WHAT, \"within\": 5}, {\"sleep\": SECONDS}, {\"replay\": \"capture.log\",\n"
        "\"speed\": 1}, each with an optional \"name\".\n"
        "\"$Key\" in an answer takes the request's member Key.");

    HostOptions host;
    CLI::App *hostc = app.add_subcommand(
        "host", "A reference host on a socket: commands on standard input are built and sent, and every "
                "message received is decoded as by decode.");
    hostc->add_option("--connect", host.connect, "unix:PATH, a PATH, or tcp:HOST:PORT.")
        ->required()
        ->type_name("ADDRESS");
    hostc->add_flag("--text", host.text, kTextForm);
    AddLogOptions(hostc, host.logLevel);
    hostc->add_option("--linger", host.linger,
                      "Seconds to go on reading after the last command has been sent (default 0.5).")
        ->check(CLI::Range(0.0, 86400.0));
    hostc->add_option("--retry", host.retry, "Seconds to keep trying to connect (default 0: once).")
        ->check(CLI::Range(0.0, 86400.0));
    hostc->add_option("--id", host.ids,
                      "Show only these identifiers, received or sent: identifiers and ranges, 30409,30600-30699 "
                      "(default: all).")
        ->type_name("IDS");
    hostc->add_option("--dir", host.dir,
                      "Show only one direction: in (the deliveries of what is received) or out (what is sent) "
                      "(default: both).")
        ->type_name("TEXT:{in,out}");
    hostc->add_option("--record", host.record,
                      "Record every text sent and received as a timed capture, created or truncated (default: none).")
        ->type_name("FILE");
    hostc->add_option("--max-line", host.maxLine,
                      "Longest line received, in bytes; longer ones are reported and skipped (default " +
                          std::to_string(host.maxLine) + ").")
        ->check(kLineBytes);
    hostc->add_option("--max-queue", host.maxQueue,
                      "Bytes waiting for the peer before commands wait too (default " +
                          std::to_string(host.maxQueue) + ").")
        ->check(kQueueBytes);
    hostc->add_option("--hide", host.hide,
                      "Count the deliveries of these identifiers, and the library's log lines for them, instead of "
                      "printing them, so that a streamed drive does not flood the screen: identifiers and ranges, 30409,30600-30699 (default: none).")
        ->type_name("IDS");
    hostc->footer(
        "Commands, one per line: build NAME [ARGS ...] (as aprotocol build; quote JSON as in a shell),\n"
        "send TEXT (as it is), wait ID [SECONDS] (until a message ID has come after the text that\n"
        "ended the last wait or expect; at most SECONDS, default 5), expect ID [KEY=VALUE ...] [SECONDS] (as wait, until a delivery of ID\n"
        "has these values, named as decode prints them: ret=0, info.szName=...), sleep SECONDS, quit,\n"
        "help. The host ends at the end of its input, once everything is sent and --linger has passed,\n"
        "or when the peer closes. Exit status 1 if a command failed, a wait or expect saw nothing that\n"
        "would do, something could not be sent, or the connection failed or ended before the last\n"
        "command ran (those not run are named).");

    // --color may also follow a command's name; not build's, where all
    // after NAME is the builder's
    for (CLI::App *sub : {dec, rep, lst, simc, hostc}) sub->fallthrough();

    // For the shell completions; no group, so --help does not show it.
    CLI::App *words = app.add_subcommand("completion-words", "The words the shell completions offer.");
    words->group("");

    // Before parsing, so that a mistyped command or option is named instead
    // of "A subcommand is required".
    // The global options before it are skipped.
    int firstArg = 1;
    while (firstArg < argc && std::strncmp(argv[firstArg], "--color", 7) == 0)
        firstArg += std::strcmp(argv[firstArg], "--color") == 0 ? 2 : 1;
    if (firstArg < argc) {
        const std::string first = argv[firstArg];
        bool known = first == "-h" || first == "--help" || first == "--help-all" || first == "--version";
        for (const CLI::App *sub : app.get_subcommands([](CLI::App *) { return true; }))
            known = known || sub->get_name() == first;
        if (!known) {
            std::fprintf(stderr, "aprotocol: unknown %s \"%s\"\nRun with --help for more information.\n",
                         first.rfind('-', 0) == 0 ? "option" : "command", first.c_str());
            return kUsage;
        }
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
        app.exit(e);
        return kUsage;
    }

    SetColourMode(colour == "always" ? ColourMode::Always : colour == "never" ? ColourMode::Never : ColourMode::Auto);

    try {
        if (words->parsed()) return RunCompletionWords(app);
        if (dec->parsed()) return RunDecode(decode);
        if (rep->parsed()) return RunReport(report);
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
        if (simc->parsed()) return RunSimulate(sim);
        if (hostc->parsed()) return RunHost(host);
        if (lst->parsed())
            return RunList(asJson       ? ListForm::Json
                           : asMarkdown ? ListForm::Markdown
                           : missing    ? ListForm::Missing
                           : records    ? ListForm::Records
                                        : ListForm::Plain);
    } catch (const ToolError &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", Painted(stderr, Paint::Failure, std::string("aprotocol: ") + e.what()).c_str());
        return e.code();
    } catch (const std::exception &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", Painted(stderr, Paint::Failure, std::string("aprotocol: ") + e.what()).c_str());
        return kInput;
    }
    return kUsage;
}
