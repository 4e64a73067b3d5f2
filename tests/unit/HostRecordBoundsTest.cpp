// A host may call a receive handler itself with a record it filled, and a
// char array of that record may hold no NUL. Every handler that logs such a
// text reads it within its array: the line shows the whole array and not a
// byte behind it. Each record sits in a block of its own size, so that
// AddressSanitizer and valgrind see a read past its end.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Slots.h"
#include "Support.h"

namespace {

// Fills a char array with `c` and no NUL; returns what its log text is.
template <std::size_t N>
std::string Fill(char (&field)[N], char c) {
    std::memset(field, c, N);
    return std::string(N, c);
}

void OnCpp(int, const tagSTCppInfo *) {}
void OnVersion(const tagSTAutoVersion *) {}
void OnPoiInfo(const tagSTGPoiDestInfo *) {}
void OnLastMile(const tagSTGLastMileInfo *) {}
void OnFavorite(int, int, std::vector<tagSTPoiInfo>) {}
void OnSearch(int, std::vector<tagSTPoiInfo>) {}
void OnRouteSearch(int, int, std::vector<tagSTPoiInfo>) {}

// One place with every text full, in a list's block of exactly one place.
std::vector<tagSTPoiInfo> FullPlace(std::vector<std::string> &texts) {
    std::vector<tagSTPoiInfo> list(1);
    tagSTPoiInfo &p = list[0];
    std::memset(&p, 0, sizeof p);
    texts = {"Name(" + Fill(p.szName, 'n') + ")", "Addr(" + Fill(p.szAddr, 'a') + ")",
             "Tel(" + Fill(p.szTel, 't') + ")", "(" + Fill(p.szReName, 'r') + ")",
             "PoiId(" + Fill(p.strPoiId, 'i') + ")"};
    return list;
}

struct Case {
    const char *record;
    // Registers, calls the handler with a full record and returns the texts
    // each line must show.
    std::function<std::vector<std::string>()> run;
};

class HostRecordBounds : public LogTest {
protected:
    void TearDown() override { slots::EmptyPlain(); }
};

TEST_F(HostRecordBounds, TextsWithoutANulAreLoggedWholeAndNoFurther) {
    const Case cases[] = {
        {"tagSTCppInfo",
         [] {
             AProtocolCppInfoRcvCbReg(&OnCpp);
             auto r = std::make_unique<tagSTCppInfo>();
             std::vector<std::string> t = {
                 "szName(" + Fill(r->szName, 'n') + ")",         "szAddr(" + Fill(r->szAddr, 'a') + ")",
                 "szTel(" + Fill(r->szTel, 't') + ")",           "szSpCode(" + Fill(r->szSpCode, 's') + ")",
                 "szProvince(" + Fill(r->szProvince, 'p') + ")", "szCity(" + Fill(r->szCity, 'c') + ")",
                 "szDistrict(" + Fill(r->szDistrict, 'd') + ")"};
             AProtocolCppInfoRcv(0, r.get());
             return t;
         }},
        {"tagSTAutoVersion",
         [] {
             AProtocolAutoVersionRcvReg(&OnVersion);
             auto r = std::make_unique<tagSTAutoVersion>();
             std::vector<std::string> t = {"soft(" + Fill(r->szSoftVer, 's') + ")",
                                           "data(" + Fill(r->szDataVer, 'd') + ")",
                                           "channel(" + Fill(r->szChannel, 'c') + ")"};
             AProtocolAutoVersionRcv(r.get());
             return t;
         }},
        {"tagSTGPoiDestInfo",
         [] {
             AProtocolPoiInfoRcvCbReg(&OnPoiInfo);
             auto r = std::make_unique<tagSTGPoiDestInfo>();
             std::vector<std::string> t = {"Name(" + Fill(r->Name, 'n') + ")", "PoiId(" + Fill(r->PoiId, 'i') + ")",
                                           "Addr(" + Fill(r->Addr, 'a') + ")",
                                           "TypeCode(" + Fill(r->TypeCode, 't') + ")"};
             AProtocolPoiInfoRcv(r.get());
             return t;
         }},
        {"tagSTGLastMileInfo",
         [] {
             AProtocolLastMileInfoRcvCbReg(&OnLastMile);
             auto r = std::make_unique<tagSTGLastMileInfo>();
             std::vector<std::string> t = {"strName(" + Fill(r->strName, 'n') + ")"};
             AProtocolLastMileInfoRcv(r.get());
             return t;
         }},
        {"tagSTPoiInfo (favorites)",
         [] {
             AProtocolFavoriteRcvCbReg(&OnFavorite);
             std::vector<std::string> t;
             AProtocolFavoriteRcv(0, 1, FullPlace(t));
             return t;
         }},
        {"tagSTPoiInfo (search)",
         [] {
             AProtocolSearchResultRcvCbReg(&OnSearch);
             std::vector<std::string> t;
             AProtocolSearchResultRcv(0, FullPlace(t), 0);
             return t;
         }},
        {"tagSTPoiInfo (route search)",
         [] {
             AProtocolRouteSearchResultRcvCbReg(&OnRouteSearch);
             std::vector<std::string> t;
             AProtocolRouteSearchResultRcv(0, 1, FullPlace(t));
             return t;
         }},
    };
    for (const Case &c : cases) {
        log.Clear();
        const std::vector<std::string> texts = c.run();
        ASSERT_EQ(log.records.size(), 1u) << c.record;
        for (const std::string &t : texts)
            EXPECT_NE(log.records[0].text.find(t), std::string::npos)
                << c.record << ": the line lacks " << t.substr(0, t.find('(') + 1) << "...) whole and alone";
    }
}

}  // namespace
