// Map view control: the template builders, the map parser's messages with
// their defaults, the handlers' lines and results, and both registration
// kinds.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Support.h"

namespace {

// ---- builders -------------------------------------------------------------------

struct BuilderCase {
    // Label printed with each failed check, since the table runs as one test and the line number
    // alone would not tell the rows apart.
    const char *what;
    // Held as a callable and not as a finished string, because one row is built more than once: by
    // Build for its text and again by the allocation failure check.
    std::function<char *()> build;
    const char *text;
    // Expected size of the allocated block, not the length of the text. The GetCpp text, for
    // instance, has 21 characters but its block is 64 bytes, so the rest must be zeros.
    std::size_t block;
};

TEST(MapBuilders, ExactTextsInZeroFilledBlocksOfTheirSize) {
    // Texts are compared byte for byte, so key order and blanks count. The values include
    // negatives and both ends of the int range. The lowest int is written as -2147483647 - 1
    // because 2147483648 does not fit an int, and a minus sign put before it is applied only
    // afterwards.
    const BuilderCase cases[] = {
        {"GetCpp", [] { return AProtocolGetCppReq(1); }, R"({"Id":40300,"Show":1})", 64},
        {"ZoomMap in", [] { return AProtocolZoomMapReq(1); }, R"({"Id":40301,"ZoomIn":1})", 128},
        {"ZoomMap out", [] { return AProtocolZoomMapReq(0); }, R"({"Id":40301,"ZoomIn":0})", 128},
        {"MapViewChange", [] { return AProtocolMapViewChangeReq(-2); }, R"({"Id":40302,"MapView":-2})", 64},
        {"OverViewSwitch", [] { return AProtocolOverViewSwitchReq(3); }, R"({"Id":40303,"OverView":3})", 64},
        {"OnOff", [] { return AProtocolOnOffReq(7, 0); }, R"({"Id":40306,"FunctionId":7,"Status":0})", 128},
        {"GotoMap", [] { return AProtocolGotoMapReq(2147483647); }, R"({"Id":40307,"FunctionId":2147483647})", 64},
        {"ExScreenShowMode", [] { return AProtocolExScreenShowModeNotify(4); }, R"({"Id":40005,"ScreenMode":4})", 64},
        {"ExScreenScaleSet", [] { return AProtocolExScreenScaleSetNotify(1, 15); },
         R"({"Id":40006,"Type":1,"Scale":15})", 64},
        {"ExScreenViewModeSet", [] { return AProtocolExScreenViewModeSetNotify(2, -1); },
         R"({"Id":40007,"Type":2,"ViewMode":-1})", 64},
        {"ExScreenCarPosSet", [] { return AProtocolExScreenCarPosSetNotify(-2147483647 - 1, 3); },
         R"({"Id":40008,"Type":-2147483648,"CarPos":3})", 64},
        {"CurCityName", [] { return AProtocolCurCityNameReq(); }, R"({"Id":40309})", 64},
        {"FavoriteReq", [] { return AProtocolFavoriteReq(2); }, R"({"Id":40308,"FunctionId":2})", 64},
        // The one blank of the protocol's templates stays.
        {"AddFavorite", [] { return AProtocolAddFavorite(1, 0); }, R"({"Id":40304,"FavoriteType":1, "ForceRepalace":0})",
         128},
        {"CancleAddFarvorite", [] { return AProtocolCancleAddFarvorite(-1); }, R"({"Id":40305,"FavoriteType":-1})",
         128},
    };
    for (const BuilderCase &c : cases) {
        Built b = Build(c.build);
        // A null result ends the whole test here, before the checks below look at a text that was
        // not built. Rows after it are then not run.
        ASSERT_FALSE(b.null) << c.what;
        EXPECT_EQ(b.text, c.text) << c.what;
        EXPECT_TRUE(b.zerosBehind) << c.what;
        // Block sizes and forced allocation failures can only be observed through the allocation
        // hook. Without it the text and the zeros behind it are still checked, and the row passes
        // on those alone.
        if (allochook::Available()) {
            EXPECT_EQ(b.block, c.block) << c.what;
            EXPECT_EQ(ExpectNullOnEveryAllocationFailure(c.build), 1) << c.what;
        }
    }
}

// ---- the map parser ----------------------------------------------------------------

// Every callback writes what it got as one text.
std::vector<std::string> g_calls;
// What OnOverView returns to the library. Tests set it to unusual values to see that the handler
// hands the callback's own result back.
int g_overViewResult = 0;

// Joins with commas, but adds one only once the result has some text, so an empty first part would
// leave no trace. The callers here start with a number, which keeps later empty parts visible:
// three zeros and seven empty strings give "0,0,0,,,,,,,".
std::string Join(std::initializer_list<std::string> parts) {
    std::string s;
    for (const std::string &p : parts) s += (s.empty() ? "" : ",") + p;
    return s;
}
// The int parameter turns a bool into 1 or 0 and would cut a fraction toward zero, so the expected
// call texts hold whole numbers only.
std::string N(int v) { return std::to_string(v); }

// Writes "NULL" for a missing record instead of reading through it, so a handler that passed one
// on would show up as a failed comparison and not as a crash. The fields follow the record's log
// line, with szSpCode between szTel and szProvince.
void OnCpp(int ret, const tagSTCppInfo *i) {
    g_calls.push_back("Cpp(" +
                      (i ? Join({N(ret), N(i->f32Lon), N(i->f32Lat), i->szName, i->szAddr, i->szTel, i->szSpCode,
                                 i->szProvince, i->szCity, i->szDistrict})
                         : N(ret) + ",NULL") +
                      ")");
}
void OnZoom(bool zoom, bool ret, bool scale) { g_calls.push_back("Zoom(" + Join({N(zoom), N(ret), N(scale)}) + ")"); }
int OnOverView(int ret) {
    g_calls.push_back("OverView(" + N(ret) + ")");
    return g_overViewResult;
}
void OnGoToMap(int f, bool r) { g_calls.push_back("GoToMap(" + Join({N(f), N(r)}) + ")"); }
void OnOnOff(int f, int r) { g_calls.push_back("OnOff(" + Join({N(f), N(r)}) + ")"); }
void OnScale(int s) { g_calls.push_back("Scale(" + N(s) + ")"); }
void OnCity(const std::string &name) { g_calls.push_back("City(" + name + ")"); }
// These three ignore their arguments and write only a name. That is enough to tell which of two
// callbacks registered for the same slot was called.
void OnZoomOther(bool, bool, bool) { g_calls.push_back("ZoomOther"); }
void OnGoToMapOther(int, bool) { g_calls.push_back("GoToMapOther"); }
void OnOnOffOther(int, int) { g_calls.push_back("OnOffOther"); }

// One expected log record. In this file's tables level 1 goes with the Ok lines and level 8 with
// the Failed ones.
struct Line {
    int level;
    std::string text;
    const char *file;
};

// Gives each test a library whose seven map slots hold the recording callbacks above, an empty
// call list and a zero overview result. Tests compare g_calls with the calls they expect and use
// ExpectLines for the log.
class MapParser : public LogTest {
protected:
    // The slots belong to the library and outlive a test, so each one is set anew here. Only the
    // three registrations that refuse NULL have their result checked, where 0 means accepted. A
    // failed assertion here keeps the test body from running.
    void SetUp() override {
        g_calls.clear();
        g_overViewResult = 0;
        AProtocolCppInfoRcvCbReg(&OnCpp);
        ASSERT_EQ(AProtocolZoomMapRcvCbReg(&OnZoom), 0);
        AProtocolOverViewSwitchRcvCbReg(&OnOverView);
        ASSERT_EQ(AProtocolGoToMapRcvCbReg(&OnGoToMap), 0);
        ASSERT_EQ(AProtocolOnOffRcvCbReg(&OnOnOff), 0);
        AProtocolMapScaleStatusRcvCbReg(&OnScale);
        AProtocolCurCityNameRcvCbReg(&OnCity);
    }
    // The NULL-refusing slots cannot be emptied: they get callbacks that do
    // nothing and allocate nothing, so later tests' leak counts stay theirs.
    void TearDown() override {
        AProtocolCppInfoRcvCbReg(nullptr);
        AProtocolOverViewSwitchRcvCbReg(nullptr);
        AProtocolMapScaleStatusRcvCbReg(nullptr);
        AProtocolCurCityNameRcvCbReg(nullptr);
        // A lambda without captures converts to a plain function pointer, which is what the slot
        // takes. It also drops the reference to the recorders, so a later message no longer adds
        // to g_calls.
        AProtocolZoomMapRcvCbReg([](bool, bool, bool) {});
        AProtocolGoToMapRcvCbReg([](int, bool) {});
        AProtocolOnOffRcvCbReg([](int, int) {});
    }
    // Compares the whole log since its last Clear, in order, so an extra line fails as well as a
    // missing one. Callers clear the log before the action they watch.
    void ExpectLines(const std::vector<Line> &want, const std::string &what) {
        // Must stay an assertion that returns: the loop indexes the records by the expected count
        // and would run past the end of a shorter log. It leaves only this helper, and the calling
        // test goes on.
        ASSERT_EQ(log.records.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(log.records[i].level, want[i].level) << what;
            EXPECT_EQ(log.records[i].text, want[i].text) << what;
            EXPECT_EQ(log.records[i].file, want[i].file) << what;
        }
    }
};

constexpr const char *kMap = "func/AProtocolMap.cpp";
// The CppInfo handler's lines are expected from this source file, though its message is parsed
// with the map messages.
constexpr const char *kGuide = "func/AProtocolGuide.cpp";

TEST_F(MapParser, EachMessageWithItsDefaultsReachesItsCallbackAfterItsLine) {
    // Longer than the city field can hold. The record and the log line are both expected to keep
    // the first 189 characters.
    const std::string city300(300, 'c');
    struct Case {
        std::string text;
        std::vector<std::string> calls;
        std::vector<Line> lines;
    };
    // The rows pin down how values are converted. A numeric string counts as its number ("77"
    // gives 77), a number read as text gives its digits (123 gives "123"), 2.7 becomes 2 and -0.9
    // becomes 0. Null acts like a missing key, so Ret in 30306 falls back to 5. For bool
    // parameters anything but zero is 1, so Zoom -3 and Scale 14 both arrive as 1. The SpCode keys
    // leave szSpCode empty.
    const Case cases[] = {
        {R"({"Id":30300,"Ret":2,"Lon":116.39,"Lat":39.9,"PoiName":"P","Addr":"A","Tel":"T","Province":"Pr",)"
         R"("City":"C","District":"D","SpCode":"sp","szSpCode":"sp"})",
         {"Cpp(2,116,39,P,A,T,,Pr,C,D)"},
         {{1,
           "Vela Rcv CppInfo Ok : f32Lon(116),f32Lat(39),szName(P),szAddr(A),szTel(T),szSpCode(),szProvince(Pr),"
           "szCity(C),szDistrict(D)",
           kGuide}}},
        {R"({"Id":30300})",
         {"Cpp(0,0,0,,,,,,,)"},
         {{1,
           "Vela Rcv CppInfo Ok : f32Lon(0),f32Lat(0),szName(),szAddr(),szTel(),szSpCode(),szProvince(),szCity(),"
           "szDistrict()",
           kGuide}}},
        {R"({"Id":30300,"Lon":-0.9,"Lat":"77","PoiName":null,"Tel":123,"City":")" + city300 + R"("})",
         {"Cpp(0,0,77,,,123,,," + city300.substr(0, 189) + ",)"},
         {{1,
           "Vela Rcv CppInfo Ok : f32Lon(0),f32Lat(77),szName(),szAddr(),szTel(123),szSpCode(),szProvince(),szCity(" +
               city300.substr(0, 189) + "),szDistrict()",
           kGuide}}},
        {R"({"Id":30301,"Zoom":1,"Ret":0,"Scale":14})",
         {"Zoom(1,0,1)"},
         {{1, "Vela Rcv ZoomIn Ok : Zoom(1),Ret(0),Scale(1)", kMap}}},
        {R"({"Id":30301,"Zoom":0})", {"Zoom(0,0,0)"}, {{1, "Vela Rcv ZoomOut Ok : Zoom(0),Ret(0),Scale(0)", kMap}}},
        {R"({"Id":30301,"Zoom":-3,"Ret":"7","Scale":0})",
         {"Zoom(1,1,0)"},
         {{1, "Vela Rcv ZoomIn Ok : Zoom(1),Ret(1),Scale(0)", kMap}}},
        {R"({"Id":30303})", {"OverView(0)"}, {{1, "Vela Rcv OverView Ok : n32Ret(0)", kMap}}},
        {R"({"Id":30303,"Ret":-4})", {"OverView(-4)"}, {{1, "Vela Rcv OverView Ok : n32Ret(-4)", kMap}}},
        {R"({"Id":30305,"Ret":7})", {"GoToMap(-1,1)"}, {{1, "Vela Rcv GoToMap Ok : eType(-1),bResult(1)", kMap}}},
        {R"({"Id":30305,"FunctionId":3,"Ret":0})",
         {"GoToMap(3,0)"},
         {{1, "Vela Rcv GoToMap Ok : eType(3),bResult(0)", kMap}}},
        {R"({"Id":30306})", {"OnOff(-1,5)"}, {{1, "Vela Rcv FuncOnOff Ok : eFuncId(-1),eRet(5)", kMap}}},
        {R"({"Id":30306,"Ret":0,"FunctionId":2})",
         {"OnOff(2,0)"},
         {{1, "Vela Rcv FuncOnOff Ok : eFuncId(2),eRet(0)", kMap}}},
        {R"({"Id":30306,"FunctionId":2.7,"Ret":null})",
         {"OnOff(2,5)"},
         {{1, "Vela Rcv FuncOnOff Ok : eFuncId(2),eRet(5)", kMap}}},
        {R"({"Id":30308})", {"Scale(-1)"}, {{1, "Vela Rcv MapScaleStatus Ok : eScale(-1)", kMap}}},
        {R"({"Id":30308,"ScaleStatus":12})", {"Scale(12)"}, {{1, "Vela Rcv MapScaleStatus Ok : eScale(12)", kMap}}},
        {R"({"Id":30309})", {"City()"}, {{1, "Vela Rcv CurCityName Ok : ()", kMap}}},
        {R"({"Id":30309,"CurCityName":"Beijing"})",
         {"City(Beijing)"},
         {{1, "Vela Rcv CurCityName Ok : (Beijing)", kMap}}},
        {R"({"Id":30309,"CurCityName":5})", {"City(5)"}, {{1, "Vela Rcv CurCityName Ok : (5)", kMap}}},
        // Accepted and ignored: nothing read, logged or called.
        {R"({"Id":30302,"Ret":1,"Zoom":1})", {}, {}},
        {R"({"Id":30304,"Ret":1,"FunctionId":1})", {}, {}},
        {R"({"Id":30310,"Ret":1,"ScaleStatus":1})", {}, {}},
        {R"({"Id":30355,"CurCityName":"x"})", {}, {}},
        {R"({"Id":30399,"Data":[{}]})", {}, {}},
    };
    for (const Case &c : cases) {
        g_calls.clear();
        log.Clear();
        // The parser's result is 1 for handled and ignored identifiers alike, so it cannot tell
        // them apart. The empty call and line lists of the ignored rows do that.
        EXPECT_EQ(AProtocolParase(c.text.c_str()), 1) << c.text;
        EXPECT_EQ(g_calls, c.calls) << c.text;
        ExpectLines(c.lines, c.text);
    }
}

TEST_F(MapParser, HandlerResultsWithAndWithoutTheirCallback) {
    const tagSTCppInfo info;
    // 42 differs from the fixed 0 and 1 of the other handlers, so a handler that reduced the
    // callback's result to a success flag would be noticed.
    g_overViewResult = 42;
    struct Case {
        const char *what;
        std::function<int()> call;
        // Expected result while the recording callback is registered. MapScaleStatus and
        // CurCityName give 0 here and also with an empty slot, so only the recorded call and the
        // log line separate the two states.
        int withCallback;
    } cases[] = {
        {"CppInfo", [&] { return AProtocolCppInfoRcv(1, &info); }, 1},
        {"ZoomMap", [] { return AProtocolZoomMapResponse(true, false, true); }, 1},
        {"OverView", [] { return AProtocolOverViewSwitchRcv(3); }, 42},
        {"GoToMap", [] { return AProtocolGoToMapRcv(1, true); }, 1},
        {"FuncOnOff", [] { return AProtocolFuncOnOffResponse(1, 2); }, 1},
        {"MapScaleStatus", [] { return AProtocolMapScaleStatusRcv(1); }, 0},
        {"CurCityName", [] { return AProtocolCurCityNameRcv(std::string("x")); }, 0},
    };
    for (const Case &c : cases) {
        g_calls.clear();
        EXPECT_EQ(c.call(), c.withCallback) << c.what;
        EXPECT_EQ(g_calls.size(), 1u) << c.what;
    }
    // A negative result must come through unchanged too, and it must not be mistaken for the -1
    // that stands for an empty slot.
    g_overViewResult = -7;
    EXPECT_EQ(AProtocolOverViewSwitchRcv(0), -7) << "the callback's own result";

    // The plain slots empty with NULL: the failure line and the result for
    // no callback.
    TearDown();
    // Only the four slots that accept NULL are listed, since the other three now hold the silent
    // callbacks. The framework runs TearDown again after the test, which merely repeats the same
    // registrations.
    struct Empty {
        std::function<int()> call;
        int result;
        const char *line;
        const char *file;
    } empties[] = {
        {[&] { return AProtocolCppInfoRcv(1, &info); }, 0, "Vela Rcv CppInfo Failed : Callback Unregister", kGuide},
        {[] { return AProtocolOverViewSwitchRcv(3); }, -1, "Vela Rcv OverView Failed : Callback Unregister", kMap},
        {[] { return AProtocolMapScaleStatusRcv(1); }, 0, "Vela Rcv MapScaleStatus Failed : Callback Unregister", kMap},
        {[] { return AProtocolCurCityNameRcv(std::string("x")); }, 0, "Vela Rcv CurCityName Failed : Callback Unregister",
         kMap},
    };
    for (const Empty &e : empties) {
        g_calls.clear();
        log.Clear();
        EXPECT_EQ(e.call(), e.result) << e.line;
        EXPECT_TRUE(g_calls.empty()) << e.line;
        ExpectLines({{8, e.line, e.file}}, e.line);
    }
    // The same empty slot reached through the parser instead of a direct call, to show that the
    // failure line does not depend on the way in.
    log.Clear();
    AProtocolParase(R"({"Id":30303})");
    ExpectLines({{8, "Vela Rcv OverView Failed : Callback Unregister", kMap}}, "30303 without a callback");
}

// The callback is registered by SetUp, so the empty call list shows that the handler itself
// stopped the record. Result 0 is the same as for an empty slot, and only the words of the line
// tell the two apart.
TEST_F(MapParser, CppInfoHandlerRefusesANullRecordInsteadOfPassingItOn) {
    log.Clear();
    EXPECT_EQ(AProtocolCppInfoRcv(3, nullptr), 0);
    EXPECT_TRUE(g_calls.empty());
    ExpectLines({{8, "Vela Rcv CppInfo Failed : Info is Null", kGuide}}, "NULL record");
}

TEST_F(MapParser, NullRefusingRegistrationsKeepTheCallbackAndNewOnesReplaceIt) {
    // 2 is the result for a refused NULL and 0 the one for an accepted callback. The messages that
    // follow prove that the refusal left the earlier callback in place.
    EXPECT_EQ(AProtocolZoomMapRcvCbReg(nullptr), 2);
    EXPECT_EQ(AProtocolGoToMapRcvCbReg(nullptr), 2);
    EXPECT_EQ(AProtocolOnOffRcvCbReg(nullptr), 2);
    AProtocolParase(R"({"Id":30301,"Zoom":1})");
    AProtocolParase(R"({"Id":30305})");
    AProtocolParase(R"({"Id":30306})");
    // These short messages also show defaults: Ret and Scale missing give 0 for zoom, while 30305
    // gives type -1 with result 0 and 30306 gives -1 with 5.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Zoom(1,0,0)", "GoToMap(-1,0)", "OnOff(-1,5)"}));
    EXPECT_EQ(AProtocolZoomMapRcvCbReg(&OnZoomOther), 0);
    EXPECT_EQ(AProtocolGoToMapRcvCbReg(&OnGoToMapOther), 0);
    EXPECT_EQ(AProtocolOnOffRcvCbReg(&OnOnOffOther), 0);
    g_calls.clear();
    AProtocolParase(R"({"Id":30301,"Zoom":1})");
    AProtocolParase(R"({"Id":30305})");
    AProtocolParase(R"({"Id":30306})");
    // Exactly three calls, so a new callback takes the place of the old one and is not added
    // beside it.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ZoomOther", "GoToMapOther", "OnOffOther"}));
}

// The three NULL-refusing slots cannot be emptied once set, so their
// unregistered lines are watched in a fresh copy of the library, whose slots
// are all still empty.
class FreshLibrary {
public:
    // Loading the original path again would only return the library already in the process, with
    // its filled slots. A copy is a different file and gets its own variables. The process id in
    // the name keeps test processes running at the same time from overwriting each other's copy,
    // and a leftover file of the same name is replaced.
    FreshLibrary() {
        path_ = (std::filesystem::temp_directory_path() / ("aprotocol-fresh-" + std::to_string(getpid()) + ".so"))
                    .string();
        std::error_code ec;
        std::filesystem::copy_file(APROTOCOL_LIBRARY_FILE, path_, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        // Skipped when copying failed, so the handle stays null and ok() reports it. RTLD_LOCAL
        // keeps the copy's symbols from being used to resolve those of libraries loaded later.
        if (!ec) handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    // Pointers obtained from Get must not be used after this. The file is removed even if loading
    // failed, since the copy may already exist by then.
    ~FreshLibrary() {
        if (handle_) dlclose(handle_);
        std::remove(path_.c_str());
    }
    // The caller names the function's type and nothing checks it against the library, so it must
    // match the real signature exactly. Gives null for an unknown name or when the library did not
    // load.
    template <class F>
    F Get(const char *name) const {
        return handle_ ? reinterpret_cast<F>(dlsym(handle_, name)) : nullptr;
    }
    bool ok() const { return handle_ != nullptr; }

private:
    std::string path_;
    void *handle_ = nullptr;
};

TEST_F(MapParser, RefusingSlotsReportTheMissingCallbackWithTheirWords) {
    // Declared before the pointers taken from it and kept to the end of the test, so the copy
    // stays loaded during each call below.
    FreshLibrary fresh;
    ASSERT_TRUE(fresh.ok()) << dlerror();
    auto zoom = fresh.Get<int (*)(bool, bool, bool)>("AProtocolZoomMapResponse");
    auto goToMap = fresh.Get<int (*)(int, bool)>("AProtocolGoToMapRcv");
    auto onOff = fresh.Get<int (*)(int, int)>("AProtocolFuncOnOffResponse");
    auto zoomReg = fresh.Get<int (*)(AProtocolZoomMapResponseCb)>("AProtocolZoomMapRcvCbReg");
    auto goToMapReg = fresh.Get<int (*)(AProtocolGoToMapRcvCb)>("AProtocolGoToMapRcvCbReg");
    auto onOffReg = fresh.Get<int (*)(AProtocolFuncOnOffResponseCb)>("AProtocolOnOffRcvCbReg");
    // Checked together before the first use, because calling through a null pointer would end the
    // whole test program.
    ASSERT_TRUE(zoom && goToMap && onOff && zoomReg && goToMapReg && onOffReg);
    // NULL is refused even into an empty slot, which stays empty.
    EXPECT_EQ(zoomReg(nullptr), 2);
    EXPECT_EQ(goToMapReg(nullptr), 2);
    EXPECT_EQ(onOffReg(nullptr), 2);
    // The zoom handler appears twice because its first argument picks the words, ZoomIn for true
    // and ZoomOut for false, and the failure line must follow that choice too.
    struct Case {
        std::function<int()> call;
        const char *line;
    } cases[] = {
        {[&] { return zoom(true, true, true); }, "Vela Rcv ZoomIn Failed : Callback Unregister"},
        {[&] { return zoom(false, true, true); }, "Vela Rcv ZoomOut Failed : Callback Unregister"},
        {[&] { return goToMap(1, true); }, "Vela Rcv GoToMap Failed : Callback Unregister"},
        {[&] { return onOff(1, 1); }, "Vela Rcv FuncOnOff Failed : Callback Unregister"},
    };
    for (const Case &c : cases) {
        log.Clear();
        // Unlike the plain slots, these handlers return 1 even without a callback, the same as
        // with one. The log line is therefore the only sign of the empty slot.
        EXPECT_EQ(c.call(), 1) << c.line;
        ExpectLines({{8, c.line, kMap}}, c.line);
    }
    // SetUp registered recorders for these same handlers in the main library. That none was called
    // shows the copy works on slots of its own.
    EXPECT_TRUE(g_calls.empty());
    // Registered, the fresh copy's zoom handler labels its Ok line the same way.
    EXPECT_EQ(zoomReg(&OnZoom), 0);
    // The recorder lives in the test program, so the copy calls back into it and the result lands
    // in the same g_calls. TearDown resets the main library's slots only and leaves this one
    // alone.
    log.Clear();
    EXPECT_EQ(zoom(false, false, true), 1);
    ExpectLines({{1, "Vela Rcv ZoomOut Ok : Zoom(0),Ret(0),Scale(1)", kMap}}, "fresh zoom");
    EXPECT_EQ(g_calls, std::vector<std::string>{"Zoom(0,0,1)"});
}

}  // namespace
