# props: property grammars, pure functions from core values to typed (Qt Gui) values.
file(GLOB VORN_PROPS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/utils/*.cpp)
if(VORN_PROPS_SOURCES)
  add_library(vorn_props STATIC ${VORN_PROPS_SOURCES})
  target_include_directories(vorn_props PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(vorn_props PUBLIC vorn_core Qt6::Gui)
endif()
