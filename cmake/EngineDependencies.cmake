find_package(PkgConfig REQUIRED)

pkg_check_modules(EngineLibs REQUIRED IMPORTED_TARGET
    cairo pixman-1 freetype2 harfbuzz fontconfig libunibreak zlib libxml-2.0 uchardet libpcre2-8 libpng libjpeg)
# The archive library is loaded with the first archive that a book comes in: the engine takes only its header.
pkg_check_modules(Archive REQUIRED IMPORTED_TARGET libzip)
