# The module's occurrences against Python's recurring-ical-events (Debian's
# python3-recurring-ical-events, run by the system's python3): the table of
# calendars in oracle/ over a year in five zones. Status 77 is its skip.
find_program(VELM_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(VELM_SYSTEM_PYTHON)
  add_test(NAME events_oracle
           COMMAND ${VELM_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/oracle_test.py
                   --tool $<TARGET_FILE:events_dump_tool>
                   --modules ${VELM_MODULE_OUTPUT_DIR}
                   --fixtures ${CMAKE_CURRENT_LIST_DIR}/oracle)
  set_tests_properties(events_oracle PROPERTIES SKIP_RETURN_CODE 77)
endif()
add_dependencies(events_dump_tool velm-events)

# khal (Debian's) lists the same events per day as velm's markdown pages.
if(VELM_SYSTEM_PYTHON)
  add_test(NAME events_khal
           COMMAND ${VELM_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/khal_test.py
                   --velm $<TARGET_FILE:velm>
                   --fixtures ${CMAKE_CURRENT_LIST_DIR}/oracle)
  set_tests_properties(events_khal PROPERTIES SKIP_RETURN_CODE 77)
endif()

# Times the clocks skip or show twice, and week numbers, against dateutil
# and zoneinfo.
if(VELM_SYSTEM_PYTHON)
  add_test(NAME events_dateutil_oracle
           COMMAND ${VELM_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/dateutil_oracle_test.py
                   --velm $<TARGET_FILE:velm>
                   --fixtures ${CMAKE_CURRENT_LIST_DIR}/dateutil)
  set_tests_properties(events_dateutil_oracle PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The calendars whose meaning recurring-ical-events does not follow
# (RANGE=THISANDFUTURE), held against khal only.
if(VELM_SYSTEM_PYTHON)
  add_test(NAME events_khal_only
           COMMAND ${VELM_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/khal_test.py
                   --velm $<TARGET_FILE:velm>
                   --fixtures ${CMAKE_CURRENT_LIST_DIR}/khal)
  set_tests_properties(events_khal_only PROPERTIES SKIP_RETURN_CODE 77)
endif()
