// Compressed captures read as they are: each form told by its first bytes
// whatever the file is called, concatenations read whole, data cut short or
// corrupt an input error after the lines before it, and a decompression
// bomb held to the line limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <lzma.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "io/Capture.h"
#include "io/Compressed.h"
#include "io/LineReader.h"
#include "io/Replay.h"
#include "text/Error.h"

namespace {

using namespace aptool;
using compressed::Format;

// ---- compressors, as the head unit's tools write ----------------------------

std::string Gzip(const std::string &plain) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The output is given its full room in advance, because deflate is called just once: with too
    // little space it would return Z_OK instead of Z_STREAM_END.
    std::string out(deflateBound(&z, plain.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // Cuts the string to the bytes produced. The unused zeros would otherwise follow the member in
    // the file and be read as trailing data.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string Xz(const std::string &plain) {
    std::string out(lzma_stream_buffer_bound(plain.size()), '\0');
    // Serves as the write position in out: the encoder starts at 0 and leaves the number of bytes
    // written, to which the string is then cut.
    std::size_t n = 0;
    EXPECT_EQ(lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t *>(plain.data()),
                                      plain.size(), reinterpret_cast<uint8_t *>(out.data()), &n, out.size()),
              LZMA_OK);
    out.resize(n);
    return out;
}

// With its checksum, as the zstd command writes by default.
std::string Zstd(const std::string &plain) {
    ZSTD_CCtx *c = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
    std::string out(ZSTD_compressBound(plain.size()), '\0');
    // The return value is either a size or an error code, so it is tested with ZSTD_isError before
    // it is used as the length.
    const std::size_t n = ZSTD_compress2(c, out.data(), out.size(), plain.data(), plain.size());
    EXPECT_FALSE(ZSTD_isError(n));
    out.resize(n);
    ZSTD_freeCCtx(c);
    return out;
}

struct Form {
    Format format;
    std::function<std::string(const std::string &)> compress;
};
// The table that the tests on concatenated, cut and corrupt data run over; a new form added here,
// with its compressor, is covered by them too.
const Form kCompressed[] = {{Format::Gzip, Gzip}, {Format::Xz, Xz}, {Format::Zstd, Zstd}};

// ---- files and reading -----------------------------------------------------

// The texts a replay of the file sends, read line by line as the simulator
// reads it, against those of the plain capture.
std::vector<std::string> ReplayTexts(const replay::Script &s) {
    std::vector<std::string> out;
    for (const replay::Text &t : s.texts) out.push_back(t.text);
    return out;
}
void ExpectReplaysAs(const std::string &path, const std::string &plain) {
    // The reference is the same loader fed with the plain text from memory, so the comparison
    // shows what the file and its compression change, not whether the loader reads a capture
    // rightly.
    const replay::Script file = replay::LoadFile(path), text = replay::Load("plain", plain);
    EXPECT_EQ(ReplayTexts(file), ReplayTexts(text));
    EXPECT_EQ(file.outbound, text.outbound);
}

std::string DriveLog() {
    std::ifstream in(std::string(APROTOCOL_SOURCE_DIR) + "/examples/drive.log", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> LinesOf(const std::string &text) {
    std::vector<std::string> lines;
    // The line passed in is a view, so it is copied into a string that can outlive the call and
    // the text.
    capture::ForEachLine(text, [&](std::string_view l, long) { lines.emplace_back(l); });
    return lines;
}

// Gives each test a new directory, so files of the same name in different tests do not meet.
class CompressedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/aprotocol-compressed.XXXXXX";
        // mkdtemp replaces the X characters in place, so tmpl must be a writable array, and dir_
        // is taken from it only afterwards.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    // Also runs when an ASSERT has left the test early, so the directory goes away in that case as
    // well.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string Write(const std::string &name, const std::string &bytes) {
        const std::string path = dir_ + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the path is returned. A second call with the same name replaces the
        // file, which the loops over the forms rely on.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string dir_;
};

struct Read {
    std::vector<std::string> lines;
    long tooLong = 0;
    bool tail = false;  // the last line came without its newline
    std::optional<ToolError> error;
    Format format = Format::Plain;
};

// A file through a Source into a line reader, as decode reads it.
Read ReadLines(const std::string &path, std::size_t maxLine = channel::kDefaultMaxLine) {
    Read r;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    compressed::Source src(fd, path);
    channel::LineReader in(maxLine);
    std::string line;
    // Both Next and Rest report through this, and both put their text into the same line variable,
    // so it must be called before the reader is asked again.
    auto take = [&](channel::LineReader::Got got) {
        if (got == channel::LineReader::Got::TooLong) ++r.tooLong;
        if (got == channel::LineReader::Got::Line) r.lines.push_back(line);
    };
    for (;;) {
        ssize_t n;
        try {
            n = src.Read(in);
        } catch (const ToolError &e) {
            // The error is kept and not passed on: the lines taken in earlier rounds stay in r,
            // and the unfinished tail is still collected below, so a test can examine both.
            r.error = e;
            break;
        }
        // No data at this moment is neither the end nor a failure, so the source is asked again.
        if (n < 0 && errno == EAGAIN) continue;
        EXPECT_GE(n, 0) << std::strerror(errno);
        // Empties the reader before more is read. A TooLong does not end this loop; it is counted,
        // and the lines after it are still taken.
        for (channel::LineReader::Got got; (got = in.Next(line)) != channel::LineReader::Got::None;) take(got);
        if (n <= 0) break;
    }
    const channel::LineReader::Got got = in.Rest(line);
    // True as well when Rest reports TooLong, since anything but None means that bytes were left
    // without a newline.
    r.tail = got != channel::LineReader::Got::None;
    take(got);
    r.format = src.format();
    ::close(fd);
    return r;
}

// ---- the first bytes ---------------------------------------------------------

TEST(CompressedSniff, TheFirstBytesTellTheFormOrWaitForMore) {
    // complete tells whether the file ends after head. An empty form means undecided: the single
    // byte 1f has to wait while more may come, but is Plain once the file is known to stop there.
    // A head that already differs from the known beginnings is Plain at once.
    const struct {
        std::string head;
        bool complete;
        std::optional<Format> form;
    } cases[] = {
        {"", true, Format::Plain},
        {"", false, std::nullopt},
        {"\x1f", false, std::nullopt},
        {"\x1f", true, Format::Plain},  // one byte that could have begun gzip, then nothing
        {"\x1f\x8b", false, Format::Gzip},
        {"\x1f\x8c", false, Format::Plain},
        {"\xfd" "7zX", false, std::nullopt},
        {std::string("\xfd" "7zXZ\0", 6), false, Format::Xz},
        {std::string("\xfd" "7zXZ\1", 6), false, Format::Plain},
        {"\x28\xb5\x2f\xfd", false, Format::Zstd},
        {"(1716013788.1) in {}", false, Format::Plain},  // a timed record starts as zstd does
        {"\x5e\x2a\x4d\x18", false, Format::Zstd},       // a skippable frame first
        {"\x60\x2a\x4d\x18", false, Format::Plain},
        {"{\"Id\":30900}", false, Format::Plain},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.head) + (c.complete ? " (complete)" : ""));
        EXPECT_EQ(compressed::Sniff(c.head, c.complete), c.form);
    }
}

// ---- whole captures ---------------------------------------------------------

TEST_F(CompressedFiles, EachFormReadsAsThePlainCaptureWhateverItsName) {
    const std::string plain = DriveLog();
    ASSERT_GT(plain.size(), 256u * 1024) << "more than a few chunks of compressed input and of the line reader";
    const std::vector<std::string> lines = LinesOf(plain);
    // names that say another form, or none
    const struct {
        Format format;
        const char *name;
        std::string bytes;
    } cases[] = {
        {Format::Plain, "drive.log.gz", plain},
        {Format::Gzip, "drive.log", Gzip(plain)},
        {Format::Xz, "drive.log.zst", Xz(plain)},
        {Format::Zstd, "drive", Zstd(plain)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        // Here the form is asked of the file without reading it through, and it must match what
        // the reader reports below. The first row shows that the name has no say: plain text
        // called .gz is Plain.
        EXPECT_EQ(compressed::FileFormat(path), c.format);
        const Read r = ReadLines(path);
        // The message after << is evaluated only when the check fails, that is when error holds a
        // value, so the empty optional is not dereferenced on success.
        EXPECT_FALSE(r.error.has_value()) << r.error->what();
        EXPECT_EQ(r.format, c.format);
        EXPECT_EQ(r.lines, lines);
        ExpectReplaysAs(path, plain);
    }
}

TEST_F(CompressedFiles, ConcatenatedMembersStreamsAndFramesReadWhole) {
    const std::string plain = DriveLog();
    // cut inside a line: the line goes on in the next member
    const std::size_t cut = plain.size() / 3 + 7;
    // Guards the setup: if the example drive changes so that the cut falls right behind a newline,
    // the case of a line that spans two members would silently no longer be tested.
    ASSERT_NE(plain[cut - 1], '\n');
    for (const Form &f : kCompressed) {
        SCOPED_TRACE(compressed::FormatName(f.format));
        const std::string path =
            Write("rotated.log", f.compress(plain.substr(0, cut)) + f.compress(plain.substr(cut)) + f.compress(""));
        // The file ends with a member made from an empty text, which must add neither a line nor
        // an error.
        ExpectReplaysAs(path, plain);
        EXPECT_EQ(ReadLines(path).lines, LinesOf(plain));
    }
}

TEST_F(CompressedFiles, DataCutShortIsAnInputErrorAfterTheLinesBeforeIt) {
    const std::string plain = DriveLog();
    const std::vector<std::string> lines = LinesOf(plain);
    for (const Form &f : kCompressed) {
        const char *form = compressed::FormatName(f.format);
        SCOPED_TRACE(form);
        const std::string whole = f.compress(plain);
        const std::size_t size = whole.size() / 2;
        const std::string path = Write("drive.log.1", whole.substr(0, size));
        const Read r = ReadLines(path);
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(r.error->code(), kInput);
        // The tail is the last entry of r.lines when there is one, so it is taken off to count the
        // lines that came complete.
        const std::size_t whole_lines = r.lines.size() - (r.tail ? 1 : 0);
        ASSERT_GT(whole_lines, 0u) << "the lines before the cut are kept";
        ASSERT_LT(whole_lines, lines.size());
        EXPECT_EQ(std::vector<std::string>(r.lines.begin(), r.lines.begin() + static_cast<long>(whole_lines)),
                  std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(whole_lines)));
        // a line cut in two is given as far as it came
        if (r.tail) {
            // rfind with position 0 can match only at the start, so this asks whether the cut line
            // is a beginning of the line that stands at the same place in the plain capture.
            EXPECT_EQ(lines[whole_lines].rfind(r.lines.back(), 0), 0u);
        }
        // The byte is a position in the compressed file, here its whole length, while the line
        // count leaves out the tail. The comparison stops at the parenthesis, so what follows it
        // is not fixed.
        EXPECT_EQ(std::string(r.error->what()).rfind(path + ": " + form + " data cut short: the file ends at byte " +
                                                         std::to_string(size) + ", after " +
                                                         std::to_string(whole_lines) + " lines (",
                                                     0),
                  0u)
            << r.error->what();
        // the same for a replay's reading
        try {
            // Unlike the line by line reading, a replay gives no part of the capture: the load as
            // a whole throws.
            replay::LoadFile(path);
            ADD_FAILURE() << "a cut file replayed";
        } catch (const ToolError &e) {
            EXPECT_EQ(e.code(), kInput);
            EXPECT_EQ(std::string(e.what()).rfind(path + ": " + form + " data cut short", 0), 0u) << e.what();
        }
    }
}

TEST_F(CompressedFiles, CorruptDataIsAnInputErrorSayingHowFarItWasRead) {
    const std::string plain = DriveLog();
    // One past a newline, so that the intact first member ends with a whole line and its lines can
    // be compared without a cut one at the end.
    const std::size_t cut = plain.find('\n', plain.size() / 2) + 1;
    const std::vector<std::string> first = LinesOf(plain.substr(0, cut));
    for (const Form &f : kCompressed) {
        const char *form = compressed::FormatName(f.format);
        SCOPED_TRACE(form);
        const std::string good = f.compress(plain.substr(0, cut));
        std::string bad = f.compress(plain.substr(cut));
        // Flips bits in 16 bytes in the middle of the second member. XOR with a value other than
        // zero changes each of them, and the beginning that tells the form is left alone.
        for (std::size_t i = bad.size() / 2; i < bad.size() / 2 + 16; ++i) bad[i] = static_cast<char>(bad[i] ^ 0x5a);
        const std::string path = Write("drive.log", good + bad);
        const Read r = ReadLines(path);
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(r.error->code(), kInput);
        // the first member's lines are all kept, whole
        ASSERT_GE(r.lines.size(), first.size());
        // Only the beginning is compared, because the decoder may give out some lines of the
        // damaged member before it notices the damage.
        EXPECT_EQ(std::vector<std::string>(r.lines.begin(), r.lines.begin() + static_cast<long>(first.size())), first);
        const std::string what = r.error->what();
        const std::string lead = path + ": corrupt " + form + " data at byte ";
        ASSERT_EQ(what.rfind(lead, 0), 0u) << what;
        // stoul stops at the blank after the number. The position counts from the start of the
        // file, so it must lie behind the good member, not merely somewhere in the damaged one.
        const unsigned long at = std::stoul(what.substr(lead.size()));
        EXPECT_GE(at, good.size()) << what;
        EXPECT_LE(at, good.size() + bad.size()) << what;
        EXPECT_NE(what.find(" of the file ("), std::string::npos) << what;
        EXPECT_NE(what.find(", after "), std::string::npos) << what;
    }
    // bytes after the last member that begin no other are corrupt too
    const std::string path = Write("trailing.log", Gzip(plain) + "not gzip");
    const Read r = ReadLines(path);
    ASSERT_TRUE(r.error.has_value());
    // Equal and not merely a beginning: the trailing bytes must not show up as one more line.
    EXPECT_EQ(r.lines, LinesOf(plain));
    EXPECT_NE(std::string(r.error->what()).find("corrupt gzip data"), std::string::npos) << r.error->what();
}

// ---- a bomb -----------------------------------------------------------------

long MaxResidentKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // On Linux this is the peak in KiB since the process began. It does not fall again when memory
    // is released, so two readings show whether a new peak was reached in between.
    return u.ru_maxrss;
}

TEST_F(CompressedFiles, ABombIsHeldToTheLineLimit) {
    // 128 MiB of one line with no newline, a few KiB compressed, then a text
    constexpr std::size_t kMiB = 1 << 20, kBomb = 128;
    ZSTD_CCtx *c = ZSTD_createCCtx();
    const std::string block(kMiB, 'x');
    std::string packed(ZSTD_CStreamOutSize(), '\0'), out;
    // One round more than there are blocks: the last piece, at i == kBomb, brings the newline that
    // ends the long line, and a normal text after it.
    for (std::size_t i = 0; i <= kBomb; ++i) {
        const std::string piece = i < kBomb ? block : "\n{\"Id\":30900,\"HeartBeat\":1}\n";
        ZSTD_inBuffer in{piece.data(), piece.size(), 0};
        for (std::size_t left = 1; left != 0;) {
            ZSTD_outBuffer o{packed.data(), packed.size(), 0};
            // The result means different things in the two modes. With ZSTD_e_end, 0 says that the
            // frame is written out completely; with ZSTD_e_continue it is just a hint, so the
            // check below ends the round once the input is used up.
            left = ZSTD_compressStream2(c, &o, &in, i < kBomb ? ZSTD_e_continue : ZSTD_e_end);
            ASSERT_FALSE(ZSTD_isError(left));
            out.append(packed.data(), o.pos);
            if (i < kBomb && in.pos == in.size) break;
        }
    }
    ZSTD_freeCCtx(c);
    ASSERT_LT(out.size(), kMiB);
    const std::string path = Write("bomb.log", out);
    // Taken after the file was built, so the memory the compressor needed is already in the peak
    // and is not counted against the reader.
    const long before = MaxResidentKiB();
    const Read r = ReadLines(path, 64 * 1024);
    EXPECT_FALSE(r.error.has_value()) << r.error->what();
    EXPECT_EQ(r.tooLong, 1);
    EXPECT_EQ(r.lines, std::vector<std::string>{"{\"Id\":30900,\"HeartBeat\":1}"});
    // streamed: the process grew by far less than the line it skipped
    EXPECT_LT(MaxResidentKiB() - before, static_cast<long>(16 * 1024)) << "KiB";
}

}  // namespace
