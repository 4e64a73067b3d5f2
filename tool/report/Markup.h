// How the page writes what it shows: a capture's bytes made visible, text
// for HTML, JSON safe inside a script element, numbers, times, durations.
#ifndef APROTOCOL_TOOL_REPORT_MARKUP_H
#define APROTOCOL_TOOL_REPORT_MARKUP_H

#include <string>
#include <string_view>

namespace aptool::report {

// What a person can be shown of a capture's bytes: valid UTF-8 as it is,
// bytes that are not part of it and control characters as \xNN, so the
// page stays valid UTF-8 and shows what came.
std::string Visible(std::string_view t);
// Text for HTML, element content and quoted attribute values alike.
std::string Html(std::string_view t);
// JSON that is safe inside a <script> element: "<", ">" and "&" appear only
// inside JSON strings, where their \u escapes mean the same, so no text can
// close the element or open a comment; U+2028 and U+2029 are escaped too.
std::string ScriptSafe(const std::string &json);
// A script element's text as a content security policy names it.
std::string ScriptHash(const std::string &text);
// The shortest text that reads back as `v`.
std::string Num(double v);
// "2024-05-18 06:29:48.123 UTC"
std::string UtcTime(double t);
// "1 h 02 min 05.3 s", "4 min 10.0 s", "2.5 s"
std::string Duration(double s);

}  // namespace aptool::report

#endif
