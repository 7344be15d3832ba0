#pragma once

#include <string>

// Books of a chosen size for the benchmark, written where it is told. False when the file could not be written.

/// A text novel of numbered chapters of short paragraphs, each of which might be a heading, in which no two are alike.
bool writeSampleNovel(const std::string& path, int megabytes);

/// An English EPUB of chapters of some 17 KB of prose, a catalogue in both kinds, a cover and a picture every so often.
bool writeSampleEpub(const std::string& path, int megabytes);
