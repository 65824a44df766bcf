# ui: views, layout engine, control factory, services and the root window (Qt Quick).
file(GLOB VORN_UI_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/layout/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/widgets/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/extensions/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/services/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vorn_app.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vorn_extension.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vorn_core_extension.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vorn_service.cpp)
# Headers are listed too so that moc sees every Q_OBJECT class, header-only ones included.
file(GLOB VORN_UI_HEADERS CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/layout/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/widgets/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/extensions/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/window/*.h)
list(APPEND VORN_UI_SOURCES ${VORN_UI_HEADERS})
add_library(vorn_ui STATIC ${VORN_UI_SOURCES})
target_include_directories(vorn_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vorn_ui PUBLIC vorn_props vorn_core Qt6::Quick Qt6::Qml Qt6::QuickTemplates2 Qt6::Svg)

# The looks are small QML files compiled into the binary; views load them by their qrc path
# (qrc:/Vorn/Ui/<File>.qml), so no import path or plugin is needed at run time.
file(GLOB VORN_UI_QML CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/../qml/*.qml)
foreach(qml_file ${VORN_UI_QML})
  get_filename_component(qml_name ${qml_file} NAME)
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
