/*
 * Shows a text panel over a host view and ties its delayed steps to a session ID. Showing draws a
 * new ID, and so does closing at once; the fade-out, the timer and the move to another window each
 * remember the ID they began with and do nothing if it has changed. An animated dismissal fades
 * the panel first and then calls the immediate one, which takes the view off its host.
 */
#include "Shared/Toast/PLVSessionProgressHUD.h"

#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/Queues.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Screen.h"

#include <QRandomGenerator>
#include <QUuid>

#include <cmath>

namespace pelio {

namespace {

constexpr Duration kFadeDuration{200};
constexpr double kMaxTextWidth = 240;
constexpr double kMinWidthWithIndicator = 108;
constexpr double kSidePadding = 20;
constexpr double kTextOnlyPadding = 12;
constexpr double kIndicatorPadding = 18;
constexpr double kIndicatorGap = 10;
constexpr double kPlainFontSize = 16;

// Above whatever the host adds while the toast is up.
constexpr double kZPosition = 1e6;

} // namespace

PLVSessionProgressHUD::PLVSessionProgressHUD(QObject* owner) {
    setParent(owner);
    setName("toast");
    setAutoresizing(Flexible::Size);
    setZPosition(kZPosition);

    m_panel = add<View>();
    // Opaque: on a dark panel even a faint show-through of the text behind is read as a second line.
    m_panel->setBackgroundColor(colorWithHex(0x2b2b2b));
    m_panel->setCornerRadius(10);
    m_panel->setBorder(hairline(), colorWithHex(0xffffff, 0.12)); // sets it off from a night page

    m_textLabel = m_panel->add<Label>(QRectF(), QString(), boldSystemFont(kPlainFontSize), Qt::white, Qt::AlignCenter);
    m_textLabel->setNumberOfLines(0);
}

QString PLVSessionProgressHUD::createSessionID() {
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!uuid.isEmpty())
        return md5(uuid);
    constexpr quint32 kLargestRandom = 4294967295U;
    return md5(QString::asprintf("%08lx",
                                 static_cast<unsigned long>(QRandomGenerator::global()->generate() % kLargestRandom)));
}

void PLVSessionProgressHUD::setText(const QString& text) {
    m_textLabel->setText(text);
    setNeedsLayout();
}

void PLVSessionProgressHUD::setIndicatorView(View* indicator) {
    if (m_indicator)
        m_indicator->removeFromSuperview();
    m_indicator = indicator;
    if (m_indicator)
        m_panel->addSubview(m_indicator);
    setNeedsLayout();
}

void PLVSessionProgressHUD::showInView(View* view, bool animated) {
    View* host = view ? view : Screen::sharedInstance().keyWindow();
    if (!host)
        return;

    // Read before the fields below change. A toast that is already up in this host gets a new
    // session but no second fade-in, while one caught fading out is brought back.
    const bool wasUp = superview() == host && !m_fadingOut;
    m_sessionID = createSessionID();
    m_fadingOut = false;
    m_followsKeyWindow = !view;
    attachTo(host);
    if (wasUp)
        return;

    // A fade-out may still be running on the panel, so it goes before the alpha is set.
    m_panel->removeAllAnimations();
    m_panel->setAlpha(animated ? 0 : 1);
    if (animated)
        animate({.duration = kFadeDuration, .allowsTouches = true}, [this] { m_panel->setAlpha(1); });
}

void PLVSessionProgressHUD::attachTo(View* host) {
    setFrame(host->bounds());
    host->addSubview(this);
    // Laid out at once, so the panel has its place before the fade-in begins.
    layoutSubviews();
}

void PLVSessionProgressHUD::dismiss(bool animated) {
    // A second animated call doesn't restart the fade, but an immediate one gets through; the end
    // of the fade relies on that.
    if (!isShowing() || (animated && m_fadingOut))
        return;

    if (!animated) {
        m_sessionID = createSessionID();
        m_fadingOut = false;
        removeFromSuperview();
        return;
    }

    m_fadingOut = true;
    animate(
        {.duration = kFadeDuration, .allowsTouches = true}, [this] { m_panel->setAlpha(0); }, this,
        [this, session = m_sessionID](bool) {
            if (session == m_sessionID)
                dismiss(false);
        });
}

void PLVSessionProgressHUD::dismissAfterDelay(Duration delay, bool animated) {
    after(delay, this, [this, animated, session = m_sessionID] {
        if (session == m_sessionID)
            dismiss(animated);
    });
}

void PLVSessionProgressHUD::layoutSubviews() {
    // Take a text of 100 by 20 and an indicator of 40 by 40. The panel is max(100 + 40, 108) = 140
    // wide, the indicator sits at 50, 18, the text starts at 18 + 40 + 10 = 68, and the height is
    // 68 + 20 + 18 = 106. Without the indicator it is 140 by 12 + 20 + 12 = 44.
    const QSizeF text = m_textLabel->styledText().size(kMaxTextWidth);
    const double padding = m_indicator ? kIndicatorPadding : kTextOnlyPadding;

    double textTop = padding;
    double panelWidth = text.width() + 2 * kSidePadding;
    if (m_indicator) {
        const bool hasText = !text.isEmpty();
        panelWidth = hasText ? std::max(panelWidth, kMinWidthWithIndicator) : m_indicator->width() + 2 * padding;
        m_indicator->setOrigin({std::round((panelWidth - m_indicator->width()) / 2), padding});
        textTop = m_indicator->bottom() + (hasText ? kIndicatorGap : 0);
    }

    const double panelHeight = textTop + text.height() + padding;
    m_textLabel->setFrame(std::round((panelWidth - text.width()) / 2), textTop, text.width(), text.height());
    m_panel->setFrame(std::round((width() - panelWidth) / 2), std::round((height() - panelHeight) / 2), panelWidth,
                      panelHeight);
}

void PLVSessionProgressHUD::didMoveToWindow() {
    // A dismissed toast has no superview by now and needs no new window; one that was given a host
    // stays with it.
    if (isInWindow() || !isShowing() || !m_followsKeyWindow)
        return;

    // The toast that answers an alert's button starts in the alert's window, which is about to be deleted.
    setParent(processOwner());
    onMain(this, [this, session = m_sessionID] {
        // Asked for only now, after the turn in which the old window closed. If the toast was
        // dismissed or shown again in between, the session differs and it stays where it is.
        Window* window = Screen::sharedInstance().keyWindow();
        if (window && session == m_sessionID)
            attachTo(window);
    });
}

} // namespace pelio
