# The module's tests open the velm-pdf.so of the build folder's lib/velm.
add_dependencies(planner_module_test velm-pdf)
