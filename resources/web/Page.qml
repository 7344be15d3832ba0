// The engine's side of a WebView. All decisions are the host's (src/Platform/Web/EnginePage.h).
import QtQuick
import QtWebEngine

WebEngineView {
    required property QtObject host
    required property string bridgeScript
    required property string touchScript
    required property string language
    required property bool privateCookies
    property var dialog: null

    function evaluate(id, script) {
        runJavaScript(script, result => host?.scriptEnded(id, result));
    }

    function answerDialog(accepted) {
        const request = dialog;
        dialog = null;
        if (accepted)
            request.dialogAccept("");
        else
            request.dialogReject();
    }

    backgroundColor: "transparent"
    settings.errorPageEnabled: false
    settings.showScrollBars: false
    settings.localContentCanAccessFileUrls: false
    // Every link then comes to onNavigationRequested, which lets none out to another program.
    settings.unknownUrlSchemePolicy: WebEngineSettings.AllowAllUnknownUrlSchemes

    Component.onCompleted: {
        // A profile of its own, kept in memory only, holds this page's cookies and goes with it.
        if (privateCookies)
            profile = Qt.createQmlObject("import QtWebEngine; WebEngineProfile { offTheRecord: true }", this);
        profile.httpAcceptLanguage = language;
        // Pages keep nothing of what they fetched: the store's pages and answers are asked for afresh each time.
        profile.httpCacheType = WebEngineProfile.NoCache;
        const atCreation = (name, sourceCode, worldId) =>
            ({ name, sourceCode, worldId, injectionPoint: WebEngineScript.DocumentCreation });
        userScripts.collection = [atCreation("bridge", bridgeScript, WebEngineScript.MainWorld),
                                  atCreation("touch", touchScript, WebEngineScript.ApplicationWorld)];
    }

    onNavigationRequested: request => {
        if (!host?.allowNavigation(request.url, request.isMainFrame))
            request.reject();
    }

    // There is only this one window.
    onNewWindowRequested: request => {
        if (request.userInitiated && host?.allowNavigation(request.requestedUrl, true))
            url = request.requestedUrl;
    }

    onLoadingChanged: info => {
        if (info.status === WebEngineView.LoadSucceededStatus)
            host?.loadSucceeded();
        else if (info.status === WebEngineView.LoadFailedStatus)
            host?.loadFailed(info.url, info.errorCode, info.errorString);
        else if (info.status === WebEngineView.LoadStoppedStatus)
            host?.loadStopped(info.url);
    }

    onRenderProcessTerminated: status => {
        if (status !== WebEngineView.NormalTerminationStatus)
            host?.processEnded();
    }

    onScrollPositionChanged: host?.scrolled(scrollPosition)

    onJavaScriptDialogRequested: request => {
        request.accepted = true;
        if (host?.isBridgeMessage(request.message)) {
            request.dialogAccept(host.answerBridge(request.securityOrigin, request.message, request.defaultText));
        } else if (!host || request.type === JavaScriptDialogRequest.DialogTypePrompt) {
            request.dialogReject();
        } else if (request.type === JavaScriptDialogRequest.DialogTypeBeforeUnload) {
            request.dialogAccept("");
        } else {
            dialog = request;
            host.showDialog(request.message, request.type === JavaScriptDialogRequest.DialogTypeConfirm);
        }
    }

    // The desktop's menus and dialogs have no place on a phone's screen.
    onContextMenuRequested: request => request.accepted = true
    onTouchSelectionMenuRequested: request => request.accepted = true
    onTooltipRequested: request => request.accepted = true
    onAuthenticationDialogRequested: request => { request.accepted = true; request.dialogReject(); }
    onColorDialogRequested: request => { request.accepted = true; request.dialogReject(); }
    onFileDialogRequested: request => { request.accepted = true; request.dialogReject(); }
    // A page's console may hold its address, and with it the device's identity.
    onJavaScriptConsoleMessage: {}
}
