# Fails when a component includes a header of one that it may not use, or when a public header includes
# a private one or forgets to export what it declares.
# usage: cmake -D ROOT=<project> -D NAME=<component> -D USES=<a,b> -P check_layers.cmake

cmake_policy(VERSION 3.25)
string(REPLACE "," ";" allowed "${NAME},${USES}")
file(GLOB_RECURSE public ${ROOT}/include/talov7/${NAME}/*.hpp)
file(GLOB_RECURSE private ${ROOT}/src/${NAME}/*.?pp ${ROOT}/${NAME}/*.?pp)

foreach(file IN LISTS public private)
  file(STRINGS ${file} includes REGEX "^#include \".*/")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "\"(talov7/)?([a-z]+)/" _ ${line})
    if(NOT CMAKE_MATCH_2 IN_LIST allowed)
      message(SEND_ERROR "${file}: ${NAME} may not ${line}")
    elseif(file IN_LIST public AND NOT CMAKE_MATCH_1)
      message(SEND_ERROR "${file}: a public header may not ${line}")
    endif()
  endforeach()
endforeach()

foreach(file IN LISTS public)
  file(READ ${file} text)
  if(text MATCHES "\nnamespace " AND NOT text MATCHES "#pragma GCC visibility push\\(default\\).*#pragma GCC visibility pop")
    message(SEND_ERROR "${file}: its declarations are not exported")
  endif()
endforeach()
