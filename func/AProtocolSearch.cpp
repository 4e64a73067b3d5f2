// Search requests and results, and the parking-payment button list parser.
#include <cstring>
#include <new>
#include <type_traits>

#include "AProtocol.h"
#include "common/FieldText.h"
#include "common/JsonBuilder.h"
#include "common/Members.h"
#include "common/Receive.h"

using namespace aprot;

char *AProtocolKeyWordSearchReq(const tagSTKeyWordSearchInfo *info) {
    if (info == nullptr) return nullptr;
    const FieldText keyWord(info->szKeyWord);
    const FieldText city(info->szSearchCity);
    return JsonMessage(40500)
        .Text("KeyWord", keyWord.get())
        .Double("Lon", info->f32Lon)
        .Double("Lat", info->f32Lat)
        .Int("ResultCnt", info->n32ResultCnt)
        .Text("SearchCity", city.get())
        .Finish();
}

char *AProtocolAroundSearchReq(const tagSTAroundSearchInfo *info) {
    if (info == nullptr) return nullptr;
    const FieldText poiName(info->szPoiName);
    const FieldText city(info->szSearchCity);
    // The application reads the count before the sort type.
    return JsonMessage(40501)
        .Text("PoiName", poiName.get())
        .Double("CarLon", info->f32CarLon)
        .Double("CarLat", info->f32CarLat)
        .Double("SearchCenterLon", info->f32SearchCenterLon)
        .Double("SearchCenterLat", info->f32SearchCenterLat)
        .Int("Range", info->n32Range)
        .Int("ResultCnt", info->n32ResultCnt)
        .Int("SortType", info->n32SortType)
        .Text("SearchCity", city.get())
        .Finish();
}

char *AProtocolRouteSearchReq(const tagSTRouteSearchInfo *info) {
    if (info == nullptr) return nullptr;
    return JsonMessage(40502)
        .Int("SearchType", info->n32SearchType)
        .Double("Lon", info->f32Lon)
        .Double("Lat", info->f32Lat)
        .Int("ResultCnt", info->n32ResultCnt)
        .Finish();
}

// ---- search results ---------------------------------------------------------

static_assert(std::is_trivially_copyable_v<tagSTPoiInfo> && std::is_trivially_default_constructible_v<tagSTPoiInfo>,
              "a place is copied bytewise");

namespace {

// Makes room, in one block behind what `list` holds, for the elements of the
// array that are objects, and returns how many they are: no reallocation
// while filling, and elements that are skipped cost no room. More than a
// list can hold (a few million places on a 32-bit unit) is out of memory
// like any other.
template <class T>
std::size_t ReserveForObjects(json_object *array, std::vector<T> &list) {
    const std::size_t n = json_object_array_length(array);
    std::size_t objects = 0;
    for (std::size_t i = 0; i < n; ++i)
        objects += json_object_is_type(json_object_array_get_idx(array, i), json_type_object);
    if (objects > list.max_size() - list.size()) throw std::bad_alloc();
    list.reserve(list.size() + objects);
    return objects;
}

Slot<AProtocolSearchResultRcvCb> g_cbPoiSearchResultRcv;
Slot<AProtocolRouteSearchResultRcvCb> g_cbRouteSearchResultRcv;

// The members of one place; "ShowLon", "ShowLat" and the rest are not read.
constexpr Fields<tagSTPoiInfo, 7> kPoi{
    contract::kPlace,
    {PutField<&tagSTPoiInfo::f32Lon>, PutField<&tagSTPoiInfo::f32Lat>, PutField<&tagSTPoiInfo::n32Dis>,
     PutField<&tagSTPoiInfo::szName>, PutField<&tagSTPoiInfo::strPoiId>, PutField<&tagSTPoiInfo::szAddr>,
     PutField<&tagSTPoiInfo::szTel>}};

// A search result's lines, for each search's words: "Error" for a result
// without places, else one line per place.
constexpr char kEmptyTail[] = " Ok : Error(%d)";
constexpr char kPlaceTail[] =
    " Ok : Lon(%f),Lat(%f),ShowLon(%f),ShowLat(%f),Dis(%d),Addr(%s),Name(%s),Rename(%s),Tel(%s),PoiId(%s)";

template <class W>
struct ResultLines {
    static constexpr auto kEmpty = Line<W>(kEmptyTail);
    static constexpr auto kPlace = Line<W>(kPlaceTail);
};

// Logs through `log`, with `label` first where the format takes it.
template <class... A>
void Say(const Log &log, const char *format, const char *label, A... a) {
    if (label != nullptr)
        log(format, label, a...);
    else
        log(format, a...);
}

// The handler's lines, W's formats (with `label` for the labelled ones): the
// empty result's through `empty`, else one per place through `place`.
template <class W>
void LogResult(const Log &empty, const Log &place, const char *label, int ret, const std::vector<tagSTPoiInfo> &list) {
    if (list.empty()) {
        Say(empty, ResultLines<W>::kEmpty.text, label, ret);
        return;
    }
    for (const tagSTPoiInfo &p : list) {
        const PlaceTexts t(p);
        Say(place, ResultLines<W>::kPlace.text, label, static_cast<double>(p.f32Lon), static_cast<double>(p.f32Lat),
            static_cast<double>(p.f32ShowLon), static_cast<double>(p.f32ShowLat), static_cast<int>(p.n32Dis),
            t.addr.get(), t.name.get(), t.reName.get(), t.tel.get(), t.poiId.get());
    }
}

}  // namespace

void ParseSearchResult(json_object *data, std::vector<tagSTPoiInfo> &list) {
    if (!json_object_is_type(data, json_type_array)) return;  // NULL included
    if (ReserveForObjects(data, list) == 0) return;
    const std::size_t n = json_object_array_length(data);
    for (std::size_t i = 0; i < n; ++i) {
        json_object *e = json_object_array_get_idx(data, i);
        if (!json_object_is_type(e, json_type_object)) continue;  // not a place
        tagSTPoiInfo &p = list.emplace_back();                   // all zero
        kPoi.Fill(e, p);
    }
}

void AProtocolSearchResultRcvCbReg(AProtocolSearchResultRcvCb cb) { Register(g_cbPoiSearchResultRcv, cb); }

void AProtocolSearchResultRcv(int ret, std::vector<tagSTPoiInfo> list, int kind) {
    // The protocol gives these lines with the search's label as the argument;
    // a kind of the host's own has an empty one.
    const char *label = kind == 0   ? Label<&AProtocolSearchResultRcv, 0>::kWords
                        : kind == 1 ? Label<&AProtocolSearchResultRcv, 1>::kWords
                                    : "";
    Deliver(g_cbPoiSearchResultRcv.Load(), Rcv::Of(label),
            [&] { LogResult<Labelled>(Log(1), Log(4), label, ret, list); }, ret, list);
}

void AProtocolRouteSearchResultRcvCbReg(AProtocolRouteSearchResultRcvCb cb) { Register(g_cbRouteSearchResultRcv, cb); }

void AProtocolRouteSearchResultRcv(int ret, int searchType, std::vector<tagSTPoiInfo> list) {
    using W = Words<&AProtocolRouteSearchResultRcv>;
    Deliver(g_cbRouteSearchResultRcv.Load(), Rcv::Of<W>(),
            [&] { LogResult<W>(Log(1), Log(4), nullptr, ret, list); }, ret, searchType, list);
}

void ParseTextResult(json_object *array, std::vector<tagSTGBtnTips> &list) {
    // Anything but an array (NULL included) holds no buttons.
    if (!json_object_is_type(array, json_type_array)) return;
    static constexpr Fields<tagSTGBtnTips, 2> kButton{
        contract::kButton, {PutField<&tagSTGBtnTips::eType>, PutField<&tagSTGBtnTips::strContent>}};
    const std::size_t before = list.size();
    try {
        if (ReserveForObjects(array, list) == 0) return;
        const std::size_t count = json_object_array_length(array);
        for (std::size_t i = 0; i < count; ++i) {
            json_object *element = json_object_array_get_idx(array, i);
            // An element that is not an object describes no button.
            if (!json_object_is_type(element, json_type_object)) continue;
            tagSTGBtnTips button;
            Fill(element, button, kButton);
            list.push_back(std::move(button));
        }
    } catch (...) {
        // Out of memory: the list goes back to what the caller had.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(before), list.end());
        throw;
    }
}
