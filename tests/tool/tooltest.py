"""What the tool's Python tests share: the tool run as a user runs it (under
the emulator of a cross build, from the source folder), and the failed
checks gathered to be told at the end.

    from tooltest import ToolTest
    t = ToolTest(sys.argv)      # TOOL SOURCE_DIR
    t.check(p.returncode == 0, "what went wrong")
    sys.exit(t.finish("what passed"))"""
import os
import shlex
import subprocess


class ToolTest:
    def __init__(self, argv):
        self.tool, self.src = argv[1], argv[2]
        self.prefix = shlex.split(os.environ.get("APROTOCOL_TOOL_EMULATOR", "")) + [self.tool]
        self.failures = []

    def check(self, ok, what):
        if not ok:
            self.failures.append(what)
        return ok

    def run(self, *args, stdin=None, text=True):
        """The tool with these arguments; bytes in and out when text is False."""
        return subprocess.run(self.prefix + list(args), capture_output=True, cwd=self.src, input=stdin, text=text)

    def finish(self, passed):
        """Prints the failures, or what passed; the exit status."""
        for f in self.failures:
            print(f)
        print(f"{len(self.failures)} failures" if self.failures else passed)
        return 1 if self.failures else 0
