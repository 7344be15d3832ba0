#pragma once

#include "Content/Download/PLVDownloadItem.h"
#include "Reader/Controls/EKOTableViewCell.h"
#include "Reader/Fonts/EKOFontItem.h"

namespace pelio {

class Button;

// One font: its name, its size, a mark when it is the chosen one, and a button that starts and mirrors its download.
class EKOFontsListTableViewCell : public EKOTableViewCell, public PLVDownloadItemDelegate {
public:
    explicit EKOFontsListTableViewCell(const EKOThemeManager& theme);

    void updateCellData(const EKOFontItem& font);
    void setIsCurrentFont(bool isCurrent);
    void setShouldHideSepratorLine(bool hides);

    void updateStyle() override;

    void setStatus(PLVDownloadStatus status) override;
    void updateProgress(double progress, qint64 totalBytes, qint64 receivedBytes) override;

protected:
    void layoutSubviews() override;

private:
    void setFontDownloadItem(const DownloadItemPtr& item);
    void showName();
    void showState();
    void paintButton();
    void placeChangingParts();
    bool isDownloading() const;

    void downloadAction();

    EKOFontItem m_font;
    DownloadItemPtr m_download;
    bool m_isDownloaded = false;
    bool m_watchedDownloading = false;
    ImageView* m_mark;
    ImageView* m_nameImage;
    Label* m_nameLabel; // stands in for the picture until it has arrived
    Label* m_sizeLabel;
    View* m_line;
    Button* m_downloadButton;
};

} // namespace pelio
