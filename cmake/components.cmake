# talov7_component(<name> [USES <component>...] [LINKS <library>...])
#
# Makes the object library talov7_<name> from everything under src/<name>. USES lists the components
# whose headers it may include, LINKS the outside libraries that it calls.
function(talov7_component name)
  cmake_parse_arguments(arg "" "" "USES;LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(talov7_${name} OBJECT ${sources})
  target_include_directories(talov7_${name} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(talov7_${name} PRIVATE ${arg_LINKS})
  set_target_properties(talov7_${name} PROPERTIES TALOV7_USES "${arg_USES}")
  set_property(GLOBAL APPEND PROPERTY TALOV7_COMPONENTS ${name})
endfunction()

# talov7_link_components(<target> <component>...)
#
# Links the objects of the components, and of all that they use, into the target.
function(talov7_link_components target)
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending name)
    if(NOT name IN_LIST linked)
      list(APPEND linked ${name})
      target_link_libraries(${target} PRIVATE talov7_${name})
      get_property(uses TARGET talov7_${name} PROPERTY TALOV7_USES)
      list(APPEND pending ${uses})
    endif()
  endwhile()
endfunction()
