#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"
#include "Modules/WebPage/WebPageNotifications.h"
#include "Shared/Ports/ReadingPreferences.h"

#include <QJsonArray>
#include <QObject>

namespace pelio {

// Tells the account server which genres the reader likes, as class ids joined by ",". Without a choice it only asks
// for the genres the server keeps.
class PLVPreferInfoRequest : public PLVCustomRequest {
public:
    explicit PLVPreferInfoRequest(std::optional<QString> cids, QString userId = {});

    QString requestUrl() const override { return "/appapi/ppuser/ios/ppuser_edit_class_server.php"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;

private:
    std::optional<QString> m_cids;
    QString m_userId;
};

// Books that the server picks for some genres.
class PLVPreBookRequest : public PLVCustomRequest {
public:
    explicit PLVPreBookRequest(QString cids);

    QString requestUrl() const override { return "/iosapi/recom/dpsbook"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
    PLVRequestEncryptType encryptType() const override { return PLVRequestEncryptType::Body; }
    QStringList encryptReqParams() const override { return {"cid"}; }

private:
    QString m_selectIds;
};

// What the reader likes to read: asked on the first launch, changeable in the settings. A choice that cannot be sent
// at once waits in a small file, under the user it was made for, and goes out at a later start or after activation.
// Lives as long as the process.
class PLVPreferSelectManager : public QObject, public ReadingPreferences {
public:
    using Completion = std::function<void(bool)>;

    static PLVPreferSelectManager& sharedInstance();

    // Activates the device's user while the guide shows, so that a choice can be sent under it.
    void checkIsNewUserToShowPrefer(std::function<void(bool)> completion) override;
    // Whether the genre page is due: only on a new installation.
    bool isShowPreferVC() const override;
    void checkPreferLocalCache() override { checkCachePreferSelect(); }
    // The new reader's page, over everything in the window.
    void showPreferSelect(View& window, std::function<void(bool)> completion) override;
    bool isNewUser() const { return m_isNewUser; }

    // Stores the choice, sends it when `isUploadCids`, and fills an empty shelf when `isDownBooks`. The completion
    // runs at most once: with the upload's outcome when there is one, else with the book step's.
    void preferVCSelectedCidsOk(const QString& cids, bool isDownBooks, bool isUploadCids, Completion completion);
    // Sends what is still waiting in the file.
    void checkCachePreferSelect();

    // Of a list of eight picks, as many as there are genres from six on; any other list whole.
    static QJsonArray handlePresentBookWithCids(const QString& cids, const QJsonArray& bookList);
    // Asks the server for the books that go with the genres and puts them on the shelf.
    void addRemotePresentBookWithCids(const QString& cids, std::function<void(bool, QJsonArray)> completion);

private:
    PLVPreferSelectManager();

    void uploadPreferSelectedCids(const QString& cids, const QString& userId, Completion completion);
    void addLocalPresentBook();
    bool isShelfEmptyBook() const;
    void cachePreferSelectCids(const QString& cids);
    void removeCacheCids(const QString& userId, const QString& cids);
    QVariantMap cache() const;

    mutable bool m_isNewUser = false;
};

} // namespace pelio
