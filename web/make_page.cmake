# Puts the module's JavaScript (with its WebAssembly inside) into the page's
# template, and the licences of the libraries compiled into it: LICENCES is a
# file with a line for each, its name and the files that hold its licence,
# NAME|FILE|FILE:
#   cmake -DTEMPLATE=... -DMODULE=... -DPAGE=... -DLICENCES=... -P make_page.cmake
file(READ ${TEMPLATE} page)
file(READ ${MODULE} module)
string(FIND "${module}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "the module's JavaScript holds </script, which would end the page's script")
endif()
set(licences "")
file(STRINGS ${LICENCES} libraries)
foreach(library IN LISTS libraries)
  string(REPLACE "|" ";" files "${library}")
  list(POP_FRONT files name)
  string(APPEND licences "        <h3>${name}</h3>\n")
  foreach(file IN LISTS files)
    file(READ ${file} text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(APPEND licences "        <pre>${text}</pre>\n")
  endforeach()
endforeach()
string(REPLACE "@PAGE_LICENCES@" "${licences}" page "${page}")
string(REPLACE "@PAGE_MODULE@" "${module}" page "${page}")
file(WRITE ${PAGE} "${page}")
