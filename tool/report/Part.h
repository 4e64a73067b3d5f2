// One capture's findings as the collector keeps them until every capture is
// read, and what a collector has read handed from one process to another
// (report -j: each process collects its own captures, one collects them
// all and writes the page). The handed form is the numbers' own bytes: both
// ends are the same program on the same machine, and a double comes back
// to the bit, so that the page is the same bytes as of one process.
#ifndef APROTOCOL_TOOL_REPORT_PART_H
#define APROTOCOL_TOOL_REPORT_PART_H

#include <string>
#include <string_view>
#include <vector>

#include "report/Findings.h"

namespace aptool::report {

// One capture's findings on its own axis, and where its reading stands, so
// that a part handed over goes on as it would have.
struct Part {
    Findings f;
    double clock = 0;   // the latest time
    double offset = 0;  // the axis is the clock plus this
    bool haveRoad = false;
    std::string road;   // the last road's name
};

// What a collector holds before it lays the captures out: its lines and
// counts per identifier (in `all`) and its parts.
std::string SaveParts(const Findings &all, const std::vector<Part> &parts);

// Such bytes added: their lines and counts to `all`, their parts after
// `parts`, each part's charts of `all`'s series. False, adding nothing, for
// bytes that are not whole.
bool LoadParts(std::string_view saved, Findings &all, std::vector<Part> &parts);

}  // namespace aptool::report

#endif
