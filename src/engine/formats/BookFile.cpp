/*
 * Chooses the format by the lower-cased extension and passes text and HTML paths straight on,
 * while a container is opened here first, as a folder or else as a zip.
 */
#include "engine/formats/BookFile.h"

#include "engine/containers/File.h"
#include "engine/util/Strings.h"

#include <filesystem>

namespace eko {

OpenResult openBookFile(const std::string& path) {
    if (path.empty())
        return OpenError::UnknownFormat;

    const std::string extension = lowerCased(std::filesystem::path(path).extension().string());
    if (extension == ".txt")
        return openTextFile(path);
    if (extension == ".html" || extension == ".htm" || extension == ".xhtml")
        return openHtmlFile(path);

    std::unique_ptr<Container> container = Container::openFolder(path);
    // Without .epub, only a folder holding this entry passes; a zip under another extension is
    // UnknownFormat.
    if (extension != ".epub" && !(container && container->sizeOf("META-INF/container.xml")))
        return OpenError::UnknownFormat;
    if (!container && File(path).isOpen())
        container = Container::openZip(path);
    if (!container)
        return OpenError::Damaged;
    return openEpub(std::move(container));
}

} // namespace eko
