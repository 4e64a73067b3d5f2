// The reference host's poll loop: one connection to the peer, non-blocking
// writes behind a bounded queue, the peer's lines decoded as they come
// (each delivery printed as `decode` prints it) and handed to the script,
// and the script's lines read from standard input (at a terminal through
// the line editor) while nothing holds them back. One thread; while the
// queue is full no further command runs.
#ifndef APROTOCOL_TOOL_TALK_HOSTLOOP_H
#define APROTOCOL_TOOL_TALK_HOSTLOOP_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "decode/TextDecoder.h"
#include "io/Capture.h"
#include "io/LineReader.h"
#include "io/OutQueue.h"
#include "talk/HostScript.h"

namespace aptool {

class LineEditor;
class StderrLog;

namespace channel {
struct Address;
class StopSignals;
}  // namespace channel

struct HostSettings {
    double linger = 0.5;  // seconds of reading after the last command
    double retry = 0;     // seconds of trying to connect
    std::size_t maxLine = 64 * 1024;
    std::size_t maxQueue = 1024 * 1024;
    std::string record;   // the conversation's timed capture; empty: none
};

class HostLoop {
public:
    // `filter`: what is printed of what comes and goes.
    HostLoop(const HostSettings &s, const DecodeFilter &filter, HostVoice &voice, HostScript &script);
    ~HostLoop();
    HostLoop(const HostLoop &) = delete;
    HostLoop &operator=(const HostLoop &) = delete;

    // Opens the recording and connects, trying for --retry seconds; false
    // when no connection came (said, and the script named as not run).
    bool Connect(const channel::Address &a, const channel::StopSignals &signals);
    // Runs the script against the peer until both are through, the peer
    // has gone or a signal stops it; the deliveries through `decoder`, the
    // library's log through `log`.
    void Run(TextDecoder &decoder, StderrLog &log, const channel::StopSignals &signals);
    // What went, after the decoder's summary of what came: the sent texts
    // not shown, and the library's log lines hidden.
    void Summary() const;

    // Queues a text for the peer, shown and recorded; throws ToolError for
    // one with a newline.
    void Send(const std::string &text, int id);

private:
    bool Reading() const { return stdinOpen_ && !script_.Quit(); }
    void Loop(const channel::StopSignals &signals);
    bool FromPeer(const channel::StopSignals &signals);
    void WriteFailed(const channel::StopSignals &signals);
    void NotRun(const std::string &why, const channel::StopSignals &signals);
    void Received();
    // The decoder's values of the text being read: the one place they come in.
    void Delivered(const DecodedLine &l);
    void FromStdin();
    // `id`: the text's identifier when known (a built text), else 0.
    bool ShowsSent(const std::string &text, int id) const;
    void Recorded(bool ok);

    const HostSettings &settings_;
    const DecodeFilter &filter_;
    HostVoice &voice_;
    HostScript &script_;
    int fd_ = -1;
    channel::LineReader in_;
    channel::OutQueue out_;
    capture::Recorder record_;
    TextDecoder *decoder_ = nullptr;
    StderrLog *log_ = nullptr;
    std::unique_ptr<LineEditor> editor_;  // at a terminal only
    long hiddenLogLines_ = 0;
    long sent_ = 0, sentHidden_ = 0;
    bool stdinOpen_ = true;
    long line_ = 0;                         // lines received
    std::optional<std::string> delivered_;  // of the text being read
};

}  // namespace aptool

#endif
