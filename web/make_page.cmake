# Puts the module's JavaScript (with its WebAssembly inside) into the page's
# template: cmake -DTEMPLATE=... -DMODULE=... -DPAGE=... -P make_page.cmake
file(READ ${TEMPLATE} page)
file(READ ${MODULE} module)
string(FIND "${module}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "the module's JavaScript holds </script, which would end the page's script")
endif()
string(REPLACE "@PAGE_MODULE@" "${module}" page "${page}")
file(WRITE ${PAGE} "${page}")
