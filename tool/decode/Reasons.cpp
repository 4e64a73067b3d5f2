/*
 * Puts into words why a line was dropped, and works out the reason for an inbound text that
 * reached no callback. The word functions build their strings from their arguments alone and keep
 * no state. InboundRead parses a text once and reads its identifier; InboundDrop takes that result
 * and goes from the broadest fault to the narrowest, from a text that is no JSON to a handler that
 * called nothing. The Drop it returns carries both the Reason and the sentence that explains it.
 */
#include "decode/Reasons.h"

#include "bind/Bindings.h"
#include "bind/Index.h"

namespace aptool {

// The switch has no default, so a compiler that warns about unhandled enumerators points at a
// Reason added without words. kCount is a bound, not a reason, and gives the empty string.
const char *ReasonWords(Reason r) {
    switch (r) {
        case Reason::TooLong: return "longer than the line limit";
        case Reason::Cut: return "cut short by the end of the connection";
        case Reason::NulByte: return "a NUL byte inside the text";
        case Reason::Malformed: return "a malformed timed record";
        case Reason::NotJson: return "not JSON";
        case Reason::NotObject: return "not a JSON object";
        case Reason::NoId: return "no \"Id\"";
        case Reason::NoHandler: return "no handler for the identifier";
        case Reason::MissingMember: return "a member the message needs is missing";
        case Reason::NoCallback: return "the handler called no callback";
        case Reason::NotOutbound: return "not an outbound identifier";
        case Reason::NotBuilt: return "not what its builder writes";
        case Reason::kCount: break;
    }
    return "";
}

std::string TooLongWhy(std::size_t maxLine) { return "longer than " + std::to_string(maxLine) + " bytes (--max-line)"; }

std::string NulByteWhy(std::string_view text) {
    const std::size_t at = text.find('\0');
    if (at == std::string_view::npos) return std::string();
    // Positions count from 1: for the four bytes a, b, NUL, c the find gives 2 and the words say
    // byte 3 of 4.
    return "a NUL byte inside the text, at byte " + std::to_string(at + 1) + " of " + std::to_string(text.size());
}

std::string NotJsonWhy(std::string_view jsonWords) {
    if (jsonWords.empty()) return "not JSON";
    return "not JSON (json-c: " + std::string(jsonWords) + ")";
}

std::string BeyondJsonCWhy() { return "longer than json-c reads"; }

std::string NoMemoryWhy() { return "not JSON (out of memory)"; }

bool StartsWithByteOrderMark(std::string_view text) { return text.substr(0, 3) == "\xEF\xBB\xBF"; }

std::string ByteOrderMarkWhy() {
    return "not JSON: the line starts with a UTF-8 byte-order mark (EF BB BF), which JSON texts do not carry; "
           "save the capture without it";
}

std::string NotObjectWhy(std::string_view what) { return "not a JSON object but " + std::string(what); }

// Tells only null apart; any other state reads as a missing member, so the caller has to rule out
// a non-object first, as InboundDrop does.
std::string NoIdWhy(const TextId &t) {
    return t.is == TextId::Is::Null ? "its \"Id\" is null" : "no \"Id\" member";
}

std::string IdNotBuiltWhy(std::string_view what) {
    return "its \"Id\" is " + std::string(what) + "; builders write an integer";
}

std::string NoHandlerWhy(int id) {
    std::string why = "no handler for the identifier " + std::to_string(id);
    // Tested by number, not looked up in the catalogue: 40500 gets the hint whether or not a
    // builder makes it, 41000 does not.
    if (id >= 40000 && id <= 40999) why += " (an outbound identifier)";
    return why;
}

std::string MissingMemberWhy(int id, const char *member, bool null) {
    return "message " + std::to_string(id) + " needs the member \"" + member + "\", which is " +
           (null ? "null" : "missing");
}

std::string NoCallbackWhy(const char *handler, const char *registration) {
    std::string why = std::string(handler) + " called no callback";
    if (registration) why += " (the tool has no callback for " + std::string(registration) + " yet)";
    return why;
}

std::string NotOutboundWhy(long long id) {
    std::string why = "no builder makes the identifier " + std::to_string(id);
    if (id >= 30000 && id <= 31999) why += " (an inbound one)";
    return why;
}

std::string CannotCallWhy(const char *builder) {
    return std::string("this build of the tool cannot call ") + builder + " to know what it writes";
}

std::string NotBuiltWhy(const char *builder, const std::string &differences) {
    return std::string("not what ") + builder + " writes: " + differences;
}

std::string TextAfterObjectWhy() { return "text after the JSON object, which no builder writes"; }

std::string MemberMissingWords(const std::string &member) { return "\"" + member + "\" is missing"; }

std::string NotAMemberWords(const std::string &member) { return "\"" + member + "\" is not one of its members"; }

std::string MemberTypeWords(const std::string &member, std::string_view is, std::string_view takes) {
    return "\"" + member + "\" is " + std::string(is) + ", not " + std::string(takes);
}

std::string BeyondIntWords(const std::string &member, long long value) {
    return "\"" + member + "\" is " + std::to_string(value) + ", beyond an int";
}

std::string MemberNulWords(const std::string &member) {
    return "\"" + member + "\" holds a NUL character, which no text it is given can";
}

// Members are initialised in the order the header declares them. Were error declared after root,
// its default initialiser would run after the parse and put json_tokener_success over the error,
// and InboundDrop would then report a malformed text as "null". id comes last because ReadId needs
// the parsed root.
InboundRead::InboundRead(const char *text) : root(json_tokener_parse_verbose(text, &error)), id(ReadId(root.get())) {}

// Each branch relies on the ones before it: root is not NULL from the NotObject test on, and the
// identifier is present by the time it is looked up.
Drop InboundDrop(const char *text, const InboundRead &read, bool routed) {
    json_object *root = read.root.get();
    Drop d;
    if (root == nullptr && read.error == json_tokener_success) {
        // json-c gives NULL for the text "null" as well
        d = {Reason::NotObject, NotObjectWhy("null")};
    } else if (root == nullptr && StartsWithByteOrderMark(text)) {
        d = {Reason::NotJson, ByteOrderMarkWhy()};
    } else if (root == nullptr) {
        d = {Reason::NotJson, NotJsonWhy(json_tokener_error_desc(read.error))};
    } else if (read.id.is == TextId::Is::NotObject) {
        d = {Reason::NotObject, NotObjectWhy(JsonTypeWords(json_object_get_type(root)))};
    } else if (!read.id.Present()) {
        d = {Reason::NoId, NoIdWhy(read.id)};
    } else if (const index::In *in = index::InboundById(read.id.id)) {
        const InboundEntry *e = in->binding;
        json_object *m = nullptr;
        // json_object_object_get_ex returns true and sets m to NULL for a member that is JSON
        // null, so a null member fails here just as an absent one does. The second lookup only
        // asks whether the key exists, to choose between "null" and "missing".
        if (e && e->needs && !(json_object_object_get_ex(root, e->needs, &m) && m != nullptr))
            d = {Reason::MissingMember,
                 MissingMemberWhy(read.id.id, e->needs, json_object_object_get_ex(root, e->needs, nullptr))};
        else
            d = {Reason::NoCallback, NoCallbackWhy(in->row->handler, e ? nullptr : in->row->registration)};
    } else {
        d = {Reason::NoHandler, NoHandlerWhy(read.id.id)};
    }
    // the dispatcher shows only routed texts to the debug hook
    if (routed && (d.reason == Reason::NoId || d.reason == Reason::NotJson || d.reason == Reason::NotObject))
        d.why += kHookSawIt;
    return d;
}

}  // namespace aptool
