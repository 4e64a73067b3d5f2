// Every log line reaches VELALogDetail with the format the protocol gives
// it, the handler's words written into the format, so that a host keying on
// formats sees one per line.
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>

#include "Slots.h"
#include "Support.h"
#include "common/Catalogue.h"

namespace {

namespace cat = aprot::catalogue;

template <class Cb>
struct Quiet;
template <class R, class... A>
struct Quiet<R (*)(A...)> {
    static R Fn(A...) {
        if constexpr (!std::is_void_v<R>) return R{};
    }
};
template <class Result, class Cb>
void Install(Result (*reg)(Cb)) {
    (void)reg(&Quiet<Cb>::Fn);
}

// A message of the row's identifier that reaches its handler, with a place
// for the handlers that log one line per place.
std::string MessageOf(const cat::Inbound &row) {
    std::string m = "{\"Id\":" + std::to_string(row.id) + ",\"Data\":[{\"PoiName\":\"p\"}]";
    if (row.required) m += std::string(",\"") + row.required + "\":1";
    return m + "}";
}

std::string Words(const char *w) { return std::string("Vela Rcv ") + w; }

class LogFormats : public LogTest {
protected:
    void SetUp() override { slots::EmptyPlain(); }
    void TearDown() override { slots::EmptyPlain(); }
};

TEST_F(LogFormats, EveryFailureLineIsItsRowsWordsInTheFormat) {
    for (const cat::Inbound &row : cat::kInbound) {
        if (row.decoder == cat::Decoder::HostOnly || row.kind == cat::Registration::RefusesNull) continue;
        log.Clear();
        AProtocolParase(MessageOf(row).c_str());
        if (row.said.words == nullptr) {
            EXPECT_TRUE(log.records.empty()) << row.handler << " logs nothing";
            continue;
        }
        ASSERT_EQ(log.records.size(), 1u) << row.handler;
        const std::string &f = log.records[0].format;
        const std::string tail = " Failed : Callback Unregister";
        const bool first = f == Words(row.said.words) + tail;
        const bool other = row.said.other && f == Words(row.said.other) + tail;
        EXPECT_TRUE(first || other) << row.handler << ": " << f;
        EXPECT_EQ(log.records[0].text, f) << "a failure line has no arguments";
    }
}

TEST_F(LogFormats, EveryOkLineBeginsWithItsRowsWords) {
    std::apply([](const auto &...row) { (Install(row.reg), ...); }, cat::kRows);
    for (const cat::Inbound &row : cat::kInbound) {
        if (row.decoder == cat::Decoder::HostOnly || row.said.words == nullptr) continue;
        log.Clear();
        AProtocolParase(MessageOf(row).c_str());
        ASSERT_FALSE(log.records.empty()) << row.handler;
        for (const aphost::LogRecord &r : log.records) {
            // The satellites' entry lines carry no words.
            if (r.format.rfind("Vela Rcv ", 0) != 0) continue;
            const bool first = r.format.rfind(Words(row.said.words) + " ", 0) == 0;
            const bool other = row.said.other && r.format.rfind(Words(row.said.other) + " ", 0) == 0;
            EXPECT_TRUE(first || other) << row.handler << ": " << r.format;
        }
    }
}

// The lines whose words or text a value picks, each with its own format.
TEST_F(LogFormats, LinesPickedByAValueHaveFormatsOfTheirOwn) {
    std::apply([](const auto &...row) { (Install(row.reg), ...); }, cat::kRows);
    const char *place = R"([{"PoiName":"p","Lon":1,"Lat":2}])";
    const struct {
        std::string text;
        const char *format;
    } cases[] = {
        {R"({"Id":30301,"Zoom":1})", "Vela Rcv ZoomIn Ok : Zoom(%d),Ret(%d),Scale(%d)"},
        {R"({"Id":30301,"Zoom":0})", "Vela Rcv ZoomOut Ok : Zoom(%d),Ret(%d),Scale(%d)"},
        {R"({"Id":30701,"ForeGroundReq":1})", "Vela Rcv NaviFront Ok : eStatus(%d)"},
        {R"({"Id":30701,"ForeGroundReq":0})", "Vela Rcv NaviBack Ok : eStatus(%d)"},
        {R"({"Id":30500,"Ret":3})", "Vela Rcv KeyWordSearch Ok : Error(%d)"},
        {R"({"Id":30501,"Ret":3})", "Vela Rcv ARoundSearch Ok : Error(%d)"},
        {std::string(R"({"Id":30501,"Data":)") + place + "}",
         "Vela Rcv ARoundSearch Ok : Lon(%f),Lat(%f),ShowLon(%f),ShowLat(%f),Dis(%d),Addr(%s),Name(%s),Rename(%s),"
         "Tel(%s),PoiId(%s)"},
        {std::string(R"({"Id":30502,"Data":)") + place + "}",
         "Vela Rcv RouteSearch Ok : Lon(%f),Lat(%f),ShowLon(%f),ShowLat(%f),Dis(%d),Addr(%s),Name(%s),Rename(%s),"
         "Tel(%s),PoiId(%s)"},
        {R"({"Id":30400,"Ret":7})", "Vela Rcv SetDest Failed : ErrCode(%d)"},
        {R"({"Id":30600,"Ret":1})", "Vela Rcv Nema Ok : (%d)"},
    };
    for (const auto &c : cases) {
        log.Clear();
        AProtocolParase(c.text.c_str());
        ASSERT_EQ(log.records.size(), 1u) << c.text;
        EXPECT_EQ(log.records[0].format, c.format) << c.text;
    }
    // A search kind the host made up has no words of its own.
    log.Clear();
    AProtocolSearchResultRcv(4, {}, 2);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].format, "Vela Rcv  Ok : Error(%d)");
}

TEST_F(LogFormats, NullRecordLinesNameTheirWords) {
    AProtocolTBTRcvCbReg(&Quiet<AProtocolTBTNotifyCb>::Fn);
    AProtocolResolutionChangeReqCbReg(&Quiet<AProtocolResolutionChangeRcvCb>::Fn);
    AProtocolTBTNotify(nullptr);
    AProtocolResolutionChangeRcv(0, nullptr);
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].format, "Vela Rcv TBT Failed : Info is Null");
    EXPECT_EQ(log.records[1].format, "Vela Rcv ResolutionChange Failed : Resolution is Null");
}

}  // namespace
