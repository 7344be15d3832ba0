#pragma once

#include "Platform/Ui/TextInput.h"

namespace pelio {

class Button;

// One line of text to type in, centred in height, on a clear background.
class TextField : public TextInput {
    Q_OBJECT

public:
    enum class ClearButton { Never, WhileEditing, Always }; // shown only while there is text

    explicit TextField(const QRectF& frame = {});

    bool isSecure() const { return m_secure; }
    void setSecure(bool secure); // shows dots, and keeps the text from the clipboard and from input methods
    void setClearButton(ClearButton mode);
    void setLeftView(View* view);                // before the text, at its own size: a search icon, say
    void setTextInsets(const QMarginsF& insets); // around all of it

    std::function<bool()> shouldClear; // asked for the clear button, in place of `shouldChange`

    QString visibleText() const override;

signals:
    void returnPressed(); // the field keeps the focus

protected:
    void layoutSubviews() override;
    void inputStateChanged() override;
    bool handleKey(const QKeyEvent& event) override;

private:
    Button* m_clearButton;
    QPointer<View> m_leftView;
    QMarginsF m_insets;
    ClearButton m_clearMode = ClearButton::Never;
    bool m_secure = false;
};

} // namespace pelio
