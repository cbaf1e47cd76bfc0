file(GLOB runtime_sources CONFIGURE_DEPENDS platform/runtime/*.cpp)
add_library(image_runtime OBJECT ${runtime_sources})
target_compile_options(image_runtime PRIVATE ${IMAGE_OPTIONS} -fno-builtin -fno-tree-loop-distribute-patterns)

foyer_image(loader application board/image/loader_main.cpp)
foyer_image(board driver board/image/board_main.cpp)
foyer_image(foyer driver driver/image/main.cpp)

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
