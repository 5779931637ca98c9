// ddeml.cpp: the DDE management library of ddeml.h: instances, string and
// data handles, conversations and synchronous executes inside the process.
//
// Invariants: every conversation record names its partner, and the two go
// together; a string handle lives while any instance holds a use of it; a
// data handle belongs to the instance that made it and goes with it.
#include "win16/ddeml.h"

#include "w16desk.h"
#include "win16/clock.h"

#include <strings.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace w16dde {
namespace {

constexpr size_t kMaxInstances = 32;
constexpr size_t kMaxText = 255;
constexpr DWORD kNoTimeout = 0xFFFFFFFFUL;

struct Instance {
  DWORD id;
  PFNCALLBACK callback;
  DWORD flags;
  bool filterOff;
  std::vector<HSZ> services;        // registered service names, in order
  std::map<HSZ, unsigned> strings;  // the uses of string handles it holds
  UINT lastError;
  bool inTransaction;  // a synchronous transaction runs: another is refused
};

struct Text {
  std::string text;
  unsigned uses;
};

struct Data {
  DWORD owner;  // the instance that made it
  std::vector<BYTE> bytes;
  bool appOwned;  // not freed by a transaction it is handed to
};

// One side of a conversation; a client's side of a conversation with
// another process's server has no partner here.
struct Conversation {
  DWORD instance;
  HCONV partner;
  HSZ service;
  HSZ topic;
  bool client;
  bool remote;
  w16desk::RemoteConversation peer;
};

// In the order they were made; a list, as callbacks may make instances
// while others are in use.
std::list<Instance> g_instances;
std::map<HSZ, Text> g_texts;
std::map<HDDEDATA, Data> g_data;
std::map<HCONV, Conversation> g_conversations;
DWORD g_nextInstance = 0x00010001;
HSZ g_nextString = 0xC000;
DWORD g_nextHandle = 0x00020000;  // conversations and data share the numbers

Instance *instanceOf(DWORD id) {
  for (Instance &i : g_instances)
    if (i.id == id) return &i;
  return nullptr;
}

// Records a failure on the instance: answers 0.
DWORD fail(Instance *instance, UINT error) {
  if (instance != nullptr) instance->lastError = error;
  return 0;
}

HSZ findText(const char *text) {
  for (const auto &[h, t] : g_texts)
    if (strcasecmp(t.text.c_str(), text) == 0) return h;
  return 0;
}

void releaseString(Instance &instance, HSZ hsz) {
  auto held = instance.strings.find(hsz);
  if (--held->second == 0) instance.strings.erase(held);
  auto text = g_texts.find(hsz);
  if (--text->second.uses == 0) g_texts.erase(text);
}

bool has(const std::vector<HSZ> &list, HSZ hsz) {
  return std::find(list.begin(), list.end(), hsz) != list.end();
}

HDDEDATA call(const Instance &instance, UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2,
              HDDEDATA data, DWORD data1, DWORD data2) {
  return instance.callback(type, format, conv, hsz1, hsz2, data, data1, data2);
}

// Offers a connection to one server for one service name; the client's
// side when the server takes it, else 0.
HCONV offer(DWORD clientId, Instance &server, HSZ service, HSZ topic, CONVCONTEXT *context) {
  DWORD serverId = server.id, same = clientId == serverId;
  HDDEDATA yes = call(server, XTYP_CONNECT, 0, 0, topic, service, 0,
                      static_cast<DWORD>(reinterpret_cast<uintptr_t>(context)), same);
  Instance *still = instanceOf(serverId);
  if (yes == 0 || still == nullptr || instanceOf(clientId) == nullptr) return 0;
  HCONV clientSide = g_nextHandle++, serverSide = g_nextHandle++;
  g_conversations[clientSide] = {clientId, serverSide, service, topic, true, false, {}};
  g_conversations[serverSide] = {serverId, clientSide, service, topic, false, false, {}};
  if ((still->flags & CBF_SKIP_CONNECT_CONFIRMS) == 0)
    call(*still, XTYP_CONNECT_CONFIRM, 0, serverSide, topic, service, 0, 0, same);
  return clientSide;
}

// The names a server is asked about for a requested service (0: any).
std::vector<HSZ> namesOffered(const Instance &server, HSZ service) {
  if (service == 0) return server.services;
  if (server.filterOff || has(server.services, service)) return {service};
  return {};
}

bool isServer(const Instance &i) {
  return (i.flags & APPCMD_CLIENTONLY) == 0 && (i.flags & CBF_FAIL_CONNECTIONS) == 0;
}

// Ends the conversation of which `side` is one half; the other half's
// instance is told.
void end(HCONV side) {
  Conversation gone = g_conversations.at(side);
  if (gone.remote) {
    g_conversations.erase(side);
    w16desk::disconnect(gone.peer);
    return;
  }
  Conversation other = g_conversations.at(gone.partner);
  g_conversations.erase(side);
  g_conversations.erase(gone.partner);
  Instance *told = instanceOf(other.instance);
  if (told != nullptr && (told->flags & CBF_SKIP_DISCONNECTS) == 0)
    call(*told, XTYP_DISCONNECT, 0, gone.partner, 0, 0, 0, 0, gone.instance == other.instance);
}

// Lets the time-out pass: a driven clock moves on by it, the real one is
// slept through.
void spend(DWORD millis) {
  if (w16_ClockIsDriven()) {
    w16_AdvanceClock(millis);
    return;
  }
  timespec pause{static_cast<time_t>(millis / 1000), static_cast<long>(millis % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

HDDEDATA newData(DWORD owner, const void *bytes, DWORD size, DWORD offset, bool appOwned) {
  Data d{owner, std::vector<BYTE>(static_cast<size_t>(offset) + size), appOwned};
  if (bytes != nullptr && size > 0) std::memcpy(d.bytes.data() + offset, bytes, size);
  HDDEDATA h = g_nextHandle++;
  g_data[h] = std::move(d);
  return h;
}

// The execute's answer, by the server's callback, as the client (which
// the callback may have ended) sees it.
HDDEDATA execute(DWORD clientId, HCONV serverConv, const std::vector<BYTE> &bytes, UINT format,
                 DWORD timeout, DWORD *result) {
  const Conversation serverSide = g_conversations.at(serverConv);
  Instance *server = instanceOf(serverSide.instance);
  DWORD answer = DDE_FNOTPROCESSED;
  DWORD started = GetTickCount();
  if ((server->flags & CBF_FAIL_EXECUTES) == 0) {
    HDDEDATA copy = newData(server->id, bytes.data(), static_cast<DWORD>(bytes.size()), 0, false);
    answer = call(*server, XTYP_EXECUTE, format, serverConv, serverSide.topic, 0, copy, 0, 0);
    g_data.erase(copy);
  }
  if (answer == CBR_BLOCK) spend(timeout);
  Instance *client = instanceOf(clientId);
  if (answer == CBR_BLOCK || GetTickCount() - started > timeout)
    return fail(client, DMLERR_EXECACKTIMEOUT);
  if (result != nullptr) *result = answer;
  if (answer & DDE_FACK) return TRUE;
  return fail(client, (answer & DDE_FBUSY) != 0 ? DMLERR_BUSY : DMLERR_NOTPROCESSED);
}

}  // namespace
}  // namespace w16dde

using namespace w16dde;

UINT DdeInitialize(DWORD *idInst, PFNCALLBACK callback, DWORD flags, DWORD) {
  if (idInst == nullptr || callback == nullptr) return DMLERR_INVALIDPARAMETER;
  if (*idInst != 0) {
    Instance *i = instanceOf(*idInst);
    if (i == nullptr) return DMLERR_INVALIDPARAMETER;
    i->flags = (i->flags & (APPCMD_CLIENTONLY | APPCMD_FILTERINITS)) |
               (flags & ~(APPCMD_CLIENTONLY | APPCMD_FILTERINITS));
    return DMLERR_NO_ERROR;
  }
  if (g_instances.size() >= kMaxInstances) return DMLERR_LOW_MEMORY;
  g_instances.push_back({g_nextInstance, callback, flags, false, {}, {}, DMLERR_NO_ERROR, false});
  *idInst = g_nextInstance++;
  return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD idInst) {
  if (instanceOf(idInst) == nullptr) return FALSE;
  for (auto it = g_conversations.begin(); it != g_conversations.end();) {
    if (it->second.instance != idInst) {
      ++it;
      continue;
    }
    end(it->first);
    it = g_conversations.begin();
  }
  for (auto it = g_data.begin(); it != g_data.end();)
    it = it->second.owner == idInst ? g_data.erase(it) : std::next(it);
  // A partner told of its disconnection may have ended the instance itself.
  auto i = std::find_if(g_instances.begin(), g_instances.end(),
                        [idInst](const Instance &x) { return x.id == idInst; });
  if (i == g_instances.end()) return TRUE;
  while (!i->strings.empty()) releaseString(*i, i->strings.begin()->first);
  g_instances.erase(i);
  return TRUE;
}

UINT DdeGetLastError(DWORD idInst) {
  Instance *i = instanceOf(idInst);
  if (i == nullptr) return DMLERR_DLL_NOT_INITIALIZED;
  UINT error = i->lastError;
  i->lastError = DMLERR_NO_ERROR;
  return error;
}

HSZ DdeCreateStringHandle(DWORD idInst, const char *text, INT16 codePage) {
  Instance *i = instanceOf(idInst);
  if (i == nullptr) return 0;
  if (text == nullptr || text[0] == '\0' || std::strlen(text) > kMaxText ||
      (codePage != 0 && codePage != CP_WINANSI))
    return fail(i, DMLERR_INVALIDPARAMETER);
  HSZ h = findText(text);
  if (h == 0) {
    h = g_nextString++;
    g_texts[h] = {text, 0};
  }
  g_texts[h].uses++;
  i->strings[h]++;
  return h;
}

BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz) {
  Instance *i = instanceOf(idInst);
  if (i == nullptr) return FALSE;
  if (i->strings.count(hsz) == 0) return static_cast<BOOL>(fail(i, DMLERR_INVALIDPARAMETER));
  releaseString(*i, hsz);
  return TRUE;
}

DWORD DdeQueryString(DWORD idInst, HSZ hsz, char *buffer, DWORD size, INT16) {
  auto t = g_texts.find(hsz);
  if (instanceOf(idInst) == nullptr || t == g_texts.end()) return 0;
  const std::string &text = t->second.text;
  if (buffer == nullptr) return static_cast<DWORD>(text.size());
  if (size == 0) return 0;
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

HDDEDATA DdeNameService(DWORD idInst, HSZ service, HSZ, UINT flags) {
  Instance *i = instanceOf(idInst);
  if (i == nullptr) return 0;
  if ((i->flags & APPCMD_CLIENTONLY) != 0) return fail(i, DMLERR_DLL_USAGE);
  if ((flags & DNS_REGISTER) != 0) {
    if (service == 0 || g_texts.count(service) == 0) return fail(i, DMLERR_INVALIDPARAMETER);
    if (!has(i->services, service)) i->services.push_back(service);
  }
  if ((flags & DNS_UNREGISTER) != 0) {
    if (service == 0)
      i->services.clear();
    else
      std::erase(i->services, service);
  }
  if ((flags & DNS_FILTEROFF) != 0) i->filterOff = true;
  if ((flags & DNS_FILTERON) != 0) i->filterOff = false;
  return TRUE;
}

HCONV DdeConnect(DWORD idInst, HSZ service, HSZ topic, CONVCONTEXT *context) {
  if (instanceOf(idInst) == nullptr) return 0;
  // The list may change under the callbacks: walk the ids.
  std::vector<DWORD> servers;
  for (const Instance &i : g_instances)
    if (isServer(i)) servers.push_back(i.id);
  for (DWORD id : servers) {
    Instance *server = instanceOf(id);
    if (server == nullptr) continue;
    for (HSZ name : namesOffered(*server, service)) {
      if (instanceOf(idInst) == nullptr) return 0;
      server = instanceOf(id);
      if (server == nullptr) break;
      if (HCONV conv = offer(idInst, *server, name, topic, context)) return conv;
    }
  }
  // Then the servers of the processes sharing the desktop.
  w16desk::RemoteConversation peer;
  auto text = [](HSZ h) { return h != 0 && g_texts.count(h) != 0 ? g_texts[h].text : std::string(); };
  if (service != 0 && w16desk::connect(text(service), text(topic), &peer)) {
    HCONV conv = g_nextHandle++;
    g_conversations[conv] = {idInst, 0, service, topic, true, true, peer};
    return conv;
  }
  return fail(instanceOf(idInst), DMLERR_NO_CONV_ESTABLISHED);
}

BOOL DdeDisconnect(HCONV conv) {
  if (g_conversations.count(conv) == 0) return FALSE;
  end(conv);
  return TRUE;
}

HDDEDATA DdeCreateDataHandle(DWORD idInst, const void *data, DWORD size, DWORD offset, HSZ,
                             UINT, UINT flags) {
  Instance *i = instanceOf(idInst);
  if (i == nullptr) return 0;
  if (size > 0x7FFFFFFFUL - offset) return fail(i, DMLERR_LOW_MEMORY);
  return newData(idInst, data, size, offset, (flags & HDATA_APPOWNED) != 0);
}

DWORD DdeGetData(HDDEDATA data, void *buffer, DWORD size, DWORD offset) {
  auto d = g_data.find(data);
  if (d == g_data.end() || offset > d->second.bytes.size()) return 0;
  DWORD held = static_cast<DWORD>(d->second.bytes.size()) - offset;
  if (buffer == nullptr) return held;
  DWORD n = std::min(held, size);
  std::memcpy(buffer, d->second.bytes.data() + offset, n);
  return n;
}

BOOL DdeFreeDataHandle(HDDEDATA data) { return g_data.erase(data) != 0 ? TRUE : FALSE; }

HDDEDATA DdeClientTransaction(const void *data, DWORD size, HCONV conv, HSZ, UINT format, UINT type,
                              DWORD timeout, DWORD *result) {
  auto side = g_conversations.find(conv);
  if (side == g_conversations.end() || !side->second.client) return 0;
  Instance *client = instanceOf(side->second.instance);
  if (type != XTYP_EXECUTE || timeout == kNoTimeout) return fail(client, DMLERR_INVALIDPARAMETER);
  if (client->inTransaction) return fail(client, DMLERR_REENTRANCY);
  std::vector<BYTE> bytes;
  if (size == 0xFFFFFFFFUL) {
    auto handed = g_data.find(static_cast<HDDEDATA>(reinterpret_cast<uintptr_t>(data)));
    if (handed == g_data.end()) return fail(client, DMLERR_INVALIDPARAMETER);
    bytes = handed->second.bytes;
    if (!handed->second.appOwned) g_data.erase(handed);
  } else if (data != nullptr) {
    bytes.assign(static_cast<const BYTE *>(data), static_cast<const BYTE *>(data) + size);
  }
  if (side->second.remote) {
    DWORD answer = 0;
    UINT error = w16desk::execute(side->second.peer, bytes, format, timeout, &answer);
    if (error != DMLERR_NO_ERROR) return fail(client, error);
    if (result != nullptr) *result = answer;
    return TRUE;
  }
  client->inTransaction = true;
  DWORD clientId = client->id;
  HDDEDATA answer = execute(clientId, side->second.partner, bytes, format, timeout, result);
  if (Instance *still = instanceOf(clientId)) still->inTransaction = false;
  return answer;
}

UINT w16_DdeConversationCount(void) {
  return static_cast<UINT>(std::count_if(g_conversations.begin(), g_conversations.end(),
                                         [](const auto &c) { return c.second.client; }));
}
UINT w16_DdeDataHandleCount(void) { return static_cast<UINT>(g_data.size()); }
UINT w16_DdeStringHandleCount(void) { return static_cast<UINT>(g_texts.size()); }
