# core: values, codec, messages, control tree, session and channels. Qt Core/Network/WebSockets only.
file(GLOB VORN_CORE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/models/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/transport/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/session/*.cpp)
add_library(vorn_core STATIC ${VORN_CORE_SOURCES})
target_include_directories(vorn_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vorn_core PUBLIC Qt6::Core Qt6::Network Qt6::WebSockets)
