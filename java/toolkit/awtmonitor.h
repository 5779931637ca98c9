/*
 * awtmonitor.h: the VM monitor keyed by a native object's address, which
 * guards what Java threads and the window procedures both change in a
 * menu or a control's peer.  Entered for a scope; the same thread may
 * enter it again.
 */
#ifndef AWTMONITOR_H
#define AWTMONITOR_H

#include "awtobject.h"
#include "beanvm16/jvsys.h"

class ObjectMonitor {
 public:
  explicit ObjectMonitor(const NativeObject *object)
      : key_(reinterpret_cast<HObject *>(const_cast<NativeObject *>(object))) {
    monitorEnter(key_);
  }
  ~ObjectMonitor() { monitorExit(key_); }
  ObjectMonitor(const ObjectMonitor &) = delete;
  ObjectMonitor &operator=(const ObjectMonitor &) = delete;

 private:
  HObject *key_;
};

#endif
