// The host side of the benchmarks: empty callbacks for every inbound kind,
// and every outbound builder beside its floor.
#include <json-c/json.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "AProtocol.h"
#include "Corpus.h"
#include "HostServices.h"
#include "common/Catalogue.h"

namespace bench {

namespace {

// ---- empty callbacks ----------------------------------------------------

// Each call counts, so that the smoke run can tell a delivery from a
// handler that stays silent without its callback.
long g_deliveries = 0;

// Declared without a body, so a callback type that is not a plain function pointer stops the build
// when Fn is named, instead of being registered wrongly.
template <class F>
struct Empty;
// Takes the return type and the parameter list apart from the pointer type, so one template yields
// a callback of exactly the signature a registration asks for.
template <class R, class... A>
struct Empty<R (*)(A...)> {
    // Static, so its address is an ordinary function pointer. The arguments stay unnamed: nothing
    // behind a pointer is read, kept or freed. Registrations that share a callback type share this
    // one function.
    static R Fn(A...) {
        // A plain counter without a lock, never set back to zero. A reader takes the difference
        // around a call, as Check does around AProtocolParase, and that holds as long as callbacks
        // arrive on the thread that reads it.
        ++g_deliveries;
        // For a void callback the statement is dropped at compile time, since R{} could not be
        // returned there. Otherwise the handler gets a value-initialised result: 0 for an int,
        // null for a pointer.
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

// Registers the empty callback of the registration's own callback type.
template <class Ret, class Cb>
void RegisterEmpty(Ret (*reg)(Cb)) {
    // Cb is deduced from the parameter of the registration function, so no cast is needed and a
    // changed callback signature in the library is followed here by itself. What reg returns is
    // ignored.
    reg(&Empty<Cb>::Fn);
}

// ---- template floors: malloc + snprintf of the catalogue's template ------

template <int Id, class... A>
char *Printf(A... values) {
    const aprot::catalogue::Outbound &m = aprot::catalogue::kOut<Id>;
    // The block has the size the catalogue row states, so the floor asks malloc for that much
    // whatever the length of the text. The caller owns it and releases it with std::free; a failed
    // malloc comes back as null.
    char *p = static_cast<char *>(std::malloc(m.block));
    // The row's id fills the first place of the template and the values follow, so
    // Printf<40201>(8, 15) passes the id, 8 and 15. The values must match the template's places in
    // order and type, because varargs convert nothing to fit. That order can differ from the
    // builder's: Build<40002> takes 0 before 62.5f, while its floor passes 62.5 first. The block
    // size bounds the write, terminator included.
    if (p) std::snprintf(p, m.block, m.templ, m.id, values...);
    return p;
}

// ---- json-c floors: the same object built and serialised with json-c ------

class Object {
public:
    // Id goes in first because json-c writes members in the order they were added. The smoke run
    // compares floor and builder with strcmp, so the order of a chain is part of its result.
    explicit Object(int id) : o_(json_object_new_object()) { Int("Id", id); }
    Object &Int(const char *key, int v) {
        // The root takes over the new value's reference, so releasing the root later releases the
        // members too. This holds for Double and Text as well.
        json_object_object_add(o_, key, json_object_new_int(v));
        return *this;
    }
    // json-c's own per-value format gives the six decimals the messages use.
    Object &Double(const char *key, double v) {
        json_object *d = json_object_new_double(v);
        // The format travels as the serializer's user data, which is a plain void pointer, hence
        // the const_cast. The last argument is null because a string literal must not be freed.
        // Without this json-c would write up to 17 significant digits: 116.3562f is stored as
        // 116.356201171875 and would appear in full, where "%.6f" gives 116.356201.
        json_object_set_serializer(d, json_object_double_to_json_string, const_cast<char *>("%.6f"), nullptr);
        json_object_object_add(o_, key, d);
        return *this;
    }
    // json-c copies the text up to its terminator, so v need not outlive the call. Escaping
    // happens later, when Finish serialises the object.
    Object &Text(const char *key, const char *v) {
        json_object_object_add(o_, key, json_object_new_string(v));
        return *this;
    }
    // Ends the chain and is the one place that releases the json-c object, so every chain has to
    // end here, exactly once. No other member may be called afterwards, as o_ then points at a
    // released object.
    char *Finish() {
        // The serialised text belongs to the json-c object and goes away with it, so it is copied
        // before the release below. strdup allocates with malloc, which lets callers free the
        // result like that of a builder or of Printf.
        char *out = strdup(json_object_to_json_string(o_));
        json_object_put(o_);
        return out;
    }

private:
    // The sole reference to the root. The adding methods return the same Object by reference, so a
    // chain never copies this pointer.
    json_object *o_;
};

// ---- the values the builders are measured with ----------------------------

const char kUuid[] = "5f2c9a7e-3b1d-4e8a-9c6f-0d4b7a21e8c3";
// A std::string for the builder of 40009; its floor passes c_str(), since snprintf cannot take a
// class object through its varargs.
const std::string kCarNumber = "HU-C0312-B7";
const char kWifi[] = "HU-C0312-5G";

tagSTUDiskInfo DiskInfo() {
    tagSTUDiskInfo d;
    d.bReady = 1;
    d.n32DiskType = 2;
    // strcpy checks no length, so a replacement text must fit the field together with its
    // terminator. The same goes for the other records filled this way.
    std::strcpy(d.szMountPath, "/media/usb0/Music");
    d.n32TotalSize = 30515;
    d.n32FreeSize = 11873;
    return d;
}
// Filled once at start-up, before main, so the measured calls read a finished record and filling
// it is not part of their cost.
const tagSTUDiskInfo kDisk = DiskInfo();

tagSTGroyAngle Angle() {
    tagSTGroyAngle a;
    a.n32Valid = 1;
    // The angles are already double and go to Printf as they are, unlike the float fields
    // elsewhere, which pass through W.
    a.f64YawAngle = 87.312456;
    a.f64PitchAngle = -1.370000;
    a.f64RollAngle = 0.234362;
    return a;
}
const tagSTGroyAngle kAngle = Angle();

// The lambda is called on the spot, so the record can be filled field by field and still be const.
// The records below are built the same way.
const tagSTGResolution kScreen = [] {
    tagSTGResolution r;
    r.n32Left = 0;
    r.n32Top = 80;
    r.n32Width = 1280;
    r.n32Height = 640;
    return r;
}();

const tagSTKeyWordSearchInfo kKeyWord = [] {
    tagSTKeyWordSearchInfo k;
    k.f32Lon = 116.3562f;
    k.f32Lat = 39.9805f;
    k.n32ResultCnt = 20;
    // Length counts in bytes, not characters: in UTF-8 these five characters take 15 bytes, and 16
    // with the terminator.
    std::strcpy(k.szKeyWord, "国家体育场");
    std::strcpy(k.szSearchCity, "北京市");
    return k;
}();

// The car's position and the search centre differ on purpose of the comparison: if a floor mixed
// up the two pairs, its text would no longer equal the builder's.
const tagSTAroundSearchInfo kAround = [] {
    tagSTAroundSearchInfo a;
    a.f32CarLon = 116.3562f;
    a.f32CarLat = 39.9805f;
    a.f32SearchCenterLon = 116.3966f;
    a.f32SearchCenterLat = 39.9929f;
    a.n32Range = 1000;
    a.n32SortType = 1;
    a.n32ResultCnt = 10;
    std::strcpy(a.szPoiName, "停车场");
    std::strcpy(a.szSearchCity, "北京市");
    return a;
}();

const tagSTRouteSearchInfo kRoute = [] {
    tagSTRouteSearchInfo r;
    r.n32SearchType = 2;
    r.f32Lon = 116.3562f;
    r.f32Lat = 39.9805f;
    r.n32ResultCnt = 10;
    return r;
}();

// Shared by the cases 40400, 40408 and 40412, so a change here moves the figures of all three. The
// floors of the last two leave out MidWay, Addr, TypeCode and CoordType.
const tagSTGPoiDestInfo kDest = [] {
    tagSTGPoiDestInfo d;
    std::strcpy(d.Name, "国家体育场P2停车场");
    d.Lon = 116.3996f;
    d.Lat = 39.9923f;
    // Close to Lon but still distinct after rounding to float: the floor writes 116.399597 for Lon
    // and 116.399803 for this one.
    d.ShowLon = 116.3998f;
    d.ShowLat = 39.9921f;
    d.Policy = 1;
    d.MidWay = false;
    std::strcpy(d.PoiId, "P110105-004317");
    std::strcpy(d.Addr, "北京市朝阳区国家体育场北路");
    d.PoiType = 1;
    std::strcpy(d.TypeCode, "150904");
    d.CoordType = 0;
    return d;
}();

const tagSTGBindAccountReq kBind = [] {
    tagSTGBindAccountReq b;
    b.strSerKey = "c3a1f0e2b7d94a6e";
    b.strCompany = "HU-C0312";
    b.strUsrId = "u_88213407";
    b.strName = "陈一鸣";
    // json-c writes every "/" as "\/" by default, so the four slashes here make the serialised
    // text four bytes longer than the value.
    b.strHeadAddr = "https://img.example.invalid/avatar/88213407.png";
    b.n16Year = 2024;
    b.u8Month = 5;
    b.u8Day = 18;
    b.u8Hour = 14;
    b.u8Minute = 52;
    // Sent as a number of its own, so it appears as 7 and not as 07; the date and time parts are
    // widened to int by Object::Int.
    b.u8Second = 7;
    b.strPhoneNum = "13800138000";
    b.strBindedAccountId = "nav_5620731";
    return b;
}();

const tagSTGUnregAccountReq kUnreg = [] {
    tagSTGUnregAccountReq u;
    u.strSerKey = "c3a1f0e2b7d94a6e";
    u.strCompany = "HU-C0312";
    u.strUsrId = "u_88213407";
    u.strPhoneNum = "13800138000";
    return u;
}();

const tagSTGCarAccountInfo kCarAccount = [] {
    tagSTGCarAccountInfo c;
    c.strSerKey = "c3a1f0e2b7d94a6e";
    c.strCompany = "HU-C0312";
    c.strSourceToken = "tk_9f8e7d6c5b4a39281706";
    c.strAutoAccount = "nav_5620731";
    c.strCarAccount = "car_LFV2A21K7P3000417";
    c.bIsLogin = 1;
    return c;
}();

// Widening a float to double is exact, so this changes no value; it spells out the promotion that
// varargs would apply anyway. The rounding happened earlier: 39.9805f is already 39.980499 to six
// decimals.
double W(float f) { return static_cast<double>(f); }

// The builder of row Id, called through the row: the row holds it as a
// constant, so the call is the same direct call as naming the function.
template <int Id, class... A>
char *Build(A &&...values) {
    // Forwarding hands the arguments on with their value category unchanged. The result is a block
    // the caller releases with std::free, as the drivers do.
    return aprot::catalogue::kOutRowOf<Id>.build(std::forward<A>(values)...);
}

// Row Id's builder beside its floor, named and measured as the row's form says.
template <int Id>
OutboundCase Case(char *(*library)(), char *(*floor)()) {
    // Both sides arrive as lambdas without captures, which convert to plain function pointers;
    // that is why the values they use are constants at namespace scope or literals.
    const aprot::catalogue::Outbound &m = aprot::catalogue::kOut<Id>;
    // The initialisers follow the field order of OutboundCase. The last two have the same type, so
    // swapping them would compile and pass the text comparison, yet report each figure under the
    // other side.
    return OutboundCase{Id, m.builder, m.form == aprot::catalogue::Form::Json, library, floor};
}

}  // namespace

long Deliveries() { return g_deliveries; }

void PrepareHost() {
    // Log calls made during a measurement would otherwise add their own cost to it. main calls
    // PrepareHost before any message is parsed.
    aphost::SetLogSink(nullptr);
    // Unpacks the catalogue's tuple and registers a callback for each row in turn, so a row added
    // there is covered without a change here.
    std::apply([](const auto &...row) { (RegisterEmpty(row.reg), ...); }, aprot::catalogue::kRows);
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Plan makes that call before anything is measured. The order of the entries is the order
// of the printed outbound results: snprintf floors first, json-c floors after them.
const std::vector<OutboundCase> &OutboundCases() {
    // clang-format off
    static const std::vector<OutboundCase> cases{
        Case<40000>([] { return Build<40000>(kUuid); }, [] { return Printf<40000>(kUuid); }),
        Case<40001>([] { return Build<40001>(1); }, [] { return Printf<40001>(1); }),
        Case<40002>([] { return Build<40002>(0, 62.5f, 431.25f, 12873.5f); },
                        [] { return Printf<40002>(W(62.5f), 0, W(431.25f), W(12873.5f)); }),
        Case<40003>([] { return Build<40003>(1); }, [] { return Printf<40003>(0, 1); }),
        Case<40004>([] { return Build<40004>(&kDisk); },
                        [] { return Printf<40004>(int{kDisk.bReady}, kDisk.n32DiskType, kDisk.szMountPath,
                                                  kDisk.n32TotalSize, kDisk.n32FreeSize); }),
        Case<40005>([] { return Build<40005>(1); }, [] { return Printf<40005>(1); }),
        Case<40006>([] { return Build<40006>(1, 3); }, [] { return Printf<40006>(1, 3); }),
        Case<40007>([] { return Build<40007>(1, 2); }, [] { return Printf<40007>(1, 2); }),
        Case<40008>([] { return Build<40008>(1, 4); }, [] { return Printf<40008>(1, 4); }),
        Case<40009>([] { return Build<40009>(kCarNumber); }, [] { return Printf<40009>(kCarNumber.c_str()); }),
        Case<40100>([] { return Build<40100>(1716015127); }, [] { return Printf<40100>(1716015127); }),
        Case<40101>([] { return Build<40101>(); }, [] { return Printf<40101>(); }),
        Case<40104>([] { return Build<40104>(); }, [] { return Printf<40104>(); }),
        Case<40105>([] { return Build<40105>(0); }, [] { return Printf<40105>(0); }),
        Case<40106>([] { return Build<40106>(48.3f, 1716015127); }, [] { return Printf<40106>(W(48.3f), 1716015127); }),
        Case<40107>([] { return Build<40107>(&kAngle); },
                        [] { return Printf<40107>(kAngle.n32Valid, kAngle.f64YawAngle, kAngle.f64PitchAngle, kAngle.f64RollAngle); }),
        Case<40200>([] { return Build<40200>(); }, [] { return Printf<40200>(); }),
        Case<40201>([] { return Build<40201>(8, 15); }, [] { return Printf<40201>(8, 15); }),
        Case<40300>([] { return Build<40300>(1); }, [] { return Printf<40300>(1); }),
        Case<40301>([] { return Build<40301>(1); }, [] { return Printf<40301>(1); }),
        Case<40302>([] { return Build<40302>(2); }, [] { return Printf<40302>(2); }),
        Case<40303>([] { return Build<40303>(1); }, [] { return Printf<40303>(1); }),
        Case<40304>([] { return Build<40304>(1, 0); }, [] { return Printf<40304>(1, 0); }),
        Case<40305>([] { return Build<40305>(1); }, [] { return Printf<40305>(1); }),
        Case<40306>([] { return Build<40306>(3, 1); }, [] { return Printf<40306>(3, 1); }),
        Case<40307>([] { return Build<40307>(1); }, [] { return Printf<40307>(1); }),
        Case<40308>([] { return Build<40308>(1); }, [] { return Printf<40308>(1); }),
        Case<40309>([] { return Build<40309>(); }, [] { return Printf<40309>(); }),
        Case<40401>([] { return Build<40401>(); }, [] { return Printf<40401>(); }),
        Case<40402>([] { return Build<40402>(1); }, [] { return Printf<40402>(1); }),
        Case<40403>([] { return Build<40403>(1); }, [] { return Printf<40403>(1); }),
        Case<40404>([] { return Build<40404>(); }, [] { return Printf<40404>(); }),
        Case<40405>([] { return Build<40405>(); }, [] { return Printf<40405>(); }),
        Case<40410>([] { return Build<40410>(1); }, [] { return Printf<40410>(1); }),
        Case<40411>([] { return Build<40411>(); }, [] { return Printf<40411>(); }),
        Case<40413>([] { return Build<40413>(2); }, [] { return Printf<40413>(2); }),
        Case<40600>([] { return Build<40600>(1); }, [] { return Printf<40600>(1); }),
        Case<40602>([] { return Build<40602>(1); }, [] { return Printf<40602>(1); }),
        Case<40603>([] { return Build<40603>(1); }, [] { return Printf<40603>(1); }),
        Case<40604>([] { return Build<40604>(); }, [] { return Printf<40604>(); }),
        Case<40605>([] { return Build<40605>(); }, [] { return Printf<40605>(); }),
        Case<40700>([] { return Build<40700>(1); }, [] { return Printf<40700>(1); }),
        Case<40701>([] { return Build<40701>(12, 1); }, [] { return Printf<40701>(12, 1); }),
        Case<40702>([] { return Build<40702>(&kScreen); },
                        [] { return Printf<40702>(kScreen.n32Left, kScreen.n32Top, kScreen.n32Width, kScreen.n32Height); }),
        Case<40703>([] { return Build<40703>(1); }, [] { return Printf<40703>(1); }),
        Case<40800>([] { return Build<40800>(1, 3, kWifi); }, [] { return Printf<40800>(1, 3, kWifi); }),
        Case<40802>([] { return Build<40802>(1, 4, 3); }, [] { return Printf<40802>(1, 4, 3); }),
        Case<40900>([] { return Build<40900>(2); }, [] { return Printf<40900>(2); }),
        Case<40902>([] { return Build<40902>(); }, [] { return Printf<40902>(); }),

        Case<40400>([] { return Build<40400>(&kDest); }, [] {
            // IsGuide has no field in the record, so the floor writes a constant 1, and CoordType
            // goes out under the key Dev. The bool MidWay becomes 0 or 1.
            const tagSTGPoiDestInfo &d = kDest;
            return Object(40400).Text("PoiName", d.Name).Double("Lon", W(d.Lon)).Double("Lat", W(d.Lat))
                .Text("PoiId", d.PoiId).Double("ShowLon", W(d.ShowLon)).Double("ShowLat", W(d.ShowLat))
                .Int("MidWay", d.MidWay ? 1 : 0).Int("RoutingPolicy", d.Policy).Int("PoiType", d.PoiType)
                .Text("Addr", d.Addr).Text("TypeCode", d.TypeCode).Int("IsGuide", 1).Int("Dev", d.CoordType)
                .Finish();
        }),
        Case<40408>([] { return Build<40408>(&kDest, 0); }, [] {
            // The builder's second argument, 0 here, has no member in this text, so the floor does
            // not use it.
            const tagSTGPoiDestInfo &d = kDest;
            return Object(40408).Double("Lon", W(d.Lon)).Double("Lat", W(d.Lat)).Double("ShowLon", W(d.ShowLon))
                .Double("ShowLat", W(d.ShowLat)).Int("RoutingPolicy", d.Policy).Int("PoiType", d.PoiType)
                .Text("PoiName", d.Name).Text("PoiId", d.PoiId).Finish();
        }),
        Case<40412>([] { return Build<40412>(&kDest, 5); }, [] {
            // Same members in the same order as for 40408; only the id differs. The 5 passed to
            // the builder does not appear here either.
            const tagSTGPoiDestInfo &d = kDest;
            return Object(40412).Double("Lon", W(d.Lon)).Double("Lat", W(d.Lat)).Double("ShowLon", W(d.ShowLon))
                .Double("ShowLat", W(d.ShowLat)).Int("RoutingPolicy", d.Policy).Int("PoiType", d.PoiType)
                .Text("PoiName", d.Name).Text("PoiId", d.PoiId).Finish();
        }),
        Case<40500>([] { return Build<40500>(&kKeyWord); }, [] {
            const tagSTKeyWordSearchInfo &k = kKeyWord;
            return Object(40500).Text("KeyWord", k.szKeyWord).Double("Lon", W(k.f32Lon)).Double("Lat", W(k.f32Lat))
                .Int("ResultCnt", k.n32ResultCnt).Text("SearchCity", k.szSearchCity).Finish();
        }),
        Case<40501>([] { return Build<40501>(&kAround); }, [] {
            // The chain follows the order of the message, not that of the record: ResultCnt comes
            // before SortType.
            const tagSTAroundSearchInfo &a = kAround;
            return Object(40501).Text("PoiName", a.szPoiName).Double("CarLon", W(a.f32CarLon))
                .Double("CarLat", W(a.f32CarLat)).Double("SearchCenterLon", W(a.f32SearchCenterLon))
                .Double("SearchCenterLat", W(a.f32SearchCenterLat)).Int("Range", a.n32Range)
                .Int("ResultCnt", a.n32ResultCnt).Int("SortType", a.n32SortType).Text("SearchCity", a.szSearchCity)
                .Finish();
        }),
        Case<40502>([] { return Build<40502>(&kRoute); }, [] {
            const tagSTRouteSearchInfo &r = kRoute;
            return Object(40502).Int("SearchType", r.n32SearchType).Double("Lon", W(r.f32Lon)).Double("Lat", W(r.f32Lat))
                .Int("ResultCnt", r.n32ResultCnt).Finish();
        }),
        Case<40704>([] { return Build<40704>(&kBind); }, [] {
            // The strings are passed by c_str(), which Object::Text copies, so this floor pays for
            // one json-c string per text member.
            const tagSTGBindAccountReq &b = kBind;
            return Object(40704).Text("SerKey", b.strSerKey.c_str()).Text("Company", b.strCompany.c_str())
                .Text("UsrId", b.strUsrId.c_str()).Text("Name", b.strName.c_str()).Text("HeadAddr", b.strHeadAddr.c_str())
                .Int("Year", b.n16Year).Int("Month", b.u8Month).Int("Day", b.u8Day).Int("Hour", b.u8Hour)
                .Int("Minute", b.u8Minute).Int("Second", b.u8Second).Text("PhoneNum", b.strPhoneNum.c_str())
                .Text("BindedAccountId", b.strBindedAccountId.c_str()).Finish();
        }),
        Case<40705>([] { return Build<40705>(&kUnreg); }, [] {
            const tagSTGUnregAccountReq &u = kUnreg;
            return Object(40705).Text("SerKey", u.strSerKey.c_str()).Text("Company", u.strCompany.c_str())
                .Text("UsrId", u.strUsrId.c_str()).Text("PhoneNum", u.strPhoneNum.c_str()).Finish();
        }),
        Case<40706>([] { return Build<40706>(&kCarAccount); }, [] {
            const tagSTGCarAccountInfo &c = kCarAccount;
            return Object(40706).Text("SerKey", c.strSerKey.c_str()).Text("Company", c.strCompany.c_str())
                .Text("SourceToken", c.strSourceToken.c_str()).Text("AutoAccount", c.strAutoAccount.c_str())
                .Text("CarAccount", c.strCarAccount.c_str()).Int("IsLogin", c.bIsLogin).Finish();
        }),
    };
    // clang-format on
    return cases;
}

}  // namespace bench
