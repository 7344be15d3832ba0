find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Network DBus Qml Quick Svg Test WebEngineQuick)
find_package(Qt6Keychain REQUIRED)
find_package(GTest REQUIRED)
find_package(spdlog REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(EngineLibs REQUIRED IMPORTED_TARGET
    cairo pixman-1 freetype2 harfbuzz fontconfig libunibreak libzip libxml-2.0 uchardet libpcre2-8 libpng libjpeg)
pkg_check_modules(SQLite REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(Minizip REQUIRED IMPORTED_TARGET minizip zlib)
pkg_check_modules(Plist REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(MicroHttpd REQUIRED IMPORTED_TARGET libmicrohttpd)
