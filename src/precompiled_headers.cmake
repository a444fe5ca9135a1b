# Precompiled headers: most of a source's compile time here goes to parsing Qt's and the standard
# library's headers, again for every source. Two headers are precompiled once per build, one with
# what every Qt source includes and one that adds Qt GUI and Widgets, and every target that sees
# those modules reuses the matching one (GCC only: clang's builds, the fuzz build and clang-tidy,
# compile without them, which also shows a source that forgets an include).
#
# GCC takes a precompiled header only when the macros it was made with are defined alike, so each
# is made with no more than Qt's module macros and the build type's: the targets' own definitions
# (ports, paths) and Qt Test, whose headers read the test's folders, stay out of them.
option(LUMORA_PRECOMPILED_HEADERS "Precompile the Qt and standard headers (GCC)" ON)

set(lumora_pch_core_headers
  <algorithm> <functional> <memory> <optional> <vector>
  <QByteArray> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash> <QJsonDocument>
  <QJsonObject> <QList> <QObject> <QPointer> <QProcess> <QRegularExpression> <QSet> <QString>
  <QStringList> <QTemporaryDir> <QTimer> <QUrl>)
set(lumora_pch_widgets_headers
  <QAccessible> <QApplication> <QColor> <QLabel> <QMenu> <QMouseEvent> <QPainter> <QScreen>
  <QWidget> <QWindow>)

# lumora_sees_qt(target module out): whether the target's sources see Qt6::<module>, through what
# it links and what those pass on for compiling (not what they pass on for linking only).
function(lumora_sees_qt target module out)
  set(seen)
  lumora_direct_links(${target} pending)
  while(pending)
    list(POP_FRONT pending link)
    if(link MATCHES "^\\$<LINK_ONLY:" OR NOT TARGET ${link} OR link IN_LIST seen)
      continue()
    endif()
    get_target_property(alias ${link} ALIASED_TARGET)
    if(alias)
      set(link ${alias})
    endif()
    if(link STREQUAL "Qt6::${module}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    list(APPEND seen ${link})
    get_target_property(passed ${link} INTERFACE_LINK_LIBRARIES)
    if(passed)
      list(APPEND pending ${passed})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(lumora_targets_below directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    lumora_targets_below(${subdirectory} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(lumora_use_precompiled_headers)
  if(NOT LUMORA_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  lumora_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(host_source ${CMAKE_BINARY_DIR}/precompiled_headers.cpp)
  file(WRITE ${host_source} "// Only the precompiled headers are built from here.\n")
  add_library(lumora_pch_core OBJECT ${host_source})
  target_link_libraries(lumora_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(lumora_pch_core PRIVATE ${lumora_pch_core_headers})
  add_library(lumora_pch_widgets OBJECT ${host_source})
  target_link_libraries(lumora_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(lumora_pch_widgets PRIVATE
    ${lumora_pch_core_headers} ${lumora_pch_widgets_headers})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    lumora_sees_qt(${target} Widgets widgets)
    lumora_sees_qt(${target} Core core)
    if(widgets)
      target_precompile_headers(${target} REUSE_FROM lumora_pch_widgets)
    elseif(core)
      target_precompile_headers(${target} REUSE_FROM lumora_pch_core)
    endif()
  endforeach()
endfunction()
