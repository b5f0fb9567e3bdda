# QR symbol encoder against libqrencode (a bench-only dependency, never linked into the product).
if(NOT benchmark_FOUND)
    return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBQRENCODE REQUIRED IMPORTED_TARGET libqrencode)
add_executable(bench_qr bench_qr.cpp)
target_link_libraries(bench_qr PRIVATE labels benchmark::benchmark PkgConfig::LIBQRENCODE
    project_options)
