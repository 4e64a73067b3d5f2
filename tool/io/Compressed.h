// Captures read as they are, compressed or not. Head units rotate their
// logs and compress them (gzip, xz, zstd); the form is told by the first
// bytes, never by the name, so a drive.log that is gzip and a drive.log.gz
// that is plain both read right. Concatenated members, streams and frames
// read on to the end, as zcat does. It streams: one chunk of the compressed
// file and the decompressor's window are held, never the whole; lines are
// bounded by whoever reads them (the line reader's limit).
//
//   compressed::Source src(fd, "drive.log.1.gz");
//   channel::LineReader in(maxLine);
//   for (;;) { ssize_t n = src.Read(in); ... in.Next(line) ... }  // as LineReader::Read(fd)
#ifndef APROTOCOL_TOOL_IO_COMPRESSED_H
#define APROTOCOL_TOOL_IO_COMPRESSED_H

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/LineReader.h"

namespace aptool::compressed {

enum class Format { Plain, Gzip, Xz, Zstd };
const char *FormatName(Format f);  // "plain", "gzip", "xz", "zstd"

// The form the first bytes of a stream say; nullopt while they could still
// begin a compressed one and more may come. `complete`: nothing follows
// `head` (then a beginning too short to tell is plain; an empty stream is).
std::optional<Format> Sniff(std::string_view head, bool complete);

// The form of the regular file at PATH; Plain for anything else or what
// cannot be opened (the reading says why).
Format FileFormat(const std::string &path);

class Inflater;  // one form's decompressor

// The bytes of a file descriptor as a plain capture: a plain stream's as
// read(2) gives them, a compressed one's decompressed.
class Source {
public:
    // NAME names the input in errors.
    Source(int fd, std::string name);
    ~Source();
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    // Up to `room` bytes into `to`, with at most one read(2): >0 bytes, 0
    // end of stream, -1 with errno (EAGAIN: nothing to give yet, call again
    // once the descriptor is readable, or at once when Pending()). Compressed
    // data cut short or corrupt throws ToolError (input) naming the input,
    // the byte of the file it was read to, and the lines and bytes given
    // before; the bytes before the fault are given first.
    ssize_t Read(char *to, std::size_t room);
    // The same into a line reader's free space, as LineReader::Read(fd).
    ssize_t Read(channel::LineReader &in);
    // Whether Read may give bytes without reading the descriptor: a poll
    // for it must not wait then.
    bool Pending() const;
    // What the stream is: Plain until its first bytes tell.
    Format format() const { return format_; }

private:
    ssize_t Sniffing();
    ssize_t Inflate(char *to, std::size_t room);
    [[noreturn]] void Fault();

    int fd_;
    std::string name_;
    Format format_ = Format::Plain;
    bool known_ = false;        // the first bytes have told the form
    bool eof_ = false;          // read(2) gave 0
    bool ended_ = false;        // the compressed data ended whole
    bool full_ = false;         // the last inflating filled the room: more may be waiting
    std::string head_;          // the first bytes, until they are handed on
    std::unique_ptr<unsigned char[]> raw_;  // compressed bytes read and not yet inflated
    std::size_t rawAt_ = 0, rawEnd_ = 0;
    std::unique_ptr<Inflater> inflater_;
    unsigned long long read_ = 0;   // bytes of the file read
    unsigned long long given_ = 0;  // bytes given out
    unsigned long long lines_ = 0;  // newlines given out
    std::string fault_;             // the fault, once the bytes before it are given
};

}  // namespace aptool::compressed

#endif
