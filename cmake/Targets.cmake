# All Qt code is compiled with the same flags, so that one precompiled header serves a whole group of targets.
add_library(qt-flags INTERFACE)
target_include_directories(qt-flags INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR})
target_compile_options(qt-flags INTERFACE -fPIC)
target_link_libraries(qt-flags INTERFACE Qt6::Core Qt6::Gui Qt6::Network Qt6::Qml Qt6::Quick)

set(core_headers <algorithm> <chrono> <functional> <map> <memory> <mutex> <optional> <vector>
    <QDateTime> <QDir> <QFile> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QMap> <QObject> <QPointer>
    <QSet> <QString> <QUrl> <QVariant>)
set(view_headers ${core_headers} <QColor> <QFont> <QImage> <QPainter> <QQuickItem>)
set(test_headers ${view_headers} <gtest/gtest.h> <gmock/gmock.h>)

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/empty.cpp CONTENT "// Gives a target without sources something to compile.\n")
foreach(group core view test)
    add_library(pch-${group} OBJECT ${CMAKE_BINARY_DIR}/empty.cpp)
    target_link_libraries(pch-${group} PRIVATE qt-flags)
    target_precompile_headers(pch-${group} PRIVATE ${${group}_headers})
    # A precompiled header holds the paths of its checkout, so it stays out of the cache, and a checksum of what went
    # into it stands in for it there.
    set_target_properties(pch-${group} PROPERTIES CXX_COMPILER_LAUNCHER "")
    string(SHA256 checksum "${${group}_headers} ${Qt6_VERSION}")
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CMakeFiles/pch-${group}.dir/cmake_pch.hxx.pch.sum CONTENT ${checksum})
endforeach()
target_link_libraries(pch-test PRIVATE GTest::gmock)

# Sets `result` to the sources below the given folders. Nobody keeps a list of files.
function(pelio_sources result)
    set(patterns)
    foreach(folder ${ARGN})
        list(APPEND patterns ${folder}/*.cpp ${folder}/*.h)
    endforeach()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
    set(${result} ${sources} ${CMAKE_BINARY_DIR}/empty.cpp PARENT_SCOPE)
endfunction()

# Makes `target` Qt code that uses the precompiled header of `group` (core, view or test).
function(pelio_use_qt target group)
    target_link_libraries(${target} PUBLIC qt-flags)
    target_precompile_headers(${target} REUSE_FROM pch-${group})
    # Without the second property a library would wait for those below it before it starts compiling.
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOGEN_ORIGIN_DEPENDS OFF)
    # CMake does not notice a header that is new to the target unless it is made to look again.
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
endfunction()

# pelio_library(Folder/Name core|view [USES folders...] [LINKS libraries...] [EXCEPT regex]) makes target Folder-Name.
function(pelio_library folder group)
    cmake_parse_arguments(arg "" "EXCEPT" "USES;LINKS" ${ARGN})
    string(REPLACE "/" "-" target ${folder})
    list(TRANSFORM arg_USES REPLACE "/" "-")
    pelio_sources(sources ${folder})
    if(arg_EXCEPT)
        list(FILTER sources EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/${arg_EXCEPT}")
    endif()
    add_library(${target} STATIC ${sources})
    pelio_use_qt(${target} ${group})
    target_link_libraries(${target} PUBLIC ${arg_USES} PRIVATE ${arg_LINKS})
endfunction()

# pelio_headers_of(target library): a library that the target loads when a feature first needs it
# (Platform/System/LateLibrary.h) lends it only its headers, so that the program does not load it at start.
function(pelio_headers_of target library)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_OPTIONS>)
endfunction()
