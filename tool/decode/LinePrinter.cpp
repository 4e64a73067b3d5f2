#include "decode/LinePrinter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "io/Signals.h"
#include "text/Colour.h"

namespace aptool {

namespace {

// A record's seconds as a JSON number: the digits as written, without
// leading zeros (which JSON does not allow).
std::string_view JsonClock(std::string_view clock) {
    while (clock.size() > 1 && clock[0] == '0' && clock[1] != '.') clock.remove_prefix(1);
    return clock;
}

}  // namespace

LinePrinter::LinePrinter(bool text, bool showSource)
    : text_(text), showSource_(showSource), out_(text ? Out::Form::Text : Out::Form::Json) {}

void LinePrinter::Print(const DecodedLine &l) {
    if (l.kind == DecodedLine::Kind::Dropped) {
        std::fflush(stdout);
        std::fprintf(stderr, "%.*s:%ld: %s %s\n", static_cast<int>(l.source.size()), l.source.data(), l.line,
                     Painted(stderr, Paint::Drop, "dropped:").c_str(), l.drop.why.c_str());
        return;
    }
    for (const Delivery &d : l.deliveries)
        if (d.shown) One(l, d);
}

// The line's head: in the text form into line_, in JSON the object opened
// in out_ up to the values.
void LinePrinter::Head(const DecodedLine &l, const Delivery &d) {
    const bool out = l.dir == capture::Dir::Out;
    if (text_) {
        if (showSource_) {
            line_.append(l.source.data(), l.source.size());
            line_ += ':';
        }
        line_ += std::to_string(l.line);
        line_ += ": ";
        if (l.Timed()) {
            line_ += JsonClock(l.clock);
            line_ += ' ';
            line_ += capture::DirName(l.dir);
            line_ += ' ';
        }
        line_ += Painted(stdout, Paint::Id, std::to_string(l.id));
        line_ += ' ';
        line_ += d.name;
        return;
    }
    out_.BeginObject();
    if (showSource_) {
        out_.Key("file");
        out_.Text(l.source);
    }
    out_.Key("line");
    out_.Int(l.line);
    if (l.Timed()) {
        // the seconds as written: a double would round the ninth decimal
        out_.Key("time");
        out_.Number(JsonClock(l.clock));
        out_.Key("dir");
        out_.Text(std::string_view(capture::DirName(l.dir)));
    }
    out_.Key("id");
    out_.Int(l.id);
    out_.Key(out ? "builder" : "handler");
    out_.Text(d.name, std::strlen(d.name));
    out_.Key(out ? "members" : "values");
}

void LinePrinter::One(const DecodedLine &l, const Delivery &d) {
    line_.clear();
    out_.Clear();
    Head(l, d);
    if (text_) {
        out_.BeginBare();
        d.values.WriteMembers(out_);
        out_.EndBare();
        if (!out_.str().empty()) line_ += ' ';
    } else {
        d.values.Write(out_);
        out_.EndObject();
    }
    line_ += out_.str();
    line_ += '\n';
    if (std::fwrite(line_.data(), 1, line_.size(), stdout) != line_.size()) channel::EndIfOutputClosed(errno);
}

}  // namespace aptool
