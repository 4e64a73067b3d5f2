// The three search requests: json-c form, member order, escaping, the float
// widening, the NULL record and allocation failure.
#include <cstring>
#include <functional>

#include "Support.h"

namespace {

// N is deduced from the array, so a plain pointer does not compile here and the size always
// matches the field. Zeroing first and copying at most N - 1 bytes leaves a NUL at the end even
// for a text that is too long.
template <std::size_t N>
void Put(char (&field)[N], const char *text) {
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}

// The arguments follow the order of the members in the message, so a call reads like the text it
// should give.
tagSTKeyWordSearchInfo KeyWord(const char *keyWord, float lon, float lat, int cnt, const char *city) {
    tagSTKeyWordSearchInfo r;
    r.f32Lon = lon;
    r.f32Lat = lat;
    r.n32ResultCnt = cnt;
    Put(r.szKeyWord, keyWord);
    Put(r.szSearchCity, city);
    return r;
}

// Here sortType comes before cnt, but the message writes ResultCnt before SortType. The arguments
// 3000, 2, 20 therefore appear as "Range": 3000, "ResultCnt": 20, "SortType": 2.
tagSTAroundSearchInfo Around(const char *poiName, float carLon, float carLat, float centerLon, float centerLat,
                             int range, int sortType, int cnt, const char *city) {
    tagSTAroundSearchInfo r;
    r.f32CarLon = carLon;
    r.f32CarLat = carLat;
    r.f32SearchCenterLon = centerLon;
    r.f32SearchCenterLat = centerLat;
    r.n32Range = range;
    r.n32SortType = sortType;
    r.n32ResultCnt = cnt;
    Put(r.szPoiName, poiName);
    Put(r.szSearchCity, city);
    return r;
}

// reserved can be set freely so that tests can show it leaves no trace in the text.
tagSTRouteSearchInfo Route(int searchType, float lon, float lat, unsigned reserved, int cnt) {
    tagSTRouteSearchInfo r;
    r.n32SearchType = searchType;
    r.f32Lon = lon;
    r.f32Lat = lat;
    r.u32Reserved = reserved;
    r.n32ResultCnt = cnt;
    return r;
}

// build captures a record by reference, so the record must outlive the table. text is the whole
// expected message, compared byte for byte, blanks included.
struct Case {
    const char *what;
    std::function<char *()> build;
    const char *text;
};

TEST(SearchRequests, ExactTextsInMemberOrderWithBlocksOfTheirLengthPlusOne) {
    // Neither coordinate has an exact float. Widened to double and written with six decimals,
    // 116.397f becomes 116.397003 and 39.908f becomes 39.908001. A value such as -0.5f is exact
    // and prints as -0.500000.
    const tagSTKeyWordSearchInfo kw = KeyWord("cafe", 116.397f, 39.908f, 10, "Beijing");
    const tagSTKeyWordSearchInfo kwEmpty = KeyWord("", 0.0f, -0.5f, -3, "");
    // A quote, a backslash, a slash and control bytes; other bytes unchanged.
    const tagSTKeyWordSearchInfo kwEscaped = KeyWord("a\"b\\c/d\x01\t\n\x1f\xe5\x8c\x97", 0.1f, 0.0f, 0, "x/y");
    // Range, sort type and count all differ, so two members that changed places would show in the
    // text.
    const tagSTAroundSearchInfo ar = Around("gas", 116.397f, 39.908f, 121.5f, 31.2304f, 3000, 2, 20, "Shanghai");
    const tagSTAroundSearchInfo arNeg = Around("\"q\"", 0, 0, 0, 0, -1, -2, -3, "\\");
    // The reserved value is far from zero, so it would be noticed if it were written anywhere.
    const tagSTRouteSearchInfo rt = Route(4, 116.397f, 39.908f, 0xdeadbeef, 5);
    const tagSTRouteSearchInfo rtNeg = Route(-7, -0.5f, 0.1f, 0, -1);
    const Case cases[] = {
        {"keyword", [&] { return AProtocolKeyWordSearchReq(&kw); },
         R"({ "Id": 40500, "KeyWord": "cafe", "Lon": 116.397003, "Lat": 39.908001, "ResultCnt": 10, "SearchCity": "Beijing" })"},
        {"keyword, empty texts kept", [&] { return AProtocolKeyWordSearchReq(&kwEmpty); },
         R"({ "Id": 40500, "KeyWord": "", "Lon": 0.000000, "Lat": -0.500000, "ResultCnt": -3, "SearchCity": "" })"},
        {"keyword, escaped", [&] { return AProtocolKeyWordSearchReq(&kwEscaped); },
         "{ \"Id\": 40500, \"KeyWord\": \"a\\\"b\\\\c\\/d\\u0001\\t\\n\\u001f\xe5\x8c\x97\", \"Lon\": 0.100000, "
         "\"Lat\": 0.000000, \"ResultCnt\": 0, \"SearchCity\": \"x\\/y\" }"},
        {"around, count before sort type", [&] { return AProtocolAroundSearchReq(&ar); },
         R"({ "Id": 40501, "PoiName": "gas", "CarLon": 116.397003, "CarLat": 39.908001, "SearchCenterLon": 121.500000, )"
         R"("SearchCenterLat": 31.230400, "Range": 3000, "ResultCnt": 20, "SortType": 2, "SearchCity": "Shanghai" })"},
        {"around, negatives unchanged", [&] { return AProtocolAroundSearchReq(&arNeg); },
         R"({ "Id": 40501, "PoiName": "\"q\"", "CarLon": 0.000000, "CarLat": 0.000000, "SearchCenterLon": 0.000000, )"
         R"("SearchCenterLat": 0.000000, "Range": -1, "ResultCnt": -3, "SortType": -2, "SearchCity": "\\" })"},
        {"route, reserved never sent", [&] { return AProtocolRouteSearchReq(&rt); },
         R"({ "Id": 40502, "SearchType": 4, "Lon": 116.397003, "Lat": 39.908001, "ResultCnt": 5 })"},
        {"route, negatives unchanged", [&] { return AProtocolRouteSearchReq(&rtNeg); },
         R"({ "Id": 40502, "SearchType": -7, "Lon": -0.500000, "Lat": 0.100000, "ResultCnt": -1 })"},
    };
    for (const Case &c : cases) {
        Built b = Build(c.build);
        // A fatal failure leaves the test at once, so the cases after it are not run. The text is
        // not looked at when the builder returned NULL.
        ASSERT_FALSE(b.null) << c.what;
        EXPECT_EQ(b.text, c.text) << c.what;
        // The block size is compared only where the allocation hooks work; elsewhere the text
        // alone decides. The one extra byte is the terminating NUL.
        if (allochook::Available()) {
            EXPECT_EQ(b.block, b.text.size() + 1) << c.what;
        }
    }
}

TEST(SearchRequests, NullRecordGivesNullWithoutAllocating) {
    allochook::Scope scope;
    EXPECT_EQ(AProtocolKeyWordSearchReq(nullptr), nullptr);
    EXPECT_EQ(AProtocolAroundSearchReq(nullptr), nullptr);
    EXPECT_EQ(AProtocolRouteSearchReq(nullptr), nullptr);
    // Read after all three calls, so a block kept by any one of the builders would show here.
    EXPECT_EQ(allochook::Live(), 0);
}

TEST(SearchRequests, ReservedFieldNeverChangesTheText) {
    std::string first;
    // No bit, the lowest bit, the highest bit and all bits. The last two would also print
    // differently as signed and unsigned numbers.
    for (unsigned reserved : {0u, 1u, 0x80000000u, 0xffffffffu}) {
        const tagSTRouteSearchInfo r = Route(1, 2.0f, 3.0f, reserved, 4);
        Built b = Build([&] { return AProtocolRouteSearchReq(&r); });
        ASSERT_FALSE(b.null);
        // The text for 0 becomes the reference, and the other three values are compared with it.
        // The first pass only compares the text with itself.
        if (first.empty()) first = b.text;
        EXPECT_EQ(b.text, first) << reserved;
    }
}

TEST(SearchRequests, EqualRecordsGiveEqualTextsInSeparateBlocks) {
    const tagSTKeyWordSearchInfo r = KeyWord("k", 1, 2, 3, "c");
    char *a = AProtocolKeyWordSearchReq(&r);
    char *b = AProtocolKeyWordSearchReq(&r);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both blocks are still held at this point. If the first were freed before the second call,
    // the allocator could hand out the same address again and the check would mean nothing.
    EXPECT_NE(a, b);
    EXPECT_STREQ(a, b);
    // The caller owns each returned text and releases it with free().
    std::free(a);
    std::free(b);
}

// A text that fills its array without a NUL is sent as the array's bytes and
// never read past it, even for the last field of the record.
TEST(SearchRequests, UnterminatedTextsStopAtTheirArray) {
    // The tail lies right behind the record, whose last text is szSearchCity. A read past that
    // array would pick up '#' bytes and put them into the message.
    struct KeyWordThenBytes {
        tagSTKeyWordSearchInfo r;
        char tail[8];
    } k;
    // Padding between the record and the tail could hide an overrun, because the stray bytes read
    // would not have to be '#'.
    static_assert(offsetof(KeyWordThenBytes, tail) == sizeof(tagSTKeyWordSearchInfo), "no gap behind the record");
    // sizeof without the usual - 1 fills the array to its last byte, so no NUL is left in it.
    std::memset(k.r.szKeyWord, 'k', sizeof k.r.szKeyWord);
    std::memset(k.r.szSearchCity, 'c', sizeof k.r.szSearchCity);
    std::memset(k.tail, '#', sizeof k.tail);
    Built a = Build([&] { return AProtocolKeyWordSearchReq(&k.r); });
    // Only the texts are set in this test, so the zero coordinates and count come from the
    // record's own initial values. Each text must be exactly 190 bytes, the full array.
    EXPECT_EQ(a.text, R"({ "Id": 40500, "KeyWord": ")" + std::string(190, 'k') +
                          R"(", "Lon": 0.000000, "Lat": 0.000000, "ResultCnt": 0, "SearchCity": ")" +
                          std::string(190, 'c') + R"(" })");

    struct AroundThenBytes {
        tagSTAroundSearchInfo r;
        char tail[8];
    } s;
    static_assert(offsetof(AroundThenBytes, tail) == sizeof(tagSTAroundSearchInfo), "no gap behind the record");
    std::memset(s.r.szPoiName, 'p', sizeof s.r.szPoiName);
    std::memset(s.r.szSearchCity, 'c', sizeof s.r.szSearchCity);
    std::memset(s.tail, '#', sizeof s.tail);
    Built b = Build([&] { return AProtocolAroundSearchReq(&s.r); });
    // The closing quote is part of the pattern, so a 191st character would break the match just as
    // a missing one would.
    EXPECT_NE(b.text.find(R"("PoiName": ")" + std::string(190, 'p') + R"(", )"), std::string::npos) << b.text;
    EXPECT_NE(b.text.find(R"("SearchCity": ")" + std::string(190, 'c') + R"(" })"), std::string::npos) << b.text;
    // '#' occurs in neither the fields nor the member names, so it could only come from the tail.
    EXPECT_EQ(b.text.find('#'), std::string::npos);
}

TEST(SearchRequests, AllocationFailureGivesNullAndLeavesNothing) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    const tagSTKeyWordSearchInfo kw = KeyWord("a\"b", 1, 2, 3, "c");
    const tagSTAroundSearchInfo ar = Around("p", 1, 2, 3, 4, 5, 6, 7, "c");
    const tagSTRouteSearchInfo rt = Route(1, 2, 3, 4, 5);
    // The result must be above 0, so a run in which no allocation was made to fail does not count
    // as a pass.
    EXPECT_GT(ExpectNullOnEveryAllocationFailure([&] { return AProtocolKeyWordSearchReq(&kw); }), 0);
    EXPECT_GT(ExpectNullOnEveryAllocationFailure([&] { return AProtocolAroundSearchReq(&ar); }), 0);
    EXPECT_GT(ExpectNullOnEveryAllocationFailure([&] { return AProtocolRouteSearchReq(&rt); }), 0);
    // A keyword whose escaped form (six bytes each) needs a buffer of its own.
    tagSTKeyWordSearchInfo controls{};
    std::memset(controls.szKeyWord, '\x01', sizeof controls.szKeyWord - 1);
    EXPECT_GT(ExpectNullOnEveryAllocationFailure([&] { return AProtocolKeyWordSearchReq(&controls); }), 0);
}

}  // namespace
