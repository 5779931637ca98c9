/*
 * awtpeer.h: the native half of a component peer, as far as the toolkit's
 * core needs it: the Java peer and the window it stands for.  A peer that
 * goes while the mouse is inside it is no longer the mouse-inside peer.
 */
#ifndef AWTPEER_H
#define AWTPEER_H

#include "awtobject.h"
#include "win16/window.h"

class NativePeer : public NativeObject {
 public:
  NativePeer(HObject *javaPeer, HWND peerWindow) : NativeObject(javaPeer), window(peerWindow) {}
  ~NativePeer() override;
  int16 request(void *) override { return 0; }

  HWND window;  // 0 once the window is gone
};

#endif
