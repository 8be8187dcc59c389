# Which maintainers and homepages count as real ones, run by CTest as
# `cmake -DSOURCE_DIR=... -P CheckIdentity.cmake`: a table of values and what each is.
include(${SOURCE_DIR}/dist/PackageIdentity.cmake)

set(cases
    "|placeholder"
    "   |placeholder"
    "https://tessarine.example.org|placeholder"
    "https://example.com/tessarine|placeholder"
    "http://www.EXAMPLE.net|placeholder"
    "https://tessarine.test|placeholder"
    "tessarine.org|placeholder"
    "The Tessarine developers <maintainers@users.noreply.c-seed-78cfd282.example>|placeholder"
    "Ada <ada@localhost>|placeholder"
    "Ada Lovelace|placeholder"
    "https://tessarine.org|real"
    "https://codeberg.org/tessarine/tessarine|real"
    "http://examples.org/|real"
    "Ada Lovelace <ada@lovelace.org.uk>|real"
    "Ada <ada@example-mail.de>|real")
set(failures "")
foreach(entry IN LISTS cases)
  string(FIND "${entry}" "|" bar REVERSE)
  string(SUBSTRING "${entry}" 0 ${bar} value)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${entry}" ${after} -1 expected)
  tessarine_is_placeholder("${value}" placeholder)
  if(placeholder)
    set(seen placeholder)
  else()
    set(seen real)
  endif()
  if(NOT seen STREQUAL expected)
    list(APPEND failures "'${value}' counts as ${seen}, not ${expected}")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
