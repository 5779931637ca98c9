/*
 * awtkeys.h: a virtual key as the Java key code a peer posts for it
 * (awtkeys.tbl).
 */
#ifndef AWTKEYS_H
#define AWTKEYS_H

#include "basert16/prtypes.h"
#include "win16/win16.h"

enum class JavaKeyKind : uint8 {
  None,     // not listed: a character, known only when the key is released
  Action,   // an action key (handleActionKey)
  Plain,    // a key with a code of its own (handleKeyPress)
  Ignored,  // nothing posted
};

struct JavaKey {
  JavaKeyKind kind;
  int32 code;  // 0 for None and Ignored
};

PR_VISIBLE JavaKey TranslateVirtualKey(UINT vk);

#endif
