#pragma once

#include "CommonLibs/Statistics/PLVKQUserStatDefines.h"

#include <QMap>

// All that a screen needs to report what the user did; nothing here fails or waits. Clicks without a numbered event and
// page views may be reported from any thread; the rest belongs to the main thread.
//
//     reportClick(Stat::Click_Mine_Settings, Stat::PageView_MineTab);
//     reportClick(10014, Stat::Click_BookShelf_DeleteBookSuccess, Stat::PageView_BookShelf, {{"bookID", id}});
//     beginPageView(Stat::PageView_Reader);
namespace pelio {

using StatExtras = QMap<QString, QString>;

void reportClick(const QString& click, const QString& page, const StatExtras& extras = {});
// Also sends the numbered event to the analytics service.
void reportClick(int analyticsEvent, const QString& click, const QString& page, const StatExtras& extras = {});
// The same pair with the click recorded first, as the daily game keeps them.
void reportClickThenEvent(int analyticsEvent, const QString& click, const QString& page, const StatExtras& extras = {});
// The numbered event alone.
void reportEvent(int analyticsEvent);

void beginPageView(const QString& page);
void endPageView(const QString& page);

// The extras that tell where the current user found a book; empty when that is not known.
StatExtras bookBindingExtras(const QString& bookID);

} // namespace pelio
