# Finds stb_image.h (Debian's libstb-dev, header-only), for find_package(Stb),
# so that CMAKE_DISABLE_FIND_PACKAGE_Stb hides it as it hides any package.
# Defines Stb_FOUND and Stb_INCLUDE_DIR, the folder that holds stb_image.h.
# The header is searched on the host too, even in a cross build: it is source,
# the same for every target.
find_path(Stb_INCLUDE_DIR stb_image.h PATHS /usr/include/stb PATH_SUFFIXES stb
          NO_CMAKE_FIND_ROOT_PATH)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Stb REQUIRED_VARS Stb_INCLUDE_DIR)
mark_as_advanced(Stb_INCLUDE_DIR)
