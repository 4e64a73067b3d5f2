// Hostile lists: the place lists of the search results and favorites
// ("Data" of 30500, 30501, 30502, 30307), the satellites of 30603 ("Data") and
// the buttons of 30412 ("Button"). A list that is not an array, elements that
// are not objects, element members of every hostile kind, and many elements;
// each list comes out as the header says, and nothing stays allocated.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "HostileSupport.h"
#include "Support.h"

namespace {

using hostile::Value;

// The registered callbacks are lambdas without captures, so what they receive travels through
// these file-level variables. SetUp registers the callbacks, Parse zeroes the variables and feeds
// one JSON message to AProtocolParase, and the test then reads the list and the call counter for
// that message. A counter is kept beside each list because an empty list alone does not show
// whether the callback ran.
std::vector<tagSTPoiInfo> g_places;
int g_placeCalls = 0;
tagSTSatlliteInfo g_sats;
int g_satCalls = 0;
std::vector<tagSTGBtnTips> g_buttons;
int g_buttonCalls = 0;

class HostileLists : public LogTest {
protected:
    void SetUp() override {
        g_places.clear();
        g_buttons.clear();
        g_placeCalls = g_satCalls = g_buttonCalls = 0;
        // The search, route search and favorites callbacks all write to the same list and counter,
        // so one loop over kPlaceIds can check four messages alike.
        AProtocolSearchResultRcvCbReg([](int, std::vector<tagSTPoiInfo> l) { g_places = l, ++g_placeCalls; });
        AProtocolRouteSearchResultRcvCbReg(
            [](int, int, std::vector<tagSTPoiInfo> l) { g_places = l, ++g_placeCalls; });
        AProtocolFavoriteRcvCbReg([](int, int, std::vector<tagSTPoiInfo> l) { g_places = l, ++g_placeCalls; });
        AProtocolSatlliteInfoRcvReg([](int, const tagSTSatlliteInfo *r) {
            ++g_satCalls;
            // A NULL record is stored as a zeroed one, so n32Total reads 0 and the tests need no
            // separate NULL case.
            g_sats = r ? *r : tagSTSatlliteInfo{};
        });
        AProtocolParkPayInfoRcvCbReg([](const tagSTGPackPayInfo *p) { g_buttons = p->vecBtnTips, ++g_buttonCalls; });
    }
    // NothingStaysAllocated calls this itself and the framework calls it again afterwards, so it
    // must stay harmless when run twice.
    void TearDown() override {
        AProtocolSearchResultRcvCbReg(nullptr);
        AProtocolRouteSearchResultRcvCbReg(nullptr);
        AProtocolFavoriteRcvCbReg(nullptr);
        AProtocolSatlliteInfoRcvReg(nullptr);
        AProtocolParkPayInfoRcvCbReg(nullptr);
    }

    // Clearing before the parse keeps an earlier message's list from passing as this one's. The
    // return value must be 1 for hostile input too, even where no callback follows.
    void Parse(const std::string &text) {
        g_places.clear();
        g_buttons.clear();
        g_sats = tagSTSatlliteInfo{};
        g_placeCalls = g_satCalls = g_buttonCalls = 0;
        EXPECT_EQ(AProtocolParase(text.c_str()), 1);
        log.Clear();
    }
};

const int kPlaceIds[] = {30500, 30501, 30502, 30307};

// The data is pasted in as raw JSON, so a text value must bring its own quotes.
// PlaceMessage(30500, "[]") gives {"Id":30500,"Ret":0,"Data":[]}.
std::string PlaceMessage(int id, const std::string &data) {
    return R"({"Id":)" + std::to_string(id) + R"(,"Ret":0,"Data":)" + data + "}";
}

TEST_F(HostileLists, ListsThatAreNotArraysAreEmptyAndNonObjectsAreNoPlaceOrButton) {
    struct Case {
        const char *data;  // the list member's value; NULL leaves it out
        int places;        // places and buttons: the object elements
        int satellites;    // satellites: every element takes its place
    } cases[] = {
        {nullptr, 0, 0},
        {"null", 0, 0},
        {"[]", 0, 0},
        {R"({"PoiName":"x","Text":"x","Type":1})", 0, 0},
        {R"("[{\"PoiName\":\"x\"}]")", 0, 0},
        {"5", 0, 0},
        {"true", 0, 0},
        {R"([null,5,"x",[],true,1e308])", 0, 6},
        {R"([{},null,{"PoiName":"a","Text":"a","Type":1},7,{"PoiName":"b","Text":"b","Type":2}])", 3, 5},
        {R"([[{"PoiName":"nested"}]])", 0, 1},
    };
    // The two counts differ because places and buttons skip elements that are not objects, while
    // satellites keep a slot for them. The list of null, 5, "x", [], true and 1e308 gives 0 places
    // but 6 satellites; an array nested in the list is one satellite and no place.
    for (const Case &c : cases) {
        const std::string member = c.data ? std::string(",\"Data\":") + c.data : "";
        const std::string button = c.data ? std::string(",\"Button\":") + c.data : "";
        for (int id : kPlaceIds) {
            // Built by hand rather than with PlaceMessage, since the first case leaves the member
            // out altogether.
            Parse(R"({"Id":)" + std::to_string(id) + R"(,"Ret":0)" + member + "}");
            EXPECT_EQ(g_placeCalls, 1) << id << " " << (c.data ? c.data : "(none)");
            EXPECT_EQ(g_places.size(), static_cast<size_t>(c.places)) << id << " " << (c.data ? c.data : "(none)");
        }
        Parse(R"({"Id":30412)" + button + "}");
        EXPECT_EQ(g_buttonCalls, 1);
        EXPECT_EQ(g_buttons.size(), static_cast<size_t>(c.places)) << "buttons " << (c.data ? c.data : "(none)");
        Parse(R"({"Id":30603,"Ret":0)" + member + "}");
        ASSERT_EQ(g_satCalls, 1);
        EXPECT_EQ(g_sats.n32Total, c.satellites) << "satellites " << (c.data ? c.data : "(none)");
    }
    // In the mixed list every object keeps its order, and a satellite that is
    // not an object is a zero entry in its own place.
    const char *mixed = R"([{},null,{"PoiName":"a","Text":"a","Type":1},7,{"PoiName":"b","Text":"b","Type":2}])";
    Parse(PlaceMessage(30500, mixed));
    ASSERT_EQ(g_places.size(), 3u);
    // The empty object {} still counts as a place, with an empty name. The null and the 7 leave no
    // gap, so "a" moves from position 2 to index 1.
    EXPECT_STREQ(g_places[0].szName, "");
    EXPECT_STREQ(g_places[1].szName, "a");
    EXPECT_STREQ(g_places[2].szName, "b");
    Parse(std::string(R"({"Id":30412,"Button":)") + mixed + "}");
    ASSERT_EQ(g_buttons.size(), 3u);
    EXPECT_EQ(g_buttons[0].strContent, "");
    // The mixed list has "Type" but no "BtnType", so the button keeps the default of -1.
    EXPECT_EQ(g_buttons[0].eType, -1);
    EXPECT_EQ(g_buttons[1].strContent, "a");
    EXPECT_EQ(g_buttons[2].strContent, "b");
    Parse(std::string(R"({"Id":30603,"Ret":0,"Data":)") + mixed + "}");
    // Satellite indexes match the positions in the JSON: 0 is {}, 2 holds Type 1, 3 is the bare
    // number 7 and stays zero, 4 holds Type 2.
    EXPECT_EQ(g_sats.stData[0].n32Type, 0);
    EXPECT_EQ(g_sats.stData[2].n32Type, 1);
    EXPECT_EQ(g_sats.stData[3].n32Type, 0);
    EXPECT_EQ(g_sats.stData[4].n32Type, 2);
}

// An element member and how its field takes json-c's value.
enum class Kind { Int, Float, Text, String };

struct ElementMember {
    const char *list;  // "Data" or "Button"
    int id;
    const char *key;
    Kind kind;
    // Read for Kind::Int rows; the other kinds fall back to 0.0 or an empty text in the test
    // itself.
    int dflt;
};

const ElementMember kElementMembers[] = {
    {"Data", 30500, "PoiName", Kind::Text, 0}, {"Data", 30500, "PoiAddr", Kind::Text, 0},
    {"Data", 30501, "PoiTel", Kind::Text, 0},  {"Data", 30502, "PoiId", Kind::Text, 0},
    {"Data", 30307, "Lon", Kind::Float, 0},    {"Data", 30500, "Lat", Kind::Float, 0},
    {"Data", 30501, "Distance", Kind::Int, 0}, {"Data", 30603, "Type", Kind::Int, 0},
    {"Data", 30603, "Number", Kind::Int, 0},   {"Data", 30603, "CNo", Kind::Int, 0},
    {"Button", 30412, "BtnType", Kind::Int, -1}, {"Button", 30412, "Text", Kind::String, 0},
};

// The first element's field, as the callback received it.
struct Field {
    // Tells a missing element from one whose fields are all zero.
    bool present = false;
    long long i = 0;
    double d = 0;
    std::string s;
};

// Fills the integer, real and text members together without regard to the row's kind; the caller
// compares the one its kind names. For "Distance", s and d therefore hold unrelated fields that
// nobody looks at. A new key needs its own branch here, or it reads the last alternative of a
// chain.
Field FirstElement(const ElementMember &m) {
    Field f;
    if (m.id == 30603) {
        if (g_sats.n32Total < 1) return f;
        const tagSTSatlliteData &e = g_sats.stData[0];
        f.present = true;
        f.i = std::strcmp(m.key, "Type") == 0 ? e.n32Type : std::strcmp(m.key, "Number") == 0 ? e.n32Number : e.n32CNo;
        return f;
    }
    if (m.id == 30412) {
        if (g_buttons.empty()) return f;
        f.present = true;
        f.i = g_buttons[0].eType;
        f.s = g_buttons[0].strContent;
        return f;
    }
    if (g_places.empty()) return f;
    const tagSTPoiInfo &p = g_places[0];
    f.present = true;
    const std::string k = m.key;
    f.s = k == "PoiName" ? p.szName : k == "PoiAddr" ? p.szAddr : k == "PoiTel" ? p.szTel : p.strPoiId;
    f.d = k == "Lon" ? p.f32Lon : p.f32Lat;
    f.i = p.n32Dis;
    return f;
}

TEST_F(HostileLists, EachElementMemberTakesJsonCsConversionOrItsDefault) {
    for (const ElementMember &m : kElementMembers) {
        for (const Value &h : hostile::Values()) {
            const std::string text = R"({"Id":)" + std::to_string(m.id) + R"(,"Ret":0,")" + m.list + R"(":[{")" +
                                     m.key + R"(":)" + h.json + "}]}";
            const std::string what = std::to_string(m.id) + " " + m.list + "[0]." + m.key + " = " + h.name;
            Parse(text);
            const Field f = FirstElement(m);
            // The depth of 2 matters for values nested near json-c's limit, because the list and
            // the element use up levels of their own. A refused message must reach no callback at
            // all, hence the sum of the three counters.
            if (hostile::Refused(h, 2)) {  // inside the list and its element
                EXPECT_EQ(g_placeCalls + g_satCalls + g_buttonCalls, 0) << what;
                continue;
            }
            ASSERT_TRUE(f.present) << what << ": the element did not arrive";
            switch (m.kind) {
                case Kind::Int: EXPECT_EQ(f.i, h.null ? m.dflt : h.i) << what; break;
                case Kind::Float: {
                    // The expected value takes the same trip through float as the field, so a
                    // number such as 0.1 is compared after losing the same digits.
                    const double want = h.null ? 0.0 : static_cast<double>(static_cast<float>(h.d));
                    EXPECT_TRUE(hostile::Same(f.d, want)) << what << ": got " << f.d << ", want " << want;
                    break;
                }
                // substr returns a shorter text whole, so the same expression serves texts below
                // and above the cut.
                case Kind::Text: EXPECT_EQ(f.s, h.null ? "" : h.text.substr(0, 189)) << what; break;
                case Kind::String: EXPECT_EQ(f.s, h.null ? "" : h.text) << what; break;
            }
        }
    }
}

TEST_F(HostileLists, ManyElementsArriveWholeAndInOrder) {
    // Places and buttons: every one. Satellites: the first 24.
    std::string places = "[", buttons = "[", sats = "[";
    for (int i = 0; i < 2000; ++i) {
        const std::string n = std::to_string(i);
        places += (i ? "," : "") + std::string(R"({"PoiName":"p)") + n + R"(","Distance":)" + n + "}";
        buttons += (i ? "," : "") + std::string(R"({"BtnType":)") + n + R"(,"Text":"b)" + n + R"("})";
        // A hundred satellites are enough to pass the limit of 24, so the other 1900 are not
        // built.
        if (i < 100) sats += (i ? "," : "") + std::string(R"({"Number":)") + n + "}";
    }
    places += "]", buttons += "]", sats += "]";
    for (int id : kPlaceIds) {
        Parse(PlaceMessage(id, places));
        ASSERT_EQ(g_places.size(), 2000u) << id;
        // ASSERT stops at the first wrong element instead of reporting up to 2000 of them.
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(std::string(g_places[i].szName), "p" + std::to_string(i)) << id;
            ASSERT_EQ(g_places[i].n32Dis, i) << id;
        }
    }
    Parse(R"({"Id":30412,"Button":)" + buttons + "}");
    ASSERT_EQ(g_buttons.size(), 2000u);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(g_buttons[i].eType, i);
        ASSERT_EQ(g_buttons[i].strContent, "b" + std::to_string(i));
    }
    Parse(R"({"Id":30603,"Ret":0,"Data":)" + sats + "}");
    ASSERT_EQ(g_sats.n32Total, 24);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(g_sats.stData[i].n32Number, i);

    // Long texts in every element: each place field cut to 189 bytes.
    std::string big = "[";
    // Each element repeats its own letter, "a" to "t", 100000 times, so a text that lands in the
    // wrong element or runs into its neighbour shows up.
    for (int i = 0; i < 20; ++i) big += (i ? "," : "") + std::string(R"({"PoiAddr":")") + std::string(100000, 'a' + i % 26) + "\"}";
    big += "]";
    Parse(PlaceMessage(30500, big));
    ASSERT_EQ(g_places.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(std::string(g_places[i].szAddr), std::string(189, 'a' + i % 26));
}

TEST_F(HostileLists, NothingStaysAllocated) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable (sanitizers check leaks there)";
    // No callbacks and no log records: every allocation counted is the
    // library's and json-c's.
    TearDown();
    // The former sink is kept and put back at the end. The checks in between are EXPECT, which
    // does not leave the function, so the restore is reached after a mismatch too.
    aphost::LogSink *previous = aphost::SetLogSink(nullptr, 0);
    const char *lists[] = {"null", "[]", R"({"a":1})", R"([null,5,"x",[],{}])",
                           R"([{"PoiName":"a","Text":"a","Type":1,"Lon":1e308},{"Text":{"x":[1]}}])"};
    for (const char *l : lists) {
        for (const std::string &t : {PlaceMessage(30500, l), PlaceMessage(30502, l), PlaceMessage(30307, l),
                                     PlaceMessage(30603, l), std::string(R"({"Id":30412,"Button":)") + l + "}"}) {
            // Counting starts once the message text exists and stops before EXPECT_EQ, so neither
            // the test's strings nor the framework's failure text is counted.
            allochook::Start();
            AProtocolParase(t.c_str());
            const long live = allochook::Live();
            allochook::Stop();
            EXPECT_EQ(live, 0) << t;
        }
    }
    aphost::SetLogSink(previous, 0);
}

}  // namespace
