// aprotocol decode [FILE ...]: every line through AProtocolParase with every
// callback registered; one output line per delivery, one line on standard
// error for every text that reached no callback, and a summary at the end.
#include <json-c/json.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "Channel.h"
#include "Commands.h"
#include "LogSink.h"
#include "Tables.h"
#include "TextDecoder.h"
#include "common/Catalogue.h"

namespace aptool {

namespace cat = aprot::catalogue;

// Holds one decoder for the whole process: the constructor stores itself here and the destructor
// stores null. It is returned by reference so that both can assign it. Two decoders cannot be in
// use side by side, because the second replaces the first.
Delivery *&CurrentDelivery() {
    static Delivery *current = nullptr;
    return current;
}

namespace {

const char *SummaryWords(TextDecoder::Reason r) {
    using R = TextDecoder::Reason;
    switch (r) {
        case R::TooLong: return "longer than the line limit";
        case R::Cut: return "cut short by the end of the connection";
        case R::NulByte: return "a NUL byte inside the text";
        case R::NotJson: return "not JSON";
        case R::NotObject: return "not a JSON object";
        case R::NoId: return "no \"Id\"";
        case R::NoHandler: return "no handler for the identifier";
        case R::MissingMember: return "a member the message needs is missing";
        case R::NoCallback: return "the handler called no callback";
        case R::kCount: break;
    }
    return "";
}

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

const cat::Inbound *RowOf(int id) {
    if (id == 0) return nullptr;  // the host-only rows carry 0
    for (const cat::Inbound &r : cat::kInbound)
        if (r.id == id) return &r;
    return nullptr;
}

const char *HandlerOf(const char *registration) {
    for (const cat::Inbound &r : cat::kInbound)
        if (std::strcmp(r.registration, registration) == 0) return r.handler;
    return registration;
}

// Null means the tool has no callback for that registration; OneText turns that into an extra
// remark in its NoCallback text.
const InboundEntry *EntryOf(const char *registration) {
    for (const InboundEntry &e : InboundTable())
        if (std::strcmp(e.registration, registration) == 0) return &e;
    return nullptr;
}

}  // namespace

TextDecoder::TextDecoder(bool text, bool showSource) : text_(text), showSource_(showSource) {
    for (const InboundEntry &e : InboundTable()) e.install();
    AProtocolDebugCbReg(&TextDecoder::Hook);
    CurrentDelivery() = this;
}

TextDecoder::~TextDecoder() {
    CurrentDelivery() = nullptr;
    AProtocolDebugCbReg(nullptr);
}

Out &TextDecoder::Begin(const char *registration) {
    handler_ = HandlerOf(registration);
    out_ = std::make_unique<Out>(text_ ? Out::Form::Text : Out::Form::Json);
    Out &o = *out_;
    if (text_) {
        prefix_ = (showSource_ ? source_ + ":" : std::string()) + std::to_string(line_) + ": " + std::to_string(id_) +
                  " " + handler_;
        o.BeginBare();
    } else {
        o.BeginObject();
        if (showSource_) {
            o.Key("file");
            o.Text(source_);
        }
        o.Key("line");
        o.Int(line_);
        o.Key("id");
        o.Int(id_);
        o.Key("handler");
        o.Text(handler_);
        o.Key("values");
        o.BeginObject();
    }
    return o;
}

void TextDecoder::End() {
    Out &o = *out_;
    if (text_) {
        o.EndBare();
    } else {
        o.EndObject();
        o.EndObject();
    }
    // Empty in the JSON form, because only Begin's text branch fills prefix_ and it is cleared
    // below after use.
    std::string line = prefix_;
    if (text_ && !o.str().empty()) line += ' ';
    line += o.str();
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) channel::EndIfOutputClosed(errno);
    prefix_.clear();
    ++delivered_[handler_];
    ++deliveriesThisLine_;
}

void TextDecoder::Hook(const char *) { ++hookCalls_; }

void TextDecoder::Dropped(Reason r, const std::string &why, const std::string &source, long line) {
    ++dropped_[static_cast<int>(r)];
    // Standard output is buffered apart from standard error, so it is flushed first to keep this
    // remark after the deliveries that came before it.
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%ld: dropped: %s\n", source.c_str(), line, why.c_str());
}

// Parses the text twice: once here, for the identifier and a drop reason, and once in
// AProtocolParase. A delivery shows as End raising deliveriesThisLine_ during that call; if it is
// still zero afterwards, the text was dropped. The text needs a terminating NUL at text[len], as
// both parsers read a C string. One text may give several deliveries, yet it adds one to
// deliveredLines_.
TextDecoder::Result TextDecoder::OneText(const char *text, std::size_t len, const std::string &source, long line) {
    ++read_;
    source_ = source;
    line_ = line;
    if (std::memchr(text, '\0', len) != nullptr) {
        // The library takes a C string: it would read only the part before
        // the NUL, which is not the text that came.
        id_ = 0;
        // Counted from 1: for the four bytes a, b, NUL, c, strlen gives 2 and the message says
        // byte 3 of 4.
        Dropped(Reason::NulByte, "a NUL byte inside the text, at byte " +
                                     std::to_string(std::strlen(text) + 1) + " of " + std::to_string(len),
                source, line);
        return {};
    }
    // The tool's own reading of the text, to know the identifier of a
    // delivery and to tell why a text reached no callback. It parses
    // as the dispatcher does.
    json_tokener_error err = json_tokener_success;
    json_object *root = json_tokener_parse_verbose(text, &err);
    json_object *idv = nullptr;
    const bool isObject = root && json_object_is_type(root, json_type_object);
    // json-c represents a JSON null as a null pointer, so a member "Id": null is found but still
    // counts as no identifier.
    const bool hasId = isObject && json_object_object_get_ex(root, "Id", &idv) && idv != nullptr;
    // json-c converts where it can, so "Id": "12" gives 12, while a string that is no number gives
    // 0, for which RowOf finds no row.
    id_ = hasId ? json_object_get_int(idv) : 0;

    deliveriesThisLine_ = 0;
    hookCalls_ = 0;
    AProtocolParase(text);

    if (deliveriesThisLine_ == 0) {
        std::string why;
        Reason r;
        if (root == nullptr && err == json_tokener_success) {
            // json-c gives NULL for the text "null" as well
            r = Reason::NotObject;
            why = "not a JSON object but null";
        } else if (root == nullptr && std::strncmp(text, kByteOrderMark, 3) == 0) {
            r = Reason::NotJson;
            why = "not JSON: the line starts with a UTF-8 byte-order mark (EF BB BF), which JSON texts do not carry; "
                  "save the capture without it";
        } else if (root == nullptr) {
            r = Reason::NotJson;
            why = std::string("not JSON (json-c: ") + json_tokener_error_desc(err) + ")";
        } else if (!isObject) {
            r = Reason::NotObject;
            why = std::string("not a JSON object but ") + JsonTypeWords(json_object_get_type(root));
        } else if (!hasId) {
            r = Reason::NoId;
            // With a null output pointer the lookup reports just whether the key exists, which
            // tells a null member from an absent one.
            why = json_object_object_get_ex(root, "Id", nullptr) ? "its \"Id\" is null" : "no \"Id\" member";
        } else if (const cat::Inbound *row = RowOf(id_)) {
            // Here the identifier has a row but nothing was delivered. A missing needed member is
            // tested first, as the more exact cause; NoCallback covers the rest, including a row
            // without a table entry, where e is null.
            const InboundEntry *e = EntryOf(row->registration);
            json_object *m = nullptr;
            if (e && e->needs && !(json_object_object_get_ex(root, e->needs, &m) && m != nullptr)) {
                r = Reason::MissingMember;
                why = "message " + std::to_string(id_) + " needs the member \"" + e->needs + "\", which is " +
                      (json_object_object_get_ex(root, e->needs, nullptr) ? "null" : "missing");
            } else {
                r = Reason::NoCallback;
                why = std::string(row->handler) + " called no callback" +
                      (e ? "" : " (the tool has no callback for " + std::string(row->registration) + " yet)");
            }
        } else {
            r = Reason::NoHandler;
            why = "no handler for the identifier " + std::to_string(id_);
            if (id_ >= 40000 && id_ <= 40999) why += " (an outbound identifier)";
        }
        if (r == Reason::NoId || r == Reason::NotJson || r == Reason::NotObject) {
            // the dispatcher shows only routed texts to the debug hook
            if (hookCalls_ != 0) why += " (yet the debug hook saw it)";
        }
        Dropped(r, why, source, line);
    } else {
        ++deliveredLines_;
    }
    // This also ends idv and m, which are borrowed from root; a null root is accepted.
    json_object_put(root);
    return {id_, deliveriesThisLine_};
}

void TextDecoder::Summary() const {
    long dropped = 0;
    for (long d : dropped_) dropped += d;
    std::fprintf(stderr, "aprotocol: %ld message%s read, %ld delivered, %ld dropped\n", read_, read_ == 1 ? "" : "s",
                 deliveredLines_, dropped);
    // handlers in catalogue order, each once
    for (std::size_t i = 0; i < std::size(cat::kInbound); ++i) {
        const char *h = cat::kInbound[i].handler;
        bool seen = false;
        // Several rows may name the same handler, and delivered_ is keyed by handler, so a row
        // whose handler appeared earlier is passed over to print its count once.
        for (std::size_t j = 0; j < i; ++j) seen = seen || std::strcmp(cat::kInbound[j].handler, h) == 0;
        auto it = delivered_.find(h);
        if (!seen && it != delivered_.end()) std::fprintf(stderr, "  delivered %6ld  %s\n", it->second, h);
    }
    for (int r = 0; r < static_cast<int>(Reason::kCount); ++r)
        if (dropped_[r])
            std::fprintf(stderr, "  dropped   %6ld  %s\n", dropped_[r], SummaryWords(static_cast<Reason>(r)));
}

namespace {

// Returns false when reading failed part way. A stop signal ends it
// early, which is no failure.
bool ReadStream(TextDecoder &d, std::FILE *in, const std::string &name, const channel::StopSignals &signals) {
    long line = 0;
    char *buf = nullptr;
    std::size_t cap = 0;
    ssize_t n;
    // getline reuses and grows buf across the loop, and it is freed once below. A signal that
    // interrupts the read makes getline return -1; the Stopped() test after the loop then keeps
    // this from being taken as a read error.
    while (!signals.Stopped() && (n = getline(&buf, &cap, in)) >= 0) {
        ++line;
        std::size_t len = static_cast<std::size_t>(n);
        while (len > 0 && (buf[len - 1] == '\n' || buf[len - 1] == '\r')) --len;
        // The cut stays inside the buffer, because getline ends its data with a NUL of its own.
        // "{}\r\n" has n 4 and len 2, so the NUL replaces the \r.
        buf[len] = '\0';
        std::size_t first = 0;
        while (first < len && (buf[first] == ' ' || buf[first] == '\t')) ++first;
        if (first == len || buf[first] == '#') continue;
        d.OneText(buf, len, name, line);
    }
    const bool ok = signals.Stopped() || !std::ferror(in);
    if (!ok) {
        std::fflush(stdout);
        std::fprintf(stderr, "aprotocol: cannot read %s: %s\n", name.c_str(), std::strerror(errno));
    }
    std::free(buf);
    return ok;
}

// A file that cannot be opened or read sets rc and the loop goes on, so one bad name does not hide
// the messages of the others.
int Run(const DecodeOptions &options) {
    int rc = kOk;
    {
        // Ctrl-C ends the reading, not the process: the summary still comes.
        const channel::StopSignals signals(false);
        TextDecoder d(options.text, options.files.size() > 1);
        StderrLog log(options.logLevel);
        if (options.files.empty()) {
            if (!ReadStream(d, stdin, "<stdin>", signals)) rc = kInput;
        } else {
            for (const std::string &f : options.files) {
                if (signals.Stopped()) break;
                if (f == "-") {
                    if (!ReadStream(d, stdin, "<stdin>", signals)) rc = kInput;
                    continue;
                }
                std::FILE *in = std::fopen(f.c_str(), "rb");
                if (in == nullptr) {
                    std::fflush(stdout);
                    std::fprintf(stderr, "aprotocol: cannot read %s: %s\n", f.c_str(), std::strerror(errno));
                    rc = kInput;
                    continue;
                }
                if (!ReadStream(d, in, f, signals)) rc = kInput;
                std::fclose(in);
            }
        }
        std::fflush(stdout);
        if (signals.Stopped()) std::fputs("aprotocol: interrupted\n", stderr);
        d.Summary();
        // A stop outranks rc. A signal other than SIGINT gives the shell's usual 128 plus its
        // number, so SIGTERM, 15, gives 143.
        if (signals.Stopped()) return signals.Interrupted() ? kInterrupted : 128 + signals.Signal();
    }
    return rc;
}

}  // namespace

int RunDecode(const DecodeOptions &options) { return Run(options); }

}  // namespace aptool
