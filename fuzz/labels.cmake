# QR symbol encoder, checked against libqrencode (a test-only dependency).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBQRENCODE REQUIRED IMPORTED_TARGET libqrencode)
add_fuzz_target(fuzz_qr fuzz_qr.cpp labels PkgConfig::LIBQRENCODE)
# No Qt here: without AUTOMOC no fuzz_qr_autogen folder stands beside the executable.
set_target_properties(fuzz_qr PROPERTIES AUTOMOC OFF)
