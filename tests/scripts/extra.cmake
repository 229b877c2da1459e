# A test run by ctest holds one of the machine's cores (CMakeLists.txt):
# ctest gave it one, from a count of at least the cores this test may run
# on (nproc; fewer under taskset), so that `ctest --preset P` runs as many
# tests at once as there are cores.
add_test(NAME test_presets_take_the_cores
         COMMAND sh -c "test \"$CTEST_RESOURCE_GROUP_COUNT\" = 1 && test \"$CTEST_RESOURCE_GROUP_0_CORES\" = id:all,slots:1 && slots=$(sed -n 's/.*\"slots\": \\([0-9]*\\).*/\\1/p' '${CMAKE_BINARY_DIR}/test-cores.json') && test \"$slots\" -ge $(nproc)")
