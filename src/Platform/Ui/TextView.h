#pragma once

#include "Platform/Ui/ScrollView.h"
#include "Platform/Ui/TextInput.h"

#include <optional>

namespace pelio {

// Text of any length that wraps and scrolls, on white. Return is a change like any other, with "\n".
class TextView : public TextInput {
public:
    explicit TextView(const QRectF& frame = {});

    using TextInput::setText;
    // With stretches of other colours and fonts; meant for text that is only read.
    void setText(const QString& text, const QList<TextRun>& runs);
    void setEditable(bool editable); // on at first
    void setTextInsets(const QMarginsF& insets);
    // Where the placeholder stands, when not where the text starts.
    void setPlaceholderInsets(const QMarginsF& insets);
    // Lines may break between any two characters, not only between words.
    void setBreaksLinesAnywhere(bool anywhere);

    ScrollView* scrollView() const { return m_scrollView; }
    void scrollToEnd();
    QSizeF sizeThatFits(QSizeF limit) const override; // the height of the text at the present width

protected:
    void layoutSubviews() override;
    void inputStateChanged() override;
    void caretMoved() override;

private:
    void arrange();

    ScrollView* m_scrollView = nullptr;
    QMarginsF m_insets{5, 8, 5, 8};
    std::optional<QMarginsF> m_placeholderInsets;
};

} // namespace pelio
