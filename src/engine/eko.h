/* The reading engine: books in, typeset pages out.
 *
 * All strings are UTF-8 and are copied. Every function may be called from any thread, on one book from several at
 * once; only eko_book_close needs to be the last call on its book. Returned records are independent copies that
 * outlive their book and go back to their eko_free_* function, which accepts null.
 *
 * A position is (chapter, offset). The offset counts UTF-16 units of the chapter's text, where a paragraph end and a
 * picture count one each, so it depends on neither font nor screen. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Codes ---- */

enum EkoResult {
    EKO_OK = 0,
    EKO_ERROR_FAILED = -1, /* also: the file is damaged, encrypted or unreadable */
    EKO_ERROR_BAD_ARGUMENT = -3,
    EKO_ERROR_NOT_FOUND = -7,     /* no such chapter; from eko_book_open: the book has no content */
    EKO_ERROR_NO_FILE = -8,       /* the book is fed by its caller and has no file to split */
    EKO_ERROR_NOT_PAGINATED = -9, /* also: pagination failed */
    EKO_ERROR_UNAVAILABLE = -12   /* the chapter has no pages, or the font family is not registered */
};

typedef enum EkoBookType { EKO_BOOK_TYPE_MARKUP_TEXT = 7 } EkoBookType;
typedef enum EkoParamType { EKO_PARAM_LAYOUT_FLAGS = 4 } EkoParamType;

enum EkoLayoutFlag { EKO_LAYOUT_JUSTIFY = 1, EKO_LAYOUT_HYPHENATE = 2 };
enum EkoHeaderFlag { EKO_HEADER_ALIGN_DEFAULT = 0, EKO_HEADER_ALIGN_CENTER = 1, EKO_HEADER_ALIGN_RIGHT = 2 };
enum EkoContentFormat { EKO_CONTENT_IN_FILE = 2, EKO_CONTENT_IN_MEMORY = 3 };
enum EkoBookmarkKind { EKO_BOOKMARK_CHAPTER_START = 0, EKO_BOOKMARK_TEXT_OFFSET = 1, EKO_BOOKMARK_SOURCE_OFFSET = 2 };
enum EkoObjectKind { EKO_OBJECT_TEXT = 1, EKO_OBJECT_IMAGE = 3 };
/* A picture can be shown when (flags & EKO_IMAGE_STATE_MASK) == EKO_IMAGE_DISPLAYABLE. */
enum EkoImageFlag { EKO_IMAGE_DISPLAYABLE = 1, EKO_IMAGE_STATE_MASK = 5 };
enum EkoSentenceMode { EKO_SENTENCES_OFF = 0, EKO_SENTENCES_ON = 2 };

/* ---- Records ---- */

typedef struct _EkoBook* EkoBookHandle;

/* Encrypted books are not supported: pass null wherever a key is asked for. */
typedef struct _EkoKeyDescriptor EkoKeyDescriptor;

/* Pass it zeroed, or pass null. */
typedef struct _EkoTaskStatus {
    int request;
    int state;
    int result;
    int progress; /* 0..100 */
    int error;    /* the first negative code */
} EkoTaskStatus;

/* Premultiplied 32-bit ARGB in little-endian order (bytes B, G, R, A), top row first. */
typedef struct _EkoBitmap {
    int format; /* 0 */
    int width;
    int height;
    int bytesPerRow;
    int byteSize;
    void* pixels;
} EkoBitmap;

/* In page pixels; right and bottom are exclusive. */
typedef struct _EkoRectAreaStruct {
    int left;
    int top;
    int right;
    int bottom;
} EkoRectAreaStruct;

typedef struct _EkoDefaultStyle {
    int margins[4]; /* top, right, bottom, left; the engine multiplies them by the zoom */
    const char* cjkFamily;
    const char* westernFamily; /* null or empty: "serif" */
    float lineHeight;          /* factor of the font size */
    float indent;              /* of a first line, in characters */
    float spacing;             /* between characters, factor of the font size */
    float paragraphGap;        /* factor of the font size: from a paragraph's last glyphs to the next one's first */
} EkoDefaultStyle;

/* The chapter heading of text books and online books. */
typedef struct _EkoHeaderStyle {
    uint32_t color; /* ARGB */
    float fontSize; /* factor of the body font size, at least 0.1 */
    float lineSpacing;
    float spaceAbove;
    float spaceBelow;
    float extraSpacing[2]; /* accepted, without effect */
    int flags;             /* EkoHeaderFlag */
} EkoHeaderStyle;

typedef struct _EkoChapterContent {
    const char* title;      /* drawn as the heading of page 0; may be null or empty */
    const char* identifier; /* not used: chapters are known by their index */
    char reserved1[8];
    int format; /* EkoContentFormat */
    int reserved2;
    const char* filePath; /* with EKO_CONTENT_IN_FILE */
    const char* text;     /* with EKO_CONTENT_IN_MEMORY */
    int reserved3;
    int textLength; /* bytes */
    const EkoKeyDescriptor* key;
} EkoChapterContent;

typedef struct _EkoChapterInfo {
    char* title;   /* may be empty */
    int pageCount; /* negative until the chapter is paginated; 0: the chapter is empty */
    float start;   /* share of the whole book, 0 to 1 */
    float end;
} EkoChapterInfo;

typedef struct _EkoBookmarkStruct {
    int kind; /* EkoBookmarkKind */
    int chapterIndex;
    int offset;
    char* text; /* null */
} EkoBookmarkStruct;

typedef struct _EkoBookMetaData {
    char* title;     /* the book's own, else the one it was opened with */
    char* author;    /* may be empty */
    char* coverPath; /* entry path for eko_book_get_raw_data; may be empty */
} EkoBookMetaData;

/* Nodes come in non-decreasing chapter order. */
typedef struct _EkoCatalogNode {
    int chapterIndex;
    char* uri;
    char* title;
    uint16_t level; /* 0 is the top */
    struct _EkoCatalogNode* next;
} EkoCatalogNode;

typedef struct _EkoObjImageStruct {
    char* entryPath; /* for eko_book_get_raw_data */
    char* altText;
    char* title;         /* empty */
    char* extractedPath; /* empty: nothing is ever extracted */
    int flags;           /* EkoImageFlag */
} EkoObjImageStruct;

typedef struct _EkoObjHrefStruct {
    char* text;  /* empty */
    char* uri;   /* resolved against its chapter, ready for both URI lookups */
    char* title; /* empty */
} EkoObjHrefStruct;

typedef struct _EkoObjectStruct {
    int kind; /* EkoObjectKind */
    EkoRectAreaStruct* rect;
    EkoObjImageStruct* image; /* null unless a picture */
    EkoObjHrefStruct* link;   /* null unless linked */
    struct _EkoObjectStruct* next;
} EkoObjectStruct;

typedef struct _EkoObjectRawData {
    char* bytes;
    unsigned length;
} EkoObjectRawData;

typedef struct _EkoSentenceStruct {
    int chapterIndex;
    int start; /* offsets */
    int end;
    char* text;
    EkoRectAreaStruct* rects; /* one for each line */
    int rectCount;
    struct _EkoSentenceStruct* next;
} EkoSentenceStruct;

/* ---- The engine and its settings ----
 * Settings and fonts may be given before eko_engine_init. Colours apply at the next render; everything else applies at
 * a chapter's next pagination. */

const char* eko_get_version(void);

/* Looks for "dic/hyph_en_us.dic" and "dic/txt_regex.dic" below the configuration directory; both are optional. */
int eko_engine_init(const char* configDirectory, const char* cacheDirectory);

/* Forgets all fonts and settings. Books that are still open stay safe to use and to close. */
void eko_engine_destroy(void);

/* Registers a font file and returns its lower-case family name, which the engine owns for the life of the process, or
 * null. Of a collection, the Simplified Chinese face is taken when there is one, else the first. */
const char* eko_add_font(const char* path);

/* Body text is 16 x zoom x fontZoom pixels high. */
int eko_set_zoom(float zoom, float fontZoom);
int eko_set_page_geometry(unsigned width, unsigned height, unsigned horizontalDpi, unsigned verticalDpi);
int eko_set_default_style(const EkoDefaultStyle* style);
int eko_set_header_style(const EkoHeaderStyle* style);
int eko_set_param(EkoParamType type, int value);

/* Overrides the default families; two null or empty names clear the replacement. */
int eko_set_replace_font(const char* cjkFamily, const char* westernFamily);

/* ARGB. The background is never painted: it only tells which of a book's own colours would be unreadable. */
int eko_set_default_colors(uint32_t textColor, uint32_t backgroundColor);

/* Sentences are at least minLength and at most maxLength units long. The mode never changes page breaks. */
int eko_set_sentence_mode(int mode, int minLength, int maxLength);

/* ---- Books ---- */

/* Opens .txt, .epub (ZIP or folder), .html, .htm and .xhtml; works before eko_engine_init. On null, status->error is
 * untouched for an empty path or another extension, EKO_ERROR_NOT_FOUND for a book without content, else
 * EKO_ERROR_FAILED. */
EkoBookHandle eko_book_open(const char* path, const EkoKeyDescriptor* key, const char* title, EkoTaskStatus* status);

/* An empty book whose chapters are fed by eko_book_add_chapter_content, at any index of 0 or more. */
EkoBookHandle eko_book_open_online(EkoBookType format, const char* workingDirectory, int maxChapterCount,
                                   const char* title);
void eko_book_close(EkoBookHandle book);

EkoBookMetaData* eko_book_get_metadata(EkoBookHandle book);
EkoObjectRawData* eko_book_get_raw_data(EkoBookHandle book, const char* entryPath);

/* A text book or an EPUB has 0 chapters until they are generated. A limit of -1 reads the whole file; a limit of n
 * reads on only until n chapters are known (or the file ends), so that a chapter near the start can be shown long
 * before a large file has been read through, and a later call goes on from there. The chapters, their places and the
 * catalogue come out the same however the reading is divided, and the ones known never change. An EPUB's catalogue is
 * given once all its chapters are. Pass 0 as the flags. Returns the chapter count known so far. */
int eko_book_generate_chapters(EkoBookHandle book, int limit, int flags);
int eko_book_get_chapter_count(EkoBookHandle book);

/* 1 once every chapter is known (always for books other than text files and EPUBs), else 0. */
int eko_book_has_all_chapters(EkoBookHandle book);

/* Cheap: never paginates. Null when there is no such chapter. */
EkoChapterInfo* eko_book_get_chapter_info(EkoBookHandle book, int chapter);
/* The entries of the chapters known so far. */
EkoCatalogNode* eko_book_get_catalog(EkoBookHandle book);

/* ---- Pages ---- The flags and reserved arguments are 0. */

/* Gives a chapter of an online book its text, unless it is paginated already, and returns its page count. */
int eko_book_add_chapter_content(EkoBookHandle book, int chapter, const EkoChapterContent* content,
                                 EkoTaskStatus* status);

/* Lays the chapter out with the current settings, also when it is paginated already. Returns its page count. */
int eko_book_paginate_chapter(EkoBookHandle book, int chapter, int flags, EkoTaskStatus* status);

/* Frees the chapter's pages and content, fed text included. */
void eko_book_depaginate_chapter(EkoBookHandle book, int chapter);

/* Draws over what the bitmap holds. EKO_ERROR_FAILED for a page out of range or a chapter that is not paginated. */
int eko_book_render_page(EkoBookHandle book, int chapter, int page, EkoBitmap* bitmap, int flags, int reserved,
                         EkoTaskStatus* status);

/* The link or picture at a point in page pixels; null when there is none. */
EkoObjectStruct* eko_book_get_object_at(EkoBookHandle book, int chapter, int page, int flags, int x, int y);

/* The page's sentences in reading order, cut off at its edges; null when it has none. Rectangles are cut to clip. */
EkoSentenceStruct* eko_book_get_sentences(EkoBookHandle book, int chapter, int page, EkoRectAreaStruct clip);

/* ---- Positions ---- */

/* The first position on the page, always of kind EKO_BOOKMARK_TEXT_OFFSET; null when there is no such page. */
EkoBookmarkStruct* eko_book_get_page_bookmark(EkoBookHandle book, int chapter, int page, int flags, int reserved);
int eko_book_get_bookmark_chapter(EkoBookHandle book, const EkoBookmarkStruct* bookmark);

/* An offset past the end gives the last page. */
int eko_book_get_bookmark_page(EkoBookHandle book, const EkoBookmarkStruct* bookmark);

/* Works before pagination. EKO_ERROR_NOT_FOUND for a link that leaves the book. */
int eko_book_get_chapter_by_uri(EkoBookHandle book, const char* uri);

/* An unknown or missing fragment gives page 0. */
int eko_book_get_page_by_uri(EkoBookHandle book, const char* uri);

/* ---- Freeing records ---- */

void eko_free_chapter_info(EkoChapterInfo* info);
void eko_free_bookmark(EkoBookmarkStruct* bookmark);
void eko_free_metadata(EkoBookMetaData* metadata);
void eko_free_catalog(EkoCatalogNode* catalog);
void eko_free_object_info(EkoObjectStruct* objects);
void eko_free_sentences(EkoSentenceStruct* sentences);
void eko_free_raw_data(EkoObjectRawData* data);

#ifdef __cplusplus
}
#endif
