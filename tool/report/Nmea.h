// Positions in NMEA sentences, as the application hands them over (30600).
#ifndef APROTOCOL_TOOL_REPORT_NMEA_H
#define APROTOCOL_TOOL_REPORT_NMEA_H

#include <string>
#include <string_view>

namespace aptool::report {

// Degrees of "ddmm.mmmm" (degreeDigits 2) or "dddmm.mmmm" (3) with its
// hemisphere (N, S, E, W), or NaN.
double NmeaDegrees(const std::string &v, const std::string &hemi, int degreeDigits);

// A position from a GGA sentence with a fix or an RMC sentence marked valid;
// false for anything else, a sentence whose checksum is wrong included.
bool NmeaPosition(std::string_view s, double &lon, double &lat);

}  // namespace aptool::report

#endif
