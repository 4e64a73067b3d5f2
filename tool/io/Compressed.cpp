#include "io/Compressed.h"

#include <fcntl.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "text/Error.h"

namespace aptool::compressed {

namespace {

// Compressed bytes read at a time.
constexpr std::size_t kChunk = 64 * 1024;
// What an xz stream may ask for its dictionary: the largest preset (-9)
// needs 64 MiB; a header asking for more is refused, not obeyed. (zstd has
// its own bound: frames whose window is over 128 MiB are refused.)
constexpr std::uint64_t kXzMemory = 256ull << 20;

struct Magic {
    Format format;
    std::string_view bytes;
    unsigned char firstMask;  // the bits of the first byte that count
};
constexpr Magic kMagics[] = {
    {Format::Gzip, {"\x1f\x8b", 2}, 0xff},
    {Format::Xz, {"\xfd" "7zXZ\0", 6}, 0xff},
    {Format::Zstd, {"\x28\xb5\x2f\xfd", 4}, 0xff},
    {Format::Zstd, {"\x50\x2a\x4d\x18", 4}, 0xf0},  // a skippable frame, 0x184D2A50 to 5F
};
constexpr std::size_t kLongestMagic = 6;

std::string Count(unsigned long long n, const char *what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

// One form's decompressor: from compressed bytes to plain ones, as far as
// the input and the room for output allow.
class Inflater {
public:
    virtual ~Inflater() = default;
    enum class Status {
        More,  // give it more input, or more room
        End,   // `last`: everything ended whole and was given
        Cut,   // `last`: the data ends inside a member, stream or frame
        Bad,   // corrupt: `why`
    };
    struct Step {
        std::size_t used = 0, made = 0;
        Status status = Status::More;
        std::string why;
    };
    // `last`: no byte of the file follows `in`.
    virtual Step Run(const unsigned char *in, std::size_t size, char *out, std::size_t room, bool last) = 0;
};

namespace {

class Gzip final : public Inflater {
public:
    Gzip() {
        if (inflateInit2(&z_, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();
    }
    ~Gzip() override { inflateEnd(&z_); }

    Step Run(const unsigned char *in, std::size_t size, char *out, std::size_t room, bool last) override {
        z_.next_in = const_cast<Bytef *>(in);
        z_.avail_in = static_cast<uInt>(size);
        z_.next_out = reinterpret_cast<Bytef *>(out);
        z_.avail_out = static_cast<uInt>(room);
        Step s;
        while (z_.avail_out > 0) {
            if (z_.avail_in > 0) member_ = true;
            const int r = inflate(&z_, Z_NO_FLUSH);
            if (r == Z_STREAM_END) {
                // another member may follow, as gzip's own concatenation makes
                member_ = false;
                inflateReset(&z_);
                if (z_.avail_in == 0) break;
                continue;
            }
            if (r == Z_BUF_ERROR || (r == Z_OK && z_.avail_in == 0)) break;
            if (r != Z_OK) {
                s.status = Status::Bad;
                s.why = z_.msg != nullptr ? z_.msg : r == Z_NEED_DICT ? "needs a preset dictionary" : zError(r);
                break;
            }
        }
        s.used = size - z_.avail_in;
        s.made = room - z_.avail_out;
        if (s.status == Status::More && last && z_.avail_in == 0 && z_.avail_out > 0)
            s.status = member_ ? Status::Cut : Status::End;
        return s;
    }

private:
    z_stream z_{};
    bool member_ = false;  // inside a member: its end not yet reached
};

class Xz final : public Inflater {
public:
    Xz() {
        if (lzma_stream_decoder(&s_, kXzMemory, LZMA_CONCATENATED) != LZMA_OK) throw std::bad_alloc();
    }
    ~Xz() override { lzma_end(&s_); }

    Step Run(const unsigned char *in, std::size_t size, char *out, std::size_t room, bool last) override {
        s_.next_in = in;
        s_.avail_in = size;
        s_.next_out = reinterpret_cast<std::uint8_t *>(out);
        s_.avail_out = room;
        Step s;
        while (s_.avail_out > 0) {
            // at the end of the file, LZMA_FINISH tells a whole end from a cut one
            const lzma_ret r = lzma_code(&s_, last ? LZMA_FINISH : LZMA_RUN);
            if (r == LZMA_STREAM_END) {
                s.status = Status::End;
                break;
            }
            if (r == LZMA_OK) {
                if (s_.avail_in == 0 && !last) break;
                continue;  // liblzma says LZMA_BUF_ERROR on the second call that gets nowhere
            }
            if (r == LZMA_BUF_ERROR) {
                if (last) s.status = Status::Cut;
                break;
            }
            s.status = Status::Bad;
            s.why = Why(r);
            break;
        }
        s.used = size - s_.avail_in;
        s.made = room - s_.avail_out;
        return s;
    }

private:
    static std::string Why(lzma_ret r) {
        switch (r) {
        case LZMA_MEMLIMIT_ERROR:
            return "it needs more than " + std::to_string(kXzMemory >> 20) + " MiB to decompress";
        case LZMA_MEM_ERROR:
            return "out of memory";
        case LZMA_OPTIONS_ERROR:
            return "options this reader does not know";
        case LZMA_FORMAT_ERROR:
            return "not an xz stream";
        default:
            return "the data does not decompress";
        }
    }

    lzma_stream s_ = LZMA_STREAM_INIT;
};

class Zstd final : public Inflater {
public:
    Zstd() : d_(ZSTD_createDStream()) {
        if (d_ == nullptr) throw std::bad_alloc();
    }
    ~Zstd() override { ZSTD_freeDStream(d_); }

    Step Run(const unsigned char *in, std::size_t size, char *out, std::size_t room, bool last) override {
        ZSTD_inBuffer i{in, size, 0};
        ZSTD_outBuffer o{out, room, 0};
        Step s;
        // between frames, a call without input would count as a frame begun
        while (o.pos < o.size && (i.pos < i.size || open_)) {
            const std::size_t r = ZSTD_decompressStream(d_, &o, &i);
            if (ZSTD_isError(r)) {
                s.status = Status::Bad;
                s.why = ZSTD_getErrorName(r);
                break;
            }
            open_ = r != 0;  // 0: a frame ended and all of it was given
            if (i.pos == i.size && o.pos < o.size) break;
        }
        s.used = i.pos;
        s.made = o.pos;
        if (s.status == Status::More && last && i.pos == i.size && o.pos < o.size)
            s.status = open_ ? Status::Cut : Status::End;
        return s;
    }

private:
    ZSTD_DStream *d_;
    bool open_ = false;  // inside a frame
};

std::unique_ptr<Inflater> MakeInflater(Format f) {
    switch (f) {
    case Format::Gzip:
        return std::make_unique<Gzip>();
    case Format::Xz:
        return std::make_unique<Xz>();
    case Format::Zstd:
        return std::make_unique<Zstd>();
    case Format::Plain:
        break;
    }
    return nullptr;
}

}  // namespace

const char *FormatName(Format f) {
    switch (f) {
    case Format::Gzip:
        return "gzip";
    case Format::Xz:
        return "xz";
    case Format::Zstd:
        return "zstd";
    case Format::Plain:
        break;
    }
    return "plain";
}

std::optional<Format> Sniff(std::string_view head, bool complete) {
    bool couldBe = false;
    for (const Magic &m : kMagics) {
        const std::size_t n = std::min(head.size(), m.bytes.size());
        bool match = n == 0 || (static_cast<unsigned char>(head[0]) & m.firstMask) == static_cast<unsigned char>(m.bytes[0]);
        for (std::size_t i = 1; match && i < n; ++i) match = head[i] == m.bytes[i];
        if (!match) continue;
        if (n == m.bytes.size()) return m.format;
        couldBe = true;
    }
    if (couldBe && !complete) return std::nullopt;
    return Format::Plain;
}

Format FileFormat(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Format::Plain;
    struct stat st {};
    std::string head;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char b[kLongestMagic];
        for (ssize_t n; head.size() < sizeof b && (n = channel::ReadSome(fd, b, sizeof b - head.size())) > 0;)
            head.append(b, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return Sniff(head, true).value_or(Format::Plain);
}

Source::Source(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

Source::~Source() = default;

bool Source::Pending() const {
    if (!fault_.empty()) return true;
    if (!known_) return false;
    if (format_ == Format::Plain) return !head_.empty();
    return !ended_ && (rawAt_ < rawEnd_ || full_ || eof_);
}

ssize_t Source::Read(channel::LineReader &in) {
    return in.Fill([this](char *space, std::size_t room) { return Read(space, room); });
}

ssize_t Source::Read(char *to, std::size_t room) {
    if (!fault_.empty()) Fault();
    if (!known_ && Sniffing() < 0) return -1;
    if (format_ != Format::Plain) return Inflate(to, room);
    if (head_.empty()) return channel::ReadSome(fd_, to, room);
    const std::size_t n = std::min(room, head_.size());
    std::memcpy(to, head_.data(), n);
    head_.erase(0, n);
    return static_cast<ssize_t>(n);
}

// Reads until the first bytes tell the form (one read(2) a call, so that a
// pipe's reader can wait in poll between them).
ssize_t Source::Sniffing() {
    char b[kLongestMagic];
    const ssize_t n = channel::ReadSome(fd_, b, sizeof b - head_.size());
    if (n < 0) return -1;
    eof_ = n == 0;
    head_.append(b, static_cast<std::size_t>(n));
    read_ += static_cast<std::size_t>(n);
    const std::optional<Format> f = Sniff(head_, eof_);
    if (!f) {
        errno = EAGAIN;
        return -1;
    }
    known_ = true;
    format_ = *f;
    if (format_ == Format::Plain) return 0;
    inflater_ = MakeInflater(format_);
    raw_ = std::make_unique<unsigned char[]>(kChunk);
    std::memcpy(raw_.get(), head_.data(), head_.size());
    rawEnd_ = head_.size();
    head_.clear();
    return 0;
}

ssize_t Source::Inflate(char *to, std::size_t room) {
    if (ended_) return 0;
    if (!Pending()) {
        const ssize_t n = channel::ReadSome(fd_, raw_.get(), kChunk);
        if (n < 0) return -1;
        eof_ = n == 0;
        rawAt_ = 0;
        rawEnd_ = static_cast<std::size_t>(n);
        read_ += rawEnd_;
    }
    const Inflater::Step s = inflater_->Run(raw_.get() + rawAt_, rawEnd_ - rawAt_, to, room, eof_);
    rawAt_ += s.used;
    full_ = s.made == room;
    const ssize_t made = static_cast<ssize_t>(s.made);
    given_ += s.made;
    lines_ += static_cast<unsigned long long>(std::count(to, to + s.made, '\n'));
    const char *form = FormatName(format_);
    auto after = [this] { return ", after " + Count(lines_, "line") + " (" + Count(given_, "byte") + ") of the capture"; };
    switch (s.status) {
    case Inflater::Status::End:
        ended_ = true;
        return made;
    case Inflater::Status::More:
        if (made > 0) return made;
        if (!eof_) {
            errno = EAGAIN;
            return -1;
        }
        [[fallthrough]];  // the file ended and nothing more comes out
    case Inflater::Status::Cut:
        fault_ = name_ + ": " + form + " data cut short: the file ends at byte " + std::to_string(read_) + after();
        break;
    case Inflater::Status::Bad:
        fault_ = name_ + ": corrupt " + form + " data at byte " + std::to_string(read_ - (rawEnd_ - rawAt_)) +
                 " of the file (" + s.why + ")" + after();
        break;
    }
    if (made > 0) return made;
    Fault();
}

void Source::Fault() { throw ToolError(kInput, fault_); }

}  // namespace aptool::compressed
