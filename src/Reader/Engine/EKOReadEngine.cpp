/*
 * Drives the process-wide reading engine through its C interface and wraps the book handles it
 * returns in shared EKOBook objects. The first accepted setPaginageParams starts the engine with
 * its zoom and page geometry; that call and later ones then set the style and any forced fonts.
 * Text crosses the interface as UTF-8 bytes that must stay alive until the engine call returns.
 */
#include "Reader/Engine/EKOReadEngine.h"

#include "Platform/System/AppPaths.h"
#include "Platform/System/Log.h"
#include "Reader/Engine/EKOBook.h"
#include "engine/eko.h"

namespace pelio {
namespace {

constexpr unsigned kResolution = 300;
constexpr float kFirstLineIndent = 2;
constexpr int kLongestSentence = 100;

// The public header repeats the code as a plain number so that its users need no engine header; a
// mismatch stops the build here.
static_assert(EKOReadEngine::kErrorNoContent == EKO_ERROR_NOT_FOUND);

// The result points into the given bytes, so the array must outlive its use.
const char* orNull(const QByteArray& text) {
    return text.isEmpty() ? nullptr : text.constData();
}

// The temporary arrays live until the end of the whole expression, which covers the engine call.
// Splitting it into separate pointer variables would leave them dangling.
int replaceFonts(const QString& cjkFamily, const QString& westernFamily) {
    return eko_set_replace_font(orNull(cjkFamily.toUtf8()), orNull(westernFamily.toUtf8()));
}

} // namespace

EKOReadEngine& EKOReadEngine::sharedInstance() {
    static EKOReadEngine engine;
    return engine;
}

EKOReadEngine::~EKOReadEngine() {
    if (m_started)
        eko_engine_destroy();
}

void EKOReadEngine::destroyEngine() {
    eko_engine_destroy();
}

QString EKOReadEngine::getVersion() {
    return QString::fromUtf8(eko_get_version());
}

int EKOReadEngine::setPaginageParams(const EKOPaginageParams& params) {
    // Checked before anything starts, since the margins are indexed 0 to 3 below and a rejected
    // first call must leave the engine unstarted.
    if (params.margin.size() != 4 || params.defaultFontFamilyCJK.isEmpty())
        return EKO_ERROR_BAD_ARGUMENT;

    // The flag is set before the style is applied, so a failing style leaves the engine started
    // and the next call only retries the style. A later call with another zoom does not change it;
    // that takes setZoom.
    if (!m_started) {
        m_screenSize = params.screenSize;
        eko_engine_init(params.configDir.toUtf8().constData(), params.cacheDir.toUtf8().constData());
        eko_set_zoom(params.zoom, params.fontZoom);
        eko_set_page_geometry(params.screenSize.width(), params.screenSize.height(), kResolution, kResolution);
        m_started = true;
        Log::info("Reader", "Started reading engine " + getVersion());
    }

    // Named variables, because the style holds bare pointers into them until it is handed over.
    const QByteArray cjkFamily = params.defaultFontFamilyCJK.toUtf8();
    const QByteArray westernFamily = params.defaultFontFamilyWesten.toUtf8();
    const EkoDefaultStyle style{
        .margins = {params.margin[0], params.margin[1], params.margin[2], params.margin[3]},
        .cjkFamily = cjkFamily.constData(),
        .westernFamily = orNull(westernFamily),
        .lineHeight = params.lineHeight,
        .indent = kFirstLineIndent,
        .spacing = 0,
        .paragraphGap = params.paraGap,
    };
    int result = eko_set_default_style(&style);

    // With both families empty an earlier replacement stays in force; setReplaceFont with an empty
    // family lifts it. If only one is given, the other is passed as null.
    const bool forcesFonts = !params.forceFontFamilyCJK.isEmpty() || !params.forceFontFamilyWesten.isEmpty();
    if (result == EKO_OK && forcesFonts)
        result = replaceFonts(params.forceFontFamilyCJK, params.forceFontFamilyWesten);

    eko_set_param(EKO_PARAM_LAYOUT_FLAGS, EKO_LAYOUT_JUSTIFY | EKO_LAYOUT_HYPHENATE);
    return result;
}

int EKOReadEngine::setZoom(float zoom, float fontZoom) {
    return eko_set_zoom(zoom, fontZoom);
}

QString EKOReadEngine::addFont(const QString& path) {
    return QString::fromUtf8(eko_add_font(path.toUtf8().constData()));
}

bool EKOReadEngine::setReplaceFont(const QString& family) {
    return replaceFonts(family, family) == EKO_OK;
}

// Headings carry a colour of their own, so they are given the text colour too. The result speaks
// only for the default colours.
int EKOReadEngine::setDefaultColor(QRgb text, QRgb background) {
    setHeaderColor(text);
    return eko_set_default_colors(text, background);
}

void EKOReadEngine::setHeaderColor(QRgb color) {
    const EkoHeaderStyle style{
        .color = color,
        .fontSize = 1.5f,
        .lineSpacing = 1,
        .spaceAbove = 1.5f,
        .spaceBelow = 1.5f,
        .extraSpacing = {0.1f, 0.2f},
        .flags = EKO_HEADER_ALIGN_DEFAULT,
    };
    eko_set_header_style(&style);
}

void EKOReadEngine::enableOrDisableSentenceMode(bool enabled) {
    eko_set_sentence_mode(enabled ? EKO_SENTENCES_ON : EKO_SENTENCES_OFF, 0, enabled ? kLongestSentence : 0);
}

// The status is read only when no handle came back; its code is passed on, so callers can compare
// it with kErrorNoContent.
Result<std::shared_ptr<EKOBook>> EKOReadEngine::openBookByFilePath(const QString& path, const QString& title) {
    EkoTaskStatus status{};
    EkoBookHandle handle = eko_book_open(path.toUtf8().constData(), nullptr, title.toUtf8().constData(), &status);
    if (!handle)
        return Error{status.error, "The engine cannot open the book"};
    return std::make_shared<EKOBook>(handle);
}

std::shared_ptr<EKOBook> EKOReadEngine::openOnlineBook(int maxChapterCount) {
    EkoBookHandle handle = eko_book_open_online(EKO_BOOK_TYPE_MARKUP_TEXT, AppPaths::caches().toUtf8().constData(),
                                                maxChapterCount, nullptr);
    return handle ? std::make_shared<EKOBook>(handle) : nullptr;
}

} // namespace pelio
