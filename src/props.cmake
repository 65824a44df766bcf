# props: property grammars, pure functions from core values to typed (Qt Gui) values; the
# generated tables (icons) apart in props/generated/.
file(GLOB VORN_PROPS_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/props/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/props/generated/*.cpp)
if(VORN_PROPS_SOURCES)
  add_library(vorn_props STATIC ${VORN_PROPS_SOURCES})
  target_include_directories(vorn_props PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(vorn_props PUBLIC vorn_core Qt6::Gui)
endif()
