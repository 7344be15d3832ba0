/*
 * Plays an order through to its verdict. payOrder takes a Choice from the "standInOutcome" setting
 * or from a sheet; decide posts a paid one to the service first, and answer then carries the
 * verdict back, as a link after a trip to the program or through the completion inside the app.
 * Whether the program is there is read once, when the order starts, and handed down the chain as
 * fromProgram, so the way back matches the way out.
 */
#include "Modules/Payment/TolvexKit.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Handlers/Social/Social.h"
#include "Modules/Payment/PLVThirdPartPay.h"
#include "Platform/Services/Sandbox.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Resources.h"
#include "Platform/System/SystemEvents.h"
#include "Platform/Ui/ActionSheet.h"

#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace pelio::TolvexKit {

namespace {

// Serves both as the sign that the program is there and as the base of the address that decide
// posts to.
constexpr const char* kHostKey = "tolvexApiHost";
// The trip into the other program and back.
constexpr Duration kRoundTrip = 300ms;

// What the reader may answer, and the verdict each gives; none is a return without one.
struct Choice {
    const char* titleKey;
    std::optional<int> status;
    // Money has changed hands: the service tells the payment server.
    bool paid;
};

// The order counts: choiceByOutcome picks entries by position, so a moved or inserted entry needs
// its number changed there too.
const QList<Choice>& choices() {
    static const QList<Choice> list{
        {"StringTolvexVerdictSuccess", TolvexStatus::kSuccess, true},
        {"StringTolvexVerdictProcessing", TolvexStatus::kProcessing, true},
        {"StringTolvexVerdictFailure", TolvexStatus::kFailed, false},
        {"StringTolvexVerdictNetwork", TolvexStatus::kNetworkError, false},
        {"StringTolvexVerdictReturn", std::nullopt, false},
    };
    return list;
}

// Kept apart from choices() because it is the sheet's cancel button and the fallback wherever no
// entry matches.
const Choice kCancel{"StringTolvexVerdictCancel", TolvexStatus::kCancelled, false};

// "failure" gives entry 2 of choices(); a word outside the table, "cancel" among them, gives
// kCancel.
const Choice& choiceByOutcome(const QString& outcome) {
    static const QMap<QString, int> names{
        {"success", 0}, {"processing", 1}, {"failure", 2}, {"network", 3}, {"none", 4}};
    return names.contains(outcome) ? choices()[names[outcome]] : kCancel;
}

QString returnLink(const QString& scheme, int status) {
    QUrlQuery query;
    query.addQueryItem("resultStatus", QString::number(status));
    return scheme + "://safepay/?" + query.toString(QUrl::FullyEncoded);
}

// Back in the app: through the link when the program was in front, else straight to the completion. Without a
// scheme the program comes back with no link.
void answer(const Choice& choice, bool fromProgram, const QString& scheme, std::function<void(int)> completion) {
    if (!fromProgram) {
        // The "none" choice has no status, so the completion is then not called at all.
        if (choice.status && completion)
            completion(*choice.status);
        return;
    }
    // The app is back in the foreground before the link is posted. The completion is not used on
    // this way.
    after(kRoundTrip, processOwner(), [choice, scheme] {
        LifeCycle::enterForeground();
        if (choice.status && !scheme.isEmpty())
            SystemEvents::kOpenLink.post(returnLink(scheme, *choice.status));
    });
}

void decide(const QString& order, const Choice& choice, bool fromProgram, const QString& scheme,
            std::function<void(int)> completion) {
    if (!choice.paid)
        return answer(choice, fromProgram, scheme, std::move(completion));
    // Both paid entries carry a status, so neither of them is sent as the 0.
    const QJsonObject payment{{"order", order}, {"resultStatus", choice.status.value_or(0)}};
    postToSandbox(Social::serviceUrl(kHostKey, "/pay"), payment,
                  [choice, fromProgram, scheme, completion](bool accepted) {
                      // A service that never heard of the payment has not taken the money.
                      static const Choice unreachable{"", TolvexStatus::kNetworkError, false};
                      // A chosen success that the service does not accept therefore comes back as
                      // kNetworkError.
                      answer(accepted ? choice : unreachable, fromProgram, scheme, completion);
                  });
}

} // namespace

bool isInstalled() {
    return !appConfig(kHostKey).isEmpty() && appConfig("tolvexInstalled") != "0";
}

// A link without the value yields an empty text, which toInt refuses just as it refuses letters;
// the flag keeps both apart from a real status of 0.
std::optional<int> resultStatusOf(const QString& url) {
    bool ok = false;
    const int status = QUrlQuery(QUrl(url)).queryItemValue("resultStatus").toInt(&ok);
    return ok ? std::optional(status) : std::nullopt;
}

bool takeWebPayment(const QString& link) {
    const QUrl url(link);
    if (url.scheme() != "tolvex" || url.host() != "pay" || !isInstalled() ||
        QUrlQuery(url).queryItemValue("order").isEmpty())
        return false;
    // The link's own query serves as the order, which is where payOrder finds the amount for the
    // sheet. With an empty scheme answer brings the app back and posts no link.
    payOrder(url.query(QUrl::FullyEncoded), QString(), {});
    return true;
}

void payOrder(const QString& order, const QString& scheme, std::function<void(int)> completion) {
    const bool fromProgram = isInstalled();
    // The program comes to the front: the app resigns active until it comes back.
    if (fromProgram)
        LifeCycle::enterBackground();

    // Asked only after the app has left, so an outcome set beforehand goes through the same
    // departure and return as a tapped one.
    if (const QString outcome = appConfig("standInOutcome"); !outcome.isEmpty())
        return decide(order, choiceByOutcome(outcome), fromProgram, scheme, std::move(completion));

    QStringList titles;
    for (const Choice& choice : choices())
        titles << localized(choice.titleKey);
    auto* sheet = new ActionSheet(localized("StringTolvexSandboxTitle") + "\n" +
                                      QUrlQuery(order).queryItemValue("amount") + localized("StringTolvexSandboxYuan"),
                                  localized(kCancel.titleKey), {}, titles);
    sheet->setName("tolvex.sheet");
    if (fromProgram)
        sheet->setWindowLevel(WindowLevel::OtherProgram);
    sheet->onClicked(processOwner(), [sheet, order, fromProgram, scheme, completion](int index) {
        // The button is matched by its title, since the sheet's buttons are not numbered as
        // choices() is. The localized titles must therefore differ from one another; a title that
        // matches none leaves kCancel.
        const QString title = sheet->buttonTitles().value(index);
        const Choice* chosen = &kCancel;
        for (const Choice& choice : choices()) {
            if (localized(choice.titleKey) == title)
                chosen = &choice;
        }
        decide(order, *chosen, fromProgram, scheme, completion);
    });
    sheet->show();
}

} // namespace pelio::TolvexKit
