/*
 * Turns one GGA or RMC sentence into signed decimal degrees. NmeaPosition lets Body remove the "$"
 * and check the checksum, cuts the rest with Fields, and picks the columns by sentence type.
 * NmeaDegrees converts each coordinate and reports failure as NaN, which NmeaPosition turns into
 * false at its end.
 */
#include "report/Nmea.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace aptool::report {

double NmeaDegrees(const std::string &v, const std::string &hemi, int degreeDigits) {
    // At least two digits of minutes must follow the degrees, which also keeps both substr calls
    // below in range.
    if (v.size() < static_cast<std::size_t>(degreeDigits) + 2) return NAN;
    for (char c : v)
        if (!(c == '.' || (c >= '0' && c <= '9'))) return NAN;
    // With 2 degree digits "4807.038" splits into 48 and 7.038, giving 48 + 7.038 / 60 = 48.1173.
    const double deg = std::atof(v.substr(0, static_cast<std::size_t>(degreeDigits)).c_str());
    const double min = std::atof(v.substr(static_cast<std::size_t>(degreeDigits)).c_str());
    if (min >= 60) return NAN;
    double d = deg + min / 60;
    if (hemi == "S" || hemi == "W")
        d = -d;
    else if (hemi != "N" && hemi != "E")
        return NAN;
    return d;
}

namespace {

// The sentence's body without "$" and its checksum; false when the
// checksum is there and wrong.
bool Body(std::string_view s, std::string_view &body) {
    if (s.empty() || s[0] != '$') return false;
    body = s.substr(1);
    const std::size_t star = body.find('*');
    if (star == std::string_view::npos) return true;
    unsigned sum = 0;
    for (char c : body.substr(0, star)) sum ^= static_cast<unsigned char>(c);
    const std::string_view given = body.substr(star + 1, 2);
    char want[4];
    std::snprintf(want, sizeof want, "%02X", sum & 0xffu);
    // `want` is upper case, so the given digits are raised first and "4f" matches "4F".
    if (given.size() != 2 || std::toupper(static_cast<unsigned char>(given[0])) != want[0] ||
        std::toupper(static_cast<unsigned char>(given[1])) != want[1])
        return false;
    body = body.substr(0, star);
    return true;
}

std::vector<std::string> Fields(std::string_view body) {
    std::vector<std::string> f;
    std::size_t at = 0;
    // Empty fields are kept so that column numbers hold: "A,,B" gives three fields.
    while (true) {
        const std::size_t comma = body.find(',', at);
        f.emplace_back(body.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return f;
}

}  // namespace

bool NmeaPosition(std::string_view s, double &lon, double &lat) {
    std::string_view body;
    if (!Body(s, body)) return false;
    const std::vector<std::string> f = Fields(body);
    // Two characters of prefix and three of type: "GPGGA" becomes "GGA".
    if (f.empty() || f[0].size() != 5) return false;
    const std::string type = f[0].substr(2);
    std::size_t la = 0;
    if (type == "GGA") {
        if (f.size() < 7 || f[6].empty() || f[6] == "0") return false;
        la = 2;
    } else if (type == "RMC") {
        if (f.size() < 7 || f[2] != "A") return false;
        la = 3;
    } else {
        return false;
    }
    // Both outputs are written before the range check, so they mean something only when the result
    // is true.
    lat = NmeaDegrees(f[la], f[la + 1], 2);
    lon = NmeaDegrees(f[la + 2], f[la + 3], 3);
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
}

}  // namespace aptool::report
