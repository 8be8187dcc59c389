# Who makes the package and where the project lives, as the Debian package and the
# software-centre entry name them. Both come from whoever builds a package for others:
#   cmake --preset release -DTESSARINE_MAINTAINER="Ada Lovelace <ada@example.net>" \
#                          -DTESSARINE_HOMEPAGE=https://tessarine.org
# A value that is empty or names a domain set aside for examples (example.com, .example,
# .invalid, .test, .localhost, ...) is no real one: the software-centre entry then leaves
# out the homepage and the screenshot, and cpack refuses to make a package.

# Sets out to TRUE when text is empty or its address lies in a reserved example domain.
function(tessarine_is_placeholder text out)
  set(placeholder FALSE)
  string(STRIP "${text}" stripped)
  string(TOLOWER "${stripped}" lowered)
  if(lowered STREQUAL "")
    set(placeholder TRUE)
  else()
    # The host of a web address, or the domain of a mail address in angle brackets.
    set(host "")
    if(lowered MATCHES "^[a-z]+://([^/:?#]+)")
      set(host "${CMAKE_MATCH_1}")
    elseif(lowered MATCHES "<[^@<>]+@([^<>]+)>$")
      set(host "${CMAKE_MATCH_1}")
    endif()
    if(host STREQUAL "")
      set(placeholder TRUE)
    elseif(host MATCHES "(^|\\.)(example|invalid|test|localhost|local)$" OR
           host MATCHES "(^|\\.)example\\.(com|net|org)$")
      set(placeholder TRUE)
    endif()
  endif()
  set(${out} ${placeholder} PARENT_SCOPE)
endfunction()
