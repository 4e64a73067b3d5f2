// Favorites: message 30307 through the map parser, the favorite handler's
// lines, and the add-favorite handler that no message reaches.
#include <cstring>
#include <string>
#include <vector>

#include "OutOfMemory.h"
#include "Support.h"

namespace {

using PoiList = std::vector<tagSTPoiInfo>;

// Holds the arguments of the latest callback. The call count is kept apart from them, so a missing
// or doubled call shows even when the values look right.
struct Seen {
    int calls = 0;
    int ret = 0;
    int type = 0;
    PoiList list;
};
// The registration function takes a bare function pointer, so the callback has no way to reach the
// fixture and its results live at namespace scope.
Seen g_fav;
void OnFavorite(int ret, int type, PoiList list) {
    ++g_fav.calls;
    g_fav.ret = ret;
    g_fav.type = type;
    g_fav.list = list;
}
std::vector<int> g_added;
void OnAdded(int result) { g_added.push_back(result); }

struct Line {
    int level;
    std::string text;
};

class Favorites : public LogTest {
protected:
    // Results are reset before the callbacks are registered, because these globals survive from
    // one test to the next.
    void SetUp() override {
        g_fav = Seen{};
        g_added.clear();
        AProtocolFavoriteRcvCbReg(&OnFavorite);
        AProtocolAddFavoriteCbReg(&OnAdded);
    }
    // Registering null empties the slot. One test also calls this itself to reach the unregistered
    // state, so it has to tolerate running twice.
    void TearDown() override {
        AProtocolFavoriteRcvCbReg(nullptr);
        AProtocolAddFavoriteCbReg(nullptr);
    }
    // Compares the whole log, so earlier lines must be cleared first and an empty list means that
    // nothing was logged. The size assertion guards the indexing below, but it leaves just this
    // helper, not the calling test.
    void ExpectLines(const std::vector<Line> &want, const char *file, const std::string &what) {
        ASSERT_EQ(log.records.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(log.records[i].level, want[i].level) << what;
            EXPECT_EQ(log.records[i].text, want[i].text) << what;
            EXPECT_EQ(log.records[i].file, file) << what;
        }
    }
};

// The first entry carries members the reader ignores (ShowLon, ShowLat, ReName); the second has a
// name alone, so its other fields show the defaults.
const char kTwo[] =
    R"([{"Lon":116.397,"Lat":39.908,"PoiName":"N1","PoiAddr":"A1","PoiTel":"T1","PoiId":"I1","ShowLon":3,"ShowLat":4,)"
    R"("ReName":"r","Distance":7},{"PoiName":"N2"}])";

// Builds the line expected for one entry. The show coordinates are fixed zeros and the runs of
// tabs are part of the text. Coordinates are floats, so 116.397 is printed as 116.397003.
std::string FavLine(int type, const char *lonLat, const char *texts, const char *rest) {
    return "Vela Rcv Favorite Ok : eFavType(" + std::to_string(type) + ")," + lonLat +
           ", \t\t\t\t\t\t   f32ShowLon(0.000000),f32ShowLat(0.000000)," + texts + ", \t\t\t\t\t\t   " + rest;
}

TEST_F(Favorites, DataMessageDeliversTheListWhateverTheResult) {
    const std::string two = kTwo;
    struct Case {
        std::string text;
        int ret;
        int type;
        std::vector<std::string> names;
        std::vector<Line> lines;
    };
    // The list is delivered for any Ret, but entries are logged one line each just for Ret 0; Ret
    // 1 and -5 give a single "no data" line. Ret 0 with an empty list logs nothing. A missing Ret
    // reads as 0, a missing FunctionId as -1, and Data that is not an array gives an empty list.
    const Case cases[] = {
        {R"({"Id":30307,"Ret":0,"FunctionId":2,"Data":)" + two + "}", 0, 2, {"N1", "N2"},
         {{1, FavLine(2, "f32Lon(116.397003),f32Lat(39.908001)", "szName(N1),szAddr(A1),szTel(T1)",
                      "szReName(),strPoiId(I1)")},
          {1, FavLine(2, "f32Lon(0.000000),f32Lat(0.000000)", "szName(N2),szAddr(),szTel()", "szReName(),strPoiId()")}}},
        {R"({"Id":30307,"Ret":1,"FunctionId":2,"Data":)" + two + "}", 1, 2, {"N1", "N2"},
         {{1, "Vela Rcv Favorite Ok : Navi Have No Favarite Data"}}},
        {R"({"Id":30307,"Ret":-5,"Data":[]})", -5, -1, {}, {{1, "Vela Rcv Favorite Ok : Navi Have No Favarite Data"}}},
        {R"({"Id":30307,"Ret":0,"FunctionId":1})", 0, 1, {}, {}},
        {R"({"Id":30307,"Data":{"PoiName":"not a list"}})", 0, -1, {}, {}},
        {R"({"Data":[{"PoiName":"N2"}],"Id":30307})", 0, -1, {"N2"},
         {{1, FavLine(-1, "f32Lon(0.000000),f32Lat(0.000000)", "szName(N2),szAddr(),szTel()",
                      "szReName(),strPoiId()")}}},
    };
    for (const Case &c : cases) {
        // Calls and log lines accumulate, so both start afresh for each case.
        g_fav = Seen{};
        log.Clear();
        EXPECT_EQ(AProtocolParase(c.text.c_str()), 1);
        ASSERT_EQ(g_fav.calls, 1) << c.text;
        EXPECT_EQ(g_fav.ret, c.ret) << c.text;
        EXPECT_EQ(g_fav.type, c.type) << c.text;
        // Must hold before the loop below indexes the list.
        ASSERT_EQ(g_fav.list.size(), c.names.size()) << c.text;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            const tagSTPoiInfo &p = g_fav.list[i];
            EXPECT_EQ(p.szName, c.names[i]) << c.text;
            // Read like a search result: no show coordinates, no alias name.
            EXPECT_EQ(p.f32ShowLon, 0.0f);
            EXPECT_EQ(p.f32ShowLat, 0.0f);
            EXPECT_STREQ(p.szReName, "");
            EXPECT_STREQ(p.szReserved, "");
        }
        ExpectLines(c.lines, "func/AProtocolMap.cpp", c.text);
    }
    // The distance of a favorite is read too, though its line does not show it.
    AProtocolParase((R"({"Id":30307,"Data":)" + two + "}").c_str());
    EXPECT_EQ(g_fav.list.at(0).n32Dis, 7);
}

TEST_F(Favorites, HandlersReturnZeroWithAndWithoutTheirCallback) {
    const PoiList one(1, tagSTPoiInfo{});
    EXPECT_EQ(AProtocolFavoriteRcv(0, 3, one), 0);
    EXPECT_EQ(g_fav.calls, 1);
    ExpectLines({{1, FavLine(3, "f32Lon(0.000000),f32Lat(0.000000)", "szName(),szAddr(),szTel()",
                             "szReName(),strPoiId()")}},
                "func/AProtocolMap.cpp", "favorite");
    // The favorite line is still in the log and would be counted by the next check.
    log.Clear();
    EXPECT_EQ(AProtocolAddFavoriteRcv(4), 0);
    EXPECT_EQ(g_added, std::vector<int>{4});
    ExpectLines({{1, "Vela Rcv AddFavorite OK : Result(4)"}}, "func/AProtocolHMI.cpp", "add");

    // Used here to unregister both callbacks; the framework runs it again after the test.
    TearDown();
    log.Clear();
    EXPECT_EQ(AProtocolFavoriteRcv(0, 3, one), 0);
    ExpectLines({{8, "Vela Rcv Favorite Failed : Callback Unregister"}}, "func/AProtocolMap.cpp", "favorite");
    log.Clear();
    AProtocolParase(R"({"Id":30307,"Data":[{}]})");
    ExpectLines({{8, "Vela Rcv Favorite Failed : Callback Unregister"}}, "func/AProtocolMap.cpp", "30307");
    log.Clear();
    EXPECT_EQ(AProtocolAddFavoriteRcv(-1), 0);
    ExpectLines({{8, "Vela Rcv AddFavorite Failed : Callback Unregister"}}, "func/AProtocolHMI.cpp", "add");
    // Both counts still stand at one from the registered half, so the unregistered calls reached
    // no callback.
    EXPECT_EQ(g_fav.calls, 1);
    EXPECT_EQ(g_added.size(), 1u);
}

TEST_F(Favorites, NoMessageReachesTheAddResult) {
    // Sweeps a hundred ids, 30307 among them, with members an add result could plausibly be read
    // from.
    for (int id = 30300; id <= 30399; ++id) {
        const std::string t = R"({"Id":)" + std::to_string(id) + R"(,"Ret":1,"Result":1,"FavoriteType":1})";
        AProtocolParase(t.c_str());
    }
    for (int id : {40304, 40305, 30704, 30400, 30500})
        AProtocolParase((R"({"Id":)" + std::to_string(id) + R"(,"Result":1})").c_str());
    EXPECT_TRUE(g_added.empty());
}

// When the handler's copy of the list for its callback cannot be made, the
// message is dropped with a failure line: no callback, nothing left allocated.
int g_oomCalls = 0;
// Keeps no copy of the list, unlike OnFavorite, whose global would still hold memory after the
// message.
void OnFavoriteCounting(int, int, PoiList) { ++g_oomCalls; }

// Runs without the fixture, so it registers and unregisters the callback itself.
TEST(FavoritesOutOfMemory, FailedCopyForTheCallbackDropsTheMessage) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    AProtocolFavoriteRcvCbReg(&OnFavoriteCounting);
    oomtest::ExpectCallbackCopyFailureDropsTheMessage(std::string(R"({"Id":30307,"Ret":0,"Data":)") + kTwo + "}",
                                                      "Vela Rcv Favorite Failed : Memory Malloc", g_oomCalls);
    AProtocolFavoriteRcvCbReg(nullptr);
}

}  // namespace
