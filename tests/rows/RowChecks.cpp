// Compiled once per CASE by the row_check_* tests: CASE 0 is a row that
// agrees with its functions and must compile; every other case is a row that
// disagrees in one way and must not compile.
#include "common/Catalogue.h"

namespace cat = aprot::catalogue;

#ifndef CASE
#define CASE 0
#endif

#if CASE == 0  // agrees
constexpr auto kRow = cat::MakeRow(30900, cat::Decoder::Dispatcher, "AProtocolHeartBeatRcv", &AProtocolHeartBeatRcv,
                                   "AProtocolHeartBeatRcvCbReg", &AProtocolHeartBeatRcvCbReg,
                                   cat::Registration::Plain, cat::Said{"HearBeat"}, "HeartBeat", "heartBeat");
#elif CASE == 1  // a plain registration called NULL-refusing
constexpr auto kRow = cat::MakeRow(30900, cat::Decoder::Dispatcher, "AProtocolHeartBeatRcv", &AProtocolHeartBeatRcv,
                                   "AProtocolHeartBeatRcvCbReg", &AProtocolHeartBeatRcvCbReg,
                                   cat::Registration::RefusesNull, cat::Said{"HearBeat"}, "HeartBeat", "heartBeat");
#elif CASE == 2  // two value names for a callback of one value
constexpr auto kRow = cat::MakeRow(30900, cat::Decoder::Dispatcher, "AProtocolHeartBeatRcv", &AProtocolHeartBeatRcv,
                                   "AProtocolHeartBeatRcvCbReg", &AProtocolHeartBeatRcvCbReg,
                                   cat::Registration::Plain, cat::Said{"HearBeat"}, "HeartBeat", "heartBeat ret");
#elif CASE == 3  // a map identifier decoded by the dispatcher
constexpr auto kRow = cat::MakeRow(30310, cat::Decoder::Dispatcher, "AProtocolHeartBeatRcv", &AProtocolHeartBeatRcv,
                                   "AProtocolHeartBeatRcvCbReg", &AProtocolHeartBeatRcvCbReg,
                                   cat::Registration::Plain, cat::Said{"HearBeat"}, "HeartBeat", "heartBeat");
#elif CASE == 4  // a registration function that does not exist
constexpr auto kRow = cat::MakeRow(30900, cat::Decoder::Dispatcher, "AProtocolHeartBeatRcv", &AProtocolHeartBeatRcv,
                                   "AProtocolHeartBeatRcvReg", &AProtocolHeartBeatRcvReg, cat::Registration::Plain,
                                   cat::Said{"HearBeat"}, "HeartBeat", "heartBeat");
#endif

static_assert(cat::check::Agrees(kRow));
