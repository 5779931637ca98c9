// picbridg_fixture.h: the VM the test program made in its main.
#ifndef PICBRIDG_FIXTURE_H
#define PICBRIDG_FIXTURE_H

#include "beanvm16/jvexec.h"

ExecEnv *JpegEnv();

#endif
