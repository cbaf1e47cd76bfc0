# Included last, when every foyer_volume_file() is known.
get_property(entries GLOBAL PROPERTY FOYER_VOLUME_ENTRIES)

function(foyer_volume name)
  list(TRANSFORM ARGN REPLACE "^[a-z]+:[-0-9A-Fa-f]+:" "" OUTPUT_VARIABLE files)
  add_custom_command(OUTPUT ${name}.fv DEPENDS ${files} ${TOOLS}/firmware_volume.py
    COMMAND ${PYTHON} ${TOOLS}/firmware_volume.py ${name}.fv ${ARGN})
  add_custom_target(${name}_volume ALL DEPENDS ${name}.fv)
  add_dependencies(${name}_volume volume_files)
endfunction()

if(NOT FOYER_SANITIZED)
  foyer_volume(foyer ${entries})
  add_dependencies(foyer_volume board_efi foyer_efi)
  list(TRANSFORM entries REPLACE "/foyer\\.efi$" "/foyer_online.efi" OUTPUT_VARIABLE online_entries)
  foyer_volume(foyer_online ${online_entries})
  add_dependencies(foyer_online_volume board_efi foyer_online_efi)
endif()

# The data files alone, for the in-memory firmware.
list(FILTER entries EXCLUDE REGEX "^(driver|application):")
foyer_volume(assets ${entries})
