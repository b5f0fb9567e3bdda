# QR symbol encoder, checked against libqrencode (a test-only dependency).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBQRENCODE REQUIRED IMPORTED_TARGET libqrencode)
add_fuzz_target(fuzz_qr fuzz_qr.cpp labels PkgConfig::LIBQRENCODE)
