// mailopts.cpp: MAILOPTS, the mail and discussion preference pages: its
// two categories and their pages, in the order the frame shows them.
#include "pagesrv.h"
#include "prefshell.h"

namespace {

constexpr PrefPageMaker kIdentityPages[] = {
    [] { return ShellPage<102>("veldrane:PREFERENCES_IDENTITY"); },
};

constexpr PrefPageMaker kOfflinePages[] = {
    [] { return ShellPage<109>("veldrane:PREFERENCES_OFFLINE"); },
    [] { return ShellPage<111>("veldrane:PREFERENCES_OFFLINE_GROUPS"); },
};

}  // namespace

const PrefCategoryKind kServerCategories[] = {
    PrefCategoryOf(CLSID_IdentityCategory, kIdentityPages),
    PrefCategoryOf(CLSID_OfflineCategory, kOfflinePages),
};
const size_t kServerCategoryCount = sizeof kServerCategories / sizeof kServerCategories[0];
