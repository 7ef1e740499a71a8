# Compiler settings shared by every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Only what a public header declares is exported: each one lifts the visibility for its own text.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# The build tree is laid out like an installation, so the library finds its bundle the same way in both.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

find_program(CCACHE ccache)
if(CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

# Source names that end up in the library (`__FILE__`) start at the project's root, so that no binary holds
# the folders of the machine that built it; printed lines name the file alone in any case. The absolute form
# is mapped, and the relative ones that a compiler cache with a base folder hands the compiler: relative to
# the top of the build tree, where Ninja compiles, and to the target's folder, where a Makefile does. The
# compiler tries the last map first, so the deeper folder comes last.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
file(RELATIVE_PATH source_from_build ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
string(REGEX REPLACE "/$" "" source_from_build "${source_from_build}")
if(source_from_build)
  add_compile_options(-fmacro-prefix-map=${source_from_build}/=)
endif()
set(source_from_target "$<PATH:RELATIVE_PATH,${PROJECT_SOURCE_DIR},$<TARGET_PROPERTY:BINARY_DIR>>")
add_compile_options("$<$<BOOL:${source_from_target}>:-fmacro-prefix-map=${source_from_target}/=>")

# No fused multiply-add unless the code asks for one: results are the same on every processor.
add_compile_options(-ffp-contract=off -fno-math-errno -fno-trapping-math -fno-semantic-interposition)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
                    -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 sees overlaps in its own std::string concatenation (GCC bug 105329).
  add_compile_options(-Wno-restrict)
  # When it packs neighbouring scalars into a vector, it drops a rounding from double to float and back.
  add_compile_options(-fno-tree-slp-vectorize)
endif()
if(TALOV7_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

set(CMAKE_CXX_FLAGS_SANITISED "-O1 -g1 -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS")
if(TALOV7_SANITISERS)
  add_compile_options(-fsanitize=${TALOV7_SANITISERS} -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TALOV7_SANITISERS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Instrumented code defeats this analysis; the release build still runs it.
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
