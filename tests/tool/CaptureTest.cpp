// The pieces of the tool that read captures: the lines of a capture, the
// outbound check, identifier lists and the end of a line reader's stream;
// and the builders called as `build` calls them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "io/Capture.h"
#include "io/LineReader.h"
#include "text/Error.h"
#include "text/IdList.h"
#include "decode/Outbound.h"
#include "bind/Bindings.h"
#include "bind/Builders.h"
#include "bind/Index.h"
#include "common/Catalogue.h"

namespace {

using namespace aptool;
namespace cap = aptool::capture;
namespace ob = aptool::outbound;
namespace cat = aprot::catalogue;
using Kind = cap::Line::Kind;

// ---- lines ---------------------------------------------------------------

TEST(CaptureLine, EachKindOfLine) {
    // The kind decides which columns count: text is compared for Untimed and Timed rows, clock and
    // dir for Timed rows alone. The In of a Skip or Untimed row is a filler that the loop does not
    // look at.
    struct Case {
        const char *line;
        Kind kind;
        const char *text;  // Untimed, Timed
        const char *clock; // Timed
        cap::Dir dir;
    } cases[] = {
        {"", Kind::Skip, "", "", cap::Dir::In},
        {" \t", Kind::Skip, "", "", cap::Dir::In},
        {"  # a comment", Kind::Skip, "", "", cap::Dir::In},
        {"\r", Kind::Skip, "", "", cap::Dir::In},
        {"{\"Id\":30900}", Kind::Untimed, "{\"Id\":30900}", "", cap::Dir::In},
        {"{\"Id\":30900}\r", Kind::Untimed, "{\"Id\":30900}", "", cap::Dir::In},
        {" (1) in x", Kind::Untimed, " (1) in x", "", cap::Dir::In},  // a record starts the line
        {"not json at all", Kind::Untimed, "not json at all", "", cap::Dir::In},
        {"(1716013788.123456) in {\"Id\":30900}", Kind::Timed, "{\"Id\":30900}", "1716013788.123456", cap::Dir::In},
        {"(0) out {\"Id\":40402,\"IsGuide\":1}\r", Kind::Timed, "{\"Id\":40402,\"IsGuide\":1}", "0", cap::Dir::Out},
        {"(1.123456789) in x", Kind::Timed, "x", "1.123456789", cap::Dir::In},
        {"(2) in  two blanks in the text", Kind::Timed, " two blanks in the text", "2", cap::Dir::In},
        {"(2) out (3) in x", Kind::Timed, "(3) in x", "2", cap::Dir::Out},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const cap::Line l = cap::Parse(c.line);
        EXPECT_EQ(l.kind, c.kind) << l.why;
        if (c.kind == Kind::Untimed || c.kind == Kind::Timed) {
            EXPECT_EQ(l.text, c.text);
        }
        if (c.kind == Kind::Timed) {
            EXPECT_EQ(l.clock, c.clock);
            EXPECT_EQ(l.dir, c.dir);
            // The expected time is derived from the clock text, so the number and the digits
            // handed back must agree: "1.123456789" gives 1.123456789 in time and the same eleven
            // characters in clock.
            EXPECT_DOUBLE_EQ(l.time, std::strtod(c.clock, nullptr));
        }
    }
}

TEST(CaptureLine, MalformedRecordsSayWhatIsWrong) {
    // A row passes when its part occurs anywhere in the reason. The parts that quote the input,
    // such as "\"1.\" is not", also pin that the offending piece is shown to the user.
    struct Case {
        const char *line;
        const char *why;  // a part of the reason
    } cases[] = {
        {"(", "without the \")\""},
        {"(1716013791 in {}", "without the \")\""},
        {"() in {}", "is not a non-negative decimal number"},
        {"(-1.5) in {}", "\"-1.5\" is not a non-negative"},
        {"(+1) in {}", "is not a non-negative"},
        {"(1.) in {}", "\"1.\" is not"},
        {"(.5) in {}", "\".5\" is not"},
        {"(1e3) in {}", "\"1e3\" is not"},
        {"(1,5) in {}", "\"1,5\" is not"},
        {"( 1) in {}", "is not"},
        {"(0x10) in {}", "is not"},
        {"(1.1234567891) in {}", "10 decimals (at most 9)"},
        {"(1)in {}", "without a blank after its time"},
        {"(1)", "without a blank after its time"},
        {"(1)  in {}", "more than one blank"},
        {"(1) IN {}", "direction \"IN\" is neither in nor out"},
        {"(1) inbound {}", "direction \"inbound\""},
        {"(1) in", "without a text after its direction"},
        {"(1) out", "without a text after its direction"},
        {"(1) out ", "without a text after its direction"},
        {"(1) in\r", "without a text after its direction"},
        // a clock no head unit has, and the bytes of a time or a direction
        // shown, not acted on
        {"(253402300800) in {}", "too large"},
        {"(100000000000000000000) in {}", "too large"},
        {"(1\x1b]2;X\x07) in {}", "time \"1\\x1b]2;X\\x07\" is not"},
        {"(1) \x1b]2;PWNED\x07 {}", "direction \"\\x1b]2;PWNED\\x07\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const cap::Line l = cap::Parse(c.line);
        // An assertion, not an expectation, because the checks below read a reason that a line of
        // another kind need not have; a wrong kind therefore ends the test at its row.
        ASSERT_EQ(l.kind, Kind::Malformed);
        EXPECT_NE(l.why.find(c.why), std::string::npos) << l.why;
        EXPECT_LT(l.why.size(), 200u);  // a reason, not the line again
    }
    // a time no double holds
    const cap::Line big = cap::Parse("(" + std::string(400, '9') + ") in {}");
    // 400 nines lie far above the largest double, about 1.8e308, where a conversion gives
    // infinity. That must be refused with the same words as a finite time that is merely too
    // large.
    ASSERT_EQ(big.kind, Kind::Malformed);
    EXPECT_NE(big.why.find("too large"), std::string::npos) << big.why;
    // The accepted side of the bound: 253402300799.5 is a time, while 253402300800 in the table
    // above is refused, so the limit itself is already out of range.
    EXPECT_EQ(cap::Parse("(253402300799.5) in {}").kind, Kind::Timed);
    // a long time is cut in the reason
    const cap::Line l = cap::Parse("(" + std::string(10000, 'x') + ") in {}");
    // The time here is 10000 characters, so the size check below can hold only if the reason
    // quotes a shortened piece of it.
    ASSERT_EQ(l.kind, Kind::Malformed);
    EXPECT_LT(l.why.size(), 200u);
}

// Format and Parse are two halves of one file form, so a change to either that the other does not
// follow fails here, for both directions.
TEST(CaptureLine, WhatTheRecorderWritesReadsBack) {
    for (cap::Dir d : {cap::Dir::In, cap::Dir::Out}) {
        const std::string rec = cap::Format(1716013788.123456, d, "{\"Id\":30900,\"HeartBeat\":1}");
        ASSERT_EQ(rec.back(), '\n');
        // Format ends its record with a newline, while Parse takes a line without one, so the last
        // byte is cut off first. The view points into rec, which outlives the checks on l.
        const cap::Line l = cap::Parse(std::string_view(rec).substr(0, rec.size() - 1));
        ASSERT_EQ(l.kind, Kind::Timed) << l.why;
        EXPECT_EQ(l.dir, d);
        EXPECT_EQ(l.text, "{\"Id\":30900,\"HeartBeat\":1}");
        // Six decimals survive the trip through a double: near 1.7e9 neighbouring doubles are
        // about 0.00000024 apart, so the rounding error stays below half of the sixth decimal and
        // the same digits are printed again.
        EXPECT_EQ(l.clock, "1716013788.123456");
    }
    // A negative time is written as zero. Parse refuses a minus sign, as the "(-1.5)" row above
    // shows, so a record carrying -3 could not be read back.
    EXPECT_EQ(cap::Format(-3, cap::Dir::In, "x"), "(0.000000) in x\n");
}

// ---- identifier lists -------------------------------------------------------

TEST(IdListTest, IdentifiersAndRanges) {
    // The blanks around the range belong to the test: they must be accepted next to a comma, and
    // Describe below must give the list back without them.
    const IdList l = IdList::Parse("30409, 30600-30699 ,40402");
    EXPECT_TRUE(l.Contains(30409));
    EXPECT_TRUE(l.Contains(30600));
    EXPECT_TRUE(l.Contains(30650));
    EXPECT_TRUE(l.Contains(30699));
    EXPECT_TRUE(l.Contains(40402));
    // 30408 stands just before a single identifier and 30700 just after a range; together with
    // 30600 and 30699 above they show that a range includes both its ends and nothing beyond.
    EXPECT_FALSE(l.Contains(30408));
    EXPECT_FALSE(l.Contains(30700));
    EXPECT_FALSE(l.Contains(0));
    EXPECT_EQ(l.Describe(), "30409,30600-30699,40402");
    EXPECT_TRUE(IdList().Empty());
    // A range may begin and end at the same identifier, and is then described as that one
    // identifier.
    EXPECT_EQ(IdList::Parse("7-7").Describe(), "7");
}

TEST(IdListTest, WhatIsNoListIsAUsageError) {
    // Several of these start with a good part, such as "30409,", "1.5" and "0x10", so a parser
    // that stops at the first odd character would accept them. "30699-30600" runs backwards, a
    // blank does not separate two identifiers, and 99999999999 is beyond a 32-bit int.
    for (const char *bad : {"", ",", "30409,", "abc", "30699-30600", "-5", "1--2", "1-", "30409 30410", "99999999999",
                            "1.5", "0x10"}) {
        SCOPED_TRACE(bad);
        try {
            // The result is thrown away because the exception is what counts. ADD_FAILURE does not
            // leave the test, so the remaining texts are still tried after one is accepted.
            IdList::Parse(bad);
            ADD_FAILURE() << "accepted";
        } catch (const ToolError &e) {
            EXPECT_EQ(e.code(), kUsage);
            EXPECT_NE(std::string(e.what()).find("neither an identifier nor a range"), std::string::npos) << e.what();
        }
    }
}

// ---- what the builders write -----------------------------------------------

// The members of a template and their types: %d an integer, %f a number
// with decimals, "%s" a text.
std::map<std::string, ob::Type> TemplateMembers(const char *t) {
    std::map<std::string, ob::Type> m;
    // The loop has no step of its own: the condition moves p to the next quote, which must be the
    // opening quote of a key. Take {"Id":40402,"IsGuide":%d}: Id is skipped, the search goes on
    // from its value, finds IsGuide, and the d after the percent sign makes it an Integer.
    for (const char *p = t; (p = std::strchr(p, '"')) != nullptr;) {
        const char *end = std::strchr(p + 1, '"');
        const std::string key(p + 1, end);
        // Relies on templates without blanks around the colon: end is the key's closing quote, end
        // + 1 the colon and end + 2 the first character of the value.
        const char *v = end + 2;  // past the colon
        // Must come before the continue below. With p still on the quote that opens "Id", the next
        // search would find that same quote and the loop would not end.
        p = v;
        // The identifier is not among a message's members, so counting it here would make the
        // sizes compared later differ by one.
        if (key == "Id") continue;
        if (*v == '"') {
            m[key] = ob::Type::Text;
            // Jumps behind the closing quote of the value; otherwise that quote would be taken for
            // the start of the next key.
            p = std::strchr(v + 1, '"') + 1;
        } else {
            // Looks at the one character after the percent sign, so a template has to write %f
            // with nothing in between for its member to count as Real.
            m[key] = v[1] == 'f' ? ob::Type::Real : ob::Type::Integer;
        }
    }
    return m;
}

TEST(OutboundShapes, EveryRowIsKnownAndTemplatesAgree) {
    // Equal sizes, together with the lookup of each row below, keep the tool's messages and the
    // catalogue's outbound rows in step: a row added to one side alone fails here.
    ASSERT_EQ(ob::All().size(), std::size(cat::kOutbound));
    for (const cat::Outbound &row : cat::kOutbound) {
        SCOPED_TRACE(row.id);
        const ob::Message *m = ob::ById(row.id);
        ASSERT_NE(m, nullptr);
        EXPECT_STREQ(m->builder, row.builder);
        ASSERT_TRUE(m->known) << "the tool cannot learn what " << row.builder << " writes";
        // A row of this form is not compared with a template: it is enough that some members were
        // learned, and the rest of the loop is passed over.
        if (row.form == cat::Form::Json) {
            EXPECT_FALSE(m->members.empty());
            continue;
        }
        // The template says what each member is; a second template leaves
        // out the members that are then optional.
        const auto want = TemplateMembers(row.templ);
        // Without a second template the first stands in for it, so each member is found in second
        // and is expected to be written always. With one, a member that templ has and templ2 lacks
        // counts 0 there and must be optional.
        const auto second = row.templ2 ? TemplateMembers(row.templ2) : want;
        // The same number of members, and each wanted name found below, means that the two sets
        // are equal; without this check a surplus member would go unnoticed.
        ASSERT_EQ(m->members.size(), want.size());
        for (const auto &[name, type] : want) {
            const ob::Member *mb = m->Find(name);
            ASSERT_NE(mb, nullptr) << name;
            // Equality and not Takes(): the member must have exactly this type, with no second one
            // accepted beside it.
            EXPECT_EQ(mb->types, static_cast<unsigned>(type)) << name;
            EXPECT_EQ(mb->always, second.count(name) == 1) << name;
        }
    }
}

TEST(OutboundShapes, MembersThatOnlySomeArgumentsWrite) {
    // the imported place: its name and identifier only when they are set,
    // and the selector picks 40408 or 40412
    for (int id : {40408, 40412}) {
        const ob::Message *m = ob::ById(id);
        ASSERT_NE(m, nullptr);
        EXPECT_STREQ(m->builder, "AProtocolPoiImportReq");
        for (const char *name : {"PoiName", "PoiId"}) {
            ASSERT_NE(m->Find(name), nullptr) << id << " " << name;
            EXPECT_FALSE(m->Find(name)->always) << id << " " << name;
            EXPECT_TRUE(m->Find(name)->Takes(ob::Type::Text));
        }
        ASSERT_NE(m->Find("Lon"), nullptr);
        EXPECT_TRUE(m->Find("Lon")->always);
        EXPECT_EQ(m->Find("Lon")->types, static_cast<unsigned>(ob::Type::Real));
        // The identifier is what the message was looked up by, and it is not listed as a member.
        EXPECT_EQ(m->Find("Id"), nullptr);
    }
    // One builder can stand behind two identifiers, so the lookup by name returns a list. It takes
    // the name with or without the AProtocol prefix, and gives an empty list for an unknown one.
    const auto both = ob::ByBuilder("PoiImportReq");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(ob::ByBuilder("AProtocolPoiImportReq").size(), 2u);
    EXPECT_EQ(ob::ByBuilder("GoHomeReq").size(), 1u);
    EXPECT_TRUE(ob::ByBuilder("NoSuchReq").empty());
    EXPECT_EQ(ob::ById(30900), nullptr);
    EXPECT_EQ(ob::ById(0), nullptr);
}

// Every text a builder makes passes the check, whatever its arguments.
TEST(OutboundCheck, WhatTheBuildersMakePasses) {
    // Counts the texts that were really checked, since a builder call that gives no text is passed
    // over below.
    int checked = 0;
    for (const OutboundEntry &e : OutboundTable()) {
        // Two runs for each entry: set 0 passes the arguments' zero values, set 1 their filled
        // ones, so members that depend on an argument are seen in both states.
        for (int set = 0; set < 2; ++set) {
            std::vector<std::string> values;
            for (const ArgInfo &a : e.args) values.push_back(set ? a.filled : a.zero);
            // The argument of this builder becomes the identifier of the text, so it has to be one
            // that the outbound check knows; the general zero and filled values are replaced in
            // both runs.
            if (std::strcmp(e.builder, "AProtocolSingleQuery") == 0) values = {"40404"};
            char *text = nullptr;
            try {
                // A refused set of arguments throws ToolError and leaves text null, which the
                // check below treats like a builder that returned NULL. An exception of another
                // type still fails the test.
                text = e.call(values);
            } catch (const ToolError &) {
            }
            if (text == nullptr) continue;
            const ob::Verdict v = ob::CheckText(text, std::strlen(text));
            EXPECT_TRUE(v.ok) << e.builder << ": " << text << ": " << v.why;
            ++checked;
            std::free(text);
        }
    }
    // Keeps the skipping above from hollowing out the test: more texts must have been checked than
    // there are outbound rows, which takes a second text from some entries.
    EXPECT_GT(checked, static_cast<int>(std::size(cat::kOutbound)));
}

// Rows come in pairs around a rule: 40800 passes with and without its optional Name, and IsGuide
// passes at -2147483648 but fails at 2147483648, one past the largest int.
TEST(OutboundCheck, TextsNoBuilderCouldHaveMadeNameTheDifference) {
    struct Case {
        const char *text;
        // kCount is no reason here but the mark of a text that must pass; the loop then checks ok
        // alone and ignores the third column.
        Reason reason;
        const char *why;  // a part of it
    } cases[] = {
        {R"({"Id":40402,"IsGuide":1})", Reason::kCount, ""},
        {R"( {"Id":40402,"IsGuide":1} )", Reason::kCount, ""},
        {R"({"IsGuide":1,"Id":40402})", Reason::kCount, ""},  // order is not checked
        {R"({"Id":40800,"WifiConnectStatus":1,"WifiStrength":3})", Reason::kCount, ""},
        {R"({"Id":40800,"WifiConnectStatus":1,"WifiStrength":3,"Name":"car"})", Reason::kCount, ""},
        {R"({"Id":40402})", Reason::NotBuilt, "not what AProtocolGoHomeReq writes: \"IsGuide\" is missing"},
        {R"({"Id":40402,"IsGuide":1,"Extra":2})", Reason::NotBuilt, "\"Extra\" is not one of its members"},
        {R"({"Id":40402,"IsGuide":"1"})", Reason::NotBuilt, "\"IsGuide\" is a text, not an integer"},
        {R"({"Id":40402,"IsGuide":1.0})", Reason::NotBuilt, "\"IsGuide\" is a number with decimals, not an integer"},
        {R"({"Id":40402,"IsGuide":true})", Reason::NotBuilt, "\"IsGuide\" is a boolean"},
        {R"({"Id":40402,"IsGuide":null})", Reason::NotBuilt, "\"IsGuide\" is null"},
        {R"({"Id":40402,"IsGuide":[1]})", Reason::NotBuilt, "\"IsGuide\" is an array"},
        {R"({"Id":40402,"IsGuide":{}})", Reason::NotBuilt, "\"IsGuide\" is an object"},
        {R"({"Id":40402,"IsGuide":2147483648})", Reason::NotBuilt, "2147483648, beyond an int"},
        {R"({"Id":40402,"IsGuide":-2147483648})", Reason::kCount, ""},
        {R"({"Id":40106,"Speed":1,"TimeStamp":2})", Reason::NotBuilt, "\"Speed\" is an integer, not a number with decimals"},
        {R"({"Id":40009,"CarNumber":"A\u0000B"})", Reason::NotBuilt, "holds a NUL character"},
        {R"({"Id":40402,"IsGuide":1} x)", Reason::NotBuilt, "text after the JSON object"},
        {R"({"Id":30900,"HeartBeat":1})", Reason::NotOutbound, "no builder makes the identifier 30900 (an inbound one)"},
        {R"({"Id":40999})", Reason::NotOutbound, "no builder makes the identifier 40999"},
        {R"({"Id":4294967296})", Reason::NotOutbound, "4294967296"},
        {R"({"Id":"40402","IsGuide":1})", Reason::NotBuilt, "its \"Id\" is a text"},
        {R"({"Id":null})", Reason::NoId, "its \"Id\" is null"},
        {R"({"IsGuide":1})", Reason::NoId, "no \"Id\" member"},
        {R"([40402])", Reason::NotObject, "not a JSON object but an array"},
        {R"(7)", Reason::NotObject, "but an integer"},
        {"null", Reason::NotObject, "not a JSON object but null"},  // as an inbound text is told
        {R"({"Id":40402,)", Reason::NotJson, "not JSON (json-c: "},
        {"", Reason::NotJson, "not JSON"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ob::Verdict v = ob::CheckText(c.text, std::strlen(c.text));
        if (c.reason == Reason::kCount) {
            EXPECT_TRUE(v.ok) << v.why;
            continue;
        }
        EXPECT_FALSE(v.ok);
        EXPECT_EQ(static_cast<int>(v.reason), static_cast<int>(c.reason)) << v.why;
        EXPECT_NE(v.why.find(c.why), std::string::npos) << v.why;
    }
    // several differences at once are all named, up to a few
    const ob::Verdict v = ob::CheckText(R"({"Id":40002,"Alert":"x","A":1,"B":2,"C":3,"D":4})", 46);
    EXPECT_NE(v.why.find("\"Percent\" is missing"), std::string::npos) << v.why;
    EXPECT_NE(v.why.find("more"), std::string::npos) << v.why;
    // a NUL inside the line is named as every tool names it
    const char withNul[] = "{\"Id\":40402,\0\"IsGuide\":1}";
    // The size comes from the array, less its terminator, because strlen would stop at the NUL in
    // the middle and pass on 12 bytes instead of 25.
    const ob::Verdict n = ob::CheckText(withNul, sizeof withNul - 1);
    EXPECT_EQ(static_cast<int>(n.reason), static_cast<int>(Reason::NulByte));
    // The position counts from 1: the text before the NUL has 12 characters, so the NUL is byte
    // 13, and 12 more follow it, 25 in all.
    EXPECT_NE(n.why.find("at byte 13 of 25"), std::string::npos) << n.why;
}

TEST(OutboundCheck, ThePartsOfAParsedTextAreHandedBack) {
    json_object *root = nullptr;
    const char *t = R"({"Id":40402,"IsGuide":1})";
    // With the third argument the parsed document is handed to the caller, who must release it, as
    // json_object_put does below.
    const ob::Verdict v = ob::CheckText(t, std::strlen(t), &root);
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.id, 40402);
    ASSERT_NE(v.message, nullptr);
    EXPECT_STREQ(v.message->builder, "AProtocolGoHomeReq");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(json_object_object_get_ex(root, "IsGuide", nullptr));
    json_object_put(root);
    // and the check of a document parsed elsewhere
    json_object *doc = json_tokener_parse(R"({"Id":40402,"IsGuide":1,"X":1})");
    const ob::Verdict w = ob::Check(doc);
    EXPECT_FALSE(w.ok);
    // A refused document still reports the identifier it carried, so a caller can say which
    // message was wrong.
    EXPECT_EQ(w.id, 40402);
    json_object_put(doc);
}

// The out records of the example drive, made by the builders through the
// tool, all pass.
TEST(OutboundCheck, TheExampleDrivesOutRecordsPass) {
    std::ifstream in(APROTOCOL_SOURCE_DIR "/examples/drive.log");
    ASSERT_TRUE(in) << "examples/drive.log";
    std::string line;
    int outs = 0;
    std::set<int> ids;
    while (std::getline(in, line)) {
        const cap::Line l = cap::Parse(line);
        if (l.kind != Kind::Timed || l.dir != cap::Dir::Out) continue;
        // The copy gives a text that ends in a NUL of its own, as c_str() needs, apart from the
        // line it was cut from.
        const std::string text(l.text);
        const ob::Verdict v = ob::CheckText(text.c_str(), text.size());
        EXPECT_TRUE(v.ok) << line << ": " << v.why;
        ids.insert(v.id);
        ++outs;
    }
    // Without these lower bounds a drive without out records, or one in which they no longer parse
    // as Timed, would pass with nothing checked.
    EXPECT_GT(outs, 100);
    EXPECT_GT(ids.size(), 20u);
}

// ---- the end of a stream -----------------------------------------------------

// ---- building -------------------------------------------------------------

// The "Id" of a text, read as decode reads it.
int IdOfText(const char *text) {
    json_object *root = json_tokener_parse(text);
    json_object *id = nullptr;
    // The object found is borrowed from root, so its number is read before json_object_put
    // releases the tree. A text without an "Id" gives 0, which no case expects.
    const int v = json_object_object_get_ex(root, "Id", &id) ? json_object_get_int(id) : 0;
    json_object_put(root);
    return v;
}

// What BuildFromArgs builds is named by the row that built it, without the
// text being read: the identifier the text carries, for every row by its
// identifier and by its builder's name, for each selector, and for the bare
// query of any identifier.
TEST(BuildFromArgsId, IsTheIdentifierOfTheText) {
    struct Case {
        std::string name;
        std::vector<std::string> args;
        int id;
    };
    // These cases fix the selector rule: 0 gives 40408, also when written "00", and other values,
    // -1 included, give 40412. SingleQuery takes over its argument, even the inbound-looking
    // 31002.
    std::vector<Case> cases = {
        {"PoiImportReq", {"{}", "0"}, 40408},  {"AProtocolPoiImportReq", {"{}", "5"}, 40412},
        {"PoiImportReq", {"{}", "-1"}, 40412}, {"PoiImportReq", {"{}", "00"}, 40408},
        {"40412", {"{}", "7"}, 40412},         {"SingleQuery", {"40404"}, 40404},
        {"SingleQuery", {"31002"}, 31002},
    };
    for (const index::Out &o : index::Outbound()) {
        std::vector<std::string> args;
        for (const ArgInfo &a : o.binding->args) args.push_back(a.filled);
        // A name shared by two identifiers does not tell which row is meant, so such builders are
        // covered by the hand-written cases above. The arguments are copied here while they still
        // include the selector.
        if (index::OutboundByBuilder(o.row->builder).size() == 1) cases.push_back({o.row->builder, args, o.row->id});
        if (o.binding->picks) args.pop_back();  // the identifier fixes the selector
        cases.push_back({std::to_string(o.row->id), args, o.row->id});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.id));
        const Built b = BuildFromArgs(c.name, c.args);
        ASSERT_NE(b.text, nullptr);
        EXPECT_EQ(b.id, c.id);
        // Reads the identifier a second way, from the text itself, so b.id cannot agree with the
        // case while the text says something else.
        EXPECT_EQ(IdOfText(b.text), c.id) << b.text;
        std::free(b.text);
    }
    std::FILE *help = std::tmpfile();
    ASSERT_NE(help, nullptr);
    // Asking for help is no error: nothing is built, text stays null and there is nothing to free.
    // The help goes to the stream passed in, whose position below shows that something was
    // written.
    const Built asked = BuildFromArgs("GoHomeReq", {"--help"}, help);
    EXPECT_EQ(asked.text, nullptr);
    EXPECT_GT(std::ftell(help), 0);
    std::fclose(help);
}

TEST(LineReaderRest, TheLastLineWithoutItsNewline) {
    using Got = channel::LineReader::Got;
    std::string line;
    channel::LineReader r(16);
    // One complete line and a tail without its newline: Next may give out "one" but has to hold
    // "two\r" back, since more bytes could still belong to it.
    r.Feed("one\ntwo\r");
    EXPECT_EQ(r.Next(line), Got::Line);
    EXPECT_EQ(line, "one");
    EXPECT_EQ(r.Next(line), Got::None);
    // Rest is for the end of the stream, when no newline can follow any more. It gives the tail as
    // a line, drops the carriage return as well, and leaves nothing for a second call.
    EXPECT_EQ(r.Rest(line), Got::Line);
    EXPECT_EQ(line, "two");
    EXPECT_EQ(r.Rest(line), Got::None);
    EXPECT_FALSE(r.Unfinished());
    // an over-long tail was reported when it began, and is not again
    r.Feed(std::string(17, 'x'));
    // 17 bytes pass the limit of 16 given to the constructor, so Next reports the line at once
    // without waiting for its newline.
    EXPECT_EQ(r.Next(line), Got::TooLong);
    EXPECT_EQ(r.Rest(line), Got::None);
    // nothing at all
    EXPECT_EQ(r.Rest(line), Got::None);
}

}  // namespace
