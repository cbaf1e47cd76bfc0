# foyer_library(<name> <sources>...): code for an image. Host programs link all of it.
function(foyer_library name)
  add_library(foyer_${name} STATIC ${ARGN})
  target_compile_options(foyer_${name} PRIVATE ${IMAGE_OPTIONS})
  add_dependencies(foyer_${name} generated_headers)
  set_property(GLOBAL APPEND PROPERTY FOYER_LIBRARIES foyer_${name})
endfunction()

# foyer_layer(<folder>): a layer is every source in its folder, but for what exists only in an image.
function(foyer_layer folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "^platform/runtime/|^[a-z]+/image/")
  if(sources)
    foyer_library(${folder} ${sources})
  endif()
  # Images are built for size, but for the 2D layer and the widgets, which every frame runs through.
  list(FILTER sources INCLUDE REGEX "^platform/graphics/|^widgets/")
  if(sources AND NOT FOYER_SANITIZED)
    set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS -O2)
  endif()
endfunction()

# foyer_host_program(<name> <sources>...): a program that runs the driver and the board on the in-memory firmware.
function(foyer_host_program name)
  # The program's own code is linked after the image code, so that a variable defined in a shared header is the
  # image's copy, which a reboot resets.
  add_library(${name}_code STATIC EXCLUDE_FROM_ALL ${ARGN})
  add_dependencies(${name}_code generated_headers)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/firmware/link/no_destructors.cpp)
  get_property(libraries GLOBAL PROPERTY FOYER_LIBRARIES)
  list(JOIN libraries "," libraries)
  set(script ${PROJECT_SOURCE_DIR}/tests/firmware/link/image_data.lds)
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${libraries},in_memory_firmware,${name}_code>"
                        ${PREBUILT_LIBRARIES} -lbrotlidec -lpthread)
  target_link_options(${name} PRIVATE -fuse-ld=lld -T${script} LINKER:--wrap=__cxa_atexit)
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${script} RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()

# foyer_image(<name> <driver|application> <sources>...): build/firmware/<name>.efi. It takes from the layers only what
# its sources reach.
function(foyer_image name kind)
  add_executable(${name}_elf ${ARGN} $<TARGET_OBJECTS:image_runtime>)
  add_dependencies(${name}_elf generated_headers)
  target_compile_options(${name}_elf PRIVATE ${IMAGE_OPTIONS})
  get_property(libraries GLOBAL PROPERTY FOYER_LIBRARIES)
  list(JOIN libraries "," libraries)
  set(script ${PROJECT_SOURCE_DIR}/platform/runtime/image.lds)
  target_link_libraries(${name}_elf PRIVATE "$<LINK_GROUP:RESCAN,${libraries}>" ${PREBUILT_LIBRARIES})
  target_link_options(${name}_elf PRIVATE -nostdlib -static-pie -T${script}
                      LINKER:--gc-sections,--build-id=none,-z,text,-z,norelro,--no-warn-rwx-segments)
  set_target_properties(${name}_elf PROPERTIES OUTPUT_NAME ${name}.elf LINK_DEPENDS ${script}
                        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/elf)

  set(format efi-app-x86_64)
  if(kind STREQUAL driver)
    set(format efi-bsdrv-x86_64)
  endif()
  set(image ${PROJECT_BINARY_DIR}/${name}.efi)
  add_custom_command(OUTPUT ${image} DEPENDS ${name}_elf
    COMMAND objcopy -S -j .text -j .rodata -j .data -j .rela.dyn -j .reloc --target ${format}
            $<TARGET_FILE:${name}_elf> ${image})
  add_custom_target(${name}_efi ALL DEPENDS ${image})
endfunction()
