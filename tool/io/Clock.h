// The tool's two clocks: one for measuring waits and pacing, which never
// steps, and the calendar's, for the times a recording writes.
#ifndef APROTOCOL_TOOL_IO_CLOCK_H
#define APROTOCOL_TOOL_IO_CLOCK_H

namespace aptool::clock {

// Seconds on the monotonic clock: deadlines, pacing, how long a step took.
double Monotonic();

// Unix time now, in seconds: the time stamp of a recorded record.
double Wall();

}  // namespace aptool::clock

#endif
