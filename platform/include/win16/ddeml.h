/*
 * ddeml.h: the DDE management library, inside one process and, once it
 * has joined the shared desktop (desktop.h), with the servers of the
 * user's other processes.
 *
 * An instance (DdeInitialize) is a client and a server at once unless
 * APPCMD_CLIENTONLY makes it a client alone; its callback receives the
 * transactions the CBF_ filter flags let through.  String handles stand for
 * texts of up to 255 characters: every instance gets the same handle for the
 * same text, whatever its letter case, and each creation counts a use that
 * one free takes back (an instance's uses go when it is uninitialised).
 *
 * DdeConnect offers the connection (XTYP_CONNECT) to every server instance
 * that registered the service name (DdeNameService), or to every one with
 * filtering off (DNS_FILTEROFF), in the order they were initialised; a null
 * service asks each for each of its names.  The first callback that answers
 * TRUE makes the conversation: a handle for each side, the server told by
 * XTYP_CONNECT_CONFIRM.  A named service no server here takes is offered
 * to the desktop's peers; a conversation with one of them has its client's
 * handle here alone, and its executes wait in real time.  Either side's DdeDisconnect (or DdeUninitialize)
 * ends it, the other side told by XTYP_DISCONNECT; data2 of these
 * notifications is TRUE when both sides are one instance.
 *
 * DdeClientTransaction carries XTYP_EXECUTE, synchronously: the server's
 * callback gets a data handle of its own (freed after it answers) and its
 * answer is the result: DDE_FACK succeeds (the answer TRUE), DDE_FBUSY
 * fails with DMLERR_BUSY, any other DMLERR_NOTPROCESSED.  An answer that
 * came after more than the time-out on the clock (clock.h), or CBR_BLOCK,
 * which in one process nobody could ever release, fails with
 * DMLERR_EXECACKTIMEOUT; for CBR_BLOCK the time-out is spent first (a
 * driven clock is moved on by it).  A data handle given as the data
 * (a length of -1) is freed by the transaction unless made HDATA_APPOWNED.
 * Failures answer 0 (FALSE) and leave their DMLERR_ code for
 * DdeGetLastError of the instance concerned.
 */
#ifndef WIN16_DDEML_H
#define WIN16_DDEML_H

#include "win16/win16.h"

typedef DWORD HSZ;
typedef DWORD HCONV;
typedef DWORD HDDEDATA;

typedef HDDEDATA (*PFNCALLBACK)(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2,
                                HDDEDATA data, DWORD data1, DWORD data2);

/* What a client asks of a conversation; data1 of XTYP_CONNECT points at it
 * (or is 0). */
typedef struct CONVCONTEXT {
  UINT cb;
  UINT wFlags;
  UINT wCountryID;
  INT16 iCodePage;
  DWORD dwLangID;
  DWORD dwSecurity;
} CONVCONTEXT;

/* Code pages of string handles. */
#define CP_WINANSI 1004

/* Clipboard format of text. */
#define CF_TEXT 1

/* Transaction classes and types. */
#define XCLASS_BOOL 0x1000
#define XCLASS_DATA 0x2000
#define XCLASS_FLAGS 0x4000
#define XCLASS_NOTIFICATION 0x8000
#define XTYPF_NOBLOCK 0x0002
#define XTYP_EXECUTE (0x0050 | XCLASS_FLAGS)
#define XTYP_CONNECT (0x0060 | XCLASS_BOOL | XTYPF_NOBLOCK)
#define XTYP_CONNECT_CONFIRM (0x0070 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_REQUEST (0x00B0 | XCLASS_DATA)
#define XTYP_DISCONNECT (0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)

/* DdeInitialize flags: what the instance is and which transactions its
 * callback is spared. */
#define APPCMD_CLIENTONLY 0x00000010UL
#define APPCMD_FILTERINITS 0x00000020UL
#define CBF_FAIL_CONNECTIONS 0x00002000UL
#define CBF_FAIL_EXECUTES 0x00008000UL
#define CBF_SKIP_CONNECT_CONFIRMS 0x00040000UL
#define CBF_SKIP_DISCONNECTS 0x00800000UL

/* DdeNameService. */
#define DNS_REGISTER 0x0001
#define DNS_UNREGISTER 0x0002
#define DNS_FILTERON 0x0004
#define DNS_FILTEROFF 0x0008

/* Answers of a server's callback to an execute. */
#define DDE_FACK 0x8000
#define DDE_FBUSY 0x4000
#define DDE_FNOTPROCESSED 0x0000
#define CBR_BLOCK ((HDDEDATA)0xFFFFFFFFUL)

/* DdeCreateDataHandle. */
#define HDATA_APPOWNED 0x0001

/* DdeGetLastError codes. */
#define DMLERR_NO_ERROR 0
#define DMLERR_BUSY 0x4001
#define DMLERR_DLL_NOT_INITIALIZED 0x4003
#define DMLERR_DLL_USAGE 0x4004
#define DMLERR_EXECACKTIMEOUT 0x4005
#define DMLERR_INVALIDPARAMETER 0x4006
#define DMLERR_LOW_MEMORY 0x4007
#define DMLERR_NOTPROCESSED 0x4009
#define DMLERR_NO_CONV_ESTABLISHED 0x400A
#define DMLERR_REENTRANCY 0x400D

/* A new instance when *idInst is 0 (its id stored there), else new filter
 * flags for the instance named; DMLERR_NO_ERROR, or
 * DMLERR_INVALIDPARAMETER (no callback, an unknown instance),
 * DMLERR_LOW_MEMORY (the table of instances is full). */
WIN16_API UINT DdeInitialize(DWORD *idInst, PFNCALLBACK callback, DWORD flags, DWORD reserved);
/* Ends every conversation of the instance and frees what it holds;
 * FALSE for an unknown instance. */
WIN16_API BOOL DdeUninitialize(DWORD idInst);
/* The instance's last error, cleared; DMLERR_DLL_NOT_INITIALIZED for an
 * unknown instance. */
WIN16_API UINT DdeGetLastError(DWORD idInst);

/* 0 for an empty or null text, one longer than 255 characters or another
 * code page than CP_WINANSI (0 means it). */
WIN16_API HSZ DdeCreateStringHandle(DWORD idInst, const char *text, INT16 codePage);
WIN16_API BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz);
/* Copies the handle's text as GetWindowText copies (buffer null: its
 * length); 0 for an unknown handle. */
WIN16_API DWORD DdeQueryString(DWORD idInst, HSZ hsz, char *buffer, DWORD size, INT16 codePage);

/* Registers (DNS_REGISTER) or withdraws (DNS_UNREGISTER; service 0: every
 * one) a service name, and turns filtering on or off; nonzero on success,
 * 0 with DMLERR_DLL_USAGE for a client-only instance. */
WIN16_API HDDEDATA DdeNameService(DWORD idInst, HSZ service, HSZ reserved, UINT flags);

/* The client's side of a new conversation, or 0 with
 * DMLERR_NO_CONV_ESTABLISHED. */
WIN16_API HCONV DdeConnect(DWORD idInst, HSZ service, HSZ topic, CONVCONTEXT *context);
WIN16_API BOOL DdeDisconnect(HCONV conv);

/* A data handle holding `size` bytes of `data` (null: zeros) at `offset`. */
WIN16_API HDDEDATA DdeCreateDataHandle(DWORD idInst, const void *data, DWORD size, DWORD offset,
                                       HSZ item, UINT format, UINT flags);
/* Copies at most `size` bytes from `offset`; the bytes copied, or with a
 * null buffer the bytes the handle holds. */
WIN16_API DWORD DdeGetData(HDDEDATA data, void *buffer, DWORD size, DWORD offset);
WIN16_API BOOL DdeFreeDataHandle(HDDEDATA data);

/* Runs a transaction of a client's conversation (see above); `data` is
 * `size` bytes, or with a size of 0xFFFFFFFF a data handle; `result` (may
 * be null) receives the server's answer. */
WIN16_API HDDEDATA DdeClientTransaction(const void *data, DWORD size, HCONV conv, HSZ item,
                                        UINT format, UINT type, DWORD timeout, DWORD *result);

/* ---- For tests ---- */

/* Conversations alive (a client and its server count once), data handles
 * and string handles alive. */
WIN16_API UINT w16_DdeConversationCount(void);
WIN16_API UINT w16_DdeDataHandleCount(void);
WIN16_API UINT w16_DdeStringHandleCount(void);

#endif
