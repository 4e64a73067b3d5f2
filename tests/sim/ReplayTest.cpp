// The pacing of a replayed capture (replay::Script and replay::Sender) on a
// clock the test moves, so the times are exact; the recorder's stamps and
// notes. The simulator cases check the same on real sockets, with margins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/Clock.h"
#include "io/Capture.h"
#include "io/Replay.h"
#include "text/Error.h"

namespace rp = aptool::replay;
namespace cap = aptool::capture;

namespace {

const char kCapture[] =
    "# a short session\n"
    "(100.000000) in {\"Id\":30000}\n"
    "(100.250000) out {\"Id\":40000,\"UUID\":\"u\"}\n"
    "(100.500000) in {\"Id\":30900,\"HeartBeat\":1}\n"
    "(101.5) in {\"Id\":30900,\"HeartBeat\":2}\r\n"
    "(101.2) in {\"Id\":30900,\"HeartBeat\":3}\n"   // earlier than the one before
    "(1x) in {\"Id\":30900}\n"                       // no record: not sent
    "\n"
    "(103.000000) out {\"Id\":40402,\"IsGuide\":1}\n"
    "(104.000000) in {\"Id\":30402,\"Ret\":0}\n";

struct Sent {
    double at;
    std::string text;
};

// Runs a sender to its end as a poll loop would: waking at each due time
// plus `late` seconds (a busy machine), or `stall` seconds late once before
// text `stallAt`.
std::vector<Sent> Paced(const rp::Script &s, rp::Pace pace, double late = 0, std::size_t stallAt = 0,
                      double stall = 0, std::size_t limit = 100) {
    rp::Sender send(s, pace);
    double now = 1000;
    send.Start(now);
    std::vector<Sent> out;
    while (!send.Done() && out.size() < limit) {
        // Moves the clock to the due time but never back, then adds the delay. Without the max, a
        // text already overdue would pull the clock into the past.
        now = std::max(now, send.Due()) + late;
        // stallAt counts from 0, so 2 delays the third text. The size limit in the loop condition
        // stops a sender that never gets done.
        if (out.size() == stallAt && stall > 0) now += stall;
        const std::string *t = send.Next(now);
        if (t == nullptr) {
            ADD_FAILURE() << "nothing due at the time the sender named";
            break;
        }
        out.push_back({now, *t});
    }
    return out;
}

TEST(ReplayScript, InRecordsAndUntimedLinesAreSentOutRecordsAndMalformedLinesAreNot) {
    const rp::Script s = rp::Load("c.log", kCapture);
    ASSERT_EQ(s.texts.size(), 5u);
    EXPECT_EQ(s.texts[0].text, "{\"Id\":30000}");
    EXPECT_EQ(s.texts[2].text, "{\"Id\":30900,\"HeartBeat\":2}") << "the CR of a CR LF is not part of the text";
    EXPECT_EQ(s.texts[4].text, "{\"Id\":30402,\"Ret\":0}");
    // each gap counts from the in record before, across the out records;
    // the record after the clock stepped back takes the usual gap, the
    // median of the others (0.5, 1.0 and 2.8)
    const double gaps[] = {0, 0.5, 1.0, 0, 2.8};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(s.texts[i].timed);
        EXPECT_EQ(s.texts[i].afterStep, i == 3) << i;
        EXPECT_NEAR(s.texts[i].gap, gaps[i], 1e-9) << i;
    }
    EXPECT_EQ(s.outbound, 2);
    EXPECT_EQ(s.steps, 1);
    EXPECT_EQ(s.firstStep, 6);
    EXPECT_NEAR(s.usualGap, 1.0, 1e-9);
    EXPECT_EQ(s.malformed, 1);
    EXPECT_EQ(s.firstMalformed, 7);
    EXPECT_NEAR(s.Duration(10), 5.3, 1e-9);
    const std::string d = s.Describe(10, 0.5);
    EXPECT_NE(d.find("5 texts, 10.6 s at speed 0.5"), std::string::npos) << d;
    EXPECT_NE(d.find("1 clock step (line 6: back by 0.3 s), the text after it sent after the usual gap of 1 s"),
              std::string::npos)
        << d;
    EXPECT_NE(d.find("2 out records not sent"), std::string::npos) << d;
    EXPECT_NE(d.find("1 malformed line not sent (line 7: "), std::string::npos) << d;

    const rp::Script untimed = rp::Load("u.jsonl", "{\"Id\":30000}\n# c\n\n{\"Id\":30101}\nnot json\n");
    ASSERT_EQ(untimed.texts.size(), 3u);
    EXPECT_EQ(untimed.texts[2].text, "not json") << "an untimed line goes as it is, JSON or not";
    EXPECT_FALSE(untimed.texts[1].timed);
    EXPECT_EQ(untimed.Describe(400, 1), "3 texts at 400 Hz");
}

// A line over the limit is never kept, from a text or from a file read line
// by line: it is counted and said, and the lines around it are sent. The
// limit is the line reader's: a CR before the newline does not count.
TEST(ReplayScript, LinesOverTheLimitAreSkippedAndCounted) {
    // 19 bytes: the lines of 19 (one with a CR LF) are kept, the longer ones are not
    const std::string capture = "(1) in {\"Id\":30000}\n(2) in {\"Id\":30001}\r\n(2.5) in {\"Pad\":\"" +
                                std::string(300, 'x') + "\"}\n(3) in {\"Id\":30002,\"X\":1}\n\n" +
                                "(4) in {\"Id\":30003}";  // a last line without its newline
    char path[] = "/tmp/aptool-replay-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, capture.data(), capture.size()), static_cast<ssize_t>(capture.size()));
    close(fd);
    const rp::Script fromFile = rp::LoadFile(path, 19);
    unlink(path);
    const rp::Script fromText = rp::Load("c.log", capture, 19);
    for (const rp::Script *s : {&fromText, &fromFile}) {
        SCOPED_TRACE(s == &fromFile ? "file" : "text");
        std::vector<std::string> texts;
        for (const rp::Text &t : s->texts) texts.push_back(t.text);
        EXPECT_EQ(texts, (std::vector<std::string>{"{\"Id\":30000}", "{\"Id\":30001}", "{\"Id\":30003}"}));
        EXPECT_EQ(s->tooLong, 2);
        EXPECT_EQ(s->firstTooLong, 3);
        EXPECT_EQ(s->texts.back().line, 6) << "lines are numbered with the skipped ones";
        EXPECT_NEAR(s->texts.back().gap, 2, 1e-9) << "a skipped record is no time";
        const std::string d = s->Describe(10, 1);
        EXPECT_NE(d.find("; 2 lines over 19 bytes not sent (line 3)"), std::string::npos) << d;
    }
    EXPECT_EQ(fromFile.name, path + std::string(path).rfind('/') + 1);
    EXPECT_EQ(rp::Load("c.log", kCapture).Describe(10, 1).find("over"), std::string::npos) << "nothing said when none";
}

// An endless line (a device, no capture) is not skipped without end: the
// reading stops with an input error once it has run on beyond the bound.
TEST(ReplayScript, AnEndlessLineStopsTheReading) {
    try {
        rp::LoadFile("/dev/zero");
        ADD_FAILURE() << "/dev/zero replayed";
    } catch (const aptool::ToolError &e) {
        EXPECT_EQ(e.code(), aptool::kInput);
        EXPECT_EQ(std::string(e.what()), "/dev/zero: line 1 runs on for more than 256 MiB without a newline: no capture");
    }
}

// Endless short lines (a device, a pipe without end) stop the reading once
// the texts would take more than the bound; up to it, all are held.
TEST(ReplayScript, EndlessShortLinesStopAtTheHeldBound) {
    char path[] = "/tmp/replay-heldXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "{\"Id\":30900,\"HeartBeat\":1}\n";
    ASSERT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    close(fd);
    const std::size_t each = std::string("{\"Id\":30900,\"HeartBeat\":1}").size() + sizeof(rp::Text);
    EXPECT_EQ(rp::LoadFile(path, 1024, 100 * each).texts.size(), 100u);
    try {
        rp::LoadFile(path, 1024, 40 * each + 1);
        ADD_FAILURE() << "more texts than the bound held";
    } catch (const aptool::ToolError &e) {
        EXPECT_EQ(e.code(), aptool::kInput);
        EXPECT_EQ(std::string(e.what()), std::string(path) + ": line 41 makes the texts to replay more than " +
                                             std::to_string(40 * each + 1) +
                                             " bytes: too many to hold (replay a part of it)");
    }
    unlink(path);
}

TEST(ReplaySender, KeepsTheCapturesGapsScaledBySpeed) {
    const rp::Script s = rp::Load("c.log", kCapture);
    for (double speed : {1.0, 2.0, 0.5}) {
        const std::vector<Sent> out = Paced(s, {speed, 10, false});
        ASSERT_EQ(out.size(), 5u);
        const double at[] = {0, 0.5, 1.5, 2.5, 5.3};
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i].at - out[0].at, at[i] / speed, 1e-9) << "speed " << speed << ", text " << i;
        EXPECT_EQ(out[4].text, s.texts[4].text);
    }
    // untimed lines at the rate, scaled the same way
    const rp::Script u = rp::Load("u", "a\nb\nc\n");
    const std::vector<Sent> out = Paced(u, {2, 4, false});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[1].at - out[0].at, 0.125, 1e-9);
    EXPECT_NEAR(out[2].at - out[0].at, 0.25, 1e-9);
}

// A clock that steps, back or forward by more than an hour: the text after
// the step comes after the capture's usual gap, or after one period of the
// rate when the capture has no other gap to go by; the gaps around the step
// keep their own lengths.
TEST(ReplaySender, AClockStepIsSentAfterTheUsualGap) {
    struct Case {
        const char *name;
        const char *capture;
        double rate;
        std::vector<double> at;  // of each text, after the first
        long steps;
    };
    const Case cases[] = {
        {"the longest step a capture holds (to the end of the year 9999), nothing else to go by",
         "(1.000000) in {\"Id\":30900,\"HeartBeat\":1}\n(253402300799.000000) in {\"Id\":30900,\"HeartBeat\":2}\n", 4,
         {0, 0.25}, 1},
        {"10^11 s forward across an out record, among gaps of 2 s",
         "(10.0) in {\"Id\":30900}\n(12.0) in {\"Id\":30900}\n(14.0) in {\"Id\":30900}\n"
         "(100000000000.0) out {\"Id\":40402,\"IsGuide\":1}\n(100000000003.0) in {\"Id\":30900}\n"
         "(100000000005.0) in {\"Id\":30900}\n",
         10, {0, 2, 4, 6, 8}, 1},
        {"back by 50 s, then on",
         "(100.0) in {\"Id\":30900}\n(101.0) in {\"Id\":30900}\n(51.0) in {\"Id\":30900}\n(52.5) in {\"Id\":30900}\n",
         10, {0, 1, 2.25, 3.75}, 1},  // the median of 1 and 1.5
        {"an hour exactly is no step", "(0.0) in {\"Id\":30900}\n(3600.0) in {\"Id\":30900}\n", 10, {0, 3600}, 0},
    };
    for (const Case &c : cases) {
        const rp::Script s = rp::Load("c.log", c.capture);
        EXPECT_EQ(s.steps, c.steps) << c.name;
        EXPECT_EQ(s.DescribeSteps(c.rate).empty(), c.steps == 0) << c.name;
        const std::vector<Sent> out = Paced(s, {1, c.rate, false});
        ASSERT_EQ(out.size(), c.at.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i].at - out[0].at, c.at[i], 1e-6) << c.name << ", text " << i;
        EXPECT_NEAR(s.Duration(c.rate), c.at.back(), 1e-6) << c.name;
    }
    const rp::Script far = rp::Load("far.log", cases[0].capture);
    EXPECT_EQ(far.DescribeSteps(4),
              "1 clock step (line 2: forward by 2.53402e+11 s), the text after it sent after one period, 0.25 s");
    // 10^12 s on is past any clock: no record, and nothing to wait for
    const rp::Script beyond = rp::Load("beyond.log", "(1.0) in {\"Id\":30900}\n(1000000000001.0) in {\"Id\":30900}\n");
    EXPECT_EQ(beyond.texts.size(), 1u);
    EXPECT_EQ(beyond.malformed, 1);
    EXPECT_EQ(beyond.steps, 0);
}

TEST(ReplayPace, SpeedsAndRatesOutsideTheirRangesAreRefused) {
    for (double ok : {0.0, 1e-3, 1.0, 1e3}) EXPECT_TRUE(rp::SpeedOk(ok)) << ok;
    for (double bad : {-1.0, 1e-300, 9e-4, 1000.5, 1e300, std::nan("")}) EXPECT_FALSE(rp::SpeedOk(bad)) << bad;
    for (double ok : {1e-3, 10.0, 1e5}) EXPECT_TRUE(rp::RateOk(ok)) << ok;
    for (double bad : {0.0, -3.0, 1e-300, 1e5 + 1, std::nan("")}) EXPECT_FALSE(rp::RateOk(bad)) << bad;
}

TEST(ReplaySender, SpeedZeroSendsEverythingAtOnceAndNothingBeforeItsTime) {
    const rp::Script s = rp::Load("c.log", kCapture);
    rp::Sender zero(s, {0, 10, false});
    zero.Start(50);
    // The clock stands still at 50, so all five texts must be due at the very start.
    for (int i = 0; i < 5; ++i) ASSERT_NE(zero.Next(50), nullptr) << i;
    EXPECT_TRUE(zero.Done());
    EXPECT_EQ(zero.Next(50), nullptr);

    rp::Sender one(s, {1, 10, false});
    one.Start(50);
    ASSERT_NE(one.Next(50), nullptr);
    // Asking too early returns null without using the text up: the same text is still there at
    // 50.5.
    EXPECT_EQ(one.Next(50.49), nullptr) << "the second text is due 0.5 s after the first";
    EXPECT_NEAR(one.Due(), 50.5, 1e-9);
    EXPECT_NE(one.Next(50.5), nullptr);
}

TEST(ReplaySender, SmallDelaysAreMadeUpAStallMovesTheRestBack) {
    const rp::Script s = rp::Load("c.log", kCapture);
    // woken 0.1 s late every time: the schedule holds, nothing drifts
    std::vector<Sent> out = Paced(s, {1, 10, false}, 0.1);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_NEAR(out[4].at - out[0].at, 5.3, 1e-9);
    // a stall of 3 s before the third text: no burst after it, the gaps
    // from there on are the capture's
    out = Paced(s, {1, 10, false}, 0, 2, 3);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_NEAR(out[2].at - out[1].at, 1.0 + 3, 1e-9);
    EXPECT_NEAR(out[4].at - out[2].at, 1.0 + 2.8, 1e-9);  // the usual gap after the step back, then 2.8
}

TEST(ReplaySender, LoopsAndSaysWhereAPassEnds) {
    const rp::Script u = rp::Load("u", "a\nb\n");
    rp::Sender send(u, {1, 10, true});
    send.Start(0);
    std::string got;
    double now = 0;
    for (int i = 0; i < 5; ++i) {
        now = std::max(now, send.Due());
        const std::string *t = send.Next(now);
        ASSERT_NE(t, nullptr);
        got += *t;
        // Each pass has two texts, so Wrapped() holds after the second one of a pass, at i = 1 and
        // i = 3. A looping sender with texts is not done at any of these steps.
        EXPECT_EQ(send.Wrapped(), i % 2 == 1) << i;
        EXPECT_FALSE(send.Done());
    }
    EXPECT_EQ(got, "ababa");
    EXPECT_NEAR(now, 0.4, 1e-9) << "an untimed loop keeps its period over the seam";
    EXPECT_EQ(send.Sent(), 5u);

    // Looping over a script without texts has to count as done from the start, or a caller that
    // waits for Done() would wait for ever.
    const rp::Script empty = rp::Load("e", "# nothing\n\n");
    rp::Sender none(empty, {1, 10, true});
    none.Start(0);
    EXPECT_TRUE(none.Done());
    EXPECT_EQ(none.Next(100), nullptr);
}

TEST(Recorder, StampsNeverDecreaseAndNotesAreCommentsWithTheirTime) {
    char path[] = "/tmp/aprotocol-recorder-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        cap::Recorder r;
        r.Open(path);
        ASSERT_TRUE(r.Record(cap::Dir::Out, "{\"Id\":40402,\"IsGuide\":1}"));
        ASSERT_TRUE(r.Note(cap::Dir::In, "a line longer than 16 bytes,\nnot kept"));
        ASSERT_TRUE(r.Record(cap::Dir::In, "{\"Id\":30402,\"Ret\":0}"));
    }
    const std::string text = cap::ReadFile(path);
    unlink(path);
    std::vector<std::string> lines;
    for (std::size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
        lines.push_back(text.substr(pos, end - pos));
    ASSERT_EQ(lines.size(), 3u) << text;
    const cap::Line a = cap::Parse(lines[0]), note = cap::Parse(lines[1]), b = cap::Parse(lines[2]);
    ASSERT_EQ(a.kind, cap::Line::Kind::Timed);
    ASSERT_EQ(b.kind, cap::Line::Kind::Timed);
    EXPECT_EQ(a.dir, cap::Dir::Out);
    EXPECT_EQ(b.text, "{\"Id\":30402,\"Ret\":0}");
    EXPECT_LE(a.time, b.time);
    EXPECT_LT(std::fabs(a.time - aptool::clock::Wall()), 60) << "Unix time";
    EXPECT_EQ(note.kind, cap::Line::Kind::Skip) << lines[1];
    EXPECT_EQ(lines[1].substr(0, 3), "# (");
    EXPECT_NE(lines[1].find(") in: a line longer than 16 bytes, not kept"), std::string::npos) << lines[1];
}

}  // namespace
