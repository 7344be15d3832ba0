#include "App/Developer/PLVOpenBookViewController.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/TextView.h"
#include "Shared/OpenBook/PLVOpenBookAnimationView.h"

namespace pelio {
namespace {

using Purpose = PLVOpenBookAnimationView::Purpose;
using Stage = PLVOpenBookAnimationView::Stage;

constexpr QRectF kCoverFrame{50, 100, 100, 134};
constexpr int kContentLines = 80;

} // namespace

void PLVOpenBookContentViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    // Below the status strip, where the clock would cover the first line.
    auto* text = view()->add<TextView>(view()->bounds().adjusted(0, kStatusBarHeight, 0, 0));
    text->setName("developer.content.text");
    text->setEditable(false);
    text->setText((localized("StringDeveloperContentText") + u'\n').repeated(kContentLines));

    auto* button = view()->add<Button>(QRectF(0, 300, 300, 30));
    button->setName("developer.content.button");
    button->setBackgroundColor(Qt::red);
    button->setTitle(localized("StringDeveloperTapTest"));
    button->onClick([] {});
}

void PLVOpenBookViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    m_bookContentVC = new PLVOpenBookContentViewController;
    m_bookContentVC->setParent(this);

    m_testView = view()->add<View>(kCoverFrame);
    m_testView->setName("developer.cover");
    m_testView->setBackgroundColor(Qt::green);
    m_testView->setAlpha(0.3);
    m_testView->addGesture<TapGesture>([this](TapGesture&) { openBook(); });
    // The stand-in says what it is for, at full strength over its faint green; a tap goes through to the cover.
    auto* title = view()->add<Label>(kCoverFrame, localized("StringDeveloperTapToOpen"), appFont(14),
                                     colorWithHex(0x1b5e20), Qt::AlignCenter);
    title->setName("developer.cover.title");
    title->setNumberOfLines(0);
}

void PLVOpenBookViewController::openBook() {
    NavigationController* navigation = navigationController();
    if (!navigation || m_animationView || !m_bookContentVC)
        return;
    auto* opening = new PLVOpenBookAnimationView(Purpose::Open, m_testView->screenFrame());
    m_animationView = opening;
    view()->addSubview(opening);
    opening->setExtContentViewRef(m_bookContentVC->view());
    opening->openBookWithBlock([this, opening](Stage stage) {
        if (stage != Stage::DidOpen || !m_bookContentVC)
            return;
        m_bookContentVC->view()->setTransform({});
        if (NavigationController* navigation = navigationController())
            navigation->pushViewController(m_bookContentVC, false);
        opening->discard();
    });
    m_closing = after(kShownFor, this, [this] { closeBook(); });
}

void PLVOpenBookViewController::closeBook() {
    NavigationController* navigation = navigationController();
    if (!navigation || !m_bookContentVC || navigation->topViewController() != m_bookContentVC)
        return;
    auto* closing = new PLVOpenBookAnimationView(Purpose::Close, m_testView->screenFrame());
    m_animationView = closing;
    closing->setExtContentViewRef(m_bookContentVC->view());
    closing->closeBookWithBlock([this, closing](Stage stage) {
        if (stage == Stage::WillClose) {
            if (NavigationController* navigation = navigationController())
                navigation->popViewController(false);
            view()->addSubview(closing);
        } else if (stage == Stage::DidClose) {
            closing->discard();
        }
    });
}

} // namespace pelio
