# Outside libraries. The Debian packages that provide them are listed in scripts/packages.txt.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(cjson REQUIRED IMPORTED_TARGET libcjson)
pkg_check_modules(exif REQUIRED IMPORTED_TARGET libexif)
pkg_check_modules(md REQUIRED IMPORTED_TARGET libmd)
pkg_check_modules(pangocairo REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(png REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(sqlite REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(turbojpeg REQUIRED IMPORTED_TARGET libturbojpeg)
