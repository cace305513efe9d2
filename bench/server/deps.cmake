# The server benchmarks drive the server library in-process and over HTTP on 127.0.0.1.
target_link_libraries(bench_server PRIVATE pawbolt_server PkgConfig::SERVER_HTTPLIB)
target_compile_definitions(bench_server PRIVATE PAWBOLT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
