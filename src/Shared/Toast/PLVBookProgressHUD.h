#pragma once

#include "Shared/Toast/PLVSessionProgressHUD.h"
#include "Shared/Toast/PLVToastMark.h"

#include <map>

namespace pelio {

// The app's look of a toast; it lets touches through. Most screens use PLVToastManager; those that need a loading
// view of their own keep one of these:
//
//     m_hud = new PLVBookProgressHUD(PLVToastMark::Loading, this);
//     m_hud->setText(localized("StringToastLoading"));
//     m_hud->showInView(view());
class PLVBookProgressHUD : public PLVSessionProgressHUD {
public:
    explicit PLVBookProgressHUD(PLVToastMark type = PLVToastMark::None, QObject* owner = nullptr);

    // The dark display as it comes, without the app's font, colour and touch settings.
    struct PlainLook {};
    PLVBookProgressHUD(PlainLook, PLVToastMark type, QObject* owner = nullptr);

    PLVToastMark type() const { return m_type; }
    void updateToastType(PLVToastMark type);

private:
    std::map<PLVToastMark, View*> m_indicators;
    PLVToastMark m_type = PLVToastMark::None;
};

} // namespace pelio
