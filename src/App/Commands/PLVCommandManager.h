#pragma once

#include "App/Commands/PLVOpenCommand.h"

namespace pelio {

// Turns app links into navigation, wherever they come from.
class PLVCommandManager : public AppLinkRouter {
public:
    struct Outcome {
        bool handled = false;
        // Nothing when the link was malformed or needs a newer app.
        std::optional<PLVOpenCommand> command;
    };

    static PLVCommandManager& sharedInstance();

    bool handleCommandUrl(const QString& url, PLVCommandSource source) override;
    static Outcome handleCommand(const std::optional<PLVOpenCommand>& command);
};

} // namespace pelio
