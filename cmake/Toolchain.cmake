set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)

# Debian's Python modules belong to this interpreter, whatever is first on the path.
set(PYTHON /usr/bin/python3 -B)
set(TOOLS ${PROJECT_SOURCE_DIR}/tools)
set(GENERATED ${PROJECT_BINARY_DIR}/generated)

include_directories(${PROJECT_SOURCE_DIR} ${GENERATED})
include_directories(SYSTEM /usr/include/freetype2 /usr/include/agg2)
add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers -fpie -fno-strict-aliasing)

# For the code that goes into an image, wherever it is built.
set(IMAGE_OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-math-errno)

if(FOYER_SANITIZED)
  set(SANITIZERS -fsanitize=address,undefined -fno-sanitize=vptr,function -fno-sanitize-recover=all)
  add_compile_options(-gline-tables-only -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS ${SANITIZERS})
  add_link_options(${SANITIZERS})
  list(APPEND IMAGE_OPTIONS -O1 -fsanitize-coverage=inline-8bit-counters,pc-table)
else()
  add_compile_options(-O2)
  list(APPEND IMAGE_OPTIONS -Os -g1 -mno-red-zone -fno-stack-protector -fcf-protection=none -U_FORTIFY_SOURCE
       -ffunction-sections -fdata-sections -fvisibility=hidden)
endif()

# Debian's static builds, the same in the images and on the host.
set(PREBUILT_LIBRARIES -l:libfreetype.a -l:libpng16.a -l:libz.a -l:liblzma.a -l:libbearssl.a)
