# Imported targets for wxWidgets from wx-config: wx_base for display-free code
# (strings, files, config, processes) and wx_gui for everything else (the
# network library only for the internet file-system handler).
find_program(WX_CONFIG NAMES wx-config REQUIRED)

function(lumenade_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs}
                  OUTPUT_VARIABLE cxxflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs}
                  OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(cxxflags UNIX_COMMAND "${cxxflags}")
  separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
  set(includes "")
  set(defines "")
  set(other "")
  foreach(f IN LISTS cxxflags)
    if(f MATCHES "^-I(.*)")
      list(APPEND includes "${CMAKE_MATCH_1}")
    elseif(f MATCHES "^-D(.*)")
      list(APPEND defines "${CMAKE_MATCH_1}")
    else()
      list(APPEND other "${f}")
    endif()
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${includes})
  target_compile_definitions(${name} INTERFACE ${defines})
  target_compile_options(${name} INTERFACE ${other})
  target_link_libraries(${name} INTERFACE ${ldflags})
endfunction()

lumenade_wx_target(wx_base "base,xml")
lumenade_wx_target(wx_gui "std,aui,html,adv,net,xml")
