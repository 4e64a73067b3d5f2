#include "decode/Reasons.h"


namespace aptool {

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
    return "a NUL byte inside the text, at byte " + std::to_string(at + 1) + " of " + std::to_string(text.size());
}

}  // namespace aptool
