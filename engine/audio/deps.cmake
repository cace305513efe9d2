# Real sound goes through OpenAL Soft; the null back end needs nothing.
find_package(OpenAL REQUIRED)
target_link_libraries(engine_audio PRIVATE OpenAL::OpenAL)
