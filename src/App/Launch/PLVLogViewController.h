#pragma once

#include "Platform/Ui/StyledText.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class TextView;

// The developer log as it stood when the screen opened, each line in the colour of its level. A line without a level
// keeps the colour of the line above, so that a message of several lines is of one colour.
class PLVLogViewController : public PLVUIViewController {
public:
    static QList<TextRun> parseAttributedText(const QString& text);

    void reloadshowLogTextView();
    void gotTopTop();
    void gotTopBottom();

protected:
    void viewDidLoad() override;

private:
    void initLogTextView();
    void initFunctionButton();

    QString m_logContetnString;
    TextView* m_showLogTextView = nullptr;
};

} // namespace pelio
