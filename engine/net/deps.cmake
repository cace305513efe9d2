# Web requests and the reachability check go through libcurl (OpenSSL flavour).
find_package(CURL REQUIRED)
target_link_libraries(engine_net PRIVATE CURL::libcurl)

# The net tests serve HTTP (and HTTPS with a certificate made on the fly) from cpp-httplib on
# 127.0.0.1. The test target is made later, in tests/, so the link is added once the whole
# project has been read.
if(PAWBOLT_TESTS)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
  find_package(OpenSSL REQUIRED)
  set_target_properties(OpenSSL::SSL OpenSSL::Crypto PROPERTIES IMPORTED_GLOBAL TRUE)
  function(pawbolt_link_net_test_deps)
    if(TARGET test_engine_net)
      target_link_libraries(test_engine_net PRIVATE PkgConfig::CPP_HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL pawbolt_link_net_test_deps)
endif()
