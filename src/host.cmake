# host: start-up, the packaged archive, the embedded Python and the executable `vorn`.
pkg_check_modules(VORN_PYTHON REQUIRED IMPORTED_TARGET python3-embed)
pkg_check_modules(VORN_LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
pkg_get_variable(VORN_PYTHON_PREFIX python3-embed prefix)

# Build-time settings of a packaged app, stored as text ("true" / anything else).
set(VORN_SHOW_APP_BOOT_SCREEN "false" CACHE STRING "Show the boot screen while start-up runs")
set(VORN_SHOW_APP_STARTUP_SCREEN "false" CACHE STRING "Show the app's start-up screen until the page loads")
set(VORN_HIDE_WINDOW_ON_START "false" CACHE STRING "Keep the window hidden after start-up")

file(GLOB VORN_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp)
add_library(vorn_host STATIC ${VORN_HOST_SOURCES})
qt_add_resources(vorn_host vorn_host_qml
  PREFIX /vorn
  BASE ${CMAKE_CURRENT_SOURCE_DIR}
  FILES ${CMAKE_CURRENT_SOURCE_DIR}/app/qml/Shell.qml)
target_include_directories(vorn_host PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vorn_host PUBLIC vorn_core Qt6::Gui Qt6::Network Qt6::Qml Qt6::Quick
                      PRIVATE PkgConfig::VORN_PYTHON PkgConfig::VORN_LIBZIP)
target_compile_definitions(vorn_host PRIVATE
  VORN_PYTHON_HOME="${VORN_PYTHON_PREFIX}"
  VORN_PYTHON_DIST_PACKAGES="${VORN_PYTHON_PREFIX}/lib/python3/dist-packages"
  VORN_SHOW_APP_BOOT_SCREEN="${VORN_SHOW_APP_BOOT_SCREEN}"
  VORN_SHOW_APP_STARTUP_SCREEN="${VORN_SHOW_APP_STARTUP_SCREEN}"
  VORN_HIDE_WINDOW_ON_START="${VORN_HIDE_WINDOW_ON_START}")
# The page view comes from the ui layer when it is there; without it the client still starts,
# unpacks and runs the program, with the blank screen in place of the page.
option(VORN_HOST_WITHOUT_UI "Build the client without the page view" OFF)
if(TARGET vorn_ui AND NOT VORN_HOST_WITHOUT_UI)
  target_link_libraries(vorn_host PUBLIC vorn_ui)
  target_compile_definitions(vorn_host PRIVATE VORN_HAVE_UI)
endif()

add_executable(vorn ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(vorn PRIVATE vorn_host)
set_target_properties(vorn PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
