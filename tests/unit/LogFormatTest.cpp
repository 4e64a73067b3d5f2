// Every log line reaches VELALogDetail with the format the protocol gives
// it: the handler's words written into the format, or, for the few lines the
// protocol gives as "Vela Rcv %s ..." because a value picks the words, as
// the argument.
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

TEST_F(LogFormats, EveryFailureLineCarriesItsRowsWordsAsTheRowSays) {
    for (const cat::Inbound &row : cat::kInbound) {
        if (row.decoder == cat::Decoder::HostOnly || row.kind == cat::Registration::RefusesNull) continue;
        log.Clear();
        AProtocolParase(MessageOf(row).c_str());
        if (row.said.words == nullptr) {
            EXPECT_TRUE(log.records.empty()) << row.handler << " logs nothing";
            continue;
        }
        ASSERT_EQ(log.records.size(), 1u) << row.handler;
        const std::string &f = log.records[0].format, &text = log.records[0].text;
        const std::string tail = " Failed : Callback Unregister";
        const bool first = text == Words(row.said.words) + tail;
        const bool other = row.said.other && text == Words(row.said.other) + tail;
        EXPECT_TRUE(first || other) << row.handler << ": " << text;
        if (row.said.how == cat::Carried::AsArgument)
            EXPECT_EQ(f, "Vela Rcv %s" + tail) << row.handler << ": the protocol's line takes the words as the argument";
        else
            EXPECT_EQ(f, text) << row.handler << ": the words are in the format";
    }
}

TEST_F(LogFormats, EveryOkLineBeginsWithItsRowsWordsCarriedAsTheRowSays) {
    std::apply([](const auto &...row) { (Install(row.reg), ...); }, cat::kRows);
    for (const cat::Inbound &row : cat::kInbound) {
        if (row.decoder == cat::Decoder::HostOnly || row.said.words == nullptr) continue;
        log.Clear();
        AProtocolParase(MessageOf(row).c_str());
        ASSERT_FALSE(log.records.empty()) << row.handler;
        const bool labelled = row.said.how == cat::Carried::AsArgument;
        for (const aphost::LogRecord &r : log.records) {
            // The satellites' entry lines carry no words.
            if (r.format.rfind("Vela Rcv ", 0) != 0) continue;
            const bool first = r.text.rfind(Words(row.said.words) + " ", 0) == 0;
            const bool other = row.said.other && r.text.rfind(Words(row.said.other) + " ", 0) == 0;
            EXPECT_TRUE(first || other) << row.handler << ": " << r.text;
            EXPECT_EQ(r.format.rfind("Vela Rcv %s ", 0) == 0, labelled) << row.handler << ": " << r.format;
        }
    }
}

// The protocol's formats for the lines whose words a value picks, and for
// some whose text a value picks.
TEST_F(LogFormats, LinesWhoseWordsAValuePicksTakeThemAsTheArgumentTheOthersInTheFormat) {
    std::apply([](const auto &...row) { (Install(row.reg), ...); }, cat::kRows);
    const char *place = R"([{"PoiName":"p","Lon":1,"Lat":2}])";
    const char *placeTail =
        " Ok : Lon(%f),Lat(%f),ShowLon(%f),ShowLat(%f),Dis(%d),Addr(%s),Name(%s),Rename(%s),Tel(%s),PoiId(%s)";
    const struct {
        std::string text;
        std::string format;
        const char *begins;  // the line's text
    } cases[] = {
        // The lines whose words a value picks take them as the argument.
        {R"({"Id":30301,"Zoom":1})", "Vela Rcv %s Ok : Zoom(%d),Ret(%d),Scale(%d)", "Vela Rcv ZoomIn Ok : Zoom(1)"},
        {R"({"Id":30301,"Zoom":0})", "Vela Rcv %s Ok : Zoom(%d),Ret(%d),Scale(%d)", "Vela Rcv ZoomOut Ok : Zoom(0)"},
        {R"({"Id":30701,"ForeGroundReq":1})", "Vela Rcv %s Ok : eStatus(%d)", "Vela Rcv NaviFront Ok : eStatus(1)"},
        {R"({"Id":30701,"ForeGroundReq":0})", "Vela Rcv %s Ok : eStatus(%d)", "Vela Rcv NaviBack Ok : eStatus(0)"},
        {R"({"Id":30500,"Ret":3})", "Vela Rcv %s Ok : Error(%d)", "Vela Rcv KeyWordSearch Ok : Error(3)"},
        {R"({"Id":30501,"Ret":3})", "Vela Rcv %s Ok : Error(%d)", "Vela Rcv ARoundSearch Ok : Error(3)"},
        {std::string(R"({"Id":30501,"Data":)") + place + "}", std::string("Vela Rcv %s") + placeTail,
         "Vela Rcv ARoundSearch Ok : Lon(1."},
        // The others carry their words in the format.
        {std::string(R"({"Id":30502,"Data":)") + place + "}", std::string("Vela Rcv RouteSearch") + placeTail,
         "Vela Rcv RouteSearch Ok : Lon(1."},
        {R"({"Id":30502,"Ret":2})", "Vela Rcv RouteSearch Ok : Error(%d)", "Vela Rcv RouteSearch Ok : Error(2)"},
        {R"({"Id":30400,"Ret":7})", "Vela Rcv SetDest Failed : ErrCode(%d)", "Vela Rcv SetDest Failed : ErrCode(7)"},
        {R"({"Id":30600,"Ret":1})", "Vela Rcv Nema Ok : (%d)", "Vela Rcv Nema Ok : (1)"},
    };
    for (const auto &c : cases) {
        log.Clear();
        AProtocolParase(c.text.c_str());
        ASSERT_EQ(log.records.size(), 1u) << c.text;
        EXPECT_EQ(log.records[0].format, c.format) << c.text;
        EXPECT_EQ(log.records[0].text.rfind(c.begins, 0), 0u) << log.records[0].text;
    }
    // A search kind the host made up has an empty label.
    log.Clear();
    AProtocolSearchResultRcv(4, {}, 2);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].format, "Vela Rcv %s Ok : Error(%d)");
    EXPECT_EQ(log.records[0].text, "Vela Rcv  Ok : Error(4)");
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
