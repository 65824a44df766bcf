# Markdown: the parser (Debian's md4c) and the code highlighter's grammars and named styles (npm
# highlight.js 11.9.0, BSD-3-Clause), bundled at configure time from the tarball that
# scripts/npm-vendor.sh fetched and checked (tools/highlight/bundle_highlighter.py) and embedded
# under qrc:/vorn/highlight/.
pkg_check_modules(VORN_MD4C REQUIRED IMPORTED_TARGET md4c)
target_link_libraries(vorn_ui PUBLIC PkgConfig::VORN_MD4C)

set(VORN_HLJS_VERSION 11.9.0)
set(VORN_HLJS_TGZ ${PROJECT_SOURCE_DIR}/.deps/npm/highlight.js-${VORN_HLJS_VERSION}.tgz)
set(VORN_HLJS_SCRIPT ${PROJECT_SOURCE_DIR}/tools/highlight/bundle_highlighter.py)
if(NOT EXISTS ${VORN_HLJS_TGZ})
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/npm-vendor.sh RESULT_VARIABLE vendor_rc)
  if(NOT vendor_rc EQUAL 0 OR NOT EXISTS ${VORN_HLJS_TGZ})
    message(FATAL_ERROR "highlight.js ${VORN_HLJS_VERSION} is missing: run `make deps`")
  endif()
endif()
find_program(VORN_BUNDLE_PYTHON3 python3 REQUIRED)
set(hljs_out ${CMAKE_CURRENT_BINARY_DIR}/highlight)
set(hljs_stamp ${hljs_out}/bundle.stamp)
if(NOT EXISTS ${hljs_stamp} OR ${VORN_HLJS_TGZ} IS_NEWER_THAN ${hljs_stamp}
   OR ${VORN_HLJS_SCRIPT} IS_NEWER_THAN ${hljs_stamp})
  file(REMOVE_RECURSE ${hljs_out})
  file(ARCHIVE_EXTRACT INPUT ${VORN_HLJS_TGZ} DESTINATION ${hljs_out}/package)
  execute_process(COMMAND ${VORN_BUNDLE_PYTHON3} ${VORN_HLJS_SCRIPT} ${hljs_out}/package/package ${hljs_out}/bundle
                  RESULT_VARIABLE bundle_rc)
  if(NOT bundle_rc EQUAL 0)
    message(FATAL_ERROR "bundling highlight.js failed")
  endif()
  file(TOUCH ${hljs_stamp})
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VORN_HLJS_TGZ} ${VORN_HLJS_SCRIPT})
file(GLOB_RECURSE hljs_files ${hljs_out}/bundle/*)
qt_add_resources(vorn_ui vorn_highlight PREFIX /vorn/highlight BASE ${hljs_out}/bundle FILES ${hljs_files})
