/*
 * AProtocolHostServices.h - declarations of the three host services, for a
 * host that has none of its own.
 *
 * The library calls these functions, which the host process exports under
 * their plain names (see AProtocol.h, "Host services"). The library never uses
 * their results, so a host may define them returning what its platform's
 * headers say (int, for instance); such a host does not include this header.
 * A host without declarations of its own includes it and defines the three as
 * declared here.
 */
#ifndef APROTOCOLHOSTSERVICES_H
#define APROTOCOLHOSTSERVICES_H

extern "C" {

/* Log sink: one printf-style line (%d, %s and %f, floats arrive promoted to
 * double) with the call site's file and line. Levels used: 1 (handler Ok
 * lines), 2 (positioning and guidance Ok lines), 4 (one line per place of a
 * search result) and 8 (failures, and a few Ok lines). The format is the
 * line's own: a host may tell lines apart by it. */
void VELALogDetail(int level, const char *file, int line, const char *format, ...);

/* Decodes base64 into a buffer it allocates: on return *data is NULL or a
 * buffer that free() releases, *length the decoded size. size is what the
 * message states (0 when it states none). */
void G_base64Decode(const char *text, int size, unsigned char **data, unsigned int *length);

/* Bounded copy: at most size-1 bytes, always NUL-terminated when size > 0,
 * cut on a byte. */
void ZtStrlcpy(char *dst, const char *src, unsigned int size);

}

#endif
