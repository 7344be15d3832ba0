#pragma once

#include "Handlers/OperationManager/OperationPorts.h"

#include <QObject>
#include <QPointer>

namespace pelio {

class PLVOperationShowController;

// Puts the operation manager's pop notices up on their card and hands the chain on to the rating prompt. The card is
// made at the first notice and serves every later one.
class OperationNoticeLink : public QObject, public OperationNoticePopUp {
public:
    static OperationNoticeLink& sharedInstance();

    bool showNotice(const PLVNoticeModel& notice, const QString& sureText, const QString& cancelText,
                    std::function<void()> onSure, std::function<void()> onCancel) override;
    void continueChain() override;

    bool isShowing() const;

private:
    OperationNoticeLink();

    PLVOperationShowController* m_card = nullptr;
};

} // namespace pelio
