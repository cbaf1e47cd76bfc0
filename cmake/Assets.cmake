# Every library waits for this target, so whatever generates a header adds itself to it.
add_custom_target(generated_headers)

# foyer_embed(<source> <files in the generated folder>...): the source embeds them with FOYER_EMBED.
# The source is named from the project's top folder, where the layers' targets are made.
function(foyer_embed source)
  list(TRANSFORM ARGN PREPEND ${GENERATED}/)
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/${source} DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY OBJECT_DEPENDS
               ${ARGN})
endfunction()

# foyer_strings(<package> <namespace> <guid>): turns assets/strings/<package>/<topic>/<language>.po into an HII package
# list (strings/<package>.h) and a header of ids for each topic (strings/<package>/<topic>.h).
function(foyer_strings package namespace guid)
  set(folder ${PROJECT_SOURCE_DIR}/assets/strings/${package})
  set(out ${GENERATED}/strings/${package})
  file(GLOB catalogs CONFIGURE_DEPENDS ${folder}/*/*.po)
  file(GLOB headers RELATIVE ${folder} ${folder}/*)
  list(TRANSFORM headers REPLACE "(.+)" "${out}/\\1.h")
  add_custom_command(OUTPUT ${out}.cpp BYPRODUCTS ${out}.h ${headers} DEPENDS ${catalogs} ${TOOLS}/build_strings.py
    COMMAND ${PYTHON} ${TOOLS}/build_strings.py ${folder} ${out} --namespace ${namespace} --guid ${guid})
  add_custom_target(${package}_string_ids DEPENDS ${out}.cpp)
  add_dependencies(generated_headers ${package}_string_ids)
  foyer_library(${package}_strings ${out}.cpp)
endfunction()

# foyer_volume_file(<driver|application|raw|freeform> <guid> <file>): a file of foyer.fv. Drivers start in this order.
# A file that another folder's rule makes also needs add_dependencies(volume_files <its target>).
add_custom_target(volume_files)
function(foyer_volume_file kind guid file)
  set_property(GLOBAL APPEND PROPERTY FOYER_VOLUME_ENTRIES ${kind}:${guid}:${file})
endfunction()

# The key that signs the board's update capsules: made once for a build folder, never kept in the sources. The board's
# flash driver holds its public half.
set(UPDATE_SIGNING_KEY ${PROJECT_BINARY_DIR}/update_signing_key.pem)
add_custom_command(OUTPUT ${GENERATED}/update_public_key.h BYPRODUCTS ${UPDATE_SIGNING_KEY}
  DEPENDS ${TOOLS}/update_capsule.py ${TOOLS}/byte_header.py
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GENERATED}
  COMMAND ${PYTHON} ${TOOLS}/update_capsule.py key ${UPDATE_SIGNING_KEY} ${GENERATED}/update_public_key.h)
add_custom_target(update_key DEPENDS ${GENERATED}/update_public_key.h)
add_dependencies(generated_headers update_key)

# The CA whose certificates the board's REST transport trusts for the update servers: a DER file given to the build,
# or else one made once for a build folder (its key beside it, for the tests' server), never kept in the sources.
set(FOYER_UPDATE_SERVER_CA "" CACHE FILEPATH "The DER certificate of the CA that signs the update servers' certificates")
set(UPDATE_SERVER_CA_KEY ${PROJECT_BINARY_DIR}/update_server_ca_key.pem)
set(UPDATE_SERVER_CA ${PROJECT_BINARY_DIR}/update_server_ca.der)
add_custom_command(OUTPUT ${GENERATED}/update_server_ca.h BYPRODUCTS ${UPDATE_SERVER_CA_KEY} ${UPDATE_SERVER_CA}
  DEPENDS ${TOOLS}/update_ca.py ${TOOLS}/byte_header.py ${FOYER_UPDATE_SERVER_CA}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GENERATED}
  COMMAND ${PYTHON} ${TOOLS}/update_ca.py ca ${UPDATE_SERVER_CA_KEY} ${UPDATE_SERVER_CA} ${GENERATED}/update_server_ca.h
          --given=${FOYER_UPDATE_SERVER_CA})
add_custom_target(update_server_ca DEPENDS ${GENERATED}/update_server_ca.h)
add_dependencies(generated_headers update_server_ca)

# The update over the Internet, off unless a build asks for it, and where it goes.
option(FOYER_INTERNET_UPDATE "The BIOS update utility also offers the update over the Internet" OFF)
set(FOYER_UPDATE_DOWNLOAD_HOST "download.foyer.example" CACHE STRING "The update server that boards in the field ask")
set(FOYER_UPDATE_UPLOAD_HOST "upload.foyer.example" CACHE STRING "The update server that the factory asks")
set(FOYER_UPDATE_INDEX_HOST "index.foyer.example" CACHE STRING "The maker's fixed index host")
set(FOYER_FALLBACK_RESOLVER "192.0.2.53" CACHE STRING "The resolver asked when no other is known")
set(FOYER_UPDATE_MODEL_NAME "Lumen-K90-STX" CACHE STRING "The board's name in the server's paths")
set(FOYER_STDIN_LOCK_PASSWORD "K90FlashLck" CACHE STRING "The 11 characters that unlock the keys while the BIOS is written")
string(REPLACE "." ", " FOYER_FALLBACK_RESOLVER_BYTES ${FOYER_FALLBACK_RESOLVER})
# The settings with the switch on, whatever the build chose, for the image that the tests of that way start.
set(FOYER_INTERNET_UPDATE_VALUE true)
configure_file(${PROJECT_SOURCE_DIR}/cmake/update_settings.h.in ${GENERATED}/online/update_settings.h @ONLY)
if(NOT FOYER_INTERNET_UPDATE)
  set(FOYER_INTERNET_UPDATE_VALUE false)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/update_settings.h.in ${GENERATED}/update_settings.h @ONLY)
