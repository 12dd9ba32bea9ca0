add_executable(velumo_window_bench window_bench.cpp)
target_link_libraries(velumo_window_bench PRIVATE velumo_app_window velumo_session velumo_engine Qt6::Test)
target_compile_definitions(velumo_window_bench PRIVATE VELUMO_SHARED_DIR="${VELUMO_SHARED_DIR}"
  MUPDF_PREFIX="${MUPDF_PREFIX}")
