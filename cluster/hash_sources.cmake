# cmake -DROOT=DIR -DOUTPUT=HEADER -P hash_sources.cmake SOURCE...
#
# Writes HEADER, which holds the SHA-256 of the SOURCEs: of each one's path
# under DIR and its contents, in the order of the paths, so that the same
# sources built in any folder, in any order of the list, give the same hash.
set(entries "")
set(after_script FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  set(argument "${CMAKE_ARGV${i}}")
  if(after_script)
    file(RELATIVE_PATH path "${ROOT}" "${argument}")
    file(SHA256 "${argument}" contents)
    list(APPEND entries "${path} ${contents}")
  elseif(argument MATCHES "hash_sources\\.cmake$")
    set(after_script TRUE)
  endif()
endforeach()
list(SORT entries)
string(JOIN "\n" listing ${entries})
string(SHA256 hash "${listing}")
file(WRITE "${OUTPUT}"
  "// Written at build time by cluster/hash_sources.cmake: the hash of the\n"
  "// sources in this program's build fingerprint.\n"
  "#pragma once\n"
  "\n"
  "namespace cluster {\n"
  "\n"
  "inline constexpr char kSourcesHash[] = \"${hash}\";\n"
  "\n"
  "}  // namespace cluster\n")
