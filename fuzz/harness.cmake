# The fuzz targets' shared harness and their names, for the fuzz build (fuzz/CMakeLists.txt) and
# for the test suite's replay of the regression cases (tests/fuzz).
set(ARENA_FUZZ_TARGETS scene build_list asset action_map binding_overrides settings loc_table
    input_script)
set(ARENA_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(arena_fuzz_harness STATIC ${ARENA_FUZZ_DIR}/harness.cpp)
target_include_directories(arena_fuzz_harness PUBLIC ${ARENA_FUZZ_DIR})
target_link_libraries(arena_fuzz_harness
    PUBLIC engine_content engine_input engine_settings arena_game
    PRIVATE arena_warnings)
target_compile_definitions(arena_fuzz_harness
    PUBLIC ARENA_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
