// What the tool writes as a file of its own: never one of its inputs, and
// whole or not at all; and the clamp of a double made integer.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "io/Output.h"
#include "text/Clamp.h"
#include "text/Error.h"

namespace {

namespace out = aptool::output;

class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/aptool-output-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string Path(const std::string &name) const { return dir_ + "/" + name; }
    static void Write(const std::string &path, const std::string &text) { std::ofstream(path) << text; }
    static std::string Read(const std::string &path) {
        std::ifstream f(path);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The exit code a call ends with (-1 when it throws nothing).
    static int ExitOf(const std::function<void()> &f) {
        try {
            f();
        } catch (const aptool::ToolError &e) {
            return e.code();
        }
        return -1;
    }
    std::string dir_;
};

TEST_F(Folder, AnOutputThatIsAnInputUnderAnyNameIsRefused) {
    const std::string capture = Path("drive.log");
    Write(capture, "{\"Id\":30900,\"HeartBeat\":1}\n");
    ASSERT_EQ(link(capture.c_str(), Path("hard.log").c_str()), 0);
    ASSERT_EQ(symlink(capture.c_str(), Path("soft.log").c_str()), 0);
    const std::vector<out::Input> inputs{{Path("other.log"), "a capture"}, {capture, "the capture"}};
    for (const char *name : {"drive.log", "hard.log", "soft.log", "./drive.log"}) {
        const std::string o = std::string(name)[0] == '.' ? dir_ + "/" + name : Path(name);
        EXPECT_EQ(ExitOf([&] { out::RefuseInput(o, "-o", inputs); }), aptool::kUsage) << name;
    }
    try {
        out::RefuseInput(Path("hard.log"), "--junit", inputs);
    } catch (const aptool::ToolError &e) {
        EXPECT_NE(std::string(e.what()).find("--junit " + Path("hard.log") + " is the capture (" + capture + ")"),
                  std::string::npos)
            << e.what();
    }
    // a file of its own, or one not there yet, is fine
    Write(Path("page.html"), "old");
    EXPECT_EQ(ExitOf([&] { out::RefuseInput(Path("page.html"), "-o", inputs); }), -1);
    EXPECT_EQ(ExitOf([&] { out::RefuseInput(Path("new.html"), "-o", inputs); }), -1);
    EXPECT_EQ(Read(capture), "{\"Id\":30900,\"HeartBeat\":1}\n");
}

TEST_F(Folder, StandardInputCountsAsAnInput) {
    const std::string commands = Path("cmds.txt");
    Write(commands, "quit\n");
    const int saved = dup(0);
    const int fd = open(commands.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(dup2(fd, 0), 0);
    const int code = ExitOf([&] { out::RefuseInput(commands, "--record", {{"-", "standard input"}}); });
    dup2(saved, 0);
    close(saved);
    close(fd);
    EXPECT_EQ(code, aptool::kUsage);
    EXPECT_EQ(Read(commands), "quit\n");
}

TEST_F(Folder, WritesWholeThroughANewFileAndReplacesALinkInsteadOfFollowingIt) {
    const std::string target = Path("precious.txt");
    Write(target, "keep me");
    // a link planted where the page goes, and where the old writer put its part file
    ASSERT_EQ(symlink(target.c_str(), Path("page.html").c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), Path("page.html.part").c_str()), 0);
    out::WriteWhole(Path("page.html"), "<html></html>");
    EXPECT_EQ(Read(target), "keep me");
    EXPECT_EQ(Read(Path("page.html")), "<html></html>");
    struct stat st {};
    ASSERT_EQ(lstat(Path("page.html").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    // nothing else is left beside it: the three files and the planted part link
    EXPECT_EQ(std::system(("test $(ls -A '" + dir_ + "' | wc -l) -eq 3").c_str()), 0);
}

TEST_F(Folder, ADeviceIsWrittenAsItIsAndAFailureLeavesNothing) {
    out::WriteWhole("/dev/null", "anything");
    EXPECT_EQ(ExitOf([&] { out::WriteWhole(Path("no/such/folder/page.html"), "x"); }), aptool::kInput);
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + dir_ + "')\"").c_str()), 0);
}

}  // namespace

// A double made integer: NaN, infinities and values beyond the type are
// clamped, never cast (UBSan stops the suite on such a cast).
TEST(ClampTo, NanInfinitiesAndValuesBeyondTheTypeAreClamped) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case {
        double d;
        int asInt;
        long long asLongLong;
        std::uint64_t asU64;
    };
    const long long llMax = std::numeric_limits<long long>::max(), llMin = std::numeric_limits<long long>::min();
    const std::uint64_t sMax = std::numeric_limits<std::uint64_t>::max();
    const Case cases[] = {
        {0, 0, 0, 0},
        {2.9, 2, 2, 2},
        {-2.9, -2, -2, 0},
        {nan, 0, 0, 0},
        {inf, INT_MAX, llMax, sMax},
        {-inf, INT_MIN, llMin, 0},
        {2147483647.5, INT_MAX, 2147483647, 2147483647},
        {-2147483648.5, INT_MIN, -2147483648LL, 0},
        {9.3e18, INT_MAX, llMax, 9300000000000000000ULL},
        {1e300, INT_MAX, llMax, sMax},
        {-1e300, INT_MIN, llMin, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(aptool::ClampTo<int>(c.d), c.asInt);
        EXPECT_EQ(aptool::ClampTo<long long>(c.d), c.asLongLong);
        EXPECT_EQ(aptool::ClampTo<std::uint64_t>(c.d), c.asU64);
    }
    // a size, whatever its width on the target
    EXPECT_EQ(aptool::ClampTo<std::size_t>(1e300), std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(aptool::ClampTo<std::size_t>(-1.0), 0u);
    EXPECT_EQ(aptool::ClampTo<std::size_t>(4096.7), 4096u);
    EXPECT_EQ(aptool::ClampTo<int>(nan, -1), -1) << "NaN gives what the caller says";
}
