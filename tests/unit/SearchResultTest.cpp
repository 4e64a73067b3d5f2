// Search results: the place list parser, the decoding of 30500-30502 and the
// two receive handlers with their lines, levels and labels.
#include <json-c/json.h>

#include <cstring>
#include <string>
#include <vector>

#include "OutOfMemory.h"
#include "Support.h"

namespace {

using PoiList = std::vector<tagSTPoiInfo>;

// Owns one reference to the parsed value and gives it back at the end of the scope. A NULL text
// gives a NULL object, which stands for a message without the member, and json_object_put accepts
// NULL. Do not copy a Doc, as both copies would release the same reference.
struct Doc {
    json_object *o;
    explicit Doc(const char *t) : o(t ? json_tokener_parse(t) : nullptr) {}
    ~Doc() { json_object_put(o); }
};

// The record a parsed place must be byte for byte: zeros but for the fields given.
struct Poi {
    // A default Poi stands for a place from which nothing was read, so a case names only what it
    // expects to find.
    float lon = 0, lat = 0;
    int dis = 0;
    std::string name, addr, tel, id;
};

// The texts are copied without their NUL and end at the zeros that r starts with. Each must
// therefore be shorter than its array, and a case about an overlong text has to pass it already
// cut.
tagSTPoiInfo Expected(const Poi &p) {
    tagSTPoiInfo r{};
    r.f32Lon = p.lon;
    r.f32Lat = p.lat;
    r.n32Dis = p.dis;
    std::memcpy(r.szName, p.name.data(), p.name.size());
    std::memcpy(r.szAddr, p.addr.data(), p.addr.size());
    std::memcpy(r.szTel, p.tel.data(), p.tel.size());
    std::memcpy(r.strPoiId, p.id.data(), p.id.size());
    return r;
}

void ExpectPlaces(const PoiList &got, const std::vector<Poi> &want, const std::string &what) {
    // Stops this helper before the loop can index past a shorter list. It returns only from here,
    // so the calling test goes on with its next check.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const tagSTPoiInfo e = Expected(want[i]);
        // The fields are compared one by one first so that a failure names the field; the byte
        // comparison at the end could only say that something differs.
        EXPECT_EQ(got[i].f32Lon, e.f32Lon) << what << " #" << i;
        EXPECT_EQ(got[i].f32Lat, e.f32Lat) << what << " #" << i;
        EXPECT_EQ(got[i].n32Dis, e.n32Dis) << what << " #" << i;
        EXPECT_STREQ(got[i].szName, e.szName) << what << " #" << i;
        EXPECT_STREQ(got[i].szAddr, e.szAddr) << what << " #" << i;
        EXPECT_STREQ(got[i].szTel, e.szTel) << what << " #" << i;
        EXPECT_STREQ(got[i].strPoiId, e.strPoiId) << what << " #" << i;
        // Show coordinates, szReserved, szReName and every byte behind each text are zero.
        EXPECT_EQ(std::memcmp(&got[i], &e, sizeof e), 0) << what << " #" << i << ": not zero where nothing was read";
    }
}

TEST(ParseSearchResult, OneRecordPerObjectInArrayOrder) {
    const std::string name300(300, 'n');
    // The documents are built as named strings because the table keeps only their c_str()
    // pointers, which must stay valid until the loop has ended.
    const std::string longName = R"([{"PoiName":")" + name300 + R"("}])";
    // 188 bytes, then a three-byte character that the cut at 189 splits.
    const std::string split = std::string(188, 'a') + "\xe5\x8c\x97";
    const std::string splitDoc = R"([{"PoiAddr":")" + split + R"("}])";
    struct Case {
        const char *what;
        const char *data;  // NULL: no "Data"
        std::vector<Poi> places;
    };
    // The values show the conversions at work: a Distance of 12.9 is cut to 12 and not rounded,
    // "42" and "1.5" are read as numbers, while 12 and true become the texts "12" and "true". A
    // null PoiTel leaves the field empty.
    const Case cases[] = {
        {"no Data", nullptr, {}},
        {"empty array", "[]", {}},
        {"an object is not read as an array", R"({"PoiName":"x","0":{"PoiName":"y"}})", {}},
        {"a number", "5", {}},
        {"a string", R"("[{}]")", {}},
        {"an empty object is a place of defaults", "[{}]", {Poi{}}},
        {"all members",
         R"([{"Lon":116.397,"Lat":39.908,"Distance":12.9,"PoiName":"N","PoiAddr":"A","PoiTel":"T","PoiId":"I"}])",
         {Poi{116.397f, 39.908f, 12, "N", "A", "T", "I"}}},
        {"integer Lon, show and unknown members ignored",
         R"([{"Lon":116,"ShowLon":5.5,"ShowLat":6.5,"ReName":"r","szReserved":"x","Lat":-3}])",
         {Poi{116.0f, -3.0f, 0, "", "", "", ""}}},
        {"json-c conversions", R"([{"Distance":"42","PoiName":12,"PoiId":true,"Lon":"1.5","PoiTel":null}])",
         {Poi{1.5f, 0, 42, "12", "", "", "true"}}},
        {"array order kept", R"([{"PoiName":"first"},{"PoiName":"second"},{"PoiName":"third"}])",
         {Poi{0, 0, 0, "first", "", "", ""}, Poi{0, 0, 0, "second", "", "", ""}, Poi{0, 0, 0, "third", "", "", ""}}},
        {"elements that are not objects are skipped", R"([null,5,"x",[{"PoiName":"in"}],{"PoiName":"p"},true])",
         {Poi{0, 0, 0, "p", "", "", ""}}},
        {"300-byte name cut to 189", longName.c_str(), {Poi{0, 0, 0, name300.substr(0, 189), "", "", ""}}},
        {"cut falls on a byte", splitDoc.c_str(), {Poi{0, 0, 0, "", split.substr(0, 189), "", ""}}},
    };
    for (const Case &c : cases) {
        Doc d(c.data);
        // A new list for each case, because the parser appends and would otherwise carry places
        // over from the case before.
        PoiList list;
        ParseSearchResult(d.o, list);
        ExpectPlaces(list, c.places, c.what);
    }
}

TEST(ParseSearchResult, AppendsBehindWhatTheListHolds) {
    // The record already in the list has values in several fields, so it would show if the parser
    // cleared or overwrote it.
    PoiList list(1, Expected(Poi{1, 2, 3, "kept", "", "", ""}));
    Doc d(R"([{"PoiName":"new"}])");
    ParseSearchResult(d.o, list);
    ExpectPlaces(list, {Poi{1, 2, 3, "kept", "", "", ""}, Poi{0, 0, 0, "new", "", "", ""}}, "append");
}

// Elements that are not places take no room: a short message padded with
// numbers must not reserve a record (almost a kilobyte) for each of them.
TEST(ParseSearchResult, RoomOnlyForThePlaces) {
    std::string data = R"([{"PoiName":"only"})";
    // The array ends up with 20001 elements, of which one is a place.
    for (int i = 0; i < 20000; ++i) data += ",0";
    data += "]";
    Doc d(data.c_str());
    PoiList list;
    ParseSearchResult(d.o, list);
    ExpectPlaces(list, {Poi{0, 0, 0, "only", "", "", ""}}, "padded");
    // Reserving by array length would give a capacity of at least 20001. The bound of 16 still
    // leaves the vector freedom in how it grows for a single record.
    EXPECT_LT(list.capacity(), 16u);
}

// ---- 30500, 30501, 30502 through the dispatcher ---------------------------------

struct Seen {
    // calls tells a callback that never ran from one that ran with zeros and an empty list.
    int calls = 0;
    int ret = 0;
    int searchType = 0;
    PoiList list;
};
// The callbacks are plain functions without a context argument, so what they receive has to go
// into globals. There is one for each registration, which lets a test see that the other callback
// stayed silent.
Seen g_poi, g_route;
// The list arrives by value, so delivering a message needs a copy of it. That copy is the
// allocation the out-of-memory tests further down make fail.
void OnPoi(int ret, PoiList list) {
    ++g_poi.calls;
    g_poi.ret = ret;
    g_poi.list = list;
}
void OnRoute(int ret, int searchType, PoiList list) {
    ++g_route.calls;
    g_route.ret = ret;
    g_route.searchType = searchType;
    g_route.list = list;
}

// One expected log record; the source file is not part of it because ExpectLines wants the same
// one for every line.
struct Line {
    int level;
    std::string text;
};

// Registers both recording callbacks before each test and removes them afterwards. The
// registrations belong to the whole program, so one left behind would still be called in later
// tests.
class SearchResults : public LogTest {
protected:
    // Also called by hand between the cases of a table, so it has to work when the callbacks are
    // already registered.
    void SetUp() override {
        g_poi = Seen{};
        g_route = Seen{};
        AProtocolSearchResultRcvCbReg(&OnPoi);
        AProtocolRouteSearchResultRcvCbReg(&OnRoute);
    }
    void TearDown() override {
        AProtocolSearchResultRcvCbReg(nullptr);
        AProtocolRouteSearchResultRcvCbReg(nullptr);
    }
    void ExpectLines(const std::vector<Line> &want, const std::string &what) {
        // Compares the counts first, so a surplus line fails as well and the loop never indexes
        // past the records.
        ASSERT_EQ(log.records.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(log.records[i].level, want[i].level) << what << " line " << i;
            EXPECT_EQ(log.records[i].text, want[i].text) << what << " line " << i;
            EXPECT_EQ(log.records[i].file, "func/AProtocolSearch.cpp") << what << " line " << i;
        }
    }
};

// The label stands between two blanks, so an empty label leaves both of them: "Vela Rcv  Ok : ".
std::string PlaceLine(const char *label, const char *rest) {
    return std::string("Vela Rcv ") + label + " Ok : " + rest;
}

// The first place has ShowLon 1, yet its line below expects ShowLon(0.000000), so the member must
// not reach the record. The second and third lack most members and show the defaults.
const char kThree[] =
    R"([{"Lon":116.397,"Lat":39.908,"Distance":12.9,"PoiName":"N1","PoiAddr":"A1","PoiTel":"T1","PoiId":"I1","ShowLon":1},)"
    R"({"PoiName":"N2"},{"Lon":-0.5,"PoiName":"N3","PoiId":"I3"}])";
// The line has an order of its own, with the address before the name. Dis(12) comes from the
// Distance of 12.9.
const char kLine1[] =
    "Lon(116.397003),Lat(39.908001),ShowLon(0.000000),ShowLat(0.000000),Dis(12),Addr(A1),Name(N1),Rename(),Tel(T1),"
    "PoiId(I1)";
const char kLine2[] =
    "Lon(0.000000),Lat(0.000000),ShowLon(0.000000),ShowLat(0.000000),Dis(0),Addr(),Name(N2),Rename(),Tel(),PoiId()";
const char kLine3[] =
    "Lon(-0.500000),Lat(0.000000),ShowLon(0.000000),ShowLat(0.000000),Dis(0),Addr(),Name(N3),Rename(),Tel(),PoiId(I3)";
// The same three places as records, for comparing what the callback received.
const std::vector<Poi> kThreePlaces = {Poi{116.397f, 39.908f, 12, "N1", "A1", "T1", "I1"},
                                       Poi{0, 0, 0, "N2", "", "", ""}, Poi{-0.5f, 0, 0, "N3", "", "", "I3"}};

// Sends each message through the dispatcher and checks the callback, the list and the log. A list
// with places gives one level-4 line per place, whatever Ret is. An empty one gives a single
// level-1 line with Ret in it, even when Ret is 0, and the callback is still called.
TEST_F(SearchResults, MessagesReachTheirCallbackWithLinesPerPlace) {
    struct Case {
        // route selects the callback that must be hit, and searchType is compared only then. A
        // missing Ret is expected as 0 and a missing SearchType as 99.
        const char *what;
        std::string text;
        bool route;
        int ret;
        int searchType;
        std::vector<Poi> places;
        std::vector<Line> lines;
    };
    const std::string three = kThree;
    const Case cases[] = {
        {"keyword, three places", R"({"Id":30500,"Ret":0,"Data":)" + three + "}", false, 0, 0, kThreePlaces,
         {{4, PlaceLine("KeyWordSearch", kLine1)}, {4, PlaceLine("KeyWordSearch", kLine2)},
          {4, PlaceLine("KeyWordSearch", kLine3)}}},
        {"around, same callback", R"({"Data":)" + three + R"(,"Ret":7,"Id":30501})", false, 7, 0, kThreePlaces,
         {{4, PlaceLine("ARoundSearch", kLine1)}, {4, PlaceLine("ARoundSearch", kLine2)},
          {4, PlaceLine("ARoundSearch", kLine3)}}},
        {"route, without SearchType and Ret", R"({"Id":30502,"Data":)" + three + "}", true, 0, 99, kThreePlaces,
         {{4, PlaceLine("RouteSearch", kLine1)}, {4, PlaceLine("RouteSearch", kLine2)},
          {4, PlaceLine("RouteSearch", kLine3)}}},
        {"route with its search type", R"({"Id":30502,"Ret":2,"SearchType":3,"Data":[{"PoiName":"N2"}]})", true, 2, 3,
         {Poi{0, 0, 0, "N2", "", "", ""}}, {{4, PlaceLine("RouteSearch", kLine2)}}},
        {"keyword without Data", R"({"Id":30500,"Ret":3})", false, 3, 0, {},
         {{1, "Vela Rcv KeyWordSearch Ok : Error(3)"}}},
        {"around with an empty array", R"({"Id":30501,"Data":[]})", false, 0, 0, {},
         {{1, "Vela Rcv ARoundSearch Ok : Error(0)"}}},
        {"keyword with Data not an array", R"({"Id":30500,"Ret":-1,"Data":{"PoiName":"x"}})", false, -1, 0, {},
         {{1, "Vela Rcv KeyWordSearch Ok : Error(-1)"}}},
        {"keyword with Data null", R"({"Id":30500,"Ret":1,"Data":null})", false, 1, 0, {},
         {{1, "Vela Rcv KeyWordSearch Ok : Error(1)"}}},
        {"route with only non-objects", R"({"Id":30502,"Ret":4,"SearchType":1,"Data":[null,1]})", true, 4, 1, {},
         {{1, "Vela Rcv RouteSearch Ok : Error(4)"}}},
    };
    for (const Case &c : cases) {
        // Sets the counters back to zero, so that a count of 1 below belongs to this message
        // alone.
        SetUp();
        log.Clear();
        EXPECT_EQ(AProtocolParase(c.text.c_str()), 1) << c.what;
        // The ids 30500 and 30501 share one callback and 30502 has its own. Checking the other one
        // too shows that a message is not delivered twice.
        const Seen &hit = c.route ? g_route : g_poi;
        const Seen &miss = c.route ? g_poi : g_route;
        EXPECT_EQ(hit.calls, 1) << c.what;
        EXPECT_EQ(miss.calls, 0) << c.what;
        EXPECT_EQ(hit.ret, c.ret) << c.what;
        if (c.route) {
            EXPECT_EQ(hit.searchType, c.searchType) << c.what;
        }
        ExpectPlaces(hit.list, c.places, c.what);
        ExpectLines(c.lines, c.what);
    }
}

TEST_F(SearchResults, WithoutCallbackOnlyTheFailureLine) {
    // The fixture has already registered both callbacks, so they have to be taken out again first.
    AProtocolSearchResultRcvCbReg(nullptr);
    AProtocolRouteSearchResultRcvCbReg(nullptr);
    const std::string three = kThree;
    struct Case {
        std::string text;
        const char *line;
    } cases[] = {
        {R"({"Id":30500,"Data":)" + three + "}", "Vela Rcv KeyWordSearch Failed : Callback Unregister"},
        {R"({"Id":30501})", "Vela Rcv ARoundSearch Failed : Callback Unregister"},
        {R"({"Id":30502,"Data":)" + three + "}", "Vela Rcv RouteSearch Failed : Callback Unregister"},
    };
    for (const Case &c : cases) {
        log.Clear();
        AProtocolParase(c.text.c_str());
        // Two of the messages carry three places, yet a single line is expected: without a
        // callback no place is logged.
        EXPECT_EQ(OnlyLine(), c.line);
        EXPECT_EQ(OnlyLevel(), 8);
    }
    EXPECT_EQ(g_poi.calls + g_route.calls, 0);
}

// Bypasses the dispatcher to reach kinds that no message id produces. Only 0 and 1 have a label; 2
// and -1 give an empty one, but the list is still delivered and logged.
TEST_F(SearchResults, HandlersCalledDirectlyLabelByKind) {
    const PoiList one(1, Expected(Poi{0, 0, 0, "N2", "", "", ""}));
    struct Case {
        int kind;
        PoiList list;
        Line line;
    } cases[] = {
        {0, one, {4, PlaceLine("KeyWordSearch", kLine2)}},
        {1, one, {4, PlaceLine("ARoundSearch", kLine2)}},
        {2, one, {4, PlaceLine("", kLine2)}},
        {-1, {}, {1, "Vela Rcv  Ok : Error(5)"}},
    };
    for (const Case &c : cases) {
        log.Clear();
        g_poi = Seen{};
        // The 5 must reach the callback each time, but it appears in the log only for the empty
        // list, as Error(5).
        AProtocolSearchResultRcv(5, c.list, c.kind);
        ExpectLines({c.line}, std::to_string(c.kind));
        EXPECT_EQ(g_poi.calls, 1);
        EXPECT_EQ(g_poi.ret, 5);
        EXPECT_EQ(g_poi.list.size(), c.list.size());
    }
    AProtocolSearchResultRcvCbReg(nullptr);
    log.Clear();
    AProtocolSearchResultRcv(0, one, 2);
    EXPECT_EQ(OnlyLine(), "Vela Rcv  Failed : Callback Unregister");
}

TEST_F(SearchResults, RegistrationReplacesAndNullEmpties) {
    // Static so that the lambda below can use it without a capture; a lambda that captures would
    // not convert to a plain function pointer. It keeps its value between runs of the test, hence
    // the reset.
    static int second;
    second = 0;
    AProtocolSearchResultRcvCbReg([](int, PoiList) { ++second; });
    AProtocolParase(R"({"Id":30500})");
    EXPECT_EQ(second, 1);
    // The callback registered by the fixture must no longer be called once another has taken its
    // place.
    EXPECT_EQ(g_poi.calls, 0);
    AProtocolRouteSearchResultRcvCbReg(nullptr);
    log.Clear();
    AProtocolParase(R"({"Id":30502})");
    EXPECT_EQ(OnlyLine(), "Vela Rcv RouteSearch Failed : Callback Unregister");
    EXPECT_EQ(g_route.calls, 0);
}

// Out of memory. The parser either appends every place or throws with the
// list as it was; a copy that fails inside the handler drops the message in
// the dispatcher, nothing delivered and nothing left allocated.
TEST(SearchResultsOutOfMemory, ParserAppendsAllOrNothing) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    Doc d(kThree);
    bool done = false;
    // Makes the first allocation fail, then the second, and so on, until a run gets through
    // without a failure. The limit of 100 only keeps the loop from running forever, and the check
    // after it fails if that limit was what ended it.
    for (long n = 1; n < 100 && !done; ++n) {
        // Built before the hook starts, so its own allocations are not among those that are
        // counted and failed.
        PoiList list(1, Expected(Poi{0, 0, 0, "kept", "", "", ""}));
        bool threw = false;
        allochook::Start();
        allochook::FailNth(n);
        try {
            ParseSearchResult(d.o, list);
        } catch (const std::bad_alloc &) {
            threw = true;
        }
        // No failure means that n is beyond the last allocation the parser makes, so every one
        // before it has been tried.
        done = allochook::Failures() == 0;
        allochook::Stop();
        // A failed allocation must come out as bad_alloc and must not be swallowed; without one,
        // nothing may be thrown.
        EXPECT_EQ(threw, !done) << "allocation " << n;
        // After a throw only the kept record may be there, otherwise it is followed by all three
        // places. A list with one or two new places fails in both cases.
        ExpectPlaces(list, threw ? std::vector<Poi>{Poi{0, 0, 0, "kept", "", "", ""}}
                                 : std::vector<Poi>{Poi{0, 0, 0, "kept", "", "", ""}, kThreePlaces[0], kThreePlaces[1],
                                                    kThreePlaces[2]},
                     "allocation " + std::to_string(n));
    }
    EXPECT_TRUE(done);
}

int g_oomCalls = 0;
// Only counts. OnPoi would copy the list into its global and so add allocations of its own to
// those being failed.
void OnPoiCounting(int, PoiList) { ++g_oomCalls; }

TEST(SearchResultsOutOfMemory, FailedCopyForTheCallbackDropsTheMessage) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    AProtocolSearchResultRcvCbReg(&OnPoiCounting);
    struct Case {
        int id;
        const char *dropLine;
    } cases[] = {{30500, "Vela Rcv KeyWordSearch Failed : Memory Malloc"},
                 {30501, "Vela Rcv ARoundSearch Failed : Memory Malloc"}};
    // Both ids go to the same callback, but the line about the dropped message must carry the
    // label of the id that was received.
    for (const Case &c : cases)
        oomtest::ExpectCallbackCopyFailureDropsTheMessage(
            R"({"Id":)" + std::to_string(c.id) + R"(,"Data":)" + kThree + "}", c.dropLine, g_oomCalls);
    // Emptied before the route callback is registered, so only the route can raise the shared
    // counter from here on.
    AProtocolSearchResultRcvCbReg(nullptr);
    AProtocolRouteSearchResultRcvCbReg([](int, int, PoiList) { ++g_oomCalls; });
    oomtest::ExpectCallbackCopyFailureDropsTheMessage(std::string(R"({"Id":30502,"Data":)") + kThree + "}",
                                                      "Vela Rcv RouteSearch Failed : Memory Malloc", g_oomCalls);
    AProtocolRouteSearchResultRcvCbReg(nullptr);
}

}  // namespace
