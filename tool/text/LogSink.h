// Where the library's log lines go while the tool runs: standard error, one
// line per log call. Line breaks and other control bytes inside a logged
// text (a version text may hold a newline) are written as \n, \r, \xNN so
// that every log call stays one line; tabs, which the library's own formats
// contain, are kept.
#ifndef APROTOCOL_TOOL_LOGSINK_H
#define APROTOCOL_TOOL_LOGSINK_H

#include <string>
#include <vector>

#include "HostServices.h"

namespace aptool {

// A log level above every level the library uses: -q.
inline constexpr int kNoLibraryLog = 1000;
// Not a level: the library's failure lines alone, whatever their level
// (every one is at 8, among routine receipts of high-rate data there).
inline constexpr int kLibraryFailures = 9;

// Whether a log line is one of the library's failure lines: "Vela Rcv
// <words> Failed : ..." or "Vela Snd <words> Failed : ...", told apart from
// a receipt ("... Ok : ...", "... OK ...") by what follows the words, so a
// received text quoted in a receipt cannot pass for one.
bool IsLibraryFailure(const char *text);

class StderrLog : public aphost::LogSink {
public:
    // Installs itself for `minLevel` and up (kLibraryFailures: the failure
    // lines alone); puts the previous sink back when destroyed.
    explicit StderrLog(int minLevel);
    ~StderrLog() override;
    void Write(int level, const char *file, int line, const char *text) override;

    // Keeps the lines written from now on instead of printing them, until
    // Release prints them (true) or drops them (false): the host learns only
    // after the library has logged whether the text was one it hides.
    void Hold();
    // Returns how many lines were dropped.
    long Release(bool print);

private:
    void Print(const std::string &line) const;

    const bool failuresOnly_;
    aphost::LogSink *previous_;
    int previousLevel_;
    bool holding_ = false;
    std::vector<std::string> held_;
};

}  // namespace aptool

#endif
