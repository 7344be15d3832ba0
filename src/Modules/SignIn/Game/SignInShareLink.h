#pragma once

#include "Modules/SignIn/Models/PLVAwardListModel.h"

namespace pelio {

// The page that shows a prize to friends: the share host, "t/" and the title, "/pt/" and the picture kind, then
// "/u/" and the prize's own picture when it has one. Title and picture address are percent-encoded whole.
QString signInShareLink(const PLVWardListEntity& prize);

// The app command that opens a prize's page inside the app. The address goes into JSON through the JSON writer and the
// JSON is percent-encoded whole, so that no address can add to or change the command.
QString signInWebPageCommand(const QString& url);

} // namespace pelio
