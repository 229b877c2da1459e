# The whole program on redirected input, checked against the model in
# fuzz/program_fuzz.py: the saved inputs of fuzz/corpus/program, then a short
# run of random inputs with a fixed seed (the long random runs are CI's fuzz
# stage). Failing inputs of the random run land in the build tree.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(TARGET velm AND Python3_Interpreter_FOUND)
  add_test(NAME program_fuzz_replay
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/fuzz/program_fuzz.py
                   --velm $<TARGET_FILE:velm> --jobs 2
                   --replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/program)
  add_test(NAME program_fuzz_sample
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/fuzz/program_fuzz.py
                   --velm $<TARGET_FILE:velm> --jobs 2 --seed 20261223 --runs 300 --time 60
                   --save-failures ${PROJECT_BINARY_DIR}/program_fuzz_failures)
  set_tests_properties(program_fuzz_replay program_fuzz_sample PROPERTIES TIMEOUT 120 PROCESSORS 2)
endif()
