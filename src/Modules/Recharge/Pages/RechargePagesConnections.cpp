/*
 * Puts the recharge pages behind the RechargeScreens port and builds the channel chooser panels
 * that the purchase flow shows. Pages are pushed onto the main navigation, while choosers go back
 * to the caller, each with a ChooserReport child that turns the delegate's calls into the caller's
 * callbacks. Channels arrive as plain numbers, and methodsFor turns them into the model that the
 * views read. It prefers the last model the server sent, which fetchRechargeMethods leaves in
 * lastMethods for pages and choosers alike.
 */
#include "Modules/Recharge/Pages/RechargePagesConnections.h"

#include "Modules/Purchase/PurchasePanels.h"
#include "Modules/Recharge/Pages/PLVMyBalanceViewController.h"
#include "Modules/Recharge/Pages/PLVRechargeMethodInvokeViewController.h"
#include "Modules/Recharge/Pages/PLVRechargeMethodViewController.h"
#include "Modules/Recharge/Pages/PLVRechargeViewController.h"
#include "Modules/Recharge/Pages/RechargePageSupport.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Navigator.h"
#include "Shared/Ports/LaterFeatures.h"

namespace pelio {
namespace {

// Takes over `screen`: the navigation controller gets it, or it is deleted here when there is
// none. Callers must finish setting it up before the call and not touch it afterwards.
void push(ViewController* screen) {
    if (NavigationController* navigation = port<Navigator>().mainNavViewController())
        navigation->pushViewController(screen);
    else
        delete screen;
}

// The last list that the server gave, whose names the pages show; it is used only for the same channels.
std::optional<PLVRechargeMethodModel>& lastMethods() {
    // Empty until a first fetch brings a model, then kept for the rest of the run. A later fetch
    // without a model leaves the old one in place.
    static std::optional<PLVRechargeMethodModel> methods;
    return methods;
}

// The lists must match in order as well as content: after a reply of {0, 1}, asking for {1, 0}
// builds a new model. A built model skips numbers other than 0, 1 and 2, so {1, 5} gives one
// entry, WeChat, and an empty list gives none.
PLVRechargeMethodModel methodsFor(const QList<int>& channels) {
    if (lastMethods() && rechargeMethodsOf(*lastMethods()).channels == channels)
        return *lastMethods();
    PLVRechargeMethodModel model;
    model.status = RechargeMethods::kSuccess;
    QList<PLVRechargeMethodItemModel> modes;
    for (const int channel : channels) {
        const PLVRechargeModelIDType type = channel == 0   ? PLVRechargeModelIDType::Apple
                                            : channel == 1 ? PLVRechargeModelIDType::WechatPay
                                            : channel == 2 ? PLVRechargeModelIDType::Tolvex
                                                           : PLVRechargeModelIDType::Other;
        if (type == PLVRechargeModelIDType::Other)
            continue;
        // Named in the app's language, as the server names them when it sends its own list.
        const QString name =
            type == PLVRechargeModelIDType::WechatPay ? localized("StringRechargeWeChatName") : "Tolvex";
        // The entry carries the raw model ID of its type, not the channel number from the list.
        modes << PLVRechargeMethodItemModel::initWithDict(QJsonObject{{"name", name}, {"modeId", rawModelID(type)}});
    }
    model.payModes = modes;
    return model;
}

class RechargePageScreens : public RechargeScreens {
    void fetchRechargeMethods(std::function<void(const RechargeMethods&)> completion) override {
        RechargePageSupport::fetchRechargeMethods([completion](const std::optional<PLVRechargeMethodModel>& model) {
            // Remembered before the completion runs, so a completion that opens the method list at
            // once already finds the server's names. Without a model the caller gets a default
            // RechargeMethods.
            if (model)
                lastMethods() = model;
            completion(model ? rechargeMethodsOf(*model) : RechargeMethods());
        });
    }

    void showMethodList(const RechargeMethods& methods, bool offersPartner) override {
        PLVRechargeMethodModel model = methodsFor(methods.channels);
        // The partner entry needs both the model's flag and the caller's offer. `model` is a copy,
        // so switching it off here leaves the remembered list as it was.
        model.enableMiguPay = model.enableMiguPay && offersPartner;
        push(new PLVRechargeMethodViewController(model));
    }

    void showRecharge(std::optional<int> channel, bool offersPartner) override {
        // Without a channel the page opens on number 0, which methodsFor treats as the Apple type.
        auto* page = new PLVRechargeViewController(static_cast<PLVRechargeChannel>(channel.value_or(0)));
        page->setIsShowMiguRechargeView(offersPartner);
        push(page);
    }

    void showMyBalance() override { push(new PLVMyBalanceViewController); }

    // The partner platform's pages are its own feature's.
    void showPartnerRecharge(std::function<void(bool recharged)> completion) override {
        port<PartnerRechargePages>().showPartnerRecharge(std::move(completion));
    }
};

// Hands the chooser's report to the purchase flow.
class ChooserReport : public QObject, public PLVRechargeMethodSelectDelegate {
public:
    // The chooser is the parent, so the report lives as long as the panel that calls it and is
    // deleted along with it. Either callback may be empty.
    ChooserReport(QObject* parent, std::function<void(int)> chosen, std::function<void(bool)> cancelled)
        : QObject(parent), m_chosen(std::move(chosen)), m_cancelled(std::move(cancelled)) {}

    void didSelectRechargeChannel(PLVRechargeChannel channel) override {
        if (m_chosen)
            m_chosen(static_cast<int>(channel));
    }
    void rechargeMethodSelectionCanceled(bool byBackButton) override {
        if (m_cancelled)
            m_cancelled(byBackButton);
    }

private:
    std::function<void(int)> m_chosen;
    std::function<void(bool)> m_cancelled;
};

} // namespace

void connectRechargePages() {
    // The port receives a bare pointer, so the object is a static that outlives this call; calling
    // again hands over the same one.
    static RechargePageScreens screens;
    connectPort<RechargeScreens>(&screens);
}

PLVSlidePanelBaseViewController*
makeRechargeChannelChooser(const QList<int>& channels, const QString& title, bool night,
                           WeakDelegate<PLVRechargeInvokeViewControllerDelegate> leaving,
                           std::function<void(int)> chosen, std::function<void()> cancelled) {
    auto* chooser = new PLVRechargeMethodInvokeViewController;
    // This flow makes no difference between the ways of leaving, so the back-button flag is
    // dropped.
    auto* report = new ChooserReport(chooser, std::move(chosen), [cancelled = std::move(cancelled)](bool) {
        if (cancelled)
            cancelled();
    });
    chooser->setRechargeMethodDelegate({report, report});
    configRechargeChannelChooser(chooser, channels, title, night, leaving);
    return chooser;
}

bool configRechargeChannelChooser(PLVSlidePanelBaseViewController* panel, const QList<int>& channels,
                                  const QString& title, bool night,
                                  WeakDelegate<PLVRechargeInvokeViewControllerDelegate> leaving) {
    // A null panel or one of another class gives false and nothing is changed. The class is the
    // sole test, so a membership chooser passes too and keeps its notice switched off.
    auto* chooser = dynamic_cast<PLVRechargeMethodInvokeViewController*>(panel);
    if (!chooser)
        return false;
    chooser->setRechargeDelegate(leaving);
    // Must come before configDisplayMode, whose reload has to find the new channels.
    chooser->setModel(methodsFor(channels));
    chooser->configCurTitle(title);
    // Also reloads a list that is already built, so that the new channels show at once.
    chooser->configDisplayMode(night);
    return true;
}

PLVSlidePanelBaseViewController* makeMonthlyRechargeChannelChooser(const QList<int>& channels, bool night,
                                                                   std::function<void(int)> chosen,
                                                                   std::function<void(bool)> cancelled) {
    auto* chooser = new PLVRechargeMethodInvokeViewController;
    // Here `cancelled` takes the back-button flag as it comes. No recharge delegate is set, so
    // leaving is reported through this object.
    auto* report = new ChooserReport(chooser, std::move(chosen), std::move(cancelled));
    chooser->setRechargeMethodDelegate({report, report});
    chooser->setShowRechargeNotice(false);
    chooser->setModel(methodsFor(channels));
    chooser->configCurTitle(localized("StringPurchaseSelectRechargeMethod"));
    chooser->configDisplayMode(night);
    return chooser;
}

} // namespace pelio
