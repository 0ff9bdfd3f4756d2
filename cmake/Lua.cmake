# Lua 5.3.6 compiled as C++: errors unwind as exceptions, so bindings' destructors run,
# and protected calls catch only Lua's own error object; yields jump (see src/Lua/LuaBuildConfig.h).
if(NOT EXISTS "${QS_LUA_DIR}/lua.h")
    message(FATAL_ERROR "Lua sources not found in ${QS_LUA_DIR}; run tools/bootstrap.sh first")
endif()

file(GLOB QS_LUA_SOURCES "${QS_LUA_DIR}/*.c")
list(REMOVE_ITEM QS_LUA_SOURCES "${QS_LUA_DIR}/lua.c" "${QS_LUA_DIR}/luac.c")
set_source_files_properties(${QS_LUA_SOURCES} PROPERTIES LANGUAGE CXX)

# The generator math.random draws from: project code, built with the project's warnings.
add_library(platform_random STATIC "${CMAKE_SOURCE_DIR}/src/Platform/Random.cpp")
target_include_directories(platform_random PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_compile_options(platform_random PRIVATE ${QS_WARNINGS})

add_library(lua53 STATIC ${QS_LUA_SOURCES})
target_include_directories(lua53 SYSTEM PUBLIC "${QS_LUA_DIR}")
target_compile_definitions(lua53 PUBLIC LUA_USE_LINUX)
target_compile_options(lua53 PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-x c++>
    -include "${CMAKE_SOURCE_DIR}/src/Lua/LuaBuildConfig.h"
    -w)
target_link_libraries(lua53 PUBLIC platform_random ${CMAKE_DL_LIBS} m)
