#pragma once

#include "Shared/Base/PLVUIView.h"

namespace pelio {

class AlertView;
class ImageView;
class Label;
class SDLoopProgressView;

// The bottom sheet of the Wi-Fi import: whether the server runs, its address, and the book that is coming in.
class PLVImportBooksForWifiView : public PLVUIView {
    Q_OBJECT

public:
    // An empty host means that the server is off.
    explicit PLVImportBooksForWifiView(const QString& host);

    void updateWifiState(const QString& host);

    void uploadStarted();
    void updateUploadProgress(double progress);
    void uploadFinished();
    // The count goes up only for a book that reached the shelf: not for one whose replacement is still asked about,
    // declined, or refused.
    void bookImported();
    void uploadInterrupted();

    // Asks first while a book is coming in.
    void quitAction();

signals:
    void quit();

private:
    enum class ImportState { Idle = 0, Started = 1, InProgress = 2, Finished = 3, Interrupted = 4 };

    void buildTitleArea();
    void buildUploadArea();
    void layOutForServer(const QString& host);
    void fitToAreas();
    void showServerClosed();
    void showInterruption();
    void showCount(const QString& key);
    void quitNow();

    ImportState m_uploadState = ImportState::Idle;
    int m_importNumber = 0;
    QPointer<AlertView> m_quitQuestion;

    ImageView* m_wifiStateImageView;
    Label* m_wifiSwitchLabel;
    Label* m_sameWiFiLabel;
    Label* m_notLeaveLabel;

    View* m_uploadView;
    Label* m_browserHintLabel;
    Label* m_addressLabel;
    Label* m_importStateLabel;
    Label* m_importNumberLabel;
    Label* m_progressLabel;
    SDLoopProgressView* m_progressView;
    ImageView* m_interruptionImageView;
    QPointer<View> m_uploadFinishView;

    View* m_quitBar;
};

} // namespace pelio
