// webopts.cpp: WEBOPTS, the browser's preference pages: its three
// categories and their pages, in the order the frame shows them.
#include "pagesrv.h"
#include "prefshell.h"
#include "advpages.h"
#include "fontspage.h"
#include "looks.h"
#include "webpages.h"
#include "apppage.h"

namespace {

constexpr PrefPageMaker kAppearancePages[] = {
    NewAppearancePage,
    NewFontsPage,
    NewColorsPage,
};

constexpr PrefPageMaker kVeldroPages[] = {
    NewVeldroPage,
    NewLanguagesPage,
    NewApplicationsPage,
    NewWaymarkPage,
};

constexpr PrefPageMaker kAdvancedPages[] = {
    NewAdvancedPage,
    NewCachePage,
    NewProxiesPage,
};

}  // namespace

const PrefCategoryKind kServerCategories[] = {
    PrefCategoryOf(CLSID_AppearanceCategory, kAppearancePages),
    PrefCategoryOf(CLSID_VeldroCategory, kVeldroPages),
    PrefCategoryOf(CLSID_AdvancedCategory, kAdvancedPages),
};
const size_t kServerCategoryCount = sizeof kServerCategories / sizeof kServerCategories[0];
