// The host services layer: what a process that loads the library exports
// (VELALogDetail, G_base64Decode, ZtStrlcpy), plus the log sinks behind
// VELALogDetail. Used by the tests, the tool, the benchmarks and the fuzzers.
#ifndef APROTOCOL_HOST_SERVICES_H
#define APROTOCOL_HOST_SERVICES_H

#include <cstdio>
#include <string>
#include <vector>

#include "AProtocol.h"
#include "AProtocolHostServices.h"  // declares the three services with C linkage

namespace aphost {

// One formatted log line.
struct LogRecord {
    int level;
    std::string file;
    int line;
    std::string text;
    std::string format;  // as the library passed it, before formatting
};

// Receives each line at or above the minimum level, already formatted.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(int level, const char *file, int line, const char *text) = 0;
};

// Installs `sink` for lines of `minLevel` and up (NULL: lines are dropped
// unformatted). Returns the previous sink. Not synchronised: set it before
// messages flow.
LogSink *SetLogSink(LogSink *sink, int minLevel = 0);
// Lines below the minimum are never formatted, so a quiet host pays almost
// nothing for them.
int LogMinLevel();

// Writes "[level] file:line text" lines to a stdio stream.
class StreamSink : public LogSink {
public:
    explicit StreamSink(std::FILE *out) : out_(out) {}
    void Write(int level, const char *file, int line, const char *text) override;

private:
    std::FILE *out_;
};

// The format of the line being written, while a sink's Write runs (NULL
// otherwise): a sink that tells lines apart by their format reads it here.
const char *CurrentFormat();

// Keeps every line with its format, for tests. Installs itself for every level while it
// lives and puts the previous sink back when destroyed.
class RecordingSink : public LogSink {
public:
    RecordingSink();
    ~RecordingSink() override;
    void Write(int level, const char *file, int line, const char *text) override;

    std::vector<LogRecord> records;
    // The texts alone, in order.
    std::vector<std::string> Texts() const;
    void Clear() { records.clear(); }

private:
    LogSink *previous_;
    int previousLevel_;
};

// The base64 decoder behind G_base64Decode.
void DecodeBase64(const char *text, int size, unsigned char **data, unsigned int *length);

// A seam for tests: while set, G_base64Decode hands every call to `fn`
// (which may call DecodeBase64 itself). NULL restores the real decoder.
// Returns the previous override.
using Base64Fn = void (*)(const char *text, int size, unsigned char **data, unsigned int *length);
Base64Fn SetBase64Override(Base64Fn fn);

}  // namespace aphost

#endif
