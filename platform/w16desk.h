/*
 * w16desk.h: what the window, message and DDE modules ask of the shared
 * desktop (not exported); every call is a no-op, or answers "none", while
 * the process has not joined.
 */
#ifndef WIN16_W16DESK_H
#define WIN16_W16DESK_H

#include "win16/win16.h"

#include <string>
#include <vector>

namespace w16desk {

// Makes the stand-in windows of the other processes' top-level windows
// anew (EnumWindows calls it first).
void refreshProxies();

// A conversation of a peer's server: the peer's socket name and the
// conversation's number there.
struct RemoteConversation {
  std::string peer;
  DWORD conv;
};

// Offers a connection to the peers; true and the conversation when one took it.
bool connect(const std::string &service, const std::string &topic, RemoteConversation *out);
// Runs an execute there: DMLERR_NO_ERROR and the server's answer, or the
// error (DMLERR_EXECACKTIMEOUT when the peer did not answer in time).
UINT execute(const RemoteConversation &conv, const std::vector<BYTE> &data, UINT format,
             DWORD timeout, DWORD *answer);
void disconnect(const RemoteConversation &conv);

}  // namespace w16desk

/* The name of a registered message, or "" for another number (message.cpp). */
std::string w16msg_RegisteredName(UINT message);

#endif
