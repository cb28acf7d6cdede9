# The content test reads the manifest from the source tree and needs the pack built first.
target_compile_definitions(test_content PRIVATE
  ZENDREL_CONTENT_MANIFEST="${CMAKE_SOURCE_DIR}/content/manifest.txt")
if(TARGET content)
  add_dependencies(test_content content)
endif()
