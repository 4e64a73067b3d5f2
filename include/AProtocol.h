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
 * Registration functions store plain pointers; the host orders them.
 *
 * Host services: the host process must export the three functions declared
 * below (VELALogDetail, G_base64Decode, ZtStrlcpy) under their plain names;
 * they are bound when the library is loaded.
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

/* Provided by the host. Log sink: one printf-style line (%d, %s and %f, floats
 * arrive promoted to double) with the call site's file and line. Levels used:
 * 1 (handler Ok lines), 2 (positioning and guidance Ok lines), 4 (one line per
 * place of a search result) and 8 (failures, and a few Ok lines). */
void VELALogDetail(int level, const char *file, int line, const char *format, ...);

/* Provided by the host. Decodes base64 into a buffer it allocates: on return
 * *data is NULL or a buffer that free() releases, *length the decoded size.
 * size is what the message states (0 when it states none). */
void G_base64Decode(const char *text, int size, unsigned char **data, unsigned int *length);

/* Provided by the host. Bounded copy: at most size-1 bytes, always
 * NUL-terminated when size > 0, cut on a byte. */
void ZtStrlcpy(char *dst, const char *src, unsigned int size);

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
/* >>> section vehicle */

extern "C" {
/* Bare queries: {"Id":<id>} in a 64-byte block. */
APROTOCOL_API char *AProtocolFactoryResetReq(void);   /* 40101 */
APROTOCOL_API char *AProtocolNaviRunStatusReq(void);  /* 40902 */
APROTOCOL_API char *AProtocolGpsTimeReq(void);        /* 40104 */
APROTOCOL_API char *AProtocolGpsValidTimeReq(void);   /* 40604 */
APROTOCOL_API char *AProtocolSpeedReq(void);          /* 40605 */
} /* extern "C" */

/* <<< section vehicle */




/* ========================================================================
 * Navigation lifecycle and display, sound and volume, accounts
 * ======================================================================== */
/* >>> section lifecycle */

extern "C" {
APROTOCOL_API char *AProtocolMuteStateReq(void);      /* 40200 */
} /* extern "C" */

/* <<< section lifecycle */




/* ========================================================================
 * Search, map view control, favorites
 * ======================================================================== */
/* >>> section searchmap */

extern "C" {
APROTOCOL_API char *AProtocolCurCityNameReq(void);    /* 40309 */
} /* extern "C" */

/* <<< section searchmap */




/* ========================================================================
 * Route guidance: destinations, guidance information, parking payment
 * ======================================================================== */
/* >>> section guidance */

extern "C" {
APROTOCOL_API char *AProtocolCancelGuideReq(void);          /* 40401 */
APROTOCOL_API char *AProtocolGuideRemainReq(void);          /* 40404 */
APROTOCOL_API char *AProtocolHomeCompanySettingReq(void);   /* 40405 */
APROTOCOL_API char *AProtocolCancelPayByNoPasswdReq(void);  /* 40411 */
} /* extern "C" */

/* <<< section guidance */

#endif /* APROTOCOL_H */
