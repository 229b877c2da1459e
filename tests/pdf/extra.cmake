# The module's tests open the velm-pdf.so of the build folder's lib/velm.
add_dependencies(planner_module_test velm-pdf)
# The planner's locale pages are held to ICU's own dates (support/icu_dates.h).
target_link_libraries(planner_test PRIVATE ICU::i18n ICU::uc)
# The planner's links, outline and labels as pypdf (Debian's python3-pypdf,
# run by the system's python3) and poppler read them, for a table of runs.
# Status 77 is its skip.
find_program(VELM_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(VELM_SYSTEM_PYTHON)
  add_test(NAME pdf_navigation
           COMMAND ${VELM_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/navigation_test.py
                   --velm $<TARGET_FILE:velm>)
  set_tests_properties(pdf_navigation PROPERTIES SKIP_RETURN_CODE 77)
endif()
# An fdatasync that fails with EIO, preloaded into the real velm.
add_library(fail_fdatasync MODULE pdf/fail_fdatasync.cpp)
set_target_properties(fail_fdatasync PROPERTIES PREFIX "")
target_compile_definitions(planner_test PRIVATE
  VELM_FAIL_FDATASYNC="$<TARGET_FILE:fail_fdatasync>")
add_dependencies(planner_test fail_fdatasync)
