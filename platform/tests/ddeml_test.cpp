// DDEML in one process: string handles, name services and connections,
// executes and their answers on the driven clock, data handles, and what
// uninitialising ends.
#include "win16/ddeml.h"

#include "win16/clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One instance's callback and what it saw, "TYPE:HSZ1:HSZ2" a line.
struct Party {
  // Zero means no instance. TearDown skips such a party, so a test that ends an instance itself
  // must set this back to 0.
  DWORD id = 0;
  std::vector<std::string> seen;
  // One entry for each line of `seen`, in the same order.
  std::vector<DWORD> data2;
  // When empty, the callback accepts connections and answers 0 to the rest.
  std::function<HDDEDATA(UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD)> answer;
};

// Slot N belongs to callback<N>: SetUp puts a, b and c at 0, 1 and 2, and init<N> must be given
// the party of that slot, or the calls would be recorded for another one.
std::vector<Party *> g_parties;  // the callbacks, by instance id

std::string typeName(UINT type) {
  switch (type) {
    case XTYP_CONNECT: return "connect";
    case XTYP_CONNECT_CONFIRM: return "confirm";
    case XTYP_DISCONNECT: return "disconnect";
    case XTYP_EXECUTE: return "execute";
    default: return std::to_string(type);
  }
}

std::string textOf(DWORD inst, HSZ hsz) {
  if (hsz == 0) return "-";
  char buffer[300] = "";
  DdeQueryString(inst, hsz, buffer, sizeof buffer, CP_WINANSI);
  return buffer;
}

// A DDEML callback gets no pointer of the caller's and no instance id, so the party has to be part
// of the function itself: each N makes a separate function tied to one slot.
template <int N>
HDDEDATA callback(UINT type, UINT, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, DWORD data1,
                  DWORD data2) {
  Party &p = *g_parties[N];
  p.seen.push_back(typeName(type) + ":" + textOf(p.id, hsz1) + ":" + textOf(p.id, hsz2));
  p.data2.push_back(data2);
  if (p.answer) return p.answer(type, conv, hsz1, hsz2, data, data1);
  return type == XTYP_CONNECT ? TRUE : 0;
}

class Dde : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is driven rather than real, starting at 5000, so the elapsed times can be compared
    // exactly.
    w16_DriveClock(0, 5000, FALSE);
    g_parties = {&a, &b, &c};
  }
  // The parties left are ended first; the zero counts then show that ending them freed what they
  // still held.
  void TearDown() override {
    for (Party *p : g_parties)
      if (p->id != 0) DdeUninitialize(p->id);
    EXPECT_EQ(w16_DdeConversationCount(), 0u);
    EXPECT_EQ(w16_DdeDataHandleCount(), 0u);
    EXPECT_EQ(w16_DdeStringHandleCount(), 0u);
  }

  template <int N>
  void init(Party &p, DWORD flags) {
    ASSERT_EQ(DdeInitialize(&p.id, callback<N>, flags, 0), DMLERR_NO_ERROR);
  }
  // A server of `service`.
  template <int N>
  void serve(Party &p, const char *service, DWORD flags = 0) {
    init<N>(p, flags);
    // The string handle is not freed here; it goes when the instance is uninitialised.
    ASSERT_NE(DdeNameService(p.id, DdeCreateStringHandle(p.id, service, CP_WINANSI), 0, DNS_REGISTER), 0u);
  }
  HSZ hsz(const Party &p, const char *text) { return DdeCreateStringHandle(p.id, text, CP_WINANSI); }

  Party a, b, c;
};

TEST_F(Dde, StringHandlesAreSharedByTextWhateverTheCaseAndCounted) {
  init<0>(a, APPCMD_CLIENTONLY);
  init<1>(b, 0);
  HSZ one = hsz(a, "CVCMDLINE");
  EXPECT_NE(one, 0u);
  EXPECT_EQ(hsz(b, "cvcmdline"), one);
  EXPECT_EQ(hsz(a, "CvCmdLine"), one);
  EXPECT_NE(hsz(a, "System"), one);
  // Two texts, though there are four uses: a has two of `one` and one of System, b has one.
  EXPECT_EQ(w16_DdeStringHandleCount(), 2u);
  char text[6];
  // Five characters and the terminator fill the six bytes; the count returned leaves the
  // terminator out. With no buffer the call gives the full length, 9.
  EXPECT_EQ(DdeQueryString(b.id, one, text, sizeof text, CP_WINANSI), 5u);
  EXPECT_STREQ(text, "CVCMD");  // the first spelling, cut to the buffer
  EXPECT_EQ(DdeQueryString(b.id, one, nullptr, 0, CP_WINANSI), 9u);
  EXPECT_TRUE(DdeFreeStringHandle(a.id, one));
  EXPECT_TRUE(DdeFreeStringHandle(a.id, one));
  // Uses are counted by instance: b still holds one, but a cannot give it back.
  EXPECT_FALSE(DdeFreeStringHandle(a.id, one));  // a holds no more uses
  EXPECT_EQ(DdeGetLastError(a.id), DMLERR_INVALIDPARAMETER);
  // Reading the error clears it, so a test must read it once, right after the call it belongs to.
  EXPECT_EQ(DdeGetLastError(a.id), DMLERR_NO_ERROR);
  DdeUninitialize(b.id);  // b's use goes with it
  b.id = 0;
  EXPECT_EQ(DdeQueryString(a.id, one, nullptr, 0, CP_WINANSI), 0u);

  for (const std::string &bad : {std::string(), std::string(256, 'n')}) {
    EXPECT_EQ(hsz(a, bad.c_str()), 0u);
    EXPECT_EQ(DdeGetLastError(a.id), DMLERR_INVALIDPARAMETER);
  }
  EXPECT_NE(hsz(a, std::string(255, 'n').c_str()), 0u);
  EXPECT_EQ(DdeCreateStringHandle(a.id, "X", 850), 0u);
  EXPECT_NE(DdeCreateStringHandle(a.id, "X", 0), 0u);
  EXPECT_EQ(DdeCreateStringHandle(0x4242, "X", CP_WINANSI), 0u);
}

TEST_F(Dde, AConnectionIsOfferedToTheServersOfItsServiceAndEndsOnEitherSide) {
  serve<0>(a, "CVCMDLINE");
  init<1>(b, APPCMD_CLIENTONLY);
  CONVCONTEXT context{sizeof(CONVCONTEXT), 0, 0, 0, 0, 0};
  a.answer = [&](UINT type, HCONV, HSZ, HSZ, HDDEDATA, DWORD data1) -> HDDEDATA {
    if (type == XTYP_CONNECT) {
      EXPECT_EQ(data1, static_cast<DWORD>(reinterpret_cast<uintptr_t>(&context)));
    }
    return type == XTYP_CONNECT;
  };
  HCONV conv = DdeConnect(b.id, hsz(b, "cvcmdline"), hsz(b, "WWW_ProcessCMDLINE"), &context);
  ASSERT_NE(conv, 0u);
  EXPECT_EQ(w16_DdeConversationCount(), 1u);
  // The topic comes first, then the service. The service shows the server's spelling, since both
  // sides share the handle made first.
  EXPECT_EQ(a.seen, (std::vector<std::string>{"connect:WWW_ProcessCMDLINE:CVCMDLINE",
                                               "confirm:WWW_ProcessCMDLINE:CVCMDLINE"}));
  EXPECT_EQ(a.data2, (std::vector<DWORD>{0, 0}));  // not one instance
  EXPECT_TRUE(DdeDisconnect(conv));
  EXPECT_FALSE(DdeDisconnect(conv));
  EXPECT_EQ(a.seen.back(), "disconnect:-:-");
  // The side that ends a conversation gets no callback for it; its partner does.
  EXPECT_TRUE(b.seen.empty());

  // The server's side ends it too; the client is told.
  HCONV serverSide = 0;
  a.answer = [&](UINT type, HCONV h, HSZ, HSZ, HDDEDATA, DWORD) -> HDDEDATA {
    // The confirmation brings the server's own handle, which is not the client's.
    if (type == XTYP_CONNECT_CONFIRM) serverSide = h;
    return type == XTYP_CONNECT;
  };
  conv = DdeConnect(b.id, hsz(b, "CVCMDLINE"), hsz(b, "T"), nullptr);
  ASSERT_NE(serverSide, 0u);
  EXPECT_NE(serverSide, conv);
  EXPECT_TRUE(DdeDisconnect(serverSide));
  EXPECT_EQ(b.seen, std::vector<std::string>{"disconnect:-:-"});
  EXPECT_EQ(w16_DdeConversationCount(), 0u);
}

TEST_F(Dde, OnlyServersThatCanTakeItAreAsked) {
  init<0>(a, APPCMD_CLIENTONLY);
  serve<1>(b, "Other");
  init<2>(c, CBF_FAIL_CONNECTIONS);
  ASSERT_NE(DdeNameService(c.id, hsz(c, "Svc"), 0, DNS_REGISTER), 0u);
  // a has no names to offer, b has only Other with its filter on, and c has Svc but refuses
  // connections, so no callback is run.
  EXPECT_EQ(DdeConnect(a.id, hsz(a, "Svc"), hsz(a, "T"), nullptr), 0u);
  EXPECT_EQ(DdeGetLastError(a.id), DMLERR_NO_CONV_ESTABLISHED);
  EXPECT_TRUE(b.seen.empty());
  EXPECT_TRUE(c.seen.empty());

  // Filtering off: b is asked about any name; a null service asks each
  // server about each of its names.
  ASSERT_NE(DdeNameService(b.id, 0, 0, DNS_FILTEROFF), 0u);
  b.answer = [](UINT type, HCONV, HSZ, HSZ, HDDEDATA, DWORD) -> HDDEDATA { return type == XTYP_CONNECT ? FALSE : 0; };
  EXPECT_EQ(DdeConnect(a.id, hsz(a, "Svc"), 0, nullptr), 0u);
  EXPECT_EQ(DdeConnect(a.id, 0, hsz(a, "T"), nullptr), 0u);
  // The first offer carries the name that was asked for, the second the name b registered, because
  // none was given.
  EXPECT_EQ(b.seen, (std::vector<std::string>{"connect:-:Svc", "connect:T:Other"}));

  // A withdrawn name is no longer offered; a client-only instance has none.
  ASSERT_NE(DdeNameService(b.id, 0, 0, DNS_FILTERON | DNS_UNREGISTER), 0u);
  b.seen.clear();
  EXPECT_EQ(DdeConnect(a.id, hsz(a, "Other"), 0, nullptr), 0u);
  EXPECT_TRUE(b.seen.empty());
  EXPECT_EQ(DdeNameService(a.id, hsz(a, "Mine"), 0, DNS_REGISTER), 0u);
  EXPECT_EQ(DdeGetLastError(a.id), DMLERR_DLL_USAGE);
}

TEST_F(Dde, AnInstanceMayTalkToItself) {
  serve<0>(a, "Self");
  HCONV conv = DdeConnect(a.id, hsz(a, "Self"), hsz(a, "T"), nullptr);
  ASSERT_NE(conv, 0u);
  // The last argument is 1 when both ends are the same instance: here for the connect, the confirm
  // and, below, the disconnect.
  EXPECT_EQ(a.data2, (std::vector<DWORD>{1, 1}));
  DdeDisconnect(conv);
  EXPECT_EQ(a.data2.back(), 1u);
}

TEST_F(Dde, AnExecutesAnswerIsTheTransactionsResult) {
  struct Case {
    const char *what;
    HDDEDATA answer;
    // The time-out given below is 3000, and it is inclusive: an answer at 3000 counts, one at 3001
    // is too late although the call still lasts until it comes. A blocked one is never answered,
    // so the wait takes the full 3000.
    DWORD serverTakes;  // virtual milliseconds
    HDDEDATA result;
    UINT error;
    DWORD elapsed;
  };
  const Case cases[] = {
      {"acknowledged", DDE_FACK, 0, TRUE, DMLERR_NO_ERROR, 0},
      {"acknowledged at the time-out", DDE_FACK, 3000, TRUE, DMLERR_NO_ERROR, 3000},
      {"acknowledged after it", DDE_FACK, 3001, 0, DMLERR_EXECACKTIMEOUT, 3001},
      {"busy", DDE_FBUSY, 0, 0, DMLERR_BUSY, 0},
      {"not processed", DDE_FNOTPROCESSED, 0, 0, DMLERR_NOTPROCESSED, 0},
      {"blocked", CBR_BLOCK, 0, 0, DMLERR_EXECACKTIMEOUT, 3000},
  };
  serve<0>(a, "S");
  init<1>(b, APPCMD_CLIENTONLY);
  HCONV conv = DdeConnect(b.id, hsz(b, "S"), hsz(b, "T"), nullptr);
  ASSERT_NE(conv, 0u);
  for (const Case &k : cases) {
    std::string got;
    a.answer = [&](UINT type, HCONV, HSZ, HSZ, HDDEDATA data, DWORD) -> HDDEDATA {
      if (type != XTYP_EXECUTE) return 0;
      char text[16] = "";
      EXPECT_EQ(DdeGetData(data, nullptr, 0, 0), 6u);
      DdeGetData(data, text, sizeof text, 0);
      got = text;
      // Moving the clock inside the callback is what makes the server slow.
      w16_AdvanceClock(k.serverTakes);
      return k.answer;
    };
    DWORD before = GetTickCount(), result = 0xDEAD;
    EXPECT_EQ(DdeClientTransaction("hello", 6, conv, 0, CF_TEXT, XTYP_EXECUTE, 3000, &result), k.result)
        << k.what;
    EXPECT_EQ(DdeGetLastError(b.id), k.error) << k.what;
    EXPECT_EQ(GetTickCount() - before, k.elapsed) << k.what;
    EXPECT_EQ(got, "hello") << k.what;
    if (k.result != 0) {
      EXPECT_EQ(result, static_cast<DWORD>(k.answer)) << k.what;
    }
    EXPECT_EQ(a.seen.back(), "execute:T:-");
  }
  EXPECT_EQ(w16_DdeDataHandleCount(), 0u);  // the server's copies went after each answer
}

TEST_F(Dde, TransactionsTheStandInDoesNotCarryAreRefused) {
  serve<0>(a, "S");
  init<1>(b, 0);
  HCONV serverSide = 0;
  a.answer = [&](UINT type, HCONV h, HSZ, HSZ, HDDEDATA, DWORD) -> HDDEDATA {
    if (type == XTYP_CONNECT_CONFIRM) serverSide = h;
    if (type == XTYP_EXECUTE) return DDE_FACK;
    return type == XTYP_CONNECT;
  };
  HCONV conv = DdeConnect(b.id, hsz(b, "S"), hsz(b, "T"), nullptr);
  ASSERT_NE(conv, 0u);
  ASSERT_NE(serverSide, 0u);
  // A transaction cannot be started from the server's end.
  EXPECT_EQ(DdeClientTransaction("x", 2, serverSide, 0, CF_TEXT, XTYP_EXECUTE, 100, nullptr), 0u);
  EXPECT_EQ(DdeClientTransaction("x", 2, conv, 0, CF_TEXT, XTYP_REQUEST, 100, nullptr), 0u);
  EXPECT_EQ(DdeGetLastError(b.id), DMLERR_INVALIDPARAMETER);
  EXPECT_EQ(DdeClientTransaction("x", 2, conv, 0, CF_TEXT, XTYP_EXECUTE, 0xFFFFFFFFUL, nullptr), 0u);
  EXPECT_EQ(DdeGetLastError(b.id), DMLERR_INVALIDPARAMETER);
  EXPECT_EQ(DdeClientTransaction("x", 2, 0x1234, 0, CF_TEXT, XTYP_EXECUTE, 100, nullptr), 0u);
  EXPECT_EQ(DdeClientTransaction("x", 2, conv, 0, CF_TEXT, XTYP_EXECUTE, 100, nullptr), TRUE);

  // Reentered from the server's callback on the same client conversation.
  a.answer = [&](UINT type, HCONV, HSZ, HSZ, HDDEDATA, DWORD) -> HDDEDATA {
    if (type != XTYP_EXECUTE) return 0;
    // The outer transaction is still waiting on this conversation, so the inner one fails at once;
    // the outer then gets its DDE_FACK as usual.
    EXPECT_EQ(DdeClientTransaction("y", 2, conv, 0, CF_TEXT, XTYP_EXECUTE, 10, nullptr), 0u);
    EXPECT_EQ(DdeGetLastError(g_parties[1]->id), DMLERR_REENTRANCY);
    return DDE_FACK;
  };
  EXPECT_EQ(DdeClientTransaction("x", 2, conv, 0, CF_TEXT, XTYP_EXECUTE, 100, nullptr), TRUE);

  init<2>(c, CBF_FAIL_EXECUTES);
  ASSERT_NE(DdeNameService(c.id, hsz(c, "NoExec"), 0, DNS_REGISTER), 0u);
  HCONV toC = DdeConnect(b.id, hsz(b, "NoExec"), 0, nullptr);
  ASSERT_NE(toC, 0u);
  c.seen.clear();
  // c accepted the connection, and its filter refuses the execute for it: the client gets the same
  // error as for DDE_FNOTPROCESSED, and c's callback is not run.
  EXPECT_EQ(DdeClientTransaction("x", 2, toC, 0, CF_TEXT, XTYP_EXECUTE, 100, nullptr), 0u);
  EXPECT_EQ(DdeGetLastError(b.id), DMLERR_NOTPROCESSED);
  EXPECT_TRUE(c.seen.empty());
}

TEST_F(Dde, DataHandlesHandedToATransactionGoWithItUnlessTheAppOwnsThem) {
  serve<0>(a, "S");
  init<1>(b, APPCMD_CLIENTONLY);
  std::vector<std::string> texts;
  a.answer = [&](UINT type, HCONV, HSZ, HSZ, HDDEDATA data, DWORD) -> HDDEDATA {
    if (type != XTYP_EXECUTE) return type == XTYP_CONNECT;
    std::string t(DdeGetData(data, nullptr, 0, 0), '?');
    DdeGetData(data, t.data(), static_cast<DWORD>(t.size()), 0);
    texts.push_back(t);
    return DDE_FACK;
  };
  HCONV conv = DdeConnect(b.id, hsz(b, "S"), 0, nullptr);
  HDDEDATA handed = DdeCreateDataHandle(b.id, "abc", 4, 0, 0, CF_TEXT, 0);
  // Three bytes placed at offset 2 make a block of five, with two zero bytes in front; so offset 3
  // is "yz", and offset 6 lies past the end and gives nothing.
  HDDEDATA kept = DdeCreateDataHandle(b.id, "xyz", 3, 2, 0, CF_TEXT, HDATA_APPOWNED);
  EXPECT_EQ(DdeGetData(kept, nullptr, 0, 0), 5u);
  char part[8] = "";
  EXPECT_EQ(DdeGetData(kept, part, 2, 3), 2u);
  EXPECT_EQ(std::string(part, 2), "yz");
  EXPECT_EQ(DdeGetData(kept, part, 8, 6), 0u);
  // A length of 0xFFFFFFFF says that the pointer is really a data handle. `handed` is used up by
  // the call, so freeing it fails; `kept`, made with HDATA_APPOWNED, is still there afterwards.
  EXPECT_EQ(DdeClientTransaction(reinterpret_cast<const void *>(handed), 0xFFFFFFFFUL, conv, 0, CF_TEXT,
                                 XTYP_EXECUTE, 100, nullptr),
            TRUE);
  EXPECT_FALSE(DdeFreeDataHandle(handed));
  EXPECT_EQ(DdeClientTransaction(reinterpret_cast<const void *>(kept), 0xFFFFFFFFUL, conv, 0, CF_TEXT,
                                 XTYP_EXECUTE, 100, nullptr),
            TRUE);
  EXPECT_EQ(texts, (std::vector<std::string>{std::string("abc\0", 4), std::string("\0\0xyz", 5)}));
  EXPECT_EQ(w16_DdeDataHandleCount(), 1u);
  HDDEDATA leftover = DdeCreateDataHandle(b.id, nullptr, 10, 0, 0, CF_TEXT, 0);
  EXPECT_NE(leftover, 0u);
  DdeUninitialize(b.id);  // its data handles go with it
  b.id = 0;
  EXPECT_EQ(w16_DdeDataHandleCount(), 0u);
}

TEST_F(Dde, UninitialisingEndsEveryConversationAndTellsThePartners) {
  serve<0>(a, "S");
  init<1>(b, 0);
  init<2>(c, CBF_SKIP_DISCONNECTS | APPCMD_CLIENTONLY);
  ASSERT_NE(DdeConnect(b.id, hsz(b, "S"), 0, nullptr), 0u);
  ASSERT_NE(DdeConnect(c.id, hsz(c, "S"), 0, nullptr), 0u);
  ASSERT_NE(DdeConnect(a.id, hsz(a, "S"), 0, nullptr), 0u);
  EXPECT_EQ(w16_DdeConversationCount(), 3u);
  a.seen.clear();
  EXPECT_TRUE(DdeUninitialize(a.id));
  a.id = 0;
  EXPECT_EQ(w16_DdeConversationCount(), 0u);
  EXPECT_EQ(b.seen, std::vector<std::string>{"disconnect:-:-"});
  EXPECT_TRUE(c.seen.empty());  // it skips disconnects
  EXPECT_FALSE(DdeUninitialize(0x4242));
  EXPECT_EQ(DdeGetLastError(0x4242), DMLERR_DLL_NOT_INITIALIZED);

  // A second DdeInitialize of an instance changes its filters only.
  EXPECT_EQ(DdeInitialize(&b.id, callback<1>, CBF_FAIL_CONNECTIONS, 0), DMLERR_NO_ERROR);
  init<0>(a, APPCMD_CLIENTONLY);
  ASSERT_NE(DdeNameService(b.id, hsz(b, "B"), 0, DNS_REGISTER), 0u);
  EXPECT_EQ(DdeConnect(a.id, hsz(a, "B"), 0, nullptr), 0u);
  DWORD unknown = 0x4242;
  EXPECT_EQ(DdeInitialize(&unknown, callback<1>, 0, 0), DMLERR_INVALIDPARAMETER);
  DWORD none = 0;
  EXPECT_EQ(DdeInitialize(&none, nullptr, 0, 0), DMLERR_INVALIDPARAMETER);
}

}  // namespace

namespace {

// It keeps no record, so it can serve the many instances made below, which have no slot in
// g_parties.
HDDEDATA quiet(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return type == XTYP_CONNECT; }

// Callbacks that make and end instances while the library is inside a
// call for them.
TEST_F(Dde, CallbacksMayMakeAndEndInstancesInTheMiddleOfACall) {
  std::vector<DWORD> made;
  serve<0>(a, "S");
  init<1>(b, 0);
  a.answer = [&](UINT type, HCONV, HSZ, HSZ, HDDEDATA, DWORD) -> HDDEDATA {
    // Twenty new instances while DdeConnect is still running: a table of instances that moved as
    // it grew would leave the call with stale references. The confirmation afterwards shows that
    // it carried on.
    if (type == XTYP_CONNECT)
      for (int k = 0; k < 20; ++k) {
        DWORD id = 0;
        EXPECT_EQ(DdeInitialize(&id, quiet, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
        made.push_back(id);
      }
    return type == XTYP_CONNECT;
  };
  HCONV conv = DdeConnect(b.id, hsz(b, "S"), 0, nullptr);
  ASSERT_NE(conv, 0u);
  EXPECT_EQ(a.seen.back(), "confirm:-:S");
  // TearDown does not know these instances, so they are ended here.
  for (DWORD id : made) DdeUninitialize(id);

  // b's partner ends b while b is ending their conversation.
  a.answer = [&](UINT type, HCONV, HSZ, HSZ, HDDEDATA, DWORD) -> HDDEDATA {
    if (type == XTYP_DISCONNECT) {
      // Both calls for b succeed: this one, made from inside, and the outer one that led to the
      // callback.
      EXPECT_TRUE(DdeUninitialize(g_parties[1]->id));
    }
    return 0;
  };
  EXPECT_TRUE(DdeUninitialize(b.id));
  b.id = 0;
  EXPECT_EQ(w16_DdeConversationCount(), 0u);
}

}  // namespace
