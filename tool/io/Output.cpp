/*
 * Checks where output may go and puts it there. RefuseInput only compares files and throws on a
 * clash; WriteWhole does not repeat that check, so the caller has to make it first. WriteWhole
 * takes one of two ways: straight into an existing device or pipe, or through a temporary file and
 * a rename.
 */
#include "io/Output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "text/Error.h"

namespace aptool::output {

namespace {

bool Same(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

[[noreturn]] void CannotWrite(const std::string &path, int err) {
    throw ToolError(kInput, "cannot write " + path + ": " + std::strerror(err));
}

// On false, errno is the failed write's, so callers save it before they close. A write that takes
// nothing counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

void RefuseInput(const std::string &path, const std::string &option, const std::vector<Input> &inputs) {
    struct stat out {};
    if (path.empty() || ::stat(path.c_str(), &out) != 0) return;  // a new file is no input
    for (const Input &in : inputs) {
        if (in.path.empty()) continue;
        struct stat st {};
        // Asking descriptor 0 itself also finds a file the shell redirected into standard input.
        const bool got = in.path == "-" ? ::fstat(0, &st) == 0 : ::stat(in.path.c_str(), &st) == 0;
        if (!got || !Same(out, st)) continue;
        // standard output onto a terminal or a pipe shared with the input is no loss
        if (!S_ISREG(st.st_mode)) continue;
        throw ToolError(kUsage, option + " " + path + " is " + in.what + (in.path == "-" ? "" : " (" + in.path + ")") +
                                    ", which it would overwrite");
    }
}

void WriteWhole(const std::string &path, std::string_view bytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) CannotWrite(path, errno);
        const bool ok = WriteAll(fd, bytes);
        const int err = errno;
        ::close(fd);
        if (!ok) CannotWrite(path, err);
        return;
    }
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = dir + "." + base + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) CannotWrite(path, errno);
    // mkstemp makes it 0600; a page is as readable as any file the user makes
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A umask of 022 gives 0644. The mask can only be read by setting it, hence the two calls
    // above.
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, bytes);
    int err = errno;
    // Some file systems report a failed write only at close, so its result counts too, unless an
    // earlier error is already held.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        CannotWrite(path, err);
    }
}

}  // namespace aptool::output
