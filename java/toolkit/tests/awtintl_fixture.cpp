// awtintl_fixture.cpp: the fixture's switch for the shell's text functions.
#include "awt_fixture.h"
#include "awtintl.h"
#include "hostintl/hostintl.h"

namespace tk {

void SetIntlFunctions(bool on) {
  HostOfferIntlFunctions(on);
  ForgetIntlLookups();
}

}  // namespace tk
