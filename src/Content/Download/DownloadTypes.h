#pragma once

namespace pelio {

enum class PLVDownloadStatus { Waiting = 0, Downloading = 1, Stopped = 2, Failed = 3, Finished = 4 };

// What the server says a file is.
enum class PLVDownloadFileType { Unclassified = 0, Html = 2, PlainText = 3, Mp3 = 4, Image = 5 };

// What a download is for. Unspecified is replaced by what the file's type suggests.
enum class PLVDownloadBusinessType { Unspecified = 0, Text = 2, Mp3 = 3, Image = 4 };

enum class PLVDownloadSource { User = 0, WifiAutoDownload = 1 };

// Why a download failed, as far as the reader can do something about it: a server that did not answer may well answer
// a later try.
enum class PLVDownloadFailure { None = 0, NoAnswer = 1, Other = 2 };

} // namespace pelio
