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

# The layouts of the tax forms (data/2024/impresos/, format in its README.md):
# their `Posiciones` and `Ayudas` rows go into the reference database once it
# exists, and their page pictures into the program folder. The tool's checks
# fail the build with the file and line of each fault.
add_library(impresos_fuente STATIC "${CMAKE_SOURCE_DIR}/src/forms/tools/fuente_impresos.cpp"
                                   "${CMAKE_SOURCE_DIR}/src/forms/tools/fuente_impresos.h"
                                   "${CMAKE_SOURCE_DIR}/src/forms/tools/esquema_xsd.cpp"
                                   "${CMAKE_SOURCE_DIR}/src/forms/tools/esquema_xsd.h")
target_include_directories(impresos_fuente PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(impresos_fuente PUBLIC platform_db Qt6::Gui)
add_executable(generar_impresos "${CMAKE_SOURCE_DIR}/src/forms/tools/generar_impresos.cpp")
target_link_libraries(generar_impresos PRIVATE impresos_fuente)
file(GLOB _fuentes_impresos CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/2024/impresos/*.txt")
# The presentation schemas some layouts are tied to.
file(GLOB _esquemas_xsd CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/2024/impresos/*.xsd")
set(_esquemas_impresos "${CMAKE_CURRENT_SOURCE_DIR}/2024/schema/GEN24.schema,${CMAKE_CURRENT_SOURCE_DIR}/2024/schema/QOR24.schema")
# The boxes the importers, writers and panel address, checked against the layouts.
set(_direcciones_impresos "${CMAKE_CURRENT_SOURCE_DIR}/2024/impresos/direcciones.tsv")
set(_impresos_hechos "${CMAKE_CURRENT_BINARY_DIR}/impresos.hechos")
add_custom_command(OUTPUT "${_impresos_hechos}"
  COMMAND generar_impresos "${_legal}" "${TESMIRA_PROGRAMA_DIR}/2024" "${_esquemas_impresos}"
          "--direcciones=${_direcciones_impresos}" ${_fuentes_impresos}
  COMMAND ${CMAKE_COMMAND} -E touch "${_impresos_hechos}"
  DEPENDS generar_impresos "${_legal}" ${_fuentes_impresos} ${_esquemas_xsd} "${_direcciones_impresos}"
          "${CMAKE_CURRENT_SOURCE_DIR}/2024/schema/GEN24.schema" "${CMAKE_CURRENT_SOURCE_DIR}/2024/schema/QOR24.schema"
  COMMENT "Generando las disposiciones de los impresos" VERBATIM)
list(APPEND _plantillas "${_impresos_hechos}")

# The telematic layout files "<model>_Pdf" of the program folder's "2024/", from their
# readable sources (data/2024/layouts/, format in its README.md) and the form sources
# whose cells' ties give every box's record, start and length. Faults fail the build
# with file and line.
add_library(disenos_fuente STATIC "${CMAKE_SOURCE_DIR}/src/forms/tools/fuente_disenos.cpp"
                                  "${CMAKE_SOURCE_DIR}/src/forms/tools/fuente_disenos.h")
target_link_libraries(disenos_fuente PUBLIC impresos_fuente tesmira_output)
add_executable(generar_disenos_pdf "${CMAKE_SOURCE_DIR}/src/forms/tools/generar_disenos_pdf.cpp")
target_link_libraries(generar_disenos_pdf PRIVATE disenos_fuente tesmira_output)
file(GLOB _fuentes_disenos CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/2024/layouts/*.txt")
if(_fuentes_disenos)
  set(_disenos_hechos "${CMAKE_CURRENT_BINARY_DIR}/disenos_pdf.hechos")
  add_custom_command(OUTPUT "${_disenos_hechos}"
    COMMAND generar_disenos_pdf "${CMAKE_CURRENT_SOURCE_DIR}/2024/impresos" "${TESMIRA_PROGRAMA_DIR}/2024" ${_fuentes_disenos}
    COMMAND ${CMAKE_COMMAND} -E touch "${_disenos_hechos}"
    DEPENDS generar_disenos_pdf ${_fuentes_disenos} ${_fuentes_impresos}
    COMMENT "Generando los diseños de los ficheros telemáticos" VERBATIM)
  list(APPEND _plantillas "${_disenos_hechos}")
endif()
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
