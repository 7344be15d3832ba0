#pragma once

#include "Modules/WebPage/PLVWebViewController.h"

namespace pelio {

// The web half of a book's last page. It shows neither indicator nor error view: without it, the heading stands alone.
class PLVLastPageWebViewController : public PLVWebViewController {
public:
    explicit PLVLastPageWebViewController(std::function<void()> loadEnded) : m_loadEnded(std::move(loadEnded)) {
        setIsShowloading(false);
    }

    void showLoadErrorView() override {}
    // Whatever the page says of itself, the last page keeps its heading and has no error view to take away.
    void webViewLoadingSuccess(bool /*succeeded*/) override { hideLoadingView(); }

protected:
    void webViewDidFinishLoad() override {
        PLVWebViewController::webViewDidFinishLoad();
        m_loadEnded();
    }

    void webViewDidFailLoad(const Error& error) override {
        PLVWebViewController::webViewDidFailLoad(error);
        m_loadEnded();
    }

private:
    std::function<void()> m_loadEnded;
};

} // namespace pelio
