# The loader's tests open a module of their own, built into a folder that
# holds nothing else.
add_library(velm-probe MODULE ${CMAKE_CURRENT_LIST_DIR}/probe_module.cpp)
set_target_properties(velm-probe PROPERTIES
  PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/probe_modules
  CXX_VISIBILITY_PRESET hidden)
target_include_directories(velm-probe PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(velm-probe PRIVATE velm_warnings)
add_dependencies(module_test velm-probe)
target_compile_definitions(module_test PRIVATE
  VELM_PROBE_MODULES="${CMAKE_CURRENT_BINARY_DIR}/probe_modules")

# With the C++ runtime linked in, a plain run loads the C library alone.
if(VELM_STATIC_RUNTIME)
  target_compile_definitions(loaded_libraries_test PRIVATE VELM_STATIC_RUNTIME=1)
endif()
