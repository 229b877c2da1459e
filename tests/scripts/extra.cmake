# A test run by ctest holds one of the machine's cores (CMakeLists.txt):
# ctest gave it one, from a count that is the machine's (nproc), so that
# `ctest --preset P` runs as many tests at once as there are cores.
add_test(NAME test_presets_take_the_cores
         COMMAND sh -c "test \"$CTEST_RESOURCE_GROUP_COUNT\" = 1 && test \"$CTEST_RESOURCE_GROUP_0_CORES\" = id:all,slots:1 && grep -q \"\\\"slots\\\": $(nproc)}\" '${CMAKE_BINARY_DIR}/test-cores.json'")
