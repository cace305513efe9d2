# Real sound goes through OpenAL Soft; the null back end needs nothing.
find_package(OpenAL REQUIRED)
target_link_libraries(engine_audio PRIVATE OpenAL::OpenAL)
# The capture mix runs per sample over every voice, in sanitised Debug builds too (the tests
# capture whole runs): optimise those two files regardless.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/audio/NullAudioBackend.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/audio/MasterLimiter.cpp PROPERTIES COMPILE_OPTIONS -O2)
