file(GLOB runtime_sources CONFIGURE_DEPENDS platform/runtime/*.cpp)
add_library(image_runtime OBJECT ${runtime_sources})
target_compile_options(image_runtime PRIVATE ${IMAGE_OPTIONS} -fno-builtin -fno-tree-loop-distribute-patterns)

foyer_image(loader application board/image/loader_main.cpp)
foyer_image(board driver board/image/board_main.cpp)
foyer_image(foyer driver driver/image/main.cpp)
# The same driver with the update over the Internet switched on: only the two files that read the switch are built
# again, against the settings that turn it on, and they stand in for the library's copies.
foyer_image(foyer_online driver driver/image/main.cpp boardtools/update/flash_utility.cpp
            boardtools/update/internet_update.cpp)
target_include_directories(foyer_online_elf BEFORE PRIVATE ${GENERATED}/online)

# A layer reaches a later one through weak upcalls, and one that nothing links in is quietly null: each driver image
# must define every one that the layers declare.
set(upcall_layers platform engine textui postboot widgets guisetup boardtools)
list(TRANSFORM upcall_layers APPEND /*.h OUTPUT_VARIABLE upcall_headers)
list(TRANSFORM upcall_layers APPEND /*.cpp OUTPUT_VARIABLE upcall_sources)
file(GLOB_RECURSE upcall_files CONFIGURE_DEPENDS ${upcall_headers} ${upcall_sources})
foreach(image foyer foyer_online)
  set(checked ${PROJECT_BINARY_DIR}/elf/${image}.upcalls-checked)
  add_custom_command(OUTPUT ${checked} DEPENDS ${image}_elf ${TOOLS}/check_upcalls.py ${upcall_files}
    COMMAND ${PYTHON} ${TOOLS}/check_upcalls.py $<TARGET_FILE:${image}_elf> ${PROJECT_SOURCE_DIR} ${upcall_layers}
    COMMAND ${CMAKE_COMMAND} -E touch ${checked})
  add_custom_target(${image}_upcalls ALL DEPENDS ${checked})
endforeach()

foyer_volume_file(driver 3E6B0C74-51A9-4D82-B7F0-96C2D41E58A3 ${PROJECT_BINARY_DIR}/board.efi)
foyer_volume_file(driver 8C25F1D9-7A43-4E06-9B58-0D71E6A3C42F ${PROJECT_BINARY_DIR}/foyer.efi)

# The loader on the emulator's disks.
foyer_image(boot_probe application tests/emulator/programs/boot_probe.cpp)

# Drivers that the emulator tests start beside Foyer.
file(GLOB test_images CONFIGURE_DEPENDS tests/emulator/images/*.cpp)
foreach(source ${test_images})
  cmake_path(GET source STEM name)
  foyer_image(${name} driver ${source})
endforeach()

# The flash driver that update capsules carry, and a capsule of the next BIOS for the emulator's USB drive.
foyer_image(flash_driver driver board/image/flash_driver_main.cpp)
set(capsule ${PROJECT_BINARY_DIR}/capsules/K90S3101.CAP)
add_custom_command(OUTPUT ${capsule} DEPENDS flash_driver_efi update_key ${TOOLS}/update_capsule.py
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/capsules
  COMMAND ${PYTHON} ${TOOLS}/update_capsule.py build ${UPDATE_SIGNING_KEY} ${PROJECT_BINARY_DIR}/flash_driver.efi
          ${capsule} --version 31 01 --date 03/01/2025)
add_custom_target(capsules ALL DEPENDS ${capsule})
