#pragma once

#include "Handlers/OperationManager/PLVOperationModel.h"
#include "Platform/Ui/View.h"

#include <optional>

namespace pelio {

class Button;

// The gift badge that floats over the shelf: a picture button that opens the gift's link, with a small close button in
// its top right corner. Closing only hides it.
class PLVGiftView : public View {
public:
    static constexpr double kSize = 40;

    explicit PLVGiftView(const QRectF& frame);

    void setGift(const PLVBannerModel& gift);
    const std::optional<PLVBannerModel>& giftModel() const { return m_giftModel; }

    Button* giftButton() const { return m_giftButton; }
    Button* closeButton() const { return m_closeButton; }

private:
    void onGiftButtonClick();

    std::optional<PLVBannerModel> m_giftModel;
    Button* m_giftButton;
    Button* m_closeButton;
};

} // namespace pelio
