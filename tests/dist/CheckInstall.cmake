# One step of the install checks, run by CTest as `cmake -DSTEP=... -P CheckInstall.cmake`.
#   stage      installs the build into STAGE_DIR (prefix /usr, as the Debian package has it)
#   contents   every file a desktop needs is in place, and the names agree with each other
#   desktop    desktop-file-validate accepts the desktop entry
#   appstream  appstreamcli accepts the AppStream entry and the tree around it
#   mime       the project type is installed, offered by the desktop entry, has its icon, and
#              update-mime-database reads it with its pattern and magic
# A step whose tool is missing ends with status 77, which the test counts as skipped.

set(prefix ${STAGE_DIR}/usr)
set(app_id org.tessarine.Tessarine)
set(desktop_file ${prefix}/share/applications/${app_id}.desktop)
set(metainfo_file ${prefix}/share/metainfo/${app_id}.metainfo.xml)
set(mime_file ${prefix}/share/mime/packages/${app_id}.xml)
set(project_type application/x-tessarine-project)

function(skip message)
  message("SKIPPED: ${message}")
  cmake_language(EXIT 77)
endfunction()

function(require path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endfunction()

# The width and height that a PNG file's header gives.
function(png_size path out_width out_height)
  file(READ ${path} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "not a PNG file: ${path}")
  endif()
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  set(${out_width} ${width} PARENT_SCOPE)
  set(${out_height} ${height} PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "stage")
  file(REMOVE_RECURSE ${STAGE_DIR})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE_DIR}
                          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                  RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed with ${status}")
  endif()

elseif(STEP STREQUAL "contents")
  require(${prefix}/bin/tessarine)
  require(${desktop_file})
  require(${metainfo_file})
  require(${prefix}/share/icons/hicolor/scalable/apps/${app_id}.svg)
  foreach(size 16 22 24 32 48 64 128 256)
    set(icon ${prefix}/share/icons/hicolor/${size}x${size}/apps/${app_id}.png)
    require(${icon})
    png_size(${icon} width height)
    if(NOT width EQUAL size OR NOT height EQUAL size)
      message(FATAL_ERROR "${icon} is ${width} x ${height}, not ${size} x ${size}")
    endif()
  endforeach()
  # The manual pages lie compressed, as Debian policy keeps them, and read back whole.
  foreach(page tessarine.1 tessarine-chart.1)
    set(compressed ${prefix}/share/man/man1/${page}.gz)
    require(${compressed})
    if(EXISTS ${prefix}/share/man/man1/${page})
      message(FATAL_ERROR "${page} is installed uncompressed as well")
    endif()
    file(READ ${compressed} magic LIMIT 2 HEX)
    if(NOT magic STREQUAL "1f8b")
      message(FATAL_ERROR "${compressed} is not gzip data")
    endif()
    execute_process(COMMAND gzip -dc ${compressed} OUTPUT_VARIABLE unpacked RESULT_VARIABLE status)
    file(READ ${SOURCE_DIR}/dist/man/${page} original)
    if(NOT status EQUAL 0 OR NOT unpacked STREQUAL original)
      message(FATAL_ERROR "${compressed} does not unpack to dist/man/${page}")
    endif()
  endforeach()
  require(${prefix}/share/doc/tessarine/copyright)

  # The entry starts the installed program with a file, shows the installed icon and
  # offers the picture types the loader reads.
  file(STRINGS ${desktop_file} exec_line REGEX "^Exec=")
  if(NOT exec_line STREQUAL "Exec=tessarine %f")
    message(FATAL_ERROR "unexpected ${exec_line}")
  endif()
  file(STRINGS ${desktop_file} icon_line REGEX "^Icon=")
  if(NOT icon_line STREQUAL "Icon=${app_id}")
    message(FATAL_ERROR "unexpected ${icon_line}")
  endif()
  # file(STRINGS) would escape the semicolons; the types are read from the whole text.
  file(READ ${desktop_file} desktop_text)
  string(REGEX MATCH "\nMimeType=[^\n]*" mime_line "${desktop_text}")
  foreach(type image/jpeg image/bmp image/gif image/vnd.microsoft.icon image/png)
    string(REPLACE "." "\\." type_pattern "${type}")
    if(NOT mime_line MATCHES "[=;]${type_pattern};")
      message(FATAL_ERROR "the desktop entry does not offer ${type}")
    endif()
  endforeach()
  # The AppStream entry launches this desktop entry and names a release; a homepage and the
  # screenshot below it only when the build was given a real one, never a made-up address.
  file(READ ${metainfo_file} metainfo)
  set(needed_parts "<launchable type=\"desktop-id\">${app_id}.desktop</launchable>"
                   "<release version=\"")
  include(${SOURCE_DIR}/dist/PackageIdentity.cmake)
  string(REGEX MATCH "<url type=\"homepage\">([^<]*)</url>" homepage_element "${metainfo}")
  if(homepage_element)
    tessarine_is_placeholder("${CMAKE_MATCH_1}" placeholder)
    if(placeholder)
      message(FATAL_ERROR "the AppStream entry names a made-up homepage: ${CMAKE_MATCH_1}")
    endif()
    list(APPEND needed_parts "<screenshot type=\"default\">")
  elseif(metainfo MATCHES "<screenshot")
    message(FATAL_ERROR "the AppStream entry names a screenshot without a homepage")
  endif()
  foreach(needed IN LISTS needed_parts)
    string(FIND "${metainfo}" "${needed}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "the AppStream entry lacks ${needed}")
    endif()
  endforeach()

elseif(STEP STREQUAL "desktop")
  if(NOT DESKTOP_FILE_VALIDATE)
    skip("desktop-file-validate is not installed (package desktop-file-utils)")
  endif()
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${desktop_file} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # It reports hints, warnings and errors, and fails only on errors; warnings count here.
  if(NOT status EQUAL 0 OR output MATCHES "(error|warning):")
    message(FATAL_ERROR "desktop-file-validate:\n${output}")
  endif()

elseif(STEP STREQUAL "appstream")
  if(NOT APPSTREAMCLI)
    skip("appstreamcli is not installed (package appstream)")
  endif()
  foreach(command "validate;--no-net;--explain;${metainfo_file}"
                  "validate-tree;--no-net;--explain;${prefix}/..")
    execute_process(COMMAND ${APPSTREAMCLI} ${command} RESULT_VARIABLE status
                    OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0 OR output MATCHES "(^|\n)[EW]: ")
      message(FATAL_ERROR "appstreamcli ${command}:\n${output}")
    endif()
  endforeach()

elseif(STEP STREQUAL "release")
  # The newest release the AppStream entry names is the version the program says it is.
  require(${metainfo_file})
  file(READ ${metainfo_file} metainfo_text)
  string(REGEX MATCH "<release version=\"([^\"]+)\"" newest "${metainfo_text}")
  set(newest_version ${CMAKE_MATCH_1})
  execute_process(COMMAND ${prefix}/bin/tessarine --version RESULT_VARIABLE status
                  OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT status EQUAL 0 OR NOT said MATCHES "(^| )${newest_version}([ \n]|$)")
    message(FATAL_ERROR "the newest release is ${newest_version}; tessarine --version says: ${said}")
  endif()

elseif(STEP STREQUAL "flatpak")
  # The Flatpak manifest, read as data: it cannot be built here without the runtimes.
  file(READ ${SOURCE_DIR}/dist/flatpak/org.tessarine.Tessarine.yml manifest)
  foreach(line "app-id: org.tessarine.Tessarine" "runtime: org.kde.Platform"
               "sdk: org.kde.Sdk" "command: tessarine" "buildsystem: cmake-ninja")
    if(NOT manifest MATCHES "(^|\n)[ ]*${line}\n")
      message(FATAL_ERROR "the Flatpak manifest lacks \"${line}\"")
    endif()
  endforeach()
  string(REGEX MATCHALL "\n  - --[^\n]*" finish "${manifest}")
  string(REPLACE "\n  - " "" finish "${finish}")
  list(SORT finish)
  set(wanted --device=dri --share=ipc --socket=fallback-x11 --socket=wayland)
  if(NOT finish STREQUAL wanted)
    message(FATAL_ERROR "the Flatpak's finish arguments are ${finish}, not ${wanted}: the "
                        "program asks for no file system access of its own")
  endif()

elseif(STEP STREQUAL "mime")
  require(${mime_file})
  require(${prefix}/share/icons/hicolor/scalable/mimetypes/application-x-tessarine-project.svg)
  file(READ ${desktop_file} desktop_text)
  string(REGEX MATCH "\nMimeType=[^\n]*" mime_line "${desktop_text}")
  if(NOT mime_line MATCHES "[=;]application/x-tessarine-project;")
    message(FATAL_ERROR "the desktop entry does not offer ${project_type}")
  endif()
  if(NOT UPDATE_MIME_DATABASE)
    skip("update-mime-database is not installed (package shared-mime-info)")
  endif()
  # The database is built in a copy, so that the staged tree stays as installed.
  set(database ${STAGE_DIR}-mime/mime)
  file(REMOVE_RECURSE ${STAGE_DIR}-mime)
  file(MAKE_DIRECTORY ${database}/packages)
  file(COPY ${mime_file} DESTINATION ${database}/packages)
  # Run as if the copy were on the desktop's search path, so that the tool says nothing
  # unless something is wrong with the type itself.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_DIRS=${STAGE_DIR}-mime
                          ${UPDATE_MIME_DATABASE} ${database} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "update-mime-database:\n${output}")
  endif()
  require(${database}/${project_type}.xml)
  file(READ ${database}/globs2 globs)
  string(FIND "${globs}" ":${project_type}:*.tessarine" glob_found)
  file(READ ${database}/magic magic HEX)
  string(HEX "\"tessarine-project\"" magic_value)
  string(FIND "${magic}" "${magic_value}" magic_found)
  if(glob_found EQUAL -1 OR magic_found EQUAL -1)
    message(FATAL_ERROR "the database lacks the project type's pattern or magic")
  endif()

else()
  message(FATAL_ERROR "unknown step ${STEP}")
endif()
