// Compiled once per CASE by the row_check_* tests: CASE 0 is a pair of rows
// that agree with their functions and must compile; every other case is a
// row that disagrees in one way and must not compile.
#include "common/Catalogue.h"

namespace cat = aprot::catalogue;

#ifndef CASE
#define CASE 0
#endif

#if CASE == 0  // agree
constexpr auto kRow = cat::MakeRow(30900, cat::Decoder::Dispatcher, APROTOCOL_FN(AProtocolHeartBeatRcv),
                                   APROTOCOL_FN(AProtocolHeartBeatRcvCbReg), cat::Registration::Plain,
                                   cat::Said{"HearBeat"}, "HeartBeat", "heartBeat");
constexpr auto kOutRow = cat::MakeOut(40800, APROTOCOL_FN(AProtocolWifiStatusNotify), "connectStatus strength name?",
                                      cat::Form::Template, 128, "{\"Id\":%d}");
#elif CASE == 1  // a plain registration called NULL-refusing
constexpr auto kRow = cat::MakeRow(30900, cat::Decoder::Dispatcher, APROTOCOL_FN(AProtocolHeartBeatRcv),
                                   APROTOCOL_FN(AProtocolHeartBeatRcvCbReg), cat::Registration::RefusesNull,
                                   cat::Said{"HearBeat"}, "HeartBeat", "heartBeat");
#elif CASE == 2  // two value names for a callback of one value
constexpr auto kRow = cat::MakeRow(30900, cat::Decoder::Dispatcher, APROTOCOL_FN(AProtocolHeartBeatRcv),
                                   APROTOCOL_FN(AProtocolHeartBeatRcvCbReg), cat::Registration::Plain,
                                   cat::Said{"HearBeat"}, "HeartBeat", "heartBeat ret");
#elif CASE == 3  // a map identifier decoded by the dispatcher
constexpr auto kRow = cat::MakeRow(30310, cat::Decoder::Dispatcher, APROTOCOL_FN(AProtocolHeartBeatRcv),
                                   APROTOCOL_FN(AProtocolHeartBeatRcvCbReg), cat::Registration::Plain,
                                   cat::Said{"HearBeat"}, "HeartBeat", "heartBeat");
#elif CASE == 4  // a registration function that does not exist
constexpr auto kRow = cat::MakeRow(30900, cat::Decoder::Dispatcher, APROTOCOL_FN(AProtocolHeartBeatRcv),
                                   APROTOCOL_FN(AProtocolHeartBeatRcvReg), cat::Registration::Plain,
                                   cat::Said{"HearBeat"}, "HeartBeat", "heartBeat");
#elif CASE == 5  // two argument names for a builder of three arguments
constexpr auto kOutRow = cat::MakeOut(40800, APROTOCOL_FN(AProtocolWifiStatusNotify), "connectStatus strength",
                                      cat::Form::Template, 128, "{\"Id\":%d}");
#elif CASE == 6  // an int argument that may be left out
constexpr auto kOutRow = cat::MakeOut(40800, APROTOCOL_FN(AProtocolWifiStatusNotify), "connectStatus strength? name?",
                                      cat::Form::Template, 128, "{\"Id\":%d}");
#elif CASE == 7  // an argument that may be left out before one that may not
constexpr auto kOutRow = cat::MakeOut(40408, APROTOCOL_FN(AProtocolPoiImportReq), "info? selector",
                                      cat::Form::Json, 0, nullptr);
#endif

#if CASE <= 4
static_assert(cat::check::Agrees(kRow));
#endif
#if CASE == 0 || CASE >= 5
static_assert(cat::check::AgreesOut(kOutRow));
#endif
