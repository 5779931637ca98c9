// webopts.cpp: WEBOPTS, the browser's preference pages: its three
// categories and their pages, in the order the frame shows them.
#include "pagesrv.h"
#include "prefshell.h"
#include "webpages.h"
#include "apppage.h"

namespace {

constexpr PrefPageMaker kAppearancePages[] = {
    [] { return ShellPage<101>("veldrane:PREFERENCES_APPEARANCE"); },
    [] { return ShellPage<104>("veldrane:PREFERENCES_APPEARANCE_FONTS"); },
    [] { return ShellPage<105>("veldrane:PREFERENCES_APPEARANCE_COLORS"); },
};

constexpr PrefPageMaker kVeldroPages[] = {
    NewVeldroPage,
    NewLanguagesPage,
    NewApplicationsPage,
    NewWaymarkPage,
};

constexpr PrefPageMaker kAdvancedPages[] = {
    [] { return ShellPage<106>("veldrane:PREFERENCES_ADVANCED"); },
    [] { return ShellPage<117>("veldrane:PREFERENCES_ADVANCED_CACHE"); },
    [] { return ShellPage<108>("veldrane:PREFERENCES_ADVANCED_PROXIES"); },
};

}  // namespace

const PrefCategoryKind kServerCategories[] = {
    PrefCategoryOf(CLSID_AppearanceCategory, kAppearancePages),
    PrefCategoryOf(CLSID_VeldroCategory, kVeldroPages),
    PrefCategoryOf(CLSID_AdvancedCategory, kAdvancedPages),
};
const size_t kServerCategoryCount = sizeof kServerCategories / sizeof kServerCategories[0];
