# The NumberText sweep against the reference: every stride-th positive single
# (and its negative) plus the boundary values. The full walk (stride 1) is run
# by hand from a Release build; here a stride keeps the test within seconds,
# a longer one for the slower sanitizer and Debug builds.
if(TARGET number_text_exhaustive_tool)
  if(CMAKE_CXX_FLAGS MATCHES "sanitize" OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(velm_number_text_stride 1021)
  else()
    set(velm_number_text_stride 257)
  endif()
  add_test(NAME number_text_exhaustive_sample
           COMMAND number_text_exhaustive_tool --stride ${velm_number_text_stride} --threads 2)
  set_tests_properties(number_text_exhaustive_sample PROPERTIES TIMEOUT 300 PROCESSORS 2)
endif()
