// Account binding: the three account builders and the six account messages,
// with the avatar image decoded through the host's base64 service.
#include <json-c/json.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "OutOfMemory.h"
#include "Support.h"

namespace {

// ---- a stand-in for the host's decoder -------------------------------------
// While a DecoderSpy lives, the host layer hands G_base64Decode's calls to
// Spy(), which records each call and then either runs the real decoder or
// leaves what the test asks.

struct DecoderCall {
    // The text is copied, and a null pointer is stored as "<null>", so a test can tell a missing
    // text from an empty one after the parser has released its own string.
    std::string text;
    int size;
    // This and lengthWasZero describe the caller's two out-parameters on entry, before either
    // branch of Spy writes to them.
    bool dataWasNull;
    bool lengthWasZero;
};

// The override is a plain function pointer without a context argument, so Spy has to keep its
// settings and its records in a global. DecoderSpy resets that global, which is why settings must
// be changed after the spy is constructed.
struct SpyState {
    std::vector<DecoderCall> calls;
    bool real = true;             // run the host's decoder after recording
    unsigned int leaveLength = 0;  // otherwise: leave NULL data and this length
    // This is the address the real decoder put in *data, kept for comparing pointers. The spy
    // neither frees it nor reads through it, and it stays null while `real` is false.
    unsigned char *produced = nullptr;
};
SpyState g_spy;

// The function has the decoder's own signature, so the host layer can call it in the decoder's
// place. On the branch that does not decode, *data is left exactly as the caller passed it.
void Spy(const char *text, int size, unsigned char **data, unsigned int *length) {
    // The record is made before decoding because DecodeBase64 fills *data and *length. Recorded
    // afterwards, the two entry flags would describe the result.
    g_spy.calls.push_back(DecoderCall{text ? text : "<null>", size, *data == nullptr, *length == 0});
    if (g_spy.real) {
        aphost::DecodeBase64(text, size, data, length);
        g_spy.produced = *data;
    } else {
        *length = g_spy.leaveLength;
    }
}

// Declare it as a local in the test body: the override is in force from construction to the end of
// the scope. Calls to the decoder outside that scope are not recorded.
class DecoderSpy {
public:
    DecoderSpy() {
        // Calls and settings of an earlier test are dropped here, so call counts start from zero.
        g_spy = SpyState{};
        // Room for 16 records keeps the vector itself from reallocating while a test makes its few
        // decoder calls.
        g_spy.calls.reserve(16);
        // The override that was in place before is kept, and the destructor puts that one back
        // instead of clearing it.
        saved_ = aphost::SetBase64Override(&Spy);
    }
    ~DecoderSpy() { aphost::SetBase64Override(saved_); }

private:
    aphost::Base64Fn saved_;
};

// ---- what the account callbacks saw --------------------------------------------

struct Seen {
    // All the On... callbacks raise this one counter. A message that ran a second callback would
    // therefore give 2 and fail the check in Receive, even if the right callback ran as well.
    int calls = 0;
    // Holds the result for an unregister message and the status for a logout. It stays 0 for the
    // other messages.
    int a = 0;
    // The meaning depends on the callback: name and application account for account information,
    // the account and nothing for a logout, car account and application account for an unbind.
    std::string s1, s2;
    // 30706
    const unsigned char *image = nullptr;
    // The bytes are copied during the callback because the image buffer is freed once the handler
    // has finished. After that the `image` pointer may be compared but not read through.
    std::string imageBytes;
    unsigned int imageSize = 0;
    bool bind = false;
    int trigger = 0;
    const tagSTGVelaAccountInfo *info = nullptr;
};
Seen g_seen;

void OnQueryAccount() { ++g_seen.calls; }
void OnUnreg(int r) {
    ++g_seen.calls;
    g_seen.a = r;
}
// Copies what the tests compare while the record is still valid. The pointers it keeps are not to
// be followed after the callback returns.
void OnAccountInfo(tagSTGVelaAccountInfo *i) {
    ++g_seen.calls;
    g_seen.info = i;
    g_seen.image = i->pImageData;
    g_seen.imageSize = i->un32ImageSize;
    // The pointer decides, not the size: a decoder may leave null data together with a length of
    // 7, and assigning from null with that length would read invalid memory.
    if (i->pImageData) g_seen.imageBytes.assign(reinterpret_cast<const char *>(i->pImageData), i->un32ImageSize);
    g_seen.s1 = i->strName;
    g_seen.s2 = i->strAutoAccount;
    g_seen.bind = i->bBindSuccess;
    g_seen.trigger = i->eTrigger;
}
void OnLogout(int status, const std::string &account) {
    ++g_seen.calls;
    g_seen.a = status;
    g_seen.s1 = account;
}
// The car's account is the first argument, so it lands in s1 and the application's in s2. The
// expected columns of the unbind cases follow this order.
void OnUnBind(const std::string &car, const std::string &app) {
    ++g_seen.calls;
    g_seen.s1 = car;
    g_seen.s2 = app;
}
void OnRegister() { ++g_seen.calls; }

// Every test starts with all six callbacks registered. A test that needs a different one registers
// it over the default, and TearDown removes whatever is registered at the end.
class Account : public LogTest {
protected:
    void SetUp() override {
        // g_seen is global and would otherwise carry the counts and strings of the previous test
        // into this one.
        g_seen = Seen{};
        AProtocolNaviQueryAccountCbReg(&OnQueryAccount);
        AProtocolUnregRcvCbReg(&OnUnreg);
        AProtocolRcvAccountInfoCbReg(&OnAccountInfo);
        AProtocolLogoutRcvCbReg(&OnLogout);
        AProtocolUnBindRcvCbReg(&OnUnBind);
        AProtocolRegisterRcvCbReg(&OnRegister);
    }
    // The registrations live in the library and outlast the fixture object. Without this, a lambda
    // or a Whole callback installed by one test would still be called in another.
    void TearDown() override { Unregister(); }
    // Also called in the middle of a test, to run the same handlers again without callbacks.
    // Nothing registers them again before the next SetUp.
    static void Unregister() {
        AProtocolNaviQueryAccountCbReg(nullptr);
        AProtocolUnregRcvCbReg(nullptr);
        AProtocolRcvAccountInfoCbReg(nullptr);
        AProtocolLogoutRcvCbReg(nullptr);
        AProtocolUnBindRcvCbReg(nullptr);
        AProtocolRegisterRcvCbReg(nullptr);
    }
    // Parses `text`; the one callback must run once, after one level-1 line.
    void Receive(const char *text, const std::string &line) {
        // Both the record and the log are emptied first, so one test can send many messages in a
        // row and still check each for exactly one callback and one line.
        g_seen = Seen{};
        log.Clear();
        EXPECT_EQ(AProtocolParase(text), 1);
        EXPECT_EQ(g_seen.calls, 1) << text;
        EXPECT_EQ(OnlyLine(), line) << text;
        EXPECT_EQ(OnlyLevel(), 1) << text;
        // This has to be fatal because the next line reads records[0]. A fatal failure leaves
        // Receive but not the test that called it, so the caller's own checks still run.
        ASSERT_EQ(log.records.size(), 1u);
        EXPECT_EQ(log.records[0].file, "func/AProtocolHMI.cpp");
    }
};

// The members hold distinct values, so two swapped members would show in the text. The quotes in
// the name come out as \" and the slashes of the address as \/, which covers escaping as well.
tagSTGBindAccountReq FullBind() {
    tagSTGBindAccountReq r;
    r.strSerKey = "sk-1";
    r.strCompany = "Acme";
    r.strUsrId = "u42";
    r.strName = "Li \"Lei\"";
    r.strHeadAddr = "http://img.example/a.png";
    r.n16Year = 2024;
    r.u8Month = 12;
    r.u8Day = 31;
    r.u8Hour = 23;
    r.u8Minute = 59;
    r.u8Second = 200;  // a byte's value, not a sign
    r.strPhoneNum = "13800000000";
    r.strBindedAccountId = "b-7";
    return r;
}

// `login` goes into the record as the raw byte, so that 200 can show whether the builder reduces
// it to 0 or 1. The tab in the token must come out as the two characters \t.
tagSTGCarAccountInfo FullCar(uint8_t login) {
    tagSTGCarAccountInfo r;
    r.strSerKey = "sk";
    r.strCompany = "co";
    r.strSourceToken = "tok\tx";
    r.strAutoAccount = "auto";
    r.strCarAccount = "car";
    r.bIsLogin = login;
    return r;
}

// ---- builders ----------------------------------------------------------------

TEST_F(Account, BuildersWriteTheirMembersInOrderInBlocksOfTheirLengthPlusOne) {
    // `build` is a plain function pointer, so the lambdas cannot capture and each makes its own
    // record. An expected text split over several literals is joined by the compiler, and the
    // space at the end of a piece belongs to the output.
    struct Case {
        const char *what;
        char *(*build)();
        const char *text;
    } cases[] = {
        {"bind, full",
         [] {
             tagSTGBindAccountReq r = FullBind();
             return AProtocolBindAccountReq(&r);
         },
         R"({ "Id": 40704, "SerKey": "sk-1", "Company": "Acme", "UsrId": "u42", "Name": "Li \"Lei\"", )"
         R"("HeadAddr": "http:\/\/img.example\/a.png", "Year": 2024, "Month": 12, "Day": 31, "Hour": 23, )"
         R"("Minute": 59, "Second": 200, "PhoneNum": "13800000000", "BindedAccountId": "b-7" })"},
        {"bind, empty",
         [] {
             tagSTGBindAccountReq r;
             return AProtocolBindAccountReq(&r);
         },
         R"({ "Id": 40704, "SerKey": "", "Company": "", "UsrId": "", "Name": "", "HeadAddr": "", "Year": 0, )"
         R"("Month": 0, "Day": 0, "Hour": 0, "Minute": 0, "Second": 0, "PhoneNum": "", "BindedAccountId": "" })"},
        {"bind, extremes",
         [] {
             tagSTGBindAccountReq r;
             // These are the lowest 16-bit year and the highest byte values. 255 must be printed
             // as 255; a byte treated as signed would come out as -1.
             r.n16Year = -32768;
             r.u8Month = r.u8Day = r.u8Hour = r.u8Minute = r.u8Second = 255;
             return AProtocolBindAccountReq(&r);
         },
         R"({ "Id": 40704, "SerKey": "", "Company": "", "UsrId": "", "Name": "", "HeadAddr": "", "Year": -32768, )"
         R"("Month": 255, "Day": 255, "Hour": 255, "Minute": 255, "Second": 255, "PhoneNum": "", "BindedAccountId": "" })"},
        {"unreg",
         [] {
             tagSTGUnregAccountReq r;
             r.strSerKey = "k";
             r.strCompany = "c";
             r.strUsrId = "u";
             // The string is the three characters p\1. Its single backslash is doubled in the JSON
             // text, where the raw literal shows it as p\\1.
             r.strPhoneNum = "p\\1";
             return AProtocolUnregVelaAccountReq(&r);
         },
         R"({ "Id": 40705, "SerKey": "k", "Company": "c", "UsrId": "u", "PhoneNum": "p\\1" })"},
        {"car, logged in",
         [] {
             tagSTGCarAccountInfo r = FullCar(1);
             return AProtocolCarAccoutNotify(&r);
         },
         R"({ "Id": 40706, "SerKey": "sk", "Company": "co", "SourceToken": "tok\tx", "AutoAccount": "auto", )"
         R"("CarAccount": "car", "IsLogin": 1 })"},
        {"car, byte 200",
         [] {
             // The member must be written as 200: not as 1, which a conversion to a truth value
             // would give, and not as -56, which a signed byte would give.
             tagSTGCarAccountInfo r = FullCar(200);
             return AProtocolCarAccoutNotify(&r);
         },
         R"({ "Id": 40706, "SerKey": "sk", "Company": "co", "SourceToken": "tok\tx", "AutoAccount": "auto", )"
         R"("CarAccount": "car", "IsLogin": 200 })"},
        {"car, empty",
         [] {
             tagSTGCarAccountInfo r;
             return AProtocolCarAccoutNotify(&r);
         },
         R"({ "Id": 40706, "SerKey": "", "Company": "", "SourceToken": "", "AutoAccount": "", "CarAccount": "", "IsLogin": 0 })"},
    };
    for (const Case &c : cases) {
        Built b = Build(c.build);
        // Fatal, because the text and block of a failed build say nothing and comparing them would
        // only hide the cause.
        ASSERT_FALSE(b.null) << c.what;
        EXPECT_EQ(b.text, c.text) << c.what;
        if (allochook::Available()) {
            // The block has to hold the text and its terminating zero and no spare room. This
            // differs from the template builder, which hands out blocks of a fixed minimum size.
            EXPECT_EQ(b.block, b.text.size() + 1) << c.what;
        }
    }
    // A successful build is silent; a log line from any of the cases would remain here.
    EXPECT_TRUE(Lines().empty());
}

TEST_F(Account, BuildersReturnNullForANullRecord) {
    // A null record is refused with a null result and without a log line, so the caller learns of
    // it from the return value alone.
    EXPECT_EQ(AProtocolBindAccountReq(nullptr), nullptr);
    EXPECT_EQ(AProtocolUnregVelaAccountReq(nullptr), nullptr);
    EXPECT_EQ(AProtocolCarAccoutNotify(nullptr), nullptr);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(Account, BuildersReturnNullAndLeaveNothingWhenMemoryRunsOut) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    // The records are made outside the runs, so only the builders allocate.
    static const tagSTGBindAccountReq bind = FullBind();
    static const tagSTGCarAccountInfo car = FullCar(1);
    static tagSTGUnregAccountReq unreg;
    unreg.strSerKey = "a rather longer service key than fits inline";
    // A count above 1 shows that the builder allocates more than once, so failures were injected
    // after earlier allocations had succeeded. Those are the runs in which something could be left
    // behind.
    EXPECT_GT(ExpectNullOnEveryAllocationFailure([] { return AProtocolBindAccountReq(&bind); }), 1);
    EXPECT_GT(ExpectNullOnEveryAllocationFailure([] { return AProtocolUnregVelaAccountReq(&unreg); }), 1);
    EXPECT_GT(ExpectNullOnEveryAllocationFailure([] { return AProtocolCarAccoutNotify(&car); }), 1);
    EXPECT_TRUE(Lines().empty());
}

// ---- simple account messages -------------------------------------------------

TEST_F(Account, QueryReleaseLogoutUnbindAndRegisterPassTheirValues) {
    // Columns that a callback does not set keep the values of a fresh Seen, which are 0 and two
    // empty strings. A row therefore also checks that nothing else was written.
    struct Case {
        const char *text;
        const char *line;
        // An unregister result is folded to 0 or 1, so 7, 1 and -3 all arrive as 1 and a missing
        // Ret as 0. A logout status is passed on as it is, so -1 stays -1.
        int a;
        // An account sent as a JSON number arrives as its text: 12 becomes "12". A missing account
        // arrives as an empty string and does not stop the callback.
        const char *s1;
        const char *s2;
    } cases[] = {
        {R"({"Id":30704})", "Vela Rcv NaviQueryAccount OK", 0, "", ""},
        {R"({"Id":30705,"Ret":7})", "Vela Rcv Unreg OK : (1)", 1, "", ""},
        {R"({"Id":30705,"Ret":1})", "Vela Rcv Unreg OK : (1)", 1, "", ""},
        {R"({"Id":30705,"Ret":-3})", "Vela Rcv Unreg OK : (1)", 1, "", ""},
        {R"({"Id":30705,"Ret":0})", "Vela Rcv Unreg OK : (0)", 0, "", ""},
        {R"({"Id":30705})", "Vela Rcv Unreg OK : (0)", 0, "", ""},
        {R"({"Id":30707})", "Vela Rcv Logout OK : eStatus(0), strAccount()", 0, "", ""},
        {R"({"Id":30707,"Ret":2,"Account":"li@acme"})", "Vela Rcv Logout OK : eStatus(2), strAccount(li@acme)", 2,
         "li@acme", ""},
        {R"({"Account":12,"Id":30707,"Ret":-1})", "Vela Rcv Logout OK : eStatus(-1), strAccount(12)", -1, "12", ""},
        // The car's account comes first although the application's is read first.
        {R"({"Id":30708,"AutoAccount":"app-1","CarAccount":"car-9"})",
         "Vela Rcv UnBind OK : strCarAct(car-9), strAutoAct(app-1)", 0, "car-9", "app-1"},
        {R"({"Id":30708,"AutoAccount":"only-app"})", "Vela Rcv UnBind OK : strCarAct(), strAutoAct(only-app)", 0, "",
         "only-app"},
        {R"({"Id":30708})", "Vela Rcv UnBind OK : strCarAct(), strAutoAct()", 0, "", ""},
        {R"({"Id":30709,"Ret":1})", "Vela Rcv Register OK", 0, "", ""},
    };
    for (const Case &c : cases) {
        Receive(c.text, c.line);
        EXPECT_EQ(g_seen.a, c.a) << c.text;
        EXPECT_EQ(g_seen.s1, c.s1) << c.text;
        EXPECT_EQ(g_seen.s2, c.s2) << c.text;
    }
}

TEST_F(Account, HandlersReturnOneWithOrWithoutACallback) {
    const std::string a = "a", b = "b";
    tagSTGVelaAccountInfo info;
    struct Case {
        // One signature covers handlers with different parameters, so that they fit in one table.
        // Each lambda uses the arguments its handler needs and ignores the rest.
        int (*call)(const std::string &, const std::string &, tagSTGVelaAccountInfo *);
        const char *failure;
    } cases[] = {
        {[](const std::string &, const std::string &, tagSTGVelaAccountInfo *) { return AProtocolNaviQueryAccountRcv(); },
         "Vela Rcv NaviQueryAccount Failed : Callback Unregister"},
        {[](const std::string &, const std::string &, tagSTGVelaAccountInfo *) { return AProtocolUnregRcv(1); },
         "Vela Rcv Unreg Failed : Callback Unregister"},
        {[](const std::string &, const std::string &, tagSTGVelaAccountInfo *i) { return AProtocolAccountInfoRcv(i); },
         "Vela Rcv AccountInfo Failed : Callback Unregister"},
        {[](const std::string &x, const std::string &, tagSTGVelaAccountInfo *) { return AProtocolLogoutRcv(1, x); },
         "Vela Rcv Logout Failed : Callback Unregister"},
        {[](const std::string &x, const std::string &y, tagSTGVelaAccountInfo *) { return AProtocolUnBindRcv(x, y); },
         "Vela Rcv UnBind Failed : Callback Unregister"},
        {[](const std::string &, const std::string &, tagSTGVelaAccountInfo *) { return AProtocolRegisterRcv(); },
         "Vela Rcv Register Failed : Callback Unregister"},
    };
    for (const Case &c : cases) {
        // This first pass uses the callbacks from SetUp. Resetting the counter for each row shows
        // that this very handler reached its callback.
        g_seen = Seen{};
        EXPECT_EQ(c.call(a, b, &info), 1) << c.failure;
        EXPECT_EQ(g_seen.calls, 1) << c.failure;
    }
    // From here the same handlers run without callbacks. They still return 1, so the return value
    // does not tell a delivered message from a dropped one; the level 8 line does.
    Unregister();
    for (const Case &c : cases) {
        log.Clear();
        EXPECT_EQ(c.call(a, b, &info), 1) << c.failure;
        EXPECT_EQ(OnlyLine(), c.failure);
        EXPECT_EQ(OnlyLevel(), 8);
        ASSERT_EQ(log.records.size(), 1u);
        EXPECT_EQ(log.records[0].file, "func/AProtocolHMI.cpp");
    }
}

TEST_F(Account, UnbindHandlerHandsTheCallerObjectsOnUnchanged) {
    const std::string car = "car", app = "app";
    // A lambda without captures can use static locals, which is what allows it to be registered as
    // a plain function pointer.
    static const std::string *seenCar, *seenApp;
    AProtocolUnBindRcvCbReg([](const std::string &c, const std::string &a) {
        seenCar = &c;
        seenApp = &a;
    });
    AProtocolUnBindRcv(car, app);
    // The addresses are compared, not the texts. A handler that copied its arguments would pass on
    // equal strings and still fail here.
    EXPECT_EQ(seenCar, &car);
    EXPECT_EQ(seenApp, &app);
}

// ---- account information and its image ----------------------------------------

TEST_F(Account, AccountInfoWithoutMembersTakesEveryDefaultAndCallsNoDecoder) {
    // The spy must exist before the message is parsed, otherwise an unwanted decoder call would
    // leave no record and the empty list would prove nothing.
    DecoderSpy spy;
    Receive(R"({"Id":30706})",
            "Vela Rcv AccountInfo OK : un32ImageSize(0), strName(),strAutoAccount(),bBindSuccess(0),eTrigger(-1)");
    EXPECT_TRUE(g_spy.calls.empty());
    EXPECT_EQ(g_seen.image, nullptr);
    EXPECT_EQ(g_seen.imageSize, 0u);
    EXPECT_EQ(g_seen.s1, "");
    EXPECT_EQ(g_seen.s2, "");
    EXPECT_FALSE(g_seen.bind);
    // The default is -1 and not 0, so a callback can tell a missing Trigger from one that was sent
    // as 0.
    EXPECT_EQ(g_seen.trigger, -1);
    // An "Image" that is JSON null is no image either.
    Receive(R"({"Id":30706,"Image":null,"ImageSize":4})",
            "Vela Rcv AccountInfo OK : un32ImageSize(0), strName(),strAutoAccount(),bBindSuccess(0),eTrigger(-1)");
    // The stated size of 4 does not matter without an image: the decoder is not called and the
    // reported size stays 0.
    EXPECT_TRUE(g_spy.calls.empty());
}

TEST_F(Account, DecoderGetsTheImageTextAndTheStatedSizeUnchanged) {
    DecoderSpy spy;
    struct Case {
        const char *text;
        const char *image;
        // The size goes to the decoder without being checked against the text, so 5, 8 and -1 all
        // arrive for the same eight characters. A missing size arrives as 0. The conversion reads
        // "12" as 12, limits 1e308 to INT_MAX and -4294967296 to INT_MIN, and turns an object or
        // null into 0.
        int size;
    } cases[] = {
        {R"({"Id":30706,"Image":"aGVsbG8="})", "aGVsbG8=", 0},
        {R"({"Id":30706,"Image":"aGVsbG8=","ImageSize":5})", "aGVsbG8=", 5},
        {R"({"Id":30706,"Image":"aGVsbG8=","ImageSize":8})", "aGVsbG8=", 8},  // the text's length
        {R"({"Id":30706,"Image":"aGVsbG8=","ImageSize":-1})", "aGVsbG8=", -1},
        {R"({"Id":30706,"Image":"","ImageSize":2147483647})", "", INT_MAX},
        {R"({"ImageSize":3,"Id":30706,"Image":"!!"})", "!!", 3},
        // What the application states goes through json-c's int conversion.
        {R"({"Id":30706,"Image":"aGVsbG8=","ImageSize":"12"})", "aGVsbG8=", 12},
        {R"({"Id":30706,"Image":"aGVsbG8=","ImageSize":1e308})", "aGVsbG8=", INT_MAX},
        {R"({"Id":30706,"Image":"aGVsbG8=","ImageSize":-4294967296})", "aGVsbG8=", INT_MIN},
        {R"({"Id":30706,"Image":"aGVsbG8=","ImageSize":{"a":1}})", "aGVsbG8=", 0},
        {R"({"Id":30706,"Image":"aGVsbG8=","ImageSize":null})", "aGVsbG8=", 0},
    };
    for (const Case &c : cases) {
        // Just the list is cleared. Assigning a fresh SpyState would also reset the settings and
        // the room reserved for records.
        g_spy.calls.clear();
        g_seen = Seen{};
        AProtocolParase(c.text);
        // The count is checked fatally because the lines below read calls[0].
        ASSERT_EQ(g_spy.calls.size(), 1u) << c.text;
        EXPECT_EQ(g_spy.calls[0].text, c.image) << c.text;
        EXPECT_EQ(g_spy.calls[0].size, c.size) << c.text;
        EXPECT_TRUE(g_spy.calls[0].dataWasNull) << "the data pointer starts at NULL";
        EXPECT_TRUE(g_spy.calls[0].lengthWasZero) << "the length starts at 0";
        EXPECT_EQ(g_seen.calls, 1);
    }
    // The image is decoded before the handler looks for a callback.
    AProtocolRcvAccountInfoCbReg(nullptr);
    g_spy.calls.clear();
    AProtocolParase(R"({"Id":30706,"Image":"aGVsbG8=","ImageSize":8})");
    ASSERT_EQ(g_spy.calls.size(), 1u) << "no callback registered";
    EXPECT_EQ(g_spy.calls[0].text, "aGVsbG8=");
}

TEST_F(Account, DecodedImageAndFieldsReachTheCallback) {
    DecoderSpy spy;  // runs the host's decoder, and tells which buffer it made
    struct Case {
        const char *text;
        // Null stands for a message that must arrive without an image, which the loop checks on
        // the other branch.
        const char *bytes;
        // This is the decoded length, not the ImageSize that was sent. "aGVsbG8=" has 8 characters
        // and one pad, giving 2 * 3 - 1 = 5 bytes although the message says 8. "AAEC/w==" gives 2
        // * 3 - 2 = 4.
        unsigned size;
        // The name "%s%n" must reach both the callback and the log line unchanged, so received
        // text may not be used as a format string.
        const char *name, *autoAccount;
        bool bind;
        int trigger;
        const char *line;
    } cases[] = {
        {R"({"Id":30706,"Image":"aGVsbG8=","ImageSize":8,"Name":"Li","AutoAccount":"app-1","BindSuccess":1,"Trigger":2})",
         "hello", 5, "Li", "app-1", true, 2,
         "Vela Rcv AccountInfo OK : un32ImageSize(5), strName(Li),strAutoAccount(app-1),bBindSuccess(1),eTrigger(2)"},
        // Binary bytes survive, NUL included; any non-zero BindSuccess is true.
        {R"({"Id":30706,"Image":"AAEC/w==","BindSuccess":7,"Trigger":0})", "\x00\x01\x02\xff", 4, "", "", true, 0,
         "Vela Rcv AccountInfo OK : un32ImageSize(4), strName(),strAutoAccount(),bBindSuccess(1),eTrigger(0)"},
        {R"({"Id":30706,"Name":"%s%n","BindSuccess":0,"Trigger":-9})", nullptr, 0, "%s%n", "", false, -9,
         "Vela Rcv AccountInfo OK : un32ImageSize(0), strName(%s%n),strAutoAccount(),bBindSuccess(0),eTrigger(-9)"},
        // What the decoder cannot read gives no image and no bytes.
        {R"({"Id":30706,"Image":"not base64!","ImageSize":11})", nullptr, 0, "", "", false, -1,
         "Vela Rcv AccountInfo OK : un32ImageSize(0), strName(),strAutoAccount(),bBindSuccess(0),eTrigger(-1)"},
    };
    for (const Case &c : cases) {
        Receive(c.text, c.line);
        EXPECT_EQ(g_seen.imageSize, c.size) << c.text;
        if (c.bytes == nullptr) {
            EXPECT_EQ(g_seen.image, nullptr) << c.text;
        } else {
            ASSERT_NE(g_seen.image, nullptr) << c.text;
            // The length is given explicitly because the binary case begins with a zero byte.
            // Built from the pointer alone, the expected string would be empty.
            EXPECT_EQ(g_seen.imageBytes, std::string(c.bytes, c.size)) << c.text;
            // Equal addresses show that no copy was made on the way. `produced` is overwritten by
            // each decoder call, so it has to be compared before the next message.
            EXPECT_EQ(g_seen.image, g_spy.produced) << "the callback sees the decoder's own buffer";
        }
        EXPECT_EQ(g_seen.s1, c.name) << c.text;
        EXPECT_EQ(g_seen.s2, c.autoAccount) << c.text;
        EXPECT_EQ(g_seen.bind, c.bind) << c.text;
        EXPECT_EQ(g_seen.trigger, c.trigger) << c.text;
    }
}

TEST_F(Account, DecoderThatLeavesNoBufferStillReportsItsLength) {
    DecoderSpy spy;
    // This comes after the spy's construction, which sets `real` back to true. Spy then leaves the
    // data pointer null and writes just the length.
    g_spy.real = false;
    g_spy.leaveLength = 7;
    Receive(R"({"Id":30706,"Image":"xx"})",
            "Vela Rcv AccountInfo OK : un32ImageSize(7), strName(),strAutoAccount(),bBindSuccess(0),eTrigger(-1)");
    EXPECT_EQ(g_seen.image, nullptr);
    // The handler passes the decoder's length on even though there is no buffer. A callback must
    // therefore test pImageData and not conclude from a non-zero size that there are bytes to
    // read.
    EXPECT_EQ(g_seen.imageSize, 7u);
}

TEST_F(Account, DecodedImageIsFreedOnceAfterTheHandlerWithOrWithoutACallback) {
    // Without the allocation hooks (under sanitizers) the leak and the double
    // free are the sanitizer's to report. Neither the callback nor the log may keep anything of their own here,
    // so that whatever stays allocated is the library's.
    static int calls;
    // The lambda below cannot capture, so both results are static. They are set again for each
    // round of the loop because they keep their values.
    static bool sawImage;
    AProtocolRcvAccountInfoCbReg([](tagSTGVelaAccountInfo *i) {
        ++calls;
        // The order of the tests matters: memcmp reads 11 bytes and is reached when the buffer
        // exists and has that length. The 16 characters sent carry one pad, so they decode to 4 *
        // 3 - 1 = 11 bytes.
        sawImage = i->pImageData && i->un32ImageSize == 11 && std::memcmp(i->pImageData, "hello world", 11) == 0;
    });
    const char *text = R"({"Id":30706,"Image":"aGVsbG8gd29ybGQ=","Name":"a name longer than the inline buffer"})";
    // The recording sink would store the log line and so hold memory of its own, which would be
    // counted as a leak of the library.
    aphost::LogSink *sink = aphost::SetLogSink(nullptr);
    // The round with the callback has to come first, since the callback is removed for the second
    // round and not registered again.
    for (bool withCallback : {true, false}) {
        if (!withCallback) AProtocolRcvAccountInfoCbReg(nullptr);
        calls = 0;
        sawImage = false;
        long live;
        {
            // The count is read inside this scope, right after parsing, so that allocations made
            // by the checks further down do not enter into it.
            allochook::Scope scope;
            AProtocolParase(text);
            // A second free of the same buffer would abort in the allocator.
            live = allochook::Live();
        }
        if (allochook::Available()) {
            EXPECT_EQ(live, 0) << (withCallback ? "with" : "without") << " a callback";
        }
        EXPECT_EQ(calls, withCallback ? 1 : 0);
        EXPECT_EQ(sawImage, withCallback);
    }
    // The fixture's sink goes back in place for what follows. The loop uses EXPECT and no ASSERT,
    // because a fatal failure would return before this line and leave logging switched off.
    aphost::SetLogSink(sink);
}

TEST_F(Account, AccountInfoHandlerRefusesANullRecordInsteadOfReadingIt) {
    // A null record also returns 1, like a delivered one. The refusal shows in the level 8 line
    // and in the callback, registered by SetUp, not being run.
    EXPECT_EQ(AProtocolAccountInfoRcv(nullptr), 1);
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_EQ(OnlyLine(), "Vela Rcv AccountInfo Failed : Info is Null");
    EXPECT_EQ(OnlyLevel(), 8);
}

// What the out-of-memory runs expect, compared without allocating: the
// callbacks must not allocate themselves, or their own failure would be the
// one seen.
struct Whole {
    // These are pointers to strings owned by the test, so a comparison needs no copy. They must be
    // set before a message is parsed, as Check follows them without testing for null.
    static const std::string *name, *app, *car;
    static int calls;
    // Check can turn this to false but not back to true, so one wrong string stays visible until
    // the reset before the next run.
    static bool whole;
    static void Check(const std::string &got, const std::string *want) {
        if (got != *want) whole = false;
    }
    // The image is not compared here; the two strings are what has to arrive complete.
    static void Info(tagSTGVelaAccountInfo *i) {
        ++calls;
        Check(i->strName, name);
        Check(i->strAutoAccount, app);
    }
    // The logout case sends the long application account, so `app` serves as the expected value
    // here too.
    static void Logout(int, const std::string &a) {
        ++calls;
        Check(a, app);
    }
    static void UnBind(const std::string &c, const std::string &a) {
        ++calls;
        Check(c, car);
        Check(a, app);
    }
};
const std::string *Whole::name, *Whole::app, *Whole::car;
int Whole::calls;
bool Whole::whole;

TEST_F(Account, OutOfMemoryWhileCopyingDropsTheMessageWholeWithALineAndLeavesNothing) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    // A hundred characters do not fit a string's inline buffer, so copying each of them must
    // allocate and can be made to fail.
    const std::string longName(100, 'n'), longApp(100, 'a'), longCar(100, 'c');
    // The targets are locals of this test. The callbacks that read them must not run once the body
    // has ended, and TearDown unregisters them next.
    Whole::name = &longName, Whole::app = &longApp, Whole::car = &longCar;
    AProtocolRcvAccountInfoCbReg(&Whole::Info);
    AProtocolLogoutRcvCbReg(&Whole::Logout);
    AProtocolUnBindRcvCbReg(&Whole::UnBind);
    const struct {
        // The message text is put together before the helper starts, so these allocations are not
        // among those made to fail.
        std::string text;
        const char *dropLine;
    } cases[] = {
        {R"({"Id":30706,"Image":"aGVsbG8=","Name":")" + longName + R"(","AutoAccount":")" + longApp + R"("})",
         "Vela Rcv AccountInfo Failed : Memory Malloc"},
        {R"({"Id":30707,"Ret":3,"Account":")" + longApp + R"("})", "Vela Rcv Logout Failed : Memory Malloc"},
        {R"({"Id":30708,"AutoAccount":")" + longApp + R"(","CarAccount":")" + longCar + R"("})",
         "Vela Rcv UnBind Failed : Memory Malloc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The last argument prepares the counters: calls goes to 0 and whole back to true, which
        // Check cannot do itself. A callback given a shortened or empty string would then show as
        // whole being false, while a dropped message has to leave its own line.
        oomtest::ExpectCopyFailuresDropTheMessage(c.text, c.dropLine, Whole::calls, Whole::whole,
                                                  [] { Whole::calls = 0, Whole::whole = true; });
    }
}

}  // namespace
