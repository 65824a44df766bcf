# ui: the control framework, extensions, the app root, layout engine, window, control families
# and services (Qt Quick). Families and services live in their own folders, any depth below.
set(VORN_UI_DIRS framework extensions root layout painting window routing controls services)
set(VORN_UI_SOURCES)
foreach(dir ${VORN_UI_DIRS})
  # Headers are listed too so that moc sees every Q_OBJECT class, header-only ones included.
  file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
  list(APPEND VORN_UI_SOURCES ${dir_sources})
endforeach()

# Registration: every src/controls/<family>/<family>_family.cpp and src/services/<service>/
# <service>_service.cpp defines one registration function, named after its folder; the generated
# unit calls them all, so a new family or service touches no shared file.
set(VORN_REGISTRATION_DECLARATIONS "")
set(VORN_FAMILY_CALLS "")
set(VORN_SERVICE_CALLS "")
foreach(kind family service)
  if(kind STREQUAL "family")
    file(GLOB units CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/controls/*/*_family.cpp)
  else()
    file(GLOB units CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/services/*/*_service.cpp)
  endif()
  list(SORT units)
  foreach(unit ${units})
    get_filename_component(folder ${unit} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    get_filename_component(stem ${unit} NAME_WE)
    if(NOT stem STREQUAL "${folder}_${kind}")
      continue() # a service folder may hold more units; only <folder>_service.cpp registers
    endif()
    if(kind STREQUAL "family")
      string(APPEND VORN_REGISTRATION_DECLARATIONS "VORN_CONTROL_FAMILY(${folder});\n")
      string(APPEND VORN_FAMILY_CALLS "    vornRegisterControlFamily_${folder}(table);\n")
    else()
      string(APPEND VORN_REGISTRATION_DECLARATIONS "VORN_SERVICE(${folder});\n")
      string(APPEND VORN_SERVICE_CALLS "    vornRegisterService_${folder}(table);\n")
    endif()
  endforeach()
endforeach()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/extensions/registered_units.cpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/registered_units.cpp @ONLY)
list(APPEND VORN_UI_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/registered_units.cpp)

add_library(vorn_ui STATIC ${VORN_UI_SOURCES})
target_include_directories(vorn_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The window service talks to the X server directly for what Qt has no call for (task bar
# skipping, frame brightness, move permission).
pkg_check_modules(VORN_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(vorn_ui PUBLIC vorn_props vorn_core Qt6::Quick Qt6::Qml Qt6::QuickTemplates2 Qt6::Svg
                      Qt6::DBus PkgConfig::VORN_XCB)

# The looks are small QML files compiled into the binary, one folder per family below qml/; views
# load them by file name (qrc:/Vorn/Ui/<File>.qml), so no import path or plugin is needed at run
# time, and a file name must be unique across the folders.
file(GLOB_RECURSE VORN_UI_QML CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/../qml/*.qml)
set(qml_names)
foreach(qml_file ${VORN_UI_QML})
  get_filename_component(qml_name ${qml_file} NAME)
  if(qml_name IN_LIST qml_names)
    message(FATAL_ERROR "Two looks named ${qml_name} under qml/: views load looks by file name")
  endif()
  list(APPEND qml_names ${qml_name})
  set_source_files_properties(${qml_file} PROPERTIES QT_RESOURCE_ALIAS ${qml_name})
endforeach()
qt_add_qml_module(vorn_ui
  URI Vorn.Ui
  VERSION 1.0
  NO_PLUGIN
  RESOURCE_PREFIX /
  OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/Vorn/Ui
  QML_FILES ${VORN_UI_QML})

# The icon fonts travel inside the binary; views load them once (qrc:/vorn/fonts/<file>).
file(GLOB VORN_UI_FONTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/../resources/fonts/*.ttf)
if(VORN_UI_FONTS)
  qt_add_resources(vorn_ui vorn_ui_fonts
    PREFIX /vorn/fonts
    BASE ${CMAKE_CURRENT_SOURCE_DIR}/../resources/fonts
    FILES ${VORN_UI_FONTS})
endif()

include(${CMAKE_CURRENT_SOURCE_DIR}/markdown.cmake)

# Shaders, compiled at build time into the binary (qrc:/vorn/shaders/<file>.qsb).
find_package(Qt6 REQUIRED COMPONENTS ShaderTools)
qt_add_shaders(vorn_ui vorn_ui_shaders
  PREFIX /vorn/shaders
  BASE ${CMAKE_CURRENT_SOURCE_DIR}/painting/shaders
  FILES ${CMAKE_CURRENT_SOURCE_DIR}/painting/shaders/mask_blend.frag
        ${CMAKE_CURRENT_SOURCE_DIR}/painting/shaders/backdrop_blur.frag)
