// The twelve guidance slots: the failure line and result without a callback,
// replacing and emptying a registration, NULL records from a direct call, and
// the identifiers of the hundred that reach no handler.
#include <string>

#include "GuideTestSupport.h"

namespace {

using guidetest::GuideTest;

// Indexes g_first and g_second and serves as the template argument of First and Second, so each
// slot has its own pair of counters. kSlots must stay last: its value, 12 here, is the array size
// and the loop bound.
enum Slot { kDestSet, kGoHome, kGoOffice, kPoiInfo, kSetting, kLabel, kPrefer, kTbt, kRemain, kStat, kLastMile, kPark, kSlots };

// Call counts for the two sets of callbacks. They live at namespace scope because the registered
// callbacks are plain functions and receive no context pointer; SetUp zeroes them, since they
// outlast a single test.
int g_first[kSlots], g_second[kSlots];
// Every K yields a distinct function, so a callback stored in the wrong slot shows up under the
// wrong index. A... spells out the parameter types the registration expects: First<kRemain, int,
// const tagSTGuideInfo *> is a void(int, const tagSTGuideInfo *) that raises g_first[8].
template <int K, class... A>
void First(A...) {
    ++g_first[K];
}
// Same scheme as First with a separate counter, which lets a test tell which of two registrations
// in one slot is live.
template <int K, class... A>
void Second(A...) {
    ++g_second[K];
}

// Default-valued records for the direct calls. The language accepts a const object without an
// initializer only while its type supplies the defaults itself. At namespace scope the table's
// lambdas can take their addresses without capturing, which they need to convert to plain function
// pointers.
const tagSTGuideInfo kGuide;
const tagSTGLastMileInfo kLastMileRec;
const tagSTGPoiDestInfo kPoi;
const tagSTGPackPayInfo kPark0;

// One row describes one slot, so the tests are loops over kRows. The registration functions take
// callbacks of different types; wrapping each call in a captureless lambda hides that behind a
// single pointer type.
struct Row {
    const char *handler;
    Slot slot;
    const char *msg;  // a message that reaches the handler
    void (*regFirst)();
    void (*regSecond)();
    void (*regNull)();
    int (*direct)();  // the handler called by the host with valid values
    // Expected results of direct(), which do not follow one pattern: destination set and
    // navigation status give 0 either way, go home and go office give 1 either way, and the others
    // give 1 with a callback and 0 without.
    int withCallback, withoutCallback;
    // Exact text logged when the slot is empty, compared as a whole string.
    const char *failure;
    const char *file;
    int (*directNull)();  // the handler called with a NULL record; NULL when it takes none
    // Line expected for a NULL record while a callback is registered; with an empty slot the
    // failure text appears instead.
    const char *nullLine;
};

// Compared in full with the file name in the log record, so moving a handler to another source
// file means changing its row.
const char kGuideFile[] = "func/AProtocolGuide.cpp";
const char kCommFile[] = "func/AProtocolCommInterface.cpp";

// clang-format off
const Row kRows[] = {
    {"AProtocolDestSetResultResponse", kDestSet, R"({"Id":30400,"Ret":0})",
     [] { AProtocolDestSetRcvCbReg(First<kDestSet, int>); }, [] { AProtocolDestSetRcvCbReg(Second<kDestSet, int>); },
     [] { AProtocolDestSetRcvCbReg(nullptr); }, [] { return AProtocolDestSetResultResponse(0); }, 0, 0,
     "Vela Rcv SetDest Failed : Callback Unregister", kGuideFile, nullptr, nullptr},
    {"AProtocolGoHomeRcv", kGoHome, R"({"Id":30402,"Ret":0})",
     [] { AProtocolGoHomeRcvCbReg(First<kGoHome, int>); }, [] { AProtocolGoHomeRcvCbReg(Second<kGoHome, int>); },
     [] { AProtocolGoHomeRcvCbReg(nullptr); }, [] { return AProtocolGoHomeRcv(0); }, 1, 1,
     "Vela Rcv GoHome Failed : Callback Unregister", kGuideFile, nullptr, nullptr},
    {"AProtocolGoOfficeRcv", kGoOffice, R"({"Id":30403,"Ret":0})",
     [] { AProtocolGoOfficeRcvCbReg(First<kGoOffice, int>); }, [] { AProtocolGoOfficeRcvCbReg(Second<kGoOffice, int>); },
     [] { AProtocolGoOfficeRcvCbReg(nullptr); }, [] { return AProtocolGoOfficeRcv(0); }, 1, 1,
     "Vela Rcv GoOffice Failed : Callback Unregister", kGuideFile, nullptr, nullptr},
    {"AProtocolPoiInfoRcv", kPoiInfo, R"({"Id":30406})",
     [] { AProtocolPoiInfoRcvCbReg(First<kPoiInfo, const tagSTGPoiDestInfo *>); },
     [] { AProtocolPoiInfoRcvCbReg(Second<kPoiInfo, const tagSTGPoiDestInfo *>); },
     [] { AProtocolPoiInfoRcvCbReg(nullptr); }, [] { return AProtocolPoiInfoRcv(&kPoi); }, 1, 0,
     "Vela Rcv PoiInfo Failed : Callback Unregister", kGuideFile,
     [] { return AProtocolPoiInfoRcv(nullptr); }, "Vela Rcv PoiInfo Failed : Info is Null"},
    {"AProtocolHomeCompanySettingRcv", kSetting, R"({"Id":30411})",
     [] { AProtocolHomeCompanySettingRcvCbReg(First<kSetting, int>); },
     [] { AProtocolHomeCompanySettingRcvCbReg(Second<kSetting, int>); },
     [] { AProtocolHomeCompanySettingRcvCbReg(nullptr); }, [] { return AProtocolHomeCompanySettingRcv(1); }, 1, 0,
     "Vela Rcv HomeCompanySetting Failed : Callback Unregister", kGuideFile, nullptr, nullptr},
    {"AProtocolPoiLabelRcv", kLabel, R"({"Id":30413})",
     [] { AProtocolPoiLabelRcvCbReg(First<kLabel, int>); }, [] { AProtocolPoiLabelRcvCbReg(Second<kLabel, int>); },
     [] { AProtocolPoiLabelRcvCbReg(nullptr); }, [] { return AProtocolPoiLabelRcv(1); }, 1, 0,
     "Vela Rcv PoiLabel Failed : Callback Unregister", kGuideFile, nullptr, nullptr},
    {"AProtocolRoutePreferSeRcv", kPrefer, R"({"Id":30414})",
     [] { AProtocolRoutePreferSetRcvCbReg(First<kPrefer, int, int>); },
     [] { AProtocolRoutePreferSetRcvCbReg(Second<kPrefer, int, int>); },
     [] { AProtocolRoutePreferSetRcvCbReg(nullptr); }, [] { return AProtocolRoutePreferSeRcv(1, 2); }, 1, 0,
     "Vela Rcv RoutePreferSe Failed : Callback Unregister", kGuideFile, nullptr, nullptr},
    {"AProtocolTBTNotify", kTbt, R"({"Id":30409})",
     [] { AProtocolTBTRcvCbReg(First<kTbt, const tagSTGuideInfo *>); },
     [] { AProtocolTBTRcvCbReg(Second<kTbt, const tagSTGuideInfo *>); },
     [] { AProtocolTBTRcvCbReg(nullptr); }, [] { return AProtocolTBTNotify(&kGuide); }, 1, 0,
     "Vela Rcv TBT Failed : Callback Unregister", kGuideFile,
     [] { return AProtocolTBTNotify(nullptr); }, "Vela Rcv TBT Failed : Info is Null"},
    {"AProtocolGuidRemainResult", kRemain, R"({"Id":30404,"Ret":0})",
     [] { AProtocolGuidRemainRcvCbReg(First<kRemain, int, const tagSTGuideInfo *>); },
     [] { AProtocolGuidRemainRcvCbReg(Second<kRemain, int, const tagSTGuideInfo *>); },
     [] { AProtocolGuidRemainRcvCbReg(nullptr); }, [] { return AProtocolGuidRemainResult(0, &kGuide); }, 1, 0,
     "Vela Rcv GuidRemain Failed : Callback Unregister", kGuideFile,
     [] { return AProtocolGuidRemainResult(1, nullptr); }, "Vela Rcv GuidRemain Failed : Info is Null"},
    {"AProtocolNaviStatRcv", kStat, R"({"Id":30408})",
     [] { AProtocolNaviStatRcvCbReg(First<kStat, ENaviStatus_, int>); },
     [] { AProtocolNaviStatRcvCbReg(Second<kStat, ENaviStatus_, int>); },
     [] { AProtocolNaviStatRcvCbReg(nullptr); }, [] { return AProtocolNaviStatRcv(E_NAVI_STATUS_UNKNOWN, 0); }, 0, 0,
     "Vela Rcv NaviStatus Failed : Callback Unregister", kCommFile, nullptr, nullptr},
    {"AProtocolLastMileInfoRcv", kLastMile, R"({"Id":30410})",
     [] { AProtocolLastMileInfoRcvCbReg(First<kLastMile, const tagSTGLastMileInfo *>); },
     [] { AProtocolLastMileInfoRcvCbReg(Second<kLastMile, const tagSTGLastMileInfo *>); },
     [] { AProtocolLastMileInfoRcvCbReg(nullptr); }, [] { return AProtocolLastMileInfoRcv(&kLastMileRec); }, 1, 0,
     "Vela Rcv LastMileInfo Failed : Callback Unregister", kGuideFile,
     [] { return AProtocolLastMileInfoRcv(nullptr); }, "Vela Rcv LastMileInfo Failed : Info is Null"},
    {"AProtocolParkPayInfoRcv", kPark, R"({"Id":30412})",
     [] { AProtocolParkPayInfoRcvCbReg(First<kPark, const tagSTGPackPayInfo *>); },
     [] { AProtocolParkPayInfoRcvCbReg(Second<kPark, const tagSTGPackPayInfo *>); },
     [] { AProtocolParkPayInfoRcvCbReg(nullptr); }, [] { return AProtocolParkPayInfoRcv(&kPark0); }, 1, 0,
     "Vela Rcv ParkPayInfo Failed : Callback Unregister", kGuideFile,
     [] { return AProtocolParkPayInfoRcv(nullptr); }, "Vela Rcv ParkPayInfo Failed : Info is Null"},
};
// clang-format on

class GuideRegistry : public GuideTest {
protected:
    // The base version has to run as well, because it empties the slots; this override would
    // otherwise replace it.
    void SetUp() override {
        GuideTest::SetUp();
        for (int i = 0; i < kSlots; ++i) g_first[i] = g_second[i] = 0;
    }
    // Sums both sets over all slots, so a call that lands in an unexpected slot still changes the
    // total.
    int Calls() const {
        int n = 0;
        for (int i = 0; i < kSlots; ++i) n += g_first[i] + g_second[i];
        return n;
    }
    // Checks that exactly one line was logged, then clears the log so that the next check starts
    // from nothing.
    void ExpectOnlyLine(int level, const std::string &text, const std::string &file, const std::string &what) {
        // Guards the records[0] reads below. A failed ASSERT leaves only this helper: the calling
        // test goes on, with the log not cleared.
        ASSERT_EQ(log.records.size(), 1u) << what;
        EXPECT_EQ(log.records[0].level, level) << what;
        EXPECT_EQ(log.records[0].text, text) << what;
        EXPECT_EQ(log.records[0].file, file) << what;
        log.Clear();
    }
};

// All slots are filled before the first message, so a misrouted one is counted somewhere instead
// of being lost in an empty slot.
TEST_F(GuideRegistry, EveryHandlerHasItsOwnSlot) {
    for (const Row &r : kRows) r.regFirst();
    for (const Row &r : kRows) {
        // Each finished row adds two calls, one dispatched and one direct: for the third row this
        // is 4, and the dispatch must make it 5.
        const int before = Calls();
        EXPECT_EQ(AProtocolParase(r.msg), 1);
        EXPECT_EQ(g_first[r.slot], 1) << r.handler;
        EXPECT_EQ(Calls(), before + 1) << r.handler << " reached another slot too";
        EXPECT_EQ(r.direct(), r.withCallback) << r.handler;
        EXPECT_EQ(g_first[r.slot], 2) << r.handler;
    }
}

TEST_F(GuideRegistry, WithoutACallbackTheFailureLineAndTheHandlersResult) {
    for (const Row &r : kRows) {
        log.Clear();
        // The dispatcher returns 1 even for rows whose handler gives 0, so the handler's own
        // result can only be checked through direct().
        EXPECT_EQ(AProtocolParase(r.msg), 1);
        ExpectOnlyLine(8, r.failure, r.file, r.handler);
        EXPECT_EQ(r.direct(), r.withoutCallback) << r.handler;
        ExpectOnlyLine(8, r.failure, r.file, r.handler);
    }
    EXPECT_EQ(Calls(), 0);
}

TEST_F(GuideRegistry, ASecondRegistrationReplacesTheFirstAndNullEmptiesTheSlot) {
    for (const Row &r : kRows) {
        r.regFirst();
        r.regSecond();
        AProtocolParase(r.msg);
        EXPECT_EQ(g_first[r.slot], 0) << r.handler;
        EXPECT_EQ(g_second[r.slot], 1) << r.handler;
        r.regNull();
        // Drops whatever the successful dispatch logged, so that only the line from the emptied
        // slot is left to check.
        log.Clear();
        AProtocolParase(r.msg);
        EXPECT_EQ(g_second[r.slot], 1) << r.handler;
        ExpectOnlyLine(8, r.failure, r.file, r.handler);
        EXPECT_EQ(r.direct(), r.withoutCallback) << r.handler;
        log.Clear();
    }
}

// Each record handler is tried twice with NULL, first with an empty slot and then with a callback.
// The result is 0 both times, but the line differs: the missing callback is reported ahead of the
// missing record.
TEST_F(GuideRegistry, ANullRecordFromTheHostIsRefusedWithoutCallingTheCallback) {
    int rows = 0;
    for (const Row &r : kRows) {
        if (r.directNull == nullptr) continue;
        ++rows;
        log.Clear();
        EXPECT_EQ(r.directNull(), 0) << r.handler;
        ExpectOnlyLine(8, r.failure, r.file, std::string(r.handler) + " unregistered");
        r.regFirst();
        EXPECT_EQ(r.directNull(), 0) << r.handler;
        ExpectOnlyLine(8, r.nullLine, r.file, std::string(r.handler) + " registered");
        EXPECT_EQ(g_first[r.slot], 0) << r.handler;
    }
    // Rows without directNull are skipped silently, so this count catches a record handler whose
    // entry was lost. The five are PoiInfo, TBT, GuidRemain, LastMileInfo and ParkPayInfo.
    EXPECT_EQ(rows, 5) << "handlers taking a record";
}

// Every slot is registered first, so a count of zero means that no handler passed the message on,
// not that a callback was absent.
TEST_F(GuideRegistry, IdentifiersWithoutAHandlerAndMessagesMissingRetAreSilent) {
    for (const Row &r : kRows) r.regFirst();
    // The first eight texts carry identifiers that no row of kRows uses. The last four use known
    // ones without a usable "Ret": absent for 30400 and 30404, in the wrong case for 30402, null
    // for 30403.
    const char *cases[] = {
        R"({"Id":30401})",         R"({"Id":30401,"Ret":1})",  R"({"Id":30405,"Setting":1})",
        R"({"Id":30407,"Ret":0})", R"({"Id":30415,"Ret":0})",  R"({"Id":30416})",
        R"({"Id":30450,"Type":1})", R"({"Id":30499})",         R"({"Id":30400})",
        R"({"Id":30402,"ret":0})", R"({"Id":30403,"Ret":null})",
        R"({"Id":30404,"RemainTime":10,"RemainDis":20})",
    };
    for (const char *c : cases) {
        EXPECT_EQ(AProtocolParase(c), 1) << c;
        EXPECT_EQ(Calls(), 0) << c;
        EXPECT_TRUE(Lines().empty()) << c;
    }
}

}  // namespace
