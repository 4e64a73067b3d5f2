/*
 * AProtocol.h - the head unit's side of the navigation link.
 *
 * The head unit and the navigation application exchange single JSON object
 * texts whose integer member "Id" names the message. This library builds the
 * outbound texts (identifiers 40000-40999) and decodes the inbound ones
 * (30000-30999 and 31002) into values and records handed to callbacks that the
 * host registered. It moves no bytes: the host carries the texts.
 *
 * Ownership and lifetimes
 *  - Every builder returns a heap block from malloc() holding one
 *    NUL-terminated message text, or NULL. The caller owns it and releases it
 *    with free(). The library never keeps or reuses a message text.
 *  - Template builders fill a block of the message's fixed size (64, 128, 256
 *    or 512 bytes) with the text followed by zeros. When a text would not fit
 *    its block (a long or heavily escaped text, a double of extreme magnitude)
 *    the block is enlarged to the text's length plus one instead, so that no
 *    message is ever cut or refused for its length: the text is always whole,
 *    always NUL-terminated, and never written past its block.
 *  - json-c builders return a block of exactly the text's length plus one.
 *  - A builder returns NULL when memory runs out (nothing stays allocated), and
 *    where its own checks say so (a NULL record, a UUID over 64 characters...).
 *  - Everything a callback receives (records, texts, strings, lists, the
 *    account image) belongs to the library and lives only until the callback
 *    returns; a callback copies what it keeps.
 *
 * Threads: the library starts no threads and takes no locks. A handler, its
 * callback and the debug hook run on the thread that called AProtocolParase.
 * A registration may be made on any thread, also while a message of its kind
 * is being handled on another: the handler reads its slot once and calls
 * either the callback registered before or the one registered after, never a
 * torn pointer, and it calls nothing once it has read an empty slot. Nothing
 * else is ordered: a callback just replaced may still be called by a handler
 * that read it before, so a host that frees what an old callback uses waits
 * for the handlers running at the time to return. The debug hook is the same.
 *
 * Host services: the host process must export three functions under these
 * plain, C-linkage names; they are bound when the library is loaded. Their
 * results are never used, so the host may declare them returning what its
 * own headers say; this header does not declare them. A host without
 * declarations of its own includes AProtocolHostServices.h.
 *   VELALogDetail(int level, const char *file, int line, const char *format, ...)
 *       the log sink: one printf-style line (%d, %s, %f) per call, with its
 *       own literal format (a host may tell lines apart by the format)
 *   G_base64Decode(const char *text, int size, unsigned char **data, unsigned int *length)
 *       decodes into a buffer it allocates; *data NULL or free()-able
 *   ZtStrlcpy(char *dst, const char *src, unsigned int size)
 *       bounded copy: at most size-1 bytes, always NUL-terminated
 *
 * Records that hold std::string or std::vector members cross the boundary:
 * the host must be built against this header with the same C++ standard
 * library as the library.
 */
#ifndef APROTOCOL_H
#define APROTOCOL_H

#include <cstdint>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define APROTOCOL_API __attribute__((visibility("default")))
#else
#define APROTOCOL_API
#endif

/* ========================================================================
 * Frame: host services, generic builder, inbound entry point
 * ======================================================================== */

extern "C" {

/* Dispatches one NUL-terminated inbound text: parses it, routes it by "Id" to
 * its decoder and receive handler, then shows the very same pointer to the
 * debug hook (if one is registered and the text had an "Id"). Returns 1 on
 * every path. */
APROTOCOL_API int AProtocolParase(const char *text);

typedef void (*AProtocolDebugCb)(const char *text);
/* Stores the debug hook; NULL disables it. */
APROTOCOL_API void AProtocolDebugCbReg(AProtocolDebugCb cb);

} /* extern "C" */

/* The message holding nothing but its identifier, {"Id":<id>}, in a 64-byte
 * block; any int is printed unchanged. C++ linkage on purpose: the host
 * resolves its mangled name. */
APROTOCOL_API char *AProtocolSingleQuery(int id);

/* ========================================================================
 * Vehicle and system state, requests from the application, positioning
 * ======================================================================== */

/* ---- Vehicle and system state reports (head unit -> application) -------
 *
 * Every builder returns a malloc'ed message text that the caller frees, or
 * NULL when memory runs out or a check below fails. Integers and floats are
 * written whatever their value; floats and doubles with six decimals; texts
 * quoted and JSON-escaped. A text (or a double of extreme magnitude) that
 * does not fit the message's block gets a block of its own length plus one:
 * the message is never cut and never written past its block.
 *
 * Choices where the protocol leaves one:
 *  - A NULL UUID, U-disk record or gyro record gives NULL, silently.
 *  - szMountPath is read up to its first NUL but never past its 256 bytes:
 *    a path that fills the array without a NUL is sent as those 256 bytes.
 *  - "CarNumber" is written quoted and escaped like every other text value,
 *    so a car number is always one JSON string and can never add members to
 *    the message. A car number over 63 bytes, or with a NUL byte inside (it
 *    could not be sent whole), gives NULL without a log or an allocation.
 */

/* The U-disk state; the caller's record, only read. */
struct tagSTUDiskInfo {
    uint8_t bReady = 0;         /* "Ready", written as an integer */
    int32_t n32DiskType = 0;    /* "DiskType" */
    char szMountPath[256] = {}; /* "MountPath", NUL-terminated */
    int32_t n32TotalSize = 0;   /* "TotalSize" */
    int32_t n32FreeSize = 0;    /* "FreeSize" */
};

/* The gyro attitude; the caller's record, only read. */
struct tagSTGroyAngle {
    int32_t n32Valid = 0;       /* "Valid" */
    double f64YawAngle = 0;     /* "YawAngle" */
    double f64PitchAngle = 0;   /* "PitchAngle" */
    double f64RollAngle = 0;    /* "RollAngle" */
};

extern "C" {
/* 40000 {"Id":40000,"UUID":"<uuid>"}, 128 bytes. Over 64 characters: NULL and
 * the level-8 line "Vela Snd UUID Failed : Length Beyond 64"; out of memory:
 * NULL and "Vela Snd UUID Failed : Memory Malloc". */
APROTOCOL_API char *AProtocolUUIDNotify(const char *uuid);
/* 40001 "IllumiStatus", 128 bytes. */
APROTOCOL_API char *AProtocolIllumiStatusNotify(int illumiStatus);
/* 40002, 256 bytes. Note the order: the alert comes first here, while the text
 * reads "Percent","Alert","DTG","CrusingDis". */
APROTOCOL_API char *AProtocolOilStatusNotify(int alert, float percent, float dtg, float crusingDis);
/* 40003 "FunctionId" (always 0), "Status"; 64 bytes. */
APROTOCOL_API char *AProtocolCarStatNotify(int status);
/* 40004 "Ready","DiskType","MountPath","TotalSize","FreeSize"; 512 bytes. */
APROTOCOL_API char *AProtocolUDiskInfoNotify(const tagSTUDiskInfo *info);
/* 40009 {"Id":40009,"CarNumber":"<car number>"}, 64 bytes (see above). */
APROTOCOL_API char *AProtocolCarNumberNotify(const std::string &carNumber);
/* 40100 "SysTime", 64 bytes. */
APROTOCOL_API char *AProtocolSysTimeNotify(int sysTime);
/* 40105 "Lang", 512 bytes. */
APROTOCOL_API char *AProtocolLanguageChange(int lang);
/* 40106 "Speed","TimeStamp"; 256 bytes. */
APROTOCOL_API char *AProtocolSpeedNotify(float speed, int timeStamp);
/* 40107 "Valid","YawAngle","PitchAngle","RollAngle"; 256 bytes. */
APROTOCOL_API char *AProtocolGroyAngleNotify(const tagSTGroyAngle *angle);
/* 40701 "KeyId","State"; 128 bytes. */
APROTOCOL_API char *AProtocolHardKeyPub(int keyId, int state);
/* 40800 "WifiConnectStatus","WifiStrength","Name"; 128 bytes. A NULL name
 * leaves "Name" out; an empty name sends "Name":"". */
APROTOCOL_API char *AProtocolWifiStatusNotify(int connectStatus, int strength, const char *name);
/* 40802 "CellularNetConnectStatus","CellularNetType","CellularNetStrength";
 * 128 bytes. */
APROTOCOL_API char *AProtocolCellularNetStatusNotify(int connectStatus, int netType, int strength);

/* Bare queries: {"Id":<id>} in a 64-byte block. */
APROTOCOL_API char *AProtocolFactoryResetReq(void);   /* 40101 */
APROTOCOL_API char *AProtocolNaviRunStatusReq(void);  /* 40902 */
} /* extern "C" */

/* ---- Requests from the navigation application --------------------------
 *
 * The application asks for facts only the head unit has; the host answers
 * with AProtocolUUIDNotify, AProtocolSysTimeNotify, AProtocolUDiskInfoNotify.
 * Registrations store the pointer as given (NULL unregisters) and callbacks'
 * results are ignored.
 */

/* The application's version (31002). Each field holds at most 63 bytes and a
 * NUL; szDataVer ends at its first newline, the other two are kept whole. */
struct tagSTAutoVersion {
    char szSoftVer[64] = {};
    char szDataVer[64] = {};
    char szChannel[64] = {};
};

extern "C" {
/* 30000: no arguments, no log line, with or without a callback. */
typedef void (*AProtocolUUIDReqResponseCb)(void);
APROTOCOL_API void AProtocolUUIDReqCbReg(AProtocolUUIDReqResponseCb cb);
APROTOCOL_API void AProtocolUUIDReqResponse(void);

/* No inbound message leads here: the host calls it when a U-disk request
 * reaches it by other means. Like the UUID request it takes no arguments and
 * calls its callback with none. Returns 0 after calling the callback, 2 when
 * none is registered; logs nothing. */
typedef void (*AProtocolUDiskInfoReqResponseCb)(void);
APROTOCOL_API void AProtocolUDiskInfoReqCbReg(AProtocolUDiskInfoReqResponseCb cb);
APROTOCOL_API int AProtocolUDiskInfoReqResponse(void);

/* 30101: the application asks for the system time. */
typedef void (*AProtocolSysTimeRcvResponseCb)(void);
APROTOCOL_API void AProtocolSysTimeReqResponseCbReg(AProtocolSysTimeRcvResponseCb cb);
APROTOCOL_API void AProtocolSysTimeRcvResponse(void);

/* 30702: open the network settings; the flag is 1 for a non-zero
 * "WifiOpenReq", 0 for zero. Without the key nothing is called. */
typedef void (*AProtocolNetworkSetResponseCb)(int open);
APROTOCOL_API void AProtocolNetworkSetResponseCbReg(AProtocolNetworkSetResponseCb cb);
APROTOCOL_API void AProtocolNetworkSetResponse(int open);

/* 31002: the record lives until the callback returns. Called with NULL (only
 * the host can), the handler writes the level-8 line
 * "Vela Rcv AutoVersion Failed : Info is Null" and calls no callback. */
typedef void (*AProtocolAutoVersionRcvCb)(const tagSTAutoVersion *version);
APROTOCOL_API void AProtocolAutoVersionRcvReg(AProtocolAutoVersionRcvCb cb);
APROTOCOL_API void AProtocolAutoVersionRcv(const tagSTAutoVersion *version);
} /* extern "C" */

/* ---- Positioning data ---------------------------------------------------
 *
 * Requests go out as templates; the data comes back as 30100 and 30600-30606.
 * Records and the NMEA text passed to a callback belong to the library and
 * live only until the callback returns. The handlers accept NULL records and
 * texts (the host may call them directly). "Ret" is -1 when a message lacks
 * it; a non-zero "Ret" reaches the callback with NULL instead of data.
 */

/* GPS time (30100); the JSON integers keep their low 16 or 8 bits. */
struct tagSTGpsTime {
    int16_t n16Year = 0;
    uint8_t u8Month = 0;
    uint8_t u8Day = 0;
    uint8_t u8Hour = 0;
    uint8_t u8Minute = 0;
    uint8_t u8Second = 0;
};

/* One satellite of a 30603 report. */
struct tagSTSatlliteData {
    int32_t n32Type = 0;    /* "Type" */
    int32_t n32Number = 0;  /* "Number" */
    int32_t n32CNo = 0;     /* "CNo" */
};

/* The satellite report (30603). stData holds the first n32Total elements of
 * "Data" (at most 24, the rest ignored); entries from n32Total on are zero.
 * A "Data" that is missing or not an array counts as an empty list; an
 * element that is not an object still takes its place and counts in n32Total,
 * with a zero entry, so entry i always stands for element i. The two counts
 * are the application's figures as sent. */
struct tagSTSatlliteInfo {
    int32_t n32Cnt38db = 0;  /* "38dbCnt" */
    int32_t n32Cnt40db = 0;  /* "40dbCnt" */
    int32_t n32Total = 0;
    tagSTSatlliteData stData[24] = {};
};

/* The dead-reckoning sensors (30604). The install triple stands yaw, pitch,
 * roll: the reverse of the other two. */
struct tagSTDrInfo {
    double f64GroyRoll = 0;
    double f64GroyPitch = 0;
    double f64GroyYaw = 0;
    float f32AcceRoll = 0;
    float f32AccePitch = 0;
    float f32AcceYaw = 0;
    double f64InstallYaw = 0;
    double f64InstallPitch = 0;
    double f64InstallRoll = 0;
};

extern "C" {
/* Requests. "Open" carries the caller's integer unchanged; 64-byte blocks. */
APROTOCOL_API char *AProtocolNmeaReq(int open);          /* 40600 -> 30600 */
APROTOCOL_API char *AProtocolSatlliteInfoReq(int open);  /* 40602 -> 30603 */
APROTOCOL_API char *AProtocolDrInfoReq(int open);        /* 40603 -> 30604 */
/* Bare queries: {"Id":<id>} in a 64-byte block. */
APROTOCOL_API char *AProtocolGpsTimeReq(void);        /* 40104 -> 30100 */
APROTOCOL_API char *AProtocolGpsValidTimeReq(void);   /* 40604 -> 30605 */
APROTOCOL_API char *AProtocolSpeedReq(void);          /* 40605 -> 30606 */

/* 30100: valid is 1 for a non-zero "GpsValid", 0 otherwise or without it. */
typedef void (*AProtocolGPSTimeRcvCb)(int valid, const tagSTGpsTime *time);
APROTOCOL_API void AProtocolGPSTimeRcvCbReg(AProtocolGPSTimeRcvCb cb);
APROTOCOL_API void AProtocolGPSTimeRcv(int valid, const tagSTGpsTime *time);

/* 30600: the text of "NmeaData" when "Ret" is 0 (NULL when absent); with any
 * other "Ret" the text is dropped and NULL passed. */
typedef void (*AProtocolNemaRcvCb)(int ret, const char *nmea);
APROTOCOL_API void AProtocolNemaRcvReg(AProtocolNemaRcvCb cb);
APROTOCOL_API void AProtocolNemaRcv(int ret, const char *nmea);

/* 30603: the record when "Ret" is 0, NULL otherwise. */
typedef void (*AProtocolSatlliteInfoRcvCb)(int ret, const tagSTSatlliteInfo *info);
APROTOCOL_API void AProtocolSatlliteInfoRcvReg(AProtocolSatlliteInfoRcvCb cb);
APROTOCOL_API void AProtocolSatlliteInfoRcv(int ret, const tagSTSatlliteInfo *info);

/* 30604: the record when "Ret" is 0, NULL otherwise. */
typedef void (*AProtocolDrInfoRcvCb)(int ret, const tagSTDrInfo *info);
APROTOCOL_API void AProtocolDrInfoRcvReg(AProtocolDrInfoRcvCb cb);
APROTOCOL_API void AProtocolDrInfoRcv(int ret, const tagSTDrInfo *info);

/* 30605: "Time", 0 when absent. */
typedef void (*AProtocolGpsValidTimeRcvCb)(int time);
APROTOCOL_API void AProtocolGPsValidTimeRcvReg(AProtocolGpsValidTimeRcvCb cb);
APROTOCOL_API void AProtocolGpsValidTimeRcv(int time);

/* 30606: "Speed" narrowed to float, 0 when absent. */
typedef void (*AProtocolSpeedRcvCb)(float speed);
APROTOCOL_API void AProtocolSpeedRcvReg(AProtocolSpeedRcvCb cb);
APROTOCOL_API void AProtocolSpeedRcv(float speed);
} /* extern "C" */


/* ========================================================================
 * Navigation lifecycle and display, sound and volume, accounts
 * ======================================================================== */

/* ---- Navigation lifecycle and display area ------------------------------ */

/* The display area the application draws in. The host fills it for 40702
 * (keys "Left", "Top", "Width", "Height"); the library fills it from 30703
 * (keys "left", "top", "width", "height", matched exactly, so a capitalised
 * inbound key is not read). Starts at four zeros. */
struct tagSTGResolution {
    int32_t n32Left = 0;
    int32_t n32Top = 0;
    int32_t n32Width = 0;
    int32_t n32Height = 0;
};

/* A navigation operation type, carried as an int. The library gives no
 * meaning to any value and passes every int through unchanged; the only
 * enumerator names the value that 30904 carries when "OpeType" is absent. */
enum ENaviOpeType_ : int {
    E_NAVI_OPE_TYPE_UNKNOWN = -1
};

typedef void (*AProtocolHeartBeatRcvCb)(int heartBeat);
typedef void (*AProtocolNaviForeGroundStatusRcvCb)(int status, int ret);
typedef void (*AProtocolNaviForeGroundResponseCb)(int request);
/* The record is the library's and lives until the callback returns. */
typedef int (*AProtocolResolutionChangeRcvCb)(int ret, tagSTGResolution *resolution);
typedef int (*AProtocolNaviOperateNotifyRcvCb)(ENaviOpeType_ type, int ret);

extern "C" {
/* Template builders; each returns a malloc'd text the caller frees, or NULL
 * when memory runs out. Ints are written in decimal unchanged. */
APROTOCOL_API char *AProtocolNaviForeBackSwithReq(int foreBack);  /* 40700, 64-byte block */
/* 40702, 64-byte block. NULL for a NULL record. Four screen coordinates of up
 * to four digits fit the block; larger values (up to four full-range ints)
 * get a block of the text's length plus one, so the text is never cut. */
APROTOCOL_API char *AProtocolResolutionChangeReq(const tagSTGResolution *resolution);
APROTOCOL_API char *AProtocolRetroNotify(int retro);              /* 40703, 64-byte block */
APROTOCOL_API char *AProtocolNaviOperateNotify(int type);         /* 40900, 128-byte block */

/* 30900. Logs "Vela Rcv HearBeat Ok : (<n>)" (level 1) and calls the callback,
 * or logs the level-8 failure line. */
APROTOCOL_API void AProtocolHeartBeatRcv(int heartBeat);
APROTOCOL_API void AProtocolHeartBeatRcvCbReg(AProtocolHeartBeatRcvCb cb);

/* 30700. Returns 1 with or without a callback. */
APROTOCOL_API int AProtocolNaviForeGroundStatusRcv(int status, int ret);
/* Refuses NULL with 2 (the previous callback stays); 0 otherwise. */
APROTOCOL_API int AProtocolNaviForeGroundStatusRcvCbReg(AProtocolNaviForeGroundStatusRcvCb cb);

/* 30701. The request is named NaviFront when not 0 and NaviBack when 0, in
 * the Ok and in the failure line; the value reaches the callback unchanged.
 * Returns 1 with or without a callback. */
APROTOCOL_API int AProtocolNaviForeGroundResponse(int request);
/* Refuses NULL with 2 (the previous callback stays); 0 otherwise. */
APROTOCOL_API int AProtocolNaviForeGroundResponseCbReg(AProtocolNaviForeGroundResponseCb cb);

/* 30703. Returns the callback's result, or 0 without a callback. A NULL
 * record (only possible in a direct call) is refused while a callback is
 * registered: the callback is not called, the level-8 line "Vela Rcv
 * ResolutionChange Failed : Resolution is Null" is written and 0 is
 * returned. */
APROTOCOL_API int AProtocolResolutionChangeRcv(int ret, tagSTGResolution *resolution);
APROTOCOL_API void AProtocolResolutionChangeReqCbReg(AProtocolResolutionChangeRcvCb cb);

APROTOCOL_API void AProtocolNaviOperateNotifyRcvCbReg(AProtocolNaviOperateNotifyRcvCb cb);
} /* extern "C" */

/* 30904. Writes no log line at all; returns the callback's result, or -1
 * without a callback. C++ linkage on purpose: the host resolves its mangled
 * name. */
APROTOCOL_API int AProtocolNaviOperateNotifyRcv(ENaviOpeType_ type, int ret);

/* ---- Sound and volume ----------------------------------------------------- */

/* The prompt text belongs to the parsed message and is valid only until the
 * callback returns; a host that speaks it later copies it. It is NULL only
 * when the host itself calls the handler with NULL. */
typedef void (*AProtocolNaviTextRcvResponseCb)(const char *text);
typedef void (*AProtocolMuteStateRcvCb)(int muteState);
typedef void (*AProtocolNaviQuerySysVolumCb)(void);
typedef void (*AProtocolNaviVolumRcvCb)(int curLevel, int totalLevel);

extern "C" {
APROTOCOL_API char *AProtocolMuteStateReq(void);      /* 40200 */
/* 40201, 64-byte block; both ints in decimal unchanged. */
APROTOCOL_API char *AProtocolVolumValueNotify(int curLevel, int totalLevel);

/* 30201: only sent on when "SoundText" is present; a value that is not a
 * string arrives as its JSON text (the number 5 as "5"). A NULL text is
 * logged as "Text is Null" and passed on unchanged. */
APROTOCOL_API void AProtocolNaviTextRcvResponse(const char *text);
APROTOCOL_API void AProtocolNaviTextRcvCbReg(AProtocolNaviTextRcvResponseCb cb);
/* 30202: "MuteState", -1 when absent. */
APROTOCOL_API void AProtocolMuteStateRcv(int muteState);
APROTOCOL_API void AProtocolMuteStateRcvCbReg(AProtocolMuteStateRcvCb cb);
/* 30203. */
APROTOCOL_API void AProtocolNaviQuerySysVolum(void);
APROTOCOL_API void AProtocolNaviQuerySysVolumCbReg(AProtocolNaviQuerySysVolumCb cb);
/* 30204: "CurLevel" and "TotalLevel", each 0 when absent. */
APROTOCOL_API void AProtocolNaviVolumRcv(int curLevel, int totalLevel);
APROTOCOL_API void AProtocolNaviVolumRcvCbReg(AProtocolNaviVolumRcvCb cb);
} /* extern "C" */

/* ---- Account binding ------------------------------------------------------ */

/* Input records of the three account builders, filled by the host and only
 * read. Texts are std::string, so no text can be missing; each is read once
 * as a NUL-terminated text (c_str()), so bytes after an embedded NUL are not
 * sent. Numbers start at 0, texts empty. */
struct tagSTGBindAccountReq {        /* 40704 */
    std::string strSerKey;           /* "SerKey" */
    std::string strCompany;          /* "Company" */
    std::string strUsrId;            /* "UsrId" */
    std::string strName;             /* "Name" */
    std::string strHeadAddr;         /* "HeadAddr" */
    int16_t n16Year = 0;             /* "Year", signed */
    uint8_t u8Month = 0;             /* "Month" ... "Second": the byte's value, 0-255 */
    uint8_t u8Day = 0;
    uint8_t u8Hour = 0;
    uint8_t u8Minute = 0;
    uint8_t u8Second = 0;
    std::string strPhoneNum;         /* "PhoneNum" */
    std::string strBindedAccountId;  /* "BindedAccountId" */
};

struct tagSTGUnregAccountReq {       /* 40705 */
    std::string strSerKey;           /* "SerKey" */
    std::string strCompany;          /* "Company" */
    std::string strUsrId;            /* "UsrId" */
    std::string strPhoneNum;         /* "PhoneNum" */
};

struct tagSTGCarAccountInfo {        /* 40706 */
    std::string strSerKey;           /* "SerKey" */
    std::string strCompany;          /* "Company" */
    std::string strSourceToken;      /* "SourceToken" */
    std::string strAutoAccount;      /* "AutoAccount" */
    std::string strCarAccount;       /* "CarAccount" */
    uint8_t bIsLogin = 0;            /* "IsLogin", sent as the byte's value, 0-255 */
};

/* The account information of 30706, filled by the library. pImageData is the
 * decoded "Image" (NULL when the message has none or it cannot be decoded)
 * and un32ImageSize the decoder's byte count. The record, its strings and the
 * image buffer are the library's and live until the callback returns: the
 * library frees the image buffer afterwards (also when no callback is
 * registered) and sets the pointer to NULL, so the callback copies what it
 * keeps and neither frees nor replaces pImageData. The record's destructor
 * does not free the image. */
struct tagSTGVelaAccountInfo {
    unsigned char *pImageData = nullptr;
    uint32_t un32ImageSize = 0;
    std::string strName;             /* "Name" */
    std::string strAutoAccount;      /* "AutoAccount" */
    bool bBindSuccess = false;       /* "BindSuccess", true when not 0 */
    int eTrigger = -1;               /* "Trigger" */
};

typedef void (*AProtocolNaviQueryAccountRcvCb)(void);
typedef void (*AProtocolUnregRcvCb)(int ret);
typedef void (*AProtocolAccountInfoRcvCb)(tagSTGVelaAccountInfo *info);
/* The strings are the library's and live until the callback returns. */
typedef void (*AProtocolLogoutRcvCb)(int status, const std::string &account);
typedef void (*AProtocolUnBindRcvCb)(const std::string &carAccount, const std::string &autoAccount);
typedef void (*AProtocolRegisterRcvCb)(void);

extern "C" {
/* json-c builders: a block of exactly the text's length plus one, which the
 * caller frees; NULL for a NULL record or when memory runs out. */
APROTOCOL_API char *AProtocolBindAccountReq(const tagSTGBindAccountReq *req);       /* 40704 */
APROTOCOL_API char *AProtocolUnregVelaAccountReq(const tagSTGUnregAccountReq *req); /* 40705 */
APROTOCOL_API char *AProtocolCarAccoutNotify(const tagSTGCarAccountInfo *info);     /* 40706 */

/* The account handlers return 1 with or without a callback. */
APROTOCOL_API int AProtocolNaviQueryAccountRcv(void);                               /* 30704 */
APROTOCOL_API void AProtocolNaviQueryAccountCbReg(AProtocolNaviQueryAccountRcvCb cb);
/* 30705: 1 when "Ret" is present and not 0, otherwise 0. */
APROTOCOL_API int AProtocolUnregRcv(int ret);
APROTOCOL_API void AProtocolUnregRcvCbReg(AProtocolUnregRcvCb cb);
/* 30706. A NULL record (only possible in a direct call) is refused while a
 * callback is registered: the callback is not called and the level-8 line
 * "Vela Rcv AccountInfo Failed : Info is Null" is written. A message whose
 * texts cannot be copied for lack of memory is dropped (30706 to 30708). */
APROTOCOL_API int AProtocolAccountInfoRcv(tagSTGVelaAccountInfo *info);
APROTOCOL_API void AProtocolRcvAccountInfoCbReg(AProtocolAccountInfoRcvCb cb);
/* 30707: "Ret" (0 when absent) and "Account" (empty when absent). */
APROTOCOL_API int AProtocolLogoutRcv(int status, const std::string &account);
APROTOCOL_API void AProtocolLogoutRcvCbReg(AProtocolLogoutRcvCb cb);
/* 30708: the car account ("CarAccount") first, the application's
 * ("AutoAccount") second; empty when absent. */
APROTOCOL_API int AProtocolUnBindRcv(const std::string &carAccount, const std::string &autoAccount);
APROTOCOL_API void AProtocolUnBindRcvCbReg(AProtocolUnBindRcvCb cb);
APROTOCOL_API int AProtocolRegisterRcv(void);                                       /* 30709 */
APROTOCOL_API void AProtocolRegisterRcvCbReg(AProtocolRegisterRcvCb cb);
} /* extern "C" */


/* ========================================================================
 * Search, map view control, favorites
 * ======================================================================== */

/* ---- Search requests (head unit -> application) -------------------------
 *
 * The three searches go out in the json-c form: "Id" first, then the members
 * in the order noted at each builder, floats widened exactly to double and
 * printed with six decimals (the float nearest 116.397 prints 116.397003),
 * texts as JSON strings (quote, backslash and slash escaped, control bytes as
 * \b \n \r \t or \u00xx). The records are the caller's and only read; the
 * builder keeps nothing of them. NULL record: NULL, nothing else happens. Out
 * of memory: NULL, nothing left allocated.
 *
 * Choices where the protocol leaves one:
 *  - szSearchCity holds 190 bytes, like the other texts.
 *  - Every text is read up to its first NUL but never past its array: a text
 *    that fills its array without a NUL is sent as the array's bytes.
 *  - u32Reserved has no meaning and is never sent.
 */

struct tagSTKeyWordSearchInfo {
    float f32Lon = 0;             /* "Lon" */
    float f32Lat = 0;             /* "Lat" */
    int32_t n32ResultCnt = 0;     /* "ResultCnt" */
    char szKeyWord[190] = {};     /* "KeyWord" */
    char szSearchCity[190] = {};  /* "SearchCity" */
};

struct tagSTAroundSearchInfo {
    float f32CarLon = 0;            /* "CarLon" */
    float f32CarLat = 0;            /* "CarLat" */
    float f32SearchCenterLon = 0;   /* "SearchCenterLon" */
    float f32SearchCenterLat = 0;   /* "SearchCenterLat" */
    int32_t n32Range = 0;           /* "Range" */
    int32_t n32SortType = 0;        /* "SortType" */
    int32_t n32ResultCnt = 0;       /* "ResultCnt" */
    char szPoiName[190] = {};       /* "PoiName" */
    char szSearchCity[190] = {};    /* "SearchCity" */
};

struct tagSTRouteSearchInfo {
    int32_t n32SearchType = 0;  /* "SearchType" */
    float f32Lon = 0;           /* "Lon" */
    float f32Lat = 0;           /* "Lat" */
    uint32_t u32Reserved = 0;   /* never sent */
    int32_t n32ResultCnt = 0;   /* "ResultCnt" */
};

/* ---- Places: search results and favorites --------------------------------
 *
 * One place. A plain record without constructors, copied bytewise; a parsed
 * record starts all zero. The show coordinates, szReserved and szReName are
 * never filled by the library. Every text holds at most 189 bytes and a NUL
 * (longer texts are cut on a byte, whatever the encoding).
 */
struct tagSTPoiInfo {
    float f32Lon;          /* "Lon" */
    float f32Lat;          /* "Lat" */
    float f32ShowLon;      /* display longitude, not carried */
    float f32ShowLat;      /* display latitude, not carried */
    char szReserved[4];    /* always empty */
    char szName[190];      /* "PoiName" */
    char szAddr[190];      /* "PoiAddr" */
    char szTel[190];       /* "PoiTel" */
    char szReName[190];    /* alias name, not carried */
    char strPoiId[190];    /* "PoiId" (a char array despite its prefix) */
    int32_t n32Dis;        /* "Distance", an integer (12.9 gives 12) */
};

struct json_object;

extern "C" {
/* 40500: "Id","KeyWord","Lon","Lat","ResultCnt","SearchCity". */
APROTOCOL_API char *AProtocolKeyWordSearchReq(const tagSTKeyWordSearchInfo *info);
/* 40501: "Id","PoiName","CarLon","CarLat","SearchCenterLon","SearchCenterLat",
 * "Range","ResultCnt","SortType","SearchCity" (the count before the sort
 * type, as the application reads them). */
APROTOCOL_API char *AProtocolAroundSearchReq(const tagSTAroundSearchInfo *info);
/* 40502: "Id","SearchType","Lon","Lat","ResultCnt". */
APROTOCOL_API char *AProtocolRouteSearchReq(const tagSTRouteSearchInfo *info);

/* Appends one record per place of `data`, the json-c value of a message's
 * "Data", in array order, to `list`. Each record starts all zero and takes
 * "Lon", "Lat" (doubles narrowed to float), "Distance" (json-c's integer),
 * "PoiName", "PoiId", "PoiAddr", "PoiTel" (the member's text, a non-string's
 * JSON text); absent or JSON-null members keep the zero. Other members are
 * ignored.
 * Choices where the protocol leaves one:
 *  - NULL, or a value that is not an array (an object, a number, a string),
 *    adds nothing: it is never read as an array.
 *  - An element that is not an object (JSON null, a number, a string, an
 *    array) is not a place and is skipped; an empty object is a place and
 *    yields a record of zeros.
 * Out of memory, or more places than a list can hold: std::bad_alloc, with
 * `list` as it was before the call. */
APROTOCOL_API void ParseSearchResult(json_object *data, std::vector<tagSTPoiInfo> &list);

/* 30500 (kind 0, keyword) and 30501 (kind 1, around): "Ret" (0 when absent)
 * and the places of "Data". Lists go by value: the handler's list is its
 * own (a message's list is made right in the handler's parameter, not copied
 * from another), and the callback gets a copy of it, destroyed when the
 * callback returns. If memory runs out while the list is made or copied, the
 * message is dropped whole (no callback, nothing left allocated). Logs, by
 * the label "KeyWordSearch" (kind 0), "ARoundSearch" (kind 1) or "" (any
 * other kind): with no callback the level-8 failure line; with one, a
 * level-4 line per place or, for an empty list, the level-1 line
 * "Vela Rcv <label> Ok : Error(<ret>)". The callback is called also for an
 * empty list and a non-zero result. */
typedef void (*AProtocolSearchResultRcvCb)(int ret, std::vector<tagSTPoiInfo> list);
APROTOCOL_API void AProtocolSearchResultRcvCbReg(AProtocolSearchResultRcvCb cb);
APROTOCOL_API void AProtocolSearchResultRcv(int ret, std::vector<tagSTPoiInfo> list, int kind);

/* 30502: "Ret" (0), "SearchType" (99 when absent) and the places of "Data";
 * the lines as above with "RouteSearch"; the search type is not logged. */
typedef void (*AProtocolRouteSearchResultRcvCb)(int ret, int searchType, std::vector<tagSTPoiInfo> list);
APROTOCOL_API void AProtocolRouteSearchResultRcvCbReg(AProtocolRouteSearchResultRcvCb cb);
APROTOCOL_API void AProtocolRouteSearchResultRcv(int ret, int searchType, std::vector<tagSTPoiInfo> list);
} /* extern "C" */

/* ---- Map view control -----------------------------------------------------
 *
 * Builders: templates with int arguments printed unchanged. Handlers: a
 * record, string or list given to a callback belongs to the library and
 * lives until the callback returns. Flags arrive as bools (a non-zero member
 * gives true). Zoom, go-to-map and on/off registrations refuse NULL (result
 * 2, the previous callback stays; 0 otherwise); the others store what they
 * are given, NULL unregistering.
 */

/* The CPP information (30300). The coordinates are integers despite their
 * prefix ("Lon" 116.39 gives 116); szSpCode is never filled. */
struct tagSTCppInfo {
    int32_t f32Lon = 0;         /* "Lon" */
    int32_t f32Lat = 0;         /* "Lat" */
    char szName[190] = {};      /* "PoiName" */
    char szAddr[190] = {};      /* "Addr" */
    char szTel[190] = {};       /* "Tel" */
    char szSpCode[64] = {};     /* always empty */
    char szProvince[190] = {};  /* "Province" */
    char szCity[190] = {};      /* "City" */
    char szDistrict[190] = {};  /* "District" */
};

extern "C" {
APROTOCOL_API char *AProtocolGetCppReq(int show);                         /* 40300 "Show", 64 bytes */
APROTOCOL_API char *AProtocolZoomMapReq(int zoomIn);                      /* 40301 "ZoomIn", 128 bytes */
APROTOCOL_API char *AProtocolMapViewChangeReq(int mapView);               /* 40302 "MapView", 64 bytes */
APROTOCOL_API char *AProtocolOverViewSwitchReq(int overView);             /* 40303 "OverView", 64 bytes */
APROTOCOL_API char *AProtocolOnOffReq(int functionId, int status);        /* 40306 "FunctionId","Status", 128 bytes */
APROTOCOL_API char *AProtocolGotoMapReq(int functionId);                  /* 40307 "FunctionId", 64 bytes */
APROTOCOL_API char *AProtocolExScreenShowModeNotify(int screenMode);      /* 40005 "ScreenMode", 64 bytes */
APROTOCOL_API char *AProtocolExScreenScaleSetNotify(int type, int scale); /* 40006 "Type","Scale", 64 bytes */
APROTOCOL_API char *AProtocolExScreenViewModeSetNotify(int type, int viewMode); /* 40007 "Type","ViewMode", 64 bytes */
APROTOCOL_API char *AProtocolExScreenCarPosSetNotify(int type, int carPos);     /* 40008 "Type","CarPos", 64 bytes */
APROTOCOL_API char *AProtocolCurCityNameReq(void);    /* 40309 */

/* 30300: "Ret" (0) and the record. Returns 1, or 0 without a callback. The
 * Ok line shows every field by name, in record order. A NULL record (only
 * the host can pass one) gets the level-8 line
 * "Vela Rcv CppInfo Failed : Info is Null", no callback, and 0. */
typedef void (*AProtocolCppInfoRcvCb)(int ret, const tagSTCppInfo *info);
APROTOCOL_API void AProtocolCppInfoRcvCbReg(AProtocolCppInfoRcvCb cb);
APROTOCOL_API int AProtocolCppInfoRcv(int ret, const tagSTCppInfo *info);

/* 30301: "Zoom", "Ret", "Scale" as flags (false when absent). Lines labelled
 * "ZoomIn" or "ZoomOut" by the zoom flag. Returns 1. */
typedef void (*AProtocolZoomMapResponseCb)(bool zoom, bool ret, bool scale);
APROTOCOL_API int AProtocolZoomMapRcvCbReg(AProtocolZoomMapResponseCb cb);
APROTOCOL_API int AProtocolZoomMapResponse(bool zoom, bool ret, bool scale);

/* 30303: "Ret" (0). Returns the callback's result, -1 without a callback. */
typedef int (*AProtocolOverViewSwitchRcvCb)(int ret);
APROTOCOL_API void AProtocolOverViewSwitchRcvCbReg(AProtocolOverViewSwitchRcvCb cb);
APROTOCOL_API int AProtocolOverViewSwitchRcv(int ret);

/* 30305: "FunctionId" (-1), then "Ret" as a flag (false). Returns 1. */
typedef void (*AProtocolGoToMapRcvCb)(int functionId, bool result);
APROTOCOL_API int AProtocolGoToMapRcvCbReg(AProtocolGoToMapRcvCb cb);
APROTOCOL_API int AProtocolGoToMapRcv(int functionId, bool result);

/* 30306: "FunctionId" (-1), "Ret" (5). Returns 1. */
typedef void (*AProtocolFuncOnOffResponseCb)(int functionId, int ret);
APROTOCOL_API int AProtocolOnOffRcvCbReg(AProtocolFuncOnOffResponseCb cb);
APROTOCOL_API int AProtocolFuncOnOffResponse(int functionId, int ret);

/* 30308: "ScaleStatus" (-1). Returns 0. */
typedef void (*AProtocolMapScaleStatusRcvCb)(int scale);
APROTOCOL_API void AProtocolMapScaleStatusRcvCbReg(AProtocolMapScaleStatusRcvCb cb);
APROTOCOL_API int AProtocolMapScaleStatusRcv(int scale);

/* 30309: "CurCityName" (empty when absent or JSON null; a non-string gives
 * its JSON text), passed by reference to the parser's string, which lives
 * until the callback returns. Returns 0. */
typedef void (*AProtocolCurCityNameRcvCb)(const std::string &name);
APROTOCOL_API void AProtocolCurCityNameRcvCbReg(AProtocolCurCityNameRcvCb cb);
APROTOCOL_API int AProtocolCurCityNameRcv(const std::string &name);
} /* extern "C" */

/* ---- Favorites --------------------------------------------------------------
 *
 * The favorite type is passed through unchanged ("FunctionId" in the request
 * and the answer, "FavoriteType" in the add and cancel messages).
 */

extern "C" {
APROTOCOL_API char *AProtocolFavoriteReq(int favType);                        /* 40308, 64 bytes */
/* 40304 {"Id":40304,"FavoriteType":<t>, "ForceRepalace":<f>}, 128 bytes: the
 * blank before "ForceRepalace" is part of the message. */
APROTOCOL_API char *AProtocolAddFavorite(int favType, int forceReplace);
APROTOCOL_API char *AProtocolCancleAddFarvorite(int favType);                 /* 40305, 128 bytes */

/* 30307: "Ret" (0), "FunctionId" (-1) and the places of "Data", read like a
 * search result. A non-zero result logs "Navi Have No Favarite Data" instead
 * of the places but the list is still delivered. Lists go by value as for
 * the search results: the handler's list is its own, the callback gets a
 * copy. Returns 0 in every case. */
typedef void (*AProtocolFavoriteRcvCb)(int ret, int favType, std::vector<tagSTPoiInfo> list);
APROTOCOL_API void AProtocolFavoriteRcvCbReg(AProtocolFavoriteRcvCb cb);
APROTOCOL_API int AProtocolFavoriteRcv(int ret, int favType, std::vector<tagSTPoiInfo> list);

/* The add result: no inbound message leads here, the host calls it when it
 * learns the result. Returns 0 in every case. */
typedef void (*AProtocolAddFavoriteRcvCb)(int result);
APROTOCOL_API void AProtocolAddFavoriteCbReg(AProtocolAddFavoriteRcvCb cb);
APROTOCOL_API int AProtocolAddFavoriteRcv(int result);
} /* extern "C" */


/* ========================================================================
 * Route guidance: destinations, guidance information, parking payment
 * ======================================================================== */

/* ---- Destinations and routes ----------------------------------------------
 *
 * Builders return a malloc'ed message text that the caller frees, or NULL
 * for a NULL record or when memory runs out (nothing is left allocated and
 * nothing is logged). The records are the caller's and only read.
 *
 * Choices where the protocol leaves one:
 *  - Every text of tagSTGPoiDestInfo is read up to its first NUL but never
 *    past its array: a text that fills its array without a NUL is sent (and
 *    logged) as the array's bytes.
 *  - A handler that gets a NULL record (only possible in a direct call by the
 *    host) does not call its callback: with a callback registered it writes
 *    the level-8 line "Vela Rcv <words> Failed : Info is Null" and returns 0;
 *    without one it writes the usual "Callback Unregister" line.
 *  - When memory runs out while the guide parser copies a message's texts
 *    (30409, 30412) the message is dropped with the level-8 line
 *    "Vela Rcv <words> Failed : Memory Malloc"; no exception leaves
 *    AProtocolParase.
 */

/* A destination or point of interest: filled by the host for 40400 and
 * 40408/40412, by the library from 30406. IsEncrypt and ShowIsEncrypt are
 * neither sent nor read; 30406 never sets MidWay, TypeCode or CoordType. */
struct tagSTGPoiDestInfo {
    char Name[190] = {};         /* "PoiName" */
    float Lon = 0;               /* "Lon" */
    float Lat = 0;               /* "Lat" */
    bool IsEncrypt = false;
    float ShowLon = 0;           /* "ShowLon" */
    float ShowLat = 0;           /* "ShowLat" */
    bool ShowIsEncrypt = false;
    int32_t Policy = -1;         /* "RoutingPolicy" */
    bool MidWay = false;         /* "MidWay", sent as 0 or 1 (40400 only) */
    char PoiId[190] = {};        /* "PoiId" */
    char Addr[190] = {};         /* "Addr" out, "PoiAddr" in */
    int32_t PoiType = 99;        /* "PoiType" */
    char TypeCode[16] = {};      /* "TypeCode" (40400 only) */
    int32_t CoordType = 0;       /* "Dev" (40400 only) */
};

/* The record a callback receives is the library's and lives until the
 * callback returns. Callbacks' results are ignored. */
typedef void (*AProtocolDestSetResultResponseCb)(int code);
typedef void (*AProtocolGoHomeRcvCb)(int ret);
typedef void (*AProtocolGoOfficeRcvCb)(int ret);
typedef void (*AProtocolPoiInfoRcvCb)(const tagSTGPoiDestInfo *info);
typedef void (*AProtocolHomeCompanySettingRcvCb)(int setting);
typedef void (*AProtocolPoiLabelRcvCb)(int label);
typedef void (*AProtocolRoutePreferSeRcvCb)(int ret, int err);

extern "C" {
/* 40400, json-c form: "Id","PoiName","Lon","Lat","PoiId","ShowLon","ShowLat",
 * "MidWay","RoutingPolicy","PoiType","Addr","TypeCode","IsGuide" (always 1),
 * "Dev" (CoordType); every member always present, empty texts as "". */
APROTOCOL_API char *AProtocolDestSetReq(const tagSTGPoiDestInfo *info);
/* 40412 for a non-zero selector, 40408 for 0; json-c form: "Id","Lon","Lat",
 * "ShowLon","ShowLat","RoutingPolicy","PoiType", then "PoiName" and "PoiId"
 * only when not empty. */
APROTOCOL_API char *AProtocolPoiImportReq(const tagSTGPoiDestInfo *info, int selector);
/* Templates; the argument is printed unchanged. */
APROTOCOL_API char *AProtocolGoHomeReq(int isGuide);               /* 40402 "IsGuide", 128 bytes */
APROTOCOL_API char *AProtocolGoOfficeReq(int isGuide);             /* 40403 "IsGuide", 128 bytes */
APROTOCOL_API char *AProtocolRepalceMidWayPoints(int replace);     /* 40410 "ReplaceMidPoint", 128 bytes */
APROTOCOL_API char *AProtocolRoutePreferSet(int prefer);           /* 40413 "Prefer", 64 bytes */
/* Bare queries: {"Id":<id>} in a 64-byte block. */
APROTOCOL_API char *AProtocolCancelGuideReq(void);          /* 40401 */
APROTOCOL_API char *AProtocolHomeCompanySettingReq(void);   /* 40405 */

/* Registrations store the pointer as given; NULL empties the slot. */
APROTOCOL_API void AProtocolDestSetRcvCbReg(AProtocolDestSetResultResponseCb cb);
APROTOCOL_API void AProtocolGoHomeRcvCbReg(AProtocolGoHomeRcvCb cb);
APROTOCOL_API void AProtocolGoOfficeRcvCbReg(AProtocolGoOfficeRcvCb cb);
APROTOCOL_API void AProtocolPoiInfoRcvCbReg(AProtocolPoiInfoRcvCb cb);
APROTOCOL_API void AProtocolHomeCompanySettingRcvCbReg(AProtocolHomeCompanySettingRcvCb cb);
APROTOCOL_API void AProtocolPoiLabelRcvCbReg(AProtocolPoiLabelRcvCb cb);
APROTOCOL_API void AProtocolRoutePreferSetRcvCbReg(AProtocolRoutePreferSeRcvCb cb);

/* 30400 "Ret" (dropped without it). The code is compared as unsigned: 1
 * logs "Vela Rcv SetDest Ok : (1)" (level 1), 0 logs nothing, anything else
 * (every negative code too) logs "Vela Rcv SetDest Failed : ErrCode(<code>)"
 * (level 8, printed signed); the callback gets the code in all three cases.
 * Always returns 0. */
APROTOCOL_API int AProtocolDestSetResultResponse(uint32_t code);
/* 30402 / 30403 "Ret" (dropped without it). Return 1 with or without a
 * callback. */
APROTOCOL_API int AProtocolGoHomeRcv(int ret);
APROTOCOL_API int AProtocolGoOfficeRcv(int ret);
/* The following return 1 when delivered, 0 otherwise. */
APROTOCOL_API int AProtocolPoiInfoRcv(const tagSTGPoiDestInfo *info);       /* 30406 */
APROTOCOL_API int AProtocolHomeCompanySettingRcv(int setting);              /* 30411 "Setting", -1 */
APROTOCOL_API int AProtocolPoiLabelRcv(int label);                          /* 30413 "PoiLabel", -1 */
APROTOCOL_API int AProtocolRoutePreferSeRcv(int ret, int err);              /* 30414 "Ret" 0, "Err" 0 */
} /* extern "C" */

/* ---- Guidance information ---------------------------------------------------
 *
 * The library interprets none of the values (units, turn, camera and road
 * codes belong to the two applications) and passes them through.
 */

/* Turn-by-turn guidance (30409), and the remaining distance and time (30404:
 * only u32TotalRemainDis "RemainDis" and u32TotalArrivalTime "RemainTime",
 * the rest at its defaults). Unsigned fields keep the 32-bit pattern of the
 * received int (-5 arrives as 4294967291). The reserved fields are always 0. */
struct tagSTGuideInfo {
    uint32_t uType = 0;                  /* "Type" */
    std::string szCurRoadName;           /* "CurRoadName" */
    std::string szNextRoadName;          /* "NextRoadName" */
    uint32_t u32SapaDistance = 0;        /* "u32SapaDistance" */
    uint32_t u32SapaType = 1;            /* "u32SapaType" */
    uint32_t u32CameraDstance = 0;       /* "u32CameraDstance" */
    uint32_t u32CameraType = 0;          /* "u32CameraType" */
    uint32_t u32CameraSpeed = 0;         /* "u32CameraSpeed" */
    uint32_t u32CameraIndex = 0;         /* "u32CameraIndex" */
    uint32_t u32TurnId = 0;              /* "TurnId" */
    uint32_t u32TotalRemainDis = 0;      /* "u32TotalRemainDis" */
    uint32_t u32TotalArrivalTime = 0;    /* "u32TotalArrivalTime" */
    uint32_t u32SegmentRemainDis = 0;    /* "NextDis" */
    uint32_t u32SegmentArrivalTime = 0;  /* "u32SegmentArrivalTime" */
    uint32_t u32CarDirection = 0;        /* "u32CarDirection" */
    uint32_t u32LimitedSpeed = 0;        /* "u32LimitedSpeed" */
    uint32_t u32SegmentNum = 0;          /* "u32SegmentNum" */
    uint32_t u32CurPointNum = 0;         /* "u32CurPointNum" */
    uint32_t u32Roung_About_Num = 0;     /* "RoundaboutId" */
    uint32_t u32TotalAllDis = 0;         /* "u32TotalAllDis" */
    uint32_t u32TotalAllTime = 0;        /* "u32TotalAllTime" */
    uint32_t u32CarSpeed = 0;            /* "u32CarSpeed" */
    uint32_t u32TrafficLightNum = 0;     /* "u32TrafficLightNum" */
    uint32_t u32SapaNum = 0;             /* "u32SapaNum" */
    std::string szSapaName;              /* "srSapaName" */
    uint32_t u32CurRoadType = 0;         /* "u32CurRoadType" */
    bool bArriveStatus = false;          /* "bArriveStatus", true when not 0 */
    uint32_t u32Reserved1 = 0;
    uint32_t u32Reserved2 = 0;
};

/* Last-mile information (30410). strName holds at most 189 bytes and a NUL
 * (a longer "DestName" is cut on a byte); IsEncrypt is never read and stays
 * false. */
struct tagSTGLastMileInfo {
    char strName[190] = {};  /* "DestName" */
    float Lon = 0;           /* "Lon" */
    float Lat = 0;           /* "Lat" */
    bool IsEncrypt = false;
};

/* The navigation status (30408 "NaviInfoMessage"), carried as an int: every
 * int that arrives is passed through unchanged, whether or not it has a name
 * here. The only enumerator names the value of a message without the key. */
enum ENaviStatus_ : int {
    E_NAVI_STATUS_UNKNOWN = -1
};

typedef void (*AProtocolTBTNotifyCb)(const tagSTGuideInfo *info);
/* flag: 1 when "Ret" is not 0, else 0. */
typedef void (*AProtocolGuidRemainResultCb)(int flag, const tagSTGuideInfo *info);
/* second: "NaviInfo", 0 when absent. */
typedef void (*AProtocolNaviStatRcvCb)(ENaviStatus_ status, int second);
typedef void (*AProtocolLastMileInfoRcvCb)(const tagSTGLastMileInfo *info);

extern "C" {
APROTOCOL_API char *AProtocolGuideRemainReq(void);          /* 40404 -> 30404 */

APROTOCOL_API void AProtocolTBTRcvCbReg(AProtocolTBTNotifyCb cb);
APROTOCOL_API void AProtocolGuidRemainRcvCbReg(AProtocolGuidRemainResultCb cb);
APROTOCOL_API void AProtocolNaviStatRcvCbReg(AProtocolNaviStatRcvCb cb);
APROTOCOL_API void AProtocolLastMileInfoRcvCbReg(AProtocolLastMileInfoRcvCb cb);

/* 30409. The Ok line (all 27 values) is written at level 2. Returns 1 when
 * delivered, 0 otherwise. */
APROTOCOL_API int AProtocolTBTNotify(const tagSTGuideInfo *info);
/* 30404; dropped silently without "Ret". Returns 1 when delivered, 0
 * otherwise. */
APROTOCOL_API int AProtocolGuidRemainResult(int flag, const tagSTGuideInfo *info);
/* 30410. Returns 1 when delivered, 0 otherwise. */
APROTOCOL_API int AProtocolLastMileInfoRcv(const tagSTGLastMileInfo *info);
} /* extern "C" */

/* 30408: "NaviInfoMessage" (-1 when absent) and "NaviInfo" (0). Always
 * returns 0. C++ linkage on purpose: the host resolves its mangled name. */
APROTOCOL_API int AProtocolNaviStatRcv(ENaviStatus_ status, int second);

/* ---- Parking payment --------------------------------------------------------
 *
 * The library interprets neither the scene, the button types nor the fees
 * and times; it passes them through.
 */

/* One button of a parking-payment notice. */
struct tagSTGBtnTips {
    int32_t eType = -1;          /* "BtnType" */
    std::string strContent;      /* "Text" */
};

/* A parking-payment notice (30412). Year keeps the low 16 bits of the
 * received int (signed: 70000 gives 4464), the other date and time fields
 * the low 8 bits (300 gives 44); un32StayTime the 32-bit pattern. */
struct tagSTGPackPayInfo {
    int32_t eParkMode = -1;                 /* "Scene" */
    std::string strParkName;                /* "ParkName" */
    std::string strTitle;                   /* "Title" */
    std::string strContent;                 /* "Content" */
    std::vector<tagSTGBtnTips> vecBtnTips;  /* "Button" */
    bool bIsPayByNoPasswd = true;           /* "PayStatus", true when not 0 */
    float f32TotalFee = 0;                  /* "TotalFee" */
    float f32UnPayFee = 0;                  /* "UnPayFee" */
    int16_t Year = 0;                       /* "Year" */
    uint8_t Mon = 0;                        /* "Month" */
    uint8_t Day = 0;                        /* "Day" */
    uint8_t Hour = 0;                       /* "Hour" */
    uint8_t Minute = 0;                     /* "Minute" */
    uint8_t Second = 0;                     /* "Second" */
    uint32_t un32StayTime = 0;              /* "StayTime" */
};

struct json_object;

typedef void (*AProtocolParkPayInfoRcvCb)(const tagSTGPackPayInfo *info);

extern "C" {
APROTOCOL_API char *AProtocolCancelPayByNoPasswdReq(void);  /* 40411 */

APROTOCOL_API void AProtocolParkPayInfoRcvCbReg(AProtocolParkPayInfoRcvCb cb);
/* 30412. With a callback: the level-1 Ok line, then one level-1 line per
 * button in list order, "Vela Rcv ParkPayInfo Button[<i>] : eType(<type>),
 * strContent(<text>)" (no blank after the comma), then the callback; returns
 * 1. Without one: the level-8 line only; returns 0. */
APROTOCOL_API int AProtocolParkPayInfoRcv(const tagSTGPackPayInfo *info);

/* Appends one button per element of `array` ("Button" of 30412), in array
 * order, to `list`, which is not cleared first. Each button starts as
 * {-1, ""} and takes "BtnType" (json-c's integer) and "Text" (the member's
 * text, a non-string's JSON text); absent or JSON-null members keep the
 * default.
 * Choices where the protocol leaves one:
 *  - NULL, or a value that is not an array, adds nothing: it is never read as
 *    an array.
 *  - An element that is not an object (JSON null, a number, a string, an
 *    array) describes no button and is skipped; an empty object is a button
 *    and yields {-1, ""}.
 * Out of memory, or more places than a list can hold: std::bad_alloc, with
 * `list` as it was before the call. */
APROTOCOL_API void ParseTextResult(json_object *array, std::vector<tagSTGBtnTips> &list);
} /* extern "C" */


#endif /* APROTOCOL_H */
