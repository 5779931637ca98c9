// mailopts.cpp: MAILOPTS, the mail and discussion preference pages: its
// two categories and their pages, in the order the frame shows them.
#include "pagesrv.h"
#include "mailpages.h"

namespace {

constexpr PrefPageMaker kIdentityPages[] = {
    NewIdentityPage,
};

constexpr PrefPageMaker kOfflinePages[] = {
    NewOfflinePage,
    NewDownloadPage,
};

}  // namespace

const PrefCategoryKind kServerCategories[] = {
    PrefCategoryOf(CLSID_IdentityCategory, kIdentityPages),
    PrefCategoryOf(CLSID_OfflineCategory, kOfflinePages),
};
const size_t kServerCategoryCount = sizeof kServerCategories / sizeof kServerCategories[0];
