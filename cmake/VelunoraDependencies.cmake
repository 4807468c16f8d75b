# Third-party libraries, all from Debian packages (see tools/debian-packages/).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc imgcodecs dnn photo ximgproc)
find_package(TIFF REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET libheif)
