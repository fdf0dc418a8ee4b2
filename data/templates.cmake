# Database templates of the program folder, generated from the schema sources:
# "_GEN24.MDB" and "_QOR24.MDB" (copied into the data folder by the program)
# and the empty reference database "_LEGAL24.MDB".
add_executable(generar_plantillas "${CMAKE_SOURCE_DIR}/src/platform/db/tools/main.cpp")
target_link_libraries(generar_plantillas PRIVATE platform_db)

set(_plantillas)
foreach(_par IN ITEMS "GEN24.schema=_GEN24.MDB" "QOR24.schema=_QOR24.MDB")
  string(REPLACE "=" ";" _par "${_par}")
  list(GET _par 0 _fuente)
  list(GET _par 1 _destino)
  set(_salida "${TESMIRA_PROGRAMA_DIR}/2024/${_destino}")
  add_custom_command(OUTPUT "${_salida}"
    COMMAND generar_plantillas "${CMAKE_CURRENT_SOURCE_DIR}/2024/schema/${_fuente}" "${_salida}"
    DEPENDS generar_plantillas "${CMAKE_CURRENT_SOURCE_DIR}/2024/schema/${_fuente}"
    COMMENT "Generando ${_destino}" VERBATIM)
  list(APPEND _plantillas "${_salida}")
endforeach()

# The reference database is rebuilt whenever a source of it changes; the rate
# rows entered with the heading editor since the last build are carried over
# (the copy of the source it was built from tells them from shipped rows).
file(GLOB _fuentes_legal CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/2024/schema/LEGAL24*")
set(_legal "${TESMIRA_PROGRAMA_DIR}/2024/_LEGAL24.MDB")
add_custom_command(OUTPUT "${_legal}"
  COMMAND generar_plantillas "${CMAKE_CURRENT_SOURCE_DIR}/2024/schema/LEGAL24.schema" "${_legal}"
          "${CMAKE_CURRENT_BINARY_DIR}/LEGAL24.construido.schema" "LegalModulos,LegalIVA,IGIC"
  DEPENDS generar_plantillas ${_fuentes_legal}
  COMMENT "Generando _LEGAL24.MDB" VERBATIM)
list(APPEND _plantillas "${_legal}")
add_custom_target(plantillas_bd DEPENDS ${_plantillas})
add_dependencies(programa plantillas_bd)

# The collation as an extension the sqlite3 shell loads (".load <folder>/cotejo"),
# built from the layer's own comparison and placed in the program folder.
add_library(cotejo MODULE "${CMAKE_SOURCE_DIR}/src/platform/db/tools/cotejo_sqlite.cpp"
                          "${CMAKE_SOURCE_DIR}/src/platform/db/cotejo.cpp" "${CMAKE_SOURCE_DIR}/src/platform/db/cotejo.h")
target_include_directories(cotejo PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(cotejo PRIVATE Qt6::Core SQLite::SQLite3)
set_target_properties(cotejo PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${TESMIRA_PROGRAMA_DIR}"
                                        CXX_VISIBILITY_PRESET hidden AUTOMOC OFF)
if(TESMIRA_SANITIZE)
  # Loaded into programs built without the sanitizers' runtime.
  target_compile_options(cotejo PRIVATE -fno-sanitize=all)
  target_link_options(cotejo PRIVATE -fno-sanitize=all)
endif()
add_dependencies(programa cotejo)
