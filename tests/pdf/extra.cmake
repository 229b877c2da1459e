# The module's tests open the velm-pdf.so of the build folder's lib/velm.
add_dependencies(planner_module_test velm-pdf)
# The planner's locale pages are held to ICU's own dates (support/icu_dates.h).
target_link_libraries(planner_test PRIVATE ICU::i18n ICU::uc)
