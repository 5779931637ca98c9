// jvprofile.cpp: the call profiler (see interp/jvprofile.h).
//
// The report sorts a copy of the used slots, so the table keeps every pair
// in the slot its probe finds and profiling can go on after a report.
#include "interp/jvprofile.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "basert16/prhost.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvsys.h"
#include "win16/dosfile.h"

int16 callProfiling = 0;
ProfileEntry *profileTable = nullptr;
int32 profileEntryCount = 0;
const char *profileFileName = "java.prof";

namespace {

constexpr int32 kNameBuffer = 512;

// XOR ignores order, so A calling B and B calling A share a home slot, as do all self-recursive
// pairs, at slot 0; probe tells them apart. Addresses 0x1000 and 0x1010 mix to 0x10, which the
// shift turns into slot 4.
uint32 homeSlot(const MethodBlock *caller, const MethodBlock *callee) {
  const uint32 mixed = reinterpret_cast<uint32>(caller) ^ reinterpret_cast<uint32>(callee);
  return (mixed >> 2) % PROFILE_SLOTS;
}

// The pair's slot, or the empty slot where it belongs.
ProfileEntry *probe(MethodBlock *caller, MethodBlock *callee) {
  uint32 slot = homeSlot(caller, callee);
  // The loop ends because at most 10,000 of the 10,001 slots are ever filled, so an empty one is
  // met. Entries must not be removed singly: a hole would cut off pairs stored further down the
  // chain.
  for (;;) {
    ProfileEntry *e = &profileTable[slot];
    if (e->callee == nullptr || (e->caller == caller && e->callee == callee)) return e;
    slot = slot == 0 ? PROFILE_SLOTS - 1 : slot - 1;
  }
}

void methodText(char *out, const MethodBlock *mb) {
  snprintf(out, kNameBuffer, "%s.%s%s", unhand_class(mb->fb.clazz)->name, mb->fb.name, mb->fb.signature);
}

void calleeText(char *out, const MethodBlock *mb) {
  // The sentinel must be tested before anything reads through mb, since -1 is no address of a
  // method.
  if (mb == PROFILE_COLLECTOR) {
    strcpy(out, "java/lang/System.gc()V ");
  } else if (strncmp(unhand_class(mb->fb.clazz)->name, "java/lang/System", 16) == 0 &&
             strncmp(mb->fb.name, "gc", 2) == 0) {
    strcpy(out, "<unknown callee>");
  } else {
    methodText(out, mb);
  }
}

void callerText(char *out, const MethodBlock *mb) {
  if (mb == nullptr) {
    strcpy(out, "<unknown caller>");
  } else {
    methodText(out, mb);
  }
}

bool isCompiled(const MethodBlock *mb) {
  return mb != PROFILE_COLLECTOR && (mb->fb.access & ACC_MACHINE_COMPILED) != 0;
}

}  // namespace

bool16 ProfileReset(void) {
  if (profileTable == nullptr) {
    profileTable = static_cast<ProfileEntry *>(rt_calloc(PROFILE_SLOTS, sizeof(ProfileEntry)));
    // On failure the table stays null, and ProfileRecordCall and ProfileDump then do nothing.
    if (profileTable == nullptr) return PR_FALSE;
  } else {
    memset(profileTable, 0, PROFILE_SLOTS * sizeof(ProfileEntry));
  }
  profileEntryCount = 0;
  return PR_TRUE;
}

uint32 ProfileClock(void) { return sysMillisLow(); }

void ProfileRecordCall(MethodBlock *caller, MethodBlock *callee, int32 elapsed) {
  if (profileTable == nullptr) return;
  ProfileEntry *e = probe(caller, callee);
  if (e->callee == nullptr) {
    // Only a new pair can overflow; known pairs go on counting in a full table. The check comes
    // before the slot is claimed, which keeps the one empty slot that probe relies on.
    if (profileEntryCount >= PROFILE_MAX_ENTRIES) {
      ConsolePrintf(consoleErrorStream, "profile table overflow\n");
      sysExit(1);
      return;
    }
    ++profileEntryCount;
    e->caller = caller;
    e->callee = callee;
  }
  e->count += 1;
  // The sum wraps modulo 2^32.
  e->time += static_cast<uint32>(elapsed);
}

void ProfileDump(FILE *stream) {
  if (profileTable == nullptr) return;
  std::vector<ProfileEntry> used;
  for (int32 i = 0; i < PROFILE_SLOTS; ++i) {
    if (profileTable[i].callee != nullptr) used.push_back(profileTable[i]);
  }
  // The sort is ascending and read backwards, so among equal counts the higher slot prints first.
  std::stable_sort(used.begin(), used.end(),
                   [](const ProfileEntry &a, const ProfileEntry &b) { return a.count < b.count; });
  fprintf(stream, "%8s   %35s %35s %10s\n", "count", "callee", "caller", "time");
  char callee[kNameBuffer];
  char caller[kNameBuffer];
  for (auto e = used.rbegin(); e != used.rend(); ++e) {
    calleeText(callee, e->callee);
    callerText(caller, e->caller);
    // Names are cut to their first 35 characters. Counts and times above 2,147,483,647 print as
    // negative.
    fprintf(stream, "%8d %c %35.35s %35.35s %10d\n", static_cast<int>(e->count), isCompiled(e->callee) ? 'C' : ' ',
            callee, caller, static_cast<int>(e->time));
  }
}

void ProfileWrite(void) {
  // Mode "w" empties an earlier report, even when there is no table to dump.
  FILE *file = dos_fopen(profileFileName, "w");
  if (file == nullptr) {
    ConsolePrintf(consoleErrorStream, "Can't write to %s\n", profileFileName);
    return;
  }
  ProfileDump(file);
  fclose(file);
}

void jlong_udivmod(void) {}
