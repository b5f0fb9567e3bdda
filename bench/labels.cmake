# Label composition (Qt only), and the QR symbol encoder against libqrencode and Nayuki's
# qrcodegen (bench-only dependencies, never linked into the product).
add_executable(bench_label ${CMAKE_CURRENT_LIST_DIR}/bench_label.cpp)
target_link_libraries(bench_label PRIVATE labels project_options)

if(NOT benchmark_FOUND)
    return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBQRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(QRCODEGEN REQUIRED IMPORTED_TARGET qrcodegen)
add_executable(bench_qr bench_qr.cpp)
target_link_libraries(bench_qr PRIVATE labels benchmark::benchmark PkgConfig::LIBQRENCODE
    PkgConfig::QRCODEGEN project_options)
