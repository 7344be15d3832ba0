find_package(PkgConfig REQUIRED)

pkg_check_modules(EngineLibs REQUIRED IMPORTED_TARGET
    cairo pixman-1 freetype2 harfbuzz fontconfig libunibreak libzip zlib libxml-2.0 uchardet libpcre2-8 libpng libjpeg)
